// Draws the add-fixture dialog's artwork (the six pictures of each of the 28
// chart teeth, the panel, OK/Cancel faces, the abutment switch and the lists'
// arrow) and writes the resource file that compiles them in.
// Run: MakeImplantDialogImages <resources folder>.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextStream>
#include <QVector>

#include <utility>

namespace {

// Ground of the ordinary and pressed tooth pictures; the disabled ones use the same RGB values
// with alpha 110.
const QColor kSlate(52, 58, 66);
const QColor kSlateOver(78, 88, 100);
// Marks what is active or separated: the frame of pressed teeth, the tick of the switch and the
// panel's rules.
const QColor kFrame(194, 214, 45);
const QColor kTooth(226, 222, 208);
const QColor kToothEdge(150, 146, 132);
const QColor kScrew(170, 182, 194);
const QColor kGold(212, 170, 60);

// Selects the crown's width and biting edge and the number and size of the roots.
enum class Kind { Molar, Premolar, Canine, Incisor };

Kind KindOf(int tooth)
{
    // Universal numbering: the same kind sits mirrored in each quadrant.
    const int q = tooth <= 16 ? (tooth <= 8 ? 9 - tooth : tooth - 8) : (tooth <= 24 ? 25 - tooth : tooth - 24);
    if (q <= 2)
        return Kind::Incisor;
    if (q == 3)
        return Kind::Canine;
    if (q <= 5)
        return Kind::Premolar;
    // What remains is 6 to 8.
    return Kind::Molar;
}

// The crown's outline; y grows from the crown's biting edge towards the root.
QPainterPath Crown(Kind k)
{
    QPainterPath p;
    // Every crown is centred on x 20, the middle of the 40 px picture. A molar 30 wide runs from x
    // 5 to x 35.
    const qreal w = k == Kind::Molar ? 30 : k == Kind::Premolar ? 22 : k == Kind::Canine ? 20 : 18;
    const qreal x0 = 20 - w / 2;
    p.moveTo(x0, 4);
    if (k == Kind::Molar) {
        // Two arcs make two cusps. A quadratic curve reaches only halfway to its control point, so
        // each cusp peaks at y 2, not 0.
        p.quadTo(x0 + w * 0.25, 0, x0 + w * 0.5, 4);
        p.quadTo(x0 + w * 0.75, 0, x0 + w, 4);
    } else if (k == Kind::Canine) {
        // Straight lines here, so the canine's tip does reach y 0.
        p.lineTo(20, 0);
        p.lineTo(x0 + w, 4);
    } else {
        p.quadTo(20, 1, x0 + w, 4);
    }
    // The sides draw in by 1 px each towards the neck at y 24, and the closing curve bulges down
    // to y 26, over the top of the roots.
    p.lineTo(x0 + w - 1, 24);
    p.quadTo(20, 28, x0 + 1, 24);
    p.closeSubpath();
    return p;
}

// Shares the crown's coordinates: roots start at y 24, so Tooth draws them first and lets the
// filled crown hide the joint.
QPainterPath Roots(Kind k)
{
    QPainterPath p;
    // Adds one tapering root as its own closed subpath, centred on x, 2 * half wide at the top and
    // pointed at the bottom.
    const auto root = [&](qreal top, qreal bottom, qreal x, qreal half) {
        p.moveTo(x - half, top);
        p.quadTo(x - half * 0.6, bottom - 8, x, bottom);
        p.quadTo(x + half * 0.6, bottom - 8, x + half, top);
        p.closeSubpath();
    };
    // The two roots span x 6 to 18 and 22 to 34, which leaves a 4 px gap between them.
    if (k == Kind::Molar) {
        root(24, 58, 12, 6);
        root(24, 60, 28, 6);
    } else {
        // The canine gets the longest root, and incisors a narrower one than canines and
        // premolars.
        root(24, k == Kind::Canine ? 64 : 58, 20, k == Kind::Incisor ? 6 : 8);
    }
    return p;
}

// The implant screw in place of the root, optionally under a gold abutment.
void DrawImplant(QPainter& g, bool abutment, qreal alpha)
{
    // Opacity stays set on the painter until changed, so it is put back to 1.0 at the end for
    // whatever the caller draws next.
    g.setOpacity(alpha);
    g.setPen(Qt::NoPen);
    g.setBrush(kScrew);
    g.drawRoundedRect(QRectF(14, 30, 12, 32), 3, 3);
    g.setPen(QPen(kScrew.darker(150), 1.2));
    // Seven thread lines, at y 33, 37 and so on to 57. Each falls 2 px to the right and sticks out
    // 1 px on both sides of the screw body, which spans x 14 to 26.
    for (int y = 33; y < 60; y += 4)
        g.drawLine(QPointF(13, y), QPointF(27, y + 2));
    if (abutment) {
        g.setPen(Qt::NoPen);
        g.setBrush(kGold);
        // Runs from y 22 to 31, so it overlaps the screw's top by 1 px and reaches up into the
        // crown, whose unfilled outline lets it show.
        g.drawRect(QRectF(15.5, 22, 9, 9));
    }
    g.setOpacity(1.0);
}

// Normal and Over show the natural tooth and the other four an implant. The Abutment pair adds the
// gold part, Pressed adds a frame, and Disable fades and greys the picture.
enum class Pic { Normal, Over, FixturePressed, FixtureDisable, AbutmentPressed, AbutmentDisable };

// Paints from back to front: ground, root or screw, crown, frame. Greying comes last because it
// works on the finished pixels.
QImage Tooth(int tooth, Pic pic)
{
    QImage img(40, 73, QImage::Format_ARGB32_Premultiplied);
    const bool disabled = pic == Pic::FixtureDisable || pic == Pic::AbutmentDisable;
    // The disabled ground is partly transparent, so whatever lies behind the picture shows through
    // it.
    img.fill(disabled ? QColor(52, 58, 66, 110) : pic == Pic::Over ? kSlateOver : kSlate);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    // Upper teeth have their crown below the root.
    if (tooth <= 16) {
        // All shapes are drawn crown up, as for a lower tooth. These two calls together map y to
        // 73 - y, which turns the picture upside down for the upper jaw; scaling alone would put
        // it above the image.
        g.translate(0, 73);
        g.scale(1, -1);
    }
    // Applied after the flip, so it moves the tooth away from the edge on its crown side in both
    // jaws. The crown's corner at y 4 lands at 8 in a lower picture and at 65 in an upper one.
    g.translate(0, 4);
    const Kind k = KindOf(tooth);
    const bool implant = pic != Pic::Normal && pic != Pic::Over;
    const qreal fade = disabled ? 0.45 : 1.0;
    if (!implant) {
        g.setPen(QPen(kToothEdge, 1));
        g.setBrush(kTooth.darker(110));
        g.drawPath(Roots(k));
    } else {
        DrawImplant(g, pic == Pic::AbutmentPressed || pic == Pic::AbutmentDisable, fade);
    }
    // Around an implant the crown is only a faint outline: 0.55 when pressed, and 0.55 * 0.45,
    // about 0.25, when disabled.
    g.setOpacity(implant ? 0.55 * fade : 1.0);
    g.setPen(QPen(kToothEdge, 1));
    // Without a brush the crown does not cover the screw and abutment drawn before it.
    g.setBrush(implant ? Qt::NoBrush : QBrush(kTooth));
    g.drawPath(Crown(k));
    g.setOpacity(1.0);
    // The frame is placed in image coordinates, so the flip and the shift must be undone first.
    g.resetTransform();
    if (pic == Pic::FixturePressed || pic == Pic::AbutmentPressed) {
        g.setPen(QPen(kFrame, 2));
        g.setBrush(Qt::NoBrush);
        // With a 2 px pen centred on it, this rectangle fills the outermost 2 px of the 40 x 73
        // picture.
        g.drawRect(QRectF(1, 1, 38, 71));
    }
    if (disabled) {
        // Greyed out: the picture's colour taken away.
        g.end();
        // The painter has to be finished before the pixels are read and rewritten directly.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // qGray weighs the channels as (11 r + 16 g + 5 b) / 32, so (52, 58, 66) becomes
                // 57. Alpha is carried over, which keeps the ground see-through.
                const int grey = qGray(c.rgb());
                img.setPixelColor(x, y, QColor(grey, grey, grey, c.alpha()));
            }
    }
    return img;
}

QImage Panel()
{
    // The panel's own colour as ground: the widgets on it share it.
    const QColor ground(30, 34, 45);
    QImage img(1000, 389, QImage::Format_ARGB32_Premultiplied);
    img.fill(ground);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(70, 80, 94), 1));
    g.setBrush(Qt::NoBrush);
    // Coordinates ending in .5 put the 1 px outline on whole pixels, so it stays sharp under
    // antialiasing.
    g.drawRoundedRect(QRectF(4.5, 30.5, 232, 136), 4, 4);  // fixture lists
    g.drawRoundedRect(QRectF(252.5, 32.5, 687, 257), 4, 4); // chart
    // One mark in front of each fixture list row; no words to translate. The
    // abutment lists below stay hidden in the dialog, so their place is bare.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(150, 160, 172));
    // Centres run from y 64 to 152 in steps of 22, and the radius grows from 2.0 to 3.6, so the
    // marks differ by size.
    for (int i = 0; i < 5; ++i)
        g.drawEllipse(QPointF(11, 56 + 22 * i + 8), 2.0 + i * 0.4, 2.0 + i * 0.4);
    g.setPen(QPen(kFrame, 2));
    g.drawLine(QPointF(12, 40), QPointF(60, 40));
    // At y 160 the line starts and ends about 10 px inside the chart's box.
    g.drawLine(QPointF(262, 40 + 120), QPointF(929, 40 + 120)); // between the jaws
    return img;
}

// The abutment switch's indicator, 13 x 13.
QImage CheckBox(bool on)
{
    QImage img(13, 13, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(150, 160, 172), 1));
    g.setBrush(QColor(23, 30, 37));
    g.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 2, 2);
    if (on) {
        g.setPen(QPen(kFrame, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // An open line with three points; the round caps and joins set above soften its ends and
        // its corner.
        g.drawPolyline(QVector<QPointF>{{3, 6.5}, {5.5, 9}, {10, 3.5}});
    }
    return img;
}

// The lists' drop-down arrow, 16 x 16.
QImage ArrowDown()
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(187, 187, 187));
    // A flat top edge 8 px wide at y 6 and a tip at (8, 11).
    g.drawPolygon(QPolygonF(QVector<QPointF>{{4, 6}, {12, 6}, {8, 11}}));
    return img;
}

// The state is the index into main's list of names: 0 normal, 1 over, 2 pressed. Any other value
// gives the normal colours.
QImage Face(const QString& label, int state)
{
    QImage img(102, 28, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    QColor top(0x4a, 0x56, 0x61), bottom(0x36, 0x41, 0x4a), border(0x62, 0x70, 0x7c);
    if (state == 1) {
        top = QColor(0x5f, 0x70, 0x7d);
        bottom = QColor(0x47, 0x55, 0x60);
        border = QColor(0x8a, 0x9b, 0xa8);
    } else if (state == 2) {
        top = QColor(0x2f, 0x7f, 0xb8);
        bottom = QColor(0x22, 0x5c, 0x87);
        border = QColor(0x5a, 0xa6, 0xdb);
    }
    QLinearGradient gr(0, 0, 0, 28);
    gr.setColorAt(0, top);
    gr.setColorAt(1, bottom);
    g.setPen(QPen(border, 1));
    g.setBrush(gr);
    g.drawRoundedRect(QRectF(0.5, 0.5, 101, 27), 3, 3);
    g.setPen(QColor(0xdb, 0xe3, 0xe9));
    // The 9 is a point size, so the label's height in pixels follows the image's DPI.
    g.setFont(QFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold));
    g.drawText(img.rect(), Qt::AlignCenter, label);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Needed before Face draws text, and it removes Qt's own options from the arguments before
    // they are counted.
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: MakeImplantDialogImages <resources folder>\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QVector<std::pair<QString, QImage>> images;
    const QString dir = QStringLiteral("ui/ImplantDialog/");
    // Covers 2 to 31 without 16 and 17, so the last tooth of each quadrant (1, 16, 17 and 32) has
    // no pictures.
    for (int tooth = 2; tooth <= 31; ++tooth) {
        if (tooth == 16 || tooth == 17)
            continue;
        // Gives Upper2 to Upper15 and Lower18 to Lower31. The key goes into all six file names of
        // a tooth.
        const QString key = (tooth <= 16 ? QStringLiteral("Upper") : QStringLiteral("Lower")) + QString::number(tooth);
        images.append({dir + QStringLiteral("teethIcon/Basic_/TeethIcon_Basic_%1_Nomal.png").arg(key),
                       Tooth(tooth, Pic::Normal)});
        images.append({dir + QStringLiteral("teethIcon/Basic_/TeethIcon_Basic_%1_Over.png").arg(key),
                       Tooth(tooth, Pic::Over)});
        images.append({dir + QStringLiteral("teethIcon/Fixture/TeethIcon_Fixture_%1_Pressed.png").arg(key),
                       Tooth(tooth, Pic::FixturePressed)});
        images.append({dir + QStringLiteral("teethIcon/Fixture/TeethIcon_Fixture_%1_Disable.png").arg(key),
                       Tooth(tooth, Pic::FixtureDisable)});
        // Abutment pictures go to a different folder from the basic and fixture ones. The folder
        // and file spellings become resource names as they stand.
        images.append(
            {dir + QStringLiteral("teeth_Icon_20160125/Abutment/TeethIcon_Abutment_%1_Pressed.png").arg(key),
             Tooth(tooth, Pic::AbutmentPressed)});
        images.append(
            {dir + QStringLiteral("teeth_Icon_20160125/Abutment/TeethIcon_Abutment_%1_Disable.png").arg(key),
             Tooth(tooth, Pic::AbutmentDisable)});
    }
    images.append({dir + QStringLiteral("implantPannel.png"), Panel()});
    // The order must match the numbers Face understands, since the index picks both the file name
    // and the colours.
    const char* states[] = {"Normal", "Over", "Pressed"};
    for (int s = 0; s < 3; ++s) {
        images.append({dir + QStringLiteral("OK_%1.png").arg(QLatin1String(states[s])), Face(QStringLiteral("OK"), s)});
        images.append({dir + QStringLiteral("Cancel_%1.png").arg(QLatin1String(states[s])),
                       Face(QStringLiteral("Cancel"), s)});
    }
    images.append({dir + QStringLiteral("checkbox_Activation.png"), CheckBox(true)});
    images.append({dir + QStringLiteral("checkbox_Disabled.png"), CheckBox(false)});
    images.append({dir + QStringLiteral("ArrowDownIcon.png"), ArrowDown()});

    // By now all 178 pictures are in memory: 168 of teeth, the panel, six faces, two switch states
    // and the arrow. The folder must already exist for this open to succeed.
    QFile qrc(out.filePath(QStringLiteral("implantdialog.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream qs(&qrc);
    qs << "<RCC>\n <qresource prefix=\"/solvaneViewer/Resources\">\n";
    for (const auto& entry : images) {
        const QString& file = entry.first;
        QDir().mkpath(QFileInfo(out.filePath(file)).path());
        if (!entry.second.save(out.filePath(file), "PNG", 9))
            return 1;
        // mid(3) drops the leading "ui/", so every path in the list has to begin with it. For
        // example, ui/ImplantDialog/OK_Over.png gets the alias ImplantDialog/OK_Over.png.
        qs << "  <file alias=\"" << file.mid(3) << "\">" << file << "</file>\n";
    }
    qs << " </qresource>\n</RCC>\n";
    return 0;
}
