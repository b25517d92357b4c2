#pragma once

#include "Views/Implant/ImplantSliceView.h"

// The slab across the selected fixture (its axial section), with its ring
// about the fixture's axis, its A-B line and the study text.
class ImplantAxialView : public ImplantSliceView
{
    Q_OBJECT

public:
    explicit ImplantAxialView(QWidget* parent = nullptr)
        : ImplantSliceView(ImplantAxialConstants(), parent)
    {
    }
};
