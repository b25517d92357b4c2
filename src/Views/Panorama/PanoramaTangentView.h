#pragma once

#include <QWidget>

// Comes with the panorama image views; the study load sets its slab height.
class PanoramaTangentView : public QWidget
{
public:
    explicit PanoramaTangentView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    float m_fSlabHeight = 0.0f; // cm
};
