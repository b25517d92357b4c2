/*
 * Checks how solvaneApp reads DICOM headers, from one element record at a time up to the geometry,
 * value range and study texts of a whole series. Inputs are written to temporary folders in three
 * ways: raw bytes built element by element, generated phantom series, and datasets saved through
 * DCMTK. ReadElement walks a loaded file by a cursor held in the application object, while
 * ReadHeaders and ReadSeriesHeaders take a path and leave their results in the object's volume
 * info, study info, file records and error text. Because those members outlive a call, several
 * tests preset them to show what a pass overwrites and what it leaves alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include "Dicom/DicomBytes.h"
#include "Utils/BinaryFile.h"
#include "Utils/DicomElementParser.h"
#include "fixtures/DicomPhantom.h"
#include "solvaneApp.h"

using namespace solvane::test;

namespace {

// A short write counts as failure, so a test asserting on the result never goes on to read a
// truncated file.
bool WriteBytes(const QString& path, const std::vector<unsigned char>& b)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
        && f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size())) == qint64(b.size());
}

// Creates an empty file and returns its full path. Since the files hold no bytes, a listing that
// includes them can rest on names alone.
QString Touch(const QDir& dir, const QString& name)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    return dir.filePath(name);
}

PhantomSpec DotDcmSpec()
{
    PhantomSpec spec;
    // Slice 0 becomes IMG0001.dcm and slice 4 IMG0005.dcm. The zero padding makes name order equal
    // slice order, and the .dcm ending lets the folder scan find the files.
    spec.fileName = [](int z) { return QStringLiteral("IMG%1.dcm").arg(z + 1, 4, 10, QLatin1Char('0')); };
    return spec;
}

} // namespace

// The Part's record cases through the application's own reader on a file.
TEST(DicomHeaderPass, ReadElementRecords)
{
    QTemporaryDir dir;
    DicomBytes d;
    d.el(0x0010, 0x0010, "PN", "ABCDEFGH");
    d.head(0x0040, 0x4023, "UI", 4).bytes("1.23");
    // The sequence has undefined length and is closed by a delimiter, whereas its item states 10
    // bytes: 8 of element header plus the 2 of "MR".
    d.head(0x0008, 0x1140, "SQ", 0xFFFFFFFFu).item(10).el(0x0008, 0x0060, "CS", "MR").seqEnd();
    const QString path = dir.filePath(QStringLiteral("a.dcm"));
    ASSERT_TRUE(WriteBytes(path, DicomFile(kExplicitLittle, d).b));

    solvaneApp app;
    BinaryFile file;
    file.SetPath(path);
    ASSERT_TRUE(file.LoadToMemory());
    // The cursor starts behind the 128-byte preamble and the 4 bytes "DICM", at the first meta
    // element, which is why the meta group flag is set too.
    app.m_nReadOffset = 132;
    app.m_bMetaGroup = 1;
    std::vector<DicomHeaderRecord> records;
    int calls = 0;
    // The limit of 100 calls ends the loop if a read fails to move the cursor, so the test fails
    // on the record count instead of hanging.
    while (app.m_nReadOffset < file.GetSize() && calls++ < 100)
        records.push_back(app.ReadElement(file));
    // The reader goes into sequences rather than over them, giving a flat list: transfer syntax,
    // patient name, (0040,4023), the sequence head, its item, the element inside and the sequence
    // delimiter.
    ASSERT_EQ(records.size(), 7u);
    EXPECT_STREQ(records[0].valueText, kExplicitLittle);
    EXPECT_STREQ(app.m_szTransferSyntax, kExplicitLittle);
    const DicomHeaderRecord& pn = records[1];
    EXPECT_STREQ(pn.tagText, "(0010,0010)");
    EXPECT_STREQ(pn.vrText, "PN");
    EXPECT_STREQ(pn.nameText, "Patient's Name");
    EXPECT_STREQ(pn.valueText, "ABCDEFGH");
    EXPECT_EQ(pn.valueLength, 8);
    EXPECT_EQ(pn.valueCount, 1);
    // A name longer than the field is cut to it, terminated.
    EXPECT_EQ(std::strlen(records[2].nameText), 63u);
    // An undefined length, 0xFFFFFFFF, shows up as -1 in the record.
    EXPECT_EQ(records[3].valueLength, -1);
    EXPECT_STREQ(records[4].nameText, "Item");
    EXPECT_STREQ(records[4].vrText, "DL");
    EXPECT_EQ(records[4].valueLength, 10);
    EXPECT_STREQ(records[5].valueText, "MR");
    EXPECT_STREQ(records[6].tagText, "(FFFE,E0DD)");
    EXPECT_EQ(app.GetElementName(0x0010, 0x0010, QStringLiteral("(0010,0010)")),
              app.m_dicomDictionary.FindName(QStringLiteral("(0010,0010)")));
    EXPECT_EQ(app.FormatTag(0xFFFE, 0xE0DD), QStringLiteral("(FFFE,E0DD)"));
    // ReadVR takes the two VR bytes at the cursor, or none for items and in
    // implicit mode, where the dictionary gives it.
    ASSERT_TRUE(file.Seek(132 + 4));
    EXPECT_EQ(app.ReadVR(0x0002, 0x0010, QStringLiteral("(0002,0010)"), file), QStringLiteral("UI"));
    EXPECT_EQ(file.Tell(), 132 + 6);
    EXPECT_EQ(app.ReadVR(0xFFFE, 0xE000, QStringLiteral("(FFFE,E000)"), file), QStringLiteral("DL"));
    EXPECT_EQ(file.Tell(), 132 + 6);
    app.m_nVRMode = 2;
    EXPECT_EQ(app.ReadVR(0x0028, 0x0010, QStringLiteral("(0028,0010)"), file), QStringLiteral("US"));
    unsigned short w = 0x0008;
    // The second argument sets how many bytes are reversed: 2 turns 0x0008 into 0x0800, and 1
    // leaves the value as it was.
    solvaneApp::SwapBytes(&w, 2);
    EXPECT_EQ(w, 0x0800);
    unsigned int l = 0x01020304;
    solvaneApp::SwapBytes(&l, 1);
    EXPECT_EQ(l, 0x01020304u);
}

// GetElementName gives the dictionary's own names, through its tag index.
TEST(DicomHeaderPass, NamesAgreeWithTheDictionary)
{
    solvaneApp app;
    // Covers 4864 element numbers in each of nine groups, so tags the dictionary lacks are
    // compared as well as known ones. The assertion stops at the first mismatch and prints its
    // tag.
    for (unsigned g : {0x0000u, 0x0002u, 0x0008u, 0x0010u, 0x0018u, 0x0020u, 0x0028u, 0x5000u, 0x7FE0u})
        for (unsigned e = 0; e < 0x1300; ++e) {
            const QString tag = app.FormatTag(g, e);
            ASSERT_EQ(app.GetElementName(g, e, tag), app.m_dicomDictionary.FindName(tag)) << tag.toStdString();
        }
}

TEST(DicomHeaderPass, FolderListing)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString one = Touch(dir, QStringLiteral("IMG0001.DCM"));
    const QString two = Touch(dir, QStringLiteral("CT0002.dicom"));
    const QString three = Touch(dir, QStringLiteral("IMG0003.dcm"));
    const QString fiveA = Touch(dir, QStringLiteral("a5.dcm"));
    const QString fiveB = Touch(dir, QStringLiteral("b5.dcm"));
    const QString ten = Touch(dir, QStringLiteral("img10.Dcm"));
    // Twenty nines exceed what a 64-bit integer holds; such a name must still sort last rather
    // than wrap to a small number.
    const QString big = Touch(dir, QStringLiteral("x99999999999999999999.dcm"));
    const QString none = Touch(dir, QStringLiteral("scout.dcm"));
    Touch(dir, QStringLiteral("notes.txt"));
    dir.mkdir(QStringLiteral("sub.dcm"));

    solvaneApp app;
    app.m_strCurrentPath = three; // a file: its folder is listed
    const QStringList expected = {none, one, two, three, fiveA, fiveB, ten, big};
    EXPECT_EQ(app.ScanFolder(), expected);
    app.m_strCurrentPath = tmp.path();
    EXPECT_EQ(app.ScanFolder(), expected);
    // The count is for the folder of the given file, here 8, and not for that file alone.
    EXPECT_EQ(app.ScanDcmFiles(one), expected.size());
    app.m_strCurrentPath.clear();
    EXPECT_TRUE(app.ScanFolder().isEmpty());
}

// An absent file and an unreadable one give different results: a path that is no file, or a folder
// with nothing to read, is missing, while a file lacking the DICM mark is refused. The path is
// stored even when the read fails.
TEST(DicomHeaderPass, MissingFileFailsDistinctly)
{
    QTemporaryDir tmp;
    solvaneApp app;
    const QString missing = QDir(tmp.path()).filePath(QStringLiteral("none.dcm"));
    EXPECT_EQ(app.ReadHeaders(missing), DicomPassMissing);
    EXPECT_EQ(app.m_strCurrentPath, missing);
    EXPECT_FALSE(app.m_strDicomError.isEmpty());
    EXPECT_EQ(app.ReadHeaders(tmp.path()), DicomPassMissing); // a folder is no file
    EXPECT_EQ(app.ReadSeriesHeaders(tmp.path()), DicomPassMissing);
    EXPECT_EQ(app.m_nFileCount, 0);

    const QString text = QDir(tmp.path()).filePath(QStringLiteral("text.dcm"));
    // 300 bytes reach past offset 132, so the refusal comes from the wrong mark and not from a
    // file too short to hold one.
    ASSERT_TRUE(WriteBytes(text, std::vector<unsigned char>(300, 'a')));
    EXPECT_EQ(app.ReadHeaders(text), DicomPassRefused);
    EXPECT_TRUE(app.m_strDicomError.contains(QStringLiteral("DICM")));
}

// A series with distinct spacing per axis, a real rescale and signed values.
TEST(DicomHeaderPass, SeriesGeometryRescaleAndRange)
{
    QTemporaryDir tmp;
    PhantomSpec spec = DotDcmSpec();
    spec.cols = 12;
    spec.rows = 10;
    spec.slices = 5;
    spec.spacing[0] = 0.5;  // along a row
    spec.spacing[1] = 0.25; // between rows
    spec.spacing[2] = 1.5;
    spec.origin[2] = -3.0;
    spec.sliceThickness = 1.25;
    spec.slope = 0.5;
    spec.intercept = -1024.5;
    spec.bitsStored = 12;
    spec.pixelRepresentation = 1;
    spec.patientName = "Test^Series";
    QString error;
    const QStringList files = DicomPhantom::Write(spec, tmp.path(), &error);
    ASSERT_FALSE(files.isEmpty()) << error.toStdString();

    solvaneApp app;
    ASSERT_EQ(app.ReadSeriesHeaders(files.first()), DicomPassOk) << app.m_strDicomError.toStdString();
    const VolumeInfo& vi = app.m_volumeInfo;
    EXPECT_EQ(app.m_nFileCount, 5);
    EXPECT_EQ(vi.dims[0], 12);
    EXPECT_EQ(vi.dims[1], 10);
    EXPECT_EQ(vi.dims[2], 5);
    EXPECT_FLOAT_EQ(vi.voxelSize[0], 0.5f);
    EXPECT_FLOAT_EQ(vi.voxelSize[1], 0.25f);
    // The third voxel size is the slice thickness, 1.25, and not the 1.5 between slice positions.
    // That step appears in the slice distance instead.
    EXPECT_FLOAT_EQ(vi.voxelSize[2], 1.25f);
    EXPECT_DOUBLE_EQ(vi.rescaleSlope, 0.5);
    EXPECT_DOUBLE_EQ(vi.rescaleIntercept, -1024.5);
    // Voxel sizes stay in millimetres, but slice distance and extents are in centimetres: 1.5 mm
    // becomes 0.15, and five slices give an extent of 0.75.
    EXPECT_NEAR(vi.sliceDistance, 0.15f, 1e-6);
    EXPECT_NEAR(vi.extent[0], 0.05f * 12, 1e-5);
    EXPECT_NEAR(vi.extent[1], 0.025f * 10, 1e-5);
    EXPECT_NEAR(vi.extent[2], 0.15f * 5, 1e-5);
    // The last of five slices lies at -3 + 4 * 1.5 = 3, which gives flag 1. The single-slice test
    // ends at -10 and expects 0.
    EXPECT_EQ(vi.orientationFlag, 1); // last z = 3 mm
    // 224000 / 12 is 18666.67, and the fraction is dropped to give 18666.
    EXPECT_EQ(app.m_nSliceCount, int(224000.0f / 12.0f));
    EXPECT_EQ(app.m_nSizeClass, 1);

    // The range holds every rescaled value of the phantom.
    const std::vector<int> stored = DicomPhantom::ExpectedStored(spec);
    const auto [lo, hi] = std::minmax_element(stored.begin(), stored.end());
    // The minimum is rounded down and the maximum up, so the integer range can't cut off a half: a
    // stored 2 rescales to -1023.5, which gives -1024 as a minimum or -1023 as a maximum. Slope is
    // positive, so the smallest stored value also gives the smallest rescaled one.
    EXPECT_EQ(vi.valueMin, int(std::floor(*lo * 0.5 - 1024.5)));
    EXPECT_EQ(vi.valueMax, int(std::ceil(*hi * 0.5 - 1024.5)));

    EXPECT_EQ(app.m_studyInfo.patientName, QStringLiteral("Test^Series"));
    EXPECT_EQ(app.m_studyInfo.modality, QStringLiteral("CT"));
    EXPECT_EQ(app.m_studyInfo.age, QStringLiteral("046Y"));
    EXPECT_EQ(app.m_studyInfo.studyDate, QStringLiteral("NULL")); // no Content Date
    ASSERT_EQ(app.m_pFileRecords.size(), 5u);
    for (const auto& records : app.m_pFileRecords)
        EXPECT_FALSE(records.empty());
    // The folder operations use the folder of the file last read.
    EXPECT_EQ(QFileInfo(app.m_strCurrentPath).fileName(), QStringLiteral("IMG0005.dcm"));
    EXPECT_EQ(app.ScanFolder(), files);
}

// With one slice there is no second position to measure a distance from, so the depth comes from
// the thickness: 0.8 mm gives 0.08, where the phantom's spacing of 5 would give 0.5. The folder is
// passed here instead of a file, and the preset slice count of 77 must be replaced.
TEST(DicomHeaderPass, OneFileTakesItsThickness)
{
    QTemporaryDir tmp;
    PhantomSpec spec = DotDcmSpec();
    spec.slices = 1;
    spec.sliceThickness = 0.8;
    spec.spacing[2] = 5;
    spec.origin[2] = -10;
    QString error;
    const QStringList files = DicomPhantom::Write(spec, tmp.path(), &error);
    ASSERT_FALSE(files.isEmpty()) << error.toStdString();
    solvaneApp app;
    app.m_nSliceCount = 77;
    ASSERT_EQ(app.ReadSeriesHeaders(tmp.path()), DicomPassOk) << app.m_strDicomError.toStdString();
    EXPECT_NEAR(app.m_volumeInfo.extent[2], 0.08f, 1e-6);
    EXPECT_EQ(app.m_volumeInfo.orientationFlag, 0);
    EXPECT_EQ(app.m_nSliceCount, int(224000.0f / 16.0f));
}

// Elements inside sequences describe something else: an icon image, a
// referenced series. Sequences of either length kind come before Rows.
TEST(DicomHeaderPass, TopLevelElementsOnly)
{
    for (const E_EncodingType enc : {EET_ExplicitLength, EET_UndefinedLength}) {
        SCOPED_TRACE(enc == EET_ExplicitLength ? "defined lengths" : "undefined lengths");
        QTemporaryDir tmp;
        DcmFileFormat ff;
        DcmDataset* ds = ff.getDataset();
        char uid[100];
        ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
        ds->putAndInsertString(DCM_Modality, "CT");
        ds->putAndInsertString(DCM_PatientName, "Top^Level");
        DcmItem* ref = nullptr;
        // The index -2 makes DCMTK append a new item. This sequence, (0008,1115), is written after
        // the top-level Modality, so a reader that let nested values win would report MR.
        ds->findOrCreateSequenceItem(DCM_ReferencedSeriesSequence, ref, -2);
        ref->putAndInsertString(DCM_Modality, "MR");
        ref->putAndInsertString(DCM_PatientName, "Other^Patient");
        DcmItem* icon = nullptr;
        // DCMTK writes in tag order, which puts the icon, (0088,0200), between the top-level Rows
        // and Pixel Data. Taking its values would change the size to 4 by 4, and its pixels of 255
        // and 0 would widen the range beyond 100 to 200.
        ds->findOrCreateSequenceItem(DCM_IconImageSequence, icon, -2);
        icon->putAndInsertUint16(DCM_Rows, 4);
        icon->putAndInsertUint16(DCM_Columns, 4);
        icon->putAndInsertUint16(DCM_BitsAllocated, 8);
        const Uint8 iconPixels[16] = {255, 255, 255, 255};
        icon->putAndInsertUint8Array(DCM_PixelData, iconPixels, 16);
        ds->putAndInsertUint16(DCM_Rows, 6);
        ds->putAndInsertUint16(DCM_Columns, 8);
        ds->putAndInsertUint16(DCM_BitsAllocated, 16);
        ds->putAndInsertUint16(DCM_BitsStored, 16);
        ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
        std::vector<Uint16> pixels(48, 100);
        pixels[5] = 200;
        ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), 48);
        const QString path = QDir(tmp.path()).filePath(QStringLiteral("IM1.dcm"));
        ASSERT_TRUE(ff.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit, enc).good());

        solvaneApp app;
        ASSERT_EQ(app.ReadSeriesHeaders(path), DicomPassOk) << app.m_strDicomError.toStdString();
        EXPECT_EQ(app.m_volumeInfo.dims[0], 8);
        EXPECT_EQ(app.m_volumeInfo.dims[1], 6);
        EXPECT_EQ(app.m_volumeInfo.valueMin, 100);
        EXPECT_EQ(app.m_volumeInfo.valueMax, 200);
        EXPECT_EQ(app.m_studyInfo.modality, QStringLiteral("CT"));
        EXPECT_EQ(app.m_studyInfo.patientName, QStringLiteral("Top^Level"));
        // Nested texts must not merely lose to the top-level ones; they may not be kept as records
        // at all.
        for (const DicomHeaderRecord& r : app.m_pFileRecords.at(0))
            EXPECT_STRNE(r.valueText, "Other^Patient");
    }
}

// Study texts come from the first file's records only, so the second file's name is ignored. An
// empty value leaves the "NULL" default, and a text already set is kept: age stays 040Y although
// the record says 050Y.
TEST(DicomHeaderPass, FillStudyInfoFromFirstFile)
{
    solvaneApp app;
    app.m_pFileRecords.assign(2, {});
    app.FillStudyInfo(); // no tags: nothing changes
    EXPECT_EQ(app.m_studyInfo.patientName, QStringLiteral("NULL"));
    const auto record = [](unsigned short g, unsigned short e, const char* value) {
        DicomHeaderRecord r;
        r.group = g;
        r.element = e;
        std::strcpy(r.valueText, value);
        return r;
    };
    app.m_studyInfo.age = QStringLiteral("040Y");
    // The character set record says Latin-1, where the byte FC is u with diaeresis, so the name
    // must come out as the UTF-8 pair C3 BC. The trailing pad space is dropped.
    app.m_pFileRecords[0] = {record(0x0008, 0x0005, "ISO_IR 100"), record(0x0010, 0x0010, "M\xFCller^Hans "),
                             record(0x0008, 0x0060, ""), record(0x0010, 0x1010, "050Y")};
    app.m_pFileRecords[1] = {record(0x0010, 0x0010, "Second^File")};
    app.FillStudyInfo();
    EXPECT_EQ(app.m_studyInfo.patientName, QString::fromUtf8("M\xC3\xBCller^Hans"));
    EXPECT_EQ(app.m_studyInfo.modality, QStringLiteral("NULL"));
    EXPECT_EQ(app.m_studyInfo.age, QStringLiteral("040Y"));
}

// The answer depends on the transfer syntax alone, and a trailing space does not spoil the match.
// One application object serves each case in turn, so the read offset must be back at 0 after
// every call. A missing file answers 0, the same as another syntax.
TEST(DicomHeaderPass, JpegLosslessTest)
{
    QTemporaryDir tmp;
    struct Case
    {
        std::string syntax;
        int expected;
    };
    const Case cases[] = {{kJpegLossless, 1},
                          {"1.2.840.10008.1.2.4.70 ", 1},
                          {"1.2.840.10008.1.2.4.57", 0},
                          {"1.2.840.10008.1.2.4.50", 0},
                          {kExplicitLittle, 0}};
    solvaneApp app;
    for (const Case& c : cases) {
        DicomBytes d;
        d.el(0x0008, 0x0060, "CS", "CT");
        const QString path = QDir(tmp.path()).filePath(QStringLiteral("t.dcm"));
        ASSERT_TRUE(WriteBytes(path, DicomFile(c.syntax, d).b));
        EXPECT_EQ(app.ReadJpegLossless(path), c.expected) << c.syntax;
        EXPECT_EQ(app.m_nReadOffset, 0u);
    }
    EXPECT_EQ(app.ReadJpegLossless(QDir(tmp.path()).filePath(QStringLiteral("missing.dcm"))), 0);
}

// Size class and slice count follow the columns; no columns keep the count.
TEST(DicomHeaderPass, SizeClassAndSliceCount)
{
    QTemporaryDir tmp;
    struct Case
    {
        unsigned rows, cols;
        int sizeClass, sliceCount;
    };
    // The count is 224000 divided by the columns with the fraction dropped: 512 gives 437.5 and so
    // 437, 320 gives 700. Of these widths only 512 reaches class 2; 500 is still class 1.
    const Case cases[] = {{512, 512, 2, 437}, {400, 400, 1, 560}, {320, 320, 1, 700}, {500, 500, 1, 448}};
    for (const Case& c : cases) {
        DicomBytes d;
        d.us(0x0028, 0x0010, {c.rows}).us(0x0028, 0x0011, {c.cols});
        const QString path = QDir(tmp.path()).filePath(QStringLiteral("s.dcm"));
        ASSERT_TRUE(WriteBytes(path, DicomFile(kExplicitLittle, d).b));
        solvaneApp app;
        ASSERT_EQ(app.ReadHeaders(path), DicomPassOk);
        EXPECT_EQ(app.m_nSizeClass, c.sizeClass) << c.cols;
        EXPECT_EQ(app.m_nSliceCount, c.sliceCount) << c.cols;
    }
    DicomBytes none;
    none.el(0x0008, 0x0060, "CS", "CT");
    const QString path = QDir(tmp.path()).filePath(QStringLiteral("n.dcm"));
    ASSERT_TRUE(WriteBytes(path, DicomFile(kExplicitLittle, none).b));
    solvaneApp app;
    // Without columns there is nothing to divide by, so the read succeeds and the earlier count
    // stays.
    app.m_nSliceCount = 123;
    ASSERT_EQ(app.ReadHeaders(path), DicomPassOk);
    EXPECT_EQ(app.m_nSliceCount, 123);
}

// Numbers no float holds are refused naming the file and the element, not
// turned into an infinite voxel size or slice distance.
TEST(DicomHeaderPass, NonFiniteNumbersAreRefused)
{
    struct Case
    {
        const char* name;
        DcmTagKey tag;
        const char* value;
        const char* tagText;
    };
    // 1e39 is a valid double but lies above the largest float, about 3.4e38, so a check made only
    // on the parsed double would let it through. The double backslash is one backslash in the
    // file, DICOM's separator between values.
    const Case cases[] = {
        {"spacing 1e39", DCM_PixelSpacing, "1e39\\1e39", "(0028,0030)"},
        {"spacing inf", DCM_PixelSpacing, "0.5\\inf", "(0028,0030)"},
        {"thickness nan", DCM_SliceThickness, "nan", "(0018,0050)"},
        {"thickness 1e39", DCM_SliceThickness, "1e39", "(0018,0050)"},
        {"position 1e39", DCM_ImagePositionPatient, "0\\0\\1e39", "(0020,0032)"},
        {"slope -inf", DCM_RescaleSlope, "-inf", "(0028,1053)"},
        {"intercept 1e39", DCM_RescaleIntercept, "1e39", "(0028,1052)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        PhantomSpec spec = DotDcmSpec();
        spec.slices = 2;
        spec.sliceThickness = 1;
        const QStringList files = DicomPhantom::Write(spec, tmp.path());
        ASSERT_EQ(files.size(), 2);
        DcmFileFormat ff;
        ASSERT_TRUE(ff.loadFile(QFile::encodeName(files[1]).constData()).good());
        // DCMTK may leave large values on disk and fetch them later. They must be in memory before
        // the save below overwrites the very file they would be read from.
        ASSERT_TRUE(ff.loadAllDataIntoMemory().good());
        // Only the second file is altered. The pass has then already accepted a good one, and the
        // error has to name the file at fault and not the first in the folder.
        ASSERT_TRUE(ff.getDataset()->putAndInsertString(c.tag, c.value).good());
        ASSERT_TRUE(ff.saveFile(QFile::encodeName(files[1]).constData(), EXS_LittleEndianExplicit).good());

        solvaneApp app;
        EXPECT_EQ(app.ReadSeriesHeaders(tmp.path()), DicomPassRefused);
        EXPECT_TRUE(app.m_strDicomError.contains(QFileInfo(files[1]).fileName())
                    && app.m_strDicomError.contains(QLatin1String(c.tagText)))
            << app.m_strDicomError.toStdString();
        // Even after a refusal the volume info must hold finite numbers, since the bad value may
        // not be stored before it is checked.
        for (const float v : {app.m_volumeInfo.voxelSize[0], app.m_volumeInfo.voxelSize[1],
                              app.m_volumeInfo.voxelSize[2], app.m_volumeInfo.sliceDistance})
            EXPECT_TRUE(std::isfinite(v));
    }
}

// A file of many top-level elements costs records for the study texts only,
// and a repeated text keeps one record, the later value.
TEST(DicomHeaderPass, RecordsStayFewWhateverTheFile)
{
    QTemporaryDir tmp;
    DicomBytes d;
    d.el(0x0008, 0x0005, "CS", "ISO_IR 100");
    d.el(0x0008, 0x0060, "CS", "CT");
    // 0xE000 is 57344, so element numbers run from 0x1000 to 0xFFFF and then start over. The file
    // therefore holds repeated private tags as well as many different ones.
    for (int i = 0; i < 100000; ++i)
        d.el(0x0009, 0x1000 + unsigned(i % 0xE000), "LO", "private ");
    d.el(0x0010, 0x0010, "PN", "First^Name");
    d.el(0x0010, 0x0010, "PN", "Second^Name ");
    const QString path = QDir(tmp.path()).filePath(QStringLiteral("IM1.dcm"));
    ASSERT_TRUE(WriteBytes(path, DicomFile(kExplicitLittle, d).b));

    solvaneApp app;
    ASSERT_EQ(app.ReadSeriesHeaders(path), DicomPassOk) << app.m_strDicomError.toStdString();
    ASSERT_EQ(app.m_pFileRecords.size(), 1u);
    // The three are character set, modality and patient name; the second name replaces the first,
    // and its pad space is trimmed in the study info. The file has no rows or pixel data, yet the
    // pass succeeds.
    EXPECT_EQ(app.m_pFileRecords[0].size(), 3u);
    EXPECT_EQ(app.m_studyInfo.patientName, QStringLiteral("Second^Name"));
    EXPECT_EQ(app.m_studyInfo.modality, QStringLiteral("CT"));
}
