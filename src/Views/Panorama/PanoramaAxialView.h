#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <memory>
#include <vector>

#include "Views/Common/SharpenFilter.h"
#include "Views/Common/ViewFrame.h"
#include "Views/Common/WorkspaceTools.h"
#include "Views/Measure/MeasureEngine.h"
#include "Views/Panorama/PanoramaCurve.h"

class PanoramaManager;

// The arch curve on an axial slab. The curve state, its building, editing
// and undo are the plain editor's; the view supplies the study's grid, the
// shared history and the axial slice, draws the slab with the curve over it
// and routes the mouse and keys to the curve and to the measurement engine.
class PanoramaAxialView : public QWidget, public PanoramaCurveEditor, public MeasureViewHost
{
public:
    explicit PanoramaAxialView(QWidget* parent = nullptr);
    ~PanoramaAxialView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

    // Replacing the curve (study close, study load, project load) forgets
    // the moves of the one it replaces.
    void ResetCurve(bool clearControlPoints);
    void RebuildCurve(bool defaultArch);
    void ComputeSectionFrames();
    void StepAxialPlane(int direction);
    void SetAxialPlaneHeight(const gfx::Vec3& point);
    // Ctrl+Z and Ctrl+Y: a step of the curve's moves, or while a new curve
    // is drawn its last point taken back and put back.
    void Undo();
    void Redo();

    // Draw New Curve answered Ok: the new curve starts empty and the current
    // one is kept until the new one is finished.
    void StartNewCurve();
    // Escape while a new curve is drawn: it is given up and the curve it
    // would replace comes back as it was, with its sections and history; the
    // tool panel and the tabs as before it was begun. False when no new
    // curve was being drawn.
    bool GiveUpNewCurve();
    // The new curve finished: the measurements of the panorama work space,
    // made along the curve it replaces, go with that curve.
    void KeepNewCurve();
    // Only while a control point is dragged or a finished curve is applied.
    void ProjectNerveSamplesToPanorama();
    // The placed implants' panorama outlines from the current curve.
    void ProjectPlacedImplants();
    // The stored canals' and the placed implants' panorama copies projected
    // anew onto the curve as it now stands.
    void ProjectPlanOntoCurve();
    void ProjectNervePointsToPanorama();
    void BuildNervePanoramaTube(int canal);
    void ResetCamera();

    // ---- device, camera, frame ----
    void InitDevice();
    void SetEffectMatrices();
    void RenderScene();
    // The arch as a frame of the given size would show it, found from the
    // curve and the view's fit without a frame: the front (the middle third
    // of the curve) and the rest (its points and the band's edges), in the
    // view's pixels. False with no study or no curve.
    bool ArchOnScreen(QSize size, std::vector<QPointF>& front, std::vector<QPointF>& rest) const;
    // Slice point (x, y) in the model plane z = 0 to client pixels; 0.
    int WorldToScreen(const double p[2], float out[2], const gfx::Matrix* extra = nullptr) const;
    // A world point to client pixels through the view's matrices.
    gfx::Vec2 Project(const gfx::Vec3& world) const;
    gfx::SwapChain* SwapChain() const { return m_frame.SwapChain(); }
    void ClearAnnotations();
    void CaptureView();
    // Where the orientation glyph is drawn, in client pixels.
    QRect MiniAxisArea() const;

private:
    // The panel's Curve Info box placed off the arch this view shows: always
    // (a new size), or when the curve changed since it was last placed and
    // is not being drawn or dragged.
    void KeepCurveInfoOffArch(bool always);
    double m_curveInfoKey = 0; // the curve the box was last placed for
    // The matrices a frame of the given size draws with.
    void FitMatrices(QSize size, gfx::Matrix& world, gfx::Matrix& view, gfx::Matrix& proj) const;

protected:
    // Drawn on every paint; a resize drops the swap chain until the next frame.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:

    // ---- input chains ----
    void UpdateHover(QPoint p);
    // What the pointer's place alone sets (the view in use, its hover, the
    // capture mark), for a press with no move before it as for a move.
    void PointerAt(QPoint p);
    void DispatchToolPress(QPoint p);
    void DispatchToolMove(QPoint p);
    void DispatchToolRelease(QPoint p);
    void FinishMeasurement() { m_measure.FinishAnnotation(); }
    void DeleteSelectedMeasurement() { m_measure.DeleteSelectedMeasurement(); }

    // ---- what the measurement engine borrows ----
    gfx::Vec3 ScreenToWorld(float x, float y) const override;
    QPointF WorldToScreen(const gfx::Vec3& world) const override;
    QRect SliceScreenRect() const override;
    void GetSliceCorners(gfx::Vec3 corners[4]) const override;
    bool ComputeRoiStatistics(const gfx::Vec3 corners[4], float stats[4]) override;
    void OnMeasureToolFinished(bool resetPanel) override;
    void OnTextEntryEnded() override;
    void OnLineProfileClosed() override;
    std::vector<QRect> FixedTextBoxes() const override;

    // Use counters, in this order: arrow, circle, text, three-point angle,
    // rectangle, distance, polygon, lines, line profile.
    enum UseCounter { UseArrow, UseCircle, UseText, UseAngle, UseRect, UseDistance, UsePolygon, UseLines,
                      UseLineProfile, UseCounterCount };
    int GetUseCount(UseCounter c) const { return m_nUseCount[c]; }

    float m_fZoom = 10.0f; // height of the view in world units
    gfx::Matrix m_matWorld, m_matView, m_matProj;
    gfx::Vec3 m_vEye{0, -10, 0};
    gfx::Vec3 m_vTarget{0, 0, 0};
    gfx::Vec3 m_vUp{0, 0, -1};
    QRect m_rcClient;
    float m_fPow = 10.0f;
    float m_fAmb = 0.1f;
    int m_bShift = 0;
    int m_bCtrl = 0;
    QPoint m_ptLastMouse;
    int m_bHovered = 0;
    int m_bCaptureTarget = 0;

    MeasureEngine m_measure;
    std::vector<MeasurementRecord>& m_vecMeasurements = m_measure.m_vecMeasurements;
    std::vector<LineProfilePoint>& m_vecLineProfilePoints = m_measure.m_vecLineProfilePoints;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Takes the loaded study's grid and the application's history.
    void BindToApp();
    PanoramaManager* Manager() const;
    // The tool state of the work space (the view's own until the manager exists).
    WorkspaceTools& Tools() const;
    void ReportUpdate(int event);
    // The passes of one frame.
    void SetSlabClipPlanes();
    void DrawSlabImage();
    void DrawFixtures();
    void DrawOffsetCurves();
    void DrawCurve();
    void DrawSectionLines();
    // The 3D view's section plane, edge on.
    void DrawVolumeSectionLine();
    void DrawLineProfileLine();
    void DrawBorder();
    void DrawStudyInfo();
    // The study block's lines unless the work space's 2D-info button hides them.
    QStringList StudyLines() const;
    void DrawMiniAxis();
    void DrawStrip(const gfx::Vec3* points, int count, const float rgba[4], bool tilted);
    // The press, move and release chains' curve steps.
    void RunReleaseChain(QPoint p);
    // A finished curve puts both panorama views' section line, untilted, at
    // the centre section's column.
    void PlaceSectionLineOnPanoramas();

    ViewFrame m_frame{*this};
    SharpenFilter m_sharpen;
    mutable WorkspaceTools m_ownTools{true};
    // Where the whole-curve drag last moved the curve from; it stays while
    // the pointer is near the edge so that no motion is lost.
    QPoint m_ptCurveAnchor;
    int m_nUseCount[UseCounterCount] = {};
    size_t m_nRecordsBefore = 0;
};
