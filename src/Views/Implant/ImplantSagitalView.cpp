#include "Views/Implant/ImplantSagitalView.h"

#include "DB/Framework/ImplantObject.h"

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
    c.implantAxisDashes = true;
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
    // No A-B line here: the implant's own axis alone, over the slab.
    const FixtureObject* f = SelectedFixture();
    if (f && f->m_bSelected && f->m_bPlaced)
        DrawImplantAxisDashes(*f, Vec4(1, 1, 0, 1));
}
