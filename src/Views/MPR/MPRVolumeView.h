#pragma once

#include <QWidget>

// Comes with the MPR work; the study load sets the width its projection shows.
class MPRVolumeView : public QWidget
{
public:
    explicit MPRVolumeView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    float m_fZoomExtent = 0.0f; // cm
    // Drawing comes with the view's own work.
    void Render(bool /*picking*/) {}
    // What the work-space manager calls; the view's own work fills them in.
    void InitDevice() {}
    void ResetCamera() {}
    int m_bMouseInside = 0;
};
