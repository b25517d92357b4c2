/*
 * Turns a view's measurement records into line strips and text for one frame. Draw first refreshes
 * the slice corners, axes, normal, label area and occupied boxes from the host, then passes the
 * records to the drawer for their kind; the shared steps rely on that state. A figure's drawer
 * sets the outline colour and the technique, draws its strips and handle rings, and then, where it
 * shows a value, the label and the leader that ties a moved label to its figure. Labels are placed
 * in record order, so earlier records get first choice of space.
 */
#include "Views/Measure/MeasureDrawer.h"

#include "Views/Measure/MeasureEngine.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/GfxTypes.h"
#include "solvaneApp.h"

#include <QRect>

#include <algorithm>
#include <cmath>

using gfx::Vec3;
using gfx::Vec4;

namespace {

const Vec4 kRed(1, 0, 0, 1);
const Vec4 kGreen(0, 1, 0, 1);
const Vec4 kWhite(1, 1, 1, 1);
const Vec4 kOrange(1, 0.5f, 0, 1);
const Vec4 kAngleRing(1, 1, 1, 0.3f);

// Text colours are packed as 0xAARRGGBB, unlike the component vectors above, which go to the
// effect.
constexpr unsigned kLabelGreen = 0xFF00FF00;
constexpr unsigned kLabelRed = 0xFFFF0000;
constexpr unsigned kTextIdle = 0xFFE10000;
// Text format flags: 4 centres vertically, and 5 adds 1 to centre horizontally as well.
constexpr unsigned kVCenter = 4;
constexpr unsigned kCenterVCenter = 5;

// Sizes in world units, where one unit is 10 mm as in the length labels: the outer handle ring has
// a radius of 1 mm.
constexpr float kHandleOuter = 0.1f;
constexpr float kHandleInner = 0.03f;
constexpr float kAngleRingRadius = 0.4f;
constexpr float kDistanceLift = 0.05f;
// The least step between label lines, for a host whose font is not there yet.
constexpr int kMinLineStep = 12;

QString number(float v, int decimals)
{
    return QString::number(double(v), 'f', decimals);
}

float distance(const Vec3& a, const Vec3& b)
{
    return gfx::Vec3Length(b - a);
}

} // namespace

// Tries the box's own place first, then every pairing of the x and y positions gathered from the
// taken boxes, and keeps the cheapest clear one. With n taken boxes that is up to (2n + 1) squared
// places.
QRect PlaceLabelBox(const QRect& box, const QRect& area, const std::vector<QRect>& taken)
{
    const auto inside = [&area](QRect r) {
        if (area.isEmpty())
            return r;
        // QRect's right() is the last pixel inside, hence the + 1: an area from 3 to 102 holds a
        // box 30 wide at 73 at most. The outer max wins for a box wider than the area, so its left
        // edge stays visible.
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
        r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
        return r;
    };
    const auto clear = [&taken](const QRect& r) {
        // The box is grown before the test, so labels keep 2 pixels apart sideways and 1 pixel
        // vertically.
        const QRect margin = r.adjusted(-2, -1, 2, 1);
        return std::none_of(taken.begin(), taken.end(), [&margin](const QRect& t) { return t.intersects(margin); });
    };
    const QRect start = inside(box);
    if (clear(start))
        return start;
    // Tried places: level with its own or just past an edge of a taken box.
    std::vector<int> xs{start.left()}, ys{start.top()};
    for (const QRect& t : taken) {
        // The offsets step just beyond the margin that clear asks for: at right() + 4 the grown
        // box starts at right() + 2 and no longer meets the taken one.
        xs.push_back(t.right() + 4);
        xs.push_back(t.left() - box.width() - 3);
        ys.push_back(t.bottom() + 3);
        ys.push_back(t.top() - box.height() - 2);
    }
    // How much of the taken boxes a place would cover.
    const auto covered = [&taken](const QRect& r) {
        // Taken boxes that overlap each other are counted once each, so this is a score rather
        // than an exact pixel count.
        long area = 0;
        for (const QRect& t : taken) {
            const QRect both = r & t;
            if (!both.isEmpty())
                area += long(both.width()) * both.height();
        }
        return area;
    };
    QRect best = start, fallback = start;
    // A least of -1 means that no clear place has been found yet.
    long least = -1, leastCovered = covered(start);
    for (const int x : xs)
        for (const int y : ys) {
            // Moving a place back inside the area can push it onto a taken box again, so it is
            // tested after this step.
            const QRect c = inside(QRect(QPoint(x, y), box.size()));
            // Further lines of a list read on downward: down costs least.
            const long dx = std::abs(c.left() - start.left()), dy = c.top() - start.top();
            // Ten pixels down cost 10, while ten pixels up or sideways cost 30.
            const long cost = 3 * dx + (dy >= 0 ? dy : -3 * dy);
            if (!clear(c)) {
                // With no place clear, the one that hides the least.
                const long hidden = covered(c);
                // Strictly less, so the box keeps its own place unless another really hides less.
                if (hidden < leastCovered) {
                    leastCovered = hidden;
                    fallback = c;
                }
                continue;
            }
            if (least < 0 || cost < least) {
                least = cost;
                best = c;
            }
        }
    return least < 0 ? fallback : best;
}

MeasureDrawer::MeasureDrawer(MeasureViewHost& host) : m_host(host)
{
    // Without an app both pointers stay null, and Draw then returns before using them.
    if (solvaneApp* app = GetApp()) {
        m_pDevice = app->m_pDevice.get();
        m_pEffect = app->m_pResources.effect(ResourceTable::GeneralEffect);
    }
}

void MeasureDrawer::SetSectionFilter(bool onlyCurrentSection, float tolerance)
{
    m_bSectionOnly = onlyCurrentSection;
    m_fTolerance = tolerance;
}

bool MeasureDrawer::AngleBetween(const Vec3& a, const Vec3& b, float* degrees)
{
    // An arm of exactly kMinAngleArm is refused too, and *degrees is left untouched on failure.
    if (gfx::Vec3Length(a) <= kMinAngleArm || gfx::Vec3Length(b) <= kMinAngleArm)
        return false;
    // Rounding can carry the dot product of two unit vectors slightly past 1, where acos would
    // give NaN.
    const float c = std::clamp(gfx::Vec3Dot(gfx::Vec3Normalize(a), gfx::Vec3Normalize(b)), -1.0f, 1.0f);
    *degrees = RadToDeg(std::acos(c));
    return true;
}

bool MeasureDrawer::OnSection(const MeasurementRecord& r, const Vec3 corners[4], float tolerance)
{
    const Vec3 n = gfx::Vec3Normalize(
        gfx::Vec3Cross(gfx::Vec3Normalize(corners[1] - corners[0]), gfx::Vec3Normalize(corners[3] - corners[0])));
    // Corners that span no plane give nothing to measure a distance from, so the record counts as
    // being on the section.
    if (gfx::Vec3Length(n) == 0.0f)
        return true;
    // The record belongs to the section its first point lies in: later
    // points carried off the plane (a section turned about that point) do
    // not hide it.
    auto near = [&](const Vec3& p) { return std::fabs(gfx::Vec3Dot(p - corners[0], n)) <= tolerance; };
    // Text has no point list, so MeasurePointsOf would return null for it; its anchor is tested
    // instead.
    if (r.m_nKind == kMeasureText)
        return near(r.m_text.m_anchor.m_vPos);
    const std::vector<MeasurePoint>* pts = MeasurePointsOf(r);
    // A record with an empty point list is on no section here; MeasureEngine::ShownHere handles
    // that case before it calls this.
    return pts && !pts->empty() && near(pts->front().m_vPos);
}

bool MeasureDrawer::OnCurrentSection(const MeasurementRecord& r) const
{
    return OnSection(r, m_corners, m_fTolerance);
}

void MeasureDrawer::Draw(const std::vector<MeasurementRecord>& records, std::vector<DrawnLabel>* drawn)
{
    // Done before the early return, so the list matches the records in size even when nothing is
    // drawn. MeasureEngine::DrawnLabelOf relies on equal sizes, and a skipped record keeps a null
    // box.
    if (drawn)
        drawn->assign(records.size(), DrawnLabel());
    if (!m_pDevice || !m_pEffect)
        return;
    // Must come before the loop: the section test uses m_corners, and the rings and arrowheads use
    // the axes and normal.
    m_host.GetSliceCorners(m_corners);
    m_u = gfx::Vec3Normalize(m_corners[1] - m_corners[0]);
    m_v = gfx::Vec3Normalize(m_corners[3] - m_corners[0]);
    m_n = gfx::Vec3Normalize(gfx::Vec3Cross(m_u, m_v));
    // Boxes of the last frame would otherwise push this frame's labels away from their own places.
    m_labelsDrawn.clear();
    m_area = m_host.LabelArea();
    m_covers = m_host.LabelCovers();
    const std::vector<QRect> fixed = m_host.FixedTextBoxes();
    // Fixed texts join the panels, so Place avoids both in the same way.
    m_covers.insert(m_covers.end(), fixed.begin(), fixed.end());

    for (size_t i = 0; i < records.size(); ++i) {
        const MeasurementRecord& r = records[i];
        if (m_bSectionOnly && !OnCurrentSection(r))
            continue;
        // Points into the caller's list, which keeps its size during the loop, so Place can fill
        // in the entry.
        m_pDrawn = drawn ? &(*drawn)[i] : nullptr;
        switch (r.m_nKind) {
        case kMeasureArrow: DrawArrow(r); break;
        case kMeasureRect: DrawRoiStatistics(r); break;
        case kMeasureCircle: DrawCircle(r); break;
        case kMeasurePolygon:
        case kMeasureLines: DrawChain(r); break;
        case kMeasureAngle3: DrawAngle3Point(r); break;
        case kMeasureAngle4: DrawAngle4Point(r); break;
        case kMeasureText: DrawTextAnnotation(r); break;
        case kMeasureDistance: DrawDistance(r); break;
        default: break;
        }
    }
    // The caller's list may change or go away after the frame, so no pointer into it is kept.
    m_pDrawn = nullptr;
}

// ---- shared steps ----

void MeasureDrawer::SetColor(const Vec4& c)
{
    m_pEffect->setVector("LineColor", c);
}

// Green as soon as the record is selected or one point is picked; red otherwise.
void MeasureDrawer::OutlineColor(const MeasurementRecord& r, const std::vector<MeasurePoint>& pts)
{
    // An empty list sets no colour and leaves the previous one in force.
    for (const MeasurePoint& p : pts) {
        if (r.m_bSelected || p.m_bActive) {
            SetColor(kGreen);
            return;
        }
        SetColor(kRed);
    }
}

void MeasureDrawer::BeginMesh()
{
    m_pEffect->setTechnique("Mesh");
    m_pDevice->setFVF(gfx::FVF_XYZ);
}

void MeasureDrawer::Strip(const Vec3* points, int count, int pass)
{
    // A strip of count vertices has count - 1 lines: the five vertices of a closed rectangle give
    // four.
    if (count < 2)
        return;
    m_pEffect->begin(nullptr, 0);
    m_pEffect->beginPass(pass);
    m_pDevice->drawPrimitiveUP(gfx::PT_LINESTRIP, count - 1, points, int(sizeof(Vec3)));
    m_pEffect->endPass();
    m_pEffect->end();
}

// One two-vertex strip from each point to the next, all in one pass.
void MeasureDrawer::Segments(const std::vector<MeasurePoint>& pts, int pass)
{
    if (pts.size() < 2)
        return;
    m_pEffect->begin(nullptr, 0);
    m_pEffect->beginPass(pass);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec3 seg[2] = {pts[i].m_vPos, pts[i + 1].m_vPos};
        m_pDevice->drawPrimitiveUP(gfx::PT_LINESTRIP, 1, seg, int(sizeof(Vec3)));
    }
    m_pEffect->endPass();
    m_pEffect->end();
}

// 361 vertices: the start point centre + w * radius turned about the slice normal degree by degree.
std::vector<Vec3> MeasureDrawer::Ring(const Vec3& centre, const Vec3& w, float radius) const
{
    const solvaneApp* app = GetApp();
    std::vector<Vec3> ring(361);
    const Vec3 start = centre + w * radius;
    // Step 360 comes back to the start, which closes the ring in a line strip. The ring keeps its
    // radius only when w is a unit vector in the slice plane.
    for (int k = 0; k <= 360; ++k)
        ring[size_t(k)] = app->RotatePointAroundAxis(m_n, centre, start, float(k));
    return ring;
}

void MeasureDrawer::HandleRings(const std::vector<MeasurePoint>& pts, const Vec3& w, int pass)
{
    for (const MeasurePoint& p : pts) {
        const std::vector<Vec3> outer = Ring(p.m_vPos, w, kHandleOuter);
        const std::vector<Vec3> inner = Ring(p.m_vPos, w, kHandleInner);
        // The colour changes from point to point and that of the last point stays set, so a leader
        // drawn right after the handles takes it.
        SetColor(p.m_bActive ? kOrange : kWhite);
        m_pEffect->begin(nullptr, 0);
        m_pEffect->beginPass(pass);
        // 360 lines for the 361 vertices that Ring returns.
        m_pDevice->drawPrimitiveUP(gfx::PT_LINESTRIP, 360, outer.data(), int(sizeof(Vec3)));
        m_pDevice->drawPrimitiveUP(gfx::PT_LINESTRIP, 360, inner.data(), int(sizeof(Vec3)));
        m_pEffect->endPass();
        m_pEffect->end();
    }
}

QRect MeasureDrawer::Place(const QRect& box)
{
    // A copy, because m_labelsDrawn must hold only the texts, while the panels and fixed texts are
    // kept apart in m_covers.
    std::vector<QRect> taken = m_labelsDrawn;
    taken.insert(taken.end(), m_covers.begin(), m_covers.end());
    const QRect placed = PlaceLabelBox(box, m_area, taken);
    m_labelsDrawn.push_back(placed);
    // The shift is stored along with the box so that MeasureEngine can pick a moved label where it
    // is seen.
    if (m_pDrawn)
        *m_pDrawn = {placed, placed.topLeft() - box.topLeft()};
    return placed;
}

// Lines of a value label right of the anchor, each one line of the label font
// below the one drawn before. The block stays whole inside the view, off the
// panels over it, and off the labels drawn before it, which two measurements
// close together would otherwise print over.
MeasureDrawer::Placed MeasureDrawer::Label(const Vec3& anchor, const QStringList& lines, bool picked, int gap,
                                           int firstRedLine)
{
    const QPointF s = m_host.WorldToScreen(anchor);
    // For an anchor at (100, 200) and a gap of 20, the first line's box starts at (120, 190) and
    // is 30 wide and 20 high.
    const int left = int(s.x() + gap), top = int(s.y() - 10), right = int(s.x() + 50), bottom = int(s.y() + 10);
    const QRect first(left, top, right - left, bottom - top);
    const int step = std::max(kMinLineStep, m_host.LabelLineHeight());
    QRect block;
    for (int i = 0; i < lines.size(); ++i) {
        // The lines are measured at their own places first, because the block can only be placed
        // once its full extent is known.
        QRect measured = first.translated(0, step * i);
        // With DT_CALCRECT the hosts only measure.
        m_host.DrawTextLabel(lines[i], measured, kVCenter | gfx::DT_CALCRECT, 0, false);
        block |= measured;
    }
    const QRect placed = Place(block);
    const QPoint shift = placed.topLeft() - block.topLeft();
    // One shift for the whole block keeps the lines together and in order.
    QRect rect = first.translated(shift);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            rect.translate(0, step);
        // The held colour starts at firstRedLine: with 3, only the fourth line of a picked label
        // turns red.
        m_host.DrawTextLabel(lines[i], rect, kVCenter, picked && i >= firstRedLine ? kLabelRed : kLabelGreen, false);
    }
    return {anchor, placed, shift};
}

// In the colour last set.
void MeasureDrawer::Leader(const Vec3& origin, const Vec3& reference, const Placed& label)
{
    Vec3 end = label.anchor;
    if (!label.shift.isNull()) {
        // To the box's nearest point: the label may now sit on any side.
        const QPointF o = m_host.WorldToScreen(origin);
        const QRect& b = label.box;
        // Clamping the origin into the box gives the nearest point: from (50, 80) to a box
        // spanning x 100 to 160 and y 60 to 100 it is (100, 80).
        const double x = std::clamp(o.x(), double(b.left()), double(b.right() + 1));
        const double y = std::clamp(o.y(), double(b.top()), double(b.bottom() + 1));
        // An origin inside the box or within 3 pixels of it needs no line, as the two are plainly
        // together.
        if (std::hypot(x - o.x(), y - o.y()) < 3.0)
            return;
        // An unmoved label that still stands on its reference point needs no leader either.
        end = m_host.ScreenToWorld(float(x), float(y));
    } else if (label.anchor == reference) {
        return;
    }
    const Vec3 seg[2] = {origin, end};
    Strip(seg, 2, 4);
}

// ---- drawers ----

void MeasureDrawer::DrawArrow(const MeasurementRecord& r)
{
    const std::vector<MeasurePoint>& pts = r.m_arrow.m_points;
    if (pts.size() < 2)
        return;
    OutlineColor(r, pts);
    BeginMesh();
    const Vec3 p0 = pts[0].m_vPos, p1 = pts[1].m_vPos;
    const Vec3 shaft[2] = {p0, p1};
    Strip(shaft, 2, 4);
    const Vec3 d = gfx::Vec3Normalize(p1 - p0);
    const Vec3 side = gfx::Vec3Normalize(gfx::Vec3Cross(d, m_n));
    // An open V with its tip at p1: both ends lie 0.6 back along the shaft and 0.4 to either side,
    // within the slice plane.
    const Vec3 head[3] = {p1 - d * 0.6f - side * 0.4f, p1, p1 - d * 0.6f + side * 0.4f};
    Strip(head, 3, 4);
    HandleRings(pts, d, 0);
}

void MeasureDrawer::DrawDistance(const MeasurementRecord& r)
{
    const std::vector<MeasurePoint>& pts = r.m_distance.m_points;
    if (pts.size() < 2)
        return;
    const Vec3 p0 = pts[0].m_vPos, p1 = pts[1].m_vPos;
    // Lifted 0.05 toward the view's viewer; never shifted within the slice plane.
    const Vec3 lift = m_n * (gfx::Vec3Dot(m_n, m_host.ViewerSide() * kDistanceLift));
    OutlineColor(r, pts);
    BeginMesh();
    // Only the line is lifted; the handles, the length and the label use the stored points.
    const Vec3 seg[2] = {p0 + lift, p1 + lift};
    Strip(seg, 2, 4);
    HandleRings(pts, gfx::Vec3Normalize(p1 - p0), 4);
    // World units times 10 give millimetres, so a length of 1.234 reads "12.34 mm".
    const float length = distance(p0, p1);
    const Placed label = Label(r.m_distance.m_vLabelPos, {tr("Dis : %1 mm").arg(number(length * 10, 2))},
                             r.m_distance.m_bLabelGrabbed != 0, m_host.DistanceLabelGap());
    // The label starts out at p1, so the leader from the middle of the line shows once the label
    // and p1 part or Place shifts the text.
    Leader((p0 + p1) * 0.5f, p1, label);
}

void MeasureDrawer::DrawRoiStatistics(const MeasurementRecord& r)
{
    const std::vector<MeasurePoint>& c = r.m_rect.m_points;
    if (c.size() < 4)
        return;
    BeginMesh();
    OutlineColor(r, c);
    // The first corner is repeated to close the outline.
    const Vec3 outline[5] = {c[0].m_vPos, c[1].m_vPos, c[2].m_vPos, c[3].m_vPos, c[0].m_vPos};
    Strip(outline, 5, 4);
    HandleRings(c, m_u, 4);
    const Vec3 corners[4] = {c[0].m_vPos, c[1].m_vPos, c[2].m_vPos, c[3].m_vPos};
    float stats[4] = {0, 0, 0, 0};
    // Stands in when no statistics come: its null shift makes Leader go by the anchor alone.
    Placed label{r.m_rect.m_vLabelPos, QRect(), QPoint()};
    if (m_host.ComputeRoiStatistics(corners, stats)) {
        // The statistics come on the texture's scale (HU + 1024); the label shows HU.
        constexpr float kShift = 1024.0f;
        // A mean of 1074 on the texture's scale reads "50.0". The deviation is not shifted, since
        // an offset common to all values leaves their spread unchanged.
        label = Label(r.m_rect.m_vLabelPos,
                      {tr("Average : %1").arg(number(stats[0] - kShift, 1)),
                       tr("Minimum : %1").arg(number(stats[1] - kShift, 1)),
                       tr("Maximum : %1").arg(number(stats[2] - kShift, 1)),
                       tr("Std : %1").arg(number(stats[3], 1))},
                      r.m_rect.m_bLabelGrabbed != 0, 20, m_bHeldRegionRedsStdOnly ? 3 : 0);
    }
    Leader(c[1].m_vPos, c[1].m_vPos, label);
}

void MeasureDrawer::DrawCircle(const MeasurementRecord& r)
{
    const std::vector<MeasurePoint>& pts = r.m_circle.m_points;
    if (pts.size() < 2)
        return;
    // The second point only sets the radius; the ring starts along m_u wherever that point lies.
    const std::vector<Vec3> ring = Ring(pts[0].m_vPos, m_u, distance(pts[0].m_vPos, pts[1].m_vPos));
    OutlineColor(r, pts);
    BeginMesh();
    Strip(ring.data(), int(ring.size()), 4);
    HandleRings(pts, m_u, 4);
}

void MeasureDrawer::DrawChain(const MeasurementRecord& r)
{
    const bool polyline = r.m_nKind == kMeasureLines;
    const std::vector<MeasurePoint>& pts = polyline ? r.m_lines.m_points : r.m_polygon.m_points;
    if (pts.empty())
        return;
    OutlineColor(r, pts);
    BeginMesh();
    // No closing line is added here: a polygon closes because FinishAnnotation puts its last point
    // on its first.
    Segments(pts, 4);
    HandleRings(pts, m_u, 4);
    if (!polyline)
        return;
    // Sums the segments rather than the straight way between the ends: 1.2 and 0.8 units read
    // "20.0 mm".
    float length = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        length += distance(pts[i].m_vPos, pts[i + 1].m_vPos);
    const Placed label = Label(r.m_lines.m_vLabelPos, {tr("Dis : %1 mm").arg(number(length * 10, 1))},
                             r.m_lines.m_bLabelGrabbed != 0);
    Leader(pts[0].m_vPos, pts[0].m_vPos, label);
}

void MeasureDrawer::DrawAngle3Point(const MeasurementRecord& r)
{
    const std::vector<MeasurePoint>& pts = r.m_angle.m_points;
    if (pts.empty())
        return;
    OutlineColor(r, pts);
    BeginMesh();
    Segments(pts, 4);
    HandleRings(pts, m_u, 4);
    // A new record has two points, so the value appears once the third is set.
    if (pts.size() != 3)
        return;
    const Vec3 p0 = pts[0].m_vPos, p1 = pts[1].m_vPos, p2 = pts[2].m_vPos;
    float a = 0;
    // The arms run outward from the middle point, which is the vertex; with an arm too short,
    // neither the ring nor the label is drawn.
    if (!AngleBetween(p0 - p1, p2 - p1, &a))
        return;
    const std::vector<Vec3> ring = Ring(p1, m_u, kAngleRingRadius);
    SetColor(kAngleRing);
    Strip(ring.data(), int(ring.size()), 4);
    // The two values add up to 360 before rounding: 90.0 inside goes with 270.0 outside.
    const Placed label = Label(r.m_angle.m_vLabelPos,
                             {tr("Internal : %1 deg").arg(number(a, 1)),
                              tr("External : %1 deg").arg(number(360.0f - a, 1))},
                             r.m_angle.m_bLabelGrabbed != 0);
    Leader(p2, p2, label);
}

void MeasureDrawer::DrawAngle4Point(const MeasurementRecord& r)
{
    const std::vector<MeasurePoint>& a = r.m_angle4.m_points;
    const std::vector<MeasurePoint>& b = r.m_angle4.m_points2;
    OutlineColor(r, a);
    // Once the second pair has points, its colour replaces the first pair's, and both lines are
    // drawn in it.
    OutlineColor(r, b);
    BeginMesh();
    Segments(a, 4);
    Segments(b, 4);
    HandleRings(a, m_u, 4);
    HandleRings(b, m_u, 0);
    // The second pair stays empty until its line is started, so no angle is shown before that.
    if (b.size() < 2 || a.size() < 2)
        return;
    float angle = 0;
    // Each direction runs from a pair's second point to its first, so drawing order matters:
    // parallel lines give 0 when drawn the same way and 180 when drawn opposite ways.
    if (!AngleBetween(a[0].m_vPos - a[1].m_vPos, b[0].m_vPos - b[1].m_vPos, &angle))
        return;
    // This label has no stored position or grab flag, so it follows a[1] and is never shown as
    // picked.
    const Placed label = Label(a[1].m_vPos, {tr("Angle : %1").arg(number(angle, 2))}, false, 10);
    Leader(a[1].m_vPos, a[1].m_vPos, label);
}

void MeasureDrawer::DrawTextAnnotation(const MeasurementRecord& r)
{
    const QPointF s = m_host.WorldToScreen(r.m_text.m_anchor.m_vPos);
    // A box 400 wide and 20 high centred on the anchor: for (300, 150) it starts at (100, 140).
    const int left = int(s.x() - 200), top = int(s.y() - 10), right = int(s.x() + 200), bottom = int(s.y() + 10);
    QRect rect(left, top, right - left, bottom - top);
    // A note is drawn whole where it can be read: inside the view, off the
    // panels over it and off the labels drawn before it.
    QRect measured = rect;
    // Measured first so that Place works with the text's own extent instead of the 400-pixel box.
    m_host.DrawTextLabel(r.m_text.m_strText, measured, kCenterVCenter | gfx::DT_CALCRECT, 0, true);
    const QRect placed = Place(measured);
    // The drawing box takes the same shift as the measured one, so the centred text lands in the
    // place found for it.
    rect.translate(placed.topLeft() - measured.topLeft());
    m_host.DrawTextLabel(r.m_text.m_strText, rect, kCenterVCenter,
                         r.m_text.m_anchor.m_bActive ? kLabelGreen : kTextIdle, true);
}
