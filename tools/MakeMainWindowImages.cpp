// Draws the main window's title-bar, window-button and tab images and writes
// the resource file that compiles them in. Run: MakeMainWindowImages <resources folder>.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Not every image exists in all four states; main decides which ones are written.
enum class State { Normal, Over, Pressed, Disabled };

const QColor kTitleBar(30, 37, 45);
const QColor kAccent(0x2f, 0x7f, 0xb8);
const QColor kAccentLight(0x5a, 0xa6, 0xdb);
const QColor kLime(0xbd, 0xd3, 0x2d);
const QColor kGlyph(0xdb, 0xe3, 0xe9);

// Normal leaves the switch and takes the return at the end, which also gives a colour for a value
// outside the enum.
QColor GlyphColor(State s)
{
    switch (s) {
    case State::Over: return Qt::white;
    case State::Pressed: return Qt::white;
    case State::Disabled: return QColor(0x5a, 0x63, 0x6b);
    case State::Normal: break;
    }
    return kGlyph;
}

// The rounded plate behind a 30 px command button's glyph.
void DrawPlate(QPainter& p, const QRectF& r, State s)
{
    // Without a plate the pixels stay transparent, so only the glyph shows on whatever is behind
    // the button.
    if (s == State::Normal || s == State::Disabled)
        return;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (s == State::Over) {
        g.setColorAt(0, QColor(0x4a, 0x56, 0x61));
        g.setColorAt(1, QColor(0x36, 0x41, 0x4a));
        p.setPen(QPen(QColor(0x62, 0x70, 0x7c), 1));
    } else {
        g.setColorAt(0, kAccent);
        g.setColorAt(1, QColor(0x22, 0x5c, 0x87));
        p.setPen(QPen(kAccentLight, 1));
    }
    p.setBrush(g);
    // For a 30 px button the outline, with its 1 px pen, covers 1 to 29 and leaves a clear pixel
    // all round. The painter keeps this pen and brush afterwards, so the glyph functions must set
    // their own.
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
}

// Works in the button's 30 x 30 coordinates. The flag picks what goes above the shared folder
// outline: a sheet's corner if set, otherwise an upward arrow.
void DrawFolder(QPainter& p, const QColor& c, bool project)
{
    QPainterPath back;
    back.moveTo(6, 10);
    back.lineTo(12, 10);
    back.lineTo(14, 12);
    back.lineTo(24, 12);
    back.lineTo(24, 22);
    back.lineTo(6, 22);
    back.closeSubpath();
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(back);
    p.drawLine(QPointF(6, 15), QPointF(24, 15));
    if (project) {
        // A small document sheet standing in the folder.
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        // Two filled bars, one along the top and one down the right side, meet at (24, 6) and
        // suggest the corner of the sheet.
        p.drawRect(QRectF(17, 6, 7, 2));
        p.drawRect(QRectF(22, 6, 2, 5));
    } else {
        // The shaft of the arrow; the next two strokes form its head, with the tip at (15, 5).
        p.drawLine(QPointF(15, 5), QPointF(15, 9));
        p.drawLine(QPointF(13, 7), QPointF(15, 5));
        p.drawLine(QPointF(17, 7), QPointF(15, 5));
    }
}

void DrawDisk(QPainter& p, const QColor& c)
{
    QPainterPath body;
    body.moveTo(7, 7);
    body.lineTo(20, 7);
    // The slanted top right corner that makes the square read as a floppy disk.
    body.lineTo(23, 10);
    body.lineTo(23, 23);
    body.lineTo(7, 23);
    body.closeSubpath();
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.drawRect(QRectF(10, 7, 8, 5));
    p.drawRect(QRectF(10, 16, 10, 7));
}

void DrawGear(QPainter& p, const QColor& c)
{
    const QPointF centre(15, 15);
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees alternate between tooth tops at radius 9 and gaps at radius
    // 6.8. Each step adds two points about 10.2 degrees either side of its middle, so it covers
    // 20.5 degrees and the remaining 2 become the sloping flank to the next step.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i * kPi) / teeth - kPi / (teeth * 2.2);
        const double a1 = (i * kPi) / teeth + kPi / (teeth * 2.2);
        const double r = (i % 2 == 0) ? 9.0 : 6.8;
        const QPointF p0 = centre + QPointF(std::cos(a0) * r, std::sin(a0) * r);
        const QPointF p1 = centre + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        // Only the first point may start the path; another moveTo would break the outline into
        // separate pieces.
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 3.0, 3.0);
    // The middle circle lies inside both outlines, so odd-even filling leaves it empty as the
    // gear's hole.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(gear);
}

// The glyph is a callback, so every command button shares the same size, plate and colour rule. It
// is painted after the plate, on the same antialiased painter.
QImage CommandButton(State s, const std::function<void(QPainter&, const QColor&)>& glyph)
{
    QImage img(30, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    DrawPlate(p, QRectF(0, 0, 30, 30), s);
    glyph(p, GlyphColor(s));
    return img;
}

// Maximize and Restore are separate pictures for the same corner of the title bar.
enum class WinGlyph { Minimize, Maximize, Restore, Close };

QImage WindowButton(State s, WinGlyph g)
{
    QImage img(15, 15, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (s != State::Normal) {
        // Anything but Normal and Over gets the pressed colour here; main asks for no disabled
        // window buttons.
        QColor bg = s == State::Over ? QColor(0x4a, 0x56, 0x61) : kAccent;
        // Close replaces the usual ground with red, darker when pressed.
        if (g == WinGlyph::Close)
            bg = s == State::Over ? QColor(0xc4, 0x3c, 0x3c) : QColor(0x9a, 0x2a, 0x2a);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(0, 0, 15, 15), 3, 3);
    }
    const QColor c = s == State::Normal ? kGlyph : Qt::white;
    // Square caps lengthen each open line by half the pen width, 0.7 px, at both ends, and mitred
    // joins keep the corners of the boxes sharp.
    p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    switch (g) {
    case WinGlyph::Minimize: p.drawLine(QPointF(4, 10.5), QPointF(11, 10.5)); break;
    case WinGlyph::Maximize: p.drawRect(QRectF(4, 4, 7, 7)); break;
    case WinGlyph::Restore:
        p.drawRect(QRectF(3.5, 6, 5.5, 5.5));
        // Only the visible part of the rear window is traced. The line starts on the top edge of
        // the front square, at (6, 6), and ends on its right edge, at (9, 9), so nothing crosses
        // the front one.
        p.drawPolyline(QPolygonF({QPointF(6, 6), QPointF(6, 3.5), QPointF(11.5, 3.5), QPointF(11.5, 9), QPointF(9, 9)}));
        break;
    case WinGlyph::Close:
        p.drawLine(QPointF(4.5, 4.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 4.5), QPointF(4.5, 10.5));
        break;
    }
    return img;
}

// A stylised molar: crown and two roots.
QPainterPath ToothPath(double s, const QPointF& o)
{
    QPainterPath t;
    // Converts design units to image pixels: scale by s, then shift by o. The outline spans x 2 to
    // 14 and is symmetric about x 8.
    const auto P = [&](double x, double y) { return o + QPointF(x * s, y * s); };
    t.moveTo(P(2, 5));
    t.cubicTo(P(2, 1), P(6, 0.5), P(8, 2.5));
    t.cubicTo(P(10, 0.5), P(14, 1), P(14, 5));
    t.cubicTo(P(14, 9), P(13, 11), P(12.5, 15));
    t.cubicTo(P(12.2, 17), P(10.8, 17), P(10.5, 15));
    // Up the inner side of the right root, over the arch between the roots, then down into the
    // left one.
    t.lineTo(P(9.6, 10.5));
    t.cubicTo(P(9.2, 9.6), P(6.8, 9.6), P(6.4, 10.5));
    t.lineTo(P(5.5, 15));
    t.cubicTo(P(5.2, 17), P(3.8, 17), P(3.5, 15));
    t.cubicTo(P(3, 11), P(2, 9), P(2, 5));
    t.closeSubpath();
    return t;
}

// Written as a title-bar PNG and, enlarged, as the window's icon.
QImage Logo()
{
    QImage img(30, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 4, 0, 26);
    g.setColorAt(0, kAccentLight);
    g.setColorAt(1, kAccent);
    p.setBrush(g);
    p.setPen(QPen(QColor(0xe8, 0xf2, 0xfa), 1.0));
    // The tooth's axis at x 8 lands on 8 * 1.4 + 3.8 = 15, the middle of the 30 px image.
    p.drawPath(ToothPath(1.4, QPointF(3.8, 2.5)));
    p.setPen(QPen(kLime, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 10), QPointF(21, 10));
    return img;
}

QImage Banner()
{
    QImage img(222, 30, QImage::Format_ARGB32_Premultiplied);
    // An opaque ground in the title bar's colour, unlike the transparent buttons and logo.
    img.fill(kTitleBar);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    const QString first = QStringLiteral("solvane");
    const QString second = QStringLiteral("Viewer");
    const QFontMetrics fm(f);
    // The two words are drawn separately to get two colours but are measured together, so that
    // they can be placed as one.
    const int w = fm.horizontalAdvance(first) + fm.horizontalAdvance(second);
    // Right-aligned with a 16 px margin: if the words measure 120 px, they start at x 86 and end
    // at 206. A wider font moves the start left, and the separator goes with it.
    const int x = 222 - 16 - w;
    // Puts the baseline about half the ascent below the middle line, y 15, then lifts it by 2. An
    // ascent of 14 gives 20.
    const int base = 15 + fm.ascent() / 2 - 2;
    p.setPen(kGlyph);
    p.drawText(x, base, first);
    p.setPen(kAccentLight);
    p.drawText(x + fm.horizontalAdvance(first), base, second);
    p.setPen(QPen(QColor(0x45, 0x50, 0x5b), 1));
    p.drawLine(QPointF(x - 12.5, 7), QPointF(x - 12.5, 23));
    return img;
}

// Tab background: a vertical strip as wide as the west tab bar, tiling.
QImage TabImage(State s)
{
    QImage img(40, 140, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // The colour changes only from left to right, so copies stacked vertically show no jump in the
    // gradient.
    QLinearGradient g(0, 0, 40, 0);
    switch (s) {
    case State::Normal:
        g.setColorAt(0, QColor(0x36, 0x41, 0x4a));
        g.setColorAt(1, QColor(0x2b, 0x34, 0x3c));
        break;
    case State::Over:
        g.setColorAt(0, QColor(0x4a, 0x56, 0x61));
        g.setColorAt(1, QColor(0x3c, 0x47, 0x51));
        break;
    case State::Pressed:
        g.setColorAt(0, kAccent);
        g.setColorAt(1, QColor(0x22, 0x5c, 0x87));
        break;
    case State::Disabled:
        g.setColorAt(0, QColor(0x2a, 0x30, 0x36));
        g.setColorAt(1, QColor(0x24, 0x29, 0x2e));
        break;
    }
    // Covers the whole image with opaque colour, so the uninitialised pixels of the new QImage
    // never show.
    p.fillRect(img.rect(), g);
    // Separators between the stacked tabs.
    p.setPen(QColor(0x14, 0x1a, 0x20));
    // Antialiasing is off here, so whole-number coordinates fill exactly one row, both ends
    // included. This dark row and the lighter one below it look like a groove.
    p.drawLine(0, 0, 39, 0);
    p.setPen(s == State::Pressed ? kAccentLight : QColor(0x4a, 0x56, 0x61));
    p.drawLine(0, 1, 39, 1);
    if (s == State::Pressed) {
        // Drawn last so that the 3 px marker on the selected tab also covers the left ends of the
        // separator rows.
        p.fillRect(QRect(0, 0, 3, 140), kLime);
    }
    return img;
}

// Writes one PNG under root/mainwindow/, creating folders as needed. The relative name is added to
// files only after a successful write, so the resource file lists no image that failed to save.
bool Save(const QImage& img, const QString& root, const QString& rel, QStringList* files)
{
    const QString path = QDir(root).filePath(QStringLiteral("mainwindow/") + rel);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.save(path, "PNG")) {
        qWarning("cannot write %s", qPrintable(path));
        return false;
    }
    files->append(rel);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before Banner, which measures and draws text.
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: MakeMainWindowImages <resources folder>");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QStringList files;
    // Stays false once any image fails. Because &= always evaluates its right-hand side, the
    // remaining images are still attempted; an && chain would skip them.
    bool ok = true;
    const QString cmd = QStringLiteral("TitleBtr Icon/");
    const struct
    {
        // Becomes the suffix of the file name, as in TitleBtr Icon/Open_Normal.png, so its case
        // matters.
        const char* name;
        State state;
    } states[] = {{"Normal", State::Normal}, {"Over", State::Over}, {"Pressed", State::Pressed},
                  {"Disabled", State::Disabled}};
    for (const auto& st : states) {
        const QString suffix = QStringLiteral("_%1.png").arg(QLatin1String(st.name));
        // The lambda fixes the folder's third argument, since CommandButton passes a glyph only
        // the painter and the colour.
        ok &= Save(CommandButton(st.state, [](QPainter& p, const QColor& c) { DrawFolder(p, c, false); }), root,
                   cmd + QStringLiteral("Open") + suffix, &files);
        ok &= Save(CommandButton(st.state, [](QPainter& p, const QColor& c) { DrawFolder(p, c, true); }), root,
                   cmd + QStringLiteral("ProOpen") + suffix, &files);
        // The disk and gear buttons have no disabled picture, so they get three files each and the
        // folders four.
        if (st.state == State::Disabled)
            continue;
        ok &= Save(CommandButton(st.state, DrawDisk), root, cmd + QStringLiteral("Save") + suffix, &files);
        ok &= Save(CommandButton(st.state, DrawGear), root, cmd + QStringLiteral("Setting") + suffix, &files);
    }
    ok &= Save(Logo(), root, cmd + QStringLiteral("icon1.png"), &files);
    ok &= Save(Banner(), root, cmd + QStringLiteral("BI.png"), &files);
    // The window's icon, in the format its name gives.
    {
        // Save always writes PNG, so its steps are repeated here for the ICO format, including
        // listing the file only on success.
        const QString rel = QStringLiteral("Ico/1.ico");
        const QString path = QDir(root).filePath(QStringLiteral("mainwindow/") + rel);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Enlarges the 30 px logo to 32 x 32. Writing ICO depends on Qt's image format plugin for
        // it; without that, save returns false and the run ends with status 1.
        const bool saved = Logo().scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path, "ICO");
        ok &= saved;
        if (saved)
            files << rel;
    }

    const QString win = cmd + QStringLiteral("windows title bar button/");
    // A separate table because these file names use lower case and there is no disabled state.
    const struct
    {
        const char* name;
        State state;
    } winStates[] = {{"normal", State::Normal}, {"over", State::Over}, {"pressed", State::Pressed}};
    for (const auto& st : winStates) {
        const QString suffix = QStringLiteral("_%1.png").arg(QLatin1String(st.name));
        ok &= Save(WindowButton(st.state, WinGlyph::Minimize), root, win + QStringLiteral("minimize") + suffix, &files);
        ok &= Save(WindowButton(st.state, WinGlyph::Maximize), root, win + QStringLiteral("maximize") + suffix, &files);
        ok &= Save(WindowButton(st.state, WinGlyph::Close), root, win + QStringLiteral("close") + suffix, &files);
        // Restore is written only as normal and over.
        if (st.state != State::Pressed)
            ok &= Save(WindowButton(st.state, WinGlyph::Restore), root,
                       win + QStringLiteral("previous size") + suffix, &files);
    }
    ok &= Save(TabImage(State::Normal), root, QStringLiteral("tab/tab_normal.png"), &files);
    ok &= Save(TabImage(State::Over), root, QStringLiteral("tab/tab_over.png"), &files);
    ok &= Save(TabImage(State::Pressed), root, QStringLiteral("tab/tab_pressed.png"), &files);
    ok &= Save(TabImage(State::Disabled), root, QStringLiteral("tab/tab_disabled.png"), &files);

    // Opened only after the images, because the list must be complete by then. Saving them has
    // also created the resources folder if it was not there.
    QFile qrc(QDir(root).filePath(QStringLiteral("mainwindow.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 1;
    QTextStream out(&qrc);
    out << "<RCC>\n <qresource prefix=\"/solvaneViewer/Resources\">\n";
    // Sorting makes the order of entries independent of the order in which the images are drawn.
    files.sort();
    for (const QString& f : files)
        out << "  <file alias=\"" << f << "\">mainwindow/" << f << "</file>\n";
    out << " </qresource>\n</RCC>\n";
    // The resource file is written even if some images failed, listing those that succeeded; the
    // exit status reports the failure.
    return ok ? 0 : 1;
}
