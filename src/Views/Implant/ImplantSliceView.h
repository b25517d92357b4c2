#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

#include "Views/Common/SharpenFilter.h"
#include "Views/Common/ViewFrame.h"
#include "Views/Common/WorkspaceTools.h"
#include "Views/Implant/ImplantSliceCamera.h"
#include "Views/MPR/MprSliceCamera.h"
#include "Views/Implant/PlacementHistory.h"
#include "Views/Measure/MeasureEngine.h"
#include "platform/gfx/Math.h"

class PanoramaManager;
class PanoramaWidget;

// The implant slice views: a thin slab through the selected fixture's
// section with the placed parts and nerve canals it cuts, the fixture's flat
// ring, its axis line, measurements, border, glyph and capture; input turns,
// slides, nudges, deletes and picks fixtures. Axial, coronal and sagittal are
// this with their own constants.
// A member supplies only its plane constants; border, labels, the study
// block (implant lines), glyph and line-profile band are the shared ones
// (Views/Common/ViewFrame, MiniAxisGlyph, LineProfileDrawer).
class ImplantSliceView : public QWidget, public MeasureViewHost
{
    Q_OBJECT

public:
    ImplantSliceView(const ImplantSliceConstants& constants, QWidget* parent);
    ~ImplantSliceView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }
    const ImplantSliceConstants& Constants() const { return m_camera.Constants(); }
    ImplantSliceCamera& Camera() { return m_camera; }
    gfx::SwapChain* SwapChain() const { return m_frame.SwapChain(); }

    // --- device, camera and mapping ---
    void InitDevice();
    void SetEffectMatrices();
    void SetFixtureClipPlanes();
    // World point to client pixel (model then the view's world when model is given); 0.
    int WorldToScreen(const double point[3], float out[2], const gfx::Matrix* model) const;
    // The section point under a client pixel; false without a section.
    bool ScreenToVolume(QPoint p, gfx::Vec3* out) const;

    // --- frame ---
    void RenderScene();
    void DrawSlabImage();
    void DrawNerveCanals();
    void DrawFixtures();
    void DrawAbutments();
    void DrawCrowns();
    void DrawRotationPlane();
    void CopyBackBuffer();
    void ApplyFilterPass();
    void DrawLineProfileLine();
    void DrawMeasurements();
    void DrawBorder();
    virtual void DrawFixtureAxis();
    void DrawMiniAxis();
    void DrawStudyInfo();
    // The study block's lines where and while this view shows them.
    QStringList StudyLines() const;
    viewframe::StudyBlockLayout StudyLayout() const;
    MiniAxisFrame GlyphFrame() const;
    void CaptureView();

    // --- input steps ---
    void DispatchToolPress(QPoint p);
    void DispatchToolMove(QPoint p);
    void DispatchToolRelease();
    void UpdateHover(QPoint p);
    // What the pointer's place alone sets (the view in use, its hover, the
    // capture mark), for a press with no move before it as for a move.
    void PointerAt(QPoint p);
    void PickingRotationPlane(QPoint p);
    void PickingFixtureData(QPoint p);
    void PickFixtureAxisLine(QPoint p);
    void RotateFixtureByDrag(QPoint p);
    void MoveFixtureByDrag(QPoint p);
    void DragFixtureAxisLine(QPoint p);
    // The pose before the drag's first change, for its undo record.
    void TakeDragSnapshot();
    // The wheel's turn of the selected fixture about its axis.
    bool TurnSelectedFixture(float degrees);
    // A mouse drag is under way; it records its own undo step.
    bool Dragging() const;
    void ProjectToPanorama();
    // Asks, then removes the selected implant through the one deletion.
    bool ConfirmDeleteFixture();
    void UpdateImplantMode();

    // --- what the measurement engine borrows ---
    gfx::Vec3 ScreenToWorld(float x, float y) const override;
    QPointF WorldToScreen(const gfx::Vec3& world) const override;
    QRect SliceScreenRect() const override;
    void GetSliceCorners(gfx::Vec3 corners[4]) const override;
    bool ComputeRoiStatistics(const gfx::Vec3 corners[4], float stats[4]) override;
    void OnMeasureToolFinished(bool resetPanel) override;
    void OnTextEntryEnded() override;
    void OnLineProfileClosed() override;
    std::vector<QRect> FixedTextBoxes() const override;
    MeasureEngine& Measure() { return m_measure; }

    // A ring drag of any implant slice view other than this one runs.
    bool SiblingRotating() const;

    ImplantSliceCamera m_camera;
    QRect& m_rcClient = m_camera.m_rcClient;
    gfx::Matrix& m_matWorld = m_camera.m_matWorld;
    gfx::Matrix& m_matView = m_camera.m_matView;
    gfx::Matrix& m_matProj = m_camera.m_matProj;
    float (&m_rcSlice)[4] = m_camera.m_rcSlice;
    gfx::Vec3 (&m_vSliceCorners)[4] = m_camera.m_vSliceCorners;
    int& m_bCameraLocked = m_camera.m_bCameraLocked;

    WId m_hWnd = 0;
    float m_fPow = 10.0f;
    float m_fAmb = 0.1f;
    int m_bLButtonDown = 0;
    QPoint m_ptLast;
    int m_bHovered = 0;
    int m_bCaptureTarget = 0;
    int m_bRotatingFixture = 0;
    int m_bFixtureAxisPicked = 0;
    int m_bCtrlDown = 0;
    int m_bShiftDown = 0;
    // Ctrl, Shift, F10, Alt, F1 held.
    char m_bChordKeys[5] = {0, 0, 0, 0, 0};
    float m_fTransAngle[2] = {0, 0};
    gfx::Vec3 m_vFixtureAxisSamples[100];
    gfx::Vec3 m_vAxisDragPoint[2];
    // The selected fixture's pose before the running drag (index -1: none).
    FixtureUndoState m_dragSnapshot;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The density model around the fixture re-samples here: after a
    // selection, during a ring turn, after a drag (ImplantSliceDensity.cpp).
    virtual void DensitySelectionChanged();
    virtual void DensityTurned(const gfx::Vec3& axis, const gfx::Matrix& turn);
    virtual void DensityMoved();

    static PanoramaManager* Manager();
    static PanoramaWidget* Panel();
    // The selected fixture, the part being edited of its implant; null otherwise.
    static FixtureObject* EditedFixture();
    // The fixture whose turning ring, or whose section trace, this view
    // shows; null when it shows none. The one rule of both what is drawn
    // and what a press can grab.
    FixtureObject* ShownRingFixture() const;
    FixtureObject* ShownTraceFixture() const;
    static FixtureObject* SelectedFixture();
    // Re-renders the work space's views for an event of this view.
    void Refresh(int event);
    // A drag that leaves the view ends as a release does.
    void EndDragAsRelease();
    // Projects the view's ring table with fixture f's world matrix.
    std::vector<gfx::Vec2> ProjectedRing(const FixtureObject& f) const;
    gfx::Vec3 AxisPointUnder(const FixtureObject& f, QPoint p) const;
    // The implant's own axis as fifty dashes in colour, whole over the slab,
    // while the 3D view's axis switch is on and the view draws it.
    void DrawImplantAxisDashes(const FixtureObject& f, const gfx::Vec4& colour);
    void DrawPartMesh(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world, const gfx::Vec4& colour);

private:
    ViewFrame m_frame{*this};
    SharpenFilter m_sharpen;
    WorkspaceTools m_ownTools{true};

public:
    MeasureEngine m_measure;
    std::vector<MeasurementRecord>& m_vecMeasurements = m_measure.m_vecMeasurements;
    std::vector<LineProfilePoint>& m_vecProfilePoints = m_measure.m_vecLineProfilePoints;
};
