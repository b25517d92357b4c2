// Draws the tool panel's images (capture counts, help pop-up, resets, sharpen
// filters, cursors) into resources/ui and writes resources/toolpanel.qrc.
// Usage: MakeToolPanelImages <resources folder>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>

#include "ButtonPictograms.h"

namespace {

// Set by main before the first drawing call, since Save builds each file path from it.
QString g_root;
// Filled by Save in drawing order and written out at the end of main, so an image gets into the
// resource file only if it goes through Save.
QStringList g_aliases;

enum class State { Normal, Over, Pressed, PressedOver, Disabled, OnDisabled };

// Ties the states of the file names to the looks of the shared pictogram code. OnDisabled is the
// disabled look of a button that is switched on, hence PressedDisabled.
pictogram::Look LookOf(State s)
{
    switch (s) {
    case State::Normal: return pictogram::Look::Normal;
    case State::Over: return pictogram::Look::Hover;
    case State::Pressed: return pictogram::Look::Pressed;
    case State::PressedOver: return pictogram::Look::PressedHover;
    case State::Disabled: return pictogram::Look::Disabled;
    case State::OnDisabled: return pictogram::Look::PressedDisabled;
    }
    return pictogram::Look::Normal;
}

// Gives text and curves drawn here the same line colour as a pictogram in that state.
QColor Ink(State s)
{
    return pictogram::InkOf(LookOf(s)).line;
}

// The alias is the path below ui/, with its .png ending, and doubles as the resource name. Missing
// folders are created. A failed write is reported and the run goes on. Save each alias once, as
// the list is not checked for repeats.
void Save(const QImage& image, const QString& alias)
{
    const QString file = QDir(g_root).filePath("ui/" + alias);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!image.save(file, "PNG"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    g_aliases << alias;
}

QImage Tile(int w, int h, State s)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    pictogram::Tile(p, QRectF(0, 0, w, h), LookOf(s));
    return img;
}

// Writes over an image that is already drawn, centred in box, or in the whole image when box is
// left null. No other painter may be active on the image, as a QImage takes one at a time.
void Label(QImage& img, const QString& text, State s, int px, const QRect& box = QRect())
{
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(px);
    p.setFont(f);
    p.setPen(Ink(s));
    p.drawText(box.isNull() ? img.rect() : box, Qt::AlignCenter, text);
}

// These spellings become part of the resource names, so a change here renames the images the
// program asks for.
QString Suffix(State s)
{
    switch (s) {
    case State::Normal: return "_Normal";
    case State::Over: return "_Over";
    case State::Pressed: return "_Pressed";
    case State::PressedOver: return "_PressedOver";
    case State::Disabled: return "_Disabled";
    case State::OnDisabled: return "_OnDisabled";
    }
    return QString();
}

// A square button whose face is the pictogram of base, one image per state.
void PictogramButton(const QString& dir, const QString& base, int size, const QList<State>& states,
                     const QString& normalSuffix = "_Normal")
{
    for (State s : states) {
        QImage img = Tile(size, size, s);
        QPainter p(&img);
        // Draw reports whether it knows the name. If not, the message is printed and the bare tile
        // is still saved, so the resource exists.
        if (!pictogram::Draw(p, base, QRectF(img.rect()), size * 0.6, LookOf(s)))
            std::fprintf(stderr, "no pictogram for %s\n", qPrintable(base));
        p.end();
        // Only the ending of the normal state can be replaced: 3Dshaft2 is saved as
        // 3Dshaft2_Nor.png, while its other states keep their usual endings.
        const QString suffix = s == State::Normal ? normalSuffix : Suffix(s);
        Save(img, dir + base + suffix + ".png");
    }
}

void SharpenButtons()
{
    const QString dir = "MainTool/Main Icon/";
    // Draws two variants in five states, ten images. The dot variant is the gentler one, with a
    // thinner line and smaller swings.
    for (bool dot : {true, false}) {
        for (State s : {State::Normal, State::Over, State::Pressed, State::PressedOver, State::Disabled}) {
            QImage img = Tile(34, 34, s);
            // A soft and a strong edge profile.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Ink(s), dot ? 1.6 : 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath path;
            path.moveTo(7, 22);
            path.lineTo(13, 22);
            // y grows downwards from the base line at 22. The dot variant rises 6 and dips 4
            // around it; the other rises 11 and dips 6.
            path.lineTo(15, dot ? 16 : 11);
            path.lineTo(17, dot ? 26 : 28);
            path.lineTo(19, 12);
            path.lineTo(21, 22);
            path.lineTo(27, 22);
            p.drawPath(path);
            if (dot) {
                // The brush is set only after the curve is drawn; set earlier, it would fill the
                // area under the line.
                p.setBrush(Ink(s));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPointF(27, 8), 2.2, 2.2);
            }
            p.end();
            // The state ending comes before _Dot, as in 34px_Sharpen_Over_Dot.png.
            Save(img, dir + "34px_Sharpen" + Suffix(s) + (dot ? "_Dot" : "") + ".png");
        }
    }
}

void CaptureCounts()
{
    const QString dir = "MainTool/MainTool/Capture Count/";
    // Builds one 58x58 tile with the pictogram in the upper part and the count in a badge below.
    // The badge is centred, 14 + 30 + 14 = 58, and its corner radius of 8 is half its height,
    // which rounds the ends fully.
    auto countTile = [](int n, State s) {
        QImage img = Tile(58, 58, s);
        QPainter p(&img);
        pictogram::Draw(p, "CaptureGroup", QRectF(0, 3, 58, 33), 27, LookOf(s));
        p.setRenderHint(QPainter::Antialiasing);
        const bool off = s == State::Disabled || s == State::OnDisabled;
        p.setPen(Qt::NoPen);
        p.setBrush(off ? QColor(80, 86, 94) : QColor(232, 150, 40));
        p.drawRoundedRect(QRectF(14, 36, 30, 16), 8, 8);
        QFont f("DejaVu Sans");
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(off ? QColor(140, 146, 152) : QColor(25, 30, 36));
        // From 20 on the badge shows 20+, so the image numbered 20 stands for every higher count
        // as well.
        p.drawText(QRect(14, 36, 30, 16), Qt::AlignCenter, n >= 20 ? QString("20+") : QString::number(n));
        return img;
    };
    // Zero has just these two images here, plus its OnDisabled one from the last loop.
    Save(countTile(0, State::Pressed), dir + "Captur0Btn_Pressed.png");
    Save(countTile(0, State::Over), dir + "Captur0Btn_Over.png");
    for (int n = 1; n <= 20; ++n) {
        Save(countTile(n, State::Normal), dir + QString("Captur%1Btn_Nor.png").arg(n));
        Save(countTile(n, State::Pressed), dir + QString("Captur%1Btn_Pressed.png").arg(n));
        // Count 5 differs from the rest: its hover image is named Captur5Btn_Over.png and drawn in
        // the Over state, where the others use PressedOver.
        if (n == 5)
            Save(countTile(n, State::Over), dir + "Captur5Btn_Over.png");
        else
            Save(countTile(n, State::PressedOver), dir + QString("Captur%1Btn_PressedOver.png").arg(n));
    }
    for (int n = 0; n <= 20; ++n)
        Save(countTile(n, State::OnDisabled),
             QString("MainTool/Capture/Capture%1Btn_OnDisabled.png").arg(n, 2, 10, QLatin1Char('0')));
}

void HelpPopup()
{
    const QString dir = "MainTool/Help/";
    QImage bg(162, 126, QImage::Format_ARGB32_Premultiplied);
    bg.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&bg);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(120, 132, 146), 1));
        p.setBrush(QColor(214, 220, 228));
        p.drawRoundedRect(QRectF(0.5, 0.5, 161, 125), 4, 4);
    }
    Save(bg, dir + "HelpPopupBg.png");
    // Row heights add up to the background's: 25 + 24 + 24 + 24 + 29 = 126. Change one and the
    // others or the background must follow.
    const int heights[5] = {25, 24, 24, 24, 29};
    for (int i = 0; i < 5; ++i) {
        for (bool pressed : {false, true}) {
            QImage img(158, heights[i], QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            // The unpressed rows use the background's fill colour, so they blend into it and only
            // the dividers show.
            p.fillRect(img.rect(), pressed ? QColor(38, 104, 170) : QColor(214, 220, 228));
            p.setPen(QColor(180, 188, 198));
            // The last row has no divider, since nothing follows it.
            if (i < 4)
                p.drawLine(6, img.height() - 1, 151, img.height() - 1);
            p.end();
            // The file names count from 1, and the unpressed image has no ending: Help1Btn.png and
            // Help1Btn_Pressed.png.
            Save(img, dir + QString("Help%1Btn%2.png").arg(i + 1).arg(pressed ? "_Pressed" : ""));
        }
    }
}

void Cursors()
{
    const QString dir = "Mouse/Mouse Cursor Icon/";
    for (bool measure : {true, false}) {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Hot spot (0, 20): the tip at the left, twenty pixels down.
        QPainterPath pen;
        // The half pixels put the tip on the centre of pixel (0, 20). Moving this point means
        // moving the cursor's hot spot too.
        pen.moveTo(0.5, 20.5);
        pen.lineTo(4, 13);
        pen.lineTo(16, 1);
        pen.lineTo(20, 5);
        pen.lineTo(8, 17);
        pen.closeSubpath();
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::white);
        p.drawPath(pen);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(measure ? QColor(232, 150, 40) : QColor(52, 128, 200));
        // The badge is drawn after the pen so that it covers the pen where they meet. Its colour
        // and content tell the two cursors apart.
        p.drawRoundedRect(QRectF(14, 19, 17, 12), 2, 2);
        if (measure) {
            p.setPen(QPen(Qt::black, 1));
            // Ruler marks stand at x = 17, 20, 23 and 26. The odd ones reach down to 24 and the
            // even ones to 22, so long and short marks alternate.
            for (int x = 17; x <= 28; x += 3)
                p.drawLine(x, 19, x, x % 2 ? 24 : 22);
        } else {
            QFont f("DejaVu Sans");
            f.setBold(true);
            f.setPixelSize(9);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRect(14, 19, 17, 12), Qt::AlignCenter, "A");
        }
        p.end();
        Save(img, dir + (measure ? "Mouse_Measure_.png" : "Mouse_Annotation.png"));
    }
}

void SliderHandles()
{
    const QString dir = "MainTool/Slider/";
    const struct { const char* name; const char* text; } handles[] = {
        {"sliderbar Icon_Contrast", "C"}, {"sliderbar Icon_Brightness", "B"},
        {"sliderbarIcom_TransferFunction", "H"}};
    for (const auto& h : handles) {
        for (bool disabled : {false, true}) {
            // The enabled handle borrows the Pressed look, but its file name has no state ending,
            // which is why Suffix is not used here.
            const State s = disabled ? State::Disabled : State::Pressed;
            QImage img = Tile(17, 17, s);
            Label(img, h.text, s, 10);
            Save(img, dir + h.name + (disabled ? "_Disabled" : "") + ".png");
        }
    }
}

void Logo()
{
    QImage img(72, 28, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 128, 200));
    p.drawEllipse(QRectF(2, 6, 16, 16));
    p.setBrush(QColor(30, 37, 45));
    // Shares its centre (10, 14) with the larger circle, which turns the two into a ring halfway
    // down the 28-pixel image.
    p.drawEllipse(QRectF(7, 11, 6, 6));
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(QColor(200, 208, 218));
    p.drawText(QRect(21, 0, 51, 28), Qt::AlignVCenter | Qt::AlignLeft, "solvane");
    p.end();
    Save(img, "logo_c.png");
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when the application object is built, so this must come first. It
    // replaces a value already set and lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakeToolPanelImages <resources folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    const QList<State> four = {State::Normal, State::Over, State::Pressed, State::Disabled};
    PictogramButton("MainTool/Main Icon/", "Reset", 58, four);
    PictogramButton("MainTool/Main Icon/", "ResetAdjstment", 58, four);
    PictogramButton("MainTool/Main Icon/", "3Dshaft2", 58, {State::Normal, State::Over, State::Pressed}, "_Nor");
    PictogramButton("MainTool/Main Icon/", "Adjustment Group", 58, {State::Pressed, State::Disabled});
    PictogramButton("MainTool/Main Icon/", "CaptureGroup", 58, {State::Disabled});
    SharpenButtons();
    CaptureCounts();
    HelpPopup();
    Cursors();
    SliderHandles();
    Logo();

    // Written last, because g_aliases is complete only after all the drawing calls above.
    QFile qrc(QDir(g_root).filePath("toolpanel.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&qrc);
    out << "<RCC>\n <qresource prefix=\"/solvaneViewer/Resources\">\n";
    for (const QString& a : g_aliases)
        out << "  <file alias=\"" << a << "\">ui/" << a << "</file>\n";
    out << " </qresource>\n</RCC>\n";
    return 0;
}
