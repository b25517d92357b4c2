#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>

#include "platform/gfx/Math.h"

namespace gfx {
class LineDrawer;
class Surface;
class SwapChain;
} // namespace gfx

// The 3D view of the MPR work space: the volume drawn by view-aligned
// slicing with the MPR camera. Its planes, fixtures, glyph, pick and event
// handling beyond paint and resize come with the volume view's own work.
class MPRVolumeView : public QWidget
{
    Q_OBJECT

public:
    explicit MPRVolumeView(QWidget* parent = nullptr);
    ~MPRVolumeView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

    void InitDevice();
    void SetEffectMatrices();
    void DrawVolume(bool move);
    void DrawFrame();
    void ResetCamera();
    void ResetCameraAndRefresh();
    gfx::SwapChain* SwapChain() const { return m_pSwapChain.get(); }

    WId m_hWnd = 0;
    QRect m_rcClient;
    gfx::Matrix m_matProj;
    float m_fPow = 10.0f;
    float m_fAmb = 0.1f;
    float m_fZoom = 0.0f; // orthographic height in world units; the study load sets it
    float m_fVolumeOpacity = 1.0f;
    int m_bLeftDown = 0;
    int m_bRightDown = 0;
    int m_bMiddleDown = 0;
    int m_bMouseInside = 0;
    int m_bCaptureArmed = 0;
    int m_bPickHit = 0;

public slots:
    // One frame; move asks for the lighter volume drawn while the mouse drags.
    void Render(bool move = false);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<gfx::SwapChain> m_pSwapChain;
    gfx::Surface* m_pBackBuffer = nullptr;
    std::unique_ptr<gfx::LineDrawer> m_pLine;
};
