#include "StartupArgs.h"

#include "Utils/BaseFolder.h"
#include "Utils/FileTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace solvane {

namespace {
const char* const kReadMarker = "/read:";
const char* const kOutMarker = "/out:";
const char* const kUpdaterProgram = "solvaneUpdater";

// The part after the last marker, backslashes turned into slashes.
QString hostPath(const QString& argument, const char* marker)
{
    QString path = argument.split(QLatin1String(marker)).last();
    path.replace('\\', '/');
    return path;
}
} // namespace

StartupPlan ParseStartupArgs(const QStringList& arguments)
{
    StartupPlan plan;
    const int count = arguments.size();
    if (count == 0) {
        plan.checkUpdateEarly = true;
        return plan;
    }
    if (arguments.at(0) == QLatin1String("UpdateParam")) {
        plan.updaterRestart = true;
        plan.updateStatus = arguments.value(1);
        plan.updateCompleted = plan.updateStatus == QLatin1String("Completed");
        if (count >= 3) {
            // Paths as the updater hands them back, unchanged.
            plan.updaterInterlock = true;
            plan.inputPath = arguments.at(2);
            plan.outputPath = arguments.value(3);
        }
        if (plan.updateCompleted) {
            // Shown once: before the device for a short restart, else before the study opens.
            plan.releaseNotesEarly = count <= 3;
            plan.releaseNotesLate = count > 3;
        }
        return plan;
    }

    const bool hasRead = arguments.at(0).contains(QLatin1String(kReadMarker));
    const bool hasOut = count >= 2 && arguments.at(1).contains(QLatin1String(kOutMarker));
    if (count == 1 && !hasRead) {
        // Only an existing folder or DICOMDIR is taken for a study; the open
        // itself tells what it finds there.
        const QFileInfo info(arguments.at(0));
        const bool dicomDir = info.isFile()
            && info.fileName().compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0;
        if (!arguments.at(0).isEmpty() && (info.isDir() || dicomDir)) {
            plan.studyPath = QDir::cleanPath(info.absoluteFilePath());
            return plan;
        }
    }
    if (hasRead != hasOut || count < 2) {
        plan.hostArgumentsIncomplete = true;
        return plan;
    }
    plan.hostStart = true;
    plan.inputPath = hostPath(arguments.at(0), kReadMarker);
    plan.outputPath = hostPath(arguments.at(1), kOutMarker);
    return plan;
}

bool ShouldOfferUpdate(bool updaterExists, int installedRevision, int serverRevision)
{
    return updaterExists && installedRevision >= 0 && installedRevision < serverRevision;
}

bool RemoveBaseSubfolder(const QString& name)
{
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name == "." || name == "..")
        return false;
    return RemoveTree(QDir(AppBaseFolder()).filePath(name));
}

QString UpdaterProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kUpdaterProgram));
}

} // namespace solvane
