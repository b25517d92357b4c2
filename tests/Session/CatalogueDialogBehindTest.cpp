// The 3D views behind the implant catalogue dialog, opened through its button
// as the clinician opens it, in each work space that has one (panorama,
// implant with a placed implant, MPR). The dialog opens over the jaw; moved
// aside, the screen shows the view as before it opened, and so does the whole
// view after Cancel. The views draw while the dialog is up (its lists ask the
// panorama views to), so a frame drawn then is what the screen keeps.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "DB/Framework/AddFixtureDialog.h"
#include "RoundTripSupport.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/Volume/PanoramaVolumeView.h"

namespace {

using namespace sessiontest;

class CatalogueDialogBehind : public RoundTripWindow
{
protected:
    // Every view at rest before the test begins.
    void SetUp() override
    {
        RoundTripWindow::SetUp();
        Rest();
    }

    static void Rest() { RestOnDemand(4 * RenderScheduler::kSettleMs + 300); }

    // The screen where the main window lies, with whatever lies over it.
    QImage ScreenOverWindow() const
    {
        const QPoint at = window->mapToGlobal(QPoint());
        return window->screen()
            ->grabWindow(0, at.x(), at.y(), window->width(), window->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    static void KeepShot(const QImage& shot, const QString& name)
    {
        if (const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR"); !dir.isEmpty())
            shot.save(QDir(dir).filePath(name + ".png"));
    }

    // The view's place on the screen, in the main window's coordinates.
    QRect Area(QWidget* view) const { return QRect(view->mapTo(window.get(), QPoint()), view->size()); }

    // Pixels of the view's area that differ between two shots of the window,
    // outside what lies over the view (the dialog, the panel's controls).
    static int Differing(const QImage& a, const QImage& b, const QRect& area, const QRegion& skip)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (skip.contains(QPoint(x, y)))
                    continue;
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                n += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                               std::abs(qBlue(p) - qBlue(q))})
                     > 24;
            }
        return n;
    }

    // The share of the view's area, outside skip, that is lit: the jaw.
    static double LitShare(const QImage& shot, const QRect& area, const QRegion& skip)
    {
        int lit = 0, n = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2) {
                if (skip.contains(QPoint(x, y)))
                    continue;
                lit += qGray(shot.pixel(x, y)) > 40;
                ++n;
            }
        return n ? double(lit) / n : 0.0;
    }

    // The shown widgets lying over the view that are not the view's picture.
    QRegion ControlsOver(QWidget* view) const
    {
        const QRect area = Area(view);
        QRegion over;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w == view || !w->isVisible() || w->isAncestorOf(view) || view->isAncestorOf(w))
                continue;
            const QRect at(w->mapTo(window.get(), QPoint()), w->size());
            if (at.intersects(area) && !at.contains(area))
                over += at;
        }
        return over;
    }

    // Opens the dialog with the button, reads the screen while it is up and
    // after Cancel closed it, against the screen before.
    void CheckBehindTheDialog(QAbstractButton* open, QWidget* view, const QString& name)
    {
        ASSERT_TRUE(view && view->isVisible()) << name.toStdString();
        QTest::mouseMove(window->GetUi().MainTabWidgetContainer->tabBar(), QPoint(2, 2));
        Rest();
        const QRect area = Area(view);
        const QRegion controls = ControlsOver(view);
        const QImage before = ScreenOverWindow();
        KeepShot(before, name + "-before");
        ASSERT_GT(LitShare(before, area, controls), 0.1) << name.toStdString() << ": no jaw before the dialog";

        QImage during;
        QRect dialogRect;
        bool shown = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<AddFixtureDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            shown = true;
            // The dialog drawn, and whatever the views do for it done; then
            // moved aside, as the user moves it to look at the view.
            WaitUntil([dialog] { return dialog->windowHandle() && dialog->windowHandle()->isExposed(); });
            Rest();
            KeepShot(ScreenOverWindow(), name + "-opened");
            const QRect screen = window->screen()->geometry();
            dialog->move(screen.right() - dialog->frameGeometry().width(),
                         screen.bottom() - dialog->frameGeometry().height());
            Rest();
            during = ScreenOverWindow();
            KeepShot(during, name + "-during");
            dialogRect = QRect(window->mapFromGlobal(dialog->frameGeometry().topLeft()), dialog->frameGeometry().size());
            dialog->ui.Button_Cancel->click();
        });
        Press(open, name + " add-implant button");
        ASSERT_TRUE(WaitUntil([&] { return shown && !QApplication::activeModalWidget(); }))
            << name.toStdString() << ": the dialog did not open and close";
        Rest();
        const QImage after = ScreenOverWindow();
        KeepShot(after, name + "-after");

        // The dialog's frame with a margin for its shadow and border.
        const QRegion underDialog = controls + QRegion(dialogRect.adjusted(-4, -4, 4, 4));
        const QRect seen = area & QRect(QPoint(), during.size());
        const int total = seen.width() * seen.height();
        const double litBefore = LitShare(before, seen, underDialog);
        ASSERT_GT(litBefore, 0.05) << name.toStdString() << ": too little of the jaw outside the dialog to judge";
        EXPECT_GT(LitShare(during, seen, underDialog), litBefore / 2)
            << name.toStdString() << ": the volume is gone from behind the dialog";
        EXPECT_LT(Differing(before, during, seen, underDialog), total / 200)
            << name.toStdString() << ": the view behind the dialog is not what it showed before";
        EXPECT_LT(Differing(before, after, area, controls), total / 200)
            << name.toStdString() << ": the view after the dialog is not what it showed before";
    }

    MPRWidget* MprPanel() const { return window->GetMPRManager()->GetMPRWidget(); }
};

TEST_F(CatalogueDialogBehind, The3DViewsStillShowTheVolume)
{
    Enter(Panorama);
    if (!Panel()->m_p3DToolBox->isVisible())
        Press(Panel()->m_p3DToolButton, "3D tools");
    ASSERT_NO_FATAL_FAILURE(
        CheckBehindTheDialog(Panel()->m_pAddImplantButton, Panel()->GetVolumeView(), "panorama-3d"));

    // The implant work space, as placing an implant opens it.
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    Enter(Implant);
    if (!Panel()->m_p3DToolBox->isVisible())
        Press(Panel()->m_p3DToolButton, "3D tools");
    ASSERT_NO_FATAL_FAILURE(
        CheckBehindTheDialog(Panel()->m_pAddImplantButton, Panel()->GetVolumeView(), "implant-3d"));

    Enter(Mpr);
    ASSERT_NO_FATAL_FAILURE(CheckBehindTheDialog(MprPanel()->m_pAddFixtureButton, MprPanel()->GetVolumeView(), "mpr-3d"));
}

} // namespace
