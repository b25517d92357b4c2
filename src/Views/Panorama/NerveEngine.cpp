/*
 * Turns the control points of nerve canals into smooth samples and tube meshes, in the volume and
 * on the unrolled panorama, and handles their picking, moving, undo and deletion. Panorama
 * positions come from projecting volume points onto the arch curve or from a pixel through
 * MapPixel. A canal's two control lists share one index, so a move, undo or redo changes both
 * points and rebuilds both tubes. The history is a list with a cursor: entries before it can be
 * undone, entries from it on redone.
 */
#include "Views/Panorama/NerveEngine.h"

#include "Views/Common/EditClock.h"
#include "Views/Panorama/PanoramaCurve.h"
#include "Views/Panorama/PanoramaLines.h"
#include "solvaneApp.h"

#include <algorithm>
#include <cmath>

using gfx::Vec3;

namespace NerveEngine {

namespace {

float Planar(const Vec3& a, const Vec3& b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// The normal of the plane through a, b and the origin; any perpendicular of
// the segment when the three are in line.
Vec3 RingStart(const Vec3& a, const Vec3& b, const Vec3& along)
{
    Vec3 e = gfx::Vec3Normalize(gfx::Vec3Cross(b - a, -a));
    // The tests for zero length rely on Vec3Normalize returning zero for a zero vector.
    if (gfx::Vec3Length(e) == 0.0f) {
        e = gfx::Vec3Normalize(gfx::Vec3Cross(along, Vec3(0, 0, 1)));
        // A segment along z, or one of no length, has no cross product with the z axis either; the
        // x axis then serves.
        if (gfx::Vec3Length(e) == 0.0f)
            e = Vec3(1, 0, 0);
    }
    return e;
}

} // namespace

// The result holds the image x along the arch, the signed distance across the slab and the
// unchanged height z. A curve of fewer than two points returns false and leaves out untouched.
bool ProjectToPanorama(const PanoramaCurveState& curve, const Vec3& p, Vec3* out)
{
    const std::vector<CurveSample>& level = curve.m_vecLevelPoints;
    const int n = int(level.size());
    if (n < 2)
        return false;
    // The nearest point of the level curve itself, between columns, so a
    // canal lands on the panorama where the image shows it.
    float best = 0.0f;
    const float column = CurveColumns::NearestOnCurve(level, p, &best);
    float across = best;
    const auto& o1 = curve.m_vecOffsetCurve1;
    const auto& o2 = curve.m_vecOffsetCurve2;
    if (o1.size() == level.size() && o2.size() == level.size()) {
        // Across the slab as the image planes lie in it: +W/2 on offset
        // curve 1, -W/2 on offset curve 2, the middle at 0, whichever layer
        // the panorama shows. A point on the layer lands in its image plane.
        const Vec3 a = CurveColumns::PointAt(o1, column), b = CurveColumns::PointAt(o2, column);
        const float dx = b.x - a.x, dy = b.y - a.y, w2 = dx * dx + dy * dy;
        if (w2 > 0.0f) {
            // t is 0 on offset curve 1 and 1 on offset curve 2. With the curves 10 apart, a point
            // 2 in from curve 1 has t = 0.2 and lands at (0.5 - 0.2) * 10 = 3. t is not clamped,
            // so points outside the slab go beyond half its width.
            const float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / w2;
            across = (0.5f - t) * std::sqrt(w2);
        } else {
            across = Planar(p, a) > Planar(p, b) ? -best : best;
        }
    }
    *out = Vec3(CurveColumns::ImageX(n, curve.m_fLength, column), across, p.z);
    return true;
}

// Projects the finished volume samples, so the panorama tube follows the projected curve itself.
// RebuildPanoramaTube fills the same list from the panorama control points instead; whichever ran
// last decides the shape.
void ProjectSamples(const PanoramaCurveState& curve, std::vector<NerveCanal>& canals)
{
    for (NerveCanal& c : canals) {
        c.m_panoSamples.clear();
        Vec3 q;
        for (const Vec3& s : c.m_samples)
            if (ProjectToPanorama(curve, s, &q))
                c.m_panoSamples.push_back(q);
        BuildPanoramaTube(c);
    }
}

// Projection fails only for a curve of fewer than two points, so the new list either pairs with
// m_controlPoints index by index or is empty. Samples and tube are not rebuilt here.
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
    BuildTube(canal.m_panoSamples, canal.m_fRadius, TubeNormals::Face, canal.m_panoTube);
    canal.m_nPanoTubeVertexCount = int(canal.m_panoTube.size());
}

// Each section needs three consecutive samples, so the last segment gets no tube: 10 samples give
// 8 sections of 324 vertices, 2592 in all. Fewer than three samples leave out empty.
void BuildTube(const std::vector<Vec3>& s, float r, TubeNormals normals, std::vector<TubeVertex>& out)
{
    out.clear();
    if (s.size() < 3)
        return;
    out.reserve((s.size() - 2) * 36 * 9);
    const float step = 10.0f * 0.017453292f;
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        const Vec3 B = gfx::Vec3Normalize(s[i + 1] - s[i]);
        const Vec3 C = gfx::Vec3Normalize(s[i + 2] - s[i + 1]);
        // Ring F at s[i + 1] is built from the same two samples and axis as ring E of the next
        // section, so neighbouring sections meet without a gap or twist.
        const Vec3 E = RingStart(s[i], s[i + 1], B) * r;
        const Vec3 F = RingStart(s[i + 1], s[i + 2], C) * r;
        const Vec3& centre = s[i];
        // Each ring point serves two sectors: computed once.
        Vec3 ringA[37], ringB[37];
        for (int m = 0; m <= 36; ++m) {
            ringA[m] = s[i] + gfx::Vec3TransformNormal(E, gfx::MatrixRotationAxis(B, m * step));
            ringB[m] = s[i + 1] + gfx::Vec3TransformNormal(F, gfx::MatrixRotationAxis(C, m * step));
        }
        for (int m = 0; m < 36; ++m) {
            const Vec3& a = ringA[m];
            const Vec3& b = ringB[m];
            const Vec3& c = ringA[m + 1];
            const Vec3& d = ringB[m + 1];
            const Vec3 face = gfx::Vec3Normalize(gfx::Vec3Cross(b - a, c - b));
            bool first = true;
            // Nine vertices make three triangles: two for the wall between the rings and one from
            // ring A to the centre, a slice of the disc closing the section's start.
            for (const Vec3& v : {b, a, c, c, d, b, a, c, centre}) {
                Vec3 n = face;
                // Even with Inward normals the first vertex of a sector keeps the face normal; the
                // others point towards the section's start sample.
                if (normals == TubeNormals::Inward && !first)
                    n = gfx::Vec3Normalize(centre - v); // the centre itself gets zero
                first = false;
                out.push_back(TubeVertex{v, n});
            }
        }
    }
}

// Finds the column, volume point and panorama point under a pixel. The rectangle's borders count
// as inside; a pixel outside, an empty rectangle or an empty curve returns false with out
// untouched.
bool MapPixel(const PanoramaCurveState& curve, float volumeHeight, const float rect[4], const Vec3 corners[4],
              float x, float y, PixelPoint* out)
{
    const float L = rect[0], T = rect[1], R = rect[2], Bt = rect[3];
    if (x < L || x > R || y < T || y > Bt || R <= L || Bt <= T)
        return false;
    const int n = int(curve.m_vecLevelPoints.size());
    if (n <= 0)
        return false;
    const float u = (x - L) / (R - L);
    const float v = (y - T) / (Bt - T);
    // The image's left edge is the first column, its right edge the last.
    out->column = CurveColumns::ColumnAtFraction(n, u);
    const Vec3 w = CurveColumns::PointAt(curve.m_vecLevelPoints, u * float(n - 1));
    // The top edge is +volumeHeight / 2 and the bottom edge the negative of it: with height 8, a
    // pixel a quarter of the way down gives 8 * 0.75 - 4 = 2.
    out->volume = Vec3(w.x, w.y, volumeHeight * (1 - v) - volumeHeight * 0.5f);
    out->panorama = PanoramaLines::ImagePoint(rect, x, y, corners);
    return true;
}

void SampleCanal(const std::vector<NervePoint>& points, int perInterval, std::vector<Vec3>& out)
{
    // Cleared before the checks, so a canal left with fewer than two points loses its old samples,
    // and its tube with them.
    out.clear();
    if (points.size() < 2 || perInterval < 2)
        return;
    CatmullRomSpline spline;
    for (const NervePoint& p : points)
        spline.AddPointXYZ(0, p.m_vPos.x, p.m_vPos.y, p.m_vPos.z);
    spline.Sample(out, perInterval);
}

namespace {

// Samples a canal of many points can have: a long canal is sampled more
// coarsely, so that its samples (and its tube, 324 vertices a sample) grow
// with its points and no faster. Canals of up to 26 points keep every sample.
constexpr size_t kMaxCanalSamples = 2000;

// The spline walks an interval by adding 1/(count - 1); for some counts the
// sum passes 1 before the interval's end is sampled, which would cut a
// canal short. Only counts whose walk reaches the end are taken.
bool WalkReachesTheEnd(int count)
{
    // This must repeat the spline's additions in the same precision, as the rounding itself is
    // what is tested. Count 5 has the exact step 0.25 and reaches 1 in four steps, so it passes.
    const double step = 1.0 / double(count - 1);
    int steps = 0;
    for (double t = step; t <= 1.0; t += step)
        ++steps;
    return steps == count - 1;
}

int SamplesPerInterval(size_t points, int wanted)
{
    if (points < 2 || wanted < 2)
        return wanted;
    // 26 points allow 1999 / 25 + 1 = 80 samples an interval, 101 points 1999 / 100 + 1 = 20. A
    // wanted count within that limit is returned without the walk test.
    const size_t fit = (kMaxCanalSamples - 1) / (points - 1) + 1;
    if (fit >= size_t(wanted))
        return wanted;
    int count = int(std::max<size_t>(2, fit));
    // The search ends at 2 at the latest, where the single step is exactly 1.
    while (count > 2 && !WalkReachesTheEnd(count))
        --count;
    return count;
}

} // namespace

// Samples come first because the tube is built from them; the stored vertex count must be renewed
// with every new tube.
void RebuildVolumeTube(NerveCanal& canal, TubeNormals normals)
{
    SampleCanal(canal.m_controlPoints, SamplesPerInterval(canal.m_controlPoints.size(), canal.m_nSamplesPerSegment),
                canal.m_samples);
    BuildTube(canal.m_samples, canal.m_fRadius, normals, canal.m_tube);
    canal.m_nTubeVertexCount = int(canal.m_tube.size());
}

void RebuildPanoramaTube(NerveCanal& canal)
{
    SampleCanal(canal.m_panoControlPoints,
                SamplesPerInterval(canal.m_panoControlPoints.size(), canal.m_nSamplesPerSegment), canal.m_panoSamples);
    BuildPanoramaTube(canal);
}

// Points on the line count as left. In screen coordinates with y down, the line from (0, 0) to
// (10, 0) gives 30 for (5, -3), which is kept, and -30 for (5, 3), which is not.
bool IsLeftOfLine(const gfx::Vec2& a, const gfx::Vec2& b, const gfx::Vec2& p)
{
    return (b.y - a.y) * p.x + (a.x - b.x) * p.y + b.x * a.y - a.x * b.y >= 0;
}

// A setting outside 0 to 5 keeps the current radius.
float RadiusForSize(int setting, float current)
{
    static const float kRadius[6] = {0.05f, 0.075f, 0.1f, 0.125f, 0.15f, 0.175f};
    return setting >= 0 && setting < 6 ? kRadius[setting] : current;
}

int FirstSelected(const std::vector<NerveCanal>& canals)
{
    for (size_t k = 0; k < canals.size(); ++k)
        if (canals[k].m_bSelected)
            return int(k);
    return -1;
}

// Earlier selections are cleared first, so a miss leaves no canal selected. Where canals overlap,
// the first in the list wins, not the one nearest the viewer.
int PickCanal(std::vector<NerveCanal>& canals, Space space, const Projector& project, float px, float py)
{
    for (NerveCanal& c : canals)
        c.m_bSelected = 0;
    const gfx::Vec2 p(px, py);
    for (size_t k = 0; k < canals.size(); ++k) {
        const std::vector<TubeVertex>& t = space == Space::Volume ? canals[k].m_tube : canals[k].m_panoTube;
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const gfx::Vec2 a = project(t[i].m_vPos), b = project(t[i + 1].m_vPos), c = project(t[i + 2].m_vPos);
            // A triangle seen edge-on or shrunk to a point covers no pixel,
            // though every pixel lies on the kept side of its edges: taken,
            // it picked the first canal wherever the press was.
            const float twiceArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::fabs(twiceArea) < 1e-6f)
                continue;
            // The point must lie left of all three edges, so only triangles wound one way on the
            // screen can be hit.
            if (IsLeftOfLine(a, b, p) && IsLeftOfLine(b, c, p) && IsLeftOfLine(c, a, p)) {
                canals[k].m_bSelected = 1;
                return int(k);
            }
        }
    }
    return -1;
}

// Rewrites the picked flag of every control point in the chosen space, and several points may be
// picked at once. Canal selection is only added here; a miss does not clear it.
bool PickPoints(std::vector<NerveCanal>& canals, Space space, float tolerance, const Projector& project, float px,
                float py)
{
    bool any = false;
    for (NerveCanal& c : canals) {
        for (NervePoint& p : space == Space::Volume ? c.m_controlPoints : c.m_panoControlPoints) {
            const gfx::Vec2 s = project(p.m_vPos);
            // The box limits are cut to whole pixels and both count: a point at x = 100.6 with
            // tolerance 4 is hit from 96 to 104.
            const bool hit = px >= float(int(s.x - tolerance)) && px <= float(int(s.x + tolerance))
                             && py >= float(int(s.y - tolerance)) && py <= float(int(s.y + tolerance));
            p.m_bPicked = hit ? 1 : 0;
            if (hit) {
                c.m_bSelected = 1;
                any = true;
            }
        }
    }
    return any;
}

namespace {

bool PointExists(const std::vector<NerveCanal>& canals, int k, int j)
{
    return k >= 0 && k < int(canals.size()) && j >= 0 && j < int(canals[size_t(k)].m_controlPoints.size());
}

// The panorama list may be empty while the volume list is not. A negative j is not caught here, so
// PointExists has to be asked first.
bool HasPanoramaPoint(const NerveCanal& c, int j)
{
    return j < int(c.m_panoControlPoints.size());
}

void Rebuild(NerveCanal& c)
{
    RebuildVolumeTube(c, TubeNormals::Face);
    RebuildPanoramaTube(c);
}

// Swapping leaves the replaced position in the entry, so one function serves both undo and redo.
// After a move from A to B the entry holds A; undo puts the point at A and stores B, and redo
// swaps them back.
bool Apply(std::vector<NerveCanal>& canals, NerveHistoryEntry& e)
{
    if (!PointExists(canals, e.nerve, e.point))
        return false;
    NerveCanal& c = canals[size_t(e.nerve)];
    std::swap(c.m_controlPoints[size_t(e.point)].m_vPos, e.m_vVolumePos);
    c.m_controlPoints[size_t(e.point)].m_bPicked = 0;
    if (HasPanoramaPoint(c, e.point)) {
        std::swap(c.m_panoControlPoints[size_t(e.point)].m_vPos, e.m_vPanoPos);
        c.m_panoControlPoints[size_t(e.point)].m_bPicked = 0;
    }
    Rebuild(c);
    return true;
}

// Brings the cursor into range before it is used as an index or an erase position.
void KeepCursor(History& h)
{
    h.cursor = std::clamp(h.cursor, 0, int(h.entries.size()));
}

} // namespace

// Without record the move leaves no entry, so recording just the first step of a drag lets one
// undo take back the whole drag.
bool MovePoint(std::vector<NerveCanal>& canals, History h, int k, int j, const Vec3& volume, const Vec3& panorama,
               bool record)
{
    if (!PointExists(canals, k, j))
        return false;
    NerveCanal& c = canals[size_t(k)];
    if (record) {
        KeepCursor(h);
        // A new move discards what could still be redone: with 5 entries and the cursor at 3, the
        // last two go, the new one takes index 3 and the cursor becomes 4.
        h.entries.erase(h.entries.begin() + h.cursor, h.entries.end());
        NerveHistoryEntry e;
        e.nerve = k;
        e.point = j;
        // The old positions must be read before the points are overwritten below.
        e.m_vVolumePos = c.m_controlPoints[size_t(j)].m_vPos;
        e.m_vPanoPos = HasPanoramaPoint(c, j) ? c.m_panoControlPoints[size_t(j)].m_vPos : panorama;
        e.stamp = EditClock::Next();
        h.entries.push_back(e);
        h.cursor = int(h.entries.size());
    }
    c.m_controlPoints[size_t(j)] = NervePoint{volume, 0};
    if (HasPanoramaPoint(c, j))
        c.m_panoControlPoints[size_t(j)] = NervePoint{panorama, 0};
    Rebuild(c);
    return true;
}

bool Undo(std::vector<NerveCanal>& canals, History h)
{
    KeepCursor(h);
    // Entries that name a canal or point gone since are passed over.
    while (h.cursor > 0) {
        --h.cursor;
        if (Apply(canals, h.entries[size_t(h.cursor)])) {
            // Keeps the clock's value at the undo, from which Redo later tells whether another
            // edit has come in between.
            h.entries[size_t(h.cursor)].undoneAt = EditClock::Last();
            return true;
        }
    }
    return false;
}

bool Redo(std::vector<NerveCanal>& canals, History h)
{
    KeepCursor(h);
    while (h.cursor < int(h.entries.size())) {
        // Undone before an edit that came since: it stays undone.
        if (!EditClock::IsRedoable(h.entries[size_t(h.cursor)].undoneAt)) {
            h.entries.erase(h.entries.begin() + h.cursor, h.entries.end());
            return false;
        }
        // The cursor moves on even if the entry cannot be applied, so the loop passes over points
        // that are gone.
        const int i = h.cursor++;
        if (Apply(canals, h.entries[size_t(i)]))
            return true;
    }
    return false;
}

// Returns the stamp of the entry Undo would try first, or 0 when there is none, without changing
// any canal.
long long NextUndoStamp(History h)
{
    KeepCursor(h);
    return h.cursor > 0 ? h.entries[size_t(h.cursor - 1)].stamp : 0;
}

long long NextRedoStamp(History h)
{
    KeepCursor(h);
    return h.cursor < int(h.entries.size()) && EditClock::IsRedoable(h.entries[size_t(h.cursor)].undoneAt)
        ? h.entries[size_t(h.cursor)].stamp
        : 0;
}

// Removes the canal with its history and renumbers the entries of later canals. Deleting canal 1
// from entries for canals 0, 1, 2, 1 with the cursor at 3 leaves entries for 0 and 1 and the
// cursor at 2. The deletion adds no entry, so Undo cannot bring the canal back.
bool DeleteCanal(std::vector<NerveCanal>& canals, History h, int k)
{
    if (k < 0 || k >= int(canals.size()))
        return false;
    KeepCursor(h);
    canals.erase(canals.begin() + k);
    std::vector<NerveHistoryEntry> kept;
    int cursor = h.cursor;
    for (size_t i = 0; i < h.entries.size(); ++i) {
        NerveHistoryEntry e = h.entries[i];
        if (e.nerve == k) {
            // Only dropped entries before the cursor shift it; those after it were not counted in
            // its position.
            if (int(i) < h.cursor)
                --cursor;
            continue;
        }
        if (e.nerve > k)
            --e.nerve;
        kept.push_back(e);
    }
    h.entries.swap(kept);
    h.cursor = cursor;
    return true;
}

void ClearHistory(History h)
{
    h.entries.clear();
    h.cursor = 0;
}

} // namespace NerveEngine
