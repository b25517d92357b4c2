#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct stat;

// What a file was when the program read it, so that a later copy or a
// second read takes that same file, unchanged: not another one put under
// its name, a link, or the file cut short or rewritten.
namespace solvane {

struct FileStamp
{
    bool known = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    // The inode's change time: a rewrite that sets the modification time
    // back (touch -r) still moves it.
    qint64 changedNs = 0;

    static FileStamp Of(const struct stat& st);
    bool operator==(const FileStamp& o) const
    {
        return known == o.known && device == o.device && inode == o.inode && size == o.size
            && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// Why the file path, now open with the status now, is not the file stamped
// as was: not a regular file, another file, or changed since. Empty when it
// is the same (or nothing was stamped).
QString StampMismatch(const struct stat& now, const FileStamp& was, const QByteArray& path);

// The same for the file at path as it is now, opened without blocking and
// without following a link: also says when it is gone or is a link.
QString FileStampMismatch(const QByteArray& path, const FileStamp& was);

} // namespace solvane
