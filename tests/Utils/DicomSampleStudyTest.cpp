#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Utils/DcmtkVolumeReader.h"

// The sample study the build writes reads back with the phantom's values.
TEST(DicomSampleStudyTest, ReadsWithItsGroundTruth)
{
    const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
    const QString folder = QDir(QFile::decodeName(binary)).filePath("Data/SampleStudy");
    if (binary.isEmpty() || !QFileInfo(folder).isDir())
        GTEST_SKIP() << "sample study not built";
    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    reader.SetHost(&host);
    ASSERT_TRUE(reader.readDICOMDIR(QFile::encodeName(folder).toStdString() + "/", "", nullptr))
        << reader.lastError().toStdString();
    ASSERT_EQ(reader.m_nCols, 280);
    ASSERT_EQ(reader.m_nRows, 280);
    ASSERT_EQ(reader.m_nSlices, 200);
    EXPECT_NEAR(reader.m_fSpacing[0], 0.03f, 1e-6);
    EXPECT_NEAR(reader.m_fSpacing[2], 0.03f, 1e-6);
    EXPECT_EQ(host.Text(StudyText::PatientName), "SAMPLE^PHANTOM");
    const auto hu = [&](int x, int y, int z) {
        return reader.m_pVolume->GetVoxel(x + y * 280 + z * 280 * 280) * host.slope + host.intercept;
    };
    EXPECT_EQ(hu(0, 0, 0), -1000);       // air
    EXPECT_EQ(hu(140, 135, 10), 40);     // soft tissue
    EXPECT_EQ(hu(140, 60, 80), 700);     // cancellous bone
    EXPECT_EQ(hu(140, 60, 31), 1500);    // cortex
    EXPECT_EQ(hu(133, 61, 140), 2500);   // enamel
}
