/*
 * Draws an image rectangle in 3D through a swap chain on a shared device and turns window pixels
 * back into points on that rectangle. A frame opens with BeginFrame, which refreshes the client
 * size; PlaceCamera and SetProjection then supply the matrices UpdateWVP multiplies, and
 * UpdateImageRect needs that product. The resulting m_matWVP and m_rcImage serve the pointer code
 * until the next frame. Zoom and pan drags change just m_fZoom and m_vecCenterPos, which take
 * effect at the next camera set-up. The measuring view lends this mapping to a measurement engine
 * and points the engine at the panorama manager's tool state.
 */
#include "Views/Panorama/PanoramaImageView.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>

#include "MainTool/MainToolManager.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/Measure/MeasureHostSteps.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaLines.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Measure/MeasurementRecord.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Render/Volume.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Utils/ProgramLog.h"

using gfx::Matrix;
using gfx::Vec3;
using gfx::Vec4;

namespace {
// A taller study's panorama keeps a slab of this height (world units).
constexpr float kTallestImage = 8.0f;
} // namespace

PanoramaImageView::PanoramaImageView(QWidget* parent)
    : QWidget(parent)
{
    // With identity matrices WorldToScreen divides by w = 1, so a point projected before the first
    // frame still gives finite pixels.
    m_matWVP = m_matWorld = m_matView = m_matProj = gfx::MatrixIdentity();
    InitDevice();
    // WA_PaintOnScreen goes with paintEngine() returning null: Qt leaves the pixels to the swap
    // chain. Without WA_NoSystemBackground Qt could erase the widget before a paint, which shows
    // as flicker.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and the hover mark would not
    // follow a free pointer.
    setMouseTracking(true);
}

PanoramaImageView::~PanoramaImageView() = default;

// Only the value 1 counts as loaded; a missing application object reads as no study.
bool PanoramaImageView::StudyLoaded()
{
    const solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded == 1;
}

gfx::Device* PanoramaImageView::Device()
{
    return viewframe::SharedDevice();
}

gfx::Effect* PanoramaImageView::Effect()
{
    return viewframe::MainEffect();
}

// Null until the viewer and its manager exist, so callers test the result; Panel and AxialView
// pass the null on.
PanoramaManager* PanoramaImageView::Manager()
{
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

PanoramaWidget* PanoramaImageView::Panel()
{
    PanoramaManager* m = Manager();
    return m ? m->GetPanoramaWidget() : nullptr;
}

PanoramaAxialView* PanoramaImageView::AxialView()
{
    PanoramaWidget* w = Panel();
    return w ? w->GetAxialView() : nullptr;
}

// The plain sharpening wins over the hard one: with both flags set this returns true and *hard is
// false. *hard is written even when there is no manager, so callers may read it either way.
bool PanoramaImageView::SharpenOn(bool* hard)
{
    const PanoramaManager* m = Manager();
    *hard = m && !m->m_bSharpen && m->m_bSharpenHard;
    return m && (m->m_bSharpen || m->m_bSharpenHard);
}

void PanoramaImageView::InitDevice()
{
    // winId() makes Qt create a native window for the widget if it has none yet.
    m_hWnd = winId();
    m_rcView = QRect(0, 0, width(), height());
    m_frame.InitDevice(m_rcView);
}

void PanoramaImageView::paintEvent(QPaintEvent*)
{
    // BeginFrame repeats this work space test because resizeEvent and leaveEvent reach RenderScene
    // without passing here.
    const solvaneApp* app = GetApp();
    if (app && app->m_nWorkspace != 0 && app->m_nWorkspace != 4)
        RenderScene();
}

void PanoramaImageView::resizeEvent(QResizeEvent*)
{
    // The old chain has the old client size, so it goes before anything is drawn again. If the
    // device had to be recovered, this resize draws nothing.
    m_frame.ReleaseSwapChain();
    if (ViewFrame::RecoverIfLost())
        return;
    RenderScene();
}

// On false no scene was begun, so the caller must leave without EndFrame. The tests run before
// BeginScene for that reason.
bool PanoramaImageView::BeginFrame()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = Device();
    if (!app || !dev || app->m_nWorkspace == 0 || app->m_nWorkspace == 4)
        return false;
    if (ViewFrame::RecoverIfLost())
        return false;
    // Taken afresh for each frame: the projection's aspect ratio and WorldToScreen both scale by
    // this rectangle, so a stale size would shift picks away from the picture.
    m_rcView = QRect(0, 0, width(), height());
    if (!m_frame.ResizeSwapChain(m_rcView))
        return false;
    m_frame.BeginScene(0xFF000000);
    DrawBackground(1);
    return true;
}

void PanoramaImageView::EndFrame()
{
    m_frame.EndScene();
}

void PanoramaImageView::SetProjection()
{
    // At least 1, so that a collapsed widget does not divide by zero in w / h.
    const float w = float(std::max(m_rcView.width(), 1));
    const float h = float(std::max(m_rcView.height(), 1));
    // The home zoom is the image's height, up to the 8 units a tall study's
    // slab keeps: an image wider than the view then shows whole too.
    const Vec3* c = WholeImageCorners();
    // Corner 0 to 3 is the image's height and corner 0 to 1 its width. An image 5 units high gets
    // a home height of 5, one 12 units high gets 8.
    const float high = gfx::Vec3Length(c[0] - c[3]);
    const float home = high > kTallestImage ? kTallestImage : high;
    const float shown = FittedOrthoHeight(m_fZoom, w / h, OrthoFit{home, gfx::Vec3Length(c[1] - c[0]), home});
    // The width is the shown height times the aspect ratio, which keeps world units square on the
    // screen. Geometry has to lie between 1 and 100 units in front of the eye to be drawn.
    m_matProj = gfx::MatrixOrthoLH(shown * (w / h), shown, 1.0f, 100.0f);
}

void PanoramaImageView::PlaceCamera(const Vec3& centre, const Vec3& normal, float tiltDegrees)
{
    const solvaneApp* app = GetApp();
    // The first camera's base turn brings panorama z up on the screen.
    if (app && app->m_pCamera[0])
        app->m_pCamera[0]->GetRotationMatrix(&m_matWorld, true);
    else
        ViewCamera().GetRotationMatrix(&m_matWorld, true);
    // Under an orthographic projection the distance does not change the size of the image, only
    // its depth; an extent of zero or less falls back to 10 so that eye and target stay apart.
    const float d = app ? app->m_volumeInfo.extent[0] : 10.0f;
    const Matrix r = gfx::MatrixRotationAxis(Vec3(1, 0, 0), tiltDegrees * 0.017453292f);
    // The tilt about x comes first, in panorama space, and the base turn after it; swapping them
    // would tilt about a different axis.
    m_vecEye = gfx::Vec3TransformCoord(gfx::Vec3TransformCoord(centre + normal * (d > 0 ? d : 10.0f), r), m_matWorld);
    m_vecAt = gfx::Vec3TransformCoord(centre, m_matWorld);
    m_vecUp = Vec3(0, 1, 0);
    m_vecDir = gfx::Vec3Normalize(m_vecAt - m_vecEye);
    // Right is taken from a provisional up, then up is rebuilt at right angles to both. The view
    // direction must not run along (0, 1, 0), where the first cross product vanishes.
    m_vecRight = gfx::Vec3Normalize(gfx::Vec3Cross(m_vecUp, m_vecDir));
    m_vecUp = gfx::Vec3Normalize(gfx::Vec3Cross(m_vecDir, m_vecRight));
    // The pan is taken off eye and target alike, so the view shifts without turning. m_vecEye and
    // m_vecAt themselves stay unpanned.
    const Vec3 eye = m_vecEye - m_vecCenterPos;
    const Vec3 at = m_vecAt - m_vecCenterPos;
    BuildLookAtMatrix(&m_matView, &eye, &at, &m_vecUp);
}

void PanoramaImageView::UpdateWVP()
{
    // Row-vector order: world applies first, projection last. WorldToScreen relies on it when it
    // reads the translation from m[12] to m[15].
    m_matWVP = (m_matWorld * m_matView) * m_matProj;
}

void PanoramaImageView::SetEffectCamera()
{
    gfx::Effect* fx = Effect();
    if (!fx)
        return;
    fx->setMatrix("matWorld", m_matWorld);
    fx->setMatrix("matView", m_matView);
    fx->setMatrix("matProj", m_matProj);
    fx->setFloatArray("vecEye", &m_vecEye.x, 3);
    fx->setFloat("fPow", m_fPow);
    fx->setFloat("fAmb", m_fAmb);
}

// The corners are stored as projected, without sorting: m_rcImage[0] may exceed m_rcImage[2] in a
// mirrored view. ScreenToVolume needs that sign to keep its fractions right, and ImageScreenRect
// sorts for itself.
void PanoramaImageView::UpdateImageRect()
{
    const gfx::Vec2 a = ToScreen(m_vecImageCorner[0]);
    const gfx::Vec2 c = ToScreen(m_vecImageCorner[2]);
    m_rcImage[0] = a.x;
    m_rcImage[1] = a.y;
    m_rcImage[2] = c.x;
    m_rcImage[3] = c.y;
}

int PanoramaImageView::WorldToScreen(const double p[3], float out[2]) const
{
    const float* m = &m_matWVP.m[0][0];
    const double x = p[0], y = p[1], z = p[2];
    const double w = x * m[3] + y * m[7] + z * m[11] + m[15];
    const double u = (x * m[0] + y * m[4] + z * m[8] + m[12]) / w;
    // Clip coordinates run from -1 to 1 with y upwards, pixels from the top down, hence 1 - v. In
    // a window 800 by 600, u = 0 and v = 0.5 give pixel (400, 150).
    const double v = (x * m[1] + y * m[5] + z * m[9] + m[13]) / w;
    out[0] = float((u + 1) * 0.5 * m_rcView.width());
    out[1] = float((1 - v) * 0.5 * m_rcView.height());
    return 0;
}

gfx::Vec2 PanoramaImageView::ToScreen(const Vec3& p) const
{
    const double d[3] = {p.x, p.y, p.z};
    float out[2];
    WorldToScreen(d, out);
    return gfx::Vec2(out[0], out[1]);
}

QRect PanoramaImageView::ImageScreenRect() const
{
    // Floor on the near edges and ceil on the far ones take in partly covered pixels: edges at
    // 10.4 and 20.2 give left 10 and width 11.
    const int l = int(std::floor(std::min(m_rcImage[0], m_rcImage[2])));
    const int t = int(std::floor(std::min(m_rcImage[1], m_rcImage[3])));
    const int r = int(std::ceil(std::max(m_rcImage[0], m_rcImage[2])));
    const int b = int(std::ceil(std::max(m_rcImage[1], m_rcImage[3])));
    return QRect(l, t, r - l, b - t);
}

Vec3 PanoramaImageView::ScreenToVolume(const float rect[4], const float pt[2], const Vec3 corners[4])
{
    return PanoramaLines::ImagePoint(rect, pt[0], pt[1], corners);
}

Vec3 PanoramaImageView::ImagePointAt(QPoint p) const
{
    const float pt[2] = {float(p.x()), float(p.y())};
    return ScreenToVolume(m_rcImage, pt, m_vecImageCorner);
}

void PanoramaImageView::DrawBorder()
{
    m_frame.DrawBorder(QRect(0, 0, m_rcView.width(), m_rcView.height()),
                       viewframe::BorderColour(m_bCaptureTarget, m_bHovered));
}

void PanoramaImageView::DrawTextLabel(const QString& text, QRect& rect, unsigned format, unsigned argb, bool bold)
{
    viewframe::DrawText(text, rect, format, argb, bold);
}

void PanoramaImageView::CopyBackBuffer()
{
    bool hard = false;
    // The flavour of sharpening does not matter for the read-back; SharpenOn just needs somewhere
    // to write it.
    if (SharpenOn(&hard))
        m_sharpen.ReadBack(Device(), m_frame.SwapChain());
}

void PanoramaImageView::ApplyScreenFilter()
{
    bool hard = false;
    if (!StudyLoaded() || !SharpenOn(&hard)) {
        // With sharpening off or no study, the filter's resources are let go instead of being kept
        // for a later frame.
        m_sharpen.Release();
        return;
    }
    m_sharpen.Draw(Device(), Effect(), hard);
}

bool PanoramaImageView::CaptureView()
{
    return m_frame.Capture(g_pViewer ? g_pViewer->GetMainToolManager() : nullptr);
}

void PanoramaImageView::PointerAt(QPoint p, int activeView, bool sectionLines)
{
    if (!StudyLoaded())
        return;
    RenderScheduler::Instance().DrawBeforePress(this);
    if (solvaneApp* app = GetApp())
        app->m_nActiveView = activeView;
    // The clearing comes before this view sets its own flag, so the flag stands whatever the
    // manager has reset.
    ClearOtherHoverFlags();
    m_bHovered = rect().contains(p) ? 1 : 0;
    if (m_bHovered && !hasFocus())
        setFocus();
    PanoramaManager* m = Manager();
    // The mark is set here but not taken back when the mode is off; CaptureOnPress and the
    // measuring view's leaveEvent drop it.
    if (m && m->m_bCaptureMode && m_bHovered)
        m_bCaptureTarget = 1;
    // While the left button is down the hover cursor is left alone, so a drag keeps the one it
    // started with.
    if (sectionLines && !m_bLButtonDown && m)
        m->UpdateHoverCursor(p);
}

bool PanoramaImageView::CaptureOnPress()
{
    if (!m_bCaptureTarget)
        return false;
    m_bCaptureTarget = 0;
    // Every work space's manager holds its own copy of the tool: the panel's
    // reset lets all of them go, so no other view captures unasked.
    MainToolManager* tools = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
    if (tools)
        tools->ResetToolState();
    else if (PanoramaManager* m = Manager())
        m->m_bCaptureMode = false;
    // The result is not passed on: true means the press was used up, even if no picture was saved.
    CaptureView();
    return true;
}

// Returns the new view height; a full drag from top to bottom is worth 8 units. With top 0, bottom
// 400 and a move from y 100 to 150, -50 / -400 * 8 adds 1, so dragging down shows more and the
// image shrinks.
float PanoramaImageView::ZoomStep(float zoom, int prevY, int y, int top, int bottom)
{
    if (top == bottom)
        return zoom;
    zoom += float(prevY - y) / float(top - bottom) * 8.0f;
    // The limits snap: 30.2 becomes 29 while 29.5 is kept, and 1.05 becomes 1.
    if (zoom > 30)
        zoom = 29;
    if (zoom < 1.1f)
        zoom = 1;
    return zoom;
}

void PanoramaImageView::ZoomByDrag(QPoint p)
{
    // A held left button suspends the zoom, so a left button flag left set would block right
    // drags.
    if (!m_bRButtonDown || m_bLButtonDown)
        return;
    m_fZoom = ZoomStep(m_fZoom, m_ptPrev.y(), p.y(), 0, m_rcView.height());
}

// Moves the pan by the world distance between the previous and current pointer. m_ptPrev is not
// advanced here; the caller has to do it, or the same motion is added again.
bool PanoramaImageView::SetPanningPoint(QPoint p)
{
    if (!m_bMButtonDown)
        return false;
    Vec3 a, b;
    const float w = float(m_rcView.width()), h = float(m_rcView.height());
    // Both points use the same matrices, so the pan already inside m_matView cancels in b - a.
    UnprojectScreenPoint(&a, float(m_ptPrev.x()), float(m_ptPrev.y()), w, h, &m_matView, &m_matProj, nullptr);
    UnprojectScreenPoint(&b, float(p.x()), float(p.y()), w, h, &m_matView, &m_matProj, nullptr);
    // PlaceCamera subtracts this offset from the camera, so adding the motion moves the camera the
    // other way and the image along with the pointer.
    m_vecCenterPos += b - a;
    return true;
}

void PanoramaImageView::BeginPanDrag()
{
    if (StudyLoaded())
        setCursor(QCursor(QPixmap(QStringLiteral(":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/Mouse_Panning.png")), 0, 0));
}

// The count is of primitives, not vertices: a line strip of 360 segments needs 361 points.
// Vertices must start with their position, since the format declares nothing else.
void PanoramaImageView::DrawMesh(int pass, gfx::PrimitiveType type, int count, const void* vertices, int stride,
                                 const Vec4& colour)
{
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    if (!dev || !fx || count <= 0)
        return;
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    fx->setVector("LineColor", colour);
    fx->begin(nullptr, 0);
    fx->beginPass(pass);
    dev->drawPrimitiveUP(type, count, vertices, stride);
    fx->endPass();
    fx->end();
}

// The ring lies in the image plane, spanned by the directions from corner 0 to 1 and from 0 to 3,
// with r in world units, so it grows and shrinks with the zoom.
void PanoramaImageView::DrawPointCircle(const Vec3& c, float r, int pass, const Vec4& colour)
{
    const Vec3 u = gfx::Vec3Normalize(m_vecImageCorner[1] - m_vecImageCorner[0]);
    const Vec3 v = gfx::Vec3Normalize(m_vecImageCorner[3] - m_vecImageCorner[0]);
    Vec3 ring[361];
    // Point 360 falls on point 0 again and closes the strip.
    for (int j = 0; j <= 360; ++j) {
        const float a = float(j) * 0.017453292f;
        ring[j] = c + u * (r * std::cos(a)) + v * (r * std::sin(a));
    }
    DrawMesh(pass, gfx::PT_LINESTRIP, 360, ring, int(sizeof(Vec3)), colour);
}

void PanoramaImageView::ClearOtherHoverFlags()
{
    if (PanoramaManager* m = Manager())
        m->ClearHoverFlags();
}

// Adds to the slot whose kind matches. A kind missing from the view's table is ignored, as is the
// whole call while no table is set; a table must have 9 entries.
void PanoramaImageView::CountPlacedRecord(int kind)
{
    if (!m_kCounterKinds)
        return;
    for (int i = 0; i < 9; ++i)
        if (m_kCounterKinds[i] == kind) {
            ++m_nUseCount[i];
            return;
        }
}

// Goes from leaf to kind to the view's own slot, because views may order their tables differently.
// If a view keeps kMeasureDistance in slot 0, leaf 3 returns m_nUseCount[0]; a kind the view lacks
// gives 0.
int PanoramaImageView::LogCount(int leaf) const
{
    static const int kLeafKinds[9] = {kMeasureArrow, kMeasureCircle, kMeasureText, kMeasureDistance, kMeasureAngle3,
                                      kMeasureRect, kMeasurePolygon, kMeasureLines, kLineProfileCounter};
    if (!m_kCounterKinds || leaf < 0 || leaf >= 9)
        return 0;
    for (int i = 0; i < 9; ++i)
        if (m_kCounterKinds[i] == kLeafKinds[leaf])
            return m_nUseCount[i];
    return 0;
}

// ---------------------------------------------------------------- the measuring views

PanoramaMeasuringView::PanoramaMeasuringView(QWidget* parent, int viewCode)
    : PanoramaImageView(parent),
      m_measure(*this, m_ownTools, viewCode)
{
}

PanoramaMeasuringView::~PanoramaMeasuringView() = default;

// Points the engine at the manager's state again on each call, since the manager may not exist yet
// when the view is built. Until then the engine works on m_ownTools, which is declared before
// m_measure and so is constructed first.
WorkspaceTools& PanoramaMeasuringView::Tools()
{
    if (PanoramaManager* m = Manager()) {
        m_measure.SetTools(*m);
        return *m;
    }
    return m_ownTools;
}

void PanoramaMeasuringView::PressMeasureTools(QPoint p)
{
    // Called for its side effect: the engine must hold the manager's tools before it handles the
    // press.
    Tools();
    m_measure.PickMeasurementPoint(p, false);
    const size_t before = m_measure.m_vecMeasurements.size();
    m_measure.CreateMeasurement(p);
    // Growth of the list is the sign that this press made a record, and it also guarantees that
    // back() exists.
    if (m_measure.m_vecMeasurements.size() > before)
        CountPlacedRecord(m_measure.m_vecMeasurements.back().m_nKind);
    if (m_measure.ShowLineProfile(p, ProfileEndsOnImageOnly()))
        CountPlacedRecord(kLineProfileCounter);
    m_measure.PickMeasurementLabel(p, false);
    if (g_pViewer)
        g_pViewer->UpdateShortcutState(0);
}

void PanoramaMeasuringView::OnTextEntryEnded()
{
    if (g_pViewer)
        g_pViewer->UpdateShortcutState(0);
}

void PanoramaMeasuringView::ToggleFullScreenUnlessToolArmed()
{
    const solvaneApp* app = GetApp();
    // With a tool armed the double click belongs to the tool, so the layout stays as it is.
    if (app && !app->m_bToolActive && g_pViewer)
        g_pViewer->FullScreenShortCut();
}

void PanoramaMeasuringView::ResetCursorsOnRelease()
{
    PanoramaManager* m = Manager();
    MeasureHostSteps::ResetPanoramaCursors(m, g_pViewer ? g_pViewer->CrossSectionManagerIfBuilt() : nullptr);
    // Only the zoom sets the manager's own cursor.
    if (m)
        m->unsetCursor();
}

bool PanoramaMeasuringView::ResetWorkspaceOnEscape()
{
    solvaneApp* app = GetApp();
    CrossSectionManager* cross = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr;
    PanoramaManager* pano = Manager();
    // Work space 3 resets the cross sections; otherwise, or when their manager is missing, the
    // panorama is reset. The return expression repeats these conditions, so it is true just when
    // one of the two was reset.
    if (app && app->m_nWorkspace == 3 && cross)
        cross->ResetViewports();
    else if (pano)
        pano->ResetViewports();
    if (g_pViewer && g_pViewer->GetMainToolManager())
        g_pViewer->GetMainToolManager()->LetGoOfArmedTool();
    return (app && app->m_nWorkspace == 3 && cross) || pano;
}

void PanoramaMeasuringView::ClearAnnotations()
{
    if (!m_measure.m_vecMeasurements.empty())
        m_measure.ClearAnnotations();
}

void PanoramaMeasuringView::DrawLineProfileLine()
{
    const std::vector<LineProfilePoint>& pts = m_measure.m_vecLineProfilePoints;
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    if (!Tools().m_bLineProfileMode || pts.empty() || !dev || !fx)
        return;
    // The free end comes from m_ptPrev, so the caller must store the pointer there before drawing.
    DrawLineProfileBand(*dev, *fx, pts.front().m_vWorld, ScreenToWorld(float(m_ptPrev.x()), float(m_ptPrev.y())),
                        QuadNormal(MeasuredCorners()), LineProfileBandStyle::RedHeads());
}

// Carries the pixel's fraction of the image rectangle over to the measured corners. The opposite
// way projects the point directly, so the two agree only if MeasuredCorners() projects onto that
// same rectangle.
Vec3 PanoramaMeasuringView::ScreenToWorld(float x, float y) const
{
    const float pt[2] = {x, y};
    return ScreenToVolume(m_rcImage, pt, MeasuredCorners());
}

QPointF PanoramaMeasuringView::WorldToScreen(const Vec3& world) const
{
    const gfx::Vec2 p = ToScreen(world);
    return QPointF(p.x, p.y);
}

QRect PanoramaMeasuringView::SliceScreenRect() const
{
    return ImageScreenRect();
}

void PanoramaMeasuringView::GetSliceCorners(Vec3 corners[4]) const
{
    const Vec3* c = MeasuredCorners();
    std::copy(c, c + 4, corners);
}

void PanoramaMeasuringView::DrawTextLabel(const QString& text, QRect& rect, unsigned format, unsigned argb,
                                          bool bold)
{
    // The qualified name is needed: an unqualified call would pick this override and recurse.
    PanoramaImageView::DrawTextLabel(text, rect, format, argb, bold);
}

bool PanoramaMeasuringView::ComputeRoiStatistics(const Vec3 corners[4], float stats[4])
{
    return MeasureHostSteps::FlatRoiStatistics(Manager() && StudyLoaded(), corners, stats);
}

void PanoramaMeasuringView::OnMeasureToolFinished(bool resetPanel)
{
    solvaneViewer* w = g_pViewer;
    // Without resetPanel a null tool manager is handed over; the cursor reset goes along as a
    // callback in both cases.
    MeasureHostSteps::ToolFinished(&Tools(), resetPanel && w ? w->GetMainToolManager() : nullptr, [w] {
        MeasureHostSteps::ResetPanoramaCursors(Manager(), w ? w->GetCrossSectionManager() : nullptr);
    });
}

// Clearing the left button flag at the end matters beyond this tool: while it is set, PointerAt
// skips the hover cursor and ZoomByDrag refuses right drags.
void PanoramaMeasuringView::OnLineProfileClosed()
{
    solvaneViewer* w = g_pViewer;
    MeasureHostSteps::LineProfileClosed(&Tools(), w ? w->GetMainToolManager() : nullptr, [w] {
        MeasureHostSteps::ResetPanoramaCursors(Manager(), w ? w->GetCrossSectionManager() : nullptr);
    });
    // The dialog's modal run took the release.
    m_bLButtonDown = 0;
}

void PanoramaMeasuringView::keyReleaseEvent(QKeyEvent* event)
{
    // The base handler is not called, so Qt treats the release as handled and does not offer it to
    // the parent widget.
    if (event->key() == Qt::Key_Shift)
        m_bShiftDown = 0;
}

void PanoramaMeasuringView::leaveEvent(QEvent*)
{
    m_bHovered = 0;
    m_bCaptureTarget = 0;
    // Redrawn at once because the border's colour depends on the two marks just cleared.
    if (StudyLoaded())
        RenderScene();
}
