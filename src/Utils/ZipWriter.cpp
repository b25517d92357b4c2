#include "Utils/ZipWriter.h"

#include <cstdio>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/zip.h>

namespace {
constexpr int kChunk = 1024;
constexpr uLong kUtf8NameFlag = 1u << 11;
} // namespace

ZipWriter::ZipWriter(const QString& archivePath, int append)
    : m_finalPath(QFileInfo(archivePath).absoluteFilePath())
    , m_partPath(m_finalPath + ".part")
{
    QFile::remove(m_partPath);
    int mode = APPEND_STATUS_CREATE;
    if (append && QFileInfo::exists(m_finalPath)) {
        // Appending works on a copy so the original stays whole until the rename.
        if (!QFile::copy(m_finalPath, m_partPath)) {
            m_failed = true;
            return;
        }
        mode = APPEND_STATUS_ADDINZIP;
    }
    m_archive = zipOpen64(QFile::encodeName(m_partPath).constData(), mode);
    if (!m_archive) {
        qWarning() << "cannot create archive" << m_partPath;
        m_failed = true;
    }
}

ZipWriter::~ZipWriter()
{
    Close();
}

QString ZipWriter::EntryName(const QString& basePath, const QString& filePath)
{
    // Zip names separate with '/'; a backslash would read as a separator on
    // the clinic's Windows machines anyway.
    const auto normal = [](QString p) { return QDir::cleanPath(p.replace('\\', '/')); };
    const QString base = normal(basePath);
    const QString file = normal(filePath);
    QString name;
    if (!base.isEmpty() && file.startsWith(base + '/'))
        name = file.mid(base.size() + 1);
    else if (!base.isEmpty() && base.endsWith('/') && file.startsWith(base))
        name = file.mid(base.size());
    else
        name = QFileInfo(file).fileName();
    while (name.startsWith('/'))
        name.remove(0, 1);
    return name;
}

bool ZipWriter::addFile(const QString& entryName, const ZipFileEntry& entry)
{
    zip_fileinfo info{};
    info.tmz_date.tm_sec = uInt(entry.time.wSecond);
    info.tmz_date.tm_min = uInt(entry.time.wMinute);
    info.tmz_date.tm_hour = uInt(entry.time.wHour);
    info.tmz_date.tm_mday = uInt(entry.time.wDay);
    info.tmz_date.tm_mon = uInt(entry.time.wMonth - 1); // minizip counts months from 0
    info.tmz_date.tm_year = uInt(entry.time.wYear);
    info.dosDate = 0;

    const QByteArray name = entryName.toUtf8();
    bool ascii = true;
    for (char ch : name)
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;

    QFile file(entry.path);
    const bool readable = file.open(QIODevice::ReadOnly);
    const int zip64 = readable && file.size() >= 0xffffffffLL ? 1 : 0;
    if (zipOpenNewFileInZip4_64(m_archive, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, 1, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, 0, ascii ? 0 : kUtf8NameFlag, zip64)
        != ZIP_OK)
        return false;

    bool ok = readable;
    if (!readable)
        qWarning() << "cannot read" << entry.path;
    char buffer[kChunk];
    while (ok) {
        const qint64 n = file.read(buffer, kChunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (zipWriteInFileInZip(m_archive, buffer, unsigned(n)) != ZIP_OK)
            ok = false;
    }
    return zipCloseFileInZip(m_archive) == ZIP_OK && ok;
}

bool ZipWriter::AddFiles(const QString& basePath, const std::vector<ZipFileEntry>& files)
{
    if (!m_archive) {
        m_failed = true;
        return false;
    }
    const int n = int(files.size());
    m_progress.setMinimum(0);
    m_progress.setMaximum(n);
    m_progress.show();
    m_progress.setWindowModality(Qt::WindowModal);
    m_progress.setLabelText(QObject::tr("Compress Files..."));
    m_progress.setCancelButton(nullptr);
    m_progress.setRange(0, n);
    m_progress.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint
                              | Qt::WindowStaysOnTopHint);
    m_progress.setFixedSize(300, 100);
    m_progress.setStyleSheet(
        "background-color:rgb(30, 37, 45);font-size : 24px; font-family :helvetica; color : white;");

    bool ok = true;
    for (int i = 0; i < n; ++i) {
        if (!addFile(EntryName(basePath, files[size_t(i)].path), files[size_t(i)]))
            ok = false;
        m_progress.setValue(i);
    }
    m_progress.hide();
    if (!ok)
        m_failed = true;
    return ok;
}

bool ZipWriter::Close()
{
    if (m_closed)
        return !m_failed;
    m_closed = true;
    m_progress.hide();
    if (m_archive && zipClose(m_archive, "") != ZIP_OK)
        m_failed = true;
    m_archive = nullptr;
    if (!m_failed) {
        // One rename replaces the old archive: it stays whole if this fails.
        if (std::rename(QFile::encodeName(m_partPath).constData(), QFile::encodeName(m_finalPath).constData()) != 0)
            m_failed = true;
    }
    if (m_failed) {
        QFile::remove(m_partPath);
        qWarning() << "archive not written:" << m_finalPath;
    }
    return !m_failed;
}
