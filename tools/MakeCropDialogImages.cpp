// Draws the crop dialog's OK and Cancel faces and its patient icon and writes
// the resource file that compiles them in. Run: MakeCropDialogImages <resources folder>.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>
#include <QVector>

namespace {

// Light tone shared by the labels of the unpressed faces and the figure in the patient icon.
const QColor kGlyph(0xdb, 0xe3, 0xe9);
const QColor kAccent(0x5a, 0xa6, 0xdb);

enum class State { Normal, Hover, Pressed };

QImage Blank(QSize size)
{
    // QImage leaves new pixels uninitialised, so the fill below is needed before anything is
    // painted over them.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// The flat push-button face of the program's dialogs, with its label: the
// buttons themselves carry no text.
QImage DrawFace(const QString& label, State s)
{
    // These are the Normal colours; Hover and Pressed replace all three below.
    QColor top(0x4a, 0x56, 0x61), bottom(0x36, 0x41, 0x4a), border(0x62, 0x70, 0x7c);
    if (s == State::Hover) {
        top = QColor(0x5f, 0x70, 0x7d);
        bottom = QColor(0x47, 0x55, 0x60);
        border = QColor(0x8a, 0x9b, 0xa8);
    } else if (s == State::Pressed) {
        top = QColor(0x2f, 0x7f, 0xb8);
        bottom = QColor(0x22, 0x5c, 0x87);
        border = kAccent;
    }
    QImage img = Blank(QSize(102, 28));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(border);
    // A 1 px pen is centred on its path, so the half-pixel inset makes the border cover pixel 0 to
    // pixel 101 exactly. On the bare 102 x 28 rectangle, half of the stroke would be cut off.
    const QRectF r = QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, 4, 4);
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    // Given in pixels, the label keeps its height in the 28 px face whatever the screen's DPI.
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(s == State::Pressed ? Qt::white : kGlyph);
    p.drawText(r, Qt::AlignCenter, label);
    return img;
}

// A head and shoulders in a rounded badge.
QImage DrawPatientIcon()
{
    QImage img = Blank(QSize(24, 24));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x7f, 0xb8));
    p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 5, 5);
    p.setBrush(kGlyph);
    p.drawEllipse(QPointF(12, 9), 4.2, 4.2);
    // Angles are in sixteenths of a degree, so this is the upper half of the ellipse: shoulders
    // from y 14 down to a flat edge at y 21.
    p.drawChord(QRectF(4, 14, 16, 14), 0, 180 * 16);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the first DrawFace, because drawing text needs Qt's font system. It also
    // strips Qt's own options from argc and argv, so the count is checked afterwards.
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: MakeCropDialogImages <resources folder>");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // This spelling ends up in both the disk path and the resource alias, so changing it renames
    // the resources.
    const QString buttons = QStringLiteral("Common/ok cancle button/");

    const QVector<QPair<QString, QImage>> images = {
        {buttons + QStringLiteral("ok_normal.png"), DrawFace(QStringLiteral("OK"), State::Normal)},
        {buttons + QStringLiteral("ok_over.png"), DrawFace(QStringLiteral("OK"), State::Hover)},
        {buttons + QStringLiteral("ok_pressed.png"), DrawFace(QStringLiteral("OK"), State::Pressed)},
        {buttons + QStringLiteral("cancle_normal.png"), DrawFace(QStringLiteral("Cancel"), State::Normal)},
        {buttons + QStringLiteral("cancle_over.png"), DrawFace(QStringLiteral("Cancel"), State::Hover)},
        {buttons + QStringLiteral("cancle_pressed.png"), DrawFace(QStringLiteral("Cancel"), State::Pressed)},
        {QStringLiteral("DicomCropDialog/Patient Info Icon.png"), DrawPatientIcon()},
    };

    // The resources folder must already exist: QFile creates no folders, and mkpath runs only
    // later, for the images.
    QFile qrc(out.filePath(QStringLiteral("cropdialog.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream qs(&qrc);
    qs << "<RCC>\n <qresource prefix=\"/solvaneViewer/Resources\">\n";
    for (const auto& entry : images) {
        // rcc resolves paths against the qrc file's folder. The file is found under ui/, while the
        // alias leaves that part out.
        const QString file = QStringLiteral("ui/") + entry.first;
        QDir().mkpath(QFileInfo(out.filePath(file)).path());
        // On Qt's 0 to 100 quality scale a low number means stronger PNG compression; the pixels
        // stay exact.
        if (!entry.second.save(out.filePath(file), "PNG", 9))
            return 1;
        // Names go into the XML unescaped, so they must not contain &, < or quotes.
        qs << "  <file alias=\"" << entry.first << "\">" << file << "</file>\n";
    }
    qs << " </qresource>\n</RCC>\n";
    return 0;
}
