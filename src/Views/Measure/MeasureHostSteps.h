#pragma once

#include "platform/gfx/Math.h"

#include <functional>

class CrossSectionManager;
class MainToolManager;
class PanoramaManager;
class WorkspaceTools;

// The measurement-host callbacks the 2D views have in common. Each view passes
// its work space's tool state (null without a work space) and its own cursor
// reset, which differs from work space to work space.
namespace MeasureHostSteps {

// Mean, minimum, maximum and standard deviation over a flat rectangle that
// corners 0, 1 and 3 span; false when !ready (no work space or no study) or
// when they cannot be computed.
bool FlatRoiStatistics(bool ready, const gfx::Vec3 corners[4], float stats[4]);

// A record was finished: the tool lets go; with a panel to reset (null: the
// panel is left as it is) the tool panel is reset, then resetCursors runs.
void ToolFinished(WorkspaceTools* tools, MainToolManager* resetPanel, const std::function<void()>& resetCursors);

// The line profile's dialog closed: the tool panel (may be null) is reset,
// resetCursors runs and the line-profile tool lets go.
void LineProfileClosed(WorkspaceTools* tools, MainToolManager* panel, const std::function<void()>& resetCursors);

// The cursors of the panorama and cross-section work spaces (either may be
// null), for the views both work spaces show.
void ResetPanoramaCursors(PanoramaManager* manager, CrossSectionManager* cross);

// The same where the work space's manager keeps the tool state and resets the
// cursors on its own (ResetCursors).
template <class Manager>
void ToolFinished(Manager* manager, MainToolManager* resetPanel)
{
    ToolFinished(manager, resetPanel, [manager] {
        if (manager)
            manager->ResetCursors();
    });
}

template <class Manager>
void LineProfileClosed(Manager* manager, MainToolManager* panel)
{
    LineProfileClosed(manager, panel, [manager] {
        if (manager)
            manager->ResetCursors();
    });
}

} // namespace MeasureHostSteps
