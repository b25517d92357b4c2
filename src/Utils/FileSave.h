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

// Files that belong together (a page and its picture), all in one folder:
// all are written and checked before any is put in place, so a failure
// replaces none of them. Before the first is put in place a journal beside
// them names the new files and the old ones, so that a save stopped by a
// kill is finished by the next reader of the folder (SettleStoppedSaves):
// the files read together are always those of one save.
bool SaveWholeFiles(const QVector<FileBytes>& files, QString* reason = nullptr);

// Finishes the saves of files together in folder that a kill stopped (or
// puts back the old files where a failing save was undoing itself), under
// the folder's lock, so another save going on is waited for, never broken.
// Every reader of such files calls it before reading them.
void SettleStoppedSaves(const QString& folder);

// The steps of a save, for tests that make one of them fail as a full or
// broken disk would.
enum class SaveStep { Open, Write, Flush, Size, Commit };
// Answers true to make the step fail for that file.
using SaveFault = std::function<bool(SaveStep step, const QString& path)>;
// Installs fault (empty: none) and returns the one installed before.
SaveFault SetSaveFault(SaveFault fault);

// Called between any two steps on the disk of a save of files together and
// of its settling, with the step just done: a test stops the process there.
using SaveStepDone = std::function<void(const char* step)>;
// Installs hook (empty: none) and returns the one installed before.
SaveStepDone SetSaveStepHook(SaveStepDone hook);

} // namespace solvane
