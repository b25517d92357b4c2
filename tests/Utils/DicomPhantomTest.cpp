/*
 * Reads back through DCMTK the series that DicomPhantom::Write produces, and checks that pixel
 * values and header texts survive. Load opens a file and decodes its first frame into raw words or
 * bytes; Interpreted then passes these through VolumeData, which applies sign and stored bits, so
 * the comparison is made on the values a volume would show. One parameterised suite runs over the
 * transfer syntaxes and one over the ways of storing HU, and a last test counts the images a
 * DICOMDIR lists.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>

#include "Utils/DicomCodecs.h"
#include "Utils/VolumeData.h"
#include "fixtures/DicomPhantom.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;
using solvane::test::PhantomSyntax;

namespace {

// Only one of the two vectors is filled, and Interpreted picks its branch by whether words is
// empty. The file is kept because the tests read header elements that it owns.
struct Loaded
{
    DcmFileFormat file;
    std::vector<Uint16> words;  // first frame, 16-bit series
    std::vector<Uint8> bytes;   // first frame, 8-bit series
};

// Returns null when the file does not load, has no pixel data or cannot be decoded, so callers
// assert on the pointer before using it.
std::unique_ptr<Loaded> Load(const QString& path)
{
    // Must come before the frame is decoded: DCMTK cannot unpack the RLE and JPEG Lossless files
    // without registered codecs.
    DicomCodecs::RegisterDecoders();
    auto out = std::make_unique<Loaded>();
    if (out->file.loadFile(OFFilename(QFile::encodeName(path).constData())).bad())
        return nullptr;
    DcmDataset* ds = out->file.getDataset();
    DcmElement* elem = nullptr;
    if (ds->findAndGetElement(DCM_PixelData, elem).bad())
        return nullptr;
    auto* pixels = static_cast<DcmPixelData*>(elem);
    Uint32 frameSize = 0;
    if (pixels->getUncompressedFrameSize(ds, frameSize).bad())
        return nullptr;
    // Stays 0 when the tag is missing; that, like any value other than 16, takes the byte branch.
    Uint16 alloc = 0;
    ds->findAndGetUint16(DCM_BitsAllocated, alloc);
    void* target = nullptr;
    if (alloc == 16) {
        // frameSize is in bytes: a 12 x 10 frame of 16-bit pixels has 240, hence 120 words.
        out->words.resize(frameSize / 2);
        target = out->words.data();
    } else {
        out->bytes.resize(frameSize);
        target = out->bytes.data();
    }
    Uint32 fragment = 0;
    OFString model;
    if (pixels->getUncompressedFrame(ds, 0, fragment, target, frameSize, model).bad())
        return nullptr;
    return out;
}

// Several values come back joined by backslashes, and a missing tag gives an empty string, so a
// lost element fails the comparison instead of stopping the test.
std::string Text(DcmItem* item, const DcmTagKey& tag)
{
    OFString v;
    item->findAndGetOFStringArray(tag, v);
    return v.c_str();
}

// Stored values of slice z as the volume container interprets them.
std::vector<int> Interpreted(const Loaded& l, const PhantomSpec& spec)
{
    std::vector<int> out;
    if (!l.words.empty()) {
        // The container is given a non-const pointer while l is const, so it gets a copy, declared
        // before the volume in order to outlive it.
        std::vector<unsigned short> copy(l.words.begin(), l.words.end());
        const float dims[3] = {float(spec.cols), float(spec.rows), 1.f};
        // Sign and bit count decide the value: the 12 bits 0xFFF are -1 in a signed series and
        // 4095 in an unsigned one.
        VolumeData<unsigned short> v(copy.data(), dims, spec.pixelRepresentation != 0, spec.bitsStored);
        for (std::size_t i = 0; i < v.GetCount(); ++i)
            out.push_back(v.GetVoxel(int(i)));
    } else {
        std::vector<unsigned char> copy(l.bytes.begin(), l.bytes.end());
        // Each colour sample counts as a voxel of its own, so a row is widened by the samples per
        // pixel.
        const float dims[3] = {float(spec.cols * spec.samplesPerPixel), float(spec.rows), 1.f};
        VolumeData<unsigned char> v(copy.data(), dims, spec.pixelRepresentation != 0, spec.bitsStored);
        for (std::size_t i = 0; i < v.GetCount(); ++i)
            out.push_back(v.GetVoxel(int(i)));
    }
    return out;
}

} // namespace

class DicomPhantomSyntaxTest : public ::testing::TestWithParam<PhantomSyntax>
{};

TEST_P(DicomPhantomSyntaxTest, RoundTripsThroughDcmtk)
{
    QTemporaryDir dir;
    PhantomSpec spec;
    // Columns and rows differ, as do the three spacings, so that swapped axes cannot pass
    // unnoticed.
    spec.cols = 12;
    spec.rows = 10;
    spec.slices = 3;
    spec.bitsStored = 12;
    spec.pixelRepresentation = 1;
    spec.syntax = GetParam();
    spec.spacing[0] = 0.25;
    spec.spacing[1] = 0.4;
    spec.spacing[2] = 0.8;
    spec.origin[0] = -10;
    spec.origin[1] = 5;
    spec.origin[2] = 30;
    spec.slope = 0.5;
    spec.intercept = -1024.5;
    spec.patientName = "DOE^JANE";
    QString error;
    const QStringList files = DicomPhantom::Write(spec, dir.path(), &error);
    ASSERT_EQ(files.size(), 3) << error.toStdString();

    const std::vector<int> expected = DicomPhantom::ExpectedStored(spec);
    // The expected values of all slices lie in one run, 120 to a slice, so slice 1 is entries 120
    // to 239.
    const std::size_t perSlice = std::size_t(spec.cols) * spec.rows;
    for (int z = 0; z < spec.slices; ++z) {
        auto l = Load(files[z]);
        ASSERT_TRUE(l) << files[z].toStdString();
        DcmItem* meta = l->file.getMetaInfo();
        DcmDataset* ds = l->file.getDataset();
        // Without this check a series written uncompressed would pass for a compressed one, since
        // its pixels would match as well.
        EXPECT_EQ(Text(meta, DCM_TransferSyntaxUID), DicomPhantom::TransferSyntaxUid(spec.syntax));
        EXPECT_EQ(Text(ds, DCM_PatientName), "DOE^JANE");
        // DICOM states the distance between rows first, so the spec's x 0.25 and y 0.4 appear in
        // reverse order.
        EXPECT_EQ(Text(ds, DCM_PixelSpacing), "0.4\\0.25");
        EXPECT_EQ(Text(ds, DCM_RescaleSlope), "0.5");
        EXPECT_EQ(Text(ds, DCM_RescaleIntercept), "-1024.5");
        // The third coordinate is 30 + 0.8 * z, and must be written as a short decimal without
        // binary rounding digits.
        static const char* kPos[] = {"-10\\5\\30", "-10\\5\\30.8", "-10\\5\\31.6"};
        EXPECT_EQ(Text(ds, DCM_ImagePositionPatient), kPos[z]);
        const std::vector<int> got = Interpreted(*l, spec);
        const std::vector<int> want(expected.begin() + std::ptrdiff_t(z * perSlice),
                                    expected.begin() + std::ptrdiff_t((z + 1) * perSlice));
        EXPECT_EQ(got, want) << "slice " << z;
    }
}

INSTANTIATE_TEST_SUITE_P(Syntaxes, DicomPhantomSyntaxTest,
                         ::testing::Values(PhantomSyntax::LittleExplicit, PhantomSyntax::LittleImplicit,
                                           PhantomSyntax::BigExplicit, PhantomSyntax::Rle,
                                           PhantomSyntax::JpegLossless));

// The intercept goes with the representation: unsigned values cannot be negative, so with a slope
// of 1 and an intercept of -1024, HU -1000 is stored as 24. Signed values need no such shift.
struct HuCase
{
    const char* name;
    int bitsStored;
    int pixelRepresentation;
    double intercept;
};

class DicomPhantomHuTest : public ::testing::TestWithParam<HuCase>
{};

// Stored value x slope + intercept must give back the HU the phantom was
// written with, however the value is stored.
TEST_P(DicomPhantomHuTest, StoredTimesSlopePlusInterceptIsHu)
{
    const HuCase c = GetParam();
    // With a slope of 1 the range fits the narrowest cases: -1024 to 2000 lies within signed 12
    // bits, and shifted by 1024 it becomes 0 to 3024, within unsigned 12 bits.
    static const double kHu[] = {-1000, -1024, -500, -1, 0, 40, 700, 1500, 2000};
    for (PhantomSyntax syntax : {PhantomSyntax::LittleExplicit, PhantomSyntax::JpegLossless}) {
        QTemporaryDir dir;
        PhantomSpec spec;
        // The hu function indexes kHu by x, so the column count must equal the number of entries
        // there.
        spec.cols = 9;
        spec.rows = 2;
        spec.slices = 1;
        spec.bitsStored = c.bitsStored;
        spec.pixelRepresentation = c.pixelRepresentation;
        spec.intercept = c.intercept;
        spec.syntax = syntax;
        spec.hu = [](int x, int, int) { return kHu[x]; };
        const QStringList files = DicomPhantom::Write(spec, dir.path());
        ASSERT_EQ(files.size(), 1);
        auto l = Load(files[0]);
        ASSERT_TRUE(l);
        const std::vector<int> stored = Interpreted(*l, spec);
        for (int x = 0; x < spec.cols; ++x)
            for (int y = 0; y < spec.rows; ++y)
                EXPECT_DOUBLE_EQ(stored[std::size_t(y * spec.cols + x)] * spec.slope + spec.intercept, kHu[x])
                    << c.name << " x=" << x;
    }
}

// The last argument names each test after its case; gtest accepts only unique names of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Representations, DicomPhantomHuTest,
                         ::testing::Values(HuCase{"unsigned16", 16, 0, -1024},
                                           HuCase{"unsigned12", 12, 0, -1024},
                                           HuCase{"signed16", 16, 1, 0},
                                           HuCase{"signed12", 12, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DicomPhantomTest, WritesDicomDirThatListsEverySlice)
{
    QTemporaryDir dir;
    PhantomSpec spec;
    spec.slices = 4;
    spec.writeDicomDir = true;
    QString error;
    ASSERT_EQ(DicomPhantom::Write(spec, dir.path(), &error).size(), 4) << error.toStdString();
    DcmFileFormat f;
    ASSERT_TRUE(f.loadFile(OFFilename(QFile::encodeName(dir.filePath("DICOMDIR")).constData())).good());
    int images = 0;
    DcmStack stack;
    // Each search goes on from the hit left on the stack, so the stack has to live outside the
    // loop, and OFTrue descends into the record sequence. Patient, study and series records
    // normally reference no file, which leaves one hit per image.
    while (f.getDataset()->search(DCM_ReferencedFileID, stack, ESM_afterStackTop, OFTrue).good())
        ++images;
    EXPECT_EQ(images, 4);
}
