// The study road as a user drives it: start-up's device and work spaces, the
// bundled sample study chosen in the file dialog, the texture checked against
// the phantom's ground truth, a device loss with the study open, and closing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AppTestSupport.h"
#include "Utils/DicomParser.h"
#include "Views/Render/Volume.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

constexpr int kSize = 280; // the sample study is 280 x 280 x 200

// HU of the sample study's tissues at known voxels (x, y, z).
struct Probe { int x, y, z; float hu; };
const Probe kProbes[] = {
    {0, 0, 0, -1000},   // air
    {140, 135, 10, 40}, // soft tissue
    {140, 60, 80, 700}, // cancellous bone
    {140, 60, 31, 1500},
    {133, 61, 140, 2500}, // enamel
};

// The value the volume texture holds for voxel (x, y, z); texture rows run
// against the image rows, and 16-bit texels hold the value + 32768.
float texel(gfx::VolumeTexture* tex, int x, int y, int z)
{
    gfx::LockedBox box;
    if (!tex->lockBox(&box, gfx::LOCK_READONLY))
        return -99999;
    const auto* row = static_cast<const unsigned char*>(box.bits) + std::size_t(z) * box.slicePitch
                      + std::size_t(kSize - 1 - y) * box.rowPitch;
    const float v = tex->format() == gfx::FMT_L16 ? float(reinterpret_cast<const quint16*>(row)[x]) - 32768.0f
                                                   : reinterpret_cast<const float*>(row)[x];
    tex->unlockBox();
    return v;
}

void expectTissues(solvaneApp& app)
{
    ASSERT_TRUE(app.m_pVolumeTexture);
    for (const Probe& p : kProbes)
        EXPECT_EQ(texel(app.m_pVolumeTexture.get(), p.x, p.y, p.z), p.hu + 1024)
            << "voxel " << p.x << "," << p.y << "," << p.z;
}

TEST(StudyEndToEnd, SampleStudyThroughTheFileDialogSurvivesADeviceLoss)
{
    const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
    const QString folder = QDir(QFile::decodeName(binary)).filePath("Data/SampleStudy");
    if (binary.isEmpty() || !QFileInfo(folder + "/IM0001").exists())
        GTEST_SKIP() << "sample study not built";

    const solvane::test::DefaultPathsAfter pathsAfter;
    solvane::test::TempBase base;
    apptest::MessageLog messages;
    // The catalogue's scripts where the settings look for them; the study
    // load creates the database from them.
    ApplicationPathSetMgr::GetInstance()->InitBasePath();
    const QString catalogue = ApplicationPathSetMgr::GetInstance()->GetDBFilePath();
    QDir().mkpath(catalogue);
    const QString scripts = QDir(qEnvironmentVariable("SOLVANE_SOURCE_DIR")).filePath("resources/catalogue");
    for (const char* name : {"ImplantDBTableScript.sql", "ImplantDBDataScript.sql"}) {
        QFile::remove(QDir(catalogue).filePath(name));
        QFile::copy(QDir(scripts).filePath(name), QDir(catalogue).filePath(name));
    }
    gfx::Device::installDefaultFormat();
    solvaneApp app;
    app.m_strEffectFolder = apptest::effectDir();
    SetApp(&app);
    {
        solvaneViewer window;
        ASSERT_TRUE(app.InitDirect3D(&window));
        ASSERT_TRUE(app.CreateVolumeObjects());
        ASSERT_TRUE(window.InitWorkspaces());
        solvane::SetOpenFileDialog([&](const QString&, const QString&, const QString&) {
            return folder + "/IM0001";
        });

        ASSERT_TRUE(app.OpenDicomFile(0));
        for (const auto& m : messages.entries)
            ADD_FAILURE() << "message: " << m.title.toStdString() << ": " << m.text.toStdString();
        EXPECT_EQ(app.m_bStudyLoaded, 1);
        EXPECT_EQ(app.m_studyInfo.patientName, "SAMPLE^PHANTOM");
        EXPECT_EQ(app.m_volumeInfo.dims[0], kSize);
        EXPECT_EQ(app.m_volumeInfo.dims[2], 200);
        EXPECT_NEAR(app.m_volumeInfo.extent[0], 0.03f * kSize, 1e-4);
        EXPECT_NEAR(app.m_pVolume[1]->m_vExtent.z, 0.03f * 200, 1e-4);
        expectTissues(app);
        // The implant catalogue is read at study load.
        EXPECT_FALSE(app.m_vecFixtureCatalog.empty());
        EXPECT_FALSE(app.m_vecAbutmentCatalog.empty());
        EXPECT_EQ(app.m_vecCrownCatalog.size(), 28u);

        // A lost device comes back with the study's texture rebuilt.
        app.m_pDevice->simulateLoss();
        app.RecoverLostDevice();
        EXPECT_EQ(app.m_pDevice->testCooperativeLevel(), gfx::CoopLevel::Ok);
        expectTissues(app);

        app.CloseStudy();
        EXPECT_EQ(app.m_bStudyLoaded, 0);
        EXPECT_EQ(app.m_pVolumeTexture, nullptr);
        EXPECT_EQ(app.m_volumeInfo.dims[0], 0);
        solvane::SetOpenFileDialog(nullptr);
    }
    SetApp(nullptr);
}

} // namespace
