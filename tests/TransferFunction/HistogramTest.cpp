// The study histogram on small phantom volumes and the 2D preset built from it.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "TfTestSupport.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

using namespace tftest;

namespace {

// An application object whose reader holds a signed 16-bit volume of the
// given stored values, with the value range and rescale of a study load.
struct HistEnv
{
    solvane::test::TempBase base;
    solvaneApp app;
    TransferFunctionsDialog dlg;

    HistEnv() { SetApp(&app); }
    ~HistEnv()
    {
        DcmtkVolumeReader::GetInstance()->m_pVolume.reset();
        SetApp(nullptr);
    }

    void SetVolume(const std::vector<int>& stored, int vmin, int vmax, double slope, double intercept,
                   const int sampledDims[3] = nullptr, int step = 1)
    {
        auto buffer = std::make_unique<unsigned short[]>(stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
            buffer[i] = static_cast<unsigned short>(short(stored[i]));
        DcmtkVolumeReader::GetInstance()->m_pVolume =
            std::make_unique<VolumeData<unsigned short>>(std::move(buffer), stored.size(), true);
        VolumeInfo& vi = app.m_volumeInfo;
        vi.dims[0] = sampledDims ? sampledDims[0] : int(stored.size());
        vi.dims[1] = sampledDims ? sampledDims[1] : 1;
        vi.dims[2] = sampledDims ? sampledDims[2] : 1;
        vi.m_nMinVoxel = vmin;
        vi.m_nMaxVoxel = vmax;
        vi.rescaleSlope = slope;
        vi.rescaleIntercept = intercept;
        app.m_nSampleStep = step;
    }

    int total() const { return std::accumulate(dlg.m_vecHistogram.begin(), dlg.m_vecHistogram.end(), 0); }
};

struct BinCase
{
    const char* name;
    std::vector<int> stored;
    int vmin, vmax;
    double slope, intercept;
    std::vector<std::pair<int, int>> bins; // bin, count
};

TEST(Histogram, CountsRescaledValuesIntoBinsFromTheMinimum)
{
    const BinCase cases[] = {
        // A negative intercept counts raw * slope; below vmin falls into the
        // first bin, vmax and above into the last.
        {"NegativeIntercept", {-50, -5, 0, 0, 3, 10, 100, 20}, -10, 20, 1.0, -1024.0,
         {{0, 1}, {5, 1}, {10, 2}, {13, 1}, {20, 1}, {29, 2}}},
        // A non-negative intercept counts raw * slope + intercept + 1024.
        {"NonNegativeIntercept", {0, 1, 100, -512, -600}, 0, 2000, 2.0, 0.0,
         {{1024, 1}, {1026, 1}, {1224, 1}, {0, 2}}},
        // A fractional slope truncates after the rescale.
        {"FractionalSlope", {3, 5}, 0, 2000, 0.5, 10.0, {{1035, 1}, {1036, 1}}},
        {"FractionalSlopeNegativeIntercept", {3, 5, 7}, 0, 100, 0.5, -1.0, {{1, 1}, {2, 1}, {3, 1}}},
    };
    for (const BinCase& c : cases) {
        SCOPED_TRACE(c.name);
        HistEnv env;
        env.SetVolume(c.stored, c.vmin, c.vmax, c.slope, c.intercept);
        EXPECT_EQ(env.dlg.BuildHistogram(), 1);
        ASSERT_EQ(env.dlg.m_vecHistogram.size(), size_t(c.vmax - c.vmin));
        EXPECT_EQ(env.total(), int(c.stored.size()));
        for (const auto& [bin, count] : c.bins) {
            ASSERT_LT(size_t(bin), env.dlg.m_vecHistogram.size());
            EXPECT_EQ(env.dlg.m_vecHistogram[size_t(bin)], count) << "bin " << bin;
        }
        EXPECT_EQ(env.dlg.m_vecHistogramColumns.size(), size_t(TransferFunctionsDialog::TableWidth));
    }
}

TEST(Histogram, SampledVolumeCountsEveryCubeOfTheStep)
{
    // Step 2: linear indices 0, 8, 16, ... below X*Y*Z*8.
    HistEnv env;
    std::vector<int> stored(16, 1);
    stored[0] = 5;
    stored[8] = 7;
    const int dims[3] = {2, 1, 1};
    env.SetVolume(stored, 0, 10, 1.0, -1024.0, dims, 2);
    env.dlg.BuildHistogram();
    EXPECT_EQ(env.total(), 2);
    EXPECT_EQ(env.dlg.m_vecHistogram[5], 1);
    EXPECT_EQ(env.dlg.m_vecHistogram[7], 1);
}

TEST(Histogram, ColumnsCountTheirBinsAndTheTallestColumnDoesNotSetTheScale)
{
    // 1302 bins over 651 columns: column c counts bins 2c and 2c + 1, so a
    // value on an odd bin is not lost.
    HistEnv env;
    std::vector<int> stored(50, 0); // "air": the tallest column
    stored.insert(stored.end(), 7, 200);
    stored.insert(stored.end(), 3, 400);
    stored.insert(stored.end(), 2, 601);
    env.SetVolume(stored, 0, 1302, 1.0, -1024.0);
    env.dlg.BuildHistogram();
    const std::vector<int>& cols = env.dlg.m_vecHistogramColumns;
    ASSERT_EQ(cols.size(), 651u);
    EXPECT_EQ(cols[0], 50);
    EXPECT_EQ(cols[100], 7);
    EXPECT_EQ(cols[200], 3);
    EXPECT_EQ(cols[101], 0);
    EXPECT_EQ(cols[300], 2);
    EXPECT_EQ(env.dlg.m_fHistogramMax, 7.0f);
}

TEST(Histogram, WithoutValueRangeOrVoxelsNothingIsCountedAndSlotEightStays)
{
    HistEnv env;
    env.dlg.m_presets[8] = MakePreset({{0, 1, 2, 3}, {650, 4, 5, 6}}, {{0, 27}, {650, 27, 1}});
    env.SetVolume({1, 2, 3}, 0, 0, 1.0, -1024.0); // N = 0
    EXPECT_EQ(env.dlg.BuildHistogram(), 1);
    EXPECT_TRUE(env.dlg.m_vecHistogram.empty());
    EXPECT_TRUE(env.dlg.m_vecHistogramColumns.empty());
    EXPECT_EQ(env.dlg.m_fHistogramMax, 0.0f);

    DcmtkVolumeReader::GetInstance()->m_pVolume.reset(); // no study
    env.app.m_volumeInfo.m_nMaxVoxel = 4000;
    EXPECT_EQ(env.dlg.BuildHistogram(), 1);
    EXPECT_TRUE(env.dlg.m_vecHistogram.empty());
    ASSERT_EQ(env.dlg.m_presets[8].colors.size(), 2u);
    EXPECT_EQ(env.dlg.m_presets[8].colors[0].r, 1);
}

struct DefaultCase
{
    const char* name;
    int vmin, vmax;
    std::vector<float> columns; // colour point columns, in list order
    std::vector<int> greys;
};

TEST(DefaultPreset, SlotEightIsAGreyRampBetweenTheHistogramMarks)
{
    const DefaultCase cases[] = {
        {"RampEndsAbove5500", 0, 8000, {0, 0, 448, 650}, {0, 0, 255, 255}},
        {"NoBinAbove5500", 0, 4000, {0, 0, 650, 650}, {0, 0, 255, 255}},
        {"NegativeMinimum", -2000, 8000, {0, 33, 489, 650}, {0, 0, 255, 255}},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        HistEnv env;
        env.dlg.m_presets[9] = MakePreset({{0, 9, 9, 9}}, {{0, 27}}); // untouched
        env.SetVolume({0, 100}, c.vmin, c.vmax, 1.0, -1024.0);
        env.dlg.BuildHistogram();
        const TfPreset& p = env.dlg.m_presets[8];
        ASSERT_EQ(p.colors.size(), c.columns.size());
        for (size_t j = 0; j < c.columns.size(); ++j) {
            EXPECT_EQ(p.colors[j].cx, c.columns[j]) << "point " << j;
            EXPECT_EQ(p.colors[j].r, c.greys[j]);
            EXPECT_EQ(p.colors[j].g, c.greys[j]);
            EXPECT_EQ(p.colors[j].b, c.greys[j]);
        }
        ASSERT_EQ(p.opacities.size(), 2u);
        for (size_t j = 0; j < 2; ++j) {
            const TfOpacityPoint& q = p.opacities[j];
            EXPECT_EQ(q.cx, j == 0 ? 0.0f : 650.0f);
            EXPECT_EQ(q.ox, q.cx);
            EXPECT_EQ(q.cy, 27.0f);
            EXPECT_EQ(q.oy, 27.0f);
            EXPECT_EQ(q.opacity, 1.0f);
        }
        EXPECT_EQ(env.dlg.m_presets[9].colors.size(), 1u);
    }
}

TEST(DefaultPreset, TablesFollowOnlyAtTheNextBuildAndStayOpaqueToTheEnd)
{
    HistEnv env;
    env.dlg.m_presets[8] = MakePreset({{0, 255, 0, 0}, {650, 255, 0, 0}}, {{0, 27}, {650, 27, 1}});
    env.dlg.BuildTransferTables();
    env.SetVolume({0, 100}, 0, 8000, 1.0, -1024.0);
    env.dlg.BuildHistogram();
    EXPECT_EQ(Red(env.dlg.m_pColorTable[8][224]), 255); // still the old points' table

    env.dlg.BuildTransferTables();
    const std::vector<quint32>& t = env.dlg.m_pColorTable[8];
    EXPECT_EQ(t[0], 0xFF000000u);
    EXPECT_EQ(t[224], 0xFF7F7F7Fu); // halfway up the ramp to column 448
    EXPECT_EQ(t[500], 0xFFFFFFFFu);
    // The brightest value keeps the ramp's white, opaque like the rest of the line.
    EXPECT_EQ(t[650], 0xFFFFFFFFu);
    EXPECT_EQ(env.dlg.m_pOpacityTable[8][650], 1.0f);
}

} // namespace
