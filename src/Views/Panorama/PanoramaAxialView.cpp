/*
 * Draws the axial slice with the arch curve over it and turns mouse, wheel and key input into
 * edits of that curve, the section line and the measurements. A press goes through
 * DispatchToolPress, a move through DispatchToolMove and the end of a drag through
 * RunReleaseChain, which recomputes rays and frames before the work space's manager is told.
 * RenderScene stores the matrices, the slice corners and the slice rectangle as it draws, and
 * picking and coordinate conversion read them, so they follow the last drawn frame. In work space
 * 3 the view holds a copy of the reference view's curve: rendering refreshes the copy, and edits
 * are written back.
 */
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Implant/ImplantProjection.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "MainTool/MainToolManager.h"
#include "Views/Measure/LineProfileDrawer.h"
#include "Views/Common/MiniAxisGlyph.h"
#include "Views/Measure/MeasureHostSteps.h"
#include "Views/Panorama/NerveEngine.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Common/ViewFrame.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VolumeSlicing.h"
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

// Names this view as the sender in UpdateViews and to the measurement code, so both must keep
// using the same number.
constexpr int kViewCode = 2;
constexpr gfx::Color kStudyText = 0xFFE1FFFF;
// Records are drawn while they lie within this distance of the shown slice.
constexpr float kOnSliceTolerance = 1.0f / 78.0f;

using viewframe::MainEffect;
using viewframe::SharedDevice;

// Null while there is no viewer, so callers test the result before using it.
MainToolManager* ToolPanel()
{
    return g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
}

bool StudyLoaded()
{
    const solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded;
}

// A plain function with an untyped view pointer, handed to the pick and drag steps so that they
// can turn curve points into pixels. The cast is unchecked: the pointer passed along with it has
// to be a PanoramaAxialView.
gfx::Vec2 ProjectFor(const void* view, const Vec3& world)
{
    return static_cast<const PanoramaAxialView*>(view)->Project(world);
}

// SetSlabClipPlanes turns the slice corners with this matrix and DrawStrip the curve points, both
// by m_fAngle, which keeps the curve drawn in the plane of the tilted slice.
Matrix TiltMatrix(float degrees)
{
    return gfx::MatrixRotationX(degrees * float(M_PI) / 180.0f);
}

// Packs the positions next to each other in their old order, because DrawStrip hands its points to
// the device as a bare array of Vec3.
std::vector<Vec3> Positions(const std::vector<CurveSample>& list)
{
    std::vector<Vec3> out;
    out.reserve(list.size());
    for (const CurveSample& s : list)
        out.push_back(s.m_vWorld);
    return out;
}

} // namespace

// The measurement code starts on the view's own tool state, and the input and draw steps hand it
// the current one through SetTools before they use it.
PanoramaAxialView::PanoramaAxialView(QWidget* parent)
    : QWidget(parent)
    , m_measure(*this, m_ownTools, kViewCode)
{
    m_measure.SetDrawCurrentSectionOnly(true, kOnSliceTolerance);
    BindToApp();
    InitDevice();
    // Qt must neither buffer nor erase this widget, since the device draws straight into its
    // native window. Mouse tracking below delivers moves without a pressed button, which the hover
    // state needs.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

PanoramaAxialView::~PanoramaAxialView() = default;

// Hands the app's history list, volume extent, voxel counts and study flag to the curve editor's
// members. The operations that edit or rebuild the curve call it first, because these values
// change with the study; without an app the old ones stay.
void PanoramaAxialView::BindToApp()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    m_pCurveHistory = &app->m_vecCurveHistory;
    const VolumeInfo& vi = app->m_volumeInfo;
    m_grid.extent = gfx::Vec3(vi.extent[0], vi.extent[1], vi.extent[2]);
    for (int a = 0; a < 3; ++a)
        m_grid.dims[a] = vi.dims[a];
    m_bStudyLoaded = app->m_bStudyLoaded != 0;
}

// Takes the nearest manager among the parents. A view placed under another panel finds none there
// and gets the viewer's, so null is left for the case that neither exists.
PanoramaManager* PanoramaAxialView::Manager() const
{
    for (QObject* o = parent(); o; o = o->parent())
        if (PanoramaManager* m = qobject_cast<PanoramaManager*>(o))
            return m;
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

// The answer can change once a manager can be found, so the handlers ask again for each event
// instead of keeping the reference.
WorkspaceTools& PanoramaAxialView::Tools() const
{
    PanoramaManager* m = Manager();
    return m ? static_cast<WorkspaceTools&>(*m) : m_ownTools;
}

// In work space 3 the cross-section manager alone is told. The return stands outside the inner
// test, so the panorama manager is not told in its place when that one is missing.
void PanoramaAxialView::ReportUpdate(int event)
{
    const solvaneApp* app = GetApp();
    if (app && app->m_nWorkspace == 3) {
        if (CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
            c->UpdateViews(kViewCode, event, 0);
        return;
    }
    if (PanoramaManager* m = Manager())
        m->UpdateViews(kViewCode, event, 0);
}

namespace {

// The cross-section work space edits a copy that its next render replaces by
// the reference: the reference takes every edit at once.
void WriteCurveToReference(PanoramaAxialView& copy, bool frames)
{
    // The frames flag also asks the reference view to recompute its section frames. Presses and
    // moves pass false, and the release chain passes true once the drag is over.
    const solvaneApp* app = GetApp();
    if (!app || app->m_nWorkspace != 3 || !g_pViewer || !g_pViewer->GetPanoramaManager())
        return;
    PanoramaAxialView* ref = g_pViewer->GetPanoramaManager()->GetPanoramaWidget()->GetAxialView();
    // A new curve being drawn replaces the reference's only once it is finished.
    if (!ref || ref == &copy || copy.m_bCreatingCurve)
        return;
    // The history list belongs to the app and is shared by both views, so the cursor has to travel
    // with the curve; otherwise an undo in the other view would start from the wrong entry.
    ref->m_curve = copy.m_curve;
    ref->m_nCurveHistoryCursor = copy.m_nCurveHistoryCursor;
    if (frames)
        ref->ComputeSectionFrames();
}

} // namespace

// ---------------------------------------------------------------- curve

void PanoramaAxialView::ResetCurve(bool clearControlPoints)
{
    BindToApp();
    // A new curve being drawn replaces nothing once the curve is replaced.
    PanoramaCurveEditor::KeepNewCurve();
    ResetCurveState(clearControlPoints);
    // A reset that keeps the control points keeps their undo steps too.
    if (clearControlPoints)
        ClearCurveHistory();
}

// Works from the curve outward: the spline first, then the offset curves, the section indices and
// the frames. The old undo steps are dropped, as they belong to the curve being replaced.
void PanoramaAxialView::RebuildCurve(bool defaultArch)
{
    BindToApp();
    PanoramaCurveEditor::KeepNewCurve();
    ClearCurveHistory();
    if (defaultArch)
        BuildDefaultArch();
    else
        RebuildSplineFromControlPoints();
    ComputeOffsetCurves();
    InitSectionIndices();
    ComputeSectionFrames();
    if (solvaneApp* app = GetApp())
        app->ApplyCrossSliceSettings();
    KeepCurveInfoOffArch(false);
}

// Supplies what the editor cannot know by itself: the section tilt from the manager and the slice
// height from the z of the axial quad's first corner, each 0 when its source is missing. The base
// class method has the same name, hence the qualified call.
void PanoramaAxialView::ComputeSectionFrames()
{
    BindToApp();
    solvaneApp* app = GetApp();
    const PanoramaManager* manager = Manager();
    const float tilt = manager ? manager->m_fSectionTilt : 0.0f;
    const float height = app ? app->m_mprPlaneQuads[1][0].z : 0.0f;
    PanoramaCurveEditor::ComputeSectionFrames(tilt, height);
}

// The app's own quad is changed in place, so other readers of m_mprPlaneQuads[1] see the new
// height as well. The last argument is half the volume's z extent, for example 4 for an extent of
// 8.
void PanoramaAxialView::StepAxialPlane(int direction)
{
    if (solvaneApp* app = GetApp())
        PanoramaCurveEditor::StepAxialPlane(app->m_mprPlaneQuads[1], direction, app->m_volumeInfo.extent[2] / 2);
}

void PanoramaAxialView::SetAxialPlaneHeight(const gfx::Vec3& point)
{
    if (solvaneApp* app = GetApp())
        PanoramaCurveEditor::SetAxialPlaneHeight(app->m_mprPlaneQuads[1], point, app->m_volumeInfo.extent[2] / 2);
}

void PanoramaAxialView::StartNewCurve()
{
    BindToApp();
    BeginNewCurve();
}

// When the editor has no new curve to give up, this returns false and touches nothing else.
// Otherwise the frames, the reference view, the tabs, the tool buttons and both managers are
// brought in line with the curve that is back in place.
bool PanoramaAxialView::GiveUpNewCurve()
{
    BindToApp();
    if (!PanoramaCurveEditor::GiveUpNewCurve())
        return false;
    ComputeSectionFrames();
    WriteCurveToReference(*this, true);
    if (g_pViewer)
        g_pViewer->UpdateTabsEnabled();
    // Drawing a curve had turned the tool buttons off.
    if (MainToolManager* tool = ToolPanel())
        tool->ToggleToolButtonsEnabled();
    // Reads the reference view's curve, so it has to come after the write to that view and before
    // the managers update their views.
    PlaceSectionLineOnPanoramas();
    if (PanoramaManager* m = Manager())
        m->UpdateViews(0, 0, 0);
    if (CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
        c->UpdateViews(0, 0, 0);
    RenderScene();
    return true;
}

// Annotations are cleared only when the panorama panel's own axial view finishes the curve; a
// working copy in another panel leaves them alone.
void PanoramaAxialView::KeepNewCurve()
{
    PanoramaCurveEditor::KeepNewCurve();
    PanoramaManager* m = Manager();
    if (m && m->GetPanoramaWidget() && m->GetPanoramaWidget()->GetAxialView() == this)
        m->ClearAnnotations();
}

// A step back or forward reshapes the curve as the drag did: what the
// panorama draws from copies projected onto the curve follows it.
void PanoramaAxialView::Undo()
{
    BindToApp();
    // While a curve is being drawn, undo takes back its last point and leaves the history alone. A
    // redraw is needed only if there was a point to take back.
    if (m_bCreatingCurve) {
        if (TakeBackCurvePoint())
            RenderScene();
        return;
    }
    // UndoCurve gives no result here, so the cursor tells whether a step was taken. If it stands
    // where it was, the curve is unchanged and the costly projection of nerves and fixtures is
    // left out.
    const int cursor = m_nCurveHistoryCursor;
    UndoCurve();
    if (m_nCurveHistoryCursor != cursor)
        ProjectPlanOntoCurve();
}

void PanoramaAxialView::Redo()
{
    BindToApp();
    if (m_bCreatingCurve) {
        if (PutBackCurvePoint())
            RenderScene();
        return;
    }
    // As in Undo, an unmoved cursor means there was nothing to redo and the projected copies still
    // fit the curve.
    const int cursor = m_nCurveHistoryCursor;
    RedoCurve();
    if (m_nCurveHistoryCursor != cursor)
        ProjectPlanOntoCurve();
}

// The eye stands 10 units from the target, inside the depth range of 1 to 100 that FitMatrices
// uses. The zoom becomes the volume's x extent, so the home view spans the slice's width; without
// a study the old zoom is kept.
void PanoramaAxialView::ResetCamera()
{
    m_vEye = Vec3(0, -10, 0);
    m_vTarget = Vec3(0, 0, 0);
    m_vUp = Vec3(0, 0, -1);
    if (const solvaneApp* app = GetApp())
        if (app->m_bStudyLoaded)
            m_fZoom = app->m_volumeInfo.extent[0];
    KeepCurveInfoOffArch(false);
}

// NerveProjectionDue decides whether the work is done at all. Callers that know the curve has
// changed set m_bCurveChanged around this call and the one for the control points.
void PanoramaAxialView::ProjectNerveSamplesToPanorama()
{
    if (GetApp() && NerveProjectionDue())
        NerveEngine::ProjectSamples(m_curve, GetApp()->m_vecNerves);
}

void PanoramaAxialView::ProjectNervePointsToPanorama()
{
    if (GetApp() && NerveProjectionDue()) {
        NerveEngine::ProjectControlPoints(m_curve, GetApp()->m_vecNerves);
        update();
    }
}

void PanoramaAxialView::BuildNervePanoramaTube(int canal)
{
    solvaneApp* app = GetApp();
    if (app && canal >= 0 && canal < int(app->m_vecNerves.size()))
        NerveEngine::BuildPanoramaTube(app->m_vecNerves[size_t(canal)]);
}

void PanoramaAxialView::ClearAnnotations()
{
    if (!m_vecMeasurements.empty())
        m_measure.ClearAnnotations();
}

// ---------------------------------------------------------------- device and camera

void PanoramaAxialView::InitDevice()
{
    m_rcClient = QRect(0, 0, width(), height());
    // The native window only with a device to draw into it.
    if (SharedDevice())
        winId();
    // The size at construction need not be the final one: RenderScene fits the swap chain to the
    // widget again before it draws.
    m_frame.InitDevice(m_rcClient);
}

// Keeps the matrices in members as well as in the effect, because Project, the clip planes and the
// mini axis work from the members. The study test has to come first, since FitMatrices uses the
// app without testing it.
void PanoramaAxialView::SetEffectMatrices()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    FitMatrices(m_rcClient.size(), m_matWorld, m_matView, m_matProj);
    if (gfx::Effect* fx = MainEffect()) {
        fx->setFloatArray("vecEye", &m_vEye.x, 3);
        fx->setFloat("fPow", m_fPow);
        fx->setFloat("fAmb", m_fAmb);
        fx->setMatrix("matWorld", m_matWorld);
        fx->setMatrix("matView", m_matView);
        fx->setMatrix("matProj", m_matProj);
    }
}

namespace {

// A digest of where the curve lies: it changes with any of its points.
double CurveKey(const PanoramaCurveState& c)
{
    // The two counts give the starting value: 60 samples and 5 control points start at 60,000,005,
    // and the weighted positions are added to that.
    double key = double(c.m_vecSamples.size()) * 1e6 + double(c.m_vecControlPoints.size());
    for (const std::vector<CurveSample>* line : {&c.m_vecSamples, &c.m_vecControlPoints})
        for (size_t k = 0; k < line->size(); ++k) {
            const Vec3& p = (*line)[k].m_vWorld;
            // The factor k + 1 makes the order count: position sums of 2 then 3 add 1*2 + 2*3 = 8,
            // while 3 then 2 add 1*3 + 2*2 = 7. The uneven axis weights do the same for x, y and
            // z.
            key += (double(k) + 1.0) * (p.x * 1.31 + p.y * 2.17 + p.z * 3.07);
        }
    return key;
}

} // namespace

// Compares a key of the arch and its fit with the key of the last placement, and moves the panel's
// box only when they differ. Just the axial view that belongs to the panel may do this, so a
// working copy elsewhere does not move the box.
void PanoramaAxialView::KeepCurveInfoOffArch(bool always)
{
    PanoramaManager* m = Manager();
    PanoramaWidget* panel = m ? m->GetPanoramaWidget() : nullptr;
    if (!panel || panel->GetAxialView() != this)
        return;
    // Where the arch falls: the curve and the fit (set by a camera reset,
    // never by a drag or the wheel).
    const solvaneApp* app = GetApp();
    double key = CurveKey(m_curve) + 5.3 * m_fZoom + 7.1 * m_vTarget.x + 7.7 * m_vTarget.y + 8.3 * m_vEye.z;
    if (app)
        key += 11.3 * app->m_volumeInfo.extent[0] + 13.7 * app->m_volumeInfo.extent[1];
    // Without always, the box stays put during a left drag and while a curve is being drawn, so it
    // does not jump under the pointer. A resize has to pass true, because the key holds nothing of
    // the window size.
    if (!always && (m_bLeftButton || m_bCreatingCurve || (key == m_curveInfoKey && panel->CurveInfoPlacedForArch())))
        return;
    // Kept only once the box stood for this arch (not before a study, say).
    if (panel->PlaceCurveInfoBox())
        m_curveInfoKey = key;
}

// Fills the caller's matrices and leaves the members alone, so ArchOnScreen can measure a size
// that is not on screen yet. The app must exist; both callers test it. An empty size counts as 1
// pixel, which keeps the ratio w / h defined.
void PanoramaAxialView::FitMatrices(QSize size, Matrix& world, Matrix& view, Matrix& proj) const
{
    const solvaneApp* app = GetApp();
    const float w = size.width() > 0 ? float(size.width()) : 1.0f;
    const float h = size.height() > 0 ? float(size.height()) : 1.0f;
    // The home zoom shows the slice's width (x); a deeper slice or a narrow
    // view shows more, so that the whole slice stays in sight.
    const float X = app->m_volumeInfo.extent[0], Y = app->m_volumeInfo.extent[1];
    const float shown = FittedOrthoHeight(m_fZoom, w / h, OrthoFit{X, X, Y});
    // The width follows from the height so that pixels stay square: for 800 by 400 pixels and a
    // shown height of 10 the width is 20, which is 0.025 units a pixel both ways.
    proj = gfx::MatrixOrthoLH(shown * w / h, shown, 1.0f, 100.0f);
    BuildLookAtMatrix(&view, &m_vEye, &m_vTarget, &m_vUp);
    world = gfx::MatrixIdentity();
    if (app->m_pCamera[0])
        app->m_pCamera[0]->GetRotationMatrix(&world, true);
}

// Gives the arch in pixels for a widget of the given size. Both lists are emptied first, so a
// false result, for want of a study, a curve or a size, leaves nothing old in them.
bool PanoramaAxialView::ArchOnScreen(QSize size, std::vector<QPointF>& front, std::vector<QPointF>& rest) const
{
    front.clear();
    rest.clear();
    const solvaneApp* app = GetApp();
    const std::vector<CurveSample>& curve = m_curve.m_vecSamples;
    if (!app || !app->m_bStudyLoaded || curve.empty() || size.isEmpty())
        return false;
    Matrix world, view, proj;
    FitMatrices(size, world, view, proj);
    const auto onScreen = [&](const Vec3& p) {
        Vec3 s;
        ProjectToScreen(&s, &p, float(size.width()), float(size.height()), &view, &proj, &world);
        return QPointF(s.x, s.y);
    };
    // The middle third of the samples goes to front and the two ends to rest. With 90 samples,
    // indices 30 to 59 are front, and 0 to 29 and 60 to 89 are rest.
    for (size_t k = 0; k < curve.size(); ++k)
        (k >= curve.size() / 3 && k < curve.size() * 2 / 3 ? front : rest).push_back(onScreen(curve[k].m_vWorld));
    for (const std::vector<CurveSample>* line : {&m_curve.m_vecControlPoints, &m_curve.m_vecLevelPoints,
                                                &m_curve.m_vecOffsetCurve1, &m_curve.m_vecOffsetCurve2})
        for (const CurveSample& s : *line)
            rest.push_back(onScreen(s.m_vWorld));
    return true;
}

// Uses the matrices and client size stored by the last frame, so a point is placed where that
// frame showed it.
gfx::Vec2 PanoramaAxialView::Project(const Vec3& world) const
{
    Vec3 out;
    ProjectToScreen(&out, &world, float(m_rcClient.width()), float(m_rcClient.height()), &m_matView, &m_matProj,
                    &m_matWorld);
    return gfx::Vec2(out.x, out.y);
}

// The point is projected at z 0, as only x and y are given. An extra matrix is applied to it
// before the world matrix, in the same left-to-right order as the world, view and projection
// product.
int PanoramaAxialView::WorldToScreen(const double p[2], float out[2], const Matrix* extra) const
{
    const Matrix w = extra ? *extra * m_matWorld : m_matWorld;
    const Vec3 point{float(p[0]), float(p[1]), 0.0f};
    Vec3 s;
    ProjectToScreen(&s, &point, float(m_rcClient.width()), float(m_rcClient.height()), &m_matView, &m_matProj, &w);
    out[0] = s.x;
    out[1] = s.y;
    return 0;
}

// Maps through the rectangle and corners that SetSlabClipPlanes stored, so the result refers to
// the slice as last drawn, tilt included.
Vec3 PanoramaAxialView::ScreenToWorld(float x, float y) const
{
    return ScreenToVolume(m_sliceRect, x, y, m_sliceCorners);
}

QPointF PanoramaAxialView::WorldToScreen(const Vec3& world) const
{
    const gfx::Vec2 s = Project(world);
    return QPointF(s.x, s.y);
}

// The stored sides may come in either order, hence min and max. Rounding goes outward to take in
// pixels that are partly covered: sides at 10.4 and 99.2 give 10 and 100, a width of 90.
QRect PanoramaAxialView::SliceScreenRect() const
{
    const float* r = m_sliceRect;
    const int left = int(std::floor(std::min(r[0], r[2])));
    const int top = int(std::floor(std::min(r[1], r[3])));
    const int right = int(std::ceil(std::max(r[0], r[2])));
    const int bottom = int(std::ceil(std::max(r[1], r[3])));
    return QRect(left, top, right - left, bottom - top);
}

void PanoramaAxialView::GetSliceCorners(Vec3 corners[4]) const
{
    for (int i = 0; i < 4; ++i)
        corners[i] = m_sliceCorners[i];
}

// ---------------------------------------------------------------- frame

void PanoramaAxialView::RenderScene()
{
    // When the scheduler takes the request, this call ends and the frame is drawn later through
    // the lambda. Code after a call to RenderScene can therefore not count on a finished frame.
    if (RenderScheduler::Defer(this, [this](bool) { RenderScene(); }))
        return;
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    if (!app || app->m_nWorkspace == 0 || app->m_nWorkspace == 2 || !dev)
        return;
    if (app->m_nWorkspace == 3 && g_pViewer && g_pViewer->GetPanoramaManager()) {
        // The working copy of the cross-section work space follows the reference curve.
        PanoramaAxialView* ref = g_pViewer->GetPanoramaManager()->GetPanoramaWidget()->GetAxialView();
        // While a new curve is being drawn the copy is left out, since it would overwrite the
        // points set so far with the reference's old curve.
        if (ref && ref != this && !m_bCreatingCurve) {
            m_curve = ref->m_curve;
            m_fSectionWidth = ref->m_fSectionWidth;
            m_fSectionInterval = ref->m_fSectionInterval;
            m_fSectionThickness = ref->m_fSectionThickness;
            m_nSectionIndex = ref->m_nSectionIndex;
        }
    }
    if (ViewFrame::RecoverIfLost())
        return;
    m_rcClient = QRect(0, 0, width(), height());
    if (!m_frame.ResizeSwapChain(m_rcClient))
        return;
    BindToApp();
    // A curve changed since the last frame takes the box off it first.
    if (app->m_bStudyLoaded)
        KeepCurveInfoOffArch(false);

    m_frame.BeginScene(0xFF000000);
    DrawBackground(2);
    if (app->m_bStudyLoaded) {
        // The order matters: the clip planes and the slice rectangle are worked out from the
        // matrices, and the slab image is cut by those planes.
        SetEffectMatrices();
        SetSlabClipPlanes();
        DrawSlabImage();
        DrawFixtures();
        PanoramaManager* m = Manager();
        const bool sharpen = m && (m->m_bSharpen || m->m_bSharpenHard);
        // The picture is read back before the overlays are drawn, so only the slab and the
        // fixtures are sharpened while lines and text keep their edges.
        if (sharpen)
            m_sharpen.ReadBack(dev, m_frame.SwapChain());
        // The clip planes leave only a thin slab, which would cut the overlays, so they go off
        // before anything else is drawn.
        dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
        if (sharpen) {
            // The last argument is true only when m_bSharpenHard is set alone; with both flags
            // set, m_bSharpen decides. The matrices are set again afterwards because this step
            // draws with the same effect.
            m_sharpen.Draw(dev, MainEffect(), !m->m_bSharpen);
            SetEffectMatrices();
        } else {
            m_sharpen.Release();
        }
        // Without the depth test the overlays cover each other in the order of the calls below, so
        // moving a call changes what lies on top. The test is turned on again at the end.
        dev->setRenderState(gfx::RS_ZENABLE, 0);
        // Has to come before DrawCurve: it places the four handles that DrawCurve rings in the
        // same frame.
        DrawOffsetCurves();
        DrawCurve();
        DrawSectionLines();
        DrawVolumeSectionLine();
        DrawLineProfileLine();
        m_measure.SetTools(Tools());
        m_measure.DrawMeasurements();
        DrawBorder();
        DrawStudyInfo();
        DrawMiniAxis();
        dev->setRenderState(gfx::RS_ZENABLE, 1);
    }
    m_frame.EndScene();
}

// Cuts the volume down to the shown slice and records where that slice lies, both in the volume
// (m_sliceCorners) and in pixels (m_sliceRect). Hit testing and ScreenToWorld depend on these two.
void PanoramaAxialView::SetSlabClipPlanes()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    if (!app || !dev)
        return;
    const Matrix tilt = TiltMatrix(m_curve.m_fAngle);
    for (int i = 0; i < 4; ++i)
        m_sliceCorners[i] = gfx::Vec3TransformCoord(app->m_mprPlaneQuads[1][i], tilt);
    const Vec3* c = m_sliceCorners;
    Matrix wvp = m_matWorld * m_matView * m_matProj;
    Matrix inv;
    // If the matrix cannot be inverted the planes are left as they were; the slice rectangle below
    // is still updated.
    if (gfx::MatrixInverse(&inv, nullptr, wvp)) {
        // Planes are carried over by the inverse transpose of the matrix that moves points, which
        // takes them from volume space to clip space.
        const Matrix M = gfx::MatrixTranspose(inv);
        const gfx::Plane p0 = gfx::PlaneFromPoints(c[0], c[1], c[2]);
        // The second plane is built from the corners in reverse order, so it faces the first one
        // and the two together keep what lies between them.
        const Vec3 n = gfx::Vec3Normalize(Vec3(p0.a, p0.b, p0.c));
        // Only the 1 mm between the slice and its parallel 0.1 along n stays.
        const gfx::Plane p1 = gfx::PlaneFromPoints(c[2] + n * 0.1f, c[1] + n * 0.1f, c[0] + n * 0.1f);
        dev->setClipPlane(0, gfx::PlaneTransform(p0, M));
        dev->setClipPlane(1, gfx::PlaneTransform(p1, M));
        // The value is a bit mask: 1 for plane 0 plus 2 for plane 1 gives 3.
        dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 3);
    }
    float s[4][2];
    for (int i = 0; i < 4; ++i) {
        const double p[2] = {c[i].x, c[i].y};
        WorldToScreen(p, s[i]);
    }
    // Two opposite corners are enough: corner 0 gives entries 0 and 3, corner 2 gives entries 2
    // and 1. The x values thus stand at 0 and 2 and the y values at 1 and 3, as SliceScreenRect
    // reads them.
    m_sliceRect[0] = s[0][0];
    m_sliceRect[1] = s[2][1];
    m_sliceRect[2] = s[2][0];
    m_sliceRect[3] = s[0][1];
}

void PanoramaAxialView::DrawSlabImage()
{
    solvaneApp* app = GetApp();
    gfx::Effect* fx = MainEffect();
    if (!app || !fx || !app->m_bStudyLoaded)
        return;
    const Matrix worldView = m_matWorld * m_matView;
    const int windowing = g_pViewer ? g_pViewer->m_nWindowing : 50;
    RenderVolumeSlicesWindowed(fx, &worldView, float(app->m_nSliceCount), 1.0f, 0, windowing);
    // The slice pass was given world and view as one product, so the separate matrices are put
    // back for the meshes and lines that follow.
    fx->setMatrix("matWorld", m_matWorld);
    fx->setMatrix("matView", m_matView);
    fx->setMatrix("matProj", m_matProj);
}

void PanoramaAxialView::DrawFixtures()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!app || !dev || !fx || app->m_vecFixtures.empty())
        return;
    for (const FixtureObject& f : app->m_vecFixtures)
        f.DrawMesh(*dev, fx, &m_matWorld);
    fx->setMatrix("matWorld", m_matWorld);
}

// Works on a copy of the points, so the tilt never reaches the caller's array. The curve and its
// handles pass tilted as true; section lines pass false and are drawn just where they are stored.
// A strip of n points has n - 1 segments, and fewer than two points draw nothing.
void PanoramaAxialView::DrawStrip(const Vec3* points, int count, const float rgba[4], bool tilted)
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!dev || !fx || count < 2)
        return;
    std::vector<Vec3> pts(points, points + count);
    if (tilted && m_curve.m_fAngle != 0.0f) {
        const Matrix tilt = TiltMatrix(m_curve.m_fAngle);
        for (Vec3& p : pts)
            p = gfx::Vec3TransformCoord(p, tilt);
    }
    fx->setTechnique("Mesh");
    dev->setFVF(gfx::FVF_XYZ);
    fx->setVector("LineColor", Vec4(rgba[0], rgba[1], rgba[2], rgba[3]));
    fx->begin(nullptr, 0);
    fx->beginPass(2);
    dev->drawPrimitiveUP(gfx::PT_LINESTRIP, count - 1, pts.data(), int(sizeof(Vec3)));
    fx->endPass();
    fx->end();
}

// Draws both offset curves and joins their ends, which closes them into one outline around the
// arch; the outline is white while the curve is picked and red otherwise.
void PanoramaAxialView::DrawOffsetCurves()
{
    if (!StudyLoaded() || m_bCreatingCurve)
        return;
    const float red[4] = {1, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    const float* colour = m_bCurvePicked ? white : red;
    const std::vector<Vec3> a = Positions(m_curve.m_vecOffsetCurve1);
    const std::vector<Vec3> b = Positions(m_curve.m_vecOffsetCurve2);
    DrawStrip(a.data(), int(a.size()), colour, true);
    DrawStrip(b.data(), int(b.size()), colour, true);
    if (a.empty() || b.empty())
        return;
    const Vec3 first[2] = {a.front(), b.front()};
    const Vec3 last[2] = {a.back(), b.back()};
    DrawStrip(first, 2, colour, true);
    DrawStrip(last, 2, colour, true);
    // The handles run round the outline: start and end of curve 1, then end and start of curve 2.
    // They hold untilted positions, and the tilt is added when the rings are drawn.
    m_handles[0].m_vPos = a.front();
    m_handles[1].m_vPos = a.back();
    m_handles[2].m_vPos = b.back();
    m_handles[3].m_vPos = b.front();
}

void PanoramaAxialView::DrawCurve()
{
    const float level[4] = {0, 1, 0, 0.7f}, samples[4] = {1, 1, 0, 0.7f};
    const std::vector<Vec3> l = Positions(m_curve.m_vecLevelPoints);
    const std::vector<Vec3> s = Positions(m_curve.m_vecSamples);
    DrawStrip(l.data(), int(l.size()), level, true);
    DrawStrip(s.data(), int(s.size()), samples, true);

    const float picked[4] = {0, 0, 1, 1}, plain[4] = {1, 0.5f, 0, 1};
    auto ring = [&](const Vec3& c, bool isPicked) {
        const float r = isPicked ? 0.25f : 0.2f;
        Vec3 pts[361];
        // Steps of one degree from 0 to 360 make 361 points; the last falls on the first and
        // closes the circle.
        for (int k = 0; k <= 360; ++k) {
            const float a = float(k) * float(M_PI) / 180.0f;
            pts[k] = Vec3(c.x + r * std::sin(a), c.y + r * std::cos(a), c.z);
        }
        DrawStrip(pts, 361, isPicked ? picked : plain, true);
    };
    for (const CurveControlPoint& p : m_curve.m_vecControlPoints)
        ring(p.m_vWorld, p.m_bPicked != 0);
    // The handles are left out while a curve is being drawn, because DrawOffsetCurves does not
    // place them then.
    if (!m_curve.m_vecControlPoints.empty() && !m_bCreatingCurve)
        for (const CurveHandle& h : m_handles)
            ring(h.m_vPos, h.m_bPicked != 0);
}

void PanoramaAxialView::DrawSectionLines()
{
    const solvaneApp* app = GetApp();
    if (!app || !StudyLoaded() || m_bCreatingCurve || m_curve.m_vecSamples.empty()
        || m_curve.m_vecLevelPoints.empty())
        return;
    // Line N is the plane cross-section view N shows; outside the
    // cross-section work space its three views show slots 0, 1 and 2.
    const float white[4] = {1, 1, 1, 1}, blue[4] = {0, 0, 1, 1};
    const float* colour = m_bSectionLinePicked ? blue : white;
    if (app->m_nWorkspace != 3) {
        for (int i = 0; i < 3; ++i)
            DrawStrip(m_sectionLines[i], 2, colour, false);
        return;
    }
    // The sections the grid shows are the reference curve's.
    CrossSectionWidget* panel =
        g_pViewer && g_pViewer->GetCrossSectionManager() ? g_pViewer->GetCrossSectionManager()->GetCrossSectionWidget()
                                                         : nullptr;
    PanoramaAxialView* ref = panel ? panel->ReferenceAxialView() : nullptr;
    // The corners go into this view's lines and frames alike, so a pick or drag here works on the
    // same sections that are drawn.
    if (ref && ref != this)
        for (int slot = 0; slot < 9; ++slot)
            for (int c = 0; c < 2; ++c)
                m_sectionLines[slot][c] = m_sectionFrames[slot].corners[c] = ref->m_sectionFrames[slot].corners[c];
    // The eight-section grid leaves out slot 7, the fourth ahead; the first
    // section along the curve (slot 8) and the last one shown are marked in
    // the colours of their views' markers.
    const bool nine = !panel || panel->m_bNineSectionLayout;
    for (int slot = 0; slot < 9; ++slot)
        if (nine || slot != 7)
            DrawStrip(m_sectionLines[slot], 2, colour, false);
    const float red[4] = {1, 0, 0, 1}, first[4] = {0.8f, 0.9f, 0, 1};
    // The last shown section is slot 7 with nine sections and slot 5 with eight. The two marked
    // lines are drawn again after the plain ones, so that their colours end up on top.
    DrawStrip(m_sectionLines[nine ? 7 : 5], 2, red, false);
    DrawStrip(m_sectionLines[8], 2, first, false);
}

void PanoramaAxialView::DrawVolumeSectionLine()
{
    const solvaneApp* app = GetApp();
    // The cross-section work space has no 3D view whose section this would be.
    if (!app || !StudyLoaded() || m_bCreatingCurve || app->m_nWorkspace == 3 || !g_pViewer
        || !g_pViewer->GetPanoramaManager())
        return;
    const PanoramaVolumeView* volume = g_pViewer->GetPanoramaManager()->GetPanoramaWidget()->GetVolumeView();
    if (!volume)
        return;
    const float magenta[4] = {1, 0, 0.8f, 1};
    // The first two corners of the volume view's section are drawn as they stand, without the
    // curve's tilt.
    DrawStrip(volume->m_vSectionCorner, 2, magenta, false);
}

void PanoramaAxialView::DrawLineProfileLine()
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!Tools().m_bLineProfileMode || m_vecLineProfilePoints.empty() || !dev || !fx)
        return;
    // Until the second click the band runs from the first point to the pointer, whose pixel is
    // turned into a point on the slice.
    const Vec3 s = m_vecLineProfilePoints.front().m_vWorld;
    const Vec3 e = ScreenToWorld(float(m_ptLastMouse.x()), float(m_ptLastMouse.y()));
    LineProfileBandStyle style;
    style.linePass = 2;
    DrawLineProfileBand(*dev, *fx, s, e, QuadNormal(m_sliceCorners), style);
}

void PanoramaAxialView::DrawBorder()
{
    m_frame.DrawBorder(QRect(0, 0, m_rcClient.width(), m_rcClient.height()),
                       viewframe::BorderColour(m_bCaptureTarget, m_bHovered));
}

// DrawStudyInfo and FixedTextBoxes both start from this list, so an empty result removes the text
// and also frees the area kept for it.
QStringList PanoramaAxialView::StudyLines() const
{
    const solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return {};
    // Each work space's 2D-info button, checked, hides the study text.
    if (g_pViewer && (app->m_nWorkspace == 1 || app->m_nWorkspace == 2)) {
        const PanoramaManager* m = g_pViewer->GetPanoramaManager();
        if (m && m->GetPanoramaWidget()->m_bPatientInfoShown)
            return {};
    } else if (g_pViewer && app->m_nWorkspace == 3) {
        const CrossSectionManager* m = g_pViewer->GetCrossSectionManager();
        const CrossSectionWidget* panel = m ? m->GetCrossSectionWidget() : nullptr;
        if (panel && panel->m_pPatientInfoButton && panel->m_pPatientInfoButton->isChecked())
            return {};
    }
    return viewframe::StudyBlockLines(app->m_studyInfo, viewframe::StudyBlock::Slice);
}

void PanoramaAxialView::DrawStudyInfo()
{
    const QStringList lines = StudyLines();
    if (!lines.isEmpty())
        viewframe::DrawStudyBlock(lines, {m_rcClient.width(), 0, 70, 55}, kStudyText);
}

// The study block is measured with the same layout values that DrawStudyInfo draws with; change
// them in both places or the reserved box no longer fits the text.
std::vector<QRect> PanoramaAxialView::FixedTextBoxes() const
{
    std::vector<QRect> boxes{MiniAxisArea()};
    if (const QRect block = viewframe::StudyBlockBox(StudyLines(), {m_rcClient.width(), 0, 70, 55}); !block.isEmpty())
        boxes.push_back(block);
    return boxes;
}

// Computes the frame from the same inputs as DrawMiniAxis, so the area matches the drawn glyph.
// The leading :: is needed because this method hides the free function of the same name.
QRect PanoramaAxialView::MiniAxisArea() const
{
    return ::MiniAxisArea(
        ComputeMiniAxisFrame(m_matWorld, m_matView, float(m_rcClient.width()), float(m_rcClient.height())));
}

void PanoramaAxialView::DrawMiniAxis()
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!dev || !fx)
        return;
    const MiniAxisFrame f =
        ComputeMiniAxisFrame(m_matWorld, m_matView, float(m_rcClient.width()), float(m_rcClient.height()));
    DrawMiniAxisGlyph(*dev, *fx, f, [this](const MiniAxisLetter& letter) {
        QRect r = letter.rect;
        DrawTextLabel(letter.text, r, gfx::DT_CENTER | gfx::DT_VCENTER, kStudyText, false);
    });
}

void PanoramaAxialView::CaptureView()
{
    m_frame.Capture(ToolPanel());
}

// ---------------------------------------------------------------- measurement host

bool PanoramaAxialView::ComputeRoiStatistics(const Vec3 corners[4], float stats[4])
{
    return MeasureHostSteps::FlatRoiStatistics(Manager() && StudyLoaded(), corners, stats);
}

void PanoramaAxialView::OnMeasureToolFinished(bool resetPanel)
{
    // The record just placed counts for the usage log; polygons, lines and
    // four-point angles are not counted.
    m_nRecordsBefore = std::min(m_nRecordsBefore, m_vecMeasurements.size());
    // One finished tool counts at most one record, the last: with 3 before and 4 now, the fourth
    // is counted. If records were deleted, 5 before and 3 now, the lowered mark of 3 keeps an old
    // record from being counted again.
    if (m_vecMeasurements.size() > m_nRecordsBefore) {
        switch (m_vecMeasurements.back().m_nKind) {
        case 0: ++m_nUseCount[UseArrow]; break;
        case 1: ++m_nUseCount[UseRect]; break;
        case 2: ++m_nUseCount[UseCircle]; break;
        case 5: ++m_nUseCount[UseAngle]; break;
        case 7: ++m_nUseCount[UseText]; break;
        case 8: ++m_nUseCount[UseDistance]; break;
        default: break;
        }
    }
    m_nRecordsBefore = m_vecMeasurements.size();
    // Without a work space the view's own tool state lets go.
    MeasureHostSteps::ToolFinished(&Tools(), resetPanel ? ToolPanel() : nullptr, [this] {
        if (PanoramaManager* m = Manager())
            m->ResetCursors();
    });
}

void PanoramaAxialView::OnTextEntryEnded()
{
    if (g_pViewer)
        g_pViewer->UpdateShortcutState(0);
}

void PanoramaAxialView::OnLineProfileClosed()
{
    MeasureHostSteps::LineProfileClosed(&Tools(), ToolPanel(), [this] {
        if (PanoramaManager* m = Manager())
            m->ResetCursors();
    });
    // With the flag cleared, later moves are not taken for a drag that began before the profile
    // was closed.
    m_bLeftButton = 0;
}

// ---------------------------------------------------------------- input chains

void PanoramaAxialView::UpdateHover(QPoint p)
{
    if (PanoramaManager* m = Manager())
        m->ClearHoverFlags();
    // The manager's flags are cleared first and this view's own is set after that; the other order
    // would wipe it. The test covers pixels 0 to width - 1 and 0 to height - 1, and a hovered view
    // takes the focus so that keys reach it.
    m_bHovered = QRect(0, 0, m_rcClient.width(), m_rcClient.height()).contains(p) ? 1 : 0;
    if (m_bHovered && !hasFocus())
        setFocus();
}

void PanoramaAxialView::PointerAt(QPoint p)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    // Gives the scheduler the chance to draw this view first, since the picks that follow depend
    // on the matrices and slice rectangle that a frame leaves behind.
    RenderScheduler::Instance().DrawBeforePress(this);
    app->m_nActiveView = 1;
    if (Tools().m_bCaptureMode)
        m_bCaptureTarget = 1;
    UpdateHover(p);
}

// Tries the targets in order of priority. The section line goes first, and when it is hit the
// control points and handles are not tried. An annotation or line profile tool switches off these
// curve and section picks, so the click belongs to the tool.
void PanoramaAxialView::DispatchToolPress(QPoint p)
{
    BindToApp();
    m_measure.SetTools(Tools());
    const WorkspaceTools& t = Tools();
    const bool toolOn = t.m_bAnnotationMode || t.m_bLineProfileMode;
    const solvaneApp* app = GetApp();
    const float x = float(p.x()), y = float(p.y());
    // The number of lines to test matches what DrawSectionLines draws: nine slots in work space 3,
    // three elsewhere.
    if (!toolOn)
        PickSectionLine(x, y, app && app->m_nWorkspace == 3 ? 9 : 3, &ProjectFor, this);
    if (!m_bSectionLinePicked && !toolOn) {
        // Larger grabs while the view fills the screen.
        const float tolerance = app && app->m_nFullScreenView != 0 ? 30.0f : 15.0f;
        PickControlPoint(x, y, tolerance, &ProjectFor, this);
        PickCurveHandle(x, y, tolerance, &ProjectFor, this);
    }
    if (!toolOn)
        PickCurve(x, y, &ProjectFor, this);
    AddControlPoint(x, y);
    m_measure.PickMeasurementPoint(p, m_bSectionLinePicked != 0);
    m_measure.CreateMeasurement(p);
    // Once the profile is shown this press is finished: with m_bLeftButton at 0, mouseReleaseEvent
    // ignores the release that follows.
    if (t.m_bLineProfileMode && m_measure.ShowLineProfile(p)) {
        ++m_nUseCount[UseLineProfile];
        m_bLeftButton = 0;
    }
    m_measure.PickMeasurementLabel(p, m_bSectionLinePicked != 0);
    // Both positions start at the press, so the first move measures its distance from here and not
    // from an older pointer position.
    m_ptLastMouse = p;
    m_ptCurveAnchor = p;
}

void PanoramaAxialView::DispatchToolMove(QPoint p)
{
    m_measure.SetTools(Tools());
    UpdateHover(p);
    const float x = float(p.x()), y = float(p.y());
    DragControlPoint(x, y);
    DragCurveHandle(x, y);
    m_measure.TrackDrawingPoint(p);
    m_measure.DragPickedPoints(p);
    const int section = DragSectionLine(x, y, &ProjectFor, this);
    if (section >= 0) {
        PanoramaManager* m = Manager();
        // The index has to reach the reference view too: in work space 3 RenderScene copies the
        // reference's index over this one, and a change made only here would be lost with the next
        // frame.
        PanoramaAxialView* ref = m ? m->GetPanoramaWidget()->GetAxialView() : this;
        (ref ? ref : this)->m_nSectionIndex = section;
        if (ref != this)
            m_nSectionIndex = section;
    }
    // The anchor stays while the pointer is near the edge: the motion made
    // there moves the curve once the pointer is back.
    if (DragCurve(x, y, float(m_ptCurveAnchor.x()), float(m_ptCurveAnchor.y()), m_rcClient.width(),
                  m_rcClient.height()))
        m_ptCurveAnchor = p;
    m_measure.DragPickedLabel(p, m_ptLastMouse);
    const solvaneApp* app = GetApp();
    // Dragging changes brightness and contrast only when nothing else holds the drag: no section
    // line, curve, measurement or handle is picked, no curve is being drawn and no tool is active.
    if (m_bLeftButton && !m_bSectionLinePicked && !m_bCurvePicked && !m_measure.m_bMeasurementPicked
        && !m_bHandlePicked && !m_bCreatingCurve && app && !app->m_bToolActive && g_pViewer)
        g_pViewer->AdjustBrightnessContrastByDrag(m_ptLastMouse, p);
    // Comes last because the label drag and the brightness drag above measure from the previous
    // position.
    m_ptLastMouse = p;
}

void PanoramaAxialView::DispatchToolRelease(QPoint)
{
    ProjectNerveSamplesToPanorama();
    ProjectNervePointsToPanorama();
    const bool curveChanged = EndCurveHandleDrag();
    m_measure.EndMeasureDrag();
    // Rays and frames are recomputed after each release, while the full projection of nerve tubes
    // and fixtures below waits for a curve that has really changed.
    ComputeColumnRays();
    ComputeSectionFrames();
    if (curveChanged)
        ProjectPlanOntoCurve();
}

void PanoramaAxialView::ProjectPlanOntoCurve()
{
    // Nerves and fixtures follow a moved curve into the panorama.
    solvaneApp* app = GetApp();
    if (!app)
        return;
    // The flag is raised so that both nerve projections run, then given back its old value, so a
    // change the caller still had pending is not lost. The tubes and fixtures come after that.
    const int due = m_bCurveChanged;
    m_bCurveChanged = 1;
    ProjectNerveSamplesToPanorama();
    ProjectNervePointsToPanorama();
    m_bCurveChanged = due;
    for (size_t i = 0; i < app->m_vecNerves.size(); ++i)
        BuildNervePanoramaTube(int(i));
    ProjectPlacedImplants();
}

void PanoramaAxialView::ProjectPlacedImplants()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    for (size_t i = 0; i < app->m_vecFixtures.size(); ++i)
        ImplantProjection::ProjectImplant(m_curve, *app, int(i));
}

// Also ends a drag that left the view. The pick flags are cleared last, so the release steps and
// the update still see what was being dragged.
void PanoramaAxialView::RunReleaseChain(QPoint p)
{
    m_bLeftButton = 0;
    DispatchToolRelease(p);
    WriteCurveToReference(*this, true);
    ReportUpdate(8);
    m_bSectionLinePicked = 0;
    m_bCurvePicked = 0;
    m_bHandlePicked = 0;
}

// ---------------------------------------------------------------- Qt events

void PanoramaAxialView::paintEvent(QPaintEvent*)
{
    RenderScene();
}

void PanoramaAxialView::resizeEvent(QResizeEvent*)
{
    if (!StudyLoaded())
        return;
    // The box's place for the new size, before the frame at that size.
    KeepCurveInfoOffArch(true);
    // The old chain no longer fits the widget; RenderScene sizes it again before drawing.
    m_frame.ReleaseSwapChain();
    RenderScene();
}

void PanoramaAxialView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    m_bHovered = 1; // a press is over the view even without a move before it
    PointerAt(p);
    if (event->button() == Qt::LeftButton) {
        // In capture mode the click only takes the picture: the mode and the tool state are let go
        // first, and the press does not reach the curve or the measurements.
        if (m_bCaptureTarget) {
            if (PanoramaManager* m = Manager())
                m->m_bCaptureMode = false;
            m_bCaptureTarget = 0;
            if (MainToolManager* tool = ToolPanel())
                tool->ResetToolState();
            CaptureView();
        } else {
            m_bLeftButton = 1;
            DispatchToolPress(p);
            WriteCurveToReference(*this, false);
            if (g_pViewer)
                g_pViewer->UpdateShortcutState(0);
        }
    } else if (event->button() == Qt::RightButton) {
        m_ptLastMouse = p;
    }
    RenderScene();
}

// A release without a left press on record is ignored, for instance after a line profile or a drag
// that has already ended.
void PanoramaAxialView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bLeftButton)
        return;
    RunReleaseChain(event->pos());
}

void PanoramaAxialView::mouseMoveEvent(QMouseEvent* event)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    // A drag that left the view ends there, once: its picks are let go and
    // the frames follow what it changed.
    if (!m_bHovered && m_bLeftButton)
        RunReleaseChain(m_ptLastMouse);
    app->m_nActiveView = 1;
    if (Tools().m_bCaptureMode)
        m_bCaptureTarget = 1;
    DispatchToolMove(event->pos());
    WriteCurveToReference(*this, false);
    ReportUpdate(1);
}

// Turns the reference view's section index into an x position on the panorama image and gives both
// panoramas a vertical line there. The line spans the full height: a height of 8 runs from z 4 to
// -4. An empty curve puts it at 0 without asking for a column.
void PanoramaAxialView::PlaceSectionLineOnPanoramas()
{
    PanoramaManager* m = Manager();
    PanoramaWidget* panel = m ? m->GetPanoramaWidget() : nullptr;
    const PanoramaAxialView* ref = panel && panel->GetAxialView() ? panel->GetAxialView() : this;
    const PanoramaCurveState& c = ref->m_curve;
    const int n = int(c.m_vecSamples.size());
    const float L = c.m_fLength, H = c.m_fHeight;
    const float x = n > 0 ? CurveColumns::ImageX(n, L, float(ref->m_nSectionIndex)) : 0.0f;
    CrossSectionManager* cm = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr;
    CrossSectionWidget* sectionPanel = cm ? cm->GetCrossSectionWidget() : nullptr;
    for (PanoramaView* v : {panel ? panel->GetPanoramaView() : nullptr,
                            sectionPanel ? sectionPanel->GetPanoramaView() : nullptr})
        if (v) {
            v->m_vecCSLine[0] = gfx::Vec3(x, 0, H / 2);
            v->m_vecCSLine[1] = gfx::Vec3(x, 0, -H / 2);
            v->m_fCSLineColumn = x;
        }
}

void PanoramaAxialView::mouseDoubleClickEvent(QMouseEvent*)
{
    solvaneApp* app = GetApp();
    m_measure.SetTools(Tools());
    if (m_bCreatingCurve) {
        // A single point makes no curve, so the double click is ignored and drawing goes on.
        if (m_curve.m_vecControlPoints.size() == 1)
            return;
        // Has to be cleared before the curve is written to the reference, because
        // WriteCurveToReference refuses while a curve is still being drawn.
        m_bCreatingCurve = 0;
        KeepNewCurve();
        if (g_pViewer)
            g_pViewer->UpdateTabsEnabled();
        // Raised only for the two nerve projections, which have to run for the finished curve, and
        // lowered right after them.
        m_bCurveChanged = 1;
        ComputeSectionFrames();
        ProjectNerveSamplesToPanorama();
        ProjectNervePointsToPanorama();
        m_bCurveChanged = 0;
        if (MainToolManager* tool = ToolPanel())
            tool->ToggleToolButtonsEnabled();
        PlaceSectionLineOnPanoramas();
        PanoramaManager* m = Manager();
        if (m)
            m->m_fSectionTilt = 0.0f;
        ProjectPlacedImplants();
        WriteCurveToReference(*this, true);
        // The sections every view reads follow the finished curve.
        PanoramaWidget* panel = m ? m->GetPanoramaWidget() : nullptr;
        if (CrossSectionView* cs0 = panel ? panel->GetCrossSection0View() : nullptr)
            cs0->StepCrossSection(0);
        if (m)
            m->UpdateViews(0, 0, 0);
        if (CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
            c->UpdateViews(0, 0, 0);
    } else if (app && !app->m_bToolActive && g_pViewer) {
        g_pViewer->FullScreenShortCut();
    }
    FinishMeasurement();
    // Work space 3 gets the same event as after a drag's release, the others get 9.
    ReportUpdate(app && app->m_nWorkspace == 3 ? 8 : 9);
}

void PanoramaAxialView::wheelEvent(QWheelEvent* event)
{
    const int d = event->angleDelta().y();
    // A purely sideways scroll has no vertical part and is ignored.
    if (d == 0)
        return;
    solvaneApp* app = GetApp();
    const bool sectionSpace = app && app->m_nWorkspace == 3;
    CrossSectionWidget* sectionPanel = nullptr;
    if (sectionSpace)
        if (CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
            sectionPanel = c->GetCrossSectionWidget();
    PanoramaManager* manager = Manager();
    PanoramaWidget* panoPanel = manager ? manager->GetPanoramaWidget() : nullptr;
    // Takes the panorama and super pano of the panel in use: those of the cross-section panel in
    // work space 3, otherwise those of the panorama panel. Either may be null.
    PanoramaView* panorama = sectionSpace ? (sectionPanel ? sectionPanel->GetPanoramaView() : nullptr)
                                          : (panoPanel ? panoPanel->GetPanoramaView() : nullptr);
    PanoramaSuperPano* superPano = sectionSpace ? (sectionPanel ? sectionPanel->GetSuperPano() : nullptr)
                                                : (panoPanel ? panoPanel->GetSuperPano() : nullptr);
    // With Control the wheel steps the panorama's layer, else the axial slice.
    if (m_bCtrl) {
        if (panorama)
            panorama->StepAxialLevel(float(d));
    } else {
        // The slice moves before the super pano updates its axial line, so that line can follow
        // the new height.
        StepAxialPlane(d);
        if (superPano)
            superPano->UpdateAxialLine();
    }
    if (app && app->m_nWorkspace == 3) {
        ReportUpdate(2);
    } else if (PanoramaManager* m = Manager()) {
        m->UpdateViews(kViewCode, 2, 0);
        m->UpdateViews(5, 2, 0);
    }
    RenderScene();
}

void PanoramaAxialView::keyPressEvent(QKeyEvent* event)
{
    m_measure.SetTools(Tools());
    switch (event->key()) {
    case Qt::Key_Delete: DeleteSelectedMeasurement(); break;
    case Qt::Key_Shift: m_bShift = 1; break;
    case Qt::Key_Control: m_bCtrl = 1; break;
    case Qt::Key_Escape:
        if (MainToolManager* tool = ToolPanel())
            tool->ResetToolStateOnEscape();
        ResetCamera();
        break;
    default: break;
    }
    // Runs after any key, whichever case was taken above, so the projections, frames and rays are
    // current before the manager and the redraw use them.
    ProjectNerveSamplesToPanorama();
    ProjectNervePointsToPanorama();
    ComputeSectionFrames();
    ComputeColumnRays();
    if (PanoramaManager* m = Manager())
        m->UpdateViews(kViewCode, 0, 0);
    // The text annotation receives the keys handled above as well, and gets them before the redraw
    // so that typed text shows in the same frame.
    m_measure.OnAnnotationTextKey(event);
    RenderScene();
}

void PanoramaAxialView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
        m_bShift = 0;
    m_bCtrl = 0;
}

// Keeps the view from staying marked as the capture target after the pointer has gone; the next
// move or press over it marks it again while the mode is on.
void PanoramaAxialView::leaveEvent(QEvent*)
{
    if (Tools().m_bCaptureMode)
        m_bCaptureTarget = 0;
}
