// The window on a small screen (1366 x 768) in the implant work space: the
// tool panel scrolls, and wherever the wheel or the scroll bar leaves it no
// button shows cut by the panel's edge.
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "RoundTripSupport.h"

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

} // namespace
