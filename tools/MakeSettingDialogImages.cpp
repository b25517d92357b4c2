// Draws the settings dialog's images (page-list pictures, combo faces, check
// boxes, key and bottom buttons, the three start-up layout pictures) and writes
// the resource file that compiles them in.
// Run: MakeSettingDialogImages <resources folder>.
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

#include <functional>

namespace {

// Draws small pictures with QPainter and lists them in a Qt resource file. The buttons start from
// Face, which paints a rounded gradient in the colours FaceColours gives for a state; ComboFace
// and PagePicture paint on top of it, while the arrow, check box, layout and icon functions start
// from a transparent Blank image. main gathers most pictures with their resource paths in one
// list, then saves each as PNG under ui/ while writing its entry to settingdialog.qrc. The hover
// check box and the three icons follow the list because they belong to other resource prefixes.
const QColor kGlyph(0xdb, 0xe3, 0xe9);
const QColor kAccent(0x5a, 0xa6, 0xdb);
const QColor kPanel(23, 30, 37);

enum class State { Normal, Hover, Pressed };

QImage Blank(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting; what the shapes
    // leave uncovered, such as rounded corners, stays transparent.
    img.fill(Qt::transparent);
    return img;
}

void FaceColours(State s, QColor* top, QColor* bottom, QColor* border)
{
    *top = QColor(0x4a, 0x56, 0x61);
    *bottom = QColor(0x36, 0x41, 0x4a);
    *border = QColor(0x62, 0x70, 0x7c);
    // Normal has no branch: its colours are set above, and the other two states overwrite all
    // three of them.
    if (s == State::Hover) {
        *top = QColor(0x5f, 0x70, 0x7d);
        *bottom = QColor(0x47, 0x55, 0x60);
        *border = QColor(0x8a, 0x9b, 0xa8);
    } else if (s == State::Pressed) {
        *top = QColor(0x2f, 0x7f, 0xb8);
        *bottom = QColor(0x22, 0x5c, 0x87);
        *border = kAccent;
    }
}

// The flat face of the program's buttons, optionally with a label.
QImage Face(QSize size, State s, const QString& label = QString(), int pixelSize = 12, qreal radius = 4)
{
    QColor top, bottom, border;
    FaceColours(s, &top, &bottom, &border);
    QImage img = Blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from the top edge to the bottom edge, so its steepness follows the height
    // of the face.
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(border);
    // The half-pixel inset centres the one-pixel border on pixel centres. A 91 pixel wide face
    // gets edges at 0.5 and 90.5, so the stroke is sharp and is not cut off by the image edge.
    const QRectF r = QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, radius, radius);
    // Callers that want a bare face pass an empty label and a pixelSize of 0. The size is used
    // only in this block, because QFont does not accept a pixel size of 0.
    if (!label.isEmpty()) {
        QFont f(QStringLiteral("Sans Serif"));
        f.setBold(true);
        f.setPixelSize(pixelSize);
        p.setFont(f);
        p.setPen(s == State::Pressed ? Qt::white : kGlyph);
        p.drawText(r, Qt::AlignCenter, label);
    }
    return img;
}

// A combo face: the field and a darker arrow well at the right.
QImage ComboFace(int width, State s)
{
    QImage img = Face(QSize(width, 16), s, QString(), 0, 2);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Translucent black darkens the gradient beneath, so the well still shows the state's colour.
    // At width 120 it covers columns 104 to 118 and rows 1 to 14, leaving the outer pixel for the
    // border.
    p.fillRect(QRectF(width - 16, 1, 15, 14), QColor(0, 0, 0, 60));
    return img;
}

QImage ArrowDown()
{
    // The arrow is an image of its own; ComboFace paints only the well behind it. Nine columns put
    // the tip at 4.5, exactly in the middle.
    QImage img = Blank(QSize(9, 6));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(8.5, 0.5), QPointF(4.5, 5.5)}));
    return img;
}

QImage CheckBox(bool checked, bool hover)
{
    QImage img = Blank(QSize(13, 13));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover changes only the outline; the tick is drawn the same either way.
    p.setPen(hover ? kAccent : QColor(0x8a, 0x9b, 0xa8));
    p.setBrush(QColor(0x12, 0x17, 0x1c));
    p.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 2, 2);
    if (checked) {
        QPen pen(kAccent, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(3, 6.5), QPointF(5.5, 9), QPointF(10, 3.5)}));
    }
    return img;
}

using Glyph = std::function<void(QPainter&, const QRectF&)>;

// A page picture: a glyph and the page's name, as the tool panel's tiles.
QImage PagePicture(const QString& name, State s, const Glyph& glyph)
{
    // The face gets no label here, since Face would centre the text over the glyph; the name is
    // drawn separately to the right.
    QImage img = Face(QSize(133, 65), s, QString(), 0, 6);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The glyphs draw in this 34 pixel square. Several of their radii and offsets are fixed
    // numbers, so another size here needs changes in the glyph functions too.
    glyph(p, QRectF(12, 16, 34, 34));
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(s == State::Pressed ? Qt::white : kGlyph);
    // The text box spans x 52 to 130, inside the 133 pixel face. Nothing wraps the name, so it has
    // to fit in 78 pixels at this font size.
    p.drawText(QRectF(52, 0, 78, 65), Qt::AlignVCenter | Qt::AlignLeft, name);
    return img;
}

void EyeGlyph(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kGlyph, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath eye;
    eye.moveTo(r.left(), r.center().y());
    // A quadratic curve reaches only halfway to its control point, so each lid rises a quarter of
    // the square's height from the middle: the eye is 17 pixels tall in a square of 34.
    eye.quadTo(r.center().x(), r.top(), r.right(), r.center().y());
    eye.quadTo(r.center().x(), r.bottom(), r.left(), r.center().y());
    p.drawPath(eye);
    p.setBrush(kAccent);
    p.drawEllipse(r.center(), 5, 5);
}

void GearGlyph(QPainter& p, const QRectF& r)
{
    // Flat caps end each tooth exactly at radius 16, just inside the 17 pixel half square.
    p.setPen(QPen(kGlyph, 4, Qt::SolidLine, Qt::FlatCap));
    const QPointF c = r.center();
    for (int i = 0; i < 8; ++i) {
        p.save();
        // Moving the origin to the centre before rotating turns each tooth about the gear's
        // middle. Without save and restore the turns and shifts would add up from tooth to tooth.
        p.translate(c);
        p.rotate(i * 45.0);
        p.drawLine(QPointF(0, -16), QPointF(0, -11));
        p.restore();
    }
    p.setPen(QPen(kGlyph, 3));
    p.setBrush(Qt::NoBrush);
    // With a pen 3 wide the ring covers radii 8.5 to 11.5, which hides the inner ends of the teeth
    // at 11.
    p.drawEllipse(c, 10, 10);
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 4, 4);
}

void ClinicGlyph(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kGlyph, 2));
    p.setBrush(Qt::NoBrush);
    // The walls stand 3 pixels in from the roof's ends, and their top, 8 down, meets the sloping
    // roof lines there.
    p.drawRect(r.adjusted(3, 8, -3, 0));
    p.drawLine(QPointF(r.left(), r.top() + 10), QPointF(r.center().x(), r.top()));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.right(), r.top() + 10));
    p.setPen(QPen(kAccent, 4));
    // The cross is lowered by 5 so that it sits in the middle of the walls rather than of the
    // whole square.
    const QPointF c = r.center() + QPointF(0, 5);
    p.drawLine(c - QPointF(6, 0), c + QPointF(6, 0));
    p.drawLine(c - QPointF(0, 6), c + QPointF(0, 6));
}

void KeysGlyph(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kGlyph, 1.5));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            // Keys of 15 by 14 at steps of 18 and 17 leave gaps of 3 pixels, and the two rows and
            // columns fit the 34 pixel square.
            const QRectF key(r.left() + col * 18, r.top() + 2 + row * 17, 15, 14);
            p.setBrush(row == 0 && col == 0 ? kAccent : Qt::transparent);
            p.drawRoundedRect(key, 2, 2);
        }
}

// A start-up layout: the panel with its view tiles.
QImage LayoutPicture(const QVector<QRectF>& tiles, int highlight)
{
    QImage img = Blank(QSize(158, 94));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x12, 0x17, 0x1c));
    p.setPen(QColor(0x62, 0x70, 0x7c));
    p.drawRoundedRect(QRectF(0.5, 0.5, 157, 93), 4, 4);
    // Tiles are given as fractions of this area, which is the picture less a margin of 6 on each
    // side.
    const QRectF area(6, 6, 146, 82);
    for (int i = 0; i < tiles.size(); ++i) {
        const QRectF t = tiles[i];
        // Taking 3 pixels off each tile's width and height makes the gaps. Two half-width tiles
        // start at x 6 and 79 and are 70 wide, so the first ends at 76.
        const QRectF r(area.left() + t.left() * area.width(), area.top() + t.top() * area.height(),
                       t.width() * area.width() - 3, t.height() * area.height() - 3);
        // highlight is an index into tiles; a value outside the list would highlight nothing.
        p.setBrush(i == highlight ? QColor(0x2f, 0x7f, 0xb8) : QColor(0x36, 0x41, 0x4a));
        p.setPen(QColor(0x62, 0x70, 0x7c));
        p.drawRect(r);
    }
    return img;
}

// The small pictures beside the bottom buttons' words: reset (a turning
// arrow), save (a tick) and cancel (a cross).
QImage BottomIcon(int kind)
{
    QImage img = Blank(QSize(16, 16));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGlyph, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The kinds follow the order of the icons array in main: 0 reset, 1 tick, anything else the
    // cross.
    if (kind == 0) {
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc goes from 100 to 380 degrees, leaving a gap at the upper right; the arrow head sits
        // on its start and points clockwise into the gap.
        p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kGlyph);
        p.drawPolygon(QPolygonF({QPointF(6.5, 0.8), QPointF(10.5, 3.2), QPointF(6.5, 5.8)}));
    } else if (kind == 1) {
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4.5)}));
    } else {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing text needs the application object first. It also removes the options Qt itself
    // understands from argc, so the argument check has to come after it.
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: MakeSettingDialogImages <resources folder>");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Each entry pairs a path with its picture. The path serves twice: as the alias in the
    // resource file and, behind ui/, as the place on disk.
    QVector<QPair<QString, QImage>> images;
    const QString setting = QStringLiteral("Setting/");

    const std::pair<const char*, Glyph> pages[] = {
        {"View", EyeGlyph}, {"General", GearGlyph}, {"Clinic", ClinicGlyph}, {"Shortcuts", KeysGlyph}};
    for (const auto& [name, glyph] : pages) {
        const QString stem = setting + QStringLiteral("button/") + QLatin1String(name);
        images.append({stem + QStringLiteral(".png"), PagePicture(QLatin1String(name), State::Normal, glyph)});
        images.append({stem + QStringLiteral("_Over.png"), PagePicture(QLatin1String(name), State::Hover, glyph)});
        images.append(
            {stem + QStringLiteral("_Pressed.png"), PagePicture(QLatin1String(name), State::Pressed, glyph)});
    }
    images.append({setting + QStringLiteral("setting_ComboBox120x16_Nor.png"), ComboFace(120, State::Normal)});
    images.append({setting + QStringLiteral("setting_ComboBox120x16_Over.png"), ComboFace(120, State::Hover)});
    images.append({setting + QStringLiteral("setting_ComboBox120x16_Pressed.png"), ComboFace(120, State::Pressed)});
    images.append({setting + QStringLiteral("setting_ComboBox67x16_Nor.png"), ComboFace(67, State::Normal)});
    const QString abutment = QStringLiteral("Panorama/AbutmentComboBox/");
    // The 67 pixel combo's hover and pressed faces go under the Panorama path, unlike its normal
    // face.
    images.append({abutment + QStringLiteral("Abutment_ComboBox_Over.png"), ComboFace(67, State::Hover)});
    images.append({abutment + QStringLiteral("Abutment_ComboBox_Pressed.png"), ComboFace(67, State::Pressed)});
    images.append({abutment + QStringLiteral("ArrowDownIcon.png"), ArrowDown()});
    // Qt resource paths are case-sensitive, so the mixed spellings Checkbox and CheckBox are part
    // of the names.
    images.append({setting + QStringLiteral("Checkbox.png"), CheckBox(false, false)});
    images.append({setting + QStringLiteral("CheckBox_Pressed.png"), CheckBox(true, false)});
    images.append({setting + QStringLiteral("Checkbox_Checked.png"), CheckBox(true, false)});
    const QString key = setting + QStringLiteral("91x23button/91x23 button");
    // These faces carry no words, whereas the bottom buttons below have their labels painted into
    // the image.
    images.append({key + QStringLiteral(".png"), Face(QSize(91, 23), State::Normal, QString(), 0, 3)});
    images.append({key + QStringLiteral("_Over.png"), Face(QSize(91, 23), State::Hover, QString(), 0, 3)});
    images.append({key + QStringLiteral("_Pressed.png"), Face(QSize(91, 23), State::Pressed, QString(), 0, 3)});
    const std::pair<const char*, const char*> bottoms[] = {
        {"InitButton", "Reset"}, {"aboutButton", "About"}, {"saveButton", "Save"}};
    for (const auto& [stem, label] : bottoms) {
        const QString path = QStringLiteral("button/SettingButton/") + QLatin1String(stem);
        images.append({path + QStringLiteral("_nor.png"), Face(QSize(102, 28), State::Normal, QLatin1String(label))});
        images.append({path + QStringLiteral("_over.png"), Face(QSize(102, 28), State::Hover, QLatin1String(label))});
        images.append(
            {path + QStringLiteral("_pressed.png"), Face(QSize(102, 28), State::Pressed, QLatin1String(label))});
    }
    // Implant: the panorama over the sections; MPR: two by two; Cross: the nine sections.
    images.append({setting + QStringLiteral("Implant.png"),
                   LayoutPicture({QRectF(0, 0, 1, 0.55), QRectF(0, 0.55, 1.0 / 3, 0.45),
                                  QRectF(1.0 / 3, 0.55, 1.0 / 3, 0.45), QRectF(2.0 / 3, 0.55, 1.0 / 3, 0.45)},
                                 0)});
    images.append({setting + QStringLiteral("MPR.png"),
                   LayoutPicture({QRectF(0, 0, 0.5, 0.5), QRectF(0.5, 0, 0.5, 0.5), QRectF(0, 0.5, 0.5, 0.5),
                                  QRectF(0.5, 0.5, 0.5, 0.5)},
                                 3)});
    QVector<QRectF> nine;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            nine.append(QRectF(c / 3.0, r / 3.0, 1.0 / 3, 1.0 / 3));
    // The tiles are listed row by row, so index 4 is row 1, column 1: the middle one.
    images.append({setting + QStringLiteral("Cross.png"), LayoutPicture(nine, 4)});

    // Opening a file does not create its folder, so the resources folder must already exist; only
    // the folders below it are made later.
    QFile qrc(out.filePath(QStringLiteral("settingdialog.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream qs(&qrc);
    qs << "<RCC>\n <qresource prefix=\"/solvaneViewer/Resources\">\n";
    for (const auto& entry : images) {
        const QString file = QStringLiteral("ui/") + entry.first;
        // Saving an image does not create folders either, so each entry's folder is made first.
        QDir().mkpath(QFileInfo(out.filePath(file)).path());
        if (!entry.second.save(out.filePath(file), "PNG", 9))
            return 1;
        // File paths in the list are relative to the resource file. Setting/MPR.png is read from
        // ui/Setting/MPR.png and compiled in as :/solvaneViewer/Resources/Setting/MPR.png. Names
        // are written unescaped, so they must not contain XML special characters.
        qs << "  <file alias=\"" << entry.first << "\">" << file << "</file>\n";
    }
    qs << " </qresource>\n <qresource prefix=\"/images\">\n";
    const QString hover = QStringLiteral("ui/Setting/checkbox_unchecked_hover.png");
    // This needs ui/Setting, which the loop above has already made.
    if (!CheckBox(false, true).save(out.filePath(hover), "PNG", 9))
        return 1;
    qs << "  <file alias=\"checkbox_unchecked_hover.png\">" << hover << "</file>\n";
    qs << " </qresource>\n <qresource prefix=\"/icon\">\n";
    const char* icons[] = {"reset.png", "ok_icon.png", "cancel_icon.png"};
    for (int i = 0; i < 3; ++i) {
        // Here alias and disk path differ: ui/Setting/icon/reset.png is compiled in as
        // :/icon/resource/common/icon/reset.png.
        const QString alias = QStringLiteral("resource/common/icon/") + QLatin1String(icons[i]);
        const QString file = QStringLiteral("ui/Setting/icon/") + QLatin1String(icons[i]);
        QDir().mkpath(QFileInfo(out.filePath(file)).path());
        if (!BottomIcon(i).save(out.filePath(file), "PNG", 9))
            return 1;
        qs << "  <file alias=\"" << alias << "\">" << file << "</file>\n";
    }
    qs << " </qresource>\n</RCC>\n";
    return 0;
}
