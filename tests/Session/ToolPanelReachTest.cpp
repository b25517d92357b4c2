// The tool panel's group buttons, clicked where the screen shows them in a
// window lower than the panel was laid out for: whichever column is open,
// the capture button stays whole inside the panel and a click on it works,
// and no button is cut by the panel's edge.
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

#include "SampleWindow.h"

namespace {

using namespace sessiontest;

class ToolPanelReach : public SampleWindow
{
protected:
    MainToolManager* Tools() const { return window->GetMainToolManager(); }

    // The columns have stopped sliding.
    bool Still() const
    {
        for (QPropertyAnimation* a : Tools()->findChildren<QPropertyAnimation*>())
            if (a->state() != QAbstractAnimation::Stopped)
                return false;
        return true;
    }

    // What the window shows at the middle of b, and why it is not b whole.
    QString Reach(QWidget* b) const
    {
        QWidget* viewport = Tools()->m_ui.scrollArea->viewport();
        const QRect shown(b->mapTo(viewport, QPoint(0, 0)), b->size());
        if (!viewport->rect().contains(shown))
            return QStringLiteral("lies at %1,%2 %3x%4 of a %5x%6 panel area")
                .arg(shown.x())
                .arg(shown.y())
                .arg(shown.width())
                .arg(shown.height())
                .arg(viewport->width())
                .arg(viewport->height());
        const QRect area(viewport->mapTo(window.get(), QPoint(0, 0)), viewport->size());
        if (!window->rect().contains(area))
            return QStringLiteral("the panel area runs out of the window");
        if (window->childAt(b->mapTo(window.get(), b->rect().center())) != b)
            return QStringLiteral("is covered");
        return {};
    }

    // A button the panel's edge cuts: partly in sight, partly not.
    bool Cut(QWidget* b) const
    {
        QWidget* viewport = Tools()->m_ui.scrollArea->viewport();
        const QRect shown(b->mapTo(viewport, QPoint(0, 0)), b->size());
        return b->isVisible() && !shown.isEmpty() && shown.intersects(viewport->rect())
               && !viewport->rect().contains(shown);
    }

    // Turns of the wheel over the tool panel's groups, away from the user for n > 0.
    void WheelUp(int n)
    {
        QWidget* viewport = Tools()->m_ui.scrollArea->viewport();
        const QPoint at(viewport->width() / 2, 5);
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * n), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
        Settle(50);
    }

    // A user's click where the screen shows b; false when something else is there.
    bool ClickShown(QWidget* b)
    {
        QWidget* hit = window->childAt(b->mapTo(window.get(), b->rect().center()));
        if (hit != b)
            return false;
        Click(hit, hit->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([this] { return Still(); }, 20000));
        Settle(50);
        return true;
    }
};

TEST_F(ToolPanelReach, CaptureButtonStaysWholeWithEveryGroupOpen)
{
    MainToolManager* tools = Tools();
    ToolGroupButtons& g = Buttons();
    QPushButton* capture = tools->m_ui.Button_Capture;
    struct Group
    {
        const char* name;
        QPushButton* button;
        std::vector<QPushButton*> rows;
    };
    const std::vector<Group> groups = {
        {"annotation", tools->m_ui.Button_Annotation, {g.m_pBtnArrow, g.m_pBtnCircle, g.m_pBtnText, g.m_pBtnArea, g.m_pBtnPath}},
        {"2D measurement", tools->m_ui.Button_2DMeasurement, {g.m_pBtnDistance, g.m_pBtnAngle, g.m_pBtnHU, g.m_pBtnLineProfile}},
        {"capture", capture, {g.m_pBtnFullCapture, g.m_pBtnFrameCapture, g.m_pBtnFreeCapture, g.m_pBtnThumbnail}}};

    // The program's own first size, and a lower window.
    for (const QSize size : {QSize(1479, 1000), QSize(1500, 940)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window->setGeometry(QRect(QPoint(0, 0), size));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }, 20000));
        Settle(200);
        for (const Group& group : groups) {
            SCOPED_TRACE(group.name);
            ASSERT_EQ(Reach(group.button).toStdString(), "") << "the group button before";
            ASSERT_TRUE(ClickShown(group.button));
            Shot(QStringLiteral("tool-panel-%1-%2").arg(size.height()).arg(group.name));
            EXPECT_EQ(Reach(capture).toStdString(), "") << "the capture button";
            // Every button the panel shows is whole; what does not fit is out of sight.
            for (QPushButton* b : tools->m_ui.scrollAreaWidgetContents->findChildren<QPushButton*>())
                EXPECT_FALSE(Cut(b)) << b->toolTip().toStdString() << " cut by the panel's edge";
            // What the panel cannot hold at once the wheel brings in sight,
            // and a scroll bar shows that there is more.
            std::vector<QPushButton*> open = group.rows;
            open.push_back(group.button);
            for (QPushButton* b : open)
                if (!Reach(b).isEmpty()) {
                    EXPECT_TRUE(tools->m_ui.scrollArea->verticalScrollBar()->isVisible()) << "no scroll bar";
                    WheelUp(3);
                    EXPECT_EQ(Reach(b).toStdString(), "") << "a button of the open column, after the wheel";
                    WheelUp(-3);
                }
            EXPECT_EQ(Reach(capture).toStdString(), "") << "the capture button, after the wheel";

            // A click on the capture button opens its column, whose first tool captures.
            const int before = Captures();
            if (group.button != capture) {
                ASSERT_TRUE(ClickShown(capture)) << "the capture button is not where the screen shows it";
            }
            EXPECT_EQ(Reach(g.m_pBtnFullCapture).toStdString(), "") << "the full capture tool";
            EXPECT_TRUE(ClickShown(g.m_pBtnFullCapture));
            EXPECT_TRUE(QTest::qWaitFor([&] { return Captures() == before + 1; }, 20000)) << "no capture written";

            // Folded again, the three group buttons are back in sight.
            ASSERT_TRUE(ClickShown(capture));
            for (const Group& other : groups)
                EXPECT_EQ(Reach(other.button).toStdString(), "") << other.name << " after folding";
        }
    }
}

} // namespace
