#pragma once

#include "Views/MPR/MPRSliceView.h"

// The sagittal slice view of the MPR work space (plane 3).
class MPRSagittalView : public MPRSliceView
{
    Q_OBJECT

public:
    explicit MPRSagittalView(QWidget* parent = nullptr)
        : MPRSliceView(MprSagittalConstants(), parent)
    {
    }

    // Places the implant the add-fixture dialog just added where the three
    // planes cross (MPRSliceViewImplants.cpp).
    void PlaceFixtureFromDialog();

    int& m_bPickingAxial = m_bPickingLine[0];
    int& m_bPickingCoronal = m_bPickingLine[1];
    int& m_bHoverAxialLine = m_bHoverLine[0];
    int& m_bHoverCoronalLine = m_bHoverLine[1];
    float& m_fRotAngleSagittal = m_fRotAngle;
};
