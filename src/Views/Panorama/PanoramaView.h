#pragma once

#include <QWidget>

// The panoramic reformation along the arch curve. Its drawing comes with the
// panorama image views; the study load sets its slab.
class PanoramaView : public QWidget
{
public:
    explicit PanoramaView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    float m_fSlabHeight = 0.0f;       // cm
    float m_fSlabCenterOffset = 0.0f; // cm
};
