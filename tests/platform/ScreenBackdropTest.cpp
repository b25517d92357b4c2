// A window given the window system's copy of the screen as its background
// shows, mapped and never painted, the screen as it was when the copy was
// made, not what is drawn under it afterwards, also where a window over it
// has gone; a window the copy cannot be
// the background of (another depth) is refused and left as it was.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "SysTestSupport.h"
#include "platform/sys/ScreenBackdrop.h"

namespace {

// Four quadrants of its own colours.
class Quadrants : public QWidget
{
public:
    QColor colours[4];

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int w = width() / 2, h = height() / 2;
        p.fillRect(0, 0, w, h, colours[0]);
        p.fillRect(w, 0, width() - w, h, colours[1]);
        p.fillRect(0, h, w, height() - h, colours[2]);
        p.fillRect(w, h, width() - w, height() - h, colours[3]);
    }
};

QImage OnScreen(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A window of the window system kept from the window manager that nothing paints.
std::unique_ptr<QWindow> UnpaintedWindow(const QRect& area, bool alpha)
{
    auto w = std::make_unique<QWindow>();
    w->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    if (alpha) {
        QSurfaceFormat f = w->format();
        f.setAlphaBufferSize(8);
        w->setFormat(f);
    }
    w->setGeometry(area);
    w->create();
    return w;
}

class ScreenBackdrop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the copy is the X window system's";
        below.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        below.colours[0] = Qt::red;
        below.colours[1] = Qt::green;
        below.colours[2] = Qt::blue;
        below.colours[3] = Qt::yellow;
        below.setGeometry(area);
        below.show();
        ASSERT_TRUE(systest::waitUntil([&] { return OnScreen(area).pixelColor(10, 10) == QColor(Qt::red); }, 10000))
            << "the window below never showed";
    }

    const QRect area{100, 80, 240, 160};
    Quadrants below;
};

} // namespace

TEST_F(ScreenBackdrop, AnUnpaintedWindowShowsTheScreenAsCopiedNotWhatIsDrawnUnderItLater)
{
    const QImage before = OnScreen(area);
    const auto cover = UnpaintedWindow(area, false);
    // Its creation on the server, through Qt's own connection.
    systest::waitUntil([] { return false; }, 50);
    ASSERT_TRUE(platform::SetScreenAsBackground(cover.get(), area));
    cover->show();
    ASSERT_TRUE(systest::waitUntil([&] { return cover->isExposed(); }, 10000));
    // What is drawn under it now stays under it, and where something over
    // it goes, the window system shows the copy again.
    for (QColor& c : below.colours)
        c = Qt::magenta;
    below.repaint();
    Quadrants over;
    over.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    for (QColor& c : over.colours)
        c = Qt::cyan;
    over.setGeometry(area.adjusted(20, 20, -20, -20));
    over.show();
    ASSERT_TRUE(systest::waitUntil([&] { return OnScreen(area).pixelColor(40, 40) == QColor(Qt::cyan); }, 10000));
    over.hide();
    systest::waitUntil([] { return false; }, 100);
    const QImage shown = OnScreen(area);
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(differing, 0) << "of " << shown.width() * shown.height() << " pixels";
    // Gone, it leaves the window below as it now is.
    platform::ClearBackground(cover.get());
    cover->hide();
    below.update();
    EXPECT_TRUE(systest::waitUntil([&] { return OnScreen(area).pixelColor(10, 10) == QColor(Qt::magenta); }, 10000));
}

TEST_F(ScreenBackdrop, AWindowOfAnotherDepthIsRefused)
{
    const auto cover = UnpaintedWindow(area, true);
    systest::waitUntil([] { return false; }, 50);
    // Where the server offers no visual with alpha the window has the screen's depth.
    if (cover->format().alphaBufferSize() <= 0)
        GTEST_SKIP() << "no window of another depth on this display";
    EXPECT_FALSE(platform::SetScreenAsBackground(cover.get(), area));
}
