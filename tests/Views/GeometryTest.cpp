/*
 * Runs the geometry helpers on small hand-computed cases: segment crossing, line against plane,
 * point to line distance, and rays against a box and a triangle. Tables pair inputs with the
 * expected hit, with emphasis on the boundaries, such as touching ends, parallel lines, targets
 * behind the origin and hits exactly on a corner.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Views/Common/GeometryHelpers.h"

using gfx::Plane;
using gfx::Vec2;
using gfx::Vec3;

namespace {

TEST(GeometryHelpers, SegmentCrossing)
{
    struct Case { Vec2 a0, a1, b0, b1; bool hit; Vec2 at; };
    const Case cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, {1, 0}},
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, true, {1, 0}},   // touching ends count
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {}},     // the lines cross beyond the segment
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},      // collinear
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, {}},      // parallel
        {{0, 0}, {4, 4}, {0, 4}, {4, 0}, true, {2, 2}},
    };
    for (const Case& c : cases) {
        // No expected crossing lies at (-9, -9), so a hit that fails to write its result is
        // noticed.
        Vec2 out(-9, -9);
        EXPECT_EQ(IntersectSegments2D(&out, &c.a0, &c.a1, &c.b0, &c.b1), c.hit);
        if (c.hit) {
            EXPECT_NEAR(out.x, c.at.x, 1e-6);
            EXPECT_NEAR(out.y, c.at.y, 1e-6);
        }
    }
    const Vec2 a0(0, 0), a1(2, 0), b0(1, -1), b1(1, 1);
    // The output may be null when just the yes or no matters.
    EXPECT_TRUE(IntersectSegments2D(nullptr, &a0, &a1, &b0, &b1));
}

TEST(GeometryHelpers, LinePlaneAndPointLineDistance)
{
    const Plane z0(0, 0, 1, 0);
    Vec3 out;
    const Vec3 p0(0, 0, 5), p1(0, 0, 4), p2(1, 0, 5);
    ASSERT_TRUE(IntersectLinePlane(&out, &z0, &p0, &p1)); // beyond the segment: a line, not a segment
    EXPECT_NEAR(out.z, 0, 1e-6);
    // p0 to p2 runs parallel to the plane, so there is no crossing.
    EXPECT_FALSE(IntersectLinePlane(&out, &z0, &p0, &p2));
    // The normal has length 2 and is not normalised: 2z - 4 = 0 gives z = 2.
    const Plane shifted(0, 0, 2, -4); // z = 2
    ASSERT_TRUE(IntersectLinePlane(&out, &shifted, &p0, &p1));
    EXPECT_NEAR(out.z, 2, 1e-6);

    const Vec2 o(0, 0), up(0, 5), diag(2, 2), p(3, 1), q(0, 2);
    EXPECT_NEAR(DistancePointToLine2D(&o, &up, &p), 3.0f, 1e-6);
    // For (0, 2) and the diagonal through (2, 2): |2 * 0 - 2 * 2| / sqrt(8) = sqrt(2).
    EXPECT_NEAR(DistancePointToLine2D(&o, &diag, &q), std::sqrt(2.0f), 1e-6);
}

TEST(GeometryHelpers, RayBox)
{
    const Vec3 lo(-1, -1, -1), hi(1, 1, 1);
    // Directions need not have unit length: the last case uses (1, 1, 0) and enters x and y range
    // together at t = 4.
    struct Case { Vec3 origin, dir; bool hit; };
    const Case cases[] = {
        {{0, 0, -10}, {0, 0, 1}, true},
        {{0, 0, -10}, {0, 0, -1}, false},  // the box is behind
        {{0, 0, 0}, {1, 0, 0}, true},      // inside
        {{5, 5, -10}, {0, 0, 1}, false},   // passes beside it
        {{-5, 0.5f, 0.5f}, {1, 0, 0}, true},
        {{-5, -5, 0}, {1, 1, 0}, true},    // through a corner region diagonally
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectRayBox(&c.origin, &c.dir, &lo, &hi), c.hit)
            << c.origin.x << "," << c.origin.y << "," << c.origin.z;
}

TEST(GeometryHelpers, RayTriangleFrontFaceOnly)
{
    // In the order A, B, C the normal, AB x AC, is (0, 0, -1) and faces the rays coming from z =
    // -5. Swapping B and C turns it away.
    const Vec3 A(0, 0, 0), B(0, 1, 0), C(1, 0, 0);
    const Vec3 dir(0, 0, 1);
    // The last three origins are edge cases: a ray exactly through corner A, one starting in the
    // plane at distance 0, and one already past the triangle. None counts as a hit.
    const Vec3 inside(0.2f, 0.2f, -5), vertex(0, 0, -5), inPlane(0.2f, 0.2f, 0), behind(0.2f, 0.2f, 5);
    EXPECT_TRUE(IntersectRayTriangle(&inside, &dir, &A, &B, &C));
    EXPECT_FALSE(IntersectRayTriangle(&inside, &dir, &A, &C, &B)); // back face
    EXPECT_FALSE(IntersectRayTriangle(&vertex, &dir, &A, &B, &C));
    EXPECT_FALSE(IntersectRayTriangle(&inPlane, &dir, &A, &B, &C));
    EXPECT_FALSE(IntersectRayTriangle(&behind, &dir, &A, &B, &C));
}

} // namespace
