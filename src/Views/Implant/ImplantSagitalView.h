#pragma once

#include "Views/Implant/ImplantSliceView.h"

// The slab along the selected fixture through its own axis, seen from its
// -x side (its YZ section), crown up; its ring turns the fixture about its
// x axis, the arrows nudge it along y and z, and the implant's axis shows
// dashed over the slab.
class ImplantSagitalView : public ImplantSliceView
{
    Q_OBJECT

public:
    explicit ImplantSagitalView(QWidget* parent = nullptr);

protected:
    void DrawFixtureAxis() override;
};
