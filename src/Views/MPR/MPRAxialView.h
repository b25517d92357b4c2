#pragma once

#include <QWidget>

// Comes with the MPR work; the study load sets the width its projection shows.
class MPRAxialView : public QWidget
{
public:
    explicit MPRAxialView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    float m_fZoomExtent = 0.0f; // cm
};
