#pragma once

#include <QWidget>

#include "platform/gfx/Math.h"

// The 3D view of the panorama work space. Drawing, picking and manipulators
// come with the panorama volume view work.
class PanoramaVolumeView : public QWidget
{
public:
    explicit PanoramaVolumeView(QWidget* parent = nullptr);

    // Empty the application's placed fixtures (no selection left), abutments and crowns.
    void ClearFixtures();
    void ClearAbutments();
    void ClearCrowns();

    int m_bPicking = 0;
    float m_fOpacity = 0.0f;
    float m_fOpacityScale = 1.0f; // 0..2 from the tool panel's opacity slider
    // Drawing comes with the view's own work.
    void RenderScene(bool /*picking*/) {}
    float m_fZoom = 0.0f;
    gfx::Vec3 m_vEyePos;
};
