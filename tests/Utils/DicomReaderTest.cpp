#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

#include <sys/stat.h>

#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicdir.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpls/djencode.h>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomElementParser.h"
#include "Utils/DicomParser.h"
#include "fixtures/CommaLocale.h"
#include "fixtures/DicomPhantom.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;
using solvane::test::PhantomSyntax;

namespace {

std::string S(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::vector<int> Voxels(const VData& v)
{
    std::vector<int> out(v.GetCount());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = v.GetVoxel(int(i));
    return out;
}

// A reader on its own host, reading a folder through one of its files.
struct Reading
{
    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    Reading() { reader.SetHost(&host); }
    bool Folder(const QString& folder, QProgressDialog* progress = nullptr)
    {
        return reader.readDICOMDIR(S(folder) + "/", "", progress);
    }
};

PhantomSpec Small()
{
    PhantomSpec s;
    s.cols = 16;
    s.rows = 12;
    s.slices = 8;
    s.bitsStored = 12;
    s.pixelRepresentation = 1;
    return s;
}

QStringList WriteOrFail(const PhantomSpec& spec, const QString& folder)
{
    QString error;
    const QStringList files = DicomPhantom::Write(spec, folder, &error);
    EXPECT_FALSE(files.isEmpty()) << error.toStdString();
    return files;
}

void Corrupt(const QString& path, qint64 keepBytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(keepBytes));
}

} // namespace

struct OrderCase
{
    const char* name;
    double rowDir[3];
    double colDir[3];
    bool reverseNames;
};

class DicomReaderOrderTest : public ::testing::TestWithParam<OrderCase>
{};

// Slices come out ascending along the normal whatever the file order.
TEST_P(DicomReaderOrderTest, SortsAlongTheNormal)
{
    const OrderCase c = GetParam();
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    std::copy(c.rowDir, c.rowDir + 3, spec.rowDir);
    std::copy(c.colDir, c.colDir + 3, spec.colDir);
    spec.origin[0] = 3;
    spec.origin[1] = -7;
    spec.origin[2] = 40;
    const int n = spec.slices;
    if (c.reverseNames)
        spec.fileName = [n](int z) { return QStringLiteral("S%1").arg(n - z, 3, 10, QLatin1Char('0')); };
    else  // interleaved: 0, 4, 1, 5, ... in name order
        spec.fileName = [n](int z) { return QStringLiteral("S%1").arg((z % 2) * n + z, 3, 10, QLatin1Char('0')); };
    WriteOrFail(spec, dir.path());

    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nSlices, n);
    EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec));
    EXPECT_NEAR(r.reader.m_fSpacing[2], 0.1f, 1e-5);
    EXPECT_NEAR(r.reader.m_vOrigin.x, 3, 1e-4);
    EXPECT_NEAR(r.reader.m_vOrigin.y, -7, 1e-4);
    EXPECT_NEAR(r.reader.m_vOrigin.z, 40, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Orientations, DicomReaderOrderTest,
                         ::testing::Values(OrderCase{"axialReversed", {1, 0, 0}, {0, 1, 0}, true},
                                           OrderCase{"axialInterleaved", {1, 0, 0}, {0, 1, 0}, false},
                                           OrderCase{"coronalReversed", {1, 0, 0}, {0, 0, -1}, true},
                                           OrderCase{"obliqueInterleaved", {0.8, 0.6, 0}, {0, 0, -1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SyntaxCase
{
    const char* name;
    int bitsStored;
    int pixelRepresentation;
    double intercept;
};

class DicomReaderSyntaxTest : public ::testing::TestWithParam<SyntaxCase>
{};

// Every transfer syntax of one series gives identical voxels, and stored x
// slope + intercept is the phantom's HU.
TEST_P(DicomReaderSyntaxTest, CopiesDecodeToTheSameVoxels)
{
    const SyntaxCase c = GetParam();
    PhantomSpec spec = Small();
    spec.bitsStored = c.bitsStored;
    spec.pixelRepresentation = c.pixelRepresentation;
    spec.intercept = c.intercept;
    spec.hu = [](int x, int y, int z) { return -1000.0 + x * 150 + y * 37 + z * 11; };
    if (c.bitsStored == 8) {  // 256 values: coarser steps through the slope
        spec.slope = 10;
        spec.hu = [](int x, int y, int z) { return -1000.0 + 10 * (x + 3 * y + 5 * z); };
    }
    std::vector<int> reference;
    for (PhantomSyntax syntax : {PhantomSyntax::LittleExplicit, PhantomSyntax::LittleImplicit,
                                 PhantomSyntax::BigExplicit, PhantomSyntax::Rle, PhantomSyntax::JpegLossless}) {
        QTemporaryDir dir;
        spec.syntax = syntax;
        WriteOrFail(spec, dir.path());
        Reading r;
        ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
        const std::vector<int> got = Voxels(*r.reader.m_pVolume);
        if (reference.empty()) {
            reference = got;
            EXPECT_EQ(got, DicomPhantom::ExpectedStored(spec));
            for (std::size_t i = 0; i < got.size(); ++i) {
                const int x = int(i % 16), y = int(i / 16 % 12), z = int(i / 192);
                ASSERT_DOUBLE_EQ(got[i] * r.host.slope + r.host.intercept, spec.hu(x, y, z));
            }
        } else {
            EXPECT_EQ(got, reference) << c.name << " syntax " << int(syntax);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Representations, DicomReaderSyntaxTest,
                         ::testing::Values(SyntaxCase{"unsigned16", 16, 0, -1024},
                                           SyntaxCase{"unsigned12", 12, 0, -1024},
                                           SyntaxCase{"signed16", 16, 1, 0},
                                           SyntaxCase{"signed12", 12, 1, 0},
                                           SyntaxCase{"unsigned8", 8, 0, -1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Written under one language setting and read under another (one with a
// decimal point, one with a comma), the same slope, intercept and
// distances, none rounded nor refused.
struct LocalePair
{
    const char* written;
    const char* read;
};

void PrintTo(const LocalePair& p, std::ostream* os)
{
    *os << "written under " << p.written << ", read under " << p.read;
}

class DicomReaderLocaleTest : public ::testing::TestWithParam<LocalePair>
{};

TEST_P(DicomReaderLocaleTest, HandsOverRescaleAndGeometryUnchanged)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.slope = 0.5;
    spec.intercept = -1024.5;
    spec.spacing[0] = 1.25;  // along a row
    spec.spacing[1] = 0.3;   // between rows
    spec.spacing[2] = 0.5;
    spec.origin[2] = -12.5;
    spec.bitsStored = 16;
    spec.hu = [](int x, int y, int z) { return double(x * 7 + y * 13 + z * 101 - 500) + 0.5; };
    {
        SET_NUMBER_LOCALE(GetParam().written);
        WriteOrFail(spec, dir.path());
    }
    SET_NUMBER_LOCALE(GetParam().read);
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_TRUE(r.reader.warnings().isEmpty()) << r.reader.warnings().join('\n').toStdString();
    EXPECT_EQ(r.host.slope, 0.5);
    EXPECT_EQ(r.host.intercept, -1024.5);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[0], 0.125f);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[1], 0.03f);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[2], 0.05f);
    EXPECT_EQ(r.reader.m_nCols, 16);
    EXPECT_EQ(r.reader.m_nRows, 12);
    EXPECT_EQ(r.reader.m_nSlices, 8);
    EXPECT_EQ(r.host.sampleStep, 1);
    EXPECT_FALSE(r.host.volumeCropped);
    EXPECT_EQ(r.reader.m_modality.Name(), "ct");
    ASSERT_TRUE(r.reader.m_pVolume);
    const std::vector<int> got = Voxels(*r.reader.m_pVolume);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const int x = int(i % 16), y = int(i / 16 % 12), z = int(i / 192);
        ASSERT_DOUBLE_EQ(got[i] * r.host.slope + r.host.intercept, spec.hu(x, y, z)) << x << "," << y << "," << z;
    }
}

INSTANTIATE_TEST_SUITE_P(NumberLocales, DicomReaderLocaleTest,
                         ::testing::Values(LocalePair{"C", "C"}, LocalePair{kCommaLocale, kCommaLocale},
                                           LocalePair{"C", kCommaLocale}, LocalePair{kCommaLocale, "C"}),
                         [](const auto& info) {
                             const auto name = [](const char* l) { return std::string(l[0] == 'C' ? "point" : "comma"); };
                             return "written_" + name(info.param.written) + "_read_" + name(info.param.read);
                         });

TEST(DicomReaderTest, MissingRescaleGivesIdentity)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.writeRescale = false;
    WriteOrFail(spec, dir.path());
    Reading r;
    r.host.slope = 7;
    ASSERT_TRUE(r.Folder(dir.path()));
    EXPECT_EQ(r.host.slope, 1.0);
    EXPECT_EQ(r.host.intercept, 0.0);
}

// A picked file reads its own series; a folder without a pick reads the
// series with the most slices of one geometry, whatever the file names.
TEST(DicomReaderTest, SeriesChoice)
{
    QTemporaryDir dir;
    PhantomSpec big = Small();
    big.slices = 5;
    big.fileName = [](int z) { return QStringLiteral("B%1").arg(z); };
    PhantomSpec small = Small();
    small.slices = 3;
    small.cols = 8;
    small.hu = [](int, int, int) { return 5.0; };
    small.fileName = [](int z) { return QStringLiteral("A%1").arg(z); };
    // More files than the study, but a localizer: two slices in each of
    // three orientations.
    PhantomSpec scout = Small();
    scout.slices = 6;
    scout.hu = [](int, int, int) { return 9.0; };
    scout.fileName = [](int z) { return QStringLiteral("0SCOUT%1").arg(z); };
    scout.orientationOf = [](int z, double* row, double* col) {
        if (z % 3 == 1) {
            row[0] = 0, row[1] = 1, row[2] = 0;
            col[0] = 0, col[1] = 0, col[2] = -1;
        } else if (z % 3 == 2) {
            row[0] = 1, row[1] = 0, row[2] = 0;
            col[0] = 0, col[1] = 0, col[2] = -1;
        }
    };
    WriteOrFail(big, dir.path());
    WriteOrFail(small, dir.path());
    WriteOrFail(scout, dir.path());

    Reading picked;
    ASSERT_TRUE(picked.reader.readDICOMDIR(S(dir.filePath("A1")), "", nullptr))
        << picked.reader.lastError().toStdString();
    EXPECT_EQ(picked.reader.m_nSlices, small.slices);
    EXPECT_EQ(Voxels(*picked.reader.m_pVolume), DicomPhantom::ExpectedStored(small));

    for (const std::string& folder : {S(dir.path()) + "/", S(dir.path())}) {
        Reading none;
        ASSERT_TRUE(none.reader.readDICOMDIR(folder, "", nullptr)) << none.reader.lastError().toStdString();
        EXPECT_EQ(none.reader.m_nSlices, big.slices) << folder;
        EXPECT_EQ(Voxels(*none.reader.m_pVolume), DicomPhantom::ExpectedStored(big)) << folder;
    }

    // The localizer picked on its own is refused, naming its first turned slice.
    Reading localizer;
    EXPECT_FALSE(localizer.reader.readDICOMDIR(S(dir.filePath("0SCOUT0")), "", nullptr));
    EXPECT_TRUE(localizer.reader.lastError().startsWith("0SCOUT1") || localizer.reader.lastError().contains("/0SCOUT1"))
        << localizer.reader.lastError().toStdString();
}

// A slice turned against the rest of its series refuses the series with its
// name; a turn within the rounding of the direction cosines does not.
TEST(DicomReaderTest, TurnedSliceRefusesTheSeries)
{
    struct Case
    {
        const char* name;
        double degrees;
        bool reads;
    };
    for (const Case& c : {Case{"turned", 10.0, false}, Case{"tilted", 2.0, false}, Case{"rounding", 0.01, true}}) {
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        const double a = c.degrees * M_PI / 180.0;
        spec.orientationOf = [a](int z, double* row, double* col) {
            if (z == 5) {
                row[0] = std::cos(a), row[1] = std::sin(a), row[2] = 0;
                col[0] = -std::sin(a), col[1] = std::cos(a), col[2] = 0;
            }
        };
        const QStringList files = WriteOrFail(spec, dir.path());
        Reading r;
        EXPECT_EQ(r.Folder(dir.path()), c.reads) << c.name;
        if (!c.reads) {
            EXPECT_TRUE(r.reader.lastError().contains(QFileInfo(files[5]).fileName()))
                << c.name << ": " << r.reader.lastError().toStdString();
            EXPECT_FALSE(r.reader.m_pVolume);
        }
    }
}

TEST(DicomReaderTest, SeriesFilterPicksThatSeries)
{
    QTemporaryDir dir;
    PhantomSpec a = Small();
    a.fileName = [](int z) { return QStringLiteral("A%1").arg(z); };
    PhantomSpec b = Small();
    b.slices = 3;
    b.seriesUid = "1.2.826.0.1.3680043.2.1125.99.2";
    b.hu = [](int, int, int) { return 5.0; };
    b.fileName = [](int z) { return QStringLiteral("B%1").arg(z); };
    WriteOrFail(a, dir.path());
    const QStringList bFiles = WriteOrFail(b, dir.path());
    std::vector<std::string> files;
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files, QDir::Name))
        files.push_back(S(dir.filePath(f)));
    Reading r;
    ASSERT_TRUE(r.reader.readDicomFiles(files, b.seriesUid, false, nullptr));
    EXPECT_EQ(r.reader.m_nSlices, 3);
}

// A DICOMDIR, a text file and a DICOM object without pixels never choose the
// series nor become slices.
TEST(DicomReaderTest, SkipsFilesWithoutImages)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.writeDicomDir = true;
    WriteOrFail(spec, dir.path());
    {
        QFile text(dir.filePath("0README.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a DICOM file\n");
    }
    {
        DcmFileFormat report;
        DcmDataset* ds = report.getDataset();
        ds->putAndInsertString(DCM_SOPClassUID, UID_BasicTextSRStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4.5");
        ds->putAndInsertString(DCM_SeriesInstanceUID, "1.2.3.4.6");
        ds->putAndInsertString(DCM_Modality, "SR");
        ASSERT_TRUE(report.saveFile(QFile::encodeName(dir.filePath("0REPORT")).constData(),
                                    EXS_LittleEndianExplicit).good());
    }
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nSlices, spec.slices);
    EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec));
}

TEST(DicomReaderTest, FolderWithoutImagesFails)
{
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    Reading r;
    EXPECT_FALSE(r.Folder(dir.path()));
    EXPECT_FALSE(r.reader.lastError().isEmpty());
    EXPECT_FALSE(r.reader.m_pVolume);

    QTemporaryDir empty;
    EXPECT_FALSE(r.Folder(empty.path()));
    EXPECT_FALSE(r.reader.lastError().isEmpty());
}

// The user is told the range of gaps found and the spacing used.
TEST(DicomReaderTest, UnevenSpacingUsesTheMedianAndSaysSo)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.slices = 5;
    spec.slicePositions = {0, 0.5, 1.0, 1.5, 3.0};
    WriteOrFail(spec, dir.path());
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path()));
    EXPECT_NEAR(r.reader.m_fSpacing[2], 0.05f, 1e-6);
    ASSERT_EQ(r.reader.warnings().size(), 1);
    const QString w = r.reader.warnings().first();
    EXPECT_TRUE(w.contains("0.5 mm") && w.contains("1.5 mm")) << w.toStdString();

    // An even series has nothing to tell.
    QTemporaryDir even;
    WriteOrFail(Small(), even.path());
    Reading e;
    ASSERT_TRUE(e.Folder(even.path()));
    EXPECT_TRUE(e.reader.warnings().isEmpty());
}

struct MultiFrameCase
{
    const char* name;
    bool perFrameGroups;
    double spacingBetween, thickness;
    PhantomSyntax syntax;
    float expectedCm;  // 0: refused
    int warnings;
};

class DicomReaderMultiFrameTest : public ::testing::TestWithParam<MultiFrameCase>
{};

// A file of 12 frames reads as 12 slices, placed by the frames' own
// positions, else by the spacing the file states; without either it is
// refused, naming the file.
TEST_P(DicomReaderMultiFrameTest, EveryFrameIsASlice)
{
    const MultiFrameCase c = GetParam();
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.slices = 12;
    spec.spacing[2] = 0.8;
    spec.multiFrame = true;
    spec.perFrameGroups = c.perFrameGroups;
    spec.spacingBetweenSlices = c.spacingBetween;
    spec.sliceThickness = c.thickness;
    spec.syntax = c.syntax;
    spec.origin[2] = 20;
    const QStringList files = WriteOrFail(spec, dir.path());
    ASSERT_EQ(files.size(), 1);
    Reading r;
    const bool ok = r.reader.readDICOMDIR(S(files[0]), "", nullptr);
    if (c.expectedCm == 0) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(r.reader.lastError().contains(QFileInfo(files[0]).fileName())) << r.reader.lastError().toStdString();
        return;
    }
    ASSERT_TRUE(ok) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nSlices, 12);
    EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec));
    EXPECT_NEAR(r.reader.m_fSpacing[2], c.expectedCm, 1e-6);
    EXPECT_NEAR(r.reader.m_vOrigin.z, 20, 1e-4);
    ASSERT_EQ(r.reader.warnings().size(), c.warnings);
    if (c.warnings) {
        EXPECT_TRUE(r.reader.warnings().first().contains(QFileInfo(files[0]).fileName()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Placement, DicomReaderMultiFrameTest,
    ::testing::Values(MultiFrameCase{"perFrameGroups", true, 0, 0, PhantomSyntax::LittleExplicit, 0.08f, 0},
                      MultiFrameCase{"perFrameGroupsRle", true, 0, 0, PhantomSyntax::Rle, 0.08f, 0},
                      MultiFrameCase{"perFrameGroupsJpeg", true, 0, 0, PhantomSyntax::JpegLossless, 0.08f, 0},
                      MultiFrameCase{"spacingBetween", false, 0.7, 2.0, PhantomSyntax::LittleExplicit, 0.07f, 0},
                      MultiFrameCase{"thickness", false, 0, 0.6, PhantomSyntax::BigExplicit, 0.06f, 1},
                      MultiFrameCase{"noSpacing", false, 0, 0, PhantomSyntax::LittleExplicit, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Slices of one series with different intercepts read the right HU
// everywhere, on one rescale; a scale that would change values is refused
// naming the slice.
TEST(DicomReaderTest, PerSliceRescaleComesToOneScale)
{
    struct Case
    {
        const char* name;
        int bitsStored, pixelRepresentation;
        std::vector<double> intercepts;
        bool multiFrame;
        bool reads;
    };
    const Case cases[] = {
        {"twoIntercepts", 16, 0, {-1024, -1000, -1024, -1000, -1024, -1000, -1024, -1000}, false, true},
        {"signed12", 12, 1, {0, -300, 0, 0, 100, 0, 0, 0}, false, true},
        {"perFrame", 16, 1, {-1024, -1024, -1000, -1000, -1024, -1024, -1000, -1000}, true, true},
        {"halfStep", 16, 1, {-1024, -1024, -1023.5, -1024, -1024, -1024, -1024, -1024}, false, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.bitsStored = c.bitsStored;
        spec.pixelRepresentation = c.pixelRepresentation;
        spec.sliceIntercepts = c.intercepts;
        spec.multiFrame = c.multiFrame;
        spec.hu = [](int x, int y, int z) { return -1000.0 + x * 150 + y * 37 + z * 11; };
        const QStringList files = WriteOrFail(spec, dir.path());
        Reading r;
        const bool ok = r.Folder(dir.path());
        EXPECT_EQ(ok, c.reads) << c.name << ": " << r.reader.lastError().toStdString();
        if (!ok) {
            EXPECT_TRUE(r.reader.lastError().contains(QFileInfo(files[2]).fileName())) << r.reader.lastError().toStdString();
            continue;
        }
        const std::vector<int> got = Voxels(*r.reader.m_pVolume);
        ASSERT_EQ(got.size(), 16u * 12u * 8u);
        for (std::size_t i = 0; i < got.size(); ++i) {
            const int x = int(i % 16), y = int(i / 16 % 12), z = int(i / 192);
            ASSERT_DOUBLE_EQ(got[i] * r.host.slope + r.host.intercept, spec.hu(x, y, z))
                << c.name << " voxel " << x << "," << y << "," << z;
        }
    }
}

// One slice with a position takes its thickness from Slice Thickness.
TEST(DicomReaderTest, OnePositionedSliceTakesItsThickness)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.slices = 1;
    spec.sliceThickness = 0.5;
    WriteOrFail(spec, dir.path());
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nSlices, 1);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[2], 0.05f);
}

// Elements other software stored with VR "UN" read with their real VR.
TEST(DicomReaderTest, ElementsStoredAsUnknownVr)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.spacing[0] = 0.25;
    spec.spacing[1] = 0.4;
    spec.slicePositions = {0, 0.7, 1.4, 2.1, 2.8, 3.5, 4.2, 4.9};
    spec.intercept = -1024;
    spec.pixelRepresentation = 0;
    spec.rowDir[0] = 0.8, spec.rowDir[1] = 0.6;
    spec.colDir[0] = -0.6, spec.colDir[1] = 0.8;
    spec.writeAsUN = {{0x0028, 0x0030}, {0x0020, 0x0032}, {0x0020, 0x0037}, {0x0028, 0x1052},
                      {0x0028, 0x1053}, {0x0020, 0x000E}, {0x0028, 0x0010}, {0x0028, 0x0101}};
    WriteOrFail(spec, dir.path());
    {
        // The files really carry "UN": Pixel Spacing's tag, then the VR.
        QFile f(dir.filePath("IM0001"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains(QByteArray("\x28\x00\x30\x00UN", 6)));
    }
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[0], 0.025f);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[1], 0.04f);
    EXPECT_NEAR(r.reader.m_fSpacing[2], 0.07f, 1e-6);
    EXPECT_NEAR(r.reader.m_vRowDir.x, 0.8f, 1e-6);
    EXPECT_EQ(r.host.intercept, -1024.0);
    EXPECT_EQ(r.reader.m_nRows, 12);
    EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec));
}

// A damaged copy of an intact slice is left out with a warning; a damaged
// slice that nothing replaces fails the read, naming the file.
TEST(DicomReaderTest, DamagedDuplicateSkippedDamagedGapRefused)
{
    struct Case
    {
        const char* name;
        int cols;  // 16: the header breaks; 64: the header reads, the pixels do not
        PhantomSyntax syntax;
    };
    for (const Case& c : {Case{"headerBroken", 16, PhantomSyntax::LittleExplicit},
                          Case{"pixelsBroken", 64, PhantomSyntax::LittleExplicit},
                          Case{"pixelsBrokenRle", 64, PhantomSyntax::Rle}}) {
        SCOPED_TRACE(c.name);
        PhantomSpec spec = Small();
        spec.cols = c.cols;
        spec.rows = c.cols;
        spec.syntax = c.syntax;
        {
            QTemporaryDir dir;
            const QStringList files = WriteOrFail(spec, dir.path());
            const QString copy = dir.filePath("IM0003-copy");
            ASSERT_TRUE(QFile::copy(files[2], copy));
            Corrupt(copy, QFileInfo(copy).size() - 100);
            Reading r;
            ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
            EXPECT_EQ(r.reader.m_nSlices, spec.slices);
            EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec));
            ASSERT_EQ(r.reader.warnings().size(), 1);
            EXPECT_TRUE(r.reader.warnings().first().contains("IM0003-copy")) << r.reader.warnings().first().toStdString();

            // The same through the files a DICOMDIR would list.
            std::vector<std::string> listed;
            for (const QString& f : files)
                listed.push_back(S(f));
            listed.push_back(S(copy));
            Reading d;
            ASSERT_TRUE(d.reader.readDicomFiles(listed, "", false, nullptr)) << d.reader.lastError().toStdString();
            EXPECT_EQ(d.reader.warnings().size(), 1);
            // A listed file that names nothing at all still fails the read.
            listed.push_back(S(dir.filePath("missing")));
            EXPECT_FALSE(d.reader.readDicomFiles(listed, "", false, nullptr));
            EXPECT_TRUE(d.reader.lastError().contains("missing")) << d.reader.lastError().toStdString();
        }
        {
            QTemporaryDir dir;
            const QStringList files = WriteOrFail(spec, dir.path());
            Corrupt(files[2], QFileInfo(files[2]).size() - 100);
            Reading r;
            EXPECT_FALSE(r.Folder(dir.path()));
            EXPECT_TRUE(r.reader.lastError().contains(QFileInfo(files[2]).fileName()))
                << r.reader.lastError().toStdString();
            EXPECT_FALSE(r.reader.m_pVolume);
        }
    }
}

// The top of a disc: no images of its own, a DICOMDIR naming the images in
// a folder below.
TEST(DicomReaderTest, DiscTopOpensThroughItsDicomDir)
{
    QTemporaryDir root;
    PhantomSpec spec = Small();
    WriteOrFail(spec, root.filePath("DICOM"));
    {
        QFile autorun(root.filePath("AUTORUN.INF"));
        ASSERT_TRUE(autorun.open(QIODevice::WriteOnly));
        autorun.write("[autorun]\n");
    }
    DicomDirInterface dd;
    dd.enableInventMode(OFTrue);
    dd.disableConsistencyCheck(OFTrue);
    const QByteArray dirPath = QFile::encodeName(root.filePath("DICOMDIR"));
    const QByteArray base = QFile::encodeName(root.path());
    ASSERT_TRUE(dd.createNewDicomDir(DicomDirInterface::AP_GeneralPurpose, dirPath.constData(), "DISC").good());
    for (int z = 1; z <= spec.slices; ++z)
        ASSERT_TRUE(dd.addDicomFile(QStringLiteral("DICOM/IM%1").arg(z, 4, 10, QLatin1Char('0')).toLatin1().constData(),
                                    base.constData())
                        .good());
    ASSERT_TRUE(dd.writeDicomDir().good());
    for (const std::string& path : {S(root.path()) + "/", S(root.path()), S(root.filePath("AUTORUN.INF"))}) {
        Reading r;
        ASSERT_TRUE(r.reader.readDICOMDIR(path, "", nullptr)) << path << ": " << r.reader.lastError().toStdString();
        EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec)) << path;
    }
    // A folder with neither images nor a DICOMDIR says so.
    QTemporaryDir empty;
    Reading r;
    EXPECT_FALSE(r.Folder(empty.path()));
    EXPECT_TRUE(r.reader.lastError().contains("no DICOM image")) << r.reader.lastError().toStdString();
}

// A study read beside the open one moves into the reader of the open study.
TEST(DicomReaderTest, AdoptReadTakesTheVolume)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.slicePositions = {0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0};
    WriteOrFail(spec, dir.path());
    Reading staged;
    ASSERT_TRUE(staged.Folder(dir.path()));
    DcmtkVolumeReader open;
    open.AdoptRead(staged.reader);
    EXPECT_FALSE(staged.reader.m_pVolume);
    ASSERT_TRUE(open.m_pVolume);
    EXPECT_EQ(Voxels(*open.m_pVolume), DicomPhantom::ExpectedStored(spec));
    EXPECT_EQ(open.m_nSlices, 8);
    EXPECT_EQ(open.m_nStoredDims[0], 16);
    EXPECT_FLOAT_EQ(open.m_fSpacing[2], 0.05f);
    EXPECT_EQ(open.warnings().size(), 1);
}

struct NoPositionCase
{
    const char* name;
    bool orientationOnly;  // positions written, orientation missing
    double spacingBetween;
    double thickness;
    float expectedCm;
};

class DicomReaderNoPositionTest : public ::testing::TestWithParam<NoPositionCase>
{};

TEST_P(DicomReaderNoPositionTest, OrdersByInstanceNumber)
{
    const NoPositionCase c = GetParam();
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.writePosition = c.orientationOnly;
    spec.writeOrientation = !c.orientationOnly;
    spec.spacingBetweenSlices = c.spacingBetween;
    spec.sliceThickness = c.thickness;
    const int n = spec.slices;
    spec.fileName = [n](int z) { return QStringLiteral("F%1").arg(n - z); };
    WriteOrFail(spec, dir.path());
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path()));
    EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec));
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[2], c.expectedCm);
}

INSTANTIATE_TEST_SUITE_P(Spacing, DicomReaderNoPositionTest,
                         ::testing::Values(NoPositionCase{"between", false, 0.7, 2.0, 0.07f},
                                           NoPositionCase{"thickness", false, 0, 2.0, 0.2f},
                                           NoPositionCase{"none", false, 0, 0, 0.1f},
                                           NoPositionCase{"noOrientation", true, 0.6, 0, 0.06f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DicomReaderTest, QuarterResolutionThenFullResolution)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.slices = 9;
    WriteOrFail(spec, dir.path());
    Reading r;
    r.host.quarterResolution = true;
    ASSERT_TRUE(r.Folder(dir.path()));
    EXPECT_EQ(r.host.sampleStep, 2);
    EXPECT_EQ(r.reader.m_nSliceStep, 2);
    EXPECT_EQ(r.reader.m_nCols, 8);
    EXPECT_EQ(r.reader.m_nRows, 6);
    EXPECT_EQ(r.reader.m_nSlices, 4);
    EXPECT_EQ(r.reader.m_nFullSlices, 9);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[0], 0.2f);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[2], 0.4f);
    const std::vector<int> full = DicomPhantom::ExpectedStored(spec);
    const std::vector<int> got = Voxels(*r.reader.m_pVolume);
    ASSERT_EQ(got.size(), 8u * 6u * 4u);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(got[std::size_t(x + y * 8 + z * 48)], full[std::size_t(2 * x + 2 * y * 16 + 2 * z * 192)]);

    // The next study at full resolution resets the step.
    r.reader.Reset();
    r.host.quarterResolution = false;
    ASSERT_TRUE(r.Folder(dir.path()));
    EXPECT_EQ(r.host.sampleStep, 1);
    EXPECT_EQ(r.reader.m_nCols, 16);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[0], 0.05f);
}

TEST(DicomReaderTest, HalfResolutionCropRecordsSampledDims)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    WriteOrFail(spec, dir.path());
    Reading r;
    r.host.halfResolution = true;
    r.host.cropEnabled = true;
    r.host.cropPercent = {25, 74, 0, 49, 0, 99};
    ASSERT_TRUE(r.Folder(dir.path()));
    EXPECT_EQ(r.host.sampleStep, 2);
    EXPECT_TRUE(r.host.volumeCropped);
    // x 4..12, y rows 6..12 (counted from the last row), z 0..8.
    EXPECT_EQ(r.host.sampledDims, (std::array<int, 3>{4, 3, 4}));
    const std::vector<int> full = DicomPhantom::ExpectedStored(spec);
    const std::vector<int> got = Voxels(*r.reader.m_pVolume);
    ASSERT_EQ(got.size(), 8u * 6u * 8u);
    EXPECT_EQ(got[0], full[std::size_t(4 + 6 * 16)]);
    EXPECT_EQ(got.back(), full[std::size_t(11 + 11 * 16 + 7 * 192)]);
    EXPECT_EQ(r.reader.m_nCols, 16);
}

TEST(DicomReaderTest, CropIgnoredFor8Bit)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.bitsStored = 8;
    spec.pixelRepresentation = 0;
    WriteOrFail(spec, dir.path());
    Reading r;
    r.host.cropEnabled = true;
    r.host.cropPercent = {25, 74, 0, 49, 0, 99};
    ASSERT_TRUE(r.Folder(dir.path()));
    EXPECT_FALSE(r.host.volumeCropped);
    EXPECT_EQ(r.host.sampledDims, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(r.reader.m_pVolume->GetCount(), 16u * 12u * 8u);
}

TEST(DicomReaderTest, StudyTextsFollowTheCharacterSet)
{
    struct Case
    {
        std::string charset, name, expected;
    };
    const Case cases[] = {
        {"ISO_IR 192", "\xED\x99\x8D^\xEA\xB8\xB8\xEB\x8F\x99", "\xED\x99\x8D^\xEA\xB8\xB8\xEB\x8F\x99"},
        {"ISO_IR 100", "M\xFCller^Anna", "M\xC3\xBCller^Anna"},
        {"\\ISO 2022 IR 149", "\x1B$)C\xC8\xAB^\x1B$)C\xB1\xE6\xB5\xBF", "\xED\x99\x8D^\xEA\xB8\xB8\xEB\x8F\x99"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.slices = 2;
        spec.specificCharacterSet = c.charset;
        spec.patientName = c.name;
        spec.studyDate = "2026.12.16";
        WriteOrFail(spec, dir.path());
        Reading r;
        ASSERT_TRUE(r.Folder(dir.path()));
        EXPECT_EQ(r.host.Text(StudyText::PatientName), QString::fromUtf8(c.expected.c_str())) << c.charset;
        EXPECT_EQ(r.host.Text(StudyText::PatientId), "PH0001");
        EXPECT_EQ(r.host.Text(StudyText::StudyDate), "2026.12.16");
        EXPECT_EQ(r.host.Text(StudyText::Kvp), "90");
        EXPECT_EQ(r.host.Text(StudyText::TubeCurrent), "8");
        EXPECT_EQ(r.host.Text(StudyText::Sex), "O");
        EXPECT_EQ(r.host.Text(StudyText::SeriesNumber), "NULL");
    }
}

TEST(DicomReaderTest, ReadsThroughDicomDirWhateverTheCase)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.writeDicomDir = true;
    const int n = spec.slices;
    spec.fileName = [n](int z) { return QStringLiteral("IM%1").arg(n - z, 4, 10, QLatin1Char('0')); };
    const QStringList files = WriteOrFail(spec, dir.path());
    // Discs are often mounted in lower case.
    for (const QString& f : files)
        ASSERT_TRUE(QFile::rename(f, QFileInfo(f).dir().filePath(QFileInfo(f).fileName().toLower())));
    ASSERT_TRUE(QFile::rename(dir.filePath("DICOMDIR"), dir.filePath("dicomdir")));
    Reading r;
    ASSERT_TRUE(r.reader.readDICOMDIR(S(dir.filePath("dicomdir")), "", nullptr))
        << r.reader.lastError().toStdString();
    EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec));
}

// Left out, the entry would leave the series a slice short: the read is refused.
TEST(DicomReaderTest, DicomDirEntriesOutsideItsFolderAreRefused)
{
    QTemporaryDir root;
    const QString disc = root.filePath("disc");
    PhantomSpec spec = Small();
    spec.slices = 3;
    spec.writeDicomDir = true;
    WriteOrFail(spec, disc);
    // A slice of another series beside the disc, referenced with "..".
    PhantomSpec other = Small();
    other.slices = 1;
    WriteOrFail(other, root.filePath("outside"));
    const QByteArray dicomDir = QFile::encodeName(QDir(disc).filePath("DICOMDIR"));
    {
        DcmDicomDir dd(dicomDir.constData());
        DcmDirectoryRecord* rec = &dd.getRootRecord();
        for (int level = 0; level < 4; ++level) {
            ASSERT_GT(rec->cardSub(), 0u);
            rec = rec->getSub(0);
        }
        ASSERT_TRUE(rec->putAndInsertString(DCM_ReferencedFileID, "..\\outside\\IM0001").good());
        ASSERT_TRUE(dd.write().good());
    }

    Reading r;
    EXPECT_FALSE(r.reader.readDICOMDIR(dicomDir.toStdString(), "", nullptr));
    EXPECT_FALSE(r.reader.m_pVolume);
    EXPECT_TRUE(r.reader.lastError().contains("..\\outside\\IM0001")) << r.reader.lastError().toStdString();
}

TEST(DicomReaderTest, ProgressAdvancesTo80)
{
    QTemporaryDir dir;
    WriteOrFail(Small(), dir.path());
    QProgressDialog progress;
    progress.setRange(0, 100);
    progress.setValue(0);
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path(), &progress));
    EXPECT_EQ(progress.value(), 80);
}

// The reader emptied between two studies, as closing a study empties it:
// nothing of the first is left, a second reset does no harm, and the next
// study is read as by a new reader.
TEST(DicomReaderTest, ResetBetweenStudiesLeavesNothingOfTheFirst)
{
    QTemporaryDir first, second;
    WriteOrFail(Small(), first.path());
    PhantomSpec other = Small();
    other.cols = 10;
    other.rows = 9;
    other.slices = 5;
    other.bitsStored = 16;
    other.pixelRepresentation = 0;
    WriteOrFail(other, second.path());

    Reading r;
    ASSERT_TRUE(r.Folder(first.path())) << r.reader.lastError().toStdString();
    ASSERT_TRUE(r.reader.m_pVolume);
    r.reader.Reset();
    r.reader.Reset();
    EXPECT_FALSE(r.reader.m_pVolume);
    EXPECT_EQ(r.reader.m_nCols + r.reader.m_nRows + r.reader.m_nSlices, 0);
    EXPECT_EQ(r.reader.m_nStoredDims[0] + r.reader.m_nStoredDims[1] + r.reader.m_nStoredDims[2], 0);
    EXPECT_EQ(r.reader.m_nBitsStored, 0);

    ASSERT_TRUE(r.Folder(second.path())) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nCols, 10);
    EXPECT_EQ(r.reader.m_nRows, 9);
    EXPECT_EQ(r.reader.m_nSlices, 5);
    EXPECT_EQ(r.reader.m_nStoredDims[0] * r.reader.m_nStoredDims[1] * r.reader.m_nStoredDims[2], 450);
    EXPECT_EQ(r.reader.m_nBitsStored, 16);
    ASSERT_TRUE(r.reader.m_pVolume);
    EXPECT_EQ(r.reader.m_pVolume->GetCount(), 450u);
}

// Bad input fails the read with the offending file named, never a crash.
TEST(DicomReaderTest, BrokenSliceFailsNamingTheFile)
{
    struct Case
    {
        const char* name;
        PhantomSyntax syntax;
        qint64 keep;  // bytes kept of slice 3; 0 deletes its pixels' tail only
    };
    const Case cases[] = {{"truncatedRaw", PhantomSyntax::LittleExplicit, -200},
                          {"truncatedRle", PhantomSyntax::Rle, -60},
                          {"truncatedJpeg", PhantomSyntax::JpegLossless, -60}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.syntax = c.syntax;
        const QStringList files = WriteOrFail(spec, dir.path());
        Corrupt(files[3], QFileInfo(files[3]).size() + c.keep);
        Reading r;
        EXPECT_FALSE(r.Folder(dir.path())) << c.name;
        EXPECT_TRUE(r.reader.lastError().contains(QFileInfo(files[3]).fileName()))
            << c.name << ": " << r.reader.lastError().toStdString();
        EXPECT_FALSE(r.reader.m_pVolume);
    }
}

TEST(DicomReaderTest, UnsupportedPixelFormatsFail)
{
    struct Case
    {
        const char* name;
        int bitsStored;
        int samples;
        int cols;  // differs from the series for one slice when > 0
    };
    const Case cases[] = {{"rgb", 8, 3, 0}, {"tenBit", 10, 1, 0}, {"mixedSize", 16, 1, 8}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.bitsStored = c.bitsStored;
        spec.pixelRepresentation = 0;
        spec.samplesPerPixel = c.samples;
        spec.seriesUid = "1.2.826.0.1.3680043.2.1125.99.3";
        const QStringList files = WriteOrFail(spec, dir.path());
        if (c.cols > 0) {
            PhantomSpec odd = spec;
            odd.cols = c.cols;
            odd.slices = 1;
            odd.slicePositions = {7};
            odd.fileName = [](int) { return QStringLiteral("IM0009"); };
            QFile::remove(files.last());
            WriteOrFail(odd, dir.path());
        }
        Reading r;
        EXPECT_FALSE(r.Folder(dir.path())) << c.name;
        EXPECT_FALSE(r.reader.lastError().isEmpty()) << c.name;
        EXPECT_FALSE(r.reader.m_pVolume);
    }
}

TEST(DicomReaderTest, JpegLsHasNoDecoderAndFailsCleanly)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.pixelRepresentation = 0;
    spec.intercept = -1024;
    const QStringList files = WriteOrFail(spec, dir.path());
    DJLSEncoderRegistration::registerCodecs();
    {
        DcmFileFormat f;
        ASSERT_TRUE(f.loadFile(QFile::encodeName(files[2]).constData()).good());
        ASSERT_TRUE(f.getDataset()->chooseRepresentation(EXS_JPEGLSLossless, nullptr).good());
        ASSERT_TRUE(f.saveFile(QFile::encodeName(files[2]).constData(), EXS_JPEGLSLossless).good());
    }
    DJLSEncoderRegistration::cleanup();
    Reading r;
    EXPECT_FALSE(r.Folder(dir.path()));
    EXPECT_TRUE(r.reader.lastError().contains(QFileInfo(files[2]).fileName())) << r.reader.lastError().toStdString();
}

// Odd-sized 8-bit frames have no padding byte to spare in the volume.
TEST(DicomReaderTest, OddSized8BitFrames)
{
    for (PhantomSyntax syntax : {PhantomSyntax::LittleExplicit, PhantomSyntax::BigExplicit, PhantomSyntax::Rle,
                                 PhantomSyntax::JpegLossless}) {
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.cols = 15;
        spec.rows = 13;
        spec.slices = 3;
        spec.bitsStored = 8;
        spec.pixelRepresentation = 0;
        spec.syntax = syntax;
        spec.hu = [](int x, int y, int z) { return double((x * 17 + y * 5 + z * 31) % 256); };
        WriteOrFail(spec, dir.path());
        Reading r;
        ASSERT_TRUE(r.Folder(dir.path())) << int(syntax) << ": " << r.reader.lastError().toStdString();
        EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec)) << int(syntax);
    }
}

// Opening something named DICOMDIR that is none fails and never rewrites it.
TEST(DicomReaderTest, FalseDicomDirIsLeftUntouched)
{
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.slices = 1;
    const QStringList files = WriteOrFail(spec, dir.path());
    const QString image = dir.filePath("DICOMDIR");
    ASSERT_TRUE(QFile::rename(files[0], image));
    const QString text = dir.filePath("sub/dicomdir");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text\n");
    }
    for (const QString& path : {image, text}) {
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        {
            Reading r;
            EXPECT_FALSE(r.reader.readDICOMDIR(S(path), "", nullptr)) << path.toStdString();
            EXPECT_FALSE(r.reader.lastError().isEmpty());
        }
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes) << path.toStdString();
    }
}

// Sampled at every second voxel, a single image would leave a volume no
// slice deep: it is refused by name as what it is, whether the user asked
// for reduced resolution or its size did.
TEST(DicomReaderTest, SingleImageAtReducedResolutionIsRefusedAsNotAVolume)
{
    struct Case
    {
        const char* what;
        int cols;
        bool quarter;
    };
    const Case cases[] = {{"quarter resolution chosen", 16, true}, {"wider than 630 pixels", 640, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.slices = 1;
        spec.cols = c.cols;
        const QStringList files = WriteOrFail(spec, dir.path());
        ASSERT_EQ(files.size(), 1);
        Reading r;
        r.host.quarterResolution = c.quarter;
        EXPECT_FALSE(r.Folder(dir.path()));
        EXPECT_FALSE(r.reader.m_pVolume);
        const QString error = r.reader.lastError();
        EXPECT_TRUE(error.contains(files[0]) && error.contains("single image")) << error.toStdString();
    }
    // Without sampling, a single image reads as before.
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.slices = 1;
    WriteOrFail(spec, dir.path());
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nSlices, 1);
    EXPECT_EQ(r.host.sampleStep, 1);
}

namespace {

// Changes elements of a written slice with DCMTK.
void Rewrite(const QString& path, const std::function<void(DcmDataset*)>& change)
{
    DcmFileFormat ff;
    ASSERT_TRUE(ff.loadFile(S(path).c_str()).good());
    ASSERT_TRUE(ff.loadAllDataIntoMemory().good());
    change(ff.getDataset());
    ASSERT_TRUE(ff.saveFile(S(path).c_str(), EXS_LittleEndianExplicit).good());
}

// A file of levels nested undefined-length sequences, written by hand: DCMTK
// itself cannot write (nor read) it.
void WriteNested(const QString& path, int levels)
{
    QByteArray b(128, '\0');
    b += "DICM";
    const auto u16 = [&](unsigned v) { b += char(v & 0xFF); b += char(v >> 8); };
    const auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
    const QByteArray ts("1.2.840.10008.1.2.1", 20);
    u16(0x0002); u16(0x0010); b += "UI"; u16(unsigned(ts.size())); b += ts;
    for (int i = 0; i < levels; ++i) {
        u16(0x0008); u16(0x1140); b += "SQ"; u16(0); u32(0xFFFFFFFFu);
        u16(0xFFFE); u16(0xE000); u32(0xFFFFFFFFu);
    }
    for (int i = 0; i < levels; ++i) {
        u16(0xFFFE); u16(0xE00D); u32(0);
        u16(0xFFFE); u16(0xE0DD); u32(0);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(b), b.size());
}

} // namespace

// Headers no scanner writes are refused with the file and the reason, before
// any memory is reserved for them; none of them leaves a volume.
TEST(DicomReaderTest, HostileHeadersAreRefusedNamingTheFile)
{
    struct Case
    {
        const char* name;
        int slice;  // the slice changed; -1: every slice
        std::function<void(DcmDataset*, int)> change;
        bool positions = true;
        int slices = 8;
    };
    const auto put = [](DcmTagKey tag, const char* value) {
        return [tag, value](DcmDataset* ds, int) { ds->putAndInsertString(tag, value); };
    };
    const Case cases[] = {
        {"slope 1e-300", 3, put(DCM_RescaleSlope, "1e-300")},
        {"slope 1e308", 3, put(DCM_RescaleSlope, "1e308")},
        {"slope 1e39", -1, put(DCM_RescaleSlope, "1e39")},
        {"intercept 1e39", -1, put(DCM_RescaleIntercept, "1e39")},
        {"spacing 0", -1, put(DCM_PixelSpacing, "0\\0")},
        {"spacing negative", -1, put(DCM_PixelSpacing, "-0.5\\-0.5")},
        {"spacing 1e-45", -1, put(DCM_PixelSpacing, "1e-45\\1e-45")},
        {"spacing 1e39", -1, put(DCM_PixelSpacing, "1e39\\1e39")},
        {"spacing nan", -1, put(DCM_PixelSpacing, "nan\\nan")},
        {"spacing inf", -1, put(DCM_PixelSpacing, "0.5\\inf")},
        {"spacing text", -1, put(DCM_PixelSpacing, "abc\\def")},
        {"spacing one value", -1, put(DCM_PixelSpacing, "0.5")},
        {"one position", -1, put(DCM_ImagePositionPatient, "0\\0\\0")},
        {"position 1e39", 3, put(DCM_ImagePositionPatient, "0\\0\\1e39")},
        {"positions 1e30 apart", -1,
         [](DcmDataset* ds, int z) {
             ds->putAndInsertString(DCM_ImagePositionPatient, QStringLiteral("0\\0\\%1e30").arg(z).toLatin1());
         }},
        {"thickness 1e39, no positions", -1, put(DCM_SliceThickness, "1e39"), false},
        {"spacing between 1e39, one slice", -1, put(DCM_SpacingBetweenSlices, "1e39"), true, 1},
        {"declared 65535 x 65535", -1,
         [](DcmDataset* ds, int) {
             ds->putAndInsertUint16(DCM_Rows, 65535);
             ds->putAndInsertUint16(DCM_Columns, 65535);
         },
         true, 1},
        {"a million frames", -1, put(DCM_NumberOfFrames, "1000000"), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.slices = c.slices;
        spec.writePosition = c.positions;
        spec.sliceThickness = 1;
        const QStringList files = WriteOrFail(spec, dir.path());
        ASSERT_EQ(files.size(), c.slices);
        for (int z = 0; z < c.slices; ++z)
            if (c.slice < 0 || c.slice == z)
                Rewrite(files[z], [&](DcmDataset* ds) { c.change(ds, z); });
        Reading r;
        EXPECT_FALSE(r.Folder(dir.path()));
        const QString blamed = QFileInfo(files[std::max(c.slice, 0)]).fileName();
        EXPECT_TRUE(r.reader.lastError().contains(blamed)) << r.reader.lastError().toStdString();
        EXPECT_FALSE(r.reader.lastError().contains(QLatin1String("memory"))) << r.reader.lastError().toStdString();
        EXPECT_FALSE(r.reader.m_pVolume);
    }
}

// A number element of a slice that holds anything but numbers as DICOM
// writes them, or more or fewer values than it must, refuses the series by
// the file's name, the element and what it holds: read as the leading
// number of its text it would misplace or misscale the slices.
namespace {

// A number element written with a value, and what the refusal says of it.
struct RefusedNumber
{
    const char* name;
    DcmTagKey tag;
    const char* value;
    const char* told;
};

} // namespace

TEST(DicomReaderTest, MalformedNumbersAreRefusedByName)
{
    const RefusedNumber cases[] = {
        {"hexadecimal spacing", DCM_PixelSpacing, "0x1p-2\\0x1p-2", "pixel spacing \"0x1p-2\\0x1p-2\" is not a usable"},
        {"one spacing value", DCM_PixelSpacing, "0.3", "pixel spacing \"0.3\" holds only 1 of the 2 values it must hold"},
        {"an empty spacing value", DCM_PixelSpacing, "0.3\\", "pixel spacing \"0.3\\\" is not a usable"},
        {"spacing with a comma", DCM_PixelSpacing, "0,3\\0,3", "pixel spacing \"0,3\\0,3\" is not a usable"},
        {"position inf", DCM_ImagePositionPatient, "0\\0\\inf", "image position \"0\\0\\inf\" is not a number"},
        {"position nan", DCM_ImagePositionPatient, "nan\\0\\3", "image position \"nan\\0\\3\" is not a number"},
        {"position with a comma", DCM_ImagePositionPatient, "0\\0\\1,5", "image position \"0\\0\\1,5\" is not"},
        {"position in mm", DCM_ImagePositionPatient, "0\\0\\3mm", "image position \"0\\0\\3mm\" is not"},
        {"an empty position value", DCM_ImagePositionPatient, "0\\\\3", "image position \"0\\\\3\" is not a number"},
        {"two position values", DCM_ImagePositionPatient, "0\\3", "image position \"0\\3\" holds only 2 of the 3 values it must hold"},
        {"hexadecimal orientation", DCM_ImageOrientationPatient, "1\\0\\0\\0\\0x1\\0", "image orientation"},
        {"slope with a comma", DCM_RescaleSlope, "0,5", "rescale slope \"0,5\" is not a number"},
        {"hexadecimal slope", DCM_RescaleSlope, "0x1p-1", "rescale slope \"0x1p-1\" is not a number"},
        {"number of frames 1e0", DCM_NumberOfFrames, "1e0", "Number of Frames \"1e0\" is not a number"},
    };
    for (const RefusedNumber& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.sliceThickness = 1;
        const QStringList files = WriteOrFail(spec, dir.path());
        Rewrite(files[3], [&](DcmDataset* ds) { ds->putAndInsertString(c.tag, c.value); });
        Reading r;
        EXPECT_FALSE(r.Folder(dir.path()));
        const QString told = r.reader.lastError();
        EXPECT_TRUE(told.contains(QFileInfo(files[3]).fileName())) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        EXPECT_FALSE(r.reader.m_pVolume);
    }
    // Absent and empty elements are no numbers to refuse; padded ones are numbers.
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    const QStringList files = WriteOrFail(spec, dir.path());
    for (const QString& file : files)
        Rewrite(file, [](DcmDataset* ds) {
            ds->putAndInsertString(DCM_SliceThickness, "");
            ds->putAndInsertString(DCM_PixelSpacing, " +.5\\5E-1 ");
        });
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[0], 0.05f);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[1], 0.05f);
}

namespace {

std::mutex gReaderLinesMutex;
QStringList gReaderLines;

void CollectReaderLines(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category) == "solvane.dicom") {
        const std::lock_guard<std::mutex> lock(gReaderLinesMutex);
        gReaderLines << text;
    }
}

} // namespace

// A value that places, orders and scales nothing (the count of images, an
// instance number of positioned slices, the slice thickness) and cannot be
// read is read as absent, and the debugging line says so; values past the
// count an element needs are not read. The study opens as it is. Where such
// a value stands in for one that places the slices (the numbers order
// slices without positions, the thickness spaces them), it still refuses.
TEST(DicomReaderTest, ValuesThatPlaceNothingNeverRefuseTheStudy)
{
    struct Case
    {
        const char* name;
        DcmTagKey tag;
        const char* value;
        bool everySlice;
    };
    const Case cases[] = {
        {"images in acquisition N/A", DCM_ImagesInAcquisition, "N/A", true},
        {"images in acquisition 2.4E1", DCM_ImagesInAcquisition, "2.4E1", true},
        {"images in acquisition past 32 bits", DCM_ImagesInAcquisition, "4294967296", false},
        {"instance number 1.0", DCM_InstanceNumber, "1.0", false},
        {"instance number past 32 bits", DCM_InstanceNumber, "4294967296", false},
        {"instance number 3.5", DCM_InstanceNumber, "3.5", false},
        {"thickness in mm", DCM_SliceThickness, "0.5mm", true},
        {"a third spacing value", DCM_PixelSpacing, "0.5\\0.5\\0.5", true},
        {"a fourth position value", DCM_ImagePositionPatient, "0\\0\\3\\7", false},
        {"seven orientation values", DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0\\0", false},
        {"two intercepts", DCM_RescaleIntercept, "0\\-1024", false},
        {"spacing between with an empty second value", DCM_SpacingBetweenSlices, "1\\", true},
        {"spacing between N/A", DCM_SpacingBetweenSlices, "N/A", true},
        {"spacing between in mm", DCM_SpacingBetweenSlices, "0.1mm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const PhantomSpec spec = Small();
        const QStringList files = WriteOrFail(spec, dir.path());
        for (int z = 0; z < files.size(); ++z)
            if (c.everySlice || z == 3)
                Rewrite(files[z], [&](DcmDataset* ds) { ds->putAndInsertString(c.tag, c.value); });
        Reading r;
        ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
        EXPECT_EQ(r.reader.m_nSlices, spec.slices);
        EXPECT_FLOAT_EQ(r.reader.m_fSpacing[0], 0.05f);
        EXPECT_FLOAT_EQ(r.reader.m_fSpacing[2], 0.1f);
        EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec));
        EXPECT_TRUE(r.reader.warnings().isEmpty()) << r.reader.warnings().join('\n').toStdString();
    }
    // The debugging line names what was read as absent.
    const std::pair<DcmTagKey, const char*> lines[] = {{DCM_ImagesInAcquisition, "images in acquisition"},
                                                       {DCM_SpacingBetweenSlices, "spacing between slices"}};
    for (const auto& [tag, what] : lines) {
        SCOPED_TRACE(what);
        QTemporaryDir dir;
        const QStringList files = WriteOrFail(Small(), dir.path());
        Rewrite(files[2], [tag = tag](DcmDataset* ds) { ds->putAndInsertString(tag, "N/A"); });
        gReaderLines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("solvane.dicom.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(&CollectReaderLines);
        Reading r;
        const bool read = r.Folder(dir.path());
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        EXPECT_TRUE(read) << r.reader.lastError().toStdString();
        const QStringList said = gReaderLines.filter(QStringLiteral("read as absent"));
        ASSERT_EQ(said.size(), 1) << gReaderLines.join('\n').toStdString();
        EXPECT_TRUE(said.first().contains(QFileInfo(files[2]).fileName() + ": its " + what + " \"N/A\""))
            << said.first().toStdString();
    }
    // Where they place the slices, they still refuse by name.
    const RefusedNumber refused[] = {
        {"instance number 3.5 of slices without positions", DCM_InstanceNumber, "3.5",
         "instance number \"3.5\" is not a number"},
        {"thickness in mm spacing slices without positions", DCM_SliceThickness, "0.5mm",
         "slice thickness \"0.5mm\" is not a number"},
        {"spacing between N/A spacing slices without positions", DCM_SpacingBetweenSlices, "N/A",
         "spacing between slices \"N/A\" is not a number"},
    };
    for (const RefusedNumber& c : refused) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.writePosition = false;
        const QStringList files = WriteOrFail(spec, dir.path());
        for (const QString& f : files)
            Rewrite(f, [&](DcmDataset* ds) { ds->putAndInsertString(c.tag, c.value); });
        Reading r;
        EXPECT_FALSE(r.Folder(dir.path()));
        EXPECT_TRUE(r.reader.lastError().contains(QString::fromUtf8(c.told))) << r.reader.lastError().toStdString();
        EXPECT_FALSE(r.reader.m_pVolume);
    }
    // Frames without positions of their own are placed by the spacing
    // between them, never by the thickness in its stead.
    QTemporaryDir dir;
    PhantomSpec spec = Small();
    spec.multiFrame = true;
    spec.perFrameGroups = false;
    spec.spacingBetweenSlices = 1;
    spec.sliceThickness = 1;
    const QStringList files = WriteOrFail(spec, dir.path());
    Rewrite(files.first(), [](DcmDataset* ds) { ds->putAndInsertString(DCM_SpacingBetweenSlices, "N/A"); });
    Reading r;
    EXPECT_FALSE(r.Folder(dir.path()));
    EXPECT_TRUE(r.reader.lastError().contains("spacing between slices \"N/A\" is not a number"))
        << r.reader.lastError().toStdString();
}

namespace {

// Every voxel of spec's slices but those left out, in slice order.
std::vector<int> StoredWithout(const PhantomSpec& spec, const std::vector<int>& leftOut)
{
    const std::vector<int> all = DicomPhantom::ExpectedStored(spec);
    const std::size_t slice = std::size_t(spec.cols) * std::size_t(spec.rows);
    std::vector<int> kept;
    for (int z = 0; z < spec.slices; ++z)
        if (std::find(leftOut.begin(), leftOut.end(), z) == leftOut.end())
            kept.insert(kept.end(), all.begin() + std::ptrdiff_t(slice * std::size_t(z)),
                        all.begin() + std::ptrdiff_t(slice * std::size_t(z + 1)));
    return kept;
}

} // namespace

// Slices without positions are stacked by their instance numbers, read as
// the numbers they spell (a whole number in exponent form too); a slice
// without a number has no place among them and is left out by name, and
// with none numbered the order cannot be told: refused. Numbers that are
// equal ("1" and "1.0", or alike within what a double holds) are told, never
// ordered by file name without a word. The files are named against the
// slices' order, so that a name order shows.
TEST(DicomReaderTest, UnplacedSlicesAreStackedByNumbersTheyReallyHave)
{
    struct Case
    {
        const char* what;
        std::function<const char*(int z)> number;  // the Instance Number text of slice z; null: none
        std::vector<int> leftOut;
        std::vector<const char*> says;  // one warning each, {z} for the file of slice z
        const char* refused = nullptr;
        bool equal = false;  // slices 0 and 1 share a number; their order is the names'
    };
    static const char* const kExponent[] = {"1.5E15", "3.0E15", "4.5E15", "6.0e+15", "7.5E15", "9.0E15", "1.05E16",
                                            "1.2E16"};
    static const char* const kPlain[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    static const char* const kPast53[] = {"9007199254740992.0", "9007199254740993.0", "9007199254740996.0",
                                          "9007199254741000.0", "9007199254741004.0", "9007199254741008.0",
                                          "9007199254741012.0", "9007199254741016.0"};
    const char* const stacked = "they are stacked by their numbers";
    const Case cases[] = {
        {"whole numbers in exponent form", [](int z) { return kExponent[z]; }, {},
         {stacked, "The instance numbers of the slices start at 1500000000000000:"}},
        {"one slice without a number", [](int z) { return z == 3 ? nullptr : kPlain[z]; }, {3},
         {stacked, "{3} carries neither a usable position nor an instance number: its place among the slices of "
                   "its series cannot be told, and it was left out."}},
        {"one slice with an empty number", [](int z) { return z == 5 ? "" : kPlain[z]; }, {5},
         {stacked, "{5} carries neither a usable position nor an instance number"}},
        {"no slice numbered", [](int) { return nullptr; }, {}, {},
         "The slices of the series carry neither a usable position nor an instance number"},
        {"1 and 1.0", [](int z) { return z == 1 ? "1.0" : z == 0 ? "1" : kPlain[z - 1]; }, {},
         {stacked, "{1} and {0} carry the same instance number (1) and no usable position: their order cannot be "
                   "told, and they are stacked by their file names."},
         nullptr, true},
        {"numbers alike within what a double holds", [](int z) { return kPast53[z]; }, {},
         {stacked, "{1} and {0} carry the same instance number (9007199254740992)"}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.writePosition = false;
        const int n = spec.slices;
        spec.fileName = [n](int z) { return QStringLiteral("F%1").arg(n - z); };
        const QStringList files = WriteOrFail(spec, dir.path());
        for (int z = 0; z < n; ++z)
            Rewrite(files[z], [&](DcmDataset* ds) {
                if (const char* number = c.number(z))
                    ds->putAndInsertString(DCM_InstanceNumber, number);
                else
                    delete ds->remove(DCM_InstanceNumber);
            });
        Reading r;
        const bool read = r.Folder(dir.path());
        if (c.refused) {
            EXPECT_FALSE(read);
            EXPECT_TRUE(r.reader.lastError().contains(QString::fromUtf8(c.refused))) << r.reader.lastError().toStdString();
            EXPECT_FALSE(r.reader.m_pVolume);
            continue;
        }
        if (!read) {
            ADD_FAILURE() << r.reader.lastError().toStdString();
            continue;
        }
        EXPECT_EQ(r.reader.m_nSlices, n - int(c.leftOut.size()));
        if (!c.equal) {
            EXPECT_EQ(Voxels(*r.reader.m_pVolume), StoredWithout(spec, c.leftOut));
        }
        const QStringList w = r.reader.warnings();
        EXPECT_EQ(w.size(), int(c.says.size())) << w.join('\n').toStdString();
        for (const char* says : c.says) {
            QString told = QString::fromUtf8(says);
            for (int z = 0; z < n; ++z)
                told.replace(QStringLiteral("{%1}").arg(z), files[z]);
            EXPECT_EQ(w.filter(told).size(), 1) << told.toStdString() << "\n" << w.join('\n').toStdString();
        }
    }
}

// A scan repeated over the same places in one series (two acquisitions of
// the same slices) is shown as one: the later acquisition, by its
// acquisition time where both state one, else by its number; the earlier is
// left out, and the user is told. Slices without an acquisition number are
// named as the series' slices, never "acquisition 0". Acquisitions over
// places of their own stay one volume (as the end checks' tests show).
TEST(DicomReaderTest, RepeatedScanShowsTheLaterAcquisition)
{
    struct Case
    {
        const char* what;
        const char* number[2];  // Acquisition Number of the first written and the second; null: none
        const char* time[2];    // Acquisition Time; null: none
        int shown;              // which of the two is shown
        const char* says;
        const char* dateTime[2] = {nullptr, nullptr}; // Acquisition DateTime; null: none
    };
    const Case cases[] = {
        {"by their numbers", {"1", "2"}, {nullptr, nullptr}, 1,
         "The series holds a repeated scan: the slices of acquisition 1 (from {A} to {Z}) lie at the places of those "
         "of the later acquisition 2, and were left out; acquisition 2 is shown."},
        {"by their times against their numbers", {"1", "2"}, {"101500", "101000.5"}, 0,
         "the slices of acquisition 2 (from {A} to {Z}) lie at the places of those of the later acquisition 1"},
        {"by their times in the old form", {"2", "1"}, {"10:10:00", "10:15"}, 1,
         "the slices of acquisition 2 (from {A} to {Z}) lie at the places of those of the later acquisition 1"},
        {"by their times under a date-time too short for a date once its padding goes", {"1", "2"},
         {"101500", "101000"}, 0,
         "the slices of acquisition 2 (from {A} to {Z}) lie at the places of those of the later acquisition 1",
         {"2020\r\n\r\n", "2020\r\n\r\n"}},
        {"one without a number", {nullptr, "2"}, {nullptr, nullptr}, 1,
         "The series holds a repeated scan: the slices of the series without an acquisition number (from {A} to {Z}) "
         "lie at the places of those of the later acquisition 2, and were left out; acquisition 2 is shown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec scan[2] = {Small(), Small()};
        QStringList files[2];
        for (int k = 0; k < 2; ++k) {
            scan[k].slices = 24;
            scan[k].seriesUid = "1.2.826.0.1.3680043.2.1125.77.20";
            scan[k].hu = [k](int x, int y, int z) { return double(x * 7 + y * 13 + z * 101 - 500 + k * 40); };
            scan[k].firstInstance = 1 + 24 * k;
            const QString prefix = k == 0 ? QStringLiteral("S") : QStringLiteral("R");
            scan[k].fileName = [prefix](int z) { return prefix + QStringLiteral("%1").arg(z + 1, 3, 10, QLatin1Char('0')); };
            files[k] = WriteOrFail(scan[k], dir.path());
            for (const QString& f : files[k])
                Rewrite(f, [&](DcmDataset* ds) {
                    if (c.number[k])
                        ds->putAndInsertString(DCM_AcquisitionNumber, c.number[k]);
                    if (c.time[k])
                        ds->putAndInsertString(DCM_AcquisitionTime, c.time[k]);
                    if (c.dateTime[k])
                        ds->putAndInsertString(DCM_AcquisitionDateTime, c.dateTime[k]);
                });
        }
        Reading r;
        if (!r.Folder(dir.path())) {
            ADD_FAILURE() << r.reader.lastError().toStdString();
            continue;
        }
        EXPECT_EQ(r.reader.m_nSlices, 24);
        EXPECT_FLOAT_EQ(r.reader.m_fSpacing[2], 0.1f);
        EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(scan[c.shown]));
        const QStringList& left = files[1 - c.shown];
        const QString told = QString::fromUtf8(c.says).replace("{A}", left.first()).replace("{Z}", left.last());
        const QStringList w = r.reader.warnings();
        EXPECT_EQ(w.size(), 1) << w.join('\n').toStdString();
        EXPECT_TRUE(w.join('\n').contains(told)) << w.join('\n').toStdString();
    }
    // A second acquisition on from the first, sharing its last place, is
    // no scan repeated: every slice stays.
    QTemporaryDir dir;
    for (int k = 0; k < 2; ++k) {
        PhantomSpec part = Small();
        part.slices = 24;
        part.origin[2] = 23.0 * k;
        part.seriesUid = "1.2.826.0.1.3680043.2.1125.77.22";
        part.fileName = [k](int z) { return QStringLiteral("P%1").arg(k * 24 + z + 1, 3, 10, QLatin1Char('0')); };
        for (const QString& f : WriteOrFail(part, dir.path()))
            Rewrite(f, [k](DcmDataset* ds) { ds->putAndInsertString(DCM_AcquisitionNumber, k == 0 ? "1" : "2"); });
    }
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nSlices, 48);
    EXPECT_TRUE(r.reader.warnings().filter("repeated scan").isEmpty()) << r.reader.warnings().join('\n').toStdString();
}

// Compressed pixel data that declares more than it holds is refused as a
// damaged file, naming it, before a volume is reserved for what it declares;
// a series larger than the memory free is refused naming its first file.
TEST(DicomReaderTest, CompressedDataDeclaringMoreThanItHoldsIsRefusedBeforeReserving)
{
    struct Case
    {
        const char* name;
        PhantomSyntax syntax;
        int slices;
        std::function<void(DcmDataset*)> change;
        const char* reason;
    };
    const auto huge = [](DcmDataset* ds) {
        ds->putAndInsertUint16(DCM_Rows, 65535);
        ds->putAndInsertUint16(DCM_Columns, 65535);
    };
    const Case cases[] = {
        {"lossless JPEG declaring 65535 x 65535", PhantomSyntax::JpegLossless, 8, huge, "the file is damaged"},
        {"RLE declaring 65535 x 65535", PhantomSyntax::Rle, 8, huge, "the file is damaged"},
        {"four frames in one fragment", PhantomSyntax::JpegLossless, 1,
         [](DcmDataset* ds) {
             ds->putAndInsertString(DCM_NumberOfFrames, "4");
             ds->putAndInsertString(DCM_SpacingBetweenSlices, "1");
         },
         "holds 1 frames where the file states 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        PhantomSpec spec = Small();
        spec.slices = c.slices;
        spec.syntax = c.syntax;
        const QStringList files = WriteOrFail(spec, dir.path());
        ASSERT_EQ(files.size(), c.slices);
        for (const QString& path : files) {
            DcmFileFormat ff;
            ASSERT_TRUE(ff.loadFile(S(path).c_str()).good());
            ASSERT_TRUE(ff.loadAllDataIntoMemory().good());
            const E_TransferSyntax xfer = ff.getDataset()->getOriginalXfer();
            ASSERT_TRUE(DcmXfer(xfer).isEncapsulated());
            c.change(ff.getDataset());
            ASSERT_TRUE(ff.saveFile(S(path).c_str(), xfer).good());
        }
        Reading r;
        EXPECT_FALSE(r.Folder(dir.path()));
        const QString error = r.reader.lastError();
        EXPECT_TRUE(error.contains(QFileInfo(files[0]).fileName())) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_FALSE(r.reader.m_pVolume);
    }

    // An intact series larger than the memory free, even halved.
    QTemporaryDir dir;
    const QStringList files = WriteOrFail(Small(), dir.path());
    Reading small;
    small.host.freeMemoryBytes = 256;
    EXPECT_FALSE(small.Folder(dir.path()));
    EXPECT_TRUE(small.reader.lastError().contains(QFileInfo(files[0]).fileName()))
        << small.reader.lastError().toStdString();
    EXPECT_TRUE(small.reader.lastError().contains(QLatin1String("16 x 12 x 8 voxels, more than")))
        << small.reader.lastError().toStdString();
    Reading enough;
    enough.host.freeMemoryBytes = 16 * 12 * 8 * 2;
    EXPECT_TRUE(enough.Folder(dir.path())) << enough.reader.lastError().toStdString();
}

// A file nested fifty thousand levels deep among the slices is left out with
// its name and reason; the series still opens. Alone it is refused, and the
// study check on the GUI thread passes over it.
TEST(DicomReaderTest, DeeplyNestedFileIsLeftOut)
{
    QTemporaryDir dir;
    const QStringList files = WriteOrFail(Small(), dir.path());
    const QString nested = QDir(dir.path()).filePath(QStringLiteral("IM0000"));
    WriteNested(nested, 50000);
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nSlices, 8);
    EXPECT_TRUE(r.reader.warnings().join(QLatin1Char('\n')).contains(QLatin1String("IM0000")))
        << r.reader.warnings().join(QLatin1Char('\n')).toStdString();

    Reading alone;
    EXPECT_FALSE(alone.reader.readDicomFiles({S(nested)}, "", false, nullptr));
    EXPECT_TRUE(alone.reader.lastError().contains(QLatin1String("IM0000"))) << alone.reader.lastError().toStdString();

    QTemporaryDir only;
    WriteNested(QDir(only.path()).filePath(QStringLiteral("deep.dcm")), 50000);
    EXPECT_FALSE(solvane::IsStudyPath(only.path()));
    EXPECT_FALSE(solvane::IsStudyPath(QDir(only.path()).filePath(QStringLiteral("deep.dcm"))));
    EXPECT_TRUE(solvane::IsStudyPath(dir.path()));
}

// A FIFO among the slices, or named by a list, is never opened: reading it
// would wait for a writer for good.
TEST(DicomReaderTest, FifoIsNeverRead)
{
    QTemporaryDir dir;
    WriteOrFail(Small(), dir.path());
    const QString fifo = QDir(dir.path()).filePath(QStringLiteral("IM0000"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nSlices, 8);
    EXPECT_TRUE(solvane::IsStudyPath(dir.path()));
    EXPECT_FALSE(solvane::IsStudyPath(fifo));

    Reading listed;
    EXPECT_FALSE(listed.reader.readDicomFiles({S(fifo)}, "", false, nullptr));
    EXPECT_TRUE(listed.reader.lastError().contains(QLatin1String("IM0000"))) << listed.reader.lastError().toStdString();
    EXPECT_FALSE(DicomReadHazard(fifo).isEmpty());
}

// Cancelling the progress stops the read without a volume; the next read
// is not affected.
TEST(DicomReaderTest, CancelledReadLeavesNoVolume)
{
    QTemporaryDir dir;
    WriteOrFail(Small(), dir.path());
    Reading r;
    {
        QProgressDialog progress;
        QTimer::singleShot(0, &progress, &QProgressDialog::cancel);
        EXPECT_FALSE(r.Folder(dir.path(), &progress));
        EXPECT_TRUE(r.reader.wasCancelled());
        EXPECT_FALSE(r.reader.m_pVolume);
    }
    QProgressDialog progress;
    ASSERT_TRUE(r.Folder(dir.path(), &progress)) << r.reader.lastError().toStdString();
    EXPECT_FALSE(r.reader.wasCancelled());
    EXPECT_TRUE(r.reader.m_pVolume);
}

// The 24-slice CT read whole, through its folder or a file named, with
// nothing to warn of (quiet): what stands beside it takes nothing of it.
// Answers what the read warned of.
namespace {
QStringList ExpectTheCtAloneRead(const QString& path, const PhantomSpec& ct, bool quiet = true)
{
    SCOPED_TRACE(path.toStdString());
    Reading r;
    if (!r.reader.readDICOMDIR(S(path), "", nullptr)) {
        ADD_FAILURE() << r.reader.lastError().toStdString();
        return {};
    }
    EXPECT_EQ(r.reader.m_nSlices, 24);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[2], 0.05f);
    EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(ct));
    if (quiet) {
        EXPECT_TRUE(r.reader.warnings().isEmpty()) << r.reader.warnings().join('\n').toStdString();
    }
    return r.reader.warnings();
}

// That CT, of the series given.
PhantomSpec TheCt(const std::string& series)
{
    PhantomSpec ct = Small();
    ct.slices = 24;
    ct.spacing[2] = 0.5;
    ct.seriesUid = series;
    return ct;
}
} // namespace

// Only image storage of a kind the viewer shows takes part in the series
// choice: a segmentation beside the CT (placed by its functional groups as
// planning systems write it, of one segment or two, or without positions)
// or a report that carries pixel data never wins it, however many frames it
// holds, nor does picking it; the CT is shown.
TEST(DicomReaderTest, ObjectsThatAreNoImagesNeverChooseTheSeries)
{
    struct Case
    {
        const char* what;
        int frames;  // 0: one file a frame
        bool positions;
        const char* sopClass;
        const char* modality;
    };
    const Case cases[] = {
        {"a segmentation of two segments", 48, true, UID_SegmentationStorage, "SEG"},
        {"a segmentation of one segment", 24, true, UID_SegmentationStorage, "SEG"},
        {"a segmentation without positions", 24, false, UID_SegmentationStorage, "SEG"},
        {"a report carrying pixel data", 0, true, UID_BasicTextSRStorage, "SR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec ct = Small();
        ct.slices = 24;
        ct.spacing[2] = 0.5;
        WriteOrFail(ct, dir.path());
        PhantomSpec other = Small();
        other.seriesUid = "1.2.826.0.1.3680043.2.1125.77.3";
        other.hu = [](int, int, int) { return 1.0; };
        other.slices = c.frames > 0 ? c.frames : 30;
        other.multiFrame = c.frames > 0;
        other.writePosition = c.positions;
        other.sliceThickness = 0.5;
        // Segments repeat the slices' places, frame after frame.
        for (int z = 0; z < other.slices; ++z)
            other.slicePositions.push_back((z % 24) * 0.5);
        other.fileName = [](int z) { return QStringLiteral("A%1.dcm").arg(z, 4, 10, QLatin1Char('0')); };
        const QStringList otherFiles = WriteOrFail(other, dir.path());
        for (const QString& f : otherFiles)
            Rewrite(f, [&](DcmDataset* ds) {
                ds->putAndInsertString(DCM_SOPClassUID, c.sopClass);
                ds->putAndInsertString(DCM_Modality, c.modality);
            });
        for (const QString& path : {dir.path() + "/", otherFiles.first()})
            ExpectTheCtAloneRead(path, ct);
    }
    // Alone, such an object is refused by what it is.
    QTemporaryDir alone;
    PhantomSpec seg = Small();
    seg.slices = 24;
    seg.multiFrame = true;
    seg.fileName = [](int) { return QStringLiteral("SEG.dcm"); };
    const QStringList segFiles = WriteOrFail(seg, alone.path());
    Rewrite(segFiles.first(), [](DcmDataset* ds) {
        ds->putAndInsertString(DCM_SOPClassUID, UID_SegmentationStorage);
        ds->putAndInsertString(DCM_Modality, "SEG");
    });
    Reading r;
    EXPECT_FALSE(r.Folder(alone.path()));
    EXPECT_FALSE(r.reader.m_pVolume);
    EXPECT_TRUE(r.reader.lastError().contains("SEG.dcm holds no image of the patient's slices but an object of another kind (Segmentation)")) << r.reader.lastError().toStdString();
}

// Screenshots and other single pictures beside the CT (more of them than
// slices, placed or not, greyscale or RGB, named before or after it) make no
// volume: they never take the series choice, nor does picking one, and they
// never refuse the study; the CT is shown as it is. Alone, RGB captures are
// refused as before, for their pixel format.
TEST(DicomReaderTest, PicturesBesideTheCtNeverTakeTheSeries)
{
    struct Case
    {
        const char* what;
        const char* sopClass;  // null: as the phantom writes it
        const char* modality;
        int samples;
        bool positions;
        const char* prefix;  // of the pictures' names: before or after the CT's "IM"
        const char* imageType = nullptr;  // null: none
    };
    const Case cases[] = {
        {"RGB screenshots under the CT class", UID_CTImageStorage, "CT", 3, true, "A"},
        {"grey screenshots under the CT class", UID_CTImageStorage, "CT", 1, true, "A", "DERIVED\\SECONDARY"},
        {"grey localizers under the CT class", UID_CTImageStorage, "CT", 1, true, "Z", "ORIGINAL\\PRIMARY\\LOCALIZER"},
        {"greyscale captures with positions", UID_SecondaryCaptureImageStorage, "OT", 1, true, "A"},
        {"greyscale captures without positions", UID_SecondaryCaptureImageStorage, "OT", 1, false, "Z"},
        {"RGB captures named first", nullptr, "OT", 3, true, "A"},
        {"RGB captures named last", nullptr, "OT", 3, false, "Z"},
        {"intra-oral radiographs", UID_DigitalIntraOralXRayImageStorageForPresentation, "IO", 1, true, "A"},
        {"photographs", UID_VLPhotographicImageStorage, "XC", 3, false, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec ct = Small();
        ct.slices = 24;
        ct.spacing[2] = 0.5;
        WriteOrFail(ct, dir.path());
        PhantomSpec pictures = Small();
        pictures.seriesUid = "1.2.826.0.1.3680043.2.1125.77.5";
        pictures.slices = 40;
        pictures.samplesPerPixel = c.samples;
        pictures.bitsStored = c.samples == 3 ? 8 : 12;
        pictures.pixelRepresentation = c.samples == 3 ? 0 : 1;
        pictures.writePosition = c.positions;
        pictures.modality = c.modality;
        pictures.hu = [](int, int, int) { return 3.0; };
        const QString prefix = QLatin1String(c.prefix);
        pictures.fileName = [prefix](int z) { return prefix + QStringLiteral("%1").arg(z + 1, 4, 10, QLatin1Char('0')); };
        const QStringList pictureFiles = WriteOrFail(pictures, dir.path());
        if (c.sopClass || c.imageType)
            for (const QString& f : pictureFiles)
                Rewrite(f, [&](DcmDataset* ds) {
                    if (c.sopClass)
                        ds->putAndInsertString(DCM_SOPClassUID, c.sopClass);
                    if (c.imageType)
                        ds->putAndInsertString(DCM_ImageType, c.imageType);
                });
        for (const QString& path : {dir.path() + "/", pictureFiles.first()})
            ExpectTheCtAloneRead(path, ct);
    }
    QTemporaryDir alone;
    PhantomSpec rgb = Small();
    rgb.samplesPerPixel = 3;
    rgb.bitsStored = 8;
    rgb.pixelRepresentation = 0;
    WriteOrFail(rgb, alone.path());
    Reading r;
    EXPECT_FALSE(r.Folder(alone.path()));
    EXPECT_FALSE(r.reader.m_pVolume);
    EXPECT_TRUE(r.reader.lastError().contains("only greyscale series can be read")) << r.reader.lastError().toStdString();
}

// A reconstruction (DERIVED\PRIMARY) is a volume like any CT: it takes the
// series choice by its slices beside a smaller original series and beside
// pictures, and keeps every slice. A folder of secondary images alone is
// still read as the study it is.
TEST(DicomReaderTest, DerivedVolumesAreStillStudies)
{
    QTemporaryDir dir;
    PhantomSpec derived = Small();
    derived.slices = 24;
    derived.spacing[2] = 0.5;
    derived.fileName = [](int z) { return QStringLiteral("R%1").arg(z + 1, 4, 10, QLatin1Char('0')); };
    for (const QString& f : WriteOrFail(derived, dir.path()))
        Rewrite(f, [](DcmDataset* ds) { ds->putAndInsertString(DCM_ImageType, "DERIVED\\PRIMARY\\AXIAL"); });
    PhantomSpec original = Small();
    original.slices = 12;
    original.seriesUid = "1.2.826.0.1.3680043.2.1125.77.10";
    original.hu = [](int, int, int) { return 5.0; };
    for (const QString& f : WriteOrFail(original, dir.path()))
        Rewrite(f, [](DcmDataset* ds) { ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL"); });
    PhantomSpec captures = Small();
    captures.slices = 30;
    captures.seriesUid = "1.2.826.0.1.3680043.2.1125.77.11";
    captures.fileName = [](int z) { return QStringLiteral("C%1").arg(z + 1, 4, 10, QLatin1Char('0')); };
    for (const QString& f : WriteOrFail(captures, dir.path()))
        Rewrite(f, [](DcmDataset* ds) { ds->putAndInsertString(DCM_ImageType, "DERIVED\\SECONDARY"); });
    ExpectTheCtAloneRead(dir.path() + "/", derived);

    QTemporaryDir alone;
    PhantomSpec secondary = Small();
    secondary.seriesUid = "1.2.826.0.1.3680043.2.1125.77.12";
    const QStringList files = WriteOrFail(secondary, alone.path());
    for (const QString& f : files)
        Rewrite(f, [](DcmDataset* ds) { ds->putAndInsertString(DCM_ImageType, "DERIVED\\SECONDARY\\AXIAL"); });
    Reading r;
    ASSERT_TRUE(r.Folder(alone.path())) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nSlices, secondary.slices);
    EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(secondary));
    EXPECT_TRUE(r.reader.warnings().isEmpty()) << r.reader.warnings().join('\n').toStdString();

    // Nor are they left out of their own series for a primary image beside
    // them, which is one more slice.
    PhantomSpec primary = secondary;
    primary.slices = 1;
    primary.origin[2] = secondary.slices * secondary.spacing[2];
    primary.fileName = [](int) { return QStringLiteral("P0001"); };
    for (const QString& f : WriteOrFail(primary, alone.path()))
        Rewrite(f, [](DcmDataset* ds) { ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL"); });
    Reading beside;
    ASSERT_TRUE(beside.Folder(alone.path())) << beside.reader.lastError().toStdString();
    EXPECT_EQ(beside.reader.m_nSlices, secondary.slices + 1);
    EXPECT_TRUE(beside.reader.warnings().isEmpty()) << beside.reader.warnings().join('\n').toStdString();
}

// A slice of another patient or study that carries the CT's series UID (a
// mix-up at export), lying between two slices and named first where it
// would give the study's texts, is left out by name, saying what differs;
// the CT reads as it is. A name that differs only in its empty last
// components is the same patient's.
TEST(DicomReaderTest, SlicesOfAnotherPatientOrStudyAreLeftOutByName)
{
    const std::string series = "1.2.826.0.1.3680043.2.1125.77.6";
    struct Case
    {
        const char* what;
        std::function<void(DcmDataset*)> change;
        const char* says;  // null: the slice is the series' own
    };
    const Case cases[] = {
        {"another Patient ID", [](DcmDataset* ds) { ds->putAndInsertString(DCM_PatientID, "PH0002"); },
         "another patient than the other slices of its series and was left out (it differs from them in Patient ID)"},
        {"another name", [](DcmDataset* ds) { ds->putAndInsertString(DCM_PatientName, "OTHER^PATIENT"); },
         "another patient than the other slices of its series and was left out (it differs from them in Patient's "
         "Name)"},
        {"another birth date and study",
         [](DcmDataset* ds) {
             ds->putAndInsertString(DCM_PatientBirthDate, "19700101");
             ds->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1125.77.7");
         },
         "(it differs from them in Patient's Birth Date, Study Instance UID)"},
        {"another study", [](DcmDataset* ds) { ds->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1125.77.7"); },
         "another study than the other slices of its series and was left out (it differs from them in Study "
         "Instance UID)"},
        {"the name with empty last components",
         [](DcmDataset* ds) { ds->putAndInsertString(DCM_PatientName, "PHANTOM^TEST^^^"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec ct = Small();
        ct.slices = 24;
        ct.spacing[2] = 0.5;
        ct.seriesUid = series;
        ct.studyUid = "1.2.826.0.1.3680043.2.1125.77.8";
        const QStringList ctFiles = WriteOrFail(ct, dir.path());
        QString slice;
        if (c.says) {
            PhantomSpec other = ct;
            other.slices = 1;
            other.origin[2] = 3.25;
            other.hu = [](int, int, int) { return 2.0; };
            other.fileName = [](int) { return QStringLiteral("A0001"); };
            slice = WriteOrFail(other, dir.path()).value(0);
        } else {
            slice = ctFiles[5];
        }
        Rewrite(slice, c.change);
        Reading r;
        if (!r.Folder(dir.path())) {
            ADD_FAILURE() << r.reader.lastError().toStdString();
            continue;
        }
        EXPECT_EQ(r.reader.m_nSlices, 24);
        EXPECT_FLOAT_EQ(r.reader.m_fSpacing[2], 0.05f);
        EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(ct));
        EXPECT_EQ(r.reader.SeriesFiles().size(), 24u);
        EXPECT_EQ(r.host.Text(StudyText::PatientId), QStringLiteral("PH0001"));
        EXPECT_EQ(r.host.Text(StudyText::BirthDate), QStringLiteral("19800101"));
        const QStringList w = r.reader.warnings();
        if (!c.says) {
            EXPECT_TRUE(w.isEmpty()) << w.join('\n').toStdString();
            continue;
        }
        EXPECT_EQ(w.size(), 1) << w.join('\n').toStdString();
        if (w.isEmpty())
            continue;
        EXPECT_TRUE(w.first().startsWith(slice + " is of another ") && w.first().contains(c.says))
            << w.first().toStdString();
    }
}

namespace {

// What a file says of its patient; null or empty values are left out.
struct PatientElements
{
    const char* id;
    const char* characterSet;
    const char* name;
    const char* birthDate;
};

// A CT of 24 slices, 0.5 mm apart.
PhantomSpec PatientsCt()
{
    PhantomSpec ct = Small();
    ct.slices = 24;
    ct.spacing[2] = 0.5;
    return ct;
}

// PatientsCt, each file saying of its patient what who gives for its slice.
QStringList WritePatientsSlices(const QString& folder, const std::function<PatientElements(int z)>& who)
{
    const QStringList files = WriteOrFail(PatientsCt(), folder);
    for (int z = 0; z < files.size(); ++z)
        Rewrite(files[z], [&](DcmDataset* ds) {
            const PatientElements p = who(z);
            for (const DcmTagKey& tag : {DCM_SpecificCharacterSet, DCM_PatientID, DCM_PatientName, DCM_PatientBirthDate})
                delete ds->remove(tag);
            for (const auto& [tag, value] : {std::pair(DCM_SpecificCharacterSet, p.characterSet),
                                             std::pair(DCM_PatientID, p.id), std::pair(DCM_PatientName, p.name),
                                             std::pair(DCM_PatientBirthDate, p.birthDate)})
                if (value && *value)
                    ds->putAndInsertString(tag, value);
        });
    return files;
}

} // namespace

// Files of one patient written in the ways DICOM allows (a name in Latin-1
// and in UTF-8, in other case or padding, with an ideographic group on some
// files only; a birth date left empty by an anonymiser or in the old dotted
// form) are one patient's: every slice is read, and nothing is said.
TEST(DicomReaderTest, OnePatientWrittenTwoWaysIsOnePatient)
{
    struct Writing
    {
        const char* characterSet;  // null: none
        const char* name;
        const char* birthDate;
    };
    struct Case
    {
        const char* what;
        Writing even, odd;
        // Without Patient IDs the names alone tell whether the files are
        // one patient's.
        bool withoutIds = false;
        // The name the study shows (UTF-8), where DCMTK cannot convert it.
        const char* shown = nullptr;
    };
    const Case cases[] = {
        {"the name in Latin-1 and in UTF-8", {"ISO_IR 100", "M\xDCLLER^HANS", "19700101"},
         {"ISO_IR 192", "M\xC3\x9CLLER^HANS", "19700101"}},
        {"the name in ISO 2022 IR 87 with escapes and in UTF-8",
         {"\\ISO 2022 IR 87", "=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B", "19700101"},
         {"ISO_IR 192", "=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E", "19700101"}, true,
         "=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E"},
        {"the name in ISO 2022 IR 100 with escapes and in plain ISO_IR 100",
         {"ISO 2022 IR 100", "\x1B-AM\xDCLLER^HANS", "19700101"}, {"ISO_IR 100", "M\xDCLLER^HANS", "19700101"}, true,
         "M\xC3\x9CLLER^HANS"},
        {"the name in ISO 2022 IR 13 with IR 87 and in UTF-8",
         {"ISO 2022 IR 13\\ISO 2022 IR 87", "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3=\x1B$B;3ED\x1B(J^\x1B$BB@O:\x1B(J", "19700101"},
         {"ISO_IR 192",
          "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E^\xEF\xBE\x80\xEF\xBE\x9B\xEF\xBD\xB3="
          "\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E",
          "19700101"},
         true,
         "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E^\xEF\xBE\x80\xEF\xBE\x9B\xEF\xBD\xB3="
         "\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E"},
        {"the name in UTF-8 composed and decomposed", {"ISO_IR 192", "M\xC3\x9CLLER^ZO\xC3\x8B", "19700101"},
         {"ISO_IR 192", "MU\xCC\x88LLER^ZOE\xCC\x88", "19700101"}, true},
        // Files that say nothing of their patient beside one patient's are his.
        {"every other file saying nothing of its patient", {nullptr, "ROUND6^CASE", "19700101"}, {nullptr, "", ""}, true},
        // A name that cannot be decoded never alone splits files whose IDs agree.
        {"the name undecodable on some files", {nullptr, "M\xDCLLER^HANS", "19700101"},
         {"ISO_IR 100", "M\xDCLLER^HANS", "19700101"}},
        {"the name in other case", {nullptr, "Doe^John", "19700101"}, {nullptr, "DOE^JOHN", "19700101"}},
        {"an ideographic group on some files", {nullptr, "YAMADA^TARO", "19700101"},
         {"ISO_IR 192", "YAMADA^TARO=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E", "19700101"}},
        {"a space inside the name", {nullptr, "ROUND6^CASE", "19700101"}, {nullptr, "ROUND6 ^CASE", "19700101"}},
        {"a birth date left empty", {nullptr, "ROUND6^CASE", "19700101"}, {nullptr, "ROUND6^CASE", ""}},
        {"a birth date in the dotted form", {nullptr, "ROUND6^CASE", "1970.01.01"}, {nullptr, "ROUND6^CASE", "19700101"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const PhantomSpec ct = PatientsCt();
        WritePatientsSlices(dir.path(), [&](int z) {
            const Writing& w = z % 2 ? c.odd : c.even;
            return PatientElements{c.withoutIds ? "" : "PH0001", w.characterSet, w.name, w.birthDate};
        });
        Reading r;
        ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
        EXPECT_EQ(r.reader.m_nSlices, 24);
        EXPECT_FLOAT_EQ(r.reader.m_fSpacing[2], 0.05f);
        EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(ct));
        EXPECT_TRUE(r.reader.warnings().isEmpty()) << r.reader.warnings().join('\n').toStdString();
        if (c.shown) {
            EXPECT_EQ(r.host.Text(StudyText::PatientName).toStdString(), c.shown);
        }
    }
}

// Two patients' slices under one series UID (24 files: 16 of one patient, 8
// of another) show one patient's, the one with the most slices (ties: the
// first file's); the other's slices, and a file that does not say which of
// them it is of, are left out by name. A value one file leaves empty never
// joins two patients, nor do names with no group in common.
TEST(DicomReaderTest, TwoPatientsInOneSeriesAreNeverStacked)
{
    using Patient = PatientElements;
    const Patient alpha{"PA0001", nullptr, "ALPHA^ANN", "19600101"};
    const Patient alphaWithoutId{"", nullptr, "ALPHA^ANN", "19600101"};
    const Patient beta{"PB0002", nullptr, "BETA^BOB", "19700202"};
    const Patient betaWithoutId{"", nullptr, "BETA^BOB", "19700202"};
    const Patient anonymous{"", nullptr, "", ""};
    const Patient yamadaIdeographic{"", "ISO_IR 192", "=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E", ""};
    const Patient yamadaAlphabetic{"", nullptr, "YAMADA^TARO", ""};
    const Patient suzukiAlphabetic{"", nullptr, "SUZUKI^HANAKO", ""};
    const Patient suzukiIdeographic{"", "ISO_IR 192", "=\xE9\x88\xB4\xE6\x9C\xA8^\xE8\x8A\xB1\xE5\xAD\x90", ""};
    const Patient sameNameA{"PA0001", nullptr, "SAME^NAME", ""};
    const Patient sameNameB{"PB0002", nullptr, "SAME^NAME", ""};
    const Patient sameNameWithoutId{"", nullptr, "SAME^NAME", ""};
    const char* const all = "(it differs from them in Patient ID, Patient's Name, Patient's Birth Date)";
    const char* const untold = "does not say whose image it is (it has no Patient ID and no Patient's Name), and its "
                               "series holds images of 2 patients, so it was left out.";
    struct Case
    {
        const char* what;
        std::function<Patient(int z)> who;
        int from, to;  // the slices shown
        std::function<const char*(int z)> says;  // of each file left out
    };
    const Case cases[] = {
        {"the first file anonymised, the others with their IDs",
         [&](int z) { return z == 0 ? anonymous : z < 16 ? alpha : beta; }, 1, 16,
         [&](int z) { return z == 0 ? untold : all; }},
        {"the other patient's first file anonymised, listed first",
         [&](int z) { return z == 0 ? anonymous : z < 8 ? beta : alpha; }, 8, 24,
         [&](int z) { return z == 0 ? untold : all; }},
        {"only the first file's Patient ID empty", [&](int z) { return z == 0 ? alphaWithoutId : z < 16 ? alpha : beta; },
         0, 16, [&](int) { return all; }},
        {"only the other patient's first file's Patient ID empty, listed first",
         [&](int z) { return z == 0 ? betaWithoutId : z < 8 ? beta : alpha; }, 8, 24,
         [&](int z) { return z == 0 ? "(it differs from them in Patient's Name, Patient's Birth Date)" : all; }},
        {"no IDs, one name only ideographic, the other only alphabetic",
         [&](int z) { return z < 16 ? yamadaIdeographic : suzukiAlphabetic; }, 0, 16,
         [&](int) { return "(it differs from them in Patient's Name)"; }},
        {"no IDs, one name only alphabetic, the other only ideographic, listed first",
         [&](int z) { return z < 8 ? suzukiIdeographic : yamadaAlphabetic; }, 8, 24,
         [&](int) { return "(it differs from them in Patient's Name)"; }},
        {"two patients of one name, the first file without an ID",
         [&](int z) { return z == 0 ? sameNameWithoutId : z < 16 ? sameNameA : sameNameB; }, 1, 16,
         [&](int z) {
             return z == 0 ? "does not say which of the 2 patients whose images its series holds it is of"
                           : "(it differs from them in Patient ID)";
         }},
        {"as many slices of each", [&](int z) { return z < 12 ? beta : alpha; }, 0, 12, [&](int) { return all; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QStringList files = WritePatientsSlices(dir.path(), c.who);
        Reading r;
        ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
        EXPECT_EQ(r.reader.m_nSlices, c.to - c.from);
        std::vector<std::string> shown;
        for (int z = c.from; z < c.to; ++z)
            shown.push_back(S(files[z]));
        EXPECT_EQ(r.reader.SeriesFiles(), shown);
        const QStringList w = r.reader.warnings();
        // Each file left out is named once (the slices' ends may be told besides).
        EXPECT_EQ(w.filter(QStringLiteral("left out")).size(), files.size() - (c.to - c.from))
            << w.join('\n').toStdString();
        for (int z = 0; z < files.size(); ++z) {
            if (z >= c.from && z < c.to)
                continue;
            const QString said = w.filter(files[z] + QLatin1Char(' ')).value(0);
            EXPECT_TRUE(said.startsWith(files[z] + QLatin1Char(' ')) && said.contains(QString::fromUtf8(c.says(z))))
                << z << ": " << said.toStdString();
        }
    }
}

// A file of another kind, a localizer or an image without a position inside
// the CT's own series (named to come first, where it would give the series'
// header) is left out by name; the slices keep their positions and spacing,
// and the study opens.
TEST(DicomReaderTest, OtherImagesInsideTheSeriesAreLeftOutByName)
{
    const std::string series = "1.2.826.0.1.3680043.2.1125.77.4";
    struct Case
    {
        const char* what;
        std::function<void(PhantomSpec&)> spec;
        std::function<void(DcmDataset*)> change;
        const char* says;
    };
    const auto noPosition = [](DcmDataset* ds) { delete ds->remove(DCM_ImagePositionPatient); };
    const Case cases[] = {
        {"a secondary capture without a position", {},
         [&](DcmDataset* ds) {
             noPosition(ds);
             ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
             ds->putAndInsertString(DCM_Modality, "OT");
         },
         "another kind of image (Secondary Capture Image) than the slices of its series (CT Image)"},
        {"an RT image without a position", {},
         [&](DcmDataset* ds) {
             noPosition(ds);
             ds->putAndInsertString(DCM_SOPClassUID, UID_RTImageStorage);
             ds->putAndInsertString(DCM_Modality, "RTIMAGE");
         },
         "another kind (RT Image)"},
        {"a CT image without a position", {}, noPosition, "carries no position"},
        {"a screenshot under the CT class", {},
         [](DcmDataset* ds) { ds->putAndInsertString(DCM_ImageType, "DERIVED\\SECONDARY"); },
         "is a secondary image (a screenshot or capture), not a slice of its series"},
        {"an RGB image under the CT class", [](PhantomSpec& s) { s.samplesPerPixel = 3; s.bitsStored = 8; },
         [](DcmDataset* ds) { ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage); },
         "is a colour image, not a greyscale slice of its series"},
        {"an RGB secondary capture", [](PhantomSpec& s) { s.samplesPerPixel = 3; s.bitsStored = 8; }, {},
         "another kind of image"},
        {"a localizer turned against the slices",
         [](PhantomSpec& s) {
             s.orientationOf = [](int, double* row, double* col) {
                 row[0] = 0, row[1] = 1, row[2] = 0;
                 col[0] = 0, col[1] = 0, col[2] = -1;
             };
         },
         [](DcmDataset* ds) { ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\LOCALIZER"); },
         "localizer"},
        // Left out for what it is, its damaged numbers never read.
        {"a localizer whose position is no number", {},
         [](DcmDataset* ds) {
             ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\LOCALIZER");
             ds->putAndInsertString(DCM_ImagePositionPatient, "0\\0\\1,5");
         },
         "localizer"},
        {"a segmentation carrying the CT's series UID",
         [](PhantomSpec& s) {
             s.slices = 24;
             s.spacing[2] = 0.5;
             s.multiFrame = true;
         },
         [](DcmDataset* ds) {
             ds->putAndInsertString(DCM_SOPClassUID, UID_SegmentationStorage);
             ds->putAndInsertString(DCM_Modality, "SEG");
         },
         "another kind (Segmentation)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const PhantomSpec ct = TheCt(series);
        WriteOrFail(ct, dir.path());
        PhantomSpec other = Small();
        other.seriesUid = series;
        other.slices = 1;
        other.origin[2] = 3.0;
        other.hu = [](int, int, int) { return 2.0; };
        if (c.spec)
            c.spec(other);
        other.fileName = [](int) { return QStringLiteral("A0001"); };
        const QStringList otherFiles = WriteOrFail(other, dir.path());
        if (c.change)
            Rewrite(otherFiles.first(), c.change);
        Reading r;
        if (!r.Folder(dir.path())) {
            ADD_FAILURE() << r.reader.lastError().toStdString();
            continue;
        }
        EXPECT_EQ(r.reader.m_nSlices, 24);
        EXPECT_FLOAT_EQ(r.reader.m_fSpacing[2], 0.05f);
        EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(ct));
        EXPECT_EQ(r.reader.SeriesFiles().size(), 24u);
        EXPECT_EQ(r.reader.warnings().size(), 1) << r.reader.warnings().join('\n').toStdString();
        if (r.reader.warnings().isEmpty())
            continue;
        const QString w = r.reader.warnings().first();
        EXPECT_TRUE(w.startsWith(otherFiles.first() + " ") && w.contains(c.says) && w.contains("left out"))
            << w.toStdString();
    }
}

// Pictures that carry the CT's own series UID (secondary images under the
// CT class, or secondary captures), more of them than slices, placed on from
// the CT's places, at its own places, in another orientation, of another
// size or pixel spacing, never join the CT nor refuse it: each is left out
// by name, read from the folder or by picking one. Where the secondary
// images are the series' slices (a scanner that marks every slice
// SECONDARY), a primary image of another size among them is what is left out.
TEST(DicomReaderTest, PicturesInsideTheCtsSeriesNeverJoinIt)
{
    const std::string series = "1.2.826.0.1.3680043.2.1125.77.21";
    const auto turned = [](int, double* row, double* col) {
        row[0] = 0, row[1] = 1, row[2] = 0;
        col[0] = 0, col[1] = 0, col[2] = -1;
    };
    struct Case
    {
        const char* what;
        std::function<void(PhantomSpec&)> spec;
        bool capture;  // Secondary Capture Image Storage; else DERIVED\SECONDARY under the CT class
        const char* says;
    };
    const char* const secondary = "is a secondary image (a screenshot or capture), not a slice of its series";
    const Case cases[] = {
        {"on from the CT's places", {}, false, secondary},
        {"at the CT's own places",
         [](PhantomSpec& s) {
             for (int z = 0; z < s.slices; ++z)
                 s.slicePositions.push_back((z % 24) * 0.5);
         },
         false, secondary},
        {"in another orientation", [&](PhantomSpec& s) { s.orientationOf = turned; }, false, secondary},
        {"of another size past the CT", [](PhantomSpec& s) { s.cols = 20; s.origin[2] = 20; }, false, secondary},
        {"of another pixel spacing past the CT",
         [](PhantomSpec& s) {
             s.spacing[0] = s.spacing[1] = 0.3;
             s.origin[2] = 20;
         },
         false, secondary},
        {"secondary captures at the CT's places", {}, true,
         "is another kind of image (Secondary Capture Image) than the slices of its series (CT Image)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const PhantomSpec ct = TheCt(series);
        WriteOrFail(ct, dir.path());
        PhantomSpec pictures = ct;
        pictures.slices = 30;
        pictures.hu = [](int, int, int) { return 3.0; };
        pictures.firstInstance = 25;
        pictures.fileName = [](int z) { return QStringLiteral("SC%1").arg(z + 1, 4, 10, QLatin1Char('0')); };
        if (c.spec)
            c.spec(pictures);
        const QStringList pictureFiles = WriteOrFail(pictures, dir.path());
        for (const QString& f : pictureFiles)
            Rewrite(f, [&](DcmDataset* ds) {
                if (c.capture) {
                    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
                    ds->putAndInsertString(DCM_Modality, "OT");
                } else {
                    ds->putAndInsertString(DCM_ImageType, "DERIVED\\SECONDARY");
                }
            });
        for (const QString& path : {dir.path() + "/", pictureFiles.first()}) {
            const QStringList w = ExpectTheCtAloneRead(path, ct, false);
            EXPECT_EQ(w.size(), pictureFiles.size()) << w.join('\n').toStdString();
            for (int k = 0; k < std::min(w.size(), pictureFiles.size()); ++k)
                EXPECT_TRUE(w[k].startsWith(pictureFiles[k] + " ") && w[k].contains(c.says) && w[k].contains("left out"))
                    << w[k].toStdString();
        }
    }

    // A series all secondary: its one primary image of another size is no
    // slice of it, whatever the kinds' numbers.
    QTemporaryDir dir;
    PhantomSpec slices = Small();
    slices.slices = 24;
    slices.seriesUid = series;
    for (const QString& f : WriteOrFail(slices, dir.path()))
        Rewrite(f, [](DcmDataset* ds) { ds->putAndInsertString(DCM_ImageType, "DERIVED\\SECONDARY\\AXIAL"); });
    PhantomSpec primary = slices;
    primary.slices = 1;
    primary.cols = 20;
    primary.origin[2] = slices.slices * slices.spacing[2];
    primary.fileName = [](int) { return QStringLiteral("P0001"); };
    const QStringList primaryFiles = WriteOrFail(primary, dir.path());
    Rewrite(primaryFiles.first(), [](DcmDataset* ds) { ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL"); });
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
    EXPECT_EQ(r.reader.m_nSlices, slices.slices);
    EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(slices));
    const QStringList w = r.reader.warnings();
    ASSERT_EQ(w.size(), 1) << w.join('\n').toStdString();
    EXPECT_TRUE(w.first().startsWith(primaryFiles.first() + " ")
                && w.first().contains("does not fit the geometry of the slices of its series"))
        << w.first().toStdString();
}

namespace {

// A small series for the end checks, cheap to write many times.
PhantomSpec EndsSeries(int slices, int stated)
{
    PhantomSpec ct = Small();
    ct.slices = slices;
    ct.cols = 8;
    ct.rows = 6;
    ct.imagesInAcquisition = stated;
    return ct;
}

// The read gave one warning, and it says says ({F} and {L}: the first and
// the last of the files that remain).
void ExpectOneWarningSaying(const DcmtkVolumeReader& reader, const char* says, const QStringList& files)
{
    const QStringList w = reader.warnings();
    ASSERT_EQ(w.size(), 1) << w.join('\n').toStdString();
    const QString told = QString::fromUtf8(says).replace("{F}", files.first()).replace("{L}", files.last());
    EXPECT_TRUE(w.first().contains(told)) << w.first().toStdString();
}

} // namespace

// Every file of a series read, its instance numbers or the Images in
// Acquisition it states may still say a slice is gone at an end, where the
// gaps cannot: the series is shown, and the user is told which end, in slice
// order. A series whole as its count says, numbered from 0 or late, or whose
// first numbers are its localizers', says nothing; a hole between slices is
// told by the gaps alone.
TEST(DicomReaderTest, SliceGoneAtAnEndIsToldByItsEnd)
{
    const std::string series = "1.2.826.0.1.3680043.2.1125.77.9";
    struct Case
    {
        const char* what;
        int firstInstance;
        int stated;  // Images in Acquisition, 0: none
        std::vector<int> gone;
        bool downward;  // numbers run against the positions
        bool unnumbered;
        int localizers;  // numbered before the slices, in the series
        const char* says;  // with {F} and {L} for the first and last remaining files; null: nothing
    };
    const Case cases[] = {
        // One short from 1: a numbering from 1 that lost its last, or one from 0 that lost its first.
        {"last gone, 24 stated", 1, 24, {23}, false, false, 0,
         "The slices state 24 images in the acquisition where the series has 23: a slice of the series may be "
         "missing next to {F}, the first slice of the series, or next to {L}, the last slice of the series. The "
         "series is shown as it is, and may end short there."},
        {"first gone, numbered from 0, 24 stated", 0, 24, {0}, false, false, 0,
         "may be missing next to {F}, the first slice of the series, or next to {L}, the last slice of the series."},
        {"two gone at the end, 24 stated", 1, 24, {22, 23}, false, false, 0,
         "may be missing next to {L}, the last slice of the series. The"},
        {"first gone, numbers from 1", 1, 0, {0}, false, false, 0,
         "The instance numbers of the slices start at 2: a slice of the series may be missing next to {F}, the "
         "first slice of the series."},
        {"both gone, 24 stated", 1, 24, {0, 23}, false, false, 0,
         "may be missing next to {F}, the first slice of the series, and next to {L}, the last slice of the series"},
        {"last number gone, numbers running down", 1, 24, {23}, true, false, 0,
         "may be missing next to {F}, the first slice of the series, or next to {L}, the last slice of the series."},
        {"last gone, unnumbered", 1, 24, {23}, false, true, 0,
         "may be missing next to {F}, the first slice of the series, or next to {L}, the last slice of the series."},
        {"whole, numbered from 0", 0, 24, {}, false, false, 0, nullptr},
        {"whole, numbered from 101, 24 stated", 101, 24, {}, false, false, 0, nullptr},
        {"whole after two localizers", 3, 0, {}, false, false, 2, nullptr},
        {"a middle slice gone, 24 stated", 1, 24, {12}, false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec ct = EndsSeries(24, c.stated);
        ct.seriesUid = series;
        ct.firstInstance = c.firstInstance;
        if (c.downward)
            for (int z = 0; z < ct.slices; ++z)
                ct.slicePositions.push_back(-z * ct.spacing[2]);
        QStringList files = WriteOrFail(ct, dir.path());
        if (c.localizers > 0) {
            PhantomSpec scout = ct;
            scout.slices = c.localizers;
            scout.firstInstance = 1;
            scout.imagesInAcquisition = 0;
            scout.orientationOf = [](int, double* row, double* col) {
                row[0] = 0, row[1] = 1, row[2] = 0;
                col[0] = 0, col[1] = 0, col[2] = -1;
            };
            scout.fileName = [](int z) { return QStringLiteral("L%1").arg(z + 1); };
            for (const QString& f : WriteOrFail(scout, dir.path()))
                Rewrite(f, [](DcmDataset* ds) { ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\LOCALIZER"); });
        }
        if (c.unnumbered)
            for (const QString& f : files)
                Rewrite(f, [](DcmDataset* ds) { delete ds->remove(DCM_InstanceNumber); });
        for (auto z = c.gone.rbegin(); z != c.gone.rend(); ++z) {
            ASSERT_TRUE(QFile::remove(files[*z]));
            files.removeAt(*z);
        }
        // In slice order, along the normal.
        if (c.downward)
            std::reverse(files.begin(), files.end());
        Reading r;
        if (!r.Folder(dir.path())) {
            ADD_FAILURE() << r.reader.lastError().toStdString();
            continue;
        }
        EXPECT_EQ(r.reader.m_nSlices, files.size());
        QStringList missing = r.reader.warnings().filter("may be missing");
        if (!c.says) {
            EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
            EXPECT_EQ(r.reader.warnings().size(), c.localizers + int(!c.gone.empty()))
                << r.reader.warnings().join('\n').toStdString();
            continue;
        }
        ExpectOneWarningSaying(r.reader, c.says, files);
    }
}

// A series of two acquisitions is weighed per acquisition where each numbers
// its slices anew: the count each states against its own slices, and the
// numbering the other tells (from 0 or from 1) names the end that is gone.
// Numbered on across both, the counts add up.
TEST(DicomReaderTest, SliceGoneFromOneOfTwoAcquisitionsIsToldByItsEnd)
{
    struct Case
    {
        const char* what;
        int first;      // instance number of each acquisition's first slice
        bool across;    // numbered on across both acquisitions
        int gone;       // slice of the 48 removed; -1: none
        const char* says;  // with {F} and {L}; null: nothing
        int slicesEach = 24;  // of an acquisition
        int stated = 24;
        bool stray = false;  // a file beside them that nothing reads as DICOM
        bool firstUnnumbered = false;  // the first acquisition's slices carry no Acquisition Number
    };
    const Case cases[] = {
        {"the second lost its last", 1, false, 47,
         "The slices of acquisition 2 state 24 images in it where it has 23: a slice of the series may be missing "
         "next to {L}, the last slice of the series. The series is shown as it is, and may end short there."},
        {"numbered from 0, the first lost its slice 0", 0, false, 0,
         "The slices of acquisition 1 state 24 images in it where it has 23: a slice of the series may be missing "
         "next to {F}, the first slice of the series. The series"},
        // Slices without an Acquisition Number are the series', never "acquisition 0".
        {"the first without a number lost its slice 0", 0, false, 0,
         "The slices of the series without an acquisition number state 24 images in their acquisition where they "
         "are 23: a slice of the series may be missing next to {F}, the first slice of the series. The series",
         24, 24, false, true},
        {"the first without a number starts late", 1, false, 0,
         "The instance numbers of the slices of the series without an acquisition number start at 2: a slice of the "
         "series may be missing next to {F}, the first slice of the series.",
         24, 0, false, true},
        {"numbered on across both, the last gone", 1, true, 47,
         "The slices state 48 images in the acquisition where the series has 47: a slice of the series may be "
         "missing next to {L}, the last slice of the series."},
        {"both whole", 1, false, -1, nullptr},
        // Numbers that repeat from one acquisition to the next are no sign of
        // a slice missing: the damaged file is no slice of theirs.
        {"both whole, a damaged file beside them", 1, false, -1,
         "cannot be read (nothing in it reads as DICOM) and was left out.", 24, 24, true},
        {"both whole, numbered on across both", 1, true, -1, nullptr},
        // As some scanners write them: each slice its own acquisition, each
        // stating the series' count.
        {"each slice an acquisition, whole", 1, true, -1, nullptr, 1, 48},
        {"each slice an acquisition, the last gone", 1, true, 47,
         "The slices state 48 images in the acquisition where the series has 47: a slice of the series may be "
         "missing next to {F}, the first slice of the series, or next to {L}, the last slice of the series.",
         1, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const PhantomSpec ct = EndsSeries(48, c.stated);
        QStringList files = WriteOrFail(ct, dir.path());
        for (int z = 0; z < files.size(); ++z)
            Rewrite(files[z], [&](DcmDataset* ds) {
                if (!c.firstUnnumbered || z >= c.slicesEach)
                    ds->putAndInsertString(DCM_AcquisitionNumber, QByteArray::number(z / c.slicesEach + 1).constData());
                ds->putAndInsertString(DCM_InstanceNumber,
                                       QByteArray::number(c.first + (c.across ? z : z % c.slicesEach)).constData());
            });
        if (c.gone >= 0) {
            ASSERT_TRUE(QFile::remove(files[c.gone]));
            files.removeAt(c.gone);
        }
        if (c.stray) {
            QFile damaged(dir.filePath("X0001.dcm"));
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write(QByteArray(2000, 'x'));
        }
        Reading r;
        ASSERT_TRUE(r.Folder(dir.path())) << r.reader.lastError().toStdString();
        EXPECT_EQ(r.reader.m_nSlices, files.size());
        if (c.says)
            ExpectOneWarningSaying(r.reader, c.says, files);
        else
            EXPECT_TRUE(r.reader.warnings().isEmpty()) << r.reader.warnings().join('\n').toStdString();
    }
}
