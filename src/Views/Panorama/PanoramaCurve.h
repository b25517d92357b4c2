#pragma once

#include "Views/Panorama/CatmullRomSpline.h"
#include "platform/gfx/Math.h"

#include <optional>
#include <vector>

// One point of the arch curve or of a list derived from it.
struct CurveControlPoint
{
    gfx::Vec3 m_vVoxel;
    gfx::Vec3 m_vWorld;
    int m_bPicked = 0;
};
using CurveSample = CurveControlPoint;

// The arch curve and everything sampled from it.
struct PanoramaCurveState
{
    std::vector<CurveControlPoint> m_vecControlPoints;
    std::vector<CurveSample> m_vecLevelPoints;
    std::vector<CurveSample> m_vecSamples;
    std::vector<CurveSample> m_vecRowPoints;
    std::vector<CurveSample> m_vecOffsetCurve1;
    std::vector<CurveSample> m_vecOffsetCurve2;
    float m_fLevel = 0.5f;
    int m_nColumns = 0;
    int m_nSlabRows = 0;
    int m_nRows = 0;
    int m_nControlPoints = 0;
    float m_fLength = 0.0f;
    float m_fThickness = 2.0f;
    float m_fHeight = 0.0f;
    float m_fAngle = 0.0f;

    // Keeps the row list: it exists only after a default arch.
    void Reset(bool clearControlPoints);
};

// Corners: 0 plus-normal top, 1 minus-normal top, 2 minus-normal bottom, 3 plus-normal bottom.
struct CrossSectionFrame
{
    gfx::Vec3 corners[4];
};

struct CurveHandle
{
    gfx::Vec3 m_vPos;
    int m_bPicked = 0;
};

struct CurveUndoEntry
{
    int index = 0;
    gfx::Vec3 position;
    long long undoneAt = 0; // EditClock::Last() when it was undone
};

// Physical extent (world units, 1 = 10 mm) and voxel dimensions of the study.
struct CurveGrid
{
    gfx::Vec3 extent;
    int dims[3] = {0, 0, 0};
    gfx::Vec3 WorldToVoxel(const gfx::Vec3& centred) const; // takes world + half extent
    gfx::Vec3 Half() const { return extent * 0.5f; }
};

// The curve operations of the panorama axial view, free of any window so
// they run headless. The view inherits them and fills in the grid, the slice
// rectangle and corners and the history it shares with the application.
class PanoramaCurveEditor
{
public:
    PanoramaCurveEditor();
    virtual ~PanoramaCurveEditor() = default;

    // Building.
    void BuildDefaultArch();
    void RebuildSplineFromControlPoints();
    void ResampleCurve();
    void ComputeOffsetCurves();
    void ComputeColumnRays();
    void InitSectionIndices();
    // tiltDegrees about each section's normal through the axial slice height.
    void ComputeSectionFrames(float tiltDegrees, float axialHeight);
    // Corners of the axial slice: moved 0.1 along their normal, clamped to the volume.
    static void StepAxialPlane(gfx::Vec3 corners[4], int direction, float halfZ);
    static void SetAxialPlaneHeight(gfx::Vec3 corners[4], const gfx::Vec3& point, float halfZ);

    // Editing.
    static gfx::Vec3 ScreenToVolume(const float rect[4], float px, float py, const gfx::Vec3 corners[4]);
    bool SliceRectContains(float px, float py) const;
    void AddControlPoint(float px, float py);
    void DragControlPoint(float px, float py);
    void UndoCurve();
    void RedoCurve();
    void ResetCurveState(bool clearControlPoints);
    // Starting or replacing a curve forgets the moves of the old one.
    void ClearCurveHistory();

    // A new curve drawn in place of the current one starts empty, without
    // history; the current one with its history is kept until the new one is
    // finished (KeepNewCurve) and comes back as it was when the new one is
    // given up (false: no new curve was being drawn).
    void BeginNewCurve();
    bool GiveUpNewCurve();
    void KeepNewCurve();
    // While a new curve is drawn: its last point taken back, and put back
    // again; false when there is none.
    bool TakeBackCurvePoint();
    bool PutBackCurvePoint();

    // Handles and whole-curve grabs. Screen positions come from the view's
    // projection; boxes include both edges, as the view's hit rectangles do.
    using Projector = gfx::Vec2 (*)(const void* view, const gfx::Vec3& world);
    static bool InBox(const gfx::Vec2& centre, float px, float py, float half);
    bool PickSectionLine(float px, float py, int lines, Projector project, const void* view);
    int DragSectionLine(float px, float py, Projector project, const void* view) const;
    bool PickControlPoint(float px, float py, float tolerance, Projector project, const void* view);
    bool PickCurveHandle(float px, float py, float tolerance, Projector project, const void* view);
    bool PickCurve(float px, float py, Projector project, const void* view);
    // Slab thickness for handle h dragged to world point m: twice the distance
    // of the nearest of 100 steps along the end normal, within 0.1..0.8 of X.
    static float HandleThickness(const std::vector<CurveSample>& samples, int handle, const gfx::Vec3& m,
                                 float extentX);
    void DragCurveHandle(float px, float py);
    // A saved band thickness; false (the band stays) when no band of this
    // study could be that thick.
    bool RestoreThickness(float t);
    // Moves the whole curve by the pointer's travel from the anchor; false
    // (the anchor stays) while the pointer is within 30 px of an edge.
    bool DragCurve(float px, float py, float anchorX, float anchorY, int width, int height);
    // Clears the grabs; true when the curve changed so that nerves and
    // fixtures must follow it.
    bool EndCurveHandleDrag();

    int m_bSectionLinePicked = 0;
    int m_bHandlePicked = 0;
    int m_bCurvePicked = 0;
    int m_bCurveMoved = 0;
    gfx::Vec3 m_sectionLines[9][2];

    // Nerve projections follow the curve only while it changes.
    bool NerveProjectionDue() const;

    // Section lines in frame slot order: line N is the top edge of frame N.
    void SectionLine(int slot, gfx::Vec3* a, gfx::Vec3* b) const;

    PanoramaCurveState m_curve;
    CurveHandle m_handles[4];
    int m_nSectionIndex = 0;
    CrossSectionFrame m_voxelFrames[9];
    CrossSectionFrame m_sectionFrames[9];
    float m_fSectionWidth = 4.0f;
    float m_fSectionInterval = 0.2f;
    float m_fSectionThickness = 0.0f;
    int m_nSectionRow = 0;
    int m_bCreatingCurve = 0;
    CatmullRomSpline m_creationSpline;
    CatmullRomSpline m_rebuildSpline;
    int m_bFirstMove = 0;
    int m_nCurveHistoryCursor = 0;
    int m_bCurveChanged = 0;
    int m_bLeftButton = 0;
    bool m_bStudyLoaded = false;

    float m_sliceRect[4] = {0, 0, 0, 0}; // left, top, right, bottom (client pixels)
    gfx::Vec3 m_sliceCorners[4];
    CurveGrid m_grid;
    // The application's history; a standalone editor keeps its own.
    std::vector<CurveUndoEntry>* m_pCurveHistory = nullptr;

    static const float kDefaultArch[11][2];
    static int SectionSlot(int k); // -4..4 to the frame slot

protected:
    // Samples spline into m_vecSamples; planar or 3D lengths.
    void SampleCurve(const CatmullRomSpline& spline, bool planar);
    void ApplyHistoryStep(int i);

private:
    std::vector<CurveUndoEntry> m_ownHistory;
    // Samples the new curve from its control points as drawn so far.
    void ResampleNewCurve();

    // What a new curve being drawn replaces.
    struct ReplacedCurve
    {
        PanoramaCurveState curve;
        CurveHandle handles[4];
        int sectionIndex = 0;
        std::vector<CurveUndoEntry> history;
        int historyCursor = 0;
    };
    std::optional<ReplacedCurve> m_replacedCurve;
    std::vector<CurveControlPoint> m_takenBackPoints;
};

// Where the panorama's columns stand. The n columns lie at equal arc length
// along the curve of length L, column 0 at its start and column n - 1 at its
// end, and the panorama image puts arc position s at x = s - L / 2; every
// view that turns a column into a place on the image or back goes through
// these, so one pixel of the panorama is one length everywhere.
namespace CurveColumns {
// Arc length between neighbouring columns (0 below two columns).
float Spacing(int n, float length);
// Arc position of a (fractional) column, and the fractional column of an arc position.
float ArcOf(int n, float length, float column);
float ColumnOf(int n, float length, float arc);
// The image x of a column, and the nearest column to an image x (clamped).
float ImageX(int n, float length, float column);
int NearestColumn(int n, float length, float imageX);
// The nearest column to a fraction u of the image width (0 left edge, 1 right edge).
int ColumnAtFraction(int n, float u);
// The world position at a fractional column, between its two neighbours.
gfx::Vec3 PointAt(const std::vector<CurveSample>& columns, float column);
// The fractional column of the point of the column polyline nearest to p in
// the axial plane; *distance gets that planar distance. -1 without columns.
float NearestOnCurve(const std::vector<CurveSample>& columns, const gfx::Vec3& p, float* distance);
} // namespace CurveColumns

// Normal across a horizontal tangent: (ty, -tx, 0) normalised.
gfx::Vec3 CurveNormal(const gfx::Vec3& tangent);
