/*
 * Checks the application's header pass on real DICOM files against independent readings.
 * ReadHeaders fills m_volumeInfo and m_studyInfo from one file, and the first test compares them
 * with what DCMTK finds in it, through helpers that give a missing element the value the header
 * pass is expected to give. The second test reads a whole series with ReadSeriesHeaders and
 * compares it with fixed numbers and with the texts DcmtkVolumeReader hands to its host. Both
 * tests skip when their data is not on the machine.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomElementParser.h"
#include "Utils/DicomRead/PersonName.h"
#include "solvaneApp.h"

// The header pass over files written by other software, as Debian's pydicom
// package ships them, against what DCMTK reads from the same files.
namespace {

const QString kPydicomData = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data");

// pos picks one value of a multi-valued element, counted from 0. A missing tag, too few values or
// an unreadable number all give absent, so the caller states the default it expects of the header
// pass.
double Real(DcmDataset* ds, const DcmTagKey& tag, unsigned long pos, double absent)
{
    Float64 v = 0;
    return ds->findAndGetFloat64(tag, v, pos).good() ? v : absent;
}

// A missing element gives 0, so a file without Rows or Columns is expected to leave a dimension of
// 0.
int Word(DcmDataset* ds, const DcmTagKey& tag)
{
    Uint16 v = 0;
    return ds->findAndGetUint16(tag, v).good() ? int(v) : 0;
}

// The study reader's decoding: the top-level texts with the character set,
// converted to UTF-8 by DCMTK, by the system's conversion where DCMTK cannot
// (ISO 2022 escapes in this build); "NULL" when absent or empty.
QString DcmtkText(DcmDataset* ds, const DcmTagKey& tag)
{
    // The conversion changes its dataset in place, so it runs on clones in this scratch dataset
    // and ds stays as loaded for the later comparisons. The scratch dataset owns what is inserted
    // and frees it on return.
    DcmDataset texts;
    DcmElement* e = nullptr;
    if (ds->findAndGetElement(tag, e).bad() || !e)
        return QStringLiteral("NULL");
    DcmElement* copy = OFstatic_cast(DcmElement*, e->clone());
    // Stored as UN: the bytes mean what the dictionary's VR says, as the
    // header pass takes them; DCMTK itself would give them in hex.
    Uint8* raw = nullptr;
    DcmElement* typed = nullptr;
    // Creating the element from the tag alone takes the VR from DCMTK's dictionary. If that fails,
    // the plain clone is used as it is.
    if (e->getVR() == EVR_UN && e->getUint8Array(raw).good() && DcmItem::newDicomElement(typed, tag).good()
        && typed) {
        // The length is passed because the raw bytes need not end in a zero.
        typed->putString(reinterpret_cast<const char*>(raw), e->getLength());
        // Not yet inserted, the first clone still belongs to this function and has to be freed
        // before its pointer is replaced.
        delete copy;
        copy = typed;
    }
    texts.insert(copy);
    DcmElement* cs = nullptr;
    // DCMTK takes the source encoding from this element of the dataset being converted, so it has
    // to be inserted before convertToUTF8 runs.
    if (ds->findAndGetElement(DCM_SpecificCharacterSet, cs).good() && cs)
        texts.insert(OFstatic_cast(DcmElement*, cs->clone()));
    const bool utf8 = texts.convertToUTF8().good();
    OFString v;
    if (texts.findAndGetOFStringArray(tag, v).bad() || v.empty())
        return QStringLiteral("NULL");
    if (utf8)
        return QString::fromUtf8(v.c_str());
    // All values of the character set are wanted, not just the first: ISO 2022 IR 6 and ISO 2022
    // IR 87 arrive as one string joined by a backslash.
    OFString set;
    if (cs)
        cs->getOFStringArray(set);
    QString decoded;
    if (solvane::dicomread::DecodeDicomText(std::string_view(v.c_str(), v.length()),
                                            std::string_view(set.c_str(), set.length()), decoded))
        return decoded;
    return QString::fromLocal8Bit(v.c_str());
}

} // namespace

TEST(DicomHeaderRealData, HeaderPassAgreesWithDcmtk)
{
    if (!QFileInfo(kPydicomData).isDir())
        GTEST_SKIP() << "python3-pydicom test files not installed";
    QStringList paths;
    for (const char* sub : {"test_files", "charset_files"}) {
        const QDir dir(QDir(kPydicomData).filePath(QLatin1String(sub)));
        // Subfolders are not entered, and a missing folder gives an empty list, which the count
        // below then catches.
        for (const QString& name : dir.entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
            paths << dir.filePath(name);
    }
    ASSERT_GT(paths.size(), 80);
    int read = 0;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        auto app = std::make_unique<solvaneApp>();
        // ReadHeaders is called directly, so the test itself sets up the state for a single file:
        // a count of one and one empty record. The app is new for each file, so no value can carry
        // over from the one before.
        app->m_nFileCount = 1;
        app->m_pFileRecords.assign(1, {});
        const int result = app->ReadHeaders(path);

        // Exactly these two files must give 1. The check stands before the refusal branch, so it
        // also covers files the header pass refuses.
        const bool jpegLossless = name == QLatin1String("SC_rgb_jpeg_gdcm.dcm") || name == QLatin1String("UN_sequence.dcm");
        EXPECT_EQ(app->ReadJpegLossless(path), jpegLossless ? 1 : 0);

        // Refusing a file is a valid outcome as long as a reason is left. The printed text starts
        // after the last slash; with no slash, lastIndexOf gives -1 and the whole text is printed
        // from position 0.
        if (result == DicomPassRefused) {
            EXPECT_FALSE(app->m_strDicomError.isEmpty());
            std::printf("  refused %s\n", qPrintable(app->m_strDicomError.mid(app->m_strDicomError.lastIndexOf('/') + 1)));
            continue;
        }
        ASSERT_EQ(result, DicomPassOk) << app->m_strDicomError.toStdString();
        ++read;
        DcmFileFormat ff;
        // Transfer syntax and file layout are both detected, so files without a meta header load
        // too.
        ASSERT_TRUE(ff.loadFile(QFile::encodeName(path).constData(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength,
                                ERM_autoDetect)
                        .good());
        DcmDataset* ds = ff.getDataset();
        const VolumeInfo& vi = app->m_volumeInfo;
        EXPECT_EQ(vi.dims[1], Word(ds, DCM_Rows));
        EXPECT_EQ(vi.dims[0], Word(ds, DCM_Columns));
        // Pixel Spacing holds the row spacing first and the column spacing second, so value 0
        // belongs to axis 1 and value 1 to axis 0. For 0.5\0.25 that is voxelSize[1] = 0.5 and
        // voxelSize[0] = 0.25; a lone 0.5 serves both axes, and no spacing at all gives 0.
        EXPECT_NEAR(vi.voxelSize[1], Real(ds, DCM_PixelSpacing, 0, 0), 1e-6);
        EXPECT_NEAR(vi.voxelSize[0], Real(ds, DCM_PixelSpacing, 1, Real(ds, DCM_PixelSpacing, 0, 0)), 1e-6);
        EXPECT_NEAR(vi.voxelSize[2], Real(ds, DCM_SliceThickness, 0, 0), 1e-6);
        // Without rescale elements the expected mapping is the identity, slope 1 and intercept 0.
        EXPECT_DOUBLE_EQ(vi.rescaleSlope, Real(ds, DCM_RescaleSlope, 0, 1));
        EXPECT_DOUBLE_EQ(vi.rescaleIntercept, Real(ds, DCM_RescaleIntercept, 0, 0));
        const StudyInfo& s = app->m_studyInfo;
        EXPECT_EQ(s.modality, DcmtkText(ds, DCM_Modality));
        EXPECT_EQ(s.patientName, DcmtkText(ds, DCM_PatientName));
        // Japanese names in ISO 2022 escapes, which DCMTK cannot convert here,
        // against the names the files were written with.
        if (name == QLatin1String("chrH31.dcm")) {
            // The expected text above may itself come from DecodeDicomText, so a fixed name is
            // what tests the decoding independently.
            EXPECT_EQ(s.patientName, QString::fromUtf8("Yamada^Tarou=山田^太郎=やまだ^たろう"));
        }
        if (name == QLatin1String("chrH32.dcm")) {
            // The first group is half-width katakana and must stay so, not be widened.
            EXPECT_EQ(s.patientName, QString::fromUtf8("ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう"));
        }
        EXPECT_EQ(s.patientId, DcmtkText(ds, DCM_PatientID));
        EXPECT_EQ(s.birthDate, DcmtkText(ds, DCM_PatientBirthDate));
        EXPECT_EQ(s.sex, DcmtkText(ds, DCM_PatientSex));
        EXPECT_EQ(s.age, DcmtkText(ds, DCM_PatientAge));
    }
    // Refused files are skipped above, so without this floor a header pass that refused everything
    // would succeed.
    EXPECT_GT(read, 50);
}

// The bundled sample study, its files named ".dcm", read as one series.
TEST(DicomHeaderRealData, SampleStudySeries)
{
    const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
    const QDir sample(QDir(QFile::decodeName(binary)).filePath(QStringLiteral("Data/SampleStudy")));
    // With the variable unset the path would be relative to the working directory, so an empty
    // variable skips even if such a folder exists there.
    if (binary.isEmpty() || !sample.exists())
        GTEST_SKIP() << "sample study not built";
    QTemporaryDir tmp;
    for (const QString& name : sample.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(sample.filePath(name), QDir(tmp.path()).filePath(name + QStringLiteral(".dcm"))));

    solvaneApp app;
    ASSERT_EQ(app.ReadSeriesHeaders(tmp.path()), DicomPassOk) << app.m_strDicomError.toStdString();
    const VolumeInfo& vi = app.m_volumeInfo;
    EXPECT_EQ(vi.dims[0], 280);
    EXPECT_EQ(vi.dims[1], 280);
    EXPECT_EQ(vi.dims[2], 200);
    for (float v : vi.voxelSize)
        EXPECT_FLOAT_EQ(v, 0.3f);
    // Slice distance and extent are in centimetres, the voxel size in millimetres: 0.3 becomes
    // 0.03, 280 × 0.03 = 8.4 and 200 × 0.03 = 6.0.
    EXPECT_NEAR(vi.sliceDistance, 0.03f, 1e-5);
    EXPECT_NEAR(vi.extent[0], 8.4f, 1e-4);
    EXPECT_NEAR(vi.extent[2], 6.0f, 1e-3);
    EXPECT_DOUBLE_EQ(vi.rescaleIntercept, -1024.0);
    EXPECT_DOUBLE_EQ(vi.rescaleSlope, 1.0);
    EXPECT_EQ(vi.valueMin, -1000); // air
    EXPECT_EQ(vi.valueMax, 2500);  // enamel
    EXPECT_EQ(app.m_nSizeClass, 1);

    // Declared before the reader that is given its address, so it is destroyed after it.
    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    reader.SetHost(&host);
    ASSERT_TRUE(reader.readDICOMDIR(QFile::encodeName(sample.path()).toStdString() + "/", "", nullptr))
        << reader.lastError().toStdString();
    // The tube voltage and current are compared only here; the first test leaves them out.
    for (const StudyText t : {StudyText::PatientName, StudyText::PatientId, StudyText::BirthDate, StudyText::Age,
                              StudyText::Sex, StudyText::Modality, StudyText::Kvp, StudyText::TubeCurrent})
        EXPECT_EQ(app.m_studyInfo.Field(t), host.Text(t)) << int(t);
}
