#pragma once

#include <vector>

#include "Views/Measure/MeasurementRecord.h"
#include "platform/gfx/Math.h"

struct PanoramaCurveState;
class solvaneApp;

// Outlines of placed implant parts on the panorama: one point per vertex of
// the part's drawn mesh, x along the arch (column j at j L / N - L / 2),
// y across the band (+W/2 on the first offset curve, -W/2 on the second),
// z the vertex's height. Shared by every view that places or moves implants.
namespace ImplantProjection {

struct Outline
{
    std::vector<gfx::Vec3> points;
    float minY = 0.0f, maxY = 0.0f; // range of y; 0 when there are no points
};

// Which columns each vertex may take: a window of size around the
// reference's column (the fixture), or all of them (abutments and crowns).
enum class Columns { Window, All };

// Part mesh as placed by world matrix M; reference is the point located
// along the arch, size the half extent (world units) that widens the search
// for it and, with Columns::Window, the window of columns each vertex may
// take. Empty when the curve has no length, or no sample lies within
// W/2 + size of the reference (at the reference's height). A vertex within
// W/2 of no column searched keeps the column of the vertex before it; its
// place across the band is the nearest point of that column's cross line.
Outline Project(const PanoramaCurveState& curve, const std::vector<MeshVertex>& mesh, const gfx::Matrix& M,
                const gfx::Vec3& reference, float size, Columns columns = Columns::Window);

// The parts of implant i (an index of all three lists); do nothing for
// another index. Call after the pose is final: the outline is of the pose
// the part has now. The fixture keeps the range of its y.
void ProjectFixture(const PanoramaCurveState& curve, solvaneApp& app, int i);
// The abutment's and a locked crown's seat, moved once by the fixture's
// matrix, is their reference; a crown not locked stands at its own position.
// Both are found within W/2 plus 0.3 of the abutment's length of the curve
// and may take any column.
void ProjectAbutment(const PanoramaCurveState& curve, solvaneApp& app, int i);
void ProjectCrown(const PanoramaCurveState& curve, solvaneApp& app, int i);
void ProjectImplant(const PanoramaCurveState& curve, solvaneApp& app, int i);

} // namespace ImplantProjection
