#pragma once

#include <QString>
#include <QStringList>

#include "Project/ProjectPlan.h"

class solvaneApp;
class solvaneViewer;
class PanoramaManager;
class MPRManager;
class CrossSectionManager;

namespace solvane {

// The work spaces a plan is gathered from and applied to; any may be null
// (headless use), and their parts are then neither read nor written.
struct PlanWorkspaces
{
    PanoramaManager* pano = nullptr;
    MPRManager* mpr = nullptr;
    CrossSectionManager* cross = nullptr;
    bool interlocked = false;

    static PlanWorkspaces Of(solvaneViewer* viewer);
};

// The plan of the open study as the running program holds it.
ProjectPlan GatherProjectPlan(const solvaneApp& app, const PlanWorkspaces& ws, const QString& comment);

// Empties what a plan replaces: nerve canals, placed parts and their tooth
// flags, the selection.
void ResetPlanState(solvaneApp& app, const PlanWorkspaces& ws);

// Puts a decoded plan's parts into the program on the study that is open:
// nerve canals, fixtures with abutments, crowns, the arch curve, the views'
// measurement lists, the 3D pose and zoom. Parts that this build cannot put
// back are listed in notApplied with the reason (also logged), and the
// result is then false: a load is complete only when the list stays empty.
bool ApplyPlanParts(const ProjectPlan& plan, solvaneApp& app, const PlanWorkspaces& ws, QStringList& notApplied);

} // namespace solvane
