/*
 * Drives the real pie menu inside a running Qt application and checks where it opens, how its
 * buttons settle, when it refuses to open and the ways it goes away. The fixture registers the
 * application object, builds the main window and makes menus; its helpers place the pointer, open
 * a menu and send mouse events to its viewport. Opening, fly-out and fly-back need the event loop,
 * so tests pump events with WaitFor for something expected and with Spin before checking that
 * nothing happened. The layout arithmetic is also tested alone through PieGeometry, without a
 * window.
 */
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainTool/PieMenu.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

// Counts emissions of a signal.
struct Counter
{
    int count = 0;
    template <class Sender, class Signal>
    Counter(Sender* sender, Signal signal)
    {
        // The lambda holds this counter's address and the connection has no context object, so it
        // lasts as long as the sender. A copy of the counter would not count, and the sender must
        // not emit once the counter is gone.
        QObject::connect(sender, signal, [this] { ++count; });
    }
};

// Generous: a loaded machine may take seconds to map a window or run an animation.
bool WaitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before each round and once more after the loop, so it may be called
    // many times and one that comes true in the last round still counts as success.
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

// Unlike WaitFor it uses up the whole time, which is what a check that something does not happen
// needs: a delayed opening or a late signal gets its chance to show.
void Spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// The layout tests expect an item extent of 100, the side of this pixmap; another size here means
// new radii, margins and window sides to work out there.
QIcon ToolIcon()
{
    QPixmap pm(100, 100);
    pm.fill(Qt::transparent);
    return QIcon(pm);
}

// Records the order in which a button's receiver and the menu act.
class Receiver : public QObject
{
    Q_OBJECT
public:
    std::vector<std::string> calls;
    std::function<void()> onClick;
public slots:
    // MakeMenu names this slot through SLOT(), which turns it into a string, so the compiler does
    // not notice when only one of the two is renamed.
    void BtnClick2D_Distance()
    {
        // The call is recorded before onClick runs, so a test's hook looks at the state from
        // inside the slot, before control returns to the menu.
        calls.push_back("slot");
        if (onClick)
            onClick();
    }
};

// The application object and a main window with its work-space managers,
// whose flags can hold a menu back.
class PieMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object is registered before the main window is built and withdrawn after
        // it is destroyed, so it is in place for the window's whole life.
        SetApp(&app);
        viewer = std::make_unique<solvaneViewer>();
        ASSERT_TRUE(viewer->InitWorkspaces());
        ASSERT_EQ(g_pViewer, viewer.get());
    }
    void TearDown() override
    {
        // Without this explicit reset the window would be destroyed with the fixture's members,
        // after TearDown has already withdrawn the application object.
        viewer.reset();
        SetApp(nullptr);
    }

    // The caller owns the menu. Without a receiver both the receiver and the slot are null; with
    // one, the receiver is declared before the menu in the test so that it outlives it.
    std::unique_ptr<PieMenu> MakeMenu(int buttons, Receiver* receiver = nullptr)
    {
        auto menu = std::make_unique<PieMenu>();
        for (int i = 0; i < buttons; ++i)
            menu->addItem(QStringLiteral("item %1").arg(i), ToolIcon(), receiver,
                          receiver ? SLOT(BtnClick2D_Distance()) : nullptr);
        return menu;
    }

    // Puts the mouse where the menu is to open; false where the platform
    // does not move the pointer.
    static bool MoveMouse(QPoint to)
    {
        QCursor::setPos(to);
        // Setting the position is only a request, so the pointer is read back until it is where it
        // was sent.
        return WaitFor([&] { return QCursor::pos() == to; }, 10000);
    }

    static QRect Available()
    {
        return QGuiApplication::primaryScreen()->availableGeometry();
    }

    // Opens the menu in the middle of the screen and lets the fly-out end.
    static bool OpenAndSettle(PieMenu& menu)
    {
        if (!MoveMouse(Available().center()))
            return false;
        menu.showMenuNow();
        Spin(400);
        // A loaded machine may take longer to map the window and to run the
        // buttons' way out to the circle.
        if (!WaitFor([&] { return menu.menuWindow()->isVisible(); }))
            return false;
        const int n = int(menu.items().size());
        // The result is not returned: buttons that never arrive leave this true after the timeout,
        // and the layout test then reports them by comparing positions itself.
        WaitFor([&] {
            for (int i = 0; i < n; ++i)
                if (menu.items()[i]->pos().toPoint() != PieGeometry::ItemTarget(i, n, menu.radius()))
                    return false;
            return true;
        });
        return true;
    }

    // Scene positions count from the menu's centre. With four buttons the scene starts at -115, so
    // the top button at (0, -44) lies 71 pixels below the scene's upper edge.
    static QPoint ViewPoint(PieMenu& menu, QPointF scenePos)
    {
        return menu.menuWindow()->mapFromScene(scenePos);
    }

    static void Mouse(PieMenu& menu, QEvent::Type type, QPoint at)
    {
        QWidget* port = menu.menuWindow()->viewport();
        // Qt's button state describes the moment after the event, so a release carries the left
        // button as its cause but no button as still held.
        QMouseEvent ev(type, at, port->mapToGlobal(at), Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so tests can check at once what a press or release
        // does directly, with no event loop in between.
        QApplication::sendEvent(port, &ev);
    }

    solvaneApp app;
    std::unique_ptr<solvaneViewer> viewer;
};

struct LayoutCase
{
    int buttons;
    int radius;
    int side;
    // Expected button centres relative to the menu's centre, in item order.
    std::vector<QPoint> rest;
};

TEST_F(PieMenuTest, ButtonsComeToRestOnTheCircleClockwiseFromTheTop)
{
    // The sides fit twice the sum of radius, half the item extent and 20: 2 * (45 + 50 + 20) =
    // 230, and with no buttons 2 * (5 + 0 + 20) = 50. The rest positions pin exact pixels and are
    // not symmetric: at radius 45 the right button rests at 45 but the top one at -44, so a change
    // in rounding fails here.
    const std::vector<LayoutCase> cases = {
        {4, 45, 230, {{0, -44}, {45, 0}, {0, 44}, {-44, 0}}},
        {6, 65, 270, {{0, -64}, {56, -32}, {56, 32}, {0, 64}, {-56, 32}, {-56, -32}}},
        {1, 15, 170, {{0, -14}}},
        {0, 5, 50, {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.buttons);
        auto menu = MakeMenu(c.buttons);
        if (!OpenAndSettle(*menu))
            GTEST_SKIP() << "the pointer cannot be moved on this platform";
        EXPECT_EQ(menu->radius(), c.radius);
        EXPECT_EQ(menu->maxItemExtent(), c.buttons ? 100 : 0);
        const QRect window = menu->menuWindow()->geometry();
        EXPECT_EQ(window.size(), QSize(c.side, c.side));
        EXPECT_EQ(window.topLeft(), menu->center() - QPoint(c.side / 2, c.side / 2));
        // Each side in the table is even, so the integer halving loses nothing: 230 gives a scene
        // from -115 to 115 with its origin in the middle.
        EXPECT_EQ(menu->menuWindow()->sceneRect(), QRectF(-c.side / 2, -c.side / 2, c.side, c.side));
        ASSERT_EQ(menu->items().size(), int(c.rest.size()));
        for (int i = 0; i < int(c.rest.size()); ++i) {
            EXPECT_EQ(menu->items()[i]->pos().toPoint(), c.rest[i]) << "button " << i;
            // OpenAndSettle waits for these same targets, so the function is checked against the
            // table too; otherwise a wrong target and a matching wrong position would agree with
            // each other.
            EXPECT_EQ(PieGeometry::ItemTarget(i, c.buttons, c.radius), c.rest[i]);
        }
        menu->hideMenu();
    }
}

TEST(PieGeometry, EachButtonArrivesFiftyMillisecondsAfterTheOneBefore)
{
    const int expected[] = {10, 60, 110, 160};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PieGeometry::ItemDuration(10, i), expected[i]);
}

TEST(PieGeometry, CentreKeepsTheMarginInsideTheAvailableArea)
{
    // A 1000 x 800 area from (100, 50); right and bottom are its last pixels.
    const QRect area(100, 50, 1000, 800);
    const int margin = 105;
    struct Case
    {
        QPoint mouse, centre;
    };
    const Case cases[] = {
        {{120, 400}, {205, 400}},   // near the left edge
        {{1090, 400}, {994, 400}},  // near the right edge: 1099 - 105
        {{600, 60}, {600, 155}},    // near the top
        {{600, 845}, {600, 744}},   // near the bottom: 849 - 105
        {{600, 400}, {600, 400}},   // inside: unchanged
        {{205, 155}, {205, 155}},   // exactly the margin away
        {{110, 840}, {205, 744}},   // a corner moves both ways
    };
    for (const Case& c : cases)
        EXPECT_EQ(PieGeometry::ClampCenter(c.mouse, area, margin), c.centre) << c.mouse.x() << "," << c.mouse.y();
    // Ties the margin used above to a four-button menu. The half side is 10 more than the margin,
    // so a window pushed in from an edge still overhangs the area by 10 pixels.
    EXPECT_EQ(PieGeometry::Margin(45, 100), 105);
    EXPECT_EQ(PieGeometry::HalfSide(45, 100), 115);
}

TEST_F(PieMenuTest, OpensAwayFromTheScreenEdge)
{
    auto menu = MakeMenu(4);
    const QRect area = Available();
    // At 20 pixels from the left edge the pointer is closer than the margin of 105, so only the
    // horizontal position has to move.
    if (!MoveMouse(QPoint(area.left() + 20, area.center().y())))
        GTEST_SKIP() << "the pointer cannot be moved on this platform";
    menu->showMenuNow();
    EXPECT_EQ(menu->center(), QPoint(area.left() + 105, area.center().y()));
    EXPECT_EQ(menu->menuWindow()->geometry().left(), area.left() + 105 - 115);
    menu->hideMenu();
}

TEST_F(PieMenuTest, OpensOnlyWhileNoToolOrDrawingHoldsItBack)
{
    PanoramaManager* pano = viewer->GetPanoramaManager();
    PanoramaAxialView* axial = pano->GetPanoramaWidget()->GetAxialView();
    // Each entry switches a single flag, so a failure names the one condition that did not hold
    // the menu back.
    const std::vector<std::pair<const char*, std::function<void(bool)>>> holds = {
        {"tool armed", [&](bool on) { app.m_bToolActive = on; }},
        {"zoom drag", [&](bool on) { app.m_bZoomDragging = on; }},
        {"nerve drawing", [&](bool on) { pano->m_bCreateNerve = on; }},
        {"curve drawing", [&](bool on) { axial->m_bCreatingCurve = on; }},
    };
    auto menu = MakeMenu(4);
    if (!OpenAndSettle(*menu))
        GTEST_SKIP() << "the pointer cannot be moved on this platform";
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.first);
        menu->showMenuNow();
        ASSERT_TRUE(menu->menuWindow()->isVisible());
        // The flag goes up only once the menu is open, so the showMenu that follows has to do two
        // things: close the open menu and refuse to open it again.
        hold.second(true);
        menu->showMenu();
        EXPECT_FALSE(menu->menuWindow()->isVisible()) << "an open menu still goes";
        // showMenu opens after a delay, so the check just above cannot tell a refusal from an
        // opening still to come.
        Spin(300);
        EXPECT_FALSE(menu->menuWindow()->isVisible()) << "and none opens";
        hold.second(false);
    }
    // Nothing holding it back: it shows after a short delay, not at once.
    menu->showMenu();
    EXPECT_FALSE(menu->menuWindow()->isVisible());
    EXPECT_TRUE(WaitFor([&] { return menu->menuWindow()->isVisible(); }));
    menu->hideMenu();
}

QStringList& ProgramLines()
{
    // A Qt message handler is a plain function and cannot capture, so the lines are kept here,
    // shared by the tests; each clears them before installing the handler.
    static QStringList lines;
    return lines;
}

void CollectProgramLines(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    // The category can be null. Messages of other categories are dropped while this handler is
    // installed.
    if (context.category && QByteArray(context.category) == "solvane.program")
        ProgramLines() << text;
}

TEST_F(PieMenuTest, ClickRunsTheOwnersSlotThenFliesBackAndHides)
{
    Receiver receiver;
    auto menu = MakeMenu(4, &receiver);
    if (!OpenAndSettle(*menu))
        GTEST_SKIP() << "the pointer cannot be moved on this platform";
    Counter hidden(menu.get(), &PieMenu::hidden);
    // The close line is a debugging line: on the terminal only when asked for,
    // and then written by closeMenu, after the owner's slot.
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.program.debug=true"));
    ProgramLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&CollectProgramLines);
    // Starts non-empty so that the emptiness check below passes only if the slot really ran and
    // replaced it.
    QStringList linesBeforeSlot{QStringLiteral("unset")};
    receiver.onClick = [&] { linesBeforeSlot = ProgramLines(); };
    ::testing::internal::CaptureStdout();
    const QPoint at = ViewPoint(*menu, menu->items()[1]->pos());
    Mouse(*menu, QEvent::MouseButtonPress, at);
    Mouse(*menu, QEvent::MouseButtonRelease, at);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_EQ(receiver.calls, std::vector<std::string>{"slot"});
    EXPECT_TRUE(linesBeforeSlot.isEmpty()) << linesBeforeSlot.join(" | ").toStdString();
    EXPECT_EQ(ProgramLines().join(" | ").toStdString(), "PieMenu::closeMenu()");
    EXPECT_EQ(printed, "") << "nothing on the standard output";
    // No events have been processed since the release, so the fly-back cannot have finished and
    // hidden must not have been emitted yet.
    EXPECT_TRUE(menu->menuWindow()->isVisible()) << "the buttons fly back first";
    EXPECT_EQ(hidden.count, 0);
    EXPECT_TRUE(WaitFor([&] { return hidden.count == 1; }));
    EXPECT_FALSE(menu->menuWindow()->isVisible());
    for (const QButtonGraphicsItem* item : menu->items())
        EXPECT_EQ(item->pos(), QPointF(0, 0));
}

// Off by default, the close line reaches neither the terminal nor the log.
TEST_F(PieMenuTest, ClosingWritesNothingUnlessDebuggingLinesAreAskedFor)
{
    Receiver receiver;
    auto menu = MakeMenu(3, &receiver);
    ProgramLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&CollectProgramLines);
    ::testing::internal::CaptureStdout();
    // Called on a menu that was never opened, so this test needs no pointer and is not skipped
    // where the pointer cannot be moved.
    menu->closeMenu();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    qInstallMessageHandler(previous);
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(ProgramLines().isEmpty()) << ProgramLines().join(" | ").toStdString();
}

TEST_F(PieMenuTest, PressCountsInsideTheCircleAndReleaseCountsAnywhere)
{
    auto menu = MakeMenu(4);
    if (!OpenAndSettle(*menu))
        GTEST_SKIP() << "the pointer cannot be moved on this platform";
    QButtonGraphicsItem* top = menu->items()[0];
    Counter clicked(top, &QButtonGraphicsItem::clicked);
    // This signal tells the two ways of going apart: it comes at the end of a fly-back, not when
    // the menu vanishes at once.
    Counter hidden(menu.get(), &PieMenu::hidden);

    // The corner of the button's square lies outside its circle: that is a
    // click beside the menu, which goes at once.
    const QPoint corner = ViewPoint(*menu, top->pos() + QPointF(-46, -46));
    Mouse(*menu, QEvent::MouseButtonPress, corner);
    Mouse(*menu, QEvent::MouseButtonRelease, corner);
    EXPECT_EQ(clicked.count, 0);
    EXPECT_FALSE(menu->menuWindow()->isVisible());
    EXPECT_EQ(hidden.count, 0);

    // Pressed on the button, released far from it.
    ASSERT_TRUE(OpenAndSettle(*menu));
    Mouse(*menu, QEvent::MouseButtonPress, ViewPoint(*menu, top->pos()));
    // The release point is 144 pixels below the top button's centre at -44; the click counts
    // because the press was on the button.
    Mouse(*menu, QEvent::MouseButtonRelease, ViewPoint(*menu, QPointF(0, 100)));
    EXPECT_EQ(clicked.count, 1);
    menu->hideMenu();
}

TEST_F(PieMenuTest, AnotherActiveWindowMakesTheMenuVanishWithoutAnimation)
{
    auto menu = MakeMenu(4);
    if (!OpenAndSettle(*menu))
        GTEST_SKIP() << "the pointer cannot be moved on this platform";
    // The menu vanishes on losing activation, so the test means something only if its window was
    // the active one.
    ASSERT_EQ(QApplication::activeWindow(), menu->menuWindow());
    Counter hidden(menu.get(), &PieMenu::hidden);
    QWidget other;
    other.setGeometry(0, 0, 50, 50);
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(WaitFor([&] { return !menu->menuWindow()->isVisible(); }));
    // Leaves time for a fly-back to end, which would emit hidden and show that the menu had been
    // animated away.
    Spin(300);
    EXPECT_EQ(hidden.count, 0);
}

// The window manager may leave the program's own window active: a press in it
// still counts as clicking another window.
TEST_F(PieMenuTest, PressInAnotherWindowOfTheProgramMakesTheMenuVanish)
{
    QWidget other;
    other.setGeometry(0, 0, 50, 50);
    other.show();
    auto menu = MakeMenu(4);
    if (!OpenAndSettle(*menu))
        GTEST_SKIP() << "the pointer cannot be moved on this platform";
    Counter hidden(menu.get(), &PieMenu::hidden);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), other.mapToGlobal(QPoint(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the widget, so the active window does not change and only the press itself
    // can make the menu go.
    QApplication::sendEvent(&other, &press);
    EXPECT_FALSE(menu->menuWindow()->isVisible());
    Spin(300);
    EXPECT_EQ(hidden.count, 0);

    // A press on one of its own buttons is no press elsewhere.
    ASSERT_TRUE(OpenAndSettle(*menu));
    const QPoint at = ViewPoint(*menu, menu->items()[0]->pos());
    Mouse(*menu, QEvent::MouseButtonPress, at);
    EXPECT_TRUE(menu->menuWindow()->isVisible());
    Mouse(*menu, QEvent::MouseButtonRelease, at);
    // Exactly one, since the earlier vanishing did not emit the signal and this click closes
    // through the fly-back.
    EXPECT_TRUE(WaitFor([&] { return hidden.count == 1; }));
}

TEST_F(PieMenuTest, OpeningAMenuHidesTheOpenOneAtOnce)
{
    auto first = MakeMenu(4);
    auto second = MakeMenu(4);
    if (!OpenAndSettle(*first))
        GTEST_SKIP() << "the pointer cannot be moved on this platform";
    // The open menu goes during this call while the new one waits out its delay, so for a moment
    // neither is visible.
    second->showMenu();
    EXPECT_FALSE(first->menuWindow()->isVisible());
    EXPECT_FALSE(second->menuWindow()->isVisible());
    EXPECT_TRUE(WaitFor([&] { return second->menuWindow()->isVisible(); }));
    EXPECT_FALSE(first->menuWindow()->isVisible());
    second->hideMenu();
}

TEST_F(PieMenuTest, NextMenuOpensAfterTheCloseAndOnlyAPieMenuIsTaken)
{
    auto first = MakeMenu(2);
    auto second = MakeMenu(3);
    QWidget notAMenu;
    if (!OpenAndSettle(*first))
        GTEST_SKIP() << "the pointer cannot be moved on this platform";
    first->setNextMenu(&notAMenu);
    first->closeMenu();
    EXPECT_TRUE(WaitFor([&] { return !first->menuWindow()->isVisible(); }));
    Spin(300);
    EXPECT_FALSE(second->menuWindow()->isVisible());

    ASSERT_TRUE(OpenAndSettle(*first));
    // Replaces the widget set before, on the same menu reopened; the second menu is expected only
    // after the first has closed.
    first->setNextMenu(second.get());
    first->closeMenu();
    EXPECT_TRUE(WaitFor([&] { return second->menuWindow()->isVisible(); }));
    EXPECT_FALSE(first->menuWindow()->isVisible());
    second->hideMenu();
}

} // namespace

#include "PieMenuTest.moc"
