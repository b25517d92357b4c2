#pragma once

#include "platform/gfx/Math.h"

#include <vector>

struct NerveCanal;
struct PanoramaCurveState;

// Nerve canals against the arch curve: their panorama copies and the tube
// drawn around them. Plain code, shared by the views that draw canals.
namespace NerveEngine {

// A volume point in panorama coordinates: x along the curve, y across the
// slab (positive toward offset curve 1), z unchanged. False when the curve
// has fewer than two level points to measure against.
bool ProjectToPanorama(const PanoramaCurveState& curve, const gfx::Vec3& p, gfx::Vec3* out);

// Recomputes every canal's panorama samples and their tube; a canal is left
// without a panorama copy when the curve cannot carry one.
void ProjectSamples(const PanoramaCurveState& curve, std::vector<NerveCanal>& canals);
void ProjectControlPoints(const PanoramaCurveState& curve, std::vector<NerveCanal>& canals);

// Thirty-six sectors around each segment of three consecutive points, nine
// vertices a sector; fewer than three points give an empty tube.
void BuildPanoramaTube(NerveCanal& canal);

} // namespace NerveEngine
