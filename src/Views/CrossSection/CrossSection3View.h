#pragma once

#include "Views/CrossSection/CrossSectionView.h"

// The section of slot 3, a reduced member: cross-section work space only.
class CrossSection3View : public CrossSectionView
{
public:
    explicit CrossSection3View(QWidget* parent = nullptr)
        : CrossSectionView(SectionSlotOf(3), parent)
    {
    }
};
