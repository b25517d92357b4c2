#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>

#include "Views/Volume/PanoramaHeightRange.h"
#include "platform/gfx/Math.h"

namespace gfx {
class LineDrawer;
class Surface;
class SwapChain;
} // namespace gfx

// The height-range view of the panorama work space: the volume seen from the
// front in an orthographic projection with the range's top (blue) and bottom
// (magenta) lines across it. Dragging a line chooses the height of the jaw
// that the panorama, tangent and three section views show. The range logic
// is PanoramaHeightRange's; this widget draws it and routes the mouse.
class PanoramaAdjVolumeView : public QWidget
{
    Q_OBJECT

public:
    explicit PanoramaAdjVolumeView(QWidget* parent = nullptr);
    ~PanoramaAdjVolumeView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

    void InitDevice();
    void RenderScene();
    void CaptureView();

    void SetEffectMatrices();
    // World, view and projection for the client size (no device needed).
    void UpdateMatrices();
    void SetClipPlanes();
    void DrawVolume();
    void DrawRangeLines();
    void DrawBorder();
    // Screen y of the volume's bottom and top, from the last render's matrices.
    void UpdateTrack();
    // What the pointer's place alone sets (its hover, the capture mark),
    // for a press with no move before it as for a move.
    void PointerAt(QPoint p);
    // Moves the dragged line to p and writes the range into the five views;
    // false (and nothing written) while no line is dragged.
    bool ApplyHeightRange(QPoint p);
    // A point of the volume's space to a window pixel (not rounded).
    gfx::Vec2 ProjectToScreen(const gfx::Vec3& p) const;
    // The whole height again; the lines are placed anew by the next render.
    void ResetRange();

    gfx::SwapChain* SwapChain() const { return m_pSwapChain.get(); }

    gfx::Matrix m_matWVP;
    gfx::Matrix m_matWorld;
    gfx::Matrix m_matView;
    gfx::Matrix m_matProj;
    gfx::Vec3 m_vEye{0, 16, 0};
    gfx::Vec3 m_vTarget{0, 0, 0};
    gfx::Vec3 m_vUp{0, 0, 1};
    gfx::Vec3 m_vForward;
    gfx::Vec3 m_vRight;
    gfx::Vec3 m_vCentre{0, 0, 0};
    gfx::Matrix m_matRotation;
    WId m_hWnd = 0;
    QRect m_rcClient;
    float m_fPow = 10.0f;
    float m_fAmb = 0.1f;
    int m_bLeftDown = 0;
    QPoint m_ptLast;
    QPoint m_ptPress;
    float m_fSliceScale = 1.0f;
    float m_fFullZoom = 8.0f; // zoom of the five views for the whole height
    int m_bHovered = 0;
    int m_bCaptureTarget = 0;

    // The range, its lines, track and drag flags.
    PanoramaHeightRange m_range;
    float& m_fTop = m_range.m_fTop;
    float& m_fBottom = m_range.m_fBottom;
    float& m_fTrackTop = m_range.m_fTrackTop;
    float& m_fTrackBottom = m_range.m_fTrackBottom;
    gfx::Vec2 (&m_ptTopLine)[2] = m_range.m_ptTopLine;
    gfx::Vec2 (&m_ptBottomLine)[2] = m_range.m_ptBottomLine;
    int& m_bDragTop = m_range.m_bDragTop;
    int& m_bDragBottom = m_range.m_bDragBottom;
    float m_fTrackLength = 0.0f;

    // The names the panorama image views and the study load use.
    float& m_fUpperFraction = m_range.m_fTop;
    float& m_fLowerFraction = m_range.m_fBottom;
    float& m_fFullHeight = m_fFullZoom;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<gfx::SwapChain> m_pSwapChain;
    std::unique_ptr<gfx::LineDrawer> m_pLine;
    gfx::Surface* m_pBackBuffer = nullptr;
};
