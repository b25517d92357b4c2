/*
 * Records what a file was from its stat result, and later words for the user why the file at hand
 * is no longer that one. FileStampMismatch opens a path itself and passes the status of the open
 * descriptor to StampMismatch, which a caller with a file already open can use directly. An empty
 * string from either means no difference was found.
 */
#include "Utils/FileStamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace solvane {

namespace {

QString shown(const QByteArray& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

} // namespace

FileStamp FileStamp::Of(const struct stat& st)
{
    FileStamp s;
    s.known = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    // Seconds and nanoseconds join in one 64-bit count: 2 s and 5 ns give 2000000005.
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000LL + qint64(st.st_ctim.tv_nsec);
    return s;
}

QString StampMismatch(const struct stat& now, const FileStamp& was, const QByteArray& path)
{
    // Checked before known, so a folder or a FIFO is refused even when nothing was stamped.
    if (!S_ISREG(now.st_mode))
        return QCoreApplication::translate("FileStamp", "%1 is not a regular file").arg(shown(path));
    if (!was.known)
        return {};
    const FileStamp is = FileStamp::Of(now);
    // An inode number is unique only within its device, so both count. A replaced file mostly
    // differs in its times too; asking this first gives it the more exact message.
    if (is.device != was.device || is.inode != was.inode)
        return QCoreApplication::translate("FileStamp",
                                           "%1 is another file than the one the study was read from; it was "
                                           "replaced since")
            .arg(shown(path));
    if (is.size != was.size || is.modifiedNs != was.modifiedNs || is.changedNs != was.changedNs)
        return QCoreApplication::translate("FileStamp", "%1 was changed since the study was read from it")
            .arg(shown(path));
    return {};
}

QString FileStampMismatch(const QByteArray& path, const FileStamp& was)
{
    // Not blocking: a FIFO put under the name would wait for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, as the calls that build the message may change errno.
        const int error = errno;
        // With O_NOFOLLOW, a link as the last part of the path makes open fail with ELOOP.
        if (error == ELOOP)
            return QCoreApplication::translate("FileStamp", "%1 is now a link; only the file the study was read "
                                                            "from is taken")
                .arg(shown(path));
        if (error == ENOENT)
            return QCoreApplication::translate("FileStamp", "%1 is no longer there; it was removed since the "
                                                            "study was read")
                .arg(shown(path));
        return QCoreApplication::translate("FileStamp", "%1 cannot be read: %2")
            .arg(shown(path), QString::fromLocal8Bit(std::strerror(error)));
    }
    // The status comes from the descriptor, so it describes the file that was opened even if the
    // name is given to another meanwhile.
    struct stat st;
    QString why;
    if (::fstat(fd, &st) != 0)
        why = QCoreApplication::translate("FileStamp", "%1 cannot be read: %2")
                  .arg(shown(path), QString::fromLocal8Bit(std::strerror(errno)));
    else
        why = StampMismatch(st, was, path);
    ::close(fd);
    return why;
}

} // namespace solvane
