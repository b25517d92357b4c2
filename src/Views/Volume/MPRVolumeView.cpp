/*
 * Draws the lit 3D volume with its slice planes, fixtures and nerve canals, and turns mouse input
 * into camera moves, surface picks and implant placement. A press records a button flag and the
 * anchor points; each move then turns, pans or zooms from them, refreshes the surface pick and
 * asks the MPR manager to redraw the views. Render draws the solid content first and the volume
 * last, all with the projection set at the start of the frame. The pick links the two halves: the
 * fixture preview is drawn at it and a double click places the waiting implant there. Application,
 * viewer, manager and panel are looked up on each use and may be null.
 */
#include "Views/Volume/MPRVolumeView.h"

#include "Views/MPR/MprPlaneOps.h"

#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>

#include "DB/Framework/ImplantObject.h"
#include "MainTool/MainToolManager.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Volume/MprVolumeInteraction.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Render/SliceQuads.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Common/ViewFrame.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VolumeSlicing.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"

using gfx::Vec3;
using gfx::Vec4;

namespace {

// Asked for on each use and not stored, so a view that outlives or precedes the viewer gets null
// instead of a stale pointer.
MPRManager* Manager()
{
    return g_pViewer ? g_pViewer->GetMPRManager() : nullptr;
}

MPRWidget* Panel()
{
    MPRManager* m = Manager();
    return m ? m->GetMPRWidget() : nullptr;
}

// A null button counts as unchecked, so callers can pass a panel's button without testing it
// first.
bool Checked(const QPushButton* b)
{
    return b && b->isChecked();
}

} // namespace

// Camera #2; the study load sets the zoom.
MPRVolumeView::MPRVolumeView(QWidget* parent)
    : LitVolumeView(1, 0.0f, parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MPRVolumeView"));
    resize(400, 300);
    setWindowTitle(tr("MPRVolumeView"));
    // Together with the null paint engine this keeps Qt from painting the widget; its pixels come
    // from the swap chain alone. The next attribute stops Qt erasing the background before each
    // frame.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::WheelFocus);
    // Without tracking Qt sends moves only while a button is held, and the hover state and the
    // fixture preview need them with no button down.
    setMouseTracking(true);
    // The first study finds the camera at its home position (a study close resets it again).
    if (ViewCamera* camera = Camera())
        camera->Reset(nullptr, 15);
    // Called from this constructor and not from the base's, because a virtual call made during
    // base construction would not reach this class's overrides.
    InitDevice();
}

MPRVolumeView::~MPRVolumeView() = default;

gfx::Font* MPRVolumeView::GlyphFont()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pResources.font(ResourceTable::LargeFont) : nullptr;
}

// Must run before the passes of a frame: the outlines and the volume read m_matProj directly, and
// so does panning between frames.
void MPRVolumeView::SetEffectMatrices()
{
    if (gfx::Effect* fx = SetLightAndProjection())
        fx->setMatrix("matProj", m_matProj);
}

void MPRVolumeView::Render(bool move)
{
    // When Defer returns true this call draws nothing. The function handed over enters Render
    // again later, with the fast flag it is given in place of move.
    if (RenderScheduler::Defer(this, [this](bool fast) { Render(fast); }, move))
        return;
    solvaneApp* app = GetApp();
    // The frame is drawn only while work space 0 is the current one.
    if (!app || app->m_nWorkspace != 0 || !app->m_pDevice)
        return;
    gfx::Device& dev = *app->m_pDevice;
    // Left before BeginScene, so a scene is never begun without a target to present.
    if (!MakeSwapChain(*app))
        return;
    BeginScene(dev, 0xFF000000);
    SetEffectMatrices();
    DrawBackground(0);
    // Outlines, planes, fixtures and nerves come before DrawVolume, since the volume is blended
    // over what is already in the target. Moving one of them after it would lay that pass over the
    // volume instead of inside it.
    DrawPlaneOutlines();
    DrawSlicePlanes();
    DrawFixtures();
    DrawNerveCanals();
    DrawVolume(move);
    // Clip planes are switched off here so that the glyph and the border are drawn whole, whatever
    // the passes before left enabled.
    dev.setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
    DrawMiniAxis();
    DrawFrame();
    PresentScene(dev);
}

void MPRVolumeView::DrawVolume(bool move)
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    // The zoom starts at 0 and is the height of the orthographic projection, so until a study sets
    // it there is no usable projection to draw with.
    if (!app || !app->m_bStudyLoaded || !camera || m_fZoom <= 0.0f)
        return;
    gfx::Effect* fx = app->m_pResources.effect(ResourceTable::GeneralEffect);
    gfx::Effect* volumeFx = app->m_pResources.effect(ResourceTable::VolumeEffect);
    if (!fx || !volumeFx)
        return;
    fx->setMatrix("matWorld", camera->m_matWorld);
    fx->setMatrix("matView", camera->m_matView);
    fx->setMatrix("matProj", m_matProj);
    volumeFx->setTechnique("VolumeRender");
    // A moving frame takes a third of the slices in integer division: a count of 500 gives 166,
    // and a count below 3 gives 0.
    const int slices = move ? app->m_nSliceCount / 3 : app->m_nSliceCount;
    // The opacity is passed with 0.7 taken off, so the default of 1.0 arrives as about 0.3 and a
    // value of 0.7 as about 0.
    RenderVolumeSlicesLit(volumeFx, &camera->m_matWorld, &camera->m_matView, &m_matProj, float(slices),
                          m_fVolumeOpacity - 0.7f);
}

// The border's colour follows the capture and hover flags as they stand at draw time, so a change
// to either shows only with the next frame.
void MPRVolumeView::DrawFrame()
{
    viewframe::DrawBorder(m_pLine.get(), m_rcClient, viewframe::BorderColour(m_bCaptureArmed, m_bMouseInside));
}

// Redraws this view alone and leaves m_fZoom as it is; ResetCameraAndRefresh is the variant that
// goes through the manager.
void MPRVolumeView::ResetCamera()
{
    if (ViewCamera* camera = Camera())
        camera->Reset(nullptr, 15);
    Render(false);
}

// Does not call Render itself: the redraw is left to the manager's refresh, and without a manager
// only the camera changes.
void MPRVolumeView::ResetCameraAndRefresh()
{
    if (ViewCamera* camera = Camera())
        camera->Reset(nullptr, 15);
    if (g_pViewer && g_pViewer->GetMPRManager())
        g_pViewer->GetMPRManager()->RefreshViews(0, 0, 0);
}

void MPRVolumeView::paintEvent(QPaintEvent*)
{
    Render(false);
}

// ---------------------------------------------------------------- camera steps

void MPRVolumeView::UpdateHover(QPoint p)
{
    if (MPRWidget* panel = Panel()) {
        // The casts give the list one element type; three different view pointer types could not
        // form it. The hover marks of the slice views are cleared because the pointer is now this
        // view's.
        for (MPRSliceView* v : {static_cast<MPRSliceView*>(panel->GetAxialView()),
                                static_cast<MPRSliceView*>(panel->GetSagittalView()),
                                static_cast<MPRSliceView*>(panel->GetCoronalView())})
            if (v)
                v->m_bMouseInside = 0;
    }
    // Worked out from the position and not from enter and leave events, because Qt keeps sending
    // moves to the pressed widget after the pointer has left it. mouseMoveEvent relies on this to
    // end such a drag.
    m_bMouseInside = 0;
    if (m_rcClient.contains(p)) {
        m_bMouseInside = 1;
        if (MPRWidget* panel = Panel()) {
            panel->NotifyViewChanged(2, 2);
            // A widget without a cursor of its own shows its parent's, so these controls get an
            // explicit arrow to keep a drag cursor from showing over them.
            QWidget* const tools[] = {panel->m_pClippingButton, panel->m_pClippingCloseButton,
                                      panel->m_pAddFixtureButton, panel->m_p2D3DClipButton, panel->m_pFlipButton,
                                      panel->m_pAxialCheck,      panel->m_pSagittalCheck,
                                      panel->m_pCoronalCheck,    panel->m_pAllOnOffCheck,
                                      panel->m_pClippingPanel,   panel->m_pClippingBackdrop,
                                      panel->m_pClippingCaption, panel->m_pTFButton};
            for (QWidget* w : tools)
                if (w)
                    w->setCursor(Qt::ArrowCursor);
        }
    }
    // Takes the keyboard on hover, so Escape reaches keyPressEvent without a click first.
    if (!hasFocus())
        setFocus();
}

// HandleMouseMove calls this on each move, and the flag makes it act only during a right drag.
void MPRVolumeView::Zoom(float delta)
{
    if (m_bRightDown)
        ZoomStep(delta);
}

// Works from its own anchor, which TurnByDrag moves on to p, so each call turns by the step since
// the last one and not by the whole drag.
void MPRVolumeView::RotateByDrag(QPoint p)
{
    if (m_bLeftDown)
        TurnByDrag(m_ptRotateAnchor, p);
}

bool MPRVolumeView::PickVolumePoint(float x, float y)
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    // The index is checked against both ends before it is used, so -1 or an index past the list
    // ends here. A selected fixture without a model mesh has nothing to place and needs no pick.
    if (!app || !camera || !app->m_bStudyLoaded || app->m_nSelectedFixture < 0
        || app->m_nSelectedFixture >= int(app->m_vecFixtures.size())
        || app->m_vecFixtures[size_t(app->m_nSelectedFixture)].m_vecModelMesh.empty())
        return false;
    MprSurfacePick pick;
    if (!PickShownSurface(x, y, &m_vPickOrigin, &m_vPickDir, &pick))
        return false;
    // The point is kept twice: in the volume's own space, where fixtures are positioned and which
    // camera turns do not change, and moved by the world matrix of this moment. Both are written
    // on a miss too, so readers must test m_bPickHit first.
    m_vPickPointModel = pick.point;
    m_vPickPoint = gfx::Vec3TransformCoord(pick.point, camera->m_matWorld);
    m_bPickHit = pick.hit ? 1 : 0;
    return pick.hit;
}

// ---------------------------------------------------------------- events

void MPRVolumeView::PointerAt(QPoint p)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    // 11 marks this view as the one in use; the slice views are 8, 9 and 10, as DrawPlaneOutlines
    // reads them.
    app->m_nActiveView = 11;
    if (MPRManager* m = Manager(); m && m->m_bCaptureMode)
        m_bCaptureArmed = 1;
    UpdateHover(p);
}

void MPRVolumeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    m_ptRotateAnchor = p;
    RenderScheduler::Instance().DrawBeforePress(this);
    // Run before the button is looked at, because it may set m_bCaptureArmed, which decides
    // whether this press takes a picture.
    PointerAt(p);
    MPRManager* m = Manager();
    if (event->button() == Qt::LeftButton) {
        // The capture mode is cleared in each place that holds it before the picture is taken, so
        // one click captures once. The press then goes on to start a turn like any other left
        // press.
        if (m_bCaptureArmed) {
            if (m)
                m->m_bCaptureMode = false;
            if (PanoramaManager* pano = g_pViewer ? g_pViewer->PanoramaManagerIfBuilt() : nullptr)
                pano->m_bCaptureMode = false;
            m_bCaptureArmed = 0;
            // The cross-section work space's copy of the tool goes too.
            if (MainToolManager* tools = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr)
                tools->ResetToolState();
            CaptureView();
        }
        if (m)
            m->Set3DRotationCursor();
        m_bLeftDown = 1;
        // Both points start at the press: the anchor serves turning, m_ptLast serves panning and
        // zooming. A stale one would make the first move jump by the distance from the previous
        // drag.
        m_ptRotateAnchor = m_ptLast = p;
    } else if (event->button() == Qt::RightButton) {
        if (solvaneApp* app = GetApp())
            app->m_bZoomDragging = 0;
        m_bRightDown = 1;
        m_ptRotateAnchor = m_ptLast = p;
    } else if (event->button() == Qt::MiddleButton) {
        if (m)
            m->SetPanningCursor();
        m_bMiddleDown = 1;
        m_ptRotateAnchor = m_ptLast = p;
    }
}

void MPRVolumeView::mouseMoveEvent(QMouseEvent* event)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    const QPoint p = event->pos();
    // A drag that left the view ends there.
    if (!m_bMouseInside)
        m_bLeftDown = m_bRightDown = m_bMiddleDown = 0;
    // Comes after the test above, which therefore sees the hover state of the previous event. The
    // first move outside still counts as part of the drag; the second one ends it, and coming back
    // needs a new press.
    PointerAt(p);
    MPRManager* m = Manager();
    const bool held = m_bLeftDown || m_bRightDown || m_bMiddleDown;
    // Set before HandleMouseMove, which turns and pans only while it is true.
    m_bDragging = held;
    if (m_bRightDown && m)
        m->SetZoomCursur();
    HandleMouseMove(p);
    if (m)
        m->RefreshViews(MprViewVolume, MprChangeMove, held ? 1 : 0);
}

void MPRVolumeView::HandleMouseMove(QPoint p)
{
    if (m_bDragging) {
        if (m_bLeftDown)
            RotateByDrag(p);
        ViewCamera* camera = Camera();
        // The sizes are tested because the unprojection works relative to the client area, which
        // can be empty.
        if (m_bMiddleDown && camera && m_rcClient.width() > 0 && m_rcClient.height() > 0) {
            const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
            Vec3 a, b;
            // Through the view's own projection, the one it draws with, so
            // the volume keeps under the pointer at any zoom; the world
            // matrix is rebuilt from the centre every frame.
            UnprojectScreenPoint(&a, float(m_ptLast.x()), float(m_ptLast.y()), w, h, &camera->m_matView, &m_matProj,
                                 nullptr);
            UnprojectScreenPoint(&b, float(p.x()), float(p.y()), w, h, &camera->m_matView, &m_matProj, nullptr);
            // The centre moves by the difference of the two unprojected points. With a zoom of 100
            // units over a height of 500 pixels, a vertical drag of 10 pixels shifts it by 2
            // units.
            camera->m_vCenter += b - a;
        }
    }
    // Picked on moves without a button too, since the preview of the waiting fixture follows this
    // point.
    PickVolumePoint(float(p.x()), float(p.y()));
    // Upward motion is positive, as screen y grows downward: from y 200 to 190 gives +10. m_ptLast
    // may be updated only after this, or the step would be 0.
    Zoom(float(m_ptLast.y() - p.y()));
    m_ptLast = p;
}

void MPRVolumeView::mouseReleaseEvent(QMouseEvent*)
{
    // Releasing any button ends all three drags, so with two held the first release stops both.
    m_bLeftDown = m_bRightDown = m_bMiddleDown = 0;
    m_bDragging = false;
    solvaneApp* app = GetApp();
    MPRManager* m = Manager();
    // While a tool is active the manager keeps its cursor; otherwise the one set at the press is
    // taken off.
    if (m && app && !app->m_bToolActive)
        m->unsetCursor();
    setCursor(Qt::ArrowCursor);
    if (m)
        m->RefreshViews(MprViewVolume, MprChangeRelease, 0);
}

void MPRVolumeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    const int s = app->m_nSelectedFixture;
    // With no fixture waiting, that is none selected, an index past the list or one already
    // placed, the double click toggles to the full screen shortcut instead.
    if (s < 0 || s >= int(app->m_vecFixtures.size()) || app->m_vecFixtures[size_t(s)].m_bPlaced == 1) {
        if (g_pViewer)
            g_pViewer->FullScreenShortCut();
        return;
    }
    // The surface under the double click itself, not the last move's.
    PickVolumePoint(float(event->pos().x()), float(event->pos().y()));
    if (m_bPickHit && event->button() == Qt::LeftButton)
        PlaceFixtureAtPick();
}

void MPRVolumeView::PlaceFixtureAtPick()
{
    solvaneApp* app = GetApp();
    PanoramaManager* pano = g_pViewer ? g_pViewer->PanoramaManagerIfBuilt() : nullptr;
    if (!app || !m_bPickHit)
        return;
    // Read once, so selection, projection and undo record all concern the same implant even if a
    // step changes the application's selected index.
    const int s = app->m_nSelectedFixture;
    // The fixture comes first because the remaining steps build on it; when it cannot be set up,
    // nothing after it runs and no undo record is made.
    if (!MprImplantSteps::SetUpSelectedFixture(*app, pano, m_vPickPointModel, m_vPickPoint))
        return;
    MprImplantSteps::SetUpSelectedAbutment(*app, pano);
    MprImplantSteps::SetUpSelectedCrown(*app);
    MprImplantSteps::SelectImplant(*app, s);
    if (const PanoramaCurveState* curve = PanoramaManager::WorkspaceCurve())
        ImplantProjection::ProjectImplant(*curve, *app, s);
    if (pano) {
        if (PanoramaWidget* panel = pano->GetPanoramaWidget())
            if (ImplantModelView* model = panel->GetImplantModelView())
                model->BuildDensityCylinder();
        // Taken after the fixture, abutment and crown are set up, so the record describes the
        // finished placement. Without a panorama manager there is no list to push it to, and the
        // placement has no undo step.
        std::unique_ptr<PlacementUndoRecord> record = MprImplantSteps::PlacedRecord(*pano, *app, s);
        if (record)
            pano->PushUndoRecord(record);
    }
    if (MPRManager* m = Manager())
        m->RefreshViews(0, 0, 0);
}

// The wheel does not touch m_fZoom here; it is only reported to the manager as a wheel change of
// this view.
void MPRVolumeView::wheelEvent(QWheelEvent*)
{
    if (MPRManager* m = Manager())
        m->RefreshViews(MprViewVolume, MprChangeWheel, 0);
}

void MPRVolumeView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return;
    if (MPRWidget* panel = Panel()) {
        // The slice views are reset before ResetCameraAndRefresh, so its single refresh shows all
        // of them and this view at their home state.
        if (panel->GetSagittalView())
            panel->GetSagittalView()->ResetViewport();
        if (panel->GetCoronalView())
            panel->GetCoronalView()->ResetViewport();
        if (panel->GetAxialView())
            panel->GetAxialView()->ResetViewport();
    }
    ResetCameraAndRefresh();
    if (g_pViewer && g_pViewer->GetMainToolManager())
        g_pViewer->GetMainToolManager()->LetGoOfArmedTool();
}

void MPRVolumeView::leaveEvent(QEvent*)
{
    m_bDragging = false;
    MPRManager* m = Manager();
    // Only this view's mark is dropped. The manager's mode stays on, so PointerAt arms the view
    // again when the pointer returns.
    if (m && m->m_bCaptureMode)
        m_bCaptureArmed = 0;
    if (m)
        m->RefreshViews(MprViewVolume, MprChangeLeave, 0);
}

// ---------------------------------------------------------------- passes

void MPRVolumeView::DrawPlaneOutlines()
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    gfx::Effect* fx = viewframe::MainEffect();
    if (!app || !app->m_bStudyLoaded || !camera || !fx || !app->m_pVolume[1])
        return;
    fx->setMatrix("matView", camera->m_matView);
    fx->setMatrix("matProj", m_matProj);
    MPRWidget* panel = Panel();
    const int none[3] = {0, 0, 0};
    // Points at three zeros unless a slice view is in use, so while the pointer is over this view
    // (11) no hover line is passed on. With 9 it is the sagittal view's own array.
    const int* hover = none;
    if (panel) {
        const MPRSliceView* active = nullptr;
        switch (app->m_nActiveView) {
        case 8: active = panel->GetAxialView(); break;
        case 9: active = panel->GetSagittalView(); break;
        case 10: active = panel->GetCoronalView(); break;
        default: break;
        }
        if (active)
            hover = active->m_bHoverLine;
    }
    const MprOutlineFlags f =
        MprComputeOutlineFlags(app->m_nActiveView, hover, panel ? panel->m_bAxisHidden : false);
    app->m_pVolume[1]->DrawMprPlaneOutlines(f.axial, f.coronal, f.sagittal, f.hidden, 0);
}

void MPRVolumeView::DrawSlicePlanes()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    DrawAxialPlane();
    DrawSagittalPlane();
    DrawCoronalPlane();
}

void MPRVolumeView::DrawAxialPlane()
{
    MPRWidget* panel = Panel();
    // The axis number picks the coordinate the plane is lifted along in DrawSlicePlane: 2 is z
    // here, 0 is x for the sagittal plane and 1 is y for the coronal one.
    if (panel)
        DrawCheckedPlane(panel->GetAxialView(), panel->m_pAxialCheck, 2, Vec4(0, 0, 1, 1));
}

void MPRVolumeView::DrawSagittalPlane()
{
    MPRWidget* panel = Panel();
    if (panel)
        DrawCheckedPlane(panel->GetSagittalView(), panel->m_pSagittalCheck, 0, Vec4(0, 1, 0, 1));
}

void MPRVolumeView::DrawCoronalPlane()
{
    MPRWidget* panel = Panel();
    if (panel)
        DrawCheckedPlane(panel->GetCoronalView(), panel->m_pCoronalCheck, 1, Vec4(1, 0, 0, 1));
}

// A plane shows when its own check or the panel's all-planes check is on.
void MPRVolumeView::DrawCheckedPlane(const MPRSliceView* view, const QPushButton* check, int axis,
                                     const Vec4& outline)
{
    MPRWidget* panel = Panel();
    if (!view || !(Checked(check) || Checked(panel ? panel->m_pAllOnOffCheck : nullptr)))
        return;
    DrawSlicePlane(view->m_vSliceCorners, axis, outline);
}

void MPRVolumeView::DrawSlicePlane(const Vec3 corners[4], int axis, const Vec4& outline)
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    gfx::Effect* fx = viewframe::MainEffect();
    if (!app || !camera || !fx || !app->m_pDevice)
        return;
    const float w = app->m_volumeInfo.extent[0], h = app->m_volumeInfo.extent[1],
                d = app->m_volumeInfo.extent[2];
    // The extents are divisors for the texture coordinates below, so an empty volume must end
    // here.
    if (w <= 0 || h <= 0 || d <= 0)
        return;
    fx->setMatrix("matWorld", camera->m_matWorld);
    PrepareVolumePlane(fx, 1.0f);
    fx->setVector("Range", SliceValueRange(app->m_volumeInfo.m_nMinVoxel, app->m_volumeInfo.m_nMaxVoxel,
                                           g_pViewer ? g_pViewer->m_nWindowing : 0));
    fx->setFloat("brightness", app->m_fBrightness);
    fx->setFloat("contrast", app->m_fContrast);
    fx->commitChanges();
    // Lifted just off the plane, so its outline and the slice views' lines stay
    // visible; a turned or moved plane stops at the volume's box (the lift may
    // leave a face plane just outside it).
    Vec3 lifted[4];
    for (int k = 0; k < 4; ++k) {
        // Indexes x, y and z as consecutive floats, so axis must be 0, 1 or 2.
        lifted[k] = corners[k];
        (&lifted[k].x)[axis] -= 0.001f;
    }
    // The box is wider than the volume by 0.002 on each side, more than the lift of 0.001, so a
    // plane lying on a face is not clipped away. Clipping may leave a number of corners other than
    // four, or none.
    std::vector<Vec3> line = ClipPolygonToBox(lifted, 4, Vec3(w / 2 + 0.002f, h / 2 + 0.002f, d / 2 + 0.002f));
    if (line.empty())
        return;
    std::vector<PlaneVertex> v;
    for (const Vec3& c : line) {
        // The volume is centred on the origin, so half the extent is added before dividing: with w
        // at 100, x of -50 gives 0, -25 gives 0.25 and 50 gives 1.
        const Vec3 t((c.x + w / 2) / w, (c.y + h / 2) / h, (c.z + d / 2) / d);
        v.push_back({c, t, t});
    }
    // Closes the outline for the line strip, four corners giving five points. It follows the
    // copying into v, so the fan does not get the first corner twice.
    line.push_back(line.front());
    DrawPlaneFan(*fx, v.data(), int(v.size()));
    MPRWidget* panel = Panel();
    DrawLineWorld(line.data(), int(line.size()), true, panel && panel->m_bAxisHidden ? Vec4(0, 0, 0, 0) : outline);
}

void MPRVolumeView::DrawFixtures()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    DrawFixturePreview();
    DrawPlacedFixtures();
}

void MPRVolumeView::DrawNerveCanals()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    // Shown or hidden by the nerve button of the 3D tools, as in the panorama's
    // 3D view (shown while that work space is not yet built, as it starts).
    const PanoramaManager* pano = g_pViewer ? g_pViewer->PanoramaManagerIfBuilt() : nullptr;
    // Only an existing panorama manager can hide the nerves; a null one lets them be drawn.
    if (pano && !pano->m_bShowNerves)
        return;
    DrawNerveTubes(app->m_vecNerves);
}

void MPRVolumeView::DrawPlacedFixtures()
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    if (!app || !camera)
        return;
    const gfx::Matrix& W = camera->m_matWorld;
    for (const FixtureObject& f : app->m_vecFixtures) {
        // A waiting fixture is the preview's, under the pointer.
        if (f.m_bPlaced != 1)
            continue;
        // Read from left to right: the fixture is turned about its own origin, moved to its place
        // in the volume, then carried along by the camera's world matrix. Swapping the first two
        // would swing it around the volume's centre.
        const gfx::Matrix world =
            f.m_matRotation * gfx::MatrixTranslation(f.m_vPosition.x, f.m_vPosition.y, f.m_vPosition.z) * W;
        DrawMesh(f.m_vecMesh, world, f.m_bSelected ? Vec4(1, 1, 1, 1) : Vec4(0.8f, 0.8f, 0.8f, 1), 13, true);
    }
}

void MPRVolumeView::DrawFixturePreview()
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    // -1 stands for no application as well, so the range test below covers both cases.
    const int s = app ? app->m_nSelectedFixture : -1;
    if (!app || !camera || s < 0 || s >= int(app->m_vecFixtures.size()))
        return;
    const FixtureObject& f = app->m_vecFixtures[size_t(s)];
    // Shown only where a double click here would put it: under the pointer, on bone.
    if (f.m_bPlaced == 1 || !m_bMouseInside || !m_bPickHit)
        return;
    // Uses the pick in the volume's own space and applies the current world matrix, so the preview
    // stays on the same spot of the surface when the camera turns. No fixture rotation is applied
    // here.
    const gfx::Matrix world =
        gfx::MatrixTranslation(m_vPickPointModel.x, m_vPickPointModel.y, m_vPickPointModel.z) * camera->m_matWorld;
    DrawMesh(WaitingFixtureMesh(f, f.m_bFlipped == 1), world, Vec4(0.8f, 0.8f, 0.8f, 1), 13, true);
}

void MPRVolumeView::resizeEvent(QResizeEvent*)
{
    // The old chain has the old size. Dropping it first means SwapChain() is null until Render
    // makes a new one, which may be later if the frame is deferred or the view has no area.
    m_pSwapChain.reset();
    Render(false);
}
