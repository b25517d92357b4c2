#pragma once

#include "Views/MPR/MprSliceCamera.h"
#include "Views/Panorama/PanoramaImageView.h"

// The slab tangent to the arch curve at the centre cross-section, with the
// nerve canals through it and its own measurements.
class PanoramaTangentView : public PanoramaMeasuringView
{
    Q_OBJECT

public:
    explicit PanoramaTangentView(QWidget* parent = nullptr);
    ~PanoramaTangentView() override;

    void RenderScene() override;
    void SetEffectMatrices();
    void SetCameraFromSection();
    void DrawSlabImage();
    // Nerve canals, fixtures and abutments are cut to a thin slab about the plane.
    void SetSlabClipPlanes();
    void DrawNerveCanals();
    void DrawFixtures();
    void DrawAbutments();
    void DrawMiniAxis();
    void ResetViewport();
    static bool IsLeftOfLine(const gfx::Vec2& a, const gfx::Vec2& b, const gfx::Vec2& p);

    // Left press: selects the stored canal whose tube is under the pointer.
    void PickNerveCanal(QPoint p);
    // Left press: switches every application marker whose 20-pixel box holds p.
    void ToggleMarker(QPoint p);

    gfx::Vec3 m_vecPlaneCorner[4];
    float m_fSectionOffset = 0.0f; // along the section line, wheel steps of 0.05

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const gfx::Vec3* MeasuredCorners() const override { return m_vecPlaneCorner; }
    std::vector<QRect> FixedTextBoxes() const override;
    MiniAxisFrame GlyphFrame() const;
    void NotifyManager(int event, int value);
    void DrawPartMesh(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world);
};
