#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

#include <array>
#include <functional>
#include <vector>

namespace gfx {
class Effect;
}
class solvaneApp;
struct VolumeBlockRanges;

// View-aligned slicing of the volume box: the unit cube of the volume texture
// is cut by planes of constant view depth, far to near, and each cut polygon
// is drawn as one triangle fan. Unit-cube corner i lies at
// (i & 1, (i >> 1) & 1, (i >> 2) & 1).

// One cube edge: the axis it runs along (0 x, 1 y, 2 z), the coordinates on
// the two other axes (in x, y, z order) and its corners, the first at
// running coordinate 0.
struct SliceEdge
{
    int axis;
    float fixed[2];
    int corners[2];
};
extern const SliceEdge SliceEdgeTable[12];

// Row per corner mask (bit i: corner i nearer than the plane): the edges the
// plane cuts, in order around the polygon, ended by -1. Masks no plane can
// produce start with -1.
using SliceCaseRow = std::array<int, 8>;
const std::array<SliceCaseRow, 256>& SliceCaseTable();

// Vertex of a cut polygon: position in volume space (cm), the unit-cube point
// as normal and as 3D texture coordinate.
struct SlicePolygonVertex
{
    gfx::Vec3 position;
    gfx::Vec3 normal;
    gfx::Vec3 tex;
};
static_assert(sizeof(SlicePolygonVertex) == 36, "drawn as XYZ | NORMAL | TEX1 with 3 components");
constexpr quint32 kSlicePolygonFvf = gfx::FVF_XYZ | gfx::FVF_NORMAL | gfx::FVF_TEX1 | gfx::FVF_TEXCOORDSIZE3(0);
constexpr int kMaxSlicePolygonVertices = 6;

// Where the plane at planeDepth cuts the edge, from the corners' depths;
// the origin for an edge number outside 0..11.
gfx::Vec3* SlicePlaneEdgePoint(gfx::Vec3* out, const float depth[8], float planeDepth, int edge);

// View depth of each unit-cube corner through m (row vectors: its z column).
void SliceCornerDepths(const gfx::Matrix& m, float depth[8]);

// The polygon of the plane at planeDepth; returns its vertex count, 0 when
// the plane cuts nothing. flipY samples the texture at 1 - y (position keeps y).
int BuildSlicePolygon(const float depth[8], float planeDepth, const gfx::Vec3& extent, bool flipY,
                      SlicePolygonVertex out[kMaxSlicePolygonVertices]);

// The sweep: divisor steps from the farthest corner towards the nearest, each
// non-empty polygon handed to visit. Returns the number of polygons visited.
// A negative divisor would never end; it visits nothing.
using SlicePolygonVisitor = std::function<void(const SlicePolygonVertex* vertices, int count)>;
int SweepSlicePolygons(const gfx::Matrix& depthMatrix, float divisor, const gfx::Vec3& extent, bool flipY,
                       const SlicePolygonVisitor& visit);

// The volume renderers of the 3D and slab views. All draw on the application's
// device with its volume texture and transfer-function textures; see each
// caller for the arguments.

// The lit volume of the 3D views, on the technique the caller set on effect:
// pass 1 casts one ray per pixel through the sweep's planes (the slicing's
// sample points), front to back, and jumps over the space that cannot show
// under the current legend and cut range, however much of it there is. A slice
// count below the study's (the drag frame) keeps the full frame's opacity and,
// on views of at least 64 pixels a side, casts its rays at half the width and
// height, drawn scaled up.
void RenderVolumeSlicesLit(gfx::Effect* effect, const gfx::Matrix* world, const gfx::Matrix* view,
                           const gfx::Matrix* proj, float sliceCount, float alpha);
// The same picture by lit slicing (pass 0): the reference of the ray caster.
void RenderVolumeSlicesLitSliced(gfx::Effect* effect, const gfx::Matrix* world, const gfx::Matrix* view,
                                 const gfx::Matrix* proj, float sliceCount, float alpha);
// Which blocks can show (1) for a legend of count ARGB entries spread over
// the value range, and the cut range (each as (low, high, k / (high - low), 0);
// no cut when k is 0), from each block's value range (min, max pairs).
std::vector<quint8> RayBlockOccupancy(const std::vector<float>& minMax, const quint32* legend, int count,
                                      const gfx::Vec4& range, const gfx::Vec4& cutRange);
// The legend as the rays classify blocks by it at the renderer's alpha: an
// entry whose opacity times alpha stays under half a level of an 8-bit target
// cleared (blending it never changes the slicing's picture), the others kept.
std::vector<quint32> RayVisibleLegend(const quint32* legend, int count, float alpha);
// Per block of a bx x by x bz grid, in blocks, how far the nearest block
// that shows lies (chessboard distance: every block closer than that cannot
// show), 0 for a block that shows, at most 255.
std::vector<quint8> RayBlockDistances(const std::vector<quint8>& occupancy, int bx, int by, int bz);
// The block ranges the study texture's upload built from its texels: the lit
// renderer takes them instead of reading the texture back, for as long as the
// texture holds the content they were built from.
void KeepVolumeBlockRanges(solvaneApp& app, VolumeBlockRanges ranges);
// The ranges the lit renderer has now; null before it or the upload made any.
const VolumeBlockRanges* KeptVolumeBlockRanges(const solvaneApp& app);
// The lowest value the lit renderers show for a legend of count ARGB entries
// spread over the value range, and the cut range (as above): inside the cut
// and at an entry of at least 16/255 opacity (fainter entries only tint).
// The cut's low end when the legend shows nothing.
float LowestVisibleValue(const quint32* legend, int count, const gfx::Vec4& range, const gfx::Vec4& cutRange);
// The same for the 3D views' current legend and ranges: where a ray meets
// the surface the user sees. The cut's low end without a legend.
float VisibleSurfaceThreshold();
// The sculpted volume, technique "Volume" pass 6.
void RenderVolumeSlicesClipped(gfx::Effect* effect, const gfx::Matrix* texTransform, float sliceCount, int tfIndex,
                               float alpha, float scale);
// Windowed slab of the 2D transfer function; windowing is the main window's
// 2D windowing value (50 neutral).
void RenderVolumeSlicesWindowed(gfx::Effect* effect, const gfx::Matrix* texTransform, float sliceCount, float scale,
                                int alphaLevel, int windowing);
// The same slab cut by planes (world space, the kept side non-negative), the
// device's clip planes set to them. One or two planes: one ray per pixel
// visits only the sweep's samples between them and keeps those the enabled
// clip planes keep (without enabled clip planes, those the planes keep), so
// a thin slab costs its few samples, not a blended layer per plane. More
// planes: the slices, those wholly outside one not sent.
void RenderVolumeSlicesWindowed(gfx::Effect* effect, const gfx::Matrix* texTransform, float sliceCount, float scale,
                                int alphaLevel, int windowing, const gfx::Plane* keep, int keepCount);
// Always the general effect.
void RenderVolumeSlicesAdj(const gfx::Matrix* texTransform, float sliceCount, float scale, float alpha);
void RenderVolumeSlicesDensity(gfx::Effect* effect, const gfx::Matrix* texTransform, float sliceCount, float alpha,
                               const float range[2], float scale);
void RenderVolumeSlicesMeasure(gfx::Effect* effect, const gfx::Matrix* texTransform, float sliceCount,
                               const float cutRange[2], float scale);
