#pragma once

#include "platform/gfx/Math.h"

#include "DB/Framework/ImplantObject.h"
#include "Views/Implant/PlacementHistory.h"

#include <memory>
#include <vector>

class MprPlaneSet;
class PanoramaManager;
class solvaneApp;

// The implant steps of the MPR slice views that need no window.
namespace MprImplantSteps {

// Index of the projected ring point nearest to p; the lowest wins a tie.
int NearestRingIndex(const std::vector<gfx::Vec2>& ring, gfx::Vec2 p);
// Degrees of one ring step: +3 forward, -3 back, 0 when the cursor did not
// move round the ring.
float RingStepDegrees(int index, int previous);

// The one point the three MPR planes share, from the planes' drawn
// outlines; false when two of them are parallel.
bool PlanesCommonPoint(const MprPlaneSet& planes, gfx::Vec3* point);
// Unit normal of plane (1 axial, 2 coronal, 3 sagittal) as the slice views
// take it: (c1 - c0) x (c3 - c0) of its drawn outline.
gfx::Vec3 PlaneNormal(const MprPlaneSet& planes, int plane);

// Turns a fixture just placed by the angles (degrees) through which the
// sagittal, coronal and axial views have turned the planes: about its own
// x axis by the sagittal angle (negated for a lower-jaw tooth, whose x axis
// was not turned over), then about its new y axis by the coronal angle, then
// about its new z axis by the axial angle; each turn also turns the other
// two axes.
void TurnToPlanes(FixtureObject& f, float sagittal, float coronal, float axial, bool upperJaw);

// Where the add-fixture dialog's fixture stands: half its catalogue length
// (millimetres in its length text) off the planes' common point along the
// axial normal, against it for an upper-jaw tooth.
gfx::Vec3 DialogPlacement(const gfx::Vec3& crossing, const gfx::Vec3& axialNormal, const FixtureInfo& info,
                          bool upperJaw);

// Removes implant index (fixture, abutment and crown), clears its tooth and
// empties the placement history; the last implant left becomes the selected
// one. The nerve history is not touched. False when there is no such implant.
bool DeleteImplant(PanoramaManager& manager, solvaneApp& app, int index);

// Undo records: kind 5 for implant i just placed, kind 7 for a pose from
// before a drag. Null when there is no implant i.
std::unique_ptr<PlacementUndoRecord> PlacedRecord(const PanoramaManager& manager, const solvaneApp& app, int i);
std::unique_ptr<PlacementUndoRecord> MovedRecord(const FixtureUndoState& before);
// The pose of fixture i as a move record keeps it.
FixtureUndoState PoseOf(const solvaneApp& app, int i);
// Pushes a placed fixture's pose from before an arrow-key move or a wheel
// turn as one move step, so Ctrl+Z takes back the move, not the placement.
// Nothing while a drag is under way (dragging, or the manager's own): the
// drag records its own step. The caller knows the pose changed.
void RecordPoseStep(PanoramaManager* manager, const solvaneApp& app, const FixtureUndoState& before,
                    bool dragging);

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
