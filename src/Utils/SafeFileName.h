#pragma once

#include <QString>

namespace solvane {

// A patient text made fit to stand inside one folder or file name: path
// separators, characters other systems forbid in names, control characters
// and runs of dots become '_', so the result can never leave its folder.
QString SafeFileNamePart(const QString& text);

} // namespace solvane
