#include <gtest/gtest.h>

#include "Views/Panorama/PanoramaCurve.h"

#include <cmath>
#include <functional>
#include <limits>

using gfx::Vec3;

namespace {

// A 10 x 10 x 8 cm volume of 200 x 200 x 160 voxels (0.5 mm).
PanoramaCurveEditor MakeEditor()
{
    PanoramaCurveEditor e;
    e.m_grid.extent = Vec3(10, 10, 8);
    e.m_grid.dims[0] = 200;
    e.m_grid.dims[1] = 200;
    e.m_grid.dims[2] = 160;
    e.m_bStudyLoaded = true;
    return e;
}

void Fill(std::vector<CurveSample>& list, int n, float spacing)
{
    list.clear();
    for (int i = 0; i < n; ++i) {
        CurveSample s;
        s.m_vWorld = Vec3(-3 + i * spacing, 0, 0);
        list.push_back(s);
    }
}

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

// A saved plan's arch is put back by a reset that keeps the control points
// and a rebuild from them: the same arch comes back, on the band and layer a
// new curve starts with, with the rows the default arch made (a rebuild does
// not make rows). A reset that drops the points leaves no curve to rebuild.
TEST(PanoramaCurveState, AResetKeepingThePointsRebuildsTheSameArch)
{
    PanoramaCurveEditor e = MakeEditor();
    e.BuildDefaultArch();
    e.ComputeOffsetCurves();
    const PanoramaCurveState first = e.m_curve;
    // The band widened and the layer moved since.
    ASSERT_TRUE(e.RestoreThickness(3.0f));
    e.m_curve.m_fLevel = 0.8f;
    e.ComputeOffsetCurves();

    e.ResetCurveState(false);
    e.RebuildSplineFromControlPoints();
    e.ComputeOffsetCurves();
    const PanoramaCurveState& again = e.m_curve;
    ASSERT_EQ(again.m_vecControlPoints.size(), first.m_vecControlPoints.size());
    ASSERT_EQ(again.m_vecSamples.size(), first.m_vecSamples.size());
    ASSERT_EQ(again.m_vecOffsetCurve1.size(), first.m_vecOffsetCurve1.size());
    ASSERT_EQ(again.m_vecRowPoints.size(), first.m_vecRowPoints.size()) << "the rows of the arch are gone";
    EXPECT_EQ(again.m_nColumns, first.m_nColumns);
    EXPECT_FLOAT_EQ(again.m_fLength, first.m_fLength);
    EXPECT_FLOAT_EQ(again.m_fThickness, 2.0f) << "the band of a new curve";
    EXPECT_FLOAT_EQ(again.m_fLevel, 0.5f) << "the layer of a new curve";
    for (size_t i = 0; i < first.m_vecSamples.size(); i += 37) {
        ExpectNear(again.m_vecSamples[i].m_vWorld, first.m_vecSamples[i].m_vWorld);
        ExpectNear(again.m_vecOffsetCurve1[i].m_vWorld, first.m_vecOffsetCurve1[i].m_vWorld);
        ExpectNear(again.m_vecOffsetCurve2[i].m_vWorld, first.m_vecOffsetCurve2[i].m_vWorld);
    }

    e.ResetCurveState(true);
    e.RebuildSplineFromControlPoints();
    EXPECT_TRUE(e.m_curve.m_vecControlPoints.empty());
    EXPECT_EQ(e.m_curve.m_nControlPoints, 0);
    EXPECT_TRUE(e.m_curve.m_vecSamples.empty());
    EXPECT_EQ(e.m_curve.m_nColumns, 0);
}

TEST(PanoramaCurveBuild, DefaultArchOnTenByTenVolume)
{
    PanoramaCurveEditor e = MakeEditor();
    e.BuildDefaultArch();
    e.ComputeOffsetCurves();
    const auto& cp = e.m_curve.m_vecControlPoints;
    ASSERT_EQ(cp.size(), 11u);
    EXPECT_EQ(e.m_curve.m_nControlPoints, 11);
    ExpectNear(cp[0].m_vWorld, Vec3(-4.4f, -2.2f, 0));
    ExpectNear(cp[5].m_vWorld, Vec3(0, 3, 0));
    ExpectNear(cp[10].m_vWorld, Vec3(3.9f, -2.4f, 0));
    // Columns are the samples produced, not the length estimate.
    EXPECT_GT(e.m_curve.m_nColumns, 0);
    EXPECT_EQ(e.m_curve.m_nColumns, int(e.m_curve.m_vecSamples.size()));
    EXPECT_EQ(e.m_curve.m_vecOffsetCurve1.size(), e.m_curve.m_vecSamples.size());
    EXPECT_EQ(e.m_curve.m_vecLevelPoints.size(), e.m_curve.m_vecSamples.size());
    EXPECT_EQ(e.m_curve.m_nRows, 160);
    EXPECT_EQ(e.m_curve.m_fHeight, 8.0f);
    // One row point per sample the spline gives for 160 rows, stacked 0.05 apart from the bottom.
    const auto& rows = e.m_curve.m_vecRowPoints;
    ASSERT_GT(rows.size(), 150u);
    ASSERT_LE(rows.size(), 160u);
    EXPECT_FLOAT_EQ(rows[0].m_vWorld.z, -4.0f);
    EXPECT_NEAR(rows.back().m_vWorld.z, -4.0f + (rows.size() - 1) * 0.05f, 1e-4);
    EXPECT_NEAR(e.m_curve.m_fThickness, 2.0f, 1e-4);
    EXPECT_EQ(e.m_curve.m_nSlabRows, 40);
    // The column count follows the planar length over the voxel size.
    EXPECT_NEAR(e.m_curve.m_nColumns, e.m_curve.m_fLength / 10 * 200, 0.03 * e.m_curve.m_nColumns);
}

TEST(PanoramaCurveBuild, UnusableThicknessBecomesOne)
{
    const float cases[] = {0.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float t : cases) {
        PanoramaCurveEditor e = MakeEditor();
        e.BuildDefaultArch();
        e.m_curve.m_fThickness = t;
        e.ComputeOffsetCurves();
        EXPECT_NEAR(e.m_curve.m_fThickness, 1.0f, 1e-4) << t;
        const auto& s = e.m_curve.m_vecSamples.back().m_vWorld;
        EXPECT_NEAR(std::hypot(e.m_curve.m_vecOffsetCurve1.back().m_vWorld.x - s.x,
                               e.m_curve.m_vecOffsetCurve1.back().m_vWorld.y - s.y), 0.5f, 1e-4);
    }
    // No samples: thickness 1.0, no offsets.
    PanoramaCurveEditor e = MakeEditor();
    e.ComputeOffsetCurves();
    EXPECT_EQ(e.m_curve.m_fThickness, 1.0f);
    EXPECT_TRUE(e.m_curve.m_vecOffsetCurve1.empty());
}

TEST(PanoramaCurveBuild, SectionIndices)
{
    struct Case { int samples; int expected; } cases[] = {{300, 150}, {100, 0}, {120, 0}, {121, 60}};
    for (const Case& c : cases) {
        PanoramaCurveEditor e = MakeEditor();
        Fill(e.m_curve.m_vecSamples, c.samples, 0.03f);
        e.m_curve.m_vecLevelPoints = e.m_curve.m_vecSamples;
        Fill(e.m_curve.m_vecRowPoints, c.samples, 0.03f);
        e.InitSectionIndices();
        EXPECT_EQ(e.m_nSectionIndex, c.expected) << c.samples;
        EXPECT_EQ(e.m_nSectionRow, c.expected) << c.samples;
    }
    // Too few or coincident level points: centre index 0, no division by zero.
    PanoramaCurveEditor e = MakeEditor();
    Fill(e.m_curve.m_vecSamples, 50, 0.0f);
    e.m_curve.m_vecLevelPoints = e.m_curve.m_vecSamples;
    e.InitSectionIndices();
    EXPECT_EQ(e.m_nSectionIndex, 0);
    e.m_curve.m_vecLevelPoints.resize(1);
    e.InitSectionIndices();
    EXPECT_EQ(e.m_nSectionIndex, 0);
}

TEST(PanoramaCurveBuild, SectionFrameSlotsStepsAndClamps)
{
    struct Case { float interval; int centre; int expect[9]; } cases[] = {
        // slots 0..8 = k 0, +1, -1, +2, -2, +3, -3, +4, -4
        {0.2f, 150, {150, 156, 144, 162, 138, 168, 132, 174, 126}},
        {0.05f, 150, {150, 151, 149, 152, 148, 153, 147, 154, 146}},
        {0.2f, 5, {5, 11, 0, 17, 0, 23, 0, 29, 0}},
        {0.2f, 290, {290, 296, 284, 298, 278, 298, 272, 298, 266}},
    };
    for (const Case& c : cases) {
        PanoramaCurveEditor e = MakeEditor();
        Fill(e.m_curve.m_vecSamples, 300, 0.03f);
        e.m_curve.m_vecLevelPoints = e.m_curve.m_vecSamples;
        e.m_fSectionInterval = c.interval;
        e.m_nSectionIndex = c.centre;
        e.ComputeSectionFrames(0.0f, 0.0f);
        for (int slot = 0; slot < 9; ++slot) {
            const CrossSectionFrame& f = e.m_sectionFrames[slot];
            const float x = -3 + c.expect[slot] * 0.03f;
            EXPECT_NEAR(f.corners[0].x, x, 1e-4) << c.interval << " slot " << slot;
            // Tilt 0: vertical frames across the curve, width 4.
            EXPECT_FLOAT_EQ(f.corners[0].z, 4.0f);
            EXPECT_FLOAT_EQ(f.corners[1].z, 4.0f);
            EXPECT_FLOAT_EQ(f.corners[2].z, -4.0f);
            EXPECT_FLOAT_EQ(f.corners[3].z, -4.0f);
            EXPECT_NEAR(f.corners[0].y - f.corners[1].y, -4.0f, 1e-4); // normal (0,-1,0) for +x
            // Voxel corners: full height, x and y of the world corners.
            EXPECT_NEAR(e.m_voxelFrames[slot].corners[0].z, 160, 1e-3);
            EXPECT_NEAR(e.m_voxelFrames[slot].corners[2].z, 0, 1e-3);
            EXPECT_NEAR(e.m_voxelFrames[slot].corners[0].x, (x + 5) * 20, 1e-2);
            // Section line N is the top edge of the frame view N shows.
            Vec3 a, b;
            e.SectionLine(slot, &a, &b);
            EXPECT_EQ(a, f.corners[0]);
            EXPECT_EQ(b, f.corners[1]);
        }
    }
}

TEST(PanoramaCurveBuild, TiltTurnsFramesAboutTheNormalAtSliceHeight)
{
    PanoramaCurveEditor e = MakeEditor();
    Fill(e.m_curve.m_vecSamples, 300, 0.03f);
    e.m_curve.m_vecLevelPoints = e.m_curve.m_vecSamples;
    e.m_nSectionIndex = 150;
    e.ComputeSectionFrames(90.0f, 1.0f);
    const CrossSectionFrame& f = e.m_sectionFrames[0];
    // Rotated a quarter turn about the y axis through (x, y, 1): the vertical edge lies along x.
    EXPECT_NEAR(f.corners[0].z, 1.0f, 1e-4);
    EXPECT_NEAR(std::fabs(f.corners[0].x - f.corners[3].x), 8.0f, 1e-4);
}

TEST(PanoramaCurveBuild, ShortAndCoincidentCurvesStayFinite)
{
    for (int n : {0, 1, 2}) {
        PanoramaCurveEditor e = MakeEditor();
        Fill(e.m_curve.m_vecSamples, n, 0.0f); // coincident
        e.m_curve.m_nColumns = n;
        e.ComputeOffsetCurves();
        e.ComputeColumnRays();
        EXPECT_EQ(e.m_curve.m_vecOffsetCurve1.size(), size_t(n));
        EXPECT_EQ(e.m_curve.m_vecLevelPoints.size(), size_t(n));
        for (const CurveSample& s : e.m_curve.m_vecOffsetCurve1)
            EXPECT_FALSE(std::isnan(s.m_vWorld.x) || std::isnan(s.m_vWorld.y));
        EXPECT_FALSE(std::isnan(e.m_curve.m_fThickness));
        e.InitSectionIndices();
        e.ComputeSectionFrames(0, 0);
        for (const CrossSectionFrame& f : e.m_sectionFrames)
            for (const Vec3& c : f.corners)
                EXPECT_FALSE(std::isnan(c.x) || std::isnan(c.y));
    }
    // A curve of one control point samples nothing.
    PanoramaCurveEditor e = MakeEditor();
    e.m_curve.m_vecControlPoints.resize(1);
    e.RebuildSplineFromControlPoints();
    e.ComputeOffsetCurves();
    EXPECT_EQ(e.m_curve.m_nColumns, 0);
    EXPECT_EQ(e.m_curve.m_fThickness, 1.0f);
}

TEST(PanoramaCurveBuild, TheLengthIsTheArcAndColumnsStandAtEqualArcLength)
{
    // Arches of closed-form length on the 0.5 mm grid, as drawn with a few
    // clicks; the last one with a double click (a second point a tenth of a
    // voxel from the fourth).
    const auto circle = [](float t) { // radius 2, a half turn: length 2 pi
        const float a = 3.1415927f * (1 - t);
        return Vec3(2 * std::cos(a), 2 * std::sin(a) - 1, 0);
    };
    const auto parabola = [](float t) { // y = 0.5 x^2 - 2 for x in -2 .. 2
        const float x = -2 + 4 * t;
        return Vec3(x, 0.5f * x * x - 2, 0);
    };
    // Arc length of the parabola: integral of sqrt(1 + x^2) from -2 to 2.
    const float parabolaLength = float(2 * std::sqrt(5.0) + std::asinh(2.0));
    struct Case { const char* name; std::function<Vec3(float)> arch; float length; int points; bool doubled; };
    const Case cases[] = {
        {"circle", circle, 2 * 3.1415927f, 9, false},
        {"parabola", parabola, parabolaLength, 9, false},
        {"parabola, unevenly clicked", [&](float t) { return parabola(t * t * (3 - 2 * t)); }, parabolaLength, 11, false},
        {"circle, doubled point", circle, 2 * 3.1415927f, 9, true},
    };
    for (const Case& c : cases) {
        PanoramaCurveEditor e = MakeEditor();
        for (int i = 0; i < c.points; ++i) {
            CurveControlPoint p;
            p.m_vWorld = c.arch(float(i) / float(c.points - 1));
            e.m_curve.m_vecControlPoints.push_back(p);
            if (c.doubled && i == 3) {
                p.m_vWorld.x += 0.1f * 0.05f;
                e.m_curve.m_vecControlPoints.push_back(p);
            }
        }
        e.RebuildSplineFromControlPoints();
        const PanoramaCurveState& k = e.m_curve;
        EXPECT_NEAR(k.m_fLength, c.length, 0.005f * c.length) << c.name;
        ASSERT_GT(k.m_vecSamples.size(), 100u) << c.name;
        // First and last columns on the curve's ends, the rest one spacing apart.
        const float spacing = CurveColumns::Spacing(int(k.m_vecSamples.size()), k.m_fLength);
        EXPECT_LE(spacing, 0.05f) << c.name << ": columns no farther apart than a voxel";
        ExpectNear(k.m_vecSamples.front().m_vWorld, c.arch(0), 1e-4f);
        ExpectNear(k.m_vecSamples.back().m_vWorld, c.arch(1), 1e-4f);
        float lo = 1e9f, hi = 0;
        for (size_t i = 1; i < k.m_vecSamples.size(); ++i) {
            const Vec3 d = k.m_vecSamples[i].m_vWorld - k.m_vecSamples[i - 1].m_vWorld;
            lo = std::min(lo, std::hypot(d.x, d.y));
            hi = std::max(hi, std::hypot(d.x, d.y));
        }
        EXPECT_NEAR(lo, spacing, 0.01f * spacing) << c.name;
        EXPECT_NEAR(hi, spacing, 0.01f * spacing) << c.name;
    }
}

TEST(PanoramaCurveBuild, AxialPlaneStepsAndClamps)
{
    struct Case { float z; int dir; float expect; } cases[] = {
        {0.0f, 120, 0.1f}, {0.0f, 0, 0.1f}, {0.0f, -120, -0.1f}, {3.95f, 120, 4.0f}, {-3.95f, -120, -4.0f},
    };
    for (const Case& c : cases) {
        Vec3 q[4] = {Vec3(-5, -5, c.z), Vec3(5, -5, c.z), Vec3(5, 5, c.z), Vec3(-5, 5, c.z)};
        PanoramaCurveEditor::StepAxialPlane(q, c.dir, 4.0f);
        for (const Vec3& v : q)
            EXPECT_NEAR(v.z, c.expect, 1e-5) << c.z << " " << c.dir;
    }
    Vec3 q[4] = {Vec3(-5, -5, 0), Vec3(5, -5, 0), Vec3(5, 5, 0), Vec3(-5, 5, 0)};
    PanoramaCurveEditor::SetAxialPlaneHeight(q, Vec3(0, 9, 0), 4.0f);
    EXPECT_EQ(q[3].z, 4.0f);
    PanoramaCurveEditor::SetAxialPlaneHeight(q, Vec3(0, -1.5f, 0), 4.0f);
    EXPECT_EQ(q[1].z, -1.5f);
}

TEST(PanoramaCurveEdit, ScreenToVolumeCorners)
{
    const float rect[4] = {100, 50, 500, 450};
    const Vec3 c[4] = {Vec3(-5, 5, 1), Vec3(5, 5, 1), Vec3(5, -5, 1), Vec3(-5, -5, 1)};
    struct Case { float x, y; Vec3 w; } cases[] = {
        {100, 50, c[3]}, {500, 50, c[2]}, {100, 450, c[0]}, {300, 250, Vec3(0, 0, 1)}, {500, 450, Vec3(5, 5, 1)},
    };
    for (const Case& k : cases)
        ExpectNear(PanoramaCurveEditor::ScreenToVolume(rect, k.x, k.y, c), k.w);
    // An empty rectangle maps everything to corner 3 rather than dividing by zero.
    const float flat[4] = {10, 10, 10, 10};
    ExpectNear(PanoramaCurveEditor::ScreenToVolume(flat, 10, 10, c), c[3]);
}

namespace {

// An editor on the default arch with a 400-pixel slice view of the whole volume.
PanoramaCurveEditor ArchEditor()
{
    PanoramaCurveEditor e = MakeEditor();
    e.BuildDefaultArch();
    e.ComputeOffsetCurves();
    const float rect[4] = {0, 0, 400, 400};
    std::copy(rect, rect + 4, e.m_sliceRect);
    e.m_sliceCorners[0] = Vec3(-5, 5, 0);
    e.m_sliceCorners[1] = Vec3(5, 5, 0);
    e.m_sliceCorners[2] = Vec3(5, -5, 0);
    e.m_sliceCorners[3] = Vec3(-5, -5, 0);
    return e;
}

void Drag(PanoramaCurveEditor& e, int point, std::initializer_list<std::pair<float, float>> moves)
{
    e.m_curve.m_vecControlPoints[size_t(point)].m_bPicked = 1;
    e.m_bFirstMove = 1;
    e.m_bLeftButton = 1;
    for (const auto& m : moves)
        e.DragControlPoint(m.first, m.second);
    e.m_curve.m_vecControlPoints[size_t(point)].m_bPicked = 0;
    e.m_bLeftButton = 0;
}

} // namespace

TEST(PanoramaCurveEdit, UndoScripts)
{
    PanoramaCurveEditor e = ArchEditor();
    const Vec3 start2 = e.m_curve.m_vecControlPoints[2].m_vWorld;
    const Vec3 start5 = e.m_curve.m_vecControlPoints[5].m_vWorld;
    Drag(e, 2, {{100, 100}, {110, 110}});
    const Vec3 after1 = e.m_curve.m_vecControlPoints[2].m_vWorld;
    ExpectNear(after1, Vec3(-5 + 110 / 40.0f, -5 + 110 / 40.0f, 0));
    Drag(e, 2, {{120, 120}});
    Drag(e, 2, {{130, 130}});
    ASSERT_EQ(e.m_pCurveHistory->size(), 3u);
    e.UndoCurve();
    e.UndoCurve();
    ExpectNear(e.m_curve.m_vecControlPoints[2].m_vWorld, after1);
    EXPECT_EQ(e.m_nCurveHistoryCursor, 1);
    Drag(e, 5, {{200, 300}});
    ASSERT_EQ(e.m_pCurveHistory->size(), 2u);
    EXPECT_EQ((*e.m_pCurveHistory)[0].index, 2);
    ExpectNear((*e.m_pCurveHistory)[0].position, start2);
    EXPECT_EQ((*e.m_pCurveHistory)[1].index, 5);
    ExpectNear((*e.m_pCurveHistory)[1].position, start5);
    const Vec3 moved5 = e.m_curve.m_vecControlPoints[5].m_vWorld;
    e.RedoCurve(); // nothing past the new move
    EXPECT_EQ(e.m_nCurveHistoryCursor, 2);
    ExpectNear(e.m_curve.m_vecControlPoints[5].m_vWorld, moved5);

    // Undo then redo returns the point and leaves the entry on the old position.
    e.UndoCurve();
    ExpectNear(e.m_curve.m_vecControlPoints[5].m_vWorld, start5);
    ExpectNear((*e.m_pCurveHistory)[1].position, moved5);
    e.RedoCurve();
    ExpectNear(e.m_curve.m_vecControlPoints[5].m_vWorld, moved5);
    ExpectNear((*e.m_pCurveHistory)[1].position, start5);
    EXPECT_EQ(e.m_curve.m_nColumns, int(e.m_curve.m_vecSamples.size()));
    EXPECT_EQ(e.m_curve.m_vecLevelPoints.size(), e.m_curve.m_vecSamples.size());
}

TEST(PanoramaCurveEdit, HistoryEndsAndIdleGestures)
{
    PanoramaCurveEditor e = ArchEditor();
    const auto before = e.m_curve.m_vecSamples.size();
    e.UndoCurve();
    e.RedoCurve();
    EXPECT_EQ(e.m_nCurveHistoryCursor, 0);
    EXPECT_EQ(e.m_curve.m_vecSamples.size(), before);
    Drag(e, 3, {}); // press and release without a move
    EXPECT_TRUE(e.m_pCurveHistory->empty());
    Drag(e, 3, {{-20, 50}}); // outside the slice
    EXPECT_TRUE(e.m_pCurveHistory->empty());
    Drag(e, 3, {{50, 50}});
    EXPECT_EQ(e.m_nCurveHistoryCursor, 1);
    e.RedoCurve();
    EXPECT_EQ(e.m_nCurveHistoryCursor, 1);
    // An entry naming a point the curve no longer has only rebuilds and moves the cursor.
    (*e.m_pCurveHistory)[0].index = 40;
    e.UndoCurve();
    EXPECT_EQ(e.m_nCurveHistoryCursor, 0);
    ExpectNear(e.m_curve.m_vecControlPoints[3].m_vWorld, Vec3(-5 + 50 / 40.0f, -5 + 50 / 40.0f, 0));
    e.ClearCurveHistory();
    EXPECT_TRUE(e.m_pCurveHistory->empty());
    EXPECT_EQ(e.m_nCurveHistoryCursor, 0);
}

TEST(PanoramaCurveEdit, CreationModeAddsPointsAndEndsAtThicknessOne)
{
    PanoramaCurveEditor e = ArchEditor();
    e.ResetCurveState(true);
    e.m_bCreatingCurve = 1;
    e.AddControlPoint(40, 200);
    EXPECT_EQ(e.m_curve.m_nControlPoints, 1);
    EXPECT_EQ(e.m_curve.m_nColumns, 0);
    e.AddControlPoint(999, 200); // outside
    EXPECT_EQ(e.m_curve.m_nControlPoints, 1);
    e.AddControlPoint(200, 350);
    e.AddControlPoint(360, 200);
    EXPECT_EQ(e.m_curve.m_nControlPoints, 3);
    EXPECT_GT(e.m_curve.m_nColumns, 0);
    EXPECT_EQ(e.m_curve.m_vecOffsetCurve2.size(), size_t(e.m_curve.m_nColumns));
    EXPECT_NEAR(e.m_curve.m_fThickness, 1.0f, 1e-4);
    ExpectNear(e.m_curve.m_vecControlPoints[0].m_vVoxel, Vec3(20, 100, 80));
    // Not in creation mode, or no study: nothing is added.
    e.m_bCreatingCurve = 0;
    e.AddControlPoint(100, 100);
    e.m_bCreatingCurve = 1;
    e.m_bStudyLoaded = false;
    e.AddControlPoint(100, 100);
    EXPECT_EQ(e.m_curve.m_nControlPoints, 3);
}

// A new curve keeps the one it would replace until it is finished: given
// up, the old curve comes back with its samples and its history of moves;
// while it is drawn, its last points are taken back and put back.
TEST(PanoramaCurveEdit, ANewCurveGivenUpLeavesTheOldOneAndItsHistory)
{
    PanoramaCurveEditor e = ArchEditor();
    Drag(e, 2, {{100, 100}});
    const PanoramaCurveState old = e.m_curve;
    const std::vector<CurveUndoEntry> history = *e.m_pCurveHistory;
    ASSERT_EQ(history.size(), 1u);
    e.m_bCreatingCurve = 1;
    e.BeginNewCurve();
    EXPECT_TRUE(e.m_curve.m_vecControlPoints.empty());
    EXPECT_TRUE(e.m_pCurveHistory->empty()) << "the new curve starts without the old one's moves";
    e.AddControlPoint(40, 200);
    e.AddControlPoint(200, 350);
    e.AddControlPoint(360, 200);
    const std::vector<CurveSample> three = e.m_curve.m_vecSamples;

    ASSERT_TRUE(e.TakeBackCurvePoint());
    EXPECT_EQ(e.m_curve.m_nControlPoints, 2);
    EXPECT_NE(e.m_curve.m_vecSamples.size(), three.size());
    ASSERT_TRUE(e.PutBackCurvePoint());
    EXPECT_EQ(e.m_curve.m_nControlPoints, 3);
    ASSERT_EQ(e.m_curve.m_vecSamples.size(), three.size());
    ExpectNear(e.m_curve.m_vecSamples.back().m_vWorld, three.back().m_vWorld);
    EXPECT_FALSE(e.PutBackCurvePoint()) << "only what was taken back comes back";
    // A point clicked anew ends the way back to those taken back.
    e.TakeBackCurvePoint();
    e.AddControlPoint(300, 300);
    EXPECT_FALSE(e.PutBackCurvePoint());
    while (e.TakeBackCurvePoint()) {
    }
    EXPECT_EQ(e.m_curve.m_nControlPoints, 0);
    EXPECT_TRUE(e.m_curve.m_vecSamples.empty());

    ASSERT_TRUE(e.GiveUpNewCurve());
    EXPECT_EQ(e.m_bCreatingCurve, 0);
    ASSERT_EQ(e.m_curve.m_vecControlPoints.size(), old.m_vecControlPoints.size());
    for (size_t i = 0; i < old.m_vecControlPoints.size(); ++i)
        ExpectNear(e.m_curve.m_vecControlPoints[i].m_vWorld, old.m_vecControlPoints[i].m_vWorld);
    ASSERT_EQ(e.m_curve.m_vecSamples.size(), old.m_vecSamples.size());
    EXPECT_EQ(e.m_curve.m_nColumns, old.m_nColumns);
    EXPECT_EQ(e.m_curve.m_fThickness, old.m_fThickness);
    ASSERT_EQ(e.m_pCurveHistory->size(), 1u);
    EXPECT_EQ(e.m_nCurveHistoryCursor, 1);
    e.UndoCurve();
    ExpectNear(e.m_curve.m_vecControlPoints[2].m_vWorld, history[0].position);
    EXPECT_FALSE(e.GiveUpNewCurve()) << "nothing is being drawn";

    // A finished new curve replaces the old one for good.
    e.m_bCreatingCurve = 1;
    e.BeginNewCurve();
    e.AddControlPoint(40, 200);
    e.AddControlPoint(360, 200);
    e.KeepNewCurve();
    EXPECT_FALSE(e.GiveUpNewCurve());
    EXPECT_EQ(e.m_curve.m_nControlPoints, 2);
}

TEST(PanoramaCurveEdit, NerveProjectionOnlyWhileTheCurveChanges)
{
    PanoramaCurveEditor e = ArchEditor();
    EXPECT_FALSE(e.NerveProjectionDue());
    e.m_curve.m_vecControlPoints[4].m_bPicked = 1;
    EXPECT_TRUE(e.NerveProjectionDue());
    e.m_curve.m_vecControlPoints[4].m_bPicked = 0;
    e.m_bCurveChanged = 1;
    EXPECT_TRUE(e.NerveProjectionDue());
}

namespace {

// Identity screen mapping: world x, y are pixels.
gfx::Vec2 Flat(const void*, const Vec3& w) { return gfx::Vec2(w.x, w.y); }

} // namespace

TEST(PanoramaCurveHandles, ThicknessFromAnEndHandle)
{
    // A straight curve along +x ending at x = 2; at that end the normal is (0, 1, 0). X = 16.
    std::vector<CurveSample> s;
    Fill(s, 51, 0.1f); // -3 .. 2
    const Vec3 end = s.back().m_vWorld;
    struct Case { int handle; Vec3 m; float expect; } cases[] = {
        {1, end + Vec3(0, 2, 0), 4.0f},
        {2, end + Vec3(0, -2, 0), 4.0f},
        {1, end + Vec3(0, 8, 0), 10.0f},  // the candidates reach 5.0 on the end normal's side
        {1, end + Vec3(0, -8, 0), 9.8f},  // and 4.9 on the other
        {1, end, 1.6f},                   // at least 0.1 of the width
        {0, s[0].m_vWorld + Vec3(0, 3, 0), 6.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PanoramaCurveEditor::HandleThickness(s, c.handle, c.m, 16.0f), c.expect, 1e-4)
            << c.handle << " " << c.m.y;
    // At most 0.8 of the width.
    EXPECT_NEAR(PanoramaCurveEditor::HandleThickness(s, 1, end + Vec3(0, 8, 0), 10.0f), 8.0f, 1e-4);
    // Fewer than two samples: no thickness, and the drag leaves the slab alone.
    s.resize(1);
    EXPECT_LT(PanoramaCurveEditor::HandleThickness(s, 1, end, 16.0f), 0.0f);
    PanoramaCurveEditor e = MakeEditor();
    Fill(e.m_curve.m_vecSamples, 1, 0.1f);
    e.m_handles[1].m_bPicked = 1;
    e.m_bLeftButton = 1;
    e.DragCurveHandle(10, 10);
    EXPECT_EQ(e.m_curve.m_fThickness, 2.0f);
}

TEST(PanoramaCurveHandles, PicksAndTolerances)
{
    PanoramaCurveEditor e = MakeEditor();
    e.m_curve.m_vecControlPoints.resize(2);
    e.m_curve.m_vecControlPoints[0].m_vWorld = Vec3(100, 100, 0);
    e.m_curve.m_vecControlPoints[1].m_vWorld = Vec3(300, 100, 0);
    struct Case { float x; float tol; bool hit; } cases[] = {
        {315, 15, true}, {316, 15, false}, {330, 30, true}, {331, 30, false}, {285, 15, true},
    };
    for (const Case& c : cases) {
        e.m_bHandlePicked = 0;
        EXPECT_EQ(e.PickControlPoint(c.x, 100, c.tol, Flat, nullptr), c.hit) << c.x;
        EXPECT_EQ(e.m_curve.m_vecControlPoints[1].m_bPicked, c.hit ? 1 : 0);
        EXPECT_EQ(e.m_bFirstMove, c.hit ? 1 : e.m_bFirstMove);
        e.m_bFirstMove = 0;
    }
    // Overlapping handles are picked together; the drag takes the lower index.
    e.m_bHandlePicked = 0;
    e.m_handles[1].m_vPos = Vec3(50, 50, 0);
    e.m_handles[2].m_vPos = Vec3(52, 50, 0);
    EXPECT_TRUE(e.PickCurveHandle(51, 50, 15, Flat, nullptr));
    EXPECT_EQ(e.m_handles[1].m_bPicked + e.m_handles[2].m_bPicked, 2);
    EXPECT_EQ(e.m_handles[0].m_bPicked, 0);
    // A picked control point shuts the handles out.
    e.m_bHandlePicked = 1;
    e.m_handles[1].m_bPicked = e.m_handles[2].m_bPicked = 0;
    EXPECT_FALSE(e.PickCurveHandle(51, 50, 15, Flat, nullptr));
    // Section lines: 5 px around the drawn ones only.
    e.m_sectionLines[2][0] = Vec3(0, 200, 0);
    e.m_sectionLines[2][1] = Vec3(99, 200, 0);
    EXPECT_FALSE(e.PickSectionLine(50, 205, 2, Flat, nullptr));
    EXPECT_TRUE(e.PickSectionLine(50, 205, 3, Flat, nullptr));
    e.m_bSectionLinePicked = 0;
    EXPECT_FALSE(e.PickSectionLine(50, 206, 3, Flat, nullptr));
    // Dragging a grabbed line picks the nearest sample, the earlier of equals.
    e.m_bSectionLinePicked = 1;
    e.m_curve.m_vecSamples.resize(3);
    e.m_curve.m_vecSamples[0].m_vWorld = Vec3(10, 0, 0);
    e.m_curve.m_vecSamples[1].m_vWorld = Vec3(20, 0, 0);
    e.m_curve.m_vecSamples[2].m_vWorld = Vec3(30, 0, 0);
    EXPECT_EQ(e.DragSectionLine(25, 0, Flat, nullptr), 1);
    EXPECT_EQ(e.DragSectionLine(29, 3, Flat, nullptr), 2);
}

TEST(PanoramaCurveHandles, TranslationKeepsEdgeMotionAndAsksForReprojection)
{
    PanoramaCurveEditor e = ArchEditor();
    const Vec3 cp0 = e.m_curve.m_vecControlPoints[0].m_vWorld;
    const Vec3 s0 = e.m_curve.m_vecSamples[0].m_vWorld;
    e.m_bLeftButton = 1;
    ASSERT_TRUE(e.PickCurve(0, 0, [](const void*, const Vec3&) { return gfx::Vec2(0, 0); }, nullptr));
    // The pointer runs to the edge band: nothing moves and the anchor stays.
    EXPECT_FALSE(e.DragCurve(10, 200, 200, 200, 400, 400));
    ExpectNear(e.m_curve.m_vecControlPoints[0].m_vWorld, cp0);
    // Back inside, the whole travel from the anchor applies: 40 px = 1 unit.
    EXPECT_TRUE(e.DragCurve(160, 200, 200, 200, 400, 400));
    ExpectNear(e.m_curve.m_vecControlPoints[0].m_vWorld, cp0 + Vec3(-1, 0, 0));
    ExpectNear(e.m_curve.m_vecSamples[0].m_vWorld, s0 + Vec3(-1, 0, 0));
    ExpectNear(e.m_curve.m_vecOffsetCurve2[0].m_vVoxel,
               e.m_grid.WorldToVoxel(e.m_curve.m_vecOffsetCurve2[0].m_vWorld + e.m_grid.Half()));
    EXPECT_TRUE(e.NerveProjectionDue());
    EXPECT_TRUE(e.EndCurveHandleDrag());
    EXPECT_FALSE(e.EndCurveHandleDrag());
    // A picked handle blocks the translation.
    e.m_handles[0].m_bPicked = 1;
    EXPECT_FALSE(e.DragCurve(200, 200, 160, 200, 400, 400));
}
