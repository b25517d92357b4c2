/*
 * Drives the MPR plane code without a window: corners, world to pixel and back, dragging, turning,
 * outline order and clipping to the volume's box. A scene joins camera, renderer and plane set,
 * and mouse positions are made by projecting world points. The plane set is the shared state:
 * drags and turns change its outlines A and B in place, and the tests read them back. Where draws
 * matter, a recording device must be installed first, and its records are inspected. Calls number
 * the planes from 1 (axial, coronal, sagittal), the arrays from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "VolumeLookupsStudy.h"
#include "Views/MPR/MprPlaneOps.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Common/ViewCamera.h"

using gfx::Matrix;
using gfx::Record;
using gfx::Vec3;
using gfx::Vec4;

namespace {

// Compares component by component, so a failure names the axis that is off. The default tolerance
// suits world units; callers that compare pixels pass a wider one.
void expectNear(const Vec3& v, const Vec3& e, float tol = 1e-4f)
{
    EXPECT_NEAR(v.x, e.x, tol);
    EXPECT_NEAR(v.y, e.y, tol);
    EXPECT_NEAR(v.z, e.z, tol);
}

// 200 / 160 has the same ratio as the 20 x 16 projection of the scene, so both axes get 10 pixels
// a centimetre.
constexpr float kW = 200, kH = 160;

// The MPR renderer with its planes at home for an extent of (10, 8, 6) and
// the second camera at its reset; each slice view is 200 x 160 pixels at
// 10 pixels a centimetre.
struct MprScene
{
    ViewCamera camera;
    solvane::Volume volume;
    Matrix proj = gfx::MatrixOrthoLH(20, 16, 0.1f, 100);
    Matrix view[3];

    // The camera is set up first, because its world matrix goes into the slice view matrices. The
    // volume holds the address of the camera member, so a scene must not be copied or moved.
    MprScene()
    {
        camera.Reset(nullptr, 15);
        camera.UpdateMatrices(kW / kH);
        volume.m_pCamera = &camera;
        volume.m_pMprPlaneSet = std::make_unique<MprPlaneSet>();
        const Vec3 extent(10, 8, 6);
        set().SetExtent(&extent);
        const Vec3 target(0, 0, 0);
        for (int p = 1; p <= 3; ++p)
            set().ComputeSliceViewMatrix(&view[p - 1], p, &camera.m_matWorld, &target);
    }
    MprPlaneSet& set() { return *volume.m_pMprPlaneSet; }
    // World x view x projection of a slice view, as the views pass it.
    Matrix wvp(int plane) const { return camera.m_matWorld * view[plane - 1] * proj; }
    // Gives the pixel of a world point in the view of the given plane; the drag tests use it to
    // turn a wanted world position into a mouse position.
    Vec3 pixelOf(int plane, const Vec3& p) const
    {
        Vec3 out;
        volume.ProjectPoint(&out, &p, kW, kH, plane, &proj);
        return out;
    }
};

TEST(VolumePlanes, PlaneCorners)
{
    MprScene s;
    struct Case { unsigned short index; int plane; Vec3 expect; };
    // Outline A reaches twice the extent from the centre: extent 10 gives x = 20, extent 8 gives y
    // = 16. Plane number 7 yields corner 0 of plane 2.
    const Case cases[] = {
        {0, 1, Vec3(-20, 16, 0)}, {1, 3, Vec3(0, 16, 12)}, {0, 7, Vec3(-20, 0, 12)}, {2, 2, Vec3(20, 0, -12)},
    };
    for (const Case& c : cases) {
        Vec3 out;
        EXPECT_EQ(*s.volume.GetPlaneCorner(&out, c.index, c.plane), c.expect) << c.index << " / " << c.plane;
    }
    // Outside the outline nothing is read.
    Vec3 out(7, 7, 7);
    // An outline has five points, the last repeating the first, so index 5 is the first one
    // outside; the output keeps its old value.
    s.volume.GetPlaneCorner(&out, 5, 1);
    EXPECT_EQ(out, Vec3(7, 7, 7));
}

// Axial view: x to the right, y up, 10 pixels a centimetre around the centre.
TEST(VolumePlanes, ProjectionsOfTheAxialView)
{
    MprScene s;
    Vec3 px;
    // Corner 0 is (-20, 16): x = 100 - 20 * 10 = -100 and, with pixel y running down, y = 80 - 16
    // * 10 = -80. Corners off the screen are not clamped.
    s.volume.ProjectPlaneCorner(&px, 0, kW, kH, 1, &s.proj);
    expectNear(px, Vec3(-100, -80, 0), 0.05f);
    s.volume.ProjectPlaneCorner(&px, 2, kW, kH, 1, &s.proj);
    expectNear(px, Vec3(300, 240, 0), 0.05f);
    expectNear(s.pixelOf(1, Vec3(1, 2, 0)), Vec3(110, 60, 0), 0.02f);

    // Every pixel of the axial view at home lies on z = 0.
    const float pixels[][2] = {{0, 0}, {100, 80}, {199, 159}, {37, 121}};
    for (const auto& p : pixels) {
        Vec3 w;
        // The last argument true asks for the point on the slice itself, so projecting it again
        // must give the starting pixel.
        s.volume.ScreenToPlanePoint(&w, p[0], p[1], kW, kH, 1, &s.proj, true);
        EXPECT_NEAR(w.z, 0, 1e-4) << p[0] << ", " << p[1];
        expectNear(s.pixelOf(1, w), Vec3(p[0], p[1], 0), 0.02f);
    }
    // On the view plane instead: the point seen there, ten in front of the slice.
    Vec3 v;
    s.volume.ScreenToPlanePoint(&v, 100, 80, kW, kH, 1, &s.proj, false);
    expectNear(v, Vec3(0, 0, -10), 0.02f);
}

TEST(VolumePlanes, DragBoundsOfOutlineB)
{
    MprScene s;
    // The limits are half the extent, 5, 4 and 3, and a point right on the edge still counts as
    // inside. The axial plane is tested in x and y, the coronal in x and z, the sagittal in y and
    // z.
    const Vec3* axial = s.set().m_outlineB[0];
    EXPECT_TRUE(InsideOutlineB(axial, 1, Vec3(5, 4, 0)));
    EXPECT_TRUE(InsideOutlineB(axial, 1, Vec3(-5, -4, 0)));
    EXPECT_FALSE(InsideOutlineB(axial, 1, Vec3(5.01f, 0, 0)));
    EXPECT_FALSE(InsideOutlineB(axial, 1, Vec3(0, -4.01f, 0)));
    EXPECT_TRUE(InsideOutlineB(s.set().m_outlineB[1], 2, Vec3(-5, 0, 3)));
    EXPECT_FALSE(InsideOutlineB(s.set().m_outlineB[1], 2, Vec3(0, 0, 3.01f)));
    EXPECT_TRUE(InsideOutlineB(s.set().m_outlineB[2], 3, Vec3(0, 4, -3)));
    EXPECT_FALSE(InsideOutlineB(s.set().m_outlineB[2], 3, Vec3(0, 4.01f, 0)));
}

TEST(VolumePlanes, DragMovesTheOtherTwoPlanes)
{
    MprScene s;
    // The mouse goes from pixel (100, 80) to (110, 60), which is 1 to the right and 2 up in the
    // world. The sagittal plane takes the x part, the coronal plane the y part, and the axial
    // plane stays.
    const Vec3 from = s.pixelOf(1, Vec3(0, 0, 0)), to = s.pixelOf(1, Vec3(1, 2, 0));
    s.volume.DragPlane(1, &from, &to, kW, kH, &s.proj);
    // The fifth, closing point has to move with the corners, or the outline would come apart.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(s.set().m_outlineA[2][i].x, 1, 1e-4);
        EXPECT_NEAR(s.set().m_outlineB[2][i].x, 1, 1e-4);
        EXPECT_NEAR(s.set().m_outlineA[1][i].y, 2, 1e-4);
        EXPECT_NEAR(s.set().m_outlineB[1][i].y, 2, 1e-4);
        EXPECT_EQ(s.set().m_outlineA[0][i].z, 0);
    }

    // Inside up to the box face; beyond it nothing moves.
    MprScene edge;
    const Vec3 start = edge.pixelOf(1, Vec3(0, 0, 0));
    const Vec3 inside = edge.pixelOf(1, Vec3(4.95f, 3.95f, 0));
    edge.volume.DragPlane(1, &start, &inside, kW, kH, &edge.proj);
    EXPECT_NEAR(edge.set().m_outlineA[2][0].x, 4.95f, 1e-3);
    const Vec3 outside = edge.pixelOf(1, Vec3(5.1f, 0, 0));
    // The move to 5.1 is refused as a whole: the plane stays at 4.95 and is not pulled to the face
    // at 5.
    edge.volume.DragPlane(1, &inside, &outside, kW, kH, &edge.proj);
    EXPECT_NEAR(edge.set().m_outlineA[2][0].x, 4.95f, 1e-3);

    // The coronal view moves the sagittal and the axial plane.
    MprScene coronal;
    // Here the screen axes are world x and z, so -2 goes to the sagittal plane and 1.5 to the
    // axial one, while the coronal plane keeps its y.
    const Vec3 c0 = coronal.pixelOf(2, Vec3(0, 0, 0)), c1 = coronal.pixelOf(2, Vec3(-2, 0, 1.5f));
    coronal.volume.DragPlane(2, &c0, &c1, kW, kH, &coronal.proj);
    EXPECT_NEAR(coronal.set().m_outlineB[2][3].x, -2, 1e-4);
    EXPECT_NEAR(coronal.set().m_outlineB[0][3].z, 1.5f, 1e-4);
    EXPECT_NEAR(coronal.set().m_outlineB[1][3].y, 0, 1e-6);
}

TEST(VolumePlanes, RotationTurnsTheOtherPlanesAboutTheirCrossing)
{
    const float a = 0.3f;
    const float sa = std::sin(a), ca = std::cos(a);
    {
        // Axial view: about (0, 0, -1) through the origin; z stays.
        MprScene s;
        const Matrix m = s.wvp(1);
        s.volume.RotatePlane(1, a, &m);
        // The corner starts at (0, 16, 12); a turn by 0.3 takes it to about (4.73, 15.29, 12).
        // Outline B turns by the same angle on its shorter arm of 4.
        expectNear(s.set().m_outlineA[2][1], Vec3(16 * sa, 16 * ca, 12));
        expectNear(s.set().m_outlineB[2][1], Vec3(4 * sa, 4 * ca, 3));
        expectNear(s.set().m_outlineA[1][1], Vec3(20 * ca, -20 * sa, 12));
        expectNear(s.set().m_outlineB[1][0], Vec3(-5 * ca, 5 * sa, 3));
        // The plane of the view itself is compared exactly, since it must not be touched at all.
        EXPECT_EQ(s.set().m_outlineA[0][1], Vec3(20, 16, 0));
        EXPECT_EQ(s.set().m_outlineB[0][1], Vec3(5, 4, 0));
    }
    {
        // After a drag the turn is about the new crossing (1, 2).
        MprScene s;
        const Vec3 from = s.pixelOf(1, Vec3(0, 0, 0)), to = s.pixelOf(1, Vec3(1, 2, 0));
        s.volume.DragPlane(1, &from, &to, kW, kH, &s.proj);
        const Matrix m = s.wvp(1);
        s.volume.RotatePlane(1, a, &m);
        // The drag moved this corner to (1, 16, 12), so its arm from the crossing at y = 2 is 16 -
        // 2 = 14, and for outline B 4 - 2 = 2. The tolerance is wider because the crossing comes
        // from projected pixels.
        expectNear(s.set().m_outlineA[2][1], Vec3(1 + 14 * sa, 2 + 14 * ca, 12), 2e-3f);
        expectNear(s.set().m_outlineB[2][1], Vec3(1 + 2 * sa, 2 + 2 * ca, 3), 2e-3f);
    }
    {
        // Sagittal view: planes 2 and 1 turn by -a about its normal (-x).
        MprScene s;
        const Matrix m = s.wvp(3);
        s.volume.RotatePlane(3, a, &m);
        expectNear(s.set().m_outlineA[0][1], Vec3(20, 16 * ca, 16 * sa));
        expectNear(s.set().m_outlineA[1][1], Vec3(20, -12 * sa, 12 * ca));
        EXPECT_EQ(s.set().m_outlineA[2][1], Vec3(0, 16, 12));
    }
    {
        // No matrix, no plane, the end of a drag: nothing turns.
        MprScene s;
        s.volume.RotatePlane(1, a, nullptr);
        s.volume.EndPlaneDrag(1);
        const Matrix m = s.wvp(1);
        s.volume.RotatePlane(4, a, &m);
        // A fresh scene gives the reference, so all five points of both outlines are compared
        // exactly with the home position.
        MprScene home;
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(s.set().m_outlineA[p][i], home.set().m_outlineA[p][i]);
                EXPECT_EQ(s.set().m_outlineB[p][i], home.set().m_outlineB[p][i]);
            }
    }
}

TEST(VolumePlanes, OutlineDrawOrder)
{
    const bool picked2[3] = {false, true, false};
    // In slice view 1 the view's own outline B forms the first group. The second holds the
    // outlines A, with the picked plane 2 moved behind plane 3 and coloured white.
    const auto groups = MprOutlineDrawOrder(picked2, false, 1);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].size(), 1u);
    EXPECT_TRUE(groups[0][0].outlineB);
    EXPECT_EQ(groups[0][0].plane, 1);
    ASSERT_EQ(groups[1].size(), 3u);
    const int order[3] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(groups[1][size_t(i)].outlineB);
        EXPECT_EQ(groups[1][size_t(i)].plane, order[i]);
    }
    EXPECT_EQ(groups[1][2].color, Vec4(1, 1, 1, 1));

    const bool all[3] = {true, true, true};
    // View 0 is the 3D view: one group of outlines B only. All three planes are picked, yet the
    // colour is zero and not white.
    const auto volumeView = MprOutlineDrawOrder(all, true, 0);
    ASSERT_EQ(volumeView.size(), 1u);
    ASSERT_EQ(volumeView[0].size(), 3u);
    for (const OutlineDraw& d : volumeView[0]) {
        EXPECT_TRUE(d.outlineB);
        EXPECT_EQ(d.color, Vec4(0, 0, 0, 0));
    }
}

// The recorded draws: Mesh pass 4, line strips of four segments through
// the five outline points, in the planes' colours.
TEST(VolumePlanes, OutlinesRecorded)
{
    solvane::test::LoadedStudy study;
    // The recording device stores draws with their vertices and parameters, so this needs no GL.
    // No study is read; the planes come from the scene.
    ASSERT_TRUE(solvane::test::installDevice(study.app, gfx::Device::Mode::Recording));
    MprScene s;
    ASSERT_TRUE(s.volume.DrawMprPlaneOutlines(false, true, false, false, 1));
    std::vector<const Record*> d;
    for (const Record& r : study.app.m_pDevice->records())
        if (r.kind == Record::Kind::Draw)
            d.push_back(&r);
    ASSERT_EQ(d.size(), 4u);
    // First points in draw order: outline B of plane 1, then outlines A of planes 1, 3 and 2. The
    // first two share the colour of plane 1, and the picked plane 2 is white.
    const Vec3 expectFirst[4] = {Vec3(-5, 4, 0), Vec3(-20, 16, 0), Vec3(0, -16, 12), Vec3(-20, 0, 12)};
    const Vec4 colours[4] = {Vec4(164 / 255.f, 155 / 255.f, 220 / 255.f, 1), Vec4(164 / 255.f, 155 / 255.f, 220 / 255.f, 1),
                             Vec4(174 / 255.f, 234 / 255.f, 148 / 255.f, 1), Vec4(1, 1, 1, 1)};
    for (size_t i = 0; i < 4; ++i) {
        const Record& r = *d[i];
        EXPECT_EQ(r.technique, "Mesh");
        EXPECT_EQ(r.pass, 4);
        EXPECT_EQ(r.primitive, gfx::PT_LINESTRIP);
        EXPECT_EQ(r.primitiveCount, 4);
        EXPECT_EQ(r.fvf, gfx::FVF_XYZ);
        // Five points of three 4-byte floats make 60 bytes.
        ASSERT_EQ(r.vertices.size(), 60);
        const Vec3* pts = reinterpret_cast<const Vec3*>(r.vertices.constData());
        EXPECT_EQ(pts[0], expectFirst[i]);
        EXPECT_EQ(pts[4], pts[0]);
        const std::vector<float>& c = r.params.at("LineColor");
        EXPECT_EQ(Vec4(c[0], c[1], c[2], c[3]), colours[i]) << i;
        const std::vector<float>& world = r.params.at("matWorld");
        EXPECT_EQ(std::vector<float>(s.camera.m_matWorld.m[0], s.camera.m_matWorld.m[0] + 16), world);
    }

    // Without clearing, the four draws recorded above would be counted too.
    study.app.m_pDevice->clearRecords();
    ASSERT_TRUE(s.volume.DrawMprPlaneOutlines(true, true, true, true, 0));
    int frames = 0;
    for (const Record& r : study.app.m_pDevice->records())
        if (r.kind == Record::Kind::Draw) {
            ++frames;
            EXPECT_EQ(r.params.at("LineColor"), (std::vector<float>{0, 0, 0, 0}));
        }
    EXPECT_EQ(frames, 3);

    // A volume without a plane set reports false and must leave no draw behind.
    solvane::Volume noPlanes;
    study.app.m_pDevice->clearRecords();
    EXPECT_FALSE(noPlanes.DrawMprPlaneOutlines(false, false, false, false, 1));
    EXPECT_TRUE(study.app.m_pDevice->records().empty());
}

// What the 3D view draws of a plane: the part inside the volume's box.
TEST(VolumePlanes, ClipPolygonToBox)
{
    const Vec3 half(5, 4, 6);
    struct Case { const char* what; std::vector<Vec3> quad; size_t count; float maxX, maxY; };
    // The turned square has its corners 7 from the centre, so |x| + |y| = 7 along its edges. The
    // box cuts it at (±5, ±2) and (±3, ±4), which makes eight points. The last quad lies at z = 7,
    // above the half size 6, and nothing remains.
    const Case cases[] = {
        {"a face-sized plane stays as it is", {{-5, 4, 0}, {5, 4, 0}, {5, -4, 0}, {-5, -4, 0}}, 4, 5, 4},
        {"twice the box is cut to the box", {{-10, 8, 0}, {10, 8, 0}, {10, -8, 0}, {-10, -8, 0}}, 4, 5, 4},
        {"turned about z, corners cut off", {{-7, 0, 1}, {0, 7, 1}, {7, 0, 1}, {0, -7, 1}}, 8, 5, 4},
        {"moved beyond the top", {{-5, 4, 7}, {5, 4, 7}, {5, -4, 7}, {-5, -4, 7}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Vec3> out = ClipPolygonToBox(c.quad.data(), 4, half);
        EXPECT_EQ(out.size(), c.count) << c.what;
        // The maxima start at 0, which is also what the empty result is expected to give.
        float mx = 0, my = 0;
        for (const Vec3& p : out) {
            mx = std::max(mx, std::fabs(p.x));
            my = std::max(my, std::fabs(p.y));
            EXPECT_EQ(p.z, c.quad[0].z) << c.what;
        }
        EXPECT_FLOAT_EQ(mx, c.maxX) << c.what;
        EXPECT_FLOAT_EQ(my, c.maxY) << c.what;
    }
    // An uncut polygon also keeps its starting point.
    EXPECT_EQ(ClipPolygonToBox(cases[0].quad.data(), 4, half).front(), Vec3(-5, 4, 0));
}

// In 3D a turned plane's outline ends at the box.
TEST(VolumePlanes, OutlinesIn3DStopAtTheBox)
{
    solvane::test::LoadedStudy study;
    ASSERT_TRUE(solvane::test::installDevice(study.app, gfx::Device::Mode::Recording));
    MprScene s;
    MprPlaneSet* planes = s.volume.GetMprPlaneSet();
    ASSERT_TRUE(planes);
    // The box to clip to comes from the volume's own extent, set by hand here because Init is not
    // called.
    s.volume.m_vExtent = Vec3(10, 8, 6);
    // Turn the axial outline B by 45 degrees about z: its corners leave the box.
    const Matrix turn = gfx::MatrixRotationZ(0.785398f);
    // Corner (5, 4) lands at about (0.71, 6.36), beyond the half height of 4.
    for (Vec3& p : planes->m_outlineB[0])
        p = gfx::Vec3TransformCoord(p, turn);
    ASSERT_TRUE(s.volume.DrawMprPlaneOutlines(false, false, false, false, 0));
    const Record* axial = nullptr;
    for (const Record& r : study.app.m_pDevice->records())
        if (r.kind == Record::Kind::Draw && !axial)
            axial = &r;
    ASSERT_TRUE(axial);
    const Vec3* pts = reinterpret_cast<const Vec3*>(axial->vertices.constData());
    // A line strip has one point more than segments. Clipping changes the number of points, so it
    // is read from the record; an uncut outline would have five.
    const int n = axial->primitiveCount + 1;
    EXPECT_GT(n, 5);
    for (int i = 0; i < n; ++i) {
        EXPECT_LE(std::fabs(pts[i].x), 5.0001f) << i;
        EXPECT_LE(std::fabs(pts[i].y), 4.0001f) << i;
    }
    EXPECT_EQ(pts[n - 1], pts[0]);
}

} // namespace
