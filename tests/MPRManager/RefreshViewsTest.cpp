#include "MprManagerFixture.h"

#include <string>

using namespace solvane::test;

namespace {

// A C S V for the slice views and the full volume frame, i for the interactive
// one, w for the frame while input goes on.
std::string Letters(const std::vector<MprDraw>& drawn)
{
    std::string s;
    for (MprDraw d : drawn) {
        switch (d) {
        case MprDraw::Axial: s += 'A'; break;
        case MprDraw::Coronal: s += 'C'; break;
        case MprDraw::Sagittal: s += 'S'; break;
        case MprDraw::Volume: s += 'V'; break;
        case MprDraw::VolumeInteractive: s += 'i'; break;
        case MprDraw::VolumeWhileInput: s += 'w'; break;
        }
    }
    return s;
}

} // namespace

TEST_F(MprManagerFixture, RefreshDrawsTheViewsTheChangeConcerns)
{
    struct Case { int source, change, value; const char* drawn; };
    const Case cases[] = {
        // General callers and unknown sources: everything, slices first.
        {0, 0, 0, "ACSV"}, {7, 1, 1, "ACSV"}, {-1, 8, 0, "ACSV"},
        // Volume view.
        {1, 1, 0, "VACS"}, {1, 3, 5, ""}, {1, 8, 0, "V"}, {1, 9, 0, ""}, {1, 10, 0, ""},
        {1, 0, 0, "ACSV"}, {1, 2, 0, "ACSV"}, {1, 7, 1, "ACSV"},
        // Axial view: drags and wheel steps draw the 3D view's frame while input goes on.
        {2, 1, 1, "ACSw"}, {2, 1, 0, "VSAC"}, {2, 7, 1, "ACSV"}, {2, 7, 0, ""}, {2, 8, 3, "A"},
        {2, 10, 0, ""}, {2, 0, 0, "ACSV"}, {2, 2, 0, "ACSw"}, {2, 9, 0, "ACSV"},
        // Coronal view: hovering redraws only itself.
        {3, 1, 1, "ACSw"}, {3, 1, 0, "C"}, {3, 7, 1, "ACSV"}, {3, 7, 0, ""}, {3, 8, 0, "C"},
        {3, 10, 0, ""}, {3, 2, 0, "ACSw"},
        // Sagittal view.
        {4, 1, 1, "ACSw"}, {4, 1, 0, "VSAC"}, {4, 7, 1, "ACSV"}, {4, 7, 0, ""}, {4, 8, 0, "S"},
        {4, 10, 0, ""}, {4, 9, 0, "ACSV"}, {4, 2, 0, "ACSw"},
    };
    for (const Case& c : cases) {
        manager->drawn.clear();
        manager->RefreshViews(c.source, c.change, c.value);
        EXPECT_EQ(Letters(manager->drawn), c.drawn)
            << "source " << c.source << " change " << c.change << " value " << c.value;
    }
}

TEST_F(MprManagerFixture, VolumeDragDrawsTheFastFrameOnEverySecondMoveThenTheFullFrameOnRelease)
{
    for (int i = 0; i < 10; ++i)
        manager->RefreshViews(1, 1, 1);
    EXPECT_EQ(Letters(manager->drawn), "iiiii");

    manager->drawn.clear();
    manager->RefreshViews(1, 1, 1); // the 11th move of the run draws again
    manager->RefreshViews(1, 8, 0);
    EXPECT_EQ(Letters(manager->drawn), "iV");

    // Other rows leave the alternation where it was.
    manager->drawn.clear();
    manager->RefreshViews(2, 1, 0);
    manager->RefreshViews(1, 1, 1);
    manager->RefreshViews(1, 1, 1);
    EXPECT_EQ(Letters(manager->drawn), "VSACi");
}

TEST(MprRefreshPlan, CounterAdvancesOnlyOnTheVolumeDragRow)
{
    int counter = 0;
    PlanMprRefresh(0, 0, 0, counter);
    PlanMprRefresh(1, 8, 0, counter);
    PlanMprRefresh(1, 1, 0, counter);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(PlanMprRefresh(1, 1, 2, counter).count, 1);
    EXPECT_EQ(PlanMprRefresh(1, 1, 2, counter).count, 0);
    EXPECT_EQ(counter, 2);
}

TEST_F(MprManagerFixture, ResetCursorsRedrawsOnlyWhenALineWasHighlighted)
{
    manager->ResetCursors();
    EXPECT_TRUE(manager->drawn.empty());

    panel()->GetCoronalView()->m_bHoverSagittalLine = 1;
    panel()->GetAxialView()->setCursor(Qt::CrossCursor);
    manager->ResetCursors();
    EXPECT_EQ(Letters(manager->drawn), "VSAC");
    EXPECT_EQ(panel()->GetCoronalView()->m_bHoverSagittalLine, 0);
    EXPECT_EQ(panel()->GetAxialView()->cursor().shape(), Qt::ArrowCursor);
}
