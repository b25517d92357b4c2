#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

// The one way the program writes a file: the bytes go to a temporary file
// beside the target, every write, the flush and the size on disk are checked,
// and only then is the temporary renamed over the old file. Whatever fails,
// the old file stays as it was, byte for byte.
namespace solvane {

struct FileBytes
{
    QString path;
    QByteArray bytes;
};

// Writes bytes as the whole new content of path. On failure reason (when
// given) reads "<file>: <why>".
bool SaveWholeFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Files that belong together (a page and its picture): all are written and
// checked before any is put in place, so a failure replaces none of them.
bool SaveWholeFiles(const QVector<FileBytes>& files, QString* reason = nullptr);

// The steps of a save, for tests that make one of them fail as a full or
// broken disk would.
enum class SaveStep { Open, Write, Flush, Size, Commit };
// Answers true to make the step fail for that file.
using SaveFault = std::function<bool(SaveStep step, const QString& path)>;
// Installs fault (empty: none) and returns the one installed before.
SaveFault SetSaveFault(SaveFault fault);

} // namespace solvane
