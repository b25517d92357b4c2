// The reformation's two paths side by side: the layer, the band and the
// section views' slabs drawn by the GL passes and on the processor give the
// same picture on a phantom, in the view's own target, also where walks leave
// the volume, where clip planes cut the image, at one row or one column, at
// widths that are no multiple of eight and under a turned camera.
#include <gtest/gtest.h>

#include "Views/Panorama/PanoramaReformation.h"
#include "Views/Panorama/PanoramaReformationCpu.h"
#include "Views/Render/SliceQuads.h"
#include "fixtures/GlTestSupport.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

using gfx::Vec3;
using PanoramaReformation::Path;
using PanoramaReformation::Vertex;

namespace {

constexpr int kNx = 40, kNy = 36, kNz = 24;
const Vec3 kExtent(8, 7.2f, 4.8f);

// Value at a texel: a smooth field with a texel-sized checker over it, a
// bright ball and a dark slab, so that a coordinate off by a fraction of a
// texel or a pixel, or a wrong plane, shows.
int PhantomValue(int x, int y, int z)
{
    const float fx = float(x) / kNx, fy = float(y) / kNy, fz = float(z) / kNz;
    float v = 300 + 250 * std::sin(fx * 9.0f) * std::cos(fy * 7.0f) + 200 * fz + 150 * float((x + y + z) % 2);
    const float dx = fx - 0.6f, dy = fy - 0.4f, dz = fz - 0.5f;
    if (dx * dx + dy * dy + dz * dz < 0.05f)
        v = 950;
    if (fy > 0.7f && fy < 0.78f)
        v = 20;
    return int(v);
}

// The arch the tests draw along: a bow across the volume; with outside, its
// ends reach beyond the volume's sides.
std::vector<CurveSample> Arch(float offset, bool outside, int columns)
{
    std::vector<CurveSample> s(static_cast<size_t>(columns));
    const float span = outside ? 10.0f : 6.0f;
    for (int i = 0; i < columns; ++i) {
        const float u = float(i) / float(columns - 1) - 0.5f;
        const Vec3 p(u * span, 1.5f - 6.0f * u * u, 0);
        // Along the bow's normal, as the offset curves lie.
        Vec3 n(12.0f * u, 1.0f, 0);
        n = n / gfx::Vec3Length(n);
        s[size_t(i)].m_vWorld = p + n * offset;
    }
    return s;
}

struct Case
{
    const char* what;
    int width, height;
    bool band;
    bool outside = false;  // walks that leave the volume
    float zoom = 1;        // above 1: the image larger than the target
    float panX = 0;        // the image moved sideways, in image widths
    float rollDegrees = 0; // the camera turned about its view direction
    bool clip = false;     // two clip planes cut the image
    float tilt = 0;        // the columns leaning
    bool opaque = false;   // a legend whose every colour is opaque: the picture replaces what lies below
    int margin = 0;        // the viewport inset by this many pixels on every side of the target
    bool grey = false;     // an opaque legend of greys (a steep ramp over the middle values)
};

std::string Describe(const Case& c)
{
    std::ostringstream o;
    o << c.what << " (" << c.width << "x" << c.height << (c.band ? ", band" : ", layer")
      << (c.grey ? ", grey" : c.opaque ? ", opaque" : "") << ")";
    return o.str();
}

class ReformationPaths : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gfx::Device::installDefaultFormat();
        s_dev = new gfx::Device(gfx::Device::Mode::Gl);
        QString err;
        s_fx = gfx::Effect::createFromFile(s_dev, gfx::Effect::effectPath("solvaneViewer.asm", solvane::test::effectDir()),
                                           &err)
                   .release();
        if (!s_fx)
            ADD_FAILURE() << err.toStdString();
        s_volume = s_dev->createVolumeTexture(kNx, kNy, kNz, gfx::FMT_L16).release();
        std::vector<quint16> texels(size_t(kNx) * kNy * kNz);
        size_t i = 0;
        for (int z = 0; z < kNz; ++z)
            for (int y = 0; y < kNy; ++y)
                for (int x = 0; x < kNx; ++x)
                    texels[i++] = quint16(PhantomValue(x, y, z) + 32768);
        if (!s_volume || !s_volume->writeSlices(0, kNz, texels.data()))
            ADD_FAILURE() << "no volume";
        // A coloured legend whose opacity rises with the value: the blend over
        // the background shows in every channel.
        // Its opaque twin: the same colours, each replacing what lies below.
        s_legend = s_dev->createTexture(256, 1, gfx::FMT_A8R8G8B8).release();
        s_opaqueLegend = s_dev->createTexture(256, 1, gfx::FMT_A8R8G8B8).release();
        s_greyLegend = s_dev->createTexture(256, 1, gfx::FMT_A8R8G8B8).release();
        for (gfx::Texture2D* legend : {s_legend, s_opaqueLegend, s_greyLegend}) {
            gfx::LockedRect lr;
            if (!legend || !legend->lockRect(&lr, 0))
                continue;
            for (quint32 k = 0; k < 256; ++k) {
                const quint32 g = quint32(std::clamp(int(k) * 3 - 256, 0, 255));
                static_cast<quint32*>(lr.bits)[k] =
                    legend == s_greyLegend ? 0xFF000000u | g * 0x010101u
                                           : ((legend == s_opaqueLegend ? 255 : k) << 24) | (k << 16)
                                                 | ((255 - k) << 8) | ((k * 3) & 255);
            }
            legend->unlockRect();
        }
    }
    static void TearDownTestSuite()
    {
        PanoramaReformation::ChoosePath(Path::Automatic);
        delete s_legend;
        delete s_opaqueLegend;
        delete s_greyLegend;
        delete s_volume;
        delete s_fx;
        delete s_dev;
        s_legend = nullptr;
        s_opaqueLegend = nullptr;
        s_greyLegend = nullptr;
        s_volume = nullptr;
        s_fx = nullptr;
        s_dev = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_dev && s_dev->isValid() && s_fx && s_volume && s_legend && s_opaqueLegend && s_greyLegend);
    }
    void TearDown() override
    {
        PanoramaReformation::ChoosePath(Path::Automatic);
        PanoramaReformation::Cpu::ForceScalar(false);
    }

    // The case's picture by the path chosen, the whole target (the viewport
    // and its margin) read back top row first (BGRA).
    std::vector<unsigned char> Draw(const Case& c, Path path)
    {
        const int tw = c.width + 2 * c.margin, th = c.height + 2 * c.margin;
        auto chain = s_dev->createAdditionalSwapChain(nullptr, tw, th);
        EXPECT_TRUE(chain);
        if (!chain)
            return {};
        s_dev->setRenderTarget(0, chain->getBackBuffer(0));
        s_dev->clear(0xFF304050);
        s_dev->setViewport(c.margin, c.margin, c.width, c.height, 0, 1);

        const float L = 9, H = kExtent.z;
        PanoramaReformation::Input in;
        in.extent = kExtent;
        in.tiltDegrees = c.tilt;
        in.corners[0] = Vec3(-L / 2, 0, H / 2);
        in.corners[1] = Vec3(L / 2, 0, H / 2);
        in.corners[2] = Vec3(L / 2, 0, -H / 2);
        in.corners[3] = Vec3(-L / 2, 0, -H / 2);
        std::vector<Vertex> quads;
        const int columns = 57;
        if (c.band) {
            const auto nearSide = Arch(-0.6f, c.outside, columns), farSide = Arch(0.6f, c.outside, columns);
            PanoramaReformation::BuildColumnQuads(nearSide, in, quads, &farSide);
        } else {
            PanoramaReformation::BuildColumnQuads(Arch(0, c.outside, columns), in, quads);
        }
        const float r = c.rollDegrees * 0.017453292f;
        const gfx::Matrix view = gfx::MatrixLookAtLH(Vec3(c.panX * L, 10, 0), Vec3(c.panX * L, 0, 0),
                                                     Vec3(std::sin(r), 0, std::cos(r)));
        // The image fitted across, or in height where the target is taller than the image.
        const float aspect = float(c.width) / float(c.height);
        const float across = aspect >= L / H ? L : H * aspect;
        const gfx::Matrix proj = gfx::MatrixOrthoLH(across / c.zoom, across / c.zoom / aspect, 0.1f, 100);
        s_fx->setMatrix("matWorld", gfx::MatrixIdentity());
        s_fx->setMatrix("matView", view);
        s_fx->setMatrix("matProj", proj);
        s_fx->setTechnique("Volume");
        s_fx->setTexture("TexVolume", s_volume);
        s_fx->setTexture("TexLegend", c.grey ? s_greyLegend : c.opaque ? s_opaqueLegend : s_legend);
        s_fx->setVector("Range", SliceValueRange(0, 1000, 50));
        s_fx->setFloat("fVolumeAlpha", c.band ? 2.5f : 1.5f);
        s_fx->setFloat("fVolumeLayers", 1);
        s_fx->setFloat("brightness", 0.05f);
        s_fx->setFloat("contrast", 1.2f);
        if (c.clip) {
            // Keep x >= -0.31 and y <= 0.47 of the clip space (between pixel centres).
            s_dev->setClipPlane(0, gfx::Plane(1, 0, 0, 0.31f));
            s_dev->setClipPlane(2, gfx::Plane(0, -1, 0, 0.47f));
            s_dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 5);
        }
        PanoramaReformation::ChoosePath(path);
        const quint64 before = PanoramaReformation::ProcessorPictures();
        PanoramaReformation::DrawQuads(*s_dev, *s_fx, c.band ? 7 : 9,
                                       c.band ? PanoramaReformation::kBandFvf : PanoramaReformation::kImageFvf, quads);
        const bool onProcessor = PanoramaReformation::ProcessorPictures() != before;
        EXPECT_EQ(onProcessor, path == Path::Processor) << Describe(c) << ": the path that drew";
        s_dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);

        gfx::Surface* bb = chain->getBackBuffer(0);
        auto sys = s_dev->createOffscreenPlainSurface(tw, th, bb->desc().format);
        std::vector<unsigned char> px;
        gfx::LockedRect lr;
        if (sys && s_dev->getRenderTargetData(bb, sys.get()) && sys->lockRect(&lr, gfx::LOCK_READONLY)) {
            for (int y = 0; y < th; ++y) {
                const auto* row = static_cast<const unsigned char*>(lr.bits) + size_t(y) * size_t(lr.pitch);
                px.insert(px.end(), row, row + size_t(tw) * 4);
            }
            sys->unlockRect();
        }
        EXPECT_EQ(px.size(), size_t(tw) * size_t(th) * 4) << Describe(c);
        return px;
    }

    static gfx::Device* s_dev;
    static gfx::Effect* s_fx;
    static gfx::VolumeTexture* s_volume;
    static gfx::Texture2D* s_legend;
    static gfx::Texture2D* s_opaqueLegend;
    static gfx::Texture2D* s_greyLegend;
};

gfx::Device* ReformationPaths::s_dev = nullptr;
gfx::Effect* ReformationPaths::s_fx = nullptr;
gfx::VolumeTexture* ReformationPaths::s_volume = nullptr;
gfx::Texture2D* ReformationPaths::s_legend = nullptr;
gfx::Texture2D* ReformationPaths::s_opaqueLegend = nullptr;
gfx::Texture2D* ReformationPaths::s_greyLegend = nullptr;

// The tolerance of the two paths: 4 levels of 255 in every channel. GL
// filters the 16-bit texels with weights of a few bits (Mesa's llvmpipe
// and GPUs alike) and blends its output once, where the processor's picture
// is rounded to 8 bits before the quad that puts it on the target blends it:
// up to 3 levels apart on this phantom. A coordinate off by a fraction of a
// texel, a wrong pixel centre or a wrong blend differs by tens of levels at
// the ball's and the slab's edges. A pixel whose centre lies on an edge may
// fall to either side: at most one line of the target's pixels may differ.
constexpr int kChannelTolerance = 4;

struct Difference
{
    int worst = 0;       // largest channel difference over the pixels within the tolerance's reach
    int beyond = 0;      // pixels beyond the tolerance
    int covered = 0;     // pixels the image changed from the background in either picture
    std::string first;   // where the first of them lies
};

Difference Compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w, int h,
                   int tolerance = kChannelTolerance)
{
    Difference d;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
            int m = 0;
            for (int k = 0; k < 3; ++k)
                m = std::max(m, std::abs(int(a[at + size_t(k)]) - int(b[at + size_t(k)])));
            const bool inkA = a[at] != 0x50 || a[at + 1] != 0x40 || a[at + 2] != 0x30;
            const bool inkB = b[at] != 0x50 || b[at + 1] != 0x40 || b[at + 2] != 0x30;
            d.covered += (inkA || inkB) ? 1 : 0;
            if (m > tolerance) {
                if (d.beyond++ == 0)
                    d.first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            } else {
                d.worst = std::max(d.worst, m);
            }
        }
    return d;
}

} // namespace

TEST_F(ReformationPaths, TheProcessorDrawsTheGlPassesPicture)
{
    const Case cases[] = {
        {"the layer filling the target", 160, 90, false},
        {"the band filling the target", 160, 90, true},
        {"walks that leave the volume", 150, 80, true, true},
        {"the layer along an arch that leaves the volume", 150, 80, false, true},
        {"zoomed in, the image beyond the target", 96, 64, true, false, 2.3f, 0.1f},
        {"moved half out of the target", 120, 70, false, false, 1, 0.45f},
        {"clip planes cut the image", 140, 80, true, false, 1, 0, 0, true},
        {"clip planes cut the layer", 140, 80, false, false, 1, 0, 0, true},
        {"one row", 131, 1, true},
        {"one column", 1, 77, true},
        {"an odd width", 37, 29, true},
        {"an odd width, the layer", 53, 31, false},
        {"a turned camera", 120, 120, true, false, 1.3f, 0, 17},
        {"leaning columns", 128, 72, false, false, 1, 0, 0, false, 12},
        {"leaning columns, the band", 128, 72, true, false, 1, 0, 0, false, 12},
        // Opaque pictures replace what lies below the rectangle they draw and
        // leave the rest: over the whole viewport, a part of it, a viewport
        // inside a larger target, and a rectangle the clip planes cut.
        {"the layer filling the target", 160, 90, false, false, 1, 0, 0, false, 0, true},
        {"the band filling the target", 160, 90, true, false, 1, 0, 0, false, 0, true},
        {"moved half out of the target", 120, 70, false, false, 1, 0.45f, 0, false, 0, true},
        {"a viewport inside the target", 100, 60, true, false, 1, 0, 0, false, 0, true, 13},
        {"clip planes cut the image", 140, 80, false, false, 1, 0, 0, true, 0, true},
        {"a turned camera", 120, 120, true, false, 1.3f, 0, 17, false, 0, true},
        {"the layer along an arch that leaves the volume", 150, 80, false, true, 1, 0, 0, false, 0, true},
        {"the layer filling the target", 160, 90, false, false, 1, 0, 0, false, 0, true, 0, true},
        {"the band filling the target", 160, 90, true, false, 1, 0, 0, false, 0, true, 0, true},
        {"moved half out of the target", 120, 70, false, false, 1, 0.45f, 0, false, 0, true, 0, true},
    };
    for (const Case& c : cases) {
        const auto gl = Draw(c, Path::Gl);
        const auto cpu = Draw(c, Path::Processor);
        ASSERT_EQ(gl.size(), cpu.size()) << Describe(c);
        const int tw = c.width + 2 * c.margin, th = c.height + 2 * c.margin;
        const Difference d = Compare(gl, cpu, tw, th);
        const int rim = std::max(tw, th);
        EXPECT_GT(d.covered, (c.width * c.height) / 8) << Describe(c) << ": the image is on the target";
        EXPECT_LE(d.beyond, rim) << Describe(c) << ": " << d.beyond << " pixels differ by more than "
                                 << kChannelTolerance << " levels, the first at " << d.first;
        EXPECT_LE(d.worst, kChannelTolerance) << Describe(c);
    }
}

TEST_F(ReformationPaths, VectorAndScalarLoopsAgree)
{
    if (!PanoramaReformation::Cpu::UsesVectorGathers())
        GTEST_SKIP() << "no AVX2 gathers on this processor: the scalar loops are the only ones";
    // Widths around the eight columns a gather takes, walks in and out of the volume.
    for (const Case& c : {Case{"eight and a tail", 45, 17, true, true}, Case{"exactly eight", 8, 9, true},
                          Case{"fewer than eight", 7, 9, true}, Case{"a turned camera", 61, 40, true, false, 1.2f, 0, 23}}) {
        PanoramaReformation::Cpu::ForceScalar(false);
        const auto vector = Draw(c, Path::Processor);
        PanoramaReformation::Cpu::ForceScalar(true);
        const auto scalar = Draw(c, Path::Processor);
        ASSERT_EQ(vector.size(), scalar.size());
        const Difference d = Compare(vector, scalar, c.width, c.height);
        // The sums differ in their last bits, which can move a pixel to the
        // shade table's next step: at the legend's steepest (the blue wrap,
        // 253 levels over a texel in 128 steps) a few levels. A wrong texel,
        // lane or tail differs by tens of levels on the checker.
        EXPECT_EQ(d.beyond, 0) << Describe(c) << ", first at " << d.first;
        EXPECT_LE(d.worst, kChannelTolerance) << Describe(c);
    }
}

TEST(ReformationProcessor, LeavesWhatIsNoStripToTheGlPass)
{
    std::vector<quint16> texels(size_t(4 * 4 * 4) + 64, quint16(32768 + 500));
    PanoramaReformation::Cpu::Volume volume;
    volume.texels = texels.data();
    volume.dims[0] = volume.dims[1] = volume.dims[2] = 4;
    const quint32 legend[2] = {0xFF000000u, 0xFFFFFFFFu};
    PanoramaReformation::Cpu::Look look;
    look.legend = legend;
    look.legendWidth = 2;
    look.range = gfx::Vec4(0, 1000, 0.001f, 0);
    std::vector<quint32> out(16 * 8, 0xDEADBEEFu);
    PanoramaReformation::Cpu::Target target;
    target.width = 16;
    target.height = 8;
    target.out = out.data();
    target.wvp = gfx::MatrixLookAtLH(Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 0, 1)) * gfx::MatrixOrthoLH(4, 2, 0.1f, 100);

    PanoramaReformation::Input in;
    in.extent = Vec3(4, 4, 4);
    in.corners[0] = Vec3(-2, 0, 1);
    in.corners[1] = Vec3(2, 0, 1);
    in.corners[2] = Vec3(2, 0, -1);
    in.corners[3] = Vec3(-2, 0, -1);
    std::vector<CurveSample> cols(5);
    for (int i = 0; i < 5; ++i)
        cols[size_t(i)].m_vWorld = Vec3(float(i) - 2, 0, 0);
    std::vector<Vertex> quads;
    PanoramaReformation::BuildColumnQuads(cols, in, quads);
    ASSERT_TRUE(PanoramaReformation::Cpu::Render(quads, volume, look, target)) << "a strip is drawn";
    EXPECT_NE(out[4 * 16 + 8], 0u) << "the image's middle is drawn";

    const struct
    {
        const char* what;
        std::function<void(std::vector<Vertex>&, PanoramaReformation::Cpu::Target&)> spoil;
    } refusals[] = {
        {"a column of another width", [](std::vector<Vertex>& q, auto&) { q[5].pos.x += 0.4f; q[6].pos.x += 0.4f; }},
        {"a perspective camera",
         [](auto&, PanoramaReformation::Cpu::Target& t) {
             t.wvp = gfx::MatrixLookAtLH(Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 0, 1))
                     * gfx::MatrixPerspectiveFovLH(0.8f, 2.0f, 0.1f, 100);
         }},
        {"the image seen edge on",
         [](auto&, PanoramaReformation::Cpu::Target& t) {
             t.wvp = gfx::MatrixLookAtLH(Vec3(10, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 1)) * gfx::MatrixOrthoLH(4, 2, 0.1f, 100);
         }},
        {"an incomplete quad", [](std::vector<Vertex>& q, auto&) { q.pop_back(); }},
    };
    for (const auto& r : refusals) {
        std::vector<Vertex> q = quads;
        PanoramaReformation::Cpu::Target t = target;
        r.spoil(q, t);
        std::fill(out.begin(), out.end(), 0xDEADBEEFu);
        EXPECT_FALSE(PanoramaReformation::Cpu::Render(q, volume, look, t)) << r.what;
        EXPECT_EQ(out[4 * 16 + 8], 0xDEADBEEFu) << r.what << ": nothing written";
    }
}

namespace {

struct SlabCase
{
    const char* what;
    int width, height;
    int layers;          // quads blended one over another
    float step;          // texture-space distance between them along the plane's normal
    float layerAlpha;    // the pass's opacity scale
    float coinciding;    // fVolumeLayers: one quad standing for that many
    float reach = 1;     // above 1: the plane reaches beyond the volume
    bool clip = false;
};

} // namespace

TEST_F(ReformationPaths, TheProcessorDrawsTheSlabsPicture)
{
    const SlabCase cases[] = {
        {"five layers", 120, 90, 5, 0.02f, 0.3f, 1},
        {"ten layers", 97, 61, 10, 0.015f, 0.15f, 1},
        {"one quad for five coinciding layers", 120, 90, 1, 0, 0.3f, 5},
        {"a plane reaching beyond the volume", 110, 70, 5, 0.02f, 0.3f, 1, 1.6f},
        {"clip planes cut the slab", 110, 70, 5, 0.02f, 0.3f, 1, 1, true},
        {"one row", 77, 1, 5, 0.02f, 0.3f, 1},
    };
    for (const SlabCase& c : cases) {
        std::vector<unsigned char> pictures[2];
        for (int path = 0; path < 2; ++path) {
            auto chain = s_dev->createAdditionalSwapChain(nullptr, c.width, c.height);
            ASSERT_TRUE(chain);
            s_dev->setRenderTarget(0, chain->getBackBuffer(0));
            s_dev->setViewport(0, 0, c.width, c.height, 0, 1);
            s_dev->clear(0xFF304050);
            // A plane slanting through the volume, seen straight on; world = texture space.
            const float half = 0.5f * c.reach;
            const Vec3 corners[4] = {Vec3(-half, 0, half), Vec3(half, 0, half), Vec3(half, 0, -half),
                                     Vec3(-half, 0, -half)};
            std::vector<std::vector<Vertex>> layers(static_cast<size_t>(c.layers));
            for (int i = 0; i < c.layers; ++i) {
                const float depth = (float(i) - float(c.layers - 1) / 2) * c.step;
                for (const Vec3& p : corners) {
                    const Vec3 tex(p.x + 0.5f, 0.5f + 0.3f * p.z + depth, 0.5f + p.z * 0.8f + 0.1f * p.x);
                    layers[size_t(i)].push_back({p, tex, tex});
                }
            }
            const float aspect = float(c.width) / float(c.height);
            s_fx->setMatrix("matWorld", gfx::MatrixIdentity());
            s_fx->setMatrix("matView", gfx::MatrixLookAtLH(Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 0, 1)));
            s_fx->setMatrix("matProj", gfx::MatrixOrthoLH(1.2f, 1.2f / aspect, 0.1f, 100));
            s_fx->setTechnique("Volume");
            s_fx->setTexture("TexVolume", s_volume);
            s_fx->setTexture("TexLegend", s_legend);
            s_fx->setVector("Range", SliceValueRange(0, 1000, 50));
            s_fx->setFloat("fVolumeAlpha", c.layerAlpha);
            s_fx->setFloat("fVolumeLayers", c.coinciding);
            s_fx->setFloat("brightness", 0.05f);
            s_fx->setFloat("contrast", 1.2f);
            if (c.clip) {
                s_dev->setClipPlane(1, gfx::Plane(-1, 0, 0, 0.23f));
                s_dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 2);
            }
            if (path == 0) {
                // As the section views' GL passes draw their slab: a fan a layer.
                PanoramaReformation::ChoosePath(Path::Gl);
                EXPECT_FALSE(PanoramaReformation::DrawLayers(*s_dev, *s_fx, layers)) << c.what;
                s_dev->setFVF(PanoramaReformation::kImageFvf);
                s_fx->begin(nullptr, 0);
                s_fx->beginPass(0);
                for (const auto& layer : layers)
                    s_dev->drawPrimitiveUP(gfx::PT_TRIANGLEFAN, 2, layer.data(), int(sizeof(Vertex)));
                s_fx->endPass();
                s_fx->end();
            } else {
                PanoramaReformation::ChoosePath(Path::Processor);
                EXPECT_TRUE(PanoramaReformation::DrawLayers(*s_dev, *s_fx, layers)) << c.what;
            }
            s_dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
            gfx::Surface* bb = chain->getBackBuffer(0);
            auto sys = s_dev->createOffscreenPlainSurface(c.width, c.height, bb->desc().format);
            gfx::LockedRect lr;
            ASSERT_TRUE(sys && s_dev->getRenderTargetData(bb, sys.get()) && sys->lockRect(&lr, gfx::LOCK_READONLY));
            for (int y = 0; y < c.height; ++y) {
                const auto* row = static_cast<const unsigned char*>(lr.bits) + size_t(y) * size_t(lr.pitch);
                pictures[path].insert(pictures[path].end(), row, row + size_t(c.width) * 4);
            }
            sys->unlockRect();
        }
        // The GL passes round the target to 8 bits after every layer's blend
        // (half a level each), the processor blends the layers in floats and
        // rounds once: half a level more a layer.
        const int tolerance = kChannelTolerance + c.layers / 2;
        const Difference d = Compare(pictures[0], pictures[1], c.width, c.height, tolerance);
        EXPECT_GT(d.covered, (c.width * c.height) / 8) << c.what << ": the slab is on the target";
        EXPECT_LE(d.beyond, std::max(c.width, c.height))
            << c.what << ": " << d.beyond << " pixels differ by more than " << tolerance << " levels, the first at "
            << d.first;
        EXPECT_LE(d.worst, tolerance) << c.what;
    }
}
