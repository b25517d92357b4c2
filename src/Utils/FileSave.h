#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <chrono>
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

// Files that belong together (a page and its picture), all in one folder
// and one name with different endings: all are written and checked before
// any is put in place, so a failure replaces none of them. Before the first
// is put in place a journal beside them names the new files and the old
// ones, so that a save stopped by a kill is finished by the next reader of
// the folder (SettleStoppedSaves): the files read together are always those
// of one save. Where another program keeps the folder locked beyond the
// wait (SetFolderLockWait), nothing is saved and reason names the folder.
bool SaveWholeFiles(const QVector<FileBytes>& files, QString* reason = nullptr);

// Finishes the saves of files together in folder that a kill stopped (or
// puts back the old files where a failing save was undoing itself), under
// the folder's lock, so another save going on is waited for, never broken;
// the new files of saves killed while writing them are taken away. Only a
// journal of such a save is obeyed: one naming that save's own files, each
// as the save left it; any other is left as it is, with what it names.
// Every reader of such files calls it before reading them. False, with
// reason (when given) naming the folder, when another program kept the
// folder locked beyond the wait: nothing is settled, the files stand as
// they are.
bool SettleStoppedSaves(const QString& folder, QString* reason = nullptr);

// SettleStoppedSaves for a reader in the window: where the folder stays
// locked, a message names it, and what stands there is read.
void SettleBeforeReading(const QString& folder);

// How a wait for a folder's lock that another holds goes on: asked each
// time the lock is found taken, with how long it has been waited for; true
// waits on (the lock is tried again at once), false gives up.
using FolderLockWait = std::function<bool(const QString& folder, std::chrono::milliseconds waited)>;
// Turns the events of the main thread but the user's input, waits a little
// and answers true until most has gone by: the program's own wait, with
// most a few seconds.
FolderLockWait TurnEventsWhileWaiting(std::chrono::milliseconds most);
// Installs wait (empty: give up at once) and returns the one installed before.
FolderLockWait SetFolderLockWait(FolderLockWait wait);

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
