#pragma once

#include "Views/CrossSection/CrossSectionView.h"

// The section of slot 7, a reduced member: cross-section work space only.
class CrossSection7View : public CrossSectionView
{
public:
    explicit CrossSection7View(QWidget* parent = nullptr)
        : CrossSectionView(SectionSlotOf(7), parent)
    {
    }
};
