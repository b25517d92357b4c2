#include "Views/Panorama/PanoramaReformation.h"

#include "Views/Panorama/PanoramaReformationCpu.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/sys/HeapTuning.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>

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

namespace {

constexpr int kLayerPass = 9, kBandPass = 7, kPicturePass = 11;

std::atomic<Path> g_path{Path::Automatic};
std::atomic<quint64> g_processorPictures{0};

// The volume's texels as the processor reads them, read back from the
// texture once for each content (the texture keeps no copy of its own).
struct TexelMirror
{
    const gfx::VolumeTexture* texture = nullptr;
    quint64 version = 0, generation = 0;
    std::unique_ptr<quint16[]> texels; // left uninitialised up to the slack: the read fills it
};

const quint16* Mirror(gfx::Device& dev, gfx::VolumeTexture& tex)
{
    static TexelMirror mirror;
    if (mirror.texture == &tex && mirror.version == tex.contentVersion() && mirror.generation == dev.generation()
        && mirror.texels)
        return mirror.texels.get();
    mirror.texture = nullptr;
    mirror.texels.reset();
    auto* f = dev.gl();
    if (!f || !dev.makeCurrent() || !tex.glTexture())
        return nullptr;
    const size_t row = size_t(tex.width()), plane = row * size_t(tex.height()), count = plane * size_t(tex.depth());
    // Slack past the last texel: the pair read at a sample a rounding above the last index stays in memory.
    const size_t slack = plane + row + 8;
    mirror.texels.reset(new (std::nothrow) quint16[count + slack]);
    if (!mirror.texels)
        return nullptr;
    // Its pages are made on every core first, a texel a page, huge where
    // the system grants them: one thread faulting small pages in as the
    // driver copies took about as long as the copy.
    quint16* bits = mirror.texels.get();
    solvane::AdviseHugePages(bits, (count + slack) * sizeof(quint16));
    std::fill(bits + count, bits + count + slack, quint16(32768));
    constexpr int kPieces = 64;
    constexpr size_t kPage = 4096 / sizeof(quint16);
    Cpu::OnEveryCore(kPieces, [&](int p) {
        const size_t from = count * size_t(p) / kPieces, to = count * size_t(p + 1) / kPieces;
        for (size_t i = from; i < to; i += kPage)
            bits[i] = 0;
    });
    // Straight into memory: the format the texture holds, so the driver copies without a conversion
    // (through a transfer buffer, as a lock reads, it took a software driver ten times as long).
    while (f->glGetError() != GL_NO_ERROR) {}
    dev.invalidateBindings();
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    f->glBindTexture(GL_TEXTURE_3D, tex.glTexture());
    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    f->glGetTexImage(GL_TEXTURE_3D, 0, GL_RED, GL_UNSIGNED_SHORT, mirror.texels.get());
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glBindTexture(GL_TEXTURE_3D, 0);
    if (f->glGetError() != GL_NO_ERROR) {
        mirror.texels.reset();
        return nullptr;
    }
    mirror.texture = &tex;
    mirror.version = tex.contentVersion();
    mirror.generation = dev.generation();
    return mirror.texels.get();
}

bool SoftwareRenderer(gfx::Device& dev)
{
    static const gfx::Device* seen = nullptr;
    static quint64 seenGeneration = 0;
    static bool software = false;
    if (seen != &dev || seenGeneration != dev.generation()) {
        software = false;
        if (dev.gl() && dev.makeCurrent()) {
            const auto* name = reinterpret_cast<const char*>(dev.gl()->glGetString(GL_RENDERER));
            const QByteArray r = QByteArray(name ? name : "").toLower();
            software = r.contains("llvmpipe") || r.contains("softpipe") || r.contains("swrast")
                       || r.contains("software") || r.contains("swiftshader");
        }
        seen = &dev;
        seenGeneration = dev.generation();
    }
    return software;
}

// Pictures of each size the processor drew, to be put on the target.
gfx::Texture2D* PictureTexture(gfx::Device& dev, int w, int h)
{
    static std::map<std::pair<int, int>, std::unique_ptr<gfx::Texture2D>> kept;
    static const gfx::Device* keptFor = nullptr;
    static quint64 keptGeneration = 0;
    if (keptFor != &dev || keptGeneration != dev.generation() || kept.size() > 8) {
        kept.clear(); // a texture of a device gone forgets it as it goes
        keptFor = &dev;
        keptGeneration = dev.generation();
    }
    std::unique_ptr<gfx::Texture2D>& t = kept[{w, h}];
    if (!t || !dev.isLiveTexture(t.get()))
        t = dev.createTexture(w, h, gfx::FMT_A8B8G8R8);
    return t.get();
}

using Renderer = std::function<bool(const Cpu::Volume&, const Cpu::Look&, const Cpu::Target&)>;

// A picture drawn on the processor from the effect's parameters as they
// stand and put on the target in one quad; false (nothing drawn) where that
// path cannot follow the pass.
bool DrawOnProcessor(gfx::Device& dev, gfx::Effect& fx, bool band, const Renderer& render)
{
    auto* volume = dynamic_cast<gfx::VolumeTexture*>(fx.getTexture("TexVolume"));
    auto* legend = dynamic_cast<gfx::Texture2D*>(fx.getTexture("TexLegend"));
    if (!volume || !legend || volume->format() != gfx::FMT_L16 || legend->format() != gfx::FMT_A8R8G8B8
        || !dev.isLiveTexture(volume) || !dev.isLiveTexture(legend) || legend->width() <= 0)
        return false;
    const int w = dev.viewportWidth(), h = dev.viewportHeight();
    if (w <= 0 || h <= 0)
        return false;
    const quint16* texels = Mirror(dev, *volume);
    gfx::Texture2D* picture = texels ? PictureTexture(dev, w, h) : nullptr;
    if (!picture)
        return false;

    Cpu::Volume vol;
    vol.texels = texels;
    vol.dims[0] = volume->width();
    vol.dims[1] = volume->height();
    vol.dims[2] = volume->depth();
    Cpu::Look look;
    look.band = band;
    fx.getVector("Range", &look.range);
    fx.getFloat("brightness", &look.brightness);
    fx.getFloat("contrast", &look.contrast);
    fx.getFloat("fVolumeAlpha", &look.alpha);
    fx.getFloat("fVolumeLayers", &look.layers);
    gfx::Matrix world, view, proj;
    fx.getMatrix("matWorld", &world);
    fx.getMatrix("matView", &view);
    fx.getMatrix("matProj", &proj);
    Cpu::Target target;
    target.width = w;
    target.height = h;
    target.wvp = world * (view * proj);
    target.planeMask = dev.getRenderState(gfx::RS_CLIPPLANEENABLE) & 63u;
    for (int i = 0; i < 6; ++i)
        target.planes[i] = dev.getClipPlane(i);

    gfx::LockedRect lr, legendBits;
    if (!legend->lockRect(&legendBits, gfx::LOCK_READONLY))
        return false;
    look.legend = static_cast<const quint32*>(legendBits.bits);
    look.legendWidth = legend->width();
    // A picture opaque over the whole rectangle it draws replaces what lies
    // below there: it goes straight into the target, with neither an upload
    // nor a pass; any other is blended over it by the quad.
    static std::vector<quint32> straight;
    Cpu::Coverage cover;
    bool locked = false, direct = false;
    target.place = [&](const Cpu::Coverage& c) -> quint32* {
        cover = c;
        if (c.opaque) {
            direct = true;
            straight.resize(size_t(w) * size_t(h));
            return straight.data();
        }
        locked = picture->lockRect(&lr, 0);
        return locked ? static_cast<quint32*>(lr.bits) : nullptr;
    };
    const bool drawn = render(vol, look, target);
    legend->unlockRect();
    if (drawn && direct) {
        if (dev.writeTargetPixels(cover.left, cover.top, cover.right - cover.left + 1, cover.bottom - cover.top + 1,
                                  straight.data() + size_t(cover.top) * size_t(w) + size_t(cover.left), w)) {
            ++g_processorPictures;
            return true;
        }
        // A target that takes no pixels: the quad puts them on it.
        locked = picture->lockRect(&lr, 0);
        if (locked)
            std::memcpy(lr.bits, straight.data(), straight.size() * sizeof(quint32));
    }
    if (locked)
        picture->unlockRect();
    if (!drawn || !locked)
        return false;

    // The quad covers the viewport's pixels one texel each; the processor
    // did the clipping.
    const float sx = 1.0f / float(w), sy = 1.0f / float(h);
    const Vertex quad[4] = {
        {gfx::Vec3(-1 - sx, 1 + sy, 0.5f), gfx::Vec3(0, 0, 0), gfx::Vec3()},
        {gfx::Vec3(1 - sx, 1 + sy, 0.5f), gfx::Vec3(1, 0, 0), gfx::Vec3()},
        {gfx::Vec3(1 - sx, -1 + sy, 0.5f), gfx::Vec3(1, 1, 0), gfx::Vec3()},
        {gfx::Vec3(-1 - sx, -1 + sy, 0.5f), gfx::Vec3(0, 1, 0), gfx::Vec3()},
    };
    gfx::BaseTexture* colour = fx.getTexture("TexColor");
    const quint32 clip = dev.getRenderState(gfx::RS_CLIPPLANEENABLE);
    dev.setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
    fx.setTexture("TexColor", picture);
    dev.setFVF(kImageFvf);
    fx.begin(nullptr, 0);
    fx.beginPass(kPicturePass);
    dev.drawPrimitiveUP(gfx::PT_TRIANGLEFAN, 2, quad, int(sizeof(Vertex)));
    fx.endPass();
    fx.end();
    fx.setTexture("TexColor", colour);
    dev.setRenderState(gfx::RS_CLIPPLANEENABLE, clip);
    ++g_processorPictures;
    return true;
}

} // namespace

void ChoosePath(Path path) { g_path = path; }

quint64 ProcessorPictures() { return g_processorPictures.load(); }

bool DrawsOnProcessor(gfx::Device& dev)
{
    if (dev.isRecording())
        return false;
    switch (g_path.load()) {
    case Path::Gl:
        return false;
    case Path::Processor:
        return true;
    case Path::Automatic:
        break;
    }
    return SoftwareRenderer(dev);
}

bool DrawLayers(gfx::Device& dev, gfx::Effect& fx, const std::vector<std::vector<Vertex>>& layers)
{
    if (layers.empty() || layers[0].size() < 4 || fx.technique() != QLatin1String("Volume") || !DrawsOnProcessor(dev))
        return false;
    return DrawOnProcessor(dev, fx, false, [&](const Cpu::Volume& v, const Cpu::Look& l, const Cpu::Target& t) {
        return Cpu::RenderLayers(layers, v, l, t);
    });
}

void DrawQuads(gfx::Device& dev, gfx::Effect& fx, int pass, quint32 fvf, const std::vector<Vertex>& quads)
{
    if ((pass == kLayerPass || pass == kBandPass) && quads.size() >= 4 && fx.technique() == QLatin1String("Volume")
        && DrawsOnProcessor(dev)
        && DrawOnProcessor(dev, fx, pass == kBandPass,
                           [&](const Cpu::Volume& v, const Cpu::Look& l, const Cpu::Target& t) {
                               return Cpu::Render(quads, v, l, t);
                           }))
        return;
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
