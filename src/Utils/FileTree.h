#pragma once

#include <QByteArray>
#include <QString>

#include "Utils/FileStamp.h"

// Files and folders handled by the bytes of their paths, as the system
// spells them: a name that is not UTF-8 is neither skipped nor changed.
// Nothing here follows a link where it deletes or replaces.
namespace solvane {

// Removes path: a link or a file goes itself, a folder with everything
// below it; a link below it goes without what it points to. True when
// nothing is left at path (also when nothing was there).
bool RemoveTree(const QString& path, QString* reason = nullptr);
bool RemoveTreeNative(const QByteArray& path, QString* reason = nullptr);

// Creates a new, empty file beside target under a short temporary name (a
// target name of any allowed length still leaves room for it). Returns its
// descriptor, or -1 with the reason. The file is locked while the descriptor
// is open: give it its name before closing it.
int CreateFileBeside(const QByteArray& target, QByteArray* tempPath, QString* reason);
// Removes the files beside target that writers stopped at any step left
// under their temporary names; those a live writer holds stay.
void ClearLeftoversBeside(const QByteArray& target);
// Makes the folder at path with the folders above it that are missing, as
// the user's umask allows; a link to a folder counts as one. False with the
// reason (the folder that could not be made and the system's why, or the
// one in the way that is no folder) otherwise.
bool MakeFolders(const QString& path, QString* reason = nullptr);

// A new empty folder beside target under a short temporary name; empty with
// the reason when it cannot be made.
QByteArray CreateFolderBeside(const QByteArray& target, QString* reason);

// Copies the regular file source into target: the bytes go to a temporary
// file beside target, are flushed to the disk and checked, and one rename
// puts them in place, so target holds its old content or the whole new one
// at every moment. A link at target is replaced, not followed. With expected,
// source must be that very file, unchanged, and not a link.
bool CopyFileNative(const QByteArray& source, const QByteArray& target, QString* reason,
                    const FileStamp* expected = nullptr);

// Moves from to to only when nothing is at to; the check and the move are
// one step where the file system allows it.
bool RenameNoReplace(const QByteArray& from, const QByteArray& to, QString* reason);

// Puts the folder fresh in the place of target, whatever is there (a
// folder, a file or a link, which goes itself). The two names are exchanged
// in one step where the file system allows it, else moved one after the
// other; what was at target is then removed.
bool ReplaceWithFolder(const QByteArray& fresh, const QByteArray& target, QString* reason);

} // namespace solvane
