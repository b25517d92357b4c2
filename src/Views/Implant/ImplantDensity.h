#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "DB/Framework/ImplantObject.h"
#include "Views/Render/VoxelLookup.h"
#include "platform/gfx/Math.h"

class VData;
class FixtureObject;

// Bone density around a placed fixture, without a window: the sample points
// of its density cylinder, their values, the mean over its mesh and the bone
// class of that mean. Values are in volume-texture units, HU + 1024, with
// -1024 for a point outside the volume.
namespace ImplantDensity {

constexpr int kRings = 20;
constexpr int kAngles = 37; // angle index 36 closes the ring on index 0
constexpr int kPoints = kRings * kAngles;
constexpr int kIndexCount = kPoints * 6;
// The first 19 rows of quads, each ring joined to the next.
constexpr int kDrawnTriangles = (kRings - 1) * kAngles * 2;
constexpr float kOutside = -1024.0f;

using Points = std::array<DensityVertex, kPoints>;
using Texels = std::array<float, kPoints>;
using Indices = std::array<std::uint32_t, kIndexCount>;

// One and a half times the body radius: body diameter (mm) x 0.1 x 0.75; 0
// when the text is no number.
float CylinderRadius(const QString& bodyText);

// Ring-major points around the model z axis: ring 0 at centre.z + height / 2,
// ring 19 at centre.z - height / 2; angle 0 along +y, 90 degrees along +x.
void BuildCylinderPoints(Points& out, const gfx::Vec3& centre, float radius, float height);

// Six indices per quad, ring by ring. The closing quad of each row covers no
// area; in the last drawn row its far corner would be one past the points,
// so every index that would pass the last point is moved a ring back: the
// triangle stays without area and the picture is the same.
const Indices& CylinderIndices();

// Where the voxel values come from: the stored voxels, the grid that maps
// world points to them and the study's rescale.
struct VoxelSource
{
    const VData* voxels = nullptr;
    VoxelGrid grid;
    double slope = 1.0;
    double intercept = 0.0;

    // The value of the voxel that contains p, or -1024 outside.
    float ValueAt(const gfx::Vec3& p) const;
    // The open study through the application's first renderer; no voxels
    // without a study.
    static VoxelSource FromApp();
};

// Every point carried by world, sampled.
void SampleCylinder(Texels& out, const Points& points, const gfx::Matrix& world, const VoxelSource& source);

// Mean over the mesh's vertices in list order, carried by world; none for an
// empty mesh.
std::optional<float> MeanDensity(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world,
                                 const VoxelSource& source);

// Bone class 1..4 (D1..D4) of a mean in texture units, compared in HU: above
// 1250 D1, above 850 D2, above 350 D3, else D4; -1 without a mean.
int DensityClass(std::optional<float> mean);

// Top of the class scale's level bar in device y; none for no class.
std::optional<float> LevelBarTop(int densityClass);

// The fixture's own cylinder: its points from its body, centre and the given
// implant height.
void BuildFixtureCylinder(FixtureObject& fixture, float height);

} // namespace ImplantDensity
