#pragma once

#include <QtGlobal>
#include <cstdint>

// Constants and small types of the rendering layer. The numbers follow the
// Direct3D 9 values so that recorded draws read like the calls that made them.

namespace gfx {

using Color = quint32; // 0xAARRGGBB; BGRA in memory

enum class CoopLevel { Ok, Lost, NotReset };

enum RenderStateType : int {
    RS_ZENABLE = 7,
    RS_ZWRITEENABLE = 14,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHABLENDENABLE = 27,
    RS_LIGHTING = 137,
    RS_CLIPPLANEENABLE = 152,
};

enum Blend : quint32 {
    BLEND_ZERO = 1, BLEND_ONE, BLEND_SRCCOLOR, BLEND_INVSRCCOLOR, BLEND_SRCALPHA,
    BLEND_INVSRCALPHA, BLEND_DESTALPHA, BLEND_INVDESTALPHA, BLEND_DESTCOLOR, BLEND_INVDESTCOLOR,
};
enum Cull : quint32 { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum Cmp : quint32 {
    CMP_NEVER = 1, CMP_LESS, CMP_EQUAL, CMP_LESSEQUAL, CMP_GREATER, CMP_NOTEQUAL, CMP_GREATEREQUAL, CMP_ALWAYS,
};

enum PrimitiveType : int {
    PT_POINTLIST = 1, PT_LINELIST, PT_LINESTRIP, PT_TRIANGLELIST, PT_TRIANGLESTRIP, PT_TRIANGLEFAN,
};

enum Format : int {
    FMT_UNKNOWN = 0,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_A8B8G8R8 = 32, // bytes R, G, B, A in memory: a software renderer's own order, uploaded as a copy
    FMT_D24X8 = 77, // depth texture: filled by Device::copyDepthToTexture, never locked
    FMT_D16 = 80,
    FMT_L16 = 81, // one normalised 16-bit channel
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
    FMT_R32F = 114,
};

// Flexible vertex format bits.
constexpr quint32 FVF_XYZ = 0x002;
constexpr quint32 FVF_NORMAL = 0x010;
constexpr quint32 FVF_DIFFUSE = 0x040;
constexpr quint32 FVF_TEX1 = 0x100;
constexpr quint32 FVF_TEX2 = 0x200;
constexpr quint32 FVF_TEXCOORDSIZE3(int i) { return 1u << (i * 2 + 16); }
constexpr quint32 FVF_TEXCOORDSIZE2(int) { return 0; }

enum LockFlags : quint32 { LOCK_READONLY = 0x10, LOCK_NOOVERWRITE = 0x1000, LOCK_DISCARD = 0x2000 };

enum DeclType : int { DECLTYPE_FLOAT1 = 0, DECLTYPE_FLOAT2, DECLTYPE_FLOAT3, DECLTYPE_FLOAT4, DECLTYPE_D3DCOLOR };
enum DeclUsage : int { DECLUSAGE_POSITION = 0, DECLUSAGE_NORMAL = 3, DECLUSAGE_TEXCOORD = 5, DECLUSAGE_TANGENT = 6, DECLUSAGE_COLOR = 10 };

struct VertexElement
{
    int offset = 0;
    DeclType type = DECLTYPE_FLOAT3;
    DeclUsage usage = DECLUSAGE_POSITION;
    int usageIndex = 0;
};

enum class ImageFileFormat { Bmp, Jpg, Png };

// DrawText format flags.
enum : quint32 {
    DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400,
};

// Window rectangle: right and bottom are exclusive, as in Win32.
struct Rect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};

struct LockedRect
{
    int pitch = 0;
    void* bits = nullptr;
};

struct LockedBox
{
    int rowPitch = 0;
    int slicePitch = 0;
    void* bits = nullptr;
};

struct SurfaceDesc
{
    int width = 0;
    int height = 0;
    Format format = FMT_UNKNOWN;
};

inline int bytesPerPixel(Format f)
{
    return (f == FMT_A8R8G8B8 || f == FMT_X8R8G8B8 || f == FMT_A8B8G8R8 || f == FMT_R32F || f == FMT_D24X8) ? 4 : f == FMT_L16 ? 2 : 0;
}

} // namespace gfx
