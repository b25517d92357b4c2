/*
 * Two small dialogs fed from files below the application's base folder. ReleaseNote reads a text
 * file once, while it is constructed, and shows it in a browser widget. SoftwareTeamPic paints one
 * picture of a folder as its background and moves to the next on a left click; it lists the folder
 * again for each picture shown, so its index is checked against the fresh list.
 */
#include "Dialogs/ReleaseNote.h"

#include <QImageReader>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextStream>

#include "Utils/BaseFolder.h"
#include "Utils/FileRead.h"

ReleaseNote::ReleaseNote(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReleaseNote"));
    resize(590, 785);
    setStyleSheet(QStringLiteral(
        "*{background-color: rgb(30, 37, 45);font: 75 11pt \"helvetica\";color: rgb(255, 255, 255);}\n"
        "QGroupBox{border: 1px solid rgb(157, 171, 184);border-radius: 5px;}"));
    ReleaseDetail = new QTextBrowser(this);
    ReleaseDetail->setObjectName(QStringLiteral("ReleaseDetail"));
    ReleaseDetail->setGeometry(20, 35, 551, 701);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(10, 9, 221, 16);
    Release_Close = new QPushButton(this);
    Release_Close->setObjectName(QStringLiteral("Release_Close"));
    Release_Close->setGeometry(488, 749, 91, 28);
    setWindowTitle(tr("Release Notes"));
    label->setText(tr("3D Viewer Update Note"));
    Release_Close->setText(tr("Close"));

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // setText detects rich text by itself, so a note with HTML tags appears formatted. If the file
    // cannot be read the text is empty and the dialog still opens.
    ReleaseDetail->setText(ReadNote(NotePath()));
    setModal(true);
    connect(Release_Close, &QPushButton::clicked, this, &ReleaseNote::Close);
}

QString ReleaseNote::NotePath()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Data/ReleaseNote.txt"));
}

QString ReleaseNote::ReadNote(const QString& path)
{
    // Years of notes are a few hundred kilobytes.
    constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    QByteArray bytes;
    // Binary: text mode would split the line ends of a UTF-16 file.
    if (!solvane::ReadWholeFile(path, &bytes, kMaxBytes))
        return QString();
    QTextStream stream(bytes);
    // A byte order mark at the start selects the Unicode decoding; this must be set before
    // reading.
    stream.setAutoDetectUnicode(true);
    return stream.readAll();
}

void ReleaseNote::Close()
{
    reject();
}

// ---------------------------------------------------------------- SoftwareTeamPic

SoftwareTeamPic::SoftwareTeamPic(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SoftwareTeamPic"));
    resize(400, 300);
    setWindowTitle(tr("Software Team"));
    // The size has to be final before ShowPicture runs, which scales the picture to it.
    setFixedSize(1280, 960);
    m_nCurrentPicture = 0;
    m_nPictureCount = 0;
    ShowPicture();
}

QString SoftwareTeamPic::PictureFolder()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Data/DB/Private/Engineer/Software"));
}

QStringList SoftwareTeamPic::ListPictures(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.bmp")});
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    // A fixed order keeps an index on the same picture from one listing to the next while the
    // folder is unchanged.
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList(); // QDir matches the patterns without case
}

void SoftwareTeamPic::ShowPicture()
{
    const QString folder = PictureFolder();
    const QStringList names = ListPictures(folder);
    m_nPictureCount = names.size();
    setFixedSize(width(), height());
    // Pictures removed since the last click: start again at the first.
    if (m_nCurrentPicture >= m_nPictureCount)
        m_nCurrentPicture = 0;
    // Starts as a default palette, so with no picture, or one that cannot be decoded, the previous
    // background goes away.
    QPalette palette;
    m_strCurrentPath.clear();
    if (m_nPictureCount > 0) {
        // The listing holds bare file names, so the folder is put in front.
        m_strCurrentPath = folder + QLatin1Char('/') + names.at(m_nCurrentPicture);
        QFile file;
        const QImage image = solvane::OpenForReading(file, m_strCurrentPath) ? QImageReader(&file).read() : QImage();
        if (!image.isNull())
            palette.setBrush(backgroundRole(),
                             QBrush(QPixmap::fromImage(image).scaled(width(), height(), Qt::IgnoreAspectRatio,
                                                                     Qt::FastTransformation)));
    }
    setPalette(palette);
}

void SoftwareTeamPic::mousePressEvent(QMouseEvent* event)
{
    // The count comes from the last listing: once that was empty, clicks no longer look into the
    // folder.
    if (event->button() != Qt::LeftButton || m_nPictureCount == 0)
        return;
    ++m_nCurrentPicture;
    // Wraps around: three pictures are shown as 0, 1, 2 and 0 again.
    if (m_nCurrentPicture >= m_nPictureCount)
        m_nCurrentPicture = 0;
    ShowPicture();
}
