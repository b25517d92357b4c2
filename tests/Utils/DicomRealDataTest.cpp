#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>
#include <vector>

#include "Utils/DcmtkVolumeReader.h"

// Real files written by other software, as Debian's pydicom package ships
// them. Skipped when the package is not installed.
namespace {

QString TestFiles()
{
    return QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files");
}

#define REQUIRE_TEST_FILES()                                                                       \
    do {                                                                                           \
        if (!QFileInfo(TestFiles()).isDir()) {                                                     \
            GTEST_SKIP() << "python3-pydicom test files not installed";                            \
        }                                                                                          \
    } while (false)

struct Read
{
    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    bool ok = false;
    QTemporaryDir dir;

    // Reads one file alone in a fresh folder.
    explicit Read(const QString& name)
    {
        reader.SetHost(&host);
        const QString copy = dir.filePath(name);
        if (!QFile::copy(QDir(TestFiles()).filePath(name), copy))
            return;
        ok = reader.readDICOMDIR(QFile::encodeName(copy).toStdString(), "", nullptr);
    }

    std::vector<long long> Voxels() const
    {
        std::vector<long long> v(reader.m_pVolume->GetCount());
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = reader.m_pVolume->GetVoxel(int(i));
        return v;
    }
};

long long Sum(const std::vector<long long>& v)
{
    return std::accumulate(v.begin(), v.end(), 0LL);
}

} // namespace

// Every file, alone in its folder, reads into a consistent volume or fails
// with a reason.
TEST(DicomRealDataTest, EveryFileReadsOrFailsCleanly)
{
    REQUIRE_TEST_FILES();
    const QStringList names = QDir(TestFiles()).entryList({"*.dcm"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        Read r(name);
        SCOPED_TRACE(name.toStdString());
        if (r.ok) {
            ASSERT_TRUE(r.reader.m_pVolume);
            EXPECT_EQ(r.reader.m_pVolume->GetCount(),
                      std::size_t(r.reader.m_nCols) * r.reader.m_nRows * r.reader.m_nSlices);
            EXPECT_TRUE(r.reader.lastError().isEmpty());
        } else {
            EXPECT_FALSE(r.reader.lastError().isEmpty());
            EXPECT_FALSE(r.reader.m_pVolume);
        }
    }
}

// The values pydicom gives for the files the reader loads: sums and first
// values of the stored values of the uncompressed originals, and the
// spacing the files state (mm: Pixel Spacing, then Slice Thickness for one
// slice; 1 mm where none is stated).
struct Known
{
    const char* name;
    int cols, rows, slices;
    long long sum, first;
    double intercept;
    double spacingMm[3];
};
const Known kKnown[] = {
    {"CT_small.dcm", 128, 128, 1, 14826310, 175, -1024, {0.661468, 0.661468, 5.0}},
    {"MR_small.dcm", 64, 64, 1, 2125338, 905, 0, {0.3125, 0.3125, 0.8}},
    {"MR_small_RLE.dcm", 64, 64, 1, 2125338, 905, 0, {0.3125, 0.3125, 0.8}},
    {"MR_small_bigendian.dcm", 64, 64, 1, 2125338, 905, 0, {0.3125, 0.3125, 0.8}},
    {"MR_small_expb.dcm", 64, 64, 1, 2125338, 905, 0, {0.3125, 0.3125, 0.8}},
    {"MR_small_implicit.dcm", 64, 64, 1, 2125338, 905, 0, {0.3125, 0.3125, 0.8}},
    {"MR_small_padded.dcm", 64, 64, 1, 2125338, 905, 0, {0.3125, 0.3125, 0.8}},
    {"image_dfl.dcm", 512, 512, 1, 33322688, 213, 0, {1, 1, 1}},
};

// Every file the reader loads gives pydicom's values and spacing.
TEST(DicomRealDataTest, LoadedFilesReadWithPydicomsValues)
{
    REQUIRE_TEST_FILES();
    const QStringList names = QDir(TestFiles()).entryList({"*.dcm"}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        Read r(name);
        if (!r.ok)
            continue;
        SCOPED_TRACE(name.toStdString());
        const Known* k = std::find_if(std::begin(kKnown), std::end(kKnown),
                                      [&](const Known& c) { return name == QLatin1String(c.name); });
        if (k == std::end(kKnown)) {
            ADD_FAILURE() << "loaded a file without reference values";
            continue;
        }
        EXPECT_EQ(r.reader.m_nCols, k->cols);
        EXPECT_EQ(r.reader.m_nRows, k->rows);
        EXPECT_EQ(r.reader.m_nSlices, k->slices);
        const auto v = r.Voxels();
        if (k->sum >= 0) {
            EXPECT_EQ(Sum(v), k->sum);
            EXPECT_EQ(v[0], k->first);
        }
        EXPECT_EQ(r.host.intercept, k->intercept);
        // A dimension over 630 voxels reads with every second voxel sampled.
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(r.reader.m_fSpacing[a] / r.host.sampleStep, k->spacingMm[a] * 0.1, 1e-6) << "axis " << a;
    }
    // The reference files themselves must still load.
    for (const Known& k : kKnown) {
        if (!QFileInfo::exists(QDir(TestFiles()).filePath(k.name)))
            continue;
        Read r(k.name);
        EXPECT_TRUE(r.ok) << k.name << ": " << r.reader.lastError().toStdString();
    }
}

// Single images over 630 pixels, which a study of their size would sample
// to no slice at all: refused by name as not a volume.
TEST(DicomRealDataTest, LargeSingleImagesAreRefusedAsNotAVolume)
{
    REQUIRE_TEST_FILES();
    for (const char* name : {"JPEG-lossy.dcm", "JPGExtended.dcm"}) {
        if (!QFileInfo::exists(QDir(TestFiles()).filePath(name)))
            continue;
        Read r(name);
        EXPECT_FALSE(r.ok) << name;
        const QString error = r.reader.lastError();
        EXPECT_TRUE(error.contains(QString::fromLatin1(name)) && error.contains("single image")) << error.toStdString();
    }
}

// Copies of one image in other transfer syntaxes give the same voxels.
TEST(DicomRealDataTest, EncodingsOfOneImageAgree)
{
    REQUIRE_TEST_FILES();
    const std::vector<std::pair<const char*, std::vector<const char*>>> groups = {
        {"MR_small.dcm",
         {"MR_small_RLE.dcm", "MR_small_bigendian.dcm", "MR_small_expb.dcm", "MR_small_implicit.dcm",
          "MR_small_padded.dcm"}}};
    for (const auto& [reference, copies] : groups) {
        Read ref(reference);
        ASSERT_TRUE(ref.ok) << reference;
        for (const char* copy : copies) {
            if (!QFileInfo::exists(QDir(TestFiles()).filePath(copy)))
                continue;
            Read r(copy);
            ASSERT_TRUE(r.ok) << copy << ": " << r.reader.lastError().toStdString();
            EXPECT_EQ(r.Voxels(), ref.Voxels()) << copy;
        }
    }
}

// Dose grids of radiotherapy planning hold doses, not densities: shown as a
// study they read as HU values of a million. Refused by their class, named.
TEST(DicomRealDataTest, DoseGridsAreRefusedAsNoImageOfThePatient)
{
    REQUIRE_TEST_FILES();
    for (const char* name : {"rtdose.dcm", "rtdose_1frame.dcm", "rtdose_expb.dcm", "rtdose_expb_1frame.dcm",
                             "rtdose_rle.dcm", "rtdose_rle_1frame.dcm"}) {
        if (!QFileInfo::exists(QDir(TestFiles()).filePath(name)))
            continue;
        Read r(name);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_FALSE(r.reader.m_pVolume) << name;
        const QString error = r.reader.lastError();
        EXPECT_TRUE(error.contains(QString::fromLatin1(name)) && error.contains("dose grid")) << error.toStdString();
    }
}

// Files that cannot be read whole fail naming the file: no decoder, or
// pixel data of 15 frames under a Number of Frames of "1A".
TEST(DicomRealDataTest, UnreadableFilesFailNamingTheFile)
{
    REQUIRE_TEST_FILES();
    for (const char* name : {"MR_small_jpeg_ls_lossless.dcm", "MR_small_jp2klossless.dcm", "JPEG2000.dcm", "badVR.dcm"}) {
        Read r(name);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_TRUE(r.reader.lastError().contains(QString::fromLatin1(name))) << r.reader.lastError().toStdString();
    }
}

// Sets whose images were left out of the package fail with a reason.
TEST(DicomRealDataTest, DicomDirSets)
{
    REQUIRE_TEST_FILES();
    const QDir sets(QDir(TestFiles()).filePath("dicomdirtests"));
    for (const QString& name : sets.entryList({"DICOMDIR*"}, QDir::Files, QDir::Name)
             + QStringList{"TINY_ALPHA/DICOMDIR"}) {
        PlainDicomReaderHost host;
        DcmtkVolumeReader reader;
        reader.SetHost(&host);
        const bool ok = reader.readDICOMDIR(QFile::encodeName(sets.filePath(name)).toStdString(), "", nullptr);
        if (name == QLatin1String("DICOMDIR")) {
            EXPECT_TRUE(ok) << reader.lastError().toStdString();
        }
        if (ok) {
            EXPECT_EQ(reader.m_pVolume->GetCount(), std::size_t(reader.m_nCols) * reader.m_nRows * reader.m_nSlices);
        } else {
            EXPECT_FALSE(reader.lastError().isEmpty());
        }
    }
}
