/*
 * Geometry and index arithmetic for reference lines drawn over panorama images: hit tests, pointer
 * positions turned into section or layer indices, and the ends of a tilted section line. The
 * functions keep no state, so callers pass in pixel rectangles, counts and previous positions.
 * Index results go through ClampIndex, apart from the absolute section, which CurveColumns works
 * out from a fraction of the width.
 */
#include "Views/Panorama/PanoramaLines.h"

#include "Views/Panorama/PanoramaCurve.h"
#include "Utils/ProgramLog.h"

#include <algorithm>
#include <cmath>

using gfx::Vec3;

namespace PanoramaLines {

// Works in x and z; y is ignored and x->y is left untouched. For a(0,0), b(2,0), c(1,-1), d(1,1)
// den is 4 and both numerators are 2, so ua = ub = 0.5 and the crossing is (1, 0).
bool IntersectLines(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, Vec3* x)
{
    const float den = (d.z - c.z) * (b.x - a.x) - (d.x - c.x) * (b.z - a.z);
    if (den == 0.0f)
        return false;
    const double na = double(d.x - c.x) * double(a.z - c.z) - double(d.z - c.z) * double(a.x - c.x);
    const double nb = double(b.x - a.x) * double(a.z - c.z) - double(b.z - a.z) * double(a.x - c.x);
    // With den not zero, both vanish just when a and c coincide, and that shared start is reported
    // as no crossing.
    if (na == 0.0 && nb == 0.0)
        return false;
    const double ua = na / den;
    const double ub = nb / den;
    if (ua < 0 || ua > 1 || ub < 0 || ub > 1)
        return false;
    x->x = float(a.x + ua * (b.x - a.x));
    x->z = float(a.z + ua * (b.z - a.z));
    return true;
}

bool SegmentHit(const Vec3& p, const Vec3& q, const Project& project, float mx, float my, int hx, int hy)
{
    for (int i = 0; i < 1000; ++i) {
        const Vec3 s = p + (q - p) * (float(i) / 999.0f);
        const gfx::Vec2 px = project(s);
        const int left = int(px.x - float(hx)), right = int(px.x + float(hx));
        const int top = int(px.y - float(hy)), bottom = int(px.y + float(hy));
        if (mx >= float(left) && mx <= float(right) && my >= float(top) && my <= float(bottom))
            return true;
    }
    return false;
}

HoverMarks Marks(bool lineHit, bool axialHit)
{
    HoverMarks m;
    if (lineHit && axialHit)
        m.cross = 1;
    else {
        m.line = lineHit ? 1 : 0;
        m.axial = axialHit ? 1 : 0;
    }
    return m;
}

int ClampIndex(int index, int count)
{
    // The guard also keeps std::clamp from getting an upper bound below its lower one, which is
    // undefined. For an empty set the 0 is not a usable index.
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

// With n = 101 over 500 pixels, moving from x 100 to 110 takes section 50 to 52; a move of 2
// pixels is 0.4 of a column and rounds back to 50.
int RelativeSectionIndex(int s, int n, float prevX, float x, float left, float right)
{
    if (right <= left)
        return ClampIndex(s, n);
    // Columns stand one spacing apart over the image's width.
    return ClampIndex(int(std::lround(float(s) - float(n - 1) * (prevX - x) / (right - left))), n);
}

int AbsoluteSectionIndex(int n, float x, float left, float right)
{
    if (right <= left)
        return 0;
    return CurveColumns::ColumnAtFraction(n, (x - left) / (right - left));
}

int AxialIndex(int k, float y, float top, float bottom)
{
    if (top == bottom)
        return 0;
    // Layers count up from the bottom: with k = 100, top 50 and bottom 450, y = 350 gives 25. The
    // top edge itself gives 100, which the clamp brings to 99.
    return ClampIndex(int(float(k) * (y - bottom) / (top - bottom)), k);
}

float TiltAngle(const Vec3& m, const Vec3& x, float dx, bool* stop)
{
    *stop = false;
    const Vec3 t(x.x, 0, 30);
    const Vec3 u = gfx::Vec3Normalize(t - x);
    const Vec3 v = gfx::Vec3Normalize(m - x);
    // Rounding can push the dot product just past 1, where acos would return NaN.
    float a = std::acos(std::clamp(gfx::Vec3Dot(u, v), -1.0f, 1.0f)) * 57.29578f;
    qCDebug(lcProgram) << "ANGLE :" << u.x << u.y << u.z << v.x << v.y << v.z;
    // Away means moving right while left of the pivot, or left while right of it.
    const bool away = (dx > 0 && m.x < x.x) || (dx < 0 && m.x > x.x);
    if (m.z > x.z && a > 60 && away) {
        a = 60;
        *stop = true;
    }
    if (x.z > m.z && a < 120 && away) {
        a = 120;
        *stop = true;
    }
    if (m.x > x.x)
        a = -a;
    // A pointer below the pivot is turned onto the line's upper half: 135 degrees at the lower
    // right becomes -135, then 45.
    if (x.z > m.z)
        a = 180 + a;
    return a;
}

// Not clamped, so a pixel outside the rectangle gives a point beyond the image. With rect x from
// 100 to 300, x = 150 lies a quarter of the way from corner 0 to corner 1.
Vec3 ImagePoint(const float rect[4], float x, float y, const Vec3 corners[4])
{
    const float w = rect[2] - rect[0], h = rect[3] - rect[1];
    const float s = w != 0.0f ? (x - rect[0]) / w : 0.0f;
    const float t = h != 0.0f ? (y - rect[1]) / h : 0.0f;
    const Vec3 across = corners[1] - corners[0], down = corners[3] - corners[0];
    return corners[0] + gfx::Vec3Normalize(across) * (gfx::Vec3Length(across) * s)
           + gfx::Vec3Normalize(down) * (gfx::Vec3Length(down) * t);
}

float StepLayer(float f, float delta)
{
    // A delta of 0 steps down, like a negative one.
    f = delta > 0 ? f + 0.011f : f - 0.011f;
    return std::clamp(f, 0.0f, 1.0f);
}

void SectionLine(int s, int n, int a, int k, float l, float h, float angleDegrees, Vec3* upper, Vec3* lower)
{
    const float x = n > 0 ? CurveColumns::ImageX(n, l, float(s)) : 0.0f;
    const Vec3 q(x, 0, h / 2), r(x, 0, -h / 2);
    // The pivot's height follows the layer: h = 8, a = 25 and k = 100 put it at z = -2.
    const Vec3 p(x, 0, k > 0 ? h * float(a) / float(k) - h / 2 : 0.0f);
    const gfx::Matrix m = gfx::MatrixRotationAxis(Vec3(0, -1, 0), angleDegrees * 0.017453292f);
    Vec3 A = p + gfx::Vec3TransformCoord(q - p, m);
    Vec3 B = p + gfx::Vec3TransformCoord(r - p, m);
    const Vec3 e = gfx::Vec3Normalize(A - p);
    // Taken from end to end, so it holds wherever the pivot lies.
    const Vec3 eb = gfx::Vec3Normalize(A - B);
    // A pivot on an end (a at 0 or k) gives no direction from it; the line's own does.
    const Vec3 dir = gfx::Vec3Length(e) > 0 ? e : eb;
    *upper = A + dir * 3.0f;
    *lower = B - dir * 3.0f;
}

} // namespace PanoramaLines
