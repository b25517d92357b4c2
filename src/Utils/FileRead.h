#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

struct stat;

// The one way the program opens a file to read it. The open never waits: a
// FIFO, socket or device put under the name (or swapped in for the file
// since it was listed) is refused on the open handle itself, as is a
// folder, so no check by name can be passed by a swap after it.
namespace solvane {

// The system's descriptor of the regular file at path (in the bytes the
// system spells it with), open for reading, its status in st; -1 on failure
// with the system's error number in error (EISDIR for a folder, EINVAL for
// anything else that is not a regular file). followLinks false refuses a
// link itself (ELOOP).
int OpenRegularFile(const QByteArray& path, struct stat& st, int* error, bool followLinks = true);

// Why OpenRegularFile failed with error, without the file's name.
QString OpenFailure(int error);

// Why path cannot be used as the file it names although something is
// there: a link whose target is not there (a share not yet mounted), a
// folder, or a FIFO, socket or device (also behind a link). Empty when it
// leads to a regular file, or when nothing at all is there. Told from the
// type alone: nothing is opened, so a FIFO never blocks. What leads to no
// file may come back as it was: it is neither moved aside nor replaced.
QString UnusableAsFile(const QString& path);

// Opens path for reading into file (mode adds Text where wanted); a path
// of the program's compiled-in resources (":/...") opens as such. The file
// opened from the system carries no name: messages take the path. On
// failure why (when given) says why, without the file's name, and error
// (when given) holds the system's error number.
bool OpenForReading(QFile& file, const QString& path, QString* why = nullptr, int* error = nullptr,
                    QIODevice::OpenMode mode = QIODevice::ReadOnly);

// The rest of the open file, which must hold at most maxBytes: never more
// than maxBytes + 1 bytes are asked of it, whatever size it reports (a file
// under /proc says 0 and may go on for gigabytes). False with why naming the
// limit, or the read's error, otherwise.
bool ReadAtMost(QIODevice& file, qint64 maxBytes, QByteArray* bytes, QString* why = nullptr);

// The whole content of the file at path, which must hold at most maxBytes;
// false (why set as above, or naming the limit) otherwise.
bool ReadWholeFile(const QString& path, QByteArray* bytes, qint64 maxBytes, QString* why = nullptr);

} // namespace solvane
