#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

#include "Views/Common/SharpenFilter.h"
#include "Views/Common/ViewFrame.h"
#include "Views/Common/WorkspaceTools.h"
#include "Views/MPR/MprSliceCamera.h"
#include "Views/Measure/MeasureEngine.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

class FixtureObject;
class MPRManager;
class MPRWidget;
class SpanSlider;

// What the three slice views of the MPR work space share: the swap chain on
// the shared device, the camera and projection, the frame, the orientation
// glyph, the input routing with zoom, pan, slice scrolling and plane
// dragging, the capture and the sharpen filter. The axial, coronal and
// sagittal views are this with their own plane constants.
// A member supplies only its MprSliceConstants (plane, codes, crop slider,
// handle lines, whether it shows the study text); the border, labels, study
// block, glyph and line-profile band come from Views/Common/ViewFrame,
// MiniAxisGlyph and LineProfileDrawer, as in the other families.
class MPRSliceView : public QWidget, public MeasureViewHost
{
    Q_OBJECT

public:
    MPRSliceView(const MprSliceConstants& constants, QWidget* parent);
    ~MPRSliceView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

    // --- device, camera and mapping ---
    void InitDevice();
    void SetEffectMatrices();
    void SetProjection();
    void SetViewProjMatrices();
    // World point to client pixel; 0.
    int WorldToScreen(double x, double y, double z, float pixel[2]) const;
    void ResetViewport();
    void ClearAnnotations();

    // --- frame ---
    void RenderScene();
    void DrawSlice();
    void DrawFixtures();
    void DrawFixtureMeshes();
    void DrawPlacementPreview();
    void ReadBackBuffer();
    void DrawFilterPass();
    void DrawLineProfileLine();
    void DrawPlaneLines();
    void DrawBorder();
    void DrawStudyInfo();
    // The study block's lines where this view shows them; none elsewhere.
    QStringList StudyLines() const;
    viewframe::StudyBlockLayout StudyLayout() const { return {m_rcClient.width(), 0, 70, 55}; }
    void DrawCropLowerLine();
    void DrawCropUpperLine();
    void DrawMiniAxis();
    bool ProjectWithMatrix(const double point[3], float pixel[2], const gfx::Matrix& m) const;
    void CaptureView();

    // --- input steps ---
    void DispatchMousePress(QPoint p);
    void DispatchMouseMove(QPoint p);
    void UpdateHover(QPoint p);
    // What the pointer's place alone sets (the view in use, its hover, the
    // capture mark), for a press with no move before it as for a move.
    void PointerAt(QPoint p);
    void BeginZoomDrag(QPoint p);
    void OnMiddleButtonPress(QPoint p);
    bool BeginPanDrag(float x, float y);
    void SetZoom(QPoint p);
    void PanByDrag(QPoint p);
    void PickPlaneLines(QPoint p);
    // A press in the ring between 0.7 and 0.85 of the centre's y from the
    // view's centre holds the clipping quad still under the wheel.
    void TestRotationRing(QPoint p);
    // The wheel's step of the view's clipping quad: 0.2 along its normal,
    // forwards for a negative delta.
    void StepClippingPlane(int delta);
    void DragRotationPlane(QPoint p);

    // --- measurements and annotations (the shared engine does the work) ---
    void PickMeasurementPoint(QPoint p);
    void CreateMeasurement(QPoint p);
    void ShowLineProfile(QPoint p);
    void TrackDrawingPoint(QPoint p);
    void FinishAnnotation();
    void OnAnnotationTextKey(QKeyEvent* event);
    void PickMeasurementLabel(QPoint p);
    void DragPickedPoints(QPoint p);
    void DragPickedLabel(QPoint p);
    void EndMeasureDrag();
    // False when no measurement was selected.
    bool DeleteSelectedMeasurement();
    void DrawMeasurements();
    int CountAnnotations() const { return m_measure.CountAnnotations(); }
    MeasureEngine& Measure() { return m_measure; }

    // --- implant steps ---
    // A left press picks a placed fixture (the selected one first) or grabs
    // a rotation handle of the selected one; a drag slides or turns it.
    void PickingFixtureData(QPoint p);
    void PickRotationHandle(QPoint p);
    // The pose before the drag, taken at its first move, for one undo step.
    void TakeDragSnapshot();
    void MoveFixtureByDrag(QPoint p);
    void RotateFixtureByDrag(QPoint p);
    void EndImplantDrag();
    // The waiting fixture follows the cursor over the slice.
    void TrackPlacementCursor(QPoint p);
    // The placing double click's set-up of the selected implant; the
    // fixture's anchor is the placement point (this view has no other).
    void PlaceSelectedFixture();
    void PlaceSelectedAbutment();
    void PlaceSelectedCrown();
    // Puts fixture target where the other two planes cross this slice and selects it.
    void PlaceFixtureAtCrosshair(int target);
    // Asks, then removes the selected implant; true when one was removed.
    bool DeleteSelectedFixture();
    // The turning handles of the selected placed fixture (while it shows
    // its manipulator): its two handle lines of this plane, red while one
    // is grabbed.
    void DrawFixtureManipulator();
    void DrawRotationHandles();
    // The 3D view's implant-axis switch (the panorama panel's button) shows
    // and hides the handles, as in the implant views.
    bool ImplantAxisShown() const;
    // The fixture whose handles this view shows, or null: the one rule of
    // both what is drawn and what a press can grab. pointerHere: the pointer
    // is over the view, as it is at a press.
    const FixtureObject* ShownHandles(bool pointerHere) const;
    // The panorama panel's catalogue choosers follow a placement, a pick or
    // a deletion at once.
    void RefreshImplantPanels();
    // The bone-density model of the implant views: rebuilt after a
    // placement, re-sampled at each turn step and after a drag.
    void BuildDensityCylinder();
    void UpdateDensityAfterMove();

    // --- what the measurement engine borrows ---
    gfx::Vec3 ScreenToWorld(float x, float y) const override;
    QPointF WorldToScreen(const gfx::Vec3& world) const override;
    QRect SliceScreenRect() const override;
    void GetSliceCorners(gfx::Vec3 corners[4]) const override;
    bool ComputeRoiStatistics(const gfx::Vec3 corners[4], float stats[4]) override;
    void OnMeasureToolFinished(bool resetPanel) override;
    void OnTextEntryEnded() override;
    void OnLineProfileClosed() override;
    gfx::Vec3 ViewerSide() const override;
    int DistanceLabelGap() const override { return 20; }
    std::vector<QRect> FixedTextBoxes() const override;

    const MprSliceConstants& Constants() const { return m_camera.Constants(); }
    MprSliceCamera& Camera() { return m_camera; }
    gfx::SwapChain* SwapChain() const { return m_frame.SwapChain(); }

    bool m_bShowPlaneOverlay = true;
    WId m_hWnd = 0;

    // Camera state, kept in the plain camera part.
    MprSliceCamera m_camera;
    QRect& m_rcClient = m_camera.m_rcClient;
    gfx::Matrix& m_matWorld = m_camera.m_matWorld;
    gfx::Matrix& m_matView = m_camera.m_matView;
    gfx::Matrix& m_matProj = m_camera.m_matProj;
    gfx::Vec3& m_vEye = m_camera.m_vEye;
    gfx::Vec3& m_vPan = m_camera.m_vPan;
    float& m_fZoom = m_camera.m_fZoom;
    OrthoFit& m_fit = m_camera.m_fit;
    float (&m_rcSliceScreen)[4] = m_camera.m_rcSliceScreen;
    gfx::Vec3 (&m_vSliceCorners)[4] = m_camera.m_vSliceCorners;

    int m_bDragging = 0;
    float m_fPow = 10.0f;
    float m_fAmb = 0.1f;
    int m_bLeftDown = 0;
    int m_bRightDown = 0;
    int m_bMiddleDown = 0;
    QPoint m_ptLast;
    QPoint m_ptRightPress; // where the right button went down: a zoom drag starts the drag distance away
    float m_fManipulatorScale = 2.0f;
    // The left press fell on the line of plane p (index p - 1); the cursor hovers over it.
    int m_bPickingLine[3] = {0, 0, 0};
    int m_bHoverLine[3] = {0, 0, 0};
    int m_bRingPressed = 0;
    // The drag began with a tool armed: a measurement moves no plane, whatever
    // the crossing flag kept from before the tool.
    int m_bToolDrag = 0;
    int m_bMouseInside = 0;
    int m_bCaptureArmed = 0;
    int m_nReadBackWidth = 0;
    int m_nReadBackHeight = 0;
    gfx::Vec3 m_vPlacementPoint;
    int m_bPlacementTracked = 0; // the pointer is over this view's slice with an implant waiting
    int m_bFixturePicked = 0;
    int m_bFixtureRotating = 0;
    int m_bFixtureDragging = 0;
    // Degrees by which drags in this view have turned the other two planes.
    float m_fRotAngle = 0.0f;
    int m_nManipulatorTarget = -1;
    int m_nPrevRingIndex = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MPRManager* Manager() const;
    MPRWidget* Panel() const;
    bool StudyLoaded() const;
    bool AxisHidden() const;
    // The crop dialog's slider of this plane, while the dialog exists.
    SpanSlider* CropSlider() const;
    void DrawCropLine(int value, bool upper);
    // A press-time pick of one of the other planes' lines.
    bool PlaneLinePicked() const;

    ViewFrame m_frame{*this};
    SharpenFilter m_sharpen;

    // Tool state until the panel hands the view its work space's (MPRWidget::SetManager).
    WorkspaceTools m_ownTools{false};

public:
    MeasureEngine m_measure;
    std::vector<MeasurementRecord>& m_vecMeasurements = m_measure.m_vecMeasurements;
    std::vector<LineProfilePoint>& m_vecLineProfilePoints = m_measure.m_vecLineProfilePoints;
    int& m_nEditingAnnotation = m_measure.m_nEditingAnnotation;
    int& m_bUpperCase = m_measure.m_bUpperCase;
    int& m_bMeasurementPicked = m_measure.m_bMeasurementPicked;
    int& m_nLabelGrabOffsetX = m_measure.m_nLabelGrabOffsetX;
};
