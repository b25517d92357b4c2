#pragma once

#include "Views/Implant/ImplantSliceView.h"

// The slab along the selected fixture (its coronal section), crown up, with
// its ring about the fixture's y axis, the axial section's trace, which a
// drag slides along the fixture, and the implant's own axis dashed while the
// 3D view's axis switch is on.
class ImplantCoronalView : public ImplantSliceView
{
    Q_OBJECT

public:
    explicit ImplantCoronalView(QWidget* parent = nullptr)
        : ImplantSliceView(ImplantCoronalConstants(), parent)
    {
    }
};
