#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Where a project's two files lie and how they are written and read.
namespace solvane {

// The screenshot beside a project file: its ".xml" ending becomes ".jpg"
// (only the ending: a folder named "a.xml.d" stays as it is).
QString ProjectImagePath(const QString& xmlPath);
// The project file of a preview image: its ".jpg" ending becomes ".xml".
QString ProjectFileOfImage(const QString& imagePath);

// Writes the screenshot, then the project file, each to a temporary file
// renamed over the old one only when written whole: a failure keeps the old
// files and says why in reason.
bool WriteProjectFiles(const QString& xmlPath, const QByteArray& xml, const QImage& screenshot, QString& reason);

// The whole file, refused when it cannot be read or is larger than any
// project; a save of its folder that a kill stopped is settled first.
bool ReadProjectBytes(const QString& path, QByteArray& bytes, QString& reason);

// The folder of a plain save: base/ProjectFiles/yyyyMMdd/<id>_<name>, the
// patient part made safe as one folder name. Not created here.
QString ProjectPatientFolder(const QString& baseFolder, const QString& day, const QString& patientId,
                             const QString& patientName);

// The folder holding the study's files: the study path itself when it is a
// folder, else the folder of the file it names; empty for an empty path.
QString StudyFolderOf(const QString& studyPath);

} // namespace solvane
