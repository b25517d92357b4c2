#pragma once

#include "Views/Implant/ImplantSliceView.h"

// The slab along the selected fixture (its coronal section), crown up, with
// its ring about the fixture's y axis and the axial section's trace, which a
// drag slides along the fixture.
class ImplantCoronalView : public ImplantSliceView
{
    Q_OBJECT

public:
    explicit ImplantCoronalView(QWidget* parent = nullptr)
        : ImplantSliceView(ImplantCoronalConstants(), parent)
    {
    }
};
