#pragma once

#include "Views/CrossSection/CrossSectionView.h"

// The section of slot 2, a full member: panorama and cross-section work spaces.
class CrossSection2View : public CrossSectionView
{
public:
    explicit CrossSection2View(QWidget* parent = nullptr)
        : CrossSectionView(SectionSlotOf(2), parent)
    {
    }
};
