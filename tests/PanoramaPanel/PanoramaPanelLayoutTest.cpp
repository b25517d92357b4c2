// The panorama panel's grid, maximise ids and the pixel rules of the boxes
// laid over its views, checked without a window.
#include <gtest/gtest.h>

#include "Views/Panorama/PanoramaPanelLayout.h"

using namespace PanoramaPanelLayout;

TEST(PanoramaPanelLayout, GridCellsAndMaximiseIdsPerWorkspace)
{
    const struct
    {
        Cell cell;
        GridCell grid;
        int panoramaId, implantId;
    } table[] = {
        {Cell::FullScreen, {0, 0, 3, 6}, 0, 0},   {Cell::Volume, {0, 0, 2, 4}, 1, 1},
        {Cell::Axial, {0, 4, 1, 2}, 2, 8},        {Cell::Tangent, {1, 4, 1, 2}, 3, 9},
        {Cell::ImplantSagittal, {2, 4, 1, 2}, 12, 12}, {Cell::CS2, {2, 3, 1, 1}, 7, 10},
        {Cell::CS0, {2, 4, 1, 1}, 5, 5},          {Cell::CS1, {2, 5, 1, 1}, 6, 6},
        {Cell::Panorama, {2, 0, 1, 3}, 4, 4},
    };
    for (const auto& row : table) {
        const GridCell g = GridCellOf(row.cell);
        EXPECT_EQ(g.row, row.grid.row);
        EXPECT_EQ(g.column, row.grid.column);
        EXPECT_EQ(g.rowSpan, row.grid.rowSpan);
        EXPECT_EQ(g.columnSpan, row.grid.columnSpan);
        EXPECT_EQ(MaximizedViewId(row.cell, 1), row.panoramaId) << int(row.cell);
        EXPECT_EQ(MaximizedViewId(row.cell, 2), row.implantId) << int(row.cell);
        Cell back;
        if (row.panoramaId) {
            ASSERT_TRUE(CellOfMaximizedView(row.panoramaId, &back));
            EXPECT_EQ(back, row.cell);
            ASSERT_TRUE(CellOfMaximizedView(row.implantId, &back));
            EXPECT_EQ(back, row.cell);
        }
    }
    for (int unused : {0, 11, 13, 17, 18, 26, -1})
        EXPECT_FALSE(CellOfMaximizedView(unused, nullptr)) << unused;
}

TEST(PanoramaPanelLayout, ToolStripFollowsTheRightEdge)
{
    const ToolStrip t = PlaceToolStrip(600, 77, 127, 300, 400);
    EXPECT_EQ(t.background, QRect(522, 20, 58, 155));
    EXPECT_EQ(t.header, QRect(522, 5, 58, 15));
    EXPECT_EQ(t.openButton.x(), 560);
    for (const QRect& b : {t.toolButton, t.controlButton, t.clippingButton}) {
        EXPECT_EQ(b.x(), 531);
        EXPECT_EQ(b.size(), QSize(40, 40));
    }
    EXPECT_EQ(t.toolButton.y(), 27);
    EXPECT_EQ(t.controlButton.y(), 77);
    EXPECT_EQ(t.clippingButton.y(), 127);
    for (const QRect& box : {t.toolBox, t.controlBox, t.clippingBox})
        EXPECT_EQ(box.x(), 401);
    EXPECT_EQ(t.toolBox.y(), 27);
    EXPECT_EQ(t.controlBox.y(), 300);
    EXPECT_EQ(t.clippingBox.y(), 400);
}

TEST(PanoramaPanelLayout, CurveAndNerveInfoPanels)
{
    const CurveInfo c = PlaceCurveInfo();
    EXPECT_EQ(c.panel, QRect(55, 25, 104, 92));
    EXPECT_EQ(c.width.y(), 33);
    EXPECT_EQ(c.interval.y(), 61);
    EXPECT_EQ(c.thickness.y(), 89);
    const NerveInfo n = PlaceNerveInfoAtBottom(600);
    EXPECT_EQ(n.panel.topLeft(), QPoint(5, 565));
    EXPECT_EQ(n.titleBar.topLeft(), QPoint(5, 549));
    EXPECT_EQ(n.titleButton.topLeft(), QPoint(5, 579));
    EXPECT_EQ(n.combo.topLeft(), QPoint(31, 573));
}

// The Curve Info box over an arch whose points are given on the view's
// screen: it stays at its own place where that covers none of the arch, and
// else goes down the view's left side (or to its edge below the curve
// buttons) to a place, whole in the view, that covers none of the front.
TEST(PanoramaPanelLayout, CurveInfoKeepsOffTheArchsFront)
{
    const auto line = [](QPointF a, QPointF b) {
        std::vector<QPointF> points;
        for (int k = 0; k <= 40; ++k)
            points.push_back(a + (b - a) * (k / 40.0));
        return points;
    };
    const auto covered = [](const CurveInfo& c, const std::vector<QPointF>& points) {
        int n = 0;
        for (const QPointF& p : points)
            n += (c.titleBar | c.panel).contains(p.toPoint());
        return n;
    };
    // The front far below the box's own place: it stays.
    EXPECT_EQ(CurveInfoShift(QSize(400, 400), true, line({60, 300}, {300, 300}), {}), QPoint());
    // The front across its own place, room below: off the front, whole in the view.
    const std::vector<QPointF> front = line({40, 60}, {300, 60});
    const std::vector<QPointF> rest = line({300, 60}, {300, 230});
    const QSize view(400, 240);
    const QPoint shift = CurveInfoShift(view, true, front, rest);
    ASSERT_NE(shift, QPoint());
    const CurveInfo moved = PlaceCurveInfo(shift);
    EXPECT_EQ(covered(moved, front), 0);
    EXPECT_TRUE(QRect(QPoint(), view).contains(moved.titleBar | moved.panel));
    EXPECT_EQ(moved.width.y() - moved.panel.y(), 8) << "the combos go with the box";
    EXPECT_EQ(moved.width.x() - moved.panel.x(), 25);
    // No room below: the box stays where it is, whole.
    EXPECT_EQ(CurveInfoShift(QSize(400, 125), true, front, rest), QPoint());
}

namespace {

ToolStack Collapsed()
{
    ToolStack s;
    s.toolButton = QRect(531, 27, 40, 40);
    s.controlButton = QRect(531, 77, 40, 40);
    s.clippingButton = QRect(531, 127, 40, 40);
    return s;
}

} // namespace

// Every order of opening the three boxes, and closing them in reverse, ends
// where it started; the 3D Tools box pushes whatever hangs below it by 190.
TEST(PanoramaPanelLayout, BoxesStackAndUnstack)
{
    using Step = void (*)(ToolStack&);
    const Step open[3] = {OpenToolBox, OpenControlBox, OpenClippingBox};
    const Step close[3] = {CloseToolBox, CloseControlBox, CloseClippingBox};
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        ToolStack s = Collapsed();
        for (int i : order)
            open[i](s);
        EXPECT_TRUE(s.toolOpen && s.controlOpen && s.clippingOpen);
        // All open: the boxes hang one below the other, never overlapping.
        EXPECT_LE(s.toolBox.bottom(), s.controlBox.top()) << order[0] << order[1] << order[2];
        EXPECT_LE(s.controlBox.bottom(), s.clippingBox.top()) << order[0] << order[1] << order[2];
        for (int k = 2; k >= 0; --k)
            close[order[k]](s);
        EXPECT_EQ(s.controlButton, QRect(531, 77, 40, 40)) << order[0] << order[1] << order[2];
        EXPECT_EQ(s.clippingButton, QRect(531, 127, 40, 40)) << order[0] << order[1] << order[2];
    }

    ToolStack both = Collapsed();
    OpenControlBox(both);
    OpenClippingBox(both);
    const QRect control = both.controlBox, clipping = both.clippingBox;
    OpenToolBox(both);
    EXPECT_EQ(both.controlBox, control.translated(0, 190));
    EXPECT_EQ(both.clippingBox, clipping.translated(0, 190));
    CloseToolBox(both);
    EXPECT_EQ(both.controlBox, control);
    EXPECT_EQ(both.clippingBox, clipping);

    ToolStack onlyControl = Collapsed();
    OpenControlBox(onlyControl);
    const QRect clipButton = onlyControl.clippingButton;
    EXPECT_EQ(clipButton.y(), onlyControl.controlBox.y() + 130);
    OpenToolBox(onlyControl);
    EXPECT_EQ(onlyControl.clippingButton, clipButton.translated(0, 190));
    CloseToolBox(onlyControl);
    EXPECT_EQ(onlyControl.clippingButton, clipButton);

    // Opening twice is opening once.
    ToolStack twice = Collapsed();
    OpenToolBox(twice);
    const ToolStack once = twice;
    OpenToolBox(twice);
    EXPECT_EQ(twice.controlButton, once.controlButton);
    EXPECT_EQ(twice.clippingButton, once.clippingButton);

    EXPECT_EQ(ClippingButtonParked(QRect(531, 300, 40, 40)), QRect(531, 127, 40, 40));
}
