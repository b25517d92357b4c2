#include "Views/Volume/VolumeMeasureView.h"

#include "Views/Render/VolumeSlicing.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWindow>

VolumeMeasureView::VolumeMeasureView(QWidget* parent)
    : QWidget(parent)
{
    m_matRotation = gfx::MatrixIdentity();
    m_matWorld = m_matView = m_matProj = gfx::MatrixIdentity();
    m_vDir = gfx::Vec3Normalize(m_vTarget - m_vEye);
    m_vRight = gfx::Vec3Normalize(gfx::Vec3Cross(m_vUp, m_vDir));
    m_vUp = gfx::Vec3Normalize(gfx::Vec3Cross(m_vDir, m_vRight));
    setFocusPolicy(Qt::StrongFocus);
    // Only this widget gets a window of its own: were its ancestors made
    // native, so would every label and box of the dialog beside it, and
    // those windows show nothing but what the screen held before.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

VolumeMeasureView::~VolumeMeasureView() = default;

void VolumeMeasureView::InitDevice()
{
    m_hWnd = winId();
    // Its own window tells when it is on screen, whether or not a window
    // manager has a paint event sent for it then.
    if (QWindow* w = windowHandle(); w && w != m_pWatchedWindow) {
        w->installEventFilter(this);
        m_pWatchedWindow = w;
    }
    m_pSwapChain.reset();
    solvaneApp* app = GetApp();
    if (!app || !app->m_pDevice || width() <= 0 || height() <= 0)
        return;
    m_pSwapChain = app->m_pDevice->createAdditionalSwapChain(windowHandle(), width(), height());
}

void VolumeMeasureView::Render()
{
    solvaneApp* app = GetApp();
    m_bFrameOwed = true;
    if (!m_pSwapChain || !app || !app->m_pDevice)
        return;
    gfx::Device& dev = *app->m_pDevice;
    m_rcClient = QRect(0, 0, width(), height());
    gfx::Surface* back = m_pSwapChain->getBackBuffer(0);
    dev.setRenderTarget(0, back);
    dev.clear(0xFF000000, 1.0f);
    dev.setViewport(0, 0, m_pSwapChain->width(), m_pSwapChain->height(), 0.0f, 1.0f);
    dev.beginScene();
    SetEffectMatrices();
    RenderVolume();
    dev.endScene();
    m_bFrameOwed = !m_pSwapChain->present();
}

bool VolumeMeasureView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWatchedWindow && event->type() == QEvent::Expose && m_bFrameOwed && isVisible()
        && m_pWatchedWindow->isExposed()) {
        InitDevice();
        Render();
    }
    return QWidget::eventFilter(watched, event);
}

void VolumeMeasureView::SetEffectMatrices()
{
    solvaneApp* app = GetApp();
    gfx::Effect* fx = app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
    if (!fx || !app->m_pDevice)
        return;
    gfx::Device& dev = *app->m_pDevice;
    dev.setRenderState(gfx::RS_LIGHTING, 0);
    dev.setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    dev.setRenderState(gfx::RS_ZENABLE, 0);
    dev.setRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    dev.setRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    dev.setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    fx->setFloatArray("vecEye", &m_vEye.x, 3);
    fx->setFloat("fTotalTexWidth", 255.0f);
    fx->setFloat("fTotalTexHeight", 255.0f);
    fx->setFloat("fPow", m_fPow);
    fx->setFloat("fAmb", m_fAmb);
    fx->setFloat("fMaxAlt", 30.0f);
    fx->setFloat("fMinAlt", 0.0f);
    if (m_bRotating)
        ApplyRotationStep(mapFromGlobal(QCursor::pos()));
    gfx::Matrix inv;
    if (!gfx::MatrixInverse(&inv, nullptr, m_matRotation))
        inv = gfx::MatrixIdentity();
    const gfx::Vec3 light = gfx::Vec3TransformCoord(m_vEye, inv);
    fx->setFloatArray("vecLight", &light.x, 3);
    m_matWorld = gfx::MatrixTranslation(-m_vCenter.x, -m_vCenter.y, -m_vCenter.z) * m_matRotation
                 * gfx::MatrixTranslation(-m_vEye.x, -m_vEye.y, -m_vEye.z);
    gfx::Matrix v = gfx::MatrixIdentity();
    v._11 = m_vRight.x; v._12 = m_vUp.x; v._13 = m_vDir.x;
    v._21 = m_vRight.y; v._22 = m_vUp.y; v._23 = m_vDir.y;
    v._31 = m_vRight.z; v._32 = m_vUp.z; v._33 = m_vDir.z;
    m_matView = v;
    const float aspect = m_rcClient.height() > 0 ? float(m_rcClient.width()) / float(m_rcClient.height()) : 1.0f;
    m_matProj = gfx::MatrixPerspectiveFovLH(0.7853982f, aspect, 1.0f, 10000.0f);
    fx->setMatrix("matWorld", m_matWorld);
    fx->setMatrix("matView", m_matView);
    fx->setMatrix("matProj", m_matProj);
}

void VolumeMeasureView::ApplyRotationStep(const QPoint& current)
{
    const int right = std::max(1, m_rcClient.width() - 1);
    const int bottom = std::max(1, m_rcClient.height() - 1);
    const float fx = float(current.x() - m_ptLast.x()) / float(right);
    const float fy = float(current.y() - m_ptLast.y()) / float(bottom);
    const double lastX = m_ptLast.x();
    if (lastX > 0.1 * right && lastX < 0.9 * right) {
        RotateAboutViewY(-3.0f * fx);
        RotateAboutViewX(-3.0f * fy);
    } else if (lastX > 0.9 * m_rcClient.width()) {
        RotateAboutViewZ(-3.0f * fy);
    } else if (lastX < 0.1 * m_rcClient.width()) {
        RotateAboutViewZ(3.0f * fy);
    }
    m_ptLast = current;
}

void VolumeMeasureView::RotateAboutViewX(float angle)
{
    m_matRotation = m_matRotation * gfx::MatrixRotationAxis({m_matView._11, m_matView._21, m_matView._31}, angle);
}

void VolumeMeasureView::RotateAboutViewY(float angle)
{
    m_matRotation = m_matRotation * gfx::MatrixRotationAxis({m_matView._12, m_matView._22, m_matView._32}, angle);
}

void VolumeMeasureView::RotateAboutViewZ(float angle)
{
    m_matRotation = m_matRotation * gfx::MatrixRotationAxis({m_matView._13, m_matView._23, m_matView._33}, angle);
}

void VolumeMeasureView::RenderVolume()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    // Equal or crossed thresholds pass no voxel: nothing to draw (and no
    // division by their zero difference).
    if (!(m_fThreshold[0] < m_fThreshold[1]))
        return;
    gfx::Effect* fx = app->m_pResources.effect(ResourceTable::GeneralEffect);
    if (!fx)
        return;
    // The world matrix carries the eye distance; rotation and view alone
    // would leave the volume around the camera, inside the near plane.
    const gfx::Matrix tex = m_matWorld * m_matView;
    RenderVolumeSlicesMeasure(fx, &tex, float(app->m_nSliceCount), m_fThreshold, 1.0f);
}

void VolumeMeasureView::paintEvent(QPaintEvent*)
{
    InitDevice();
    Render();
}

void VolumeMeasureView::resizeEvent(QResizeEvent*)
{
    InitDevice();
    Render();
}

void VolumeMeasureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bRotating = 1;
    m_ptLast = event->pos();
}

void VolumeMeasureView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bRotating = 0;
}

void VolumeMeasureView::mouseMoveEvent(QMouseEvent*)
{
    Render();
}
