#pragma once

#include <QPoint>
#include <QRect>

#include <vector>

#include "Views/Render/TransferFunctionsDialog.h"

// The editor's point edits on one preset, without a window. Rectangles are
// the editor's areas (inclusive edges); table is the preset's opacity table
// (one entry per column) for the curve's hit zone.
namespace tfedit {

bool ColorPointHit(const TfColorPoint& c, QPoint p, const QRect& colorBar);
bool OpacityPointHit(const TfOpacityPoint& q, QPoint p);
// Whether p lies on the drawn curve near some column.
bool CurveHit(const std::vector<float>& table, QPoint p, const QRect& opacity);

// Hover flags of every point; returns the curve's hover flag.
bool UpdateHover(TfPreset& preset, const std::vector<float>& table, QPoint p, const QRect& colorBar,
                 const QRect& opacity);
// Picks and selects the first point under p of each list; returns whether the curve is grabbed.
bool PickAtPress(TfPreset& preset, const std::vector<float>& table, QPoint p, const QRect& colorBar,
                 const QRect& opacity);
// Moves the first picked colour point and the first picked opacity point by p - last.
bool DragPickedPoints(TfPreset& preset, QPoint p, QPoint last, const QRect& colorBar, const QRect& opacity);
// Shifts the inner opacity points sideways while the curve is grabbed; none moves when one would leave 0..650.
bool DragOpacityLine(TfPreset& preset, QPoint p, QPoint last, bool grabbed);
void ClearPicked(TfPreset& preset);
// A colour point keeping the bar's colour at p (colorTable 0xAARRGGBB per column).
bool AddColorPoint(TfPreset& preset, const std::vector<quint32>& colorTable, QPoint p, const QRect& colorBar);
bool AddOpacityPoint(TfPreset& preset, QPoint p, const QRect& opacity);
// Removes the first selected point of each list, never the first or last
// point: tables, slider and threshold need both ends.
bool DeleteSelected(TfPreset& preset);

} // namespace tfedit
