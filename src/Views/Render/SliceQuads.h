#pragma once

#include "Views/Render/Volume.h"
#include "Views/Render/VoxelLookup.h"
#include "platform/gfx/Math.h"

// Geometry of the slab a 2D slice view draws: copies of the view's quad at
// one place on screen, each sampling the volume at another depth along the
// quad's normal.

enum class SliceRenderer { Mpr, Pano, CrossSection };

// Slot of Volume::m_sliceQuads a view draws into; -1 for a code the
// renderer does not serve.
int SliceSlot(SliceRenderer renderer, int viewCode);

struct SlabLayout
{
    float step = 0;      // cm between sample depths
    int count = 0;       // quads drawn
    int depths[10] = {}; // sample depths in steps, in drawing order
    float alpha = 0;     // opacity scale of each quad
};

// Layout for a slab-thickness index 0 to 3 (out-of-range indices are
// clamped into it).
SlabLayout SlabLayoutFor(SliceRenderer renderer, int thickness);

// One step along the quad's normal, normalize((c1 - c0) x (c3 - c0)) * step.
gfx::Vec3 SlabStep(const gfx::Vec3 corners[4], float step);

// The quad for one sample depth: positions are the corners, texture
// coordinates those of corner + depth * stepVector.
void FillSliceQuad(SliceVertex out[4], const gfx::Vec3 corners[4], const gfx::Vec3& stepVector,
                   int depth, const VoxelGrid& grid);

// The effects' value range (low, high, k / (high - low), 0) with
// k = windowing / 50; an empty value range counts as one unit wide.
gfx::Vec4 SliceValueRange(int low, int high, int windowing);
