// Where and how a fixture placed in the MPR work space stands, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DB/Framework/ImplantObject.h"
#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/MPR/MprSliceCamera.h"
#include "Views/Render/Volume.h"

using gfx::Vec3;

namespace {

constexpr float kDeg = 0.017453292f;

// The MPR renderer's plane set and camera for a box of 8 x 6 x 10 cm.
struct Scene
{
    solvane::Volume renderer;
    ViewCamera camera;
    Scene()
    {
        renderer.m_pMprPlaneSet = std::make_unique<MprPlaneSet>();
        const Vec3 extent(8, 6, 10);
        renderer.m_pMprPlaneSet->SetExtent(&extent);
        camera.Reset(nullptr, 15);
        camera.UpdateMatrices(1);
        renderer.m_pCamera = &camera;
    }
    MprPlaneSet& planes() { return *renderer.GetMprPlaneSet(); }
    // What a drag in the view of plane does to the other two planes.
    void turn(int plane, float degrees)
    {
        const MprSliceConstants& c =
            plane == 1 ? MprAxialConstants() : plane == 2 ? MprCoronalConstants() : MprSagittalConstants();
        MprSliceCamera cam(c);
        cam.m_rcClient = QRect(0, 0, 300, 300);
        cam.UpdateView(planes(), camera);
        cam.UpdateProjection(renderer, nullptr, nullptr);
        const gfx::Matrix chain = cam.ViewMatrixChain();
        renderer.RotatePlane(plane, degrees * kDeg, &chain);
    }
    float distanceToPlane(int plane, const Vec3& p)
    {
        const Vec3* c = planes().m_outlineB[plane - 1];
        return gfx::Vec3Dot(MprImplantSteps::PlaneNormal(planes(), plane), p - c[0]);
    }
};

// A fixture as the placement's set-up leaves it: an upper-jaw one turned over about its y axis.
FixtureObject AfterSetUp(bool upper)
{
    FixtureObject f;
    if (upper) {
        const gfx::Matrix R = gfx::MatrixRotationAxis(f.m_vAxisY, 180.0f * kDeg);
        f.m_matRotation = R;
        f.m_vAxisX = gfx::Vec3TransformCoord(f.m_vAxisX, R);
        f.m_vAxisZ = gfx::Vec3TransformCoord(f.m_vAxisZ, R);
    }
    return f;
}

void ExpectMatrixNear(const gfx::Matrix& a, const gfx::Matrix& b, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
}

void ExpectVecNear(const Vec3& a, const Vec3& b, float tol, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

} // namespace

// The fixture goes to the exact point the three planes share, however they
// were slid and turned, not to the nearest pair of outline samples.
TEST(MprImplantSteps, PlanesCommonPointLiesOnAllThreePlanes)
{
    const struct Case
    {
        const char* name;
        Vec3 slide; // sagittal along x, coronal along y, axial along z
        int turned[3]; // planes turned in this order by the matching angles
        float degrees[3];
    } cases[] = {
        {"home", Vec3(0, 0, 0), {0, 0, 0}, {0, 0, 0}},
        {"slid", Vec3(1.3f, -0.7f, 2.1f), {0, 0, 0}, {0, 0, 0}},
        {"turned in the axial view", Vec3(0.4f, 0.9f, -1.2f), {1, 0, 0}, {33, 0, 0}},
        {"turned in all three views", Vec3(-1.1f, 0.3f, 0.8f), {1, 2, 3}, {25, -40, 70}},
        {"slid after turning", Vec3(0.5f, -0.5f, 0.25f), {3, 2, 0}, {-15, 60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        for (int k = 0; k < 3; ++k)
            if (c.turned[k])
                s.turn(c.turned[k], c.degrees[k]);
        const Vec3 offsets[3] = {Vec3(0, 0, c.slide.z), Vec3(0, c.slide.y, 0), Vec3(c.slide.x, 0, 0)};
        for (int plane = 1; plane <= 3; ++plane)
            s.planes().MovePlaneBy(plane, &offsets[plane - 1]);
        Vec3 p;
        ASSERT_TRUE(MprImplantSteps::PlanesCommonPoint(s.planes(), &p));
        for (int plane = 1; plane <= 3; ++plane)
            EXPECT_NEAR(s.distanceToPlane(plane, p), 0.0f, 1e-5f) << "plane " << plane;
        if (c.turned[0] == 0)
            ExpectVecNear(p, c.slide, 1e-5f, "unturned planes cross at their three offsets");
    }
    // Two planes lying on each other share no single point.
    Scene s;
    for (int k = 0; k < 5; ++k)
        s.planes().m_outlineB[1][k] = s.planes().m_outlineB[0][k];
    Vec3 p;
    EXPECT_FALSE(MprImplantSteps::PlanesCommonPoint(s.planes(), &p));
}

// The dialog's placement turns first about the sagittal normal by the
// sagittal view's angle; the double click's turns about the fixture's own x
// axis by that angle, negated for a lower-jaw fixture, whose x axis was not
// turned over. Both are one and the same turn, for either jaw and sense.
TEST(MprImplantSteps, FirstTurnAboutTheSagittalNormalIsTheTurnAboutTheFixturesXAxis)
{
    Scene s;
    const Vec3 sagittalNormal = MprImplantSteps::PlaneNormal(s.planes(), 3);
    for (bool upper : {false, true})
        for (float degrees : {25.0f, -40.0f, 170.0f}) {
            SCOPED_TRACE(std::string(upper ? "upper" : "lower") + " " + std::to_string(degrees));
            FixtureObject aligned = AfterSetUp(upper);
            MprImplantSteps::TurnToPlanes(aligned, degrees, 0, 0, upper);
            const FixtureObject before = AfterSetUp(upper);
            const gfx::Matrix R = gfx::MatrixRotationAxis(sagittalNormal, degrees * kDeg);
            ExpectMatrixNear(aligned.m_matRotation, before.m_matRotation * R, "rotation");
            ExpectVecNear(aligned.m_vAxisY, gfx::Vec3TransformNormal(before.m_vAxisY, R), 1e-5f, "y axis");
            ExpectVecNear(aligned.m_vAxisZ, gfx::Vec3TransformNormal(before.m_vAxisZ, R), 1e-5f, "z axis");
            ExpectVecNear(aligned.m_vAxisX, before.m_vAxisX, 1e-6f, "x axis, the turn's own");
        }
}

// After the three turns the fixture's axes are still the rows of its
// rotation: the axes its handles, rings and later turns are built on.
TEST(MprImplantSteps, TurnedAxesStayTheRowsOfTheRotation)
{
    const float angles[][3] = {{0, 0, 0}, {20, 0, 0}, {0, -35, 0}, {0, 0, 50}, {12, -48, 77}, {-90, 90, 180}};
    for (bool upper : {false, true})
        for (const auto& a : angles) {
            SCOPED_TRACE(std::string(upper ? "upper " : "lower ") + std::to_string(a[0]) + " " +
                         std::to_string(a[1]) + " " + std::to_string(a[2]));
            FixtureObject f = AfterSetUp(upper);
            MprImplantSteps::TurnToPlanes(f, a[0], a[1], a[2], upper);
            const gfx::Matrix& M = f.m_matRotation;
            ExpectVecNear(f.m_vAxisX, gfx::Vec3TransformNormal(Vec3(1, 0, 0), M), 1e-5f, "x");
            ExpectVecNear(f.m_vAxisY, gfx::Vec3TransformNormal(Vec3(0, 1, 0), M), 1e-5f, "y");
            ExpectVecNear(f.m_vAxisZ, gfx::Vec3TransformNormal(Vec3(0, 0, 1), M), 1e-5f, "z");
        }
    // With no turn of any plane the fixture keeps the pose of its set-up.
    FixtureObject f = AfterSetUp(true);
    MprImplantSteps::TurnToPlanes(f, 0, 0, 0, true);
    ExpectMatrixNear(f.m_matRotation, AfterSetUp(true).m_matRotation, "untouched");
}

// The dialog's fixture stands half its catalogue length off the crossing,
// into the jaw of its tooth.
TEST(MprImplantSteps, DialogPlacementIsHalfTheLengthAlongTheAxialNormal)
{
    Scene s;
    s.turn(2, 30); // the axial plane tilted in the coronal view
    const Vec3 n = MprImplantSteps::PlaneNormal(s.planes(), 1);
    Vec3 crossing;
    ASSERT_TRUE(MprImplantSteps::PlanesCommonPoint(s.planes(), &crossing));
    const struct
    {
        const char* length;
        bool upper;
        float along; // world units along the axial normal
    } cases[] = {{"10.00", false, 0.5f}, {"10.00", true, -0.5f}, {"8.5", false, 0.425f}, {"13", true, -0.65f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.length) + (c.upper ? " upper" : " lower"));
        FixtureInfo info;
        info.m_strLength = c.length;
        const Vec3 p = MprImplantSteps::DialogPlacement(crossing, n, info, c.upper);
        ExpectVecNear(p, crossing + n * c.along, 1e-5f, "placed");
        EXPECT_NEAR(s.distanceToPlane(1, p), c.along, 1e-5f);
        EXPECT_NEAR(s.distanceToPlane(2, p), 0.0f, 1e-5f);
        EXPECT_NEAR(s.distanceToPlane(3, p), 0.0f, 1e-5f);
    }
    // The normal the slice views use: downwards, so a lower-jaw fixture goes below the plane.
    Scene home;
    ExpectVecNear(MprImplantSteps::PlaneNormal(home.planes(), 1), Vec3(0, 0, -1), 1e-6f, "axial normal at home");
}

// The ring grab takes the ring point nearest the pointer (the 3-degree steps
// of the drag are read from a real drag in MprImplantGl).
TEST(MprImplantSteps, NearestRingIndex)
{
    // The lowest index wins a tie; each grab looks up its own index.
    const std::vector<gfx::Vec2> ring = {{0, 10}, {10, 0}, {0, -10}, {-10, 0}, {0, 10}};
    EXPECT_EQ(MprImplantSteps::NearestRingIndex(ring, {0, 12}), 0);
    EXPECT_EQ(MprImplantSteps::NearestRingIndex(ring, {5, 5}), 0);
    EXPECT_EQ(MprImplantSteps::NearestRingIndex(ring, {9, -1}), 1);
    EXPECT_EQ(MprImplantSteps::NearestRingIndex({}, {0, 0}), -1);
}
