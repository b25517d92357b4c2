/*
 * Checks how MPRManager::PickCrosshairLine turns a client pixel into a hover state, lit lines and
 * a cursor. The fixture gives the slice views simple matrices and a renderer with a plane set, so
 * each expected distance can be worked out from the pixel. Two numberings meet here: the pick
 * takes 2, 3 and 4 for the axial, coronal and sagittal views, while m_nActiveView holds 8, 10 and
 * 9 for them.
 */
#include "MprManagerFixture.h"

#include <functional>

#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Render/Volume.h"
#include "Views/Volume/MPRVolumeView.h"

using namespace solvane::test;
using gfx::Matrix;

namespace {

// Looks at the coronal plane face on: world x to the right, world z up.
Matrix CoronalLook()
{
    // Swaps y and z: _32 carries world z into view y and _23 carries world y into depth, so the
    // point (1, 2, 3) becomes (1, 3, 2).
    Matrix m;
    m._11 = 1;
    m._32 = 1;
    m._23 = 1;
    m._44 = 1;
    return m;
}

// The three slice views show their planes in a 200 x 200 client through
// these matrices: NDC (0, 0), pixel (100, 100), is where the lines cross.
struct CrosshairFixture : MprManagerFixture
{
    // app.m_pVolume[1] points at this member, which is destroyed before the base's app, so
    // TearDown has to clear that pointer first.
    solvane::Volume renderer;

    void SetUp() override
    {
        MprManagerFixture::SetUp();
        renderer.m_pMprPlaneSet = std::make_unique<MprPlaneSet>();
        const gfx::Vec3 extent(10, 8, 6);
        renderer.m_pMprPlaneSet->SetExtent(&extent);
        app.m_pVolume[1] = &renderer;
        const Matrix identity = gfx::MatrixIdentity();
        MPRAxialView* a = panel()->GetAxialView();
        MPRCoronalView* c = panel()->GetCoronalView();
        MPRSagittalView* s = panel()->GetSagittalView();
        a->m_rcClient = c->m_rcClient = s->m_rcClient = QRect(0, 0, 200, 200);
        a->m_matWorld = a->m_matView = a->m_matProj = identity;
        c->m_matWorld = c->m_matProj = identity;
        c->m_matView = CoronalLook();
        s->m_matWorld = s->m_matView = s->m_matProj = identity;
        // The tests expect a pick to write 0, 1 or 2, so a 7 found afterwards shows that the state
        // was left alone.
        manager->m_nCrosshairHover = 7;
    }
    void TearDown() override
    {
        app.m_pVolume[1] = nullptr;
        MprManagerFixture::TearDown();
    }
    MPRAxialView* axial() const { return panel()->GetAxialView(); }
    MPRCoronalView* coronal() const { return panel()->GetCoronalView(); }
    MPRSagittalView* sagittal() const { return panel()->GetSagittalView(); }
};

} // namespace

TEST_F(CrosshairFixture, AxialViewHoverCases)
{
    struct Case { QPoint at; int hover; bool hit, centre; int coronalLine, sagittalLine; };
    // NDC 1 spans 100 pixels of the 200-pixel client: (160, 103) is 3 / 100 = 0.03 off the coronal
    // line and hits, while 108 gives 0.08 and misses, so the tolerance lies between the two. Hover
    // 0 is the crossing, 1 a single line and 2 neither.
    const Case cases[] = {
        {{100, 100}, 0, true, true, 1, 1},   // the crossing
        {{160, 103}, 1, true, false, 1, 0},  // on the coronal line, 0.03 away
        {{103, 40}, 1, true, false, 0, 1},   // on the sagittal line
        {{160, 108}, 2, false, false, 0, 0}, // 0.08 off the coronal line
        {{150, 150}, 2, false, false, 0, 0},
    };
    app.m_nActiveView = 8;
    for (const Case& c : cases) {
        // The hover is reset for each case but the line flags are not, so the second case also
        // shows that the sagittal flag lit by the first is cleared.
        manager->m_nCrosshairHover = 7;
        manager->PickCrosshairLine(2, c.at);
        EXPECT_EQ(manager->m_nCrosshairHover, c.hover) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(manager->m_bCrosshairHit, c.hit) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(manager->m_bCrosshairCentre, c.centre) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(axial()->m_bHoverCoronalLine, c.coronalLine) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(axial()->m_bHoverSagittalLine, c.sagittalLine) << c.at.x() << "," << c.at.y();
        const Qt::CursorShape shape = c.hit ? Qt::BitmapCursor : Qt::ArrowCursor;
        EXPECT_EQ(axial()->cursor().shape(), shape) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(CrosshairFixture, CoronalCrossingMovesAndClearsTheOtherViewsHighlights)
{
    app.m_nActiveView = 10;
    axial()->m_bHoverCoronalLine = 1;
    sagittal()->m_bHoverAxialLine = 1;
    manager->PickCrosshairLine(3, QPoint(100, 100));
    EXPECT_EQ(manager->m_nCrosshairHover, 0);
    EXPECT_TRUE(manager->m_bCrosshairHit);
    EXPECT_TRUE(manager->m_bCrosshairCentre);
    EXPECT_EQ(coronal()->m_bHoverAxialLine, 1);
    EXPECT_EQ(coronal()->m_bHoverSagittalLine, 1);
    EXPECT_EQ(axial()->m_bHoverCoronalLine, 0);
    EXPECT_EQ(sagittal()->m_bHoverAxialLine, 0);
    EXPECT_EQ(coronal()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(manager->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(coronal()->cursor().pixmap().isNull());
}

TEST_F(CrosshairFixture, LeavingTheLinesOutsideTheAxialViewKeepsTheHoverState)
{
    app.m_nActiveView = 10;
    manager->PickCrosshairLine(3, QPoint(100, 100));
    manager->drawn.clear();
    manager->PickCrosshairLine(3, QPoint(150, 150));
    // The axial view writes 2 when the pointer is off the lines, but here the 0 from the crossing
    // stays. Only m_bCrosshairHit tells that the pointer has left.
    EXPECT_EQ(manager->m_nCrosshairHover, 0);
    EXPECT_FALSE(manager->m_bCrosshairHit);
    EXPECT_EQ(coronal()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(manager->drawn.empty()); // no highlight left anywhere

    // A highlight left in another view goes, and all views redraw once.
    axial()->m_bHoverCoronalLine = 1;
    manager->PickCrosshairLine(3, QPoint(150, 150));
    EXPECT_EQ(axial()->m_bHoverCoronalLine, 0);
    EXPECT_EQ(manager->drawn.size(), 4u);

    app.m_nActiveView = 9;
    manager->PickCrosshairLine(4, QPoint(100, 100));
    EXPECT_EQ(manager->m_nCrosshairHover, 0);
    manager->PickCrosshairLine(4, QPoint(40, 160));
    EXPECT_EQ(manager->m_nCrosshairHover, 0);
}

TEST_F(CrosshairFixture, NothingHappensWhileATestHoldsItBack)
{
    struct Gate { const char* name; std::function<void(CrosshairFixture&, bool)> set; };
    const Gate gates[] = {
        {"axis hidden", [](CrosshairFixture& f, bool on) { f.panel()->m_bAxisHidden = on; }},
        {"tool armed", [](CrosshairFixture& f, bool on) { f.app.m_bToolActive = on ? 1 : 0; }},
        {"capture armed", [](CrosshairFixture& f, bool on) { f.manager->m_bCaptureMode = on; }},
        {"zoom drag", [](CrosshairFixture& f, bool on) { f.sagittal()->m_bRightDown = on; }},
        {"pan drag", [](CrosshairFixture& f, bool on) { f.coronal()->m_bMiddleDown = on; }},
    };
    app.m_nActiveView = 8;
    // Each gate is on alone during a pick at the crossing, which would otherwise hit. The two
    // drags are set on the sagittal and coronal views while the axial view is picked, so a drag in
    // one view holds back the pick in another.
    for (const Gate& g : gates) {
        g.set(*this, true);
        manager->m_nCrosshairHover = 7;
        manager->PickCrosshairLine(2, QPoint(100, 100));
        EXPECT_EQ(manager->m_nCrosshairHover, 7) << g.name;
        EXPECT_FALSE(manager->m_bCrosshairHit) << g.name;
        EXPECT_EQ(axial()->m_bHoverCoronalLine, 0) << g.name;
        g.set(*this, false);
    }
}

TEST_F(CrosshairFixture, TheVolumeViewOnlyResetsTheCursors)
{
    axial()->m_bHoverSagittalLine = 1;
    axial()->setCursor(Qt::CrossCursor);
    // 1 and 5 name no slice view, so neither may write the hover state, but 1 still clears the
    // axial view's highlight and cursor.
    manager->PickCrosshairLine(1, QPoint(100, 100));
    EXPECT_EQ(manager->m_nCrosshairHover, 7);
    EXPECT_EQ(axial()->m_bHoverSagittalLine, 0);
    EXPECT_EQ(axial()->cursor().shape(), Qt::ArrowCursor);
    manager->PickCrosshairLine(5, QPoint(100, 100));
    EXPECT_EQ(manager->m_nCrosshairHover, 7);
}
