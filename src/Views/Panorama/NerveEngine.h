#pragma once

#include "platform/gfx/Math.h"

#include <functional>
#include <vector>

struct NerveCanal;
struct NervePoint;
struct NerveHistoryEntry;
struct PanoramaCurveState;
struct TubeVertex;

// Nerve canals against the arch curve: their panorama copies and the tube
// drawn around them. Plain code, shared by the views that draw canals.
namespace NerveEngine {

// A volume point in panorama coordinates: x along the curve, y across the
// slab from its middle (positive toward offset curve 1), as the panorama's
// image planes lie, z unchanged. False when the curve has fewer than two
// level points to measure against.
bool ProjectToPanorama(const PanoramaCurveState& curve, const gfx::Vec3& p, gfx::Vec3* out);

// Recomputes every canal's panorama samples and their tube; a canal is left
// without a panorama copy when the curve cannot carry one.
void ProjectSamples(const PanoramaCurveState& curve, std::vector<NerveCanal>& canals);
void ProjectControlPoints(const PanoramaCurveState& curve, std::vector<NerveCanal>& canals);

// Thirty-six sectors around each segment of three consecutive points, nine
// vertices a sector; fewer than three points give an empty tube.
void BuildPanoramaTube(NerveCanal& canal);

// ---- Tracing on a panorama image ----

// A window pixel on the image: its curve column (clamped to the columns),
// the volume point under it (column sample's x, y; height from the image
// row, +H/2 at the top) and the panorama-space point on the image plane.
struct PixelPoint
{
    int column = 0;
    gfx::Vec3 volume;
    gfx::Vec3 panorama;
};
// False when the pixel lies outside rect (edges belong to it) or the curve
// has no columns.
bool MapPixel(const PanoramaCurveState& curve, float volumeHeight, const float rect[4],
              const gfx::Vec3 corners[4], float x, float y, PixelPoint* out);

// Catmull-Rom samples of the control points, perInterval per interval
// (80 + 79 (n - 2) for n >= 2 points); none for fewer than two.
void SampleCanal(const std::vector<NervePoint>& points, int perInterval, std::vector<gfx::Vec3>& out);

// The tube every view draws: 36 ring steps of 10 degrees per sample
// interval, three triangles (nine vertices) a step. Face normals, or normals
// pointing inward to the ring centre (the canal being drawn in 3D).
enum class TubeNormals { Face, Inward };
void BuildTube(const std::vector<gfx::Vec3>& samples, float radius, TubeNormals normals,
               std::vector<TubeVertex>& out);

// Samples and tubes of one canal from its own point lists and radius. A
// canal of more than 26 points is sampled more coarsely, at least at its
// points: at most 2,000 samples, or one a point.
void RebuildVolumeTube(NerveCanal& canal, TubeNormals normals);
void RebuildPanoramaTube(NerveCanal& canal);

// Radius (world units) for the nerve size setting 0..5; any other setting
// keeps current.
float RadiusForSize(int setting, float current);

// Which of a canal's two forms a view shows: the volume one (section views)
// or the panorama one (panorama views).
enum class Space { Volume, Panorama };
// Half size, in whole pixels, of the square a click must hit a point in.
constexpr float kPanoramaPointTolerance = 6.0f;
constexpr float kSectionPointTolerance = 2.0f;

// Window pixel of a point of the picked space, lent by the view that picks.
using Projector = std::function<gfx::Vec2(const gfx::Vec3&)>;
// Selects the first canal one of whose tube triangles in that space holds
// the pixel with one screen winding (all others deselected); its index or -1.
int PickCanal(std::vector<NerveCanal>& canals, Space space, const Projector& project, float px, float py);
// Flags every control point of that space within +-tolerance (edges cut to
// whole pixels) of the pixel and selects its canal; every other point is
// unflagged. True when any was flagged.
bool PickPoints(std::vector<NerveCanal>& canals, Space space, float tolerance, const Projector& project, float px,
                float py);
bool IsLeftOfLine(const gfx::Vec2& a, const gfx::Vec2& b, const gfx::Vec2& p);
// The first selected canal, or -1.
int FirstSelected(const std::vector<NerveCanal>& canals);

// ---- Point moves with their history (one cursor, kept with it) ----

struct History
{
    std::vector<NerveHistoryEntry>& entries;
    int& cursor; // entries done; kept within 0 .. entries.size()
};
// Moves point j of canal k to the two positions; with record, first cuts
// the undone tail and records where the point stood. Rebuilds both tubes
// with the canal's own radius. A canal without a panorama copy of the point
// moves in the volume only. False when the canal or point does not exist.
bool MovePoint(std::vector<NerveCanal>& canals, History h, int k, int j, const gfx::Vec3& volume,
               const gfx::Vec3& panorama, bool record);
// Undo and redo swap the entry's positions with the point's; an entry whose
// canal or point no longer exists is skipped. False when nothing applied.
bool Undo(std::vector<NerveCanal>& canals, History h);
bool Redo(std::vector<NerveCanal>& canals, History h);
// When the move Undo or Redo would take next was made (EditClock); 0 when
// there is none.
long long NextUndoStamp(History h);
long long NextRedoStamp(History h);
// Erases canal k with its entries; later entries are re-indexed and the
// cursor lowered by the erased ones below it.
bool DeleteCanal(std::vector<NerveCanal>& canals, History h, int k);
// The stored canals were replaced: their history no longer applies.
void ClearHistory(History h);

} // namespace NerveEngine
