// Where a fixture dragged in the super-panorama view lands.
#include <gtest/gtest.h>

#include "Views/Panorama/PanoramaSuperPano.h"

using gfx::Vec3;

TEST(SuperPanoFixtureDrag, ColumnUnderThePointerOnTheLayerHeldToTheEnds)
{
    // Ten columns along x = 0 .. 9 (y = 100 + column), an 800 x 400 px
    // image over heights +2 .. -2.
    std::vector<CurveSample> cols(10);
    for (int i = 0; i < 10; ++i)
        cols[size_t(i)].m_vWorld = Vec3(float(i), 100.0f + float(i), 0);
    const float rect[4] = {100, 50, 900, 450};
    const Vec3 corners[4] = {Vec3(-5, 0, 2), Vec3(5, 0, 2), Vec3(5, 0, -2), Vec3(-5, 0, -2)};
    // The pointer's place across the image is the same place along the
    // columns: the left edge the first, the right edge the last, between
    // columns on the line joining them.
    struct Case
    {
        float x, y;
        float column;
        float z;
    } cases[] = {
        {100, 50, 0, 2},       // upper left corner
        {500, 250, 4.5f, 0},   // middle: halfway along nine spacings
        {180, 350, 0.9f, -1},  // a tenth of the width
        {900, 250, 9, 0},      // the right edge: the last column
        {1200, 250, 9, 0},     // beyond the right edge
        {20, 250, 0, 0},       // beyond the left edge
        {500, -80, 4.5f, 2},   // above the image: its top
        {500, 900, 4.5f, -2},  // below it: its bottom
    };
    for (const Case& c : cases) {
        const Vec3 p = PanoramaSuperPano::FixtureDragTarget(cols, rect, corners, c.x, c.y);
        EXPECT_NEAR(p.x, c.column, 1e-5) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, 100.0f + c.column, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(p.z, c.z, 1e-5) << c.x << "," << c.y;
    }
    // No columns (no curve yet): nowhere to go, nothing read.
    EXPECT_EQ(PanoramaSuperPano::FixtureDragTarget({}, rect, corners, 500, 250), Vec3());
}
