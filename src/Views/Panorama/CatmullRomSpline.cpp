/*
 * Holds control points and turns them into polylines that pass through them. Sample slides a
 * four-point window over the points and evaluates the plain Catmull-Rom basis. The other samplers
 * are const and go through chords and spanPoint, which replaces a span's outer neighbours by
 * handles one chord length away, so uneven point spacing does not distort the curve's direction at
 * the joints. SampleByArcLength also builds a fine table of accumulated length and looks its
 * parameters up there. Chord lengths are measured in x and y only.
 */
#include "Views/Panorama/CatmullRomSpline.h"

#include <algorithm>
#include <cmath>

using gfx::Vec3;

namespace {

// Handles are worked out in double precision and narrowed to float only when passed to the basis.
struct D3 { double x, y, z; };

D3 widen(const Vec3& v) { return {v.x, v.y, v.z}; }

// Direction of v, or zero for a zero vector: a handle towards a coincident
// neighbour collapses onto its point instead of turning into NaN.
D3 direction(D3 v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0.0)
        return {0, 0, 0};
    return {v.x / len, v.y / len, v.z / len};
}

// The point at distance d from the first point on the line towards the second; only the direction
// of the second point matters, not how far away it is.
D3 handle(const D3& from, double d, const D3& towards)
{
    const D3 n = direction({towards.x - from.x, towards.y - from.y, towards.z - from.z});
    return {from.x + d * n.x, from.y + d * n.y, from.z + d * n.z};
}

} // namespace

CatmullRomSpline::CatmullRomSpline()
{
    const double s = 0.5;
    // Rows are the powers t^3, t^2, t and 1, columns the four points. With s = 0.5 they are twice
    // the usual Catmull-Rom matrix, which Basis makes up for by halving its sum.
    const double basis[4][4] = {
        {-2 * s, 2 * (2 - s), 2 * (s - 2), 2 * s},
        {4 * s, 2 * (s - 3), 2 * (3 - 2 * s), -2 * s},
        {-2 * s, 0, 2 * s, 0},
        {0, 2, 0, 0},
    };
    std::copy(&basis[0][0], &basis[0][0] + 16, &m_basis[0][0]);
}

void CatmullRomSpline::AddPoint(int tag, const Vec3* point)
{
    // Points and tags share an index, so both lists must grow and shrink together.
    m_points.push_back(*point);
    m_tags.push_back(tag);
}

void CatmullRomSpline::AddPointXYZ(int tag, double x, double y, double z)
{
    const Vec3 p{float(x), float(y), float(z)};
    AddPoint(tag, &p);
}

void CatmullRomSpline::Clear()
{
    m_points.clear();
    m_tags.clear();
}

// At t = 0 only p1 has a weight and at t = 1 only p2, so the curve runs from p1 to p2 while p0 and
// p3 merely shape it.
double CatmullRomSpline::Basis(float p0, float p1, float p2, float p3, double t) const
{
    const double p[4] = {p0, p1, p2, p3};
    const double t2 = t * t, t3 = t2 * t;
    double sum = 0.0;
    for (int k = 0; k < 4; ++k)
        sum += (m_basis[0][k] * t3 + m_basis[1][k] * t2 + m_basis[2][k] * t + m_basis[3][k]) * p[k];
    return 0.5 * sum;
}

void CatmullRomSpline::EvaluateSegment(int segment, double t, Vec3* out) const
{
    // Reads four points from segment on without a range check: segment + 3 must be a valid index.
    const Vec3* p = &m_points[size_t(segment)];
    *out = Vec3(float(Basis(p[0].x, p[1].x, p[2].x, p[3].x, t)),
                float(Basis(p[0].y, p[1].y, p[2].y, p[3].y, t)),
                float(Basis(p[0].z, p[1].z, p[2].z, p[3].z, t)));
}

// Evaluates segment 0, so the window has to be in m_points before the call.
void CatmullRomSpline::sampleWindow(std::vector<Vec3>& out, double from, double step) const
{
    for (double t = from; t <= 1.0; t += step) {
        Vec3 v;
        EvaluateSegment(0, t, &v);
        out.push_back(v);
    }
}

int CatmullRomSpline::Sample(std::vector<Vec3>& out, int count)
{
    const int n = GetPointCount();
    if (n < 2 || count < 1)
        return 0;
    // The count applies to each span, not the whole curve. A count of 1 makes the step infinite,
    // so only the first control point comes out.
    const double step = 1.0 / double(count - 1);
    // Each window overwrites m_points, so the samples are taken from this copy; afterwards the
    // spline holds the last window instead of the points added.
    const std::vector<Vec3> p = m_points;
    const auto setWindow = [this](const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
        m_points = {a, b, c, d};
        m_tags.assign(4, 0);
    };
    if (n == 2) {
        setWindow(p[0], p[0], p[1], p[1]);
        sampleWindow(out, 0.0, step);
        return int(out.size());
    }
    // Doubling the first point gives the span from p[0] to p[1] its missing neighbour; the last
    // point is doubled in the same way below.
    setWindow(p[0], p[0], p[1], p[2]);
    sampleWindow(out, 0.0, step);
    for (int j = 0; j <= n - 3; ++j) {
        const Vec3& last = j == n - 3 ? p[size_t(j + 2)] : p[size_t(j + 3)];
        setWindow(p[size_t(j)], p[size_t(j + 1)], p[size_t(j + 2)], last);
        // Starts one step in, because the previous window ended on this span's first point. Four
        // points with a count of 5 give 5 + 4 + 4 = 13 samples.
        sampleWindow(out, step, step);
    }
    return int(out.size());
}

double CatmullRomSpline::chords(std::vector<double>& c) const
{
    const int n = GetPointCount();
    c.assign(size_t(std::max(0, n - 1)), 0.0);
    double total = 0.0;
    for (int j = 0; j + 1 < n; ++j) {
        const D3 a = widen(m_points[size_t(j)]), b = widen(m_points[size_t(j + 1)]);
        const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
        // Points that differ only in z get a chord of 0, and the samplers skip that span.
        c[size_t(j)] = PlanarDistanceDouble(pa, pb);
        total += c[size_t(j)];
    }
    return total;
}

Vec3 CatmullRomSpline::spanPoint(int span, double d, double t) const
{
    const int n = GetPointCount();
    const D3 a = widen(m_points[size_t(span)]);
    const D3 b = widen(m_points[size_t(span + 1)]);
    // An end span has no outer neighbour, so the other end is mirrored through the end point and
    // the curve leaves along the chord.
    const D3 pre = span > 0 ? handle(a, d, widen(m_points[size_t(span - 1)]))
                            : handle(a, d, {2 * a.x - b.x, 2 * a.y - b.y, 2 * a.z - b.z});
    const D3 post = span + 2 < n ? handle(b, d, widen(m_points[size_t(span + 2)]))
                                 : handle(b, d, {2 * b.x - a.x, 2 * b.y - a.y, 2 * b.z - a.z});
    return Vec3(float(Basis(float(pre.x), float(a.x), float(b.x), float(post.x), t)),
                float(Basis(float(pre.y), float(a.y), float(b.y), float(post.y), t)),
                float(Basis(float(pre.z), float(a.z), float(b.z), float(post.z), t)));
}

int CatmullRomSpline::SampleByCount(std::vector<Vec3>& out, int count) const
{
    if (GetPointCount() < 2)
        return 0;
    std::vector<double> c;
    const double total = chords(c);
    if (total == 0.0) {
        out.clear();
        return 0;
    }
    for (size_t j = 0; j < c.size(); ++j) {
        // The span's share of count by chord length, usually a fraction. A count of 10 over two
        // equal chords gives m = 5, a step of 0.25 and samples at t = 0, 0.25, 0.5 and 0.75.
        const double m = count * std::min(c[j] / total, 1.0);
        if (m == 0.0)
            continue; // two coincident control points: nothing to sample between them
        double step = 1.0 / (m - 1.0);
        // A share below one point gives a negative step, with which t would never reach 1.
        if (step < 0.0)
            step = 0.01;
        for (double t = 0.0; t < 1.0; t += step) {
            if (1.0 - t < step)
                t = t + (1.0 - t) * 0.5; // the last sample moves halfway towards the span's end
            out.push_back(spanPoint(int(j), c[j], t));
        }
    }
    return int(out.size());
}

int CatmullRomSpline::SampleBySpacing(std::vector<Vec3>& out, double spacing) const
{
    if (GetPointCount() < 2 || spacing <= 0.0)
        return 0;
    std::vector<double> c;
    const double total = chords(c);
    if (total == 0.0) {
        out.clear();
        return 0;
    }
    for (size_t j = 0; j < c.size(); ++j) {
        if (c[j] == 0.0)
            continue;
        // The spacing is taken along the chord: a chord of 10 and a spacing of 2.5 give a step of
        // 0.25. A spacing longer than the chord leaves one sample, at t = 0.5.
        const double step = 1.0 / (c[j] / spacing);
        for (double t = 0.0; t <= 1.0; t += step) {
            if (1.0 - t < step)
                t = t + (1.0 - t) * 0.5;
            out.push_back(spanPoint(int(j), c[j], t));
        }
    }
    return int(out.size());
}

void CatmullRomSpline::arcTable(std::vector<ArcStation>& table, bool planar) const
{
    table.clear();
    if (GetPointCount() < 2)
        return;
    std::vector<double> c;
    if (chords(c) == 0.0)
        return;
    // 0.02 mm steps: the polyline's shortfall against the curve stays far
    // below a micrometre for any arch a hand draws.
    const double fine = 0.002;
    double arc = 0.0;
    Vec3 prev;
    bool first = true;
    for (size_t j = 0; j < c.size(); ++j) {
        if (c[j] == 0.0)
            continue;
        const D3 a = widen(m_points[j]), b = widen(m_points[j + 1]);
        const double chord3 = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        // A chord of 1 gets about 750 steps; a very short one still gets 16, and the upper limit
        // bounds the table's size.
        const int steps = std::clamp(int(std::ceil(std::max(c[j], chord3) * 1.5 / fine)), 16, 100000);
        // Later spans begin at k = 1, since the station before them already stands on the joint.
        for (int k = first ? 0 : 1; k <= steps; ++k) {
            const double t = double(k) / steps;
            const Vec3 p = spanPoint(int(j), c[j], t);
            if (!first) {
                const double dx = double(p.x) - prev.x, dy = double(p.y) - prev.y;
                const double dz = planar ? 0.0 : double(p.z) - prev.z;
                arc += std::sqrt(dx * dx + dy * dy + dz * dz);
            }
            table.push_back({int(j), t, arc});
            prev = p;
            first = false;
        }
    }
}

double CatmullRomSpline::ArcLength(bool planar) const
{
    std::vector<ArcStation> table;
    arcTable(table, planar);
    return table.empty() ? 0.0 : table.back().arc;
}

double CatmullRomSpline::SampleByArcLength(std::vector<Vec3>& out, int count, bool planar) const
{
    std::vector<ArcStation> table;
    arcTable(table, planar);
    if (table.empty())
        return 0.0;
    std::vector<double> c;
    // The same chords arcTable used; spanPoint needs them to rebuild the identical curve.
    chords(c);
    const double length = table.back().arc;
    size_t k = 0;
    for (int i = 0; i < count; ++i) {
        const double target = count > 1 ? length * double(i) / double(count - 1) : 0.0;
        // Targets never decrease, so k only moves forward and the table is walked once. Stopping
        // at the last pair keeps k + 1 valid.
        while (k + 2 < table.size() && table[k + 1].arc < target)
            ++k;
        const ArcStation& a = table[k];
        const ArcStation& b = table[k + 1 < table.size() ? k + 1 : k];
        // The last sample is taken at t = 1 of the last listed span, so rounding in the lengths
        // cannot move it off the curve's end.
        if (i == count - 1 && count > 1) {
            out.push_back(spanPoint(table.back().span, c[size_t(table.back().span)], 1.0));
            continue;
        }
        // Within one fine step the parameter runs evenly with the length;
        // a step across two spans starts its span at t = 0.
        const double f = b.arc > a.arc ? std::clamp((target - a.arc) / (b.arc - a.arc), 0.0, 1.0) : 0.0;
        const int span = b.span;
        const double ta = a.span == span ? a.t : 0.0;
        out.push_back(spanPoint(span, c[size_t(span)], ta + (b.t - ta) * f));
    }
    return length;
}

float CatmullRomSpline::PlanarDistance(const Vec3* a, const Vec3* b)
{
    const float dx = b->x - a->x, dy = b->y - a->y;
    return std::sqrt(dx * dx + dy * dy);
}

double CatmullRomSpline::PlanarDistanceDouble(const double* a, const double* b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    return std::sqrt(dx * dx + dy * dy);
}
