/*
 * Checks the three slice planes of an MPR set: their outlines, how they move, the view matrix for
 * looking at each, and the picking and crossing of their lines. The tests start from homeSet(),
 * whose unequal extents 10, 8 and 6 make a swapped axis visible. Calls number the planes from 1
 * while the outline arrays count from 0, so plane 2 is slot 1.
 */
#include <gtest/gtest.h>

#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MprPlaneSet.h"

using namespace gfx;

namespace {

void expectVec(const Vec3& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

MprPlaneSet homeSet()
{
    MprPlaneSet set;
    const Vec3 extent(10, 8, 6);
    set.SetExtent(&extent);
    return set;
}

TEST(MprPlaneSet, OutlinesAtHome)
{
    const MprPlaneSet set = homeSet();
    // Outline A reaches twice the extent each way (2 * 10 = 20, 2 * 8 = 16), outline B half of it
    // (5 and 4). The fifth point repeats the first to close the loop.
    const float a[5][3] = {{-20, 16, 0}, {20, 16, 0}, {20, -16, 0}, {-20, -16, 0}, {-20, 16, 0}};
    for (int i = 0; i < 5; ++i)
        expectVec(set.m_outlineA[0][i], a[i][0], a[i][1], a[i][2]);
    expectVec(set.m_outlineB[0][0], -5, 4, 0);
    expectVec(set.m_outlineB[1][2], 5, 0, -3);
    expectVec(set.m_outlineA[2][1], 0, 16, 12);
    expectVec(set.m_outlineB[2][4], 0, -4, 3);
}

TEST(MprPlaneSet, NudgeAndMoveAlongTheNormals)
{
    struct Case { int plane; float direction; int slot; int axis; float expect; };
    // The step is 0.05 whatever the size of the direction; only its sign counts, and 0 steps like
    // a negative value. Plane 2 runs the other way: a positive direction lowers its y.
    const Case nudges[] = {
        {1, 120, 0, 2, 0.05f}, {1, 0, 0, 2, -0.05f}, {2, 1, 1, 1, -0.05f}, {3, -1, 2, 0, -0.05f},
    };
    for (const Case& c : nudges) {
        MprPlaneSet set = homeSet();
        set.NudgePlane(c.plane, c.direction);
        for (int i = 0; i < 5; ++i) {
            const Vec3& a = set.m_outlineA[c.slot][i];
            const Vec3& b = set.m_outlineB[c.slot][i];
            const float va[3] = {a.x, a.y, a.z}, vb[3] = {b.x, b.y, b.z};
            EXPECT_NEAR(va[c.axis], c.expect, 1e-6) << "plane " << c.plane;
            EXPECT_NEAR(vb[c.axis], c.expect, 1e-6) << "plane " << c.plane;
        }
    }
    // Plane numbers 4 and 0 lie outside 1 to 3 and must change nothing, hence the exact
    // comparison.
    MprPlaneSet untouched = homeSet();
    untouched.NudgePlane(4, 1);
    const Vec3 offset(1, 2, 3);
    untouched.MovePlaneBy(0, &offset);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(untouched.m_outlineA[p][i], homeSet().m_outlineA[p][i]);

    // Only the part of the offset along its normal moves a plane: of (1, 2, 3), plane 2 takes y =
    // 2, plane 3 takes x = 1 and plane 1 takes z = 3.
    MprPlaneSet moved = homeSet();
    moved.MovePlaneBy(2, &offset);
    moved.MovePlaneBy(3, &offset);
    moved.MovePlaneBy(1, &offset);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(moved.m_outlineA[1][i].y, 2, 1e-5);
        EXPECT_NEAR(moved.m_outlineB[1][i].y, 2, 1e-5);
        EXPECT_NEAR(moved.m_outlineA[2][i].x, 1, 1e-5);
        EXPECT_NEAR(moved.m_outlineA[0][i].z, 3, 1e-5);
    }
}

TEST(MprPlaneSet, SliceViewMatrices)
{
    MprPlaneSet set = homeSet();
    const Matrix identity = MatrixIdentity();
    const Vec3 zero(0, 0, 0);
    Matrix m, stored;
    set.ComputeSliceViewMatrix(&m, 1, &identity, &zero);
    const Vec3 eye(0, 0, -10), up(0, 1, 0);
    Matrix expect;
    BuildLookAtMatrix(&expect, &eye, &zero, &up);
    set.GetSliceViewMatrix(&stored, 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(m.m[r][c], expect.m[r][c], 1e-5);
            EXPECT_EQ(stored.m[r][c], m.m[r][c]);
        }

    // Coronal looks from +y with up +z, sagittal from -x with up +z.
    set.ComputeSliceViewMatrix(&m, 2, &identity, &zero);
    expectVec(Vec3TransformCoord(Vec3(0, 10, 0), m), 0, 0, 0, 1e-4f);
    expectVec(Vec3TransformNormal(Vec3(0, 0, 1), m), 0, 1, 0);
    set.ComputeSliceViewMatrix(&m, 3, &identity, &zero);
    expectVec(Vec3TransformCoord(Vec3(-10, 0, 0), m), 0, 0, 0, 1e-4f);
    expectVec(Vec3TransformNormal(Vec3(0, 0, 1), m), 0, 1, 0);

    // The pan point shifts both the eye and the point looked at.
    const Vec3 pan(1, 2, 0);
    // The eye moves against the pan: for (1, 2, 0) it stands at (-1, -2, -10), so (-1, -2, 0) lies
    // 10 straight ahead.
    set.ComputeSliceViewMatrix(&m, 1, &identity, &pan);
    expectVec(Vec3TransformCoord(Vec3(-1, -2, 0), m), 0, 0, 10, 1e-4f);

    Matrix rot;
    // The numbers 0 and 7 name no plane and still give the identity, as do the unrotated planes 1
    // to 3.
    for (int p : {0, 1, 2, 3, 7})
        EXPECT_EQ(*set.GetPlaneRotation(&rot, p), identity);
    EXPECT_EQ(*set.GetPlaneWorldMatrix(&rot, 2), identity);
}

TEST(MprPlaneSet, LinePickingAndCrossing)
{
    const MprPlaneSet set = homeSet();
    const Matrix identity = MatrixIdentity();
    // Plane 2 shows as the line y = 0, so y is the distance to it; the pick tolerance ends between
    // 0.069 and 0.07.
    const Vec2 near(5, 0.069f), far(5, 0.07f);
    EXPECT_FALSE(set.HitTestPlaneLine(2, &near, nullptr));
    EXPECT_TRUE(set.HitTestPlaneLine(2, &near, &identity));
    EXPECT_FALSE(set.HitTestPlaneLine(2, &far, &identity));

    // The 9s tell a written result from an untouched one: equal planes fail with out set to zero,
    // a null matrix fails and leaves out alone.
    Vec3 out(9, 9, 9);
    EXPECT_TRUE(set.GetLinesCrossing(&out, 2, 3, &identity, false));
    expectVec(out, 0, 0, 0);
    out = Vec3(9, 9, 9);
    EXPECT_FALSE(set.GetLinesCrossing(&out, 2, 2, &identity, false));
    expectVec(out, 0, 0, 0);
    out = Vec3(9, 9, 9);
    EXPECT_FALSE(set.GetLinesCrossing(&out, 2, 3, nullptr, false));
    expectVec(out, 9, 9, 9);

    // Moved planes cross where they now are, and back in world space.
    MprPlaneSet moved = homeSet();
    const Vec3 offset(1.5f, -2, 0);
    moved.MovePlaneBy(2, &offset);
    moved.MovePlaneBy(3, &offset);
    const Matrix scale = MatrixScaling(0.1f, 0.1f, 0.1f);
    // Plane 2 now stands at y = -2 and plane 3 at x = 1.5, so the 0.1 scaling puts the crossing at
    // (0.15, -0.2). Passing true takes the scaling out again.
    ASSERT_TRUE(moved.GetLinesCrossing(&out, 2, 3, &scale, false));
    expectVec(out, 0.15f, -0.2f, 0);
    ASSERT_TRUE(moved.GetLinesCrossing(&out, 2, 3, &scale, true));
    expectVec(out, 1.5f, -2, 0, 1e-4f);
}

} // namespace
