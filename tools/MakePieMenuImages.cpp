// Draws the pie-menu buttons and the about box's button images and writes
// the resource file that compiles them in. Run: MakePieMenuImages <resources folder>.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QVector>

#include <functional>

namespace {

const QColor kGlyph(0xdb, 0xe3, 0xe9);
const QColor kAccent(0x5a, 0xa6, 0xdb);
const QColor kAccentDark(0x2f, 0x7f, 0xb8);

// A new QImage has undefined pixels, so it must be cleared before anything translucent or
// antialiased is painted on it.
QImage Blank(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A round button: a soft shadow, the dark disc with a light rim, the glyph.
QImage DrawRound(const std::function<void(QPainter&)>& glyph)
{
    // The coordinates below are laid out for a full 100 px disc; the transform then shrinks
    // everything, glyph included.
    QImage img = Blank(QSize(100, 100));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Four buttons stand 63 px apart on their circle: a smaller disc keeps
    // them from covering each other.
    p.translate(50, 50);
    // Between the two translations this scales about the centre, so (50, 50) stays put and the rim
    // at x = 6 moves to 50 - 44 * 0.74, about 17.4.
    p.scale(0.74, 0.74);
    p.translate(-50, -50);

    // Centred 2 units below the disc so the shadow shows mainly underneath. It keeps its full
    // strength up to radius 40 and fades to nothing at 50.
    QRadialGradient shadow(QPointF(50, 52), 50);
    shadow.setColorAt(0.80, QColor(0, 0, 0, 110));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QRectF(0, 2, 100, 98));

    QLinearGradient face(0, 6, 0, 94);
    face.setColorAt(0, QColor(0x55, 0x63, 0x6f));
    face.setColorAt(1, QColor(0x2c, 0x35, 0x3d));
    p.setBrush(face);
    p.setPen(QPen(kAccent, 2.5));
    p.drawEllipse(QRectF(6, 6, 88, 88));
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(9.5, 9.5, 81, 81));

    // Glyphs draw around (0, 0) at the button's centre and are still scaled by 0.74. They may
    // rotate the painter or change its pen freely, because nothing is drawn after them.
    p.translate(50, 50);
    glyph(p);
    return img;
}

QPen GlyphPen(qreal width, QColor c = kGlyph)
{
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void Label(QPainter& p, const QRectF& r, const QString& text, int px)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    // A pixel size keeps the text independent of the screen's resolution, though the painter's
    // scale still applies: 19 comes out at about 14 px.
    f.setPixelSize(px);
    p.setFont(f);
    p.setPen(kGlyph);
    p.drawText(r, Qt::AlignCenter, text);
}

// Region statistics: a dashed region with the unit of the values inside.
void GlyphRoi(QPainter& p)
{
    QPen dash = GlyphPen(3, kAccent);
    // Dash lengths are multiples of the pen width: at width 3 a dash is 7.5 and a gap 6. The round
    // caps then lengthen the dash by 1.5 at both ends, leaving a visible gap of 3.
    dash.setDashPattern({2.5, 2.0});
    p.setPen(dash);
    p.setBrush(QColor(0x5a, 0xa6, 0xdb, 45));
    p.drawRect(QRectF(-25, -19, 50, 38));
    Label(p, QRectF(-25, -19, 50, 38), QStringLiteral("HU"), 19);
}

// Distance: a measured line with end ticks and its two points.
void GlyphDistance(QPainter& p)
{
    // A negative angle turns counter-clockwise on screen, so the right end rises. The rest can
    // then be drawn as if the line were horizontal.
    p.rotate(-35);
    p.setPen(GlyphPen(3.5));
    p.drawLine(QPointF(-24, 0), QPointF(24, 0));
    p.drawLine(QPointF(-24, -9), QPointF(-24, 9));
    p.drawLine(QPointF(24, -9), QPointF(24, 9));
    p.setPen(GlyphPen(2, kAccent));
    // Puts ticks at -16, -8, 0, 8 and 16, with the even steps longer. For i = -1 the remainder is
    // -1, which still counts as odd.
    for (int i = -2; i <= 2; ++i)
        p.drawLine(QPointF(i * 8, 0), QPointF(i * 8, i % 2 ? -4 : -6));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(-24, 0), 4, 4);
    p.drawEllipse(QPointF(24, 0), 4, 4);
}

// Three-point angle: two rays from the vertex and the arc between them.
void GlyphAngle(QPainter& p)
{
    // Negative y is up, so the second ray climbs from the vertex to b while the first runs level
    // to a.
    const QPointF vertex(-20, 16);
    const QPointF a(26, 16);
    const QPointF b(6, -26);
    p.setPen(GlyphPen(3.5));
    p.drawLine(vertex, a);
    p.drawLine(vertex, b);
    p.setPen(GlyphPen(3, kAccent));
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree, counter-clockwise from three o'clock. The ray to b
    // rises 42 over 26, which is about 58 degrees; moving the vertex or b means working out this
    // span again.
    p.drawArc(QRectF(vertex.x() - 20, vertex.y() - 20, 40, 40), 0, 58 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    for (const QPointF& pt : {vertex, a, b})
        p.drawEllipse(pt, 4, 4);
}

// Line profile: the value curve over its axis.
void GlyphProfile(QPainter& p)
{
    p.setPen(GlyphPen(2.5));
    p.drawLine(QPointF(-26, 22), QPointF(26, 22));
    p.drawLine(QPointF(-26, 22), QPointF(-26, -24));
    // The control points beside the joints at (-4, -20) and (10, 8) share the joint's y, so the
    // tangents there are level and the curve has no kinks.
    QPainterPath curve(QPointF(-22, 14));
    curve.cubicTo(QPointF(-14, 14), QPointF(-12, -20), QPointF(-4, -20));
    curve.cubicTo(QPointF(4, -20), QPointF(2, 8), QPointF(10, 8));
    curve.cubicTo(QPointF(16, 8), QPointF(16, -6), QPointF(24, -8));
    p.setPen(GlyphPen(3.5, kAccent));
    // drawPath would also fill an open curve if a brush were set.
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
}

enum class State { Normal, Hover, Pressed, Disabled };

// The flat push-button faces of the program's dialogs.
QImage DrawFace(QSize size, State s)
{
    // These are the normal colours; the branches replace them for the other states, so
    // State::Normal needs none.
    QColor top(0x4a, 0x56, 0x61), bottom(0x36, 0x41, 0x4a), border(0x62, 0x70, 0x7c);
    if (s == State::Hover) {
        top = QColor(0x5f, 0x70, 0x7d);
        bottom = QColor(0x47, 0x55, 0x60);
        border = QColor(0x8a, 0x9b, 0xa8);
    } else if (s == State::Pressed) {
        top = QColor(0x2f, 0x7f, 0xb8);
        bottom = QColor(0x22, 0x5c, 0x87);
        border = kAccent;
    } else if (s == State::Disabled) {
        top = QColor(0x3a, 0x40, 0x46);
        bottom = QColor(0x33, 0x38, 0x3d);
        border = QColor(0x48, 0x4f, 0x56);
    }
    QImage img = Blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(border);
    // The half-pixel inset centres the 1 px border on the outermost pixels, so its straight edges
    // stay sharp and are not cut off.
    p.drawRoundedRect(QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts need the application object before any text is drawn. It also removes Qt's own options
    // from argc and argv, so the check below sees what is left.
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: MakePieMenuImages <resources folder>");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    // All pictures are drawn in memory here, before any file is opened. Each key serves as the
    // alias and, behind ui/, as the file name.
    const QVector<QPair<QString, QImage>> images = {
        {QStringLiteral("Mouse/HUBtn_Circle.png"), DrawRound(GlyphRoi)},
        {QStringLiteral("Mouse/2DDistanceBtn_Circle.png"), DrawRound(GlyphDistance)},
        {QStringLiteral("Mouse/3PointAngleBtn_Circle.png"), DrawRound(GlyphAngle)},
        {QStringLiteral("Mouse/LineProfileBtn_Circle.png"), DrawRound(GlyphProfile)},
        {QStringLiteral("Common/button102x28_nor.png"), DrawFace(QSize(102, 28), State::Normal)},
        {QStringLiteral("Common/button102x28_over.png"), DrawFace(QSize(102, 28), State::Hover)},
        {QStringLiteral("Common/button102x28_pressed.png"), DrawFace(QSize(102, 28), State::Pressed)},
        {QStringLiteral("Setting/Btn75x24_Disabled.png"), DrawFace(QSize(75, 24), State::Disabled)},
    };

    // Opened before any folder is made, and QFile does not create folders, so the resources folder
    // must already exist.
    QFile qrc(out.filePath(QStringLiteral("piemenu.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream qs(&qrc);
    qs << "<RCC>\n <qresource prefix=\"/solvaneViewer/Resources\">\n";
    for (const auto& entry : images) {
        // Relative to the folder of the .qrc, as its file entries have to be; out.filePath turns
        // it into the path for saving.
        const QString file = QStringLiteral("ui/") + entry.first;
        QDir().mkpath(QFileInfo(out.filePath(file)).path());
        if (!entry.second.save(out.filePath(file), "PNG", 9))
            return 1;
        // Written after the save has succeeded, so an image that fails ends the run without an
        // entry of its own.
        qs << "  <file alias=\"" << entry.first << "\">" << file << "</file>\n";
    }
    qs << " </qresource>\n</RCC>\n";
    return 0;
}
