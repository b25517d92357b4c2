#include "Utils/FileRead.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace solvane {

int OpenRegularFile(const QByteArray& path, struct stat& st, int* error, bool followLinks)
{
    const auto fail = [error](int e) {
        if (error)
            *error = e;
        return -1;
    };
    if (path.isEmpty())
        return fail(ENOENT);
    // Not blocking: a FIFO would wait for a writer, a device for its data.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return fail(errno);
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    // A regular file never blocks; reads then behave as on any other handle.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (error)
        *error = 0;
    return fd;
}

QString OpenFailure(int error)
{
    switch (error) {
    case ENOENT: return QCoreApplication::translate("FileRead", "the file does not exist");
    case EISDIR: return QCoreApplication::translate("FileRead", "it is a folder, not a file");
    case EINVAL: return QCoreApplication::translate("FileRead", "it is not a regular file");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString UnusableAsFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (native.isEmpty() || ::lstat(native.constData(), &st) != 0)
        return QString(); // nothing there, or out of reach: the open says why
    if (S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0)
        return QCoreApplication::translate("FileRead", "it is a link to %1, where there is no file")
            .arg(QDir::toNativeSeparators(QFileInfo(path).symLinkTarget()));
    if (S_ISREG(st.st_mode))
        return QString();
    return OpenFailure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
}

bool OpenForReading(QFile& file, const QString& path, QString* why, int* error, QIODevice::OpenMode mode)
{
    if (error)
        *error = 0;
    // The program's own compiled-in resources live in its memory.
    if (path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"))) {
        file.setFileName(path);
        if (file.open(mode | QIODevice::ReadOnly))
            return true;
        if (why)
            *why = file.errorString();
        if (error)
            *error = ENOENT;
        return false;
    }
    int e = 0;
    struct stat st;
    const int fd = OpenRegularFile(QFile::encodeName(path), st, &e);
    if (error)
        *error = e;
    if (fd < 0) {
        if (why) {
            // A link to nothing says where it leads.
            const QString unusable = e == ENOENT ? UnusableAsFile(path) : QString();
            *why = unusable.isEmpty() ? OpenFailure(e) : unusable;
        }
        return false;
    }
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

bool ReadAtMost(QIODevice& file, qint64 maxBytes, QByteArray* bytes, QString* why)
{
    const auto tooLarge = [&] {
        if (why)
            *why = QCoreApplication::translate("FileRead", "the file is larger than %1 bytes").arg(maxBytes);
        return false;
    };
    // A size it reports beyond the limit needs no reading; a smaller one
    // (0 under /proc) proves nothing, so the reads themselves stop there.
    if (maxBytes < 0 || (!file.isSequential() && file.size() - file.pos() > maxBytes))
        return tooLarge();
    constexpr qint64 kChunk = 1 << 20;
    // No byte array holds more.
    maxBytes = std::min(maxBytes, qint64(INT_MAX) - kChunk - 1);
    QByteArray read;
    for (;;) {
        // Whole multiples of eight where it can: some files under /proc
        // refuse reads of other sizes.
        qint64 want = std::min(kChunk, maxBytes + 1 - qint64(read.size()));
        if (want > 8)
            want &= ~qint64(7);
        const qint64 had = read.size();
        read.resize(int(had + want));
        const qint64 got = file.read(read.data() + had, want);
        if (got < 0) {
            if (why)
                *why = file.errorString();
            return false;
        }
        read.resize(int(had + got));
        if (read.size() > maxBytes)
            return tooLarge();
        if (got == 0)
            break;
    }
    *bytes = std::move(read);
    return true;
}

bool ReadWholeFile(const QString& path, QByteArray* bytes, qint64 maxBytes, QString* why)
{
    QFile file;
    return OpenForReading(file, path, why) && ReadAtMost(file, maxBytes, bytes, why);
}

} // namespace solvane
