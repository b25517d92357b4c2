// A jaw phantom of known shape: the arch is a circular arc (its length in
// closed form), beads sit on it at known arc positions and a canal runs
// along it at a known height.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "fixtures/DicomPhantom.h"
#include "platform/gfx/Math.h"

namespace archphantom {

using gfx::Vec3;
using solvane::test::PhantomSpec;

// 0.5 mm voxels, 50 x 50 x 12 mm. World units are centimetres, centred.
constexpr int kSide = 100, kSlices = 24;
constexpr float kVoxel = 0.05f;
constexpr float kX = kSide * kVoxel, kZ = kSlices * kVoxel;

// The arch: radius 18 mm about (0, -8 mm), from 160 degrees round to 20.
constexpr float kRadius = 1.8f, kCentreY = -0.8f;
constexpr float kFrom = 160.0f * 0.017453293f, kTo = 20.0f * 0.017453293f;
constexpr float kArchLength = kRadius * (kFrom - kTo); // 43.98 mm

// Beads of 0.9 mm radius on the arch, 1.5 mm above the middle height, of
// 2000 HU in water.
constexpr float kBeadArc[] = {0.35f, 1.25f, 2.05f, 2.95f, 3.85f};
constexpr float kBeadRadius = 0.09f, kBeadZ = 0.15f;
constexpr float kBeadHu = 2000.0f;
// The canal: radius 1 mm, its axis 3 mm below the middle height, on the arch.
constexpr float kCanalRadius = 0.1f, kCanalZ = -0.3f;

inline Vec3 OnArch(float arc, float z = 0.0f)
{
    const float phi = kFrom - arc / kRadius;
    return Vec3(kRadius * std::cos(phi), kCentreY + kRadius * std::sin(phi), z);
}

// Arc position of the point of the arch nearest to p (in the axial plane).
inline float ArcOf(const Vec3& p)
{
    return kRadius * (kFrom - std::atan2(p.y - kCentreY, p.x));
}

// Voxel centres in world units: DICOM rows run towards -y, slices upwards.
inline Vec3 VoxelCentre(int x, int y, int z)
{
    return Vec3((float(x) + 0.5f) * kVoxel - kX / 2, kX / 2 - (float(y) + 0.5f) * kVoxel,
                (float(z) + 0.5f) * kVoxel - kZ / 2);
}

// Partial-volume edge: 1 inside, 0 outside, linear over one voxel.
inline double Inside(float distance, float radius)
{
    return std::clamp(double(radius - distance) / kVoxel + 0.5, 0.0, 1.0);
}

inline PhantomSpec ArchPhantom()
{
    PhantomSpec spec;
    spec.cols = spec.rows = kSide;
    spec.slices = kSlices;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = kVoxel * 10;
    spec.intercept = -1024;
    spec.hu = [](int x, int y, int z) {
        const Vec3 p = VoxelCentre(x, y, z);
        double hu = 0.0;
        for (float s : kBeadArc)
            hu += kBeadHu * Inside(gfx::Vec3Length(p - OnArch(s, kBeadZ)), kBeadRadius);
        const float across = std::hypot(p.x, p.y - kCentreY) - kRadius;
        hu -= 900.0 * Inside(std::hypot(across, p.z - kCanalZ), kCanalRadius);
        return hu;
    };
    return spec;
}

// The arch as a user sets it: control points on the arc, ends included.
inline std::vector<Vec3> ArchControlPoints()
{
    std::vector<Vec3> pts;
    for (int i = 0; i <= 8; ++i)
        pts.push_back(OnArch(kArchLength * float(i) / 8.0f));
    return pts;
}

} // namespace archphantom
