#pragma once

#include "Views/NerveEngine.h"
#include "platform/gfx/Math.h"

#include <vector>

struct NerveCanal;
struct NerveHistoryEntry;

// The nerve-canal steps of the section views, beside the shared nerve engine:
// plain code over the application's canal lists, tested without a window.
namespace NerveEngine {

// Radius for the nerve size setting 0..5; any other setting keeps current.
float RadiusForSize(int setting, float current);

// Volume samples through the canal's control points and the tube around them.
void RebuildVolumeTube(NerveCanal& canal, float radius, int samplesPerSegment);
// Panorama samples refitted through ten of the projected volume samples,
// spread evenly from the first to the last, and their tube.
void RefitPanoramaTube(NerveCanal& canal, float radius, int samplesPerSegment);
// Panorama samples through all panorama control points, and their tube.
void RebuildPanoramaTube(NerveCanal& canal, float radius, int samplesPerSegment);

// Screen pixel of a volume point, lent by the view.
using ScreenOf = gfx::Vec2 (*)(const void* view, const gfx::Vec3& p);

// Clears every canal's selection, then selects the first canal one of whose
// tube triangles (with one screen winding) covers the click.
void PickCanal(std::vector<NerveCanal>& canals, const gfx::Vec2& click, ScreenOf screen, const void* view);
// Flags every control point within +-2 whole pixels of the click and selects
// its canal; every other point is unflagged.
void PickControlPoints(std::vector<NerveCanal>& canals, const gfx::Vec2& click, ScreenOf screen,
                       const void* view);

// The first selected canal and its first flagged control point; false when
// no canal is selected or it has no flagged point.
bool PickedPointOfSelected(const std::vector<NerveCanal>& canals, int* canal, int* point);

// Erases the first selected canal with its history entries, re-indexing the
// entries of the canals after it; false when none is selected.
bool DeleteSelected(std::vector<NerveCanal>& canals, std::vector<NerveHistoryEntry>& history);

// A ring of 361 points about centre in the plane of the section corners.
std::vector<gfx::Vec3> SectionRing(const gfx::Vec3 corners[4], const gfx::Vec3& centre, float radius);

} // namespace NerveEngine
