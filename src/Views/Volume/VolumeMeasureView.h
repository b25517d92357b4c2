#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

#include "platform/gfx/Math.h"

class QWindow;
namespace gfx {
class SwapChain;
}

// The turnable 3D preview of the volume measurement: the study by
// view-aligned slices, limited to the dialog's density range. The camera
// stays; a left drag turns the volume under it.
class VolumeMeasureView : public QWidget
{
    Q_OBJECT

public:
    explicit VolumeMeasureView(QWidget* parent = nullptr);
    ~VolumeMeasureView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

    void InitDevice();
    void Render();
    void SetEffectMatrices();
    void RenderVolume();
    void RotateAboutViewX(float angle);
    void RotateAboutViewY(float angle);
    void RotateAboutViewZ(float angle);
    // One rotation step for a mouse move to current (widget pixels).
    void ApplyRotationStep(const QPoint& current);
    gfx::SwapChain* SwapChain() const { return m_pSwapChain.get(); }

    gfx::Vec3 m_vEye{0, 15, 0};
    gfx::Vec3 m_vTarget{0, 0, 0};
    gfx::Vec3 m_vUp{0, 0, 1};
    gfx::Vec3 m_vDir;
    gfx::Vec3 m_vRight;
    gfx::Vec3 m_vCenter{0, 0, 0};
    gfx::Matrix m_matRotation;
    gfx::Matrix m_matWorld;
    gfx::Matrix m_matView;
    gfx::Matrix m_matProj;
    float m_fPow = 5.0f;
    float m_fAmb = 0.5f;
    int m_bRotating = 0;
    float m_fThreshold[2] = {700.0f, 3000.0f};
    QRect m_rcClient;
    QPoint m_ptLast;
    WId m_hWnd = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<gfx::SwapChain> m_pSwapChain;
    // A frame drawn while the window was not on screen yet never reached
    // it; the window's exposure draws it again.
    bool m_bFrameOwed = false;
    QPointer<QWindow> m_pWatchedWindow;
};
