/*
 * Packs files into a zip archive that is built beside its target under a ".part" name and renamed
 * over it only at the end. The constructor opens the part file, AddFiles packs entries while
 * showing progress, and Close finishes the archive and renames it. A failure at any of these
 * stages sets one lasting flag, which makes Close remove the part file and leave the earlier
 * archive as it was. The first error text is kept for the caller.
 */
#include "Utils/ZipWriter.h"
#include "Utils/FileRead.h"
#include "Utils/FileTree.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/zip.h>

namespace {
constexpr int kChunk = 1024;
// Bit 11 of a zip entry's flags marks its name as UTF-8.
constexpr uLong kUtf8NameFlag = 1u << 11;
} // namespace

ZipWriter::ZipWriter(const QString& archivePath, int append)
    : m_finalPath(QFileInfo(archivePath).absoluteFilePath())
    , m_partPath(m_finalPath + ".part")
{
    // A part file left by an interrupted run must not mix with the new archive.
    QFile::remove(m_partPath);
    int mode = APPEND_STATUS_CREATE;
    // Appending to an archive that does not exist yet falls back to creating one.
    if (append && QFileInfo::exists(m_finalPath)) {
        // Appending works on a copy so the original stays whole until the
        // rename; the copy reads the archive the one checked way.
        QString why;
        if (!solvane::CopyFileNative(QFile::encodeName(m_finalPath), QFile::encodeName(m_partPath), &why)) {
            qWarning().noquote() << why;
            noteError(QCoreApplication::translate("ZipWriter", "%1 cannot be read")
                          .arg(QDir::toNativeSeparators(m_finalPath)));
            // m_archive is still null here, so AddFiles refuses and Close goes straight to the
            // clean-up.
            m_failed = true;
            return;
        }
        mode = APPEND_STATUS_ADDINZIP;
    }
    m_archive = zipOpen64(QFile::encodeName(m_partPath).constData(), mode);
    if (!m_archive) {
        qWarning() << "cannot create archive" << m_partPath;
        noteError(QCoreApplication::translate("ZipWriter", "the archive %1 cannot be created")
                      .arg(QDir::toNativeSeparators(m_finalPath)));
        m_failed = true;
    }
}

void ZipWriter::noteError(const QString& error)
{
    // Later errors often follow from the first, so only the first is kept.
    if (m_error.isEmpty())
        m_error = error;
}

ZipWriter::~ZipWriter()
{
    // The result is lost here; a caller that needs to know whether the archive was written calls
    // Close itself.
    Close();
}

QString ZipWriter::EntryName(const QString& basePath, const QString& filePath)
{
    // Zip names separate with '/'; a backslash would read as a separator on
    // the clinic's Windows machines anyway.
    const auto normal = [](QString p) { return QDir::cleanPath(p.replace('\\', '/')); };
    // With base "/data/p1", the file "/data/p1/ct/1.dcm" becomes "ct/1.dcm". The added '/' keeps
    // "/data/p10/1.dcm" from matching; like other files outside the base, it gets its bare name
    // "1.dcm".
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

// Packs one file as one entry. The source is opened and checked before the entry is begun, so an
// unreadable or changed file adds nothing to the archive. Once the entry is open, each path runs
// on to the call that closes it.
bool ZipWriter::addFile(const QByteArray& name, const ZipFileEntry& entry)
{
    zip_fileinfo info{};
    info.tmz_date.tm_sec = uInt(entry.time.wSecond);
    info.tmz_date.tm_min = uInt(entry.time.wMinute);
    info.tmz_date.tm_hour = uInt(entry.time.wHour);
    info.tmz_date.tm_mday = uInt(entry.time.wDay);
    info.tmz_date.tm_mon = uInt(entry.time.wMonth - 1); // minizip counts months from 0
    info.tmz_date.tm_year = uInt(entry.time.wYear);
    // Zero makes minizip build the entry's time from tmz_date.
    info.dosDate = 0;

    bool ascii = true;
    for (char ch : name)
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    // The UTF-8 flag only where the name is UTF-8; other bytes stay as they are.
    const bool utf8 = !ascii && QString::fromUtf8(name).toUtf8() == name;

    // Native bytes are used as given, since a name that does not decode cleanly could not be
    // rebuilt from a QString.
    const QByteArray path = entry.nativePath.isEmpty() ? QFile::encodeName(entry.path) : entry.nativePath;
    const QString shown = QDir::toNativeSeparators(QFile::decodeName(path));
    // Not blocking: a FIFO in the place of a file would wait for a writer.
    // A file stamped when it was read is taken only as that file: never a
    // link, nor another file or a changed one under its name.
    const bool stamped = entry.stamp.known;
    struct stat st;
    int error = 0;
    const int fd = solvane::OpenRegularFile(path, st, &error, !stamped);
    QFile file;
    QString problem;
    QString changed;
    if (fd < 0 && stamped)
        changed = solvane::FileStampMismatch(path, entry.stamp);
    else if (fd < 0 && (error == EINVAL || error == EISDIR))
        problem = QCoreApplication::translate("ZipWriter", "not a regular file");
    else if (fd < 0)
        problem = QString::fromLocal8Bit(std::strerror(error));
    else if (stamped)
        changed = solvane::StampMismatch(st, entry.stamp, path);
    // When this open succeeds, file owns the descriptor and closes it on each return.
    if (fd >= 0 && problem.isEmpty() && changed.isEmpty()
        && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        problem = file.errorString();
    if (!problem.isEmpty() || !changed.isEmpty()) {
        // Until file has taken the descriptor over, it must be closed by hand.
        if (fd >= 0 && !file.isOpen())
            ::close(fd);
        qWarning() << "cannot read" << shown;
        noteError(changed.isEmpty()
                      ? QCoreApplication::translate("ZipWriter", "%1 cannot be read: %2").arg(shown, problem)
                      : changed);
        return false;
    }
    // Sizes from 0xffffffff bytes (4 GiB less one) do not fit the plain 32-bit fields, and minizip
    // must know this before the data is written.
    const int zip64 = st.st_size >= 0xffffffffLL ? 1 : 0;
    // Deflate runs at level 1, the fastest; the negative window bits leave out the zlib header, as
    // zip entries require.
    if (zipOpenNewFileInZip4_64(m_archive, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, 1, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, 0, utf8 ? kUtf8NameFlag : 0, zip64)
        != ZIP_OK) {
        noteError(QCoreApplication::translate("ZipWriter", "%1 cannot be added to the archive %2")
                      .arg(shown, QDir::toNativeSeparators(m_finalPath)));
        return false;
    }

    bool ok = true;
    char buffer[kChunk];
    qint64 packed = 0;
    while (ok) {
        const qint64 n = file.read(buffer, kChunk);
        if (n < 0) {
            noteError(QCoreApplication::translate("ZipWriter", "%1 cannot be read: %2").arg(shown, file.errorString()));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Counts the bytes really read, since the size in st was taken before the reading began.
        packed += n;
        if (zipWriteInFileInZip(m_archive, buffer, unsigned(n)) != ZIP_OK) {
            noteError(QCoreApplication::translate("ZipWriter", "the archive %1 cannot be written")
                          .arg(QDir::toNativeSeparators(m_finalPath)));
            ok = false;
        }
    }
    // Cut short or grown while it was packed.
    if (ok && stamped && packed != entry.stamp.size) {
        noteError(QCoreApplication::translate("FileStamp", "%1 was changed since the study was read from it")
                      .arg(shown));
        ok = false;
    }
    // Runs after a failed read or write too, so that no entry is left open when Close finishes the
    // archive; an earlier error text stays.
    if (zipCloseFileInZip(m_archive) != ZIP_OK) {
        noteError(QCoreApplication::translate("ZipWriter", "the archive %1 cannot be written")
                      .arg(QDir::toNativeSeparators(m_finalPath)));
        ok = false;
    }
    return ok;
}

// Packs the files in order and stops at the first failure. It may be called several times before
// Close, and a failure in one call spoils the whole archive.
bool ZipWriter::AddFiles(const QString& basePath, const std::vector<ZipFileEntry>& files)
{
    // Reached when the constructor could not open the archive or when Close has already run.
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
    // Without a cancel button the loop needs no check for a cancelled run.
    m_progress.setCancelButton(nullptr);
    m_progress.setRange(0, n);
    m_progress.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint
                              | Qt::WindowStaysOnTopHint);
    m_progress.setFixedSize(300, 100);
    m_progress.setStyleSheet(
        "background-color:rgb(30, 37, 45);font-size : 24px; font-family :helvetica; color : white;");

    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const ZipFileEntry& entry = files[size_t(i)];
        // A name given with the entry is used byte for byte; otherwise it is derived from the path
        // and is UTF-8.
        const QByteArray name = entry.name.isEmpty() ? EntryName(basePath, entry.path).toUtf8() : entry.name;
        if (!addFile(name, entry)) {
            ok = false;
            break; // the archive is dropped whole: nothing more to pack
        }
        // Three files give the values 0, 1 and 2, so the maximum of 3 is not reached and the
        // dialog is hidden explicitly below. For a modal dialog setValue also handles pending
        // events, which keeps it painted.
        m_progress.setValue(i);
    }
    m_progress.hide();
    if (!ok)
        m_failed = true;
    return ok;
}

bool ZipWriter::Close()
{
    // A repeated call, such as the destructor's, only reports the state and does not rename again.
    if (m_closed)
        return !m_failed;
    m_closed = true;
    m_progress.hide();
    // zipClose writes the central directory, without which the archive is unreadable, so it must
    // come before the rename.
    if (m_archive && zipClose(m_archive, "") != ZIP_OK) {
        noteError(QCoreApplication::translate("ZipWriter", "the archive %1 cannot be written")
                      .arg(QDir::toNativeSeparators(m_finalPath)));
        m_failed = true;
    }
    // zipClose frees the handle even when it fails, so it must not be used again.
    m_archive = nullptr;
    if (!m_failed) {
        // One rename replaces the old archive: it stays whole if this fails.
        if (std::rename(QFile::encodeName(m_partPath).constData(), QFile::encodeName(m_finalPath).constData()) != 0) {
            noteError(QCoreApplication::translate("ZipWriter", "the archive %1 cannot be written")
                          .arg(QDir::toNativeSeparators(m_finalPath)));
            m_failed = true;
        }
    }
    if (m_failed) {
        // Only the part file goes; an archive already at the final path is kept.
        QFile::remove(m_partPath);
        qWarning() << "archive not written:" << m_finalPath;
    }
    return !m_failed;
}
