#pragma once

#include <QString>

#include <functional>

class QWidget;

// What the application object's study open, load and upload share with the
// rest of the program: the replaceable open-file dialog and message box (so
// that tests can answer them), the study check and the upload's result codes.
namespace solvane {

// Asks for a study file: (caption, start path, filter) -> chosen path, empty
// when cancelled.
using OpenFileDialogFn = std::function<QString(const QString&, const QString&, const QString&)>;

// Null restores the standard dialog. Messages go through solvane::ShowMessage.
void SetOpenFileDialog(OpenFileDialogFn fn);

// The open dialog's filters: every file first, then "*.dcm" and DICOMDIR,
// separated by ";;".
QString StudyFileFilter();

// True when the path is a study the DICOM reader can open: a DICOM image
// file, a folder holding one, or a DICOMDIR.
bool IsStudyPath(const QString& path);

// "lastpath.xml" under the base folder's "Data".
QString LastPathFile();

// Results of the volume texture upload besides 0 (success).
enum TextureResult : long {
    TextureNoVolume = -1,      // no study voxels, or a grid that doesn't fit them
    TextureCreateFailed = -2,  // neither texture could be made
    TextureLockFailed = -3,    // the texture could not be locked for writing
    TextureNoMemory = -4,      // no memory for the texture or its staging
};

} // namespace solvane
