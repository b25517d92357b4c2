#include <gtest/gtest.h>

#include <cmath>

#include "Views/Common/ViewCamera.h"
#include "Views/Volume/PanoramaVolumeSteps.h"
#include "solvaneApp.h"

using gfx::Matrix;
using gfx::Vec2;
using gfx::Vec3;

namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

MeshVertex V(float x, float y, float z)
{
    return MeshVertex{x, y, z, 0, 0, 1};
}

// A mesh of whole triangles with its vertices at the given points.
std::vector<MeshVertex> PointMesh(const std::vector<Vec3>& pts)
{
    std::vector<MeshVertex> m;
    for (const Vec3& p : pts)
        m.push_back(V(p.x, p.y, p.z));
    while (m.size() % 3)
        m.push_back(m.back());
    return m;
}

struct Implant
{
    std::vector<FixtureObject> f{1};
    std::vector<AbutmentObject> a{1};
    std::vector<CrownObject> c{1};
};

} // namespace

TEST(PanoramaVolumeSteps, UpperJawPlacementTurnsAboutYAndCopiesTheMesh)
{
    FixtureObject f;
    f.m_bUpperJaw = 1;
    f.m_vecModelMesh = {V(0, 0, 0), V(1, 0, 0), V(0, 1, 2), V(5, 5, 5)}; // a trailing partial triangle
    f.m_info.m_strLength = "10.0";
    ASSERT_TRUE(PanoVolume::PlaceFixture(f, Vec3(1, 2, 3), Vec3(4, 5, 6), 7));
    ExpectVec(f.m_vAxisX, Vec3(-1, 0, 0));
    ExpectVec(f.m_vAxisY, Vec3(0, 1, 0));
    ExpectVec(f.m_vAxisZ, Vec3(0, 0, -1));
    ExpectVec(gfx::Vec3TransformNormal(Vec3(1, 0, 0), f.m_matRotation), Vec3(-1, 0, 0));
    ASSERT_EQ(f.m_vecMesh.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(f.m_vecMesh[k].x, f.m_vecModelMesh[k].x);
    ExpectVec(f.m_vPosition, Vec3(1, 2, 3));
    ExpectVec(f.m_vPlacePoint, Vec3(4, 5, 6));
    ExpectVec(f.m_vBoundsMax, Vec3(1, 1, 2));
    EXPECT_EQ(f.m_nListIndex, 7);
    EXPECT_EQ(f.m_bPlaced, 1);
    EXPECT_EQ(f.m_bLockCrown, 1);
    EXPECT_EQ(f.m_info.m_strPlacedLength, QStringLiteral("10.0"));
    // Line 2 (model space, built before the turn) runs from the centre - 5 Z to + 4.9 Z.
    ExpectVec(f.m_manip.m_vLine[2][0], Vec3(0, 0, -5));
    ExpectVec(f.m_manip.m_vLine[2][99], Vec3(0, 0, 4.9f));

    // Placed once: a second placement changes nothing, not even the list index.
    EXPECT_FALSE(PanoVolume::PlaceFixture(f, Vec3(), Vec3(), 9));
    EXPECT_EQ(f.m_nListIndex, 7);
    FixtureObject lower;
    lower.m_vecModelMesh = f.m_vecModelMesh;
    ASSERT_TRUE(PanoVolume::PlaceFixture(lower, Vec3(), Vec3(), 0));
    ExpectVec(lower.m_vAxisZ, Vec3(0, 0, 1));
    EXPECT_EQ(lower.m_matRotation, gfx::MatrixIdentity());
}

TEST(PanoramaVolumeSteps, WheelTurnsTheHighlightedFixtureAndItsLockedCrown)
{
    struct Case { int delta; bool ctrl; float degrees; } cases[] = {
        {120, false, 5}, {-120, false, -5}, {480, false, 5}, {120, true, 1}, {-1, true, -1},
        {0, false, 0}, {0, true, 0}, // a horizontal wheel turns nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanoVolume::WheelAngle(c.delta, c.ctrl), c.degrees) << c.delta << c.ctrl;
        Implant imp;
        imp.f[0].m_bHighlighted = 1;
        imp.f[0].m_bLockCrown = 1;
        ASSERT_TRUE(PanoVolume::RotateFixture(imp.f, imp.a, imp.c, 0, PanoVolume::WheelAngle(c.delta, c.ctrl)));
        const float r = c.degrees * 0.017453292f;
        ExpectVec(imp.f[0].m_vAxisX, Vec3(std::cos(r), std::sin(r), 0));
        ExpectVec(imp.c[0].m_vAxisX, imp.f[0].m_vAxisX);
        ExpectVec(imp.f[0].m_vAxisZ, Vec3(0, 0, 1));
    }
    Implant idle;
    EXPECT_FALSE(PanoVolume::RotateFixture(idle.f, idle.a, idle.c, 0, 5)); // not highlighted
    Implant partial;
    partial.f[0].m_bHighlighted = 1;
    partial.c.clear();
    EXPECT_FALSE(PanoVolume::RotateFixture(partial.f, partial.a, partial.c, 0, 5)); // not in all three lists
    EXPECT_EQ(partial.f[0].m_matRotation, gfx::MatrixIdentity());
}

TEST(PanoramaVolumeSteps, RingDragFromSample350To10)
{
    EXPECT_EQ(PanoVolume::RingDragAngle(0, 350, 10), 340.0f);
    EXPECT_EQ(PanoVolume::RingDragAngle(2, 350, 10), 340.0f);
    EXPECT_EQ(PanoVolume::RingDragAngle(1, 350, 10), -340.0f);
    // 340 degrees about X is the same turn as -20.
    Matrix a = gfx::MatrixIdentity(), b = gfx::MatrixIdentity();
    Vec3 axA[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, axB[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    PanoVolume::TurnAboutOwnAxis(a, axA, 0, 340);
    PanoVolume::TurnAboutOwnAxis(b, axB, 0, -20);
    ExpectVec(axA[1], axB[1], 1e-4f);
    ExpectVec(axA[0], Vec3(1, 0, 0));
}

TEST(PanoramaVolumeSteps, ArrowKeyTable)
{
    const Vec3 X(2, 0, 0), Y(0, 3, 0), Z(0, 0, 4); // normalised before the step
    struct Case { PanoVolume::ArrowKey key; bool shift, ctrl; Vec3 move; } cases[] = {
        {PanoVolume::ArrowKey::Left, false, false, {-0.2f, 0, 0}},
        {PanoVolume::ArrowKey::Right, false, false, {0.2f, 0, 0}},
        {PanoVolume::ArrowKey::Left, true, false, {-0.2f, 0, 0}},
        {PanoVolume::ArrowKey::Up, false, false, {0, 0, 0.2f}},
        {PanoVolume::ArrowKey::Down, false, false, {0, 0, -0.2f}},
        {PanoVolume::ArrowKey::Up, true, false, {0, -0.2f, 0}},
        {PanoVolume::ArrowKey::Down, true, false, {0, 0.2f, 0}},
        {PanoVolume::ArrowKey::Up, false, true, {0, 0, 0.05f}},
        {PanoVolume::ArrowKey::Right, true, true, {0.05f, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectVec(PanoVolume::ArrowKeyMove(c.key, c.shift, c.ctrl, X, Y, Z), c.move);
}

TEST(PanoramaVolumeSteps, ProximityStepNeverZero)
{
    EXPECT_EQ(PanoVolume::ProximityStep(0), 1);
    EXPECT_EQ(PanoVolume::ProximityStep(3), 1);
    EXPECT_EQ(PanoVolume::ProximityStep(49), 1);
    EXPECT_EQ(PanoVolume::ProximityStep(100), 2);
}

TEST(PanoramaVolumeSteps, NerveProximityThresholds)
{
    // A three-vertex fixture (step n div 50 would be 0) at the origin; a canal
    // of radius 0.1 with one sample at distance r + gap along x.
    struct Case { float gap; float stored; bool warns; } cases[] = {
        {0.15f, 0.15f, true}, {0.25f, 0.25f, false}, {1.5f, 1000.0f, false},
    };
    for (const Case& c : cases) {
        FixtureObject f;
        f.m_vecMesh = PointMesh({Vec3(0, 0, 0)});
        NerveCanal canal;
        canal.m_fRadius = 0.1f;
        canal.m_samples = {Vec3(0.1f + c.gap, 0, 0)};
        const PanoVolume::NerveProximity p = PanoVolume::FixtureNerveDistance(f, {canal});
        EXPECT_NEAR(p.distance, c.stored, 1e-5f) << c.gap;
        EXPECT_EQ(p.distance < PanoVolume::kNerveWarningDistance, c.warns) << c.gap;
    }
    FixtureObject unplaced;
    NerveCanal canal;
    canal.m_samples = {Vec3()};
    EXPECT_EQ(PanoVolume::FixtureNerveDistance(unplaced, {canal}).distance, 1000.0f);
}

TEST(PanoramaVolumeSteps, NerveClearanceIsTheTrueGapBetweenSurfaceAndTube)
{
    // A 4 mm wide fixture of 24 sides standing upright, its flat apex at the
    // origin a fan from one rim vertex, so the nearest surface point under a
    // canal is inside a triangle, not on a vertex. Canal radius 1.2 mm.
    FixtureObject f;
    const float r = 0.2f, h = 1.2f;
    const auto rim = [&](int i, float z) {
        const float a = float(i) * 6.2831853f / 24.0f;
        return V(r * std::cos(a), r * std::sin(a), z);
    };
    for (int i = 0; i < 24; ++i)
        for (const MeshVertex& v : {rim(i, 0), rim(i + 1, 0), rim(i + 1, h), rim(i, 0), rim(i + 1, h), rim(i, h)})
            f.m_vecMesh.push_back(v);
    for (int i = 1; i < 23; ++i)
        for (const MeshVertex& v : {rim(0, 0), rim(i + 1, 0), rim(i, 0)})
            f.m_vecMesh.push_back(v);
    const auto canalAlong = [](const Vec3& from, const Vec3& to) {
        NerveCanal c;
        c.m_fRadius = 0.12f;
        for (int i = 0; i <= 80; ++i)
            c.m_samples.push_back(from + (to - from) * (float(i) / 80.0f));
        return c;
    };
    struct Case { const char* name; Vec3 from, to; float gap; } cases[] = {
        // 1.19 mm under the apex centre, the canal across the jaw.
        {"under the apex", Vec3(-1, 0.03f, -0.239f), Vec3(1, 0.03f, -0.239f), 0.119f},
        // Beside the fixture at mid height, passing its rim vertex at angle 0.
        {"beside", Vec3(0.5f, -1, 0.6f), Vec3(0.5f, 1, 0.6f), 0.5f - 0.2f - 0.12f},
        // Apex 0.5 mm into the canal.
        {"touching", Vec3(-1, 0, -0.07f), Vec3(1, 0, -0.07f), -0.05f},
    };
    for (const Case& c : cases) {
        const PanoVolume::NerveProximity p = PanoVolume::FixtureNerveDistance(f, {canalAlong(c.from, c.to)});
        EXPECT_NEAR(p.distance, c.gap, 0.002f) << c.name;
    }
    // Moved and turned by its world matrix: the apex 1.19 mm over a canal below it.
    f.m_vPosition = Vec3(1, 2, 3);
    f.m_matRotation = gfx::MatrixRotationAxis(Vec3(0, 0, 1), 0.7f);
    const auto p = PanoVolume::FixtureNerveDistance(f, {canalAlong(Vec3(0, 2, 2.761f), Vec3(2, 2, 2.761f))});
    EXPECT_NEAR(p.distance, 0.119f, 0.002f);
    EXPECT_NEAR(p.nearest.z, 2.761f, 1e-4f) << "the nearest point lies on the canal's axis";
}

TEST(PanoramaVolumeSteps, FixturePairsFarApartAreNotCompared)
{
    FixtureObject a, b;
    a.m_vecMesh = PointMesh({Vec3(0, 0, 0)});
    b.m_vecMesh = PointMesh({Vec3(-1.15f, 0, 0)}); // its vertex 0.05 from a's
    b.m_vPosition = Vec3(1.2f, 0, 0);
    EXPECT_EQ(PanoVolume::FixturePairDistance(a, b, gfx::MatrixIdentity()), 1000.0f);
    b.m_vPosition = Vec3(1.0f, 0, 0);
    b.m_vecMesh = PointMesh({Vec3(-0.95f, 0, 0)});
    EXPECT_NEAR(PanoVolume::FixturePairDistance(a, b, gfx::MatrixIdentity()), 0.05f, 1e-5f);
}

TEST(PanoramaVolumeSteps, MeasurementTexts)
{
    EXPECT_EQ(PanoVolume::Distance3DText(Vec3(), Vec3(1.5f, 0, 0)), QStringLiteral("Dis : 15.00 mm"));
    EXPECT_EQ(PanoVolume::Distance3DText(Vec3(), Vec3(0, 0.05f, 0)), QStringLiteral("Dis :  0.50 mm"));
    QString in, ex;
    ASSERT_TRUE(PanoVolume::Angle3DTexts({Vec3(1, 0, 0), Vec3(), Vec3(0, 1, 0)}, &in, &ex));
    EXPECT_EQ(in, QStringLiteral("Internal : 90.00 deg"));
    EXPECT_EQ(ex, QStringLiteral("External : 270.00 deg"));
    EXPECT_FALSE(PanoVolume::Angle3DTexts({Vec3(1, 0, 0), Vec3()}, &in, &ex));
    EXPECT_FALSE(PanoVolume::Angle3DTexts({Vec3(1, 0, 0), Vec3(), Vec3(0, 0.05f, 0)}, &in, &ex));
}

TEST(PanoramaVolumeSteps, SectionPlaneAndOffset)
{
    Vec3 c[4];
    PanoVolume::SectionPlaneCorners(Vec3(-2, 0, 0), Vec3(2, 0, 0), 0.5f, 8, c);
    // Across the arch along +x; the plane stands along y, 6 wide, the depth high.
    ExpectVec(c[0], Vec3(0.5f, -3, 4));
    ExpectVec(c[1], Vec3(0.5f, 3, 4));
    ExpectVec(c[2], Vec3(0.5f, 3, -4));
    ExpectVec(c[3], Vec3(0.5f, -3, -4));
    float o = 0;
    for (int i = 0; i < 100; ++i)
        o = PanoVolume::StepSectionOffset(o, 120, 4);
    EXPECT_EQ(o, 2.0f);
    for (int i = 0; i < 100; ++i)
        o = PanoVolume::StepSectionOffset(o, -120, 4);
    EXPECT_EQ(o, -2.0f);
}

TEST(PanoramaVolumeSteps, EdgeTestAndTriangle)
{
    // (C - S) x (E - S) >= 0; a point on the edge counts; NaN counts as inside.
    EXPECT_TRUE(PanoVolume::IsPointInsideEdge(Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(5, 0, 0)));
    EXPECT_TRUE(PanoVolume::IsPointInsideEdge(Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(5, -1, 0)));
    EXPECT_FALSE(PanoVolume::IsPointInsideEdge(Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(5, 1, 0)));
    EXPECT_TRUE(PanoVolume::IsPointInsideEdge(Vec3(0, 0, 0), Vec3(NAN, 0, 0), Vec3(5, 1, 0)));
    const Vec2 A(0, 0), B(0, 10), C(10, 0);
    EXPECT_TRUE(PanoVolume::TriangleContains(A, B, C, Vec2(2, 2)));
    EXPECT_FALSE(PanoVolume::TriangleContains(A, C, B, Vec2(2, 2))); // the other sense never holds it
    EXPECT_FALSE(PanoVolume::TriangleContains(A, B, C, Vec2(20, 2)));
}

TEST(PanoramaVolumeSteps, RingSampleNearestToTheCursor)
{
    // Ring 2 about Z: sample k at (1.2 sin k, 1.2 cos k, 0); an identity
    // camera with a 2 x 2 orthographic view over a 101 x 101 window.
    std::array<Vec3, ManipulatorGeometry::kRingPoints> ring;
    for (int k = 0; k < ManipulatorGeometry::kRingPoints; ++k)
        ring[size_t(k)] = Vec3(1.2f * std::sin(k * 0.017453292f), 1.2f * std::cos(k * 0.017453292f), 0);
    PanoVolume::ScreenMap map;
    map.M = gfx::MatrixIdentity();
    map.V = gfx::MatrixIdentity();
    map.P = gfx::MatrixOrthoLH(4, 4, -10, 10);
    map.W = map.H = 100;
    const Vec2 at90 = map(ring[90]);
    EXPECT_NEAR(at90.x, 80, 1e-3);
    EXPECT_NEAR(at90.y, 50, 1e-3);
    EXPECT_EQ(PanoVolume::NearestRingSample(ring, map, at90), 90);
    EXPECT_EQ(PanoVolume::NearestRingSample(ring, map, map(ring[0])), 0); // 360 repeats 0 and never wins
    EXPECT_EQ(map(Vec3(2, -2, 0)).x, 100.0f); // (1, -1) in device coordinates is pixel (100, 100)
}

TEST(PanoramaVolumeSteps, ClickSelectionMeasuresInTheScene)
{
    // Two fixtures on one ray along +z; their boxes both meet it.
    auto part = [](const Vec3& at) {
        return PanoVolume::SelectCandidate{gfx::MatrixTranslation(at.x, at.y, at.z), Vec3(-0.5f, -0.5f, -0.5f),
                                           Vec3(0.5f, 0.5f, 0.5f), true};
    };
    const std::vector<PanoVolume::SelectCandidate> parts{part(Vec3(0, 0, 5)), part(Vec3(0, 0, 2))};
    EXPECT_EQ(PanoVolume::PickNearestAlongRay(parts, Vec3(0, 0, -10), Vec3(0, 0, 1)), 1);
    EXPECT_EQ(PanoVolume::PickNearestAlongRay(parts, Vec3(0, 0, 20), Vec3(0, 0, -1)), 0);
    // Equal distances: the later index; a missed box: none.
    const std::vector<PanoVolume::SelectCandidate> twins{part(Vec3(0, 0, 2)), part(Vec3(0, 0, 2))};
    EXPECT_EQ(PanoVolume::PickNearestAlongRay(twins, Vec3(0, 0, -10), Vec3(0, 0, 1)), 1);
    EXPECT_EQ(PanoVolume::PickNearestAlongRay(parts, Vec3(5, 0, -10), Vec3(0, 0, 1)), -1);
}

TEST(PanoramaVolumeSteps, SculptMaskCutsWhatProjectsInsideTheOutline)
{
    // A 10 x 10 x 4 phantom seen straight down: x and y map to the unit square.
    const int dims[3] = {10, 10, 4};
    const Vec3 extent(10, 10, 4);
    auto project = [](const Vec3& p) { return Vec2((p.x + 5) / 10, (p.y + 5) / 10); };
    // A closed square over voxels 2..4 in x and y.
    const std::vector<Vec2> outline{{0.2f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.5f}, {0.2f, 0.5f}, {0.2f, 0.2f}};
    const std::vector<unsigned char> keep = PanoVolume::SculptMask(outline, dims, extent, project);
    ASSERT_EQ(keep.size(), 400u);
    int cut = 0;
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                EXPECT_EQ(keep[size_t((z * 10 + y) * 10 + x)], inside ? 0 : 1) << x << "," << y;
                cut += inside;
            }
    EXPECT_EQ(cut, 36);
    // A self-crossing outline: the even-odd rule keeps the doubly covered part.
    EXPECT_FALSE(PanoVolume::InsideOutline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}},
                                           Vec2(0.5f, 0.5f)));
}
