#pragma once

#include <QString>

namespace solvane {

// The program's base folder: the parent of the executable's folder, or that
// folder itself when it has no parent. Config, Data, captures and projects
// live below it.
QString AppBaseFolder();

// Points AppBaseFolder at another folder (tests use a temporary one);
// an empty path restores the default.
void SetAppBaseFolderOverride(const QString& path);

} // namespace solvane
