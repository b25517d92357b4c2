/*
 * Turns a handful of control points into an arch curve sampled at even arc length, and derives
 * from it the slab edges, the level points and the nine cross-section frames. Data runs one way:
 * points feed a spline, SampleCurve fills the samples, ComputeOffsetCurves builds the band from
 * them, and ComputeColumnRays needs that band, so a change early in the chain means running the
 * later steps again. Mouse editing goes through shared flags: a pick method sets them, a drag
 * method acts on them and EndCurveHandleDrag clears those of points and handles. World points are
 * centred on the volume, while voxel positions count from its corner, hence the shift by Half()
 * before each conversion. Undo swaps positions with history entries, and a curve being replaced is
 * kept aside until the new one is kept or given up.
 */
#include "Views/Panorama/PanoramaCurve.h"

#include "Views/Common/EditClock.h"

#include <algorithm>
#include <cmath>

using gfx::Vec3;

namespace {

// Distance in the axial plane only; z is ignored.
float Planar(const Vec3& a, const Vec3& b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

float Spatial(const Vec3& a, const Vec3& b) { return gfx::Vec3Length(b - a); }

// Zero and NaN both mean that no thickness could be measured; callers put 1 in its place.
bool Unusable(float v) { return std::isnan(v) || v == 0.0f; }

} // namespace

// With clearControlPoints false the points and their count survive, so
// RebuildSplineFromControlPoints can make the curve again from them.
void PanoramaCurveState::Reset(bool clearControlPoints)
{
    if (clearControlPoints)
        m_vecControlPoints.clear();
    m_vecLevelPoints.clear();
    m_vecSamples.clear();
    m_vecOffsetCurve1.clear();
    m_vecOffsetCurve2.clear();
    // Halfway between the two offset curves, which is the curve itself; see ComputeColumnRays.
    m_fLevel = 0.5f;
    m_nColumns = 0;
    m_nSlabRows = 0;
    m_nRows = 0;
    m_fLength = 0.0f;
    m_fThickness = 2.0f;
    m_fHeight = 0.0f;
    m_fAngle = 0.0f;
    if (clearControlPoints)
        m_nControlPoints = 0;
}

// Expects a point measured from the volume's corner, not its centre. With an extent of 50 and 100
// voxels, 25 gives voxel 50. An axis without extent gives 0 instead of a division by zero.
Vec3 CurveGrid::WorldToVoxel(const Vec3& p) const
{
    Vec3 v;
    for (int a = 0; a < 3; ++a) {
        const float e = (&extent.x)[a];
        (&v.x)[a] = e > 0.0f ? (&p.x)[a] / e * float(dims[a]) : 0.0f;
    }
    return v;
}

namespace CurveColumns {

// n columns have n - 1 gaps between them, so 101 columns on a length of 50 stand 0.5 apart. A
// single column has no spacing.
float Spacing(int n, float length)
{
    return n > 1 ? length / float(n - 1) : 0.0f;
}

float ArcOf(int n, float length, float column)
{
    return column * Spacing(n, length);
}

// The inverse of ArcOf. The result is fractional and not clamped, so an arc beyond the curve gives
// a column beyond the last.
float ColumnOf(int n, float length, float arc)
{
    return length > 0.0f && n > 1 ? arc / length * float(n - 1) : 0.0f;
}

// Image x has its zero at the middle of the curve: on a length of 50, column 0 lies at -25 and the
// last column at 25.
float ImageX(int n, float length, float column)
{
    return ArcOf(n, length, column) - length / 2;
}

// Undoes ImageX and rounds. With 101 columns on a length of 50, x = 0 is arc 25 and so column 50;
// a place off either end gives the end column.
int NearestColumn(int n, float length, float imageX)
{
    if (n <= 0)
        return 0;
    const float c = std::round(ColumnOf(n, length, imageX + length / 2));
    return int(std::clamp(c, 0.0f, float(n - 1)));
}

int ColumnAtFraction(int n, float u)
{
    if (n <= 0)
        return 0;
    const float c = std::round(u * float(n - 1));
    return int(std::clamp(c, 0.0f, float(n - 1)));
}

// A fractional column is interpolated linearly: 2.25 lies a quarter of the way from sample 2 to
// sample 3. The second index is held at the last sample, so the end of the curve reads nothing
// past it.
Vec3 PointAt(const std::vector<CurveSample>& columns, float column)
{
    if (columns.empty())
        return Vec3();
    const float c = std::clamp(column, 0.0f, float(columns.size() - 1));
    const size_t i = std::min(size_t(c), columns.size() - 1);
    const size_t j = std::min(i + 1, columns.size() - 1);
    const float f = c - float(i);
    return columns[i].m_vWorld + (columns[j].m_vWorld - columns[i].m_vWorld) * f;
}

// Projects p onto each segment in x and y and returns the nearest place as a fractional column,
// 3.5 being the middle of the segment from sample 3 to 4. Equal distances keep the earlier
// segment. An empty curve returns -1 with a distance of 0, so test the result before the distance.
float NearestOnCurve(const std::vector<CurveSample>& columns, const Vec3& p, float* distance)
{
    float best = -1.0f, bestD = 0.0f;
    const size_t n = columns.size();
    for (size_t j = 0; j < n; ++j) {
        const Vec3& a = columns[j].m_vWorld;
        // The last sample is paired with itself. That segment has no length and t stays 0, which
        // also lets a curve of one sample be found.
        const Vec3& b = columns[j + 1 < n ? j + 1 : j].m_vWorld;
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double len2 = ex * ex + ey * ey;
        double t = len2 > 0.0 ? ((double(p.x) - a.x) * ex + (double(p.y) - a.y) * ey) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = a.x + t * ex - p.x, dy = a.y + t * ey - p.y;
        const float d = float(std::sqrt(dx * dx + dy * dy));
        if (best < 0.0f || d < bestD) {
            best = float(double(j) + t);
            bestD = d;
        }
    }
    if (distance)
        *distance = bestD;
    return best;
}

} // namespace CurveColumns

// The horizontal normal (T.y, -T.x, 0) at unit length: a tangent along +x gives (0, -1, 0). A zero
// or vertical tangent has no such normal, so callers test the length and fall back.
Vec3 CurveNormal(const Vec3& tangent)
{
    return gfx::Vec3Normalize(gfx::Vec3Cross(tangent, Vec3(0, 0, 1)));
}

// Fractions of the volume's x and y extent, measured from its corner. BuildDefaultArch takes off
// half the extent: 0.06 of 100 becomes -44.
const float PanoramaCurveEditor::kDefaultArch[11][2] = {
    {0.06f, 0.28f}, {0.11f, 0.35f}, {0.19f, 0.47f}, {0.26f, 0.60f}, {0.32f, 0.72f}, {0.50f, 0.80f},
    {0.65f, 0.72f}, {0.73f, 0.60f}, {0.79f, 0.47f}, {0.85f, 0.35f}, {0.89f, 0.26f},
};

// Starts on the editor's own list so that the pointer can be followed before any other history is
// set.
PanoramaCurveEditor::PanoramaCurveEditor() { m_pCurveHistory = &m_ownHistory; }

// Maps section offsets -4 to 4 onto slots 0 to 8: the centre takes 0, positive offsets the odd
// slots, negative ones the even. So 1, -1, 2, -2 become 1, 2, 3, 4.
int PanoramaCurveEditor::SectionSlot(int k)
{
    if (k == 0)
        return 0;
    return k > 0 ? 2 * k - 1 : -2 * k;
}

// Replaces the samples, the column count and the length, but not the offset curves or level
// points. Those still belong to the old samples until the caller recomputes them.
void PanoramaCurveEditor::SampleCurve(const CatmullRomSpline& spline, bool planar)
{
    // A control point set down again within half a voxel of the previous one
    // (a double click, a trembling hand) adds no shape, only a kink: it is
    // left out of the sampling. The stored points stay as they are.
    const float voxel = std::min(m_grid.dims[0] > 0 ? m_grid.extent.x / float(m_grid.dims[0]) : 0.0f,
                                 m_grid.dims[1] > 0 ? m_grid.extent.y / float(m_grid.dims[1]) : 0.0f);
    const float merge = 0.5f * voxel;
    CatmullRomSpline kept;
    const std::vector<Vec3>& points = spline.GetPoints();
    for (size_t i = 0; i < points.size(); ++i) {
        const std::vector<Vec3>& k = kept.GetPoints();
        if (!k.empty() && Planar(k.back(), points[i]) < merge) {
            // The curve still ends on the last point drawn.
            if (i + 1 == points.size() && k.size() > 1) {
                // The copy is needed because k refers to the spline's own points, which Clear is
                // about to empty. With only one point kept there is nothing to replace, and the
                // first point stays.
                std::vector<Vec3> copy = k;
                copy.back() = points[i];
                kept.Clear();
                for (const Vec3& p : copy)
                    kept.AddPoint(0, &p);
            }
            continue;
        }
        kept.AddPoint(0, &points[i]);
    }
    const double length = kept.ArcLength(planar);
    // Columns at most one voxel apart, so a section can stand within half a
    // voxel of any place on the arch.
    const float X = m_grid.extent.x;
    const double perVoxel = X > 0.0f ? double(m_grid.dims[0]) / double(X) : 0.0;
    // One more column than gaps: a length of 10 at 2 voxels per unit gives 20 gaps and 21 columns.
    // The small subtraction keeps a rounding error just above a whole number from adding a column.
    const int columns = length > 0.0 && perVoxel > 0.0 ? int(std::ceil(length * perVoxel - 1e-6)) + 1 : 0;
    m_curve.m_fLength = float(length);
    std::vector<Vec3> s2;
    kept.SampleByArcLength(s2, columns, planar);
    // Taken from what the spline returned, so the count matches the sample list.
    m_curve.m_nColumns = int(s2.size());
    m_curve.m_vecSamples.clear();
    const Vec3 half = m_grid.Half();
    for (const Vec3& w : s2) {
        CurveSample c;
        c.m_vWorld = w;
        c.m_vVoxel = m_grid.WorldToVoxel(w + half);
        m_curve.m_vecSamples.push_back(c);
    }
}

// Appends its points to the control point list, so the list must be empty on entry. Besides the
// samples it fills the row points, which RebuildSplineFromControlPoints leaves alone.
void PanoramaCurveEditor::BuildDefaultArch()
{
    const float X = m_grid.extent.x, Y = m_grid.extent.y, Z = m_grid.extent.z;
    m_rebuildSpline.Clear();
    for (const auto& f : kDefaultArch) {
        CurveControlPoint p;
        p.m_vWorld = Vec3(X * f[0] - X * 0.5f, Y * f[1] - Y * 0.5f, 0.0f);
        m_curve.m_vecControlPoints.push_back(p);
        m_rebuildSpline.AddPoint(0, &p.m_vWorld);
    }
    m_curve.m_nControlPoints = int(m_curve.m_vecControlPoints.size());
    SampleCurve(m_rebuildSpline, true);
    m_curve.m_fAngle = 0.0f;
    m_curve.m_nRows = m_grid.dims[2];
    m_curve.m_fHeight = Z;
    std::vector<Vec3> rows;
    m_rebuildSpline.SampleByCount(rows, m_curve.m_nRows);
    m_curve.m_vecRowPoints.clear();
    const float dz = m_grid.dims[2] > 0 ? Z / float(m_grid.dims[2]) : 0.0f;
    for (size_t j = 0; j < rows.size(); ++j) {
        CurveSample r;
        r.m_vWorld = rows[j];
        // The spline's own z is replaced by evenly spaced heights from the bottom: with Z = 40 and
        // 80 rows, row 0 is at -20 and row 79 at 19.5.
        r.m_vWorld.z = -Z / 2 + float(j) * dz;
        m_curve.m_vecRowPoints.push_back(r);
    }
    m_curve.m_vecLevelPoints = m_curve.m_vecSamples;
}

void PanoramaCurveEditor::RebuildSplineFromControlPoints()
{
    m_rebuildSpline.Clear();
    for (const CurveControlPoint& p : m_curve.m_vecControlPoints)
        m_rebuildSpline.AddPoint(0, &p.m_vWorld);
    SampleCurve(m_rebuildSpline, true);
    m_curve.m_nRows = m_grid.dims[2];
    m_curve.m_fHeight = m_grid.extent.z;
    // Until ComputeColumnRays runs, the level points are the curve itself, which matches a level
    // of 0.5.
    m_curve.m_vecLevelPoints = m_curve.m_vecSamples;
}

// Samples the curve being drawn from m_creationSpline, so that spline must already hold every
// point; AddControlPoint and ResampleNewCurve see to it.
void PanoramaCurveEditor::ResampleCurve()
{
    SampleCurve(m_creationSpline, false);
    m_curve.m_nRows = m_grid.dims[2];
    m_curve.m_fHeight = m_grid.extent.z;
    m_curve.m_vecLevelPoints = m_curve.m_vecSamples;
}

// Sets each sample half the thickness out along its normal to either side. It must follow any
// resampling, since the offset curves pair with the samples by index.
void PanoramaCurveEditor::ComputeOffsetCurves()
{
    PanoramaCurveState& c = m_curve;
    c.m_vecOffsetCurve1.clear();
    c.m_vecOffsetCurve2.clear();
    if (Unusable(c.m_fThickness))
        c.m_fThickness = 1.0f;
    const size_t n = c.m_vecSamples.size();
    // A single sample or a run of coincident ones has no tangent of its own:
    // it borrows the last one found, or the x axis.
    Vec3 lastTangent(1, 0, 0);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& P = c.m_vecSamples[i].m_vWorld;
        Vec3 T;
        // The direction to the next sample; the last one has none and looks back to the one
        // before.
        if (i + 1 < n)
            T = c.m_vecSamples[i + 1].m_vWorld - P;
        else if (i > 0)
            T = P - c.m_vecSamples[i - 1].m_vWorld;
        T = gfx::Vec3Normalize(T);
        Vec3 N = CurveNormal(T);
        if (gfx::Vec3Length(N) == 0.0f)
            N = CurveNormal(lastTangent);
        else
            lastTangent = T;
        CurveSample a, b;
        a.m_vWorld = P + N * (c.m_fThickness / 2);
        b.m_vWorld = P - N * (c.m_fThickness / 2);
        c.m_vecOffsetCurve1.push_back(a);
        c.m_vecOffsetCurve2.push_back(b);
    }
    // The thickness is read back from the last pair, so the stored value agrees with the band as
    // built. Without samples d is 0 and the thickness becomes 1.
    const float d = n ? Planar(c.m_vecOffsetCurve1.back().m_vWorld, c.m_vecOffsetCurve2.back().m_vWorld) : 0.0f;
    c.m_fThickness = Unusable(d) ? 1.0f : d;
    const float Y = m_grid.extent.y;
    // The thickness in voxel rows, rounded down: 3 on an extent of 48 with 96 rows gives 6.
    c.m_nSlabRows = Y > 0.0f ? int(c.m_fThickness / Y * float(m_grid.dims[1])) : 0;
}

// Places each level point between its two offset points: level 0 is on the first curve, 1 on the
// second. The shortest of the three counts bounds the loop, so lists out of step are not overrun.
void PanoramaCurveEditor::ComputeColumnRays()
{
    PanoramaCurveState& c = m_curve;
    c.m_vecLevelPoints.clear();
    const size_t n = std::min({size_t(std::max(c.m_nColumns, 0)), c.m_vecOffsetCurve1.size(),
                               c.m_vecOffsetCurve2.size()});
    for (size_t i = 0; i < n; ++i) {
        const Vec3& o1 = c.m_vecOffsetCurve1[i].m_vWorld;
        const Vec3& o2 = c.m_vecOffsetCurve2[i].m_vWorld;
        CurveSample s;
        s.m_vWorld = o1 + (o2 - o1) * c.m_fLevel;
        c.m_vecLevelPoints.push_back(s);
    }
}

namespace {
// Half the points when there are more than twenty sections' worth of them.
int CentreIndex(const std::vector<CurveSample>& step, size_t n)
{
    if (step.size() < 2)
        return 0;
    const float d = Spatial(step[0].m_vWorld, step[1].m_vWorld);
    if (!(d > 0.0f))
        return 0;
    // For a spacing of 0.0625, k is 3 and the threshold 60: 200 points give index 100, while 60
    // give 0. A spacing above 0.2 makes k zero, and any points at all then give the middle.
    const double k = std::trunc(0.2 / double(d));
    return double(n) > 20.0 * k ? int(n / 2) : 0;
}
} // namespace

void PanoramaCurveEditor::InitSectionIndices()
{
    m_nSectionIndex = CentreIndex(m_curve.m_vecLevelPoints, m_curve.m_vecSamples.size());
    m_nSectionRow = CentreIndex(m_curve.m_vecRowPoints, m_curve.m_vecRowPoints.size());
}

// Builds nine frames around m_nSectionIndex, each standing across the curve over the full height
// and tilted about its normal. When the curve is too short or has no level points, the frames of
// the last call stay as they are.
void PanoramaCurveEditor::ComputeSectionFrames(float tiltDegrees, float axialHeight)
{
    const std::vector<CurveSample>& s = m_curve.m_vecSamples;
    // Every frame needs a sample and the one after it.
    if (m_curve.m_vecLevelPoints.empty() || s.size() < 2)
        return;
    const int n = int(s.size());
    const float d = Spatial(s[0].m_vWorld, s[1].m_vWorld);
    // The interval as a count of samples: 1 over a spacing of 0.25 is 4, so around index 50 the
    // sections stand at 34 to 66. The cap keeps the conversion to int in range when samples are
    // very close.
    int step = d > 0.0f ? int(std::min(double(m_fSectionInterval) / d, 1e6)) : 1;
    if (step < 1)
        step = 1;
    const float X = m_grid.extent.x, Y = m_grid.extent.y, Z = m_grid.extent.z;
    const float h = m_fSectionWidth / 2;
    const float angle = tiltDegrees * float(M_PI) / 180.0f;
    for (int k = -4; k <= 4; ++k) {
        int a = m_nSectionIndex + k * step;
        // Held inside the curve, one short of the last sample because the tangent reads a + 1.
        // Near an end several sections therefore share one place.
        if (a < 0)
            a = 0;
        else if (a > n - 2)
            a = n - 2;
        const Vec3 P = s[a].m_vWorld;
        Vec3 N = CurveNormal(gfx::Vec3Normalize(s[a + 1].m_vWorld - P));
        if (gfx::Vec3Length(N) == 0.0f)
            N = Vec3(0, -1, 0);
        // Corners go round the frame: 0 and 1 on the top edge, 2 and 3 on the bottom, with 0 and 3
        // on the normal's side. The section lines below and the i < 2 test rely on this order.
        Vec3 c[4] = {P + N * h, P - N * h, P - N * h, P + N * h};
        c[0].z = c[1].z = Z / 2;
        c[2].z = c[3].z = -Z / 2;
        // The tilt turns about the line where the section meets the axial plane, so that line
        // stays put whatever the angle.
        const Vec3 centre(P.x, P.y, axialHeight);
        const gfx::Matrix r = gfx::MatrixRotationAxis(N, angle);
        const int slot = SectionSlot(k);
        CrossSectionFrame& w = m_sectionFrames[slot];
        CrossSectionFrame& v = m_voxelFrames[SectionSlot(k)];
        for (int i = 0; i < 4; ++i) {
            w.corners[i] = gfx::Vec3TransformCoord(c[i] - centre, r) + centre;
            // The voxel frame takes x and y from the tilted corners but keeps z at the full top
            // and bottom of the volume.
            const Vec3 q(w.corners[i].x + X / 2, w.corners[i].y + Y / 2, i < 2 ? Z : 0.0f);
            v.corners[i] = m_grid.WorldToVoxel(q);
        }
        m_sectionLines[slot][0] = w.corners[0];
        m_sectionLines[slot][1] = w.corners[1];
    }
}

// Moves the plane 0.1 world units along its normal, backwards for a negative direction and
// forwards otherwise. The limit is tested on corner 0 and applied to all four, which supposes a
// level plane.
void PanoramaCurveEditor::StepAxialPlane(Vec3 corners[4], int direction, float halfZ)
{
    Vec3 n = gfx::Vec3Normalize(gfx::Vec3Cross(corners[1] - corners[0], corners[2] - corners[0]));
    const Vec3 d = n * 0.1f;
    for (int i = 0; i < 4; ++i)
        corners[i] = direction < 0 ? corners[i] - d : corners[i] + d;
    if (corners[0].z > halfZ)
        for (int i = 0; i < 4; ++i)
            corners[i].z = halfZ;
    else if (corners[0].z < -halfZ)
        for (int i = 0; i < 4; ++i)
            corners[i].z = -halfZ;
}

void PanoramaCurveEditor::SetAxialPlaneHeight(Vec3 corners[4], const Vec3& point, float halfZ)
{
    // The height comes from the point's y, not its z, and is held within the volume.
    const float z = std::max(-halfZ, std::min(halfZ, point.y));
    for (int i = 0; i < 4; ++i)
        corners[i].z = z;
}

// Corner 3 answers to the rectangle's left top, corner 2 to its right top and corner 0 to its left
// bottom. In a rectangle from 0 to 200, px = 50 is a quarter of the way from corner 3 to corner 2.
// Points outside are not clamped and land beyond the slice.
Vec3 PanoramaCurveEditor::ScreenToVolume(const float rect[4], float px, float py, const Vec3 corners[4])
{
    const float w = rect[2] - rect[0], h = rect[3] - rect[1];
    const float u = w != 0.0f ? (px - rect[0]) / w : 0.0f;
    const float v = h != 0.0f ? (py - rect[1]) / h : 0.0f;
    const Vec3 O = corners[3];
    const Vec3 A = corners[2] - O, B = corners[0] - O;
    return O + gfx::Vec3Normalize(A) * (gfx::Vec3Length(A) * u) + gfx::Vec3Normalize(B) * (gfx::Vec3Length(B) * v);
}

// The right and bottom edges are outside, the left and top inside.
bool PanoramaCurveEditor::SliceRectContains(float px, float py) const
{
    return px >= m_sliceRect[0] && px < m_sliceRect[2] && py >= m_sliceRect[1] && py < m_sliceRect[3];
}

// Works only while a new curve is drawn. The point goes into both the stored list and the creation
// spline, which must stay alike, and the curve is sampled anew so that it grows with each click.
void PanoramaCurveEditor::AddControlPoint(float px, float py)
{
    if (!m_bStudyLoaded || !m_bCreatingCurve || !SliceRectContains(px, py))
        return;
    CurveControlPoint p;
    p.m_vWorld = ScreenToVolume(m_sliceRect, px, py, m_sliceCorners);
    p.m_vVoxel = m_grid.WorldToVoxel(p.m_vWorld + m_grid.Half());
    m_curve.m_vecControlPoints.push_back(p);
    // A point clicked anew: those taken back do not come back over it, nor
    // anything undone elsewhere before.
    m_takenBackPoints.clear();
    EditClock::Next();
    m_creationSpline.AddPoint(0, &p.m_vWorld);
    m_curve.m_nControlPoints = int(m_curve.m_vecControlPoints.size());
    ResampleCurve();
    ComputeOffsetCurves();
}

void PanoramaCurveEditor::DragControlPoint(float px, float py)
{
    if (!m_bLeftButton)
        return;
    const int left = int(m_sliceRect[0]), top = int(m_sliceRect[1]);
    const int width = int(m_sliceRect[2] - m_sliceRect[0]), height = int(m_sliceRect[3] - m_sliceRect[1]);
    if (px < left || py < top || px >= left + width || py >= top + height)
        return;
    std::vector<CurveControlPoint>& cps = m_curve.m_vecControlPoints;
    int picked = -1;
    for (size_t i = 0; i < cps.size(); ++i)
        if (cps[i].m_bPicked) {
            picked = int(i);
            break;
        }
    if (picked < 0)
        return;
    std::vector<CurveUndoEntry>& history = *m_pCurveHistory;
    // Only the first move of a drag records history, so a whole drag is one undo step. Entries
    // beyond the cursor are dropped first, and the old position is saved before the loop below
    // overwrites it.
    if (m_bFirstMove) {
        if (m_nCurveHistoryCursor < int(history.size()))
            history.erase(history.begin() + std::max(m_nCurveHistoryCursor, 0), history.end());
        history.push_back(CurveUndoEntry{picked, cps[picked].m_vWorld});
        EditClock::Next();
        m_nCurveHistoryCursor = int(history.size());
        m_bFirstMove = 0;
    }
    CatmullRomSpline spline;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (int(i) == picked) {
            cps[i].m_vWorld = ScreenToVolume(m_sliceRect, px, py, m_sliceCorners);
            cps[i].m_vVoxel = m_grid.WorldToVoxel(cps[i].m_vWorld + m_grid.Half());
        }
        spline.AddPoint(0, &cps[i].m_vWorld);
    }
    SampleCurve(spline, true);
    ComputeOffsetCurves();
    ComputeColumnRays();
}

// Swaps the entry's position with the point's, so one routine serves both directions. For a point
// moved from A to B the entry holds A; undo puts A back and leaves B in the entry, ready for redo.
void PanoramaCurveEditor::ApplyHistoryStep(int i)
{
    CurveUndoEntry& e = (*m_pCurveHistory)[size_t(i)];
    const Vec3 s = e.position;
    CatmullRomSpline spline;
    std::vector<CurveControlPoint>& cps = m_curve.m_vecControlPoints;
    const int n = std::min(m_curve.m_nControlPoints, int(cps.size()));
    for (int j = 0; j < n; ++j) {
        if (j == e.index) {
            e.position = cps[j].m_vWorld;
            cps[j].m_vWorld = s;
            cps[j].m_vVoxel = m_grid.WorldToVoxel(s + m_grid.Half());
        }
        spline.AddPoint(0, &cps[j].m_vWorld);
    }
    SampleCurve(spline, false);
    ComputeOffsetCurves();
    ComputeColumnRays();
}

void PanoramaCurveEditor::UndoCurve()
{
    // The cursor counts the entries in force, so the last one applied sits just below it. With a
    // cursor of 2, undo works on entry 1 and redo afterwards finds the same entry at the cursor.
    const int i = m_nCurveHistoryCursor - 1;
    if (i < 0 || m_pCurveHistory->empty() || i >= int(m_pCurveHistory->size()))
        return;
    ApplyHistoryStep(i);
    (*m_pCurveHistory)[size_t(i)].undoneAt = EditClock::Last();
    --m_nCurveHistoryCursor;
}

// Besides the range check, the entry's stamp from its undo must still be accepted by EditClock;
// otherwise nothing changes.
void PanoramaCurveEditor::RedoCurve()
{
    const int i = m_nCurveHistoryCursor;
    if (i < 0 || m_pCurveHistory->empty() || i >= int(m_pCurveHistory->size())
        || !EditClock::IsRedoable((*m_pCurveHistory)[size_t(i)].undoneAt))
        return;
    ApplyHistoryStep(i);
    ++m_nCurveHistoryCursor;
}

// Leaves the curve history and the taken-back points alone; callers that replace the curve clear
// them separately.
void PanoramaCurveEditor::ResetCurveState(bool clearControlPoints)
{
    m_curve.Reset(clearControlPoints);
    for (CurveHandle& h : m_handles)
        h = CurveHandle();
    m_creationSpline.Clear();
}

void PanoramaCurveEditor::ClearCurveHistory()
{
    m_pCurveHistory->clear();
    m_nCurveHistoryCursor = 0;
}

// Everything is copied aside before the reset wipes it. The section frames are not part of the
// copy, only the index they are built from.
void PanoramaCurveEditor::BeginNewCurve()
{
    ReplacedCurve old;
    old.curve = m_curve;
    std::copy(std::begin(m_handles), std::end(m_handles), std::begin(old.handles));
    old.sectionIndex = m_nSectionIndex;
    old.history = *m_pCurveHistory;
    old.historyCursor = m_nCurveHistoryCursor;
    m_replacedCurve = std::move(old);
    m_takenBackPoints.clear();
    ResetCurveState(true);
    ClearCurveHistory();
}

// Returns false and changes nothing unless a curve is being drawn and an older one is held. The
// history is written back through the pointer, so a shared list gets its entries again.
bool PanoramaCurveEditor::GiveUpNewCurve()
{
    if (!m_bCreatingCurve || !m_replacedCurve)
        return false;
    ReplacedCurve& old = *m_replacedCurve;
    m_curve = std::move(old.curve);
    std::copy(std::begin(old.handles), std::end(old.handles), std::begin(m_handles));
    m_nSectionIndex = old.sectionIndex;
    *m_pCurveHistory = std::move(old.history);
    m_nCurveHistoryCursor = old.historyCursor;
    m_creationSpline.Clear();
    m_bCreatingCurve = 0;
    // Has to come last: old refers into m_replacedCurve, which this call destroys.
    KeepNewCurve();
    return true;
}

// Ends the drawing for either outcome. Afterwards GiveUpNewCurve has nothing to return to.
void PanoramaCurveEditor::KeepNewCurve()
{
    m_replacedCurve.reset();
    m_takenBackPoints.clear();
}

// Makes the creation spline anew from the stored points after one was removed or put back.
void PanoramaCurveEditor::ResampleNewCurve()
{
    m_creationSpline.Clear();
    for (const CurveControlPoint& p : m_curve.m_vecControlPoints)
        m_creationSpline.AddPoint(0, &p.m_vWorld);
    m_curve.m_nControlPoints = int(m_curve.m_vecControlPoints.size());
    if (m_curve.m_vecControlPoints.empty()) {
        // With no point left the whole state goes back to its defaults. The taken-back points
        // survive this, so even the first point can be put back.
        ResetCurveState(true);
        return;
    }
    ResampleCurve();
    ComputeOffsetCurves();
}

// Taken-back points form a stack: after points 1, 2, 3, two steps back hold 3 and then 2, and
// PutBackCurvePoint returns 2 first.
bool PanoramaCurveEditor::TakeBackCurvePoint()
{
    if (!m_bCreatingCurve || m_curve.m_vecControlPoints.empty())
        return false;
    m_takenBackPoints.push_back(m_curve.m_vecControlPoints.back());
    m_curve.m_vecControlPoints.pop_back();
    ResampleNewCurve();
    return true;
}

bool PanoramaCurveEditor::PutBackCurvePoint()
{
    if (!m_bCreatingCurve || m_takenBackPoints.empty())
        return false;
    m_curve.m_vecControlPoints.push_back(m_takenBackPoints.back());
    m_takenBackPoints.pop_back();
    ResampleNewCurve();
    return true;
}

// A slot outside 0 to 8 is held to the nearest end; both pointers must be valid.
void PanoramaCurveEditor::SectionLine(int slot, Vec3* a, Vec3* b) const
{
    const int i = slot < 0 ? 0 : slot > 8 ? 8 : slot;
    *a = m_sectionLines[i][0];
    *b = m_sectionLines[i][1];
}

// Due while a control point is held, after the whole curve was dragged, or when the curve is
// marked as changed.
bool PanoramaCurveEditor::NerveProjectionDue() const
{
    if (m_bCurveChanged || m_bCurveMoved)
        return true;
    for (const CurveControlPoint& p : m_curve.m_vecControlPoints)
        if (p.m_bPicked)
            return true;
    return false;
}

// Compares whole pixels with all edges included: a centre at 100.6 with half 5 accepts 95 to 105.
bool PanoramaCurveEditor::InBox(const gfx::Vec2& c, float px, float py, float half)
{
    const int left = int(c.x - half), right = int(c.x + half);
    const int top = int(c.y - half), bottom = int(c.y + half);
    return int(px) >= left && int(px) <= right && int(py) >= top && int(py) <= bottom;
}

// Tests a hundred points along each line, both ends included, and stops at the first hit. A miss
// does not clear the picked flag.
bool PanoramaCurveEditor::PickSectionLine(float px, float py, int lines, Projector project, const void* view)
{
    for (int i = 0; i < std::min(lines, 9); ++i)
        for (int k = 0; k < 100; ++k) {
            const Vec3 p = gfx::Vec3Lerp(m_sectionLines[i][0], m_sectionLines[i][1], float(k) / 99.0f);
            if (InBox(project(view, p), px, py, 5.0f)) {
                m_bSectionLinePicked = 1;
                return true;
            }
        }
    return false;
}

// Returns the sample nearest to the pointer on screen and changes nothing itself. The result is -1
// when no line is held or no sample lies within 1000 pixels.
int PanoramaCurveEditor::DragSectionLine(float px, float py, Projector project, const void* view) const
{
    if (!m_bSectionLinePicked)
        return -1;
    float best = 1000.0f;
    int index = -1;
    for (size_t i = 0; i < m_curve.m_vecSamples.size(); ++i) {
        const gfx::Vec2 s = project(view, m_curve.m_vecSamples[i].m_vWorld);
        const float d = std::hypot(s.x - px, s.y - py);
        if (d < best) {
            best = d;
            index = int(i);
        }
    }
    return index;
}

// The first point hit wins and all others are unpicked, so at most one is held. It also arms
// m_bFirstMove, which makes DragControlPoint open a new history entry.
bool PanoramaCurveEditor::PickControlPoint(float px, float py, float tolerance, Projector project, const void* view)
{
    if (m_bCreatingCurve)
        return false;
    std::vector<CurveControlPoint>& cps = m_curve.m_vecControlPoints;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (InBox(project(view, cps[i].m_vWorld), px, py, tolerance)) {
            cps[i].m_bPicked = 1;
            m_bFirstMove = 1;
            m_bHandlePicked = 1;
            for (size_t j = i + 1; j < cps.size(); ++j)
                cps[j].m_bPicked = 0;
            return true;
        }
        cps[i].m_bPicked = 0;
    }
    return false;
}

// Yields to a control point already picked through m_bHandlePicked, so PickControlPoint has to be
// asked first. Overlapping handles can be picked together; DragCurveHandle then uses the lowest.
bool PanoramaCurveEditor::PickCurveHandle(float px, float py, float tolerance, Projector project, const void* view)
{
    if (m_bCreatingCurve || m_bHandlePicked)
        return false;
    bool any = false;
    for (CurveHandle& h : m_handles) {
        h.m_bPicked = InBox(project(view, h.m_vPos), px, py, tolerance) ? 1 : 0;
        any = any || h.m_bPicked;
    }
    if (any)
        m_bHandlePicked = 1;
    return any;
}

// Takes the curve or either band edge, but only when no section line or control point is held, so
// it belongs after those picks.
bool PanoramaCurveEditor::PickCurve(float px, float py, Projector project, const void* view)
{
    if (!m_bStudyLoaded || m_bCreatingCurve || m_bSectionLinePicked)
        return false;
    for (const CurveControlPoint& p : m_curve.m_vecControlPoints)
        if (p.m_bPicked)
            return false;
    for (const std::vector<CurveSample>* list :
         {&m_curve.m_vecSamples, &m_curve.m_vecOffsetCurve1, &m_curve.m_vecOffsetCurve2})
        for (const CurveSample& s : *list)
            if (InBox(project(view, s.m_vWorld), px, py, 3.0f)) {
                m_bCurvePicked = 1;
                return true;
            }
    return false;
}

// Handles 0 and 3 belong to the first sample, the others to the last. The pointer is snapped to
// the nearest of 100 places along the normal there, 0.1 apart, and twice its distance from the
// curve is the thickness, held between 0.1 and 0.8 of extentX. With an extent of 50, an offset of
// 1.2 gives 2.4, which is raised to 5. Fewer than two samples return -1.
float PanoramaCurveEditor::HandleThickness(const std::vector<CurveSample>& s, int handle, const Vec3& m,
                                           float extentX)
{
    const size_t n = s.size();
    if (n < 2)
        return -1.0f;
    const bool first = handle == 0 || handle == 3;
    const Vec3 E = first ? s[0].m_vWorld : s[n - 1].m_vWorld;
    const Vec3 d = gfx::Vec3Normalize((first ? s[1].m_vWorld : s[n - 2].m_vWorld) - E);
    const Vec3 N = CurveNormal(d);
    float best = 1000.0f;
    Vec3 C = E;
    for (int j = 0; j < 100; ++j) {
        const Vec3 c = E + N * (float(50 - j) * 0.1f);
        const float dist = Spatial(c, m);
        if (dist < best) {
            best = dist;
            C = c;
        }
    }
    float t = 2.0f * Spatial(C, E);
    if (t > 0.8f * extentX)
        t = 0.8f * extentX;
    if (t < 0.1f * extentX)
        t = 0.1f * extentX;
    return t;
}

void PanoramaCurveEditor::DragCurveHandle(float px, float py)
{
    if (!m_bLeftButton)
        return;
    int h = -1;
    for (int i = 0; i < 4 && h < 0; ++i)
        if (m_handles[i].m_bPicked)
            h = i;
    if (h < 0)
        return;
    const Vec3 m = ScreenToVolume(m_sliceRect, px, py, m_sliceCorners);
    const float t = HandleThickness(m_curve.m_vecSamples, h, m, m_grid.extent.x);
    if (t <= 0.0f)
        return;
    m_curve.m_fThickness = t;
    const float Y = m_grid.extent.y;
    m_curve.m_nSlabRows = Y > 0.0f ? int(t / Y * float(m_grid.dims[1])) : 0;
    ComputeOffsetCurves();
}

// Refuses a value that is not finite, not positive or wider than the larger side of the volume; an
// extent of zero lifts that upper limit. The band itself is not rebuilt here: ComputeOffsetCurves
// must follow.
bool PanoramaCurveEditor::RestoreThickness(float t)
{
    const float widest = std::max(m_grid.extent.x, m_grid.extent.y);
    if (!std::isfinite(t) || t <= 0.0f || (widest > 0.0f && t > widest))
        return false;
    m_curve.m_fThickness = t;
    const float Y = m_grid.extent.y;
    m_curve.m_nSlabRows = Y > 0.0f ? int(t / Y * float(m_grid.dims[1])) : 0;
    return true;
}

// Shifts the whole curve by the way from the anchor to the pointer. False means nothing moved,
// also within 30 pixels of the view's edge, so the caller should advance its anchor only on true.
bool PanoramaCurveEditor::DragCurve(float px, float py, float anchorX, float anchorY, int width, int height)
{
    if (!m_bLeftButton || !m_bCurvePicked)
        return false;
    for (const CurveHandle& h : m_handles)
        if (h.m_bPicked)
            return false;
    if (px < 30 || px > width - 30 || py < 30 || py > height - 30)
        return false;
    const Vec3 D = ScreenToVolume(m_sliceRect, px, py, m_sliceCorners)
                   - ScreenToVolume(m_sliceRect, anchorX, anchorY, m_sliceCorners);
    const Vec3 half = m_grid.Half();
    // All lists move by the same amount, so shape, length and column count hold and no resampling
    // is needed. Control points can stand in this list only because they share the samples' type.
    for (std::vector<CurveSample>* list : {&m_curve.m_vecSamples, &m_curve.m_vecOffsetCurve1,
                                           &m_curve.m_vecOffsetCurve2, &m_curve.m_vecLevelPoints,
                                           &m_curve.m_vecControlPoints})
        for (CurveSample& p : *list) {
            p.m_vWorld += D;
            p.m_vVoxel = m_grid.WorldToVoxel(p.m_vWorld + half);
            p.m_bPicked = 0;
        }
    m_bCurveMoved = 1;
    return true;
}

// Reads each flag before clearing it and tells whether the curve was moved or a point or handle
// was held. A click on a point without any motion also counts.
bool PanoramaCurveEditor::EndCurveHandleDrag()
{
    bool changed = m_bCurveMoved != 0;
    for (CurveControlPoint& p : m_curve.m_vecControlPoints) {
        changed = changed || p.m_bPicked;
        p.m_bPicked = 0;
    }
    for (CurveHandle& h : m_handles) {
        changed = changed || h.m_bPicked;
        h.m_bPicked = 0;
    }
    m_bCurveMoved = 0;
    return changed;
}
