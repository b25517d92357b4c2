#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QRect>

#include <vector>

// The panorama work-space panel's grid, maximise ids and the pixel rules of
// the boxes laid over its views, kept apart from the widgets so they can be
// checked without a window.
namespace PanoramaPanelLayout {

// The nine containers of the panel's grid.
enum class Cell { Volume, Axial, Tangent, CS2, CS0, CS1, Panorama, ImplantSagittal, FullScreen };

struct GridCell
{
    int row, column, rowSpan, columnSpan;
};

// Where a container lies in the 3 x 6 grid.
GridCell GridCellOf(Cell cell);

// Id written to the application's maximised-view code when the cell's view is
// maximised in the work space (1 Panorama, 2 Implant); 0 when that work space
// shows nothing there.
int MaximizedViewId(Cell cell, int workspace);

// The cell whose view a maximised-view id stands for.
bool CellOfMaximizedView(int id, Cell* cell);

// The collapsed tool strip and the three boxes hanging from it, for a
// volume container w pixels wide. The 3D Control and Clipping group buttons
// and boxes keep the y the open/close steps gave them.
struct ToolStrip
{
    QRect header, background, openButton;
    QRect toolButton, controlButton, clippingButton;
    QRect toolBox, controlBox, clippingBox;
};
ToolStrip PlaceToolStrip(int w, int controlButtonY, int clippingButtonY, int controlBoxY, int clippingBoxY);

// Curve Info panel over the axial view.
struct CurveInfo
{
    QRect panel, titleBar, titleButton, width, interval, thickness;
};
CurveInfo PlaceCurveInfo(QPoint shift = QPoint());
// How far from its own place, beside the curve buttons, the Curve Info box
// (open, or only its title) moves in a view of the given size to keep off
// the arch, whose points on the screen are given (the front, the middle
// third of the curve, apart): down the view's left side, or to its left edge
// below the buttons. It stays when its own place covers none of the arch;
// else it goes where it covers least of the front, then of the rest, the
// nearest place on a tie. It stays whole in the view.
QPoint CurveInfoShift(QSize view, bool open, const std::vector<QPointF>& front, const std::vector<QPointF>& rest);

// Nerve Info panel hanging from the bottom of a container h pixels high.
struct NerveInfo
{
    QRect panel, titleBar, titleButton, combo;
};
NerveInfo PlaceNerveInfoAtBottom(int h);

// The three boxes of the tool strip stack one below the other: opening or
// closing one moves what lies below it. The rectangles are the group buttons
// and boxes; the flags which box is open before the step.
struct ToolStack
{
    QRect toolButton, toolBox;
    QRect controlButton, controlBox;
    QRect clippingButton, clippingBox;
    bool toolOpen = false, controlOpen = false, clippingOpen = false;
};
void OpenToolBox(ToolStack& s);
void CloseToolBox(ToolStack& s);
void OpenControlBox(ToolStack& s);
void CloseControlBox(ToolStack& s);
void OpenClippingBox(ToolStack& s);
void CloseClippingBox(ToolStack& s);

// The clipping group button after a clipping re-sync that left clipping off.
QRect ClippingButtonParked(const QRect& button);

} // namespace PanoramaPanelLayout
