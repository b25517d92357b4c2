#include "platform/GlFixture.h"

#include "Views/Render/VolumeBlockRanges.h"
#include "Views/Render/VolumeSlicing.h"
#include "solvaneApp.h"

#include <algorithm>
#include <cmath>

using namespace gfx;

namespace {

constexpr int kView = 128;
constexpr int kVoxels = 48;
constexpr float kSphereValue = 2000.0f;

// A sphere of bone-like value filling 80% of the box, air around it.
bool fillSphere(VolumeTexture& vol)
{
    LockedBox box;
    if (!vol.lockBox(&box, LOCK_DISCARD))
        return false;
    for (int z = 0; z < kVoxels; ++z)
        for (int y = 0; y < kVoxels; ++y) {
            auto* row = reinterpret_cast<float*>(static_cast<char*>(box.bits) + size_t(z) * box.slicePitch +
                                                 size_t(y) * box.rowPitch);
            for (int x = 0; x < kVoxels; ++x) {
                const float c = (kVoxels - 1) / 2.0f;
                const float r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c)) / (kVoxels - 1);
                row[x] = r < 0.4f ? kSphereValue : 0.0f;
            }
        }
    return vol.unlockBox();
}

// Stand-in one-row transfer function: clear below a quarter of the range,
// opaque white above, as a bone preset shows bone and hides air.
std::unique_ptr<Texture2D> boneLikeTf(Device& dev, float threshold)
{
    auto tex = dev.createTexture(256, 1, FMT_A8R8G8B8);
    LockedRect lr;
    if (!tex || !tex->lockRect(&lr, 0))
        return nullptr;
    for (int i = 0; i < 256; ++i)
        static_cast<quint32*>(lr.bits)[i] = i / 255.0f > threshold ? 0xFFFFFFFFu : 0x00000000u;
    tex->unlockRect();
    return tex;
}

class SlicingGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetApp(&app);
        static const bool formatInstalled = (Device::installDefaultFormat(), true);
        Q_UNUSED(formatInstalled);
        app.m_pDevice = std::make_unique<Device>(Device::Mode::Gl);
        Device& dev = *app.m_pDevice;
        ASSERT_TRUE(dev.isValid());
        QString err;
        for (auto [slot, file] : {std::pair<int, const char*>{ResourceTable::GeneralEffect, "solvaneViewer.asm"},
                                  {ResourceTable::VolumeEffect, "VolumeShader.asm"}}) {
            auto fx = Effect::createFromFile(&dev, Effect::effectPath(file, gfxtest::effectDir()), &err);
            ASSERT_TRUE(fx) << err.toStdString();
            app.m_pResources.setEffect(slot, std::move(fx));
        }
        // The Bone preset (3) and the 2D preset both get the stand-in.
        app.m_pResources.setTexture(3, boneLikeTf(dev, 0.25f));
        app.m_pResources.setTexture(8, boneLikeTf(dev, 0.5f));
        app.m_pVolumeTexture = dev.createVolumeTexture(kVoxels, kVoxels, kVoxels, FMT_R32F);
        ASSERT_TRUE(app.m_pVolumeTexture && fillSphere(*app.m_pVolumeTexture));
        for (int i = 0; i < 3; ++i)
            app.m_volumeInfo.extent[i] = 8.0f;
        app.m_volumeInfo.m_nMinVoxel = 0;
        app.m_volumeInfo.m_nMaxVoxel = int(kSphereValue);
        app.m_fRange[0] = -3660;
        app.m_fRange[1] = 14000;
        app.m_fCutRange[0] = 500;
        app.m_fCutRange[1] = 10000;
        app.m_nTFPreset = 3;
        app.m_nTF2DPreset = 8;

        widget = std::make_unique<gfxtest::ViewWidget>(kView, kView);
        chain = dev.createAdditionalSwapChain(widget->windowHandle(), kView, kView);
        ASSERT_TRUE(chain);
        dev.setRenderTarget(0, chain->getBackBuffer(0));
        dev.clear(0xFF202020, 1.0f);
        const Vec3 eye(0, 0, -15), at(0, 0, 0), up(0, 1, 0);
        view = MatrixLookAtLH(eye, at, up);
        proj = MatrixOrthoLH(12, 12, 0.1f, 100);
        world = MatrixRotationY(0.4f) * MatrixRotationX(-0.3f);
        for (int slot : {int(ResourceTable::GeneralEffect), int(ResourceTable::VolumeEffect)}) {
            app.m_pResources.effect(slot)->setMatrix("matWorld", world);
            app.m_pResources.effect(slot)->setMatrix("matView", view);
            app.m_pResources.effect(slot)->setMatrix("matProj", proj);
        }
    }
    void TearDown() override
    {
        chain.reset();
        widget.reset();
        SetApp(nullptr);
    }
    // The sphere shows as a disc of radius 0.4 * 8 cm = 3.2 cm, about 34 px.
    void expectDisc()
    {
        const gfxtest::Readback rb = gfxtest::readBack(*app.m_pDevice, *chain);
        ASSERT_EQ(rb.w, kView);
        const int c = kView / 2;
        for (auto [x, y] : {std::pair<int, int>{c, c}, {c - 20, c}, {c + 20, c}, {c, c - 20}, {c, c + 20}}) {
            const gfxtest::Pixel p = rb.at(x, y);
            EXPECT_GT(p.r, 140) << x << "," << y;
            EXPECT_GT(p.g, 140) << x << "," << y;
        }
        for (auto [x, y] : {std::pair<int, int>{2, 2}, {kView - 3, 2}, {2, kView - 3}, {kView - 3, kView - 3},
                            {c - 48, c}, {c, c + 48}}) {
            const gfxtest::Pixel p = rb.at(x, y);
            EXPECT_EQ(p.r, 0x20) << x << "," << y;
            EXPECT_EQ(p.b, 0x20) << x << "," << y;
        }
    }

    solvaneApp app;
    std::unique_ptr<gfxtest::ViewWidget> widget;
    std::unique_ptr<SwapChain> chain;
    Matrix world, view, proj;
};

} // namespace

TEST_F(SlicingGl, LitBonePresetShowsTheSphereAsADisc)
{
    Effect* fx = app.m_pResources.effect(ResourceTable::VolumeEffect);
    fx->setTechnique("VolumeRender");
    RenderVolumeSlicesLit(fx, &world, &view, &proj, 100, 1.0f);
    expectDisc();
}

// Sliced (pass 6) and by rays between two planes that keep it all (pass 10).
TEST_F(SlicingGl, WindowedSlabShowsTheSphereAsADisc)
{
    Effect* fx = app.m_pResources.effect(ResourceTable::GeneralEffect);
    const Matrix worldView = world * view;
    const Plane keep[2] = {Plane(0, 0, 1, 100), Plane(0, 0, -1, 100)};
    for (int planes : {0, 2}) {
        SCOPED_TRACE(planes);
        app.m_pDevice->clear(0xFF202020, 1.0f);
        // A cut range left behind by another view must not hollow the slab:
        // one that keeps only values above the sphere's.
        fx->setVector("CutRange", Vec4(3000, 4000, 1.0f / 1000, 0));
        RenderVolumeSlicesWindowed(fx, &worldView, 100, 1, 0, 50, keep, planes);
        expectDisc();
    }
}

// The sculpted copy drops what lies outside the application's cut range, as
// the lit volume does: under a table that shows every value, the air around
// the sphere is cut away, and a cut above the sphere's value leaves nothing.
TEST_F(SlicingGl, ClippedDropsValuesOutsideTheCutRange)
{
    Device& dev = *app.m_pDevice;
    app.m_pResources.setTexture(11, boneLikeTf(dev, -1.0f));
    app.m_pSculptTexture = dev.createVolumeTexture(kVoxels, kVoxels, kVoxels, FMT_R32F);
    ASSERT_TRUE(app.m_pSculptTexture && fillSphere(*app.m_pSculptTexture));
    Effect* fx = app.m_pResources.effect(ResourceTable::GeneralEffect);
    const Matrix worldView = world * view;
    RenderVolumeSlicesClipped(fx, &worldView, 100, 11, 1.0f, 1);
    expectDisc();

    app.m_fCutRange[0] = 2500;
    dev.clear(0xFF202020, 1.0f);
    RenderVolumeSlicesClipped(fx, &worldView, 100, 11, 1.0f, 1);
    const gfxtest::Readback rb = gfxtest::readBack(dev, *chain);
    ASSERT_EQ(rb.w, kView);
    int drawn = 0;
    for (int y = 0; y < kView; y += 2)
        for (int x = 0; x < kView; x += 2)
            drawn += rb.at(x, y).r != 0x20 || rb.at(x, y).g != 0x20;
    EXPECT_EQ(drawn, 0);
}

// The measure preview of a ball between the thresholds, under a legend that
// runs from black at the lower threshold to white at the upper one. The
// nearest slices cut the ball's rim at partial-volume values that change
// from column to column; coloured by value, they striped the ball.
TEST_F(SlicingGl, MeasurePreviewShowsTheBallAsOneLitDisc)
{
    Device& dev = *app.m_pDevice;
    {
        auto ramp = dev.createTexture(256, 1, FMT_A8R8G8B8);
        LockedRect lr;
        ASSERT_TRUE(ramp && ramp->lockRect(&lr, 0));
        for (quint32 i = 0; i < 256; ++i)
            static_cast<quint32*>(lr.bits)[i] = 0xFF000000u | i << 16 | i << 8 | i;
        ramp->unlockRect();
        app.m_pResources.setTexture(2, std::move(ramp));
    }
    dev.clear(0xFF000000, 1.0f);
    dev.setRenderState(RS_ZENABLE, 0);
    Effect* fx = app.m_pResources.effect(ResourceTable::GeneralEffect);
    // Light at the viewer, in the volume's frame, as the preview sets it.
    Matrix invWorld;
    ASSERT_TRUE(MatrixInverse(&invWorld, nullptr, world));
    const Vec3 light = Vec3TransformCoord(Vec3(0, 0, -15), invWorld);
    fx->setFloatArray("vecLight", &light.x, 3);
    fx->setFloat("fAmb", 0.5f);
    const Matrix worldView = world * view;
    const float thresholds[2] = {500, 3000};
    RenderVolumeSlicesMeasure(fx, &worldView, 100, thresholds, 1);

    const gfxtest::Readback rb = gfxtest::readBack(dev, *chain);
    ASSERT_EQ(rb.w, kView);
    // The ball is 2 x 3.2 cm = about 68 px across; every pixel of the middle
    // row inside it is lit, and the row is black beyond it.
    const int c = kView / 2;
    for (int y : {c - 10, c, c + 10})
        for (int x = c - 28; x <= c + 28; ++x)
            EXPECT_GT(rb.at(x, y).g, 100) << x << "," << y;
    for (int x : {2, c - 48, c + 48, kView - 3})
        EXPECT_EQ(rb.at(x, c).g, 0) << x;
}

namespace {

// Per-channel differences of two pictures: mean and 99th percentile, in 1/255.
struct PictureDifference
{
    double mean = 0;
    int p99 = 0;
};

PictureDifference compare(const gfxtest::Readback& a, const gfxtest::Readback& b)
{
    std::vector<int> diffs;
    double sum = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const gfxtest::Pixel p = a.at(x, y), q = b.at(x, y);
            for (int d : {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) {
                diffs.push_back(d);
                sum += d;
            }
        }
    std::sort(diffs.begin(), diffs.end());
    return {sum / double(diffs.size()), diffs[diffs.size() * 99 / 100]};
}

// Soft tissue around bone around a denser core, with a little texture so that
// gradients vary: a translucent legend shows every layer.
bool fillLayers(VolumeTexture& vol, int n)
{
    LockedBox box;
    if (!vol.lockBox(&box, LOCK_DISCARD))
        return false;
    const float c = (n - 1) / 2.0f;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y) {
            auto* row = reinterpret_cast<float*>(static_cast<char*>(box.bits) + size_t(z) * box.slicePitch +
                                                 size_t(y) * box.rowPitch);
            for (int x = 0; x < n; ++x) {
                const float r = std::sqrt((x - c) * (x - c) + (y - c) * 0.8f * (y - c) + (z - c) * (z - c)) / (n - 1);
                const float base = r < 0.15f ? 3000.0f : r < 0.3f ? 2000.0f : r < 0.42f ? 1000.0f : 0.0f;
                row[x] = base + float((x * 7 + y * 13 + z * 5) % 50);
            }
        }
    return vol.unlockBox();
}

std::unique_ptr<Texture2D> translucentTf(Device& dev)
{
    auto tex = dev.createTexture(256, 1, FMT_A8R8G8B8);
    LockedRect lr;
    if (!tex || !tex->lockRect(&lr, 0))
        return nullptr;
    for (quint32 i = 0; i < 256; ++i) {
        const quint32 a = i < 60 ? 0 : std::min(255u, (i - 60) * 6);
        static_cast<quint32*>(lr.bits)[i] = a << 24 | 255u << 16 | (255 - i) << 8 | std::min(255u, i * 2);
    }
    tex->unlockRect();
    return tex;
}

class RayCastGl : public SlicingGl
{
protected:
    void SetUp() override
    {
        SlicingGl::SetUp();
        Device& dev = *app.m_pDevice;
        app.m_pVolumeTexture = dev.createVolumeTexture(kLayers, kLayers, kLayers, FMT_R32F);
        ASSERT_TRUE(app.m_pVolumeTexture && fillLayers(*app.m_pVolumeTexture, kLayers));
        app.m_pResources.setTexture(0, translucentTf(dev));
        app.m_nTFPreset = 0;
        app.m_nSliceCount = 120;
        fx()->setTechnique("VolumeRender");
    }
    Effect* fx() { return app.m_pResources.effect(ResourceTable::VolumeEffect); }
    Effect* general() { return app.m_pResources.effect(ResourceTable::GeneralEffect); }
    // Background, then an opaque square through the box at model depth z, depth written.
    void drawScene(float planeZ, bool withPlane)
    {
        Device& dev = *app.m_pDevice;
        dev.setRenderState(RS_ZENABLE, 1);
        dev.setRenderState(RS_ZWRITEENABLE, 1);
        dev.clear(0xFF202020, 1.0f);
        if (!withPlane)
            return;
        const Vec3 quad[4] = {{-3, -3, planeZ}, {-3, 3, planeZ}, {3, 3, planeZ}, {3, -3, planeZ}};
        Effect* g = general();
        g->setTechnique("Mesh");
        g->setMatrix("matWorld", world);
        g->setVector("LineColor", Vec4(0.2f, 0.4f, 0.9f, 1));
        dev.setFVF(FVF_XYZ);
        dev.setRenderState(RS_CULLMODE, CULL_NONE);
        g->begin(nullptr, 0);
        g->beginPass(0);
        dev.drawPrimitiveUP(PT_TRIANGLEFAN, 2, quad, int(sizeof(Vec3)));
        g->endPass();
        g->end();
    }
    gfxtest::Readback picture(bool rayCast, float slices, float planeZ = 0, bool withPlane = false, float alpha = 0.8f)
    {
        drawScene(planeZ, withPlane);
        if (rayCast)
            RenderVolumeSlicesLit(fx(), &world, &view, &proj, slices, alpha);
        else
            RenderVolumeSlicesLitSliced(fx(), &world, &view, &proj, slices, alpha);
        return gfxtest::readBack(*app.m_pDevice, *chain);
    }
    static constexpr int kLayers = 64;
};

} // namespace

// The rays sample where the slicing's planes meet them, front to back: the
// same picture within the rounding of 8-bit blending, for both lighting models,
// with and without the jumps over empty blocks' air.
TEST_F(RayCastGl, MatchesTheFullCountSlicing)
{
    struct Case { int preset; bool cut; };
    for (const Case c : {Case{0, false}, Case{3, false}, Case{0, true}}) {
        app.m_nTFPreset = c.preset;
        if (c.preset == 3)
            app.m_pResources.setTexture(3, translucentTf(*app.m_pDevice));
        app.m_fCutRange[1] = c.cut ? 2500.0f : 10000.0f;
        const gfxtest::Readback sliced = picture(false, 120);
        const gfxtest::Readback cast = picture(true, 120);
        const PictureDifference d = compare(sliced, cast);
        EXPECT_LE(d.mean, 2.0) << c.preset << c.cut;
        EXPECT_LE(d.p99, 8) << c.preset << c.cut;
        // Something was drawn: the centre is not the background.
        EXPECT_NE(cast.at(kView / 2, kView / 2).r, 0x20) << c.preset << c.cut;
    }
}

TEST_F(RayCastGl, EarlierGeometryHidesTheVolumeBehindIt)
{
    // A square in front of the whole box: the volume does not show through it.
    const gfxtest::Readback front = picture(true, 120, -6, true);
    const gfxtest::Pixel p = front.at(kView / 2, kView / 2);
    EXPECT_NEAR(p.r, 51, 1);
    EXPECT_NEAR(p.g, 102, 1);
    EXPECT_NEAR(p.b, 230, 1);
    // Through the middle: what lies before it shows over it, as with the slicing.
    const gfxtest::Readback sliced = picture(false, 120, 0, true);
    const gfxtest::Readback cast = picture(true, 120, 0, true);
    const PictureDifference d = compare(sliced, cast);
    EXPECT_LE(d.mean, 2.0);
    EXPECT_LE(d.p99, 8);
    const gfxtest::Readback alone = picture(true, 120);
    EXPECT_GT(compare(alone, cast).mean, 2.0) << "the square changed nothing";
}

TEST_F(RayCastGl, TheCutRangeDropsValues)
{
    // Every value of the phantom lies below 3100: a cut above it leaves the background.
    app.m_fCutRange[0] = 3100;
    app.m_fCutRange[1] = 10000;
    const gfxtest::Readback none = picture(true, 120);
    for (int y = 0; y < kView; y += 7)
        for (int x = 0; x < kView; x += 7)
            ASSERT_EQ(none.at(x, y).g, 0x20) << x << "," << y;
    // Only the core: the layers around it are dropped, so the disc is smaller.
    app.m_fCutRange[0] = 2900;
    const gfxtest::Readback core = picture(true, 120);
    app.m_fCutRange[0] = 500;
    const gfxtest::Readback all = picture(true, 120);
    const int c = kView / 2;
    EXPECT_NE(core.at(c, c).g, 0x20);
    EXPECT_EQ(core.at(c + 30, c).g, 0x20);
    EXPECT_NE(all.at(c + 30, c).g, 0x20);
}

// A frame with a third of the planes keeps the picture's opacity.
TEST_F(RayCastGl, TheDragFrameKeepsTheOpacity)
{
    const gfxtest::Readback full = picture(true, 120);
    const gfxtest::Readback drag = picture(true, 40);
    const PictureDifference d = compare(full, drag);
    EXPECT_LE(d.mean, 6.0);
}

namespace {

// Centre of what differs from the background, weighted by how much.
Vec3 shownCentre(const gfxtest::Readback& rb)
{
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < rb.h; ++y)
        for (int x = 0; x < rb.w; ++x) {
            const gfxtest::Pixel p = rb.at(x, y);
            const double d = std::abs(p.r - 0x20) + std::abs(p.g - 0x20) + std::abs(p.b - 0x20);
            sx += d * x;
            sy += d * y;
            sw += d;
        }
    return sw > 0 ? Vec3(float(sx / sw), float(sy / sw), float(sw)) : Vec3(0, 0, 0);
}

} // namespace

// The drag frame casts its rays at half the view's width and height and draws
// them scaled up: in place (not shifted by a pixel), stopped by what was drawn
// in front as the full frame is, and cut by the user clip planes.
TEST_F(RayCastGl, TheDragFrameAtHalfSizeShowsTheFullFramesPicture)
{
    Device& dev = *app.m_pDevice;
    const gfxtest::Readback full = picture(true, 120);
    const gfxtest::Readback drag = picture(true, 40);
    const Vec3 a = shownCentre(full), b = shownCentre(drag);
    EXPECT_NEAR(a.x, b.x, 0.25f);
    EXPECT_NEAR(a.y, b.y, 0.25f);
    EXPECT_LE(compare(full, drag).mean, 4.0);
    // Behind an opaque square in front of the box nothing of the volume shows:
    // where the full frame shows the square, away from its edges, so does the drag frame.
    const gfxtest::Readback frontFull = picture(true, 120, -6, true);
    const gfxtest::Readback front = picture(true, 40, -6, true);
    const auto square = [](const gfxtest::Pixel& p) { return std::abs(p.b - 230) <= 1 && std::abs(p.r - 51) <= 1; };
    int inside = 0;
    for (int y = 2; y < kView - 2; ++y)
        for (int x = 2; x < kView - 2; ++x) {
            bool all = true;
            for (int dy = -2; dy <= 2 && all; ++dy)
                for (int dx = -2; dx <= 2 && all; ++dx)
                    all = square(frontFull.at(x + dx, y + dy));
            if (!all)
                continue;
            ++inside;
            ASSERT_TRUE(square(front.at(x, y))) << x << "," << y;
        }
    EXPECT_GT(inside, 1000);
    // Through the middle, and cut by a slanted plane: as the full frame.
    const PictureDifference mid = compare(picture(true, 120, 0, true), picture(true, 40, 0, true));
    EXPECT_LE(mid.mean, 4.0);
    Matrix inv;
    ASSERT_TRUE(gfx::MatrixInverse(&inv, nullptr, world * view * proj));
    dev.setClipPlane(0, gfx::PlaneTransform(gfx::PlaneFromPointNormal(Vec3(0.1f, 0, 0), Vec3(0.6f, 0, 0.8f)),
                                            gfx::MatrixTranspose(inv)));
    dev.setRenderState(RS_CLIPPLANEENABLE, 1);
    const gfxtest::Readback cutFull = picture(true, 120);
    const gfxtest::Readback cutDrag = picture(true, 40);
    dev.setRenderState(RS_CLIPPLANEENABLE, 0);
    EXPECT_LE(compare(cutFull, cutDrag).mean, 4.0);
    EXPECT_GT(compare(drag, cutDrag).mean, 2.0) << "the plane cut nothing";
}

// The drag frame of a view of any size, its rays laid out in cells off
// screen: in place, and no row or column of pixels (the cells' edges among
// them) much further from the full frame than the picture as a whole: a
// filter that read past a cell's edge drew a line of 20-50 levels there.
TEST_F(RayCastGl, TheDragFrameOfAViewOfAnySizeShowsTheFullFramesPicture)
{
    Device& dev = *app.m_pDevice;
    std::unique_ptr<SwapChain> square = std::move(chain);
    const Matrix squareProj = proj;
    for (auto [w, h] : {std::pair<int, int>{150, 98}, {97, 161}, {257, 190}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        chain = dev.createAdditionalSwapChain(nullptr, w, h);
        ASSERT_TRUE(chain);
        ASSERT_TRUE(dev.setRenderTarget(0, chain->getBackBuffer(0)));
        const float unit = 12.0f / float(std::min(w, h));
        proj = MatrixOrthoLH(unit * float(w), unit * float(h), 0.1f, 100);
        fx()->setMatrix("matProj", proj);
        const gfxtest::Readback full = picture(true, 120);
        const gfxtest::Readback drag = picture(true, 40);
        ASSERT_EQ(full.w, w);
        const Vec3 a = shownCentre(full), b = shownCentre(drag);
        EXPECT_GT(a.z, 0.0f) << "nothing shown";
        EXPECT_NEAR(a.x, b.x, 0.35f);
        EXPECT_NEAR(a.y, b.y, 0.35f);
        const double mean = compare(full, drag).mean;
        EXPECT_LE(mean, 4.0);
        std::vector<double> rows(size_t(h), 0.0), cols(size_t(w), 0.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const gfxtest::Pixel p = full.at(x, y), q = drag.at(x, y);
                const double d = (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b)) / 3.0;
                rows[size_t(y)] += d / w;
                cols[size_t(x)] += d / h;
            }
        for (int y = 0; y < h; ++y)
            EXPECT_LE(rows[size_t(y)], 4.0 * mean + 6.0) << "row " << y;
        for (int x = 0; x < w; ++x)
            EXPECT_LE(cols[size_t(x)], 4.0 * mean + 6.0) << "column " << x;
    }
    chain = std::move(square);
    proj = squareProj;
    fx()->setMatrix("matProj", proj);
    ASSERT_TRUE(dev.setRenderTarget(0, chain->getBackBuffer(0)));
}

// User clip planes act inside the ray, sample by sample: a plane slanted in
// depth cuts the rays as the device cuts the slicing's polygons (a clip of
// the ray quad itself would cut at one depth only), and without planes the
// picture is the one of the other tests.
TEST_F(RayCastGl, UserClipPlanesCutTheRays)
{
    Device& dev = *app.m_pDevice;
    Matrix inv;
    ASSERT_TRUE(gfx::MatrixInverse(&inv, nullptr, world * view * proj));
    const Matrix toClip = gfx::MatrixTranspose(inv);
    const gfxtest::Readback whole = picture(true, 120);
    for (const Vec3 normal : {Vec3(1, 0, 0), Vec3(0.6f, 0, 0.8f), Vec3(-0.6f, 0.3f, -0.74f)}) {
        dev.setClipPlane(0, gfx::PlaneTransform(gfx::PlaneFromPointNormal(Vec3(0.1f, 0, 0), normal), toClip));
        dev.setRenderState(RS_CLIPPLANEENABLE, 1);
        const gfxtest::Readback cast = picture(true, 120);
        const gfxtest::Readback sliced = picture(false, 120);
        dev.setRenderState(RS_CLIPPLANEENABLE, 0);
        const PictureDifference d = compare(sliced, cast);
        EXPECT_LE(d.mean, 2.0) << normal.x << "," << normal.z;
        EXPECT_LE(d.p99, 8) << normal.x << "," << normal.z;
        EXPECT_GT(compare(whole, cast).mean, 2.0) << "the plane cut nothing";
    }
    const gfxtest::Readback again = picture(true, 120);
    EXPECT_EQ(compare(whole, again).mean, 0.0);
}

namespace {

constexpr int kPlate = 64;
constexpr int kLegendColumns = 651; // the program's tables: one entry per editor column

// Air, a slanted plate of dense bone one voxel thick across the middle, out
// to two faces of the box, and a ball of soft tissue in one corner, clear of
// the plate. Filtered, the plate shows a little beyond its voxels: into the
// neighbouring blocks wherever it runs along a block face.
bool fillPlate(VolumeTexture& vol)
{
    LockedBox box;
    if (!vol.lockBox(&box, LOCK_DISCARD))
        return false;
    const float c = (kPlate - 1) / 2.0f;
    for (int z = 0; z < kPlate; ++z)
        for (int y = 0; y < kPlate; ++y) {
            auto* row = reinterpret_cast<float*>(static_cast<char*>(box.bits) + size_t(z) * box.slicePitch +
                                                 size_t(y) * box.rowPitch);
            for (int x = 0; x < kPlate; ++x) {
                const float plane = (z - c) - 0.35f * (x - c) - 0.2f * (y - c);
                const bool strip = std::abs(y - c) < 26.f; // reaching the box's faces at x = 0 and x = 63
                const float b2 = (x - 14.f) * (x - 14.f) + (y - 14.f) * (y - 14.f) + (z - 52.f) * (z - 52.f);
                row[x] = std::abs(plane) < 0.5f && strip ? 4000.f : b2 < 9.f * 9.f ? 650.f : 0.f;
            }
        }
    return vol.unlockBox();
}

// Over the program's value range (-3660 to 14000): bone opaque ivory from
// 900 up; soft tissue (550 to 800) translucent red when asked for.
void writeLegend(Texture2D& tex, bool softTissue)
{
    LockedRect lr;
    ASSERT_TRUE(tex.lockRect(&lr, 0));
    for (int i = 0; i < tex.width(); ++i) {
        const float v = -3660.f + 17660.f * float(i) / float(tex.width() - 1);
        quint32 e = 0;
        if (v >= 900.f)
            e = 0xFFF0E0D0u;
        else if (softTissue && v >= 550.f && v <= 800.f)
            e = 0x80C04040u;
        static_cast<quint32*>(lr.bits)[i] = e;
    }
    ASSERT_TRUE(tex.unlockRect());
}

class RaySkipGl : public RayCastGl
{
protected:
    void SetUp() override
    {
        RayCastGl::SetUp();
        Device& dev = *app.m_pDevice;
        app.m_pVolumeTexture = dev.createVolumeTexture(kPlate, kPlate, kPlate, FMT_R32F);
        ASSERT_TRUE(app.m_pVolumeTexture && fillPlate(*app.m_pVolumeTexture));
        auto legend = dev.createTexture(kLegendColumns, 1, FMT_A8R8G8B8);
        ASSERT_TRUE(legend);
        writeLegend(*legend, false);
        app.m_pResources.setTexture(0, std::move(legend));
        app.m_fCutRange[0] = 500;
        app.m_fCutRange[1] = 10000;
    }
    // Pixels whose colour is not the background's.
    static int shown(const gfxtest::Readback& rb)
    {
        int n = 0;
        for (int y = 0; y < rb.h; ++y)
            for (int x = 0; x < rb.w; ++x)
                n += rb.at(x, y).g != 0x20 || rb.at(x, y).r != 0x20 ? 1 : 0;
        return n;
    }
    // Pixels where some colour channel differs by more than step.
    static int differing(const gfxtest::Readback& a, const gfxtest::Readback& b, int step)
    {
        int n = 0;
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                const gfxtest::Pixel p = a.at(x, y), q = b.at(x, y);
                n += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > step ? 1 : 0;
            }
        return n;
    }
};

} // namespace

// The rays jump only over space the table hides: a bone plate one voxel thick
// in air, crossing block faces at every angle and seen face on, at a slant
// and nearly edge on, shows exactly as the slicing of every plane shows it.
TEST_F(RaySkipGl, AThinPlateInAirShowsAsWithoutSkipping)
{
    const Matrix worlds[] = {world, MatrixRotationX(1.1f) * MatrixRotationY(0.3f),
                             MatrixRotationX(-1.45f) * MatrixRotationZ(0.7f)};
    for (size_t k = 0; k < std::size(worlds); ++k) {
        world = worlds[k];
        const gfxtest::Readback sliced = picture(false, 120);
        const gfxtest::Readback cast = picture(true, 120);
        EXPECT_GT(shown(sliced), 600) << "view " << k << ": the plate does not show";
        const PictureDifference d = compare(sliced, cast);
        EXPECT_LE(d.mean, 1.0) << "view " << k;
        EXPECT_LE(differing(sliced, cast, 24), 1) << "view " << k;
    }
}

// Only the pixels onto which something that can show projects cast rays: a
// cube of bone whose faces lie a voxel inside the cells that are projected,
// seen face on from the front and from behind, shows to its very edges.
TEST_F(RaySkipGl, ACubeSeenFaceOnShowsToItsEdges)
{
    LockedBox box;
    ASSERT_TRUE(app.m_pVolumeTexture->lockBox(&box, LOCK_DISCARD));
    for (int z = 0; z < kPlate; ++z)
        for (int y = 0; y < kPlate; ++y) {
            auto* row = reinterpret_cast<float*>(static_cast<char*>(box.bits) + size_t(z) * box.slicePitch +
                                                 size_t(y) * box.rowPitch);
            for (int x = 0; x < kPlate; ++x) {
                const bool inside = x >= 17 && x < 47 && y >= 17 && y < 47 && z >= 17 && z < 47;
                row[x] = inside ? 4000.f + float((x * 7 + y * 13 + z * 5) % 50) : 0.f;
            }
        }
    ASSERT_TRUE(app.m_pVolumeTexture->unlockBox());
    for (const Matrix& w : {MatrixIdentity(), MatrixRotationY(3.14159265f)}) {
        world = w;
        const gfxtest::Readback sliced = picture(false, 120);
        const gfxtest::Readback cast = picture(true, 120);
        EXPECT_GT(shown(sliced), 1000);
        EXPECT_LE(differing(sliced, cast, 24), 1);
    }
}

// Zoomed in, most of what can show projects off the view, on every side: the
// part in view shows as the slicing shows it.
TEST_F(RaySkipGl, ZoomedInPastTheViewsEdgesShowsAsWithoutSkipping)
{
    proj = MatrixOrthoLH(3, 3, 0.1f, 100);
    const gfxtest::Readback sliced = picture(false, 120);
    const gfxtest::Readback cast = picture(true, 120);
    EXPECT_GT(shown(sliced), 1000);
    EXPECT_LE(compare(sliced, cast).mean, 1.0);
    EXPECT_LE(differing(sliced, cast, 24), 1);
}

// The blocks are classified again when the table changes: made visible in
// the same texture, the soft tissue the bone-only table hid shows, as the
// slicing shows it; hidden again, it is gone.
TEST_F(RaySkipGl, ATableShowingSoftTissueShowsIt)
{
    Texture2D& legend = *app.GetTFTexture(0);
    const gfxtest::Readback boneOnly = picture(true, 120);
    writeLegend(legend, true);
    const gfxtest::Readback sliced = picture(false, 120);
    const gfxtest::Readback cast = picture(true, 120);
    EXPECT_GT(differing(boneOnly, cast, 24), 150) << "the soft tissue does not show";
    EXPECT_LE(compare(sliced, cast).mean, 1.0);
    EXPECT_LE(differing(sliced, cast, 24), 1);
    writeLegend(legend, false);
    const gfxtest::Readback again = picture(true, 120);
    EXPECT_EQ(differing(boneOnly, again, 0), 0);
}

// The program's own tables give air and soft tissue an opacity of 1/255: at
// the MPR 3D view's alpha (0.3) each sample adds under half a level to an
// 8-bit target, so the slicing never draws them, while summed along a ray
// through a head of soft tissue they made a dark haze (and walked every
// sample of it). The rays drop what the slicing's blend drops, and no more.
TEST_F(RaySkipGl, EntriesTooFaintForTheSlicingLeaveNoHaze)
{
    LockedBox box;
    ASSERT_TRUE(app.m_pVolumeTexture->lockBox(&box, 0));
    for (int z = 0; z < kPlate; ++z)
        for (int y = 0; y < kPlate; ++y) {
            auto* row = reinterpret_cast<float*>(static_cast<char*>(box.bits) + size_t(z) * box.slicePitch +
                                                 size_t(y) * box.rowPitch);
            for (int x = 0; x < kPlate; ++x)
                row[x] = row[x] > 1000.f ? row[x] : 650.f; // soft tissue around the plate, filling the box
        }
    ASSERT_TRUE(app.m_pVolumeTexture->unlockBox());
    Texture2D& legend = *app.GetTFTexture(0);
    const auto softTissueOpacity = [&](quint32 a) {
        LockedRect lr;
        ASSERT_TRUE(legend.lockRect(&lr, 0));
        for (int i = 0; i < legend.width(); ++i) {
            const float v = -3660.f + 17660.f * float(i) / float(legend.width() - 1);
            quint32& e = static_cast<quint32*>(lr.bits)[i];
            e = v >= 900.f ? 0xFFF0E0D0u : v >= -1000.f ? a << 24 | 0xFFFFFFu : 0u;
        }
        ASSERT_TRUE(legend.unlockRect());
    };
    softTissueOpacity(0);
    const gfxtest::Readback boneOnly = picture(false, 120, 0, false, 0.3f);
    EXPECT_GT(shown(boneOnly), 600) << "the plate does not show";
    softTissueOpacity(1);
    const gfxtest::Readback sliced = picture(false, 120, 0, false, 0.3f);
    const gfxtest::Readback cast = picture(true, 120, 0, false, 0.3f);
    EXPECT_LE(differing(boneOnly, sliced, 2), 1) << "the slicing drew the faint soft tissue";
    EXPECT_LE(differing(sliced, cast, 6), 1);
    EXPECT_LE(compare(sliced, cast).mean, 1.0);
    // Four times as opaque, each sample moves the target: the rays show it too.
    softTissueOpacity(4);
    EXPECT_GT(differing(boneOnly, picture(false, 120, 0, false, 0.3f), 24), 200);
    EXPECT_GT(differing(boneOnly, picture(true, 120, 0, false, 0.3f), 24), 200);
}

// An entry is kept when its opacity times the alpha reaches half a level.
TEST(RayVisibleLegend, ClearsWhatAnEightBitTargetNeverShows)
{
    struct Case { quint32 entry; float alpha; quint32 kept; const char* what; };
    const Case cases[] = {
        {0x01C04040u, 0.3f, 0x00C04040u, "opacity 1 at the MPR 3D view's alpha"},
        {0x02C04040u, 0.3f, 0x02C04040u, "opacity 2 reaches 0.6 of a level"},
        {0x01C04040u, 0.8f, 0x01C04040u, "opacity 1 at a panorama's high alpha"},
        {0x01C04040u, 0.5f, 0x01C04040u, "exactly half a level"},
        {0xFFF0E0D0u, 0.0f, 0x00F0E0D0u, "nothing shows at alpha 0"},
        {0x00123456u, 1.0f, 0x00123456u, "clear stays clear"},
    };
    for (const Case& c : cases) {
        const std::vector<quint32> out = RayVisibleLegend(&c.entry, 1, c.alpha);
        ASSERT_EQ(out.size(), 1u) << c.what;
        EXPECT_EQ(out[0], c.kept) << c.what;
    }
    EXPECT_TRUE(RayVisibleLegend(nullptr, 4, 1.0f).empty());
}

// The rays trust the ranges the upload kept for the texture's content: ranges
// that call every block air hide the plate. Once the texels change (a slice
// written again), those ranges no longer hold and the texture is read back.
TEST_F(RaySkipGl, RangesKeptForTheTexelsAreUsedUntilTheTexelsChange)
{
    VolumeTexture& volume = *app.m_pVolumeTexture;
    const gfxtest::Readback sliced = picture(false, 120);
    ASSERT_GT(shown(sliced), 600);
    VolumeBlockRanges air;
    std::fill(air.blocks, air.blocks + 3, kPlate / 8);
    air.minMax.assign(size_t(kPlate / 8) * (kPlate / 8) * (kPlate / 8) * 2, 0.0f);
    air.contentVersion = volume.contentVersion();
    KeepVolumeBlockRanges(app, air);
    EXPECT_EQ(shown(picture(true, 120)), 0) << "the texture was read back instead";

    std::vector<float> slice(size_t(kPlate) * kPlate);
    LockedBox box;
    ASSERT_TRUE(volume.lockBox(&box, LOCK_READONLY));
    std::copy_n(static_cast<const float*>(box.bits), slice.size(), slice.begin());
    volume.unlockBox();
    ASSERT_TRUE(volume.writeSlices(0, 1, slice.data()));
    const gfxtest::Readback cast = picture(true, 120);
    EXPECT_LE(differing(sliced, cast, 24), 1);
    const VolumeBlockRanges* kept = KeptVolumeBlockRanges(app);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->contentVersion, volume.contentVersion());
}

namespace {

// The value range each block's filtering reads, straight from the texels:
// the block and one texel beyond each side, the border's value on the faces.
std::vector<float> naiveBlockRanges(const std::vector<float>& values, const int d[3], float border)
{
    const int b[3] = {(d[0] + 7) / 8, (d[1] + 7) / 8, (d[2] + 7) / 8};
    std::vector<float> out;
    for (int z = 0; z < b[2]; ++z)
        for (int y = 0; y < b[1]; ++y)
            for (int x = 0; x < b[0]; ++x) {
                const bool face = x == 0 || y == 0 || z == 0 || x == b[0] - 1 || y == b[1] - 1 || z == b[2] - 1;
                float lo = face ? border : 1e30f, hi = face ? border : -1e30f;
                for (int k = std::max(0, z * 8 - 1); k <= std::min(d[2] - 1, z * 8 + 8); ++k)
                    for (int j = std::max(0, y * 8 - 1); j <= std::min(d[1] - 1, y * 8 + 8); ++j)
                        for (int i = std::max(0, x * 8 - 1); i <= std::min(d[0] - 1, x * 8 + 8); ++i) {
                            const float v = values[(size_t(k) * d[1] + j) * d[0] + i];
                            lo = std::min(lo, v);
                            hi = std::max(hi, v);
                        }
                out.push_back(lo);
                out.push_back(hi);
            }
    return out;
}

} // namespace

// The upload folds each 16-slice slab in as it goes to the texture, its block
// rows shared between threads; a short last slab, sizes that are no multiple
// of the block, a single texel, 16-bit and float texels.
TEST(VolumeBlockRanges, SlabsInRowSharesGiveEachBlockTheRangeItsFilteringReads)
{
    struct Case
    {
        int dims[3];
        bool half;
    };
    const Case cases[] = {{{21, 18, 37}, true}, {{21, 18, 37}, false}, {{16, 8, 16}, true}, {{1, 1, 1}, true},
                          {{9, 33, 17}, false}};
    for (const Case& c : cases) {
        const int* d = c.dims;
        const size_t count = size_t(d[0]) * d[1] * d[2];
        std::vector<float> values(count);
        std::vector<quint16> texels16(count);
        std::vector<float> texels32(count);
        for (size_t n = 0; n < count; ++n) {
            const int v = int((n * 2654435761u) % 6000u) - 2000; // scattered, some below zero
            values[n] = float(v);
            texels16[n] = quint16(v + 32768);
            texels32[n] = float(v);
        }
        VolumeBlockRangeBuilder builder(d[0], d[1], d[2], c.half ? FMT_L16 : FMT_R32F);
        const int rows = builder.BlockRows();
        const size_t slice = size_t(d[0]) * d[1];
        for (int z0 = 0; z0 < d[2]; z0 += 16) {
            const int n = std::min(16, d[2] - z0);
            for (int part = 2; part >= 0; --part) { // shares in any order
                const int r0 = rows * part / 3, r1 = rows * (part + 1) / 3;
                if (c.half)
                    builder.AddSlices(texels16.data() + size_t(z0) * slice, z0, n, r0, r1);
                else
                    builder.AddSlices(texels32.data() + size_t(z0) * slice, z0, n, r0, r1);
            }
        }
        const VolumeBlockRanges got = builder.Finish(7);
        const std::string what = std::to_string(d[0]) + "x" + std::to_string(d[1]) + "x" + std::to_string(d[2]) +
                                 (c.half ? " 16-bit" : " float");
        EXPECT_EQ(got.contentVersion, 7u);
        EXPECT_EQ(got.blocks[0] * got.blocks[1] * got.blocks[2] * 2, int(got.minMax.size())) << what;
        EXPECT_EQ(got.minMax, naiveBlockRanges(values, d, c.half ? -32768.0f : 0.0f)) << what;
    }
}

TEST(RayBlockOccupancy, ABlockShowsWhenSomeValueInItsRangeHasOpacityInsideTheCut)
{
    quint32 legend[256] = {};
    for (int i = 100; i < 110; ++i)
        legend[i] = 0x40FFFFFFu;
    // Range 0..256: value v reads entry v (between v - 0.5 and v + 0.5).
    const Vec4 range(0, 256, 1.0f / 256, 0);
    const Vec4 noCut(0, 0, 0, 0);
    struct Case { float lo, hi; Vec4 cut; quint8 shows; const char* what; };
    const Case cases[] = {
        {0, 50, noCut, 0, "air only"},
        {0, 105, noCut, 1, "reaches the visible band"},
        {99.6f, 99.9f, noCut, 1, "interpolates with entry 100"},
        {111, 200, noCut, 0, "above the band"},
        {0, 200, Vec4(150, 300, 1.0f / 150, 0), 0, "the cut leaves only clear values"},
        {0, 200, Vec4(104, 300, 1.0f / 196, 0), 1, "the cut keeps part of the band"},
        {0, 50, Vec4(60, 300, 1.0f / 240, 0), 0, "nothing inside the cut"},
        {-5000, -4000, noCut, 0, "below the range clamps to entry 0"},
    };
    for (const Case& c : cases) {
        const std::vector<quint8> occ = RayBlockOccupancy({c.lo, c.hi}, legend, 256, range, c.cut);
        ASSERT_EQ(occ.size(), 1u);
        EXPECT_EQ(occ[0], c.shows) << c.what;
    }
}

// The program's tables have one entry per editor column (651 over -3660 to
// 14000): a block is classified by the whole row, not by its first 256
// entries read as if they spanned the range.
TEST(RayBlockOccupancy, ReadsEveryEntryOfAWideLegend)
{
    std::vector<quint32> legend(651, 0u);
    // Bone only: clear up to value 1600 (column 193.6), opaque above.
    for (int i = 194; i < 651; ++i)
        legend[size_t(i)] = 0xFFF0E0D0u;
    const Vec4 range(-3660, 14000, 1.0f / 17660, 0);
    const Vec4 noCut(0, 0, 0, 0);
    struct Case { float lo, hi; quint8 shows; const char* what; };
    const Case cases[] = {
        {0, 1100, 0, "air and soft tissue"},
        {2300, 2500, 1, "bone"},
        {1000, 1700, 1, "soft tissue reaching bone"},
        {12000, 13000, 1, "the top of the range"},
    };
    for (const Case& c : cases) {
        const std::vector<quint8> occ = RayBlockOccupancy({c.lo, c.hi}, legend.data(), 651, range, noCut);
        ASSERT_EQ(occ.size(), 1u);
        EXPECT_EQ(occ[0], c.shows) << c.what;
    }
}

// Each block's distance is the chessboard distance to the nearest block that
// shows, as a search over all blocks finds it; 255 where none is that close.
TEST(RayBlockDistances, AreTheChessboardDistanceToTheNearestBlockThatShows)
{
    const int bx = 11, by = 7, bz = 6;
    struct Case { const char* what; std::vector<int> shown; };
    std::vector<int> scattered;
    for (int i = 0; i < bx * by * bz; i += 37)
        scattered.push_back(i);
    const Case cases[] = {
        {"none shows", {}},
        {"one corner", {0}},
        {"the far corner", {bx * by * bz - 1}},
        {"one in the middle", {(3 * by + 3) * bx + 5}},
        {"scattered", scattered},
    };
    for (const Case& c : cases) {
        std::vector<quint8> occ(size_t(bx) * by * bz, 0);
        for (int i : c.shown)
            occ[size_t(i)] = 1;
        const std::vector<quint8> d = RayBlockDistances(occ, bx, by, bz);
        ASSERT_EQ(d.size(), occ.size()) << c.what;
        for (int z = 0; z < bz; ++z)
            for (int y = 0; y < by; ++y)
                for (int x = 0; x < bx; ++x) {
                    int want = 255;
                    for (int i : c.shown) {
                        const int sx = i % bx, sy = (i / bx) % by, sz = i / (bx * by);
                        want = std::min(want, std::max({std::abs(x - sx), std::abs(y - sy), std::abs(z - sz)}));
                    }
                    ASSERT_EQ(d[(size_t(z) * by + y) * bx + x], want) << c.what << " at " << x << "," << y << "," << z;
                }
    }
    // A grid that does not match its size yields no distances that could jump over anything.
    const std::vector<quint8> wrong = RayBlockDistances(std::vector<quint8>(5, 0), 2, 2, 2);
    for (quint8 v : wrong)
        EXPECT_EQ(v, 0);
}

namespace {

// Four bands across x, 2 cm each, of values 0, 700, 1400 and 2000.
constexpr float kBandValue[4] = {0, 700, 1400, 2000};

bool fillBands(VolumeTexture& vol)
{
    LockedBox box;
    if (!vol.lockBox(&box, LOCK_DISCARD))
        return false;
    for (int z = 0; z < kVoxels; ++z)
        for (int y = 0; y < kVoxels; ++y) {
            auto* row = reinterpret_cast<float*>(static_cast<char*>(box.bits) + size_t(z) * box.slicePitch +
                                                 size_t(y) * box.rowPitch);
            for (int x = 0; x < kVoxels; ++x)
                row[x] = kBandValue[x * 4 / kVoxels];
        }
    return vol.unlockBox();
}

// Grey ramp: entry i is grey i at the given alpha.
std::unique_ptr<Texture2D> greyRamp(Device& dev, quint32 alpha)
{
    auto tex = dev.createTexture(256, 1, FMT_A8R8G8B8);
    LockedRect lr;
    if (!tex || !tex->lockRect(&lr, 0))
        return nullptr;
    for (quint32 i = 0; i < 256; ++i)
        static_cast<quint32*>(lr.bits)[i] = alpha << 24 | i * 0x010101u;
    tex->unlockRect();
    return tex;
}

} // namespace

// The implant views' slab: 0.1 cm between two planes inside one band, seen
// nearly face on. It shows the band's grey, as the legend gives it for the
// band's value, and the same picture as the whole sweep of slices clipped
// by the device to the two planes, opaque or translucent.
TEST_F(SlicingGl, SlabBetweenTwoPlanesShowsTheBandItCuts)
{
    Device& dev = *app.m_pDevice;
    ASSERT_TRUE(fillBands(*app.m_pVolumeTexture));
    app.m_volumeInfo.m_nMaxVoxel = 2000;
    Effect* fx = app.m_pResources.effect(ResourceTable::GeneralEffect);
    // Volume x runs mostly away from the viewer.
    const Matrix slabWorld = MatrixRotationY(-1.27f) * MatrixRotationX(0.2f);
    const Matrix worldView = slabWorld * view;
    Matrix inv;
    ASSERT_TRUE(MatrixInverse(&inv, nullptr, worldView * proj));
    const Matrix toClip = MatrixTranspose(inv);
    struct Case
    {
        const char* name;
        quint32 alpha;
        int band;
    };
    const Case cases[] = {
        {"opaque, second band", 0xFF, 1},
        {"opaque, third band", 0xFF, 2},
        {"translucent, second band", 0xC0, 1},
        {"translucent, last band", 0xC0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_pResources.setTexture(8, greyRamp(dev, c.alpha));
        const float x0 = -4.0f + 2.0f * float(c.band) + 0.95f;
        const Plane keep[2] = {Plane(1, 0, 0, -x0), Plane(-1, 0, 0, x0 + 0.1f)};
        dev.setClipPlane(0, PlaneTransform(keep[0], toClip));
        dev.setClipPlane(1, PlaneTransform(keep[1], toClip));
        dev.setRenderState(RS_CLIPPLANEENABLE, 3);
        const auto picture = [&](int planes) {
            dev.clear(0xFF202020, 1.0f);
            RenderVolumeSlicesWindowed(fx, &worldView, 1000, 1, 0, 50, keep, planes);
            return gfxtest::readBack(dev, *chain);
        };
        const gfxtest::Readback slab = picture(2), slices = picture(0);
        dev.setRenderState(RS_CLIPPLANEENABLE, 0);
        ASSERT_EQ(slab.w, kView);
        // The legend read linearly at (v - 0) / 2000; at least six samples of
        // alpha 0.75 leave the background under a 1/4000 share.
        const float want = std::clamp(kBandValue[c.band] / 2000.0f * 256.0f - 0.5f, 0.0f, 255.0f);
        const int mid = kView / 2;
        for (auto [x, y] : {std::pair<int, int>{mid, mid}, {mid - 15, mid}, {mid + 15, mid}, {mid, mid - 15}})
            EXPECT_NEAR(slab.at(x, y).g, want, 2.0) << x << "," << y;
        const PictureDifference d = compare(slab, slices);
        EXPECT_LT(d.mean, 0.1);
        EXPECT_LE(d.p99, 1);
    }
}
