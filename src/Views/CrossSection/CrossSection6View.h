#pragma once

#include "Views/CrossSection/CrossSectionView.h"

// The section of slot 6, a reduced member: cross-section work space only.
class CrossSection6View : public CrossSectionView
{
public:
    explicit CrossSection6View(QWidget* parent = nullptr)
        : CrossSectionView(SectionSlotOf(6), parent)
    {
    }
};
