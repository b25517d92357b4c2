// The window on a small screen (1366 x 768) in the implant work space: the
// tool panel scrolls, and wherever the wheel or the scroll bar leaves it no
// button shows cut by the panel's edge.
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "RoundTripSupport.h"
#include "Views/Panorama/PanoramaAxialView.h"

namespace {

using namespace sessiontest;

class SmallScreen : public RoundTripWindow
{
protected:
    void SetUp() override
    {
        RoundTripWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The screen's height is the window's most, as at start-up; the
        // test's screen is larger, so the least comes down to it too.
        const QSize size(1366, 768);
        window->setMinimumHeight(size.height());
        window->setMaximumHeight(size.height());
        window->setGeometry(QRect(QPoint(0, 0), size));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }, 20000));
        Settle(300);
    }

    MainToolManager* Tools() const { return window->GetMainToolManager(); }

    bool Still() const
    {
        for (QPropertyAnimation* a : Tools()->findChildren<QPropertyAnimation*>())
            if (a->state() != QAbstractAnimation::Stopped)
                return false;
        return true;
    }

    // The buttons the panel shows cut by its edge: partly in sight, partly not.
    QStringList CutButtons() const
    {
        QWidget* viewport = Tools()->m_ui.scrollArea->viewport();
        QStringList cut;
        for (QPushButton* b : Tools()->m_ui.scrollAreaWidgetContents->findChildren<QPushButton*>()) {
            const QRect shown(b->mapTo(viewport, QPoint(0, 0)), b->size());
            if (b->isVisible() && shown.intersects(viewport->rect()) && !viewport->rect().contains(shown))
                cut << QStringLiteral("%1 at %2..%3 of 0..%4")
                           .arg(b->toolTip())
                           .arg(shown.top())
                           .arg(shown.bottom())
                           .arg(viewport->height() - 1);
        }
        return cut;
    }

    // One notch of the wheel over the panel, away from the user for n > 0.
    void Wheel(int n)
    {
        QWidget* viewport = Tools()->m_ui.scrollArea->viewport();
        const QPoint at(viewport->width() / 2, viewport->height() / 2);
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * n), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
        Settle(30);
    }
};

// Each group open in turn, the wheel turned a notch at a time both ways and
// the scroll bar's handle dragged through its whole range: every button the
// panel shows is whole at every stop.
TEST_F(SmallScreen, TheToolPanelShowsNoButtonCutAtAnyScrollPosition)
{
    Enter(Implant);
    MainToolManager* tools = Tools();
    QScrollBar* bar = tools->m_ui.scrollArea->verticalScrollBar();
    bool scrolled = false;
    for (QPushButton* group : {tools->m_ui.Button_Annotation, tools->m_ui.Button_2DMeasurement,
                               tools->m_ui.Button_Capture}) {
        SCOPED_TRACE(group->toolTip().toStdString());
        if (!group->isVisible()) {
            // Out of sight under an open column: the wheel brings it back.
            for (int k = 0; k < 20 && bar->value() > bar->minimum(); ++k)
                Wheel(1);
        }
        ASSERT_TRUE(group->isVisible());
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, group->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Still(); }, 20000));
        Settle(100);
        Shot(QStringLiteral("small-screen-tools-%1").arg(group->objectName()));
        EXPECT_EQ(CutButtons().join(QStringLiteral("; ")).toStdString(), "") << "as the group opens";
        if (bar->maximum() <= bar->minimum())
            continue;
        scrolled = true;
        for (int k = 0; k < 12; ++k) {
            Wheel(1);
            EXPECT_EQ(CutButtons().join(QStringLiteral("; ")).toStdString(), "") << "wheel up, notch " << k + 1;
        }
        for (int k = 0; k < 12; ++k) {
            Wheel(-1);
            EXPECT_EQ(CutButtons().join(QStringLiteral("; ")).toStdString(), "") << "wheel down, notch " << k + 1;
        }
        // The handle dragged down and back up, a few pixels a step.
        const QRect handleTrack = bar->rect();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(handleTrack.center().x(), 2));
        for (int y = 2; y < handleTrack.height(); y += 3) {
            QTest::mouseMove(bar, QPoint(handleTrack.center().x(), y));
            Settle(0);
            const QStringList cut = CutButtons();
            EXPECT_TRUE(cut.isEmpty()) << "the handle at " << y << ": " << cut.join("; ").toStdString();
        }
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(handleTrack.center().x(), handleTrack.height() - 2));
        Settle(50);
        EXPECT_EQ(CutButtons().join(QStringLiteral("; ")).toStdString(), "") << "the handle let go";
    }
    EXPECT_TRUE(scrolled) << "the panel never scrolled on this screen";
}

// The arch the study opens with, in the panorama layout of the implant
// tab: the Curve Info box stands beside the curve buttons, down the view's
// left side where that keeps it off the front of the arch, and whole in the view.
TEST_F(SmallScreen, TheCurveInfoBoxKeepsOffTheFrontOfTheArch)
{
    Enter(Panorama);
    PanoramaAxialView* axial = Panel()->GetAxialView();
    ASSERT_TRUE(axial->isVisible());
    axial->RenderScene();
    Settle(200);
    Shot(QStringLiteral("small-screen-curve-info"));
    const std::vector<CurveSample>& curve = axial->m_curve.m_vecSamples;
    ASSERT_GE(curve.size(), 9u);
    QWidget* title = Panel()->m_pCurveInfoTitleBar;
    QWidget* box = Panel()->m_pCurveInfoPanel;
    ASSERT_TRUE(title->isVisible() && box->isVisible()) << "the Curve Info box opens with the study";
    const QRect covers = QRect(axial->mapFromGlobal(title->mapToGlobal(QPoint(0, 0))), title->size())
                         | QRect(axial->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->size());
    EXPECT_TRUE(axial->rect().contains(covers)) << "the box lies whole in the view";
    // The front: the middle third of the curve, as the screen shows it.
    int under = 0;
    for (size_t k = curve.size() / 3; k < curve.size() * 2 / 3; ++k)
        under += covers.contains(axial->WorldToScreen(curve[k].m_vWorld).toPoint());
    EXPECT_EQ(under, 0) << "points of the arch's front under the Curve Info box";

    // A larger window: the box is back beside the curve buttons.
    window->setMaximumHeight(QWIDGETSIZE_MAX);
    window->setGeometry(0, 0, 1500, 940);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == 940; }, 20000));
    Settle(300);
    axial->RenderScene();
    Settle(200);
    Shot(QStringLiteral("large-screen-curve-info"));
    const QRect home = QRect(axial->mapFromGlobal(title->mapToGlobal(QPoint(0, 0))), title->size())
                       | QRect(axial->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->size());
    int underHome = 0;
    for (size_t k = curve.size() / 3; k < curve.size() * 2 / 3; ++k)
        underHome += home.contains(axial->WorldToScreen(curve[k].m_vWorld).toPoint());
    EXPECT_EQ(underHome, 0);
}

} // namespace
