#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

#include "Views/MeasureEngine.h"
#include "Views/Panorama/CrossSection/SectionCamera.h"
#include "Views/SharpenFilter.h"
#include "Views/WorkspaceTools.h"
#include "platform/gfx/Math.h"

class CrossSectionManager;
class PanoramaManager;
class PanoramaCurveEditor;
struct NerveCanal;
namespace gfx {
class LineDrawer;
class Surface;
class SwapChain;
} // namespace gfx

// What tells the nine section views apart.
struct SectionSlotInfo
{
    int slot = 0;           // element of the curve's frame array
    int viewCode = 13;      // renderer slot and drawing owner: 13 + slot
    int activeViewKind = 12; // solvaneApp::m_nActiveView while the cursor is here: 12 + slot
    int fullScreenId = 18;  // solvaneApp::m_nFullScreenView when maximised: 18 + slot
    int updateSource = 13;  // source code of move, release and the panel's events
    int wheelSource = 13;   // source code of the wheel
    bool reduced = false;   // slots 3 to 8: cross-section work space only
    bool glyph = false;     // orientation glyph (slots 0 and 6)
    bool notifiesHover = true;
};
const SectionSlotInfo& SectionSlotOf(int slot);

// The one base of the section views: a section across the arch curve seen
// face-on, its device and frame, input, nerve canals, measurements and
// capture. CrossSection<n>View is this with slot n's data.
class CrossSectionView : public QWidget, public MeasureViewHost
{
    Q_OBJECT

public:
    CrossSectionView(const SectionSlotInfo& slot, QWidget* parent);
    ~CrossSectionView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }
    const SectionSlotInfo& Slot() const { return m_slot; }

    // --- device, geometry ---
    void InitDevice();
    void SetEffectMatrices();
    void SetSlabClipPlanes();
    void ResetCamera();
    QPointF WorldToScreen(const gfx::Vec3& p, const gfx::Matrix* object) const;
    // The curve whose frames this view shows; by default the panorama work
    // space's reference curve.
    void SetCurveSource(PanoramaCurveEditor* curve) { m_pCurveSource = curve; }
    PanoramaCurveEditor* ReferenceCurve() const;

    // --- frame ---
    // One frame: the swap chain made anew at the current size, then drawn.
    void RenderScene();
    // The frame's drawing into the swap chain the view holds.
    void RenderIntoSwapChain();
    void DrawSlabImage();
    void DrawFixtures();
    void DrawAbutments();
    void CopyBackBuffer();
    void ApplyFilterPass();
    void DrawMiniAxis();
    void DrawBorder();
    void DrawCtrlOnLabel();
    void DrawLineProfileLine();
    void DrawMeasurements();
    void CaptureView();
    gfx::SwapChain* SwapChain() const { return m_pSwapChain.get(); }

    // --- input ---
    void StepCrossSection(int delta);
    void UpdateHover(QPoint p);
    void DispatchToolPress(QPoint p);
    void DispatchToolMove(QPoint p);
    void BeginZoomDrag(QPoint p);
    void OnMiddleButtonPress(QPoint p);
    bool BeginPanDrag(float x, float y);
    void PanByDrag(QPoint p);
    void ZoomByDrag(QPoint p);
    void ReleaseDrags();
    void ResetAllCursors();
    void ResetManagerCursors();
    void ClearAnnotations();
    int CountAnnotations() const { return m_measure.CountAnnotations(); }

    // --- nerve canals (the nerve engine does the geometry) ---
    int AddNervePoint(QPoint p);
    void PickNerveCanal(QPoint p);
    void PickNervePoint(QPoint p);
    void DeleteSelectedNerve();
    void DragSelectedNerve(QPoint p);
    void DrawNerveCanals();
    void DrawNerveCrossings();

    // --- what the measurement engine borrows ---
    gfx::Vec3 ScreenToWorld(float x, float y) const override;
    QPointF WorldToScreen(const gfx::Vec3& world) const override;
    QRect SliceScreenRect() const override;
    void GetSliceCorners(gfx::Vec3 corners[4]) const override;
    void DrawTextLabel(const QString& text, QRect& rect, unsigned format, unsigned argb, bool bold) override;
    int LabelLineHeight() const override;
    bool ComputeRoiStatistics(const gfx::Vec3 corners[4], float stats[4]) override;
    void OnMeasureToolFinished(bool resetPanel) override;
    void OnTextEntryEnded() override;
    void OnLineProfileClosed() override;
    MeasureEngine& Measure() { return m_measure; }

    // Zoom, pan and the section shown: the plain camera part.
    SectionCamera m_camera;
    float& m_fZoom = m_camera.m_fZoom;
    gfx::Vec3& m_vPan = m_camera.m_vPan;
    // The study load's names for the zoom and the vertical pan.
    float& m_fSlabHeight = m_camera.m_fZoom;
    float& m_fSlabCenterOffset = m_camera.m_vPan.y;
    gfx::Vec3 (&m_vCorner)[4] = m_camera.m_vCorner;
    float (&m_rcSection)[4] = m_camera.m_rcSection;

    QRect m_rcView;
    float m_fPow = 10.0f;
    float m_fAmb = 0.1f;
    int m_bLeftDrag = 0;
    int m_bZoomDrag = 0;
    int m_bPanDrag = 0;
    int m_bShift = 0;
    int m_bCtrl = 0;
    QPoint m_ptLast;
    QPoint m_ptPress;
    int m_bHovered = 0;
    int m_bCaptureArmed = 0;
    int m_nDragNervePoint = -1;
    // The slab clip planes of the last render, clip space.
    gfx::Plane m_clipPlanes[4];

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool InCrossSectionSpace() const;
    bool StudyLoaded() const;
    PanoramaManager* PanoManager() const;
    CrossSectionManager* CrossManager() const;
    // The manager of the work space shown: cross-section (3) or panorama.
    void SendUpdate(int source, int event, int value);
    void ShareZoom();
    void SharePan(const gfx::Vec3& delta);
    bool CreateSwapChain();
    void DrawMesh(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world);
    void DrawRing(const gfx::Vec3& centre, float radius, const gfx::Vec4& colour);
    // Drag of a picked point of the selected canal (never canal 0 by default).
    void MoveNervePoint(QPoint p, int canal, int point);

    SectionSlotInfo m_slot;
    PanoramaCurveEditor* m_pCurveSource = nullptr;
    std::unique_ptr<gfx::SwapChain> m_pSwapChain;
    gfx::Surface* m_pBackBuffer = nullptr;
    std::unique_ptr<gfx::LineDrawer> m_pLine;
    SharpenFilter m_sharpen;
    // Tool state until the panorama manager exists.
    WorkspaceTools m_ownTools{true};

public:
    MeasureEngine m_measure;
    std::vector<MeasurementRecord>& m_vecMeasurements = m_measure.m_vecMeasurements;
};
