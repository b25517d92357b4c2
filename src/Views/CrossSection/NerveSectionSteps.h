#pragma once

#include "Views/Panorama/NerveEngine.h"
#include "platform/gfx/Math.h"

#include <vector>

struct NerveCanal;

// The nerve-canal steps only the section views take, beside the shared
// nerve engine that does their tubes, picking, moves and deletion.
namespace NerveEngine {

// Panorama samples refitted through ten of the projected volume samples,
// spread evenly from the first to the last, and their tube.
void RefitPanoramaTube(NerveCanal& canal, float radius, int samplesPerSegment);

// The first selected canal and its first flagged volume control point; false
// when no canal is selected or it has no flagged point.
bool PickedPointOfSelected(const std::vector<NerveCanal>& canals, int* canal, int* point);

// A ring of 361 points about centre in the plane of the section corners.
std::vector<gfx::Vec3> SectionRing(const gfx::Vec3 corners[4], const gfx::Vec3& centre, float radius);

} // namespace NerveEngine
