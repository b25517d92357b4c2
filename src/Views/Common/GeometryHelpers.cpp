/*
 * Answers crossing, distance and hit questions for points, lines, boxes and triangles, without
 * keeping any state. The crossing tests solve for a parameter along the line or ray and judge the
 * hit by its range. Where there is an out argument it may be null, and it is written only on
 * success; the other pointers are read unchecked.
 */
#include "Views/Common/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

using namespace gfx;

bool IntersectSegments2D(Vec2* out, const Vec2* a0, const Vec2* a1, const Vec2* b0, const Vec2* b1)
{
    const float den = (b1->y - b0->y) * (a1->x - a0->x) - (b1->x - b0->x) * (a1->y - a0->y);
    // Parallel segments stop here before the division, and so do collinear ones, even where they
    // overlap.
    if (den == 0.0f)
        return false;
    const float na = (b1->x - b0->x) * (a0->y - b0->y) - (b1->y - b0->y) * (a0->x - b0->x);
    // For a from (0,0) to (4,0) and b from (1,-1) to (1,3), den is 16 and na is 4, so ua is 0.25
    // and the crossing is (1,0).
    const float ua = na / den;
    if (ua < 0.0f || ua > 1.0f)
        return false;
    const float nb = (a1->x - a0->x) * (a0->y - b0->y) - (a1->y - a0->y) * (a0->x - b0->x);
    const float ub = nb / den;
    if (ub < 0.0f || ub > 1.0f)
        return false;
    if (na == 0.0f && nb == 0.0f)
        return false;
    if (out)
        *out = Vec2(a0->x + ua * (a1->x - a0->x), a0->y + ua * (a1->y - a0->y));
    return true;
}

bool IntersectLinePlane(Vec3* out, const Plane* plane, const Vec3* p0, const Vec3* p1)
{
    const Vec3 n(plane->a, plane->b, plane->c);
    const Vec3 d = *p1 - *p0;
    const float den = Vec3Dot(n, d);
    // The line runs along the plane, or p0 and p1 coincide. n and d are not normalised, so the
    // limit scales with their lengths.
    if (den > -1e-8f && den < 1e-8f)
        return false;
    // Solves n . (p0 + d * t) + plane->d = 0; t is not held to 0..1, since the line has no ends.
    const float t = (-plane->d - Vec3Dot(n, *p0)) / den;
    if (out)
        *out = *p0 + d * t;
    return true;
}

float DistancePointToLine2D(const Vec2* a, const Vec2* b, const Vec2* p)
{
    float A, B, C;
    // The line is put as Ax + By + C = 0. A vertical one has no finite slope and takes the form x
    // = a->x instead.
    if (a->x != b->x) {
        const float m = (b->y - a->y) / (b->x - a->x);
        A = m;
        B = -1.0f;
        C = a->y - m * a->x;
    } else {
        A = 1.0f;
        B = 0.0f;
        C = -a->x;
    }
    return std::fabs(A * p->x + B * p->y + C) / std::sqrt(A * A + B * B);
}

bool IntersectRayBox(const Vec3* origin, const Vec3* direction, const Vec3* boxMin, const Vec3* boxMax)
{
    const float o[3] = {origin->x, origin->y, origin->z};
    const float d[3] = {direction->x, direction->y, direction->z};
    const float lo[3] = {boxMin->x, boxMin->y, boxMin->z};
    const float hi[3] = {boxMax->x, boxMax->y, boxMax->z};
    float tmin = -INFINITY, tmax = INFINITY;
    for (int i = 0; i < 3; ++i) {
        const float inv = 1.0f / d[i]; // a zero component gives an infinite slab bound
        float t1 = (lo[i] - o[i]) * inv;
        float t2 = (hi[i] - o[i]) * inv;
        // 0 * inf is NaN when the origin lies on a slab face of a parallel ray: inside counts.
        if (std::isnan(t1))
            t1 = -INFINITY;
        if (std::isnan(t2))
            t2 = INFINITY;
        // A negative direction component meets the upper face first, hence the min and max.
        tmin = std::max(tmin, std::min(t1, t2));
        tmax = std::min(tmax, std::max(t1, t2));
    }
    if (tmax < 0.0f)
        return false;
    // The ray must be within all three slabs at once: x over 2..5 and y over 6..8 give tmin 6 and
    // tmax 5, a miss.
    return tmin <= tmax;
}

bool IntersectRayTriangle(const Vec3* origin, const Vec3* direction, const Vec3* A, const Vec3* B,
                          const Vec3* C)
{
    const Vec3 e1 = *B - *A;
    const Vec3 e2 = *C - *B;
    const Vec3 e3 = *C - *A;
    const Vec3 n = Vec3Normalize(Vec3Cross(e1, e3));
    const float nd = Vec3Dot(n, *direction);
    if (nd >= 0.0f)
        return false;
    const float num = Vec3Dot(n, *A) - Vec3Dot(n, *origin);
    // n has unit length, so num is a distance along the normal: an origin closer than 1e-4 to the
    // triangle's plane hits nothing.
    if (std::fabs(num) < 1e-4f)
        return false;
    const float t = num / nd;
    if (t < 0.0f)
        return false;
    const Vec3 p = *origin + *direction * t;
    // p must lie on the inner side of each edge. e3 runs from A to C, against the winding of e1
    // and e2, so its cross product takes the operands the other way round.
    return Vec3Dot(n, Vec3Cross(e1, p - *A)) > 0.0f && Vec3Dot(n, Vec3Cross(e2, p - *B)) > 0.0f
           && Vec3Dot(n, Vec3Cross(p - *A, e3)) > 0.0f;
}
