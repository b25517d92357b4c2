// Draws the MPR work space's mouse cursors (rotation, panning, zoom, capture
// and the crosshair move and turn cursors) and writes the resource file that
// compiles them in. Run: MakeMprCursorImages <resources folder>.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// Set once in main before the first Save call, since the output paths and the .qrc location are
// both built from it.
QString g_root;
// Save appends an alias here after its PNG is written, and main lists them in that order. Saving
// the same name twice would list it twice.
QStringList g_aliases;

// The trailing slash matters: the file name is appended directly, both for the path on disk and
// for the resource alias.
const QString kFolder = QStringLiteral("Mouse/Mouse Cursor Icon/");

// Hands the callback a painter on a transparent 32 x 32 canvas, then writes the result as a PNG.
// On failure it returns false and leaves the alias list unchanged.
bool Save(const std::function<void(QPainter&)>& draw, const QString& name)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // Painting has to be finished before the image is saved.
    p.end();
    const QString alias = kFolder + name;
    // The path on disk has an extra ui/ that the alias lacks: Mouse_Panning.png goes to
    // ui/Mouse/Mouse Cursor Icon/ below the root.
    const QString path = QDir(g_root).filePath(QStringLiteral("ui/") + alias);
    // QImage::save does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.save(path, "PNG"))
        return false;
    g_aliases << alias;
    return true;
}

// White strokes with a black outline stay visible on dark and bright slices.
void Outlined(QPainter& p, const QPainterPath& path, qreal width)
{
    p.setBrush(Qt::NoBrush);
    // The black pass must come first. It is 2 px wider than the white one, so a 2 px stroke is
    // laid over a 4 px one and 1 px of black remains on either side.
    p.setPen(QPen(Qt::black, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// Adds an open V to the path. The angle is the direction the tip points in; y grows downwards, so
// 90 points down and -90 up.
void ArrowHead(QPainterPath& path, QPointF tip, qreal angleDeg, qreal size)
{
    const qreal a = qDegreesToRadians(angleDeg);
    // For angle 0 and size 4, back is (-4, 0) and side is (0, 2.4): the barbs end 4 px behind the
    // tip and 2.4 px to either side.
    const QPointF back(-std::cos(a) * size, -std::sin(a) * size);
    const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    path.moveTo(tip + back + side);
    path.lineTo(tip);
    path.lineTo(tip + back - side);
}

// Four arrows out of the centre: moving.
QPainterPath FourArrows(QPointF c, qreal r)
{
    QPainterPath path;
    path.moveTo(c.x() - r, c.y());
    path.lineTo(c.x() + r, c.y());
    path.moveTo(c.x(), c.y() - r);
    path.lineTo(c.x(), c.y() + r);
    ArrowHead(path, QPointF(c.x() + r, c.y()), 0, 4);
    ArrowHead(path, QPointF(c.x() - r, c.y()), 180, 4);
    ArrowHead(path, QPointF(c.x(), c.y() + r), 90, 4);
    ArrowHead(path, QPointF(c.x(), c.y() - r), -90, 4);
    return path;
}

// Two arrows out of the centre along one axis: moving a line across itself.
QPainterPath TwoArrows(QPointF c, qreal r, bool across)
{
    QPainterPath path;
    // Half the line as a vector: across gives a horizontal arrow, otherwise a vertical one. The
    // head angles below must follow the same choice.
    const QPointF d = across ? QPointF(r, 0) : QPointF(0, r);
    path.moveTo(c - d);
    path.lineTo(c + d);
    ArrowHead(path, c + d, across ? 0 : 90, 4);
    ArrowHead(path, c - d, across ? 180 : -90, 4);
    return path;
}

// An open circle with an arrow at its end: turning.
QPainterPath TurnArrow(QPointF c, qreal r)
{
    QPainterPath path;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Path arcs count degrees counter-clockwise from three o'clock. Moving to the start first
    // keeps arcTo from drawing a line to it. From 120 the 270 degree sweep ends at 390, which is
    // 30 degrees.
    path.arcMoveTo(box, 120);
    path.arcTo(box, 120, 270);
    const qreal end = qDegreesToRadians(30.0);
    // The sine is subtracted because image y runs downwards. With centre (18, 18) and radius 9 the
    // arc ends near (25.8, 13.5).
    const QPointF tip(c.x() + r * std::cos(end), c.y() - r * std::sin(end));
    ArrowHead(path, tip, 120, 4.5);
    return path;
}

// Hot spot (0, 0): a short pointer stub marks the top-left corner.
void Pointer(QPainter& p)
{
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(1, 9);
    path.moveTo(1, 1);
    path.lineTo(9, 1);
    Outlined(p, path, 1.5);
}

} // namespace

int main(int argc, char** argv)
{
    // Lets the tool run without a display. The platform is chosen when the application object is
    // built, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakeMprCursorImages <resources folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    // The &= operator does not short-circuit, so after a failed image the remaining ones are still
    // drawn and saved.
    ok &= Save([](QPainter& p) {
        Pointer(p);
        Outlined(p, TurnArrow(QPointF(18, 18), 9), 2);
        QPainterPath axis;
        axis.moveTo(18, 12);
        axis.lineTo(18, 24);
        Outlined(p, axis, 1.5);
    }, QStringLiteral("Mouse_3DRotation.png"));
    ok &= Save([](QPainter& p) {
        Pointer(p);
        Outlined(p, FourArrows(QPointF(18, 18), 11), 2);
    }, QStringLiteral("Mouse_Panning.png"));
    ok &= Save([](QPainter& p) {
        Pointer(p);
        QPainterPath lens;
        lens.addEllipse(QPointF(16, 16), 8, 8);
        // The handle starts just outside the lens: at 45 degrees a radius of 8 reaches about 21.7.
        lens.moveTo(22, 22);
        lens.lineTo(29, 29);
        lens.moveTo(12, 16);
        lens.lineTo(20, 16);
        lens.moveTo(16, 12);
        lens.lineTo(16, 20);
        Outlined(p, lens, 2);
    }, QStringLiteral("Mouse_Enlargement_.png"));
    ok &= Save([](QPainter& p) {
        Pointer(p);
        QPainterPath frame;
        for (QPointF corner : {QPointF(8, 8), QPointF(29, 8), QPointF(29, 27), QPointF(8, 27)}) {
            // The signs turn both strokes of a corner inwards: (29, 8) gives dx -5 and dy 5, so
            // the bracket runs from (24, 8) over the corner to (29, 13).
            const qreal dx = corner.x() < 16 ? 5 : -5, dy = corner.y() < 16 ? 5 : -5;
            frame.moveTo(corner.x() + dx, corner.y());
            frame.lineTo(corner);
            frame.lineTo(corner.x(), corner.y() + dy);
        }
        // (18.5, 17.5) is the middle of the four corners above.
        frame.addEllipse(QPointF(18.5, 17.5), 4, 4);
        Outlined(p, frame, 1.5);
    }, QStringLiteral("Mouse_Capture.png"));
    ok &= Save([](QPainter& p) {
        Pointer(p);
        Outlined(p, TurnArrow(QPointF(17, 17), 10), 2.5);
    }, QStringLiteral("Cursor_rotation.png"));
    ok &= Save([](QPainter& p) {
        Pointer(p);
        // The black pass is 4.5 px wide here, so arms ending at 29 reach 31.25 and still fit the
        // 32 px canvas.
        Outlined(p, FourArrows(QPointF(17, 17), 12), 2.5);
    }, QStringLiteral("Cursor_panning.png"));
    ok &= Save([](QPainter& p) {
        Pointer(p);
        Outlined(p, TwoArrows(QPointF(17, 17), 12, true), 2.5);
    }, QStringLiteral("Cursor_panning2.png"));
    ok &= Save([](QPainter& p) {
        Pointer(p);
        Outlined(p, TwoArrows(QPointF(17, 17), 12, false), 2.5);
    }, QStringLiteral("Cursor_panning3.png"));
    // Leaves an existing resource file untouched when an image could not be written.
    if (!ok)
        return 1;

    QFile qrc(QDir(g_root).filePath(QStringLiteral("mprcursors.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&qrc);
    // File entries in a .qrc are relative to its own folder, which is why it sits in the root
    // beside ui/.
    out << "<RCC>\n <qresource prefix=\"/solvaneViewer/Resources\">\n";
    for (const QString& a : g_aliases)
        out << "  <file alias=\"" << a << "\">ui/" << a << "</file>\n";
    out << " </qresource>\n</RCC>\n";
    return 0;
}
