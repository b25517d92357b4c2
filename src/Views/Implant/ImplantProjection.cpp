#include "Views/Implant/ImplantProjection.h"

#include <algorithm>
#include <cmath>

#include "Views/Panorama/PanoramaCurve.h"
#include "solvaneApp.h"

namespace ImplantProjection {

namespace {

// Distances in the axial plane: a part's place along and across the arch
// does not depend on the height of its points.
float Planar(const gfx::Vec3& a, const gfx::Vec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool Valid(const solvaneApp& app, int i)
{
    return i >= 0 && size_t(i) < app.m_vecFixtures.size() && size_t(i) < app.m_vecAbutments.size()
           && size_t(i) < app.m_vecCrowns.size();
}

// How far beyond the band's half width an abutment or its crown is still
// found along the arch: 0.3 of the abutment's length (mm, to world units).
float AbutmentReach(const AbutmentObject& a)
{
    return a.m_info.m_strLength.toFloat() * 0.1f * 0.3f;
}

} // namespace

Outline Project(const PanoramaCurveState& curve, const std::vector<MeshVertex>& mesh, const gfx::Matrix& M,
                const gfx::Vec3& reference, float size, Columns columns)
{
    Outline out;
    const auto& S = curve.m_vecSamples;
    const int count = int(S.size());
    const float L = curve.m_fLength;
    const float W = curve.m_fThickness;
    if (count == 0 || !(L > 0.0f) || curve.m_vecOffsetCurve1.size() < S.size()
        || curve.m_vecOffsetCurve2.size() < S.size())
        return out;
    const float half = W * 0.5f;
    const float step = CurveColumns::Spacing(count, L);

    // The column nearest to the part.
    int g = -1;
    float best = 100.0f;
    for (int m = 0; m < count; ++m) {
        const float d = Planar(reference, S[size_t(m)].m_vWorld);
        if (d < half + size && d < best) {
            g = m;
            best = d;
        }
    }
    if (g < 0)
        return out;
    int lo = 0, hi = count;
    if (columns == Columns::Window) {
        const int w = step > 0.0f ? int(size / step) : count;
        lo = std::clamp(g - w, 0, count);
        hi = std::clamp(g + w, 0, count);
    }

    out.points.reserve(mesh.size());
    out.minY = 100.0f;
    out.maxY = -100.0f;
    for (const MeshVertex& mv : mesh) {
        const gfx::Vec3 V = gfx::Vec3TransformCoord(gfx::Vec3(mv.x, mv.y, mv.z), M);
        best = 100.0f;
        for (int j = lo; j < hi; ++j) {
            const float d = Planar(V, S[size_t(j)].m_vWorld);
            if (d < half && d < best) {
                g = j;
                best = d;
            }
        }
        // Across the band: the nearest of 101 points of the column's cross
        // line; the first wins a tie.
        const gfx::Vec3 a = curve.m_vecOffsetCurve1[size_t(g)].m_vWorld;
        const gfx::Vec3 b = curve.m_vecOffsetCurve2[size_t(g)].m_vWorld;
        float bestT = 0.0f, bestD = -1.0f;
        float t = 0.0f;
        for (int k = 0; k <= 100 && t < 1.0f; ++k, t += 0.01f) {
            const float d = Planar(V, a + (b - a) * t);
            if (bestD < 0.0f || d < bestD) {
                bestD = d;
                bestT = t;
            }
        }
        const gfx::Vec3 p(CurveColumns::ImageX(count, L, float(g)), W * (1.0f - bestT) - W * 0.5f, V.z);
        out.minY = std::min(out.minY, p.y);
        out.maxY = std::max(out.maxY, p.y);
        out.points.push_back(p);
    }
    if (out.points.empty())
        out.minY = out.maxY = 0.0f;
    return out;
}

void ProjectFixture(const PanoramaCurveState& curve, solvaneApp& app, int i)
{
    if (!Valid(app, i))
        return;
    FixtureObject& f = app.m_vecFixtures[size_t(i)];
    const float size = f.m_info.m_strLength.toFloat() * 0.1f * 0.5f;
    Outline o = Project(curve, f.m_vecMesh, f.GetWorldMatrix(), f.m_vPosition, size);
    f.m_vecPanoOutline = std::move(o.points);
    f.m_fPanoMinY = o.minY;
    f.m_fPanoMaxY = o.maxY;
}

void ProjectAbutment(const PanoramaCurveState& curve, solvaneApp& app, int i)
{
    if (!Valid(app, i))
        return;
    const gfx::Matrix F = app.m_vecFixtures[size_t(i)].GetWorldMatrix();
    AbutmentObject& a = app.m_vecAbutments[size_t(i)];
    const gfx::Vec3 seat = a.m_vPosition;
    const gfx::Matrix M = gfx::MatrixTranslation(seat.x, seat.y, seat.z) * F;
    // Abutments and crowns are wider than they are long: a window sized by
    // their length would squash them, so every column is searched. Their
    // length still widens the reach of the band, as the fixture's does.
    a.m_vecPanoOutline =
        Project(curve, a.m_vecMesh, M, gfx::Vec3TransformCoord(seat, F), AbutmentReach(a), Columns::All).points;
}

void ProjectCrown(const PanoramaCurveState& curve, solvaneApp& app, int i)
{
    if (!Valid(app, i))
        return;
    const FixtureObject& f = app.m_vecFixtures[size_t(i)];
    CrownObject& c = app.m_vecCrowns[size_t(i)];
    const gfx::Vec3 seat = c.m_vPosition;
    // The crown as the views draw it: its scale and its own turn too, or an
    // unlocked crown of an upper-jaw implant would lie mirrored on the panorama.
    const gfx::Matrix own = gfx::MatrixScaling(c.m_fScale[0], c.m_fScale[1], c.m_fScale[2]) * c.GetWorldMatrix();
    const bool locked = f.m_bLockCrown != 0;
    const gfx::Matrix M = locked ? own * f.GetWorldMatrix() : own;
    const gfx::Vec3 reference = locked ? gfx::Vec3TransformCoord(seat, f.GetWorldMatrix()) : seat;
    // The crown reaches as far as its abutment does.
    c.m_vecPanoOutline =
        Project(curve, c.m_vecMesh, M, reference, AbutmentReach(app.m_vecAbutments[size_t(i)]), Columns::All).points;
}

void ProjectImplant(const PanoramaCurveState& curve, solvaneApp& app, int i)
{
    ProjectFixture(curve, app, i);
    ProjectAbutment(curve, app, i);
    ProjectCrown(curve, app, i);
}

} // namespace ImplantProjection
