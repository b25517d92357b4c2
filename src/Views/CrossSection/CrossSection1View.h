#pragma once

#include "Views/CrossSection/CrossSectionView.h"

// The section of slot 1, a full member: panorama and cross-section work spaces.
class CrossSection1View : public CrossSectionView
{
public:
    explicit CrossSection1View(QWidget* parent = nullptr)
        : CrossSectionView(SectionSlotOf(1), parent)
    {
    }
};
