/*
 * Answers a view's request for region statistics and lets a measuring tool go when its work ends.
 * The statistics come from ComputeRoiStatistics, while the other functions clear flags on the work
 * space and have the tool panel and cursors reset. They keep no state of their own, and each
 * object pointer passed in may be null.
 */
#include "Views/Measure/MeasureHostSteps.h"

#include "MainTool/MainToolManager.h"
#include "Views/Common/WorkspaceTools.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/Measure/RoiStatistics.h"
#include "Views/Panorama/PanoramaManager.h"
#include "solvaneApp.h"

namespace MeasureHostSteps {

bool FlatRoiStatistics(bool ready, const gfx::Vec3 corners[4], float stats[4])
{
    float mean = 0, volume = 0, minimum = 0, maximum = 0, deviation = 0;
    // Corner 2 is not passed, as corners 0, 1 and 3 already fix the parallelogram. On false, stats
    // keeps its old values.
    if (!ready
        || !ComputeRoiStatistics(&mean, &volume, &minimum, &maximum, &deviation, corners[0], corners[1], corners[3]))
        return false;
    stats[0] = mean;
    stats[1] = minimum;
    stats[2] = maximum;
    stats[3] = deviation;
    return true;
}

void ToolFinished(WorkspaceTools* tools, MainToolManager* resetPanel, const std::function<void()>& resetCursors)
{
    if (tools) {
        tools->m_bAnnotationMode = false;
        tools->m_bAnnotationInProgress = false;
    }
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 0;
    // Without a panel the cursors stay as they are too, unlike in LineProfileClosed.
    if (!resetPanel)
        return;
    resetPanel->ResetToolState();
    if (resetCursors)
        resetCursors();
}

void LineProfileClosed(WorkspaceTools* tools, MainToolManager* panel, const std::function<void()>& resetCursors)
{
    if (panel)
        panel->ResetToolState();
    if (resetCursors)
        resetCursors();
    if (tools)
        tools->m_bLineProfileMode = false;
}

void ResetPanoramaCursors(PanoramaManager* manager, CrossSectionManager* cross)
{
    if (cross)
        cross->ResetCursor(cross);
    if (manager)
        manager->ResetCursors();
}

} // namespace MeasureHostSteps
