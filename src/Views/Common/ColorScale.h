#pragma once

#include <QtGlobal>

#include <array>
#include <memory>

namespace gfx {
class Texture2D;
}

// (a << 24) | (r << 16) | (g << 8) | b, each component taken as its low 8 bits.
quint32 MakeArgb(int a, int r, int g, int b);

// Packed 32-bit colour, alpha in the top byte; in memory blue, green, red,
// alpha: the texel layout of A8R8G8B8 textures.
class ArgbColor
{
public:
    ArgbColor() = default;
    explicit ArgbColor(quint32 packed) : m_value(packed) {}
    ArgbColor(int a, int r, int g, int b) : m_value(MakeArgb(a, r, g, b)) {}

    void FromComponents(int a, int r, int g, int b) { m_value = MakeArgb(a, r, g, b); }
    int GetAlpha() const { return int((m_value >> 24) & 0xFF); }
    int GetRed() const { return int((m_value >> 16) & 0xFF); }
    int GetGreen() const { return int((m_value >> 8) & 0xFF); }
    int GetBlue() const { return int(m_value & 0xFF); }
    quint32 Value() const { return m_value; }
    bool operator==(const ArgbColor& o) const { return m_value == o.m_value; }
    bool operator!=(const ArgbColor& o) const { return m_value != o.m_value; }

private:
    quint32 m_value = 0xFF000000u;
};
static_assert(sizeof(ArgbColor) == 4, "one texel");

// Control colours of a colour scale.
class ColorPointList
{
public:
    enum { Capacity = 3000 };
    // False when the list is full; nothing is added then.
    bool Add(int a, int r, int g, int b);
    int Count() const { return m_nCount; }
    const ArgbColor& At(int i) const { return m_colors[size_t(i)]; }

private:
    std::array<ArgbColor, Capacity> m_colors;
    int m_nCount = 0;
};

// The bone-density colour scale of the implant model view: dark red for the
// densest bone through yellow and light blue to deep blue, 1000 entries, as a
// table and as a 1000 x 1 texture.
class ColorScaleTexture
{
public:
    ColorScaleTexture();
    ~ColorScaleTexture();
    ColorScaleTexture(const ColorScaleTexture&) = delete;
    ColorScaleTexture& operator=(const ColorScaleTexture&) = delete;

    void BuildScales();
    // Needs the table and the application's device; on failure the texture stays null.
    void CreateTextures();
    // fraction 1 gives the first entry, 0 the last; false before BuildScales.
    bool GetColor(ArgbColor* out, float fraction) const;
    gfx::Texture2D* GetTexture() const { return m_pTexture.get(); }
    int Count() const { return m_nCount; }
    const ArgbColor* Table() const { return m_pTable.get(); }

private:
    int m_nCount = 1000;
    std::unique_ptr<ArgbColor[]> m_pTable;
    std::unique_ptr<gfx::Texture2D> m_pTexture;
};
