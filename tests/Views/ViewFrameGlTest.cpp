// The frame every 2D view draws through: a swap chain at the client size,
// the cleared and presented frame with its border one pixel inside, a
// capture that says so when nothing was captured, and a costly layer kept
// and put back under its key.
#include <gtest/gtest.h>

#include <memory>

#include "App/AppTestSupport.h"
#include "Views/Common/ViewFrame.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"

namespace {

// The application object with its GL device, for the frame to draw with.
struct FrameEnv
{
    FrameEnv()
    {
        SetApp(&app);
        gfx::Device::installDefaultFormat();
        app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Gl);
    }
    ~FrameEnv() { SetApp(nullptr); }
    bool valid() const { return app.m_pDevice->isValid(); }
    solvaneApp app;
};

} // namespace

TEST(ViewFrameGl, DrawsAtTheClientSizeAndCapturesNothingWithoutASwapChainOrAUtility)
{
    FrameEnv env;
    if (!env.valid())
        GTEST_SKIP() << "no GL device";
    solvaneApp& app = env.app;
    apptest::ViewWidget view(64, 48);
    ViewFrame frame(view);
    // A view that has not drawn gets its swap chain with its first frame, at the size it has then.
    frame.InitDevice(QRect(0, 0, 10, 10));
    EXPECT_EQ(frame.SwapChain(), nullptr);
    ASSERT_TRUE(frame.ResizeSwapChain(QRect(0, 0, 20, 20)));
    // One that has drawn keeps one, at the size it is given.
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
}

// A layer is put back only under the key it was kept with, at the size it
// was kept at; the caller draws it otherwise.
TEST(ViewFrameGl, KeptLayerComesBackUnderItsKeyAndSizeOnly)
{
    FrameEnv env;
    if (!env.valid())
        GTEST_SKIP() << "no GL device";
    solvaneApp& app = env.app;
    apptest::ViewWidget view(64, 48);
    ViewFrame frame(view);
    frame.InitDevice(QRect(0, 0, 64, 48));
    ASSERT_TRUE(frame.ResizeSwapChain(QRect(0, 0, 64, 48)));
    const auto shown = [&] { return apptest::readImage(*app.m_pDevice, *frame.SwapChain()).pixel(20, 20) & 0xFFFFFFu; };

    frame.BeginScene(0xFF102030);
    EXPECT_FALSE(frame.RestoreKeptLayer("band a")) << "nothing kept yet";
    frame.KeepLayer("band a");
    frame.EndScene();

    // Every frame makes its swap chain anew, as the views do.
    struct Case
    {
        const char* key;
        QSize size;
        bool back;
    };
    for (const Case& c : {Case{"band a", {64, 48}, true}, Case{"band b", {64, 48}, false}, Case{"", {64, 48}, false},
                          Case{"band a", {32, 48}, false}}) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.size.width()));
        ASSERT_TRUE(frame.ResizeSwapChain(QRect(QPoint(0, 0), c.size)));
        frame.BeginScene(0xFF000000);
        EXPECT_EQ(frame.RestoreKeptLayer(c.key), c.back);
        frame.EndScene();
        EXPECT_EQ(shown(), c.back ? 0x102030u : 0u);
    }
    // Kept anew under another key, the old one no longer brings it back.
    ASSERT_TRUE(frame.ResizeSwapChain(QRect(0, 0, 64, 48)));
    frame.BeginScene(0xFF405060);
    frame.KeepLayer("band b");
    frame.EndScene();
    frame.BeginScene(0xFF000000);
    EXPECT_FALSE(frame.RestoreKeptLayer("band a"));
    EXPECT_TRUE(frame.RestoreKeptLayer("band b"));
    frame.EndScene();
    EXPECT_EQ(shown(), 0x405060u);
}
