#pragma once

#include <algorithm>

// The value a stored voxel has in the volume texture: rescaled to HU, moved
// up by 1024 and saturated to the signed 16-bit range, in floating point (a
// fractional rescale keeps its fraction). The texture upload and every voxel
// read that must agree with what the views show go through these functions.

// offset = intercept + 1024; the upload's inner loop calls this form.
inline float TextureValue(float stored, float slope, float offset)
{
    const float t = stored * slope + offset;
    return std::min(32767.0f, std::max(-32768.0f, t)); // NaN also ends at -32768
}

inline float TextureValue(int stored, double slope, double intercept)
{
    return TextureValue(float(stored), float(slope), float(intercept + 1024.0));
}
