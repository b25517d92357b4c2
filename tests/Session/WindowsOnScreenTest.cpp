// The program's windows as the X server holds them: the transfer-function
// editor opened by its button is on the screen, and every pixel of it and of
// the work space's views is opaque, so a compositing desktop shows them and
// not the desktop through their pictures, lines and labels.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "SampleWindow.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Render/TransferFunctionsDialog.h"

namespace {

using namespace sessiontest;

class WindowsOnScreen : public SampleWindow
{
protected:
    // What the server's screen shows over a widget.
    static QImage OnScreen(const QWidget* w)
    {
        const QPoint at = w->mapToGlobal(QPoint());
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The pixels a window itself holds, alpha and all where it has one.
    static QImage OwnPixels(QWidget* w)
    {
        return QGuiApplication::primaryScreen()->grabWindow(w->winId()).toImage().convertToFormat(
            QImage::Format_ARGB32);
    }
    // Pixels that let what lies behind through.
    static int SeeThrough(const QImage& im)
    {
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                n += qAlpha(im.pixel(x, y)) != 255;
        return n;
    }
    // Of every second pixel, the share where two pictures of one size agree.
    static double Agreement(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.isNull())
            return 0;
        int same = 0, all = 0;
        for (int y = 0; y < a.height(); y += 2)
            for (int x = 0; x < a.width(); x += 2) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                same += std::abs(qRed(p) - qRed(q)) < 8 && std::abs(qGreen(p) - qGreen(q)) < 8
                        && std::abs(qBlue(p) - qBlue(q)) < 8;
                ++all;
            }
        return double(same) / all;
    }
};

TEST_F(WindowsOnScreen, TransferEditorIsOnTheScreenAndOpaque)
{
    ClickTab(1);
    MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
    solvaneDialogs::TransferFunctionsDialog* editor = window->GetTransferFunctionsDialog();
    ASSERT_TRUE(mpr && mpr->m_pTFButton && editor);
    ASSERT_TRUE(mpr->m_pTFButton->isVisible());
    mpr->m_pTFButton->click();
    auto* area = editor->findChild<QWidget*>(QStringLiteral("TransferWidget"));
    ASSERT_TRUE(area);

    // The editor's picture: its colour bar bright over the black of the curve's area.
    QImage own;
    const bool drawn = QTest::qWaitFor(
        [&] {
            Settle(50);
            if (!area->isVisible() || !area->windowHandle() || !area->windowHandle()->isExposed())
                return false;
            own = OwnPixels(area).convertToFormat(QImage::Format_RGB32);
            return qGray(own.pixel(own.width() * 3 / 4, own.height() * 7 / 100)) > 200
                   && qGray(own.pixel(own.width() / 2, own.height() * 97 / 100)) < 10;
        },
        30000);
    ASSERT_TRUE(drawn) << "the editor drew its colour bar";

    // The screen shows that picture, and the dialog's panel beside it, not what lies beneath.
    QImage screen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            Settle(50);
            screen = OnScreen(area);
            return Agreement(screen, own) > 0.97;
        },
        30000))
        << "the screen over the editor agrees with it at " << Agreement(screen, own);
    EXPECT_GT(Agreement(OnScreen(editor), OwnPixels(editor).convertToFormat(QImage::Format_RGB32)), 0.97);

    // Opaque everywhere, lines and labels too: a compositor blends nothing of the desktop in.
    EXPECT_EQ(SeeThrough(OwnPixels(area)), 0) << "pixels of the editor's picture";
    EXPECT_EQ(SeeThrough(OwnPixels(editor)), 0) << "pixels of the editor's window";
    editor->close();
}

TEST_F(WindowsOnScreen, WorkSpaceViewsAreOpaque)
{
    for (int tab : {1, 0}) {
        ClickTab(tab);
        Settle(300);
        const QImage own = OwnPixels(window.get());
        // Drawn: the slices' grey, not only the dark frame.
        int lit = 0;
        for (int y = 0; y < own.height(); y += 8)
            for (int x = 0; x < own.width(); x += 8)
                lit += qGray(own.pixel(x, y)) > 60;
        EXPECT_GT(lit, 500) << "tab " << tab;
        EXPECT_EQ(SeeThrough(own), 0) << "pixels of the main window, tab " << tab;
    }
}

} // namespace
