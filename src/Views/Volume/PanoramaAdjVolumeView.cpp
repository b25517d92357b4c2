/*
 * Draws the volume in an orthographic view with two range lines and turns a drag of either line
 * into zoom and vertical pan for five other panorama views. A render builds the matrices first;
 * clip planes, slices and the stored screen ends of the lines all depend on them, and a later
 * press is tested against those ends. A press refreshes the track and may grab a line, a move
 * applies the range, redraws and then updates the fed views, and a release lets go. The viewer,
 * its managers, the application object and the device are reached from outside and may be null.
 */
#include "Views/Volume/PanoramaAdjVolumeView.h"

#include <QDebug>
#include <QMouseEvent>

#include <algorithm>

#include "Capture/CaptureUtility.h"
#include "MainTool/MainToolManager.h"
#include "Views/MPR/MPRManager.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Common/ViewFrame.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VolumeSlicing.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"

using gfx::Matrix;
using gfx::Vec2;
using gfx::Vec3;
using gfx::Vec4;

namespace {

using viewframe::MainEffect;
using viewframe::SharedDevice;

// Null while there is no viewer, so callers test the result before they use it.
PanoramaManager* Manager()
{
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

// Without the application object the extent is zero; the track then has no length and the range
// refuses to be dragged.
Vec3 Extent()
{
    const solvaneApp* app = GetApp();
    return app ? Vec3(app->m_volumeInfo.extent[0], app->m_volumeInfo.extent[1], app->m_volumeInfo.extent[2])
               : Vec3(0, 0, 0);
}

} // namespace

PanoramaAdjVolumeView::PanoramaAdjVolumeView(QWidget* parent)
    : QWidget(parent)
{
    // Identity matrices let points be projected before the first render has built the real ones.
    m_matRotation = m_matWorld = m_matView = m_matProj = m_matWVP = gfx::MatrixIdentity();
    // The order matters: right is built from the given up and forward, then up is rebuilt from
    // both so that the three are perpendicular. The default eye (0, 16, 0) gives forward (0, -1,
    // 0), right (1, 0, 0) and up (0, 0, 1).
    m_vForward = gfx::Vec3Normalize(m_vTarget - m_vEye);
    m_vRight = gfx::Vec3Normalize(gfx::Vec3Cross(m_vUp, m_vForward));
    m_vUp = gfx::Vec3Normalize(gfx::Vec3Cross(m_vForward, m_vRight));
    InitDevice();
    // Move events must arrive with no button held, because hover and the capture mark are set from
    // them.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Goes with the null paintEngine() in the class: Qt leaves the widget's surface to the swap
    // chain and paints no background over it.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Defaulted here because the header only forward-declares the types its unique_ptr members own,
// and deleting them needs the full types.
PanoramaAdjVolumeView::~PanoramaAdjVolumeView() = default;

void PanoramaAdjVolumeView::InitDevice()
{
    // Both are released before the device is looked up, so a call without a device leaves them
    // null and not stale.
    m_pSwapChain.reset();
    m_pLine.reset();
    gfx::Device* dev = SharedDevice();
    if (!dev)
        return;
    m_hWnd = winId();
    m_pLine = std::make_unique<gfx::LineDrawer>(dev);
    m_pLine->setWidth(2.0f);
    m_pLine->setPattern(0xFFFFFFFF);
    // An empty widget gets no swap chain here; RenderScene creates one once the client area has a
    // size.
    if (width() > 0 && height() > 0)
        m_pSwapChain = dev->createAdditionalSwapChain(windowHandle(), width(), height());
}

void PanoramaAdjVolumeView::ResetRange()
{
    // Assigning into m_range keeps the reference members such as m_fTop bound to its fields. Drag
    // flags, track and line ends are cleared along with the fractions.
    m_range = PanoramaHeightRange();
    m_fTrackLength = 0.0f;
    m_bLeftDown = 0;
}

void PanoramaAdjVolumeView::RenderScene()
{
    // When Defer returns true this call draws nothing; the callback handed over leads back to
    // RenderScene.
    if (RenderScheduler::Defer(this, [this](bool) { RenderScene(); }))
        return;
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    // Hidden (both panorama layouts keep it so) there is nothing to draw into.
    if (!app || !dev || !app->m_bStudyLoaded || app->m_nWorkspace == 0 || !isVisible())
        return;
    // The frame is given up after the recovery, and a later render starts again with the checks
    // above.
    if (dev->testCooperativeLevel() == gfx::CoopLevel::NotReset) {
        app->RecoverLostDevice();
        return;
    }
    m_rcClient = QRect(0, 0, width(), height());
    if (!m_rcClient.isEmpty()) {
        m_hWnd = winId();
        // The chain is replaced on each render, so its back buffer has the current client size.
        m_pSwapChain.reset();
        m_pSwapChain = dev->createAdditionalSwapChain(windowHandle(), m_rcClient.width(), m_rcClient.height());
    }
    if (!m_pSwapChain)
        return;
    if (!m_pLine)
        m_pLine = std::make_unique<gfx::LineDrawer>(dev);

    m_pBackBuffer = m_pSwapChain->getBackBuffer(0);
    dev->setRenderTarget(0, m_pBackBuffer);
    dev->clear(0xFF000000, 1.0f);
    dev->setViewport(0, 0, m_pSwapChain->width(), m_pSwapChain->height(), 0.0f, 1.0f);
    dev->beginScene();
    DrawBackgroundGradient(0xFF6A84B7, 0xFF8EA8DB);
    // Must come before the next three calls: it runs UpdateMatrices, and clip planes, slices and
    // range lines all use the resulting matrices.
    SetEffectMatrices();
    SetClipPlanes();
    DrawVolume();
    DrawRangeLines();
    // The clip planes are switched off first, or they could cut the border as they cut the volume.
    dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
    DrawBorder();
    dev->endScene();
    m_pSwapChain->present();
    // The pointer is held only during the frame, since the next render replaces the chain it came
    // from.
    m_pBackBuffer = nullptr;
}

void PanoramaAdjVolumeView::SetEffectMatrices()
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!dev || !fx)
        return;
    dev->setRenderState(gfx::RS_LIGHTING, 1);
    dev->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    dev->setRenderState(gfx::RS_ZENABLE, 1);
    dev->setRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    dev->setRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    dev->setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    fx->setFloatArray("vecEye", &m_vEye.x, 3);
    fx->setFloat("fPow", m_fPow);
    fx->setFloat("fAmb", m_fAmb);
    UpdateMatrices();
    fx->setMatrix("matWorld", m_matWorld);
    fx->setMatrix("matView", m_matView);
    fx->setMatrix("matProj", m_matProj);
}

void PanoramaAdjVolumeView::UpdateMatrices()
{
    // Moves the centre to the origin, rotates, then subtracts the eye, so the view matrix below
    // needs only a rotation. With the default eye the centre lands at depth 16, between the near
    // plane at 1 and the far plane at 100.
    m_matWorld = gfx::MatrixScaling(1, 1, 1) * gfx::MatrixTranslation(-m_vCentre.x, -m_vCentre.y, -m_vCentre.z)
                 * m_matRotation * gfx::MatrixTranslation(-m_vEye.x, -m_vEye.y, -m_vEye.z);
    Matrix v = gfx::MatrixIdentity();
    v._11 = m_vRight.x; v._12 = m_vUp.x; v._13 = m_vForward.x;
    v._21 = m_vRight.y; v._22 = m_vUp.y; v._23 = m_vForward.y;
    v._31 = m_vRight.z; v._32 = m_vUp.z; v._33 = m_vForward.z;
    m_matView = v;
    const float w = float(std::max(m_rcClient.width(), 1)), h = float(std::max(m_rcClient.height(), 1));
    // The height shown is fixed at 20 units and the width follows the aspect: a 400 x 200 client
    // shows 40 x 20. The lower limit of 1 above keeps an empty client from dividing by zero.
    m_matProj = gfx::MatrixOrthoLH(20.0f * (w / h), 20.0f, 1.0f, 100.0f);
    m_matWVP = m_matWorld * m_matView * m_matProj;
}

void PanoramaAdjVolumeView::SetClipPlanes()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    PanoramaManager* m = Manager();
    if (!app || !dev)
        return;
    Matrix inv;
    if (!gfx::MatrixInverse(&inv, nullptr, m_matWVP))
        inv = gfx::MatrixIdentity();
    // Planes transform by the inverse transpose of the matrix that moves the points, so M carries
    // them from the volume's space to the space after projection. A matrix without an inverse
    // falls back to identity.
    const Matrix M = gfx::MatrixTranspose(inv);
    const bool flip = m && m->m_bClipFlip;
    // Sagittal, coronal and axial clipping planes of the panorama's 3D views.
    const int quads[3] = {3, 2, 0};
    for (int i = 0; i < 3; ++i) {
        const Vec3* c = app->m_mprPlaneQuads[quads[i]];
        // Taking the corners in reverse order turns the plane's normal round, and with it the side
        // that is cut away.
        const gfx::Plane p = flip ? gfx::PlaneFromPoints(c[2], c[1], c[0]) : gfx::PlaneFromPoints(c[0], c[1], c[2]);
        dev->setClipPlane(i, gfx::PlaneTransform(p, M));
    }
    // 7 sets the bits of planes 0, 1 and 2; without a manager clipping stays off.
    dev->setRenderState(gfx::RS_CLIPPLANEENABLE, m && m->m_bClipping ? 7 : 0);
}

void PanoramaAdjVolumeView::DrawVolume()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    // The world matrix carries the eye's distance: rotation and view alone
    // would put half of the volume before the near plane.
    const Matrix tex = m_matWorld * m_matView;
    RenderVolumeSlicesAdj(&tex, float(app->m_nSliceCount), m_fSliceScale, 0.5f);
}

Vec2 PanoramaAdjVolumeView::ProjectToScreen(const Vec3& p) const
{
    const Vec3 c = gfx::Vec3TransformCoord(p, m_matWVP);
    const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
    // Maps -1 .. 1 to pixels and turns y over, because screen y grows downwards: in a 400 x 200
    // client (0, 0) becomes (200, 100) and y = 1 becomes 0.
    return Vec2(0.5f * w * (c.x + 1.0f), (1.0f - c.y) * 0.5f * h);
}

void PanoramaAdjVolumeView::DrawRangeLines()
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!dev || !fx)
        return;
    const Vec3 e = Extent();
    const auto line = [&](float fraction, const Vec4& colour, Vec2 screen[2]) {
        // Fraction 0 is the volume's bottom and 1 its top: 0.25 of a height of 16 gives z = 4 - 8
        // = -4.
        const float z = e.z * fraction - e.z / 2;
        // The line sticks out of the volume by a fifth of its width on each side and lies on the
        // face towards the default eye.
        const Vec3 ends[2] = {Vec3(-0.7f * e.x, 0.5f * e.y, z), Vec3(0.7f * e.x, 0.5f * e.y, z)};
        dev->setFVF(gfx::FVF_XYZ);
        fx->setTechnique("Mesh");
        fx->setVector("LineColor", colour);
        fx->begin(nullptr, 0);
        fx->beginPass(0);
        dev->drawPrimitiveUP(gfx::PT_LINESTRIP, 1, ends, int(sizeof(Vec3)));
        fx->endPass();
        fx->end();
        // The ends go straight into m_range, where Press looks for a line near the pointer.
        screen[0] = ProjectToScreen(ends[0]);
        screen[1] = ProjectToScreen(ends[1]);
    };
    line(m_fBottom, Vec4(1.0f, 0.0f, 0.86f, 1.0f), m_ptBottomLine);
    line(m_fTop, Vec4(0.0f, 0.3f, 1.0f, 1.0f), m_ptTopLine);
}

void PanoramaAdjVolumeView::DrawBorder()
{
    viewframe::DrawBorder(m_pLine.get(), m_rcClient, viewframe::BorderColour(m_bCaptureTarget, m_bHovered));
}

void PanoramaAdjVolumeView::UpdateTrack()
{
    // Projects both ends of the full height at the x and y of the range lines' right end, so
    // fractions 0 and 1 fall exactly on m_fTrackBottom and m_fTrackTop.
    const Vec3 e = Extent();
    m_fTrackBottom = ProjectToScreen(Vec3(0.7f * e.x, 0.5f * e.y, -e.z / 2)).y;
    m_fTrackTop = ProjectToScreen(Vec3(0.7f * e.x, 0.5f * e.y, e.z / 2)).y;
    m_fTrackLength = m_fTrackBottom - m_fTrackTop;
}

bool PanoramaAdjVolumeView::ApplyHeightRange(QPoint p)
{
    // A move over the view without a drag leaves the views' zoom and pan alone.
    if (!m_range.Drag(float(p.y())))
        return false;
    // For a full zoom of 8, a range of 0 .. 0.75 and a height of 16, the zoom is 6 and the centre
    // z is -2, so the views below get a vertical pan of 2.
    const float zoom = m_range.Zoom(m_fFullZoom);
    const float centre = m_range.Centre(Extent().z);
    PanoramaManager* m = Manager();
    PanoramaWidget* w = m ? m->GetPanoramaWidget() : nullptr;
    // The range has already moved even when there is no widget to feed, so the result is still
    // true.
    if (!w)
        return true;
    // The image views' pan is subtracted from their camera, whose vertical
    // is the panorama's height: the range's middle comes to the centre.
    for (PanoramaImageView* v : {static_cast<PanoramaImageView*>(w->GetPanoramaView()),
                                 static_cast<PanoramaImageView*>(w->GetTangentView())})
        if (v) {
            v->m_fZoom = zoom;
            v->m_vecCenterPos.y = -centre;
        }
    for (CrossSectionView* v : {static_cast<CrossSectionView*>(w->GetCrossSection0View()),
                                static_cast<CrossSectionView*>(w->GetCrossSection1View()),
                                static_cast<CrossSectionView*>(w->GetCrossSection2View())})
        if (v) {
            v->m_fZoom = zoom;
            v->m_vPan.y = -centre;
        }
    return true;
}

void PanoramaAdjVolumeView::CaptureView()
{
    // The frame that is captured shows every change made before the click.
    RenderScheduler::Instance().FlushForCapture(this);
    if (!m_pSwapChain)
        return;
    MainToolManager* tool = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
    CaptureUtility* capture = tool ? tool->GetCaptureUtility() : nullptr;
    if (!capture) {
        qWarning() << "No capture utility: the view was not captured";
        return;
    }
    m_pBackBuffer = m_pSwapChain->getBackBuffer(0);
    capture->CaptureBackBuffer(m_pBackBuffer);
    m_pBackBuffer = nullptr;
}

void PanoramaAdjVolumeView::paintEvent(QPaintEvent*)
{
    const solvaneApp* app = GetApp();
    // Stricter than RenderScene, which turns away only work space 0.
    if (app && app->m_nWorkspace == 1)
        RenderScene();
}

void PanoramaAdjVolumeView::resizeEvent(QResizeEvent*)
{
    // The old-sized chain goes first; matrices and track are then brought up to date here, so they
    // fit the new size even if RenderScene returns early.
    m_pSwapChain.reset();
    m_rcClient = QRect(0, 0, width(), height());
    UpdateMatrices();
    UpdateTrack();
    RenderScene();
}

void PanoramaAdjVolumeView::PointerAt(QPoint p)
{
    PanoramaManager* m = Manager();
    if (m && m->m_bCaptureMode)
        m_bCaptureTarget = 1;
    // Runs before this view's own hover flag is set, so the flag survives the clearing.
    if (m)
        m->ClearHoverFlags();
    m_bHovered = QRect(0, 0, width(), height()).contains(p) ? 1 : 0;
    if (!hasFocus())
        setFocus();
}

void PanoramaAdjVolumeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Comes before the hit test below, which compares the pointer with the line ends stored by the
    // last render.
    RenderScheduler::Instance().DrawBeforePress(this);
    PointerAt(event->pos());
    m_bLeftDown = 1;
    if (m_bCaptureTarget) {
        if (g_pViewer && g_pViewer->GetMPRManager())
            g_pViewer->GetMPRManager()->m_bCaptureMode = false;
        if (PanoramaManager* m = Manager())
            m->m_bCaptureMode = false;
        // Cleared before the capture because the border colour depends on it; a frame drawn for
        // the capture would otherwise show the mark. The click then goes on to the line test like
        // any other press.
        m_bCaptureTarget = 0;
        // The cross-section work space's copy of the tool goes too.
        if (MainToolManager* tools = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr)
            tools->ResetToolState();
        CaptureView();
    }
    m_ptPress = event->pos();
    UpdateTrack();
    m_range.Press(float(m_ptPress.x()), float(m_ptPress.y()));
    m_ptLast = m_ptPress;
}

void PanoramaAdjVolumeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bLeftDown = 0;
    m_range.Release();
}

void PanoramaAdjVolumeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    PointerAt(p);
    PanoramaManager* m = Manager();
    // Applied before the redraw so that the line is drawn at its new place; the result tells
    // whether the other views need an update.
    const bool moved = ApplyHeightRange(p);
    m_ptLast = p;
    RenderScene();
    // The views the range feeds follow the line while it moves.
    if (moved && m)
        m->UpdateViews(0, 0, 0);
}

void PanoramaAdjVolumeView::leaveEvent(QEvent*)
{
    PanoramaManager* m = Manager();
    if (m && m->m_bCaptureMode)
        m_bCaptureTarget = 0;
}

// An empty handler leaves the event accepted, so the wheel does not pass on to the parent as it
// would with QWidget's own handler.
void PanoramaAdjVolumeView::wheelEvent(QWheelEvent*) {}

void PanoramaAdjVolumeView::keyPressEvent(QKeyEvent*) {}
