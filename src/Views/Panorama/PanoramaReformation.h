#pragma once

#include "Views/Panorama/PanoramaCurve.h"
#include "platform/gfx/Math.h"

#include <QtGlobal>

#include <vector>

namespace gfx {
class Device;
class Effect;
} // namespace gfx

// The panoramic reformation as geometry: one textured quad per pair of
// neighbouring curve columns, whose texture coordinates are the volume
// positions the corners stand for. Plain code, so the tables are checked
// without a device; the panorama views only draw what this returns.
namespace PanoramaReformation {

// 36 bytes: position, volume texture coordinate, and a second coordinate
// (the far end of the band for the thick-slab image, a copy otherwise).
struct Vertex
{
    gfx::Vec3 pos;
    gfx::Vec3 tex;
    gfx::Vec3 tex2;
};
static_assert(sizeof(Vertex) == 36, "reformation vertices are 36 bytes");

struct Input
{
    gfx::Vec3 extent;            // physical size of the volume (world units)
    float tiltDegrees = 0.0f;    // columns turned about the x axis
    gfx::Vec3 corners[4];        // image rectangle: 0 upper left .. 3 lower left
    float rangeTop = 1.0f;       // height range, fractions of the volume height
    float rangeBottom = 0.0f;
};

// Quads for the column samples (world positions, centred on the volume):
// four vertices each (upper left, upper right, lower right, lower left) for
// a triangle fan. The vertical coordinate follows the vertex height, so a
// narrowed height range shows its part of the volume undistorted. tex2 is
// filled from farSamples when given (same count), else copies tex.
void BuildColumnQuads(const std::vector<CurveSample>& samples, const Input& in, std::vector<Vertex>& out,
                      const std::vector<CurveSample>* farSamples = nullptr);

// Texture coordinate of a world point on a column: x, y from the point, the
// height fraction w, the column leaning by the tilt about the x axis.
gfx::Vec3 ColumnTexCoord(const gfx::Vec3& world, const gfx::Vec3& extent, float tiltDegrees, float w);

// Draws the quads as one triangle list in the current technique's pass,
// from memory; fvf declares one (the image) or two (the band) coordinates.
// The Volume technique's layer (pass 9) and band (pass 7) of a 16-bit volume
// may be drawn on the processor instead (see ChoosePath): the same picture
// from the effect's parameters as they stand, put on the target in one quad.
void DrawQuads(gfx::Device& dev, gfx::Effect& fx, int pass, quint32 fvf, const std::vector<Vertex>& quads);

// The Volume technique's single-value layers of one plane, blended one over
// another in their order (a section view's slab: each layer's quads at the
// same place on the screen, sampling its own depth), drawn on the processor
// where DrawsOnProcessor says; false where the caller's GL passes must draw
// them (nothing drawn then).
bool DrawLayers(gfx::Device& dev, gfx::Effect& fx, const std::vector<std::vector<Vertex>>& layers);

// Where those passes are drawn. Automatic: on the processor where the
// OpenGL is a software renderer (its shaders run on the same cores, several
// times slower than the processor's own loops), by the GL pass on a GPU.
enum class Path { Automatic, Gl, Processor };
void ChoosePath(Path path);
// Whether DrawQuads draws those passes on the processor on dev.
bool DrawsOnProcessor(gfx::Device& dev);
// Pictures DrawQuads drew on the processor so far: where it could not follow
// a pass (another volume format, quads that are no strip) the GL pass drew.
quint64 ProcessorPictures();
constexpr quint32 kImageFvf = 0x10102; // XYZ | TEX1 | TEXCOORDSIZE3(0); the copy rides undeclared
constexpr quint32 kBandFvf = 0x50202;  // XYZ | TEX2 | TEXCOORDSIZE3(0) | TEXCOORDSIZE3(1)

// Column samples at fraction f between two offset curves.
void LayerSamples(const std::vector<CurveSample>& first, const std::vector<CurveSample>& second, float f,
                  std::vector<CurveSample>& out);

} // namespace PanoramaReformation
