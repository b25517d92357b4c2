/*
 * Holds the geometry and list edits behind the transfer-function editor: it tests which point or
 * stretch of curve lies under the pointer, and moves, adds or removes points of one preset. A
 * press sets the picked flags that the drag reads on later moves, and ClearPicked ends it; the
 * selected flags survive and tell DeleteSelected what to remove. Drag limits compare a point with
 * its list neighbours, so both lists must stay ordered by column. The lookup tables are read but
 * not rebuilt here, so the caller rebuilds them after a change.
 */
#include "Views/Render/TfPresetEdits.h"

#include <cmath>

namespace tfedit {

namespace {

int Trunc(float v)
{
    // The clamp comes before the conversion because a float outside int's range has no defined int
    // value; NaN and infinity read as 0.
    return std::isfinite(v) ? int(std::fmax(-1.0e8f, std::fmin(1.0e8f, v))) : 0;
}

template <typename Point>
void InsertByColumn(std::vector<Point>& list, const Point& point, int column)
{
    if (list.empty())
        return; // an empty list stays empty
    for (auto it = list.begin(); it != list.end(); ++it) {
        // The strict comparison puts the new point after those already in its column: with points
        // at 0, 100 and 650, column 100 goes in just before 650.
        if (column < Trunc(it->cx)) {
            list.insert(it, point);
            return;
        }
    }
    list.push_back(point);
}

} // namespace

bool ColorPointHit(const TfColorPoint& c, QPoint p, const QRect& colorBar)
{
    const int x = Trunc(c.cx);
    return p.x() >= x - 3 && p.x() <= x + 3 && p.y() >= colorBar.top() && p.y() <= colorBar.bottom();
}

bool OpacityPointHit(const TfOpacityPoint& q, QPoint p)
{
    const double dx = double(q.cx) - p.x(), dy = double(q.cy) - p.y();
    return std::sqrt(dx * dx + dy * dy) < 5.0;
}

bool CurveHit(const std::vector<float>& table, QPoint p, const QRect& opacity)
{
    const int n = int(table.size());
    // The columns are clipped to the table, so an empty table gives no hit. With the opacity area
    // on rows 27 to 161, its height is 135 and an opacity of 0.5 lies on row 161 - 67 = 94, hit
    // from 90 to 98.
    for (int k = std::max(0, p.x() - 2); k <= std::min(n - 1, p.x() + 2); ++k) {
        const int y = opacity.bottom() - Trunc(float(opacity.height()) * table[size_t(k)]);
        if (p.y() >= y - 4 && p.y() <= y + 4)
            return true;
    }
    return false;
}

bool UpdateHover(TfPreset& preset, const std::vector<float>& table, QPoint p, const QRect& colorBar,
                 const QRect& opacity)
{
    for (TfColorPoint& c : preset.colors)
        c.hovered = ColorPointHit(c, p, colorBar) ? 1 : 0;
    bool pointHovered = false;
    for (TfOpacityPoint& q : preset.opacities) {
        q.hovered = OpacityPointHit(q, p) ? 1 : 0;
        pointHovered = pointHovered || q.hovered;
    }
    // A hovered point suppresses the curve's hover, as the points lie on the curve.
    return !pointHovered && CurveHit(table, p, opacity);
}

bool PickAtPress(TfPreset& preset, const std::vector<float>& table, QPoint p, const QRect& colorBar,
                 const QRect& opacity)
{
    // One point per list can be picked; the loops go on after a hit to clear the flags of the
    // rest, so a press on empty ground deselects everything.
    bool found = false;
    for (TfColorPoint& c : preset.colors) {
        c.picked = c.selected = 0;
        if (!found && ColorPointHit(c, p, colorBar)) {
            c.picked = c.selected = 1;
            found = true;
        }
    }
    found = false;
    for (TfOpacityPoint& q : preset.opacities) {
        q.picked = q.selected = 0;
        if (!found && OpacityPointHit(q, p)) {
            q.picked = q.selected = 1;
            found = true;
        }
    }
    return CurveHit(table, p, opacity);
}

bool DragPickedPoints(TfPreset& preset, QPoint p, QPoint last, const QRect& colorBar, const QRect& opacity)
{
    const float dx = float(p.x() - last.x()), dy = float(p.y() - last.y());
    bool moved = false;
    std::vector<TfColorPoint>& cs = preset.colors;
    for (size_t i = 0; i < cs.size(); ++i) {
        if (!cs[i].picked)
            continue;
        TfColorPoint& c = cs[i];
        const size_t n = cs.size();
        if (i == 0) {
            c.cx += dx;
            const int C = Trunc(c.cx);
            // Keeps the first point one column left of its neighbour: with the neighbour in column
            // 10, a drag to 12 ends on 9.
            if (n > 1 && C >= Trunc(cs[1].cx))
                c.cx = float(Trunc(cs[1].cx) - 1);
            if (C <= 0)
                c.cx = 0;
        } else if (i == n - 1) {
            c.cx += dx;
            const int L = Trunc(cs[i - 1].cx), C = Trunc(c.cx);
            if (L >= C)
                c.cx = float(L + 1);
            if (C >= colorBar.width())
                c.cx = float(colorBar.width());
        } else {
            const int L = Trunc(cs[i - 1].cx), R = Trunc(cs[i + 1].cx), C = Trunc(c.cx);
            // An inner point follows the pointer only while the pointer is between its neighbours.
            if (L < p.x() && p.x() < R)
                c.cx += dx;
            if (L >= C)
                c.cx = float(L + 1);
            if (C >= R)
                c.cx = float(R - 1);
        }
        moved = true;
        break;
    }
    std::vector<TfOpacityPoint>& qs = preset.opacities;
    for (size_t i = 0; i < qs.size(); ++i) {
        if (!qs[i].picked)
            continue;
        TfOpacityPoint& q = qs[i];
        const size_t n = qs.size();
        const int T = opacity.top(), B = opacity.bottom();
        q.cy += dy;
        const int Y = Trunc(q.cy);
        if (Y <= T || p.y() <= T)
            q.cy = q.oy = float(T);
        if (Y >= B || p.y() >= B)
            q.cy = q.oy = float(B);
        // The end points keep to the area's sides and move just up and down; a lone point keeps
        // its column.
        if (n >= 2 && i == 0) {
            q.cx = q.ox = 0;
        } else if (n >= 2 && i == n - 1) {
            q.cx = q.ox = float(opacity.width());
        } else if (n >= 2) {
            q.cx += dx;
            const int L = Trunc(qs[i - 1].cx), R = Trunc(qs[i + 1].cx), C = Trunc(q.cx);
            if (L >= C)
                q.cx = q.ox = float(L + 1);
            if (C >= R)
                q.cx = q.ox = float(R - 1);
        }
        moved = true;
        break;
    }
    return moved;
}

bool DragOpacityLine(TfPreset& preset, QPoint p, QPoint last, bool grabbed)
{
    std::vector<TfOpacityPoint>& qs = preset.opacities;
    if (!grabbed || qs.size() < 3 || p.x() < 0 || p.x() > 650 || p.y() < 30 || p.y() > 160)
        return false;
    const float dx = float(p.x() - last.x());
    for (size_t k = 1; k + 1 < qs.size(); ++k) {
        qs[k].cx += dx;
        if (qs[k].cx < 0 || qs[k].cx > 650) {
            // Takes back the shift of points 1 to k, this one included: with inner points at 100
            // and 640, a step of 20 reaches 660, and both return to where they were.
            for (size_t j = 1; j <= k; ++j)
                qs[j].cx -= dx;
            return false;
        }
    }
    return true;
}

void ClearPicked(TfPreset& preset)
{
    for (TfColorPoint& c : preset.colors)
        c.picked = 0;
    for (TfOpacityPoint& q : preset.opacities)
        q.picked = 0;
}

bool AddColorPoint(TfPreset& preset, const std::vector<quint32>& colorTable, QPoint p, const QRect& colorBar)
{
    if (!colorBar.contains(p) || preset.colors.empty() || p.x() < 0 || size_t(p.x()) >= colorTable.size())
        return false;
    TfColorPoint c;
    c.cx = float(p.x());
    const quint32 e = colorTable[size_t(p.x())];
    c.r = int((e >> 16) & 0xFF);
    c.g = int((e >> 8) & 0xFF);
    c.b = int(e & 0xFF);
    InsertByColumn(preset.colors, c, p.x());
    return true;
}

bool AddOpacityPoint(TfPreset& preset, QPoint p, const QRect& opacity)
{
    if (!opacity.contains(p) || preset.opacities.empty())
        return false;
    TfOpacityPoint q;
    q.cx = q.ox = float(p.x());
    q.cy = q.oy = float(p.y());
    InsertByColumn(preset.opacities, q, p.x());
    return true;
}

bool DeleteSelected(TfPreset& preset)
{
    bool removed = false;
    // Starting at 1 and testing i + 1 spares both ends and cannot underflow on an empty list.
    for (size_t i = 1; i + 1 < preset.colors.size(); ++i) {
        if (preset.colors[i].selected) {
            preset.colors.erase(preset.colors.begin() + long(i));
            removed = true;
            break;
        }
    }
    for (size_t i = 1; i + 1 < preset.opacities.size(); ++i) {
        if (preset.opacities[i].selected) {
            preset.opacities.erase(preset.opacities.begin() + long(i));
            removed = true;
            break;
        }
    }
    return removed;
}

} // namespace tfedit
