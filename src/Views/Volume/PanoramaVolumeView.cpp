/*
 * Draws the 3D scene of the panorama work space and turns mouse, wheel and key events into camera
 * moves, implant placement, handle drags, 3D measurements and a sculpting cut. Events change the
 * view's state or the app's implant vectors first, then a frame is asked for, and RenderScene
 * builds it in a fixed order. A press picks a handle, moves drag it step by step from m_ptPress,
 * and the release selects, projects the outlines and files the undo record. The fixture, abutment
 * and crown vectors run in parallel: one index is one implant.
 */
#include "Views/Volume/PanoramaVolumeView.h"

#include "Utils/ProgramLog.h"
#include "Views/Measure/MeasureDrawer.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "AppMessages.h"
#include "Settings/StyleSheetUI.h"
#include "DB/Framework/ImplantManipulators.h"
#include "DB/Framework/ImplantObject.h"
#include "MainTool/MainToolManager.h"
#include "Utils/VolumeData.h"
#include "Views/MPR/MPRManager.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Volume/MprVolumeInteraction.h"
#include "Views/Render/MarchingCubePoly.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Common/DeleteStep.h"
#include "Views/Volume/PanoramaVolumeSteps.h"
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
using gfx::Vec2;
using gfx::Vec3;
using gfx::Vec4;

namespace {

// This lookup and the ones below chain their null tests, so a caller has a single pointer to check
// whichever link is absent: viewer, manager, panel or child view. Nothing is cached; each call
// asks again, so a result should not be kept beyond the handler that fetched it.
PanoramaManager* Manager()
{
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

PanoramaWidget* Panel()
{
    PanoramaManager* m = Manager();
    return m ? m->GetPanoramaWidget() : nullptr;
}

PanoramaAxialView* AxialView()
{
    PanoramaWidget* p = Panel();
    return p ? p->GetAxialView() : nullptr;
}

// The panel's bone-density model of the selected fixture, when there is one.
ImplantModelView* ModelView()
{
    PanoramaWidget* p = Panel();
    return p ? p->GetImplantModelView() : nullptr;
}

using viewframe::MainEffect;

// The gate at the head of the input handlers: without a loaded study a press, move, release or key
// does nothing. False as well when there is no app object.
bool StudyLoaded()
{
    solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded;
}

// Adds the null test to HasAllParts. An index of -1, the value for no selection, gives false, so
// callers may pass m_nSelectedFixture without checking its range first.
bool AllParts(const solvaneApp* app, int i)
{
    return app && PanoVolume::HasAllParts(app->m_vecFixtures, app->m_vecAbutments, app->m_vecCrowns, i);
}

} // namespace

// Camera #1, the panorama views' shared camera.
PanoramaVolumeView::PanoramaVolumeView(QWidget* parent)
    : LitVolumeView(0, 10.0f, parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PanoramaVolumeView"));
    // The eye is copied out of the camera because the light and projection setup of each frame
    // reads m_vEye, not the camera's own member.
    if (ViewCamera* camera = Camera()) {
        camera->Reset(nullptr, 15);
        m_vEye = camera->m_vEye;
    }
    InitDevice();
    // Tracking delivers moves with no button held. The waiting fixture's preview, the loose end of
    // a 3D measurement and the last point of the sculpture outline all follow such moves and would
    // stand still without it.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The picture comes from the swap chain, so Qt must neither paint through its backing store
    // nor fill the background first; a fill would show as flicker between frames.
    setAttribute(Qt::WA_PaintOnScreen, true);
    setAttribute(Qt::WA_NoSystemBackground);
}

PanoramaVolumeView::~PanoramaVolumeView() = default;

// The slot numbers are what DrawTextLabel receives: 0 is also the glyph font, 1 writes the A and B
// of the guide line, 2 the measurement values and the warnings. Reordering the slots changes the
// text of each of these.
void PanoramaVolumeView::CreateFonts(gfx::Device& dev)
{
    m_pFont[0] = gfx::Font::create(&dev, -13, 0, 100, QStringLiteral("Calibri"));
    m_pFont[1] = gfx::Font::create(&dev, 30, 15, 700, QStringLiteral("Calibri"));
    m_pFont[2] = gfx::Font::create(&dev, -26, 0, 700, QStringLiteral("Calibri"));
}

// An empty slot 0 is taken as the sign that the device objects have not been made yet, so
// InitDevice runs first. The pointer can still be null when that made no font, and the view keeps
// ownership of it.
gfx::Font* PanoramaVolumeView::GlyphFont()
{
    if (!m_pFont[0])
        InitDevice();
    return m_pFont[0].get();
}

// ---------------------------------------------------------------- render pass

void PanoramaVolumeView::RenderScene(bool interactive)
{
    // The scheduler may take the frame over. It gets a callback that enters this method again with
    // the flag it chooses, and a true answer ends this call before anything is drawn. Work with a
    // side effect belongs below this line, or it would run once for the deferred call and again
    // for the real one.
    if (RenderScheduler::Defer(this, [this](bool fast) { RenderScene(fast); }, interactive))
        return;
    solvaneApp* app = GetApp();
    if (!app || !app->m_pDevice || app->m_nWorkspace == 0 || app->m_nWorkspace == 4)
        return;
    gfx::Device& dev = *app->m_pDevice;
    if (!MakeSwapChain(*app))
        return;
    // The open editor's picture follows every 3D frame.
    if (app->m_bTFDialogOpen && g_pViewer)
        if (solvaneDialogs::TransferFunctionsDialog* editor = g_pViewer->GetTransferFunctionsDialog())
            editor->RenderEditor();
    // A missing line drawer means the device objects are not there yet; they are made after the
    // device and swap chain tests and before the scene begins.
    if (!m_pLine)
        InitDevice();
    BeginScene(dev, 0x00000000);
    // DrawTextLabel moves a label clear of the boxes in this list. Kept from the frame before, the
    // old boxes would push each label away from its own former place.
    m_labelsDrawn.clear();
    // Comes before the clip planes and the geometry: both use the camera matrices and m_matProj,
    // and ApplyClipPlanes inverts their product.
    UpdateCameraAndLight();
    DrawBackground(0);
    // The planes enabled here cut what is drawn from this point until the render state is cleared
    // after the volume: curves, section planes, canals, measurement lines, implant parts and the
    // volume itself.
    ApplyClipPlanes();
    RenderPanoramaGeometry();
    DrawNerveCanals();
    DrawMeasurements3D(false);
    DrawImplantParts();
    // Follows the solid parts, since the volume blends over what already stands in the picture.
    RenderVolume(interactive);
    // Switched off so that the values, the outline, the warnings, the border and the small axes
    // are drawn whole even while the volume is cut.
    dev.setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
    // The values over the volume: drawn before it, the bone in front of
    // their place hid them.
    DrawMeasurements3D(true);
    DrawSculptPolygon();
    DrawNerveWarnings();
    // A fast frame gets its border only while a button is held during a move; a full frame has it
    // in any case.
    if (!interactive || m_bNavigating)
        DrawFrame();
    DrawFixtureWarnings();
    DrawMiniAxis();
    // The frame had put this view's m_matProj into the main effect. The shared camera's own
    // projection goes back in before the frame ends, for whoever draws with the effect next.
    if (gfx::Effect* fx = MainEffect())
        if (ViewCamera* camera = Camera())
            fx->setMatrix("matProj", camera->m_matProj);
    PresentScene(dev);
}

// The projection sent to the effect is the view's m_matProj, not the camera's. The pickers and
// WorldToScreen project through the same matrix, which is why a handle is hit where it is seen; a
// change here has to reach them too.
void PanoramaVolumeView::UpdateCameraAndLight()
{
    ViewCamera* camera = Camera();
    gfx::Effect* fx = SetLightAndProjection(&m_vEye);
    if (!camera || !fx)
        return;
    fx->setMatrix("matWorld", camera->m_matWorld);
    fx->setMatrix("matView", camera->m_matView);
    fx->setMatrix("matProj", m_matProj);
}

void PanoramaVolumeView::RenderVolume(bool interactive)
{
    // Two paths: the sculpted copy when a sculpture is active and its texture exists, otherwise
    // the extracted surface with the lit volume over it. The interactive flag matters to the
    // second path alone.
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    if (!app || !app->m_bStudyLoaded || !camera)
        return;
    gfx::Effect* volumeFx = app->m_pResources.effect(ResourceTable::VolumeEffect);
    if (!volumeFx)
        return;
    if (app->m_bSculptActive && app->m_pSculptTexture) {
        // The sculpted copy, always with the full slice count, the view's own
        // colour table and the opacity factor itself; values outside the cut
        // range are dropped as the lit volume drops them, so no grey piles
        // over the bone.
        if (gfx::Effect* fx = MainEffect()) {
            fx->setMatrix("matWorld", camera->m_matWorld);
            fx->setMatrix("matView", camera->m_matView);
            fx->setMatrix("matProj", m_matProj);
            // Row-vector order: a point goes through the world matrix first and the view matrix
            // second, so the product is world * view and must not be swapped.
            const Matrix worldView = camera->m_matWorld * camera->m_matView;
            RenderVolumeSlicesClipped(fx, &worldView, float(app->m_nSliceCount), m_nTFIndex, m_fOpacity, 1.0f);
        }
        // Leaves before the uncut volume and the extracted surface are drawn; either of them would
        // fill the cut again.
        return;
    }
    // The extracted bone surface, lit, when one was built; the volume blends over it.
    if (gfx::Effect* fx = MainEffect())
        solvane::MarchingCubePoly::GetInstance().DrawVolumePoly(fx, camera->m_matWorld, camera->m_matView, m_matProj);
    volumeFx->setTechnique("VolumeRender");
    volumeFx->setMatrix("matProj", m_matProj);
    // Fast frames take a third of the slices by integer division: a count of 600 becomes 200, and
    // 500 becomes 166.
    const int slices = interactive ? app->m_nSliceCount / 3 : app->m_nSliceCount;
    // The lit path takes the opacity factor divided by 2.5, so a factor of 1 arrives as 0.4; the
    // sculpted path above passes it on unchanged.
    RenderVolumeSlicesLit(volumeFx, &camera->m_matWorld, &camera->m_matView, &m_matProj, float(slices),
                          m_fOpacity / 2.5f);
}

// The lock is set when the press landed on a measurement mark, the drag mode when it grabbed a
// manipulator. In both cases the travel belongs to that object, and turning the view as well would
// carry it away from under the cursor.
void PanoramaVolumeView::RotateByDrag(QPoint p)
{
    if (m_bPickLock || m_nDragMode)
        return;
    if (PanoramaManager* m = Manager())
        m->SetRotationCursor();
    TurnByDrag(m_ptLastCursor, p);
}

// dy is the travel since the last move event, positive when the cursor went up, because
// OnMouseMove passes the old y minus the new one and then renews the old point.
void PanoramaVolumeView::ZoomByDrag(float dy)
{
    if (m_bRButtonDown)
        ZoomStep(dy);
}

void PanoramaVolumeView::SetHoverFocus(QPoint p)
{
    if (PanoramaManager* m = Manager())
        m->ClearHoverFlags();
    m_bHovered = 0;
    if (QRect(0, 0, m_rcClient.right(), m_rcClient.bottom()).contains(p))
        m_bHovered = 1;
    // Focus follows the pointer, so Delete, Escape, the arrow keys and the Control and Shift
    // states reach the view under the cursor without a click.
    if (!hasFocus())
        setFocus();
}

// Projects a point to client pixels through the given world matrix, the camera's view matrix and
// m_matProj. The world matrix has to match the point's space: the camera's for scene points, a
// part's pick matrix for points of its model. Without a camera out is not written, and the return
// value is 0 either way, so callers test the camera themselves beforehand.
int PanoramaVolumeView::WorldToScreen(const Vec3* point, float* out, const Matrix* world) const
{
    ViewCamera* camera = Camera();
    if (!camera)
        return 0;
    Vec3 s;
    ProjectToScreen(&s, point, float(m_rcClient.width()), float(m_rcClient.height()), &camera->m_matView,
                    &m_matProj, world);
    out[0] = s.x;
    out[1] = s.y;
    return 0;
}

// Works in three steps: the text is measured, the measured box is moved clear of earlier labels,
// and the caller's rectangle is shifted by the same amount and drawn into. A label drawn earlier
// in the frame therefore keeps its place and a later one gives way, so the order of the overlays
// decides who moves.
void PanoramaVolumeView::DrawTextLabel(const QString& text, int left, int top, int right, int bottom,
                                       unsigned format, unsigned color, int font)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_pDevice)
        return;
    if (!m_pFont[0])
        InitDevice();
    // Index 0 and 1 name their slots; any other value falls to slot 2, so an odd number can't
    // reach past the array.
    gfx::Font* f = m_pFont[font == 0 ? 0 : font == 1 ? 1 : 2].get();
    if (!f)
        return;
    // Where the text stands, moved by the placement every 2D view's labels
    // share: inside the view, clear of the labels this frame drew before.
    gfx::Rect r{left, top, right, bottom};
    // DT_CALCRECT fits r to the text and draws nothing; the real drawing comes last.
    f->drawText(text, &r, format | gfx::DT_CALCRECT, color);
    const QRect box(r.left, r.top, r.right - r.left, r.bottom - r.top);
    const QRect placed = PlaceLabelBox(box, QRect(0, 0, m_rcClient.width(), m_rcClient.height()), m_labelsDrawn);
    m_labelsDrawn.push_back(placed);
    // Only the shift is taken from the placed box. A box moved from (320, 180) to (320, 206) gives
    // (0, 26), which is added to the caller's rectangle, so centring flags still work against the
    // size the caller chose.
    const QPoint shift = placed.topLeft() - box.topLeft();
    gfx::Rect at{left + shift.x(), top + shift.y(), right + shift.x(), bottom + shift.y()};
    DrawTextWith(f, text, at, format, color);
}

void PanoramaVolumeView::DrawFrame()
{
    viewframe::DrawBorder(m_pLine.get(), m_rcClient, viewframe::BorderColour(m_bCaptureHighlight, m_bHovered));
}

// ---------------------------------------------------------------- drawing helpers

void PanoramaVolumeView::DrawPointCircle(float x, float y, unsigned color)
{
    if (!m_pLine)
        return;
    // The unit circle is computed once, in steps of one degree with 0.017453292 as radians per
    // degree. Its 361 points include both 0 and 360, so the line strip closes. The radius of 5
    // pixels equals the reach of the pick box in PickMeasurePoints; change both together.
    static std::vector<Vec2> unit;
    if (unit.empty())
        for (int k = 0; k <= 360; ++k)
            unit.emplace_back(std::sin(float(k) * 0.017453292f), std::cos(float(k) * 0.017453292f));
    std::vector<Vec2> pts(unit.size());
    for (size_t k = 0; k < unit.size(); ++k)
        pts[k] = Vec2(unit[k].x * 5 + x, unit[k].y * 5 + y);
    m_pLine->draw(pts.data(), int(pts.size()), color);
}

// ---------------------------------------------------------------- overlays

void PanoramaVolumeView::DrawMeasurements3D(bool texts)
{
    // Called twice a frame: with false for the lines, which lie in the scene before the volume,
    // and with true for the marks and values, which go over it. Records of other kinds are passed
    // over.
    for (int i = 0; i < int(m_vecMeasurements.size()); ++i) {
        if (m_vecMeasurements[size_t(i)].m_nKind == kMeasureDistance3D)
            DrawDistance3D(i, texts);
        else if (m_vecMeasurements[size_t(i)].m_nKind == kMeasureAngle3D)
            DrawAngle3D(i, texts);
    }
}

namespace {

// A record counts as selected through its own flag or through one active point, so the colour
// changes for the whole measurement when a single end is grabbed.
bool RecordSelected(const MeasurementRecord& r, const std::vector<MeasurePoint>& pts)
{
    if (r.m_bSelected)
        return true;
    for (const MeasurePoint& p : pts)
        if (p.m_bActive)
            return true;
    return false;
}

} // namespace

void PanoramaVolumeView::DrawDistance3D(int index, bool texts)
{
    ViewCamera* camera = Camera();
    const MeasurementRecord& r = m_vecMeasurements[size_t(index)];
    const auto& pts = r.m_distance3D.m_points;
    if (!camera || pts.size() < 2)
        return;
    const bool selected = RecordSelected(r, pts);
    const Vec3 line[2] = {pts[0].m_vPos, pts[1].m_vPos};
    if (texts) {
        // The end marks sit on the bone's face: drawn over the volume, as
        // the value is, or the bone covers them.
        for (const Vec3& p : line) {
            float s[2];
            WorldToScreen(&p, s, &camera->m_matWorld);
            DrawPointCircle(s[0], s[1], selected ? 0xFFFF0000 : 0xFFFFFFFF);
        }
        float a[2];
        // The value hangs one unit above the second point along Y in the scene, then 20 pixels to
        // the right. An anchor at pixel (300, 200) gives the rectangle 320 to 360 by 180 to 220.
        const Vec3 anchor(line[1].x, line[1].y + 1, line[1].z);
        WorldToScreen(&anchor, a, &camera->m_matWorld);
        DrawTextLabel(PanoVolume::Distance3DText(line[0], line[1]), int(a[0] + 20), int(a[1] - 20), int(a[0] + 60),
                      int(a[1] + 20), gfx::DT_VCENTER, 0xFFABF200, 2);
        return;
    }
    // The world matrix is set again because the draws before this one may have left another one in
    // the effect.
    if (gfx::Effect* fx = MainEffect())
        fx->setMatrix("matWorld", camera->m_matWorld);
    DrawLineWorld(line, 2, true, selected ? Vec4(0, 1, 0, 1) : Vec4(1, 0, 0, 1));
}

// Drawn from the first press on, when the record holds two points: then one leg and two marks
// show, and the texts wait for the third point.
void PanoramaVolumeView::DrawAngle3D(int index, bool texts)
{
    ViewCamera* camera = Camera();
    const MeasurementRecord& r = m_vecMeasurements[size_t(index)];
    const auto& pts = r.m_angle3D.m_points;
    if (!camera || pts.size() < 2)
        return;
    const bool selected = RecordSelected(r, pts);
    std::vector<Vec3> p;
    for (const MeasurePoint& q : pts)
        p.push_back(q.m_vPos);
    if (!texts) {
        if (gfx::Effect* fx = MainEffect())
            fx->setMatrix("matWorld", camera->m_matWorld);
        // At most three points go into the strip; with two, only the first leg is drawn.
        DrawLineWorld(p.data(), int(std::min<size_t>(p.size(), 3)), true,
                      selected ? Vec4(0, 1, 0, 1) : Vec4(1, 0, 0, 1));
        return;
    }
    for (const Vec3& q : p) {
        float s[2];
        WorldToScreen(&q, s, &camera->m_matWorld);
        DrawPointCircle(s[0], s[1], selected ? 0xFFFF0000 : 0xFFFFFFFF);
    }
    QString internal, external;
    // A true answer means three points are present, which is what makes the reading of p[2] below
    // valid. Without texts the marks drawn above remain.
    if (!PanoVolume::Angle3DTexts(p, &internal, &external))
        return;
    float a[2];
    WorldToScreen(&p[2], a, &camera->m_matWorld);
    const int x = int(a[0]), y = int(a[1]);
    DrawTextLabel(internal, x + 20, y - 20, x + 60, y + 20, gfx::DT_VCENTER, 0xFFABF200, 2);
    // The second text stands 24 pixels under the first, both beside the third point; PlaceLabelBox
    // may still move either of them.
    DrawTextLabel(external, x + 20, y + 4, x + 60, y + 44, gfx::DT_VCENTER, 0xFFABF200, 2);
}

void PanoramaVolumeView::DrawSculptPolygon()
{
    if (!StudyLoaded() || m_vecSculptPolygon.empty() || !m_pLine)
        return;
    m_pLine->setWidth(1.0f);
    m_pLine->setPattern(0xFFFFFFFF);
    m_pLine->setAntialias(true);
    // The outline is stored as fractions of the client size, so it keeps its place when the view
    // is resized: 0.25 is pixel 200 at a width of 800 and pixel 300 at 1200.
    const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
    // Neighbouring points are joined and no closing edge is added. The outline looks open until
    // CloseSculptPolygon makes its last point equal to the first.
    for (size_t i = 0; i + 1 < m_vecSculptPolygon.size(); ++i) {
        const Vec2 seg[2] = {{m_vecSculptPolygon[i].x * w, m_vecSculptPolygon[i].y * h},
                             {m_vecSculptPolygon[i + 1].x * w, m_vecSculptPolygon[i + 1].y * h}};
        m_pLine->draw(seg, 2, 0xFFFF8000);
    }
}

void PanoramaVolumeView::DrawNerveWarnings()
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    if (!app || !camera || app->m_vecFixtures.empty() || app->m_vecNerves.empty())
        return;
    // Two passes: this one stores the distance in each fixture, the next one draws from the stored
    // values. The nearest point is written only within range, so it keeps its last value while the
    // distance is 1000.
    for (FixtureObject& f : app->m_vecFixtures) {
        const PanoVolume::NerveProximity p = PanoVolume::FixtureNerveDistance(f, app->m_vecNerves);
        f.m_fNerveDistance = p.distance;
        if (p.distance < 1000.0f)
            f.m_vNearestNervePoint = p.nearest;
    }
    for (const FixtureObject& f : app->m_vecFixtures) {
        // Distances inside a canal are negative and pass this test too: -0.3 and 0.15 warn, 0.2
        // does not.
        if (f.m_fNerveDistance >= PanoVolume::kNerveWarningDistance)
            continue;
        float s[2];
        WorldToScreen(&f.m_vNearestNervePoint, s, &camera->m_matWorld);
        DrawTextLabel(tr("Warning!!!"), int(s[0] - 200), int(s[1] - 100), int(s[0] + 50), int(s[1] + 100),
                      gfx::DT_CENTER | gfx::DT_VCENTER, 0xFFE1FF00, 2);
    }
}

// Each pair is looked at once, the later index always second: four fixtures give six pairs. The
// cheap test on the positions spares the mesh comparison for pairs further apart than 1 unit, for
// which FixturePairDistance would answer 1000 anyway.
void PanoramaVolumeView::DrawFixtureWarnings()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    if (!app || app->m_vecFixtures.size() < 2 || (m && m->m_bPlacing))
        return;
    const int n = int(app->m_vecFixtures.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (gfx::Vec3Length(app->m_vecFixtures[size_t(i)].m_vPosition - app->m_vecFixtures[size_t(j)].m_vPosition)
                <= 1.0f)
                DrawFixturePairWarning(i, j);
}

// Both indices must be valid, as the pair loop above guarantees. The label stands at the second
// fixture's position, and a distance of exactly 0.1 does not warn.
void PanoramaVolumeView::DrawFixturePairWarning(int first, int second)
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    if (!app || !camera)
        return;
    const FixtureObject& a = app->m_vecFixtures[size_t(first)];
    const FixtureObject& b = app->m_vecFixtures[size_t(second)];
    if (PanoVolume::FixturePairDistance(a, b, camera->m_matWorld) >= PanoVolume::kFixtureWarningDistance)
        return;
    float s[2];
    WorldToScreen(&b.m_vPosition, s, &camera->m_matWorld);
    DrawTextLabel(tr("Warning!!!"), int(s[0] - 5), int(s[1] - 2), int(s[0] + 5), int(s[1]),
                  gfx::DT_CENTER | gfx::DT_VCENTER, 0xFFE10000, 2);
}

// ---------------------------------------------------------------- section planes, outline, canals, glyph

void PanoramaVolumeView::ApplyClipPlanes()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    ViewCamera* camera = Camera();
    if (!app || !m || !camera || !app->m_pDevice)
        return;
    gfx::Device& dev = *app->m_pDevice;
    Matrix inv;
    // A singular product has no inverse; the method then leaves the planes and the enable state as
    // they were.
    if (!gfx::MatrixInverse(&inv, nullptr, camera->m_matWorld * camera->m_matView * m_matProj))
        return;
    // The planes are built from scene points but handed over in clip space. A plane is carried
    // through a matrix by the transposed inverse of it, here of world * view * projection; the
    // matrix used for points would tilt the plane.
    const Matrix M = gfx::MatrixTranspose(inv);
    // Sagittal, coronal and axial clipping quads of the panorama work space.
    const int quads[3] = {3, 2, 0};
    // Clip slots 0, 1 and 2 take the quads 3, 2 and 0. After the loop m_vClipPoint and m_clipPlane
    // hold the values of the last quad.
    for (int k = 0; k < 3; ++k) {
        const Vec3* q = app->m_mprPlaneQuads[quads[k]];
        for (int j = 0; j < 3; ++j)
            m_vClipPoint[j] = q[j];
        // Three points define the plane, and reversing their order reverses its normal. The flip
        // therefore keeps the other half of the volume without moving the cut.
        m_clipPlane = m->m_bClipFlip ? gfx::PlaneFromPoints(q[0], q[1], q[2]) : gfx::PlaneFromPoints(q[2], q[1], q[0]);
        dev.setClipPlane(k, gfx::PlaneTransform(m_clipPlane, M));
    }
    // The value is a bit mask with one bit for each slot: 7 = 1 + 2 + 4 enables the three planes
    // set above. They are computed even with clipping off, so switching it on needs nothing else.
    dev.setRenderState(gfx::RS_CLIPPLANEENABLE, m->m_bClipping ? 7 : 0);
}

void PanoramaVolumeView::RenderPanoramaGeometry()
{
    ViewCamera* camera = Camera();
    gfx::Effect* fx = MainEffect();
    PanoramaManager* m = Manager();
    if (!camera || !fx || !StudyLoaded())
        return;
    fx->setMatrix("matWorld", camera->m_matWorld);
    fx->setMatrix("matView", camera->m_matView);
    if (m && m->m_b2D3D)
        DrawCrossSectionPlane();
    // Called whether or not the planes are shown, because it refreshes the corners through
    // UpdateSectionPlane before it decides to draw.
    DrawSectionPlane();
    PanoramaWidget* p = Panel();
    // The offset curves are drawn unless the panel exists and has switched them off.
    if (!p || !p->m_bCurveOff) {
        DrawFirstOffsetCurve();
        DrawSecondOffsetCurve();
    }
}

// Recomputes the four corners from the axial view's first section line. With atCentre the stored
// wheel offset is ignored but not reset, so a later call with false returns to the shifted plane.
// Without an axial view the corners keep their last values.
void PanoramaVolumeView::UpdateSectionPlane(bool atCentre)
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    gfx::Effect* fx = MainEffect();
    if (!app)
        return;
    PrepareVolumePlane(fx, 3.0f);
    if (fx) {
        if (m && m->m_b2D3D) {
            fx->setFloat("brightness", app->m_fBrightness);
            fx->setFloat("contrast", app->m_fContrast);
        }
        fx->commitChanges();
    }
    PanoramaAxialView* axial = AxialView();
    if (!axial)
        return;
    PanoVolume::SectionPlaneCorners(axial->m_sectionLines[0][0], axial->m_sectionLines[0][1],
                                    atCentre ? 0.0f : m_fSectionOffset, app->m_volumeInfo.extent[2],
                                    m_vSectionCorner);
}

void PanoramaVolumeView::DrawSectionPlane()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    gfx::Effect* fx = MainEffect();
    UpdateSectionPlane(false);
    if (!app || !fx || !app->m_pDevice || !m || !m->m_b2D3D)
        return;
    const float w = app->m_volumeInfo.extent[0], h = app->m_volumeInfo.extent[1];
    if (w <= 0 || h <= 0)
        return;
    PlaneVertex v[4];
    for (int k = 0; k < 4; ++k) {
        const Vec3& c = m_vSectionCorner[k];
        // The corners lie in the volume's centred space, so half the extent is added before
        // dividing: with w = 160, x = -80 gives 0, x = 0 gives 0.5 and x = 40 gives 0.75. In depth
        // the first two corners take the texture's top and the last two its bottom.
        const Vec3 t((c.x + w / 2) / w, (c.y + h / 2) / h, k < 2 ? 1.0f : 0.0f);
        v[k] = {c, t, t};
    }
    DrawPlaneFan(*fx, v, 4);
    // The first corner is repeated at the end so that the strip closes into a frame.
    const Vec3 loop[5] = {m_vSectionCorner[0], m_vSectionCorner[1], m_vSectionCorner[2], m_vSectionCorner[3],
                          m_vSectionCorner[0]};
    app->m_pDevice->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    DrawLineWorld(loop, 5, true, Vec4(1, 1, 0, 1));
}

void PanoramaVolumeView::DrawCrossSectionPlane()
{
    solvaneApp* app = GetApp();
    gfx::Effect* fx = MainEffect();
    PanoramaAxialView* axial = AxialView();
    if (!app || !fx || !axial || !app->m_pDevice)
        return;
    const VolumeInfo& vi = app->m_volumeInfo;
    // The dimensions divide the texture coordinates below; before a volume is there they may be 0.
    if (vi.dims[0] <= 0 || vi.dims[1] <= 0)
        return;
    PrepareVolumePlane(fx, 3.0f);
    fx->commitChanges();
    Vec3 c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = axial->m_voxelFrames[0].corners[k];
    // c is a copy, so the axial view's own frame keeps its corners. The last two are brought down
    // to slice 0, where their texture coordinate is 0 as well.
    c[2].z = c[3].z = 0;
    const Vec3 half(vi.extent[0] / 2, vi.extent[1] / 2, vi.extent[2] / 2);
    PlaneVertex v[4];
    Vec3 loop[5];
    for (int k = 0; k < 4; ++k) {
        // Corners are voxel positions: they become world units, then half the extent is taken off
        // to reach the centred space the scene is drawn in. The texture coordinate comes from the
        // voxel value itself, so voxel 128 of 512 gives 0.25.
        loop[k] = app->VoxelToWorld(c[k]) - half;
        const Vec3 t(c[k].x / float(vi.dims[0]), c[k].y / float(vi.dims[1]), k < 2 ? 1.0f : 0.0f);
        v[k] = {loop[k], t, t};
    }
    loop[4] = loop[0];
    DrawPlaneFan(*fx, v, 4);
    DrawLineWorld(loop, 5, true, Vec4(0, 1, 0, 1));
}

namespace {

// The band's offset curves at the axial level, as line pairs.
std::vector<Vec3> CurveSegments(const std::vector<CurveSample>& c, float level)
{
    std::vector<Vec3> out;
    // Written as i + 1 < size, so an empty curve gives no pass; size - 1 would wrap around for it.
    // Inner samples are repeated because the result is a list of separate lines: five samples give
    // four lines, that is eight points.
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        out.emplace_back(c[i].m_vWorld.x, c[i].m_vWorld.y, level);
        out.emplace_back(c[i + 1].m_vWorld.x, c[i + 1].m_vWorld.y, level);
    }
    return out;
}

// The height at which both offset curves are drawn, read from the first corner of plane quad 1;
// they move with that plane at the next frame. Without an app it is 0.
float AxialLevel()
{
    solvaneApp* app = GetApp();
    return app ? app->m_mprPlaneQuads[1][0].z : 0.0f;
}

} // namespace

void PanoramaVolumeView::DrawFirstOffsetCurve()
{
    PanoramaAxialView* axial = AxialView();
    if (!axial)
        return;
    // One draw for the whole curve: the same lines as one per segment.
    const std::vector<Vec3> seg = CurveSegments(axial->m_curve.m_vecOffsetCurve1, AxialLevel());
    if (!seg.empty())
        DrawLineWorld(seg.data(), int(seg.size()), false, Vec4(1, 0.5f, 0.5f, 1));
}

// Draws the second curve together with the two short lines that join its ends to the first curve,
// so the pair shows as a closed band.
void PanoramaVolumeView::DrawSecondOffsetCurve()
{
    PanoramaAxialView* axial = AxialView();
    if (!axial)
        return;
    const auto& a = axial->m_curve.m_vecOffsetCurve1;
    const auto& b = axial->m_curve.m_vecOffsetCurve2;
    if (b.empty())
        return;
    const float level = AxialLevel();
    std::vector<Vec3> seg = CurveSegments(b, level);
    if (!a.empty()) {
        // The last index both curves have. Each was tested for being empty, so the subtraction
        // can't wrap; lengths of 200 and 198 give 197.
        const size_t m = std::min(a.size(), b.size()) - 1;
        for (size_t i : {size_t(0), m}) {
            seg.emplace_back(a[i].m_vWorld.x, a[i].m_vWorld.y, level);
            seg.emplace_back(b[i].m_vWorld.x, b[i].m_vWorld.y, level);
        }
    }
    if (!seg.empty())
        DrawLineWorld(seg.data(), int(seg.size()), false, Vec4(1, 0.5f, 0.5f, 1));
}

void PanoramaVolumeView::DrawNerveCanals()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    // Without a manager the canals are drawn; its switch can hide them, but its absence does not.
    if (!app || (m && !m->m_bShowNerves))
        return;
    DrawNerveTubes(app->m_vecNerves);
}

// ---------------------------------------------------------------- implant drawing

void PanoramaVolumeView::DrawImplantParts()
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    if (!app || !app->m_bStudyLoaded || !camera)
        return;
    const Matrix& C = camera->m_matWorld;
    const int s = app->m_nSelectedFixture;
    // The fixture waiting for its double click follows the bone under the cursor.
    if (s >= 0 && s < int(app->m_vecFixtures.size()) && app->m_vecFixtures[size_t(s)].m_bPlaced != 1) {
        const FixtureObject& f = app->m_vecFixtures[size_t(s)];
        const Matrix W = gfx::MatrixTranslation(m_vHoverPointView.x, m_vHoverPointView.y, m_vHoverPointView.z) * C;
        DrawMesh(WaitingFixtureMesh(f, f.m_bUpperJaw == 1), W, m_bHoverOnBone ? Vec4(0.8f, 0.8f, 0.8f, 1) : Vec4(1, 0, 0, 1), 13, true);
    }
    const int n = int(app->m_vecFixtures.size());
    // Fixtures are drawn in a pass of their own; abutments and crowns follow in the next, so the
    // crown colour with alpha 0.8 comes after the fixtures it covers.
    for (int i = 0; i < n; ++i) {
        if (!AllParts(app, i))
            continue;
        const FixtureObject& f = app->m_vecFixtures[size_t(i)];
        if (f.m_vecMesh.empty())
            continue;
        // The same matrix serves the pickers, so the mesh and its handles are hit exactly where
        // they are drawn.
        const Matrix W = PanoVolume::FixturePickMatrix(f, C);
        DrawMesh(f.m_vecMesh, W, f.m_bHighlighted ? Vec4(1, 1, 1, 1) : Vec4(0.8f, 0.8f, 0.8f, 1), 13, true);
        if (m_bShowImplantAxis && !f.m_vecManipMesh[9].empty())
            DrawMesh(f.m_vecManipMesh[9], W, Vec4(0.3f, 0.3f, 0.3f, 1), 3, false);
    }
    const bool abutmentPicked = AllParts(app, s) && app->m_vecAbutments[size_t(s)].m_bHighlighted;
    for (int i = 0; i < n; ++i) {
        if (!AllParts(app, i))
            continue;
        const FixtureObject& f = app->m_vecFixtures[size_t(i)];
        const AbutmentObject& a = app->m_vecAbutments[size_t(i)];
        if (!a.m_vecMesh.empty() && f.m_info.m_bDisplayAbutment)
            DrawMesh(a.m_vecMesh, PanoVolume::AbutmentPickMatrix(a, f, C),
                     abutmentPicked ? Vec4(1, 1, 1, 1) : Vec4(0.8f, 0.8f, 0.8f, 1), 13, true);
        const CrownObject& c = app->m_vecCrowns[size_t(i)];
        // The crown is drawn at its own scale, as the implant views draw it.
        if (!c.m_vecMesh.empty() && f.CrownShown())
            DrawMesh(c.m_vecMesh,
                     gfx::MatrixScaling(c.m_fScale[0], c.m_fScale[1], c.m_fScale[2])
                         * PanoVolume::CrownPickMatrix(c, f, C),
                     abutmentPicked ? Vec4(0, 0, 0, 1) : Vec4(1, 1, 1, 0.8f), 13, true);
    }
    // From here on only the selected implant is concerned: its handles and its guide line.
    if (!AllParts(app, s))
        return;
    static const Vec4 colors[6] = {{0.06f, 0.48f, 0.27f, 1}, {0.43f, 0.04f, 0.04f, 1}, {0.14f, 0.24f, 0.59f, 1},
                                   {0.06f, 0.48f, 0.27f, 1}, {0.38f, 0.04f, 0.04f, 1}, {0.14f, 0.24f, 0.59f, 1}};
    // Entries 0 to 2 are rings and 6 to 8 arrows, the same mesh numbers in the same order as
    // kFixturePicks. Both tables have to change together, or a handle other than the one pressed
    // would answer.
    static const int meshes[6] = {0, 1, 2, 6, 7, 8};
    const FixtureObject& f = app->m_vecFixtures[size_t(s)];
    // The implant-axis switch hides the axis arrows alone: the manipulators
    // stay in sight, since a press on them still grabs them.
    if (ManipulatorShown(0, s)) {
        const Matrix W = PanoVolume::FixturePickMatrix(f, C);
        for (int k = 0; k < 6; ++k)
            DrawMesh(f.m_vecManipMesh[size_t(meshes[k])], W, colors[k], 3, k == 0);
    }
    // The picked fixture's A-B guide line with its labels.
    gfx::Effect* fx = MainEffect();
    // The line is sent straight from the fixture's own two points, hence the plain position
    // format, a stride of one Vec3 and a line list of one line. The points are in model space, so
    // W goes into the effect first.
    if (f.m_bPlaced && f.m_bHighlighted && !abutmentPicked && fx && app->m_pDevice) {
        const Matrix W = PanoVolume::FixturePickMatrix(f, C);
        fx->setMatrix("matWorld", W);
        app->m_pDevice->setFVF(gfx::FVF_XYZ);
        fx->setTechnique("Mesh");
        fx->setVector("LineColor", Vec4(1, 1, 0, 1));
        fx->begin(nullptr, 0);
        fx->beginPass(2);
        app->m_pDevice->drawPrimitiveUP(gfx::PT_LINELIST, 1, f.m_vGuideLine[0].data(), int(sizeof(Vec3)));
        fx->endPass();
        fx->end();
        // The scene's matrix goes back in before anything else draws. The two letters do not need
        // W in the effect, since WorldToScreen receives it directly.
        fx->setMatrix("matWorld", C);
        const char* names[2] = {"A", "B"};
        for (int k = 0; k < 2; ++k) {
            float p[2];
            WorldToScreen(&f.m_vGuideLine[0][size_t(k)], p, &W);
            DrawTextLabel(QString::fromLatin1(names[k]), int(p[0] - 5), int(p[1] - 5), int(p[0] + 5), int(p[1] + 5),
                          gfx::DT_CENTER | gfx::DT_VCENTER, 0xFFE18000, 1);
        }
    }
    const CrownObject& c = app->m_vecCrowns[size_t(s)];
    // Crown handles use the crown's matrix and hang on their own test, so a locked crown shows
    // none even while it is highlighted.
    if (ManipulatorShown(1, s)) {
        const Matrix W = PanoVolume::CrownPickMatrix(c, f, C);
        for (int k = 0; k < 6; ++k)
            DrawMesh(c.m_vecManipMesh[size_t(meshes[k])], W, k == 4 ? colors[1] : colors[k], 3, true);
    }
}

// ---------------------------------------------------------------- picking and placement

bool PanoramaVolumeView::HitTestBone(float x, float y)
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    if (!app || !camera || !app->m_bStudyLoaded)
        return false;
    // pick is local and the members are written only after the search has worked; a failed one
    // leaves the last hover point and flag standing.
    MprSurfacePick pick;
    if (!PickShownSurface(x, y, &m_vRayOrigin, &m_vRayDir, &pick))
        return false;
    m_vHoverPointView = pick.point;
    // Off bone the march ends far beyond the view's depth range; the red
    // preview waits where the ray passes the volume's centre, so it stays in sight.
    if (!pick.hit)
        m_vHoverPointView = m_vRayOrigin + m_vRayDir * gfx::Vec3Dot(Vec3() - m_vRayOrigin, m_vRayDir);
    // On bone this is the same point carried through the camera; PlaceFixture takes both forms.
    // Placement is refused while m_bHoverOnBone is 0, so the pair is used only after a hit.
    m_vHoverPoint = gfx::Vec3TransformCoord(pick.point, camera->m_matWorld);
    m_bHoverOnBone = pick.hit ? 1 : 0;
    return pick.hit;
}

void PanoramaVolumeView::ShowWaitingFixture()
{
    if (!StudyLoaded() || !isVisible())
        return;
    // No move has reached the view yet when the fixture starts waiting, so the hover point may be
    // old. The test is run once at the cursor, or at the middle of the view when the cursor is
    // elsewhere, so that the preview shows at once.
    QPoint at = mapFromGlobal(QCursor::pos());
    if (!rect().contains(at))
        at = rect().center();
    HitTestBone(float(at.x()), float(at.y()));
    RenderScene(false);
}

void PanoramaVolumeView::PlaceSelectedFixture()
{
    solvaneApp* app = GetApp();
    const int i = app ? app->m_nSelectedFixture : -1;
    if (i < 0 || i >= int(app->m_vecFixtures.size()))
        return;
    // Relies on the hover points of the last HitTestBone; the double click runs that test itself
    // just before. A fixture that is placed already or has no model is refused by PlaceFixture and
    // stays as it is.
    FixtureObject& f = app->m_vecFixtures[size_t(i)];
    if (!PanoVolume::PlaceFixture(f, m_vHoverPointView, m_vHoverPoint, int(app->m_vecFixtures.size()) - 1))
        return;
}

// Second of the three placement steps. Success builds the density cylinder and ends the placing
// state; on a refusal the method returns early and m_bPlacing stays set.
void PanoramaVolumeView::PlaceSelectedAbutment()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    const int i = app ? app->m_nSelectedFixture : -1;
    if (i < 0 || i >= int(app->m_vecAbutments.size()) || !m)
        return;
    if (!PanoVolume::PlaceAbutment(app->m_vecAbutments[size_t(i)], m->GetAbutmentOffset(i)))
        return;
    if (ImplantModelView* v = ModelView())
        v->BuildDensityCylinder();
    m->m_bPlacing = false;
}

// Last of the three steps, so the outlines of all three parts are projected here, once each has
// its final pose. The fixture is passed along because an upper-jaw one turns the crown's axes.
void PanoramaVolumeView::PlaceSelectedCrown()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    const int i = app ? app->m_nSelectedFixture : -1;
    if (i < 0 || i >= int(app->m_vecCrowns.size()) || i >= int(app->m_vecFixtures.size()) || !m)
        return;
    if (!PanoVolume::PlaceCrown(app->m_vecCrowns[size_t(i)], m->GetCrownOffset(i), app->m_vecFixtures[size_t(i)]))
        return;
    ProjectFixtureToPanorama(i);
    ProjectAbutmentToPanorama(i);
    ProjectCrownToPanorama(i);
}

// The shared projection onto the panorama; nothing without a curve.
void PanoramaVolumeView::ProjectFixtureToPanorama(int index)
{
    solvaneApp* app = GetApp();
    if (const PanoramaCurveState* curve = PanoramaManager::WorkspaceCurve())
        if (app)
            ImplantProjection::ProjectFixture(*curve, *app, index);
}

void PanoramaVolumeView::ProjectAbutmentToPanorama(int index)
{
    solvaneApp* app = GetApp();
    if (const PanoramaCurveState* curve = PanoramaManager::WorkspaceCurve())
        if (app)
            ImplantProjection::ProjectAbutment(*curve, *app, index);
}

void PanoramaVolumeView::ProjectCrownToPanorama(int index)
{
    solvaneApp* app = GetApp();
    if (const PanoramaCurveState* curve = PanoramaManager::WorkspaceCurve())
        if (app)
            ImplantProjection::ProjectCrown(*curve, *app, index);
}

void PanoramaVolumeView::BuildFixtureAxisLines(int index)
{
    solvaneApp* app = GetApp();
    if (app && index >= 0 && index < int(app->m_vecFixtures.size()))
        ImplantManipulators::BuildFixtureAxisLines(app->m_vecFixtures[size_t(index)]);
}

// ---------------------------------------------------------------- manipulators

Matrix* PanoramaVolumeView::GetFixturePickMatrix(Matrix* out, int index) const
{
    // The app, the camera and the index are used untested here and in the two getters below. A
    // caller has to make sure of them first, as the pickers do through Camera() and
    // ManipulatorShown.
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    *out = PanoVolume::FixturePickMatrix(app->m_vecFixtures[size_t(index)], camera->m_matWorld);
    return out;
}

Matrix* PanoramaVolumeView::GetAbutmentPickMatrix(Matrix* out, int index) const
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    *out = PanoVolume::AbutmentPickMatrix(app->m_vecAbutments[size_t(index)], app->m_vecFixtures[size_t(index)],
                                          camera->m_matWorld);
    return out;
}

Matrix* PanoramaVolumeView::GetCrownPickMatrix(Matrix* out, int index) const
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    *out = PanoVolume::CrownPickMatrix(app->m_vecCrowns[size_t(index)], app->m_vecFixtures[size_t(index)],
                                       camera->m_matWorld);
    return out;
}

MeshVertex* PanoramaVolumeView::TransformMeshVertex(MeshVertex* out, const MeshVertex& vertex, const Matrix& m)
{
    *out = vertex;
    // Only the position goes through the matrix; the vertex's other fields stay as copied. The
    // coordinates are read before out is changed by the assignments below.
    const Vec3 p = gfx::Vec3TransformCoord(Vec3(vertex.x, vertex.y, vertex.z), m);
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
    return out;
}

namespace {

// One manipulator of a part kind: 0 fixture, 1 crown, 2 abutment.
struct PickTarget
{
    // Index into the part's m_vecManipMesh. The same handle can have another index on another
    // part: the X arrow is 6 on a fixture and 2 on an abutment.
    int mesh;
    int ring; // -1 for an arrow
    int flag; // 0..5 rot X, Y, Z, move X, Y, Z
};
// The order is the order of testing and the first hit wins, so a ring is preferred to an arrow
// where both lie under the cursor. The abutment's table has no Z ring, which is why its flags jump
// from 1 to 3.
const PickTarget kFixturePicks[6] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {6, -1, 3}, {7, -1, 4}, {8, -1, 5}};
const PickTarget kAbutmentPicks[5] = {{0, 0, 0}, {1, 1, 1}, {2, -1, 3}, {3, -1, 4}, {4, -1, 5}};
// The crown's handles traced by flag; the X arrow has none.
const char* const kCrownPickTraces[6] = {"Fixture XRotate Picking", "Fixture YRotate Picking",
                                         "Fixture ZRotate Picking", nullptr,
                                         "Fixture YDirection Picking", "Fixture ZDirection Picking"};

// Writes each flag, so choosing one clears the others and -1 clears them all. The Z rotation is
// set apart by SetPickFlagZ, which exists for fixtures and crowns; for those both have to be
// called, or an old Z flag survives.
template <typename Part>
void SetPickFlag(Part& p, int flag)
{
    p.m_bPickRotX = flag == 0;
    p.m_bPickRotY = flag == 1;
    p.m_bPickMoveX = flag == 3;
    p.m_bPickMoveY = flag == 4;
    p.m_bPickMoveZ = flag == 5;
}
void SetPickFlagZ(FixtureObject& p, int flag) { p.m_bPickRotZ = flag == 2; }
void SetPickFlagZ(CrownObject& p, int flag) { p.m_bPickRotZ = flag == 2; }

// Leaves the Z rotation out, as SetPickFlag does; callers add m_bPickRotZ for fixtures and crowns.
template <typename Part>
bool AnyPickFlag(const Part& p)
{
    return p.m_bPickRotX || p.m_bPickRotY || p.m_bPickMoveX || p.m_bPickMoveY || p.m_bPickMoveZ;
}

} // namespace

// Tests the handles of one part in table order and stops at the first whose mesh lies under the
// cursor. A hit sets the part's flag and the drag mode, which DragPartStep reads on the moves that
// follow; a miss changes neither. The index has to be valid, which the callers secure through
// ManipulatorShown.
bool PanoramaVolumeView::PickPartManipulator(int kind, int index, QPoint pos)
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    PanoVolume::ScreenMap map;
    map.V = camera->m_matView;
    map.P = m_matProj;
    // The window size is the client's right and bottom, as in DragPartStep. Both must use the same
    // values, or the sample found by a drag would differ from the one grabbed at rest.
    map.W = float(m_rcClient.right());
    map.H = float(m_rcClient.bottom());
    const Vec2 cursor(float(pos.x()), float(pos.y()));
    const PickTarget* targets = kind == 2 ? kAbutmentPicks : kFixturePicks;
    const int count = kind == 2 ? 5 : 6;
    for (int t = 0; t < count; ++t) {
        const PickTarget& pt = targets[t];
        const std::vector<MeshVertex>* mesh = nullptr;
        const ManipulatorGeometry* geo = nullptr;
        if (kind == 0) {
            GetFixturePickMatrix(&map.M, index);
            mesh = &app->m_vecFixtures[size_t(index)].m_vecManipMesh[size_t(pt.mesh)];
            geo = &app->m_vecFixtures[size_t(index)].m_manip;
        } else if (kind == 1) {
            GetCrownPickMatrix(&map.M, index);
            mesh = &app->m_vecCrowns[size_t(index)].m_vecManipMesh[size_t(pt.mesh)];
            geo = &app->m_vecCrowns[size_t(index)].m_manip;
        } else {
            GetAbutmentPickMatrix(&map.M, index);
            mesh = &app->m_vecAbutments[size_t(index)].m_vecManipMesh[size_t(pt.mesh)];
            geo = &app->m_vecAbutments[size_t(index)].m_manip;
        }
        if (!PanoVolume::MeshUnderCursor(*mesh, map, cursor))
            continue;
        if (kind == 0) {
            SetPickFlag(app->m_vecFixtures[size_t(index)], pt.flag);
            SetPickFlagZ(app->m_vecFixtures[size_t(index)], pt.flag);
        } else if (kind == 1) {
            if (const char* trace = kCrownPickTraces[pt.flag])
                qCDebug(lcProgram) << trace;
            SetPickFlag(app->m_vecCrowns[size_t(index)], pt.flag);
            SetPickFlagZ(app->m_vecCrowns[size_t(index)], pt.flag);
        } else {
            SetPickFlag(app->m_vecAbutments[size_t(index)], pt.flag);
        }
        if (pt.ring >= 0) {
            // The number of the nearest ring sample serves as the angle in degrees. Start and
            // current angle get the same value, so a drag that has not moved yet turns the part by
            // 0.
            const int best = PanoVolume::NearestRingSample(geo->m_vRing[size_t(pt.ring)], map, cursor);
            m_fPickAngleStart = m_fPickAngle = float(best);
        }
        // A picker sets the drag mode only on a hit (the press reset it once).
        m_nDragMode = 1;
        return true;
    }
    return false;
}

// One test for drawing and for picking, so a handle that is not on the screen can't be grabbed. A
// condition added for the drawing belongs here and not at the draw call.
bool PanoramaVolumeView::ManipulatorShown(int kind, int index) const
{
    const solvaneApp* app = GetApp();
    const int s = app ? app->m_nSelectedFixture : -1;
    // Only the selected implant shows its manipulators: another one left
    // highlighted by an earlier pick shows none, and grabs none.
    if (index != s || !AllParts(app, s))
        return false;
    const FixtureObject& f = app->m_vecFixtures[size_t(s)];
    switch (kind) {
    case 0: return f.m_bPlaced && f.m_bHighlighted;
    case 1: {
        // A locked crown follows its fixture and shows no manipulator: a
        // press where its rings would be turns the view, not the crown.
        const CrownObject& c = app->m_vecCrowns[size_t(s)];
        return c.m_bPlaced && c.m_bHighlighted && !f.m_bLockCrown;
    }
    default: return false; // no abutment manipulator is drawn
    }
}

void PanoramaVolumeView::CheckFixtureManipulatorPicking(QPoint pos)
{
    solvaneApp* app = GetApp();
    if (!app || app->m_vecFixtures.empty() || !Camera())
        return;
    // The flags are cleared on each fixture before the search. DragPartStep acts on whichever flag
    // it finds, so one left from the press before would move the part after a miss.
    for (FixtureObject& f : app->m_vecFixtures) {
        SetPickFlag(f, -1);
        SetPickFlagZ(f, -1);
    }
    for (int i = 0; i < int(app->m_vecFixtures.size()); ++i) {
        if (!ManipulatorShown(0, i))
            continue;
        // ManipulatorShown holds for the selected fixture alone, so one pass of the loop at most
        // comes this far.
        m_bFixturePicked = PickPartManipulator(0, i, pos) ? 1 : 0;
        if (m_bFixturePicked)
            return;
    }
}

void PanoramaVolumeView::CheckCrownManipulatorPicking(QPoint pos)
{
    solvaneApp* app = GetApp();
    if (!app || app->m_vecCrowns.empty() || !Camera())
        return;
    // Same order as for the fixtures: old flags go first, then the selected crown's handles are
    // tried. A locked crown fails ManipulatorShown and has its flags cleared nevertheless.
    for (CrownObject& c : app->m_vecCrowns) {
        SetPickFlag(c, -1);
        SetPickFlagZ(c, -1);
    }
    for (int i = 0; i < int(app->m_vecCrowns.size()); ++i) {
        if (!ManipulatorShown(1, i))
            continue;
        m_bCrownPicked = PickPartManipulator(1, i, pos) ? 1 : 0;
        if (m_bCrownPicked)
            return;
    }
}

void PanoramaVolumeView::CheckAbutmentManipulatorPicking(QPoint pos)
{
    solvaneApp* app = GetApp();
    if (!app || app->m_vecAbutments.empty() || !Camera())
        return;
    for (AbutmentObject& a : app->m_vecAbutments)
        SetPickFlag(a, -1);
    for (int i = 0; i < int(app->m_vecAbutments.size()); ++i) {
        if (!ManipulatorShown(2, i))
            continue;
        m_bAbutmentPicked = PickPartManipulator(2, i, pos) ? 1 : 0;
        if (m_bAbutmentPicked)
            break;
    }
    PanoramaManager* m = Manager();
    const int s = app->m_nSelectedFixture;
    if (m_bAbutmentPicked && m && s >= 0 && s < int(app->m_vecFixtures.size())) {
        m->m_dragStartFixture.m_nFixture = s;
        m->m_dragStartFixture.m_vPosition = app->m_vecFixtures[size_t(s)].m_vPosition;
        m->m_dragStartFixture.m_matRotation = app->m_vecFixtures[size_t(s)].m_matRotation;
    }
}

namespace {

// Clears the selection flags of implant j's three parts.
void ClearImplantSelection(solvaneApp* app, int j)
{
    // j has to be valid in all three vectors; callers ask AllParts first. The selected index is
    // not touched, so the caller decides what it becomes.
    FixtureObject& f = app->m_vecFixtures[size_t(j)];
    f.m_bSelected = f.m_bHighlighted = f.m_bViewTarget = 0;
    AbutmentObject& a = app->m_vecAbutments[size_t(j)];
    a.m_bSelected = a.m_bHighlighted = a.m_bViewTarget = 0;
    CrownObject& c = app->m_vecCrowns[size_t(j)];
    c.m_bSelected = c.m_bHighlighted = 0;
}

} // namespace

// Selects by a click: old fixture marks are cleared, a ray is laid through the cursor, and the
// nearest placed fixture whose box it meets becomes the selected implant. A click that meets none
// leaves the fixtures unmarked while m_nSelectedFixture keeps its value, so the index alone does
// not tell that something is highlighted.
void PanoramaVolumeView::SelectFixtureAtCursor(QPoint pos)
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    ViewCamera* camera = Camera();
    if (!app || !camera || m_bPickLock || app->m_vecFixtures.empty() || app->m_nSelectedFixture < 0
        || (m && m->m_bPlacing))
        return;
    const int s = app->m_nSelectedFixture;
    // While the selected implant's abutment is selected, a click changes nothing here;
    // SelectCrownAtCursor keeps the same rule.
    if (AllParts(app, s) && app->m_vecAbutments[size_t(s)].m_bSelected)
        return;
    for (FixtureObject& f : app->m_vecFixtures)
        f.m_bSelected = f.m_bHighlighted = 0;
    m_bFixtureClicked = 0;
    // The ray in the scene's space; every candidate is measured there.
    Vec3 n, far;
    ScreenToViewPlane(&n, float(pos.x()), float(pos.y()), float(m_rcClient.right()), float(m_rcClient.bottom()),
                      &m_matProj);
    // Both points share x and y in view space and differ in z alone, so the ray runs parallel to
    // the view's depth axis. Carried back through the view and world matrices, they give its
    // origin and direction in the scene's space.
    far = n;
    far.z = 1.0f;
    Vec3 o, e;
    ViewToWorld(&o, &n, &camera->m_matView, &camera->m_matWorld);
    ViewToWorld(&e, &far, &camera->m_matView, &camera->m_matWorld);
    std::vector<PanoVolume::SelectCandidate> parts;
    for (int j = 0; j < int(app->m_vecFixtures.size()); ++j) {
        const FixtureObject& f = app->m_vecFixtures[size_t(j)];
        // Fixtures that can't be chosen are still added, marked as not eligible. Left out, they
        // would shift the numbers, and the index returned would name another fixture.
        parts.push_back({f.GetWorldMatrix(), f.m_vBoundsMin, f.m_vBoundsMax, AllParts(app, j) && f.m_bPlaced == 1});
    }
    const int best = PanoVolume::PickNearestAlongRay(parts, o, gfx::Vec3Normalize(e - o));
    if (best >= 0) {
        m_bFixtureClicked = 1;
        // Each implant's three parts are cleared before the new one is marked, since the mark may
        // have been on another implant's crown or abutment.
        for (int j = 0; j < int(app->m_vecFixtures.size()); ++j)
            if (AllParts(app, j))
                ClearImplantSelection(app, j);
        FixtureObject& f = app->m_vecFixtures[size_t(best)];
        f.m_bSelected = f.m_bHighlighted = f.m_bViewTarget = 1;
        app->m_nSelectedFixture = best;
        app->m_curFixtureInfo = f.m_info;
        app->m_curAbutmentInfo = app->m_vecAbutments[size_t(best)].m_info;
    }
    // Runs after a miss as well: clearing the marks above can end the implant mode.
    UpdateImplantMode();
    if (ImplantModelView* v = ModelView())
        v->UpdateDensityTexture();
}

// Runs after SelectFixtureAtCursor on the same click. A crown that is hit clears all marks again
// and takes the selection, so it wins over a fixture behind or inside it; without a hit the
// fixture's result stands.
void PanoramaVolumeView::SelectCrownAtCursor(QPoint pos)
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    ViewCamera* camera = Camera();
    if (!app || !camera || m_bPickLock || app->m_vecCrowns.empty() || app->m_nSelectedFixture < 0
        || (m && m->m_bPlacing))
        return;
    const int s = app->m_nSelectedFixture;
    if (AllParts(app, s) && app->m_vecAbutments[size_t(s)].m_bSelected)
        return;
    for (CrownObject& c : app->m_vecCrowns)
        c.m_bSelected = c.m_bHighlighted = 0;
    Vec3 n, far;
    ScreenToViewPlane(&n, float(pos.x()), float(pos.y()), float(m_rcClient.right()), float(m_rcClient.bottom()),
                      &m_matProj);
    far = n;
    far.z = 1.0f;
    Vec3 o, e;
    ViewToWorld(&o, &n, &camera->m_matView, &camera->m_matWorld);
    ViewToWorld(&e, &far, &camera->m_matView, &camera->m_matWorld);
    const Vec3 d = gfx::Vec3Normalize(e - o);
    int best = -1;
    for (int j = 0; j < int(app->m_vecCrowns.size()); ++j) {
        if (!AllParts(app, j))
            continue;
        const FixtureObject& f = app->m_vecFixtures[size_t(j)];
        const CrownObject& c = app->m_vecCrowns[size_t(j)];
        // A locked crown moves with its fixture and is not chosen on its own; a hidden or unplaced
        // one has nothing to click on.
        if (f.m_bLockCrown || !f.m_bShowCrown || c.m_bPlaced != 1)
            continue;
        // The later crown whose box meets the ray wins.
        const std::vector<PanoVolume::SelectCandidate> one{{c.GetWorldMatrix(), c.m_vBoundsMin, c.m_vBoundsMax, true}};
        // With one candidate in the list the answer is 0 for a hit or -1, and best simply takes
        // the latest j.
        if (PanoVolume::PickNearestAlongRay(one, o, d) == 0)
            best = j;
    }
    if (best >= 0) {
        for (int j = 0; j < int(app->m_vecFixtures.size()); ++j)
            if (AllParts(app, j))
                ClearImplantSelection(app, j);
        CrownObject& c = app->m_vecCrowns[size_t(best)];
        c.m_bSelected = c.m_bHighlighted = 1;
        app->m_nSelectedFixture = best;
        app->m_curFixtureInfo = app->m_vecFixtures[size_t(best)].m_info;
        app->m_curAbutmentInfo = app->m_vecAbutments[size_t(best)].m_info;
        app->m_curCrownInfo = c.m_info;
    }
    UpdateImplantMode();
    if (ImplantModelView* v = ModelView())
        v->UpdateDensityTexture();
}

void PanoramaVolumeView::BuildFixturePickLines()
{
    // The lines run along each fixture's axes, which a drag may have turned since they were last
    // built; the release rebuilds them for all fixtures.
    if (solvaneApp* app = GetApp())
        for (FixtureObject& f : app->m_vecFixtures)
            PanoVolume::BuildFixturePickLines(f);
}

// Carries out one move event's worth of a handle drag for a fixture (kind 0) or a crown (kind 1),
// and only for the first flag set. True means that a flagged handle was handled. The travel is
// measured from m_ptPress, which OnMouseMove renews after each event, so the steps add up to the
// whole drag.
bool PanoramaVolumeView::DragPartStep(int kind, const float* cursor)
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    const int i = app->m_nSelectedFixture;
    if (!AllParts(app, i))
        return false;
    FixtureObject& f = app->m_vecFixtures[size_t(i)];
    CrownObject& c = app->m_vecCrowns[size_t(i)];
    Matrix& rotation = kind == 0 ? f.m_matRotation : c.m_matRotation;
    // Pointers to the part's own axes let the same code move or turn either kind and write the
    // result back in place.
    Vec3* axisRefs[3] = {kind == 0 ? &f.m_vAxisX : &c.m_vAxisX, kind == 0 ? &f.m_vAxisY : &c.m_vAxisY,
                         kind == 0 ? &f.m_vAxisZ : &c.m_vAxisZ};
    // The order here is moves first, then rotations, so that step is the axis below 3 and step - 3
    // is the ring. It differs from the flag numbers of PickTarget, where rotations come first.
    const int flags[6] = {kind == 0 ? f.m_bPickMoveX : c.m_bPickMoveX, kind == 0 ? f.m_bPickMoveY : c.m_bPickMoveY,
                          kind == 0 ? f.m_bPickMoveZ : c.m_bPickMoveZ, kind == 0 ? f.m_bPickRotX : c.m_bPickRotX,
                          kind == 0 ? f.m_bPickRotY : c.m_bPickRotY,   kind == 0 ? f.m_bPickRotZ : c.m_bPickRotZ};
    for (int step = 0; step < 6; ++step) {
        if (!flags[step])
            continue;
        if (step < 3) {
            // Arrow: the cursor's travel along the part's own axis, in its model space.
            const int axis = step;
            const Vec3 u = gfx::Vec3Normalize(*axisRefs[axis]);
            // A locked crown moves in the frame it is drawn in: through its pick matrix.
            const Matrix M = kind == 0 ? PanoVolume::FixturePickMatrix(f, camera->m_matWorld)
                                       : PanoVolume::CrownPickMatrix(c, f, camera->m_matWorld);
            Vec3 a, b;
            const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
            // Cursor and last point go back through the same matrix, so their difference is the
            // travel in the part's model space, and its component on the handle's axis is the
            // distance. With x going from 1.2 to 1.5 on the X arrow, the position moves 0.3 along
            // the axis u.
            UnprojectScreenPoint(&a, cursor[0], cursor[1], w, h, &camera->m_matView, &m_matProj, &M);
            UnprojectScreenPoint(&b, float(m_ptPress.x()), float(m_ptPress.y()), w, h, &camera->m_matView,
                                 &m_matProj, &M);
            const Vec3 dv = a - b;
            const float d = axis == 0 ? dv.x : axis == 1 ? dv.y : dv.z;
            // With Control held, an arrow of either kind shifts the selected crown's offset
            // through the manager by a tenth of the travel: 0.5 becomes 0.05. The part's own
            // position is not written here then.
            if (m_bCtrlDown) {
                if (PanoramaManager* m = Manager()) {
                    const float delta = float(double(d) * 0.1);
                    if (axis == 0)
                        m->OffsetSelectedCrownX(delta);
                    else if (axis == 1)
                        m->OffsetSelectedCrownY(delta);
                    else
                        m->OffsetSelectedCrownZ(delta);
                }
            } else if (kind == 0) {
                f.m_vPosition += u * d;
            } else {
                c.m_vPosition += u * d;
            }
            // The crown's own X and Y arrows leave the bone around the fixture alone.
            if (!m_bCtrlDown && (kind == 0 || axis == 2))
                if (ImplantModelView* v = ModelView())
                    v->UpdateDensityTextureMoving();
            return true;
        }
        const int ring = step - 3;
        PanoVolume::ScreenMap map;
        map.M = kind == 0 ? PanoVolume::FixturePickMatrix(f, camera->m_matWorld)
                          : PanoVolume::CrownPickMatrix(c, f, camera->m_matWorld);
        map.V = camera->m_matView;
        map.P = m_matProj;
        map.W = float(m_rcClient.right());
        map.H = float(m_rcClient.bottom());
        const ManipulatorGeometry& geo = kind == 0 ? f.m_manip : c.m_manip;
        m_fPickAngle =
            float(PanoVolume::NearestRingSample(geo.m_vRing[size_t(ring)], map, Vec2(cursor[0], cursor[1])));
        // The start angle is not renewed between moves. The ring turns with the part, so after a
        // step the grabbed sample is back near the cursor, and the next move measures just what is
        // left. Grabbed at 90 with the cursor now at 95, ring 0 turns by 90 - 95 = -5 degrees.
        const float theta = PanoVolume::RingDragAngle(ring, m_fPickAngleStart, m_fPickAngle);
        // TurnAboutOwnAxis wants the axes as one array, so they are copied out and written back
        // after the turn.
        Vec3 axes[3] = {*axisRefs[0], *axisRefs[1], *axisRefs[2]};
        const Matrix R = PanoVolume::TurnAboutOwnAxis(rotation, axes, ring, theta);
        for (int k = 0; k < 3; ++k)
            *axisRefs[k] = axes[k];
        // A locked crown is drawn through its fixture's pose, so only its axes take the same
        // rotation here; its matrix is not touched. Without this its arrows would keep pointing
        // along the old directions.
        if (kind == 0 && f.m_bLockCrown) {
            Vec3 crownAxes[3] = {c.m_vAxisX, c.m_vAxisY, c.m_vAxisZ};
            PanoVolume::TurnAxes(crownAxes, ring, R);
            c.m_vAxisX = crownAxes[0];
            c.m_vAxisY = crownAxes[1];
            c.m_vAxisZ = crownAxes[2];
        }
        if (ImplantModelView* v = ModelView())
            v->UpdateDensityTextureRotating();
        return true;
    }
    return false;
}

// Called on each move and lets pass only those with a drag mode and the left button down. True
// says that a drag is on, not that the fixture moved: when a crown's handle is held, the step
// itself finds no flag on the fixture.
bool PanoramaVolumeView::DragFixtureManipulator(const float* cursor)
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    if (!app || !app->m_bStudyLoaded || !m_nDragMode || !m_bLButtonDown || !Camera())
        return false;
    const int i = app->m_nSelectedFixture;
    const bool pending = m && m->m_dragStartFixture.m_nFixture >= 0;
    // The pose is taken before the step but stored only by the first step that acts, when no start
    // is pending. The record thus keeps the pose at the beginning of the drag, however many moves
    // follow, and OnLButtonUp turns it into one undo step.
    const FixtureUndoState before = AllParts(app, i) ? MprImplantSteps::PoseOf(*app, i) : FixtureUndoState();
    if (DragPartStep(0, cursor) && m && !pending && AllParts(app, i))
        m->m_dragStartFixture = before;
    return true;
}

bool PanoramaVolumeView::DragCrownManipulator(const float* cursor)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded || !m_nDragMode || !m_bLButtonDown || !Camera())
        return false;
    DragPartStep(1, cursor);
    return true;
}

// The wheel's turn. The return value tells the caller whether there is something to record: false
// means no complete or no highlighted fixture, and nothing was changed.
bool PanoramaVolumeView::RotateSelectedFixture(float angle)
{
    solvaneApp* app = GetApp();
    if (!app)
        return false;
    const int s = app->m_nSelectedFixture;
    if (!PanoVolume::RotateFixture(app->m_vecFixtures, app->m_vecAbutments, app->m_vecCrowns, s, angle))
        return false;
    // Its outlines on the panorama turn with it.
    ProjectFixtureToPanorama(s);
    ProjectAbutmentToPanorama(s);
    ProjectCrownToPanorama(s);
    if (ImplantModelView* v = ModelView())
        v->UpdateDensityTextureRotating();
    return true;
}

// ---------------------------------------------------------------- 3D measurements

bool PanoramaVolumeView::MarchPickRay(QPoint pos, Vec3* hit)
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    if (!app || !camera || !app->m_pVolume[0])
        return false;
    Vec3 n, f;
    ScreenToViewPlane(&n, float(pos.x()), float(pos.y()), float(m_rcClient.right()), float(m_rcClient.bottom()),
                      &m_matProj);
    // Second point of the pick ray: same x and y in view space, another depth, as in
    // SelectFixtureAtCursor.
    f = n;
    f.z = 1.0f;
    ViewToWorld(&n, &n, &camera->m_matView, &camera->m_matWorld);
    ViewToWorld(&f, &f, &camera->m_matView, &camera->m_matWorld);
    const Vec3 d = gfx::Vec3Normalize(f - n);
    // The march looks for the lower cut value in volume 0. The point in hit is to be used only
    // after a true answer.
    return app->m_pVolume[0]->MarchToThreshold(&n, &d, app->m_fCutRange[0], hit);
}

namespace {

// Each record has a list for either kind and only the one of its kind is filled. Any kind other
// than the distance gives the angle list, so callers compare m_nKind first.
std::vector<MeasurePoint>& PointsOf(MeasurementRecord& r, int kind)
{
    return kind == kMeasureDistance3D ? r.m_distance3D.m_points : r.m_angle3D.m_points;
}

// Ends the tool once its measurement is complete. With m_bToolActive cleared, the coming mouse
// release takes the tool's cursor away again.
void EndTool(PanoramaManager* m)
{
    m->m_bAnnotationMode = false;
    m->m_b3DDistance = m->m_b3DAngle = false;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 0;
}

} // namespace

// The first press on bone starts a record with two equal points, the second press fixes the end
// and closes the tool. A start that misses the bone creates nothing; the end may miss, because the
// last point tracked by the moves stands in for it.
void PanoramaVolumeView::AddDistance3DPoint(QPoint pos)
{
    PanoramaManager* m = Manager();
    // A distance being drawn finishes whatever became of the tool flags meanwhile.
    const bool drawing = m_bMeasuring3D && m_nCurMeasurement >= 0 && m_nCurMeasurement < int(m_vecMeasurements.size())
                         && m_vecMeasurements[size_t(m_nCurMeasurement)].m_nKind == kMeasureDistance3D;
    if (!m || (!drawing && (!m->m_b3DDistance || !m->m_bAnnotationMode || m->m_bLineProfileMode)))
        return;
    Vec3 q;
    const bool hit = MarchPickRay(pos, &q);
    if (m_bMeasuring3D) {
        if (m_nCurMeasurement < 0 || m_nCurMeasurement >= int(m_vecMeasurements.size()))
            return;
        // Without a hit and without a tracked end the distance keeps waiting.
        if (!hit && !m_bDistanceEndSet)
            return;
        auto& pts = m_vecMeasurements[size_t(m_nCurMeasurement)].m_distance3D.m_points;
        if (pts.size() >= 2)
            pts[1].m_vPos = hit ? q : m_vDistanceEnd;
        EndTool(m);
        m_bMeasuring3D = 0;
        ++m_nDistance3DCount;
        return;
    }
    if (!hit)
        return;
    m_bMeasuring3D = 1;
    MeasurementRecord r;
    r.m_nKind = m->m_nToolKind;
    MeasurePoint p;
    p.m_vPos = q;
    // Two equal points: the drawing needs a pair, and TrackDistance3DEnd moves the second one from
    // the next move on.
    r.m_distance3D.m_points = {p, p};
    m_vecMeasurements.push_back(r);
    m_nCurMeasurement = int(m_vecMeasurements.size()) - 1;
    // No move has set an end for this record yet; a value left from the distance before must not
    // finish it.
    m_bDistanceEndSet = false;
}

// An angle takes three presses. The first stores two equal points; the second fixes the second
// point and appends a third, again loose; the third fixes that one and ends the tool. A press that
// misses the bone is ignored at each stage, as no tracked point stands in for it.
void PanoramaVolumeView::AddAngle3DPoint(QPoint pos)
{
    PanoramaManager* m = Manager();
    const bool drawing = m_bMeasuring3D && m_nCurMeasurement >= 0 && m_nCurMeasurement < int(m_vecMeasurements.size())
                         && m_vecMeasurements[size_t(m_nCurMeasurement)].m_nKind == kMeasureAngle3D;
    if (!m || (!drawing && (!m->m_b3DAngle || !m->m_bAnnotationMode || m->m_bLineProfileMode)))
        return;
    Vec3 q;
    if (!MarchPickRay(pos, &q))
        return;
    MeasurePoint p;
    p.m_vPos = q;
    if (m_bMeasuring3D) {
        if (m_nCurMeasurement < 0 || m_nCurMeasurement >= int(m_vecMeasurements.size()))
            return;
        auto& pts = m_vecMeasurements[size_t(m_nCurMeasurement)].m_angle3D.m_points;
        // The end being drawn comes to the press: only moves brought it, and
        // a pen's tap with none kept it on the point before.
        if (!pts.empty())
            pts.back().m_vPos = q;
        // The size tells the stage: 2 at the second press, so another loose point is added, and 3
        // at the third, which completes the angle.
        if (pts.size() >= 3) {
            EndTool(m);
            m_bMeasuring3D = 0;
            ++m_nAngle3DCount;
        } else {
            pts.push_back(p);
        }
        return;
    }
    m_bMeasuring3D = 1;
    MeasurementRecord r;
    r.m_nKind = m->m_nToolKind;
    r.m_angle3D.m_points = {p, p};
    m_vecMeasurements.push_back(r);
    m_nCurMeasurement = int(m_vecMeasurements.size()) - 1;
}

// Marks the points of one kind under the press and clears the marks of all others of that kind, so
// a press on empty space deselects. The distance and angle variants both run on a press and leave
// each other's records alone.
void PanoramaVolumeView::PickMeasurePoints(QPoint pos, int kind)
{
    ViewCamera* camera = Camera();
    if (!camera)
        return;
    for (MeasurementRecord& r : m_vecMeasurements) {
        if (r.m_nKind != kind)
            continue;
        r.m_bSelected = 0;
        for (MeasurePoint& p : PointsOf(r, kind)) {
            float s[2];
            WorldToScreen(&p.m_vPos, s, &camera->m_matWorld);
            // A square of 5 pixels to each side, cut to whole numbers: a mark at x = 100.6 answers
            // from 95 to 105. The depth is not looked at, so marks one behind the other are
            // grabbed together.
            const bool in = pos.x() >= int(s[0] - 5) && pos.x() <= int(s[0] + 5) && pos.y() >= int(s[1] - 5)
                            && pos.y() <= int(s[1] + 5);
            p.m_bActive = in ? 1 : 0;
            if (in) {
                r.m_bSelected = 1;
                // Keeps RotateByDrag from turning the view until the button is released.
                m_bPickLock = 1;
            }
        }
    }
}

void PanoramaVolumeView::PickDistance3DPoints(QPoint pos) { PickMeasurePoints(pos, kMeasureDistance3D); }

void PanoramaVolumeView::PickAngle3DPoints(QPoint pos) { PickMeasurePoints(pos, kMeasureAngle3D); }

// Runs on each move, held or not, while a distance is being drawn. An angle in progress has no
// distance points, so the size test ends the call for it.
void PanoramaVolumeView::TrackDistance3DEnd(QPoint pos)
{
    PanoramaManager* m = Manager();
    if (!m || !m_bMeasuring3D || m_vecMeasurements.empty() || m_nDragMode
        || m_nCurMeasurement < 0 || m_nCurMeasurement >= int(m_vecMeasurements.size()))
        return;
    auto& pts = m_vecMeasurements[size_t(m_nCurMeasurement)].m_distance3D.m_points;
    Vec3 q;
    if (pts.size() < 2 || !MarchPickRay(pos, &q))
        return;
    pts[1].m_vPos = q;
    // Kept apart from the record so that a last press beside the bone can still finish the
    // distance here.
    m_vDistanceEnd = q;
    m_bDistanceEndSet = true;
}

void PanoramaVolumeView::TrackAngle3DEnd(QPoint pos)
{
    PanoramaManager* m = Manager();
    if (!m || !m_bMeasuring3D || m_vecMeasurements.empty() || m_nDragMode
        || m_nCurMeasurement < 0 || m_nCurMeasurement >= int(m_vecMeasurements.size()))
        return;
    auto& pts = m_vecMeasurements[size_t(m_nCurMeasurement)].m_angle3D.m_points;
    Vec3 q;
    if (pts.empty() || !MarchPickRay(pos, &q))
        return;
    // The last point is always the loose one, whichever leg is being drawn.
    pts.back().m_vPos = q;
}

// Puts the active points of one kind onto the bone under the cursor. Shift must match the rigid
// flag, so of the two calls each move makes for a kind only one gets through: without Shift a
// single point moves, with it the measurement goes along as a whole.
void PanoramaVolumeView::DragMeasurePoints(QPoint pos, int kind, bool rigid)
{
    PanoramaManager* m = Manager();
    if (!m || m->m_bAnnotationMode || !m_bLButtonDown || m_nDragMode || m_vecMeasurements.empty()
        || bool(m_bShiftDown) != rigid)
        return;
    Vec3 q;
    if (!MarchPickRay(pos, &q))
        return;
    for (MeasurementRecord& r : m_vecMeasurements) {
        if (r.m_nKind != kind)
            continue;
        auto& pts = PointsOf(r, kind);
        const int n = int(pts.size());
        for (int j = 0; j < n; ++j) {
            if (!pts[size_t(j)].m_bActive)
                continue;
            // The travel is taken before the point is overwritten; taken afterwards it would be
            // zero and the partners would stay behind.
            const Vec3 t = q - pts[size_t(j)].m_vPos;
            pts[size_t(j)].m_vPos = q;
            if (!rigid)
                continue;
            // Partners are the record's other points. For three points, j = 2 takes 1 and 0, j = 1
            // takes 0 and 2, and j = 0 takes 1 and 2; for a distance it is the other end. Moved by
            // the same travel, they keep the length or the angle.
            std::vector<int> partners;
            if (kind == kMeasureDistance3D)
                partners = {j == n - 1 ? j - 1 : j + 1};
            else if (j == n - 1)
                partners = {j - 1, j - 2};
            else if (j == n - 2)
                partners = {j - 1, j + 1};
            else if (j == n - 3)
                partners = {j + 1, j + 2};
            for (int k : partners)
                if (k >= 0 && k < n)
                    pts[size_t(k)].m_vPos += t;
        }
    }
}

void PanoramaVolumeView::DragDistance3DPoints(QPoint pos) { DragMeasurePoints(pos, kMeasureDistance3D, false); }

void PanoramaVolumeView::MoveDistance3D(QPoint pos) { DragMeasurePoints(pos, kMeasureDistance3D, true); }

void PanoramaVolumeView::DragAngle3DPoints(QPoint pos) { DragMeasurePoints(pos, kMeasureAngle3D, false); }

void PanoramaVolumeView::MoveAngle3D(QPoint pos) { DragMeasurePoints(pos, kMeasureAngle3D, true); }

// Removes the first selected record only and tells whether there was one. The loop ends with the
// erase, so the shifted indices are not used again.
bool PanoramaVolumeView::DeleteSelectedMeasurement()
{
    for (size_t i = 0; i < m_vecMeasurements.size(); ++i)
        if (m_vecMeasurements[i].m_bSelected) {
            m_vecMeasurements.erase(m_vecMeasurements.begin() + long(i));
            return true;
        }
    return false;
}

// Drops whatever is half drawn: the measurement in progress together with its index and tracked
// end, and a sculpture that is armed, open or closed but not yet applied. Finished measurements
// stay. A frame is drawn only when something went, and the answer tells the caller the same.
bool PanoramaVolumeView::GiveUpDrawing()
{
    bool any = false;
    if (m_bMeasuring3D) {
        if (m_nCurMeasurement >= 0 && m_nCurMeasurement < int(m_vecMeasurements.size()))
            m_vecMeasurements.erase(m_vecMeasurements.begin() + m_nCurMeasurement);
        m_bMeasuring3D = 0;
        m_nCurMeasurement = -1;
        m_bDistanceEndSet = false;
        any = true;
    }
    PanoramaManager* m = Manager();
    // The sculpture armed goes too, whether or not its outline was begun.
    if (m && (m->m_bSculpture || m->m_bSculptReady)) {
        m_vecSculptPolygon.clear();
        m->m_bSculpture = false;
        m->m_bSculptReady = 0;
        any = true;
    }
    if (any)
        RenderScene(false);
    return any;
}

// The drawing state goes with the records: the index would otherwise point into an empty list, and
// the next press would try to finish a measurement that is gone. No frame is asked for here.
void PanoramaVolumeView::ClearAnnotations()
{
    m_vecMeasurements.clear();
    m_bMeasuring3D = 0;
    m_nCurMeasurement = -1;
    m_bDistanceEndSet = false;
}

// ---------------------------------------------------------------- input handlers

void PanoramaVolumeView::OnLButtonDown(QPoint pos)
{
    if (!StudyLoaded())
        return;
    m_bFixturePicked = m_bAbutmentPicked = m_bCrownPicked = 0;
    // The handlers test their own tool state, so all of them are called for each press. Points are
    // added before the marks are picked, so the pick already sees the record this press has
    // started.
    AddDistance3DPoint(pos);
    PickDistance3DPoints(pos);
    AddAngle3DPoint(pos);
    PickAngle3DPoints(pos);
    // A press while the outline is open adds a point, and the cut is refused. Once it is closed
    // the roles change: nothing is added and the press applies the cut.
    AddSculptPoint(pos);
    ApplySculpture(pos);
    // Reset once here; each picker sets it only on a hit.
    m_nDragMode = 0;
    CheckFixtureManipulatorPicking(pos);
    CheckCrownManipulatorPicking(pos);
    CheckAbutmentManipulatorPicking(pos);
    // DragPartStep and the panning measure their travel from this point, so it has to be in place
    // before the first move.
    m_ptPress = pos;
}

void PanoramaVolumeView::OnRButtonDown(QPoint pos) { m_ptPress = pos; }

void PanoramaVolumeView::OnMButtonDown(QPoint pos)
{
    if (StudyLoaded())
        m_ptPress = pos;
}

// Each step below tests for itself whether it is concerned. They share m_ptPress as the cursor's
// last position, which is why it is renewed at the very end.
void PanoramaVolumeView::OnMouseMove(QPoint pos)
{
    ViewCamera* camera = Camera();
    if (m_bNavigating) {
        if (m_bLButtonDown)
            RotateByDrag(pos);
        // Panning: the last and the present cursor are unprojected into the scene, and the
        // camera's centre takes their difference, so the picture follows the cursor. An empty
        // client area is excluded, since its size enters the conversion.
        if (m_bMButtonDown && camera && m_rcClient.width() > 0 && m_rcClient.height() > 0) {
            const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
            Vec3 a, b;
            camera->Unproject(&a, float(m_ptPress.x()), float(m_ptPress.y()), w, h);
            camera->Unproject(&b, float(pos.x()), float(pos.y()), w, h);
            camera->m_vCenter += b - a;
        }
    }
    TrackDistance3DEnd(pos);
    DragDistance3DPoints(pos);
    MoveDistance3D(pos);
    TrackAngle3DEnd(pos);
    DragAngle3DPoints(pos);
    MoveAngle3D(pos);
    TrackSculptPoint(pos);
    const float cursor[2] = {float(pos.x()), float(pos.y())};
    DragFixtureManipulator(cursor);
    DragCrownManipulator(cursor);
    // Done on each move so that the waiting fixture's preview stays under the cursor.
    HitTestBone(cursor[0], cursor[1]);
    ZoomByDrag(float(m_ptPress.y() - pos.y()));
    // Makes the travel of panning, arrow drags and zooming count from one move to the next. Set
    // any earlier in this method, it would make their travel zero.
    m_ptPress = pos;
}

void PanoramaVolumeView::OnLButtonUp(QPoint pos)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    // Lifted before the selection below, which refuses to run while the lock is set.
    m_bPickLock = 0;
    if (m_bAbutmentPicked)
        return;
    // Only a click selects. A move with a button held has set m_bNavigating, so the end of a
    // rotation or a drag leaves the selection alone. Fixture first, crown second: the crown may
    // take the selection over.
    if (!m_bNavigating) {
        SelectFixtureAtCursor(pos);
        SelectCrownAtCursor(pos);
        BuildFixturePickLines();
    }
    m_nDragMode = 0;
    PanoramaManager* m = Manager();
    const int s = app->m_nSelectedFixture;
    // The pick flags outlive the release and are cleared by the next press, so they still tell
    // here whether this press had grabbed a handle.
    bool grabbed = false;
    for (size_t i = 0; i < app->m_vecFixtures.size(); ++i) {
        const FixtureObject& f = app->m_vecFixtures[i];
        grabbed = grabbed || AnyPickFlag(f) || f.m_bPickRotZ;
    }
    for (const CrownObject& c : app->m_vecCrowns)
        grabbed = grabbed || AnyPickFlag(c) || c.m_bPickRotZ;
    // The outlines follow the manipulator's drag before the views draw them:
    // drawn first, the panorama kept the implant where the drag began.
    if (AllParts(app, s) && grabbed) {
        ProjectFixtureToPanorama(s);
        ProjectAbutmentToPanorama(s);
        ProjectCrownToPanorama(s);
    }
    if (s != -1 && m) {
        // The drag start names a fixture only when a step of this drag has acted, so a plain click
        // files no undo record. It must also be the implant selected now.
        if (m->m_dragStartFixture.m_nFixture == s) {
            std::unique_ptr<PlacementUndoRecord> record = MprImplantSteps::MovedRecord(m->m_dragStartFixture);
            m->PushUndoRecord(record);
        }
        m->UpdateViews(0, 0, 0);
    }
    if (m)
        m->m_dragStartFixture.m_nFixture = -1;
}

// The last point is the loose one that follows the cursor, so overwriting it with the first closes
// the outline without an extra corner. The outline is then ready but not applied: the next left
// press makes the cut.
void PanoramaVolumeView::CloseSculptPolygon()
{
    PanoramaManager* m = Manager();
    if (!m || !m->m_bSculpture || m_vecSculptPolygon.empty())
        return;
    m_vecSculptPolygon.back() = m_vecSculptPolygon.front();
    m->m_bSculpture = false;
    m->m_bSculptReady = 1;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 0;
}

// The first press stores its point twice, a fixed one and a loose one that follows the moves. Each
// later press appends a new loose point and thereby fixes the one before, so three presses leave
// four points.
void PanoramaVolumeView::AddSculptPoint(QPoint pos)
{
    PanoramaManager* m = Manager();
    if (!m || !m->m_bSculpture || m_rcClient.width() <= 0 || m_rcClient.height() <= 0)
        return;
    // Stored as fractions of the client size: x = 200 in a view 800 wide gives 0.25. Drawing and
    // cutting both rely on this unit.
    const Vec3 p(float(pos.x()) / float(m_rcClient.width()), float(pos.y()) / float(m_rcClient.height()), 0);
    if (m_vecSculptPolygon.empty())
        m_vecSculptPolygon.push_back(p);
    m_vecSculptPolygon.push_back(p);
}

// Moves the loose last point along with the cursor. It begins with the first press, as an empty
// outline has no such point.
void PanoramaVolumeView::TrackSculptPoint(QPoint pos)
{
    PanoramaManager* m = Manager();
    if (!m || !m->m_bSculpture || m_nDragMode || m_vecSculptPolygon.empty() || m_rcClient.width() <= 0
        || m_rcClient.height() <= 0)
        return;
    m_vecSculptPolygon.back() =
        Vec3(float(pos.x()) / float(m_rcClient.width()), float(pos.y()) / float(m_rcClient.height()), 0);
}

// The outline is used up by the press whatever comes of it: when the texture can't be built or
// locked nothing is cut, yet the outline and its flags are cleared all the same.
void PanoramaVolumeView::ApplySculpture(QPoint)
{
    PanoramaManager* m = Manager();
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    if (!m || !app || !camera || m_vecSculptPolygon.empty() || !m->m_bSculptReady)
        return;
    // What projects inside the outline (even-odd rule) is cut away: those
    // voxels of the sculpt copy go to the lowest value, which no preset shows.
    std::vector<Vec2> outline;
    for (const Vec3& p : m_vecSculptPolygon)
        outline.emplace_back(p.x, p.y);
    // At least 1, because both are divisors in the projection below.
    const float w = float(std::max(1, m_rcClient.width())), h = float(std::max(1, m_rcClient.height()));
    if (app->m_pVolume[0] && app->BuildAuxVolumeTexture() == 0 && app->m_pSculptTexture) {
        gfx::VolumeTexture& tex = *app->m_pSculptTexture;
        const int dims[3] = {tex.width(), tex.height(), tex.depth()};
        const Vec3 extent(app->m_volumeInfo.extent[0], app->m_volumeInfo.extent[1], app->m_volumeInfo.extent[2]);
        // The mask asks for each voxel centre where it lands on the screen. The answer is given in
        // the outline's own unit, fractions of the client size, and through the present camera, so
        // the cut goes through the whole depth behind the outline.
        const std::vector<unsigned char> keep =
            PanoVolume::SculptMask(outline, dims, extent, [&](const Vec3& p) {
                float s[2];
                WorldToScreen(&p, s, &camera->m_matWorld);
                return Vec2(s[0] / w, s[1] / h);
            });
        gfx::LockedBox box;
        if (tex.lockBox(&box, 0)) {
            // A value scale other than 1 marks a 16-bit texture, whose lowest value is 0;
            // otherwise the texels are floats and take -32768.
            const bool l16 = tex.valueScale() != 1.0f;
            size_t k = 0;
            for (int z = 0; z < dims[2]; ++z)
                for (int y = 0; y < dims[1]; ++y) {
                    // Rows and slices are found by the locked box's pitches in bytes, which may be
                    // larger than the width or height would give.
                    char* row = static_cast<char*>(box.bits) + size_t(z) * size_t(box.slicePitch)
                                + size_t(y) * size_t(box.rowPitch);
                    // k advances with x, also for voxels that are kept, so it stays in step with
                    // the mask, whose order is x fastest, then y, then z.
                    for (int x = 0; x < dims[0]; ++x, ++k) {
                        if (keep[k])
                            continue;
                        if (l16)
                            reinterpret_cast<quint16*>(row)[x] = 0;
                        else
                            reinterpret_cast<float*>(row)[x] = -32768.0f;
                    }
                }
            tex.unlockBox();
            // Set only after the texture was written; RenderVolume draws the sculpted copy from
            // the next frame on.
            app->m_bSculptActive = 1;
        }
    }
    m_vecSculptPolygon.clear();
    m->m_bSculpture = false;
    m->m_bSculptReady = 0;
    // The press has been spent on the cut. With the flag cleared, a move before the release does
    // not count as held and the view does not turn.
    m_bLButtonDown = 0;
}

void PanoramaVolumeView::ResetViewport()
{
    if (ViewCamera* camera = Camera()) {
        camera->Reset(nullptr, 15);
        m_vEye = camera->m_vEye;
    }
    RenderScene(false);
}

// ---------------------------------------------------------------- the rest of the view

bool PanoramaVolumeView::DeleteSelectedFixture()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    if (!app || !m || app->m_nSelectedFixture < 0)
        return false;
    int picked = -1;
    // The lowest highlighted fixture is the one deleted, not m_nSelectedFixture, which may still
    // name an implant after a click on empty space.
    for (int j = 0; j < int(app->m_vecFixtures.size()) && picked < 0; ++j)
        if (app->m_vecFixtures[size_t(j)].m_bHighlighted)
            picked = j;
    if (picked < 0)
        return false;
    const bool deleted = DeleteStep::DeleteImplant(*m, *app, picked);
    // Asked for after the deletion, since the selection it reads may have changed with it.
    UpdateImplantMode();
    return deleted;
}

// The selected index goes back to -1 with the list it points into. Until the abutments and crowns
// are cleared too, AllParts answers false, so half-cleared implants are neither drawn nor dragged.
void PanoramaVolumeView::ClearFixtures()
{
    if (solvaneApp* app = GetApp()) {
        app->m_vecFixtures.clear();
        app->m_nSelectedFixture = -1;
    }
}

void PanoramaVolumeView::ClearAbutments()
{
    if (solvaneApp* app = GetApp())
        app->m_vecAbutments.clear();
}

void PanoramaVolumeView::ClearCrowns()
{
    if (solvaneApp* app = GetApp())
        app->m_vecCrowns.clear();
}

// The three set views differ only in the direction handed to Reset: -Z here, +Z for the back and
// -X for the side.
void PanoramaVolumeView::SetViewportFront()
{
    const Vec3 d(0, 0, -1);
    if (ViewCamera* camera = Camera())
        camera->Reset(&d, 15);
    RenderScene(false);
}

void PanoramaVolumeView::SetViewportBack()
{
    const Vec3 d(0, 0, 1);
    if (ViewCamera* camera = Camera())
        camera->Reset(&d, 15);
    RenderScene(false);
}

void PanoramaVolumeView::SetViewportSide()
{
    const Vec3 d(-1, 0, 0);
    if (ViewCamera* camera = Camera())
        camera->Reset(&d, 15);
    RenderScene(false);
}

void PanoramaVolumeView::UpdateImplantMode()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    const int s = app->m_nSelectedFixture;
    // Only a selected fixture or abutment counts; with the crown alone selected the mode is 0.
    const bool any = AllParts(app, s)
                     && (app->m_vecFixtures[size_t(s)].m_bSelected || app->m_vecAbutments[size_t(s)].m_bSelected);
    app->m_bImplantMode = any ? 1 : 0;
    // One part of the implant picked: its Implant Info group opens with it.
    if (any && !(app->m_vecFixtures[size_t(s)].m_bSelected && app->m_vecAbutments[size_t(s)].m_bSelected))
        if (PanoramaWidget* p = Panel())
            p->m_bFixtureInfoOpen = true;
    // The implant tab shows the panorama or the implant layout by the mode;
    // the cross-section tab stays where it is.
    if (g_pViewer && (app->m_nWorkspace == 1 || app->m_nWorkspace == 2))
        g_pViewer->SwitchWorkspace(0);
}

// ---------------------------------------------------------------- events

void PanoramaVolumeView::paintEvent(QPaintEvent*)
{
    solvaneApp* app = GetApp();
    if (app && (app->m_nWorkspace == 1 || app->m_nWorkspace == 2))
        RenderScene(false);
}

void PanoramaVolumeView::resizeEvent(QResizeEvent*)
{
    // The swap chain belongs to the old size, so it is dropped, and MakeSwapChain builds a new one
    // with the next frame.
    m_pSwapChain.reset();
    if (Manager())
        RenderScene(false);
}

void PanoramaVolumeView::PointerAt(QPoint p)
{
    // The view under the pointer is the one the keys act on (full screen,
    // Ctrl+Z of the implants).
    if (solvaneApp* app = GetApp())
        app->m_nActiveView = 0;
    m_bMouseLeft = 0;
    // In capture mode the border lights up on the view under the pointer; mousePressEvent reads
    // the same flag to know that the press is to take the picture.
    if (PanoramaManager* m = Manager(); m && m->m_bCaptureMode)
        m_bCaptureHighlight = 1;
    SetHoverFocus(p);
}

void PanoramaVolumeView::mousePressEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    const QPoint p = event->pos();
    m_ptLastCursor = p;
    RenderScheduler::Instance().DrawBeforePress(this);
    PointerAt(p);
    PanoramaManager* m = Manager();
    if (event->button() == Qt::LeftButton) {
        // Set before the handler runs, because ApplySculpture may clear it again; the other way
        // round its reset would be lost.
        m_bLButtonDown = 1;
        OnLButtonDown(p);
        // The mode ends in both managers and the highlight goes before the picture is taken, so a
        // frame drawn from here on has its normal border.
        if (m_bCaptureHighlight) {
            if (g_pViewer && g_pViewer->GetMPRManager())
                g_pViewer->GetMPRManager()->m_bCaptureMode = false;
            if (m)
                m->m_bCaptureMode = false;
            m_bCaptureHighlight = 0;
            if (g_pViewer && g_pViewer->GetMainToolManager())
                g_pViewer->GetMainToolManager()->ResetToolState();
            CaptureView();
        }
    } else if (event->button() == Qt::RightButton) {
        if (solvaneApp* app = GetApp())
            app->m_bZoomDragging = 0;
        m_bRButtonDown = 1;
        OnRButtonDown(p);
    } else if (event->button() == Qt::MiddleButton) {
        m_bMButtonDown = 1;
        if (m)
            m->SetPanningCursor(this);
        OnMButtonDown(p);
    }
    if (m)
        m->UpdateViews(6, 7, 0);
}

void PanoramaVolumeView::mouseMoveEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    PointerAt(event->pos());
    const bool held = m_bLButtonDown || m_bRButtonDown || m_bMButtonDown;
    // A move with a button held is what separates a drag from a click: OnLButtonUp selects nothing
    // while this is set.
    m_bNavigating = held ? 1 : 0;
    PanoramaManager* m = Manager();
    if (m_bRButtonDown && m)
        m->SetZoomCursur();
    OnMouseMove(event->pos());
    if (m)
        m->UpdateViews(6, 1, held ? 1 : 0);
}

void PanoramaVolumeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    // Has to run before the resets below, since it reads m_bNavigating to tell a click from a
    // drag.
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->pos());
    // All three are cleared whichever button went up, so a release lost elsewhere can't leave the
    // view turning or zooming.
    m_bLButtonDown = m_bRButtonDown = m_bMButtonDown = 0;
    m_bNavigating = 0;
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    // A tool still waiting for its next point keeps its cursor.
    if (m && app && !app->m_bToolActive)
        m->unsetCursor();
    setCursor(Qt::ArrowCursor);
    if (m)
        m->UpdateViews(6, 8, 0);
}

void PanoramaVolumeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    // The double click that ends a sculpture outline does only that: it must not also maximise the view.
    if (PanoramaManager* m = Manager(); m && m->m_bSculpture && !m_vecSculptPolygon.empty()) {
        CloseSculptPolygon();
        update();
        return;
    }
    const int s = app->m_nSelectedFixture;
    // With no fixture waiting to be placed, the double click switches the full screen instead.
    if (s < 0 || s >= int(app->m_vecFixtures.size()) || app->m_vecFixtures[size_t(s)].m_bPlaced == 1) {
        if (g_pViewer)
            g_pViewer->FullScreenShortCut();
        return;
    }
    // The bone under the double click itself, not under the last move.
    HitTestBone(float(event->pos().x()), float(event->pos().y()));
    if (!m_bHoverOnBone || event->button() != Qt::LeftButton)
        return;
    // The order matters: the fixture takes the bone point, the abutment then ends the placing
    // state, and the crown needs the finished fixture and projects all three outlines.
    PlaceSelectedFixture();
    PlaceSelectedAbutment();
    PlaceSelectedCrown();
    PanoramaManager* m = Manager();
    // One record covers the whole placement and is filed only when the fixture really has been
    // placed.
    if (m && app->m_vecFixtures[size_t(s)].m_bPlaced == 1) {
        std::unique_ptr<PlacementUndoRecord> record = MprImplantSteps::PlacedRecord(*m, *app, s);
        if (record)
            m->PushUndoRecord(record);
    }
    if (m)
        m->UpdateViews(6, 9, 0);
}

void PanoramaVolumeView::wheelEvent(QWheelEvent* event)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    const int d = event->angleDelta().y();
    // A horizontal wheel neither steps a plane nor turns the implant.
    if (d == 0)
        return;
    PanoramaManager* m = Manager();
    PanoramaAxialView* axial = AxialView();
    // With the section planes shown, Control shifts the section plane across the arch and the
    // plain wheel steps the centre section. Without them the axial plane moves by one step for
    // each event, whatever the size of d, provided the last click met no fixture.
    if (m && m->m_b2D3D && m_bCtrlDown && axial)
        m_fSectionOffset = PanoVolume::StepSectionOffset(m_fSectionOffset, d, axial->m_fSectionWidth);
    else if (m && m->m_b2D3D && !m_bCtrlDown)
        StepCentreSection(d);
    else if (m && !m->m_b2D3D && !m_bFixtureClicked && axial)
        axial->StepAxialPlane(d > 0 ? 1 : -1);
    if (m)
        m->UpdateViews(6, 2, 0);
    if (app->m_nSelectedFixture < 0)
        return;
    // A notch turns by 5 degrees, or by 1 with Control, with the sign of the wheel.
    m_fWheelAngle = PanoVolume::WheelAngle(d, m_bCtrlDown);
    // Read before the turn; afterwards the old pose would be gone. It is recorded only if the
    // fixture did turn.
    const FixtureUndoState before = MprImplantSteps::PoseOf(*app, app->m_nSelectedFixture);
    if (RotateSelectedFixture(m_fWheelAngle))
        MprImplantSteps::RecordPoseStep(m, *app, before, false);
    if (m)
        m->UpdateViews(6, 2, 0);
}

void PanoramaVolumeView::StepCentreSection(int delta)
{
    PanoramaWidget* p = Panel();
    if (CrossSection0View* cs0 = p ? p->GetCrossSection0View() : nullptr)
        cs0->StepCrossSection(delta);
}

void PanoramaVolumeView::keyPressEvent(QKeyEvent* event)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    PanoramaManager* m = Manager();
    switch (event->key()) {
    case Qt::Key_Delete:
        // Selected measurements go first; only without any is the implant
        // asked about. The other implants keep their undo records.
        if (DeleteSelectedMeasurement())
            DeleteSelectedMeasurement();
        else
            DeleteSelectedFixture();
        break;
    // The two flags follow the key events and are read by the mouse, wheel and arrow handling, so
    // keyReleaseEvent has to clear them again.
    case Qt::Key_Control: m_bCtrlDown = 1; break;
    case Qt::Key_Shift: m_bShiftDown = 1; break;
    case Qt::Key_Escape:
        // Escape cancels a running placement first and does nothing else then; only without one
        // does it reset the camera and let go of the tool.
        if (m && m->CancelPlacement())
            return;
        ResetViewport();
        if (g_pViewer && g_pViewer->GetMainToolManager())
            g_pViewer->GetMainToolManager()->LetGoOfArmedTool();
        break;
    default: break;
    }
    if (app->m_vecFixtures.empty())
        return;
    int s = app->m_nSelectedFixture;
    PanoVolume::ArrowKey key = PanoVolume::ArrowKey::Left;
    switch (event->key()) {
    case Qt::Key_Left: key = PanoVolume::ArrowKey::Left; break;
    case Qt::Key_Right: key = PanoVolume::ArrowKey::Right; break;
    case Qt::Key_Up: key = PanoVolume::ArrowKey::Up; break;
    case Qt::Key_Down: key = PanoVolume::ArrowKey::Down; break;
    // -2 is no implant's index, so AllParts stops the move below for other keys, while the views
    // are still updated at the end.
    default: s = -2; break;
    }
    if (AllParts(app, s)) {
        FixtureObject& f = app->m_vecFixtures[size_t(s)];
        const FixtureUndoState before = MprImplantSteps::PoseOf(*app, s);
        f.m_vPosition += PanoVolume::ArrowKeyMove(key, m_bShiftDown, m_bCtrlDown, f.m_vAxisX, f.m_vAxisY, f.m_vAxisZ);
        // Compared after the move, so a key that shifted nothing, as a fixture axis of zero length
        // would, leaves no empty undo step.
        if (!(f.m_vPosition == before.m_vPosition))
            MprImplantSteps::RecordPoseStep(m, *app, before, false);
        // The outline on the panorama and the density picture follow each key press at once, since
        // no mouse release comes to refresh them.
        ProjectFixtureToPanorama(s);
        if (ImplantModelView* v = ModelView())
            v->UpdateDensityTextureMoving();
    }
    if (m)
        m->UpdateViews(0, 0, 0);
}

void PanoramaVolumeView::keyReleaseEvent(QKeyEvent* event)
{
    if (!StudyLoaded())
        return;
    if (event->key() == Qt::Key_Control)
        m_bCtrlDown = 0;
    else if (event->key() == Qt::Key_Shift)
        m_bShiftDown = 0;
}

void PanoramaVolumeView::leaveEvent(QEvent*)
{
    m_bFixturePicked = m_bAbutmentPicked = m_bCrownPicked = 0;
    m_bMouseLeft = 1;
    PanoramaManager* m = Manager();
    // The highlight goes with the pointer while the capture mode stays on; PointerAt lights it
    // again when the pointer returns.
    if (m && m->m_bCaptureMode)
        m_bCaptureHighlight = 0;
}
