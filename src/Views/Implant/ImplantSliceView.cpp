/*
 * Draws one flat section through the selected fixture into a swap chain of its own and turns
 * mouse, wheel and key input into changes of that fixture's pose. A frame first settles the
 * section corners and the camera, then draws the volume and the part meshes cut to a slab, and
 * lays lines, measurements and text on top. A left press sets flags for what it picked, the moves
 * act on those flags, and the release records the change for undo and clears them. Poses and the
 * selection live in the application object, so other views of this class work on the same fixture,
 * and a list of live views lets one see that another is turning it. The constants decide what
 * differs between instances, such as the ring, the turn axis and the optional drawings.
 */
#include "Views/Implant/ImplantSliceView.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "AppMessages.h"
#include "Dialogs/ReleaseNote.h"
#include "DB/Framework/ImplantObject.h"
#include "MainTool/MainToolManager.h"
#include "Settings/StyleSheetUI.h"
#include "Utils/ProgramLog.h"
#include "Views/Common/DeleteStep.h"
#include "Views/Common/GeometryHelpers.h"
#include "Views/Measure/LineProfileDrawer.h"
#include "Views/MPR/MPRManager.h"
#include "Views/Common/MiniAxisGlyph.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Measure/MeasureHostSteps.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Volume/PanoramaVolumeSteps.h"
#include "Views/Volume/PanoramaVolumeView.h"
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

constexpr gfx::Color kStudyText = 0xFFE1FFFF;
constexpr gfx::Color kAxisLabel = 0xFFE18000;
constexpr int kAxisLetterHalf = 5; // the A and B letters' box about the line's end
// Records within half of one of 39 steps across a unit of the plane are on it.
constexpr float kSectionTolerance = 1.0f / 78.0f;

// Holds plain pointers that own nothing. The constructor adds a view and the destructor takes it
// out, which keeps the loops in SiblingRotating and UpdateHover from reaching a destroyed view.
std::vector<ImplantSliceView*>& LiveViews()
{
    static std::vector<ImplantSliceView*> views;
    return views;
}

using viewframe::MainEffect;
using viewframe::SharedDevice;

bool StudyLoaded()
{
    solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded;
}

// A negative index or one past the end counts as no selection, and so does a null application.
// After a true result the caller may use app and index m_vecFixtures with the selection unchecked.
bool ValidSelection(const solvaneApp* app)
{
    return app && app->m_nSelectedFixture >= 0 && app->m_nSelectedFixture < int(app->m_vecFixtures.size());
}

MainToolManager* ToolPanel()
{
    return g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
}

// While either tool is armed, a press neither picks a fixture body nor grabs the A-B line, and a
// drag does not move the fixture.
bool ToolArmed(const PanoramaManager* m)
{
    return m && (m->m_bAnnotationMode || m->m_bLineProfileMode);
}

} // namespace

ImplantSliceView::ImplantSliceView(const ImplantSliceConstants& constants, QWidget* parent)
    : QWidget(parent),
      m_camera(constants),
      m_measure(*this, m_ownTools, constants.viewId)
{
    m_measure.SetDrawCurrentSectionOnly(true, kSectionTolerance);
    m_measure.SetHeldRegionRedsStdOnly(constants.heldRegionRedsStdOnly);
    // A negative index means that no pose is held. TakeDragSnapshot fills the snapshot only in
    // that state, and Dragging reads it the same way.
    m_dragSnapshot.m_nFixture = -1;
    InitDevice();
    // With these two attributes Qt neither buffers nor erases the widget, so its own painting does
    // not cover what the swap chain presents.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and the hover border and a
    // measurement still being drawn need them without one.
    setMouseTracking(true);
    LiveViews().push_back(this);
}

ImplantSliceView::~ImplantSliceView()
{
    auto& v = LiveViews();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Looked up anew on each call and null while there is no viewer, so callers test the result.
PanoramaManager* ImplantSliceView::Manager()
{
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

PanoramaWidget* ImplantSliceView::Panel()
{
    PanoramaManager* m = Manager();
    return m ? m->GetPanoramaWidget() : nullptr;
}

// The pointer goes into the application's vector, so it must not be kept across anything that adds
// or deletes fixtures.
FixtureObject* ImplantSliceView::SelectedFixture()
{
    solvaneApp* app = GetApp();
    return ValidSelection(app) ? &app->m_vecFixtures[size_t(app->m_nSelectedFixture)] : nullptr;
}

FixtureObject* ImplantSliceView::EditedFixture()
{
    solvaneApp* app = GetApp();
    FixtureObject* f = SelectedFixture();
    if (!f)
        return nullptr;
    // The fixture is the edited part unless its abutment was picked.
    const size_t i = size_t(app->m_nSelectedFixture);
    // A null result here, although a fixture is selected, hides the ring and the A-B line and
    // leaves the clip planes unset until the abutment is no longer highlighted.
    if (i < app->m_vecAbutments.size() && app->m_vecAbutments[i].m_bHighlighted)
        return nullptr;
    return f;
}

// The ring needs a highlighted fixture while PickFixtureAxisLine refuses one, so a press that
// grabs the ring cannot grab the A-B line as well.
FixtureObject* ImplantSliceView::ShownRingFixture() const
{
    FixtureObject* f = EditedFixture();
    // Without a section the view shows no fixture at all.
    return f && f->m_bHighlighted && m_camera.HasSection() ? f : nullptr;
}

FixtureObject* ImplantSliceView::ShownTraceFixture() const
{
    FixtureObject* f = EditedFixture();
    return f && f->m_bPlaced && m_camera.HasSection() ? f : nullptr;
}

bool ImplantSliceView::SiblingRotating() const
{
    for (const ImplantSliceView* v : LiveViews())
        if (v != this && v->m_bRotatingFixture)
            return true;
    return false;
}

// The handlers below pass 1 for a move, 7 for a press, 8 for a release, 9 for a double click and
// 10 for a key. The number goes to the manager together with this view's own source; without a
// manager no update is asked for.
void ImplantSliceView::Refresh(int event)
{
    if (PanoramaManager* m = Manager())
        m->UpdateViews(Constants().updateSource, event, 0);
}

// ---------------------------------------------------------------- device and camera

void ImplantSliceView::InitDevice()
{
    // winId() makes Qt create the native window if there is none yet, so a handle exists before
    // the frame sets up its device.
    m_hWnd = winId();
    m_rcClient = QRect(0, 0, width(), height());
    m_frame.InitDevice(m_rcClient);
}

// The corners are settled first, then the camera, then the effect. The effect is not this view's
// own, so its eye, light and matrix values are sent again for each frame.
void ImplantSliceView::SetEffectMatrices()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    // There are three cases. Without a valid selection the section is dropped; an edited fixture
    // can supply new corners; and a selected fixture whose abutment is picked takes neither
    // branch, so the last corners stay.
    if (!ValidSelection(app)) {
        m_camera.ClearCorners();
    } else if (FixtureObject* f = EditedFixture()) {
        // While only this view turns the fixture its section stays put under the cursor.
        if (!m_bRotatingFixture || SiblingRotating()) {
            Vec3 c[4];
            m_camera.CornersOf(*f, c);
            m_camera.SetCorners(c);
        }
    }
    // Stays the identity when the application has no camera 0, so Update gets a defined matrix in
    // either case.
    Matrix world = gfx::MatrixIdentity();
    if (app->m_pCamera[0])
        app->m_pCamera[0]->GetRotationMatrix(&world, true);
    // Asks for the selected fixture, not the edited one, so the jaw still counts while the
    // abutment is picked.
    const FixtureObject* f = SelectedFixture();
    m_camera.Update(world, app->m_volumeInfo.extent[0], f && f->m_bUpperJaw, width(), height());
    if (gfx::Effect* fx = MainEffect()) {
        fx->setVector("vecEye", Vec4(m_camera.m_vEye.x, m_camera.m_vEye.y, m_camera.m_vEye.z, 1.0f));
        fx->setFloat("fPow", m_fPow);
        fx->setFloat("fAmb", m_fAmb);
        fx->setMatrix("matWorld", m_matWorld);
        fx->setMatrix("matView", m_matView);
        fx->setMatrix("matProj", m_matProj);
    }
}

void ImplantSliceView::SetFixtureClipPlanes()
{
    gfx::Device* dev = SharedDevice();
    if (!dev || !EditedFixture())
        return;
    gfx::Plane p0, p1;
    if (!m_camera.ClipPlanes(&p0, &p1))
        return;
    dev->setClipPlane(0, p0);
    dev->setClipPlane(1, p1);
    // The value is a bit mask with one bit per plane: 1 for plane 0 plus 2 for plane 1.
    // RenderScene sets it back to 0 once the parts are drawn.
    dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 3);
    // The drag steps test the pointer against this rectangle, so it is brought up to date together
    // with the planes.
    m_camera.UpdateSliceRect();
}

// Narrows the point to float before projecting it. The result is 0 on every path, so it says
// nothing about whether the point lies inside the view.
int ImplantSliceView::WorldToScreen(const double point[3], float out[2], const Matrix* model) const
{
    const QPointF s = m_camera.WorldToScreen(Vec3(float(point[0]), float(point[1]), float(point[2])), model);
    out[0] = float(s.x());
    out[1] = float(s.y());
    return 0;
}

bool ImplantSliceView::ScreenToVolume(QPoint p, Vec3* out) const
{
    return m_camera.ScreenToVolume(float(p.x()), float(p.y()), out);
}

// ---------------------------------------------------------------- frame

void ImplantSliceView::RenderScene()
{
    // On a true result this call draws nothing. The lambda handed over enters RenderScene again,
    // so all the checks below are made afresh when it runs.
    if (RenderScheduler::Defer(this, [this](bool) { RenderScene(); }))
        return;
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    // paintEvent tests the workspace too, but resizeEvent and the deferred call come straight
    // here.
    if (!app || app->m_nWorkspace != 2 || !dev)
        return;
    // With 0 no view is full screen and each may draw; otherwise only the view with the matching
    // id goes on.
    if (app->m_nFullScreenView != 0 && app->m_nFullScreenView != Constants().FullScreenId())
        return;
    if (ViewFrame::RecoverIfLost())
        return;
    // Taken from the widget's present size before the swap chain is resized. The border, the hover
    // test and the text layout read the same rectangle, so they agree with the picture.
    m_rcClient = QRect(0, 0, width(), height());
    if (!m_frame.ResizeSwapChain(m_rcClient))
        return;
    m_frame.BeginScene(0xFF000000);
    // Has to come before the HasSection() test, because it is what sets or clears the corners.
    SetEffectMatrices();
    DrawBackground(3);
    // Without a selected fixture there is no section to show.
    if (ValidSelection(app) && m_camera.HasSection()) {
        SetFixtureClipPlanes();
        DrawSlabImage();
        DrawNerveCanals();
        DrawFixtures();
        DrawAbutments();
        DrawCrowns();
        // The slab cuts only the volume, the canals and the parts. With the planes still on, the
        // ring, the profile line and the measurements would be cut as well.
        dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
        DrawRotationPlane();
        // The copy is taken here, after the ring, and drawn back by the filter. What follows, from
        // the profile line to the study text, is therefore never sharpened.
        CopyBackBuffer();
        ApplyFilterPass();
        DrawLineProfileLine();
        DrawMeasurements();
    }
    DrawBorder();
    if (ValidSelection(app) && m_camera.HasSection())
        DrawFixtureAxis();
    DrawMiniAxis();
    if (Constants().studyText)
        DrawStudyInfo();
    m_frame.EndScene();
}

void ImplantSliceView::DrawSlabImage()
{
    solvaneApp* app = GetApp();
    gfx::Effect* fx = MainEffect();
    if (!app || !fx || !app->m_bStudyLoaded)
        return;
    const Matrix worldView = m_matWorld * m_matView;
    // 50 stands in only while there is no viewer to ask.
    const int windowing = g_pViewer ? g_pViewer->m_nWindowing : 50;
    // The whole volume is swept; slices outside the slab are not sent and the
    // clip planes cut the rest to it.
    gfx::Plane keep[2];
    // When the camera has no slab the count is 0, so the unset planes in keep are not to be read
    // and no slice is left out on their account.
    const int planes = m_camera.SlabPlanes(&keep[0], &keep[1]) ? 2 : 0;
    // The amount passed is three times the application's slice count, so 200 slices give 600.
    RenderVolumeSlicesWindowed(fx, &worldView, float(app->m_nSliceCount) * 3.0f, 1.0f, 0, windowing, keep, planes);
    // The sweep was given a combined world and view matrix, so the effect gets this view's three
    // separate matrices back before the meshes are drawn.
    fx->setMatrix("matWorld", m_matWorld);
    fx->setMatrix("matView", m_matView);
    fx->setMatrix("matProj", m_matProj);
}

void ImplantSliceView::DrawPartMesh(const std::vector<MeshVertex>& mesh, const Matrix& world, const Vec4& colour)
{
    viewframe::DrawMeshPass(mesh, world, colour);
}

void ImplantSliceView::DrawNerveCanals()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!app || !dev || !fx || app->m_vecNerves.empty())
        return;
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    fx->setMatrix("matWorld", m_matWorld);
    for (const NerveCanal& c : app->m_vecNerves) {
        // The colour is set before begin, so each canal gets a pass of its own.
        fx->setVector("LineColor", c.m_bSelected ? Vec4(0.8f, 0.23f, 0.23f, 1) : Vec4(0.58f, 0.02f, 0.02f, 1));
        fx->begin(nullptr, 0);
        fx->beginPass(4);
        // Three vertices make a triangle and the division drops a remainder: 7 vertices draw 2
        // triangles. A tube with fewer than 3 draws nothing.
        const int n = int(c.m_tube.size());
        if (n >= 3)
            dev->drawPrimitiveUP(gfx::PT_TRIANGLELIST, n / 3, c.m_tube.data(), int(sizeof(TubeVertex)));
        fx->endPass();
        fx->end();
    }
}

namespace {

// Green for other implants; the selected one red, dark red while its part is picked.
Vec4 PartColour(int i, int selected, bool picked)
{
    if (i != selected)
        return Vec4(0, 1, 0, 1);
    return picked ? Vec4(0.6f, 0, 0, 1) : Vec4(1, 0, 0, 1);
}

} // namespace

void ImplantSliceView::DrawFixtures()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!app || !dev || !fx || app->m_vecFixtures.empty())
        return;
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    for (size_t i = 0; i < app->m_vecFixtures.size(); ++i) {
        const FixtureObject& f = app->m_vecFixtures[i];
        // The matrices apply from left to right: the mesh goes through the fixture's pose first
        // and then through the view's world matrix.
        DrawPartMesh(f.m_vecMesh, f.GetWorldMatrix() * m_matWorld,
                     PartColour(int(i), app->m_nSelectedFixture, f.m_bHighlighted != 0));
    }
    // The parts were drawn with world matrices of their own, so the effect is set back to the
    // view's for whatever is drawn next.
    fx->setMatrix("matWorld", m_matWorld);
}

void ImplantSliceView::DrawAbutments()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!app || !dev || !fx || app->m_vecAbutments.empty())
        return;
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    // An abutment belongs to the fixture with the same index. The two vectors may differ in
    // length, and abutments without a fixture are passed over.
    for (size_t i = 0; i < app->m_vecAbutments.size() && i < app->m_vecFixtures.size(); ++i) {
        const AbutmentObject& a = app->m_vecAbutments[i];
        // Shown while its implant's abutment group is on, as in every view.
        if (!app->m_vecFixtures[i].m_info.m_bDisplayAbutment)
            continue;
        // The abutment's position is an offset in the fixture's own frame. It is applied before
        // the fixture's pose, so the abutment turns and moves with the fixture.
        const Matrix w = gfx::MatrixTranslation(a.m_vPosition.x, a.m_vPosition.y, a.m_vPosition.z) *
                         app->m_vecFixtures[i].GetWorldMatrix() * m_matWorld;
        DrawPartMesh(a.m_vecMesh, w, PartColour(int(i), app->m_nSelectedFixture, a.m_bHighlighted != 0));
    }
    fx->setMatrix("matWorld", m_matWorld);
}

void ImplantSliceView::DrawCrowns()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!app || !dev || !fx || app->m_vecCrowns.empty())
        return;
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    for (size_t i = 0; i < app->m_vecCrowns.size() && i < app->m_vecFixtures.size(); ++i) {
        const CrownObject& c = app->m_vecCrowns[i];
        const FixtureObject& f = app->m_vecFixtures[i];
        if (c.m_vecMesh.empty() || !f.CrownShown())
            continue;
        // The scale comes first, along the crown's own axes. A locked crown then also goes through
        // the fixture's pose and follows it, while an unlocked one is placed by its own matrix
        // alone.
        const Matrix scale = gfx::MatrixScaling(c.m_fScale[0], c.m_fScale[1], c.m_fScale[2]);
        // A locked crown keeps the turn it had when it was locked, as the 3D view draws it.
        const Matrix w = f.m_bLockCrown ? scale * c.GetWorldMatrix() * f.GetWorldMatrix() * m_matWorld
                                        : scale * c.GetWorldMatrix() * m_matWorld;
        DrawPartMesh(c.m_vecMesh, w, PartColour(int(i), app->m_nSelectedFixture, c.m_bHighlighted != 0));
    }
    fx->setMatrix("matWorld", m_matWorld);
}

void ImplantSliceView::DrawRotationPlane()
{
    FixtureObject* f = ShownRingFixture();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!f || !dev || !fx)
        return;
    // PickingRotationPlane tests the same mesh under the same pose, so what can be grabbed is what
    // is drawn. ringMesh is used unchecked and must be a valid index.
    const auto& ring = f->m_vecManipMesh[size_t(Constants().ringMesh)];
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    DrawPartMesh(ring, f->GetWorldMatrix() * m_matWorld,
                 m_bRotatingFixture ? Constants().ringColourHit : Constants().ringColour);
    fx->setMatrix("matWorld", m_matWorld);
}

void ImplantSliceView::CopyBackBuffer()
{
    PanoramaManager* m = Manager();
    if (!m || !(m->m_bSharpen || m->m_bSharpenHard))
        return;
    m_sharpen.ReadBack(SharedDevice(), m_frame.SwapChain());
}

void ImplantSliceView::ApplyFilterPass()
{
    PanoramaManager* m = Manager();
    // The sharpening resources are let go in any frame that does not need them, so they are held
    // only while a filter is on.
    if (!StudyLoaded() || !m || !(m->m_bSharpen || m->m_bSharpenHard)) {
        m_sharpen.Release();
        return;
    }
    // The last argument asks for the hard filter only when m_bSharpen is off. With both switches
    // on, m_bSharpen decides.
    m_sharpen.Draw(SharedDevice(), MainEffect(), !m->m_bSharpen);
    if (gfx::Effect* fx = MainEffect()) {
        fx->setMatrix("matWorld", m_matWorld);
        fx->setMatrix("matView", m_matView);
        fx->setMatrix("matProj", m_matProj);
    }
}

void ImplantSliceView::DrawLineProfileLine()
{
    PanoramaManager* m = Manager();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    Vec3 e;
    // ScreenToVolume comes last in the chain, so e is read below only after it has been filled. A
    // pointer that does not map into the volume leaves the band undrawn.
    if (!m || !m->m_bLineProfileMode || m_vecProfilePoints.empty() || !dev || !fx || !ScreenToVolume(m_ptLast, &e))
        return;
    DrawLineProfileBand(*dev, *fx, m_vecProfilePoints.front().m_vWorld, e, QuadNormal(m_vSliceCorners));
}

void ImplantSliceView::DrawMeasurements()
{
    // The measuring layer gets the manager's tools just before it draws, and again at each press.
    // Without a manager it keeps what it had, at first m_ownTools.
    if (PanoramaManager* m = Manager())
        m_measure.SetTools(*m);
    m_measure.DrawMeasurements();
}

void ImplantSliceView::DrawBorder()
{
    m_frame.DrawBorder(QRect(0, 0, m_rcClient.width(), m_rcClient.height()),
                       viewframe::BorderColour(m_bCaptureTarget, m_bHovered));
}

void ImplantSliceView::DrawFixtureAxis()
{
    FixtureObject* f = ShownTraceFixture();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!f || !dev || !fx)
        return;
    // Line 0 is the fixture's A-B line on its axial section; the coronal view
    // sees it edge-on, as the section's trace.
    const Vec3 a = f->m_vGuideLine[0][0], b = f->m_vGuideLine[0][1];
    // The ends a and b are in the fixture's own frame. This matrix places the line for the device
    // and also the letters, which are projected by hand below.
    const Matrix model = f->GetWorldMatrix();
    const Vec4 colour = m_bFixtureAxisPicked ? Vec4(1, 0.6f, 0, Constants().axisLineAlpha)
                                             : Vec4(1, 1, 0, Constants().axisLineAlpha);
    fx->setTechnique("Mesh");
    dev->setFVF(gfx::FVF_XYZ);
    fx->setVector("LineColor", colour);
    fx->setMatrix("matWorld", model * m_matWorld);
    const Vec3 line[2] = {a, b};
    fx->begin(nullptr, 0);
    fx->beginPass(2);
    dev->drawPrimitiveUP(gfx::PT_LINELIST, 1, line, int(sizeof(Vec3)));
    fx->endPass();
    fx->end();
    fx->setMatrix("matWorld", m_matWorld);
    DrawImplantAxisDashes(*f, colour);
    for (int k = 0; k < 100; ++k)
        m_vFixtureAxisSamples[k] = a + (b - a) * (float(k) / 99.0f);
    for (int end = 0; end < 2; ++end) {
        const QPointF s = m_camera.WorldToScreen(end == 0 ? a : b, &model);
        // The box is centred on the line's end. An end at (200, 120) gives a box 10 pixels wide
        // and high that starts at (195, 115).
        QRect r(int(s.x()) - kAxisLetterHalf, int(s.y()) - kAxisLetterHalf, 2 * kAxisLetterHalf,
                2 * kAxisLetterHalf);
        DrawTextLabel(end == 0 ? QStringLiteral("A") : QStringLiteral("B"), r, gfx::DT_CENTER | gfx::DT_VCENTER,
                      kAxisLabel, true);
    }
}

void ImplantSliceView::DrawImplantAxisDashes(const FixtureObject& f, const Vec4& colour)
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!Constants().implantAxisDashes || !dev || !fx)
        return;
    PanoramaWidget* panel = Panel();
    const PanoramaVolumeView* volume = panel ? panel->GetVolumeView() : nullptr;
    // The switch belongs to the panorama's volume view. When that view does not exist, the dashes
    // are drawn.
    if (volume && !volume->m_bShowImplantAxis)
        return;
    const auto& axis = f.m_manip.m_vLine[5];
    fx->setMatrix("matWorld", f.GetWorldMatrix() * m_matWorld);
    fx->setVector("LineColor", colour);
    fx->setTechnique("Mesh");
    dev->setFVF(gfx::FVF_XYZ);
    fx->begin(nullptr, 0);
    fx->beginPass(4);
    // The points are taken in pairs, one pair to a dash, so 9 points would give 4 dashes and leave
    // the last one out.
    dev->drawPrimitiveUP(gfx::PT_LINELIST, int(axis.size() / 2), axis.data(), int(sizeof(Vec3)));
    fx->endPass();
    fx->end();
    fx->setMatrix("matWorld", m_matWorld);
}

void ImplantSliceView::DrawMiniAxis()
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!dev || !fx)
        return;
    const MiniAxisFrame f = GlyphFrame();
    DrawMiniAxisGlyph(*dev, *fx, f, [this](const MiniAxisLetter& letter) {
        QRect r = letter.rect;
        DrawTextLabel(letter.text, r, gfx::DT_CENTER | gfx::DT_VCENTER, kStudyText, false);
    });
}

MiniAxisFrame ImplantSliceView::GlyphFrame() const
{
    return ComputeMiniAxisFrame(m_matWorld, m_matView, float(m_rcClient.width()), float(m_rcClient.height()));
}

// DrawStudyInfo and FixedTextBoxes both use this layout, so the reported box matches the text as
// drawn.
viewframe::StudyBlockLayout ImplantSliceView::StudyLayout() const
{
    return {m_rcClient.width() - 1, 30, 90, 25};
}

// An empty list is the sign that there is no block. DrawStudyInfo then draws nothing and
// FixedTextBoxes reports no box for it.
QStringList ImplantSliceView::StudyLines() const
{
    const solvaneApp* app = GetApp();
    if (!app || !StudyLoaded() || !ValidSelection(app) || !Constants().studyText)
        return {};
    return viewframe::StudyBlockLines(app->m_studyInfo, viewframe::StudyBlock::Implant);
}

void ImplantSliceView::DrawStudyInfo()
{
    const QStringList lines = StudyLines();
    if (!lines.isEmpty())
        viewframe::DrawStudyBlock(lines, StudyLayout(), kStudyText);
}

std::vector<QRect> ImplantSliceView::FixedTextBoxes() const
{
    std::vector<QRect> boxes{MiniAxisArea(GlyphFrame())};
    if (const QRect block = viewframe::StudyBlockBox(StudyLines(), StudyLayout());
        !block.isEmpty())
        boxes.push_back(block);
    return boxes;
}

void ImplantSliceView::CaptureView()
{
    m_frame.Capture(ToolPanel());
}

// ---------------------------------------------------------------- measurement host

Vec3 ImplantSliceView::ScreenToWorld(float x, float y) const
{
    // The success flag is dropped here, and the zero start gives the result a defined value. A
    // caller that must know whether the position could be mapped needs ScreenToVolume.
    Vec3 out(0, 0, 0);
    m_camera.ScreenToVolume(x, y, &out);
    return out;
}

QPointF ImplantSliceView::WorldToScreen(const Vec3& world) const
{
    return m_camera.WorldToScreen(world);
}

QRect ImplantSliceView::SliceScreenRect() const
{
    return m_camera.HasSection() ? m_camera.SliceRect() : QRect();
}

void ImplantSliceView::GetSliceCorners(Vec3 corners[4]) const
{
    for (int i = 0; i < 4; ++i)
        corners[i] = m_vSliceCorners[i];
}

bool ImplantSliceView::ComputeRoiStatistics(const Vec3 corners[4], float stats[4])
{
    return MeasureHostSteps::FlatRoiStatistics(Manager() && StudyLoaded(), corners, stats);
}

void ImplantSliceView::OnMeasureToolFinished(bool resetPanel)
{
    MeasureHostSteps::ToolFinished(Manager(), resetPanel ? ToolPanel() : nullptr);
}

void ImplantSliceView::OnTextEntryEnded()
{
    if (g_pViewer)
        g_pViewer->UpdateShortcutState(0);
}

void ImplantSliceView::OnLineProfileClosed()
{
    MeasureHostSteps::LineProfileClosed(Manager(), ToolPanel());
    // With the flag still set, the next move would be taken for a drag.
    m_bLButtonDown = 0;
}

// ---------------------------------------------------------------- fixture steps

std::vector<Vec2> ImplantSliceView::ProjectedRing(const FixtureObject& f) const
{
    // Projects the ring table through the fixture's present pose, keeping the table's order. A
    // turn changes the pose, so the points are worked out anew for each call.
    const Matrix model = f.GetWorldMatrix();
    std::vector<Vec2> out;
    out.reserve(361);
    for (const Vec3& p : ImplantSliceSteps::RingTable(Constants())) {
        const QPointF s = m_camera.WorldToScreen(p, &model);
        out.emplace_back(float(s.x()), float(s.y()));
    }
    return out;
}

Vec3 ImplantSliceView::AxisPointUnder(const FixtureObject& f, QPoint p) const
{
    const Matrix model = f.GetWorldMatrix();
    std::vector<Vec2> projected;
    projected.reserve(ImplantSliceSteps::kAxisPoints);
    for (int k = 0; k < ImplantSliceSteps::kAxisPoints; ++k) {
        const QPointF s = m_camera.WorldToScreen(ImplantSliceSteps::AxisPoint(k), &model);
        projected.emplace_back(float(s.x()), float(s.y()));
    }
    // The clamp keeps a negative index, should the search find nothing, from reaching AxisPoint.
    // The point returned is in the fixture's frame, not on the screen.
    return ImplantSliceSteps::AxisPoint(
        std::max(0, MprImplantSteps::NearestRingIndex(projected, Vec2(float(p.x()), float(p.y())))));
}

void ImplantSliceView::PickingRotationPlane(QPoint p)
{
    FixtureObject* f = ShownRingFixture();
    // A measurement handle grabbed on the ring is dragged, not the ring.
    if (!f || m_measure.m_bMeasurementPicked)
        return;
    m_bRotatingFixture = 0;
    Vec3 origin, dir;
    // The ray is brought into the fixture's frame, so the ring's vertices can be used as stored.
    m_camera.RayInFrame(p, f->GetWorldMatrix(), &origin, &dir);
    const auto& ring = f->m_vecManipMesh[size_t(Constants().ringMesh)];
    bool hit = false;
    // Stops at the first triangle hit. The test on k + 2 leaves out an incomplete last one: with 7
    // vertices k takes 0 and 3 and ends at 6.
    for (size_t k = 0; !hit && k + 2 < ring.size(); k += 3) {
        const Vec3 a(ring[k].x, ring[k].y, ring[k].z), b(ring[k + 1].x, ring[k + 1].y, ring[k + 1].z),
            c(ring[k + 2].x, ring[k + 2].y, ring[k + 2].z);
        // The ring is flat: either face may point at the camera.
        hit = IntersectRayTriangle(&origin, &dir, &a, &b, &c) || IntersectRayTriangle(&origin, &dir, &a, &c, &b);
    }
    if (!hit)
        return;
    m_bRotatingFixture = 1;
    const float a = ImplantSliceSteps::RingAngle(ProjectedRing(*f), Vec2(float(p.x()), float(p.y())));
    // Both angles start equal, so a first move that stays at the same angle gives a difference of
    // 0 and turns nothing.
    m_fTransAngle[0] = m_fTransAngle[1] = a;
    if (Constants().ringPickTrace)
        qCDebug(lcProgram, "TransAngle[0] %f , TransAngle[1] %f", double(m_fTransAngle[0]), double(m_fTransAngle[1]));
}

void ImplantSliceView::PickingFixtureData(QPoint p)
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    // The ring and the measurements had their turn earlier in the same press. If either was
    // grabbed, a fixture lying behind it must not take the selection.
    if (!app || ToolArmed(m) || m_bFixtureAxisPicked || m_bRotatingFixture || m_measure.m_bMeasurementPicked)
        return;
    // Each candidate is tested against its bounding box in its own frame, so the box turns with
    // the fixture. A press beside the thread but inside the box still counts as a hit.
    const int picked = ImplantSliceSteps::PickFixture(app->m_vecFixtures, app->m_nSelectedFixture, [&](int i) {
        const FixtureObject& f = app->m_vecFixtures[size_t(i)];
        Vec3 origin, dir;
        m_camera.RayInFrame(p, f.GetWorldMatrix(), &origin, &dir);
        return IntersectRayBox(&origin, &dir, &f.m_vBoundsMin, &f.m_vBoundsMax);
    }, Constants().lastFixtureHitWins);
    // A press on empty space leaves the selection as it was.
    if (picked < 0)
        return;
    MprImplantSteps::SelectImplant(*app, picked);
    if (size_t(picked) < app->m_vecAbutments.size())
        app->m_vecAbutments[size_t(picked)].m_bSelected = 0;
    DensitySelectionChanged();
}

void ImplantSliceView::PickFixtureAxisLine(QPoint p)
{
    PanoramaManager* m = Manager();
    FixtureObject* f = ShownTraceFixture();
    if (!Constants().traceDrag || !f || f->m_bHighlighted || ToolArmed(m) || m_measure.m_bMeasurementPicked)
        return;
    // Both points start at the press, so the first step of the drag is measured from there.
    m_vAxisDragPoint[0] = m_vAxisDragPoint[1] = AxisPointUnder(*f, p);
    m_bFixtureAxisPicked = 0;
    const Matrix model = f->GetWorldMatrix();
    for (const Vec3& sample : m_vFixtureAxisSamples) {
        const QPointF s = m_camera.WorldToScreen(sample, &model);
        // A sample is hit within 10 pixels each way: one at (200, 120) takes x from 190 to 210 and
        // y from 110 to 130. The samples come from the last time the line was drawn, but are
        // projected with the present pose.
        if (std::abs(p.x() - int(s.x())) <= 10 && std::abs(p.y() - int(s.y())) <= 10) {
            m_bFixtureAxisPicked = 1;
            break;
        }
    }
}

void ImplantSliceView::RotateFixtureByDrag(QPoint p)
{
    FixtureObject* f = SelectedFixture();
    if (!m_bRotatingFixture || !f)
        return;
    // The start angle is never moved on, because the projected ring turns with the fixture.
    // Pressed at 20 and dragged to 30, the difference of 10 is applied; the same pointer then
    // reads 20 on the turned ring, and the next difference is 0.
    m_fTransAngle[1] = ImplantSliceSteps::RingAngle(ProjectedRing(*f), Vec2(float(p.x()), float(p.y())));
    const float delta = m_fTransAngle[1] - m_fTransAngle[0];
    if (delta == 0.0f)
        return;
    const int axis = Constants().turnAxis;
    // Copied before the turn, so the density step gets the axis the turn was made about even if
    // TurnFixture changes the fixture's axes.
    const Vec3 axisVector = axis == 0 ? f->m_vAxisX : axis == 1 ? f->m_vAxisY : f->m_vAxisZ;
    ImplantSliceSteps::TurnFixture(*f, axis, delta);
    // The factor turns degrees into radians, so 10 degrees become about 0.1745.
    DensityTurned(axisVector, gfx::MatrixRotationAxis(axisVector, delta * 0.017453292f));
}

void ImplantSliceView::MoveFixtureByDrag(QPoint p)
{
    FixtureObject* f = SelectedFixture();
    if (!f || !f->m_bHighlighted || m_bFixtureAxisPicked || m_bRotatingFixture || m_measure.m_bMeasurementPicked ||
        ToolArmed(Manager()))
        return;
    // Steps that end outside the slice are dropped, not saved up, because m_ptLast moves on
    // regardless.
    if (!m_camera.SliceRect().contains(p))
        return;
    m_bCameraLocked = 1;
    // Only the difference of the two points counts, so the fixture keeps its offset from the
    // pointer and moves within the view's plane.
    f->m_vPosition += m_camera.ViewPlanePoint(p) - m_camera.ViewPlanePoint(m_ptLast);
}

void ImplantSliceView::DragFixtureAxisLine(QPoint p)
{
    FixtureObject* f = SelectedFixture();
    if (!m_bFixtureAxisPicked || !f || !m_camera.SliceRect().contains(p))
        return;
    // Only the z of the nearest axis point is used, so sideways movement of the pointer matters
    // only as far as it changes which point is nearest.
    m_vAxisDragPoint[1] = AxisPointUnder(*f, p);
    const float dz = m_vAxisDragPoint[1].z - m_vAxisDragPoint[0].z;
    if (dz != 0.0f)
        ImplantSliceSteps::SlideAxialSection(*f, dz);
    // Here the reference does move on with each step, unlike the start angle of a turn. From z 4.0
    // to 4.5 and then 4.7 the section slides by 0.5 and then by 0.2.
    m_vAxisDragPoint[0] = m_vAxisDragPoint[1];
}

// False when there is no panel or volume view or when that view did not turn the fixture;
// wheelEvent then records nothing.
bool ImplantSliceView::TurnSelectedFixture(float degrees)
{
    // The panorama 3D view turns it, as its own wheel does.
    PanoramaWidget* w = Panel();
    return w && w->GetVolumeView() && w->GetVolumeView()->RotateSelectedFixture(degrees);
}

// Wheel and key steps pass this on with their record, since a drag under way makes a record of its
// own at the release. The snapshot counts too, because it can outlast the button flag.
bool ImplantSliceView::Dragging() const
{
    return m_bLButtonDown || m_dragSnapshot.m_nFixture >= 0;
}

void ImplantSliceView::ProjectToPanorama()
{
    solvaneApp* app = GetApp();
    PanoramaWidget* w = Panel();
    if (ValidSelection(app) && w && w->GetVolumeView())
        w->GetVolumeView()->ProjectFixtureToPanorama(app->m_nSelectedFixture);
}

void ImplantSliceView::TakeDragSnapshot()
{
    solvaneApp* app = GetApp();
    // Only the first move of a drag gets past this test. Later ones find a pose already held and
    // must not replace it, or undo would go back only to the last step.
    if (!ValidSelection(app) || m_dragSnapshot.m_nFixture >= 0)
        return;
    m_dragSnapshot = MprImplantSteps::PoseOf(*app, app->m_nSelectedFixture);
}

// ---------------------------------------------------------------- dispatch

void ImplantSliceView::DispatchToolPress(QPoint p)
{
    if (PanoramaManager* m = Manager())
        m_measure.SetTools(*m);
    // The order decides who gets the press. Measurements come first, because the three fixture
    // steps below give way to m_bMeasurementPicked, and the ring comes before the fixture's body,
    // which gives way to m_bRotatingFixture.
    m_measure.PickMeasurementPoint(p, false);
    m_measure.CreateMeasurement(p);
    if (m_measure.ShowLineProfile(p))
        m_bLButtonDown = 0;
    PickingRotationPlane(p);
    PickingFixtureData(p);
    PickFixtureAxisLine(p);
    m_measure.PickMeasurementLabel(p, false);
    // The first move measures its step from here.
    m_ptLast = p;
}

void ImplantSliceView::DispatchToolMove(QPoint p)
{
    UpdateHover(p);
    // The pose is kept before the drag's first change.
    if (m_bLButtonDown)
        TakeDragSnapshot();
    // Needs no test of the button, because it acts only on the flag the press set;
    // DragFixtureAxisLine below works the same way.
    RotateFixtureByDrag(p);
    if (m_bLButtonDown)
        MoveFixtureByDrag(p);
    DragFixtureAxisLine(p);
    m_measure.TrackDrawingPoint(p);
    if (m_bLButtonDown) {
        m_measure.DragPickedPoints(p);
        m_measure.DragPickedLabel(p, m_ptLast);
    }
    // Has to stay last: the fixture and label drags above read m_ptLast as the previous position.
    m_ptLast = p;
}

void ImplantSliceView::DispatchToolRelease()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    // Moving by drag does not re-sample the density on the way, so it is done once here.
    if (SelectedFixture() && SelectedFixture()->m_bHighlighted)
        DensityMoved();
    // One record per drag that changed the fixture's pose.
    if (app && m && ValidSelection(app) && m_dragSnapshot.m_nFixture == app->m_nSelectedFixture &&
        ImplantSliceSteps::PoseChanged(m_dragSnapshot, app->m_vecFixtures[size_t(app->m_nSelectedFixture)])) {
        std::unique_ptr<PlacementUndoRecord> r = MprImplantSteps::MovedRecord(m_dragSnapshot);
        m->PushUndoRecord(r);
    }
    m_dragSnapshot = FixtureUndoState();
    // The index is set by hand, so an empty snapshot does not depend on what a fresh state holds.
    m_dragSnapshot.m_nFixture = -1;
    m_measure.EndMeasureDrag();
    m_bRotatingFixture = 0;
    m_bFixtureAxisPicked = 0;
    m_bCameraLocked = 0;
    ProjectToPanorama();
}

void ImplantSliceView::EndDragAsRelease()
{
    // Makes a second call harmless. When the pointer leaves with the button held the drag ends
    // there, and the later button release finds the flag clear and records nothing more.
    if (!m_bLButtonDown)
        return;
    m_bLButtonDown = 0;
    DispatchToolRelease();
}

void ImplantSliceView::UpdateHover(QPoint p)
{
    for (ImplantSliceView* v : LiveViews())
        if (v != this)
            v->m_bHovered = 0;
    if (PanoramaManager* m = Manager())
        m->ClearHoverFlags();
    // The last column and row do not count as inside. A client area of 400 by 300 takes x from 0
    // to 398 and y from 0 to 298.
    m_bHovered = QRect(0, 0, m_rcClient.width() - 1, m_rcClient.height() - 1).contains(p) ? 1 : 0;
    // The keyboard focus follows the pointer, so arrow keys and Delete act in the view under it
    // without a click.
    if (!hasFocus())
        setFocus();
}

void ImplantSliceView::PointerAt(QPoint p)
{
    // Picking uses what the last frame left behind, such as the line's samples and the slice
    // rectangle, so the scheduler is called before the press is handled.
    RenderScheduler::Instance().DrawBeforePress(this);
    // The application is used unchecked, so a caller must already know it exists; mousePressEvent
    // does so through ValidSelection.
    GetApp()->m_nActiveView = Constants().activeViewKind;
    if (PanoramaManager* m = Manager(); m && m->m_bCaptureMode)
        m_bCaptureTarget = 1;
    UpdateHover(p);
}

bool ImplantSliceView::ConfirmDeleteFixture()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    if (!app || !m || !ValidSelection(app))
        return false;
    if (!DeleteStep::DeleteImplant(*m, *app, app->m_nSelectedFixture))
        return false;
    // After a deletion the selection may stand for another fixture or for none, so the mode is
    // worked out again.
    UpdateImplantMode();
    return true;
}

void ImplantSliceView::UpdateImplantMode()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    const int i = app->m_nSelectedFixture;
    // ValidSelection comes first and stops the evaluation, so i never indexes a vector when it is
    // out of range. Without a selection the mode goes off.
    const bool on = ValidSelection(app) &&
                    (app->m_vecFixtures[size_t(i)].m_bSelected ||
                     (size_t(i) < app->m_vecAbutments.size() && app->m_vecAbutments[size_t(i)].m_bHighlighted));
    app->m_bImplantMode = on ? 1 : 0;
    if (g_pViewer)
        g_pViewer->SwitchWorkspace(0);
}

// ---------------------------------------------------------------- events

void ImplantSliceView::mousePressEvent(QMouseEvent* event)
{
    solvaneApp* app = GetApp();
    if (!ValidSelection(app))
        return;
    PointerAt(event->pos());
    if (event->button() == Qt::LeftButton) {
        m_bLButtonDown = 1;
        // A capture is good for one press. The mode is switched off in both managers and the tool
        // panel is reset before the picture is taken, and the press then goes on like any other.
        if (m_bCaptureTarget) {
            if (g_pViewer && g_pViewer->GetMPRManager())
                g_pViewer->GetMPRManager()->m_bCaptureMode = false;
            if (PanoramaManager* m = Manager())
                m->m_bCaptureMode = false;
            m_bCaptureTarget = 0;
            if (MainToolManager* tool = ToolPanel())
                tool->ResetToolState();
            CaptureView();
        }
        DispatchToolPress(event->pos());
        if (g_pViewer)
            g_pViewer->UpdateShortcutState(0);
    }
    Refresh(7);
}

void ImplantSliceView::mouseMoveEvent(QMouseEvent* event)
{
    solvaneApp* app = GetApp();
    // Passing this test also proves that app is not null, which the lines below rely on.
    if (!StudyLoaded())
        return;
    const QPoint p = event->pos();
    // Left outside with the button held: the drag ends here, as a release would end it.
    if (!QRect(0, 0, width(), height()).contains(p))
        EndDragAsRelease();
    app->m_nActiveView = Constants().activeViewKind;
    if (!ValidSelection(app))
        return;
    if (PanoramaManager* m = Manager(); m && m->m_bCaptureMode)
        m_bCaptureTarget = 1;
    DispatchToolMove(p);
    Refresh(1);
}

void ImplantSliceView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!ValidSelection(GetApp()))
        return;
    if (event->button() == Qt::LeftButton)
        EndDragAsRelease();
    Refresh(8);
}

void ImplantSliceView::mouseDoubleClickEvent(QMouseEvent*)
{
    solvaneApp* app = GetApp();
    // While a tool is active, the double click only ends the annotation and leaves the layout
    // alone.
    if (app && !app->m_bToolActive && g_pViewer)
        g_pViewer->FullScreenShortCut();
    m_measure.FinishAnnotation();
    Refresh(9);
}

void ImplantSliceView::wheelEvent(QWheelEvent* event)
{
    solvaneApp* app = GetApp();
    if (!StudyLoaded() || !ValidSelection(app))
        return;
    const float degrees = PanoVolume::WheelAngle(event->angleDelta().y(), m_bCtrlDown != 0);
    if (degrees == 0.0f)
        return;
    PanoramaManager* m = Manager();
    // Taken before the turn, since the record needs the old pose; it is dropped if nothing was
    // turned.
    const FixtureUndoState before = MprImplantSteps::PoseOf(*app, app->m_nSelectedFixture);
    if (TurnSelectedFixture(degrees))
        MprImplantSteps::RecordPoseStep(m, *app, before, Dragging());
    // Goes out with source 6 in place of this view's own, so it does not pass through Refresh.
    if (m)
        m->UpdateViews(6, 2, 0);
}

void ImplantSliceView::keyPressEvent(QKeyEvent* event)
{
    if (!StudyLoaded())
        return;
    const int key = event->key();
    if (key == Qt::Key_Control)
        m_bCtrlDown = 1;
    if (key == Qt::Key_Shift)
        m_bShiftDown = 1;
    if (Constants().teamPictureChord) {
        const int chord[5] = {Qt::Key_Control, Qt::Key_Shift, Qt::Key_F10, Qt::Key_Alt, Qt::Key_F1};
        for (int i = 0; i < 5; ++i)
            if (key == chord[i])
                m_bChordKeys[i] = 1;
        if (std::all_of(m_bChordKeys, m_bChordKeys + 5, [](char k) { return k != 0; })) {
            // Cleared before the dialog opens, because exec() blocks and the releases of the keys
            // may go to the dialog. Flags left set would open the picture again at the next key.
            std::fill(m_bChordKeys, m_bChordKeys + 5, 0);
            SoftwareTeamPic picture(nullptr);
            picture.exec();
        }
    }
    // The selected measurement goes first; only without one is the implant asked about.
    if (key == Qt::Key_Delete && !m_measure.DeleteSelectedMeasurement())
        ConfirmDeleteFixture();
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        if (FixtureObject* f = SelectedFixture()) {
            // Needs no null test, because a selected fixture exists only when the application
            // does.
            const solvaneApp& app = *GetApp();
            const FixtureUndoState before = MprImplantSteps::PoseOf(app, app.m_nSelectedFixture);
            f->m_vPosition += ImplantSliceSteps::NudgeOffset(Constants(), *f, key, m_bCtrlDown != 0);
            // A nudge that comes out as zero leaves no undo step.
            if (!(f->m_vPosition == before.m_vPosition))
                MprImplantSteps::RecordPoseStep(Manager(), app, before, Dragging());
            ProjectToPanorama();
            // The density picture follows the new pose, as after a drag.
            DensityMoved();
        }
    }
    if (key == Qt::Key_Escape)
        if (MainToolManager* tool = ToolPanel())
            tool->ReleaseArmedTool();
    m_measure.OnAnnotationTextKey(event);
    Refresh(10);
}

void ImplantSliceView::keyReleaseEvent(QKeyEvent* event)
{
    const int chord[5] = {Qt::Key_Control, Qt::Key_Shift, Qt::Key_F10, Qt::Key_Alt, Qt::Key_F1};
    // A key let go before the last one goes down drops out again, so all five have to be held
    // together.
    for (int i = 0; i < 5; ++i)
        if (event->key() == chord[i])
            m_bChordKeys[i] = 0;
    if (event->key() == Qt::Key_Control)
        m_bCtrlDown = 0;
    if (event->key() == Qt::Key_Shift)
        m_bShiftDown = 0;
}

void ImplantSliceView::leaveEvent(QEvent*)
{
    PanoramaManager* m = Manager();
    if (m && m->m_bCaptureMode)
        m_bCaptureTarget = 0;
}

void ImplantSliceView::paintEvent(QPaintEvent*)
{
    solvaneApp* app = GetApp();
    if (app && app->m_nWorkspace == 2)
        RenderScene();
}

void ImplantSliceView::resizeEvent(QResizeEvent*)
{
    m_frame.ResizeSwapChain(m_rcClient);
    RenderScene();
}
