#include "MprManagerFixture.h"

#include <QTemporaryDir>

#include "Utils/DcmtkVolumeReader.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Render/Volume.h"
#include "fixtures/DicomPhantom.h"

using namespace solvane::test;
using gfx::Vec3;

namespace {

// A phantom read by the program's reader at a sample step, with the grid the
// study load gives the application, and the first renderer on it.
struct StatisticsFixture : MprManagerFixture
{
    QTemporaryDir dir;
    solvane::Volume renderer;

    static DcmtkVolumeReader* reader() { return DcmtkVolumeReader::GetInstance(); }

    void TearDown() override
    {
        reader()->Reset();
        reader()->SetHost(nullptr);
        app.m_pVolume[0] = nullptr;
        MprManagerFixture::TearDown();
    }

    bool Load(const PhantomSpec& spec, int step)
    {
        if (DicomPhantom::Write(spec, dir.path()).isEmpty())
            return false;
        reader()->SetHost(&app);
        if (!reader()->readDICOMDIR(dir.filePath("IM0001").toStdString(), "", nullptr))
            return false;
        // As though memory had asked for every step-th voxel.
        app.m_nSampleStep = step;
        const StudyGrid g = ComputeStudyGrid(*reader(), step);
        for (int a = 0; a < 3; ++a) {
            app.m_volumeInfo.dims[a] = g.dims[a];
            app.m_volumeInfo.extent[a] = g.extent[a];
            app.m_volumeInfo.spacing[a] = g.spacing[a];
        }
        app.m_pVolume[0] = &renderer;
        return true;
    }

    float ex() const { return app.m_volumeInfo.extent[0]; }
    float ey() const { return app.m_volumeInfo.extent[1]; }

    struct Stats { float mean, volume, min, max, dev; bool ok; };
    // An axial rectangle from x0 to x1 across the middle half of the rows.
    Stats Over(float x0, float x1)
    {
        Stats s{};
        const Vec3 p0(x0, -ey() / 4, 0), p1(x1, -ey() / 4, 0), p2(x1, ey() / 4, 0), p3(x0, ey() / 4, 0);
        s.ok = manager->ComputePlaneStatistics(&s.mean, &s.volume, &s.min, &s.max, &s.dev, p0, p1, p2, p3);
        return s;
    }
};

// Left half of the columns k HU, right half k + 1.
PhantomSpec HalvesPhantom(int k)
{
    PhantomSpec spec;
    spec.hu = [k](int x, int, int) { return double(x < 8 ? k : k + 1); };
    return spec;
}

} // namespace

TEST_F(StatisticsFixture, HalvesOfNeighbouringValuesDeviateByOneHalf)
{
    ASSERT_TRUE(Load(HalvesPhantom(100), 1));
    const Stats s = Over(-ex() / 2, ex() / 2);
    ASSERT_TRUE(s.ok);
    // Shown in the texture's scale: HU + 1024.
    EXPECT_FLOAT_EQ(s.mean, 1124.5f);
    EXPECT_FLOAT_EQ(s.min, 1124.0f);
    EXPECT_FLOAT_EQ(s.max, 1125.0f);
    EXPECT_NEAR(s.dev, 0.5f, 1e-5f);
}

TEST_F(StatisticsFixture, UniformRegionAndRegionPastTheEdge)
{
    ASSERT_TRUE(Load(HalvesPhantom(-300), 1));
    const Stats inside = Over(-ex() / 2, -ex() / 8);
    EXPECT_FLOAT_EQ(inside.mean, 724.0f);
    EXPECT_FLOAT_EQ(inside.min, 724.0f);
    EXPECT_FLOAT_EQ(inside.max, 724.0f);
    EXPECT_FLOAT_EQ(inside.dev, 0.0f);
    // Wholly right of the volume: every sample reads the last column.
    const Stats outside = Over(ex(), 2 * ex());
    EXPECT_FLOAT_EQ(outside.mean, 725.0f);
    EXPECT_FLOAT_EQ(outside.dev, 0.0f);
    // And left of it, the first column.
    EXPECT_FLOAT_EQ(Over(-2 * ex(), -ex()).mean, 724.0f);
}

TEST_F(StatisticsFixture, WithSampleStepTwoTheSamplesReadTheVoxelsTheTextureShows)
{
    // Odd columns, rows and slices hold a value the sampled grid never shows.
    PhantomSpec spec;
    spec.hu = [](int x, int y, int z) {
        if (x % 2 || y % 2 || z % 2)
            return 2000.0;
        return x < 8 ? 40.0 : 41.0;
    };
    ASSERT_TRUE(Load(spec, 2));
    ASSERT_EQ(app.m_volumeInfo.dims[0], 8);
    const Stats all = Over(-ex() / 2, ex() / 2);
    ASSERT_TRUE(all.ok);
    EXPECT_FLOAT_EQ(all.mean, 1064.5f);
    EXPECT_FLOAT_EQ(all.min, 1064.0f);
    EXPECT_FLOAT_EQ(all.max, 1065.0f);
    EXPECT_NEAR(all.dev, 0.5f, 1e-5f);
    const Stats right = Over(ex() / 8, ex() / 2);
    EXPECT_FLOAT_EQ(right.mean, 1065.0f);
    EXPECT_FLOAT_EQ(right.dev, 0.0f);
}

TEST_F(StatisticsFixture, VolumeFigureIsTheSampleCountTimesTheVoxelSize)
{
    ASSERT_TRUE(Load(HalvesPhantom(0), 1));
    app.m_volumeInfo.voxelSize[0] = 0.05f;
    app.m_volumeInfo.voxelSize[1] = 0.05f;
    app.m_volumeInfo.voxelSize[2] = 0.1f;
    EXPECT_NEAR(Over(-ex() / 2, 0).volume, 10000 * 0.05f * 0.05f * 0.1f, 1e-3f);
}

TEST_F(MprManagerFixture, StatisticsWithoutAStudyAreRefused)
{
    float mean = 9, volume = 9, minimum = 9, maximum = 9, deviation = 9;
    const Vec3 p(0, 0, 0);
    EXPECT_FALSE(manager->ComputePlaneStatistics(&mean, &volume, &minimum, &maximum, &deviation, p, p, p, p));
    EXPECT_EQ(mean + volume + minimum + maximum + deviation, 0.0f);
}

// The panorama work space's rectangle statistics are the same routine: the
// phantom's values at sample steps 1 and 2, from corners 0, 1 and 3.
TEST_F(StatisticsFixture, PanoramaRectanglesReadTheSameValues)
{
    PanoramaManager pano;
    for (int step : {1, 2}) {
        PhantomSpec spec;
        spec.hu = [](int x, int y, int z) {
            if (x % 2 || y % 2 || z % 2)
                return 2000.0;
            return x < 8 ? 40.0 : 41.0;
        };
        ASSERT_TRUE(Load(step == 1 ? HalvesPhantom(40) : spec, step));
        const Vec3 c[4] = {Vec3(-ex() / 2, -ey() / 4, 0), Vec3(ex() / 2, -ey() / 4, 0), Vec3(99, 99, 99),
                           Vec3(-ex() / 2, ey() / 4, 0)};
        float mean = 0, volume = 0, minimum = 0, maximum = 0, dev = 0;
        ASSERT_TRUE(pano.CalcRoiStatistics(&mean, &volume, &minimum, &maximum, &dev, c)) << step;
        EXPECT_FLOAT_EQ(mean, 1064.5f) << step;
        EXPECT_FLOAT_EQ(minimum, 1064.0f) << step;
        EXPECT_FLOAT_EQ(maximum, 1065.0f) << step;
        EXPECT_NEAR(dev, 0.5f, 1e-5f) << step;
        reader()->Reset();
    }
}
