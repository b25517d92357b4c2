// Mouse, wheel and key handling of the MPR slice views.
#include "Views/MPR/MPRSliceView.h"
#include "Views/MPR/MprImplantSteps.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

#include <QLoggingCategory>

#include "MainTool/MainToolManager.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Render/Volume.h"
#include "Views/Volume/MPRVolumeView.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

// Turns the Qt events of a slice view into changes of camera, planes, measurements and fixtures,
// then asks the manager to refresh the views. A press sets the button and pick flags, each move
// reads them to decide what is being dragged, and the release clears them. m_ptLast carries the
// previous pointer position between events, so the drag steps work on the difference to it and it
// is updated after they have run. What differs between the three planes is read from Constants().
Q_LOGGING_CATEGORY(lcMprSlice, "solvane.mpr.slice", QtInfoMsg)

namespace {

// Null without an application, and the slot itself may still be empty, so callers test the result
// before using it.
solvane::Volume* MprRenderer()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pVolume[1] : nullptr;
}

MainToolManager* ToolPanel()
{
    return g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
}

// Not built by asking: a panorama work space not yet built has no tool
// armed and no fixture waiting (placing one builds it).
PanoramaManager* PanoManager()
{
    return g_pViewer ? g_pViewer->PanoramaManagerIfBuilt() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- paint and resize

void MPRSliceView::paintEvent(QPaintEvent*)
{
    solvaneApp* app = GetApp();
    // Paint events draw only while the workspace number is 0; otherwise they leave this view's
    // picture alone.
    if (app && app->m_nWorkspace == 0)
        RenderScene();
}

void MPRSliceView::resizeEvent(QResizeEvent*)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    // The swap chain is let go before the lost-device check. If RecoverIfLost reports true, the
    // handler ends there and neither resizes nor draws.
    m_frame.ReleaseSwapChain();
    if (ViewFrame::RecoverIfLost())
        return;
    m_frame.ResizeSwapChain(m_rcClient);
    RenderScene();
}

// ---------------------------------------------------------------- press

void MPRSliceView::mousePressEvent(QMouseEvent* event)
{
    MPRManager* m = Manager();
    if (m) {
        m->ReinitViewDevices();
        m->show();
    }
    if (!StudyLoaded())
        return;
    RenderScheduler::Instance().DrawBeforePress(this);
    const QPoint p = event->pos();
    // The press takes the pointer where it is: the capture mark, the hover
    // and the crosshair's lines under it, as a move there would.
    PointerAt(p);
    // Comes before DispatchMousePress, because PickRotationHandle gives way when the manager's
    // m_bCrosshairHit is set.
    if (m && !m_bFixtureDragging && !m_bFixturePicked && !m_bFixtureRotating)
        m->PickCrosshairLine(Constants().viewCode, p);
    const bool held = m_bLeftDown || m_bRightDown || m_bMiddleDown;
    // Read before the new button is marked as down. A second button pressed during a drag keeps
    // the flag from the first press, even if the tool has finished since; a press with no button
    // held takes it from m_bToolActive alone.
    m_bToolDrag = (held && m_bToolDrag) || GetApp()->m_bToolActive ? 1 : 0;
    // Becomes the last argument of RefreshViews: 1 for the left or right button, while the middle
    // button leaves it 0.
    int pressed = 0;
    if (event->button() == Qt::RightButton) {
        m_bRightDown = 1;
        // Makes SetZoom wait for the drag distance again, so an earlier zoom does not turn this
        // click into a drag.
        GetApp()->m_bZoomDragging = 0;
        BeginZoomDrag(p);
        pressed = 1;
    }
    if (event->button() == Qt::LeftButton) {
        pressed = 1;
        // Both managers' capture modes and the tool state are cleared before the picture is taken.
        // The press is not used up by it and still goes through the picks below.
        if (m_bCaptureArmed) {
            if (m)
                m->m_bCaptureMode = false;
            if (PanoramaManager* pano = PanoManager())
                pano->m_bCaptureMode = false;
            m_bCaptureArmed = 0;
            if (MainToolManager* tool = ToolPanel())
                tool->ResetToolState();
            CaptureView();
        }
        m_ptLast = p;
        m_bLeftDown = 1;
        DispatchMousePress(p);
        if (g_pViewer)
            g_pViewer->UpdateShortcutState(0);
    }
    if (event->button() == Qt::MiddleButton) {
        m_ptLast = p;
        m_bMiddleDown = 1;
        OnMiddleButtonPress(p);
    }
    if (m)
        m->RefreshViews(Constants().viewCode, 7, pressed);
}

// Both points start equal, but m_ptLast moves on with each mouse move while m_ptRightPress stays
// for the click-or-drag test in SetZoom.
void MPRSliceView::BeginZoomDrag(QPoint p)
{
    m_ptLast = p;
    m_ptRightPress = p;
}

void MPRSliceView::OnMiddleButtonPress(QPoint p)
{
    BeginPanDrag(float(m_rcClient.width()) * 0.5f, float(m_rcClient.height()) * 0.5f);
    m_ptLast = p;
}

// Only changes the cursor. The movement itself comes from PanByDrag, which goes by m_bMiddleDown
// and not by this result.
bool MPRSliceView::BeginPanDrag(float, float)
{
    MPRManager* m = Manager();
    if (!StudyLoaded() || !m || m->m_bAnnotationMode)
        return false;
    m->SetPanningCursor();
    return true;
}

// The order decides who wins the press. Plane lines are tested first, so that PickingFixtureData
// can clear their flags when it hits a fixture. Measurement points come before both fixture picks,
// which give way to m_bMeasurementPicked. The handle test follows the body test because it is
// skipped once m_bFixturePicked is set.
void MPRSliceView::DispatchMousePress(QPoint p)
{
    PickPlaneLines(p);
    TestRotationRing(p);
    PickMeasurementPoint(p);
    CreateMeasurement(p);
    ShowLineProfile(p);
    PickingFixtureData(p);
    PickRotationHandle(p);
    PickMeasurementLabel(p);
    m_ptLast = p;
}

void MPRSliceView::PickPlaneLines(QPoint p)
{
    MPRManager* m = Manager();
    solvane::Volume* renderer = MprRenderer();
    if (AxisHidden() || (m && m->m_bAnnotationMode) || !renderer || !renderer->GetMprPlaneSet())
        return;
    if (MPRWidget* panel = Panel(); panel && panel->m_bCropMode)
        return;
    // The hit test works in normalized device coordinates, so the pixel is converted first and the
    // lines are brought there through the camera's matrix chain.
    gfx::Vec3 ndc;
    ScreenToNdc(&ndc, float(p.x()), float(p.y()), m_camera.Width(), m_camera.Height());
    const gfx::Vec2 point(ndc.x, ndc.y);
    const gfx::Matrix chain = m_camera.ViewMatrixChain();
    const MprPlaneSet* planes = renderer->GetMprPlaneSet();
    // The view's own plane is skipped and its flag left alone. In the coronal view, plane 2, the
    // loop sets entries 0 and 2 of m_bPickingLine.
    for (int plane = 1; plane <= 3; ++plane) {
        if (plane != Constants().plane)
            m_bPickingLine[plane - 1] = planes->HitTestPlaneLine(plane, &point, &chain) ? 1 : 0;
    }
}

void MPRSliceView::TestRotationRing(QPoint p)
{
    solvaneApp* app = GetApp();
    if (Constants().clipQuad < 0 || !app)
        return;
    // With a client area of 800 by 600 at the origin the centre is (399, 299), so the ring lies
    // between 209.3 and about 254.2 pixels. A press at (629, 299) is 230 away and sets the flag.
    // The release does not clear it, so it holds until a later press is tested outside the ring.
    const QPoint c = m_rcClient.center();
    const gfx::Vec3 centre(float(c.x()), float(c.y()), 0);
    const float d = app->GetDistance2D(centre, gfx::Vec3(float(p.x()), float(p.y()), 0));
    m_bRingPressed = d > 0.7f * float(c.y()) && d < 0.85f * float(c.y()) ? 1 : 0;
}

void MPRSliceView::StepClippingPlane(int delta)
{
    solvaneApp* app = GetApp();
    const int q = Constants().clipQuad;
    if (!app || q < 0 || m_bRingPressed)
        return;
    // The normal comes from the first three corners, so their order decides which way is forwards.
    // All four corners move by the same vector, which keeps the quad's shape. Only the sign of
    // delta counts: -120 and -240 both move it 0.2.
    gfx::Vec3* c = app->m_mprPlaneQuads[q];
    const gfx::Plane plane = gfx::PlaneFromPoints(c[0], c[1], c[2]);
    const gfx::Vec3 n = gfx::Vec3Normalize(gfx::Vec3(plane.a, plane.b, plane.c));
    const gfx::Vec3 step = n * (delta < 0 ? 0.2f : -0.2f);
    for (int i = 0; i < 4; ++i)
        c[i] = c[i] + step;
}

// ---------------------------------------------------------------- move

void MPRSliceView::mouseMoveEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    MPRManager* m = Manager();
    const QPoint p = event->pos();
    // m_bMouseInside still has its value from the last hover update here. The move that takes the
    // pointer out therefore still drags, and the next one drops the buttons.
    if (!m_bMouseInside)
        m_bLeftDown = m_bRightDown = m_bMiddleDown = 0;
    GetApp()->m_nActiveView = Constants().activeViewKind;
    const bool held = m_bLeftDown || m_bRightDown || m_bMiddleDown;
    m_bDragging = held ? 1 : 0;
    if (m_bRightDown && m)
        m->SetZoomCursur();
    if (m && m->m_bCaptureMode)
        m_bCaptureArmed = 1;
    const int changed = held ? 1 : 0;
    // A picked fixture follows the cursor whole: its first slide step keeps its height.
    if (m_bLeftDown && !PlaneLinePicked() && !m_bMeasurementPicked && !m_bFixtureDragging && !m_bFixturePicked)
        m_ptLast.setY(p.y());
    // By now m_ptLast may have been given the pointer's height. A left drag with nothing picked,
    // from (100, 80) to (110, 95), hands on (100, 95), so the steps see 10 pixels across and none
    // down.
    DispatchMouseMove(p);
    if (m && !m_bFixtureDragging && !m_bFixturePicked && !m_bFixtureRotating)
        m->PickCrosshairLine(Constants().viewCode, p);
    if (m)
        m->RefreshViews(Constants().viewCode, 1, changed);
}

void MPRSliceView::DispatchMouseMove(QPoint p)
{
    MPRManager* m = Manager();
    UpdateHover(p);
    if (!m_rcClient.contains(p) && m && m->m_bAnnotationMode && Constants().finishesWhenLeft)
        FinishAnnotation();
    if (m_bLeftDown) {
        // Must run before the two steps that change the pose. Later moves of the same drag keep
        // the first snapshot, because its fixture index is then no longer negative; EndImplantDrag
        // compares against it.
        TakeDragSnapshot();
        MoveFixtureByDrag(p);
        RotateFixtureByDrag(p);
    }
    // While a fixture slides, the planes, the camera and the measurement points stay where they
    // are.
    if (!m_bFixtureDragging) {
        solvane::Volume* renderer = MprRenderer();
        if (m_bDragging && m && m->m_bCrosshairCentre && !m_bToolDrag && !GetApp()->m_bToolActive && renderer) {
            const gfx::Vec3 from(float(m_ptLast.x()), float(m_ptLast.y()), 0);
            const gfx::Vec3 to(float(p.x()), float(p.y()), 0);
            renderer->DragPlane(Constants().plane, &from, &to, m_camera.Width(), m_camera.Height(), &m_matProj,
                                &m_matWorld);
        }
        PanByDrag(p);
        SetZoom(p);
        DragRotationPlane(p);
        TrackDrawingPoint(p);
        DragPickedPoints(p);
    }
    TrackPlacementCursor(p);
    DragPickedLabel(p);
    m_ptLast = p;
}

void MPRSliceView::PointerAt(QPoint p)
{
    GetApp()->m_nActiveView = Constants().activeViewKind;
    if (MPRManager* m = Manager(); m && m->m_bCaptureMode)
        m_bCaptureArmed = 1;
    UpdateHover(p);
}

void MPRSliceView::UpdateHover(QPoint p)
{
    MPRWidget* w = Panel();
    if (w) {
        // The flag is cleared in all the panel's views first, so the one that had the pointer
        // before loses it. During a drag Qt keeps sending moves to the pressed widget, so p may
        // lie outside and then no view is marked.
        for (MPRSliceView* v : std::initializer_list<MPRSliceView*>{w->GetAxialView(), w->GetCoronalView(),
                                                                     w->GetSagittalView()}) {
            if (v)
                v->m_bMouseInside = 0;
        }
        if (MPRVolumeView* volume = w->GetVolumeView())
            volume->m_bMouseInside = 0;
    }
    if (m_rcClient.contains(p)) {
        m_bMouseInside = 1;
        if (w)
            w->NotifyViewChanged(2, Constants().panelHoverCode);
    } else {
        m_bMouseInside = 0;
    }
    // Focus follows the pointer, so that Delete, Escape and annotation text reach the view under
    // it.
    if (!hasFocus())
        setFocus();
}

void MPRSliceView::SetZoom(QPoint p)
{
    solvaneApp* app = GetApp();
    if (!m_bRightDown || !app)
        return;
    // With a drag distance of 10, a shake of 3 across and 4 down has length 7 and stays a click,
    // while 6 and 5 give 11 and start the zoom. That first step is measured from the press point,
    // since m_ptLast has moved along during the wait and the travel so far would be lost.
    if (!app->m_bZoomDragging) {
        // A right click whose hand shakes a little is still a click, which opens the pie menu.
        if ((p - m_ptRightPress).manhattanLength() < QApplication::startDragDistance())
            return;
        app->m_bZoomDragging = 1;
        m_fZoom = m_camera.ZoomAfterDrag(m_ptRightPress.y(), p.y());
    } else {
        m_fZoom = m_camera.ZoomAfterDrag(m_ptLast.y(), p.y());
    }
    // Of the three, only the sagittal view traces its zoom.
    if (Constants().plane == 3)
        qCDebug(lcMprSlice).nospace() << "ZOOM : " << m_fZoom;
}

void MPRSliceView::PanByDrag(QPoint p)
{
    if (!m_bMiddleDown)
        return;
    m_vPan += m_camera.PanStep(m_ptLast, p);
}

void MPRSliceView::DragRotationPlane(QPoint p)
{
    MPRManager* m = Manager();
    solvane::Volume* renderer = MprRenderer();
    int first = 0, second = 0;
    MprOtherPlanes(Constants().plane, &first, &second);
    // Turning needs exactly one picked line. With both picked the press was near their crossing,
    // and with none there is nothing to turn.
    const bool one = (m_bPickingLine[first - 1] != 0) != (m_bPickingLine[second - 1] != 0);
    // The coronal view traces both flags on every call, and its new sum.
    if (Constants().plane == 2)
        qCDebug(lcMprSlice, "if (!(m_bPickingAxial || m_bPickingSagittal)) %d %d", m_bPickingLine[first - 1],
                m_bPickingLine[second - 1]);
    if (!m_bLeftDown || !one || !renderer || !renderer->GetMprPlaneSet() || (m && m->m_bLineProfileMode))
        return;
    // The angle comes back in radians and is added in degrees, 0.1 giving about 5.73; fmod keeps
    // the sign, so turning back subtracts. PlaceFixtureAtCrosshair reads the sums of all three
    // views to turn a new fixture to the planes.
    const float d = m_camera.TurnPlanesByDrag(*renderer, m_ptLast, p);
    // The axial and coronal sums are kept whole: modulo 360 they are the
    // angle turned. The sagittal one is kept within a turn, 0 reading 360.
    m_fRotAngle += float(std::fmod(double(d) / 3.141592653589793 * 180.0, 360.0));
    // A sum of 370 becomes 10 and one of -5 becomes 355. One correction is enough, because each
    // added step is smaller than a full turn.
    if (Constants().plane == 3) {
        if (m_fRotAngle <= 0.0f)
            m_fRotAngle += 360.0f;
        else if (m_fRotAngle >= 360.0f)
            m_fRotAngle -= 360.0f;
    }
    if (Constants().plane == 2)
        qCDebug(lcMprSlice, "m_fRotAngleCoronal %f", double(m_fRotAngle));
}

// ---------------------------------------------------------------- wheel, release, leave, double click, keys

void MPRSliceView::wheelEvent(QWheelEvent* event)
{
    solvane::Volume* renderer = MprRenderer();
    if (!StudyLoaded() || !renderer || !renderer->GetMprPlaneSet())
        return;
    // A ring press holds back only the clipping quad; the slice plane below is nudged either way.
    StepClippingPlane(event->angleDelta().y());
    renderer->GetMprPlaneSet()->NudgePlane(Constants().plane, float(event->angleDelta().y()));
    if (MPRManager* m = Manager())
        m->RefreshViews(Constants().viewCode, 2, 0);
}

void MPRSliceView::mouseReleaseEvent(QMouseEvent*)
{
    if (!StudyLoaded())
        return;
    MPRManager* m = Manager();
    if ((m_bMiddleDown || m_bRightDown) && m)
        m->unsetCursor();
    // The release of any button ends the whole drag, even if another one is still held.
    m_bRightDown = m_bLeftDown = m_bMiddleDown = 0;
    m_bDragging = 0;
    m_bToolDrag = 0;
    for (int& pick : m_bPickingLine)
        pick = 0;
    // Reads the fixture flags before clearing them, and pushes an undo record if the pose differs
    // from the snapshot.
    EndImplantDrag();
    setCursor(Qt::ArrowCursor);
    if (m)
        m->RefreshViews(Constants().viewCode, 8, 0);
}

void MPRSliceView::leaveEvent(QEvent*)
{
    if (!StudyLoaded())
        return;
    m_bDragging = 0;
    MPRManager* m = Manager();
    // Keeps a view the pointer has left from staying armed; the next move or press here arms it
    // again while capture mode lasts.
    if (m && m->m_bCaptureMode)
        m_bCaptureArmed = 0;
}

void MPRSliceView::mouseDoubleClickEvent(QMouseEvent* event)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    PanoramaManager* pano = PanoManager();
    // Kept from before the placement, which clears m_bPlacing on its way.
    const bool pending = pano && pano->m_bPlacing;
    if (!app->m_bToolActive && !pending && g_pViewer)
        g_pViewer->FullScreenShortCut();
    FinishAnnotation();
    if (event->button() == Qt::LeftButton && pending && Constants().placesOnDoubleClick) {
        // PlaceSelectedFixture sets the target only when its set-up succeeds. Without this reset a
        // failed one would place the fixture of an earlier double click again.
        m_nManipulatorTarget = -1;
        PlaceSelectedFixture();
        PlaceSelectedAbutment();
        PlaceSelectedCrown();
        // The fixture the set-up prepared goes where the planes cross.
        const int target = m_nManipulatorTarget;
        if (target >= 0)
            PlaceFixtureAtCrosshair(target);
        // PlaceFixtureAtCrosshair clears m_bPlacing once past its early returns, so a placement
        // that is still waiting gets no undo record. The record is made last, from the final pose.
        if (target >= 0 && !pano->m_bPlacing) {
            std::unique_ptr<PlacementUndoRecord> record = MprImplantSteps::PlacedRecord(*pano, *app, target);
            pano->PushUndoRecord(record);
        }
    }
    if (MPRManager* m = Manager())
        m->RefreshViews(Constants().viewCode, 9, 0);
}

void MPRSliceView::keyPressEvent(QKeyEvent* event)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    if (event->key() == Qt::Key_Delete) {
        // The selected measurement goes first; only without one is the implant
        // asked about. Yes empties the placement history; No keeps it whole.
        if (!DeleteSelectedMeasurement() && DeleteSelectedFixture() && Manager())
            Manager()->RefreshViews(Constants().viewCode, 0, 0);
    } else if (event->key() == Qt::Key_Escape) {
        m_vPan = gfx::Vec3(0, 0, 0);
        ResetViewport();
        if (ViewCamera* camera = app->m_pCamera[1])
            camera->Reset(nullptr, 15);
        if (MainToolManager* tool = ToolPanel())
            tool->LetGoOfArmedTool();
    }
    // Neither branch above returns, so the annotation text sees every key, Delete and Escape
    // included.
    OnAnnotationTextKey(event);
    if (MPRManager* m = Manager())
        m->RefreshViews(0, 0, 0);
}
