// The implant slice views keep the panel's bone-density model on the
// selected fixture: a pick re-samples it, each turning step and the end of a
// drag re-sample it at the pose just written.
#include "Views/Implant/ImplantSliceView.h"

#include "Views/Implant/ImplantModelView.h"
#include "Views/Panorama/PanoramaWidget.h"

namespace {

ImplantModelView* ModelView(PanoramaWidget* panel)
{
    return panel ? panel->GetImplantModelView() : nullptr;
}

} // namespace

void ImplantSliceView::DensitySelectionChanged()
{
    if (ImplantModelView* v = ModelView(Panel()))
        v->UpdateDensityTexture();
}

void ImplantSliceView::DensityTurned(const gfx::Vec3& axis, const gfx::Matrix& turn)
{
    if (ImplantModelView* v = ModelView(Panel()))
        v->UpdateDensityTextureRotating(FixturePose{axis, gfx::Vec3(), turn});
}

void ImplantSliceView::DensityMoved()
{
    if (ImplantModelView* v = ModelView(Panel()))
        v->UpdateDensityTextureMoving(gfx::Vec3());
}
