// Draws the images the style sheets name and writes the resource file that
// compiles them in. Run: MakeStyleImages <resources folder>.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QMap>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>

#include "ButtonPictograms.h"
#include "Settings/StyleSheetUI.h"
#include "Settings/ViewComboBox.h"
#include "Settings/ViewerMessageBox.h"

namespace {

// The five looks an image name can ask for. StateOf picks one from the name, PaletteOf turns it
// into colours for the drawn shapes, and LookOf turns it into the matching look for pictograms.
enum class State { Normal, Hover, Pressed, PressedHover, Disabled };

struct Palette
{
    // DrawTab blends top into bottom, while DrawButton fills with bottom alone. glyph colours the
    // text DrawButton writes; border outlines both shapes.
    QColor top, bottom, border, glyph;
};

Palette PaletteOf(State s)
{
    // There is no default case, so a compiler that checks enum switches can point out a new State
    // that has no colours here. Normal breaks out and takes the colours returned after the switch.
    switch (s) {
    case State::Hover: return {QColor(0x5f, 0x70, 0x7d), QColor(0x47, 0x55, 0x60), QColor(0x8a, 0x9b, 0xa8), Qt::white};
    case State::Pressed: return {QColor(0x2f, 0x7f, 0xb8), QColor(0x22, 0x5c, 0x87), QColor(0x5a, 0xa6, 0xdb), Qt::white};
    case State::PressedHover: return {QColor(0x3f, 0x97, 0xd4), QColor(0x2b, 0x72, 0xa6), QColor(0x8c, 0xc6, 0xee), Qt::white};
    case State::Disabled: return {QColor(0x3a, 0x40, 0x46), QColor(0x33, 0x38, 0x3d), QColor(0x48, 0x4f, 0x56), QColor(0x70, 0x78, 0x80)};
    case State::Normal: break;
    }
    return {QColor(0x4a, 0x56, 0x61), QColor(0x36, 0x41, 0x4a), QColor(0x62, 0x70, 0x7c), QColor(0xdb, 0xe3, 0xe9)};
}

// Reads the state from the end of the name, ignoring case, so _Over, _OVer and _over all give
// Hover. Names with no known ending are Normal.
State StateOf(const QString& name)
{
    const QString n = name.toLower();
    if (n.endsWith(QLatin1String("pressedover")))
        return State::PressedHover;
    if (n.endsWith(QLatin1String("_over")) || n.endsWith(QLatin1String("_over_resize")))
        return State::Hover;
    // The bare names 1 and 2 carry no state word, so they are matched whole and drawn as pressed.
    if (n.endsWith(QLatin1String("pressed")) || name == QLatin1String("1") || name == QLatin1String("2"))
        return State::Pressed;
    // Searches the whole name instead of its end, which covers _Disable, _Disabled and _OnDisabled
    // with one test: Layout3ABtn_OnDisabled gives Disabled.
    if (n.contains(QLatin1String("disable")))
        return State::Disabled;
    return State::Normal;
}

// Strips the state endings so that all states of one button share a base, which both the glyph
// text and the pictogram lookup rely on. An ending missing from the list stays in the base, and
// the pictogram lookup then fails for that name.
QString BaseName(const QString& name)
{
    // The trailing + removes stacked endings in one go, and $ keeps the same words inside a name
    // untouched. The match is case-sensitive, so each spelling in use has its own entry:
    // reporttab_over becomes reporttab, but reporttab_normal stays as it is.
    static const QRegularExpression suffix(
        QStringLiteral("(_(Normal|Nor|Over|OVer|over|Pressed|pressed|PressedOver|Disabled|disabled|Disable|OnDisabled|Resize|Over_Resize))+$"));
    QString base = name;
    base.remove(suffix);
    return base;
}

// A short glyph text from the image name: its digits and capitals.
QString GlyphOf(const QString& name)
{
    const QString base = BaseName(name);
    QString g;
    for (const QChar c : base)
        if (c.isDigit() || c.isUpper())
            g += c;
    // A base without digits or capitals still needs a text, so its first two characters serve. An
    // empty base gives an empty glyph, which DrawButton skips.
    if (g.isEmpty() && !base.isEmpty())
        g = base.left(2);
    // One lone capital says little, so the following small letter joins it: Reversal_Disable has
    // the base Reversal, the capital R, and the glyph Re.
    if (g.size() == 1 && base.size() > 1 && base.at(1).isLower())
        g = base.left(2);
    // Three characters is the limit, which keeps the font size in DrawButton readable: Layout3ABtn
    // yields L3AB and is cut to L3A.
    return g.left(3);
}

// A palette image holding only the colours it uses, to keep the files small.
QImage Finish(const QImage& img)
{
    // Avoiding dither keeps flat areas flat, which also helps the PNG compress. The converted
    // table can hold entries no pixel uses; the loop below drops them.
    QImage indexed = img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QVector<QRgb> table = indexed.colorTable();
    // Maps an old colour index to its new one, with -1 for a colour not met yet. New indices are
    // handed out in the order the pixels are scanned, so the shortened table and the rewritten
    // pixels agree.
    QVector<int> remap(table.size(), -1);
    QVector<QRgb> used;
    for (int y = 0; y < indexed.height(); ++y) {
        uchar* line = indexed.scanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            // to refers to the slot of the old index. It must be fetched before line[x] is
            // overwritten, because the pixel holds that index until then.
            int& to = remap[line[x]];
            if (to < 0) {
                to = used.size();
                used.append(table[line[x]]);
            }
            line[x] = uchar(to);
        }
    }
    // The table may only be replaced once every pixel has been renumbered; the old indices would
    // point at the wrong colours in it.
    indexed.setColorTable(used);
    return indexed;
}

QImage Blank(QSize size)
{
    // A new QImage has undefined contents, so the fill is what makes the area outside the drawn
    // shapes transparent.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage DrawButton(QSize size, State state, const QString& glyph, bool withGlyph)
{
    QImage img = Blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette pal = PaletteOf(state);
    // Half a pixel of inset puts the one-pixel border on pixel centres, so antialiasing does not
    // smear it over two rows or cut it at the image edge.
    const QRectF r = QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(pal.bottom);
    p.setPen(pal.border);
    const qreal radius = qMin(size.width(), size.height()) > 20 ? 4 : 2;
    p.drawRoundedRect(r, radius, radius);
    if (withGlyph && !glyph.isEmpty()) {
        QFont f(QStringLiteral("Sans Serif"));
        f.setBold(true);
        // Takes the smaller of a height limit and a width limit, but at least 7 pixels. For a
        // 40x40 button with two characters that is min(40*2/5, 40*2/7) = min(16, 11) = 11; three
        // characters give 40*2/10 = 8. The divisions are whole-number ones.
        f.setPixelSize(qMax(7, qMin(size.height() * 2 / 5, size.width() * 2 / (glyph.size() * 3 + 1))));
        p.setFont(f);
        p.setPen(pal.glyph);
        p.drawText(r, Qt::AlignCenter, glyph);
    }
    return img;
}

// Draws a filled triangle pointing down, or right when down is false. The corners are fractions of
// the size: at 18x20 the down arrow runs from (4.5, 7.6) to (13.5, 7.6) with its tip at (9, 13.2).
QImage DrawArrow(QSize size, bool down, QColor color)
{
    QImage img = Blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const qreal w = size.width(), h = size.height();
    QPainterPath path;
    if (down) {
        path.moveTo(w * 0.25, h * 0.38);
        path.lineTo(w * 0.75, h * 0.38);
        path.lineTo(w * 0.5, h * 0.66);
    } else {
        path.moveTo(w * 0.38, h * 0.25);
        path.lineTo(w * 0.66, h * 0.5);
        path.lineTo(w * 0.38, h * 0.75);
    }
    path.closeSubpath();
    p.drawPath(path);
    return img;
}

QImage DrawStrip(QSize size, QColor c)
{
    QImage img = Blank(size);
    QPainter p(&img);
    // Paints rows 2 to 4. In the 7-pixel-high slider images this leaves two transparent rows above
    // and below, so the bar sits in the middle.
    p.fillRect(QRect(0, 2, size.width(), 3), c);
    return img;
}

// Draws a round slider handle. An empty letter leaves a plain disc, which is how the thumbs are
// drawn; the letter's size is fixed and does not follow the image size.
QImage DrawHandle(QSize size, const QString& letter, bool disabled)
{
    QImage img = Blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(disabled ? QColor(0x5a, 0x61, 0x68) : QColor(0x2f, 0x7f, 0xb8));
    p.setPen(disabled ? QColor(0x70, 0x78, 0x80) : QColor(0x8c, 0xc6, 0xee));
    p.drawEllipse(QRectF(img.rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(disabled ? QColor(0x9a, 0xa2, 0xa9) : Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, letter);
    return img;
}

QImage DrawPanel(QSize size)
{
    QImage img = Blank(size);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(0x2b, 0x32, 0x38));
    p.setPen(QColor(0x4a, 0x56, 0x61));
    // A one-pixel pen draws the right and bottom edges just outside the rectangle's own size, so
    // without the -1 both would fall off the image.
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    return img;
}

QImage DrawTab(QSize size, State state)
{
    QImage img = Blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette pal = PaletteOf(state);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, pal.top);
    g.setColorAt(1, pal.bottom);
    p.setBrush(g);
    p.setPen(pal.border);
    QPainterPath path;
    const qreal w = size.width() - 0.5, h = size.height();
    // The outline starts and ends at the bottom edge and is left open. Filling closes it
    // implicitly, but the border is not stroked along the bottom, so the tab has no line there.
    path.moveTo(0.5, h);
    path.lineTo(0.5, 5);
    path.quadTo(0.5, 0.5, 5, 0.5);
    path.lineTo(w - 5, 0.5);
    path.quadTo(w, 0.5, w, 5);
    path.lineTo(w, h);
    p.drawPath(path);
    return img;
}

QImage DrawFlat(QSize size, State state)
{
    // Backgrounds behind text (combo boxes, title bars): no glyph.
    return DrawButton(size, state, QString(), false);
}

// Sizes the sheets do not give, or give for another control.
QMap<QString, QSize> FixedSizes()
{
    return {
        {QStringLiteral("Video/Slider_Bg"), {1, 7}},
        {QStringLiteral("Video/Slider_Sub_Bg"), {1, 7}},
        {QStringLiteral("MainTool/Slider/Slider_Sub_Bg_Disabled"), {1, 7}},
        {QStringLiteral("Panorama/Axial Cureve Info/Combobox/downarrow"), {13, 17}},
        {QStringLiteral("Implant/ArrowDownIcon"), {18, 20}},
        {QStringLiteral("Panorama/Axial Cureve Info/Combobox/ComboBox_Normal"), {65, 17}},
        {QStringLiteral("Panorama/Axial Cureve Info/Combobox/ComboBox_Over"), {65, 17}},
        {QStringLiteral("Panorama/Axial Cureve Info/Combobox/ComboBox_Pressed"), {65, 17}},
        {QStringLiteral("Common/Btn75x24_Disabled"), {75, 24}},
        {QStringLiteral("Panorama/3D Tool/Open/Clipping/Side"), {40, 40}},
        {QStringLiteral("Panorama/3D Tool/Open/Clipping/Reversal_Disable"), {20, 20}},
        {QStringLiteral("Report/Layout3ABtn_Disabled"), {60, 60}},
        {QStringLiteral("Report/Layout3ABtn_OnDisabled"), {60, 60}},
        {QStringLiteral("tab/reporttab_normal"), {120, 30}},
        {QStringLiteral("tab/reporttab_over"), {120, 30}},
        {QStringLiteral("tab/reporttab_pressed"), {120, 30}},
    };
}

// Images the code names outside the sheets: menu entries and icons.
QMap<QString, QSize> CodeImages()
{
    return {
        {QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Bone"), {40, 40}},
        {QStringLiteral("Panorama/maximize_icon"), {16, 16}},
        // The volume-measure dialog's threshold sliders.
        {QStringLiteral("Common/Slider_Bg"), {1, 7}},
        {QStringLiteral("Common/Slider_Sub_Bg"), {1, 7}},
        {QStringLiteral("Common/Slider_ThumbA"), {13, 13}},
    };
}

pictogram::Look LookOf(State s)
{
    switch (s) {
    case State::Hover: return pictogram::Look::Hover;
    case State::Pressed: return pictogram::Look::Pressed;
    case State::PressedHover: return pictogram::Look::PressedHover;
    case State::Disabled: return pictogram::Look::Disabled;
    case State::Normal: break;
    }
    return pictogram::Look::Normal;
}

// A tool button with a pictogram of what it does; a null image when its name has none.
QImage DrawPictogramButton(const QString& name, QSize size)
{
    const QString base = BaseName(name);
    if (!pictogram::All().contains(base))
        return QImage();
    const pictogram::Look look = LookOf(StateOf(name));
    QImage img = Blank(size);
    QPainter p(&img);
    pictogram::Tile(p, QRectF(img.rect()), look);
    // The pictogram is sized by the shorter side so it fits tiles that are not square: 40x40 gives
    // 24.8.
    pictogram::Draw(p, base, QRectF(img.rect()), qMin(size.width(), size.height()) * 0.62, look);
    return img;
}

// Chooses the shape by testing name, path and selector in turn; the first match wins, so the order
// matters. Whatever matches nothing becomes a button with a short text.
QImage Draw(const QString& path, QSize size, const QString& selector)
{
    const QString name = QFileInfo(path).fileName();
    const State state = StateOf(name);
    if (name.startsWith(QLatin1String("Slider_Thumb")))
        return DrawHandle(size, QString(), false);
    // Must come before the MainTool/Slider/ and Common/ tests. Otherwise
    // MainTool/Slider/Slider_Sub_Bg_Disabled would be drawn as a handle and Common/Slider_Bg as a
    // button background.
    if (path.startsWith(QLatin1String("Video/")) || name.startsWith(QLatin1String("Slider_Sub_Bg"))
        || name == QLatin1String("Slider_Bg"))
        return DrawStrip(size, name == QLatin1String("Slider_Bg") ? QColor(0x55, 0x5f, 0x68)
                               : state == State::Disabled       ? QColor(0x48, 0x4f, 0x56)
                                                                : QColor(0x2f, 0x7f, 0xb8));
    if (path.startsWith(QLatin1String("MainTool/Slider/")))
        return DrawHandle(size, BaseName(name).left(1), state == State::Disabled);
    // These two are named outright because the general test below misses them: downarrow has no
    // capital A, and ArrowDownIcon is 18 wide, above the limit of 15.
    if (name == QLatin1String("downarrow") || name == QLatin1String("ArrowDownIcon"))
        return DrawArrow(size, true, QColor(0xdb, 0xe3, 0xe9));
    if (name.contains(QLatin1String("Arrow")) && size.width() <= 15)
        return DrawArrow(size, !name.startsWith(QLatin1String("Open")), QColor(0xdb, 0xe3, 0xe9));
    if (path.startsWith(QLatin1String("tab/")))
        return DrawTab(size, state);
    // The selector is the one of the first rule that named the image, so a later rule using the
    // same image has no say in its shape.
    if (selector.startsWith(QLatin1String("QLabel")))
        return DrawPanel(size);
    if (selector.startsWith(QLatin1String("QComboBox")) || name.contains(QLatin1String("TitleBar"))
        || name.contains(QLatin1String("titleBar")) || name.contains(QLatin1String("TitleBtn"))
        || path.startsWith(QLatin1String("Common/")))
        return DrawFlat(size, state);
    return DrawButton(size, state, GlyphOf(name), true);
}

} // namespace

int main(int argc, char** argv)
{
    // Widgets and text drawing need the application object first. It also takes Qt's own options
    // out of argc, so the check below counts only what is left.
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: MakeStyleImages <resources folder>");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    QStringList sheets;
    StyleSheetUI ui;
    const QMetaObject* mo = ui.metaObject();
    // Starting at methodOffset skips inherited methods. Every parameterless method returning
    // QString that the meta-object knows is taken as a sheet, so a new one of that kind is picked
    // up without a change here, and is also run.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.parameterCount() != 0 || m.returnType() != QMetaType::QString)
            continue;
        QString sheet;
        // The direct connection makes the call at once, so sheet is filled before it is appended.
        m.invoke(&ui, Qt::DirectConnection, Q_RETURN_ARG(QString, sheet));
        sheets.append(sheet);
    }
    ViewComboBox combo;
    combo.SetImplantStyle();
    sheets.append(combo.styleSheet());
    sheets.append(ViewerMessageBox::LightStyle());

    // Splits a sheet into selector and body. Neither part may contain braces, so this suits flat
    // style sheets without nested blocks.
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    // Captures the path without prefix and ending, the form used as key in images, FixedSizes and
    // CodeImages. The quotes around the address are optional.
    static const QRegularExpression url(QStringLiteral("url\\(\"?:/solvaneViewer/Resources/(.*?)\\.png\"?\\)"));
    static const QRegularExpression maxW(QStringLiteral("max-width:\\s*(\\d+)px"));
    static const QRegularExpression maxH(QStringLiteral("max-height:\\s*(\\d+)px"));
    const QMap<QString, QSize> fixed = FixedSizes();

    QMap<QString, QPair<QSize, QString>> images; // path -> size, selector
    for (const QString& sheet : qAsConst(sheets)) {
        // Carries over from rule to rule within one sheet. If a base rule sets 40x40 and its
        // :hover rule only swaps the image, the hover image is also 40x40. Each sheet starts
        // afresh.
        QSize sheetSize;
        auto rules = rule.globalMatch(sheet);
        while (rules.hasNext()) {
            const auto r = rules.next();
            const QString body = r.captured(2);
            const auto w = maxW.match(body), h = maxH.match(body);
            // Both limits must be present; a rule with just one leaves the earlier size in force.
            if (w.hasMatch() && h.hasMatch())
                sheetSize = QSize(w.captured(1).toInt(), h.captured(1).toInt());
            const auto u = url.match(body);
            if (!u.hasMatch())
                continue;
            const QString path = u.captured(1);
            QSize size = fixed.value(path, sheetSize);
            if (path.startsWith(QLatin1String("MainTool/Slider/")) && !fixed.contains(path))
                size = QSize(22, 22);
            // A default QSize is invalid and counts as empty, so images met before any size is
            // known get 40x40.
            if (size.isEmpty())
                size = QSize(40, 40);
            // The first mention fixes size and selector. As QMap is sorted by path, the resource
            // file comes out in the same order however the sheets are arranged.
            if (!images.contains(path))
                images.insert(path, {size, r.captured(1).trimmed()});
        }
    }

    const QMap<QString, QSize> code = CodeImages();
    for (auto it = code.cbegin(); it != code.cend(); ++it)
        if (!images.contains(it.key()))
            images.insert(it.key(), {it.value(), QString()});

    QFile qrc(out.filePath(QStringLiteral("solvaneViewer.qrc")));
    // Opening does not create folders, so the resources folder must exist already. The check comes
    // before any image is drawn.
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream qs(&qrc);
    qs << "<RCC>\n <qresource prefix=\"/solvaneViewer/Resources\">\n";
    // The two XML files are only listed here, not written; the resource compiler expects them
    // under the resources folder.
    qs << "  <file alias=\"Config/Config.xml\">Config/Config.xml</file>\n";
    qs << "  <file alias=\"Config/TransferFunction.xml\">Config/TransferFunction.xml</file>\n";
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        // The files lie under ui/, but the alias leaves that out, so the program's resource paths
        // match those in the sheets.
        const QString file = QStringLiteral("ui/") + it.key() + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(out.filePath(file)).path());
        // Pictograms keep their full colours for smooth edges; the rest are palette images.
        QImage image = DrawPictogramButton(QFileInfo(it.key()).fileName(), it.value().first);
        if (image.isNull())
            image = Finish(Draw(it.key(), it.value().first, it.value().second));
        // PNG is lossless at any quality value; a low one asks for stronger compression. A failed
        // save stops the run before the closing tags are written, so the resource file is complete
        // only when the program returns 0.
        if (!image.save(out.filePath(file), "PNG", 9))
            return 1;
        qs << "  <file alias=\"" << it.key() << ".png\">" << file << "</file>\n";
    }
    qs << " </qresource>\n</RCC>\n";
    return 0;
}
