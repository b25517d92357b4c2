/*
 * Maps nerve canals from volume space onto the flattened arch curve and builds the triangle tube
 * drawn around them there. ProjectSamples sends each sample through ProjectToPanorama and then
 * rebuilds the tube from the result; ProjectControlPoints does the same mapping for the control
 * points but leaves the tube alone. The panorama lists are derived data, emptied and refilled on
 * each call, so they go stale when the curve or the canal changes.
 */
#include "Views/NerveEngine.h"

#include "Views/Panorama/PanoramaCurve.h"
#include "solvaneApp.h"

#include <cmath>

using gfx::Vec3;

namespace NerveEngine {

namespace {

// Distance in x and y only, since the panorama keeps z as it is.
float Planar(const Vec3& a, const Vec3& b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// The normal of the plane through a, b and the origin; any perpendicular of
// the segment when the three are in line.
Vec3 RingStart(const Vec3& a, const Vec3& b, const Vec3& along)
{
    Vec3 e = gfx::Vec3Normalize(gfx::Vec3Cross(b - a, -a));
    if (gfx::Vec3Length(e) == 0.0f) {
        // Crossing with z gives a perpendicular unless the segment itself runs along z; then the x
        // axis is one.
        e = gfx::Vec3Normalize(gfx::Vec3Cross(along, Vec3(0, 0, 1)));
        if (gfx::Vec3Length(e) == 0.0f)
            e = Vec3(1, 0, 0);
    }
    return e;
}

} // namespace

bool ProjectToPanorama(const PanoramaCurveState& curve, const Vec3& p, Vec3* out)
{
    const std::vector<CurveSample>& level = curve.m_vecLevelPoints;
    const size_t n = level.size();
    if (n < 2)
        return false;
    float best = 10000.0f;
    size_t bestJ = 0;
    float side = 1.0f;
    // The nearest sample is taken, not the nearest spot between samples, and the last sample is
    // left out of the search. On a tie the earlier one stays.
    for (size_t j = 0; j + 1 < n; ++j) {
        const float d = Planar(p, level[j].m_vWorld);
        if (d < best) {
            best = d;
            bestJ = j;
            // The offset curves are read at the same index as the level points. If both are too
            // short, both distances are 0 and the side stays positive.
            const float d1 = j < curve.m_vecOffsetCurve1.size() ? Planar(p, curve.m_vecOffsetCurve1[j].m_vWorld) : 0.0f;
            const float d2 = j < curve.m_vecOffsetCurve2.size() ? Planar(p, curve.m_vecOffsetCurve2[j].m_vWorld) : 0.0f;
            side = d2 < d1 ? -1.0f : 1.0f;
        }
    }
    // The curve's middle is x = 0. With 100 level points, length 80 and nearest sample 25, u is
    // 0.25 and x is 0.25*80 - 40 = -20.
    const float u = float(bestJ) / float(n);
    *out = Vec3(u * curve.m_fLength - 0.5f * curve.m_fLength, side * best, p.z);
    return true;
}

void ProjectSamples(const PanoramaCurveState& curve, std::vector<NerveCanal>& canals)
{
    for (NerveCanal& c : canals) {
        // Clearing first means that a curve too short to project on leaves no old samples, and the
        // tube built from the empty list is empty too.
        c.m_panoSamples.clear();
        Vec3 q;
        for (const Vec3& s : c.m_samples)
            if (ProjectToPanorama(curve, s, &q))
                c.m_panoSamples.push_back(q);
        BuildPanoramaTube(c);
    }
}

void ProjectControlPoints(const PanoramaCurveState& curve, std::vector<NerveCanal>& canals)
{
    for (NerveCanal& c : canals) {
        c.m_panoControlPoints.clear();
        Vec3 q;
        for (const NervePoint& p : c.m_controlPoints)
            if (ProjectToPanorama(curve, p.m_vPos, &q)) {
                NervePoint np;
                np.m_vPos = q;
                c.m_panoControlPoints.push_back(np);
            }
    }
}

void BuildPanoramaTube(NerveCanal& canal)
{
    canal.m_panoTube.clear();
    canal.m_nPanoTubeVertexCount = 0;
    const std::vector<Vec3>& s = canal.m_panoSamples;
    const float r = canal.m_fRadius;
    const float step = 10.0f * float(M_PI) / 180.0f;
    // The end ring is turned to the direction of the next segment, which starts with that same
    // ring, so neighbouring pieces meet without a gap. The last segment has no successor and gets
    // no tube: five points give three pieces and 3 * 324 = 972 vertices.
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        const Vec3 B = gfx::Vec3Normalize(s[i + 1] - s[i]);
        const Vec3 C = gfx::Vec3Normalize(s[i + 2] - s[i + 1]);
        const Vec3 E = RingStart(s[i], s[i + 1], B) * r;
        const Vec3 F = RingStart(s[i + 1], s[i + 2], C) * r;
        for (int m = 0; m < 36; ++m) {
            const Vec3 a = s[i] + gfx::Vec3TransformNormal(E, gfx::MatrixRotationAxis(B, m * step));
            const Vec3 b = s[i + 1] + gfx::Vec3TransformNormal(F, gfx::MatrixRotationAxis(C, m * step));
            const Vec3 c = s[i] + gfx::Vec3TransformNormal(E, gfx::MatrixRotationAxis(B, (m + 1) * step));
            const Vec3 d = s[i + 1] + gfx::Vec3TransformNormal(F, gfx::MatrixRotationAxis(C, (m + 1) * step));
            const Vec3 normal = gfx::Vec3Normalize(gfx::Vec3Cross(b - a, c - b));
            // Two triangles form the side wall and the third, a, c, s[i], closes a slice of the
            // disc at the segment's start. All nine vertices share the wall's flat normal.
            for (const Vec3& v : {b, a, c, c, d, b, a, c, s[i]})
                canal.m_panoTube.push_back(TubeVertex{v, normal});
        }
        canal.m_nPanoTubeVertexCount += 36 * 9;
    }
}

} // namespace NerveEngine
