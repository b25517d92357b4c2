#pragma once

#include <QRect>
#include <QWidget>

#include "platform/gfx/Math.h"

// Comes with the MPR work; the study load sets the width its projection shows.
class MPRSagittalView : public QWidget
{
public:
    explicit MPRSagittalView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    float m_fZoomExtent = 0.0f; // cm

    // What the work-space manager calls; the view's own work fills them in.
    void InitDevice() {}
    void RenderScene() {}
    void ResetViewport() {}
    void ClearAnnotations() {}
    int CountAnnotations() const { return 0; }

    QRect m_rcClient;
    gfx::Matrix m_matWorld;
    gfx::Matrix m_matView;
    gfx::Matrix m_matProj;
    int m_bRightDown = 0;
    int m_bMiddleDown = 0;
    int m_bMouseInside = 0;
    int m_bHoverAxialLine = 0;
    int m_bHoverCoronalLine = 0;
};
