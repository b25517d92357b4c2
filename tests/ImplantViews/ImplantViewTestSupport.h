#pragma once

#include <QPoint>
#include <QPointF>

#include <cmath>

#include "DB/Framework/ImplantObject.h"
#include "Views/Implant/ImplantSliceView.h"
#include "Views/Render/Volume.h"
#include "Views/Volume/PanoramaVolumeSteps.h"
#include "solvaneApp.h"

namespace implanttest {

// The world point of a voxel of the open study (the renderer's voxel lookup
// inverted from its values along the three axes).
inline gfx::Vec3 VoxelToWorld(solvaneApp& app, const gfx::Vec3& voxel)
{
    solvane::Volume* v = app.m_pVolume[0];
    gfx::Vec3 o, ax, ay, az;
    const gfx::Vec3 p0(0, 0, 0), px(2, 0, 0), py(0, 2, 0), pz(0, 0, 2);
    v->WorldToVoxel(&o, &p0);
    v->WorldToVoxel(&ax, &px);
    v->WorldToVoxel(&ay, &py);
    v->WorldToVoxel(&az, &pz);
    gfx::Vec3 w(0, 0, 0);
    const gfx::Vec3 d = voxel - o;
    // Each voxel axis follows exactly one world axis.
    const auto solve = [&](float dv, const gfx::Vec3& s) -> gfx::Vec3 {
        if (std::fabs(s.x) > 1)
            return gfx::Vec3(dv / s.x, 0, 0);
        if (std::fabs(s.y) > 1)
            return gfx::Vec3(0, dv / s.y, 0);
        return gfx::Vec3(0, 0, dv / s.z);
    };
    // Voxel x, y, z each come from the world axis whose step moves them.
    const gfx::Vec3 steps[3] = {gfx::Vec3(ax.x - o.x, ay.x - o.x, az.x - o.x) * 0.5f,
                                gfx::Vec3(ax.y - o.y, ay.y - o.y, az.y - o.y) * 0.5f,
                                gfx::Vec3(ax.z - o.z, ay.z - o.z, az.z - o.z) * 0.5f};
    w += solve(d.x, steps[0]);
    w += solve(d.y, steps[1]);
    w += solve(d.z, steps[2]);
    return w;
}

// In the bone under tooth 19's place on the sample study's arch (third tooth
// from the patient's left end), above the nerve canal.
inline gfx::Vec3 SampleBonePoint(solvaneApp& app)
{
    const double t = 2.5 / 14.0, u = 2 * t - 1;
    const float x = float(140 + 95 * u), y = float(60 + 130 * u * u);
    return VoxelToWorld(app, gfx::Vec3(x, y, 80.0f));
}

// Seated upright at a bone point, as the panorama 3D view seats it; the
// placement has loaded its rings and built its guide quads.
inline void PlantUpright(FixtureObject& f, const gfx::Vec3& at)
{
    f.m_bUpperJaw = 0;
    PanoVolume::PlaceFixture(f, at, at, 0);
    f.m_matRotation = gfx::MatrixIdentity();
    f.m_vAxisX = gfx::Vec3(1, 0, 0);
    f.m_vAxisY = gfx::Vec3(0, 1, 0);
    f.m_vAxisZ = gfx::Vec3(0, 0, 1);
}

inline float FixtureRadius(const FixtureObject& f)
{
    return 0.5f * std::min(f.m_vBoundsMax.x - f.m_vBoundsMin.x, f.m_vBoundsMax.y - f.m_vBoundsMin.y);
}

// Mean radius of a flat ring mesh.
inline float RingRadius(const FixtureObject& f, int slot)
{
    const auto& m = f.m_vecManipMesh[size_t(slot)];
    double sum = 0;
    for (const MeshVertex& v : m)
        sum += std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    return m.empty() ? 0.0f : float(sum / double(m.size()));
}

// Where slice view v draws fixture f's turning ring at a screen angle
// (degrees, counterclockwise) round the fixture's centre: the middle of the
// ring triangle nearest that direction.
inline QPoint OnRing(ImplantSliceView* v, const FixtureObject& f, double degrees)
{
    const gfx::Matrix M = f.GetWorldMatrix();
    const auto& ring = f.m_vecManipMesh[size_t(v->Constants().ringMesh)];
    const QPointF centre = v->Camera().WorldToScreen(gfx::Vec3(), &M);
    QPoint best;
    double nearest = 1e9;
    for (size_t k = 0; k + 2 < ring.size(); k += 3) {
        const gfx::Vec3 c((ring[k].x + ring[k + 1].x + ring[k + 2].x) / 3, (ring[k].y + ring[k + 1].y + ring[k + 2].y) / 3,
                          (ring[k].z + ring[k + 1].z + ring[k + 2].z) / 3);
        const QPointF p = v->Camera().WorldToScreen(c, &M) - centre;
        const double off = std::fabs(std::remainder(std::atan2(-p.y(), p.x()) * 180 / M_PI - degrees, 360.0));
        if (off < nearest) {
            nearest = off;
            best = (p + centre).toPoint();
        }
    }
    return best;
}

} // namespace implanttest
