// The zoom drag every panorama image view shares.
#include <gtest/gtest.h>

#include "Views/Panorama/PanoramaImageView.h"

TEST(PanoramaImageView, ZoomDragStopsAt29AndAt1)
{
    // 8 x motion / (top - bottom): dragging down zooms out.
    EXPECT_NEAR(PanoramaImageView::ZoomStep(8, 100, 50, 0, 400), 7, 1e-6);
    EXPECT_NEAR(PanoramaImageView::ZoomStep(8, 50, 100, 0, 400), 9, 1e-6);
    EXPECT_EQ(PanoramaImageView::ZoomStep(29.5f, 0, 400, 0, 400), 29);
    EXPECT_EQ(PanoramaImageView::ZoomStep(1.5f, 400, 0, 0, 400), 1);
    EXPECT_EQ(PanoramaImageView::ZoomStep(1, 100, 99, 0, 400), 1);
}
