#pragma once

#include "platform/gfx/Math.h"

#include "Views/Panorama/PlacementHistory.h"

#include <array>
#include <memory>
#include <vector>

class PanoramaManager;
class solvaneApp;

// The implant steps of the MPR slice views that need no window.
namespace MprImplantSteps {

// Index of the projected ring point nearest to p; the lowest wins a tie.
int NearestRingIndex(const std::vector<gfx::Vec2>& ring, gfx::Vec2 p);
// Degrees of one ring step: +3 forward, -3 back, 0 when the cursor did not
// move round the ring.
float RingStepDegrees(int index, int previous);

// Where the coronal and sagittal plane lines cross on the axial slice, from
// the screen projections of their slice corners. Sample pairs closer than
// 100 px decide as before; without one, the exact crossing of the two
// projected lines. False when the lines are parallel or degenerate.
bool PlaneCrossing(const std::array<gfx::Vec2, 4>& coronal, const std::array<gfx::Vec2, 4>& sagittal,
                   gfx::Vec2* crossing);

// Removes implant index (fixture, abutment and crown), clears its tooth and
// drops its placement-undo records; the last implant left becomes the
// selected one. The nerve history is not touched. False when there is no
// such implant.
bool DeleteImplant(PanoramaManager& manager, solvaneApp& app, int index);

// Undo records: kind 5 for implant i just placed, kind 7 for a pose from
// before a drag. Null when there is no implant i.
std::unique_ptr<PlacementUndoRecord> PlacedRecord(const PanoramaManager& manager, const solvaneApp& app, int i);
std::unique_ptr<PlacementUndoRecord> MovedRecord(const FixtureUndoState& before);
// The pose of fixture i as a move record keeps it.
FixtureUndoState PoseOf(const solvaneApp& app, int i);

// Makes implant i the selected and picked one.
void SelectImplant(solvaneApp& app, int i);

} // namespace MprImplantSteps
