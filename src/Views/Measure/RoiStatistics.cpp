/*
 * Computes mean, extremes and standard deviation over a 100 x 100 set of samples read from the
 * loaded study volume. Both routines turn a sample position into an index into the stored voxels,
 * convert the voxel with the study's rescale slope and intercept, and collect the values before
 * summing them. They differ in where the positions come from and in how they treat a sample
 * outside the volume: the flat version fails as a whole, the point version leaves the sample out.
 */
#include "Views/Measure/RoiStatistics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VoxelLookup.h"
#include "Views/Render/VoxelValue.h"
#include "solvaneApp.h"

using gfx::Vec3;

namespace {
constexpr int kStatGrid = 100; // rows and columns of the ROI sampling
} // namespace

bool ComputeRoiStatistics(float* mean, float* volume, float* minimum, float* maximum, float* deviation,
                          const Vec3& p0, const Vec3& p1, const Vec3& p3)
{
    // Each result pointer may be null, so a caller can ask for just some of the values. The early
    // failure returns below go through this.
    const auto clear = [&] {
        for (float* out : {mean, volume, minimum, maximum, deviation})
            if (out)
                *out = 0.0f;
    };
    solvaneApp* app = GetApp();
    const DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    const VData* voxels = reader ? reader->m_pVolume.get() : nullptr;
    if (!app || !app->m_pVolume[0] || !voxels) {
        clear();
        return false;
    }
    const VoxelGrid grid = app->m_pVolume[0]->StudyVoxelGrid();
    const int step = grid.step > 1 ? grid.step : 1;
    // The sampled grid, scaled back by the step, must fit the stored one. With step 2 and 400
    // stored columns, 200 sampled columns pass and 201 fail, since 402 > 400. The 64-bit product
    // keeps the test itself from overflowing.
    for (int axis = 0; axis < 3; ++axis)
        if (grid.dims[axis] <= 0 || std::int64_t(grid.dims[axis]) * step > grid.storedDims[axis]) {
            clear();
            return false;
        }
    const std::int64_t count = std::int64_t(voxels->GetCount());

    const Vec3 u = gfx::Vec3Normalize(p1 - p0);
    const Vec3 v = gfx::Vec3Normalize(p3 - p0);
    const float w = app->GetDistance3D(p1, p0);
    const float h = app->GetDistance3D(p3, p0);
    const double slope = app->m_volumeInfo.rescaleSlope;
    const double intercept = app->m_volumeInfo.rescaleIntercept;

    // Every sample reads the stored voxel the volume texture shows there:
    // sampled coordinates scale by the sample step into the stored grid.
    std::vector<float> values;
    values.reserve(kStatGrid * kStatGrid);
    const std::int64_t sx = grid.storedDims[0], sy = grid.storedDims[1];
    for (int r = 0; r < kStatGrid; ++r) {
        for (int col = 0; col < kStatGrid; ++col) {
            // Dividing by 99 rather than 100 puts samples on both ends: column 0 lies on the p0
            // side, column 99 the full w along u, and column 33 a third of the way.
            const Vec3 p = p0 + u * (float(col) / float(kStatGrid - 1) * w) + v * (float(r) / float(kStatGrid - 1) * h);
            int vox[3];
            GridVoxelCoords(grid, p, vox);
            // A negative coordinate counts as 0, so the first voxel on that axis is read instead.
            for (int axis = 0; axis < 3; ++axis)
                vox[axis] = std::max(0, vox[axis]);
            // Slices, rows and columns are each scaled by the step. With a stored 400 x 400 slice
            // and step 2, voxel (10, 5, 3) gives 3*2*160000 + 5*2*400 + 10*2 = 964020.
            const std::int64_t index = std::int64_t(vox[2]) * step * sy * sx + std::int64_t(vox[1]) * step * sx
                                       + std::int64_t(vox[0]) * step;
            // One index out of range voids the whole region, so the results never cover just a
            // part of it.
            if (index < 0 || index >= count) {
                clear();
                return false;
            }
            values.push_back(TextureValue(voxels->GetVoxel(int(index)), slope, intercept));
        }
    }

    double sum = 0.0;
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (float value : values) {
        sum += value;
        lo = std::min(lo, value);
        hi = std::max(hi, value);
    }
    // The list holds exactly 10000 values here, so the division is defined. The deviation needs
    // this average first, hence the second pass, and it divides by the full count, not by one
    // less.
    const double average = sum / double(values.size());
    double squares = 0.0;
    for (float value : values) {
        const double d = average - double(value);
        squares += d * d;
    }
    if (mean)
        *mean = float(average);
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
    if (deviation)
        *deviation = float(std::sqrt(squares / double(values.size())));
    if (volume) {
        const float* size = app->m_volumeInfo.voxelSize;
        *volume = float(values.size()) * size[0] * size[1] * size[2];
    }
    return true;
}

bool ComputePointStatistics(float* mean, float* minimum, float* maximum, float* deviation,
                            const std::function<Vec3(int, int)>& pointAt)
{
    // Zeroing first covers the failure returns below, which then need no clearing of their own.
    for (float* out : {mean, minimum, maximum, deviation})
        if (out)
            *out = 0.0f;
    solvaneApp* app = GetApp();
    const DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    const VData* voxels = reader ? reader->m_pVolume.get() : nullptr;
    if (!app || !app->m_pVolume[0] || !voxels || !pointAt)
        return false;
    const VoxelGrid grid = app->m_pVolume[0]->StudyVoxelGrid();
    const std::int64_t count = std::int64_t(voxels->GetCount());
    const double slope = app->m_volumeInfo.rescaleSlope;
    const double intercept = app->m_volumeInfo.rescaleIntercept;
    std::vector<float> values;
    values.reserve(kStatGrid * kStatGrid);
    for (int r = 0; r < kStatGrid; ++r)
        for (int c = 0; c < kStatGrid; ++c) {
            // The column goes first in the call although the rows are the outer loop.
            const int index = GridStoredIndex(grid, pointAt(c, r));
            if (index < 0 || index >= count)
                continue; // outside the volume: not a value of the region
            values.push_back(TextureValue(voxels->GetVoxel(index), slope, intercept));
        }
    // This also guards the divisions by values.size() below, as skipped points can leave the list
    // empty.
    if (values.empty())
        return false;
    double sum = 0.0;
    // The start values are the widest apart a float can hold, so the first sample replaces both.
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (float v : values) {
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const double average = sum / double(values.size());
    double squares = 0.0;
    for (float v : values)
        squares += (double(v) - average) * (double(v) - average);
    if (mean)
        *mean = float(average);
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
    if (deviation)
        *deviation = float(std::sqrt(squares / double(values.size())));
    return true;
}
