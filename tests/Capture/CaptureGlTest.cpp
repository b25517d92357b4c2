/*
 * Draws one triangle through the GL device into a widget's swap chain, presents it, captures the
 * back buffer and samples the JPG read back from disk. The order of calls matters: target and
 * clear come first, then colour, technique and pass, and the draw sits inside the pass. Study and
 * clock are set before the capture because the folder and file name are built from them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "Capture/CaptureUtility.h"
#include "CaptureTestSupport.h"
#include "platform/GlFixture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

namespace {

TEST(CaptureGl, BackBufferCaptureWritesTheFrameAsDrawn)
{
    gfx::Device::installDefaultFormat();
    gfx::Device device(gfx::Device::Mode::Gl);
    ASSERT_TRUE(device.isValid());
    QString error;
    std::unique_ptr<gfx::Effect> effect =
        gfx::Effect::createFromFile(&device, gfx::Effect::effectPath("solvaneViewer.asm", gfxtest::effectDir()), &error);
    ASSERT_TRUE(effect) << error.toStdString();
    for (const char* m : {"matWorld", "matView", "matProj", "matViewProj"})
        effect->setMatrix(m, gfxtest::identity());

    gfxtest::ViewWidget view(64, 48);
    std::unique_ptr<gfx::SwapChain> chain = device.createAdditionalSwapChain(view.windowHandle(), 64, 48);
    ASSERT_TRUE(chain);
    device.setRenderTarget(0, chain->getBackBuffer(0));
    device.clear(0xFF2040C0, 1.0f);
    // A yellow triangle in the top-left quarter tells up from down.
    const gfx::Vec3 tri[3] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}};
    effect->setVector("LineColor", gfx::Vec4(1, 1, 0, 1));
    device.setFVF(gfx::FVF_XYZ);
    effect->setTechnique("Mesh");
    effect->begin(nullptr, 0);
    effect->beginPass(0);
    // 12 is the byte size of one vertex: three 4-byte floats, position only, matching FVF_XYZ.
    ASSERT_TRUE(device.drawPrimitiveUP(gfx::PT_TRIANGLELIST, 1, tri, 12));
    effect->endPass();
    effect->end();
    chain->present();

    QDir(captest::captureRoot()).removeRecursively();
    captest::setStudy("GL1", "Phantom");
    CaptureUtility capture;
    capture.SetClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
    ASSERT_TRUE(capture.CaptureBackBuffer(chain->getBackBuffer(0)));

    const QImage saved(captest::captureRoot() + "/20260102/GL1_Phantom/030405.jpg");
    ASSERT_EQ(saved.size(), QSize(64, 48));
    // The triangle covers x below 32 along the top and y below 24 along the left edge. Pixel (4,
    // 4) is inside, as 4/32 + 4/24 is about 0.29 and so under 1; (56, 40) is background. The
    // tolerance of 12 allows for JPG loss.
    const QColor topLeft = saved.pixelColor(4, 4), bottomRight = saved.pixelColor(56, 40);
    EXPECT_NEAR(topLeft.red(), 255, 12);
    EXPECT_NEAR(topLeft.green(), 255, 12);
    EXPECT_NEAR(topLeft.blue(), 0, 12);
    EXPECT_NEAR(bottomRight.red(), 0x20, 12);
    EXPECT_NEAR(bottomRight.green(), 0x40, 12);
    EXPECT_NEAR(bottomRight.blue(), 0xC0, 12);

    // A surface that is no back buffer cannot be captured, and says so.
    captest::MessageRecorder messages;
    std::unique_ptr<gfx::Surface> plain = device.createOffscreenPlainSurface(8, 8, gfx::FMT_X8R8G8B8);
    EXPECT_FALSE(capture.CaptureBackBuffer(plain.get()));
    EXPECT_EQ(messages.messages.size(), 1);
}

} // namespace
