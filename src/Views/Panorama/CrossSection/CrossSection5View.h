#pragma once

#include <QWidget>

// Cross-section view 5. Its drawing and tools come with the cross-section
// work; the study load sets its slab.
class CrossSection5View : public QWidget
{
public:
    explicit CrossSection5View(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    float m_fSlabHeight = 0.0f;       // cm
    float m_fSlabCenterOffset = 0.0f; // cm
};
