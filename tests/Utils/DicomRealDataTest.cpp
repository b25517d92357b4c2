#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

TEST(DicomRealDataTest, KnownImagesReadRight)
{
    REQUIRE_TEST_FILES();
    struct Case
    {
        const char* name;
        int cols, rows;
        long long sum, first;
        double intercept;
    };
    // Sums of the stored values of the uncompressed originals.
    const Case cases[] = {{"CT_small.dcm", 128, 128, 14826310, 175, -1024},
                          {"MR_small.dcm", 64, 64, 2125338, 905, 0},
                          {"rtdose_1frame.dcm", 10, 10, 101378000, 1249000, 0}};
    for (const Case& c : cases) {
        Read r(c.name);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.reader.lastError().toStdString();
        EXPECT_EQ(r.reader.m_nCols, c.cols);
        EXPECT_EQ(r.reader.m_nRows, c.rows);
        EXPECT_EQ(r.reader.m_nSlices, 1);
        const auto v = r.Voxels();
        EXPECT_EQ(Sum(v), c.sum) << c.name;
        EXPECT_EQ(v[0], c.first) << c.name;
        EXPECT_EQ(r.host.intercept, c.intercept) << c.name;
    }
}

// Copies of one image in other transfer syntaxes give the same voxels.
TEST(DicomRealDataTest, EncodingsOfOneImageAgree)
{
    REQUIRE_TEST_FILES();
    const std::vector<std::pair<const char*, std::vector<const char*>>> groups = {
        {"MR_small.dcm",
         {"MR_small_RLE.dcm", "MR_small_bigendian.dcm", "MR_small_expb.dcm", "MR_small_implicit.dcm",
          "MR_small_padded.dcm"}},
        {"rtdose_1frame.dcm", {"rtdose_rle_1frame.dcm", "rtdose_expb_1frame.dcm"}}};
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

TEST(DicomRealDataTest, NoDecoderFailsNamingTheFile)
{
    REQUIRE_TEST_FILES();
    for (const char* name : {"MR_small_jpeg_ls_lossless.dcm", "MR_small_jp2klossless.dcm", "JPEG2000.dcm"}) {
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
