/*
 * Draws one slice plane of the loaded study with its overlays, and passes measurement input on to
 * a helper object. A frame is built in a fixed order: view and projection matrices, the slice,
 * implants cut by two clip planes, an optional sharpening pass over the picture so far, then
 * handles, measurements, plane lines and pixel-space text. The renderer and the shared camera
 * belong to the application object, while the per-view projection lives in m_camera, which also
 * converts between pixels and world points. The overlays in world space must come before the
 * pixel-space matrices are set, because both kinds use the same effect parameters.
 */
#include "Views/MPR/MPRSliceView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/SpanSlider.h"
#include "MainTool/MainToolManager.h"
#include "Views/Measure/LineProfileDrawer.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Common/MiniAxisGlyph.h"
#include "Views/Measure/MeasureHostSteps.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Common/ViewCamera.h"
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

constexpr gfx::Color kStudyText = 0xFFE1FFFF;
constexpr gfx::Color kCropLine = 0xFFFFFF29;

using viewframe::MainEffect;
using viewframe::SharedDevice;

// Slot 1 of the application's volumes is the one this work space draws. The result can be null, so
// callers test it before use.
solvane::Volume* MprRenderer()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pVolume[1] : nullptr;
}

ViewCamera* MprCamera()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pCamera[1] : nullptr;
}

MainToolManager* ToolPanel()
{
    return g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
}

} // namespace

// The view paints through its own device frame, so Qt is told to neither buffer the widget nor
// fill its background. Mouse tracking delivers moves with no button held, which hovering needs.
MPRSliceView::MPRSliceView(const MprSliceConstants& constants, QWidget* parent)
    : QWidget(parent),
      m_camera(constants),
      m_measure(*this, m_ownTools, constants.viewCode)
{
    InitDevice();
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    m_measure.SetRegionLabelAtFirstCorner(constants.regionLabelAtFirstCorner);
}

MPRSliceView::~MPRSliceView() = default;

// Takes the nearest MPRManager among the ancestors, so a view inside a panel finds its own manager
// even when no global viewer exists. The viewer's manager is only the fallback, and the result is
// null when neither is there.
MPRManager* MPRSliceView::Manager() const
{
    for (QObject* o = parent(); o; o = o->parent()) {
        if (MPRManager* m = qobject_cast<MPRManager*>(o))
            return m;
    }
    return g_pViewer ? g_pViewer->GetMPRManager() : nullptr;
}

MPRWidget* MPRSliceView::Panel() const
{
    MPRManager* m = Manager();
    return m ? m->GetMPRWidget() : nullptr;
}

bool MPRSliceView::StudyLoaded() const
{
    solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded;
}

// Without a panel the answer is false, so the plane lines then depend on m_bShowPlaneOverlay
// alone.
bool MPRSliceView::AxisHidden() const
{
    MPRWidget* w = Panel();
    return w && w->m_bAxisHidden;
}

// ---------------------------------------------------------------- device and camera

void MPRSliceView::InitDevice()
{
    // winId() makes Qt create the native window if it has none yet. The size taken here is only a
    // starting value, as RenderScene measures the widget again before it draws.
    m_hWnd = winId();
    m_rcClient = QRect(0, 0, width(), height());
    m_frame.InitDevice(m_rcClient);
}

void MPRSliceView::SetEffectMatrices()
{
    if (!StudyLoaded())
        return;
    MprPlaneSet* planes = MprRenderer() ? MprRenderer()->GetMprPlaneSet() : nullptr;
    ViewCamera* camera = MprCamera();
    if (!planes || !camera)
        return;
    // The view is brought up to date from the plane set and the shared camera first; the eye and
    // view matrix handed to the effect below belong to that result.
    m_camera.UpdateView(*planes, *camera);
    if (gfx::Effect* fx = MainEffect()) {
        fx->setFloatArray("vecEye", &m_vEye.x, 3);
        fx->setFloat("fPow", m_fPow);
        fx->setFloat("fAmb", m_fAmb);
        fx->setMatrix("matView", m_matView);
    }
}

// Sets the projection and the two clip planes together, since both come from the same
// UpdateProjection call. The planes are only stored in slots 0 and 1 here; RenderScene switches
// them on around the implants.
void MPRSliceView::SetProjection()
{
    solvane::Volume* renderer = MprRenderer();
    if (!StudyLoaded() || !renderer || !renderer->GetMprPlaneSet())
        return;
    gfx::Plane clip0, clip1;
    m_camera.UpdateProjection(*renderer, &clip0, &clip1);
    if (gfx::Effect* fx = MainEffect())
        fx->setMatrix("matProj", m_matProj);
    if (gfx::Device* dev = SharedDevice()) {
        dev->setClipPlane(0, clip0);
        dev->setClipPlane(1, clip1);
    }
}

// Switches the effect from world space to pixel space for the border, study text and crop lines.
// Whatever is drawn afterwards through the effect's matrices is placed in pixels, so world-space
// drawing has to be finished by then.
void MPRSliceView::SetViewProjMatrices()
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!dev || !fx)
        return;
    dev->setRenderState(gfx::RS_LIGHTING, 0);
    dev->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    dev->setRenderState(gfx::RS_ZENABLE, 1);
    dev->setRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    dev->setRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    dev->setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    const Matrix identity = gfx::MatrixIdentity();
    fx->setMatrix("matWorld", identity);
    fx->setMatrix("matView", identity);
    fx->setMatrix("matProj", identity);
    // An empty view counts as one pixel wide or high, which keeps the divisions below from
    // dividing by zero.
    const float w = m_camera.Width() > 0 ? m_camera.Width() : 1.0f;
    const float h = m_camera.Height() > 0 ? m_camera.Height() : 1.0f;
    // Moves the centre to the origin, then scales half the size to 1. In a 400 by 300 view, pixel
    // (0, 0) becomes (-200, -150) and then (-1, -1), while (400, 300) ends at (1, 1).
    fx->setMatrix("matViewProj", gfx::MatrixTranslation(-w / 2, -h / 2, 0) * gfx::MatrixScaling(2 / w, 2 / h, 1));
}

// Narrows the coordinates to float and uses the overload below. The return value is always 0, so
// it tells nothing about success; without a renderer the pixel is (0, 0).
int MPRSliceView::WorldToScreen(double x, double y, double z, float pixel[2]) const
{
    const QPointF p = WorldToScreen(Vec3(float(x), float(y), float(z)));
    pixel[0] = float(p.x());
    pixel[1] = float(p.y());
    return 0;
}

QPointF MPRSliceView::WorldToScreen(const Vec3& world) const
{
    solvane::Volume* renderer = MprRenderer();
    return renderer ? m_camera.WorldToScreen(*renderer, world) : QPointF();
}

// Gives the world origin when there is no renderer, which a caller cannot tell from a real hit at
// that point.
Vec3 MPRSliceView::ScreenToWorld(float x, float y) const
{
    solvane::Volume* renderer = MprRenderer();
    return renderer ? m_camera.ScreenToWorld(*renderer, x, y) : Vec3(0, 0, 0);
}

// The stored corners may come in either order, so they are sorted first and then rounded outwards
// to cover partly touched pixels. Edges at 10.4 and 99.2 give left 10, right 100 and a width of
// 90.
QRect MPRSliceView::SliceScreenRect() const
{
    const float* r = m_rcSliceScreen;
    const int left = int(std::floor(std::min(r[0], r[2])));
    const int top = int(std::floor(std::min(r[1], r[3])));
    const int right = int(std::ceil(std::max(r[0], r[2])));
    const int bottom = int(std::ceil(std::max(r[1], r[3])));
    return QRect(left, top, right - left, bottom - top);
}

void MPRSliceView::GetSliceCorners(Vec3 corners[4]) const
{
    for (int i = 0; i < 4; ++i)
        corners[i] = m_vSliceCorners[i];
}

Vec3 MPRSliceView::ViewerSide() const
{
    // The view looks along its +z: the viewer's side is the world direction
    // that the slice's world and view matrices turn into -z.
    const gfx::Matrix m = m_matWorld * m_matView;
    // With row vectors, a direction's view-space z is its dot product with the third column, so
    // the negated column points to -z. Identity matrices give (0, 0, -1), which is also the
    // fallback when the column has no length to normalise.
    const Vec3 toViewer(-m._13, -m._23, -m._33);
    return gfx::Vec3Length(toViewer) > 0.0f ? gfx::Vec3Normalize(toViewer) : Vec3(0, 0, -1);
}

// Resets the camera, the zoom, the volume ranges and the rotation angles of the slice views. It
// reaches beyond this view: the application's state and the sibling views change too.
void MPRSliceView::ResetViewport()
{
    m_camera.Reset();
    if (solvaneApp* app = GetApp()) {
        app->ResetViewZoom();
        // The panorama work space's quads (its clipping planes and its axial
        // slice) are not this view's: laid through the centre while its
        // sliders still stood at the far faces, they cut the panorama and
        // implant 3D view down to one block.
        // The lower cut is the tool panel's 3D HU slider's: laid back to the
        // load's value while the slider stayed, the 3D picks landed on tissue
        // the 3D views do not show.
        constexpr int kPanoramaQuads = 4;
        gfx::Vec3 panorama[kPanoramaQuads][4];
        // The copy has to be taken before InitVolumeRanges and put back after it. It covers the
        // first 4 quads with 4 corners each, 16 points in a row, so the quads beyond those keep
        // their fresh values.
        std::copy(&app->m_mprPlaneQuads[0][0], &app->m_mprPlaneQuads[0][0] + kPanoramaQuads * 4, &panorama[0][0]);
        const float cut[2] = {app->m_fCutRange[0], app->m_fCutRange[1]};
        app->InitVolumeRanges();
        std::copy(&panorama[0][0], &panorama[0][0] + kPanoramaQuads * 4, &app->m_mprPlaneQuads[0][0]);
        std::copy(cut, cut + 2, app->m_fCutRange);
    }
    // Cleared here as well as in the loop below, so that this view's angle is reset even when no
    // panel is found.
    m_fRotAngle = 0.0f;
    if (MPRWidget* w = Panel()) {
        for (MPRSliceView* v : std::initializer_list<MPRSliceView*>{w->GetAxialView(), w->GetCoronalView(),
                                                                     w->GetSagittalView()}) {
            if (v)
                v->m_fRotAngle = 0.0f;
        }
    }
}

void MPRSliceView::ClearAnnotations()
{
    if (!m_vecMeasurements.empty())
        m_measure.ClearAnnotations();
}

// ---------------------------------------------------------------- frame

void MPRSliceView::RenderScene()
{
    // When Defer returns true, this call ends without drawing; the callback it was given runs
    // RenderScene again.
    if (RenderScheduler::Defer(this, [this](bool) { RenderScene(); }))
        return;
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    // Frames are drawn only while work space 0 is the current one, so a request that arrives after
    // a switch does nothing.
    if (!app || app->m_nWorkspace != 0 || !dev)
        return;
    // A true result ends the frame before the swap chain is touched.
    if (ViewFrame::RecoverIfLost())
        return;
    m_rcClient = QRect(0, 0, width(), height());
    if (!m_frame.ResizeSwapChain(m_rcClient))
        return;
    m_frame.BeginScene(0xFF000000);
    SetEffectMatrices();
    DrawBackground(1);
    if (StudyLoaded()) {
        // Must come before the implants are drawn, as it fills the clip planes that the next state
        // change enables.
        SetProjection();
        DrawSlice();
        // The value is a bit mask: 3 is binary 11, so planes 0 and 1 are both on. It goes back to
        // 0 straight after the implants, which leaves the placement preview and all later overlays
        // uncut.
        dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 3);
        DrawFixtures();
        dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
        DrawPlacementPreview();
        // Read back at this point, the picture holds the slice, the implants and the preview.
        // Anything drawn after the filter pass, such as measurements and text, stays unfiltered.
        ReadBackBuffer();
        DrawFilterPass();
        // The handles a press grabs go over the filtered picture, never under it.
        DrawFixtureManipulator();
        DrawLineProfileLine();
        DrawMeasurements();
        if (m_bShowPlaneOverlay && !AxisHidden())
            DrawPlaneLines();
        // From here on the effect works in pixels. With the plane overlay on, the border and study
        // text follow; with it off, the two crop lines take their place.
        SetViewProjMatrices();
        if (m_bShowPlaneOverlay) {
            DrawBorder();
            DrawStudyInfo();
        } else {
            DrawCropLowerLine();
            DrawCropUpperLine();
        }
    }
    DrawMiniAxis();
    m_frame.EndScene();
}

void MPRSliceView::DrawSlice()
{
    solvane::Volume* renderer = MprRenderer();
    ViewCamera* camera = MprCamera();
    gfx::Effect* fx = MainEffect();
    if (!renderer || !camera || !fx)
        return;
    fx->setMatrix("matWorld", camera->m_matWorld);
    // Uses the viewer's windowing setting, or 50 when there is no viewer.
    const int windowing = g_pViewer ? g_pViewer->m_nWindowing : 50;
    renderer->DrawMprSlice(Constants().sliceViewCode, m_vSliceCorners, windowing);
}

void MPRSliceView::DrawFixtures()
{
    if (StudyLoaded())
        DrawFixtureMeshes();
}

void MPRSliceView::DrawFixtureMeshes()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!app || !dev || !fx || app->m_vecFixtures.empty())
        return;
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    for (const FixtureObject& f : app->m_vecFixtures) {
        // A waiting fixture is the preview's, under the pointer of the view that places it.
        if (f.m_bPlaced != 1)
            continue;
        fx->setVector("LineColor", Vec4(0, 1, 0, 1));
        fx->setMatrix("matWorld", f.GetWorldMatrix() * m_matWorld);
        fx->begin(nullptr, 0);
        fx->beginPass(4);
        const int n = int(f.m_vecMesh.size());
        // The vertex list holds three entries per triangle, and the integer division drops an
        // incomplete one at the end: 10 vertices draw 3 triangles.
        if (n > 0)
            dev->drawPrimitiveUP(gfx::PT_TRIANGLELIST, n / 3, f.m_vecMesh.data(), int(sizeof(MeshVertex)));
        fx->endPass();
        fx->end();
    }
    // The loop leaves the last implant's matrix in the effect, so the view's own world matrix is
    // put back for the drawing that follows.
    fx->setMatrix("matWorld", m_matWorld);
}

// Shows the selected implant at the tracked point while it still waits to be placed. Placed
// implants are drawn by DrawFixtureMeshes, and the two opposite tests on m_bPlaced keep one
// implant from appearing in both.
void MPRSliceView::DrawPlacementPreview()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    ViewCamera* camera = MprCamera();
    if (!app || !dev || !fx || !camera)
        return;
    const int sel = app->m_nSelectedFixture;
    // The selection index can be negative or past the end of the list, so it is checked before it
    // is used; the order of these conditions matters.
    if (sel < 0 || sel >= int(app->m_vecFixtures.size()) || app->m_vecFixtures[size_t(sel)].m_bPlaced == 1)
        return;
    // Only under the pointer of the view that tracks it: a fixture waiting
    // for another view is not shown where it is not going.
    if (!m_bMouseInside || !m_bPlacementTracked)
        return;
    const FixtureObject& f = app->m_vecFixtures[size_t(sel)];

    fx->setVector("LineColor", Vec4(0.8f, 0.8f, 0.8f, 1));
    dev->setFVF(gfx::FVF_XYZ | gfx::FVF_NORMAL);
    fx->setTechnique("Mesh");
    const Matrix w = gfx::MatrixTranslation(m_vPlacementPoint.x, m_vPlacementPoint.y, m_vPlacementPoint.z)
                     * camera->m_matWorld;
    fx->setMatrix("matWorld", w);
    Matrix inv;
    // The inverse takes the camera's eye from world space into the model's space, where the mesh's
    // own coordinates are.
    gfx::MatrixInverse(&inv, nullptr, w);
    const Vec4 eye = gfx::Vec4Normalize(gfx::Vec4Transform(Vec4(camera->m_vEye.x, camera->m_vEye.y,
                                                                camera->m_vEye.z, 1.0f), inv));
    fx->setVector("vecEye", eye);

    const Matrix flip = gfx::MatrixRotationAxis(f.m_vAxisY, DegreeToRadianInt(180));
    fx->begin(nullptr, 0);
    fx->beginPass(13);
    // Rounds down to whole triangles, since the loop reads i, i + 1 and i + 2: with 11 vertices it
    // stops at 9.
    const size_t whole = f.m_vecModelMesh.size() / 3 * 3;
    for (size_t i = 0; i < whole; i += 3) {
        // Each triangle is copied, so the half turn for a flipped implant changes only what is
        // drawn and the stored model keeps its orientation.
        MeshVertex tri[3] = {f.m_vecModelMesh[i], f.m_vecModelMesh[i + 1], f.m_vecModelMesh[i + 2]};
        if (f.m_bFlipped == 1) {
            for (MeshVertex& v : tri) {
                const Vec3 p = gfx::Vec3TransformCoord(Vec3(v.x, v.y, v.z), flip);
                v.x = p.x;
                v.y = p.y;
                v.z = p.z;
            }
        }
        dev->drawPrimitiveUP(gfx::PT_TRIANGLELIST, 1, tri, int(sizeof(MeshVertex)));
    }
    fx->endPass();
    fx->end();
    fx->setMatrix("matWorld", camera->m_matWorld);
}

void MPRSliceView::ReadBackBuffer()
{
    MPRManager* m = Manager();
    // The same two switches are tested in DrawFilterPass; keep both tests alike, or the filter
    // would draw from a picture that was not read back for this frame.
    if (!m || !(m->m_bSharpen || m->m_bSharpenHard))
        return;
    m_sharpen.ReadBack(SharedDevice(), m_frame.SwapChain());
}

void MPRSliceView::DrawFilterPass()
{
    MPRManager* m = Manager();
    if (!StudyLoaded() || !m || !(m->m_bSharpen || m->m_bSharpenHard)) {
        // With sharpening off or no study loaded, the sharpening resources are let go instead of
        // being kept for later frames.
        m_sharpen.Release();
        return;
    }
    m_nReadBackWidth = m_sharpen.Width();
    m_nReadBackHeight = m_sharpen.Height();
    // The last argument is true only when m_bSharpenHard alone is on; if both switches are set,
    // m_bSharpen decides.
    m_sharpen.Draw(SharedDevice(), MainEffect(), !m->m_bSharpen);
}

void MPRSliceView::DrawLineProfileLine()
{
    MPRManager* m = Manager();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!m || !m->m_bLineProfileMode || m_vecLineProfilePoints.empty() || !dev || !fx)
        return;
    // The band runs from the first profile point to the last pointer position, so it follows the
    // mouse. The slice's normal is passed along to lay it out in the slice plane.
    const Vec3 s = m_vecLineProfilePoints.front().m_vWorld;
    const Vec3 e = ScreenToWorld(float(m_ptLast.x()), float(m_ptLast.y()));
    DrawLineProfileBand(*dev, *fx, s, e, QuadNormal(m_vSliceCorners));
}

void MPRSliceView::DrawPlaneLines()
{
    solvane::Volume* renderer = MprRenderer();
    MPRManager* m = Manager();
    if (!StudyLoaded() || !renderer)
        return;
    const int plane = Constants().plane;
    const int hover = m ? m->m_nCrosshairHover : 2;
    // A hover state of 0 or 1 highlights the lines under the pointer; any other value, including
    // the 2 used without a manager, highlights the lines being picked.
    const int* flags = hover == 0 || hover == 1 ? m_bHoverLine : m_bPickingLine;
    bool picked[3];
    // Flags are stored from 0 but planes count from 1, so entry p belongs to plane p + 1. In the
    // sagittal view, plane 3, entry 2 is forced to false and only the axial and coronal lines can
    // be highlighted.
    for (int p = 0; p < 3; ++p)
        picked[p] = p + 1 != plane && flags[p] != 0;
    renderer->DrawMprPlaneOutlines(picked[0], picked[1], picked[2], false, plane);
    if (hover != 0 && hover != 1)
        setCursor(Qt::ArrowCursor);
}

void MPRSliceView::DrawBorder()
{
    m_frame.DrawBorder(QRect(0, 0, m_rcClient.width(), m_rcClient.height()),
                       viewframe::BorderColour(m_bCaptureArmed, m_bMouseInside));
}

// An empty list means no study block. DrawStudyInfo and FixedTextBoxes both build on this list,
// which keeps the reserved box in step with the text drawn.
QStringList MPRSliceView::StudyLines() const
{
    const solvaneApp* app = GetApp();
    if (!app || !StudyLoaded() || !Constants().showsStudyText)
        return {};
    return viewframe::StudyBlockLines(app->m_studyInfo, viewframe::StudyBlock::Slice);
}

void MPRSliceView::DrawStudyInfo()
{
    const QStringList lines = StudyLines();
    if (!lines.isEmpty())
        viewframe::DrawStudyBlock(lines, StudyLayout(), kStudyText);
}

// Lists the areas taken by fixed text. The conditions mirror RenderScene: the mini axis counts
// whenever a study is loaded, the study block only while the plane overlay is shown.
std::vector<QRect> MPRSliceView::FixedTextBoxes() const
{
    std::vector<QRect> boxes;
    if (!StudyLoaded())
        return boxes;
    boxes.push_back(MiniAxisArea(m_camera.ComputeMiniAxis()));
    if (m_bShowPlaneOverlay)
        if (const QRect block = viewframe::StudyBlockBox(StudyLines(), StudyLayout()); !block.isEmpty())
            boxes.push_back(block);
    return boxes;
}

// The view's constants hold a pointer to a dialog member, so one function serves views with
// different sliders. The result is null without a dialog or when the constants name no slider.
SpanSlider* MPRSliceView::CropSlider() const
{
    DicomCropDialog* dialog = g_pViewer ? g_pViewer->GetDicomCropDialog() : nullptr;
    return dialog && Constants().cropSlider ? dialog->*(Constants().cropSlider) : nullptr;
}

void MPRSliceView::DrawCropLine(int value, bool upper)
{
    SpanSlider* slider = CropSlider();
    gfx::LineDrawer* pen = m_frame.Line();
    if (!slider || !pen)
        return;
    pen->setWidth(1.0f);
    pen->setAntialias(false);
    gfx::Vec2 line[2];
    if (Constants().cropLinesHorizontal) {
        // The vertical slider counts up from its bottom; its two ends map
        // on to the frame as its own handles sit.
        const float h = float(slider->height());
        // For a slider 300 high, an upper value of 99 gives y = 300 - 99 * 300 / 99 = 0, the top
        // edge, and a lower value of 0 gives y = 297. Larger values therefore lie higher up.
        const float y = upper ? 300.0f - float(value) * h / 99.0f : 297.0f - float(value) * h / 100.0f;
        line[0] = {0, y};
        line[1] = {300, y};
    } else {
        // Here values count from the left: on a slider 300 wide, 50 gives x = 150. Both ends share
        // this one formula.
        const float x = float(value) * (float(slider->width()) / 100.0f);
        line[0] = {x, 0};
        line[1] = {x, 300};
    }
    pen->begin();
    pen->draw(line, 2, kCropLine);
    pen->end();
}

void MPRSliceView::DrawCropLowerLine()
{
    if (SpanSlider* slider = CropSlider())
        DrawCropLine(slider->lowerValue(), false);
}

void MPRSliceView::DrawCropUpperLine()
{
    if (SpanSlider* slider = CropSlider())
        DrawCropLine(slider->upperValue(), true);
}

bool MPRSliceView::ProjectWithMatrix(const double point[3], float pixel[2], const Matrix& m) const
{
    return m_camera.ProjectWithMatrix(point, pixel, m);
}

void MPRSliceView::DrawMiniAxis()
{
    solvane::Volume* renderer = MprRenderer();
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!StudyLoaded() || !renderer || !renderer->GetMprPlaneSet() || !dev || !fx)
        return;
    // From the view's own slice view: by now the effect holds the pixel-space
    // identity of the overlays, which would give every view the same glyph.
    const MiniAxisFrame f = m_camera.ComputeMiniAxis();
    DrawMiniAxisGlyph(*dev, *fx, f, [this](const MiniAxisLetter& letter) {
        QRect r = letter.rect;
        DrawTextLabel(letter.text, r, gfx::DT_CENTER | gfx::DT_VCENTER, kStudyText, false);
    });
}

void MPRSliceView::CaptureView()
{
    m_frame.Capture(ToolPanel());
}

// ---------------------------------------------------------------- measurement forwarding

bool MPRSliceView::PlaneLinePicked() const
{
    const int plane = Constants().plane;
    for (int p = 1; p <= 3; ++p) {
        if (p != plane && m_bPickingLine[p - 1])
            return true;
    }
    return false;
}

void MPRSliceView::PickMeasurementPoint(QPoint p) { m_measure.PickMeasurementPoint(p, PlaneLinePicked()); }
void MPRSliceView::CreateMeasurement(QPoint p) { m_measure.CreateMeasurement(p); }
void MPRSliceView::ShowLineProfile(QPoint p)
{
    // A true result also clears the left-button state, as OnLineProfileClosed does when the
    // profile ends.
    if (m_measure.ShowLineProfile(p))
        m_bLeftDown = 0;
}
void MPRSliceView::TrackDrawingPoint(QPoint p) { m_measure.TrackDrawingPoint(p); }
void MPRSliceView::FinishAnnotation() { m_measure.FinishAnnotation(); }
void MPRSliceView::OnAnnotationTextKey(QKeyEvent* event) { m_measure.OnAnnotationTextKey(event); }
void MPRSliceView::PickMeasurementLabel(QPoint p) { m_measure.PickMeasurementLabel(p, PlaneLinePicked()); }
void MPRSliceView::DragPickedPoints(QPoint p) { m_measure.DragPickedPoints(p); }
void MPRSliceView::DragPickedLabel(QPoint p) { m_measure.DragPickedLabel(p, m_ptLast); }
void MPRSliceView::EndMeasureDrag() { m_measure.EndMeasureDrag(); }
bool MPRSliceView::DeleteSelectedMeasurement() { return m_measure.DeleteSelectedMeasurement(); }
void MPRSliceView::DrawMeasurements() { m_measure.DrawMeasurements(); }

bool MPRSliceView::ComputeRoiStatistics(const Vec3 corners[4], float stats[4])
{
    return MeasureHostSteps::FlatRoiStatistics(Manager() && StudyLoaded(), corners, stats);
}

void MPRSliceView::OnMeasureToolFinished(bool resetPanel)
{
    // The tool panel is passed only when it is to be reset; a null panel stands for leaving it as
    // it is.
    MeasureHostSteps::ToolFinished(Manager(), resetPanel ? ToolPanel() : nullptr);
}

void MPRSliceView::OnTextEntryEnded()
{
    if (g_pViewer)
        g_pViewer->UpdateShortcutState(0);
}

void MPRSliceView::OnLineProfileClosed()
{
    MeasureHostSteps::LineProfileClosed(Manager(), ToolPanel());
    m_bLeftDown = 0;
}
