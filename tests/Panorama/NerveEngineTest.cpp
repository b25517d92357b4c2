#include <gtest/gtest.h>

#include "Views/Panorama/NerveEngine.h"
#include "Views/Panorama/PanoramaCurve.h"
#include "solvaneApp.h"

#include <cmath>
#include <tuple>

using gfx::Vec3;

namespace {

// A straight curve along x from -3 to 3 (length 6) in 200 level points,
// slab 1 thick; offset curve 1 lies on the -y side (the normal of +x is (0,-1,0)).
PanoramaCurveState StraightCurve()
{
    PanoramaCurveState c;
    for (int i = 0; i < 200; ++i) {
        CurveSample s;
        s.m_vWorld = Vec3(-3 + float(i) * 6.0f / 199.0f, 0, 0);
        c.m_vecSamples.push_back(s);
        c.m_vecLevelPoints.push_back(s);
        CurveSample a = s, b = s;
        a.m_vWorld.y = -0.5f;
        b.m_vWorld.y = 0.5f;
        c.m_vecOffsetCurve1.push_back(a);
        c.m_vecOffsetCurve2.push_back(b);
    }
    c.m_nColumns = 200;
    c.m_fLength = 6;
    return c;
}

} // namespace

TEST(NerveEngine, ProjectsAlongAndAcrossTheCurve)
{
    const PanoramaCurveState c = StraightCurve();
    // The panorama x of a point is its place along the curve, between columns too.
    struct Case { Vec3 p; Vec3 expect; } cases[] = {
        {Vec3(-1.8f, 0, 0.7f), Vec3(-1.8f, 0, 0.7f)},
        {Vec3(-1.8f, 0.2f, 0), Vec3(-1.8f, -0.2f, 0)}, // nearer offset curve 2
        {Vec3(-1.8f, -0.2f, 0), Vec3(-1.8f, 0.2f, 0)},
        {Vec3(1.234f, 0.1f, 0), Vec3(1.234f, -0.1f, 0)},
        {Vec3(-3, 0, 0), Vec3(-3, 0, 0)},
        {Vec3(3, 0, 0), Vec3(3, 0, 0)},
    };
    for (const auto& k : cases) {
        Vec3 q;
        ASSERT_TRUE(NerveEngine::ProjectToPanorama(c, k.p, &q));
        EXPECT_NEAR(q.x, k.expect.x, 1e-4);
        EXPECT_NEAR(q.y, k.expect.y, 1e-4);
        EXPECT_NEAR(q.z, k.expect.z, 1e-6);
    }
}

// With the panorama on a layer off the slab's middle, a point on that layer
// lands in the layer's image plane, (1 - level) W - W/2 across; how far it
// lies from the layer does not decide its place.
TEST(NerveEngine, AcrossIsMeasuredFromTheSlabsMiddleWhateverTheLayer)
{
    PanoramaCurveState c = StraightCurve();
    c.m_fLevel = 0.61f;
    for (CurveSample& s : c.m_vecLevelPoints)
        s.m_vWorld.y = -0.5f + 0.61f;
    struct Case { float y, across; } cases[] = {
        {0.11f, -0.11f}, // on the layer: its image plane
        {0.0f, 0.0f},    // the slab's middle
        {-0.5f, 0.5f},   // offset curve 1
        {0.5f, -0.5f},   // offset curve 2
        {0.05f, -0.05f}, // between the middle and the layer
    };
    for (const Case& k : cases) {
        Vec3 q;
        ASSERT_TRUE(NerveEngine::ProjectToPanorama(c, Vec3(0.4f, k.y, 0.2f), &q));
        EXPECT_NEAR(q.x, 0.4f, 1e-4) << k.y;
        EXPECT_NEAR(q.y, k.across, 1e-5) << k.y;
        EXPECT_NEAR(q.z, 0.2f, 1e-6);
    }
}

TEST(NerveEngine, CurvesWithoutTwoLevelPointsGiveNoPanoramaCopy)
{
    PanoramaCurveState c = StraightCurve();
    c.m_vecLevelPoints.resize(1);
    Vec3 q;
    EXPECT_FALSE(NerveEngine::ProjectToPanorama(c, Vec3(0, 0, 0), &q));
    std::vector<NerveCanal> canals(1);
    canals[0].m_samples = {Vec3(0, 0, 0), Vec3(0.1f, 0, 0), Vec3(0.2f, 0, 0)};
    canals[0].m_controlPoints.resize(2);
    canals[0].m_panoSamples = {Vec3(9, 9, 9)};
    NerveEngine::ProjectSamples(c, canals);
    NerveEngine::ProjectControlPoints(c, canals);
    EXPECT_TRUE(canals[0].m_panoSamples.empty());
    EXPECT_TRUE(canals[0].m_panoControlPoints.empty());
    EXPECT_EQ(canals[0].m_nPanoTubeVertexCount, 0);
}

TEST(NerveEngine, TubeSizes)
{
    for (int n : {0, 1, 2, 3, 10}) {
        NerveCanal canal;
        canal.m_fRadius = 0.1f;
        for (int i = 0; i < n; ++i)
            canal.m_panoSamples.push_back(Vec3(-1 + 0.1f * i, 0.05f * i, 0.3f));
        NerveEngine::BuildPanoramaTube(canal);
        const int expected = n > 2 ? (n - 2) * 36 * 9 : 0;
        EXPECT_EQ(canal.m_nPanoTubeVertexCount, expected) << n;
        EXPECT_EQ(int(canal.m_panoTube.size()), expected) << n;
        // Every ring vertex lies one radius from its centre line point.
        for (size_t v = 0; v + 9 <= canal.m_panoTube.size(); v += 9) {
            const size_t seg = v / (36 * 9);
            const Vec3 a = canal.m_panoTube[v + 1].m_vPos;
            EXPECT_NEAR(gfx::Vec3Length(a - canal.m_panoSamples[seg]), 0.1f, 1e-4);
            EXPECT_EQ(canal.m_panoTube[v + 8].m_vPos, canal.m_panoSamples[seg]);
        }
    }
    // Samples in line with the origin still give a ring of the radius.
    NerveCanal canal;
    canal.m_panoSamples = {Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)};
    NerveEngine::BuildPanoramaTube(canal);
    ASSERT_EQ(canal.m_nPanoTubeVertexCount, 324);
    for (const TubeVertex& t : canal.m_panoTube)
        EXPECT_FALSE(std::isnan(t.m_vPos.y) || std::isnan(t.m_vNormal.x));
}

// ---- tracing, tubes, picks and the point history ----

namespace {

NerveCanal TwoPointCanal(Vec3 a, Vec3 b)
{
    NerveCanal c;
    c.m_controlPoints = {NervePoint{a, 0}, NervePoint{b, 0}};
    c.m_panoControlPoints = {NervePoint{a, 0}, NervePoint{b, 0}};
    NerveEngine::RebuildVolumeTube(c, NerveEngine::TubeNormals::Face);
    NerveEngine::RebuildPanoramaTube(c);
    return c;
}

} // namespace

TEST(NerveEngine, SampleAndVertexCountsFollowThePoints)
{
    struct Case
    {
        int points;
        size_t samples;
    } cases[] = {{1, 0}, {2, 80}, {3, 159}, {10, 712}};
    for (const Case& k : cases) {
        std::vector<NervePoint> pts;
        for (int i = 0; i < k.points; ++i)
            pts.push_back(NervePoint{Vec3(float(i), 0.3f * float(i % 2), 1), 0});
        std::vector<Vec3> s;
        NerveEngine::SampleCanal(pts, 80, s);
        EXPECT_EQ(s.size(), k.samples) << k.points << " points";
        std::vector<TubeVertex> t;
        NerveEngine::BuildTube(s, 0.1f, NerveEngine::TubeNormals::Face, t);
        EXPECT_EQ(t.size(), s.size() < 3 ? 0u : 324u * (s.size() - 2));
    }
    const NerveCanal c = TwoPointCanal(Vec3(-1, 0.5f, 0), Vec3(1, 0.5f, 0));
    EXPECT_EQ(c.m_samples.size(), 80u);
    EXPECT_EQ(c.m_tube.size(), 25272u);
    EXPECT_EQ(c.m_panoTube.size(), c.m_tube.size());
}

TEST(NerveEngine, TubeNormalsFaceOutwardOrPointToTheRingCentre)
{
    const std::vector<Vec3> s = {Vec3(0, 1, 0), Vec3(1, 1, 0), Vec3(2, 1, 0)};
    std::vector<TubeVertex> face, inward;
    NerveEngine::BuildTube(s, 0.1f, NerveEngine::TubeNormals::Face, face);
    NerveEngine::BuildTube(s, 0.1f, NerveEngine::TubeNormals::Inward, inward);
    ASSERT_EQ(face.size(), 324u);
    ASSERT_EQ(inward.size(), 324u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(gfx::Vec3Length(face[i].m_vNormal), 1, 1e-5);
        EXPECT_EQ(face[i].m_vNormal, face[0].m_vNormal) << "one face normal per step";
    }
    // The canal being drawn: after the first vertex each normal points at P0; P0 itself has none.
    EXPECT_EQ(inward[0].m_vNormal, face[0].m_vNormal);
    const Vec3 toCentre = gfx::Vec3Normalize(s[0] - inward[1].m_vPos);
    EXPECT_NEAR(gfx::Vec3Dot(inward[1].m_vNormal, toCentre), 1, 1e-5);
    EXPECT_EQ(inward[8].m_vNormal, Vec3(0, 0, 0));
}

TEST(NerveEngine, PixelsMapToTheirColumnAndBothSpaces)
{
    PanoramaCurveState c = StraightCurve();
    const float rect[4] = {0, 0, 200, 100};
    const Vec3 corners[4] = {Vec3(-3, 0, 2), Vec3(3, 0, 2), Vec3(3, 0, -2), Vec3(-3, 0, -2)};
    NerveEngine::PixelPoint q;
    ASSERT_TRUE(NerveEngine::MapPixel(c, 4, rect, corners, 0, 0, &q));
    EXPECT_EQ(q.column, 0);
    EXPECT_NEAR(q.volume.z, 2, 1e-6);
    EXPECT_NEAR(q.panorama.x, -3, 1e-5);
    EXPECT_NEAR(q.panorama.z, 2, 1e-5) << "the image's top is the volume's top in both spaces";
    ASSERT_TRUE(NerveEngine::MapPixel(c, 4, rect, corners, 100, 100, &q));
    // The middle of the image is the middle of the curve, in the volume too.
    EXPECT_EQ(q.column, 100);
    EXPECT_NEAR(q.volume.x, 0, 1e-5);
    EXPECT_NEAR(q.volume.z, -2, 1e-6);
    EXPECT_NEAR(q.panorama.z, -2, 1e-5);
    EXPECT_NEAR(q.panorama.x, 0, 1e-5);
    // The right edge names the last column, never one past it.
    ASSERT_TRUE(NerveEngine::MapPixel(c, 4, rect, corners, 200, 50, &q));
    EXPECT_EQ(q.column, 199);
    EXPECT_FALSE(NerveEngine::MapPixel(c, 4, rect, corners, 201, 50, &q));
    EXPECT_FALSE(NerveEngine::MapPixel(c, 4, rect, corners, 50, -1, &q));
}

TEST(NerveEngine, PicksPointsWithinSixPixelsAndCanalsUnderTheTube)
{
    std::vector<NerveCanal> canals = {TwoPointCanal(Vec3(0, 0, 0), Vec3(10, 0, 0)),
                                      TwoPointCanal(Vec3(0, 0, 5), Vec3(10, 0, 5))};
    // Pixels: x 10 per unit, y down 10 per unit of z.
    const NerveEngine::Projector project = [](const Vec3& w) { return gfx::Vec2(w.x * 10, -w.z * 10 + 100); };
    constexpr NerveEngine::Space Pano = NerveEngine::Space::Panorama;
    EXPECT_TRUE(NerveEngine::PickPoints(canals, Pano, NerveEngine::kPanoramaPointTolerance, project, 106, 100));
    EXPECT_EQ(canals[0].m_panoControlPoints[1].m_bPicked, 1);
    EXPECT_EQ(canals[1].m_panoControlPoints[1].m_bPicked, 0);
    EXPECT_FALSE(NerveEngine::PickPoints(canals, Pano, NerveEngine::kPanoramaPointTolerance, project, 107, 100));
    EXPECT_EQ(canals[0].m_panoControlPoints[1].m_bPicked, 0);
    EXPECT_TRUE(NerveEngine::PickPoints(canals, Pano, NerveEngine::kPanoramaPointTolerance, project, 100, 56));
    EXPECT_EQ(canals[1].m_panoControlPoints[1].m_bPicked, 1);
    EXPECT_EQ(canals[1].m_bSelected, 1);
    // Only the canal under the pixel stays selected.
    const int k = NerveEngine::PickCanal(canals, Pano, project, 50, 100);
    EXPECT_EQ(k == -1 || k == 0, true);
    EXPECT_EQ(canals[1].m_bSelected, 0);
    EXPECT_EQ(NerveEngine::PickCanal(canals, Pano, project, 50, 20), -1);
}

// A tube triangle that projects to a point (or a line) covers no pixel: with
// it taken, a press anywhere picked the first canal, and Delete over the
// second canal's point took the first away.
TEST(NerveEngine, ATriangleSeenAsAPointPicksNoCanal)
{
    std::vector<NerveCanal> canals = {TwoPointCanal(Vec3(0, 0, 0), Vec3(10, 0, 0)),
                                      TwoPointCanal(Vec3(0, 0, 5), Vec3(10, 0, 5))};
    const NerveEngine::Projector project = [](const Vec3& w) { return gfx::Vec2(w.x * 10, -w.z * 10 + 100); };
    constexpr NerveEngine::Space Pano = NerveEngine::Space::Panorama;
    const Vec3 end = canals[0].m_panoControlPoints[0].m_vPos;
    const Vec3 along = canals[0].m_panoControlPoints[1].m_vPos;
    for (const auto& [what, a, b, c] : {std::make_tuple("a point", end, end, end),
                                         std::make_tuple("a line", end, along, end)}) {
        SCOPED_TRACE(what);
        NerveCanal first = TwoPointCanal(Vec3(0, 0, 0), Vec3(10, 0, 0));
        first.m_panoTube.insert(first.m_panoTube.begin(), {TubeVertex{a, Vec3()}, TubeVertex{b, Vec3()},
                                                           TubeVertex{c, Vec3()}});
        canals[0] = first;
        // Under the second canal's tube only: the second, never the first.
        EXPECT_NE(NerveEngine::PickCanal(canals, Pano, project, 50, 50), 0);
        EXPECT_EQ(canals[0].m_bSelected, 0);
        EXPECT_EQ(NerveEngine::PickCanal(canals, Pano, project, 50, 20), -1);
    }
}

TEST(NerveEngine, DragUndoRedoSwapThePointAndKeepTheRadius)
{
    std::vector<NerveCanal> canals = {TwoPointCanal(Vec3(0, 0, 0), Vec3(1, 0, 0))};
    canals[0].m_fRadius = 0.15f;
    std::vector<NerveHistoryEntry> entries;
    int cursor = 0;
    NerveEngine::History h{entries, cursor};
    ASSERT_TRUE(NerveEngine::MovePoint(canals, h, 0, 1, Vec3(2, 0, 0), Vec3(2, 0, 1), true));
    ASSERT_TRUE(NerveEngine::MovePoint(canals, h, 0, 1, Vec3(3, 0, 0), Vec3(3, 0, 1), false));
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(cursor, 1);
    const float r = gfx::Vec3Length(canals[0].m_tube[1].m_vPos - canals[0].m_samples[0]);
    EXPECT_NEAR(r, 0.15f, 1e-4) << "a drag does not change the canal's thickness";

    ASSERT_TRUE(NerveEngine::Undo(canals, h));
    EXPECT_EQ(canals[0].m_controlPoints[1].m_vPos, Vec3(1, 0, 0));
    EXPECT_EQ(cursor, 0);
    EXPECT_FALSE(NerveEngine::Undo(canals, h));
    ASSERT_TRUE(NerveEngine::Redo(canals, h));
    EXPECT_EQ(canals[0].m_controlPoints[1].m_vPos, Vec3(3, 0, 0));
    EXPECT_EQ(canals[0].m_panoControlPoints[1].m_vPos, Vec3(3, 0, 1));
    EXPECT_FALSE(NerveEngine::Redo(canals, h));
    // A new drag after an undo drops the undone entry.
    NerveEngine::Undo(canals, h);
    NerveEngine::MovePoint(canals, h, 0, 0, Vec3(-1, 0, 0), Vec3(-1, 0, 0), true);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].point, 0);
}

TEST(NerveEngine, DeletionReindexesTheHistoryAndStaleEntriesAreSkipped)
{
    std::vector<NerveCanal> canals;
    for (int i = 0; i < 3; ++i)
        canals.push_back(TwoPointCanal(Vec3(0, float(i), 0), Vec3(1, float(i), 0)));
    std::vector<NerveHistoryEntry> entries;
    int cursor = 0;
    NerveEngine::History h{entries, cursor};
    NerveEngine::MovePoint(canals, h, 0, 0, Vec3(9, 0, 0), Vec3(9, 0, 0), true);
    NerveEngine::MovePoint(canals, h, 1, 0, Vec3(9, 1, 0), Vec3(9, 1, 0), true);
    NerveEngine::MovePoint(canals, h, 0, 1, Vec3(9, 0, 1), Vec3(9, 0, 1), true);
    NerveEngine::MovePoint(canals, h, 2, 1, Vec3(9, 2, 1), Vec3(9, 2, 1), true);
    NerveEngine::Undo(canals, h); // cursor 3
    ASSERT_TRUE(NerveEngine::DeleteCanal(canals, h, 0));
    ASSERT_EQ(canals.size(), 2u);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].nerve, 0); // former canal 1
    EXPECT_EQ(entries[1].nerve, 1); // former canal 2
    EXPECT_EQ(cursor, 1) << "two erased entries stood below the cursor";
    // Redo re-applies former canal 2's move to the same canal, now index 1.
    ASSERT_TRUE(NerveEngine::Redo(canals, h));
    EXPECT_EQ(canals[1].m_controlPoints[1].m_vPos, Vec3(9, 2, 1));

    // An entry naming a point that is gone is never applied.
    canals[0].m_controlPoints.resize(0);
    canals[0].m_panoControlPoints.resize(0);
    cursor = 1;
    EXPECT_FALSE(NerveEngine::Undo(canals, h));
    EXPECT_EQ(cursor, 0);
    // A cursor past the end is brought back, not used.
    cursor = 7;
    EXPECT_TRUE(NerveEngine::Undo(canals, h));
    NerveEngine::ClearHistory(h);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(cursor, 0);
}

// A long canal is sampled more coarsely, yet still runs its whole length with
// its tube at its radius; its samples grow with its points, not 79 times as
// fast (a canal of 2,000 points once took gigabytes).
TEST(NerveEngine, LongCanalsKeepTheirShapeWithTubesThatGrowWithTheirPoints)
{
    const struct
    {
        int points;
        size_t fewest, most;
    } cases[] = {{26, 1976, 1976}, {27, 27, 2000}, {300, 300, 2000}, {2000, 2000, 2000}};
    for (const auto& k : cases) {
        NerveCanal c;
        for (int i = 0; i < k.points; ++i)
            c.m_controlPoints.push_back(NervePoint{Vec3(0.1f * float(i), 2, 3), 0});
        c.m_fRadius = 0.1f;
        NerveEngine::RebuildVolumeTube(c, NerveEngine::TubeNormals::Face);
        const std::vector<Vec3>& s = c.m_samples;
        ASSERT_GE(s.size(), k.fewest) << k.points;
        ASSERT_LE(s.size(), k.most) << k.points;
        EXPECT_NEAR(s.front().x, 0.0f, 1e-5f) << k.points;
        EXPECT_NEAR(s.back().x, 0.1f * float(k.points - 1), 1e-3f) << k.points;
        for (size_t i = 1; i < s.size(); ++i) {
            ASSERT_GT(s[i].x, s[i - 1].x) << k.points << " sample " << i;
            ASSERT_NEAR(s[i].y, 2.0f, 1e-4f);
            ASSERT_NEAR(s[i].z, 3.0f, 1e-4f);
        }
        ASSERT_EQ(c.m_tube.size(), (s.size() - 2) * 324) << k.points;
        for (size_t i = 0; i < c.m_tube.size(); ++i) {
            if (i % 9 == 8)
                continue; // the ring's centre
            const Vec3& p = c.m_tube[i].m_vPos;
            ASSERT_NEAR(std::hypot(p.y - 2.0f, p.z - 3.0f), 0.1f, 1e-4f) << k.points << " vertex " << i;
        }
    }
}
