#pragma once

#include "Views/CrossSection/CrossSectionView.h"

// The section of slot 5, a reduced member: cross-section work space only.
class CrossSection5View : public CrossSectionView
{
public:
    explicit CrossSection5View(QWidget* parent = nullptr)
        : CrossSectionView(SectionSlotOf(5), parent)
    {
    }
};
