#pragma once

#include "Views/Panorama/PanoramaImageView.h"
#include "Views/Panorama/PanoramaReformation.h"

class PanoramaView;

// The thick-slab panorama: the whole band between the offset curves in
// place of one layer, sharing the panel's panorama view's lines, zoom and pan.
class PanoramaSuperPano : public PanoramaImageView
{
    Q_OBJECT

public:
    explicit PanoramaSuperPano(QWidget* parent = nullptr);
    ~PanoramaSuperPano() override;

    void RenderScene() override;
    void SetEffectMatrices();
    void DrawSuperPanoImage();
    // Quads over the band: tex at offset curve 1, tex2 at offset curve 2.
    bool BuildImageQuads(std::vector<PanoramaReformation::Vertex>& out) const;
    void DrawSectionLines();
    void UpdateHoverState(QPoint p);
    void MoveCrossSectionLine(QPoint p);
    bool UpdateAxialLine();
    void ResetViewport();
    // The reference panorama view of the panel that holds this view.
    PanoramaView* Reference() const;

    gfx::Vec3 m_vecImageBounds[4];
    float m_fRotAngle = 0.0f;
    float m_fRangeHigh = 1.0f; // fractions of the volume height shown
    float m_fRangeLow = 0.0f;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void NotifyManager(int event, int value);
    std::vector<PanoramaReformation::Vertex> m_quads;
};
