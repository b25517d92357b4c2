// Draws the report work space's images (tool column, layout buttons, slot
// buttons of the import dialogs, check boxes) into resources/ui and writes
// resources/report.qrc, in the tool panel's look.
// Usage: MakeReportImages <resources folder>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <functional>

#include "ButtonPictograms.h"

namespace {

using pictogram::Look;
// Must be set in main before the first Save, which resolves its paths against it.
QString g_root;
// Collects the saved aliases in call order for main to list at the end, so everything that draws
// has to run before the .qrc is written.
QStringList g_aliases;

// The alias must include the extension. It names the resource and, below ui/, the file, whose
// folder is created when needed.
void Save(const QImage& image, const QString& alias)
{
    const QString file = QDir(g_root).filePath("ui/" + alias);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!image.save(file, "PNG"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    g_aliases << alias;
}

// Paints the button background for a look over the whole image. Callers open a second painter on
// the result to add their glyph.
QImage Tile(int w, int h, Look look)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    pictogram::Tile(p, QRectF(0, 0, w, h), look);
    return img;
}

// The normal look falls to the default and gets no suffix, so its picture bears the plain name:
// Printing.png beside Printing_Over.png.
QString Suffix(Look l)
{
    switch (l) {
    case Look::Hover: return "_Over";
    case Look::Pressed: return "_Pressed";
    case Look::PressedHover: return "_PressedOver";
    case Look::Disabled: return "_Disabled";
    default: return QString();
    }
}

using Glyph = std::function<void(QPainter&, const pictogram::Ink&)>;

// A 58 px tool button: the glyph on a 24-unit grid, as the tool panel draws.
void ToolButton(const QString& alias, const Glyph& glyph, const QList<Look>& looks)
{
    for (Look l : looks) {
        QImage img = Tile(58, 58, l);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        pictogram::Ink ink = pictogram::InkOf(l);
        // The stroke is given in grid units and scaled with the glyph: 2 * 24 / 34 is about 1.41
        // units, which the 34 / 24 scale brings back to 2 px.
        ink.stroke = 2.0 * 24 / 34;
        // These transforms apply to a point in reverse order: the grid's middle (12, 12) moves to
        // the origin, is scaled, and lands on the tile's centre (29, 29). The 24 units then cover
        // pixels 12 to 46.
        p.translate(29, 29);
        p.scale(34.0 / 24, 34.0 / 24);
        // Half a unit less upward shift sets a pressed glyph about 0.7 px lower, so it seems to
        // sink with the button.
        p.translate(-12, pictogram::IsPressed(l) ? -11.5 : -12);
        glyph(p, ink);
        p.end();
        Save(img, alias + Suffix(l) + ".png");
    }
}

// The width is in grid units, so this pen suits a painter on which ToolButton has set up the
// 24-unit grid.
QPen Pen(const pictogram::Ink& ink, const QColor& c)
{
    return QPen(c, ink.stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void DeleteAllGlyph(QPainter& p, const pictogram::Ink& ink)
{
    // A page with marks, crossed out.
    p.setPen(Pen(ink, ink.line));
    p.drawRect(QRectF(4, 3, 13, 17));
    p.drawLine(QPointF(7, 8), QPointF(14, 8));
    p.drawLine(QPointF(7, 12), QPointF(12, 12));
    // The cross comes last so that it lies over the page's lower right corner, which it overlaps.
    p.setPen(Pen(ink, ink.accent));
    p.drawLine(QPointF(13, 13), QPointF(21, 21));
    p.drawLine(QPointF(21, 13), QPointF(13, 21));
}

void ColorGlyph(QPainter& p, const pictogram::Ink& ink)
{
    const QColor swatches[3] = {QColor(230, 70, 60), QColor(90, 200, 90), QColor(70, 140, 230)};
    const QPointF at[3] = {{9, 9}, {15, 9}, {12, 15}};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QColor c = swatches[i];
        // The discs have radius 5 and centres about 6 to 7 units apart, so they overlap; the
        // slight transparency lets the colours mix there.
        c.setAlpha(210);
        p.setBrush(c);
        p.drawEllipse(at[i], 5, 5);
    }
    // With the last swatch's brush still set, the ring below would be filled and cover the three
    // discs.
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(ink, ink.line));
    p.drawEllipse(QPointF(12, 12), 10, 10);
}

void FontGlyph(QPainter& p, const pictogram::Ink& ink)
{
    // A serif "A" with a small "a".
    p.setPen(Pen(ink, ink.line));
    p.drawLine(QPointF(3, 20), QPointF(9, 4));
    p.drawLine(QPointF(9, 4), QPointF(15, 20));
    // At this height the legs are at 5.25 and 12.75, so the bar ends just inside them and its
    // round caps close the gap.
    p.drawLine(QPointF(5.5, 14), QPointF(12.5, 14));
    p.setPen(Pen(ink, ink.accent));
    // The bowl's right edge is 18.5 + 2.8 = 21.3, exactly where the stem below stands; change them
    // together.
    p.drawEllipse(QPointF(18.5, 17), 2.8, 3);
    p.drawLine(QPointF(21.3, 13), QPointF(21.3, 20));
}

void PrintGlyph(QPainter& p, const pictogram::Ink& ink)
{
    p.setPen(Pen(ink, ink.line));
    p.drawRect(QRectF(7, 3, 10, 6));
    p.drawRoundedRect(QRectF(3, 9, 18, 8), 1.5, 1.5);
    p.drawRect(QRectF(7, 14, 10, 7));
    p.setPen(Pen(ink, ink.accent));
    p.drawLine(QPointF(9, 17), QPointF(15, 17));
    // A point takes the shape of the pen's round cap, so this shows as a dot one stroke wide.
    p.drawPoint(QPointF(18, 12));
}

void PdfGlyph(QPainter& p, const pictogram::Ink& ink)
{
    p.setPen(Pen(ink, ink.line));
    QPainterPath page;
    page.moveTo(5, 2);
    page.lineTo(14, 2);
    page.lineTo(19, 7);
    page.lineTo(19, 22);
    page.lineTo(5, 22);
    page.closeSubpath();
    p.drawPath(page);
    // This line and the next fold down the corner that the outline cuts off between (14, 2) and
    // (19, 7).
    p.drawLine(QPointF(14, 2), QPointF(14, 7));
    p.drawLine(QPointF(14, 7), QPointF(19, 7));
    QFont f("DejaVu Sans");
    f.setBold(true);
    // In grid units too: on the tile the letters are 6 * 34 / 24 = 8.5 px high.
    f.setPixelSize(6);
    p.setFont(f);
    p.setPen(ink.accent);
    p.drawText(QRectF(5, 11, 14, 8), Qt::AlignCenter, "PDF");
}

void ImageGlyph(QPainter& p, const pictogram::Ink& ink)
{
    // A picture coming in: frame with a hill and sun, an arrow into it.
    p.setPen(Pen(ink, ink.line));
    p.drawRect(QRectF(3, 6, 15, 13));
    // An open path drawn with no brush set, so the hill stays an outline.
    QPainterPath hill;
    hill.moveTo(4, 18);
    hill.lineTo(9, 12);
    hill.lineTo(12, 15);
    hill.lineTo(14, 13);
    hill.lineTo(17, 18);
    p.drawPath(hill);
    p.setPen(Pen(ink, ink.accent));
    p.drawLine(QPointF(21, 2), QPointF(21, 10));
    p.drawLine(QPointF(18, 7), QPointF(21, 10));
    p.drawLine(QPointF(24 - 0.5, 7), QPointF(21, 10));
}

// The cells of a page layout in a unit square (same arrangement as the page).
QList<QRectF> LayoutCells(int layout)
{
    // Cells are fractions of the page, and their order in the list is the order in which
    // LayoutTile counts them. Layout 4, for example, goes down the left column before the tall
    // right cell. Layout 7 and unknown numbers get the four quarters.
    switch (layout) {
    case 1: return {QRectF(0, 0, 1, 1)};
    case 2: return {QRectF(0, 0, .5, 1), QRectF(.5, 0, .5, 1)};
    case 3: return {QRectF(0, 0, .5, 1), QRectF(.5, 0, .5, .5), QRectF(.5, .5, .5, .5)};
    case 4: return {QRectF(0, 0, .5, .5), QRectF(0, .5, .5, .5), QRectF(.5, 0, .5, 1)};
    case 5: return {QRectF(0, 0, .5, .5), QRectF(.5, 0, .5, .5), QRectF(0, .5, 1, .5)};
    case 6: return {QRectF(0, 0, 1, .5), QRectF(0, .5, .5, .5), QRectF(.5, .5, .5, .5)};
    default: return {QRectF(0, 0, .5, .5), QRectF(.5, 0, .5, .5), QRectF(0, .5, .5, .5), QRectF(.5, .5, .5, .5)};
    }
}

QImage LayoutTile(int layout, int size, Look look, bool numbered)
{
    QImage img = Tile(size, size, look);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const pictogram::Ink ink = pictogram::InkOf(look);
    // An upright page centred on the tile: for size 50 it starts at (10, 8) and is 30 wide and 34
    // high.
    const QRectF page(size * 0.2, size * 0.16, size * 0.6, size * 0.68);
    int n = 1;
    for (const QRectF& c : LayoutCells(layout)) {
        // Maps a unit cell onto the page. For size 50 the second cell of layout 3 becomes x 25, y
        // 8, width 15 and height 17.
        const QRectF r(page.x() + c.x() * page.width(), page.y() + c.y() * page.height(), c.width() * page.width(),
                       c.height() * page.height());
        QColor fill = ink.accent;
        fill.setAlpha(70);
        p.setBrush(fill);
        p.setPen(QPen(ink.line, 1.2));
        // One pixel off each side leaves a 2 px gap between neighbouring cells.
        p.drawRect(r.adjusted(1, 1, -1, -1));
        if (numbered) {
            QFont f("DejaVu Sans");
            f.setBold(true);
            // Integer division gives 6 for a 50 px tile, so the lower limit of 7 applies there.
            f.setPixelSize(qMax(7, size / 8));
            p.setFont(f);
            p.drawText(r, Qt::AlignCenter, QString::number(n));
        }
        ++n;
    }
    return img;
}

void LayoutButtons()
{
    // Seven layouts in three looks make 21 pictures, from Layout1.png to Layout7_Pressed.png.
    for (int n = 1; n <= 7; ++n)
        for (Look l : {Look::Normal, Look::Hover, Look::Pressed})
            Save(LayoutTile(n, 50, l, false), QString("MainTool/report/LayoutGroup/Layout%1%2.png").arg(n).arg(Suffix(l)));
    // Ties the names to LayoutCells numbers, which do not simply count up: 3C is layout 6 and 2x2
    // is layout 7. Layout 5 has no entry here.
    const struct { const char* name; int layout; } small[] = {
        {"Layout1x1Btn_Small", 1}, {"Layout2x1Btn_Small", 2}, {"Layout3DBtn_Small", 3},
        {"Layout3ABtn_Small", 4}, {"Layout3CBtn_Small", 6}, {"Layout2x2Btn_Small", 7}};
    // These six get their disabled picture here; the loop after it adds the other looks for 1x1
    // alone.
    for (const auto& s : small)
        Save(LayoutTile(s.layout, 50, Look::Disabled, false), QString("Report/%1_Disabled.png").arg(s.name));
    for (Look l : {Look::Normal, Look::Hover, Look::Pressed})
        Save(LayoutTile(1, 50, l, false), QString("Report/Layout1x1Btn_Small%1.png").arg(Suffix(l)));
}

// The slot buttons of the import dialogs: a flat cell, blue when chosen.
void SlotButtons()
{
    // w and h set the size drawn, not the numbers in the name: LayoutBtn_54x110 is 50 x 100
    // pixels.
    const struct { const char* name; int w, h; } sizes[] = {
        {"LayoutBtn_110x110", 100, 100}, {"LayoutBtn_54x110", 50, 100}, {"LayoutBtn_54x54", 50, 50},
        {"LayoutBtn_110x54", 100, 50}};
    for (const auto& s : sizes) {
        for (Look l : {Look::Normal, Look::Hover, Look::Pressed, Look::Disabled}) {
            QImage img(s.w, s.h, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            // Inset by one pixel to leave a transparent edge around the cell, which the Tile
            // helper above would paint over.
            pictogram::Tile(p, QRectF(1, 1, s.w - 2, s.h - 2), l);
            p.end();
            Save(img, QString("MainTool/report/ReportLyoutDialog/Icon/%1%2.png").arg(s.name).arg(Suffix(l)));
        }
    }
}

void CheckBoxes()
{
    for (bool on : {false, true}) {
        QImage img(13, 13, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x8a, 0x9b, 0xa8), 1));
        p.setBrush(QColor(0x23, 0x2b, 0x33));
        // With a 1 px pen, the half-pixel offset puts the frame exactly on the outer pixels of the
        // 13 px image.
        p.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 2, 2);
        if (on) {
            p.setPen(QPen(QColor(0x5a, 0xb4, 0xea), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The tick's three points: down from the left to its lowest point at (5.5, 9.5), then
            // up to the right.
            p.drawPolyline(QPolygonF({{3, 6.5}, {5.5, 9.5}, {10, 3.5}}));
        }
        p.end();
        // The aliases differ in the case of the b as well as in the suffix. Resource paths are
        // case-sensitive, so code that loads them must match this spelling.
        Save(img, on ? "Report/CheckBox_Pressed.png" : "Report/Checkbox.png");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform plugin when it is built; no
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakeReportImages <resources folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    // With this list each ToolButton call writes three files, adding the look's suffix and .png to
    // the alias it is given.
    const QList<Look> three = {Look::Normal, Look::Hover, Look::Pressed};
    ToolButton("MainTool/report/AnnotationDeleteAll", DeleteAllGlyph, three);
    ToolButton("MainTool/report/ColorDialog", ColorGlyph, three);
    ToolButton("MainTool/report/TextDialog", FontGlyph, three);
    ToolButton("MainTool/report/Printing", PrintGlyph, three);
    ToolButton("MainTool/report/PdfExport", PdfGlyph, three);
    ToolButton("MainTool/report/image", ImageGlyph, three);
    // The text tool lacks only its hover picture.
    {
        QImage img = Tile(58, 58, Look::Hover);
        QPainter p(&img);
        // Uses the shared pictogram at 34 px, the size to which ToolButton scales its own glyphs,
        // so this picture matches its neighbours.
        pictogram::Draw(p, "Text", QRectF(img.rect()), 34, Look::Hover);
        p.end();
        Save(img, "MainTool/report/Text_Over.png");
    }
    LayoutButtons();
    SlotButtons();
    CheckBoxes();

    // Comes after all drawing, when the alias list is complete. It lies in the root so that its
    // ui/ entries resolve from there.
    QFile qrc(QDir(g_root).filePath("report.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&qrc);
    out << "<RCC>\n <qresource prefix=\"/solvaneViewer/Resources\">\n";
    for (const QString& a : g_aliases)
        out << "  <file alias=\"" << a << "\">ui/" << a << "</file>\n";
    out << " </qresource>\n</RCC>\n";
    return 0;
}
