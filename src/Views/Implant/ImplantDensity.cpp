/*
 * Turns stored voxel values into the density figures of a placed fixture. One path lays points on
 * a cylinder in model coordinates, carries them through a world matrix and reads a voxel value at
 * each point; the other averages the same lookup over the mesh's vertices and grades the mean into
 * a class and a bar height. Both paths read through a VoxelSource, which borrows the reader's
 * voxels by plain pointer and so must not outlive that volume.
 */
#include "Views/Implant/ImplantDensity.h"

#include <cmath>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VoxelValue.h"
#include "solvaneApp.h"

namespace ImplantDensity {

float CylinderRadius(const QString& bodyText)
{
    bool ok = false;
    const float body = bodyText.trimmed().toFloat(&ok);
    // toFloat also accepts texts such as "nan" and "inf", hence the finite check. A body of "4.0"
    // gives 4.0 x 0.1 x 0.75 = 0.3.
    return ok && std::isfinite(body) ? body * 0.1f * 0.75f : 0.0f;
}

void BuildCylinderPoints(Points& out, const gfx::Vec3& centre, float radius, float height)
{
    constexpr float kDegree = 0.017453292f;
    for (int ring = 0; ring < kRings; ++ring) {
        const float t = float(ring) / float(kRings - 1);
        for (int a = 0; a < kAngles; ++a) {
            DensityVertex& p = out[size_t(ring * kAngles + a)];
            const float angle = float(a * 10) * kDegree;
            p.x = centre.x + std::sin(angle) * radius;
            p.y = centre.y + std::cos(angle) * radius;
            p.z = centre.z - t * height + 0.5f * height;
            // Angle index 36 lies at 360 degrees, on top of index 0, but has u = 1 instead of 0,
            // so the texture ends at the seam rather than running backwards.
            p.u = float(a) / float(kAngles - 1);
            p.v = t;
        }
    }
}

const Indices& CylinderIndices()
{
    static const Indices table = [] {
        Indices t{};
        size_t k = 0;
        auto put = [&](int index) {
            // Ring 18 at j = 36 asks for index 19 x 37 + 37 = 740, one past the last point, and
            // gets 703, the first point of ring 19.
            while (index >= kPoints)
                index -= kAngles;
            t[k++] = std::uint32_t(index);
        };
        for (int i = 0; i < kRings; ++i)
            for (int j = 0; j < kAngles; ++j) {
                put(i * kAngles + j);
                put(i * kAngles + j + 1);
                put((i + 1) * kAngles + j);
                put(i * kAngles + j + 1);
                put((i + 1) * kAngles + j + 1);
                put((i + 1) * kAngles + j);
            }
        return t;
    }();
    return table;
}

float VoxelSource::ValueAt(const gfx::Vec3& p) const
{
    if (!voxels)
        return kOutside;
    const int index = GridStoredIndex(grid, p);
    // The grid comes from the renderer's volume and the count from the reader's, so the index is
    // also checked against the voxels really held.
    if (index < 0 || std::size_t(index) >= voxels->GetCount())
        return kOutside;
    return TextureValue(voxels->GetVoxel(index), slope, intercept);
}

VoxelSource VoxelSource::FromApp()
{
    VoxelSource s;
    solvaneApp* app = GetApp();
    const DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    if (!app || !app->m_bStudyLoaded || !app->m_pVolume[0] || !reader || !reader->m_pVolume)
        return s;
    s.voxels = reader->m_pVolume.get();
    s.grid = app->m_pVolume[0]->StudyVoxelGrid();
    s.slope = app->m_volumeInfo.rescaleSlope;
    s.intercept = app->m_volumeInfo.rescaleIntercept;
    return s;
}

void SampleCylinder(Texels& out, const Points& points, const gfx::Matrix& world, const VoxelSource& source)
{
    for (int k = 0; k < kPoints; ++k) {
        const DensityVertex& d = points[size_t(k)];
        out[size_t(k)] = source.ValueAt(gfx::Vec3TransformCoord(gfx::Vec3(d.x, d.y, d.z), world));
    }
}

std::optional<float> MeanDensity(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world,
                                 const VoxelSource& source)
{
    if (mesh.empty())
        return std::nullopt;
    double sum = 0.0;
    for (const MeshVertex& v : mesh)
        sum += double(source.ValueAt(gfx::Vec3TransformCoord(gfx::Vec3(v.x, v.y, v.z), world)));
    return float(sum / double(mesh.size()));
}

int DensityClass(std::optional<float> mean)
{
    if (!mean || !std::isfinite(*mean))
        return -1;
    // The limits are exclusive: a mean of 2000 is 976 HU and class 2, while exactly 850 HU falls
    // to class 3.
    const float hu = *mean - 1024.0f;
    if (hu > 1250.0f)
        return 1;
    if (hu > 850.0f)
        return 2;
    if (hu > 350.0f)
        return 3;
    return 4;
}

std::optional<float> LevelBarTop(int densityClass)
{
    switch (densityClass) {
    case 1: return 0.75f;
    case 2: return 0.35f;
    case 3: return -0.06f;
    case 4: return -0.48f;
    default: return std::nullopt;
    }
}

void BuildFixtureCylinder(FixtureObject& fixture, float height)
{
    BuildCylinderPoints(fixture.m_densityCylinder, fixture.m_vDensityCenter,
                        CylinderRadius(fixture.m_info.m_strBody), height);
}

} // namespace ImplantDensity
