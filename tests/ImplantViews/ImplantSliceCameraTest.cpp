// The implant slice views' camera, mapping, slab and steps, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DB/Framework/ImplantObject.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Implant/ImplantSliceCamera.h"

using gfx::Matrix;
using gfx::Vec2;
using gfx::Vec3;

namespace {

// A fixture with the guide quads its placement builds (edge unit 2).
FixtureObject GuidedFixture(const Vec3& position = Vec3(0, 0, 0))
{
    FixtureObject f;
    const float s = 2.0f;
    f.m_vGuideQuad[0] = {Vec3(-2 * s, -s, 0), Vec3(2 * s, -s, 0), Vec3(2 * s, s, 0), Vec3(-2 * s, s, 0)};
    f.m_vGuideQuad[1] = {Vec3(-2 * s, 0, s), Vec3(2 * s, 0, s), Vec3(2 * s, 0, -s), Vec3(-2 * s, 0, -s)};
    f.m_vGuideQuad[2] = {Vec3(0, -2 * s, s), Vec3(0, 2 * s, s), Vec3(0, 2 * s, -s), Vec3(0, -2 * s, -s)};
    f.m_vGuideLine[0] = {Vec3(-0.6f * s, 0, 0), Vec3(0.6f * s, 0, 0)};
    f.m_vGuideLine[2] = {Vec3(0, -1.2f * s, 0), Vec3(0, 1.2f * s, 0)};
    f.m_vPosition = position;
    f.m_matRotation = gfx::MatrixIdentity();
    return f;
}

// The order matters: the corners go in first because Update places the camera by the current
// section, and the slice rectangle follows once the matrices for this view size are set. After
// changing a fixture, call this again before projecting.
void Aim(ImplantSliceCamera& cam, const FixtureObject& f, const Matrix& world, bool upperJaw, int w, int h)
{
    Vec3 c[4];
    cam.CornersOf(f, c);
    cam.SetCorners(c);
    cam.Update(world, 16.0f, upperJaw, w, h);
    cam.UpdateSliceRect();
}

using ConstantsFn = const ImplantSliceConstants& (*)();
// Held as function pointers so that the constants are fetched while a test runs, not during static
// initialisation, whose order across source files is not fixed.
const ConstantsFn kBoth[] = {ImplantAxialConstants, ImplantCoronalConstants};

void ExpectPixel(const QPointF& got, double x, double y, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x(), x, 1e-2);
    EXPECT_NEAR(got.y(), y, 1e-2);
}

// Corners follow the order of the guide quad. At 100 pixels per unit about the centre (400, 200),
// axial corner 0 at (-4, -2) lands on x = 400 + 4 * 100 = 800 and y = 200 + 2 * 100 = 400, so +x
// runs to the left and +y up. Coronal corner 0 at x = -4, z = 2 lands on (0, 0), so +x runs to the
// right and +z up.
struct CornerCase
{
    const char* name;
    const ImplantSliceConstants& (*constants)();
    bool upperJaw;
    QPointF corner[4]; // pixel of each section corner at 800 x 400, zoom 4
};

// Zoom 4 at 800 x 400 shows 8 x 4 units: the 8 x 4 section fills the view.
const CornerCase kCorners[] = {
    {"axial", ImplantAxialConstants, false, {{800, 400}, {0, 400}, {0, 0}, {800, 0}}},
    {"axial, upper jaw (no half turn)", ImplantAxialConstants, true, {{800, 400}, {0, 400}, {0, 0}, {800, 0}}},
    {"coronal", ImplantCoronalConstants, false, {{0, 0}, {800, 0}, {800, 400}, {0, 400}}},
    {"coronal, upper jaw: half turn", ImplantCoronalConstants, true, {{800, 400}, {0, 400}, {0, 0}, {800, 0}}},
};

TEST(ImplantSliceCamera, CornersLandOnTheViewEdgesAndMapBack)
{
    for (const CornerCase& c : kCorners) {
        SCOPED_TRACE(c.name);
        ImplantSliceCamera cam(c.constants());
        // The fixture stands away from the origin, so the centre check holds only if the camera
        // follows the section and not the volume's origin.
        const FixtureObject f = GuidedFixture(Vec3(1.5f, -2.0f, 0.7f));
        Aim(cam, f, gfx::MatrixIdentity(), c.upperJaw, 800, 400);
        ExpectPixel(cam.WorldToScreen(f.m_vPosition), 400, 200, "centre");
        for (int i = 0; i < 4; ++i) {
            ExpectPixel(cam.WorldToScreen(cam.m_vSliceCorners[i]), c.corner[i].x(), c.corner[i].y(), "corner");
            Vec3 back;
            ASSERT_TRUE(cam.ScreenToVolume(float(c.corner[i].x()), float(c.corner[i].y()), &back));
            EXPECT_LT(gfx::Vec3Length(back - cam.m_vSliceCorners[i]), 1e-4f) << "corner " << i;
        }
        EXPECT_EQ(cam.SliceRect(), QRect(0, 0, 800, 400));
    }
}

// Any pixel maps onto the section plane and projects back to itself, for
// turned fixtures and a turned volume too.
TEST(ImplantSliceCamera, ScreenToVolumeIsTheInverseOfTheProjection)
{
    // The second world turns the volume about two axes, so a mapping that left out the world
    // matrix or applied it in the wrong order would pass with the first entry and fail here.
    const Matrix worlds[] = {gfx::MatrixIdentity(), gfx::MatrixRotationX(0.4f) * gfx::MatrixRotationZ(-1.1f)};
    for (const auto constants : kBoth)
        for (const Matrix& world : worlds)
            for (bool upper : {false, true}) {
                ImplantSliceCamera cam(constants());
                FixtureObject f = GuidedFixture(Vec3(-0.3f, 2.2f, 1.0f));
                f.m_matRotation = gfx::MatrixRotationAxis(gfx::Vec3Normalize(Vec3(1, 2, 0.5f)), 0.7f);
                Aim(cam, f, world, upper, 640, 480);
                // Three corners fix the plane and the fourth lies in it. Normalising makes the dot
                // product below a distance in units, which gives the 1e-4 tolerance a meaning.
                const gfx::Plane plane = gfx::PlaneNormalize(
                    gfx::PlaneFromPoints(cam.m_vSliceCorners[0], cam.m_vSliceCorners[1], cam.m_vSliceCorners[2]));
                // The pixels cover the first and the last one of a 640 x 480 view, its centre, and
                // a fractional position, which must not be rounded on the way.
                for (QPointF px : {QPointF(0, 0), QPointF(123.5, 77), QPointF(639, 479), QPointF(320, 240)}) {
                    Vec3 w;
                    // The point comes back in the frame of the slice corners, before the world
                    // matrix. That is why it can be tested against their plane and handed to
                    // WorldToScreen unchanged.
                    ASSERT_TRUE(cam.ScreenToVolume(float(px.x()), float(px.y()), &w));
                    EXPECT_NEAR(gfx::PlaneDotCoord(plane, w), 0.0f, 1e-4f);
                    ExpectPixel(cam.WorldToScreen(w), px.x(), px.y(), "round trip");
                }
            }
}

// The slab is the 0.1 thick layer behind the section, seen from the camera.
TEST(ImplantSliceCamera, ClipPlanesKeepTheLayerBehindTheSection)
{
    for (const auto constants : kBoth) {
        ImplantSliceCamera cam(constants());
        FixtureObject f = GuidedFixture(Vec3(0.5f, 0.5f, -1.0f));
        f.m_matRotation = gfx::MatrixRotationY(0.3f);
        Aim(cam, f, gfx::MatrixRotationZ(0.2f), false, 400, 400);
        // The same slab is asked for in two forms: p0 and p1 act on points in the frame of the
        // slice corners, c0 and c1 on homogeneous clip coordinates after world, view and
        // projection.
        gfx::Plane p0, p1, c0, c1;
        ASSERT_TRUE(cam.SlabPlanes(&p0, &p1));
        ASSERT_TRUE(cam.ClipPlanes(&c0, &c1));
        // "Behind": along the view direction, taken back into the slice's frame.
        Matrix invWorld;
        ASSERT_TRUE(gfx::MatrixInverse(&invWorld, nullptr, cam.m_matWorld));
        // A direction must not pick up the translation of the matrix, hence the normal transform.
        // Normalising it lets the depths below count in units.
        const Vec3 away = gfx::Vec3Normalize(gfx::Vec3TransformNormal(cam.m_vDir, invWorld));
        const Vec3 centre = (cam.m_vSliceCorners[0] + cam.m_vSliceCorners[2]) * 0.5f;
        const Matrix wvp = cam.m_matWorld * cam.m_matView * cam.m_matProj;
        // Tests one point at a signed depth behind the section, against both forms of the slab.
        // The point is shifted by a tenth of the 8 unit edge, 0.8 units from the centre, so that a
        // slab tilted against the section would show up.
        const auto kept = [&](float depth) {
            const Vec3 p = centre + away * depth + (cam.m_vSliceCorners[1] - cam.m_vSliceCorners[0]) * 0.1f;
            const bool world = gfx::PlaneDotCoord(p0, p) >= 0 && gfx::PlaneDotCoord(p1, p) >= 0;
            // The full four-component result is kept without dividing by w, because clip-space
            // planes are evaluated on homogeneous coordinates.
            const gfx::Vec4 q = gfx::Vec3Transform(p, wvp);
            const auto dot = [&](const gfx::Plane& pl) { return pl.a * q.x + pl.b * q.y + pl.c * q.z + pl.d * q.w; };
            const bool clip = dot(c0) >= 0 && dot(c1) >= 0;
            EXPECT_EQ(world, clip) << "depth " << depth;
            return world;
        };
        // With a thickness of 0.1, depths 0.05 and 0.001 lie inside the layer, 0.15 lies beyond
        // its far plane and -0.05 lies on the viewer's side of the section.
        EXPECT_TRUE(kept(0.05f));
        EXPECT_TRUE(kept(0.001f));
        EXPECT_FALSE(kept(0.15f));
        EXPECT_FALSE(kept(-0.05f));
    }
}

TEST(ImplantSliceCamera, WithoutASectionThereIsNoCameraAndNoPoint)
{
    ImplantSliceCamera cam(ImplantAxialConstants());
    // Taken before the update, to show that an update without a section leaves the eye where it
    // was.
    const Vec3 eye = cam.m_vEye;
    cam.ClearCorners();
    cam.Update(gfx::MatrixIdentity(), 16.0f, false, 300, 200);
    EXPECT_FALSE(cam.HasSection());
    EXPECT_EQ(cam.m_vEye, eye);
    // A direction normalised from missing corners would put NaN into the matrices and from there
    // into each projected pixel, so the values must stay finite even with no section.
    for (float v : {cam.m_matView._11, cam.m_matView._22, cam.m_matProj._11})
        EXPECT_TRUE(std::isfinite(v));
    Vec3 w(7, 7, 7);
    EXPECT_FALSE(cam.ScreenToVolume(10, 10, &w));
    gfx::Plane a, b;
    EXPECT_FALSE(cam.ClipPlanes(&a, &b));
}

TEST(ImplantSliceCamera, ALockedCameraStaysWhileTheSectionMoves)
{
    ImplantSliceCamera cam(ImplantAxialConstants());
    FixtureObject f = GuidedFixture();
    Aim(cam, f, gfx::MatrixIdentity(), false, 400, 200);
    const Matrix view = cam.m_matView;
    // The lock is set only after a first Aim has given the camera a valid view. The second Aim
    // still takes over the new corners; just the view matrix is held, which is why it is compared
    // exactly.
    cam.m_bCameraLocked = 1;
    f.m_vPosition = Vec3(1, 0, 0);
    Aim(cam, f, gfx::MatrixIdentity(), false, 400, 200);
    EXPECT_EQ(cam.m_matView, view);
    // Corner 0 of the axial quad has x = -4; the fixture's move by +1 brings it to -3.
    EXPECT_NEAR(cam.m_vSliceCorners[0].x, -3.0f, 1e-6f);
}

TEST(ImplantSliceCamera, ProjectWithMatrixRefusesPointsAtOrBehindTheEye)
{
    ImplantSliceCamera cam(ImplantAxialConstants());
    // No section is needed here: this update only tells the camera the 200 x 100 view size that
    // the pixel results below depend on.
    cam.Update(gfx::MatrixIdentity(), 16, false, 200, 100);
    Matrix m = gfx::MatrixIdentity();
    m._44 = 0.0f; // w = 0 for the origin
    const double origin[3] = {0, 0, 0};
    float px[2] = {-1, -1};
    EXPECT_FALSE(cam.ProjectWithMatrix(origin, px, m));
    // A refused point leaves the output as the caller filled it.
    EXPECT_EQ(px[0], -1.0f);
    const double p[3] = {0.5, 0.5, 0};
    ASSERT_TRUE(cam.ProjectWithMatrix(p, px, gfx::MatrixIdentity()));
    // With an identity matrix the point (0.5, 0.5) is already in normalised coordinates: x = (0.5
    // + 1) / 2 * 200 = 150 and, as pixel rows count downwards, y = (1 - 0.5) / 2 * 100 = 25.
    EXPECT_EQ(px[0], 150.0f);
    EXPECT_EQ(px[1], 25.0f);
}

// ---------------------------------------------------------------- ring

TEST(ImplantSliceSteps, RingTablesAndTheAngleUnderTheCursor)
{
    // A table has one entry per degree, and entry 360 closes the ring on entry 0. The axial ring
    // has radius 1 and goes from +y towards +x, the coronal one has radius 1.2 and goes from +z
    // towards -x.
    const auto axial = ImplantSliceSteps::RingTable(ImplantAxialConstants());
    EXPECT_LT(gfx::Vec3Length(axial[0] - Vec3(0, 1, 0)), 1e-6f);
    EXPECT_LT(gfx::Vec3Length(axial[90] - Vec3(1, 0, 0)), 1e-6f);
    EXPECT_LT(gfx::Vec3Length(axial[360] - axial[0]), 1e-5f);
    const auto coronal = ImplantSliceSteps::RingTable(ImplantCoronalConstants());
    EXPECT_LT(gfx::Vec3Length(coronal[0] - Vec3(0, 0, 1.2f)), 1e-6f);
    EXPECT_LT(gfx::Vec3Length(coronal[90] - Vec3(-1.2f, 0, 0)), 1e-5f);

    std::vector<Vec2> ring(361, Vec2(5000, 5000));
    ring[10] = Vec2(100, 100);
    ring[20] = Vec2(100, 100); // a tie: the lower index wins
    // The angle is 360 minus the index of the nearest entry, so entry 10 gives 350. Entries 0 and
    // 360 coincide, and since the lower index wins a tie the result there is 360 and not 0.
    EXPECT_EQ(ImplantSliceSteps::RingAngle(ring, Vec2(101, 100)), 350.0f);
    ring[0] = ring[360] = Vec2(0, 0);
    EXPECT_EQ(ImplantSliceSteps::RingAngle(ring, Vec2(0, 1)), 360.0f);
    // Nothing within 10000 px: entry 0.
    EXPECT_EQ(ImplantSliceSteps::RingAngle(std::vector<Vec2>(361, Vec2(1e6f, 1e6f)), Vec2(0, 0)), 360.0f);
}

// A ring drag keeps the grabbed ring point under the cursor; round the ring
// and back leaves the fixture as it was, within the one-degree steps.
TEST(ImplantSliceSteps, RingDragFollowsTheCursorAroundAndBack)
{
    for (const auto constants : kBoth) {
        const ImplantSliceConstants& c = constants();
        ImplantSliceCamera cam(c);
        FixtureObject f = GuidedFixture();
        Aim(cam, f, gfx::MatrixIdentity(), false, 600, 600);
        const auto table = ImplantSliceSteps::RingTable(c);
        // Projects the ring with the fixture's current pose. It has to be called afresh after each
        // turn, because the ring turns with the fixture.
        const auto project = [&] {
            std::vector<Vec2> out;
            const Matrix m = f.GetWorldMatrix();
            for (const Vec3& p : table) {
                const QPointF s = cam.WorldToScreen(p, &m);
                out.emplace_back(float(s.x()), float(s.y()));
            }
            return out;
        };
        // Cursor positions on the ring as it lies before the drag.
        const std::vector<Vec2> start = project();
        // The press angle stays fixed for the whole drag. Entry 30 gives 330; with the cursor at
        // entry 75 the angle is 285, so the fixture turns by -45. At the next position, 120, the
        // turned ring again has entry 75 under the cursor, which gives another -45.
        const float pressAngle = ImplantSliceSteps::RingAngle(project(), start[30]);
        const auto moveTo = [&](int d) {
            const float now = ImplantSliceSteps::RingAngle(project(), start[size_t(d)]);
            ImplantSliceSteps::TurnFixture(f, c.turnAxis, now - pressAngle);
        };
        moveTo(75);
        // The point grabbed at entry 30 now lies under the cursor at entry 75.
        const Matrix m = f.GetWorldMatrix();
        const QPointF grabbed = cam.WorldToScreen(table[30], &m);
        // Ring entries are whole degrees apart, so the grabbed point can only be met to within a
        // few pixels.
        EXPECT_NEAR(grabbed.x(), start[75].x, 6.0);
        EXPECT_NEAR(grabbed.y(), start[75].y, 6.0);
        // Together with the first move the steps are 45, 45, 80, 80, 60, 30 and 20 degrees, which
        // adds up to one full turn.
        for (int d : {120, 200, 280, 340, 10, 30})
            moveTo(d);
        const Vec3 x = gfx::Vec3TransformNormal(Vec3(1, 0, 0), f.m_matRotation);
        const Vec3 z = gfx::Vec3TransformNormal(Vec3(0, 0, 1), f.m_matRotation);
        // 0.0174533 is one degree in radians, so each axis may be off by at most 1.5 degrees. Two
        // axes are enough, as they fix the third.
        EXPECT_GT(gfx::Vec3Dot(x, Vec3(1, 0, 0)), std::cos(1.5f * 0.0174533f));
        EXPECT_GT(gfx::Vec3Dot(z, Vec3(0, 0, 1)), std::cos(1.5f * 0.0174533f));
    }
}

// ---------------------------------------------------------------- picking

TEST(ImplantSliceSteps, PickTakesTheSelectedFirstElseTheFirstOrLastHitAndFlagsOnlyIt)
{
    struct Case
    {
        const char* name;
        int selected;
        // Read as a set of fixture indices: {3, 1} still picks 1 first, because the order that
        // counts is that of the fixture list.
        std::vector<int> hits;
        bool lastHitWins;
        int expected;
    };
    const Case cases[] = {
        {"selected hit among others", 2, {0, 2, 3}, false, 2},
        {"selected hit among others, last wins", 2, {0, 2, 3}, true, 2},
        {"selected missed: first hit in list order", 0, {1, 3}, false, 1},
        {"selected missed: last hit in list order", 0, {1, 3}, true, 3},
        {"none selected", -1, {3, 1}, false, 1},
        {"none selected, last wins", -1, {1, 2}, true, 2},
        {"nothing hit", 1, {}, false, -1},
        {"nothing hit, last wins", 1, {}, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FixtureObject> fixtures(4);
        // Each fixture starts out flagged, so the test also sees that a pick clears the flags of
        // the others, and that a miss clears them all.
        for (FixtureObject& f : fixtures)
            f.m_bSelected = f.m_bHighlighted = 1;
        const int picked = ImplantSliceSteps::PickFixture(fixtures, c.selected, [&](int i) {
            return std::find(c.hits.begin(), c.hits.end(), i) != c.hits.end();
        }, c.lastHitWins);
        EXPECT_EQ(picked, c.expected);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(fixtures[size_t(i)].m_bSelected, i == c.expected ? 1 : 0) << i;
            EXPECT_EQ(fixtures[size_t(i)].m_bHighlighted, i == c.expected ? 1 : 0) << i;
        }
    }
}

// ---------------------------------------------------------------- trace drag

TEST(ImplantSliceSteps, TraceDragPointsAndTheSectionSlide)
{
    // The points run along z in steps of 0.05: index i lies at -5 + 0.05 * i, so the last one,
    // 199, lies at 4.95. Indices outside 0 to 199 are clamped to the ends.
    EXPECT_EQ(ImplantSliceSteps::AxisPoint(0), Vec3(0, 0, -5.0f));
    EXPECT_NEAR(ImplantSliceSteps::AxisPoint(199).z, 4.95f, 1e-6f);
    EXPECT_NEAR(ImplantSliceSteps::AxisPoint(101).z - ImplantSliceSteps::AxisPoint(100).z, 0.05f, 1e-6f);
    EXPECT_EQ(ImplantSliceSteps::AxisPoint(-3), ImplantSliceSteps::AxisPoint(0));
    EXPECT_EQ(ImplantSliceSteps::AxisPoint(400), ImplantSliceSteps::AxisPoint(199));

    FixtureObject f = GuidedFixture(Vec3(1, 2, 3));
    const FixtureObject before = f;
    // The slide shifts the guide geometry inside the fixture's frame: the axial quad and the two
    // lines that lie in it. Position and rotation stay, so the implant itself does not move.
    ImplantSliceSteps::SlideAxialSection(f, -0.35f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.m_vGuideQuad[0][size_t(i)], before.m_vGuideQuad[0][size_t(i)] + Vec3(0, 0, -0.35f));
        EXPECT_EQ(f.m_vGuideQuad[1][size_t(i)], before.m_vGuideQuad[1][size_t(i)]);
    }
    for (size_t line : {size_t(0), size_t(2)})
        for (size_t e = 0; e < 2; ++e)
            EXPECT_EQ(f.m_vGuideLine[line][e], before.m_vGuideLine[line][e] + Vec3(0, 0, -0.35f));
    EXPECT_EQ(f.m_vPosition, before.m_vPosition);
    EXPECT_EQ(f.m_matRotation, before.m_matRotation);
}

// ---------------------------------------------------------------- keys and wheel

TEST(ImplantSliceSteps, ArrowKeysNudgeAlongEachViewsAxes)
{
    struct Case
    {
        const char* name;
        const ImplantSliceConstants& (*constants)();
        int key;
        bool ctrl;
        bool picked;
        Vec3 offset;
    };
    // The step is 0.2, or 0.05 with ctrl. Left means +x in the axial view and -x in the coronal
    // one, matching the way each view shows x. The axial view moves only a picked fixture, while
    // the coronal view nudges without a pick.
    const Case cases[] = {
        {"axial left", ImplantAxialConstants, Qt::Key_Left, false, true, Vec3(0.2f, 0, 0)},
        {"axial left, ctrl", ImplantAxialConstants, Qt::Key_Left, true, true, Vec3(0.05f, 0, 0)},
        {"axial right", ImplantAxialConstants, Qt::Key_Right, false, true, Vec3(-0.2f, 0, 0)},
        {"axial up", ImplantAxialConstants, Qt::Key_Up, false, true, Vec3(0, 0.2f, 0)},
        {"axial down, ctrl", ImplantAxialConstants, Qt::Key_Down, true, true, Vec3(0, -0.05f, 0)},
        {"axial, not picked", ImplantAxialConstants, Qt::Key_Left, false, false, Vec3(0, 0, 0)},
        {"coronal left, ctrl", ImplantCoronalConstants, Qt::Key_Left, true, true, Vec3(-0.05f, 0, 0)},
        {"coronal right", ImplantCoronalConstants, Qt::Key_Right, false, true, Vec3(0.2f, 0, 0)},
        {"coronal up", ImplantCoronalConstants, Qt::Key_Up, false, true, Vec3(0, 0, 0.2f)},
        {"coronal down, not picked", ImplantCoronalConstants, Qt::Key_Down, false, false, Vec3(0, 0, -0.2f)},
        {"other key", ImplantCoronalConstants, Qt::Key_A, false, true, Vec3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureObject f;
        f.m_vAxisX = Vec3(2, 0, 0); // not unit: the step is taken along its direction
        f.m_bHighlighted = c.picked ? 1 : 0;
        const Vec3 d = ImplantSliceSteps::NudgeOffset(c.constants(), f, c.key, c.ctrl);
        EXPECT_LT(gfx::Vec3Length(d - c.offset), 1e-6f);
    }
}

TEST(ImplantSliceSteps, TurningKeepsTheTurnAxisAndTurnsTheOthers)
{
    FixtureObject f = GuidedFixture();
    // Index 1 is the y axis. The stored axis vectors must stay in step with the rotation matrix,
    // as other steps such as the nudge read the vectors and not the matrix.
    ImplantSliceSteps::TurnFixture(f, 1, 90.0f);
    EXPECT_LT(gfx::Vec3Length(f.m_vAxisY - Vec3(0, 1, 0)), 1e-6f);
    EXPECT_LT(gfx::Vec3Length(f.m_vAxisZ - gfx::Vec3TransformNormal(Vec3(0, 0, 1), f.m_matRotation)), 1e-5f);
    EXPECT_LT(gfx::Vec3Length(f.m_vAxisX - gfx::Vec3TransformNormal(Vec3(1, 0, 0), f.m_matRotation)), 1e-5f);
    FixtureUndoState before;
    before.m_matRotation = gfx::MatrixIdentity();
    EXPECT_TRUE(ImplantSliceSteps::PoseChanged(before, f));
    // Copying both rotation and position makes the poses equal; a difference in the rotation alone
    // was enough to count as a change above.
    before.m_matRotation = f.m_matRotation;
    before.m_vPosition = f.m_vPosition;
    EXPECT_FALSE(ImplantSliceSteps::PoseChanged(before, f));
}

} // namespace
