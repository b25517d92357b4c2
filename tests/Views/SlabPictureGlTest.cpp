// The MPR slab pictures as the views show them: drawing coinciding layers as
// one quad, and holding the volume in 16 bits, leave the picture as the five
// (or ten) separately blended quads over a float volume drew it.
#include "platform/GlFixture.h"

#include "Views/Render/SliceQuads.h"
#include "Views/Render/Volume.h"
#include "solvaneApp.h"

#include <cmath>

using namespace gfx;

namespace {

constexpr int kView = 64;
constexpr int kVoxels = 32;
constexpr quint32 kSliceFvf = FVF_XYZ | FVF_TEX1 | FVF_TEXCOORDSIZE3(0);

// The three axes climb at different rates, so swapped axes change the picture. Values run from
// -500 at voxel (0, 0, 0) to 31 * 70 - 500 = 1670 at the far corner.
int valueAt(int x, int y, int z) { return x * 40 + y * 20 + z * 10 - 500; }

std::unique_ptr<VolumeTexture> gradientVolume(Device& dev, Format format)
{
    auto vol = dev.createVolumeTexture(kVoxels, kVoxels, kVoxels, format);
    if (!vol)
        return vol;
    const std::size_t n = std::size_t(kVoxels) * kVoxels * kVoxels;
    std::vector<float> full(n);
    std::vector<quint16> half(n);
    for (int z = 0; z < kVoxels; ++z)
        for (int y = 0; y < kVoxels; ++y)
            for (int x = 0; x < kVoxels; ++x) {
                // x runs fastest, then y, then z: voxel (1, 2, 3) is entry (3 * 32 + 2) * 32 + 1 =
                // 3137.
                const std::size_t i = (std::size_t(z) * kVoxels + y) * kVoxels + x;
                full[i] = float(valueAt(x, y, z));
                // The offset makes signed values fit an unsigned 16-bit voxel: -500 is stored as
                // 32268 and 1670 as 34438, both without loss.
                half[i] = quint16(valueAt(x, y, z) + 32768);
            }
    const bool ok = format == FMT_L16 ? vol->writeSlices(0, kVoxels, half.data())
                                      : vol->writeSlices(0, kVoxels, full.data());
    // A failed upload gives null, which the tests catch with ASSERT_TRUE. The move is needed
    // because the conditional builds a new unique_ptr, which cannot be copied from vol.
    return ok ? std::move(vol) : nullptr;
}

class SlabPictureGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // DrawMprSlice() is handed neither device nor texture, so the fixture's app has to be the
        // current one before anything is drawn.
        SetApp(&app);
        // The static initialiser runs once per process, at the first SetUp() and before the first
        // Device is made.
        static const bool formatInstalled = (Device::installDefaultFormat(), true);
        Q_UNUSED(formatInstalled);
        app.m_pDevice = std::make_unique<Device>(Device::Mode::Gl);
        Device& dev = *app.m_pDevice;
        ASSERT_TRUE(dev.isValid());
        QString err;
        auto fx = Effect::createFromFile(&dev, Effect::effectPath("solvaneViewer.asm", gfxtest::effectDir()), &err);
        ASSERT_TRUE(fx) << err.toStdString();
        app.m_pResources.setEffect(ResourceTable::GeneralEffect, std::move(fx));
        // Colour and coverage both climb along the legend, so every blend counts.
        auto legend = dev.createTexture(256, 1, FMT_A8R8G8B8);
        LockedRect lr;
        ASSERT_TRUE(legend && legend->lockRect(&lr, 0));
        // Entry 0 is 0x4000FF00 and entry 255 is 0xFFFF007F. The unsigned index keeps the alpha
        // shift clear of a sign bit.
        for (quint32 i = 0; i < 256; ++i)
            static_cast<quint32*>(lr.bits)[i] = ((64 + i * 3 / 4) << 24) | (i << 16) | ((255 - i) << 8) | (i / 2);
        legend->unlockRect();
        app.m_pResources.setTexture(app.m_nTF2DPreset, std::move(legend));
        for (int a = 0; a < 3; ++a) {
            app.m_volumeInfo.dims[a] = kVoxels;
            app.m_volumeInfo.extent[a] = 0.1f * kVoxels;
        }
        app.m_volumeInfo.m_nMinVoxel = valueAt(0, 0, 0);
        app.m_volumeInfo.m_nMaxVoxel = valueAt(kVoxels - 1, kVoxels - 1, kVoxels - 1);
        app.m_fBrightness = 0.05f;
        app.m_fContrast = 1.2f;
        const float X = app.m_volumeInfo.extent[0], Y = app.m_volumeInfo.extent[1];
        // The corners go round the quad, as the triangle fan in layered() needs. With an extent of
        // 0.1 * 32 = 3.2, they lie at plus and minus 1.6.
        corners[0] = Vec3(-X / 2, Y / 2, 0.3f);
        corners[1] = Vec3(X / 2, Y / 2, 0.3f);
        corners[2] = Vec3(X / 2, -Y / 2, 0.3f);
        corners[3] = Vec3(-X / 2, -Y / 2, 0.3f);
        Effect* e = effect();
        e->setMatrix("matWorld", MatrixIdentity());
        e->setMatrix("matView", MatrixLookAtLH(Vec3(0, 0, -10), Vec3(0, 0, 0), Vec3(0, 1, 0)));
        // The projection is exactly as wide and high as the quad, so the slice fills the view: 64
        // pixels across 32 voxels, two per voxel.
        e->setMatrix("matProj", MatrixOrthoLH(X, Y, 0.1f, 100));
        widget = std::make_unique<gfxtest::ViewWidget>(kView, kView);
        chain = dev.createAdditionalSwapChain(widget->windowHandle(), kView, kView);
        ASSERT_TRUE(chain);
        dev.setRenderTarget(0, chain->getBackBuffer(0));
    }
    void TearDown() override
    {
        // The chain was made for the widget's window, so it goes before the widget does. The app
        // pointer is cleared while the app is still alive, since the fixture destroys it next.
        chain.reset();
        widget.reset();
        SetApp(nullptr);
    }
    Effect* effect() { return app.m_pResources.effect(ResourceTable::GeneralEffect); }

    // The slab through the renderer.
    gfxtest::Readback drawn(int thickness)
    {
        // The same clear colour as in layered(): the layers are blended over it, so a different
        // ground would show through as a difference.
        app.m_pDevice->clear(0xFF102030, 1.0f);
        app.m_nSliceThickness = thickness;
        EXPECT_TRUE(volume.DrawMprSlice(2, corners, 60));
        return gfxtest::readBack(*app.m_pDevice, *chain);
    }
    // The slab as every layer blended on its own, one draw each.
    gfxtest::Readback layered(int thickness)
    {
        Device& dev = *app.m_pDevice;
        Effect* fx = effect();
        dev.clear(0xFF102030, 1.0f);
        dev.setFVF(kSliceFvf);
        fx->setTechnique("Volume");
        fx->setTexture("TexVolume", app.m_pVolumeTexture.get());
        fx->setTexture("TexLegend", app.GetTFTexture(app.m_nTF2DPreset));
        fx->setVector("Range", SliceValueRange(app.m_volumeInfo.m_nMinVoxel, app.m_volumeInfo.m_nMaxVoxel, 60));
        const SlabLayout slab = SlabLayoutFor(SliceRenderer::Mpr, thickness);
        fx->setFloat("fVolumeAlpha", slab.alpha);
        // One layer per quad, because the loop below draws every layer itself; a higher count
        // would blend layers twice over.
        fx->setFloat("fVolumeLayers", 1);
        fx->setFloat("brightness", app.m_fBrightness);
        fx->setFloat("contrast", app.m_fContrast);
        const Vec3 n = SlabStep(corners, slab.step);
        SliceVertex quad[4];
        // Blending depends on the order of drawing, so the layers are drawn just as slab.depths
        // lists them.
        for (int i = 0; i < slab.count; ++i) {
            FillSliceQuad(quad, corners, n, slab.depths[i], volume.StudyVoxelGrid());
            fx->begin(nullptr, 0);
            fx->beginPass(0);
            // Two fan triangles use up the four vertices of the quad.
            EXPECT_TRUE(dev.drawPrimitiveUP(PT_TRIANGLEFAN, 2, quad, int(sizeof(SliceVertex))));
            fx->endPass();
            fx->end();
        }
        return gfxtest::readBack(dev, *chain);
    }

    // Declared first and so destroyed last: it owns the device that the swap chain was created
    // from.
    solvaneApp app;
    solvane::Volume volume;
    Vec3 corners[4];
    std::unique_ptr<gfxtest::ViewWidget> widget;
    std::unique_ptr<SwapChain> chain;
};

// Largest colour difference between two pictures. The back buffers show no
// alpha (X8R8G8B8), so what the blends leave there is not compared.
int worstDifference(const gfxtest::Readback& a, const gfxtest::Readback& b)
{
    // A size mismatch is recorded but does not stop the function, so the loop below stays within
    // both buffers.
    EXPECT_EQ(a.bytes.size(), b.bytes.size());
    EXPECT_EQ(a.w, kView);
    int worst = 0;
    for (std::size_t i = 0; i < a.bytes.size() && i < b.bytes.size(); ++i)
        if (i % 4 != 3)
            worst = std::max(worst, std::abs(int(a.bytes[i]) - int(b.bytes[i])));
    return worst;
}

TEST_F(SlabPictureGl, EveryThicknessDrawsTheLayeredPicture)
{
    for (Format format : {FMT_R32F, FMT_L16}) {
        app.m_pVolumeTexture = gradientVolume(*app.m_pDevice, format);
        ASSERT_TRUE(app.m_pVolumeTexture);
        // Only thickness 0 is given leeway; the others must match byte for byte in colour. An
        // error of up to one level per blend adds up to 1 + 0.7 + 0.49 + 0.343 + 0.24 = 2.77,
        // hence the limit of 3.
        for (int thickness = 0; thickness <= 5; ++thickness) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", thickness " << thickness);
            // Both pictures use the same back buffer, so this one is read back before drawn()
            // clears it.
            const gfxtest::Readback want = layered(thickness);
            const gfxtest::Readback got = drawn(thickness);
            // The slice is drawn at all, and differs from the background.
            EXPECT_NE(got.at(kView / 2, kView / 2).r, 0x30);
            // One quad blended as five rounds to 8 bits once where five blends
            // round five times: their rounding errors, damped by 0.7 a layer,
            // add up to under 3 levels.
            EXPECT_LE(worstDifference(got, want), thickness == 0 ? 3 : 0);
        }
    }
}

TEST_F(SlabPictureGl, SixteenBitVolumeDrawsTheFloatPicture)
{
    for (int thickness = 0; thickness <= 3; ++thickness) {
        SCOPED_TRACE(testing::Message() << "thickness " << thickness);
        // Built anew for each thickness, because the second half of the loop body leaves the
        // 16-bit volume in the app.
        app.m_pVolumeTexture = gradientVolume(*app.m_pDevice, FMT_R32F);
        ASSERT_TRUE(app.m_pVolumeTexture);
        const gfxtest::Readback full = drawn(thickness);
        app.m_pVolumeTexture = gradientVolume(*app.m_pDevice, FMT_L16);
        ASSERT_TRUE(app.m_pVolumeTexture);
        const gfxtest::Readback half = drawn(thickness);
        // The voxel values are whole numbers that both formats hold exactly, so the one level
        // allowed is for the drawing arithmetic alone.
        EXPECT_LE(worstDifference(full, half), 1);
    }
}

} // namespace
