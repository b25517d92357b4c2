#pragma once

#include "Views/Panorama/PanoramaReformation.h"
#include "platform/gfx/Math.h"

#include <QtGlobal>

#include <functional>
#include <vector>

// The reformation's quads drawn on the processor: the same picture the
// volume passes draw, pixel by pixel, on every core. The quads must form one
// strip of equal columns on a plane seen straight (an orthographic camera),
// as BuildColumnQuads makes them; anything else is left to the GL path.
namespace PanoramaReformation::Cpu {

// The volume as 16-bit texels (value + 32768), x fastest, followed by at
// least one plane, one row and two texels of slack.
struct Volume
{
    const quint16* texels = nullptr;
    int dims[3] = {0, 0, 0};
};

// What the pass makes of a sampled value.
struct Look
{
    const quint32* legend = nullptr; // one row of BGRA texels
    int legendWidth = 0;
    gfx::Vec4 range;         // (low, high, scale, 0) as the effects take it
    float brightness = 0;
    float contrast = 1;
    float alpha = 1;         // the pass's opacity scale
    float layers = 1;        // coinciding layers the one sample stands for (the layer)
    bool band = false;       // the mean of kBandSamples between the two coordinates
};
constexpr int kBandSamples = 50;

// The part of the target a picture draws: the bounding rectangle of its
// pixels (empty where right < left), and whether every pixel in it is drawn
// opaque, so that the picture may replace what lies below it there.
struct Coverage
{
    int left = 0, top = 0, right = -1, bottom = -1;
    bool opaque = false;
};

struct Target
{
    int width = 0, height = 0;
    gfx::Matrix wvp;            // world * view * projection, Direct3D clip space
    gfx::Plane planes[6];       // clip-space planes, kept where a.x + b.y + c.z + d >= 0
    quint32 planeMask = 0;
    quint32* out = nullptr;     // width * height pixels, bytes R, G, B, A, top row first; 0 where nothing is drawn
    // Where set (Render only): told the coverage before a pixel is drawn, it
    // gives the pixels to draw into in out's layout (null: nothing drawn).
    std::function<quint32*(const Coverage&)> place;
};

// False (and out untouched) when the quads are not such a strip.
bool Render(const std::vector<Vertex>& quads, const Volume& volume, const Look& look, const Target& target);

// Layers of one plane drawn one over another in their order (a section
// view's slab): every layer's quads at the first one's place on the screen,
// each sampling its own depth, blended as the pass blends them; the picture
// is their blend as one colour and opacity. Not for the band.
bool RenderLayers(const std::vector<std::vector<Vertex>>& layers, const Volume& volume, const Look& look,
                  const Target& target);

// Whether the band's samples go 8 columns at once on this processor.
bool UsesVectorGathers();
// For tests and the bench: the scalar loops even where the processor has the gathers.
void ForceScalar(bool scalar);

// Threads of the row pool (one a core, started at the first picture and kept).
unsigned PoolThreads();
// job(piece) for every piece in [0, pieces), on the pool's threads and the caller's.
void OnEveryCore(int pieces, const std::function<void(int)>& job);

} // namespace PanoramaReformation::Cpu
