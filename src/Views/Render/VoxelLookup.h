#pragma once

#include "platform/gfx/Math.h"

// The grid the voxel lookups work on: the study's sampled grid (extent in
// cm, sampled voxel counts) and the stored volume the samples are read from
// (every step-th stored voxel is one sample).
struct VoxelGrid
{
    float extent[3] = {0, 0, 0};
    int dims[3] = {0, 0, 0};
    int storedDims[3] = {0, 0, 0};
    int step = 1;
};

// Volume-texture coordinate of a volume-space point; not clamped.
gfx::Vec3 GridTexCoord(const VoxelGrid& grid, const gfx::Vec3& p);

// Whether p lies in the volume box (faces included).
bool GridContains(const VoxelGrid& grid, const gfx::Vec3& p);

// Sampled voxel coordinates of p, truncated toward zero; a coordinate at or
// above its count becomes count - 1, one below the box stays at or below 0.
void GridVoxelCoords(const VoxelGrid& grid, const gfx::Vec3& p, int out[3]);

// Linear index (x fastest) in the stored volume of the voxel that the sample
// under p reads; -1 when p lies outside the box or the grid names no voxel.
int GridStoredIndex(const VoxelGrid& grid, const gfx::Vec3& p);
