#pragma once

#include "Views/MPR/MPRSliceView.h"

// The coronal slice view of the MPR work space (plane 2).
class MPRCoronalView : public MPRSliceView
{
    Q_OBJECT

public:
    explicit MPRCoronalView(QWidget* parent = nullptr)
        : MPRSliceView(MprCoronalConstants(), parent)
    {
    }

    int& m_bPickingAxial = m_bPickingLine[0];
    int& m_bPickingSagittal = m_bPickingLine[2];
    int& m_bHoverAxialLine = m_bHoverLine[0];
    int& m_bHoverSagittalLine = m_bHoverLine[2];
    float& m_fRotAngleCoronal = m_fRotAngle;
};
