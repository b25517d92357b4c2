/*
 * Arms the MPR tools by three routes and checks what each leaves behind: the manager's setters
 * called directly, the panel's slots, and the click signals of the pie menu's items. Before each
 * call the flags and the tool kind are put to known values, so that a field left alone is told
 * from one that was written. The other tests check which views open the pie menu on a context menu
 * request, and that the annotation count is worked out afresh from the views' records.
 */
#include "MprManagerFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsView>

#include <functional>

#include "MainTool/PieMenu.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Volume/MPRVolumeView.h"

using namespace solvane::test;

namespace {

// No row below expects a setter to store this kind, so finding it afterwards proves that the
// setter did not touch m_nToolKind.
constexpr int kUnchanged = 42;

} // namespace

TEST_F(MprManagerFixture, ToolSettersArmTheirKind)
{
    struct Case
    {
        const char* name;
        // A pointer to a member function converts to this type, and c.set(*manager) then calls it
        // on the fixture's manager.
        std::function<void(MPRManager&)> set;
        bool annotation; // expected, from false
        bool lineProfile; // expected, from true
        int kind;         // expected, from kUnchanged
    };
    const Case cases[] = {
        {"arrow", &MPRManager::SetToolArrow, true, false, 0},
        {"rect", &MPRManager::SetToolRect, true, false, 1},
        {"circle", &MPRManager::SetToolCircle, true, false, 2},
        {"polygon", &MPRManager::SetToolPolygon, true, false, 3},
        {"lines", &MPRManager::SetToolLines, true, false, 4},
        {"angle3", &MPRManager::SetToolAngle3Point, true, false, 5},
        {"angle4", &MPRManager::SetToolAngle4Point, true, false, 6},
        {"text", &MPRManager::SetToolText, true, false, 7},
        {"distance", &MPRManager::SetToolDistance, true, false, 8},
        {"line profile", &MPRManager::SetToolLineProfile, false, true, kUnchanged},
        {"3D distance", &MPRManager::SetTool3DDistance, true, true, 9},
        {"3D angle", &MPRManager::SetTool3DAngle, true, true, 10},
        {"sculpture", &MPRManager::SetToolVolumeSculpture, false, true, kUnchanged},
    };
    for (const Case& c : cases) {
        // The two flags start opposite to what an annotation tool leaves, so both changes show.
        // The 3D rows expect the profile flag still true, and the sculpture row expects all three
        // fields as set here, with only the application's tool flag raised.
        manager->m_bAnnotationMode = false;
        manager->m_bLineProfileMode = true;
        manager->m_nToolKind = kUnchanged;
        app.m_bToolActive = 0;
        c.set(*manager);
        EXPECT_EQ(manager->m_bAnnotationMode, c.annotation) << c.name;
        EXPECT_EQ(manager->m_bLineProfileMode, c.lineProfile) << c.name;
        EXPECT_EQ(manager->m_nToolKind, c.kind) << c.name;
        EXPECT_EQ(app.m_bToolActive, 1) << c.name;
    }
    // The line profile leaves an armed annotation tool armed.
    manager->m_bAnnotationMode = true;
    manager->SetToolLineProfile();
    EXPECT_TRUE(manager->m_bAnnotationMode);
}

TEST_F(MprManagerFixture, PieMenuSlotsArmTheirToolWithTheMeasureCursor)
{
    struct Case { const char* name; void (MPRWidget::*slot)(); bool lineProfile; int kind; };
    const Case cases[] = {
        {"ROI", &MPRWidget::BtnClick2D_ROI, false, 1},
        {"distance", &MPRWidget::BtnClick2D_Distance, false, 8},
        {"angle", &MPRWidget::BtnClick2D_Angle, false, 5},
        {"line profile", &MPRWidget::BtnClick2D_LineProfile, true, kUnchanged},
    };
    for (const Case& c : cases) {
        manager->m_bLineProfileMode = false;
        manager->m_nToolKind = kUnchanged;
        app.m_bToolActive = 0;
        panel()->GetAxialView()->setCursor(Qt::ArrowCursor);
        // The axial view starts with the arrow and the volume view with the cross, so the bitmap
        // cursor on the one and the arrow on the other must both come from the slot.
        panel()->GetVolumeView()->setCursor(Qt::CrossCursor);
        (panel()->*c.slot)();
        EXPECT_EQ(manager->m_nToolKind, c.kind) << c.name;
        EXPECT_EQ(manager->m_bLineProfileMode, c.lineProfile) << c.name;
        EXPECT_EQ(app.m_bToolActive, 1) << c.name;
        for (QWidget* slice : {static_cast<QWidget*>(panel()->GetAxialView()),
                               static_cast<QWidget*>(panel()->GetCoronalView()),
                               static_cast<QWidget*>(panel()->GetSagittalView())}) {
            EXPECT_EQ(slice->cursor().shape(), Qt::BitmapCursor) << c.name;
            EXPECT_EQ(slice->cursor().hotSpot(), QPoint(0, 20)) << c.name;
            EXPECT_FALSE(slice->cursor().pixmap().isNull()) << c.name;
        }
        EXPECT_EQ(panel()->GetVolumeView()->cursor().shape(), Qt::ArrowCursor) << c.name;
    }
}

TEST_F(MprManagerFixture, PieMenuHoldsTheFourTwoDToolsAndOpensFromTheSliceViews)
{
    PieMenu* menu = panel()->GetPieMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items().size(), 4);
    const char* names[] = {"2D_ROI", "2D_Distance", "2D_Angle", "2D_LineProfile"};
    // Runs parallel to names. The fourth item arms the line profile, which sets a mode flag and
    // leaves the kind as it was.
    const int kinds[] = {1, 8, 5, kUnchanged};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu->items()[i]->toolTip(), QString::fromLatin1(names[i]));
        manager->m_nToolKind = kUnchanged;
        manager->m_bLineProfileMode = false;
        // Emitting the item's signal runs whatever is connected to it, without the menu having to
        // be on screen.
        emit menu->items()[i]->clicked();
        EXPECT_EQ(manager->m_nToolKind, kinds[i]) << names[i];
        EXPECT_EQ(manager->m_bLineProfileMode, i == 3) << names[i];
    }

    QWidget* views[] = {panel()->GetAxialView(), panel()->GetCoronalView(), panel()->GetSagittalView(),
                        panel()->GetVolumeView()};
    // Under this policy Qt emits customContextMenuRequested, the signal emitted by hand below. The
    // volume view has the policy too, though a request there must open nothing.
    for (QWidget* v : views)
        EXPECT_EQ(v->contextMenuPolicy(), Qt::CustomContextMenu);

    // A right click in a slice view opens the menu; in the volume view, or
    // while a tool is armed, it does not.
    struct Case { int view; int toolActive; bool opens; };
    const Case cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, true}, {3, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        app.m_bToolActive = c.toolActive;
        emit views[c.view]->customContextMenuRequested(QPoint(5, 5));
        // An opening menu may take a while on a loaded machine; one that must
        // stay shut is given a fixed time to show itself by mistake.
        const auto isOpen = [menu] { return menu->menuWindow() && menu->menuWindow()->isVisible(); };
        QElapsedTimer t;
        t.start();
        // A row that opens leaves the loop as soon as the menu is visible, or after 30 s. A row
        // that must stay shut runs the whole 400 ms, because the second condition cannot end it.
        while (t.elapsed() < (c.opens ? 30000 : 400) && !(c.opens && isOpen()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool open = isOpen();
        EXPECT_EQ(open, c.opens) << "view " << c.view << " tool " << c.toolActive;
        // Closes the menu before the next row, which would otherwise find it open from this one.
        menu->hideMenu();
        QCoreApplication::processEvents();
    }
}

TEST_F(MprManagerFixture, CountIsWhatTheViewsHoldAndClearResetsIt)
{
    // Default records are enough, since only their number matters: 3 axial and 1 sagittal make the
    // 4 expected below.
    panel()->GetAxialView()->m_vecMeasurements.resize(3);
    panel()->GetSagittalView()->m_vecMeasurements.resize(1);
    // Asked twice, the same count: it is not a running total.
    EXPECT_EQ(manager->CountAnnotations(), 4);
    EXPECT_EQ(manager->CountAnnotations(), 4);
    EXPECT_EQ(manager->m_nAnnotationCount, 4);
    // A record deleted is no longer counted.
    panel()->GetAxialView()->m_vecMeasurements.pop_back();
    EXPECT_EQ(manager->CountAnnotations(), 3);
    manager->ClearAnnotations();
    // Read before the next CountAnnotations call, which stores a fresh count. The recount then
    // shows that the views' records are gone as well, not just the number.
    EXPECT_EQ(manager->m_nAnnotationCount, 0);
    EXPECT_EQ(manager->CountAnnotations(), 0);
}
