#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Copies of study folders and the portable viewer export, free of any window.
namespace solvane {

// True when path is folder or lies below it (links resolved).
bool IsInsideFolder(const QString& path, const QString& folder);

// Files below source that a copy into target would replace, as paths below
// target. Links are not followed; entries named in skip are passed over.
QStringList FilesToReplace(const QString& source, const QString& target, const QStringList& skip);

// Copies source (a folder with its sub-folders, or a file) to target.
// Links are not followed; entries named in skip are passed over at any
// depth; existing files are replaced. The first failure stops the copy with
// its reason.
bool CopyTree(const QString& source, const QString& target, const QStringList& skip, QString& reason);

// Names the study copy never takes.
QStringList StudyCopySkipNames();

// One thing the export copies: source path, target below the staging folder.
struct ExportItem
{
    QString source;
    QString target;
};

struct ExportSources
{
    QString baseFolder;    // holds Capture-Data, ProjectFiles, Report-Data, Config, Gallery-Data, Data
    QString programFolder; // holds the executable, its effect files and translations
    QString executableName;
    QString patientFolder; // the patient's folder name in the data folders
};

// What the export copies from this installation, only what exists: the
// program files under their export names, the language and settings
// folders, and this patient's folders of Capture-Data, ProjectFiles and
// Report-Data (never other patients').
std::vector<ExportItem> BuildExportList(const ExportSources& sources);

// The export's staging folder and study archive, in the program's cache folder.
QString ExportCacheFolder();
QString ExportStagingFolder();

} // namespace solvane
