#pragma once

#include "Views/CrossSection/CrossSectionView.h"

// The section of slot 0, a full member: panorama and cross-section work spaces.
class CrossSection0View : public CrossSectionView
{
public:
    explicit CrossSection0View(QWidget* parent = nullptr)
        : CrossSectionView(SectionSlotOf(0), parent)
    {
    }
};
