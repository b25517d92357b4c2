// The density cylinder, its sampling, the mean over a fixture's mesh and the
// bone class, on synthetic volumes without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Utils/VolumeData.h"
#include "Views/Implant/ImplantDensity.h"

using gfx::Vec3;
namespace D = ImplantDensity;

namespace {

// A 10 x 10 x 10 volume of 1 cm per side, centred on the origin, every
// voxel holding raw; voxel (0, 0, 0) (the -x, +y, -z corner) holds corner.
struct Cube
{
    std::unique_ptr<VolumeData<unsigned short>> data;
    D::VoxelSource source;

    Cube(unsigned short raw, double slope, double intercept, unsigned short corner)
    {
        std::unique_ptr<unsigned short[]> v(new unsigned short[1000]);
        for (int i = 0; i < 1000; ++i)
            v[size_t(i)] = raw;
        v[0] = corner;
        data = std::make_unique<VolumeData<unsigned short>>(std::move(v), 1000, false);
        source.voxels = data.get();
        for (int a = 0; a < 3; ++a) {
            source.grid.extent[a] = 1.0f;
            source.grid.dims[a] = source.grid.storedDims[a] = 10;
        }
        source.slope = slope;
        source.intercept = intercept;
    }
};

float Area(const DensityVertex& a, const DensityVertex& b, const DensityVertex& c)
{
    const Vec3 ab(b.x - a.x, b.y - a.y, b.z - a.z), ac(c.x - a.x, c.y - a.y, c.z - a.z);
    return gfx::Vec3Length(gfx::Vec3Cross(ab, ac)) * 0.5f;
}

} // namespace

TEST(ImplantDensityCylinder, BodyAndLengthGiveRadiusHeightAndRings)
{
    EXPECT_FLOAT_EQ(D::CylinderRadius("4.0"), 0.3f);
    EXPECT_FLOAT_EQ(D::CylinderRadius("abc"), 0.0f);
    EXPECT_FLOAT_EQ(D::CylinderRadius(""), 0.0f);

    const Vec3 c(0.1f, -0.2f, 0.3f);
    D::Points p;
    D::BuildCylinderPoints(p, c, D::CylinderRadius("4.0"), 1.0f);
    struct Case { int ring, angle; float x, y, z, u, v; };
    const Case cases[] = {
        {0, 0, c.x, c.y + 0.3f, c.z + 0.5f, 0.0f, 0.0f},
        {0, 9, c.x + 0.3f, c.y, c.z + 0.5f, 0.25f, 0.0f},
        {0, 36, c.x, c.y + 0.3f, c.z + 0.5f, 1.0f, 0.0f},
        {19, 18, c.x, c.y - 0.3f, c.z - 0.5f, 0.5f, 1.0f},
        {1, 0, c.x, c.y + 0.3f, c.z + 0.5f - 1.0f / 19.0f, 0.0f, 1.0f / 19.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "ring " << k.ring << " angle " << k.angle);
        const DensityVertex& d = p[size_t(k.ring * D::kAngles + k.angle)];
        EXPECT_NEAR(d.x, k.x, 1e-5);
        EXPECT_NEAR(d.y, k.y, 1e-5);
        EXPECT_NEAR(d.z, k.z, 1e-5);
        EXPECT_NEAR(d.u, k.u, 1e-6);
        EXPECT_NEAR(d.v, k.v, 1e-6);
    }
}

TEST(ImplantDensityCylinder, EveryIndexStaysInsideWithTheSamePicture)
{
    D::Points p;
    D::BuildCylinderPoints(p, Vec3(), 0.3f, 1.0f);
    const D::Indices& idx = D::CylinderIndices();
    for (std::uint32_t i : idx)
        ASSERT_LT(i, 740u);
    // The drawn rows follow the ring-by-ring rule; where the rule would leave
    // the buffer the triangle it makes has no area, as the rule's would.
    int moved = 0;
    for (int i = 0; i < D::kRings - 1; ++i)
        for (int j = 0; j < D::kAngles; ++j) {
            const int rule[6] = {i * 37 + j, i * 37 + j + 1, (i + 1) * 37 + j,
                                 i * 37 + j + 1, (i + 1) * 37 + j + 1, (i + 1) * 37 + j};
            const size_t at = size_t((i * 37 + j) * 6);
            for (int k = 0; k < 6; ++k) {
                if (rule[k] < 740) {
                    EXPECT_EQ(int(idx[at + size_t(k)]), rule[k]);
                } else {
                    ++moved;
                }
            }
            if (j == 36) { // the closing quad covers nothing
                for (int t = 0; t < 2; ++t)
                    EXPECT_LT(Area(p[idx[at + 3 * t]], p[idx[at + 3 * t + 1]], p[idx[at + 3 * t + 2]]), 1e-6f);
            }
        }
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(D::kDrawnTriangles, 1406);
    // Every drawn triangle but the closing ones covers area.
    for (int t = 0; t < D::kDrawnTriangles; ++t) {
        const int quad = t / 2;
        if (quad % 37 == 36)
            continue;
        EXPECT_GT(Area(p[idx[size_t(3 * t)]], p[idx[size_t(3 * t + 1)]], p[idx[size_t(3 * t + 2)]]), 1e-6f) << t;
    }
}

TEST(ImplantDensitySampling, RescaleThroughTheTextureValue)
{
    struct Case { unsigned short raw; double slope, intercept; float expected; };
    const Case cases[] = {
        {1000, 1.0, -1024.0, 1000.0f}, // HU -24
        {1001, 0.5, -1024.0, 500.5f},  // a fractional slope keeps its fraction
        {3000, 0.25, -1000.0, 774.0f},
    };
    for (const Case& k : cases) {
        Cube cube(k.raw, k.slope, k.intercept, k.raw);
        D::Points p;
        D::BuildCylinderPoints(p, Vec3(), 0.3f, 0.8f);
        D::Texels t;
        D::SampleCylinder(t, p, gfx::MatrixIdentity(), cube.source);
        for (float v : t)
            ASSERT_FLOAT_EQ(v, k.expected);
    }
    Cube cube(1000, 1.0, -1024.0, 1000);
    EXPECT_FLOAT_EQ(cube.source.ValueAt(Vec3(0.49f, 0, 0)), 1000.0f);
    EXPECT_FLOAT_EQ(cube.source.ValueAt(Vec3(0.51f, 0, 0)), -1024.0f); // just outside the box
    EXPECT_FLOAT_EQ(cube.source.ValueAt(Vec3(0, 0, -0.6f)), -1024.0f);
    EXPECT_FLOAT_EQ(D::VoxelSource().ValueAt(Vec3()), -1024.0f);       // no study
}

TEST(ImplantDensitySampling, PointsAreCarriedByTheFixturePose)
{
    // Only voxel (0, 0, 0), the -x +y -z corner, differs: a point lands there
    // only through the pose.
    Cube cube(1024, 1.0, -1024.0, 2024);
    D::Points p;
    D::BuildCylinderPoints(p, Vec3(), 0.0f, 0.0f); // all 740 points at the model origin
    D::Texels t;
    D::SampleCylinder(t, p, gfx::MatrixIdentity(), cube.source);
    EXPECT_FLOAT_EQ(t[0], 1024.0f);
    D::SampleCylinder(t, p, gfx::MatrixTranslation(-0.45f, 0.45f, -0.45f), cube.source);
    EXPECT_FLOAT_EQ(t[0], 2024.0f);
    EXPECT_FLOAT_EQ(t[739], 2024.0f);
}

TEST(ImplantDensityMean, OverTheMeshInItsPose)
{
    Cube cube(1000, 1.0, -1024.0, 1000);
    std::vector<MeshVertex> mesh(4);
    mesh[1].x = 0.2f;
    mesh[2].x = 0.7f; // outside: -1024
    mesh[3].z = -0.8f; // outside
    const std::optional<float> mean = D::MeanDensity(mesh, gfx::MatrixIdentity(), cube.source);
    ASSERT_TRUE(mean);
    EXPECT_FLOAT_EQ(*mean, (1000.0f + 1000.0f - 1024.0f - 1024.0f) / 4.0f);
    // Moved by the pose, one outside vertex comes in.
    const std::optional<float> moved = D::MeanDensity(mesh, gfx::MatrixTranslation(-0.4f, 0, 0.2f), cube.source);
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(*moved, (3 * 1000.0f - 1024.0f) / 4.0f);
    // No mesh, no mean: no class and no bar.
    EXPECT_FALSE(D::MeanDensity({}, gfx::MatrixIdentity(), cube.source));
    EXPECT_EQ(D::DensityClass(std::nullopt), -1);
    EXPECT_FALSE(D::LevelBarTop(-1));
}

TEST(ImplantDensityClass, HounsfieldBoundsAndBar)
{
    struct Case { float hu; int cls; float bar; };
    const Case cases[] = {
        {300, 4, -0.48f}, {350, 4, -0.48f}, {400, 3, -0.06f}, {850, 3, -0.06f},
        {900, 2, 0.35f},  {1250, 2, 0.35f}, {1300, 1, 0.75f}, {-1024, 4, -0.48f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hu);
        const int cls = D::DensityClass(k.hu + 1024.0f); // the mean is HU + 1024
        EXPECT_EQ(cls, k.cls);
        ASSERT_TRUE(D::LevelBarTop(cls));
        EXPECT_FLOAT_EQ(*D::LevelBarTop(cls), k.bar);
    }
}
