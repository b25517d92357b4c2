// The section views' nerve-canal steps on plain canal lists, without a window.
#include <gtest/gtest.h>

#include "Views/CrossSection/NerveSectionSteps.h"

#include <cmath>
#include "solvaneApp.h"

using gfx::Vec2;
using gfx::Vec3;

namespace {

// Screen = world x, y scaled by 10 (a view looking down z).
const NerveEngine::Projector Flat = [](const Vec3& p) { return Vec2(p.x * 10, p.y * 10); };
constexpr NerveEngine::Space Volume = NerveEngine::Space::Volume;

// Fills the control points only, each with its picked flag at 0, so a test that needs samples or a
// tube has to rebuild them itself.
NerveCanal Canal(std::initializer_list<Vec3> points)
{
    NerveCanal c;
    for (const Vec3& p : points)
        c.m_controlPoints.push_back(NervePoint{p, 0});
    return c;
}

} // namespace

TEST(NerveSectionSteps, RadiusBySize)
{
    // Sizes 0 to 5 climb from 0.05 in steps of 0.025. The second argument, 9, is far from all six,
    // so a lookup that fell back to it would show at once.
    const float expected[6] = {0.05f, 0.075f, 0.1f, 0.125f, 0.15f, 0.175f};
    for (int s = 0; s < 6; ++s)
        EXPECT_FLOAT_EQ(NerveEngine::RadiusForSize(s, 9.0f), expected[s]);
    // A size just past either end of the table returns the caller's own radius unchanged.
    EXPECT_FLOAT_EQ(NerveEngine::RadiusForSize(6, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(NerveEngine::RadiusForSize(-1, 0.3f), 0.3f);
}

TEST(NerveSectionSteps, TubeGrowsWithControlPoints)
{
    // One control point spans no segment, so the rebuild must leave both samples and tube empty.
    NerveCanal c = Canal({Vec3(0, 0, 0)});
    c.m_fRadius = 0.125f;
    c.m_nSamplesPerSegment = 80;
    NerveEngine::RebuildVolumeTube(c, NerveEngine::TubeNormals::Face);
    EXPECT_TRUE(c.m_samples.empty());
    EXPECT_TRUE(c.m_tube.empty());

    c.m_controlPoints.push_back(NervePoint{Vec3(1, 0, 0), 0});
    NerveEngine::RebuildVolumeTube(c, NerveEngine::TubeNormals::Face);
    // Two points make one segment, hence exactly the 80 samples asked for. The tube then holds 324
    // vertices for each sample but two: 78 * 324 = 25272.
    ASSERT_EQ(c.m_samples.size(), 80u);
    EXPECT_EQ(c.m_tube.size(), (80u - 2) * 324);
    // A straight tube of radius 0.125 (1.25 mm) about the x axis.
    for (size_t i = 0; i < c.m_tube.size(); i += 97) {
        // The stride of 97 shares no factor with 324, so the check lands on different places
        // within the blocks of vertices. A vertex may lie on the wall or on the axis itself, where
        // r is about 0.
        const Vec3& v = c.m_tube[i].m_vPos;
        const float r = std::sqrt(v.y * v.y + v.z * v.z);
        EXPECT_TRUE(std::fabs(r - 0.125f) < 1e-4f || r < 1e-5f) << i << " " << r;
    }
}

TEST(NerveSectionSteps, PanoramaRefitTakesTenEvenSamples)
{
    NerveCanal c;
    for (int i = 0; i < 100; ++i)
        c.m_panoSamples.push_back(Vec3(float(i), 0, 0));
    // The refit reads m_panoSamples and writes its result back into the same list, so the 100
    // points at x = 0 to 99 are replaced.
    NerveEngine::RefitPanoramaTube(c, 0.1f, 10);
    ASSERT_FALSE(c.m_panoSamples.empty());
    EXPECT_FLOAT_EQ(c.m_panoSamples.front().x, 0.0f);
    EXPECT_GT(c.m_panoSamples.back().x, 98.0f); // through the last of the ten (the spline's own end)
    EXPECT_EQ(c.m_panoTube.size(), (c.m_panoSamples.size() - 2) * 324);

    // With nothing to fit, the refit returns and leaves the list empty.
    NerveCanal empty;
    NerveEngine::RefitPanoramaTube(empty, 0.1f, 10);
    EXPECT_TRUE(empty.m_panoSamples.empty());
}

TEST(NerveSectionSteps, LeftOfLine)
{
    // The line runs along +x. The side with smaller y counts as left and gives 1, and a point on
    // the line is counted with it.
    const Vec2 a(0, 0), b(10, 0);
    EXPECT_EQ(NerveEngine::IsLeftOfLine(a, b, Vec2(5, 3)), 0);
    EXPECT_EQ(NerveEngine::IsLeftOfLine(a, b, Vec2(5, -3)), 1);
    EXPECT_EQ(NerveEngine::IsLeftOfLine(a, b, Vec2(5, 0)), 1); // on the line
}

TEST(NerveSectionSteps, PressPicksPointsWithinTwoPixels)
{
    // The press at (12, 12) is 2 px off the first point on both axes, about 2.8 px in a straight
    // line, and still picks it. The later press at x = 7.9 is only 2.1 px off and misses, so the
    // tolerance holds per axis and is no radius.
    std::vector<NerveCanal> canals = {Canal({Vec3(1, 1, 0), Vec3(3, 1, 0)}), Canal({Vec3(1.1f, 1, 0)})};
    // Points at (10, 10), (30, 10) and (11, 10) on screen.
    NerveEngine::PickPoints(canals, Volume, NerveEngine::kSectionPointTolerance, Flat, 12, 12);
    EXPECT_EQ(canals[0].m_controlPoints[0].m_bPicked, 1);
    EXPECT_EQ(canals[0].m_controlPoints[1].m_bPicked, 0);
    EXPECT_EQ(canals[1].m_controlPoints[0].m_bPicked, 1); // both canals marked by one click
    EXPECT_EQ(canals[0].m_bSelected, 1);
    EXPECT_EQ(canals[1].m_bSelected, 1);

    // A miss also clears the marks that the previous press left.
    NerveEngine::PickPoints(canals, Volume, NerveEngine::kSectionPointTolerance, Flat, 7.9f, 10);
    EXPECT_EQ(canals[0].m_controlPoints[0].m_bPicked, 0);
    EXPECT_EQ(canals[1].m_controlPoints[0].m_bPicked, 0);

    // A press on empty space deselects every canal before picking.
    NerveEngine::PickCanal(canals, Volume, Flat, 200, 200);
    EXPECT_EQ(canals[0].m_bSelected, 0);
    EXPECT_EQ(canals[1].m_bSelected, 0);
}

TEST(NerveSectionSteps, DragNeedsAPickedPointOfASelectedCanal)
{
    std::vector<NerveCanal> canals = {Canal({Vec3(0, 0, 0), Vec3(1, 0, 0)}), Canal({Vec3(2, 0, 0), Vec3(3, 0, 0)})};
    // Start values that are no valid index, so a result that was never written can't pass for
    // canal 0.
    int canal = -1, point = -1;
    EXPECT_FALSE(NerveEngine::PickedPointOfSelected(canals, &canal, &point)); // never canal 0 by default
    canals[0].m_controlPoints[1].m_bPicked = 1; // picked, but its canal not selected
    EXPECT_FALSE(NerveEngine::PickedPointOfSelected(canals, &canal, &point));
    canals[1].m_bSelected = 1;
    canals[1].m_controlPoints[1].m_bPicked = 1;
    // Canal 0 still holds a picked point here and comes first, but it is passed over because it
    // isn't selected.
    ASSERT_TRUE(NerveEngine::PickedPointOfSelected(canals, &canal, &point));
    EXPECT_EQ(canal, 1);
    EXPECT_EQ(point, 1);
}

TEST(NerveSectionSteps, DeleteRemovesFirstSelectedWithItsHistory)
{
    std::vector<NerveCanal> canals = {Canal({Vec3(0, 0, 0)}), Canal({Vec3(1, 0, 0)}), Canal({Vec3(2, 0, 0)})};
    // Each entry begins with the canal's index and the point's index. Removing a canal shifts the
    // later canals down, so these indices have to be renumbered with it.
    std::vector<NerveHistoryEntry> history = {{0, 0, {}, {}}, {1, 0, {}, {}}, {1, 1, {}, {}}, {2, 0, {}, {}}, {2, 1, {}, {}}};
    int cursor = 4; // the last entry undone
    // The history and the cursor are reached through h, and the call's changes show up in the two
    // locals checked below.
    const NerveEngine::History h{history, cursor};
    // nothing selected: nothing goes
    EXPECT_FALSE(NerveEngine::DeleteCanal(canals, h, NerveEngine::FirstSelected(canals)));
    EXPECT_EQ(canals.size(), 3u);

    canals[1].m_bSelected = 1;
    canals[2].m_bSelected = 1;
    ASSERT_TRUE(NerveEngine::DeleteCanal(canals, h, NerveEngine::FirstSelected(canals)));
    // Four entries were done and two of them belonged to canal 1, so 4 - 2 = 2. The undone entry
    // at the end stays undone.
    EXPECT_EQ(cursor, 2); // both of canal 1's done entries went
    ASSERT_EQ(canals.size(), 2u);
    EXPECT_FLOAT_EQ(canals[1].m_controlPoints[0].m_vPos.x, 2.0f); // only the first selected went
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].nerve, 0);
    EXPECT_EQ(history[1].nerve, 1); // canal 2's entries now name canal 1
    EXPECT_EQ(history[1].point, 0);
    EXPECT_EQ(history[2].nerve, 1);
    EXPECT_EQ(history[2].point, 1);
}

TEST(NerveSectionSteps, RingLiesInTheSectionPlane)
{
    // The corners lie in the plane y = 0 while the centre is at y = 0.5. The ring must take its
    // direction from the corners and its position from the centre.
    const Vec3 corners[4] = {Vec3(1, 0, 1), Vec3(-1, 0, 1), Vec3(-1, 0, -1), Vec3(1, 0, -1)};
    const Vec3 centre(0.2f, 0.5f, 0.1f);
    const std::vector<Vec3> ring = NerveEngine::SectionRing(corners, centre, 0.15f);
    ASSERT_EQ(ring.size(), 361u);
    for (const Vec3& p : ring) {
        EXPECT_NEAR(p.y, 0.5f, 1e-5);
        EXPECT_NEAR(gfx::Vec3Length(p - centre), 0.15f, 1e-5);
    }
}
