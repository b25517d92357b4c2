#include <gtest/gtest.h>

#include "VolumeLookupsStudy.h"
#include "Views/Render/VoxelLookup.h"
#include "Views/Render/VoxelValue.h"

using gfx::Vec3;
using solvane::test::LoadedStudy;
using solvane::test::PhantomSpec;

namespace {

VoxelGrid grid(float ex, float ey, float ez, int nx, int ny, int nz, int step = 1)
{
    VoxelGrid g;
    g.extent[0] = ex; g.extent[1] = ey; g.extent[2] = ez;
    g.dims[0] = nx; g.dims[1] = ny; g.dims[2] = nz;
    g.storedDims[0] = nx * step; g.storedDims[1] = ny * step; g.storedDims[2] = nz * step;
    g.step = step;
    return g;
}

TEST(VolumeLookups, TextureValueRescalesAndSaturates)
{
    struct Case { int stored; double slope, intercept; float expect; };
    const Case cases[] = {
        {2024, 1, -1024, 2024},      // HU 1000
        {0, 1, -1024, 0},            // HU -1024
        {40000, 1, 0, 32767},        // saturated high
        {-40000, 1, 0, -32768},      // saturated low
        {3, 0.5, -1024.25, 1.25f},   // a fractional rescale keeps its fraction
        {-2101, 0.5, 0, -26.5f},
        {1000, 0, 5, 1029},          // a zero slope keeps the intercept
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextureValue(c.stored, c.slope, c.intercept), c.expect) << c.stored << " * " << c.slope;
}

TEST(VolumeLookups, GridTableOfTheStudyBox)
{
    const VoxelGrid g = grid(8, 8, 8, 64, 32, 16);
    const Vec3 t0 = GridTexCoord(g, Vec3(-4, -4, -4)), t1 = GridTexCoord(g, Vec3(4, 4, 4)),
               tc = GridTexCoord(g, Vec3(0, 0, 0));
    EXPECT_EQ(t0, Vec3(0, 0, 0));
    EXPECT_EQ(t1, Vec3(1, 1, 1));
    EXPECT_EQ(tc, Vec3(0.5f, 0.5f, 0.5f));

    struct Case { Vec3 p; int index; };
    const Case cases[] = {
        {Vec3(-4, 4, -4), 0},
        {Vec3(4, -4, 4), 32767}, // 64, 32, 16 clamped to 63, 31, 15
        {Vec3(0, 0, 0), 17440},  // 32, 16, 8
        {Vec3(0, 1, 0), 17184},  // y 12
        {Vec3(4.001f, 0, 0), -1},
        {Vec3(0, -4.001f, 0), -1},
        {Vec3(0, 0, -4.001f), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridStoredIndex(g, c.p), c.index) << c.p.x << ", " << c.p.y << ", " << c.p.z;

    int v[3];
    GridVoxelCoords(g, Vec3(-6, 0, 0), v); // below the box: no lower clamp
    EXPECT_EQ(v[0], -16);
    EXPECT_EQ(v[1], 16);
    EXPECT_EQ(v[2], 8);
    GridVoxelCoords(g, Vec3(9, 0, 0), v); // above: the top voxel
    EXPECT_EQ(v[0], 63);

    // The last voxel of a 600^3 study is exact.
    EXPECT_EQ(GridStoredIndex(grid(12, 12, 12, 600, 600, 600), Vec3(6, -6, 6)), 600 * 600 * 600 - 1);
}

// With a sample step of 2 every sample reads every second stored voxel: the
// index names that stored voxel, within the stored volume even for odd counts.
TEST(VolumeLookups, StepTwoIndexNamesTheStoredVoxel)
{
    VoxelGrid g = grid(8, 7, 4, 8, 7, 4, 2);
    g.storedDims[0] = 17; g.storedDims[1] = 15; g.storedDims[2] = 9;
    // Sample (3, 5, 1): stored voxel (6, 10, 2).
    const Vec3 p(-4 + 3.5f, 3.5f - 5.5f, -2 + 1.5f);
    EXPECT_EQ(GridStoredIndex(g, p), 2 * 17 * 15 + 10 * 17 + 6);
    // The far corner clamps to sample (7, 6, 3): stored (14, 12, 6).
    const int last = GridStoredIndex(g, Vec3(4, -3.5f, 2));
    EXPECT_EQ(last, 6 * 17 * 15 + 12 * 17 + 14);
    EXPECT_LT(last, 17 * 15 * 9);

    // A stored volume smaller than the samples need names nothing.
    g.storedDims[2] = 7;
    EXPECT_EQ(GridStoredIndex(g, Vec3(0, 0, 0)), -1);
    EXPECT_EQ(GridStoredIndex(VoxelGrid(), Vec3(0, 0, 0)), -1);
}

TEST(VolumeLookups, SingleSliceStudyKeepsItsOneSlice)
{
    const VoxelGrid g = grid(8, 8, 0, 64, 64, 1);
    EXPECT_EQ(GridTexCoord(g, Vec3(0, 0, 0)).z, 0.5f);
    EXPECT_EQ(GridStoredIndex(g, Vec3(-4, 4, 0)), 0);
    EXPECT_EQ(GridStoredIndex(g, Vec3(0, 0, 0.01f)), -1);
}

// The renderer's lookups follow the study that is loaded now, whatever
// renderer they run on and whatever an earlier lookup left behind.
TEST(VolumeLookups, RendererUsesTheCurrentStudy)
{
    LoadedStudy s;
    PhantomSpec spec;
    spec.cols = 16;
    spec.rows = 12;
    spec.slices = 8;
    ASSERT_TRUE(s.load(spec)) << qPrintable(LoadedStudy::reader()->lastError());
    solvane::Volume first;
    const Vec3 corner(s.app.m_volumeInfo.extent[0] / 2, -s.app.m_volumeInfo.extent[1] / 2,
                      s.app.m_volumeInfo.extent[2] / 2);
    EXPECT_EQ(first.WorldToVoxelIndex(&corner), 16 * 12 * 8 - 1);
    EXPECT_EQ(first.m_vDims, Vec3(16, 12, 8));

    Vec3 v;
    first.WorldToVoxel(&v, &corner);
    EXPECT_EQ(v, Vec3(15, 11, 7));
    // A new geometry applies at once, without a texture or index lookup first.
    s.app.m_volumeInfo.dims[0] = 32;
    first.WorldToVoxel(&v, &corner);
    EXPECT_EQ(v.x, 31);
    Vec3 t;
    const Vec3 origin(0, 0, 0);
    first.WorldToTexCoord(&t, &origin);
    EXPECT_EQ(t, Vec3(0.5f, 0.5f, 0.5f));
}

TEST(VolumeLookups, MarchFindsTheBallAsTheTextureShowsIt)
{
    LoadedStudy s;
    ASSERT_TRUE(s.load(solvane::test::spherePhantom())) << qPrintable(LoadedStudy::reader()->lastError());
    solvane::Volume volume;
    const Vec3 start(-1, 0, 0), along(1, 0, 0);
    Vec3 hit(9, 9, 9);
    // Ball 2024, air 24 in the texture; the box spans x -0.8 ... 0.8 and the
    // ball's surface lies 5 mm from its centre, where the first ball voxel's cell begins.
    ASSERT_TRUE(volume.MarchToThreshold(&start, &along, 1000, &hit));
    EXPECT_NEAR(hit.x, -0.5f, 1e-4);
    EXPECT_NEAR(hit.y, 0, 1e-6);
    EXPECT_TRUE(volume.MarchToThreshold(&start, &along, 2023, nullptr));

    // Strictly above: the ball's own value is no hit, and hit stays.
    hit = Vec3(9, 9, 9);
    EXPECT_FALSE(volume.MarchToThreshold(&start, &along, 2024, &hit));
    EXPECT_EQ(hit, Vec3(9, 9, 9));
    // A ray past the ball sees only air.
    const Vec3 corner(-1, 0.7f, 0.7f);
    EXPECT_FALSE(volume.MarchToThreshold(&corner, &along, 1000, &hit));
    EXPECT_TRUE(volume.MarchToThreshold(&corner, &along, 23, &hit));

    // The rescale of the study applies as in the texture upload.
    s.app.m_volumeInfo.rescaleSlope = 0.5;
    EXPECT_FALSE(volume.MarchToThreshold(&start, &along, 1012, &hit));
    EXPECT_TRUE(volume.MarchToThreshold(&start, &along, 1011, &hit));
}

// Sample step 2: the march reads the stored voxels the texture shows.
TEST(VolumeLookups, StepTwoMarchReadsTheSampledStoredVoxels)
{
    LoadedStudy s;
    PhantomSpec spec;
    spec.cols = spec.rows = 16;
    spec.slices = 8;
    spec.hu = [](int, int, int z) { return z >= 4 ? 1000.0 : -1000.0; };
    ASSERT_TRUE(s.load(spec)) << qPrintable(LoadedStudy::reader()->lastError());
    s.app.m_nSampleStep = 2;
    const int dims[3] = {8, 8, 4};
    const float extent[3] = {0.8f, 0.8f, 0.4f}; // 0.1 cm per sample
    for (int a = 0; a < 3; ++a) {
        s.app.m_volumeInfo.dims[a] = dims[a];
        s.app.m_volumeInfo.extent[a] = extent[a];
    }
    solvane::Volume volume;
    const Vec3 p(0, 0, 0.1f); // sample (4, 4, 3): stored (8, 8, 6)
    EXPECT_EQ(volume.WorldToVoxelIndex(&p), 6 * 256 + 8 * 16 + 8);
    const Vec3 start(0, 0, -1), up(0, 0, 1);
    Vec3 hit;
    ASSERT_TRUE(volume.MarchToThreshold(&start, &up, 1000, &hit));
    EXPECT_GT(hit.z, -0.01f);
    EXPECT_LT(hit.z, 0.11f);
}

TEST(VolumeLookups, NothingToMarchWithoutAStudy)
{
    LoadedStudy s;
    solvane::Volume volume;
    const Vec3 start(-1, 0, 0), along(1, 0, 0);
    Vec3 hit(1, 2, 3);
    EXPECT_FALSE(volume.MarchToThreshold(&start, &along, -40000, &hit));
    EXPECT_EQ(hit, Vec3(1, 2, 3));
    EXPECT_EQ(volume.WorldToVoxelIndex(&start), -1);
}

} // namespace
