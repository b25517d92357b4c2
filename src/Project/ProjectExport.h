#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "Utils/FileStamp.h"

#include <string>
#include <vector>

struct ZipFileEntry;

// Copies of study folders and the portable viewer export, free of any window.
namespace solvane {

// True when path is folder or lies below it. Compared by what the folders
// are (device and inode of each folder up from path, as the system reaches
// them), not how they are spelled: links, "..", bind mounts and names that
// differ in case on a file system that ignores case all come to the same
// folder. A path that does not exist yet counts from its nearest existing
// folder; a folder that does not exist is compared by its spelling.
bool IsInsideFolder(const QString& path, const QString& folder);

// The first of folders that target is, holds or lies inside (as
// IsInsideFolder compares them); empty when none. Replacing target must
// spare them all.
QString FolderReplacedBy(const QString& target, const QStringList& folders);

// Copies source (a folder with its sub-folders, or a file) to target.
// Links are not followed; entries whose names match skip (names or
// wildcard patterns) are passed over at any depth; existing files are
// replaced, each by one rename of a whole copy. The first failure stops the
// copy with its reason.
bool CopyTree(const QString& source, const QString& target, const QStringList& skip, QString& reason);

// One file of the study that was read: its path, and its path below the
// study folder, in the bytes the system spells them with.
struct StudyFile
{
    QByteArray path;
    QByteArray relative;
    FileStamp stamp;  // the file as it was read
};

// The files the open study was read from (the reader's list), each placed
// below studyFolder as it lies there; a file elsewhere keeps its name only.
// stamps, where given, are what each of readFiles was when it was read: a
// copy then takes only those very files, unchanged.
std::vector<StudyFile> StudyFilesOf(const QString& studyFolder, const std::vector<std::string>& readFiles,
                                    const std::vector<FileStamp>& stamps = {});
// The study files that a copy into target would replace.
QStringList StudyFilesToReplace(const std::vector<StudyFile>& files, const QString& target);
// Copies the study files below target; the first failure stops the copy
// with its reason, which names the file.
bool CopyStudyFiles(const std::vector<StudyFile>& files, const QString& target, QString& reason);
// The study files as entries of the export's archive; false with the reason
// when a file cannot be looked at.
bool StudyArchiveEntries(const std::vector<StudyFile>& files, std::vector<ZipFileEntry>& entries, QString& reason);

// One thing the export copies: source path, target below the staging folder.
struct ExportItem
{
    QString source;
    QString target;
    QStringList skip; // names or patterns CopyTree passes over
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
// Report-Data (never other patients'). No settings file is copied as it
// lies (the settings file, its backup, copies set aside, writers' hidden
// files): the export writes the settings in force without their secrets
// (MainXMLConfigManager::SettingsToShip).
std::vector<ExportItem> BuildExportList(const ExportSources& sources);

// The export's staging folder and study archive, in the program's cache folder.
QString ExportCacheFolder();
QString ExportStagingFolder();
// Removes what an earlier export left in the staging folder; a link in its
// place goes itself, never what it points to.
bool ClearExportStaging(QString* reason = nullptr);

} // namespace solvane
