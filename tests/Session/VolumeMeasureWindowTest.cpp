// The volume measurement window as the user opens it from the 3D tools: its
// preview is on the screen, drawn by the window itself with no window
// manager to ask for it, and the window does not stay over the work spaces
// the user goes on to (nor over their dialogs).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include "Dialogs/VolumeMeasureDialog.h"
#include "SampleWindow.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/VolumeMeasureView.h"

namespace {

using namespace sessiontest;

class VolumeMeasureWindow : public SampleWindow
{
protected:
    // The volume-measure button of the 3D tools, the tools opened first.
    void OpenMeasurement()
    {
        if (!Panel()->m_p3DToolBox->isVisible())
            Panel()->m_p3DToolButton->click();
        Settle();
        QPushButton* button = Panel()->m_pVolumeMeasureButton;
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
        button->click();
        Settle(600);
    }

    static QImage ScreenPart(const QRect& global)
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Of every fourth pixel: the preview's black, the lit jaw, and anything else.
    struct Kinds
    {
        int black = 0, lit = 0, other = 0;
    };
    static Kinds KindsOf(const QImage& im)
    {
        Kinds k;
        for (int y = 0; y < im.height(); y += 4)
            for (int x = 0; x < im.width(); x += 4) {
                const QRgb c = im.pixel(x, y);
                if (qRed(c) < 6 && qGreen(c) < 6 && qBlue(c) < 6)
                    ++k.black;
                else if (qGray(c) > 60)
                    ++k.lit;
                else
                    ++k.other;
            }
        return k;
    }

    // Pixels of the window's own light panel colour.
    static int PanelPixels(const QImage& im)
    {
        int n = 0;
        for (int y = 0; y < im.height(); y += 3)
            for (int x = 0; x < im.width(); x += 3) {
                const QRgb c = im.pixel(x, y);
                n += std::abs(qRed(c) - 185) < 8 && std::abs(qGreen(c) - 195) < 8 && std::abs(qBlue(c) - 205) < 8;
            }
        return n;
    }
};

TEST_F(VolumeMeasureWindow, ShowsItsPreviewAndLeavesWithItsWorkSpace)
{
    VolumeMeasureDialog* d = window->GetVolumeMeasureDialog();
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenMeasurement());
    const QRect dialog(d->mapToGlobal(QPoint()), d->size());
    const QRect preview(d->View()->mapToGlobal(QPoint()), d->View()->size());

    // The jaw lit on the preview's black, and nothing of what lies behind.
    const Kinds shown = KindsOf(ScreenPart(preview));
    EXPECT_GT(shown.lit, 500);
    EXPECT_GT(shown.black, 500);
    EXPECT_LT(shown.other, (shown.lit + shown.black) / 50) << "the screen behind shows through the preview";
    EXPECT_GT(PanelPixels(ScreenPart(dialog)), 1000) << "the window's panel";
    // Opaque as its own window holds it: a compositor lets nothing of the desktop through.
    const QImage own = QGuiApplication::primaryScreen()->grabWindow(d->View()->winId()).toImage().convertToFormat(
        QImage::Format_ARGB32);
    int seeThrough = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            seeThrough += qAlpha(own.pixel(x, y)) != 255;
    EXPECT_EQ(seeThrough, 0) << "pixels of the preview";

    // Over to the MPR work space: the window goes with the one it was opened in.
    ClickTab(1);
    EXPECT_LT(PanelPixels(ScreenPart(dialog)), 50) << "the volume measurement over the MPR work space";
    // Nor does it come back by itself; the button opens it again, preview and all.
    ClickTab(0);
    EXPECT_LT(PanelPixels(ScreenPart(dialog)), 50);
    ASSERT_NO_FATAL_FAILURE(OpenMeasurement());
    const Kinds again = KindsOf(ScreenPart(QRect(d->View()->mapToGlobal(QPoint()), d->View()->size())));
    EXPECT_GT(again.lit, 500);
    EXPECT_LT(again.other, (again.lit + again.black) / 50);
    // The report work space's dialogs are not covered by it either.
    ClickTab(3);
    EXPECT_LT(PanelPixels(ScreenPart(dialog)), 50) << "the volume measurement over the report work space";
}

} // namespace
