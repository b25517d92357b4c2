// The window on a small screen (1366 x 768): it fits the screen; the tool
// panel scrolls, and wherever the wheel or the scroll bar leaves it no button
// shows cut by the panel's edge or by the scrolling part.
#include <QPropertyAnimation>
#include <QPushButton>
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
        // Fitted to a screen of that size as at start-up on one, and given
        // the whole screen as a window manager maximising it does (the
        // test's screen is larger and has none).
        const QSize size(1366, 768);
        window->FitToScreen(QRect(QPoint(0, 0), size));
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

// In a window as low as the screen the scrolling buttons keep below the
// fixed ones: none of the fixed buttons (the MPR lines' button lowest) is
// covered by the scroll area.
TEST_F(SmallScreen, TheFixedButtonsAboveTheScrollingOnesShowWhole)
{
    Enter(Mpr);
    Settle(300);
    QWidget* top = Tools()->m_ui.MainToolWidget_Top;
    QScrollArea* area = Tools()->m_ui.scrollArea;
    ASSERT_TRUE(Tools()->m_ui.btnMprLineOff->isVisible());
    for (QPushButton* b : top->findChildren<QPushButton*>()) {
        if (!b->isVisible())
            continue;
        const QRect onPanel(b->mapTo(Tools(), QPoint(0, 0)), b->size());
        const QRect areaOnPanel(area->mapTo(Tools(), QPoint(0, 0)), area->size());
        EXPECT_FALSE(onPanel.intersects(areaOnPanel))
            << b->objectName().toStdString() << " at " << onPanel.top() << ".." << onPanel.bottom()
            << ", the scroll area from " << areaOnPanel.top();
        // As drawn in the panel, the lowest of them: its own picture, whole
        // (the others' pictures have corners the panel's background shows
        // through).
        if (b != Tools()->m_ui.btnMprLineOff)
            continue;
        const QImage shown = Tools()->grab(onPanel).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage own = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), own.size());
        int off = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QRgb u = shown.pixel(x, y), v = own.pixel(x, y);
                off += std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                 std::abs(qBlue(u) - qBlue(v))}) > 40;
            }
        EXPECT_LT(off, own.width() * own.height() / 50) << b->objectName().toStdString() << " drawn over";
    }
}

// Fitted to a screen, the window takes the screen's free area whole, frame
// included, however small the screen; on a large one it keeps its least
// size.
TEST_F(SmallScreen, TheWindowFitsTheScreen)
{
    for (const QRect& room : {QRect(0, 0, 1366, 768), QRect(0, 24, 1280, 696), QRect(0, 0, 1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("screen room %1x%2").arg(room.width()).arg(room.height()).toStdString());
        window->FitToScreen(room);
        window->setGeometry(room);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() == room; }, 20000))
            << "the window at " << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        const QRect before = window->frameGeometry();
        window->resize(room.width(), room.height() + 100);
        Settle(50);
        EXPECT_LE(window->frameGeometry().height(), room.height()) << "taller than the screen";
        window->setGeometry(before);
    }
    // On the large screen no lower than before.
    window->resize(1920, 700);
    Settle(50);
    EXPECT_EQ(window->height(), 810);
    EXPECT_EQ(window->minimumWidth(), 1000);
}

} // namespace
