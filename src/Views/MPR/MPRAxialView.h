#pragma once

#include "Views/MPR/MPRSliceView.h"

// The axial slice view of the MPR work space (plane 1).
class MPRAxialView : public MPRSliceView
{
    Q_OBJECT

public:
    explicit MPRAxialView(QWidget* parent = nullptr)
        : MPRSliceView(MprAxialConstants(), parent)
    {
    }

    int& m_bPickingCoronal = m_bPickingLine[1];
    int& m_bPickingSagittal = m_bPickingLine[2];
    int& m_bHoverCoronalLine = m_bHoverLine[1];
    int& m_bHoverSagittalLine = m_bHoverLine[2];
    float& m_fRotAngleAxial = m_fRotAngle;
};
