/*
 * Draws lines and text over a cleared view and checks the pixels that come out. Each rendering
 * test opens a view with begin(), draws through LineDrawer or Font, and reads the back buffer to
 * see which pixels are lit. Text is measured first and then drawn into the measured box, so the
 * two passes can be compared. The last test puts text and a line between two depth-tested quads to
 * show that overlays leave depth testing in force.
 */
#include "GlFixture.h"

#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"

using namespace gfx;
using namespace gfxtest;

namespace {

// Bounding box of pixels brighter than a threshold; empty when none.
Rect litBox(const Readback& rb, int threshold = 100)
{
    // The box starts inside out so that the first lit pixel sets all four sides. Right and bottom
    // are exclusive: a single pixel at (5, 7) gives {5, 7, 6, 8}. With nothing lit, right and
    // bottom stay at -1.
    Rect box{rb.w, rb.h, -1, -1};
    for (int y = 0; y < rb.h; ++y)
        for (int x = 0; x < rb.w; ++x)
            if (rb.at(x, y).r > threshold) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

} // namespace

TEST_F(GlTest, OnePixelLineLandsOnItsColumnAndRow)
{
    ViewWidget w(40, 30);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    LineDrawer line(s_device);
    line.setWidth(1.f);
    line.setAntialias(false);
    const Vec2 vertical[2] = {{10, 0}, {10, 30}};
    ASSERT_TRUE(line.draw(vertical, 2, 0xFFFFFFFF));
    const Readback rb = readBack(*s_device, *sc);
    // The first, middle and last rows show that neither end of the line is cut short, and the dark
    // neighbours that it is one pixel wide.
    for (int y : {0, 15, 29}) {
        EXPECT_EQ(rb.at(10, y).r, 255) << y;
        EXPECT_EQ(rb.at(9, y).r, 0) << y;
        EXPECT_EQ(rb.at(11, y).r, 0) << y;
    }
    // Through a matrix: clip-space y = 0 is the row at half the height.
    s_device->clear(0xFF000000);
    const Vec3 across[2] = {{-1, 0, 0}, {1, 0, 0}};
    ASSERT_TRUE(line.drawTransform(across, 2, identity(), 0xFFFFFFFF));
    const Readback rb2 = readBack(*s_device, *sc);
    EXPECT_EQ(rb2.at(20, 15).r, 255);
    EXPECT_EQ(rb2.at(20, 14).r, 0);
    EXPECT_EQ(rb2.at(20, 16).r, 0);
}

TEST_F(GlTest, LinePatternWidthAndAlpha)
{
    ViewWidget w(64, 20);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    LineDrawer line(s_device);
    line.setWidth(3.f);
    line.setPattern(0xFFFF0000); // the first 16 pixels off, the next 16 on
    const Vec2 pts[2] = {{0, 10}, {64, 10}};
    ASSERT_TRUE(line.draw(pts, 2, 0x80FFFFFF));
    const Readback rb = readBack(*s_device, *sc);
    EXPECT_EQ(rb.at(8, 10).r, 0);
    // Alpha 0x80 is 128 of 255, so white over black comes out near 128.
    EXPECT_NEAR(rb.at(24, 10).r, 128, 3);
    // A width of 3 centred on row 10 covers rows 9 to 11 and leaves row 12 black.
    EXPECT_NEAR(rb.at(24, 9).r, 128, 3);
    EXPECT_NEAR(rb.at(24, 11).r, 128, 3);
    EXPECT_EQ(rb.at(24, 12).r, 0);
    // The 32-pixel pattern repeats: pixel 40 falls on position 8, which is off, and pixel 56 on
    // position 24, which is on.
    EXPECT_EQ(rb.at(40, 10).r, 0);
    EXPECT_NEAR(rb.at(56, 10).r, 128, 3);
}

TEST_F(GlTest, CalcRectPlacesTheMeasuredBoxAndTextFillsIt)
{
    auto font = Font::create(s_device, -13, 0, 700, "Calibri");
    ASSERT_TRUE(font);
    // Calibri is expected to resolve to Carlito, so that font has to be installed for this test to
    // pass.
    EXPECT_EQ(font->qfont().family(), QString("Carlito"));
    struct Case { quint32 align; const char* name; };
    for (const Case c : {Case{DT_LEFT, "left"}, Case{DT_CENTER, "centre"}, Case{DT_RIGHT, "right"}}) {
        SCOPED_TRACE(c.name);
        ViewWidget w(200, 40);
        auto sc = begin(w);
        ASSERT_TRUE(sc);
        Rect r{0, 0, 200, 40};
        // DT_CALCRECT shrinks r to the measured text, and the later call without it draws into
        // that same r.
        const int h = font->drawText("Width 42 mm", &r, c.align | DT_VCENTER | DT_CALCRECT, 0xFFFFFFFF);
        EXPECT_EQ(h, r.height());
        EXPECT_EQ(h, font->lineHeight());
        EXPECT_GT(r.width(), 40);
        EXPECT_EQ(r.top, (40 - h) / 2);
        // For a measured width of 70, left would be 0, 65 when centred and 130 when aligned right.
        const int expectedLeft = c.align == DT_LEFT ? 0 : (c.align == DT_RIGHT ? 200 - r.width() : (200 - r.width()) / 2);
        EXPECT_EQ(r.left, expectedLeft);
        EXPECT_EQ(font->drawText("Width 42 mm", &r, c.align | DT_VCENTER, 0xFFFFFFFF), h);
        const Rect lit = litBox(readBack(*s_device, *sc));
        EXPECT_GE(lit.left, r.left);
        EXPECT_LE(lit.right, r.right);
        EXPECT_GE(lit.top, r.top);
        EXPECT_LE(lit.bottom, r.bottom);
        // A few pixels of slack allow for the blank space beside the outer letters and for faint
        // edges below litBox()'s threshold.
        EXPECT_LE(lit.left - r.left, 3);
        EXPECT_LE(r.right - lit.right, 3);
    }
}

TEST_F(GlTest, TextLinesStackAndPositiveHeightIsTheCell)
{
    auto cell = Font::create(s_device, 20, 8, 100, "Calibri");
    ASSERT_TRUE(cell);
    EXPECT_NEAR(cell->lineHeight(), 20, 1);
    Rect r{10, 10, 300, 100};
    const int h = cell->drawText("one\ntwo\nthree", &r, DT_CALCRECT, 0xFFFFFFFF);
    EXPECT_EQ(h, 3 * cell->lineHeight());
    EXPECT_EQ(r.top, 10);
    Rect single{10, 10, 300, 100};
    // DT_SINGLELINE ignores the line break, so the height is that of one line.
    EXPECT_EQ(cell->drawText("one\ntwo", &single, DT_SINGLELINE | DT_CALCRECT, 0xFFFFFFFF), cell->lineHeight());
    // Average character width 8: ten characters come out near 80 pixels.
    Rect wide{0, 0, 400, 40};
    cell->drawText("abcdefghij", &wide, DT_CALCRECT, 0xFFFFFFFF);
    // The width given to the font is an average over characters, so the tolerance is wide.
    EXPECT_NEAR(wide.width(), 80, 20);
}

TEST_F(GlTest, TextAndLinesLeaveTheDepthStateInForce)
{
    ViewWidget w(32, 32);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    const Vec3 nearQuad[4] = {{-1, 1, 0.2f}, {1, 1, 0.2f}, {1, -1, 0.2f}, {-1, -1, 0.2f}};
    const Vec3 farQuad[4] = {{-1, 1, 0.7f}, {1, 1, 0.7f}, {1, -1, 0.7f}, {-1, -1, 0.7f}};
    s_effect->setVector("LineColor", Vec4(0, 0, 1, 1));
    // Fills the view with blue and leaves depth 0.2 behind. The stride of 12 is three floats per
    // vertex, as FVF_XYZ needs.
    draw("Mesh", 0, PT_TRIANGLEFAN, 2, nearQuad, 12, FVF_XYZ);
    auto font = Font::create(s_device, -13, 0, 400, "Calibri");
    Rect r{0, 0, 32, 32};
    font->drawText("A", &r, DT_NOCLIP, 0xFFFFFFFF);
    LineDrawer line(s_device);
    const Vec2 pts[2] = {{0, 30}, {32, 30}};
    line.draw(pts, 2, 0xFFFFFFFF);
    EXPECT_EQ(s_device->getRenderState(RS_ZENABLE), 1u);
    s_effect->setVector("LineColor", Vec4(1, 0, 0, 1));
    // At depth 0.7 this quad lies behind the first, so red would show only if the text or the line
    // had left depth testing off or disturbed the stored depth.
    draw("Mesh", 0, PT_TRIANGLEFAN, 2, farQuad, 12, FVF_XYZ);
    const Readback rb = readBack(*s_device, *sc);
    // The sample point lies away from the letter at the top left and from the line at row 30.
    EXPECT_EQ(rb.at(28, 20).b, 255); // the far red quad stays hidden
    EXPECT_EQ(rb.at(28, 20).r, 0);
}
