#pragma once

#include <QString>
#include <QStringList>

namespace sys {

// Starts an outside program (updater, CD-burning program, decompressor) with an
// argument list, never through a shell, and returns at once without waiting.
// False when it could not be started. workingDirectory empty: ours.
bool startProgram(const QString& program, const QStringList& arguments,
                  const QString& workingDirectory = QString(), qint64* pid = nullptr);

// Shows a folder in the desktop's file browser. False when the desktop has
// no program for it; nothing is written on the terminal either way.
bool openFolder(const QString& folder);

} // namespace sys
