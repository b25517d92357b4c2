#include "platform/GlFixture.h"

#include "Views/VolumeSlicing.h"
#include "solvaneApp.h"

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

TEST_F(SlicingGl, WindowedSlabShowsTheSphereAsADisc)
{
    Effect* fx = app.m_pResources.effect(ResourceTable::GeneralEffect);
    const Matrix worldView = world * view;
    // A cut range left behind by another view must not hollow the slab.
    fx->setVector("CutRange", Vec4(3000, 4000, 1.0f / 1000, 0));
    RenderVolumeSlicesWindowed(fx, &worldView, 100, 1, 0, 50);
    expectDisc();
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
