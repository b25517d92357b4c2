#pragma once

#include "Views/CrossSection/CrossSectionView.h"

// The section of slot 4, a reduced member: cross-section work space only.
class CrossSection4View : public CrossSectionView
{
public:
    explicit CrossSection4View(QWidget* parent = nullptr)
        : CrossSectionView(SectionSlotOf(4), parent)
    {
    }
};
