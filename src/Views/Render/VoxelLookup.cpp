/*
 * Maps a point of the centred volume box to a texture coordinate, a sampled voxel or a linear
 * index in the stored volume. GridStoredIndex chains the others: it checks the grid, then the box,
 * then takes the voxel coordinates and scales them by the step. No state is kept between calls.
 */
#include "Views/Render/VoxelLookup.h"

#include <cmath>
#include <cstdint>
#include <limits>

using gfx::Vec3;

namespace {

// Position along one axis as a fraction of the box; a flat axis (a single
// slice) has its one voxel in the middle.
float fraction(float p, float extent)
{
    return extent > 0.0f ? p / extent + 0.5f : 0.5f;
}

// Truncation toward zero that stays defined far outside the box.
int truncated(float v)
{
    constexpr float kLimit = 1.0e9f;
    if (!(v == v))
        return 0;
    // Converting a float beyond int's range is undefined, so the value is held to a limit that int
    // can represent.
    if (v > kLimit)
        v = kLimit;
    if (v < -kLimit)
        v = -kLimit;
    return int(v);
}

} // namespace

Vec3 GridTexCoord(const VoxelGrid& grid, const Vec3& p)
{
    return Vec3(fraction(p.x, grid.extent[0]), fraction(p.y, grid.extent[1]),
                fraction(p.z, grid.extent[2]));
}

bool GridContains(const VoxelGrid& grid, const Vec3& p)
{
    const float c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
        const float half = grid.extent[a] * 0.5f;
        if (c[a] > half || -double(grid.extent[a]) * 0.5 > double(c[a]))
            return false;
    }
    return true;
}

void GridVoxelCoords(const VoxelGrid& grid, const Vec3& p, int out[3])
{
    // Rows run against y, so only y is mirrored here: a point on the +y face has fraction 1 and
    // lands in row 0.
    const float f[3] = {fraction(p.x, grid.extent[0]), 1.0f - fraction(p.y, grid.extent[1]),
                        fraction(p.z, grid.extent[2])};
    for (int a = 0; a < 3; ++a) {
        const int v = truncated(f[a] * float(grid.dims[a]));
        out[a] = v >= grid.dims[a] ? grid.dims[a] - 1 : v;
    }
}

int GridStoredIndex(const VoxelGrid& grid, const Vec3& p)
{
    const int step = grid.step > 1 ? grid.step : 1;
    for (int a = 0; a < 3; ++a)
        if (grid.dims[a] <= 0 || std::int64_t(grid.dims[a]) * step > grid.storedDims[a])
            return -1;
    if (!GridContains(grid, p))
        return -1;
    int v[3];
    GridVoxelCoords(grid, p, v);
    for (int a = 0; a < 3; ++a)
        if (v[a] < 0)
            return -1;
    const std::int64_t sx = grid.storedDims[0], sy = grid.storedDims[1];
    // Worked in 64 bits so that large volumes cannot overflow: voxel (1, 2, 3) at step 2 in 512 x
    // 512 slices gives 1572864 + 2048 + 2 = 1574914.
    const std::int64_t index = std::int64_t(v[2]) * step * sy * sx + std::int64_t(v[1]) * step * sx
                               + std::int64_t(v[0]) * step;
    return index <= std::numeric_limits<int>::max() ? int(index) : -1;
}
