/*
 * Checks the helpers around the DICOM reader that need no DICOM file: vector maths, trimming,
 * number parsing, the list of modality names, folder listing, and the arithmetic that chooses
 * resolution and crop ranges. The last two are table driven: each row holds the arguments and the
 * expected result, and a TEST_P body passes them to a static function of DcmtkVolumeReader.
 * Modality names are kept in a list that all VolumeModality objects share, so that test counts
 * single names instead of comparing the whole list.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomReaderHelpers.h"
#include "Utils/DicomRead/FrameFacts.h"
#include "fixtures/CommaLocale.h"

namespace {

// A failed ASSERT here ends only this function, not the test that called it; the listing
// comparison would then fail as well.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(DicomReaderHelpersTest, Float3CrossAndDot)
{
    Float3 a, b;
    a.Set(1, 0, 0);
    b.Set(0, 1, 0);
    // The order of the arguments matters: x cross y is +z, and y cross x would be -z.
    const Float3 c = Float3::Cross(a, b);
    EXPECT_FLOAT_EQ(c.x, 0);
    EXPECT_FLOAT_EQ(c.y, 0);
    EXPECT_FLOAT_EQ(c.z, 1);
    b.Set(2, 3, 4);
    EXPECT_FLOAT_EQ(Float3::Dot(a, b), 2);
    b.Clear();
    EXPECT_FLOAT_EQ(Float3::Dot(b, b), 0);
}

TEST(DicomReaderHelpersTest, TrimString)
{
    const std::string set = " \t\n\r";
    EXPECT_EQ(TrimString(" \t12.5\r\n", set), "12.5");
    EXPECT_EQ(TrimString("   ", set), "");
    EXPECT_EQ(TrimString("", set), "");
    EXPECT_EQ(TrimString("a b", set), "a b");
}

// One value of a decimal string (DS) or an integer string (IS) as DICOM
// writes it, read alike under a decimal point and a decimal comma; anything
// else is no number.
TEST(DicomReaderHelpersTest, DecimalAndIntegerStringsAsDicomWritesThem)
{
    using solvane::dicomread::DecimalStringValue;
    using solvane::dicomread::IntegerStringValue;
    struct Decimal
    {
        const char* text;
        bool number;
        double value;
    };
    // Many of the refused texts are ones strtod takes at least in part: hexadecimal, inf, nan, a
    // number followed by a unit. Spaces around a number are dropped but a tab is not, and 1e999 is
    // refused because it overflows a double.
    const Decimal decimals[] = {
        {"0.3", true, 0.3},          {"1.25", true, 1.25},       {"-1024.5", true, -1024.5},
        {"  +0.5 ", true, 0.5},      {".5", true, 0.5},          {"5.", true, 5.0},
        {"1e-3", true, 1e-3},        {"2.5E+02", true, 250.0},   {"-0", true, 0.0},
        {"0.48828125000000", true, 0.48828125},  // 16 characters
        {"0.488281250000000", true, 0.48828125}, // 17: longer than DICOM's, still the number it spells
        {"-0.70710678118654757", true, -0.70710678118654757},
        {"", false, 0},              {"   ", false, 0},         {"1,5", false, 0},
        {"0x1p-2", false, 0},        {"inf", false, 0},          {"-inf", false, 0},
        {"nan", false, 0},           {"infinity", false, 0},     {"1 5", false, 0},
        {"2mm", false, 0},           {"+", false, 0},            {".", false, 0},
        {"-.e1", false, 0},          {"1e", false, 0},           {"1e+", false, 0},
        {"1e999", false, 0},         {"++1", false, 0},          {"\t1", false, 0},
        {"1.5.2", false, 0},
    };
    struct Integer
    {
        const char* text;
        bool number;
        long value;
    };
    // The limits are those of 32 bits, even where long has 64: 2147483647 is read and 2147483648
    // refused.
    const Integer integers[] = {
        {"12", true, 12},        {" +7 ", true, 7},         {"-2147483648", true, -2147483648L},
        {"2147483647", true, 2147483647L},
        {"2147483648", false, 0}, {"3.5", false, 0},        {"1e3", false, 0},
        {"0x10", false, 0},       {"", false, 0},           {"-", false, 0},
        {"+-1", false, 0},        {"1 2", false, 0},        {"1234567890123", false, 0},
    };
    // Parsing that followed the locale would stop at the point in "0.3" under a decimal comma, and
    // would accept "1,5" there.
    for (const char* locale : kNumberLocales) {
        SCOPED_TRACE(locale);
        SET_NUMBER_LOCALE(locale);
        for (const Decimal& c : decimals) {
            // No row expects -7, so finding it afterwards proves that a refused text leaves the
            // caller's variable untouched.
            double d = -7;
            EXPECT_EQ(DecimalStringValue(c.text, d), c.number) << '"' << c.text << '"';
            // Compared exactly, so the text must give the very double the compiler makes of the
            // literal; "-0" passes because -0.0 equals 0.0.
            EXPECT_EQ(d, c.number ? c.value : -7) << '"' << c.text << '"';
        }
        for (const Integer& c : integers) {
            long n = -7;
            EXPECT_EQ(IntegerStringValue(c.text, n), c.number) << '"' << c.text << '"';
            EXPECT_EQ(n, c.number ? c.value : -7) << '"' << c.text << '"';
        }
    }
}

TEST(DicomReaderHelpersTest, VolumeModalityKeepsEachNameOnce)
{
    // Constructing an object is what records its name: a repeated name is kept once and an empty
    // one not at all.
    VolumeModality a("ct");
    VolumeModality b("ct");
    VolumeModality empty("");
    VolumeModality fresh("cbct-helper-test");
    const auto names = VolumeModality::KnownNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "ct"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), ""), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "cbct-helper-test"), 1);
    // Names added later must not displace the first entry.
    EXPECT_EQ(names.front(), "2nd_derivatives");
}

TEST(DicomReaderHelpersTest, DirectoryTestAndSortedListing)
{
    QTemporaryDir dir;
    Touch(dir.filePath("b.dcm"));
    Touch(dir.filePath("A"));
    Touch(dir.filePath(".hidden"));
    Touch(dir.filePath("c"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const std::string folder = QFile::encodeName(dir.path()).toStdString();

    EXPECT_TRUE(IsDirectory(folder));
    EXPECT_FALSE(IsDirectory(folder + "/c"));
    EXPECT_FALSE(IsDirectory(folder + "/missing"));

    // Sorted by byte value, where the dot precedes capitals and capitals precede small letters.
    // Hidden files are kept and the folder "sub" is left out.
    const std::vector<std::string> expected = {".hidden", "A", "b.dcm", "c"};
    EXPECT_EQ(ListDirectory(folder, true), expected);
    EXPECT_EQ(ListDirectory(folder + "/", true), expected);
    EXPECT_TRUE(ListDirectory(folder + "/missing", true).empty());
    // An empty name must list nothing, not the current folder.
    EXPECT_TRUE(ListDirectory("", true).empty());

    const auto files = DcmtkVolumeReader::ListDirectoryFiles(folder + "/");
    ASSERT_EQ(files.size(), 4u);
    // Full paths in the same sorted order, with a single slash although the folder was passed with
    // one at its end.
    EXPECT_EQ(files[1], folder + "/A");
}

// bytes is the size of one voxel and vram is in MiB, 0 meaning unknown. 512 x 512 x 400 voxels of
// 2 bytes make the 200 MiB that the table reckons with.
struct ResolutionCase
{
    int cols, rows, slices, bytes;
    unsigned vram;
    bool half, quarter;
    // step 2 and halve are separate reductions: the half flag gives the first alone, the quarter
    // flag both.
    int step;
    bool halve;
};

class DicomResolutionTest : public ::testing::TestWithParam<ResolutionCase>
{};

TEST_P(DicomResolutionTest, StepAndHalving)
{
    const ResolutionCase c = GetParam();
    const auto r = DcmtkVolumeReader::ChooseResolution(c.cols, c.rows, c.slices, c.bytes, c.vram, c.half, c.quarter);
    EXPECT_EQ(r.sampleStep, c.step);
    EXPECT_EQ(r.halve, c.halve);
}

// In the 4-byte row, 630 cubed times 4 is about 953 MiB: 2.5 times that, some 2384, exceeds 2048
// and gives step 2, while 1.5 times, some 1430, does not and so avoids halving.
INSTANTIATE_TEST_SUITE_P(
    Table, DicomResolutionTest,
    ::testing::Values(
        // 200 MiB, no video memory known, no flags: full resolution.
        ResolutionCase{512, 512, 400, 2, 0, false, false, 1, false},
        // A dimension over 630 falls back whatever the memory.
        ResolutionCase{640, 640, 400, 2, 0, false, false, 2, false},
        ResolutionCase{512, 512, 631, 2, 8192, false, false, 2, false},
        ResolutionCase{630, 630, 630, 2, 0, false, false, 1, false},
        // 953 MiB with 2048 MiB: 2.5x test falls back, 1.5x test keeps.
        ResolutionCase{630, 630, 630, 4, 2048, false, false, 2, false},
        // 200 MiB: 500 < 512 keeps, 500 >= 500 falls back; 300 >= 300 halves.
        ResolutionCase{512, 512, 400, 2, 512, false, false, 1, false},
        ResolutionCase{512, 512, 400, 2, 500, false, false, 2, false},
        ResolutionCase{512, 512, 400, 2, 300, false, false, 2, true},
        // User flags.
        ResolutionCase{16, 16, 8, 2, 0, true, false, 2, false},
        ResolutionCase{16, 16, 8, 2, 0, false, true, 2, true}));

// After a failed allocation the step is 2 even for a volume that would otherwise load in full.
// Halving comes from either the last argument or the memory test: 1.5 times 200 MiB reaches 300,
// and unknown memory skips that test.
TEST(DicomResolutionTest, FallbackAfterFailedAllocation)
{
    EXPECT_FALSE(DcmtkVolumeReader::FallbackResolution(512, 512, 400, 2, 0, false).halve);
    EXPECT_TRUE(DcmtkVolumeReader::FallbackResolution(512, 512, 400, 2, 0, true).halve);
    EXPECT_TRUE(DcmtkVolumeReader::FallbackResolution(512, 512, 400, 2, 300, false).halve);
    EXPECT_EQ(DcmtkVolumeReader::FallbackResolution(512, 512, 400, 2, 0, false).sampleStep, 2);
}

// percent holds a first and last value for x, y and z, both inclusive; the expected ranges are
// voxel indices whose end is exclusive. So z 10..49 of 50 slices is 10% to 50%, slices 5 up to 25.
struct CropCase
{
    const char* name;
    int cols, rows, slices;
    std::array<float, 6> percent;
    int x0, x1, y0, y1, z0, z1;
};

class DicomCropRangeTest : public ::testing::TestWithParam<CropCase>
{};

TEST_P(DicomCropRangeTest, Ranges)
{
    const CropCase c = GetParam();
    const auto r = DcmtkVolumeReader::ComputeCropRanges(c.cols, c.rows, c.slices, c.percent);
    EXPECT_EQ(r.x[0], c.x0);
    EXPECT_EQ(r.x[1], c.x1);
    EXPECT_EQ(r.y[0], c.y0);
    EXPECT_EQ(r.y[1], c.y1);
    EXPECT_EQ(r.z[0], c.z0);
    EXPECT_EQ(r.z[1], c.z1);
}

// Two rows need working out. In "reversed", y 80..20 takes its lower row from the 20, as 100 - 21
// = 79, and keeps one row from there. In "nan", NaN counts as 0, so x keeps its full range and y
// 0..NaN keeps just the last row, 9 up to 10.
INSTANTIATE_TEST_SUITE_P(
    Table, DicomCropRangeTest,
    ::testing::Values(
        // The default range keeps every voxel, rows included.
        CropCase{"full", 100, 100, 50, {0, 99, 0, 99, 0, 99}, 0, 100, 0, 100, 0, 50},
        CropCase{"fullOdd", 513, 37, 7, {0, 99, 0, 99, 0, 99}, 0, 513, 0, 37, 0, 7},
        // y counts from the last row: p2..p3 = 10..39 keeps rows 60..89.
        CropCase{"middle", 100, 100, 50, {20, 59, 10, 39, 10, 49}, 20, 60, 60, 90, 5, 25},
        // Out of range values from a project file are clamped.
        CropCase{"clamped", 100, 100, 50, {-20, 250, -5, 400, -1, 120}, 0, 100, 0, 100, 0, 50},
        // Empty or reversed ranges keep at least one voxel.
        CropCase{"reversed", 100, 100, 50, {70, 10, 80, 20, 99, 0}, 70, 71, 79, 80, 49, 50},
        CropCase{"nan", 10, 10, 10, {NAN, 99, 0, NAN, 0, 99}, 0, 10, 9, 10, 0, 10}),
    [](const auto& info) { return std::string(info.param.name); });
