#pragma once

#include <QString>
#include <QStringList>

namespace solvane {

// What a command line asks of the start-up. Arguments exclude the program.
//   (nothing)                          plain start; the update question may come
//   <study folder or DICOMDIR>         plain start that opens that study
//   "/read:"<in> "/out:"<out>          started by the host program
//   "UpdateParam" <status> [<in> [<out>]]   restart by the updater, optionally
//                                      with the host program's two files
struct StartupPlan
{
    bool updaterRestart = false;  // first argument "UpdateParam"
    QString updateStatus;         // second argument of an updater restart
    bool updateCompleted = false; // the status is "Completed"
    bool checkUpdateEarly = false; // no argument: ask the server before the device exists
    bool releaseNotesEarly = false; // release notes before the device exists
    bool releaseNotesLate = false;  // release notes before the host's study opens
    bool hostStart = false;       // started by the host program
    bool updaterInterlock = false; // updater restart that carries the host's files
    QString inputPath;
    QString outputPath;
    // A host start with only one of "/read:" and "/out:", or a single
    // argument without them that names no study: reported, and the program
    // starts on its own.
    bool hostArgumentsIncomplete = false;
    // A single argument naming an existing folder or DICOMDIR file: the
    // study to open once the window stands (absolute path).
    QString studyPath;

    // Whether the host's files are handed to the main window.
    bool interlocked() const { return hostStart || updaterInterlock; }
};

StartupPlan ParseStartupArgs(const QStringList& arguments);

// An update is offered when the updater exists, the installed revision is
// known and the server announces a higher one.
bool ShouldOfferUpdate(bool updaterExists, int installedRevision, int serverRevision);

// Removes a leftover folder of that name below the base folder.
bool RemoveBaseSubfolder(const QString& name);

// The updater program in the installation folder.
QString UpdaterProgramPath();

} // namespace solvane
