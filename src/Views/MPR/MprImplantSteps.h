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

// The set-up a placing double click runs on the selected implant, fixture,
// abutment and crown in this order; each does nothing for a part already
// placed and stops at an empty model. The drawn mesh is an exact copy of
// the model and its box bounds it; the manipulators came with the part.
// The fixture takes the view's placement point as its position and the
// anchor as its displayed point, turns over for the upper jaw, becomes the
// only selected implant and ends the waiting placement. False when the
// part was not set up. Outlines are left to the caller, once the pose is
// final.
bool SetUpSelectedFixture(solvaneApp& app, PanoramaManager* pano, const gfx::Vec3& placement,
                          const gfx::Vec3& anchor);
bool SetUpSelectedAbutment(solvaneApp& app, PanoramaManager* pano);
bool SetUpSelectedCrown(solvaneApp& app);

} // namespace MprImplantSteps
