#pragma once
// Pictograms of the tool-panel and tool-box buttons and the tile behind them,
// shared by the image tools. Each pictogram is drawn on a 24-unit grid that
// Draw scales into the button, with one stroke width in pixels for all.
#include <QColor>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cmath>
#include <functional>

namespace pictogram {

enum class Look { Normal, Hover, Pressed, PressedHover, Disabled, PressedDisabled };

struct Ink
{
    QColor line;   // outlines
    QColor accent; // the part that tells the tool apart
    qreal stroke;  // in grid units
};

inline bool IsPressed(Look l)
{
    return l == Look::Pressed || l == Look::PressedHover || l == Look::PressedDisabled;
}

inline bool IsDisabled(Look l)
{
    return l == Look::Disabled || l == Look::PressedDisabled;
}

// The rounded tile of a button: a soft vertical gradient with a light rim.
inline void Tile(QPainter& p, const QRectF& r, Look look)
{
    QColor top, bottom, rim;
    switch (look) {
    case Look::Normal: top = QColor(0x4a, 0x56, 0x61); bottom = QColor(0x36, 0x41, 0x4a); rim = QColor(0x5c, 0x6a, 0x76); break;
    case Look::Hover: top = QColor(0x5f, 0x70, 0x7d); bottom = QColor(0x47, 0x55, 0x60); rim = QColor(0x8a, 0x9b, 0xa8); break;
    case Look::Pressed: top = QColor(0x2f, 0x7f, 0xb8); bottom = QColor(0x22, 0x5c, 0x87); rim = QColor(0x5a, 0xa6, 0xdb); break;
    case Look::PressedHover: top = QColor(0x3f, 0x97, 0xd4); bottom = QColor(0x2b, 0x72, 0xa6); rim = QColor(0x8c, 0xc6, 0xee); break;
    case Look::Disabled: top = QColor(0x35, 0x3b, 0x41); bottom = QColor(0x2e, 0x33, 0x38); rim = QColor(0x42, 0x49, 0x50); break;
    case Look::PressedDisabled: top = QColor(0x2a, 0x44, 0x5c); bottom = QColor(0x23, 0x38, 0x4b); rim = QColor(0x35, 0x52, 0x6c); break;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(rim, 1));
    const qreal radius = qMin(r.width(), r.height()) > 24 ? 5 : 3;
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

inline Ink InkOf(Look look)
{
    if (IsDisabled(look))
        return {QColor(0x6c, 0x74, 0x7c), QColor(0x7c, 0x84, 0x8c), 1.6};
    if (IsPressed(look))
        return {QColor(0xf4, 0xf8, 0xfb), QColor(0xff, 0xd4, 0x5e), 1.6};
    if (look == Look::Hover)
        return {Qt::white, QColor(0x7f, 0xc8, 0xf5), 1.6};
    return {QColor(0xdb, 0xe3, 0xe9), QColor(0x5a, 0xb4, 0xea), 1.6};
}

namespace detail {

constexpr qreal kPi = 3.14159265358979323846;

inline QPen Line(const Ink& ink, const QColor& c)
{
    return QPen(c, ink.stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

inline void Stroke(QPainter& p, const Ink& ink, const QColor& c)
{
    p.setPen(Line(ink, c));
    p.setBrush(Qt::NoBrush);
}

inline QColor Faint(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// A filled arrowhead at tip pointing along the direction from -> tip.
inline void Head(QPainter& p, QPointF from, QPointF tip, qreal length, const QColor& c)
{
    const QPointF d = tip - from;
    const qreal n = std::hypot(d.x(), d.y());
    if (n <= 0)
        return;
    const QPointF u = d / n, v(-u.y(), u.x());
    const QPointF base = tip - u * length;
    p.save();
    p.setPen(QPen(c, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({tip, base + v * length * 0.55, base - v * length * 0.55}));
    p.restore();
}

inline void Dot(QPainter& p, QPointF at, qreal r, const QColor& c)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(at, r, r);
    p.restore();
}

// Handles of a drawn measurement: small rings at the points.
inline void Handles(QPainter& p, const Ink& ink, std::initializer_list<QPointF> points)
{
    for (const QPointF& pt : points)
        Dot(p, pt, 1.7, ink.accent);
}

inline void TurningArrow(QPainter& p, const Ink& ink, QPointF c, qreal r, qreal startDeg, qreal spanDeg)
{
    Stroke(p, ink, ink.line);
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.drawArc(box, int(startDeg * 16), int(spanDeg * 16));
    const qreal end = (startDeg + spanDeg) * kPi / 180;
    const QPointF tip = c + QPointF(std::cos(end) * r, -std::sin(end) * r);
    // Tangent along the sweep (counter-clockwise in screen terms for a positive span).
    const qreal s = spanDeg > 0 ? 1 : -1;
    const QPointF tangent(-std::sin(end) * s, -std::cos(end) * s);
    Head(p, tip - tangent * 3, tip + tangent * 1.5, 4.2, ink.line);
}

// An isometric cube outline, front face lower left.
inline void Cube(QPainter& p, const Ink& ink)
{
    Stroke(p, ink, ink.line);
    const QPolygonF outline({{4, 8}, {9, 4}, {20, 4}, {20, 15}, {15, 20}, {4, 20}});
    p.drawPolygon(outline);
    p.drawLine(QPointF(4, 8), QPointF(15, 8));
    p.drawLine(QPointF(15, 8), QPointF(20, 4));
    p.drawLine(QPointF(15, 8), QPointF(15, 20));
}

inline void Plane(QPainter& p, const Ink& ink, const QPolygonF& quad)
{
    p.save();
    p.setPen(QPen(ink.accent, ink.stroke * 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Faint(ink.accent, 110));
    p.drawPolygon(quad);
    p.restore();
}

inline void Camera(QPainter& p, const Ink& ink)
{
    Stroke(p, ink, ink.line);
    QPainterPath body;
    body.moveTo(3.5, 8.5);
    body.lineTo(7.5, 8.5);
    body.lineTo(9.5, 5.5);
    body.lineTo(14.5, 5.5);
    body.lineTo(16.5, 8.5);
    body.lineTo(20.5, 8.5);
    body.lineTo(20.5, 19);
    body.lineTo(3.5, 19);
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(Line(ink, ink.accent));
    p.drawEllipse(QPointF(12, 13.5), 3.6, 3.6);
    Dot(p, QPointF(17.8, 11), 0.9, ink.line);
}

inline void Ruler(QPainter& p, const Ink& ink, QPointF c, qreal angle, qreal length)
{
    p.save();
    p.translate(c);
    p.rotate(angle);
    Stroke(p, ink, ink.line);
    p.drawRoundedRect(QRectF(-length / 2, -3.2, length, 6.4), 1, 1);
    p.setPen(QPen(ink.accent, ink.stroke * 0.75, Qt::SolidLine, Qt::RoundCap));
    int i = 0;
    for (qreal x = -length / 2 + 2.6; x < length / 2 - 1.5; x += 2.6, ++i)
        p.drawLine(QPointF(x, -3.2), QPointF(x, i % 2 ? -1.4 : 0.2));
    p.restore();
}

inline void Corners(QPainter& p, const Ink& ink, const QRectF& r, qreal arm, const QColor& c)
{
    Stroke(p, ink, c);
    const QPointF pts[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const qreal sx[4] = {1, -1, -1, 1}, sy[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i)
        p.drawPolyline(QPolygonF({pts[i] + QPointF(0, sy[i] * arm), pts[i], pts[i] + QPointF(sx[i] * arm, 0)}));
}

// An eye: the show/hide mark of a visibility switch, centred at c.
inline void Eye(QPainter& p, const Ink& ink, QPointF c, qreal w)
{
    Stroke(p, ink, ink.line);
    QPainterPath lid;
    lid.moveTo(c + QPointF(-w / 2, 0));
    lid.quadTo(c + QPointF(0, -w * 0.55), c + QPointF(w / 2, 0));
    lid.quadTo(c + QPointF(0, w * 0.55), c + QPointF(-w / 2, 0));
    p.drawPath(lid);
    Dot(p, c, w * 0.16, ink.accent);
}

// The dental arch as seen on the axial slice: an upturned U from l to r.
inline QPainterPath Arch(QPointF l, QPointF r, qreal height)
{
    QPainterPath a;
    a.moveTo(l);
    a.cubicTo(l + QPointF(0, -height), r + QPointF(0, -height), r);
    return a;
}

// A molar, crown up, two roots down, scaled s about the grid origin o.
inline QPainterPath Tooth(QPointF o, qreal s)
{
    const auto P = [&](qreal x, qreal y) { return o + QPointF(x * s, y * s); };
    QPainterPath t;
    t.moveTo(P(0, 3));
    t.cubicTo(P(0, 0), P(3, -0.5), P(4.5, 1));
    t.cubicTo(P(6, -0.5), P(9, 0), P(9, 3));
    t.cubicTo(P(9, 6), P(8.3, 7.5), P(8, 11));
    t.cubicTo(P(7.8, 12.6), P(6.8, 12.6), P(6.6, 11));
    t.lineTo(P(5.6, 7.2));
    t.cubicTo(P(5.2, 6.5), P(3.8, 6.5), P(3.4, 7.2));
    t.lineTo(P(2.4, 11));
    t.cubicTo(P(2.2, 12.6), P(1.2, 12.6), P(1, 11));
    t.cubicTo(P(0.7, 7.5), P(0, 6), P(0, 3));
    t.closeSubpath();
    return t;
}

// A threaded fixture standing at top centre x, head at y, length len.
inline void Fixture(QPainter& p, const Ink& ink, qreal x, qreal y, qreal len, const QColor& c)
{
    Stroke(p, ink, c);
    const qreal half = len * 0.2;
    QPainterPath body;
    body.moveTo(x - half, y);
    body.lineTo(x + half, y);
    body.lineTo(x + half * 0.8, y + len * 0.85);
    body.quadTo(x, y + len * 1.05, x - half * 0.8, y + len * 0.85);
    body.closeSubpath();
    p.drawPath(body);
    for (qreal t = 0.2; t < 0.8; t += 0.2)
        p.drawLine(QPointF(x - half * 0.95, y + len * t), QPointF(x + half * 0.95, y + len * (t + 0.08)));
}

// A small "+" telling that the button starts something new.
inline void Plus(QPainter& p, const Ink& ink, QPointF c, qreal r)
{
    Stroke(p, ink, ink.accent);
    p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
    p.drawLine(c - QPointF(0, r), c + QPointF(0, r));
}

// The mandible as on the panorama: a wide U with the nerve canal inside.
inline void Jaw(QPainter& p, const Ink& ink)
{
    Stroke(p, ink, ink.line);
    QPainterPath jaw;
    jaw.moveTo(2.5, 5);
    jaw.lineTo(4, 15);
    jaw.quadTo(12, 23, 20, 15);
    jaw.lineTo(21.5, 5);
    p.drawPath(jaw);
}

} // namespace detail

using Painter = std::function<void(QPainter&, const Ink&)>;

// The pictograms by image base name (the file name without its state suffix).
inline const QHash<QString, Painter>& All()
{
    using namespace detail;
    static const QHash<QString, Painter> table = [] {
        QHash<QString, Painter> t;

        // ---- tool panel ----
        // Viewport reset: a turning arrow around the view.
        t["Reset"] = [](QPainter& p, const Ink& ink) {
            TurningArrow(p, ink, QPointF(12, 12), 9, 110, 290);
            p.setPen(Line(ink, ink.accent));
            p.drawRoundedRect(QRectF(8, 8.5, 8, 7), 1, 1);
        };
        // Annotation reset: an eraser over a stroke.
        t["ResetAdjstment"] = [](QPainter& p, const Ink& ink) {
            p.save();
            p.translate(12, 11);
            p.rotate(-40);
            Stroke(p, ink, ink.line);
            p.drawRoundedRect(QRectF(-8, -4, 16, 8), 1.5, 1.5);
            p.setBrush(Faint(ink.accent, 200));
            p.setPen(Line(ink, ink.accent));
            p.drawRoundedRect(QRectF(-8, -4, 6.5, 8), 1.5, 1.5);
            p.restore();
            Stroke(p, ink, ink.line);
            p.drawLine(QPointF(8, 20.5), QPointF(20, 20.5));
        };
        // MPR axis on/off: the plane lines crossing.
        t["3Dshaft2"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(3, 12), QPointF(9, 12));
            p.drawLine(QPointF(15, 12), QPointF(21, 12));
            Stroke(p, ink, ink.line);
            p.drawLine(QPointF(12, 3), QPointF(12, 9));
            p.drawLine(QPointF(12, 15), QPointF(12, 21));
            p.drawEllipse(QPointF(12, 12), 3, 3);
            Dot(p, QPointF(12, 12), 1.1, ink.accent);
        };
        // Annotation group: a pencil drawing a line.
        const Painter pencil = [](QPainter& p, const Ink& ink) {
            p.save();
            p.translate(12.5, 10.5);
            p.rotate(-45);
            Stroke(p, ink, ink.line);
            QPainterPath body;
            body.moveTo(-8, -2.6);
            body.lineTo(5, -2.6);
            body.lineTo(9, 0);
            body.lineTo(5, 2.6);
            body.lineTo(-8, 2.6);
            body.closeSubpath();
            p.drawPath(body);
            p.drawLine(QPointF(5, -2.6), QPointF(5, 2.6));
            p.setBrush(ink.accent);
            p.setPen(Line(ink, ink.accent));
            p.drawRect(QRectF(-8, -2.6, 2.5, 5.2));
            p.restore();
            Stroke(p, ink, ink.accent);
            QPainterPath wave;
            wave.moveTo(4, 20);
            wave.cubicTo(7, 17, 9, 23, 12, 20);
            p.drawPath(wave);
        };
        t["Adjustment Group"] = pencil;
        t["1"] = pencil;
        t["2"] = pencil;
        // Measurement group: a set square with its scale.
        t["2DMeasure Group"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawPolygon(QPolygonF({{4, 3.5}, {20.5, 20}, {4, 20}}));
            p.drawPolygon(QPolygonF({{8, 12}, {12.5, 16.5}, {8, 16.5}}));
            p.setPen(QPen(ink.accent, ink.stroke * 0.8, Qt::SolidLine, Qt::RoundCap));
            int i = 0;
            for (qreal y = 6.5; y < 19; y += 2.4, ++i)
                p.drawLine(QPointF(4, y), QPointF(i % 2 ? 5.6 : 6.6, y));
        };
        const Painter camera = [](QPainter& p, const Ink& ink) { Camera(p, ink); };
        t["Capture Group"] = camera;
        t["CaptureGroup"] = camera;

        // Report page layouts: a page split into image slots.
        const Painter layouts = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawRect(QRectF(4.5, 3, 15, 18));
            p.drawLine(QPointF(12, 3), QPointF(12, 21));
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(12, 12), QPointF(19.5, 12));
        };
        t["LayoutGroup"] = layouts;
        t["Layout3ABtn"] = layouts;

        // ---- annotation tools ----
        t["Arrow"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawLine(QPointF(5, 19), QPointF(16.5, 7.5));
            Head(p, QPointF(5, 19), QPointF(19.5, 4.5), 7, ink.accent);
        };
        t["Circle"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawEllipse(QPointF(12, 12), 8, 8);
            Handles(p, ink, {QPointF(12, 12), QPointF(20, 12)});
        };
        t["Text"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawLine(QPointF(4.5, 5), QPointF(15.5, 5));
            p.drawLine(QPointF(10, 5), QPointF(10, 19));
            p.drawLine(QPointF(7.5, 19), QPointF(12.5, 19));
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(18.5, 8), QPointF(18.5, 20));
            p.drawLine(QPointF(16.8, 8), QPointF(20.2, 8));
            p.drawLine(QPointF(16.8, 20), QPointF(20.2, 20));
        };
        // Area: a closed outline with its inside shaded.
        t["Polygon"] = [](QPainter& p, const Ink& ink) {
            const QPolygonF poly({{4.5, 9}, {13, 4}, {20, 10}, {17, 20}, {6, 18}});
            p.setPen(Line(ink, ink.line));
            p.setBrush(Faint(ink.accent, 90));
            p.drawPolygon(poly);
            Handles(p, ink, {poly[0], poly[1], poly[2], poly[3], poly[4]});
        };
        // Path: an open line through several points.
        t["Distance"] = [](QPainter& p, const Ink& ink) {
            const QPolygonF path({{4, 19}, {8.5, 9}, {15, 15}, {20, 5}});
            Stroke(p, ink, ink.line);
            p.drawPolyline(path);
            Handles(p, ink, {path[0], path[1], path[2], path[3]});
        };

        // ---- measurement tools ----
        t["2DMeasure"] = [](QPainter& p, const Ink& ink) {
            Ruler(p, ink, QPointF(12, 15.5), -30, 20);
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(5.5, 8.5), QPointF(16.5, 2.5));
            Handles(p, ink, {QPointF(5.5, 8.5), QPointF(16.5, 2.5)});
        };
        t["2DAngle"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawPolyline(QPolygonF({{20.5, 19}, {4, 19}, {15, 4.5}}));
            Stroke(p, ink, ink.accent);
            p.drawArc(QRectF(-4, 11, 16, 16), 0, 53 * 16);
            Handles(p, ink, {QPointF(4, 19), QPointF(20.5, 19), QPointF(15, 4.5)});
        };
        // Hounsfield unit: a probe held into a region of the slice.
        t["2DHU"] = [](QPainter& p, const Ink& ink) {
            p.save();
            p.setPen(QPen(ink.accent, ink.stroke * 0.8, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(Faint(ink.accent, 60));
            p.drawRect(QRectF(3.5, 3.5, 12, 12));
            p.restore();
            Stroke(p, ink, ink.line);
            p.drawLine(QPointF(9.5, 9.5), QPointF(16, 16));
            p.drawRoundedRect(QRectF(15.5, 15.5, 5.5, 5.5), 1.5, 1.5);
            Dot(p, QPointF(9.5, 9.5), 1.4, ink.line);
        };
        t["LineProfile"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawPolyline(QPolygonF({{4, 3.5}, {4, 20}, {21, 20}}));
            Stroke(p, ink, ink.accent);
            QPainterPath curve;
            curve.moveTo(5, 16);
            curve.cubicTo(8, 16, 8.5, 6, 11.5, 6);
            curve.cubicTo(14.5, 6, 14, 14, 16.5, 14);
            curve.cubicTo(18.5, 14, 19, 10, 21, 10);
            p.drawPath(curve);
        };

        // ---- capture tools ----
        // The whole view: corner marks around a filled screen.
        t["AllCapture"] = [](QPainter& p, const Ink& ink) {
            p.setPen(Qt::NoPen);
            p.setBrush(Faint(ink.accent, 150));
            p.drawRoundedRect(QRectF(6.5, 7.5, 11, 9), 1, 1);
            Corners(p, ink, QRectF(3.5, 4.5, 17, 15), 4.5, ink.line);
        };
        // One view frame: a window with its title bar.
        t["WindowCapture"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawRoundedRect(QRectF(3.5, 5, 17, 14), 1.5, 1.5);
            p.setPen(Qt::NoPen);
            p.setBrush(ink.accent);
            p.drawRect(QRectF(4.3, 5.8, 15.4, 3.2));
            Corners(p, ink, QRectF(1.2, 2.5, 21.6, 19), 3, ink.accent);
        };
        // A free area: a dashed selection with the cross cursor at its corner.
        t["AreaCapture"] = [](QPainter& p, const Ink& ink) {
            p.save();
            p.setPen(QPen(ink.line, ink.stroke * 0.8, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(3.5, 4, 13, 11));
            p.restore();
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(16.5, 11), QPointF(16.5, 21));
            p.drawLine(QPointF(11.5, 15.5), QPointF(21.5, 15.5));
        };
        t["sumnail"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            for (const QPointF& o : {QPointF(4, 4), QPointF(13, 4), QPointF(4, 13)})
                p.drawRoundedRect(QRectF(o, QSizeF(7, 7)), 1, 1);
            p.setPen(Line(ink, ink.accent));
            p.setBrush(Faint(ink.accent, 140));
            p.drawRoundedRect(QRectF(13, 13, 7, 7), 1, 1);
        };

        // ---- MPR 3D tool box ----
        // The 2D planes cutting the 3D view.
        t["3dshow2d"] = [](QPainter& p, const Ink& ink) {
            Cube(p, ink);
            Plane(p, ink, QPolygonF({{2, 15}, {7.5, 10}, {22, 10}, {16.5, 15}}));
        };
        // All slice planes at once: a stack of planes.
        t["3dAll"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawPolygon(QPolygonF({{2.5, 18}, {8.5, 13}, {21.5, 13}, {15.5, 18}}));
            p.drawPolygon(QPolygonF({{2.5, 13}, {8.5, 8}, {21.5, 8}, {15.5, 13}}));
            Plane(p, ink, QPolygonF({{2.5, 8}, {8.5, 3}, {21.5, 3}, {15.5, 8}}));
        };
        t["Horizontal"] = [](QPainter& p, const Ink& ink) {
            Cube(p, ink);
            Plane(p, ink, QPolygonF({{4, 15}, {9, 11}, {20, 11}, {15, 15}}));
        };
        t["Vertical"] = [](QPainter& p, const Ink& ink) {
            Cube(p, ink);
            Plane(p, ink, QPolygonF({{9.5, 8}, {14.5, 4}, {14.5, 16}, {9.5, 20}}));
        };
        t["Side"] = [](QPainter& p, const Ink& ink) {
            Cube(p, ink);
            Plane(p, ink, QPolygonF({{6.5, 6}, {17.5, 6}, {17.5, 17.5}, {6.5, 17.5}}));
        };
        // Add a fixture: a threaded implant and a plus.
        t["ImplantDialog"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawRoundedRect(QRectF(5.5, 3.5, 9, 3.5), 1, 1);
            QPainterPath body;
            body.moveTo(6.5, 7);
            body.lineTo(13.5, 7);
            body.lineTo(12.5, 18);
            body.quadTo(10, 21.5, 7.5, 18);
            body.closeSubpath();
            p.drawPath(body);
            for (qreal y = 9.5; y < 18; y += 2.6)
                p.drawLine(QPointF(6.6 + (y - 7) / 11, y), QPointF(13.4 - (y - 7) / 11, y + 1.3));
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(18.5, 11), QPointF(18.5, 19));
            p.drawLine(QPointF(14.5, 15), QPointF(22.5, 15));
        };
        // Which side of the clip plane stays: two opposed arrows.
        const Painter flip = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawLine(QPointF(8, 19), QPointF(8, 8));
            Head(p, QPointF(8, 12), QPointF(8, 4), 5.5, ink.line);
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(16, 5), QPointF(16, 16));
            Head(p, QPointF(16, 12), QPointF(16, 20), 5.5, ink.accent);
        };
        t["flip"] = flip;
        t["Reversal"] = flip;

        // ---- panorama: curve, nerve and info buttons ----
        // Draw a new arch curve: the arch with its points and a plus.
        t["Curve"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.accent);
            p.drawPath(Arch(QPointF(3.5, 20), QPointF(17.5, 20), 19));
            Handles(p, ink, {QPointF(3.5, 20), QPointF(5.6, 10), QPointF(10.5, 6), QPointF(15.4, 10), QPointF(17.5, 20)});
            Plus(p, ink, QPointF(19.5, 4.5), 3);
        };
        // Show or hide the arch curve in the 3D view.
        t["CurveSH2"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.accent);
            p.drawPath(Arch(QPointF(3, 13), QPointF(21, 13), 14));
            Eye(p, ink, QPointF(12, 17.5), 11);
        };
        // Trace a new nerve canal: the jaw with a dotted canal and a plus.
        t["Neural"] = [](QPainter& p, const Ink& ink) {
            Jaw(p, ink);
            Stroke(p, ink, ink.accent);
            QPainterPath canal;
            canal.moveTo(5, 9);
            canal.quadTo(7, 17, 12, 16.5);
            p.drawPath(canal);
            Handles(p, ink, {QPointF(5, 9), QPointF(7.4, 14.6), QPointF(12, 16.5)});
            Plus(p, ink, QPointF(17.5, 8), 3);
        };
        // Show or hide the nerve canals in the 3D view.
        t["Nerve"] = [](QPainter& p, const Ink& ink) {
            Jaw(p, ink);
            Stroke(p, ink, ink.accent);
            QPainterPath canal;
            canal.moveTo(5, 8);
            canal.quadTo(6.5, 17.5, 12, 17.5);
            canal.quadTo(17.5, 17.5, 19, 8);
            p.drawPath(canal);
            Eye(p, ink, QPointF(12, 8), 10);
        };
        // The patient's data: a card with a head and lines.
        t["2dInfo"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 1.5, 1.5);
            p.drawEllipse(QPointF(8, 10), 2.2, 2.2);
            QPainterPath shoulders;
            shoulders.moveTo(4.5, 16.5);
            shoulders.quadTo(8, 11.5, 11.5, 16.5);
            p.drawPath(shoulders);
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(14, 9.5), QPointF(19, 9.5));
            p.drawLine(QPointF(14, 12.5), QPointF(19, 12.5));
            p.drawLine(QPointF(14, 15.5), QPointF(17.5, 15.5));
        };
        // The panorama across the cross-sections: a wide film of both rows of teeth.
        t["SuperPano"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawRoundedRect(QRectF(1.5, 6, 21, 12), 2, 2);
            Stroke(p, ink, ink.accent);
            for (int i = 0; i < 6; ++i) {
                const qreal x = 4 + i * 3.2;
                p.drawLine(QPointF(x, 8.5), QPointF(x, 11));
                p.drawLine(QPointF(x, 13), QPointF(x, 15.5));
            }
        };
        // Cross-section layouts: a panorama strip over three or five sections.
        const auto layout = [](int sections) {
            return [sections](QPainter& p, const Ink& ink) {
                Stroke(p, ink, ink.line);
                p.drawRect(QRectF(3, 4, 18, 16));
                p.drawLine(QPointF(3, 10), QPointF(21, 10));
                Stroke(p, ink, ink.accent);
                const qreal w = 18.0 / sections;
                for (int i = 1; i < sections; ++i)
                    p.drawLine(QPointF(3 + i * w, 10), QPointF(3 + i * w, 20));
                p.drawLine(QPointF(5, 8), QPointF(19, 8));
            };
        };
        t["Layout3"] = layout(3);
        t["Layout5"] = layout(5);

        // ---- panorama: 3D Tools box ----
        // Opens the box: a cube with a wrench.
        t["3dtoolsgroup"] = [](QPainter& p, const Ink& ink) {
            Cube(p, ink);
            p.save();
            p.translate(16.5, 15.5);
            p.rotate(-45);
            // A spanner: a handle and an open jaw.
            p.setPen(QPen(ink.accent, ink.stroke * 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -0.5), QPointF(0, 7));
            p.setPen(QPen(ink.accent, ink.stroke * 1.4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(-3, -6.5, 6, 6), (90 + 65) * 16, 230 * 16);
            p.restore();
        };
        // Rendering presets: a tooth with the three looks it can take.
        t["Bone Group"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawPath(Tooth(QPointF(2.5, 4), 1.3));
            p.setPen(Line(ink, ink.line));
            for (int i = 0; i < 3; ++i) {
                p.setBrush(Faint(ink.accent, 80 + 85 * i));
                p.drawRect(QRectF(17, 4 + i * 5.5, 4.5, 4));
            }
        };
        // The preset faces show the look the preset gives the tooth.
        t["Grayscale"] = [](QPainter& p, const Ink& ink) {
            p.save();
            QLinearGradient g(3, 0, 21, 0);
            g.setColorAt(0, QColor(20, 20, 20));
            g.setColorAt(1, QColor(235, 235, 235));
            p.setPen(Line(ink, ink.line));
            p.setBrush(g);
            p.drawRect(QRectF(3, 15.5, 18, 5));
            p.restore();
            Stroke(p, ink, ink.line);
            p.drawPath(Tooth(QPointF(7.5, 2.5), 1.0));
        };
        t["SoftTissue"] = [](QPainter& p, const Ink& ink) {
            // A face profile with the tooth faint inside it.
            p.setPen(Line(ink, ink.accent));
            p.setBrush(Faint(ink.accent, 70));
            QPainterPath face;
            face.moveTo(14, 2.5);
            face.cubicTo(6, 2.5, 5, 8, 5.5, 10);
            face.lineTo(3.5, 13);
            face.lineTo(5.5, 14);
            face.cubicTo(5, 18, 6, 21, 11, 21.5);
            face.lineTo(20, 21.5);
            face.lineTo(20, 2.5);
            face.closeSubpath();
            p.drawPath(face);
            Stroke(p, ink, ink.line);
            p.drawPath(Tooth(QPointF(10, 10), 0.8));
        };
        // The bone look: the tooth standing in the jaw bone.
        t["Bone"] = [](QPainter& p, const Ink& ink) {
            p.setPen(Line(ink, ink.line));
            p.setBrush(Faint(ink.accent, 120));
            p.drawRoundedRect(QRectF(2.5, 12, 19, 9.5), 2, 2);
            p.setBrush(Faint(ink.line, 230));
            p.drawPath(Tooth(QPointF(6, 2), 1.33));
            for (const QPointF& d : {QPointF(4.5, 17.5), QPointF(19.5, 15), QPointF(18.5, 19.5)})
                Dot(p, d, 0.9, ink.line);
        };
        t["Bone2"] = [](QPainter& p, const Ink& ink) {
            p.setPen(Line(ink, ink.line));
            p.setBrush(Faint(ink.line, 200));
            p.drawPath(Tooth(QPointF(4.5, 3.5), 1.65));
        };
        // X-ray looks: the tooth glowing on dark film; filled ones with a bright filling.
        const auto xray = [](bool filling, bool flat) {
            return [filling, flat](QPainter& p, const Ink& ink) {
                p.save();
                p.setPen(Line(ink, ink.line));
                p.setBrush(QColor(12, 16, 20));
                if (flat)
                    p.drawRect(QRectF(3, 3, 18, 18));
                else
                    p.drawRoundedRect(QRectF(3, 3, 18, 18), 4, 4);
                QRadialGradient g(QPointF(12, 11), 9);
                g.setColorAt(0, QColor(240, 240, 240));
                g.setColorAt(1, QColor(110, 110, 110));
                p.setPen(Qt::NoPen);
                p.setBrush(g);
                p.drawPath(Tooth(QPointF(7, 5), 1.1));
                if (filling) {
                    p.setBrush(ink.accent);
                    p.drawRoundedRect(QRectF(9.2, 5.8, 5.6, 3), 1, 1);
                }
                p.restore();
                if (flat) {
                    Stroke(p, ink, ink.accent);
                    p.drawLine(QPointF(3, 18.5), QPointF(21, 18.5));
                }
            };
        };
        t["Xray"] = xray(false, false);
        t["Xray_filling"] = xray(true, false);
        t["Xray_2D"] = xray(false, true);
        t["Xray_2D_Filling"] = xray(true, true);
        t["BoneDensity"] = [](QPainter& p, const Ink& ink) {
            p.save();
            QLinearGradient g(0, 3, 0, 20);
            g.setColorAt(0, QColor(230, 60, 50));
            g.setColorAt(0.35, QColor(240, 200, 60));
            g.setColorAt(0.7, QColor(80, 190, 90));
            g.setColorAt(1, QColor(60, 110, 220));
            p.setPen(Line(ink, ink.line));
            p.setBrush(g);
            p.drawPath(Tooth(QPointF(4.5, 3.5), 1.65));
            p.restore();
        };
        // The 3D view's viewing direction: an eye looking at a cube.
        t["FrontGroup"] = [](QPainter& p, const Ink& ink) {
            p.save();
            p.translate(9, 4.5);
            p.scale(0.62, 0.62);
            p.setPen(Qt::NoPen);
            p.setBrush(Faint(ink.accent, 200));
            p.drawRect(QRectF(4, 8, 11, 12));
            Cube(p, ink);
            p.restore();
            Eye(p, ink, QPointF(5, 13), 8);
        };
        // Front and side views: the cube with that face lit.
        t["Front"] = [](QPainter& p, const Ink& ink) {
            p.setPen(Qt::NoPen);
            p.setBrush(Faint(ink.accent, 200));
            p.drawRect(QRectF(4, 8, 11, 12));
            Cube(p, ink);
        };
        t["Right"] = [](QPainter& p, const Ink& ink) {
            p.setPen(Qt::NoPen);
            p.setBrush(Faint(ink.accent, 200));
            p.drawPolygon(QPolygonF({{15, 8}, {20, 4}, {20, 15}, {15, 20}}));
            Cube(p, ink);
        };
        // The back view: the cube's far face lit, seen through its hidden edges.
        t["Back"] = [](QPainter& p, const Ink& ink) {
            p.setPen(Qt::NoPen);
            p.setBrush(Faint(ink.accent, 200));
            p.drawRect(QRectF(9, 4, 11, 11));
            p.save();
            p.setPen(QPen(ink.line, ink.stroke * 0.7, Qt::DashLine, Qt::FlatCap));
            p.drawLine(QPointF(9, 4), QPointF(9, 15));
            p.drawLine(QPointF(9, 15), QPointF(20, 15));
            p.drawLine(QPointF(9, 15), QPointF(4, 20));
            p.restore();
            Cube(p, ink);
        };
        // Maximize or restore a view: arrows out to two corners of a frame.
        t["maximize_icon"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawLine(QPointF(13.5, 10.5), QPointF(19, 5));
            p.drawLine(QPointF(10.5, 13.5), QPointF(5, 19));
            Head(p, QPointF(13.5, 10.5), QPointF(21, 3), 7, ink.line);
            Head(p, QPointF(10.5, 13.5), QPointF(3, 21), 7, ink.line);
        };
        // DICOM crop: two crop brackets around the part kept.
        t["2dArea"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawPolyline(QPolygonF({{7, 2.5}, {7, 17}, {21.5, 17}}));
            p.drawPolyline(QPolygonF({{2.5, 7}, {17, 7}, {17, 21.5}}));
            p.setPen(Qt::NoPen);
            p.setBrush(Faint(ink.accent, 150));
            p.drawRect(QRectF(7.8, 7.8, 8.4, 8.4));
        };
        // Show or hide the fixtures' long axes: a fixture on its dashed axis.
        t["Fixurshaft"] = [](QPainter& p, const Ink& ink) {
            Fixture(p, ink, 9, 6, 13, ink.line);
            p.save();
            p.setPen(QPen(ink.accent, ink.stroke, Qt::DashLine, Qt::FlatCap));
            p.drawLine(QPointF(9, 1.5), QPointF(9, 22.5));
            p.restore();
            Eye(p, ink, QPointF(18.5, 12), 7.5);
        };
        // Angle and distance in the volume: drawn on the cube's faces.
        t["3dAngle"] = [](QPainter& p, const Ink& ink) {
            Cube(p, ink);
            Stroke(p, ink, ink.accent);
            p.drawPolyline(QPolygonF({{17.5, 17.5}, {7, 17}, {17.5, 6}}));
            p.drawArc(QRectF(3, 13, 8, 8), 0, 46 * 16);
            Handles(p, ink, {QPointF(7, 17), QPointF(17.5, 17.5), QPointF(17.5, 6)});
        };
        t["3dMeasure"] = [](QPainter& p, const Ink& ink) {
            Cube(p, ink);
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(4, 20), QPointF(20, 4));
            Handles(p, ink, {QPointF(4, 20), QPointF(20, 4)});
        };
        // The bone as a printable mesh leaving the program: STL export.
        t["SkullSTLExport"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            const QPolygonF mesh({{2.5, 20}, {7, 9}, {12, 20}, {16, 11}, {7, 9}});
            p.drawPolyline(mesh);
            p.drawLine(QPointF(12, 20), QPointF(2.5, 20));
            p.drawLine(QPointF(12, 20), QPointF(19, 20));
            p.drawLine(QPointF(16, 11), QPointF(19, 20));
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(13, 7), QPointF(19.5, 2.5));
            Head(p, QPointF(13, 7), QPointF(21.5, 1.5), 4.5, ink.accent);
        };
        // Volume measure: a region of the volume filled and bounded in 3D.
        t["DensityDialog"] = [](QPainter& p, const Ink& ink) {
            p.setPen(Line(ink, ink.accent));
            p.setBrush(Faint(ink.accent, 120));
            QPainterPath blob;
            blob.moveTo(7, 12);
            blob.cubicTo(6, 7, 12, 7, 13, 9.5);
            blob.cubicTo(16, 8.5, 18, 13, 15.5, 15);
            blob.cubicTo(14, 18.5, 8, 18, 7, 12);
            p.drawPath(blob);
            p.save();
            p.setPen(QPen(ink.line, ink.stroke * 0.8, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygonF({{3, 8}, {8, 3.5}, {21, 3.5}, {21, 16}, {16, 20.5}, {3, 20.5}}));
            p.restore();
        };

        // ---- panorama: 3D Control and Clipping boxes ----
        // Volume opacity: a solid square seen through a half-clear one.
        t["opacity"] = [](QPainter& p, const Ink& ink) {
            p.setPen(Line(ink, ink.line));
            p.setBrush(ink.line);
            p.drawRect(QRectF(3, 3, 11, 11));
            p.setPen(Line(ink, ink.accent));
            p.setBrush(Faint(ink.accent, 110));
            p.drawRect(QRectF(9, 9, 12, 12));
        };
        // Transfer function: the value histogram with the opacity ramp over it.
        t["Trans"] = [](QPainter& p, const Ink& ink) {
            Stroke(p, ink, ink.line);
            p.drawPolyline(QPolygonF({{3, 3}, {3, 20.5}, {21.5, 20.5}}));
            p.setPen(Qt::NoPen);
            p.setBrush(Faint(ink.line, 130));
            const qreal bars[6] = {3, 7, 11, 6, 9, 4};
            for (int i = 0; i < 6; ++i)
                p.drawRect(QRectF(4.5 + i * 2.8, 20 - bars[i], 2, bars[i]));
            Stroke(p, ink, ink.accent);
            p.drawPolyline(QPolygonF({{4, 19}, {9, 19}, {14, 5}, {20.5, 5}}));
            Handles(p, ink, {QPointF(9, 19), QPointF(14, 5)});
        };
        // Volume clipping: a cube cut by a plane with the cut part lifted off.
        t["ClippingTool"] = [](QPainter& p, const Ink& ink) {
            Cube(p, ink);
            Plane(p, ink, QPolygonF({{2, 13}, {7.5, 9}, {22, 9}, {16.5, 13}}));
            Stroke(p, ink, ink.accent);
            p.drawLine(QPointF(12, 1.5), QPointF(12, 6.5));
            Head(p, QPointF(12, 7), QPointF(12, 0.5), 3.5, ink.accent);
        };
        return t;
    }();
    return table;
}

// Draws the pictogram of base centred in box, its 24-unit grid spanning side
// pixels; false when base has none.
inline bool Draw(QPainter& p, const QString& base, const QRectF& box, qreal side, Look look)
{
    const auto it = All().constFind(base);
    if (it == All().constEnd())
        return false;
    Ink ink = InkOf(look);
    // One stroke width in pixels whatever the button size.
    const qreal pixels = side >= 26 ? 2.0 : 1.6;
    ink.stroke = pixels * 24 / side;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center());
    p.scale(side / 24, side / 24);
    p.translate(-12, -12);
    if (IsPressed(look) && !IsDisabled(look))
        p.translate(0, 0.5);
    (*it)(p, ink);
    p.restore();
    return true;
}

} // namespace pictogram
