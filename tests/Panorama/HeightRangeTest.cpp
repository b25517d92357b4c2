/*
 * Checks the arithmetic that turns a mouse drag into a height range, with no window involved. A
 * test sets up a track, feeds it mouse positions and reads back the range ends as fractions of the
 * track, 0 at the bottom and 1 at the top. Press decides which line is held, and Drag acts on that
 * choice until Release.
 */
#include <gtest/gtest.h>

#include "Views/Volume/PanoramaHeightRange.h"

namespace {

// A track from y = 100 (top of the volume) to y = 300 (bottom), lines 40..160 px wide.
PanoramaHeightRange Track()
{
    PanoramaHeightRange r;
    r.m_fTrackTop = 100;
    r.m_fTrackBottom = 300;
    r.m_ptTopLine[0] = gfx::Vec2(40, 100);
    r.m_ptTopLine[1] = gfx::Vec2(160, 100);
    r.m_ptBottomLine[0] = gfx::Vec2(40, 300);
    r.m_ptBottomLine[1] = gfx::Vec2(160, 300);
    return r;
}

} // namespace

TEST(PanoramaHeightRange, FullRangeZoomAndCentre)
{
    PanoramaHeightRange r = Track();
    EXPECT_FLOAT_EQ(r.Zoom(8.0f), 8.0f);
    EXPECT_FLOAT_EQ(r.Centre(8.0f), 0.0f);
    r.m_fTop = 0.75f;
    r.m_fBottom = 0.25f;
    EXPECT_FLOAT_EQ(r.Zoom(8.0f), 4.0f);
    EXPECT_FLOAT_EQ(r.Centre(8.0f), 0.0f);
    // Centre is the range's middle measured from mid-volume: ((0.75 + 0.5) / 2 - 0.5) * 8 = 1.
    r.m_fBottom = 0.5f;
    EXPECT_FLOAT_EQ(r.Centre(8.0f), 1.0f);
}

TEST(PanoramaHeightRange, GrabWithinFivePixels)
{
    // y 95 is 5 px off the top line and grabs it, 94 is 6 px off and does not; x gets the same
    // margin past the line's end at 40.
    struct Case { float x, y; int top, bottom; } cases[] = {
        {100, 95, 1, 0}, {100, 94, 0, 0}, {35, 100, 1, 0}, {34, 100, 0, 0}, {100, 305, 0, 1}, {100, 200, 0, 0},
    };
    for (const Case& c : cases) {
        PanoramaHeightRange r = Track();
        r.Press(c.x, c.y);
        EXPECT_EQ(r.m_bDragTop, c.top) << c.x << "," << c.y;
        EXPECT_EQ(r.m_bDragBottom, c.bottom) << c.x << "," << c.y;
    }
    // Overlapping lines: the bottom one wins.
    PanoramaHeightRange r = Track();
    r.m_ptBottomLine[0].y = r.m_ptBottomLine[1].y = 103;
    r.Press(100, 101);
    EXPECT_EQ(r.m_bDragBottom, 1);
    EXPECT_EQ(r.m_bDragTop, 0);
}

TEST(PanoramaHeightRange, DragsClampAndKeepOrder)
{
    // Drag maps y to (300 - y) / 200, so 150 gives 0.75, while 50 gives 1.25 and is cut to 1.
    struct Case { bool top; float y; float topAfter, bottomAfter; } cases[] = {
        {true, 150, 0.75f, 0.0f},  {true, 50, 1.0f, 0.0f},   {false, 250, 1.0f, 0.25f},
        {false, 400, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        PanoramaHeightRange r = Track();
        r.Press(100, c.top ? 100 : 300);
        EXPECT_TRUE(r.Drag(c.y));
        EXPECT_FLOAT_EQ(r.m_fTop, c.topAfter) << c.y;
        EXPECT_FLOAT_EQ(r.m_fBottom, c.bottomAfter) << c.y;
    }
    PanoramaHeightRange r = Track();
    r.m_fBottom = 0.5f;
    r.Press(100, 100);
    // y 290 maps to 0.05, under the bottom end at 0.5, so the top stops 0.01 above it and the
    // range never closes.
    r.Drag(290); // below the bottom line
    EXPECT_FLOAT_EQ(r.m_fTop, 0.51f);
    r.Release();
    r.m_fTop = 0.6f;
    r.Press(100, 300);
    r.Drag(110);
    EXPECT_FLOAT_EQ(r.m_fBottom, 0.59f);
    // A move without a grabbed line changes nothing.
    r.Release();
    EXPECT_FALSE(r.Drag(150));
    EXPECT_FLOAT_EQ(r.m_fBottom, 0.59f);
}
