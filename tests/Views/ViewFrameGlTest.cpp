// The frame every 2D view draws through: a swap chain at the client size,
// the cleared and presented frame with its border one pixel inside, and a
// capture that says so when nothing was captured.
#include <gtest/gtest.h>

#include <memory>

#include "App/AppTestSupport.h"
#include "Views/Common/ViewFrame.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"

TEST(ViewFrameGl, DrawsAtTheClientSizeAndCapturesNothingWithoutASwapChainOrAUtility)
{
    solvaneApp app;
    SetApp(&app);
    gfx::Device::installDefaultFormat();
    app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Gl);
    if (!app.m_pDevice->isValid()) {
        SetApp(nullptr);
        GTEST_SKIP() << "no GL device";
    }
    apptest::ViewWidget view(64, 48);
    ViewFrame frame(view);
    frame.InitDevice(QRect(0, 0, 64, 48));
    ASSERT_TRUE(frame.SwapChain());
    EXPECT_EQ(frame.SwapChain()->width(), 64);
    EXPECT_EQ(frame.SwapChain()->height(), 48);
    ASSERT_TRUE(frame.Line());

    frame.BeginScene(0xFF102030);
    frame.DrawBorder(QRect(0, 0, 64, 48), 0xFF00FF00);
    frame.EndScene();
    const QImage im = apptest::readImage(*app.m_pDevice, *frame.SwapChain());
    ASSERT_EQ(im.size(), QSize(64, 48));
    EXPECT_EQ(im.pixel(20, 20) & 0xFFFFFFu, 0x102030u);
    const apptest::FrameLines f = apptest::frameLines(im, 0xFF00FF00);
    EXPECT_EQ(f.left, std::vector<int>{1});
    EXPECT_EQ(f.right, std::vector<int>{62});
    EXPECT_EQ(f.top, std::vector<int>{1});
    EXPECT_EQ(f.bottom, std::vector<int>{46});

    // No capture utility: nothing is captured, and the caller hears it.
    EXPECT_FALSE(frame.Capture(nullptr));
    // An empty client leaves no swap chain to draw into or capture.
    EXPECT_FALSE(frame.ResizeSwapChain(QRect()));
    EXPECT_EQ(frame.SwapChain(), nullptr);
    EXPECT_FALSE(frame.Capture(nullptr));
    EXPECT_TRUE(frame.ResizeSwapChain(QRect(0, 0, 32, 16)));
    EXPECT_EQ(frame.SwapChain()->width(), 32);

    SetApp(nullptr);
}
