// The implant views' measurement lists in the project file: optional view
// elements of the implant tab, after the ones every earlier file has.
#include <gtest/gtest.h>

#include "Project/ProjectPlan.h"

#include <QString>

using namespace solvane;

namespace {

PlanRecord Distance(float x0, float x1)
{
    PlanRecord r;
    r.kind = kMeasureDistance;
    r.points = {gfx::Vec3(x0, 1, 2), gfx::Vec3(x1, 1, 2)};
    return r;
}

} // namespace

TEST(ImplantViewLists, WrittenAfterTheEarlierViewsAndReadBack)
{
    ProjectPlan p;
    p.tabs[PlanTabImplant].present = true;
    // In any order in the plan; the file has the tab's own order.
    p.tabs[PlanTabImplant].views = {{QStringLiteral("ImplantSagittalView"), {Distance(5, 6)}},
                                    {QStringLiteral("ImplantAxialView"), {Distance(1, 2), Distance(3, 4)}},
                                    {QStringLiteral("PanoView"), {Distance(7, 8)}},
                                    {QStringLiteral("ImplantCoronalView"), {Distance(9, 10)}}};
    const QByteArray bytes = EncodeProjectPlan(p, true);
    const int pano = bytes.indexOf("<PanoView>"), axial = bytes.indexOf("<ImplantAxialView>"),
              coronal = bytes.indexOf("<ImplantCoronalView>"), sagittal = bytes.indexOf("<ImplantSagittalView>");
    ASSERT_GE(pano, 0);
    EXPECT_LT(pano, axial);
    EXPECT_LT(axial, coronal);
    EXPECT_LT(coronal, sagittal);

    ProjectPlan back;
    QString error;
    ASSERT_TRUE(DecodeProjectPlan(bytes, back, error)) << error.toStdString();
    ASSERT_EQ(back.tabs[PlanTabImplant].views.size(), 4u);
    const PlanView& axialBack = back.tabs[PlanTabImplant].views[1];
    EXPECT_EQ(axialBack.name, QStringLiteral("ImplantAxialView"));
    ASSERT_EQ(axialBack.records.size(), 2u);
    EXPECT_EQ(axialBack.records[1].points[1], gfx::Vec3(4, 1, 2));
    EXPECT_EQ(EncodeProjectPlan(back, true), bytes);

    // A plan without them writes what it wrote before they were kept.
    ProjectPlan earlier = p;
    earlier.tabs[PlanTabImplant].views = {{QStringLiteral("PanoView"), {Distance(7, 8)}}};
    EXPECT_FALSE(EncodeProjectPlan(earlier, true).contains("ImplantAxialView"));
}

// What a reader does with view elements it does not know, as readers before
// the implant views' lists did with them: it passes over them and keeps the rest.
TEST(ImplantViewLists, AViewElementUnknownToTheReaderIsPassedOver)
{
    const QByteArray bytes =
        "<?xml version=\"1.0\"?><ProjectSaveData version=\"310000001\"><Brimel>0</Brimel><Comment/>"
        "<ImplantTab><PanoView><count>1</count><distance><pos_0_0_0>1</pos_0_0_0><pos_0_0_1>2</pos_0_0_1>"
        "<pos_0_0_2>3</pos_0_0_2><pos_0_1_0>4</pos_0_1_0><pos_0_1_1>5</pos_0_1_1><pos_0_1_2>6</pos_0_1_2>"
        "</distance></PanoView><ImplantPanoramicView><count>1</count><whatever/></ImplantPanoramicView>"
        "</ImplantTab></ProjectSaveData>";
    ProjectPlan back;
    QString error;
    ASSERT_TRUE(DecodeProjectPlan(bytes, back, error)) << error.toStdString();
    ASSERT_EQ(back.tabs[PlanTabImplant].views.size(), 1u);
    EXPECT_EQ(back.tabs[PlanTabImplant].views[0].name, QStringLiteral("PanoView"));
}
