/*
 * Rebuilds, picks and deletes nerve canals for the section views. Control points are run through a
 * spline to give samples, and the samples are wrapped in a tube, once in volume space and once in
 * panorama space. Picking projects tube triangles or control points to the screen and leaves its
 * result in the selection and picked flags, which PickedPointOfSelected and DeleteSelected read
 * afterwards. History entries refer to canals by index, so the canal list and the history have to
 * change together.
 */
#include "Views/NerveSectionSteps.h"

#include "Views/CatmullRomSpline.h"
#include "Views/NerveEngine.h"
#include "solvaneApp.h"

#include <cmath>

using gfx::Vec2;
using gfx::Vec3;

namespace NerveEngine {

namespace {

std::vector<Vec3> SplineThrough(const std::vector<Vec3>& points, int samplesPerSegment)
{
    std::vector<Vec3> out;
    CatmullRomSpline spline;
    for (const Vec3& p : points)
        spline.AddPointXYZ(0, p.x, p.y, p.z);
    spline.Sample(out, samplesPerSegment);
    return out;
}

// The shared tube construction works on a canal's panorama lists: lend it
// these samples and take the tube back.
std::vector<TubeVertex> TubeAround(const std::vector<Vec3>& samples, float radius)
{
    NerveCanal scratch;
    scratch.m_panoSamples = samples;
    scratch.m_fRadius = radius;
    BuildPanoramaTube(scratch);
    // A member of a local is not moved on return by itself; without std::move the whole vertex
    // list would be copied.
    return std::move(scratch.m_panoTube);
}

std::vector<Vec3> Positions(const std::vector<NervePoint>& points)
{
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (const NervePoint& p : points)
        out.push_back(p.m_vPos);
    return out;
}

} // namespace

float RadiusForSize(int setting, float current)
{
    static const float kRadius[6] = {0.05f, 0.075f, 0.1f, 0.125f, 0.15f, 0.175f};
    return setting >= 0 && setting < 6 ? kRadius[setting] : current;
}

void RebuildVolumeTube(NerveCanal& canal, float radius, int samplesPerSegment)
{
    // The tube is built from the new samples, so they come first. The radius only shapes the tube;
    // the canal's own m_fRadius is not updated.
    canal.m_samples = SplineThrough(Positions(canal.m_controlPoints), samplesPerSegment);
    canal.m_tube = TubeAround(canal.m_samples, radius);
    canal.m_nTubeVertexCount = int(canal.m_tube.size());
}

void RefitPanoramaTube(NerveCanal& canal, float radius, int samplesPerSegment)
{
    const std::vector<Vec3>& s = canal.m_panoSamples;
    const size_t m = s.size();
    // Without samples the old tube stays. The check also keeps m - 1 from wrapping around, as m is
    // unsigned.
    if (m == 0)
        return;
    std::vector<Vec3> ten;
    // The index is cut to a whole number, and i = 9 lands exactly on the last sample. With 100
    // samples, i = 5 takes sample 55; with five samples the picks are 0, 0, 0, 1, 1, 2, 2, 3, 3,
    // 4, so short lists repeat points.
    for (int i = 0; i < 10; ++i)
        ten.push_back(s[size_t(float(i) / 9.0f * float(m - 1))]);
    canal.m_panoSamples = SplineThrough(ten, samplesPerSegment);
    canal.m_panoTube = TubeAround(canal.m_panoSamples, radius);
    canal.m_nPanoTubeVertexCount = int(canal.m_panoTube.size());
}

void RebuildPanoramaTube(NerveCanal& canal, float radius, int samplesPerSegment)
{
    // The panorama control points are used as they stand, so after a change in volume space
    // ProjectControlPoints has to run first.
    canal.m_panoSamples = SplineThrough(Positions(canal.m_panoControlPoints), samplesPerSegment);
    canal.m_panoTube = TubeAround(canal.m_panoSamples, radius);
    canal.m_nPanoTubeVertexCount = int(canal.m_panoTube.size());
}

void PickCanal(std::vector<NerveCanal>& canals, const Vec2& click, ScreenOf screen, const void* view)
{
    for (NerveCanal& c : canals)
        c.m_bSelected = 0;
    // The first hit in list order wins, whatever its depth on the screen. Only m_tube is tested,
    // so a canal without a built volume tube cannot be picked.
    for (NerveCanal& c : canals) {
        const std::vector<TubeVertex>& t = c.m_tube;
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vec2 p0 = screen(view, t[i].m_vPos);
            const Vec2 p1 = screen(view, t[i + 1].m_vPos);
            const Vec2 p2 = screen(view, t[i + 2].m_vPos);
            if (IsLeftOfLine(p0, p1, click) && IsLeftOfLine(p1, p2, click) && IsLeftOfLine(p2, p0, click)) {
                c.m_bSelected = 1;
                return;
            }
        }
    }
}

void PickControlPoints(std::vector<NerveCanal>& canals, const Vec2& click, ScreenOf screen, const void* view)
{
    for (NerveCanal& c : canals)
        for (NervePoint& p : c.m_controlPoints) {
            const Vec2 s = screen(view, p.m_vPos);
            // The edges are cut to whole pixels, so the box is not centred exactly: a point at x =
            // 100.7 takes clicks from 98 to 102.
            const int l = int(s.x - 2), r = int(s.x + 2), t = int(s.y - 2), b = int(s.y + 2);
            const bool hit = click.x >= float(l) && click.x <= float(r) && click.y >= float(t) && click.y <= float(b);
            p.m_bPicked = hit ? 1 : 0;
            // Canals without a hit keep their selection, so one selected earlier, by PickCanal for
            // example, stays selected.
            if (hit)
                c.m_bSelected = 1;
        }
}

bool PickedPointOfSelected(const std::vector<NerveCanal>& canals, int* canal, int* point)
{
    for (size_t k = 0; k < canals.size(); ++k) {
        if (!canals[k].m_bSelected)
            continue;
        const std::vector<NervePoint>& pts = canals[k].m_controlPoints;
        for (size_t j = 0; j < pts.size(); ++j)
            if (pts[j].m_bPicked) {
                *canal = int(k);
                *point = int(j);
                return true;
            }
        // The first selected canal decides; later selected ones are not searched, and the outputs
        // stay untouched.
        return false;
    }
    return false;
}

bool DeleteSelected(std::vector<NerveCanal>& canals, std::vector<NerveHistoryEntry>& history)
{
    for (size_t k = 0; k < canals.size(); ++k) {
        if (!canals[k].m_bSelected)
            continue;
        canals.erase(canals.begin() + std::ptrdiff_t(k));
        std::vector<NerveHistoryEntry> kept;
        // Each entry is a copy, so its index can be lowered freely. With canal 1 erased, entries
        // for canals 0, 1, 2 and 3 become 0, dropped, 1 and 2, in their old order.
        for (NerveHistoryEntry e : history) {
            if (e.nerve == int(k))
                continue;
            if (e.nerve > int(k))
                --e.nerve;
            kept.push_back(e);
        }
        history.swap(kept);
        return true;
    }
    return false;
}

std::vector<Vec3> SectionRing(const Vec3 c[4], const Vec3& centre, float radius)
{
    // Corners 0, 1 and 3 give the plane, and their cross product the axis to turn about. The ring
    // starts on the side of corner 1.
    const Vec3 p = gfx::Vec3Normalize(c[1] - c[0]);
    const Vec3 q = gfx::Vec3Normalize(c[3] - c[0]);
    const Vec3 axis = gfx::Vec3Normalize(gfx::Vec3Cross(p, q));
    std::vector<Vec3> ring;
    ring.reserve(361);
    const Vec3 arm = p * radius;
    // One-degree steps from 0 to 360 inclusive repeat the starting direction at the end, so the
    // points drawn as a line strip close the circle.
    for (int j = 0; j <= 360; ++j) {
        const gfx::Matrix r = gfx::MatrixRotationAxis(axis, float(j) * 0.017453292f);
        // The arm is turned about the origin and only then moved to the centre; the other order
        // would swing the centre round as well.
        ring.push_back(centre + gfx::Vec3TransformCoord(arm, r));
    }
    return ring;
}

} // namespace NerveEngine
