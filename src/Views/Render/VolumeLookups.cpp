/*
 * Maps world points to the study's voxels and finds where a ray first meets a value above a
 * threshold. StudyVoxelGrid gathers the current geometry from the application and the volume
 * reader, and the other methods hand that grid to the shared lookup functions. Each call gathers
 * it afresh, so a newly loaded study is picked up without any notice to this class.
 */
#include "Views/Render/Volume.h"

#include "Utils/DcmtkVolumeReader.h"
#include "Views/Render/VoxelLookup.h"
#include "Views/Render/VoxelValue.h"
#include "solvaneApp.h"

using gfx::Vec3;

namespace solvane {

namespace {

// The march covers 0.1 * 5000 = 500 lengths of the direction vector, which is not normalised here:
// a longer vector reaches farther but samples more coarsely.
constexpr float kMarchStep = 0.1f;
constexpr int kMarchSamples = 5000;

} // namespace

VoxelGrid Volume::StudyVoxelGrid()
{
    VoxelGrid g;
    if (const solvaneApp* app = GetApp()) {
        const VolumeInfo& vi = app->m_volumeInfo;
        for (int a = 0; a < 3; ++a) {
            g.extent[a] = vi.extent[a];
            g.dims[a] = vi.dims[a];
        }
        // A sample step of 0 or less counts as 1, so the grid never carries a step below 1.
        g.step = app->m_nSampleStep > 1 ? app->m_nSampleStep : 1;
    }
    const DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    for (int a = 0; a < 3; ++a)
        g.storedDims[a] = reader->m_nStoredDims[a];
    // Besides returning the grid, this refreshes the members; DrawMprPlaneOutlines clips to
    // m_vExtent and so depends on an earlier call.
    m_vExtent = Vec3(g.extent[0], g.extent[1], g.extent[2]);
    m_vDims = Vec3(float(g.dims[0]), float(g.dims[1]), float(g.dims[2]));
    return g;
}

Vec3* Volume::WorldToTexCoord(Vec3* out, const Vec3* point)
{
    *out = GridTexCoord(StudyVoxelGrid(), *point);
    return out;
}

int Volume::WorldToVoxelIndex(const Vec3* point)
{
    return GridStoredIndex(StudyVoxelGrid(), *point);
}

Vec3* Volume::WorldToVoxel(Vec3* out, const Vec3* point)
{
    int v[3];
    GridVoxelCoords(StudyVoxelGrid(), *point, v);
    *out = Vec3(float(v[0]), float(v[1]), float(v[2]));
    return out;
}

bool Volume::MarchToThreshold(const Vec3* start, const Vec3* direction, float threshold, Vec3* hit)
{
    const solvaneApp* app = GetApp();
    const VData* voxels = DcmtkVolumeReader::GetInstance()->m_pVolume.get();
    if (!app || !voxels)
        return false;
    // Taken once for the whole march; WorldToVoxelIndex would gather the grid again for each of up
    // to 5000 samples.
    const VoxelGrid grid = StudyVoxelGrid();
    const double slope = app->m_volumeInfo.rescaleSlope;
    const double intercept = app->m_volumeInfo.rescaleIntercept;
    const std::size_t count = voxels->GetCount();
    // The start point itself is not tested; the first sample lies one step along the ray.
    float t = kMarchStep;
    for (int i = 0; i < kMarchSamples; ++i, t += kMarchStep) {
        const Vec3 pos = *start + *direction * t;
        const int index = GridStoredIndex(grid, pos);
        // A sample off the grid is skipped and doesn't end the march, since the ray may start
        // outside the volume and enter it later.
        if (index < 0 || std::size_t(index) >= count)
            continue;
        if (TextureValue(voxels->GetVoxel(index), slope, intercept) > threshold) {
            // The hit is the first sample above the threshold, not an interpolated surface point,
            // so it can lie up to one step past the crossing. On a miss *hit is left as it was.
            if (hit)
                *hit = pos;
            return true;
        }
    }
    return false;
}

} // namespace solvane
