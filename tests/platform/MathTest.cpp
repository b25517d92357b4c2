/*
 * Pins down the conventions of the matrix, vector, plane and quaternion functions with values
 * worked out by hand. Points are row vectors in a left-handed frame, translation sits in the
 * fourth matrix row, and the left factor of a product acts first. Most checks push a known point
 * through a matrix and compare the result, so a wrong sign or order shows up as a wrong position.
 * The expectNear() overloads compare component by component within a tolerance, while exact
 * comparison is kept for values that should carry no rounding.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/Math.h"

using namespace gfx;

namespace {

const float kPi = 3.14159265358979f;
const float kHalfPi = kPi / 2;
// The default tolerance suits values of about unit size; checks that chain inverses or projections
// pass a wider one.
const float kEps = 1e-5f;

void expectNear(const Vec3& got, const Vec3& want, float eps = kEps)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

void expectNear(const Vec4& got, const Vec4& want, float eps = kEps)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
    EXPECT_NEAR(got.w, want.w, eps);
}

void expectNear(const Plane& got, const Plane& want, float eps = kEps)
{
    EXPECT_NEAR(got.a, want.a, eps);
    EXPECT_NEAR(got.b, want.b, eps);
    EXPECT_NEAR(got.c, want.c, eps);
    EXPECT_NEAR(got.d, want.d, eps);
}

void expectNear(const Matrix& got, const Matrix& want, float eps = kEps)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.m[r][c], want.m[r][c], eps) << "row " << r << " col " << c;
}

// Fills the matrix row by row, so the seventh value (i = 6) lands in m[1][2]. The list may hold at
// most 16 values, as the index is not checked.
Matrix fromRows(std::initializer_list<float> v)
{
    Matrix m;
    int i = 0;
    for (float f : v) {
        m.m[i / 4][i % 4] = f;
        ++i;
    }
    return m;
}

TEST(GfxMath, LayoutMatchesTheD3DXTypes)
{
    static_assert(sizeof(Matrix) == 64, "16 floats");
    static_assert(sizeof(Vec3) == 12 && sizeof(Vec4) == 16 && sizeof(Plane) == 16, "packed floats");
    Matrix m = MatrixTranslation(7, 8, 9);
    EXPECT_EQ(m.m[3][0], 7.0f);
    // The named field and the array element must be the same storage, so that a write through one
    // is seen through the other.
    EXPECT_EQ(&m._41, &m.m[3][0]);
}

// Row vectors in a left-handed frame: the turn directions the views rely on.
TEST(GfxMath, RotationsTurnTheWayD3DXDoes)
{
    // Each row turns the point in by angle about axis and expects out. For example, a quarter turn
    // about y takes +z to +x, so (0, 0, 2) becomes (2, 0, 0).
    struct Case { Vec3 axis; float angle; Vec3 in; Vec3 out; };
    const Case cases[] = {
        {{0, 1, 0}, kHalfPi, {1.2f, 0, 0}, {0, 0, -1.2f}},
        {{1, 0, 0}, kHalfPi, {0, 1.2f, 0}, {0, 0, 1.2f}},
        {{0, 0, 1}, kHalfPi, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, -kHalfPi, {1, 0, 0}, {0, -1, 0}},
        {{0, 3, 0}, kHalfPi, {0, 0, 2}, {2, 0, 0}},          // the axis need not be unit length
        {{1, 1, 1}, 2 * kPi / 3, {1, 0, 0}, {0, 1, 0}},      // a third of a turn cycles the axes
        {{0, 0, 1}, kPi, {1, 2, 3}, {-1, -2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis.x << "," << c.axis.y << "," << c.axis.z
                                        << " angle " << c.angle);
        // The matrix and the quaternion route are held to the same expected point, so they cannot
        // drift apart in direction.
        expectNear(Vec3TransformCoord(c.in, MatrixRotationAxis(c.axis, c.angle)), c.out);
        expectNear(Vec3TransformCoord(c.in, MatrixRotationQuaternion(QuaternionRotationAxis(c.axis, c.angle))),
                   c.out);
    }
    expectNear(MatrixRotationX(0.3f), MatrixRotationAxis({1, 0, 0}, 0.3f));
    expectNear(MatrixRotationY(0.3f), MatrixRotationAxis({0, 1, 0}, 0.3f));
    expectNear(MatrixRotationZ(0.3f), MatrixRotationAxis({0, 0, 1}, 0.3f));
}

TEST(GfxMath, ProductAppliesTheLeftMatrixFirst)
{
    const Matrix t = MatrixTranslation(1, 0, 0);
    const Matrix r = MatrixRotationZ(kHalfPi);
    // Moved first, the origin goes to (1, 0, 0) and the quarter turn takes it to (0, 1, 0). In the
    // opposite order the turn leaves the origin alone and only the move shows.
    expectNear(Vec3TransformCoord({0, 0, 0}, t * r), {0, 1, 0});
    expectNear(Vec3TransformCoord({0, 0, 0}, MatrixMultiply(r, t)), {1, 0, 0});

    const Matrix a = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const Matrix b = fromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1});
    // Hand-computed: columns of b scale by 2, 3, 4 and the last row adds the 4th column.
    const Matrix ab = fromRows({6, 10, 16, 4, 18, 26, 36, 8, 30, 42, 56, 12, 42, 58, 76, 16});
    // Small whole numbers are exact in float, so no tolerance is needed. The first entry is 1 * 2
    // + 4 * 1 = 6.
    EXPECT_EQ(MatrixMultiply(a, b), ab);
    EXPECT_EQ(MatrixMultiply(a, MatrixIdentity()), a);
    EXPECT_EQ(MatrixTranspose(a), fromRows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
}

TEST(GfxMath, TranslationAndScaling)
{
    expectNear(Vec3TransformCoord({1, 1, 1}, MatrixTranslation(1, 2, 3)), {2, 3, 4});
    // A normal is a direction, so the translation row must not affect it.
    expectNear(Vec3TransformNormal({1, 1, 1}, MatrixTranslation(1, 2, 3)), {1, 1, 1});
    expectNear(Vec3TransformCoord({1, -1, 2}, MatrixScaling(2, 3, 4)), {2, -3, 8});
}

TEST(GfxMath, InverseUndoesAndReportsTheDeterminant)
{
    const Matrix m = MatrixScaling(2, 3, 4) * MatrixRotationAxis({1, 2, 3}, 0.7f) * MatrixTranslation(5, -6, 7);
    Matrix inv;
    float det = 0;
    ASSERT_TRUE(MatrixInverse(&inv, &det, m));
    // Only the scaling contributes to the determinant: 2 * 3 * 4 = 24, while the rotation and the
    // translation each have determinant 1.
    EXPECT_NEAR(det, 24.0f, 1e-4f);
    expectNear(m * inv, MatrixIdentity());
    expectNear(Vec3TransformCoord(Vec3TransformCoord({1, 2, 3}, m), inv), {1, 2, 3}, 1e-4f);

    // A projection is inverted as well: the views unproject through it.
    const Matrix proj = MatrixPerspectiveFovLH(kPi / 4, 1.5f, 1, 10000);
    // The determinant pointer is optional and may be null.
    ASSERT_TRUE(MatrixInverse(&inv, nullptr, proj));
    // With near 1 and far 10000, depth 50 already maps to about 0.98. Going back from such
    // squeezed values loses digits, hence the wider tolerance.
    expectNear(Vec3TransformCoord(Vec3TransformCoord({3, -2, 50}, proj), inv), {3, -2, 50}, 1e-2f);

    // A singular matrix fails and leaves the output as it was.
    Matrix keep = MatrixTranslation(9, 9, 9);
    // A zero scale on y makes the determinant 0. It is still reported, replacing the 24 left in
    // det by the first call.
    EXPECT_FALSE(MatrixInverse(&keep, &det, MatrixScaling(1, 0, 1)));
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(keep, MatrixTranslation(9, 9, 9));
}

TEST(GfxMath, TransformCoordDividesAndTransformKeepsW)
{
    // Fov 90 degrees, aspect 1, near 1, far 10: x and y unchanged, depth 0 at near, 1 at far.
    const Matrix p = MatrixPerspectiveFovLH(kHalfPi, 1, 1, 10);
    expectNear(p, fromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 10.0f / 9, 1, 0, 0, -10.0f / 9, 0}));
    // Depth is 5 * 10/9 - 10/9 = 40/9, and w takes the view depth 5. TransformCoord then divides
    // by that w, giving (0.2, 0.4, 8/9).
    expectNear(Vec3Transform({1, 2, 5}, p), {1, 2, 40.0f / 9, 5});
    expectNear(Vec3TransformCoord({1, 2, 5}, p), {0.2f, 0.4f, 8.0f / 9});
    expectNear(Vec3TransformCoord({0, 0, 1}, p), {0, 0, 0});
    expectNear(Vec3TransformCoord({0, 0, 10}, p), {0, 0, 1});
    // Aspect divides x only.
    const Matrix wide = MatrixPerspectiveFovLH(kHalfPi, 2, 1, 10);
    EXPECT_NEAR(wide._11, 0.5f, kEps);
    EXPECT_NEAR(wide._22, 1.0f, kEps);

    // The translation is weighted by w: with w = 0 nothing moves, and with w = 2 the first
    // component is 1 + 2 * 3 = 7.
    expectNear(Vec4Transform({1, 2, 5, 0}, MatrixTranslation(3, 3, 3)), {1, 2, 5, 0});
    expectNear(Vec4Transform({1, 2, 5, 2}, MatrixTranslation(3, 3, 3)), {7, 8, 11, 2});
}

TEST(GfxMath, OrthoMapsTheBoxToClipSpace)
{
    // The box is 4 wide and 2 high, centred on the axis, from depth 1 to 11. Depth 6 therefore
    // maps to (6 - 1) / 10 = 0.5.
    const Matrix o = MatrixOrthoLH(4, 2, 1, 11);
    struct Case { Vec3 in; Vec3 out; };
    const Case cases[] = {
        {{2, 1, 1}, {1, 1, 0}},
        {{-2, -1, 11}, {-1, -1, 1}},
        {{0, 0, 6}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases)
        expectNear(Vec3TransformCoord(c.in, o), c.out);
    EXPECT_NEAR(o._11, 0.5f, kEps);
    EXPECT_NEAR(o._22, 1.0f, kEps);
    // With _44 at 1, w stays 1 and size does not depend on depth, unlike in the perspective
    // matrix.
    EXPECT_EQ(o._44, 1.0f);
}

TEST(GfxMath, LookAtPutsTheTargetAheadOnPlusZ)
{
    // The point world is expected at view, where x is to the right, y is up and z is the distance
    // ahead of the eye. Up must not be parallel to the line of sight, so the cases that look down
    // y use z as up.
    struct Case { Vec3 eye, at, up, world, view; };
    const Case cases[] = {
        {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 5}},
        {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {1, 2, 5}},
        // Looking down -x from +x: world +z is on the right.
        {{5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 5}},
        // Looking down -y with +z up on screen: world +x is on the right.
        {{0, 5, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 5}},
        {{0, 5, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 5}},
    };
    for (const Case& c : cases)
        expectNear(Vec3TransformCoord(c.world, MatrixLookAtLH(c.eye, c.at, c.up)), c.view);
}

TEST(GfxMath, VectorHelpers)
{
    expectNear(Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    expectNear(Vec3Cross({0, 1, 0}, {1, 0, 0}), {0, 0, -1});
    // The first component is 2 * 6 - 3 * 5 = -3.
    expectNear(Vec3Cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3});
    EXPECT_FLOAT_EQ(Vec3Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_FLOAT_EQ(Vec3Length({3, 4, 12}), 13.0f);
    expectNear(Vec3Lerp({0, 10, -2}, {10, 20, 2}, 0.25f), {2.5f, 12.5f, -1});
    // The factor is not clamped: 1.5 runs half a length past the second point.
    expectNear(Vec3Lerp({0, 10, -2}, {10, 20, 2}, 1.5f), {15, 25, 4});

    struct N3 { Vec3 in, out; };
    // A zero vector has no direction and must come back as zero, not as the result of a division
    // by zero.
    const N3 n3[] = {{{3, 0, 4}, {0.6f, 0, 0.8f}}, {{0, -2, 0}, {0, -1, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const N3& c : n3)
        expectNear(Vec3Normalize(c.in), c.out);

    // Over all four components, w included.
    struct N4 { Vec4 in, out; };
    // The first vector has length 2 because w counts; without w it would be the square root of 3.
    const N4 n4[] = {{{1, 1, -1, 1}, {0.5f, 0.5f, -0.5f, 0.5f}}, {{0, 0, 3, 4}, {0, 0, 0.6f, 0.8f}},
                     {{0, 0, 0, 0}, {0, 0, 0, 0}}};
    for (const N4& c : n4)
        expectNear(Vec4Normalize(c.in), c.out);

    EXPECT_EQ(Vec3(1, 2, 3) + Vec3(1, 1, 1), Vec3(2, 3, 4));
    EXPECT_EQ(Vec3(1, 2, 3) - Vec3(1, 1, 1), Vec3(0, 1, 2));
    EXPECT_EQ(2.0f * Vec3(1, 2, 3), Vec3(2, 4, 6));
    EXPECT_EQ(-Vec3(1, 2, 3), Vec3(-1, -2, -3));
    EXPECT_NE(Vec3(1, 2, 3), Vec3(1, 2, 4));
    EXPECT_EQ(Vec2(1, 2) * 3.0f, Vec2(3, 6));
}

TEST(GfxMath, PlanesFromPointsFollowTheWinding)
{
    // The normal is (p2 - p1) x (p3 - p1) brought to unit length, and d is minus its dot product
    // with p1. In the third case the raw cross product is (0, 0, 15), which becomes (0, 0, 1) with
    // d = -2.
    struct Case { Vec3 p1, p2, p3; Plane plane; };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0}},
        {{0, 0, 2}, {0, 1, 2}, {1, 0, 2}, {0, 0, -1, 2}},   // reversed winding flips the normal
        {{0, 0, 2}, {3, 0, 2}, {0, 5, 2}, {0, 0, 1, -2}},   // the normal is unit length
        {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 0, 0, -1}},
    };
    for (const Case& c : cases)
        expectNear(PlaneFromPoints(c.p1, c.p2, c.p3), c.plane);

    const Plane p = PlaneFromPointNormal({0, 0, 3}, {0, 0, 2});
    // The given normal keeps its length of 2, so d is -(2 * 3) = -6. PlaneDotCoord then yields
    // twice the distance: at z = 4 it is 2 * 4 - 6 = 2, although the plane is only 1 away.
    expectNear(p, {0, 0, 2, -6});
    EXPECT_FLOAT_EQ(PlaneDotCoord(p, {5, 5, 4}), 2.0f);
    EXPECT_FLOAT_EQ(PlaneDotCoord(p, {0, 0, 2}), -2.0f);
    expectNear(PlaneNormalize(p), {0, 0, 1, -3});
    // An all-zero plane stays zero, as there is no normal length to divide by.
    expectNear(PlaneNormalize(Plane()), Plane());
}

TEST(GfxMath, PlaneTransformByInverseTransposeMovesThePlane)
{
    // The plane z = 2 moved by +3 along z is z = 5.
    const Matrix move = MatrixTranslation(0, 0, 3);
    Matrix inv;
    ASSERT_TRUE(MatrixInverse(&inv, nullptr, move));
    // The transposed inverse holds -3 in the third row's last column, so the new d is 1 * -3 + -2
    // = -5.
    expectNear(PlaneTransform({0, 0, 1, -2}, MatrixTranspose(inv)), {0, 0, 1, -5});
    // Plain row-vector product of (a, b, c, d).
    expectNear(PlaneTransform({1, 2, 3, 4}, MatrixTranslation(1, 1, 1)), {5, 6, 7, 4});

    // Carried into clip space as the views do, a plane keeps each point's side.
    const Matrix wvp = MatrixRotationY(0.4f) * MatrixLookAtLH({0, 0, -20}, {0, 0, 0}, {0, 1, 0})
                     * MatrixPerspectiveFovLH(kPi / 4, 1.3f, 1, 100);
    ASSERT_TRUE(MatrixInverse(&inv, nullptr, wvp));
    const Plane world = PlaneFromPointNormal({1, 0, 0}, {1, 0.5f, 0});
    const Plane clip = PlaneTransform(world, MatrixTranspose(inv));
    // The points give 2, -3.5, 0 and 1 against the world plane, which covers both sides and the
    // plane itself.
    const Vec3 points[] = {{3, 0, 0}, {-3, 1, 2}, {1, 0, 0}, {0, 4, -1}};
    for (const Vec3& v : points) {
        const Vec4 c = Vec3Transform(v, wvp);
        // The clip position is used before any division by w; only then do the two values agree in
        // size as well as in sign.
        EXPECT_NEAR(clip.a * c.x + clip.b * c.y + clip.c * c.z + clip.d * c.w, PlaneDotCoord(world, v), 1e-4f);
    }
}

TEST(GfxMath, QuaternionProductRotatesByTheFirstThenTheSecond)
{
    const Quaternion aboutZ = QuaternionRotationAxis({0, 0, 1}, kHalfPi);
    const Quaternion aboutX = QuaternionRotationAxis({1, 0, 0}, kHalfPi);
    // A quaternion stores the half angle, so a 90 degree turn has sin 45 and cos 45, both the
    // square root of 0.5.
    EXPECT_NEAR(aboutZ.z, std::sqrt(0.5f), kEps);
    EXPECT_NEAR(aboutZ.w, std::sqrt(0.5f), kEps);

    // x -> (z) -> y -> (x) -> z
    expectNear(Vec3TransformCoord({1, 0, 0}, MatrixRotationQuaternion(QuaternionMultiply(aboutZ, aboutX))), {0, 0, 1});
    // x -> (x) -> x -> (z) -> y
    expectNear(Vec3TransformCoord({1, 0, 0}, MatrixRotationQuaternion(QuaternionMultiply(aboutX, aboutZ))), {0, 1, 0});
    // The quaternion product follows the same order as the matrix product, so one can replace the
    // other without swapping operands.
    expectNear(MatrixRotationQuaternion(QuaternionMultiply(aboutZ, aboutX)),
               MatrixRotationQuaternion(aboutZ) * MatrixRotationQuaternion(aboutX));

    const Quaternion n = QuaternionNormalize({0, 0, 3, 4});
    EXPECT_NEAR(n.z, 0.6f, kEps);
    EXPECT_NEAR(n.w, 0.8f, kEps);
    // The zero quaternion stays zero and does not turn into the identity rotation.
    EXPECT_EQ(QuaternionNormalize({0, 0, 0, 0}), Quaternion(0, 0, 0, 0));
}

TEST(GfxMath, AffineTransformationScalesTurnsAboutTheCentreAndMoves)
{
    const Vec3 centre(1, 0, 0);
    const Quaternion q = QuaternionRotationAxis({0, 0, 1}, kHalfPi);
    const Vec3 move(0, 0, 5);
    // Each pointer may be null, which leaves that part out; a null centre means turning about the
    // origin. The centre affects the turn only, not the scaling, so without a rotation it changes
    // nothing: (1, 0, 0) goes to (2, 0, 0) and then moves to (2, 0, 5).
    struct Case { const Vec3* centre; const Quaternion* rotation; const Vec3* translation; Vec3 out; };
    // (1, 0, 0) scaled by 2 is (2, 0, 0); turned about (1, 0, 0) it is (1, 1, 0).
    const Case cases[] = {
        {&centre, &q, &move, {1, 1, 5}},
        {&centre, &q, nullptr, {1, 1, 0}},
        {nullptr, &q, nullptr, {0, 2, 0}},
        {&centre, nullptr, &move, {2, 0, 5}},
        {nullptr, nullptr, nullptr, {2, 0, 0}},
    };
    for (const Case& c : cases)
        expectNear(Vec3TransformCoord({1, 0, 0}, MatrixAffineTransformation(2, c.centre, c.rotation, c.translation)),
                   c.out);
    // Scale 1 and a turn about a pivot keep the pivot in place.
    expectNear(Vec3TransformCoord(centre, MatrixAffineTransformation(1, &centre, &q, nullptr)), centre);
}

} // namespace
