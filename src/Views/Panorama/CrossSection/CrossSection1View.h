#pragma once

#include <QWidget>

// Cross-section view 1. Its drawing and tools come with the cross-section
// work; the study load sets its slab.
class CrossSection1View : public QWidget
{
public:
    explicit CrossSection1View(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    float m_fSlabHeight = 0.0f;       // cm
    float m_fSlabCenterOffset = 0.0f; // cm
};
