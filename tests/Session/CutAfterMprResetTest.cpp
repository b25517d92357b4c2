// Escape in an MPR slice view resets its zoom and pan; the volume's lower
// cut stays where the tool panel's 3D HU slider put it, so the 3D picks
// land after the reset where they landed before.
#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>

#include "App/StudyFixture.h"
#include "SampleWindow.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRSliceView.h"
#include "Views/MPR/MPRWidget.h"

namespace {

using namespace sessiontest;
using solvane::test::PhantomSpec;

// A block of soft tissue at -400 HU, between the cut the slider gives at
// its start (-274 HU) and the one the study load lays (-524 HU), with a
// bone block in its middle.
PhantomSpec SoftTissueBlock()
{
    PhantomSpec spec;
    spec.cols = spec.rows = 48;
    spec.slices = 24;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 0.5;
    spec.intercept = -1024;
    spec.hu = [](int x, int y, int z) {
        const auto in = [](int i, int lo, int hi) { return i >= lo && i < hi; };
        if (!in(x, 4, 44) || !in(y, 4, 44) || !in(z, 3, 21))
            return -1000.0;
        return in(x, 18, 30) && in(y, 18, 30) && in(z, 8, 16) ? 1500.0 : -400.0;
    };
    return spec;
}

class CutAfterMprReset : public StudiesWindow
{
protected:
    // Escape in the MPR work space's axial (0), coronal (1) or sagittal (2) view.
    void EscapeInMprSlice(int which)
    {
        ClickTab(1);
        ASSERT_EQ(app.m_nWorkspace, 0);
        MPRWidget* w = window->GetMPRManager()->GetMPRWidget();
        MPRSliceView* const views[3] = {w->GetAxialView(), w->GetCoronalView(), w->GetSagittalView()};
        MPRSliceView* v = views[which];
        ASSERT_TRUE(v && v->isVisible());
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Escape);
        Settle(100);
    }

    // A 3D distance clicked from a to b in the panorama work space's 3D view: its ends.
    std::vector<gfx::Vec3> Distance(QPoint a, QPoint b)
    {
        PanoramaVolumeView* v = Panel()->GetVolumeView();
        const size_t before = v->m_vecMeasurements.size();
        Panel()->m_p3DDistanceButton->click();
        Settle();
        Click(v, a);
        Settle();
        Click(v, b);
        Settle();
        std::vector<gfx::Vec3> ends;
        EXPECT_EQ(v->m_vecMeasurements.size(), before + 1);
        if (v->m_vecMeasurements.size() == before + 1)
            for (const auto& p : v->m_vecMeasurements.back().m_distance3D.m_points)
                ends.push_back(p.m_vPos);
        return ends;
    }
};

// The bone block seen through tissue the 3D view does not draw: a 3D
// distance across it ends on the bone, before and after Escape in each MPR
// slice view, and the slider stays where it stood.
TEST_F(CutAfterMprReset, A3DDistanceEndsOnTheBoneShownAfterEscape)
{
    ASSERT_NO_FATAL_FAILURE(OpenStudy(studytest::WriteSeries(root, QStringLiteral("soft"), SoftTissueBlock())));
    QSlider* slider = window->GetMainToolManager()->m_ui.Slider_Transfer;
    const int hu = slider->value();
    SelectPanoramaWorkspace();
    if (!Panel()->m_p3DToolBox->isVisible())
        Panel()->m_p3DToolButton->click();
    Settle();
    PanoramaVolumeView* v = Panel()->GetVolumeView();
    v->RenderScene(false);
    // Across the bone where the view shows it, along the middle row.
    const int y = v->height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < v->width(); x += 2)
        if (v->HitTestBone(float(x), float(y))) {
            first = first < 0 ? x : first;
            last = x;
        }
    ASSERT_GT(last - first, 40) << "no bone across the 3D view";
    const QPoint a(first + (last - first) / 4, y), b(last - (last - first) / 4, y);
    const std::vector<gfx::Vec3> shown = Distance(a, b);
    ASSERT_EQ(shown.size(), 2u);
    for (const gfx::Vec3& p : shown)
        ASSERT_GT(Hu(p), 1000.0f) << "the distance ends on the bone";

    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        ASSERT_NO_FATAL_FAILURE(EscapeInMprSlice(which));
        ClickTab(0);
        SelectPanoramaWorkspace();
        EXPECT_EQ(slider->value(), hu);
        const std::vector<gfx::Vec3> again = Distance(a, b);
        ASSERT_EQ(again.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_GT(Hu(again[k]), 1000.0f) << "end " << k << " on the bone, not on the tissue before it";
            EXPECT_LT(gfx::Vec3Length(again[k] - shown[k]), 0.01f) << "end " << k;
        }
    }
}

} // namespace
