#pragma once

#include "platform/gfx/Math.h"

// Statistics of the stored values (as the volume texture holds them) over a
// 100 x 100 grid spanning the parallelogram p0->p1, p0->p3, read from the
// study volume at the stored grid with the sample step. Every view's
// rectangle tool uses this one routine. False, with every result 0, when no
// study is loaded or the grid does not fit the stored volume.
bool ComputeRoiStatistics(float* mean, float* volume, float* minimum, float* maximum, float* deviation,
                          const gfx::Vec3& p0, const gfx::Vec3& p1, const gfx::Vec3& p3);

#include <functional>

// The same statistics over the 100 x 100 volume points pointAt(column, row)
// gives, for regions that are not flat (the panorama's curved band). Points
// outside the volume are skipped; false, with every result 0, when none is
// inside or no study is loaded.
bool ComputePointStatistics(float* mean, float* minimum, float* maximum, float* deviation,
                            const std::function<gfx::Vec3(int, int)>& pointAt);
