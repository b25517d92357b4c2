#pragma once

#include "Views/CrossSection/CrossSectionView.h"

// The section of slot 8, a reduced member: cross-section work space only.
class CrossSection8View : public CrossSectionView
{
public:
    explicit CrossSection8View(QWidget* parent = nullptr)
        : CrossSectionView(SectionSlotOf(8), parent)
    {
    }
};
