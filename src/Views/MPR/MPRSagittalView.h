#pragma once

#include <QWidget>

// Comes with the MPR work; the study load sets the width its projection shows.
class MPRSagittalView : public QWidget
{
public:
    explicit MPRSagittalView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    float m_fZoomExtent = 0.0f; // cm
};
