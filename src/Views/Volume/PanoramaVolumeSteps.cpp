/*
 * Supplies the calculations for implant parts in a 3D scene: placing fixtures, abutments and
 * crowns, picking and turning them, measuring gaps to nerve canals and between fixtures, and
 * producing measurement texts, section planes and sculpt masks. The functions keep no state; they
 * change the objects handed in or return values. Parts with the same list index belong together,
 * and an abutment or locked crown is mapped through its fixture's matrix, so rotation matrices and
 * stored axes have to change together. A mesh is a flat vertex list in which three successive
 * vertices make a triangle.
 */
#include "Views/Volume/PanoramaVolumeSteps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "DB/Framework/ImplantManipulators.h"
#include "Views/Common/GeometryHelpers.h"
#include "Views/Common/ViewCamera.h"
#include "solvaneApp.h"

using gfx::Matrix;
using gfx::Vec2;
using gfx::Vec3;

namespace PanoVolume {

namespace {

constexpr float kDegToRad = 0.017453292f;

// Box of whole triangles of a mesh (a trailing partial triangle is left out).
void MeshBox(const std::vector<MeshVertex>& mesh, Vec3* lo, Vec3* hi)
{
    *lo = Vec3(FLT_MAX, FLT_MAX, FLT_MAX);
    *hi = Vec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    // Integer division drops the remainder: 8 vertices count as 6. With no whole triangle the box
    // stays inverted, lo above hi.
    const size_t n = mesh.size() / 3 * 3;
    for (size_t k = 0; k < n; ++k) {
        const MeshVertex& v = mesh[k];
        lo->x = std::min(lo->x, v.x);
        lo->y = std::min(lo->y, v.y);
        lo->z = std::min(lo->z, v.z);
        hi->x = std::max(hi->x, v.x);
        hi->y = std::max(hi->y, v.y);
        hi->z = std::max(hi->z, v.z);
    }
}

std::vector<MeshVertex> WholeTriangles(const std::vector<MeshVertex>& mesh)
{
    return std::vector<MeshVertex>(mesh.begin(), mesh.begin() + long(mesh.size() / 3 * 3));
}

Vec3 Turn(const Vec3& v, const Matrix& R)
{
    // About the origin: the axes are directions.
    return gfx::Vec3TransformCoord(v, R);
}

} // namespace

bool HasAllParts(const std::vector<FixtureObject>& f, const std::vector<AbutmentObject>& a,
                 const std::vector<CrownObject>& c, int i)
{
    // The three lists run in parallel, so an index must be valid in each before the parts are used
    // together.
    return i >= 0 && i < int(f.size()) && i < int(a.size()) && i < int(c.size());
}

// ---------------------------------------------------------------- placement

bool PlaceFixture(FixtureObject& f, const Vec3& pointView, const Vec3& pointWorld, int listIndex)
{
    if (f.m_bPlaced == 1)
        return false;
    // Stored before the mesh test, so the index is set even when an empty mesh refuses the
    // placement.
    f.m_nListIndex = listIndex;
    if (f.m_vecModelMesh.empty())
        return false;
    f.m_vPlacePoint = pointWorld;
    f.m_vPosition = pointView;
    Matrix R = gfx::MatrixIdentity();
    // An upper-jaw fixture gets a half turn about its own Y axis; otherwise m_matRotation keeps
    // its value and R stays identity.
    if (f.m_bUpperJaw == 1) {
        R = gfx::MatrixRotationAxis(f.m_vAxisY, 180.0f * kDegToRad);
        f.m_matRotation = R;
    }
    f.m_vecMesh = WholeTriangles(f.m_vecModelMesh);
    MeshBox(f.m_vecMesh, &f.m_vBoundsMin, &f.m_vBoundsMax);
    f.m_vDensityCenter = Vec3();
    f.m_vManipCenter = Vec3();
    ImplantManipulators::BuildFixtureAxisLines(f);
    ImplantManipulators::BuildFixtureGuideQuads(f);
    // Reads the axes and m_vManipCenter, so it runs after the centre is reset and before X and Z
    // are turned below. The lines thus keep the unturned directions, while the half turn sits in
    // m_matRotation.
    BuildFixturePickLines(f);
    f.m_bPlaced = 1;
    f.m_bLockCrown = 1;
    f.m_bShowCrown = 1;
    f.m_info.m_strPlacedLength = f.m_info.m_strLength;
    // Y is the axis of the turn and stays as it is; X and Z are reversed to agree with
    // m_matRotation.
    if (f.m_bUpperJaw == 1) {
        f.m_vAxisX = Turn(f.m_vAxisX, R);
        f.m_vAxisZ = Turn(f.m_vAxisZ, R);
    }
    return true;
}

bool PlaceAbutment(AbutmentObject& a, const Vec3& seat)
{
    if (a.m_bPlaced == 1 || a.m_vecModelMesh.empty())
        return false;
    a.m_vPosition = seat;
    a.m_vecMesh = WholeTriangles(a.m_vecModelMesh);
    MeshBox(a.m_vecMesh, &a.m_vBoundsMin, &a.m_vBoundsMax);
    // The box corners are shifted in place by the mesh centre, so running this twice would shift
    // them twice; the m_bPlaced test at the top prevents that.
    const Vec3 c = (a.m_vBoundsMin + a.m_vBoundsMax) * 0.5f;
    for (auto& row : a.m_vBoxCorners)
        for (Vec3& p : row)
            p += c;
    a.m_vManipCenter = c;
    ImplantManipulators::BuildAbutmentGuideQuads(a);
    a.m_bPlaced = 1;
    return true;
}

bool PlaceCrown(CrownObject& c, const Vec3& seat, const FixtureObject& fixture)
{
    if (c.m_bPlaced == 1 || c.m_vecModelMesh.empty())
        return false;
    c.m_vPosition = seat;
    c.m_vecMesh = WholeTriangles(c.m_vecModelMesh);
    MeshBox(c.m_vecMesh, &c.m_vBoundsMin, &c.m_vBoundsMax);
    c.m_vManipCenter = Vec3();
    c.m_bPlaced = 1;
    c.m_fScale = {{1.0f, 1.0f, 1.0f}};
    // The crown's axes take the same half turn as the fixture's. PlaceFixture leaves the Y axis
    // unchanged, so R comes out the same before and after the fixture is placed.
    if (fixture.m_bUpperJaw == 1) {
        const Matrix R = gfx::MatrixRotationAxis(fixture.m_vAxisY, 180.0f * kDegToRad);
        c.m_vAxisX = Turn(c.m_vAxisX, R);
        c.m_vAxisZ = Turn(c.m_vAxisZ, R);
    }
    return true;
}

void BuildFixturePickLines(FixtureObject& f)
{
    const Vec3 axes[3] = {f.m_vAxisX, f.m_vAxisY, f.m_vAxisZ};
    // Points lie 0.1 axis lengths apart with point 50 on the centre: for a unit axis, point 0 is
    // at -5 and point 60 at +1.
    for (int a = 0; a < 3; ++a)
        for (int j = 0; j < ManipulatorGeometry::kLinePoints; ++j)
            f.m_manip.m_vLine[size_t(a)][size_t(j)] = f.m_vManipCenter + (axes[a] * float(j - 50)) * 0.1f;
}

// ---------------------------------------------------------------- pick matrices

Matrix FixturePickMatrix(const FixtureObject& f, const Matrix& C)
{
    return f.GetWorldMatrix() * C;
}

Matrix AbutmentPickMatrix(const AbutmentObject& a, const FixtureObject& f, const Matrix& C)
{
    // Matrices apply from left to right: the abutment's shift, the fixture's world matrix, then C.
    // The abutment therefore follows its fixture.
    return a.GetTranslationMatrix() * FixturePickMatrix(f, C);
}

Matrix CrownPickMatrix(const CrownObject& c, const FixtureObject& f, const Matrix& C)
{
    // A locked crown rides on its fixture; an unlocked one stands in the scene by its own matrix
    // alone.
    if (f.m_bLockCrown)
        return c.GetWorldMatrix() * FixturePickMatrix(f, C);
    return c.GetWorldMatrix() * C;
}

Vec2 ScreenMap::operator()(const Vec3& p) const
{
    const Vec3 q = gfx::Vec3TransformCoord(p, M);
    Vec3 s;
    ProjectToScreen(&s, &q, W, H, &V, &P, nullptr);
    return Vec2(s.x, s.y);
}

bool IsPointInsideEdge(const Vec3& S, const Vec3& E, const Vec3& C)
{
    // Twice the signed area of the triangle S, E, C; zero, a point on the edge's line, counts as
    // inside.
    const float v = (E.y - S.y) * C.x + (S.x - E.x) * C.y + E.x * S.y - S.x * E.y;
    return !(v < 0.0f); // NaN counts as inside
}

bool TriangleContains(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& p)
{
    const Vec3 a(A.x, A.y, 0), b(B.x, B.y, 0), c(C.x, C.y, 0), q(p.x, p.y, 0);
    // Only one winding is hit: (0,0), (1,0), (0,-1) contains (0.2,-0.2) with edge values 0.2, 0.6
    // and 0.2. The reverse order negates them and misses.
    return IsPointInsideEdge(a, b, q) && IsPointInsideEdge(b, c, q) && IsPointInsideEdge(c, a, q);
}

bool MeshUnderCursor(const std::vector<MeshVertex>& mesh, const ScreenMap& map, const Vec2& cursor)
{
    // The first triangle hit settles the answer; depth is not compared, so the result says only
    // that the cursor is over the mesh.
    for (size_t t = 0; t + 2 < mesh.size(); t += 3) {
        const Vec2 A = map(Vec3(mesh[t].x, mesh[t].y, mesh[t].z));
        const Vec2 B = map(Vec3(mesh[t + 1].x, mesh[t + 1].y, mesh[t + 1].z));
        const Vec2 C = map(Vec3(mesh[t + 2].x, mesh[t + 2].y, mesh[t + 2].z));
        if (TriangleContains(A, B, C, cursor))
            return true;
    }
    return false;
}

int NearestRingSample(const std::array<Vec3, ManipulatorGeometry::kRingPoints>& ring, const ScreenMap& map,
                      const Vec2& cursor)
{
    int best = 0;
    // A sample must be nearer than 10000 px to be taken; if none is, the result is index 0.
    float dmin = 10000.0f;
    for (int k = 0; k < ManipulatorGeometry::kRingPoints; ++k) {
        const Vec2 s = map(ring[size_t(k)]);
        const float d = std::sqrt((s.x - cursor.x) * (s.x - cursor.x) + (s.y - cursor.y) * (s.y - cursor.y));
        if (d < dmin) {
            dmin = d;
            best = k;
        }
    }
    return best;
}

// ---------------------------------------------------------------- drag steps

float RingDragAngle(int ring, float pickStart, float pickNow)
{
    // Ring 1 counts the other way: a pick going from 10 to 25 gives 15 there and -15 on the other
    // rings.
    return ring == 1 ? pickNow - pickStart : pickStart - pickNow;
}

void TurnAxes(Vec3 axes[3], int axis, const Matrix& R)
{
    // The axis of the turn maps to itself, so it is skipped and gathers no rounding error.
    for (int k = 0; k < 3; ++k)
        if (k != axis)
            axes[k] = Turn(axes[k], R);
}

Matrix TurnAboutOwnAxis(Matrix& rotation, Vec3 axes[3], int axis, float degrees)
{
    // Uses the axis in its present direction, so the new turn is appended after the rotation so
    // far. R is returned so that the caller can turn other axes by the same amount.
    const Matrix R = gfx::MatrixRotationAxis(axes[axis], degrees * kDegToRad);
    rotation = rotation * R;
    TurnAxes(axes, axis, R);
    return R;
}

bool RotateFixture(std::vector<FixtureObject>& fixtures, const std::vector<AbutmentObject>& abutments,
                   std::vector<CrownObject>& crowns, int i, float degrees)
{
    // Nothing turns unless all three parts exist at i and the fixture is highlighted.
    if (!HasAllParts(fixtures, abutments, crowns, i) || fixtures[size_t(i)].m_bHighlighted == 0)
        return false;
    FixtureObject& f = fixtures[size_t(i)];
    Vec3 axes[3] = {f.m_vAxisX, f.m_vAxisY, f.m_vAxisZ};
    // Axis 2 is Z, which TurnAxes leaves alone, so only X and Y are written back.
    const Matrix R = TurnAboutOwnAxis(f.m_matRotation, axes, 2, degrees);
    f.m_vAxisX = axes[0];
    f.m_vAxisY = axes[1];
    // A locked crown's axes must follow. Its own matrix is not touched, because CrownPickMatrix
    // already maps it through the fixture's rotation.
    if (f.m_bLockCrown) {
        CrownObject& c = crowns[size_t(i)];
        c.m_vAxisX = Turn(c.m_vAxisX, R);
        c.m_vAxisY = Turn(c.m_vAxisY, R);
    }
    return true;
}

float WheelAngle(int delta, bool ctrl)
{
    if (delta == 0)
        return 0.0f; // a horizontal wheel turns nothing
    const float step = ctrl ? 1.0f : 5.0f;
    // Only the sign of delta counts: 120 and 240 both give 5 degrees, or 1 with ctrl.
    return delta > 0 ? step : -step;
}

Vec3 ArrowKeyMove(ArrowKey key, bool shift, bool ctrl, const Vec3& axisX, const Vec3& axisY, const Vec3& axisZ)
{
    // Ctrl picks the finer step. Shift switches up and down from Z to Y, where up moves against
    // the axis; left and right ignore it.
    const float step = ctrl ? 0.05f : 0.2f;
    switch (key) {
    case ArrowKey::Left: return gfx::Vec3Normalize(axisX) * -step;
    case ArrowKey::Right: return gfx::Vec3Normalize(axisX) * step;
    case ArrowKey::Up: return shift ? gfx::Vec3Normalize(axisY) * -step : gfx::Vec3Normalize(axisZ) * step;
    case ArrowKey::Down: return shift ? gfx::Vec3Normalize(axisY) * step : gfx::Vec3Normalize(axisZ) * -step;
    }
    return Vec3();
}

// ---------------------------------------------------------------- selection

int PickNearestAlongRay(const std::vector<SelectCandidate>& parts, const Vec3& origin, const Vec3& dir)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (size_t j = 0; j < parts.size(); ++j) {
        const SelectCandidate& p = parts[j];
        if (!p.eligible)
            continue;
        // The ray is taken into the part's model space, where its box lies along the axes. A part
        // whose matrix has no inverse cannot be picked.
        Matrix inv;
        if (!gfx::MatrixInverse(&inv, nullptr, p.world))
            continue;
        const Vec3 o = gfx::Vec3TransformCoord(origin, inv);
        // Transformed as a direction, without the translation, and normalised again because the
        // matrix may scale.
        const Vec3 d = gfx::Vec3Normalize(gfx::Vec3TransformNormal(dir, inv));
        if (!IntersectRayBox(&o, &d, &p.boxMin, &p.boxMax))
            continue;
        // The part's model origin in the scene: the same space as the ray origin.
        const float distance = gfx::Vec3Length(gfx::Vec3TransformCoord(Vec3(), p.world) - origin);
        // Distance is measured to the part's origin, not to the point where the ray meets its box.
        // At equal distance the later part wins.
        if (best >= 0 && distance > bestDistance)
            continue;
        best = int(j);
        bestDistance = distance;
    }
    return best;
}

// ---------------------------------------------------------------- proximity

int ProximityStep(size_t vertexCount)
{
    // Thins a mesh to roughly 50 samples: 2000 vertices give step 40. Below 50 the division gives
    // 0, and the lower limit of 1 keeps the caller's loop advancing.
    return std::max(1, int(vertexCount / 50));
}

namespace {

// Distances are worked out in double with this type and narrowed to float only for the result.
struct P3
{
    double x, y, z;
    P3 operator+(const P3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    P3 operator-(const P3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    P3 operator*(double k) const { return {x * k, y * k, z * k}; }
};

P3 Wide(const Vec3& v) { return {v.x, v.y, v.z}; }
double Dot(const P3& a, const P3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Cross(const P3& a, const P3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(const P3& a) { return std::sqrt(Dot(a, a)); }

// Closest points of segments p0p1 and q0q1 (either may be a point): the distance.
double SegmentSegment(const P3& p0, const P3& p1, const P3& q0, const P3& q1, P3* onQ = nullptr)
{
    const P3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    const double eps = 1e-18;
    double s = 0.0, t = 0.0;
    // A segment of almost no length is treated as a point, which keeps the divisions by a and e
    // away from zero. FixtureNerveDistance relies on this when it passes a centre twice.
    if (a <= eps && e <= eps) {
        s = t = 0.0;
    } else if (a <= eps) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = Dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = Dot(d1, d2), den = a * e - b * b;
            // The nearest place on the first line, cut to the segment. Parallel segments have den
            // near 0 and no single nearest place, so s starts at 0.
            s = den > eps ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            // Once t is cut to an end of the second segment, s has to be found again for that end.
            // For (0,0,0)-(2,0,0) and (3,1,0)-(3,5,0), t = -0.25 becomes 0, s becomes 1 and the
            // distance is about 1.41.
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const P3 cp = p0 + d1 * s, cq = q0 + d2 * t;
    if (onQ)
        *onQ = cq;
    return Len(cp - cq);
}

// Distance from p to the triangle abc when p projects inside it, else -1
// (the edges then hold the nearest point).
double PointOverTriangle(const P3& p, const P3& a, const P3& b, const P3& c)
{
    const P3 n = Cross(b - a, c - a);
    const double nn = Dot(n, n);
    // A triangle without area has no usable normal; -1 leaves the answer to its edges.
    if (nn <= 1e-24)
        return -1.0;
    // h counts in lengths of n, hence the factor sqrt(nn) at the end. For (0,0,0), (2,0,0),
    // (0,2,0) and p = (0.5,0.5,3), n is (0,0,4), h is 0.75 and the distance is 3.
    const double h = Dot(p - a, n) / nn;
    const P3 q = p - n * h;
    if (Dot(Cross(b - a, q - a), n) < 0 || Dot(Cross(c - b, q - b), n) < 0 || Dot(Cross(a - c, q - c), n) < 0)
        return -1.0;
    return std::fabs(h) * std::sqrt(nn);
}

// Exact distance between the segment pq and the triangle abc; 0 where the
// segment pierces it. *onSegment gets the segment's nearest point.
double SegmentTriangle(const P3& p, const P3& q, const P3& a, const P3& b, const P3& c, P3* onSegment)
{
    const P3 n = Cross(b - a, c - a);
    const double nn = Dot(n, n);
    if (nn > 1e-24) {
        const double dp = Dot(p - a, n), dq = Dot(q - a, n);
        // The ends lie on opposite sides of the plane or touch it. With dp = 2 and dq = -6 the
        // crossing is at t = 0.25; dp equals dq only when both are 0, and then p itself is tested.
        if ((dp <= 0 && dq >= 0) || (dp >= 0 && dq <= 0)) {
            const double t = dp != dq ? dp / (dp - dq) : 0.0;
            const P3 x = p + (q - p) * t;
            if (PointOverTriangle(x, a, b, c) >= 0.0) {
                *onSegment = x;
                return 0.0;
            }
        }
    }
    // Without a crossing, the nearest pair is either an end of the segment over the face or a
    // point on one of the edges, so both kinds are tried. -1 means nothing found yet.
    double best = -1.0;
    for (const P3* e : {&p, &q}) {
        const double d = PointOverTriangle(*e, a, b, c);
        if (d >= 0.0 && (best < 0.0 || d < best)) {
            best = d;
            *onSegment = *e;
        }
    }
    const P3* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& e : edges) {
        P3 on{};
        // The triangle's edge goes first and pq second, because the point handed back lies on the
        // second segment.
        const double d = SegmentSegment(*e[0], *e[1], p, q, &on);
        if (best < 0.0 || d < best) {
            best = d;
            *onSegment = on;
        }
    }
    return best;
}

} // namespace

NerveProximity FixtureNerveDistance(const FixtureObject& f, const std::vector<NerveCanal>& nerves)
{
    // The true gap between the fixture's surface (its triangles) and each
    // canal's tube (the axis through its samples, widened by its radius):
    // a warning must never come late because a vertex was skipped.
    NerveProximity out;
    const size_t n = f.m_vecMesh.size();
    if (n == 0)
        return out;
    const Matrix W = f.GetWorldMatrix();
    std::vector<P3> v;
    v.reserve(n);
    for (const MeshVertex& m : f.m_vecMesh)
        v.push_back(Wide(gfx::Vec3TransformCoord(Vec3(m.x, m.y, m.z), W)));
    // Triangles; trailing vertices outside a whole triangle stand alone.
    struct Tri { size_t a, b, c; P3 centre; double reach; };
    std::vector<Tri> tris;
    for (size_t i = 0; i < n; i += 3) {
        // Indexes stop at the last vertex: with 8 vertices the final entry is (6, 7, 7), a flat
        // triangle that SegmentTriangle measures by its edges.
        const size_t a = i, b = std::min(i + 1, n - 1), c = std::min(i + 2, n - 1);
        const P3 centre = (v[a] + v[b] + v[c]) * (1.0 / 3.0);
        const double reach = std::max({Len(v[a] - centre), Len(v[b] - centre), Len(v[c] - centre)});
        tris.push_back({a, b, c, centre, reach});
    }
    // Centre and reach form a sphere round the whole fixture, a cheap test that drops distant
    // canal stretches before their triangles are visited.
    P3 centre{0, 0, 0};
    for (const P3& p : v)
        centre = centre + p * (1.0 / double(n));
    double reach = 0.0;
    for (const P3& p : v)
        reach = std::max(reach, Len(p - centre));
    for (const NerveCanal& canal : nerves) {
        const size_t m = canal.m_samples.size();
        const double r = canal.m_fRadius;
        for (size_t k = 0; k < m; ++k) {
            const P3 s0 = Wide(canal.m_samples[k]);
            // A canal with a single sample becomes a stretch of no length, in effect a ball of the
            // canal's radius. With more samples, the last one only ends the stretch before it.
            const P3 s1 = Wide(canal.m_samples[m > 1 ? std::min(k + 1, m - 1) : k]);
            if (m > 1 && k + 1 == m)
                break;
            // A stretch of canal out of the fixture's reach is not searched.
            if (SegmentSegment(s0, s1, centre, centre) - reach - r > 1.0)
                continue;
            for (const Tri& t : tris) {
                // A lower limit for the true gap, so skipping on it loses nothing: a stretch 5
                // from the centre, with reach 1 and radius 1.5, is at least 2.5 away.
                const double bound = SegmentSegment(s0, s1, t.centre, t.centre) - t.reach - r;
                if (bound >= double(out.distance) || bound > 1.0)
                    continue;
                P3 on{};
                const double d = SegmentTriangle(s0, s1, v[t.a], v[t.b], v[t.c], &on) - r;
                // Gaps above 1.0 are not reported and leave the default result. A negative value
                // means the canal's tube reaches into the fixture's surface.
                if (d <= 1.0 && d < double(out.distance)) {
                    out.distance = float(d);
                    out.nearest = Vec3(float(on.x), float(on.y), float(on.z));
                }
            }
        }
    }
    return out;
}

float FixturePairDistance(const FixtureObject& a, const FixtureObject& b, const Matrix& C)
{
    // 1000 stands for no near pair: positions more than 1.0 apart, an empty mesh, or no sampled
    // vertices within 1.0 of each other.
    float best = 1000.0f;
    if (gfx::Vec3Length(a.m_vPosition - b.m_vPosition) > 1.0f || a.m_vecMesh.empty() || b.m_vecMesh.empty())
        return best;
    const Matrix Ma = FixturePickMatrix(a, C), Mb = FixturePickMatrix(b, C);
    // Compares sampled vertices, at most 99 per fixture, and not the surfaces as
    // FixtureNerveDistance does. Both sets go through C, so the distance is measured after it.
    const size_t sa = size_t(ProximityStep(a.m_vecMesh.size())), sb = size_t(ProximityStep(b.m_vecMesh.size()));
    std::vector<Vec3> pa;
    for (size_t v = 0; v < a.m_vecMesh.size(); v += sa)
        pa.push_back(gfx::Vec3TransformCoord(Vec3(a.m_vecMesh[v].x, a.m_vecMesh[v].y, a.m_vecMesh[v].z), Ma));
    for (size_t v = 0; v < b.m_vecMesh.size(); v += sb) {
        const Vec3 q = gfx::Vec3TransformCoord(Vec3(b.m_vecMesh[v].x, b.m_vecMesh[v].y, b.m_vecMesh[v].z), Mb);
        for (const Vec3& p : pa) {
            const float d = gfx::Vec3Length(q - p);
            if (d <= 1.0f && d < best)
                best = d;
        }
    }
    return best;
}

// ---------------------------------------------------------------- measurements

QString Distance3DText(const Vec3& p0, const Vec3& p1)
{
    // Scene lengths are multiplied by 10 to give millimetres: 1.234 is shown as 12.34.
    const float d = gfx::Vec3Length(p1 - p0) * 10.0f;
    return QObject::tr("Dis : %1 mm").arg(double(d), 5, 'f', 2);
}

bool Angle3DTexts(const std::vector<Vec3>& p, QString* internal, QString* external)
{
    // Needs exactly three points with the vertex in the middle, and a second arm longer than 0.1.
    if (p.size() != 3 || gfx::Vec3Length(p[2] - p[1]) <= 0.1f)
        return false;
    const Vec3 u = gfx::Vec3Normalize(p[0] - p[1]), v = gfx::Vec3Normalize(p[2] - p[1]);
    // Rounding can push the dot product of unit vectors just past 1, where acos gives NaN, so it
    // is limited first. A right angle gives 90 and 270.
    const float A = std::acos(std::max(-1.0f, std::min(1.0f, gfx::Vec3Dot(u, v)))) * 57.29578f;
    *internal = QObject::tr("Internal : %1 deg").arg(double(A), 0, 'f', 2);
    *external = QObject::tr("External : %1 deg").arg(double(360.0f - A), 0, 'f', 2);
    return true;
}

// ---------------------------------------------------------------- section plane

void SectionPlaneCorners(const Vec3& p0, const Vec3& p1, float offset, float depth, Vec3 out[4])
{
    const Vec3 M = (p0 + p1) * 0.5f;
    const Vec3 A = gfx::Vec3Normalize(p1 - p0);
    // N is horizontal and at right angles to the line, so the plane stands upright across it, 6
    // units wide. For (0,0,0)-(4,0,0) and offset 1, the corners are at x = 3 and y = -3 and 3.
    const Vec3 N = gfx::Vec3Normalize(gfx::Vec3Cross(A, Vec3(0, 0, 1)));
    const Vec3 c0 = M + N * 3.0f + A * offset, c1 = M - N * 3.0f + A * offset;
    out[0] = Vec3(c0.x, c0.y, depth / 2);
    out[1] = Vec3(c1.x, c1.y, depth / 2);
    out[2] = Vec3(c1.x, c1.y, -depth / 2);
    out[3] = Vec3(c0.x, c0.y, -depth / 2);
}

float StepSectionOffset(float offset, int delta, float sectionWidth)
{
    offset += delta > 0 ? 0.05f : -0.05f;
    // The offset stays within half the width on either side of the middle: for width 2, a step up
    // from 0.98 ends at 1.
    const float half = sectionWidth / 2;
    return std::max(-half, std::min(half, offset));
}

// ---------------------------------------------------------------- sculpture

bool InsideOutline(const std::vector<Vec2>& outline, const Vec2& p)
{
    bool inside = false;
    const size_t n = outline.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2& a = outline[i];
        const Vec2& b = outline[j];
        // Counts the edges crossed to the right of p; an odd count is inside. The uneven
        // comparison counts a shared corner once and skips horizontal edges, so the division never
        // meets zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

std::vector<unsigned char> SculptMask(const std::vector<Vec2>& outline, const int dims[3], const Vec3& extent,
                                      const std::function<Vec2(const Vec3&)>& project)
{
    // Negative dimensions count as 0 and give an empty mask.
    const size_t count = size_t(std::max(0, dims[0])) * size_t(std::max(0, dims[1])) * size_t(std::max(0, dims[2]));
    std::vector<unsigned char> keep(count, 1);
    // Fewer than three points enclose nothing, so every voxel is kept.
    if (outline.size() < 3 || count == 0)
        return keep;
    size_t k = 0;
    for (int z = 0; z < dims[2]; ++z)
        for (int y = 0; y < dims[1]; ++y)
            for (int x = 0; x < dims[0]; ++x, ++k) {
                // The voxel's middle in a volume centred on the origin: with 4 voxels over an
                // extent of 8, x = 0 lies at -3 and x = 3 at 3.
                const Vec3 p((float(x) + 0.5f) / float(dims[0]) * extent.x - extent.x / 2,
                             (float(y) + 0.5f) / float(dims[1]) * extent.y - extent.y / 2,
                             (float(z) + 0.5f) / float(dims[2]) * extent.z - extent.z / 2);
                // Depth plays no part: every voxel that projects into the outline is cleared,
                // right through the volume. k runs with x fastest, then y, then z.
                if (InsideOutline(outline, project(p)))
                    keep[k] = 0;
            }
    return keep;
}

} // namespace PanoVolume
