#pragma once

#include <cmath>

// The value a stored voxel has in the volume texture: rescaled to HU, moved
// up by 1024 and kept as a signed 16-bit integer (saturated, then truncated
// toward zero). The texture upload and every voxel read that must agree
// with what the views show go through this one function.
inline float TextureValue(int stored, double slope, double intercept)
{
    double v = double(stored) * slope + intercept + 1024.0;
    if (!(v > -32768.0)) // also catches NaN
        v = -32768.0;
    else if (v > 32767.0)
        v = 32767.0;
    return float(std::trunc(v));
}
