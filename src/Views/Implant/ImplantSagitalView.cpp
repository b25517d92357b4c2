#include "Views/Implant/ImplantSagitalView.h"

#include "DB/Framework/ImplantObject.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

using gfx::Vec3;
using gfx::Vec4;

namespace {

ImplantSliceConstants MakeSagittal()
{
    ImplantSliceConstants c;
    c.viewId = 10; // drawing owner; maximised as 12
    c.fullScreenId = 12;
    c.activeViewKind = 7;
    c.updateSource = 10;
    c.section = 2; // the YZ guide quad
    c.ringMesh = 3; // flat ring about X
    c.turnAxis = 0;
    // Entry d: (0, 1.2 sin(d + 90), 1.2 cos(d + 90)), on +y at 0 and -z at 90.
    c.ringSin = Vec3(0, 0, -1.2f);
    c.ringCos = Vec3(0, 1.2f, 0);
    c.nudgeHorizontal = 1;
    c.leftSign = -1.0f;
    c.nudgeVertical = 2;
    c.nudgeNeedsPick = true;
    c.upperJawHalfTurn = true;
    c.studyText = false;
    c.traceDrag = false;
    c.lastFixtureHitWins = true;
    c.ringColour = Vec4(0.06f, 0.48f, 0.27f, 0.1f);
    c.ringColourHit = Vec4(0.06f, 0.68f, 0.27f, 0.5f);
    return c;
}

} // namespace

const ImplantSliceConstants& ImplantSagittalConstants()
{
    static const ImplantSliceConstants c = MakeSagittal();
    return c;
}

ImplantSagitalView::ImplantSagitalView(QWidget* parent)
    : ImplantSliceView(ImplantSagittalConstants(), parent)
{
    setObjectName(QStringLiteral("ImplantSagitalView"));
}

void ImplantSagitalView::DrawFixtureAxis()
{
    const FixtureObject* f = SelectedFixture();
    solvaneApp* app = GetApp();
    gfx::Device* dev = app ? app->m_pDevice.get() : nullptr;
    gfx::Effect* fx = app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
    if (!f || !f->m_bSelected || !f->m_bPlaced || !dev || !fx)
        return;
    PanoramaWidget* panel = Panel();
    const PanoramaVolumeView* volume = panel ? panel->GetVolumeView() : nullptr;
    if (volume && !volume->m_bShowImplantAxis)
        return;
    // The implant's own axis, 0.1 long dashes and gaps, whole over the slab.
    const auto& axis = f->m_manip.m_vLine[5];
    fx->setMatrix("matWorld", f->GetWorldMatrix() * m_matWorld);
    fx->setVector("LineColor", Vec4(1, 1, 0, 1));
    fx->setTechnique("Mesh");
    dev->setFVF(gfx::FVF_XYZ);
    fx->begin(nullptr, 0);
    fx->beginPass(4);
    dev->drawPrimitiveUP(gfx::PT_LINELIST, int(axis.size() / 2), axis.data(), int(sizeof(Vec3)));
    fx->endPass();
    fx->end();
    fx->setMatrix("matWorld", m_matWorld);
}
