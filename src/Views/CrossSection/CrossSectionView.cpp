/*
 * Draws one planar section across the reference curve and handles the mouse and keys over it. The
 * slot given to the constructor settles the view's codes, its marker and whether it is a reduced
 * member. Input sets drag flags, runs the tool steps and goes through Report, which maps it to an
 * UpdateViews call on one of two managers; the cross-section manager then calls RenderScene on the
 * views it picks. Each render takes its plane afresh from the curve's m_sectionFrames, so
 * StepCrossSection moves the index on the curve and has the frames recomputed. Picking relies on
 * the geometry that SetEffectMatrices set up last.
 */
#include "Views/CrossSection/CrossSectionView.h"

#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

#include "DB/Framework/ImplantObject.h"
#include "MainTool/MainToolManager.h"
#include "Views/Measure/LineProfileDrawer.h"
#include "Views/MPR/MPRManager.h"
#include "Views/Common/DeleteStep.h"
#include "Views/Common/MiniAxisGlyph.h"
#include "Views/Measure/MeasureHostSteps.h"
#include "Views/Panorama/NerveEngine.h"
#include "Views/CrossSection/NerveSectionSteps.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Common/ViewFrame.h"
#include "Views/Render/Volume.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"

using gfx::Matrix;
using gfx::Vec3;
using gfx::Vec4;

namespace {

constexpr gfx::Color kMarkerFirst = 0xFFFFE400;
constexpr gfx::Color kMarkerLast = 0xFFFF0000;
constexpr gfx::Color kCtrlOn = 0xFF00FF00;
constexpr gfx::Color kGlyphText = 0xFFE1FFFF;
// A record belongs to the section shown while its first point lies within
// half a probe step (1/78 unit, about 0.13 mm) of the plane.
constexpr float kSectionTolerance = 1.0f / 78.0f;

const Vec4 kNerveSelected(0.8f, 0.23f, 0.23f, 1.0f);
const Vec4 kNerveOther(0.58f, 0.02f, 0.02f, 1.0f);
const Vec4 kRingWhite(1, 1, 1, 1);
const Vec4 kRingPicked(0.67f, 0.94f, 0.0f, 1.0f);

using viewframe::MainEffect;
using viewframe::SharedDevice;

MainToolManager* ToolPanel()
{
    return g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
}

QCursor ResourceCursor(const char* name, int hotX, int hotY)
{
    return QCursor(QPixmap(QStringLiteral(":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/") +
                           QLatin1String(name)),
                   hotX, hotY);
}

// The projector keeps the raw view pointer and must not be used after the view is gone; the
// callers here pass it straight into one NerveEngine call.
NerveEngine::Projector ProjectorOf(const CrossSectionView* view)
{
    return [view](const Vec3& w) {
        const QPointF s = view->WorldToScreen(w, nullptr);
        return gfx::Vec2(float(s.x()), float(s.y()));
    };
}

NerveEngine::History AppNerveHistory(solvaneApp* app)
{
    return NerveEngine::History{app->m_vecNerveHistory, app->m_nNerveHistoryCursor};
}

// One sink serves every section view in the program. The reference to the static pointer lets
// SetUpdateSink write it and Report read it.
SectionUpdateSink*& UpdateSink()
{
    static SectionUpdateSink* sink = nullptr;
    return sink;
}

// Derives a slot's codes from its number. Slot 2 gets view code 15, active view kind 14 and
// full-screen id 20 and is a full member; slot 6 gets 19, 18 and 24 and is reduced, as every slot
// from 3 up is.
SectionSlotInfo MakeSlot(int n)
{
    SectionSlotInfo s;
    s.slot = n;
    s.viewCode = 13 + n;
    s.activeViewKind = 12 + n;
    s.fullScreenId = 18 + n;
    s.curvePosition = CrossSectionWidget::CellOfSlot(n) + 1;
    s.reduced = n >= 3;
    // The centre section carries the glyph beside the panorama, the second
    // section along the curve in the cross-section work space.
    s.glyphWorkspace = n == 0 ? 1 : n == 6 ? 3 : -1;
    // The first and last sections along the curve are marked; in the eight-
    // section grid slot 5 is the last one shown.
    if (n == 8)
        s.marker = kMarkerFirst;
    else if (n == 7 || n == 5)
        s.marker = kMarkerLast;
    // Slots 5 and 7 carry the same marker colour, but slot 5 shows it only in the eight-section
    // grid; SectionFrameColour applies this.
    s.markerInEightGridOnly = n == 5;
    return s;
}

} // namespace

// An out-of-range number is clamped and not refused: -1 gives slot 0 and 12 gives slot 8. The
// table is built on the first call and lasts as long as the program, so callers may keep the
// reference.
const SectionSlotInfo& SectionSlotOf(int slot)
{
    static const SectionSlotInfo kSlots[9] = {MakeSlot(0), MakeSlot(1), MakeSlot(2), MakeSlot(3), MakeSlot(4),
                                              MakeSlot(5), MakeSlot(6), MakeSlot(7), MakeSlot(8)};
    return kSlots[std::clamp(slot, 0, 8)];
}

gfx::Color SectionFrameColour(const SectionSlotInfo& slot, bool hovered, bool captureTarget, bool eightGrid)
{
    // The capture and hover frames are every view's; the marker is the slot's.
    if (const gfx::Color frame = viewframe::BorderColour(captureTarget, hovered))
        return frame;
    // A colour of 0 stands for no marker. Slot 5, neither hovered nor a capture target, gives 0 in
    // the nine-section grid and kMarkerLast in the eight-section one.
    if (slot.markerInEightGridOnly && !eightGrid)
        return 0;
    return slot.marker;
}

bool SectionShowsGlyph(const SectionSlotInfo& slot, int workspace)
{
    // A glyphWorkspace of -1 means no glyph anywhere; the first test keeps it from matching a work
    // space number of -1.
    return slot.glyphWorkspace >= 0 && slot.glyphWorkspace == workspace;
}

// Turns an input event into the manager to tell and the numbers for its UpdateViews. Example: the
// wheel over slot 2 in the cross-section space gives {CrossSection, 15, 2, 0}, which
// RunCrossSectionUpdate answers with a full update. Reduced slots have no source number of their
// own: apart from presses and key presses they send source 0, event 0. An empty result tells no
// manager. Key presses go out as source 5, event 1, the pair the panoramic view uses.
SectionUpdate SectionUpdateFor(const SectionSlotInfo& slot, SectionEvent e, bool crossSpace, bool dragging)
{
    using M = SectionUpdate::Manager;
    if (slot.reduced) {
        switch (e) {
        case SectionEvent::Press: return {}; // the view renders itself
        case SectionEvent::KeyPress: return {M::CrossSection, 5, 1, 0};
        default: return {M::CrossSection, 0, 0, 0};
        }
    }
    const int source = 13 + slot.slot;
    const M manager = crossSpace ? M::CrossSection : M::Panorama;
    switch (e) {
    // Slot 1 only renders itself on a press; slots 0 and 2 also tell the panorama manager.
    case SectionEvent::Press: return slot.slot == 1 ? SectionUpdate{} : SectionUpdate{M::Panorama, source, 7, 0};
    case SectionEvent::Move: return {manager, source, 1, dragging ? 1 : 0};
    case SectionEvent::Release: return {manager, source, 8, 0};
    case SectionEvent::Wheel: return {manager, source, 2, 0};
    case SectionEvent::DoubleClick: return crossSpace ? SectionUpdate{manager, 0, 0, 0} : SectionUpdate{manager, source, 9, 0};
    case SectionEvent::KeyPress: return {manager, 5, 1, 0};
    case SectionEvent::KeyRelease: return {manager, 0, 0, 0};
    }
    return {};
}

void CrossSectionView::SetUpdateSink(SectionUpdateSink* sink)
{
    UpdateSink() = sink;
}

// The measurement host starts on the view's own tool state, m_ownTools. DispatchToolPress,
// DrawMeasurements and DrawLineProfileLine switch it to the panorama manager's tools as soon as
// that manager is there.
CrossSectionView::CrossSectionView(const SectionSlotInfo& slot, QWidget* parent)
    : QWidget(parent), m_slot(slot), m_measure(*this, m_ownTools, slot.viewCode)
{
    m_measure.SetDrawCurrentSectionOnly(true, kSectionTolerance);
    // These three attributes give the widget a native window that Qt neither buffers nor clears,
    // so what the graphics device puts there is not painted over.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    // Wheel focus: the wheel over a section gives it the keys as a click does.
    setFocusPolicy(Qt::WheelFocus);
    // Without tracking, Qt sends moves only while a button is down; the hover frame and the
    // measurement being drawn need them without one.
    setMouseTracking(true);
    InitDevice();
}

CrossSectionView::~CrossSectionView() = default;

// ---------------------------------------------------------------- context

bool CrossSectionView::InCrossSectionSpace() const
{
    const solvaneApp* app = GetApp();
    return app && app->m_nWorkspace == 3;
}

bool CrossSectionView::StudyLoaded() const
{
    const solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded;
}

PanoramaManager* CrossSectionView::PanoManager() const
{
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

CrossSectionManager* CrossSectionView::CrossManager() const
{
    return g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr;
}

// A curve source set on the view wins; otherwise the panorama panel's axial view serves, in
// whichever work space the section is. The result is null when neither exists, and the callers
// here test for that.
PanoramaCurveEditor* CrossSectionView::ReferenceCurve() const
{
    if (m_pCurveSource)
        return m_pCurveSource;
    PanoramaManager* pano = PanoManager();
    PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr;
    return panel ? panel->GetAxialView() : nullptr;
}

// Decides for the whole class which manager is told and which views share zoom and pan. Reduced
// slots belong to the cross-section manager in any work space; slots 0 to 2 do so only in work
// space 3.
bool CrossSectionView::UsesCrossManager() const
{
    return m_slot.reduced || InCrossSectionSpace();
}

void CrossSectionView::Report(SectionEvent e)
{
    // Read from the flags as they stand now. mouseReleaseEvent clears them before it reports,
    // while a move during a drag still carries them.
    const bool dragging = m_bLeftDrag || m_bZoomDrag || m_bPanDrag;
    const SectionUpdate u = SectionUpdateFor(m_slot, e, UsesCrossManager(), dragging);
    if (u.manager == SectionUpdate::None)
        return;
    // With a sink set, the update goes there instead of to a manager, so no view is redrawn
    // through this call.
    if (SectionUpdateSink* sink = UpdateSink()) {
        sink->Send(u);
        return;
    }
    if (u.manager == SectionUpdate::CrossSection) {
        if (CrossSectionManager* m = CrossManager())
            m->UpdateViews(u.source, u.event, u.value);
    } else if (PanoramaManager* m = PanoManager()) {
        m->UpdateViews(u.source, u.event, u.value);
    }
}

// False while the section's pixel rectangle has no width or no height, in which case a pixel
// cannot be mapped to a point of the plane. The corners may come in either order, hence the
// absolute differences; a NaN also yields false.
bool CrossSectionView::SectionMapped() const
{
    const float* r = m_rcSection;
    return std::fabs(r[2] - r[0]) > 0.0f && std::fabs(r[3] - r[1]) > 0.0f;
}

// Runs on a press before the measurement picks, so that a text selected earlier does not stay
// selected beside a new one.
void CrossSectionView::ClearNoteSelection()
{
    for (MeasurementRecord& r : m_measure.m_vecMeasurements)
        if (r.m_nKind == kMeasureText)
            r.m_bSelected = 0;
}

// Copies this view's factor to the sections shown with it: all nine under the cross-section
// manager, slots 0 to 2 in the panorama panel. It does not render; the report that follows the
// move leads to that.
void CrossSectionView::ShareZoom()
{
    if (UsesCrossManager()) {
        if (CrossSectionManager* m = CrossManager())
            m->SetCrossSectionZoom(m_fZoom);
        return;
    }
    PanoramaManager* pano = PanoManager();
    if (PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr) {
        for (CrossSectionView* v : std::initializer_list<CrossSectionView*>{
                 panel->GetCrossSection0View(), panel->GetCrossSection1View(), panel->GetCrossSection2View()})
            if (v)
                v->m_fZoom = m_fZoom;
    }
}

void CrossSectionView::SharePan(const Vec3& delta)
{
    if (UsesCrossManager()) {
        if (CrossSectionManager* m = CrossManager())
            m->SetCrossSectionPanCenter(delta);
        return;
    }
    PanoramaManager* pano = PanoManager();
    PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr;
    // This view may not be one of the panel's three sections. The flag makes sure that the step
    // reaches it exactly once: through the loop if it is one of them, through the last line if it
    // is not.
    bool self = false;
    if (panel) {
        for (CrossSectionView* v : std::initializer_list<CrossSectionView*>{
                 panel->GetCrossSection0View(), panel->GetCrossSection1View(), panel->GetCrossSection2View()})
            if (v) {
                v->m_vPan += delta;
                self = self || v == this;
            }
    }
    if (!self)
        m_vPan += delta;
}

// ---------------------------------------------------------------- device and geometry

void CrossSectionView::InitDevice()
{
    // Called for its side effect: it makes Qt create the native window before the frame sets up
    // its device objects for it.
    winId();
    m_rcView = QRect(0, 0, width(), height());
    m_frame.InitDevice(m_rcView);
}

// Has to run before the drawing steps of a frame. The curve's frame and the view size go into the
// camera first, then the matrices are updated, then the corners are projected, so that each step
// works with the values of this render. Without a curve the camera keeps the frame it had.
void CrossSectionView::SetEffectMatrices()
{
    // The camera follows the frame shown in this render, before the matrices.
    const PanoramaCurveEditor* curve = ReferenceCurve();
    const solvaneApp* app = GetApp();
    const float extentX = app ? app->m_volumeInfo.extent[0] : 0.0f;
    if (curve)
        m_camera.SetFrame(curve->m_sectionFrames[m_slot.slot]);
    m_camera.m_nWidth = m_rcView.width();
    m_camera.m_nHeight = m_rcView.height();
    m_camera.SetCameraFromSection(extentX);
    m_camera.UpdateMatrices();
    m_camera.ProjectSectionCorners();
    if (gfx::Effect* fx = MainEffect()) {
        fx->setMatrix("matWorld", m_camera.m_matWorld);
        fx->setMatrix("matView", m_camera.m_matView);
        fx->setMatrix("matProj", m_camera.m_matProj);
        fx->setFloatArray("vecEye", &m_camera.m_vEye.x, 3);
        fx->setFloat("fPow", m_fPow);
        fx->setFloat("fAmb", m_fAmb);
    }
}

void CrossSectionView::SetSlabClipPlanes()
{
    PanoramaManager* pano = PanoManager();
    const int setting = pano ? pano->m_nSlabSetting : 0;
    gfx::Plane curve[4];
    m_camera.SlabClipPlanes(setting, curve, m_clipPlanes);
    gfx::Device* dev = SharedDevice();
    if (!dev)
        return;
    for (int i = 0; i < 4; ++i)
        dev->setClipPlane(i, m_clipPlanes[i]);
    // 15 is binary 1111 and switches on planes 0 to 3, the four just set. They stay on until
    // RenderIntoSwapChain writes 0 to this state.
    dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 15);
}

// Goes back to the default view of the present section. The zoom is fitted to the curve's height,
// or to the volume's third extent when the curve is missing or its height is not positive: a curve
// height of 0 and an extent of 8 give ResetZoom(8). If both fail, the zoom stays as Reset left it.
// The frame is set again afterwards because the reset concerns the camera, while the plane comes
// from the curve.
void CrossSectionView::ResetCamera()
{
    m_camera.Reset();
    const solvaneApp* app = GetApp();
    const PanoramaCurveEditor* curve = ReferenceCurve();
    float height = curve ? curve->m_curve.m_fHeight : 0.0f;
    if (!(height > 0.0f) && app)
        height = app->m_volumeInfo.extent[2];
    if (height > 0.0f)
        m_camera.ResetZoom(height);
    if (curve)
        m_camera.SetFrame(curve->m_sectionFrames[m_slot.slot]);
    m_camera.SetCameraFromSection(app ? app->m_volumeInfo.extent[0] : 0.0f);
}

QPointF CrossSectionView::WorldToScreen(const Vec3& p, const Matrix* object) const
{
    return m_camera.WorldToScreen(p, object);
}

// ---------------------------------------------------------------- frame

void CrossSectionView::RenderScene()
{
    // When the scheduler takes the request, nothing is drawn now; the lambda comes back to this
    // method later.
    if (RenderScheduler::Defer(this, [this](bool) { RenderScene(); }))
        return;
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    // Together with the next test this leaves two cases: full members draw in work spaces 1 and 3,
    // reduced ones in 3 alone. Both tests come before any device work, so a hidden section costs
    // little.
    if (!app || !dev || app->m_nWorkspace == 0 || app->m_nWorkspace == 2)
        return;
    if (m_slot.reduced && app->m_nWorkspace != 3)
        return;
    if (ViewFrame::RecoverIfLost())
        return;
    m_rcView = QRect(0, 0, width(), height());
    // The size is read from the widget on each render, so a resize needs no more than another
    // RenderScene.
    if (!m_frame.ResizeSwapChain(m_rcView))
        return;
    RenderIntoSwapChain();
}

// The order of the steps matters. The slab image is drawn before the clip planes are set, so they
// limit the fixtures, abutments, canals and rings but not the image. The back buffer is copied
// once those are drawn, and the filter pass works on that copy. Lines, measurements, glyph, frame
// and labels follow the filter, so they are neither sharpened nor covered by it.
void CrossSectionView::RenderIntoSwapChain()
{
    gfx::Device* dev = SharedDevice();
    if (!dev || !m_frame.SwapChain())
        return;
    m_frame.BeginScene(0xFF000000);
    DrawBackground(1);
    if (StudyLoaded()) {
        SetEffectMatrices();
        DrawSlabImage();
        SetSlabClipPlanes();
        DrawFixtures();
        DrawAbutments();
        DrawNerveCanals();
        DrawNerveCrossings();
        CopyBackBuffer();
        // The overlays must not be cut by the slab, so clipping ends before they are drawn.
        dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
        ApplyFilterPass();
        DrawLineProfileLine();
        DrawMeasurements();
        DrawMiniAxis();
        DrawBorder();
        if (m_bCtrl)
            DrawCtrlOnLabel();
    }
    m_frame.EndScene();
}

void CrossSectionView::DrawSlabImage()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_pVolume[0] || !StudyLoaded())
        return;
    // Without a viewer or a panorama manager the image is still drawn, with a windowing of 50 and
    // a slab setting of 0.
    const int windowing = g_pViewer ? g_pViewer->m_nWindowing : 50;
    PanoramaManager* pano = PanoManager();
    const int thickness = pano ? pano->m_nSlabSetting : 0;
    if (UsesCrossManager())
        app->m_pVolume[0]->DrawCrossSectionSlice(m_slot.viewCode, m_vCorner, windowing, thickness);
    else
        app->m_pVolume[0]->DrawPanoSlice(m_slot.viewCode, m_vCorner, windowing, thickness);
}

void CrossSectionView::DrawMesh(const std::vector<MeshVertex>& mesh, const Matrix& world)
{
    viewframe::DrawMeshPass(mesh, world, Vec4(0, 1, 0, 1));
}

void CrossSectionView::DrawFixtures()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!app || !dev || !fx || app->m_vecFixtures.empty())
        return;
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    // The product applies the fixture's own placement first and the section's world matrix after
    // it.
    for (const FixtureObject& f : app->m_vecFixtures)
        DrawMesh(f.m_vecMesh, f.GetWorldMatrix() * m_camera.m_matWorld);
    // The meshes were drawn under world matrices of their own; the steps that follow expect the
    // section's.
    fx->setMatrix("matWorld", m_camera.m_matWorld);
}

void CrossSectionView::DrawAbutments()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!app || !dev || !fx)
        return;
    // The two lists are paired by index, so the shorter one sets the count: three abutments over
    // two fixtures draw two at most.
    const size_t n = std::min(app->m_vecAbutments.size(), app->m_vecFixtures.size());
    if (n == 0)
        return;
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    // Abutment i sits on fixture i and shows while that fixture shows its abutment.
    for (size_t i = 0; i < n; ++i) {
        const AbutmentObject& a = app->m_vecAbutments[i];
        if (!app->m_vecFixtures[i].m_info.m_bDisplayAbutment || a.m_vecMesh.empty())
            continue;
        // Read from left to right: the abutment's offset on its fixture, the fixture's placement,
        // then the section's world matrix.
        DrawMesh(a.m_vecMesh, a.GetTranslationMatrix() * app->m_vecFixtures[i].GetWorldMatrix() * m_camera.m_matWorld);
    }
    fx->setMatrix("matWorld", m_camera.m_matWorld);
}

// Belongs between the mesh steps and ApplyFilterPass, which draws from the copy read here. Both
// test the same two flags; a change to one condition has to be made in the other.
void CrossSectionView::CopyBackBuffer()
{
    PanoramaManager* pano = PanoManager();
    if (!pano || !(pano->m_bSharpen || pano->m_bSharpenHard))
        return;
    m_sharpen.ReadBack(SharedDevice(), m_frame.SwapChain());
}

void CrossSectionView::ApplyFilterPass()
{
    PanoramaManager* pano = PanoManager();
    if (!StudyLoaded() || !pano || !(pano->m_bSharpen || pano->m_bSharpenHard)) {
        // With the filter off its resources are let go, so a section holds none of them while
        // neither flag is set.
        m_sharpen.Release();
        return;
    }
    // The last argument is true only when m_bSharpenHard is set alone; with both flags set,
    // m_bSharpen wins.
    m_sharpen.Draw(SharedDevice(), MainEffect(), !pano->m_bSharpen);
}

void CrossSectionView::DrawLineProfileLine()
{
    // The tool state comes from the panorama manager even when the section is shown in the
    // cross-section work space.
    WorkspaceTools* tools = PanoManager();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (tools)
        m_measure.SetTools(*tools);
    // Done before the points are read, since it may change the list that the next lines test and
    // draw.
    m_measure.DropStaleLineProfileEnd();
    const std::vector<LineProfilePoint>& pts = m_measure.m_vecLineProfilePoints;
    if (!tools || !tools->m_bLineProfileMode || pts.empty() || !dev || !fx || !SectionMapped())
        return;
    fx->setMatrix("matWorld", m_camera.m_matWorld);
    // The band runs from the first point to the last mouse position, so it follows the pointer
    // until the second point is set.
    DrawLineProfileBand(*dev, *fx, pts.front().m_vWorld, ScreenToWorld(float(m_ptLast.x()), float(m_ptLast.y())),
                        QuadNormal(m_vCorner), LineProfileBandStyle::RedHeads());
}

void CrossSectionView::DrawMeasurements()
{
    if (PanoramaManager* pano = PanoManager())
        m_measure.SetTools(*pano);
    if (gfx::Effect* fx = MainEffect())
        fx->setMatrix("matWorld", m_camera.m_matWorld);
    m_measure.DrawMeasurements();
}

// Reports the glyph's area as a box taken by fixed text. The conditions match those in
// DrawMiniAxis; if they drifted apart, a box would be kept for a glyph that is not drawn, or
// missing for one that is.
std::vector<QRect> CrossSectionView::FixedTextBoxes() const
{
    const solvaneApp* app = GetApp();
    if (!app || !SectionShowsGlyph(m_slot, app->m_nWorkspace) || !StudyLoaded())
        return {};
    return {MiniAxisArea(m_camera.MiniAxis(m_rcView.width(), m_rcView.height()))};
}

void CrossSectionView::DrawMiniAxis()
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    const solvaneApp* app = GetApp();
    if (!app || !SectionShowsGlyph(m_slot, app->m_nWorkspace) || !StudyLoaded() || !dev || !fx)
        return;
    const MiniAxisFrame f = m_camera.MiniAxis(m_rcView.width(), m_rcView.height());
    fx->setVector("LineColor", Vec4(0.5f, 0.5f, 0.5f, 0.25f));
    DrawMiniAxisGlyph(*dev, *fx, f, [this](const MiniAxisLetter& l) {
        QRect r = l.rect;
        DrawTextLabel(l.text, r, gfx::DT_CENTER | gfx::DT_VCENTER, kGlyphText, false);
    });
    // The overlays after the glyph use the section's own matrices.
    fx->setMatrix("matWorld", m_camera.m_matWorld);
    fx->setMatrix("matView", m_camera.m_matView);
    fx->setMatrix("matProj", m_camera.m_matProj);
}

gfx::Color CrossSectionView::FrameColour() const
{
    // The grid of a cross-section panel not built yet is no question a frame builds it for.
    const CrossSectionManager* m = g_pViewer ? g_pViewer->CrossSectionManagerIfBuilt() : nullptr;
    const CrossSectionWidget* panel = m ? m->GetCrossSectionWidget() : nullptr;
    // Without a panel this is false, and slot 5 then shows no marker.
    const bool eightGrid = panel && panel->m_bNineSectionLayout == 0;
    return SectionFrameColour(m_slot, m_bHovered != 0, m_bCaptureArmed != 0, eightGrid);
}

void CrossSectionView::DrawBorder()
{
    m_frame.DrawBorder(m_rcView, FrameColour());
}

void CrossSectionView::DrawCtrlOnLabel()
{
    QRect r(10, 10, 0, 0);
    DrawTextLabel(tr("Ctrl On"), r, gfx::DT_VCENTER, kCtrlOn, false);
}

void CrossSectionView::CaptureView()
{
    m_frame.Capture(ToolPanel());
}

// ---------------------------------------------------------------- nerve canals

int CrossSectionView::AddNervePoint(QPoint p)
{
    // Returns 0 while no canal is being drawn, which lets DispatchToolPress go on to the picks. 1
    // means that the press is used up, whether or not it added a point.
    solvaneApp* app = GetApp();
    PanoramaManager* pano = PanoManager();
    if (!app || !pano || !pano->m_bCreateNerve)
        return 0;
    const float x = float(p.x()), y = float(p.y());
    // A click beside the section would land on the extension of its plane:
    // it adds nothing (the press is still the drawing's).
    const std::optional<Vec3> at = m_camera.ScreenToVolume(x, y);
    if (!at || !m_camera.SectionContains(x, y))
        return 1;
    NerveCanal& cur = app->m_curNerve;
    cur.m_fRadius = NerveEngine::RadiusForSize(pano->m_nNerveSize, cur.m_fRadius);
    const Vec3 P = *at;
    NervePoint vp;
    vp.m_vPos = P;
    cur.m_controlPoints.push_back(vp);
    NerveEngine::RebuildVolumeTube(cur, NerveEngine::TubeNormals::Face);

    const PanoramaCurveEditor* curve = ReferenceCurve();
    // Rebuilt whole, because the tube's samples were made anew with the added point. A sample that
    // cannot be projected onto the panorama is left out, so this list may be shorter than
    // m_samples.
    cur.m_panoSamples.clear();
    Vec3 q;
    if (curve)
        for (const Vec3& s : cur.m_samples)
            if (NerveEngine::ProjectToPanorama(curve->m_curve, s, &q))
                cur.m_panoSamples.push_back(q);
    NervePoint pp;
    if (curve && NerveEngine::ProjectToPanorama(curve->m_curve, P, &q))
        pp.m_vPos = q;
    // Pushed even when the projection failed, with the default position then, so that the volume
    // and panorama lists keep the same length. MoveNervePoint uses one index for both.
    cur.m_panoControlPoints.push_back(pp);
    NerveEngine::RefitPanoramaTube(cur, cur.m_fRadius, cur.m_nSamplesPerSegment);

    // The undo record holds the point in both spaces, as the canal does. Ownership of the payload
    // passes to the record before the record is handed to the manager.
    auto data = std::make_unique<PlacementUndoData<NerveUndoState>>();
    data->m_state.m_vVolumePos = P;
    data->m_state.m_vPanoPos = pp.m_vPos;
    auto record = std::make_unique<PlacementUndoRecord>();
    record->m_nKind = 2;
    record->m_pPayload = std::move(data);
    pano->PushUndoRecord(record);
    return 1;
}

void CrossSectionView::PickNerveCanal(QPoint p)
{
    if (solvaneApp* app = GetApp())
        NerveEngine::PickCanal(app->m_vecNerves, NerveEngine::Space::Volume, ProjectorOf(this), float(p.x()),
                               float(p.y()));
}

void CrossSectionView::PickNervePoint(QPoint p)
{
    if (solvaneApp* app = GetApp())
        NerveEngine::PickPoints(app->m_vecNerves, NerveEngine::Space::Volume, NerveEngine::kSectionPointTolerance,
                                ProjectorOf(this), float(p.x()), float(p.y()));
}

bool CrossSectionView::DeleteSelectedNerve()
{
    // Asked first, as the panorama view asks: a traced canal is not lost to one key.
    solvaneApp* app = GetApp();
    if (!app || !DeleteStep::DeleteSelectedCanal(this, *app))
        return false;
    // The index belonged to a point of the canal just deleted; kept, it could start moving a point
    // of another canal.
    m_nDragNervePoint = -1;
    return true;
}

void CrossSectionView::DragSelectedNerve(QPoint p)
{
    solvaneApp* app = GetApp();
    if (!app || app->m_vecNerves.empty())
        return;
    // -1 stands for "none". A picked point gives both numbers; otherwise the remembered point is
    // used with the first canal still selected. If either is missing, nothing moves.
    int canal = -1, point = -1;
    // Only a picked point of a selected canal starts a drag; the drag then
    // goes on through m_nDragNervePoint in the canal still selected.
    if (NerveEngine::PickedPointOfSelected(app->m_vecNerves, &canal, &point)) {
        m_nDragNervePoint = point;
    } else if (m_nDragNervePoint != -1) {
        for (size_t k = 0; k < app->m_vecNerves.size() && canal < 0; ++k)
            if (app->m_vecNerves[k].m_bSelected)
                canal = int(k);
    }
    if (canal < 0 || m_nDragNervePoint < 0)
        return;
    MoveNervePoint(p, canal, m_nDragNervePoint);
}

// Both indexes are tested, because the dragged point is remembered between moves and the lists may
// have become shorter since. A pointer beside the section leaves the point where it was: the
// extended plane would give a position that the section does not show.
void CrossSectionView::MoveNervePoint(QPoint p, int k, int j)
{
    solvaneApp* app = GetApp();
    if (!app || k < 0 || k >= int(app->m_vecNerves.size()))
        return;
    NerveCanal& canal = app->m_vecNerves[size_t(k)];
    if (j < 0 || j >= int(canal.m_controlPoints.size()))
        return;
    const float x = float(p.x()), y = float(p.y());
    const std::optional<Vec3> at = m_camera.ScreenToVolume(x, y);
    if (!at || !m_camera.SectionContains(x, y))
        return;
    const Vec3 P = *at;
    // Without the arch curve the panorama copy of the point stays where it was.
    Vec3 q = j < int(canal.m_panoControlPoints.size()) ? canal.m_panoControlPoints[size_t(j)].m_vPos : P;
    const PanoramaCurveEditor* curve = ReferenceCurve();
    if (curve)
        NerveEngine::ProjectToPanorama(curve->m_curve, P, &q);
    // The first move of a drag (its point still flagged by the press) goes
    // into the one nerve history the panorama view undoes; the canal keeps
    // its own radius and samples per segment.
    const bool record = canal.m_controlPoints[size_t(j)].m_bPicked != 0;
    if (NerveEngine::MovePoint(app->m_vecNerves, AppNerveHistory(app), k, j, P, q, record) && record)
        if (PanoramaManager* pano = PanoManager())
            pano->NervePointMoved();
}

void CrossSectionView::DrawNerveCanals()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!app || !dev || !fx)
        return;
    fx->setMatrix("matWorld", m_camera.m_matWorld);
    const auto draw = [&](const std::vector<TubeVertex>& tube, const Vec4& colour) {
        dev->setFVF(gfx::FVF_XYZ);
        fx->setTechnique("Mesh");
        fx->setVector("LineColor", colour);
        fx->begin(nullptr, 0);
        fx->beginPass(4);
        // Three vertices make a triangle and an incomplete rest is dropped: 7 vertices draw 2
        // triangles.
        if (tube.size() >= 3)
            dev->drawPrimitiveUP(gfx::PT_TRIANGLELIST, int(tube.size() / 3), tube.data(), int(sizeof(TubeVertex)));
        fx->endPass();
        fx->end();
    };
    if (!app->m_curNerve.m_tube.empty())
        draw(app->m_curNerve.m_tube, kNerveOther);
    for (const NerveCanal& c : app->m_vecNerves)
        draw(c.m_tube, c.m_bSelected ? kNerveSelected : kNerveOther);
}

void CrossSectionView::DrawRing(const Vec3& centre, float radius, const Vec4& colour)
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!dev || !fx)
        return;
    const std::vector<Vec3> ring = NerveEngine::SectionRing(m_vCorner, centre, radius);
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    fx->setVector("LineColor", colour);
    fx->begin(nullptr, 0);
    fx->beginPass(0);
    // A strip through n points has n - 1 lines, hence the count.
    dev->drawPrimitiveUP(gfx::PT_LINESTRIP, int(ring.size()) - 1, ring.data(), int(sizeof(Vec3)));
    fx->endPass();
    fx->end();
}

void CrossSectionView::DrawNerveCrossings()
{
    solvaneApp* app = GetApp();
    if (!app || (app->m_curNerve.m_panoControlPoints.empty() && app->m_vecNerves.empty()))
        return;
    if (gfx::Effect* fx = MainEffect())
        fx->setMatrix("matWorld", m_camera.m_matWorld);
    const NerveCanal& cur = app->m_curNerve;
    // The canal being drawn gets rings only for points held in both lists.
    const size_t n = std::min(cur.m_panoControlPoints.size(), cur.m_controlPoints.size());
    for (size_t i = 0; i < n; ++i)
        DrawRing(cur.m_controlPoints[i].m_vPos, 0.1f, kRingWhite);
    // Rings are drawn for the points of every canal. The slab's clip planes are still on at this
    // stage, so those outside the slab do not show.
    for (const NerveCanal& c : app->m_vecNerves)
        for (const NervePoint& p : c.m_controlPoints)
            DrawRing(p.m_vPos, p.m_bPicked ? 0.15f : 0.1f, p.m_bPicked ? kRingPicked : kRingWhite);
}

// ---------------------------------------------------------------- measurement host

Vec3 CrossSectionView::ScreenToWorld(float x, float y) const
{
    // The input steps that map pixels are skipped while the section has no
    // area (SectionMapped); the centre keeps a drawing pass finite.
    return m_camera.ScreenToVolume(x, y).value_or(m_camera.SectionCentre());
}

QPointF CrossSectionView::WorldToScreen(const Vec3& world) const
{
    return m_camera.WorldToScreen(world);
}

// Sorts the two corners, which may be stored in either order, and cuts them to whole pixels. {200,
// 40, 50, 300} gives left 50, top 40, right 200, bottom 300. QRect counts both corner pixels, so
// its width is 151 and not 150. A section without an area gives a null rectangle.
QRect CrossSectionView::SliceScreenRect() const
{
    if (!SectionMapped())
        return QRect();
    const float* r = m_rcSection;
    const int l = int(std::min(r[0], r[2])), t = int(std::min(r[1], r[3]));
    const int rt = int(std::max(r[0], r[2])), b = int(std::max(r[1], r[3]));
    return QRect(QPoint(l, t), QPoint(rt, b));
}

void CrossSectionView::GetSliceCorners(Vec3 corners[4]) const
{
    for (int i = 0; i < 4; ++i)
        corners[i] = m_vCorner[i];
}

bool CrossSectionView::ComputeRoiStatistics(const Vec3 corners[4], float stats[4])
{
    return MeasureHostSteps::FlatRoiStatistics(PanoManager() && StudyLoaded(), corners, stats);
}

void CrossSectionView::OnMeasureToolFinished(bool resetPanel)
{
    // Without resetPanel the shared step gets a null pointer in place of the tool panel. The
    // lambda lets it reset the cursors of both managers.
    MeasureHostSteps::ToolFinished(PanoManager(), resetPanel ? ToolPanel() : nullptr, [this] { ResetManagerCursors(); });
}

void CrossSectionView::FinishMeasurement() { m_measure.FinishAnnotation(); }

// Ends the annotation in progress in each section of the current work space, not just in one view:
// nine slots in work space 3, the panorama panel's three in 1 and 2. Entries may be null and are
// skipped in the loop at the end.
void CrossSectionView::FinishMeasurements()
{
    solvaneApp* app = GetApp();
    if (!app || !g_pViewer)
        return;
    std::vector<CrossSectionView*> views;
    if (app->m_nWorkspace == 3) {
        if (CrossSectionManager* m = g_pViewer->GetCrossSectionManager())
            for (int n = 0; n < 9; ++n)
                views.push_back(m->Section(n));
    } else if (app->m_nWorkspace == 1 || app->m_nWorkspace == 2) {
        PanoramaManager* m = g_pViewer->GetPanoramaManager();
        if (PanoramaWidget* w = m ? m->GetPanoramaWidget() : nullptr)
            views = {w->GetCrossSection0View(), w->GetCrossSection1View(), w->GetCrossSection2View()};
    }
    for (CrossSectionView* v : views)
        if (v)
            v->FinishMeasurement();
}

void CrossSectionView::OnTextEntryEnded()
{
    if (g_pViewer)
        g_pViewer->UpdateShortcutState(0);
}

void CrossSectionView::OnLineProfileClosed()
{
    MeasureHostSteps::LineProfileClosed(PanoManager(), ToolPanel(), [this] { ResetManagerCursors(); });
    // Ends the drag as well; otherwise the next move over the section would count as a left drag.
    m_bLeftDrag = 0;
}

void CrossSectionView::ClearAnnotations()
{
    m_measure.ClearAnnotations();
}

// ---------------------------------------------------------------- input steps

void CrossSectionView::StepCrossSection(int delta)
{
    // Moves the section index along the reference curve and has all frames computed again. A delta
    // of 0 is a valid call that refreshes the frames, which CrossSectionManager's updates rely on.
    // Nothing happens without a study or while the curve is still being drawn, because its samples
    // are not final then.
    PanoramaCurveEditor* curve = ReferenceCurve();
    if (!StudyLoaded() || !curve || curve->m_bCreatingCurve)
        return;
    auto* axial = dynamic_cast<PanoramaAxialView*>(curve);
    // A curve without samples is built first. The axial view has its own way to do that; any other
    // editor gets the default arch.
    if (curve->m_curve.m_vecSamples.empty()) {
        if (axial)
            axial->RebuildCurve(true);
        else
            curve->BuildDefaultArch();
    }
    const std::vector<CurveSample>& s = curve->m_curve.m_vecSamples;
    // Building may have produced nothing, and the next lines read the first samples.
    if (s.empty())
        return;
    // The step turns the section interval into a number of samples, using the distance between the
    // first two. With a single sample there is no distance to measure, so it is 1.
    const int step = s.size() >= 2 ? SectionCamera::SectionStep(curve->m_fSectionInterval, s[0].m_vWorld,
                                                                 s[1].m_vWorld)
                                   : 1;
    curve->m_nSectionIndex = SectionCamera::SteppedIndex(curve->m_nSectionIndex, delta, step, int(s.size()));
    if (axial) {
        axial->ComputeSectionFrames();
    } else {
        // A plain editor does not know the tilt, so it is passed in from the panorama manager, or
        // as 0 without one.
        const PanoramaManager* pano = PanoManager();
        curve->ComputeSectionFrames(pano ? pano->m_fSectionTilt : 0.0f, 0.0f);
    }
}

void CrossSectionView::UpdateHover(QPoint p)
{
    // The flags of the whole work space are cleared before this view's own is set, so that the
    // hover frame moves from one view to the next and does not appear on two.
    if (UsesCrossManager()) {
        if (CrossSectionManager* m = CrossManager())
            m->ClearHoverFlags();
    } else if (PanoramaManager* pano = PanoManager()) {
        pano->ClearHoverFlags();
    }
    if (m_rcView.contains(p)) {
        m_bHovered = 1;
        if (UsesCrossManager()) {
            CrossSectionManager* m = CrossManager();
            if (CrossSectionWidget* panel = m ? m->GetCrossSectionWidget() : nullptr)
                panel->NotifyViewChanged(3, m_slot.curvePosition);
        }
    } else {
        m_bHovered = 0;
    }
    // Focus follows the pointer, so keys such as Delete or Escape reach the section under it
    // without a click.
    if (!hasFocus())
        setFocus();
}

void CrossSectionView::PointerAt(QPoint p)
{
    if (!StudyLoaded())
        return;
    // Done before any picking, because the picks map pixels with the geometry of the last render.
    RenderScheduler::Instance().DrawBeforePress(this);
    if (solvaneApp* app = GetApp())
        app->m_nActiveView = m_slot.activeViewKind;
    // The mode is asked of the manager that this section belongs to at the moment; the other one's
    // flag does not arm it.
    const bool captureArmed = UsesCrossManager() ? (CrossManager() && CrossManager()->m_bCaptureMode)
                                                 : (PanoManager() && PanoManager()->m_bCaptureMode);
    if (captureArmed)
        m_bCaptureArmed = 1;
    if (m_rcView.contains(p))
        UpdateHover(p);
}

// Offers a left press to the tools in a fixed order. A canal being drawn takes the press for
// itself, so nothing is selected or measured with it. Otherwise a canal is picked before a point,
// since dragging needs a picked point in a selected canal. The measurement steps come last and
// need a section with an area, because they turn pixels into positions on the plane.
void CrossSectionView::DispatchToolPress(QPoint p)
{
    if (PanoramaManager* pano = PanoManager())
        m_measure.SetTools(*pano);
    if (AddNervePoint(p))
        return;
    PickNerveCanal(p);
    PickNervePoint(p);
    ClearNoteSelection();
    if (!SectionMapped()) {
        m_ptLast = p;
        return;
    }
    m_measure.PickMeasurementPoint(p, false);
    m_measure.CreateMeasurement(p);
    if (m_measure.ShowLineProfile(p)) {
        ++m_nUseCount[UseLineProfile];
        // The press opened the profile, so it must not go on as a drag.
        m_bLeftDrag = 0;
    }
    m_measure.PickMeasurementLabel(p, false);
    m_ptLast = p;
}

// Inside the view, each step works on the difference between m_ptLast and p, and for that reason
// m_ptLast is updated at the very end: from (100, 100) to (104, 100) is a step of 4 pixels, and an
// earlier update would make it 0. Outside the view, every drag ends.
void CrossSectionView::DispatchToolMove(QPoint p)
{
    if (m_rcView.contains(p)) {
        UpdateHover(p);
        PanByDrag(p);
        ZoomByDrag(p);
        DragSelectedNerve(p);
        // Runs without a button too, so that a shape being drawn follows the pointer between
        // clicks.
        if (SectionMapped())
            m_measure.TrackDrawingPoint(p);
        if (m_bLeftDrag && SectionMapped()) {
            m_measure.DragPickedPoints(p);
            m_measure.DragPickedLabel(p, m_ptLast);
        }
        solvaneApp* app = GetApp();
        bool nerveSelected = false;
        if (app)
            for (const NerveCanal& c : app->m_vecNerves)
                nerveSelected = nerveSelected || c.m_bSelected;
        // A left drag changes brightness and contrast only when nothing else claims it: no picked
        // measurement, no selected canal and no active tool.
        if (m_bLeftDrag && !m_measure.m_bMeasurementPicked && !nerveSelected && app && !app->m_bToolActive &&
            g_pViewer)
            g_pViewer->AdjustBrightnessContrastByDrag(m_ptLast, p);
        m_ptLast = p;
        return;
    }
    if (m_bLeftDrag)
        ReleaseDrags();
    else if (m_bPanDrag)
        ResetAllCursors();
    else if (m_bZoomDrag)
        ResetManagerCursors();
    m_bLeftDrag = m_bZoomDrag = m_bPanDrag = 0;
    // Cleared with the drag flags; otherwise the point would go on moving when the pointer comes
    // back.
    m_nDragNervePoint = -1;
    ReleaseDrags();
    m_bHovered = 0;
}

void CrossSectionView::BeginZoomDrag(QPoint p)
{
    m_ptPress = p;
    m_bZoomDrag = 1;
    m_ptLast = p;
}

void CrossSectionView::OnMiddleButtonPress(QPoint p)
{
    m_ptPress = p;
    BeginPanDrag(float(m_rcView.width()) / 2, float(m_rcView.height()) / 2);
    m_ptLast = p;
}

// Sets the cursor and nothing more; the drag itself rests on m_bPanDrag, which mousePressEvent has
// already raised. The two positions are not used.
bool CrossSectionView::BeginPanDrag(float, float)
{
    if (!StudyLoaded())
        return false;
    setCursor(ResourceCursor("Mouse_Panning.png", 0, 0));
    return true;
}

void CrossSectionView::PanByDrag(QPoint p)
{
    if (!m_bPanDrag)
        return;
    // The step covers the way since the last move, not since the press. With Ctrl held it goes to
    // this section alone, otherwise to all that share the pan.
    const Vec3 delta = m_camera.PanStep(m_ptLast, p);
    if (m_bCtrl)
        m_vPan += delta;
    else
        SharePan(delta);
}

void CrossSectionView::ZoomByDrag(QPoint p)
{
    if (!m_bZoomDrag)
        return;
    // mousePressEvent sets this flag to 0 and the first move with the right button sets it to 1,
    // which tells a zoom drag from a plain right click.
    if (solvaneApp* app = GetApp())
        app->m_bZoomDragging = 1;
    m_camera.m_nHeight = m_rcView.height();
    m_fZoom = m_camera.ZoomAfterDrag(m_ptLast.y(), p.y());
    // Ctrl keeps the new zoom in this section; the next shared zoom replaces it.
    if (!m_bCtrl)
        ShareZoom();
}

// Clears the picked flags of the control points in both spaces and ends the measurement drag, but
// leaves the canals selected. A second call changes nothing more in the canals, which matters
// because both the release and a move out of the view may call it twice.
void CrossSectionView::ReleaseDrags()
{
    if (solvaneApp* app = GetApp())
        for (NerveCanal& c : app->m_vecNerves) {
            for (NervePoint& p : c.m_controlPoints)
                p.m_bPicked = 0;
            for (NervePoint& p : c.m_panoControlPoints)
                p.m_bPicked = 0;
        }
    m_measure.EndMeasureDrag();
}

void CrossSectionView::ResetManagerCursors()
{
    if (PanoramaManager* pano = PanoManager())
        pano->ResetCursors();
    if (CrossSectionManager* m = CrossManager())
        m->ResetCursor(m);
}

void CrossSectionView::ResetAllCursors()
{
    ResetManagerCursors();
    // The panning cursor was set on this widget, so resetting the managers' cursors does not
    // remove it.
    unsetCursor();
}

// ---------------------------------------------------------------- Qt events

void CrossSectionView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    // Sets the active view and arms the capture mark, which the left-button branch reads next.
    PointerAt(p);
    if (event->button() == Qt::LeftButton) {
        if (m_bCaptureArmed) {
            if (g_pViewer) {
                // The mode is cleared in all three managers, whichever of them armed this view, so
                // that one click takes one picture. The picture is taken before the tools see the
                // press, which then goes on as an ordinary left press.
                if (PanoramaManager* pano = PanoManager())
                    pano->m_bCaptureMode = false;
                if (CrossSectionManager* m = CrossManager())
                    m->m_bCaptureMode = false;
                if (MPRManager* mpr = g_pViewer->GetMPRManager())
                    mpr->m_bCaptureMode = false;
            }
            m_bCaptureArmed = 0;
            if (MainToolManager* tool = ToolPanel())
                tool->ResetToolState();
            CaptureView();
        }
        m_bLeftDrag = 1;
        DispatchToolPress(p);
        if (g_pViewer)
            g_pViewer->UpdateShortcutState(12);
    } else if (event->button() == Qt::RightButton) {
        m_bZoomDrag = 1;
        // 0 until the pointer moves; ZoomByDrag sets it to 1.
        if (solvaneApp* app = GetApp())
            app->m_bZoomDragging = 0;
        BeginZoomDrag(p);
    } else if (event->button() == Qt::MiddleButton) {
        m_bPanDrag = 1;
        OnMiddleButtonPress(p);
    }
    Report(SectionEvent::Press);
    // The panorama manager's update draws its own panel's views; this one
    // shows the press at once in either work space.
    RenderScene();
}

void CrossSectionView::mouseMoveEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    const QPoint p = event->pos();
    // A drag lives only while the pointer stays in the view. Leaving clears m_bHovered in
    // DispatchToolMove, and the first move back lands here with the flags dropped, so a button
    // still held does not resume the old drag.
    if (!m_bHovered)
        m_bLeftDrag = m_bZoomDrag = m_bPanDrag = 0;
    if (solvaneApp* app = GetApp())
        app->m_nActiveView = m_slot.activeViewKind;
    if (m_bZoomDrag) {
        if (UsesCrossManager()) {
            if (CrossSectionManager* m = CrossManager())
                m->SetZoomCursur(m);
        } else {
            setCursor(ResourceCursor("Mouse_Enlargement_.png", 0, 0));
        }
    }
    const bool captureArmed = UsesCrossManager() ? (CrossManager() && CrossManager()->m_bCaptureMode)
                                                 : (PanoManager() && PanoManager()->m_bCaptureMode);
    if (captureArmed)
        m_bCaptureArmed = 1;
    DispatchToolMove(p);
    Report(SectionEvent::Move);
}

// Releasing any button ends all three drags. The flags are cleared before the report, so the views
// redraw without a picked point.
void CrossSectionView::mouseReleaseEvent(QMouseEvent*)
{
    if (m_bLeftDrag)
        ReleaseDrags();
    else if (m_bPanDrag)
        ResetAllCursors();
    else if (m_bZoomDrag)
        ResetManagerCursors();
    ResetManagerCursors();
    m_bLeftDrag = m_bZoomDrag = m_bPanDrag = 0;
    m_nDragNervePoint = -1;
    ReleaseDrags();
    Report(SectionEvent::Release);
}

void CrossSectionView::wheelEvent(QWheelEvent* event)
{
    // Passes the whole wheel angle on, commonly 120 for one notch; SteppedIndex turns it into a
    // new index on the curve.
    StepCrossSection(event->angleDelta().y());
    Report(SectionEvent::Wheel);
}

// Qt sends the first click as a normal press and release before this event, so the tools have
// already used that click; here the annotation is finished.
void CrossSectionView::mouseDoubleClickEvent(QMouseEvent*)
{
    solvaneApp* app = GetApp();
    if (app && !app->m_bToolActive && g_pViewer)
        g_pViewer->FullScreenShortCut();
    m_measure.FinishAnnotation();
    PanoramaManager* pano = PanoManager();
    // The panel's own end keeps its button, its flag and the tabs in step.
    if (!UsesCrossManager() && pano && pano->m_bCreateNerve) {
        if (PanoramaWidget* w = pano->GetPanoramaWidget())
            w->OnBnClickedCreateNerveButton();
    }
    Report(SectionEvent::DoubleClick);
}

void CrossSectionView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Delete) {
        // The selected measurement goes first; only without one is the canal asked about.
        if (!m_measure.DeleteSelectedMeasurement() && DeleteSelectedNerve()) {
            // Every view of the work space draws the canals.
            if (UsesCrossManager()) {
                if (CrossSectionManager* m = CrossManager())
                    m->UpdateViews(0, 0, 0);
            } else if (PanoramaManager* pano = PanoManager()) {
                pano->UpdateViews(0, 0, 0);
            }
        }
        // Redraws this section whether or not something was deleted.
        RenderScene();
    }
    if (key == Qt::Key_Shift)
        m_bShift = 1;
    if (key == Qt::Key_Escape) {
        if (MainToolManager* tool = ToolPanel())
            tool->ReleaseArmedTool();
        // Escape resets this section's own camera first, then the other views through the manager
        // it belongs to.
        ResetCamera();
        if (UsesCrossManager()) {
            if (CrossSectionManager* m = CrossManager())
                m->ResetViewports();
        } else if (PanoramaManager* pano = PanoManager()) {
            pano->ResetViewports();
        }
    }
    if (key == Qt::Key_Control)
        m_bCtrl = 1;
    // Every key gets here, including those handled above, so that a text being typed receives
    // them.
    m_measure.OnAnnotationTextKey(event);
    Report(SectionEvent::KeyPress);
}

void CrossSectionView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
        m_bShift = 0;
    if (event->key() == Qt::Key_Control)
        m_bCtrl = 0;
    Report(SectionEvent::KeyRelease);
}

void CrossSectionView::focusOutEvent(QFocusEvent* event)
{
    // A release that goes to another window would leave "Ctrl On" stuck.
    const bool held = m_bCtrl || m_bShift;
    m_bShift = 0;
    m_bCtrl = 0;
    QWidget::focusOutEvent(event);
    if (held)
        RenderScene();
}

void CrossSectionView::leaveEvent(QEvent*)
{
    PanoramaManager* pano = PanoManager();
    CrossSectionManager* cross = CrossManager();
    // Outside a capture the mark is left alone. With the mode on, it goes with the pointer, and
    // the next move over a section sets it again.
    if ((pano && pano->m_bCaptureMode) || (cross && cross->m_bCaptureMode))
        m_bCaptureArmed = 0;
}

void CrossSectionView::paintEvent(QPaintEvent*)
{
    const solvaneApp* app = GetApp();
    // Matches the work spaces in which RenderScene draws: all slots in 3, slots 0 to 2 in 1.
    if (app && (app->m_nWorkspace == 3 || (app->m_nWorkspace == 1 && !m_slot.reduced)))
        RenderScene();
}

void CrossSectionView::resizeEvent(QResizeEvent*)
{
    // RenderScene reads the new size and fits the swap chain to it.
    RenderScene();
}
