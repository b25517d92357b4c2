#include <gtest/gtest.h>

#include "Views/Panorama/PanoramaAxialView.h"

using gfx::Vec3;

namespace {

void Dragged(PanoramaAxialView& v)
{
    v.m_pCurveHistory->push_back(CurveUndoEntry{3, Vec3(1, 2, 0)});
    v.m_nCurveHistoryCursor = 1;
}

} // namespace

// Moves of one curve mean nothing to the curve that replaces it.
TEST(PanoramaAxialViewCurve, ReplacingTheCurveClearsItsHistory)
{
    PanoramaAxialView view;
    view.m_grid.extent = Vec3(10, 10, 8);
    view.m_grid.dims[0] = view.m_grid.dims[1] = 200;
    view.m_grid.dims[2] = 160;

    Dragged(view);
    view.ResetCurve(true); // study close
    EXPECT_TRUE(view.m_pCurveHistory->empty());
    EXPECT_EQ(view.m_nCurveHistoryCursor, 0);

    Dragged(view);
    view.RebuildCurve(true); // study load
    EXPECT_TRUE(view.m_pCurveHistory->empty());
    EXPECT_EQ(view.m_curve.m_nControlPoints, 11);

    Dragged(view);
    view.ResetCurve(false); // project load: stored points kept, then rebuilt
    view.RebuildCurve(false);
    EXPECT_TRUE(view.m_pCurveHistory->empty());
    EXPECT_EQ(view.m_nCurveHistoryCursor, 0);
    EXPECT_GT(view.m_curve.m_nColumns, 0);
    EXPECT_EQ(view.m_sectionFrames[0].corners[0].z, 4.0f);
}
