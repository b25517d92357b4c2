// Lookup tables built from preset points: colour interpolation, opacity rows
// to alpha, entries outside the points, and the column-to-value mapping.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "TfTestSupport.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

using namespace tftest;

namespace {

constexpr int W = TransferFunctionsDialog::TableWidth;

// Builds slot 3 from the given points (other slots stay empty).
struct OneSlot
{
    TransferFunctionsDialog dlg;
    explicit OneSlot(const TfPreset& p)
    {
        dlg.m_presets[3] = p;
        dlg.BuildTransferTables();
    }
    quint32 color(int k) const { return dlg.m_pColorTable[3][size_t(k)]; }
    float opacity(int k) const { return dlg.m_pOpacityTable[3][size_t(k)]; }
};

TEST(TransferTable, EveryTableHasOneEntryPerEditorColumn)
{
    TransferFunctionsDialog dlg;
    dlg.BuildTransferTables();
    for (int i = 0; i < TransferFunctionsDialog::PresetCount; ++i) {
        EXPECT_EQ(dlg.m_pColorTable[size_t(i)].size(), size_t(W));
        EXPECT_EQ(dlg.m_pOpacityTable[size_t(i)].size(), size_t(W));
    }
}

TEST(TransferTable, ColoursInterpolateLinearlyAndTruncate)
{
    OneSlot s(MakePreset({{0, 0, 0, 0}, {100, 200, 100, 50}, {650, 255, 255, 255}}, {{0, 27}, {650, 27, 0.5f}}));
    struct Want
    {
        int column, r, g, b;
    };
    const Want wants[] = {
        {0, 0, 0, 0},
        {25, 50, 25, 12},    // t = 0.25: 12.5 truncates
        {50, 100, 50, 25},
        {100, 200, 100, 50}, // the second point, first entry of its own pair
        {375, 227, 177, 152}, // halfway to white: .5 truncates
        {650, 255, 255, 255}, // past the last point: its colour
    };
    for (const Want& w : wants) {
        const quint32 e = s.color(w.column);
        EXPECT_EQ(Red(e), w.r) << "column " << w.column;
        EXPECT_EQ(Green(e), w.g) << "column " << w.column;
        EXPECT_EQ(Blue(e), w.b) << "column " << w.column;
    }
    // Opaque along the top row; the last entry takes the stored opacity 0.5.
    EXPECT_EQ(Alpha(s.color(0)), 255);
    EXPECT_EQ(Alpha(s.color(649)), 255);
    EXPECT_FLOAT_EQ(s.opacity(650), 0.5f);
    EXPECT_EQ(Alpha(s.color(650)), 127);
}

TEST(TransferTable, OpacityRowsBecomeAlpha)
{
    struct Row
    {
        float cy;
        float opacity;
        int alpha;
    };
    // Row 27 is fully opaque, the bottom row 161 keeps 1/135, one below it is 0.
    const Row rows[] = {{27, 1.0f, 255}, {94, 1.0f - 67.0f / 135.0f, 128}, {161, 1.0f / 135.0f, 1}, {162, 0.0f, 0}};
    for (const Row& r : rows) {
        OneSlot s(MakePreset({{0, 255, 255, 255}}, {{0, r.cy}, {650, r.cy}}));
        EXPECT_NEAR(s.opacity(10), r.opacity, 1e-6) << "row " << r.cy;
        EXPECT_EQ(Alpha(s.color(10)), r.alpha) << "row " << r.cy;
    }
}

TEST(TransferTable, OpacityInterpolatesBetweenRows)
{
    OneSlot s(MakePreset({{0, 0, 0, 0}}, {{0, 161}, {100, 27}, {650, 27, 1.0f}}));
    const float bottom = 1.0f / 135.0f;
    EXPECT_NEAR(s.opacity(0), bottom, 1e-6);
    EXPECT_NEAR(s.opacity(50), bottom + (1.0f - bottom) * 0.5f, 1e-6);
    EXPECT_EQ(Alpha(s.color(50)), 128);
    EXPECT_FLOAT_EQ(s.opacity(100), 1.0f);
}

TEST(TransferTable, SingleColourPointAtColumnZeroColoursEverything)
{
    OneSlot s(MakePreset({{0, 10, 20, 30}}, {{0, 27}, {650, 27, 1.0f}}));
    for (int k : {0, 1, 325, 650})
        EXPECT_EQ(s.color(k), 0xFF0A141Eu) << "column " << k;
}

TEST(TransferTable, SingleOpacityPointAtColumnZeroUsesItsStoredOpacity)
{
    // Its row (fully opaque) plays no part.
    OneSlot s(MakePreset({{0, 255, 0, 0}}, {{0, 27, 0.25f}}));
    for (int k : {0, 300, 650}) {
        EXPECT_FLOAT_EQ(s.opacity(k), 0.25f);
        EXPECT_EQ(Alpha(s.color(k)), 63);
    }
}

TEST(TransferTable, TwoPointsOnOneColumnMakeTheColourJump)
{
    OneSlot s(MakePreset({{0, 0, 0, 0}, {100, 255, 0, 0}, {100, 0, 0, 255}, {650, 0, 0, 255}}, {{0, 27}, {650, 27, 1}}));
    EXPECT_EQ(Red(s.color(99)), 252);
    EXPECT_EQ(Blue(s.color(99)), 0);
    EXPECT_EQ(s.color(100), 0xFF0000FFu);
}

TEST(TransferTable, LastOpacityPointPastTheTableLeavesNoEntryPastIt)
{
    // At column 651 the stored opacity is never used: entry 650 comes from the pair.
    OneSlot s(MakePreset({{0, 0, 0, 0}}, {{0, 27}, {651, 161, 0.9f}}));
    const float bottom = 1.0f / 135.0f;
    EXPECT_NEAR(s.opacity(650), 1.0f + (bottom - 1.0f) * (650.0f / 651.0f), 1e-6);
    EXPECT_EQ(Alpha(s.color(650)), 2);
}

TEST(TransferTable, EntriesLeftOfTheFirstPointsHoldTheFirstPoints)
{
    OneSlot s(MakePreset({{100, 10, 20, 30}, {200, 40, 50, 60}}, {{50, 94}, {650, 27, 1}}));
    EXPECT_EQ(s.color(0) & 0xFFFFFFu, 0x0A141Eu);
    EXPECT_EQ(s.color(99) & 0xFFFFFFu, 0x0A141Eu);
    EXPECT_FLOAT_EQ(s.opacity(0), 1.0f - 67.0f / 135.0f);
    EXPECT_FLOAT_EQ(s.opacity(49), 1.0f - 67.0f / 135.0f);
}

TEST(TransferTable, SlotWithoutColourOrOpacityPointsIsTransparentBlack)
{
    const TfPreset cases[] = {
        MakePreset({}, {}),
        MakePreset({{0, 255, 255, 255}}, {}),
        MakePreset({}, {{0, 27}, {650, 27, 1}}),
    };
    for (const TfPreset& p : cases) {
        OneSlot s(p);
        for (int k : {0, 325, 650}) {
            EXPECT_EQ(s.color(k), 0u);
            EXPECT_EQ(s.opacity(k), 0.0f);
        }
    }
}

TEST(TransferTable, AbsurdColumnsStayOutsideTheTable)
{
    // What a damaged file can hold: far-off and non-finite columns build
    // quickly and write only inside the table.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    OneSlot s(MakePreset({{-3.0e38f, 0, 0, 0}, {100, 255, 255, 255}, {nan, 9, 9, 9}, {3.0e38f, 1, 2, 3}},
                         {{-3.0e38f, 27}, {650, 27, 1}}));
    for (int k : {0, 100, 650})
        EXPECT_EQ(Alpha(s.color(k)), 255) << "column " << k;
}

TEST(TransferTable, ColumnsMapOntoTheValueRange)
{
    EXPECT_FLOAT_EQ(TransferFunctionsDialog::ColumnValue(0, -3660, 14000), -3660.0f);
    EXPECT_FLOAT_EQ(TransferFunctionsDialog::ColumnValue(650, -3660, 14000), 14000.0f);
    // 650 is the divisor, not the table width: column 651 lies past the range.
    EXPECT_NEAR(TransferFunctionsDialog::ColumnValue(651, -3660, 14000), 14027.17f, 0.01f);
    EXPECT_NEAR(TransferFunctionsDialog::ColumnValue(1, -3660, 14000) - TransferFunctionsDialog::ColumnValue(0, -3660, 14000),
                27.17f, 0.01f);
}

TEST(TransferTable, SurfaceThresholdIsColumn145OfTheRange)
{
    solvane::test::TempBase base;
    solvaneApp app;
    SetApp(&app);
    TransferFunctionsDialog dlg;
    app.m_fRange[0] = -3660;
    app.m_fRange[1] = 14000;
    dlg.ComputePresetThresholds();
    EXPECT_NEAR(app.m_fPresetLevels[0], 279.54f, 0.01f);
    EXPECT_NEAR(app.m_fPresetLevels[1], -3660.0f + 17660.0f * 118.0f / 650.0f, 0.01f);
    SetApp(nullptr);
}

} // namespace

namespace {

// The transfer slider's position in the shipped settings.
int ShippedTransferSlider()
{
    QFile f(QStringLiteral(":/solvaneViewer/Resources/Config/Config.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<HuValue>(\\d+)</HuValue>")).match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The editor column of a Hounsfield value: the volume texture holds HU + 1024.
int ColumnOfHu(float hu)
{
    const float v = hu + 1024.0f;
    const float low = TransferFunctionsDialog::DefaultRangeLow, high = TransferFunctionsDialog::DefaultRangeHigh;
    return int(std::lround(650.0f * (v - low) / (high - low)));
}

} // namespace

// The presets that show the jaw (Default and Bone), as shipped: soft tissue,
// which real CBCT reads at about 0 to 100 HU, and air stay on the bottom row
// of the opacity area, so the skin no longer hides the jaw; cancellous
// bone shows and cortex and teeth are nearly opaque. Both at the file's own
// points and after the transfer slider has moved them to its shipped value,
// as every study load does for the Default preset.
TEST(TransferTable, ShippedBonePresetsHideSoftTissueAndShowBone)
{
    solvane::test::TempBase base;
    solvaneApp app;
    SetApp(&app);
    const int slider = ShippedTransferSlider();
    ASSERT_GE(slider, 0);
    struct Case
    {
        int slot;
        bool shifted;
    };
    for (const Case& c : {Case{0, false}, Case{0, true}, Case{3, false}, Case{3, true}}) {
        TransferFunctionsDialog dlg;
        ASSERT_TRUE(TransferFunctionsDialog::ReadPresetFile(TransferFunctionsDialog::ShippedPresetFilePath(),
                                                            &dlg.m_presets, nullptr));
        app.m_fRange[0] = TransferFunctionsDialog::DefaultRangeLow;
        app.m_fRange[1] = TransferFunctionsDialog::DefaultRangeHigh;
        dlg.m_nCurPreset = c.slot;
        app.m_bStudyLoaded = c.shifted ? 1 : 0;
        dlg.ShiftPresetWindow(slider); // nothing without a study
        dlg.BuildTransferTables();
        const auto alphaAt = [&](float hu) { return Alpha(dlg.m_pColorTable[size_t(c.slot)][size_t(ColumnOfHu(hu))]); };
        const auto opacityAt = [&](float hu) { return dlg.m_pOpacityTable[size_t(c.slot)][size_t(ColumnOfHu(hu))]; };
        // The opacity area's bottom row, the least a point can give (alpha 1 of 255).
        for (float hu : {-1000.0f, -300.0f, 0.0f, 40.0f, 100.0f})
            EXPECT_LE(alphaAt(hu), 1) << "slot " << c.slot << (c.shifted ? " shifted" : "") << " at " << hu << " HU";
        EXPECT_GT(opacityAt(700.0f), 0.4f) << c.slot << c.shifted;
        for (float hu : {1500.0f, 1800.0f, 2500.0f})
            EXPECT_GT(opacityAt(hu), 0.9f) << c.slot << c.shifted << " at " << hu;
    }
    SetApp(nullptr);
}
