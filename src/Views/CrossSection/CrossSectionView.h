#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

#include "Views/Common/SharpenFilter.h"
#include "Views/Common/ViewFrame.h"
#include "Views/Common/WorkspaceTools.h"
#include "Views/CrossSection/SectionCamera.h"
#include "Views/Measure/MeasureEngine.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

class CrossSectionManager;
class PanoramaManager;
class PanoramaCurveEditor;
struct NerveCanal;

// What tells the nine section views apart.
struct SectionSlotInfo
{
    int slot = 0;            // element of the curve's frame array
    int viewCode = 13;       // renderer slot and drawing owner: 13 + slot
    int activeViewKind = 12; // solvaneApp::m_nActiveView while the cursor is here: 12 + slot
    int fullScreenId = 18;   // solvaneApp::m_nFullScreenView when maximised: 18 + slot
    int curvePosition = 5;   // 1..9 along the curve, as the panel's grid shows it
    // Slots 3 to 8: work space 3 only, CrossSectionManager, updates without a
    // source of their own. Slots 0 to 2 also stand in the panorama work space.
    bool reduced = false;
    int glyphWorkspace = -1; // work space in which the orientation glyph shows; -1 none
    gfx::Color marker = 0;   // frame colour when neither capture target nor hovered; 0 none
    bool markerInEightGridOnly = false;
};
const SectionSlotInfo& SectionSlotOf(int slot);

// The frame colour of a slot's view; 0: no frame.
gfx::Color SectionFrameColour(const SectionSlotInfo& slot, bool hovered, bool captureTarget, bool eightGrid);
// Whether the slot's view draws the orientation glyph in that work space.
bool SectionShowsGlyph(const SectionSlotInfo& slot, int workspace);

// What a section view tells a manager after an event.
enum class SectionEvent
{
    Press,
    Move,
    Release,
    Wheel,
    DoubleClick,
    KeyPress,
    KeyRelease
};
struct SectionUpdate
{
    enum Manager
    {
        None,
        CrossSection,
        Panorama
    };
    Manager manager = None;
    int source = 0, event = 0, value = 0;
    bool operator==(const SectionUpdate& o) const
    {
        return manager == o.manager && source == o.source && event == o.event && value == o.value;
    }
};
// crossSpace: the current work space is 3; dragging: a button drag is on.
SectionUpdate SectionUpdateFor(const SectionSlotInfo& slot, SectionEvent e, bool crossSpace, bool dragging);

// Where the section views send their updates; the main window's managers
// unless a stand-in is installed.
class SectionUpdateSink
{
public:
    virtual ~SectionUpdateSink() = default;
    virtual void Send(const SectionUpdate& u) = 0;
};

const SectionSlotInfo& SectionSlotOf(int slot);

// The one base of the section views: a section across the arch curve seen
// face-on, its device and frame, input, nerve canals, measurements and
// capture. CrossSection<n>View is this with slot n's data.
// A member supplies only its SectionSlotInfo (codes, frame colour rule,
// glyph, reduced drawing); border, labels, glyph letters and line-profile
// band are the shared ones (Views/Common/ViewFrame, SectionCamera::MiniAxis,
// LineProfileDrawer).
class CrossSectionView : public QWidget, public MeasureViewHost
{
    Q_OBJECT

public:
    CrossSectionView(const SectionSlotInfo& slot, QWidget* parent);
    ~CrossSectionView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }
    const SectionSlotInfo& Slot() const { return m_slot; }
    // A stand-in for the managers that receive the views' updates; null: the main window's.
    static void SetUpdateSink(SectionUpdateSink* sink);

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
    gfx::Color FrameColour() const;
    void DrawLineProfileLine();
    void DrawMeasurements();
    void CaptureView();
    gfx::SwapChain* SwapChain() const { return m_frame.SwapChain(); }

    // --- input ---
    void StepCrossSection(int delta);
    void UpdateHover(QPoint p);
    // What the pointer's place alone sets (the view in use, its hover, the
    // capture mark), for a press with no move before it as for a move.
    void PointerAt(QPoint p);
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
    // Use counters for the usage log; only opening the line profile counts here.
    enum UseCounter { UseArrow, UseCircle, UseText, UseAngle, UseRect, UseDistance, UsePolygon, UseLines,
                      UseLineProfile, UseCounterCount };
    int GetUseCount(UseCounter c) const { return m_nUseCount[c]; }

    // --- nerve canals (the nerve engine does the geometry) ---
    int AddNervePoint(QPoint p);
    void PickNerveCanal(QPoint p);
    void PickNervePoint(QPoint p);
    bool DeleteSelectedNerve();
    void DragSelectedNerve(QPoint p);
    void DrawNerveCanals();
    void DrawNerveCrossings();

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
    int m_nUseCount[UseCounterCount] = {};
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
    // The slot's update for an event, to its manager.
    void Report(SectionEvent e);
    // The cross-section manager is this view's: always for slots 3 to 8.
    bool UsesCrossManager() const;
    // The section maps pixels to points (its projected corners span an area).
    bool SectionMapped() const;
    // A press that does not land on a note lets its selection go.
    void ClearNoteSelection();
    void ShareZoom();
    void SharePan(const gfx::Vec3& delta);
    void DrawMesh(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world);
    void DrawRing(const gfx::Vec3& centre, float radius, const gfx::Vec4& colour);
    // Drag of a picked point of the selected canal (never canal 0 by default).
    void MoveNervePoint(QPoint p, int canal, int point);

    SectionSlotInfo m_slot;
    PanoramaCurveEditor* m_pCurveSource = nullptr;
    ViewFrame m_frame{*this};
    SharpenFilter m_sharpen;
    // Tool state until the panorama manager exists.
    WorkspaceTools m_ownTools{true};

public:
    MeasureEngine m_measure;
    std::vector<MeasurementRecord>& m_vecMeasurements = m_measure.m_vecMeasurements;

    // Closes this view's polygon or drops its polyline's moving end, when the
    // view is drawing one of the armed kind.
    void FinishMeasurement();
    // The same for every section view of the current work space (the tool
    // panel's tool change). The panorama panel's slots 0 to 2 share their
    // codes with the cross-section panel's: only one panel is asked.
    static void FinishMeasurements();
};
