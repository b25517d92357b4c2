/*
 * Draws the 3D volume of the MPR work space into a swap chain of the widget's own. Render() makes
 * a whole frame: new chain, clear, matrices, volume, border, present. SetEffectMatrices() has to
 * run before DrawVolume(), because it brings the camera's matrices and m_matProj up to date and
 * DrawVolume() reads both. The camera belongs to the application, so it can be missing and is
 * looked up again at each use.
 */
#include "Views/MPR/MPRVolumeView.h"

#include "Views/MPR/MPRManager.h"
#include "Views/ViewCamera.h"
#include "Views/Volume.h"
#include "Views/VolumeSlicing.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

ViewCamera* MprCamera()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pCamera[1] : nullptr;
}

} // namespace

MPRVolumeView::MPRVolumeView(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MPRVolumeView"));
    resize(400, 300);
    setWindowTitle(tr("MPRVolumeView"));
    // With this attribute and a null paintEngine(), Qt leaves the window's pixels to the graphics
    // device.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    // The first study finds the camera at its home position (a study close resets it again).
    if (ViewCamera* camera = MprCamera())
        camera->Reset(nullptr, 15);
    InitDevice();
}

MPRVolumeView::~MPRVolumeView() = default;

void MPRVolumeView::InitDevice()
{
    // winId() makes the widget a native window; windowHandle() below is null for a widget that has
    // none.
    m_hWnd = winId();
    m_rcClient = QRect(0, 0, width(), height());
    m_pLine.reset();
    m_pSwapChain.reset();
    solvaneApp* app = GetApp();
    // Without a device there is no line drawer either. Render() makes its own swap chain but no
    // line drawer, so the border stays away until InitDevice() runs with a device.
    if (!app || !app->m_pDevice)
        return;
    m_pLine = std::make_unique<gfx::LineDrawer>(app->m_pDevice.get());
    m_pLine->setWidth(2.0f);
    m_pLine->setPattern(0xFFFFFFFF);
    if (m_rcClient.width() > 0 && m_rcClient.height() > 0)
        m_pSwapChain = app->m_pDevice->createAdditionalSwapChain(windowHandle(), m_rcClient.width(),
                                                                 m_rcClient.height());
}

void MPRVolumeView::SetEffectMatrices()
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = MprCamera();
    gfx::Effect* fx = app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
    if (!camera || !fx)
        return;
    fx->setFloatArray("vecEye", &camera->m_vEye.x, 3);
    fx->setFloat("fPow", m_fPow);
    fx->setFloat("fAmb", m_fAmb);
    const float aspect = m_rcClient.height() > 0 ? float(m_rcClient.width()) / float(m_rcClient.height()) : 1.0f;
    camera->UpdateMatrices(aspect);
    // m_fZoom is the visible height and the width follows the window: at 400 x 300 the aspect is
    // 1.33, so a zoom of 300 shows 400 units across.
    m_matProj = gfx::MatrixOrthoLH(m_fZoom * aspect, m_fZoom, 1.0f, 100.0f);
    fx->setMatrix("matProj", m_matProj);
}

void MPRVolumeView::Render(bool move)
{
    solvaneApp* app = GetApp();
    if (!app || app->m_nWorkspace != 0 || !app->m_pDevice)
        return;
    gfx::Device& dev = *app->m_pDevice;
    if (dev.testCooperativeLevel() == gfx::CoopLevel::NotReset) {
        app->RecoverLostDevice();
        return;
    }
    // The old chain is released before a new one is made for the same window, at the size the
    // widget has now.
    m_pSwapChain.reset();
    m_rcClient = QRect(0, 0, width(), height());
    if (m_rcClient.width() > 0 && m_rcClient.height() > 0)
        m_pSwapChain = dev.createAdditionalSwapChain(windowHandle(), m_rcClient.width(), m_rcClient.height());
    if (!m_pSwapChain)
        return;
    m_pBackBuffer = m_pSwapChain->getBackBuffer(0);
    dev.setRenderTarget(0, m_pBackBuffer);
    dev.clear(0xFF000000, 1.0f);
    dev.setViewport(0, 0, m_pSwapChain->width(), m_pSwapChain->height(), 0.0f, 1.0f);
    dev.beginScene();
    SetEffectMatrices();
    DrawBackground(0);
    DrawVolume(move);
    // Clip planes still enabled after the volume would cut the border too.
    dev.setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
    DrawFrame();
    dev.endScene();
    m_pSwapChain->present();
    // The pointer is borrowed from the chain, which the next frame destroys.
    m_pBackBuffer = nullptr;
}

void MPRVolumeView::DrawVolume(bool move)
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = MprCamera();
    // A zoom of 0, the value before a study load, spans no space to project into.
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
    // A drag draws a third of the slices, in whole numbers: 500 become 166.
    const int slices = move ? app->m_nSliceCount / 3 : app->m_nSliceCount;
    RenderVolumeSlicesLit(volumeFx, &camera->m_matWorld, &camera->m_matView, &m_matProj, float(slices),
                          m_fVolumeOpacity - 0.7f);
}

void MPRVolumeView::DrawFrame()
{
    if (!m_pLine)
        return;
    gfx::Color color = 0;
    // An armed capture (green) wins over a hovering mouse (white); with neither there is no
    // border.
    if (m_bCaptureArmed)
        color = 0xFF00FF00;
    else if (m_bMouseInside)
        color = 0xFFFFFFFF;
    else
        return;
    m_pLine->setWidth(1.0f);
    m_pLine->setPattern(0xFFFFFFFF);
    m_pLine->setAntialias(false);
    const float r = float(m_rcClient.width() - 1), b = float(m_rcClient.height() - 1);
    const gfx::Vec2 frame[5] = {{1, 1}, {1, b - 1}, {r - 1, b - 1}, {r - 1, 1}, {1, 1}};
    m_pLine->draw(frame, 5, color);
}

void MPRVolumeView::ResetCamera()
{
    if (ViewCamera* camera = MprCamera())
        camera->Reset(nullptr, 15);
    Render(false);
}

void MPRVolumeView::ResetCameraAndRefresh()
{
    if (ViewCamera* camera = MprCamera())
        camera->Reset(nullptr, 15);
    if (g_pViewer && g_pViewer->GetMPRManager())
        g_pViewer->GetMPRManager()->RefreshViews(0, 0, 0);
}

void MPRVolumeView::paintEvent(QPaintEvent*)
{
    Render(false);
}

void MPRVolumeView::resizeEvent(QResizeEvent*)
{
    // Render() can return before its own reset, so the chain of the old size is dropped here.
    m_pSwapChain.reset();
    Render(false);
}
