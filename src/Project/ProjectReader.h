#pragma once

#include <QString>

class solvaneApp;
class solvaneViewer;

namespace solvane {

// How a project load ended.
enum class ProjectLoadResult {
    Complete,   // the whole plan was applied
    Incomplete, // the study and plan were applied, but parts listed to the user could not be
    Failed,     // nothing of the plan was applied (the reason was shown)
};

// Reads, checks and applies the project file at path on the running
// program. The file is decoded whole before anything changes: a damaged
// file, a study that cannot be found or a failed reload leaves the plan and
// the open study as they were. Messages go through the program's message
// boxes.
ProjectLoadResult LoadProjectFile(const QString& path, solvaneApp& app, solvaneViewer* viewer);

} // namespace solvane
