#include "Views/Panorama/PanoramaReformation.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

#include <algorithm>
#include <cmath>

using gfx::Vec3;

namespace PanoramaReformation {

Vec3 ColumnTexCoord(const Vec3& world, const Vec3& extent, float tiltDegrees, float w)
{
    // The column's upper end stands over the sample; the lower end leans by
    // the tilt (turned about x through the upper end), and a height fraction
    // w lies between them.
    const float theta = tiltDegrees * 0.017453292f;
    const float leanY = 2.0f * extent.z * std::sin(theta) * (1.0f - w);
    const float ex = extent.x > 0 ? extent.x : 1.0f;
    const float ey = extent.y > 0 ? extent.y : 1.0f;
    return Vec3(world.x / ex + 0.5f, (world.y + leanY) / ey + 0.5f, w);
}

void BuildColumnQuads(const std::vector<CurveSample>& samples, const Input& in, std::vector<Vertex>& out,
                      const std::vector<CurveSample>* farSamples)
{
    out.clear();
    const size_t n = samples.size();
    if (n < 2)
        return;
    const bool far = farSamples && farSamples->size() == n;
    out.reserve((n - 1) * 4);
    const Vec3* c = in.corners;
    const float top = std::clamp(in.rangeTop, 0.0f, 1.0f);
    const float bottom = std::clamp(in.rangeBottom, 0.0f, 1.0f);
    // Heights of the quad's edges: the selected part of the image's height.
    const float zTop = c[3].z + (c[0].z - c[3].z) * top;
    const float zBottom = c[3].z + (c[0].z - c[3].z) * bottom;
    const float span = float(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const float t0 = float(i) / span;
        const float t1 = float(i + 1) / span;
        const float x0 = c[0].x + t0 * (c[1].x - c[0].x);
        const float x1 = c[0].x + t1 * (c[1].x - c[0].x);
        const Vec3& a = samples[i].m_vWorld;
        const Vec3& b = samples[i + 1].m_vWorld;
        const Vec3& fa = far ? (*farSamples)[i].m_vWorld : a;
        const Vec3& fb = far ? (*farSamples)[i + 1].m_vWorld : b;
        const auto vertex = [&](float x, float y, float z, const Vec3& s, const Vec3& fs, float w) {
            const Vec3 t = ColumnTexCoord(s, in.extent, in.tiltDegrees, w);
            const Vec3 t2 = ColumnTexCoord(fs, in.extent, in.tiltDegrees, w);
            return Vertex{Vec3(x, y, z), t, t2};
        };
        out.push_back(vertex(x0, c[0].y, zTop, a, fa, top));
        out.push_back(vertex(x1, c[1].y, zTop, b, fb, top));
        out.push_back(vertex(x1, c[2].y, zBottom, b, fb, bottom));
        out.push_back(vertex(x0, c[3].y, zBottom, a, fa, bottom));
    }
}

void DrawQuads(gfx::Device& dev, gfx::Effect& fx, int pass, quint32 fvf, const std::vector<Vertex>& quads)
{
    // One list for all columns: the picture of a fan per quad without a draw call per column.
    std::vector<Vertex> list;
    list.reserve(quads.size() / 4 * 6);
    for (size_t q = 0; q + 3 < quads.size(); q += 4)
        for (int k : {0, 1, 2, 0, 2, 3})
            list.push_back(quads[q + size_t(k)]);
    dev.setFVF(fvf);
    dev.setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    fx.begin(nullptr, 0);
    fx.beginPass(pass);
    if (!list.empty())
        dev.drawPrimitiveUP(gfx::PT_TRIANGLELIST, int(list.size() / 3), list.data(), int(sizeof(Vertex)));
    fx.endPass();
    fx.end();
}

void LayerSamples(const std::vector<CurveSample>& first, const std::vector<CurveSample>& second, float f,
                  std::vector<CurveSample>& out)
{
    const size_t n = std::min(first.size(), second.size());
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = first[i];
        out[i].m_vWorld = first[i].m_vWorld + (second[i].m_vWorld - first[i].m_vWorld) * f;
        out[i].m_vVoxel = first[i].m_vVoxel + (second[i].m_vVoxel - first[i].m_vVoxel) * f;
    }
}

} // namespace PanoramaReformation

static_assert(PanoramaReformation::kImageFvf == (gfx::FVF_XYZ | gfx::FVF_TEX1 | gfx::FVF_TEXCOORDSIZE3(0)), "image fvf");
static_assert(PanoramaReformation::kBandFvf
                  == (gfx::FVF_XYZ | gfx::FVF_TEX2 | gfx::FVF_TEXCOORDSIZE3(0) | gfx::FVF_TEXCOORDSIZE3(1)),
              "band fvf");
