/*
 * Computes where the parts of the panorama panel go, as plain rectangles and numbers; no widget is
 * touched here. One group maps view cells to grid positions and to the ids of maximized views and
 * back. Another places the tool strip, the curve box and the nerve box from the view's size, and
 * searches for a curve box position that hides few curve points. The rest opens and closes three
 * stacked tool boxes by editing the caller's ToolStack, where each box or button below the changed
 * one has to move along.
 */
#include "Views/Panorama/PanoramaPanelLayout.h"

namespace PanoramaPanelLayout {

namespace {

QRect Moved(const QRect& r, int dy)
{
    return QRect(r.x(), r.y() + dy, r.width(), r.height());
}

constexpr int kStackShift = 190; // height of the open 3D Tools box less its button's pitch

} // namespace

// Values are row, column, row span and column span on a grid of 3 rows by 6 columns.
// ImplantSagittal covers the same two columns of the bottom row as CS0 and CS1, so it can't be
// shown together with them.
GridCell GridCellOf(Cell cell)
{
    switch (cell) {
    case Cell::FullScreen: return {0, 0, 3, 6};
    case Cell::Volume: return {0, 0, 2, 4};
    case Cell::Axial: return {0, 4, 1, 2};
    case Cell::Tangent: return {1, 4, 1, 2};
    case Cell::ImplantSagittal: return {2, 4, 1, 2};
    case Cell::CS2: return {2, 3, 1, 1};
    case Cell::CS0: return {2, 4, 1, 1};
    case Cell::CS1: return {2, 5, 1, 1};
    case Cell::Panorama: return {2, 0, 1, 3};
    }
    return {0, 0, 1, 1};
}

// Workspace 2 has its own ids for Axial, Tangent and CS2; the other cells have one id in every
// work space. FullScreen gives 0, which CellOfMaximizedView rejects.
int MaximizedViewId(Cell cell, int workspace)
{
    const bool implant = workspace == 2;
    switch (cell) {
    case Cell::Volume: return 1;
    case Cell::Axial: return implant ? 8 : 2;
    case Cell::Tangent: return implant ? 9 : 3;
    case Cell::Panorama: return 4;
    case Cell::CS0: return 5;
    case Cell::CS1: return 6;
    case Cell::CS2: return implant ? 10 : 7;
    case Cell::ImplantSagittal: return 12;
    case Cell::FullScreen: return 0;
    }
    return 0;
}

// Reverse of MaximizedViewId: 2 and 8 both give Axial, so the work space can't be told from the
// result. An unknown id, 0 and 11 included, returns false and leaves *cell untouched; a null cell
// just tests the id.
bool CellOfMaximizedView(int id, Cell* cell)
{
    Cell c;
    switch (id) {
    case 1: c = Cell::Volume; break;
    case 2:
    case 8: c = Cell::Axial; break;
    case 3:
    case 9: c = Cell::Tangent; break;
    case 4: c = Cell::Panorama; break;
    case 5: c = Cell::CS0; break;
    case 6: c = Cell::CS1; break;
    case 7:
    case 10: c = Cell::CS2; break;
    case 12: c = Cell::ImplantSagittal; break;
    default: return false;
    }
    if (cell)
        *cell = c;
    return true;
}

// Everything hangs from the right edge through w, so the strip must be placed again when the width
// changes. The boxes take their x from their buttons, but only the 3D tool box takes its y from
// there too.
ToolStrip PlaceToolStrip(int w, int controlButtonY, int clippingButtonY, int controlBoxY, int clippingBoxY)
{
    ToolStrip t;
    t.header = QRect(w - 78, 5, 58, 15);
    t.background = QRect(w - 78, 20, 58, 155);
    t.openButton = QRect(w - 40, 5, 15, 15);
    t.toolButton = QRect(w - 69, 27, 40, 40);
    t.controlButton = QRect(w - 69, controlButtonY, 40, 40);
    t.clippingButton = QRect(w - 69, clippingButtonY, 40, 40);
    t.toolBox = QRect(t.toolButton.x() - 130, t.toolButton.y(), 160, 230);
    t.controlBox = QRect(t.controlButton.x() - 130, controlBoxY, 160, 120);
    t.clippingBox = QRect(t.clippingButton.x() - 130, clippingBoxY, 160, 150);
    return t;
}

CurveInfo PlaceCurveInfo(QPoint shift)
{
    CurveInfo c;
    c.panel = QRect(55, 25, 104, 92).translated(shift);
    c.titleBar = QRect(55, 10, 104, 16).translated(shift);
    c.titleButton = QRect(55, 10, 104, 16).translated(shift);
    // The y comes from the panel, which is already shifted, so only x is translated here; adding
    // shift.y() again would count it twice. With a shift of (0, 40) the panel starts at 65 and the
    // three rows at 73, 101 and 129.
    c.width = QRect(80, c.panel.y() + 8, 70, 20).translated(shift.x(), 0);
    c.interval = QRect(80, c.width.y() + 28, 70, 20).translated(shift.x(), 0);
    c.thickness = QRect(80, c.interval.y() + 28, 70, 20).translated(shift.x(), 0);
    return c;
}

// Tries shifts in steps of 4 pixels downwards and keeps the one covering the fewest front points,
// with rest points only breaking ties. Home is the starting best, so it wins when nothing is
// covered or nothing fits.
QPoint CurveInfoShift(QSize view, bool open, const std::vector<QPointF>& front, const std::vector<QPointF>& rest)
{
    const CurveInfo home = PlaceCurveInfo();
    // A few pixels round the box: a line along its edge reads as under it.
    const QRect box = (open ? home.titleBar | home.panel : home.titleBar).adjusted(-3, -3, 3, 3);
    const auto covered = [&](QPoint shift, const std::vector<QPointF>& points) {
        const QRectF at = QRectF(box.translated(shift));
        int n = 0;
        for (const QPointF& p : points)
            n += at.contains(p);
        return n;
    };
    // Below the curve buttons (10..92 at the view's left) the box may take
    // the left edge.
    constexpr int kButtonsBottom = 92, kEdge = 5;
    // The 3 takes the margin off again: the open box ends at 116, so a view 500 high gives 379 and
    // the last step tried is 376.
    const int lowest = view.height() - kEdge - (box.bottom() - 3);
    std::vector<QPoint> places{QPoint()};
    for (int dy = 4; dy <= lowest; dy += 4) {
        places.push_back(QPoint(0, dy));
        // The title bar starts at 10, so the left edge is first offered at dy 88, with a shift of
        // -50 in x.
        if (box.top() + 3 + dy > kButtonsBottom + 4)
            places.push_back(QPoint(kEdge - (box.left() + 3), dy));
    }
    QPoint best;
    int bestFront = covered(best, front), bestRest = covered(best, rest);
    for (const QPoint& at : places) {
        if (bestFront == 0 && bestRest == 0)
            break;
        if (box.right() - 3 + at.x() > view.width() - kEdge)
            continue;
        const int f = covered(at, front), r = covered(at, rest);
        // Strictly better only, so among equal places the first tried, the highest one, stays.
        if (f < bestFront || (f == bestFront && r < bestRest)) {
            best = at;
            bestFront = f;
            bestRest = r;
        }
    }
    return best;
}

NerveInfo PlaceNerveInfoAtBottom(int h)
{
    NerveInfo n;
    n.panel = QRect(5, h - 35, 104, 32);
    n.titleBar = QRect(5, n.panel.y() - 16, 104, 16);
    n.titleButton = QRect(5, h - 21, 104, 16);
    n.combo = QRect(31, n.panel.y() + 8, 70, 20);
    return n;
}

// Pushes down whatever stands for the other two tools, the box if open and the button if closed. A
// hidden button's position may go stale, since closing its box sets it again from the box.
void OpenToolBox(ToolStack& s)
{
    if (s.toolOpen)
        return;
    s.toolOpen = true;
    const QRect g = s.toolButton;
    s.toolBox = QRect(g.x() - 120, g.y(), 160, 230);
    if (!s.controlOpen && !s.clippingOpen) {
        // The box is 230 high plus a gap of 10, against a pitch of 50 when closed: 240 - 50 is the
        // kStackShift of the other branches.
        s.controlButton = QRect(g.x(), g.y() + 240, g.width(), g.height());
        s.clippingButton = QRect(g.x(), g.y() + 290, g.width(), g.height());
    } else if (s.controlOpen && !s.clippingOpen) {
        s.controlBox = Moved(s.controlBox, kStackShift);
        s.clippingButton = QRect(s.clippingButton.x(), s.clippingButton.y() + kStackShift, 40, 40);
    } else if (!s.controlOpen) {
        s.controlButton = Moved(s.controlButton, kStackShift);
        s.clippingBox = Moved(s.clippingBox, kStackShift);
    } else {
        s.controlBox = Moved(s.controlBox, kStackShift);
        s.clippingBox = Moved(s.clippingBox, kStackShift);
    }
}

// Undoes OpenToolBox for the present state of the other boxes, which may have changed since. With
// the tool button at 27 and only the control box open at 267, that box returns to 77 and the
// clipping button from 397 to 207.
void CloseToolBox(ToolStack& s)
{
    if (!s.toolOpen)
        return;
    s.toolOpen = false;
    const QRect g = s.toolButton;
    if (!s.controlOpen && !s.clippingOpen) {
        s.controlButton = QRect(g.x(), g.y() + 50, g.width(), g.height());
        s.clippingButton = QRect(g.x(), g.y() + 100, g.width(), g.height());
    } else if (s.controlOpen && !s.clippingOpen) {
        s.controlBox = Moved(s.controlBox, -kStackShift);
        s.clippingButton = QRect(s.clippingButton.x(), s.clippingButton.y() - kStackShift, 40, 40);
    } else if (!s.controlOpen) {
        s.controlButton = QRect(g.x(), g.y() + 50, g.width(), g.height());
        s.clippingBox = Moved(s.clippingBox, -kStackShift);
    } else {
        s.controlBox = Moved(s.controlBox, -kStackShift);
        s.clippingBox = Moved(s.clippingBox, -kStackShift);
    }
}

void OpenControlBox(ToolStack& s)
{
    if (s.controlOpen)
        return;
    s.controlOpen = true;
    const QRect g = s.controlButton;
    s.controlBox = QRect(g.x() - 120, g.y(), 160, 120);
    // 130 is the control box's height of 120 plus a gap of 10.
    if (!s.clippingOpen)
        s.clippingButton = QRect(g.x(), g.y() + 130, 40, 40);
    else
        s.clippingBox = QRect(s.clippingBox.x(), g.y() + 130, s.clippingBox.width(), s.clippingBox.height());
}

void CloseControlBox(ToolStack& s)
{
    if (!s.controlOpen)
        return;
    s.controlOpen = false;
    // The box's y is used because opening or closing the 3D tool box moves the open box but not
    // its hidden button.
    s.controlButton = QRect(s.controlButton.x(), s.controlBox.y(), s.clippingButton.width(),
                            s.clippingButton.height());
    if (!s.clippingOpen)
        s.clippingButton = QRect(s.clippingButton.x(), s.controlBox.y() + 50, 40, 40);
    else
        s.clippingBox = QRect(s.clippingBox.x(), s.controlBox.y() + 50, s.clippingBox.width(),
                              s.clippingBox.height());
}

// Last in the stack, so nothing below has to move.
void OpenClippingBox(ToolStack& s)
{
    if (s.clippingOpen)
        return;
    s.clippingOpen = true;
    const QRect g = s.clippingButton;
    s.clippingBox = QRect(g.x() - 120, g.y(), 160, 120);
}

void CloseClippingBox(ToolStack& s)
{
    if (!s.clippingOpen)
        return;
    s.clippingOpen = false;
    s.clippingButton = QRect(s.clippingButton.x(), s.clippingBox.y(), s.clippingButton.width(),
                             s.clippingButton.height());
}

// 127 is where the closed stack puts this button when the tool button is at 27, as PlaceToolStrip
// sets it.
QRect ClippingButtonParked(const QRect& button)
{
    return QRect(button.x(), 127, button.width(), button.height());
}

} // namespace PanoramaPanelLayout
