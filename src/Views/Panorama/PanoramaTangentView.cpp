#include "Views/Panorama/PanoramaTangentView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "MainTool/MainToolManager.h"
#include "Views/Common/MiniAxisGlyph.h"
#include "Views/Measure/MeasureHostSteps.h"
#include "Views/Panorama/NerveEngine.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeSteps.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Measure/RoiStatistics.h"
#include "Views/Render/Volume.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"
#include "Utils/ProgramLog.h"

using gfx::Vec3;
using gfx::Vec4;

namespace {
constexpr int kTangentViewCode = 4;
constexpr float kOnPlaneTolerance = 1.0f / 78.0f;
// Counter order of this view's usage-log row.
const int kCounterKinds[9] = {kMeasureArrow, kMeasureCircle, kMeasureText, kMeasureAngle3, kMeasureRect, kMeasureDistance, kMeasurePolygon, kMeasureLines, PanoramaImageView::kLineProfileCounter};

} // namespace

PanoramaTangentView::PanoramaTangentView(QWidget* parent)
    : PanoramaMeasuringView(parent, kTangentViewCode)
{
    m_kCounterKinds = kCounterKinds;
    m_measure.SetDrawCurrentSectionOnly(true, kOnPlaneTolerance);
}

PanoramaTangentView::~PanoramaTangentView() = default;

void PanoramaTangentView::NotifyManager(int event, int value)
{
    if (PanoramaManager* m = Manager())
        m->UpdateViews(kTangentViewCode, event, value);
    RenderScene();
}

bool PanoramaTangentView::IsLeftOfLine(const gfx::Vec2& a, const gfx::Vec2& b, const gfx::Vec2& p)
{
    return NerveEngine::IsLeftOfLine(a, b, p);
}

void PanoramaTangentView::SetCameraFromSection()
{
    const Vec3* c = m_vecPlaneCorner;
    const Vec3 centre((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2, (c[0].z + c[3].z) / 2);
    const gfx::Plane p = gfx::PlaneNormalize(gfx::PlaneFromPoints(c[0], c[1], c[2]));
    Vec3 n(p.a, p.b, p.c);
    if (gfx::Vec3Length(n) == 0.0f)
        n = Vec3(0, 1, 0);
    PlaceCamera(centre, n, 0.0f);
}

void PanoramaTangentView::SetEffectMatrices()
{
    PanoramaAxialView* axial = AxialView();
    const solvaneApp* app = GetApp();
    if (!axial || !app)
        return;
    // The tangent plane stands at the centre section (slot 0).
    Vec3 a, b;
    axial->SectionLine(0, &a, &b);
    // The panel has one section plane: the 3D view's offset places it here too.
    if (PanoramaWidget* w = Panel())
        if (PanoramaVolumeView* v = w->GetVolumeView())
            m_fSectionOffset = v->m_fSectionOffset;
    PanoVolume::SectionPlaneCorners(a, b, m_fSectionOffset, app->m_volumeInfo.extent[2], m_vecPlaneCorner);
    std::copy(m_vecPlaneCorner, m_vecPlaneCorner + 4, m_vecImageCorner);
    SetProjection();
    SetCameraFromSection();
    SetEffectCamera();
    UpdateWVP();
    UpdateImageRect();
}

void PanoramaTangentView::DrawSlabImage()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_pVolume[0])
        return;
    const int windowing = g_pViewer ? g_pViewer->m_nWindowing : 50;
    // The slab follows the panel's thickness choice, as the sections do.
    const PanoramaManager* m = Manager();
    app->m_pVolume[0]->DrawPanoSlice(kTangentViewCode, m_vecPlaneCorner, windowing, m ? m->m_nSlabSetting : 0);
}

void PanoramaTangentView::SetSlabClipPlanes()
{
    gfx::Device* dev = Device();
    if (!dev)
        return;
    // Only what lies near the plane shows: two clip planes keep a thin slab.
    const Vec3* c = m_vecPlaneCorner;
    // Normal of the reversed winding: each plane below then faces into the slab.
    const gfx::Plane P = gfx::PlaneNormalize(gfx::PlaneFromPoints(c[2], c[1], c[0]));
    const Vec3 n(P.a, P.b, P.c);
    gfx::Matrix inv;
    gfx::MatrixInverse(&inv, nullptr, m_matWorld * (m_matView * m_matProj));
    const gfx::Matrix M = gfx::MatrixTranspose(inv);
    // +-0.02 whatever the slab setting: a fixture shows at its true thickness where the plane cuts it.
    const float h = 0.02f;
    dev->setClipPlane(0, gfx::PlaneTransform(gfx::PlaneFromPoints(c[2] - n * h, c[1] - n * h, c[0] - n * h), M));
    dev->setClipPlane(1, gfx::PlaneTransform(gfx::PlaneFromPoints(c[0] + n * h, c[1] + n * h, c[2] + n * h), M));
    dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 3);
}

void PanoramaTangentView::DrawNerveCanals()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    const auto tube = [this](const NerveCanal& k, const Vec4& colour) {
        if (!k.m_tube.empty())
            DrawMesh(4, gfx::PT_TRIANGLELIST, int(k.m_tube.size() / 3), k.m_tube.data(), int(sizeof(TubeVertex)),
                     colour);
    };
    tube(app->m_curNerve, Vec4(0.58f, 0.02f, 0.02f, 1));
    for (const NerveCanal& k : app->m_vecNerves)
        tube(k, k.m_bSelected ? Vec4(0.8f, 0.23f, 0.23f, 1) : Vec4(0.58f, 0.02f, 0.02f, 1));
}

void PanoramaTangentView::DrawPartMesh(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world)
{
    gfx::Effect* fx = Effect();
    if (!fx || mesh.size() < 3)
        return;
    fx->setMatrix("matWorld", world * m_matWorld);
    DrawMesh(4, gfx::PT_TRIANGLELIST, int(mesh.size() / 3), mesh.data(), int(sizeof(MeshVertex)), Vec4(0, 1, 0, 1));
    fx->setMatrix("matWorld", m_matWorld);
}

void PanoramaTangentView::DrawFixtures()
{
    if (const solvaneApp* app = GetApp())
        for (const FixtureObject& f : app->m_vecFixtures)
            DrawPartMesh(f.m_vecMesh, f.GetWorldMatrix());
}

void PanoramaTangentView::DrawAbutments()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    // An abutment sits on its fixture and shows while the panel shows it.
    const size_t n = std::min(app->m_vecAbutments.size(), app->m_vecFixtures.size());
    for (size_t i = 0; i < n; ++i) {
        const AbutmentObject& a = app->m_vecAbutments[i];
        if (app->m_vecFixtures[i].m_info.m_bDisplayAbutment)
            DrawPartMesh(a.m_vecMesh, a.GetTranslationMatrix() * app->m_vecFixtures[i].GetWorldMatrix());
    }
}

// Which way the plane faces in the patient: the glyph shared by the 2D views.
MiniAxisFrame PanoramaTangentView::GlyphFrame() const
{
    return ComputeMiniAxisFrame(m_matWorld, m_matView, float(m_rcView.width()), float(m_rcView.height()));
}

std::vector<QRect> PanoramaTangentView::FixedTextBoxes() const
{
    return {MiniAxisArea(GlyphFrame())};
}

void PanoramaTangentView::DrawMiniAxis()
{
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    if (!dev || !fx)
        return;
    const MiniAxisFrame f = GlyphFrame();
    DrawMiniAxisGlyph(*dev, *fx, f, [this](const MiniAxisLetter& letter) {
        QRect r = letter.rect;
        DrawTextLabel(letter.text, r, gfx::DT_CENTER | gfx::DT_VCENTER, 0xFFE1FFFF, false);
    });
}

void PanoramaTangentView::RenderScene()
{
    if (RenderScheduler::Defer(this, [this](bool) { RenderScene(); }))
        return;
    const solvaneApp* app = GetApp();
    if (!app || app->m_nWorkspace != 1)
        return;
    if (!BeginFrame())
        return;
    if (StudyLoaded()) {
        SetEffectMatrices();
        DrawSlabImage();
        SetEffectCamera();
        SetSlabClipPlanes();
        DrawNerveCanals();
        DrawFixtures();
        DrawAbutments();
        CopyBackBuffer();
        if (gfx::Device* dev = Device())
            dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
        ApplyScreenFilter();
        SetEffectCamera();
        DrawLineProfileLine();
        m_measure.DrawMeasurements();
        DrawMiniAxis();
        DrawBorder();
    }
    EndFrame();
}

void PanoramaTangentView::ResetViewport()
{
    m_vecCenterPos = Vec3(0, 0, 0);
    if (solvaneApp* app = GetApp())
        app->ResetViewZoom();
    SetCameraFromSection();
}

void PanoramaTangentView::mousePressEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    const QPoint p = event->pos();
    m_ptPrev = p;
    PointerAt(p, 2, false);
    if (event->button() == Qt::RightButton)
        m_bRButtonDown = 1;
    if (event->button() == Qt::MiddleButton) {
        m_bMButtonDown = 1;
        BeginPanDrag();
    }
    if (event->button() == Qt::LeftButton) {
        m_bLButtonDown = 1;
        // The press goes on after a capture, with the tools already let go.
        CaptureOnPress();
        PickNerveCanal(p);
        ToggleMarker(p);
        PressMeasureTools(p);
    }
    NotifyManager(4, 0);
}

void PanoramaTangentView::mouseMoveEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    const QPoint p = event->pos();
    // A drag that began in another view does not go on here.
    if (!m_bHovered)
        m_bLButtonDown = m_bRButtonDown = m_bMButtonDown = 0;
    // The keys act on the view under the pointer (full screen).
    if (solvaneApp* app = GetApp())
        app->m_nActiveView = 2;
    if (m_bRButtonDown) {
        const QPixmap magnifier(
            QStringLiteral(":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/Mouse_Enlargement_.png"));
        setCursor(QCursor(magnifier, 0, 0));
        qCDebug(lcProgram) << "manager->SetZoomCursur(); //Cursur Change";
    }
    ClearOtherHoverFlags();
    m_bHovered = rect().contains(p) ? 1 : 0;
    // Keys go to the view under the pointer.
    if (!hasFocus())
        setFocus();
    m_bCaptureTarget = Tools().m_bCaptureMode && m_bHovered ? 1 : 0;
    ZoomByDrag(p);
    SetPanningPoint(p);
    m_measure.TrackDrawingPoint(p);
    if (m_bLButtonDown) {
        m_measure.DragPickedPoints(p);
        m_measure.DragPickedLabel(p, m_ptPrev);
    }
    m_ptPrev = p;
    NotifyManager(1, 0);
}

void PanoramaTangentView::mouseReleaseEvent(QMouseEvent*)
{
    ResetCursorsOnRelease();
    m_bLButtonDown = m_bRButtonDown = m_bMButtonDown = 0;
    m_measure.EndMeasureDrag();
    // Its own magnifier goes too, in the layouts whose reset leaves it out.
    setCursor(Qt::ArrowCursor);
    NotifyManager(8, 0);
}

void PanoramaTangentView::mouseDoubleClickEvent(QMouseEvent*)
{
    ToggleFullScreenUnlessToolArmed();
    m_measure.FinishAnnotation();
    NotifyManager(9, 0);
}

void PanoramaTangentView::wheelEvent(QWheelEvent* event)
{
    PanoramaAxialView* axial = AxialView();
    if (!StudyLoaded() || !axial)
        return;
    PanoramaWidget* w = Panel();
    PanoramaVolumeView* v = w ? w->GetVolumeView() : nullptr;
    float& offset = v ? v->m_fSectionOffset : m_fSectionOffset;
    offset = PanoVolume::StepSectionOffset(offset, event->angleDelta().y(), axial->m_fSectionWidth);
    m_fSectionOffset = offset;
    NotifyManager(2, 0);
}

void PanoramaTangentView::PickNerveCanal(QPoint p)
{
    // The canals cross this plane as their volume tubes.
    if (solvaneApp* app = GetApp())
        NerveEngine::PickCanal(app->m_vecNerves, NerveEngine::Space::Volume,
                               [this](const Vec3& w) { return ToScreen(w); }, float(p.x()), float(p.y()));
}

void PanoramaTangentView::ToggleMarker(QPoint p)
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    const int h = height();
    for (size_t i = 0; i < app->m_vecMarkerPos.size(); ++i) {
        const Vec3& m = app->m_vecMarkerPos[i];
        const QRect box(QPoint(int(m.x - 10), int(float(h) - (m.y + 10))),
                        QPoint(int(m.x + 10), int(float(h) - (m.y - 10))));
        if (box.contains(p))
            app->m_bMarkerOn[i] = app->m_bMarkerOn[i] ? 0 : 1;
    }
}

void PanoramaTangentView::keyPressEvent(QKeyEvent* event)
{
    if (!StudyLoaded())
        return;
    const int key = event->key();
    if (key == Qt::Key_Shift)
        m_bShiftDown = 1;
    // Delete and Escape act whether or not a record was made before; every
    // key then goes to the notes being typed (Return and Escape end them).
    if (key == Qt::Key_Delete) {
        // The selected measurement goes first; only without one is the canal
        // asked about, through the panorama view, which keeps the history in step.
        if (!m_measure.DeleteSelectedMeasurement())
            if (PanoramaWidget* w = Panel())
                if (PanoramaView* v = w->GetPanoramaView())
                    v->DeleteSelectedNerve();
    } else if (key == Qt::Key_Escape) {
        // The work space's reset includes this view's.
        if (!ResetWorkspaceOnEscape())
            ResetViewport();
    }
    m_measure.OnAnnotationTextKey(event);
    // A key may change what the panorama shows too.
    if (PanoramaManager* m = Manager())
        m->UpdateViews(5, 1, 0);
    RenderScene();
}
