/*
 * Runs the MPR work space: it hosts the MPRWidget with its three slice views and the volume view,
 * and decides which of them redraw, which cursor they show and which crosshair line is lit. A view
 * event reaches RefreshViews, PlanMprRefresh turns it into a list of draws, and DrawMprView
 * carries them out in order. Pointer moves go through PickCrosshairLine, which writes the hover
 * flags inside the views and picks a move, rotate or arrow cursor. Tool, capture and axis-hidden
 * states shared with the application and the widget switch that hover test off.
 */
#include "Views/MPR/MPRManager.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Measure/RoiStatistics.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VoxelLookup.h"
#include "Views/Render/VoxelValue.h"
#include "Views/Volume/MPRVolumeView.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

using gfx::Vec3;

namespace {

const char kCursorFolder[] = ":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/";

// The hot spot is counted in pixels from the image's top left corner, so (0, 20) puts the click
// point at the left edge, 20 pixels down.
QCursor ResourceCursor(const char* file, int hotX, int hotY)
{
    return QCursor(QPixmap(QString::fromLatin1(kCursorFolder) + QLatin1String(file)), hotX, hotY);
}

// Active-view kinds of the three slice views.
enum { ActiveAxial = 8, ActiveSagittal = 9, ActiveCoronal = 10 };


// Steps are drawn in the order listed. The list must fit into plan.steps; the longest one used
// here has four entries.
MprDrawPlan Plan(std::initializer_list<MprDraw> steps)
{
    MprDrawPlan plan;
    for (MprDraw d : steps)
        plan.steps[plan.count++] = d;
    return plan;
}

MprDrawPlan AllViews() { return Plan({MprDraw::Axial, MprDraw::Coronal, MprDraw::Sagittal, MprDraw::Volume}); }

} // namespace

// Works only on its arguments and draws nothing, so the choice of redraws can be checked without
// any view. The one state it changes is dragCounter, and only for a volume move with a value above
// 0. A source or change without its own case redraws all four views.
MprDrawPlan PlanMprRefresh(int source, int change, int value, int& dragCounter)
{
    switch (source) {
    case MprViewVolume:
        switch (change) {
        case MprChangeMove:
            if (value > 0) {
                // A rotation drag draws the fast frame on every second move.
                const bool draw = dragCounter % 2 == 0;
                // Counts skipped moves as well as drawn ones: from 0, the moves at 0, 2 and 4 draw
                // while those at 1 and 3 return an empty plan. The count belongs to the caller and
                // is not reset here, so a new drag goes on from where the last one stopped.
                ++dragCounter;
                return draw ? Plan({MprDraw::VolumeInteractive}) : MprDrawPlan();
            }
            // A move with value 0 or less gets the full frame and the slices too, not the fast
            // frame of a running drag.
            return Plan({MprDraw::Volume, MprDraw::Axial, MprDraw::Coronal, MprDraw::Sagittal});
        case MprChangeLeave:
        case MprChangeDoubleClick:
        case MprChangeNothing: return MprDrawPlan();
        case MprChangeRelease: return Plan({MprDraw::Volume});
        default: return AllViews();
        }
    case MprViewAxial:
    case MprViewCoronal:
    case MprViewSagittal: {
        // Used by the release case, where only the view that had the pointer needs a new frame.
        const MprDraw own = source == MprViewAxial ? MprDraw::Axial
                            : source == MprViewCoronal ? MprDraw::Coronal
                                                       : MprDraw::Sagittal;
        // Wheel steps and drags come one after another: the 3D view keeps to
        // its fast frame until they rest.
        switch (change) {
        case MprChangeMove:
            if (value > 0)
                return Plan({MprDraw::Axial, MprDraw::Coronal, MprDraw::Sagittal, MprDraw::VolumeWhileInput});
            if (source == MprViewCoronal)
                return Plan({MprDraw::Coronal});
            return Plan({MprDraw::Volume, MprDraw::Sagittal, MprDraw::Axial, MprDraw::Coronal});
        case MprChangeWheel:
            return Plan({MprDraw::Axial, MprDraw::Coronal, MprDraw::Sagittal, MprDraw::VolumeWhileInput});
        // For a press, value says whether anything changed on screen: 1 redraws all four views, 0
        // draws nothing.
        case MprChangePress: return value > 0 ? AllViews() : MprDrawPlan();
        case MprChangeRelease: return Plan({own});
        case MprChangeNothing: return MprDrawPlan();
        default: return AllViews();
        }
    }
    default: return AllViews();
    }
}

MPRManager::MPRManager(QWidget* parent)
    : QWidget(parent)
    , WorkspaceTools(false)
{
    // Created without a parent; adding it to the container's layout below hands it to
    // MPRWidgetContainer, which then owns it. SetupForm has to run before that, because it creates
    // the container.
    m_pMPRWidget = new MPRWidget(nullptr);
    m_pMPRWidget->SetManager(this);
    SetupForm();
    setGeometry(500, 0, 16, 16);
    m_nAxialClipValue = m_nSagittalClipValue = m_nCoronalClipValue = 50;
    m_nAnnotationCount = 0;
    auto* containerLayout = new QHBoxLayout(MPRWidgetContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(m_pMPRWidget);
    m_bFixtureJustAdded = false;
    m_bCrosshairHit = false;
    m_bCrosshairCentre = false;
}

// The widgets and layouts made in SetupForm and the constructor are deleted by Qt's parent
// ownership.
MPRManager::~MPRManager() = default;

void MPRManager::SetupForm()
{
    // A name given by the creator is kept; the default is set only when there is none.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MPRManager"));
    resize(400, 300);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    setSizePolicy(policy);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    MPRWidgetContainer = new QWidget(this);
    MPRWidgetContainer->setObjectName(QStringLiteral("MPRWidgetContainer"));
    MPRWidgetContainer->setSizePolicy(policy);
    gridLayout->addWidget(MPRWidgetContainer, 0, 0, 1, 1);
    setWindowTitle(tr("MPRManager"));
    // Matches slots to child objects by object name, so it has to come after the children have
    // been created and named.
    QMetaObject::connectSlotsByName(this);
}

// ---- Tool setters ----

void MPRManager::SetToolAngle4Point()
{
    // The application's m_bToolActive, set to 1 below, makes PickCrosshairLine return early, so an
    // active tool keeps its cursor and no crosshair line lights up under it. Without an
    // application object only the manager's own mode and tool kind change.
    m_bAnnotationMode = true;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
    // Line profile mode is ended here; the two 3D tool setters below leave it as it stands.
    m_bLineProfileMode = false;
    m_nToolKind = 6;
}

void MPRManager::SetTool3DDistance()
{
    m_bAnnotationMode = true;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
    m_nToolKind = 9;
}

void MPRManager::SetTool3DAngle()
{
    m_bAnnotationMode = true;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
    m_nToolKind = 10;
}

// ---- Cursors ----

void MPRManager::SetSliceViewsCursor(const QCursor& cursor, bool volumeArrow)
{
    // Each view gets the cursor itself, because in Qt a child widget with its own cursor does not
    // follow a later change of its parent's.
    m_pMPRWidget->GetAxialView()->setCursor(cursor);
    m_pMPRWidget->GetSagittalView()->setCursor(cursor);
    m_pMPRWidget->GetCoronalView()->setCursor(cursor);
    // Tools that work on the slices pass true, so the volume view falls back to the arrow instead
    // of keeping the cursor of the tool used before.
    if (volumeArrow)
        m_pMPRWidget->GetVolumeView()->setCursor(Qt::ArrowCursor);
}

void MPRManager::SetAllViewsCursor(const QCursor& cursor)
{
    // Passing false leaves the volume view alone here, as the next line gives it the same cursor
    // as the slices.
    SetSliceViewsCursor(cursor, false);
    m_pMPRWidget->GetVolumeView()->setCursor(cursor);
}

void MPRManager::SetAnnotationCursor() { SetSliceViewsCursor(ResourceCursor("Mouse_Annotation.png", 0, 20), true); }
void MPRManager::SetMeasureCursor() { SetSliceViewsCursor(ResourceCursor("Mouse_Measure_.png", 0, 20), true); }
void MPRManager::Set3DRotationCursor() { SetAllViewsCursor(ResourceCursor("Mouse_3DRotation.png", 0, 0)); }

void MPRManager::SetPanningCursor()
{
    const QCursor c = ResourceCursor("Mouse_Panning.png", 0, 0);
    SetAllViewsCursor(c);
    // The manager's own cursor shows wherever no child with a cursor of its own covers it.
    setCursor(c);
}

void MPRManager::SetZoomCursur()
{
    const QCursor c = ResourceCursor("Mouse_Enlargement_.png", 0, 0);
    SetAllViewsCursor(c);
    setCursor(c);
}

void MPRManager::SetCaptureCursor()
{
    const QCursor c = ResourceCursor("Mouse_Capture.png", 0, 0);
    SetAllViewsCursor(c);
    setCursor(c);
}

void MPRManager::ClearCaptureMarks()
{
    MPRWidget* w = m_pMPRWidget;
    if (!w)
        return;
    // The casts to the shared base class let one loop handle three different view types. Each
    // view's own m_bCaptureArmed goes along with it, so the mark is cleared per view.
    for (MPRSliceView* v : {static_cast<MPRSliceView*>(w->GetAxialView()),
                            static_cast<MPRSliceView*>(w->GetCoronalView()),
                            static_cast<MPRSliceView*>(w->GetSagittalView())})
        if (v)
            viewframe::ClearCaptureMark(v, v->m_bCaptureArmed);
    if (MPRVolumeView* v = w->GetVolumeView())
        viewframe::ClearCaptureMark(v, v->m_bCaptureArmed);
}

void MPRManager::ClearOtherHoverFlags(int activeView)
{
    MPRAxialView* a = m_pMPRWidget->GetAxialView();
    MPRCoronalView* c = m_pMPRWidget->GetCoronalView();
    MPRSagittalView* s = m_pMPRWidget->GetSagittalView();
    // Each view holds flags only for the two planes that cross it, so the axial view has a coronal
    // and a sagittal one. An activeView that matches none of the three kinds, such as 0, clears
    // all six. Only the flags change; redrawing is left to the caller.
    if (activeView != ActiveAxial)
        a->m_bHoverCoronalLine = a->m_bHoverSagittalLine = 0;
    if (activeView != ActiveCoronal)
        c->m_bHoverAxialLine = c->m_bHoverSagittalLine = 0;
    if (activeView != ActiveSagittal)
        s->m_bHoverAxialLine = s->m_bHoverCoronalLine = 0;
}

QWidget* MPRManager::ActiveSliceView(int active) const
{
    // Any other kind, including the 0 used when there is no application object, gives null, and
    // the callers then set only the manager's cursor.
    switch (active) {
    case ActiveAxial: return m_pMPRWidget->GetAxialView();
    case ActiveCoronal: return m_pMPRWidget->GetCoronalView();
    case ActiveSagittal: return m_pMPRWidget->GetSagittalView();
    default: return nullptr;
    }
}

void MPRManager::SetCrosshairRotateCursor()
{
    const QCursor c = ResourceCursor("Cursor_rotation.png", 0, 0);
    const int active = GetApp() ? GetApp()->m_nActiveView : 0;
    if (QWidget* view = ActiveSliceView(active)) {
        // The pointer is over one view at a time, so a line still marked in another view is stale
        // and is cleared before the cursor changes.
        ClearOtherHoverFlags(active);
        view->setCursor(c);
    }
    setCursor(c);
}

void MPRManager::SetCrosshairMoveCursor()
{
    const QCursor c = ResourceCursor("Cursor_panning.png", 0, 0);
    const int active = GetApp() ? GetApp()->m_nActiveView : 0;
    setCursor(c);
    if (QWidget* view = ActiveSliceView(active)) {
        ClearOtherHoverFlags(active);
        view->setCursor(c);
    }
}

void MPRManager::ResetCursors()
{
    m_pMPRWidget->GetAxialView()->setCursor(Qt::ArrowCursor);
    m_pMPRWidget->GetSagittalView()->setCursor(Qt::ArrowCursor);
    m_pMPRWidget->GetCoronalView()->setCursor(Qt::ArrowCursor);
    m_pMPRWidget->GetVolumeView()->setCursor(Qt::ArrowCursor);
    MPRAxialView* a = m_pMPRWidget->GetAxialView();
    MPRCoronalView* c = m_pMPRWidget->GetCoronalView();
    MPRSagittalView* s = m_pMPRWidget->GetSagittalView();
    // Read before the flags are cleared, so a redraw follows only when a line was still marked;
    // repeated calls with nothing marked cost no frame.
    const bool anyHover = a->m_bHoverCoronalLine || a->m_bHoverSagittalLine || c->m_bHoverAxialLine
                          || c->m_bHoverSagittalLine || s->m_bHoverAxialLine || s->m_bHoverCoronalLine;
    if (anyHover) {
        ClearOtherHoverFlags(0);
        // The source matters: a sagittal move with value 0 plans all four views, whereas a coronal
        // one would plan only itself and leave the old highlight on the other slices.
        RefreshViews(MprViewSagittal, MprChangeMove, 0);
    }
}

// ---- Refresh ----

void MPRManager::RefreshViews(int source, int change, int value)
{
    solvaneApp* app = GetApp();
    // The open transfer function editor is rendered on each refresh, even when the plan that
    // follows is empty.
    if (app && app->m_bTFDialogOpen && g_pViewer)
        if (TransferFunctionsDialog* editor = g_pViewer->GetTransferFunctionsDialog())
            editor->RenderEditor();
    // m_nVolumeDragCount lives in the manager so that the every-second-move rule holds from one
    // call to the next.
    const MprDrawPlan plan = PlanMprRefresh(source, change, value, m_nVolumeDragCount);
    for (int i = 0; i < plan.count; ++i)
        DrawMprView(plan.steps[i]);
}

void MPRManager::DrawMprView(MprDraw draw)
{
    switch (draw) {
    case MprDraw::Axial: m_pMPRWidget->GetAxialView()->RenderScene(); break;
    case MprDraw::Coronal: m_pMPRWidget->GetCoronalView()->RenderScene(); break;
    case MprDraw::Sagittal: m_pMPRWidget->GetSagittalView()->RenderScene(); break;
    case MprDraw::Volume: m_pMPRWidget->GetVolumeView()->Render(false); break;
    case MprDraw::VolumeInteractive: m_pMPRWidget->GetVolumeView()->Render(true); break;
    case MprDraw::VolumeWhileInput: {
        MPRVolumeView* v = m_pMPRWidget->GetVolumeView();
        // The scheduler is asked at draw time, not when the plan is made, whether this view should
        // use its fast frame.
        v->Render(RenderScheduler::Instance().FastWhileInput(v));
        break;
    }
    }
}

// ---- Crosshair hover ----

namespace {

// What the hover test needs of a slice view.
struct SliceViewLines
{
    QRect client;
    gfx::Matrix world, view, proj;
    // These point at the view's own flags, so writing through them changes the view directly.
    // Index 0 and 1 belong to the same index in otherPlanes.
    int* hover[2];
    int otherPlanes[2];
};

template <typename View>
SliceViewLines LinesOf(View* v, int* first, int* second, int planeA, int planeB)
{
    // The matrices and the client rectangle are copied as they are now. The caller must pass the
    // flags in the order of the planes: first goes with planeA, second with planeB.
    return {v->m_rcClient, v->m_matWorld, v->m_matView, v->m_matProj, {first, second}, {planeA, planeB}};
}

} // namespace

void MPRManager::PickCrosshairLine(int source, QPoint point)
{
    solvaneApp* app = GetApp();
    MPRAxialView* a = m_pMPRWidget->GetAxialView();
    MPRCoronalView* c = m_pMPRWidget->GetCoronalView();
    MPRSagittalView* s = m_pMPRWidget->GetSagittalView();
    // Returns without touching flags or cursor, so whatever the hidden axis, active tool or
    // capture mode has set stays in place.
    if (m_pMPRWidget->m_bAxisHidden || (app && app->m_bToolActive == 1) || m_bCaptureMode)
        return;
    // A middle or right button held in any slice view, not just the one under the pointer,
    // suspends the hover test, so the cursor does not change in the middle of a drag.
    if (a->m_bMiddleDown || a->m_bRightDown || c->m_bMiddleDown || c->m_bRightDown || s->m_bMiddleDown
        || s->m_bRightDown)
        return;
    if (source == MprViewVolume) {
        ResetCursors();
        return;
    }
    SliceViewLines lines;
    switch (source) {
    // Planes are numbered 1 axial, 2 coronal, 3 sagittal, and a view tests only the other two. In
    // the axial view plane 2 drives the coronal flag and plane 3 the sagittal one.
    case MprViewAxial: lines = LinesOf(a, &a->m_bHoverCoronalLine, &a->m_bHoverSagittalLine, 2, 3); break;
    case MprViewCoronal: lines = LinesOf(c, &c->m_bHoverAxialLine, &c->m_bHoverSagittalLine, 1, 3); break;
    case MprViewSagittal: lines = LinesOf(s, &s->m_bHoverAxialLine, &s->m_bHoverCoronalLine, 1, 2); break;
    default: return;
    }
    // Without a loaded volume or its plane set there are no lines to hit, and an empty client
    // rectangle cannot be mapped to normalised coordinates.
    const MprPlaneSet* planes = app && app->m_pVolume[1] ? app->m_pVolume[1]->GetMprPlaneSet() : nullptr;
    if (!planes || lines.client.width() <= 0 || lines.client.height() <= 0)
        return;

    Vec3 ndc;
    ScreenToNdc(&ndc, float(point.x()), float(point.y()), float(lines.client.width()),
                float(lines.client.height()));
    const gfx::Vec2 at(ndc.x, ndc.y);
    // World comes first and projection last, which takes the plane lines into the same normalised
    // space as the pointer, so both are compared there.
    const gfx::Matrix m = gfx::MatrixMultiply(gfx::MatrixMultiply(lines.world, lines.view), lines.proj);
    const bool hitA = planes->HitTestPlaneLine(lines.otherPlanes[0], &at, &m);
    const bool hitB = planes->HitTestPlaneLine(lines.otherPlanes[1], &at, &m);
    *lines.hover[0] = hitA ? 1 : 0;
    *lines.hover[1] = hitB ? 1 : 0;

    // Hitting both lines means the pointer is at their crossing, which moves the crosshair;
    // hitting just one offers rotation. This case has to be tested first, since the next condition
    // is true for it as well.
    if (hitA && hitB) {
        m_bCrosshairCentre = true;
        m_bCrosshairHit = true;
        m_nCrosshairHover = 0;
        SetCrosshairMoveCursor();
    } else if (hitA || hitB) {
        m_bCrosshairHit = true;
        m_bCrosshairCentre = false;
        m_nCrosshairHover = 1;
        SetCrosshairRotateCursor();
    } else {
        m_bCrosshairHit = false;
        m_bCrosshairCentre = false;
        if (source == MprViewAxial) {
            m_nCrosshairHover = 2;
            unsetCursor();
        }
        ResetCursors();
    }
}

// ---- ROI statistics ----

bool MPRManager::ComputePlaneStatistics(float* mean, float* volume, float* minimum, float* maximum,
                                        float* deviation, const Vec3& p0, const Vec3& p1, const Vec3& /*p2*/,
                                        const Vec3& p3)
{
    // Three corners are enough when the four run in order round a rectangle: with p0 (0,0), p1
    // (4,0) and p3 (0,3), p2 can only be p1 + p3 - p0 = (4,3). The result of the shared routine is
    // passed on unchanged.
    return ComputeRoiStatistics(mean, volume, minimum, maximum, deviation, p0, p1, p3);
}

// ---- Group operations ----

void MPRManager::ReinitViewDevices()
{
    m_pMPRWidget->GetAxialView()->InitDevice();
    m_pMPRWidget->GetCoronalView()->InitDevice();
    m_pMPRWidget->GetSagittalView()->InitDevice();
    m_pMPRWidget->GetVolumeView()->InitDevice();
}

void MPRManager::ResetViewports()
{
    // The volume view is reset through its camera, the slices through their viewports.
    // RefreshViews is not called here.
    m_pMPRWidget->GetVolumeView()->ResetCamera();
    m_pMPRWidget->GetAxialView()->ResetViewport();
    m_pMPRWidget->GetCoronalView()->ResetViewport();
    m_pMPRWidget->GetSagittalView()->ResetViewport();
}

void MPRManager::ClearAnnotations()
{
    m_pMPRWidget->GetAxialView()->ClearAnnotations();
    m_pMPRWidget->GetCoronalView()->ClearAnnotations();
    m_pMPRWidget->GetSagittalView()->ClearAnnotations();
    // Set along with the views so that the stored total is right without a recount.
    m_nAnnotationCount = 0;
}

int MPRManager::CountAnnotations()
{
    // Counted afresh: a running total grew with every call and never fell
    // when records were deleted.
    m_nAnnotationCount = m_pMPRWidget->GetAxialView()->CountAnnotations()
                         + m_pMPRWidget->GetCoronalView()->CountAnnotations()
                         + m_pMPRWidget->GetSagittalView()->CountAnnotations();
    // The member keeps this total until the next count or ClearAnnotations, so call this function
    // when the current number is needed.
    return m_nAnnotationCount;
}
