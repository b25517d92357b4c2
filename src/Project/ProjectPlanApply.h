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
// flags, the selection, a fixture waiting to be placed; every undo history
// starts afresh.
void ResetPlanState(solvaneApp& app, const PlanWorkspaces& ws);

// Puts a decoded plan's parts into the program on the study that is open:
// nerve canals with their tubes, implants (re-created by the panorama work
// space, which marks their teeth), the arch curve, the MPR, panorama and
// cross-section views' measurement lists, the 3D pose and zoom. Parts that
// cannot be put back (the panorama work space's own list of implants it
// could not re-create included) are listed in notApplied with the reason
// (also logged), and the result is then false: a load is complete only when
// the list stays empty.
bool ApplyPlanParts(const ProjectPlan& plan, solvaneApp& app, const PlanWorkspaces& ws, QStringList& notApplied);

} // namespace solvane
