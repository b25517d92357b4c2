/*
 * Places implants in a PanoramaManager by two roads, the dialog calls and the plan-load calls, and
 * checks that fixture, abutment and crown each end up with filled manipulator meshes. Each test
 * works on a temporary copy of the Data folder, so one of them can delete the manipulator files
 * and look at the messages that follow. SetUp points the path singleton and the global app at this
 * test's objects before the catalogs are loaded, and TearDown undoes that. Messages go to a
 * handler that stores their titles, which the tests compare.
 */
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "AppMessages.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/Panorama/PanoramaManager.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

// Every placement road gives the new parts their manipulators.
namespace {

// Stops at the first folder or file that can't be written. QFile::copy never overwrites, so a
// target that already exists counts as a failure too. A source folder without files still returns
// true; the catalog check in SetUp catches that case.
bool copyData(const QString& to)
{
    const QString binary = qEnvironmentVariable("SOLVANE_BINARY_DIR");
    const QDir from(QDir(binary.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : binary).filePath("Data"));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QStringLiteral("/SampleStudy/")))
            continue;
        const QString target = QDir(to).filePath(from.relativeFilePath(f));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(f, target))
            return false;
    }
    return true;
}

class ManipulatorPlacement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(copyData(base->filePath(QStringLiteral("Data"))));
        ApplicationPathSetMgr::GetInstance()->InitBasePath();
        SetApp(&app);
        // The handler captures this, so TearDown has to remove it before the fixture object is
        // destroyed.
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString& title, const QString&) {
            messages << title;
            return QMessageBox::Ok;
        });
        app.LoadFixtureCatalog();
        app.LoadAbutmentCatalog();
        app.LoadCrownCatalog();
        // choose() takes front() of this catalog, which needs at least one entry.
        ASSERT_FALSE(app.m_vecFixtureCatalog.empty());
        manager = std::make_unique<PanoramaManager>();
    }
    void TearDown() override
    {
        // Also runs when an ASSERT in SetUp failed; manager may then still be null, which reset()
        // accepts.
        manager.reset();
        solvane::SetMessageHandler(nullptr);
        base.reset();
        ApplicationPathSetMgr::GetInstance()->InitBasePath();
        SetApp(nullptr);
    }
    void choose(int tooth)
    {
        const FixtureInfo& e = app.m_vecFixtureCatalog.front();
        manager->m_nToothNumber = tooth;
        manager->m_bAbutmentMode = false;
        manager->m_fixtureSetting.m_strProduct = e.m_strProduct;
        manager->m_fixtureSetting.m_strPlatform = e.m_strPlatform;
        manager->m_fixtureSetting.m_strBody = e.m_strBody;
        manager->m_fixtureSetting.m_strLength = e.m_strLength;
    }
    void placeFromDialog(int tooth)
    {
        choose(tooth);
        // A failing ASSERT leaves only this helper and the calling test runs on;
        // expectManipulators then throws from at() if the part is absent.
        ASSERT_TRUE(manager->AddFixture());
        ASSERT_TRUE(manager->AddAbutment());
        ASSERT_TRUE(manager->AddCrown());
    }
    // One index serves all three vectors, so the parts of implant i must stand at the same place
    // in each.
    void expectManipulators(int i)
    {
        const FixtureObject& f = app.m_vecFixtures.at(size_t(i));
        for (size_t k = 0; k < 10; ++k)
            EXPECT_FALSE(f.m_vecManipMesh[k].empty()) << "fixture slot " << k;
        // The MPR turning handles: points 40..59 of lines 6 and 7.
        EXPECT_NEAR(f.m_manip.m_vLine[6][40].x, -1.5f, 1e-5);
        EXPECT_NEAR(f.m_manip.m_vLine[7][59].y, 1.35f, 1e-5);
        EXPECT_NEAR(f.m_vGuideQuad[0][2].x, 4.0f, 1e-5);
        const CrownObject& c = app.m_vecCrowns.at(size_t(i));
        for (size_t k = 0; k < 9; ++k)
            EXPECT_FALSE(c.m_vecManipMesh[k].empty()) << "crown slot " << k;
        const AbutmentObject& a = app.m_vecAbutments.at(size_t(i));
        for (size_t k = 0; k < 6; ++k)
            EXPECT_FALSE(a.m_vecManipMesh[k].empty()) << "abutment slot " << k;
    }

    std::unique_ptr<solvane::test::TempBase> base = std::make_unique<solvane::test::TempBase>();
    solvaneApp app;
    QStringList messages;
    std::unique_ptr<PanoramaManager> manager;
};

} // namespace

TEST_F(ManipulatorPlacement, DialogAndPlanLoadBuildThem)
{
    placeFromDialog(15);
    expectManipulators(0);

    // A loaded plan's implant.
    const FixtureInfo& e = app.m_vecFixtureCatalog.front();
    manager->m_fixtureSetting.m_strID = QStringLiteral("3");
    manager->m_fixtureSetting.m_strProduct = e.m_strProduct;
    manager->m_fixtureSetting.m_strPlatform = e.m_strPlatform;
    manager->m_fixtureSetting.m_strBody = e.m_strBody;
    manager->m_fixtureSetting.m_strLength = e.m_strLength;
    manager->m_abutmentSetting.m_strProduct = "Healing";
    manager->m_abutmentSetting.m_strPlatform = "3.7";
    manager->m_abutmentSetting.m_strAngle = "0.0";
    manager->m_abutmentSetting.m_strLength = "8.60";
    // No separate abutment call follows, yet expectManipulators(1) looks for a second abutment, so
    // this call has to add it from m_abutmentSetting.
    ASSERT_TRUE(manager->AddFixtureOnLoad());
    manager->m_crownSetting.m_strID = QStringLiteral("4");
    ASSERT_TRUE(manager->AddCrownOnLoad());
    expectManipulators(1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}

TEST_F(ManipulatorPlacement, MissingFilesAreToldOncePerImplant)
{
    QDir(base->filePath(QStringLiteral("Data/Manipulator"))).removeRecursively();
    placeFromDialog(15);
    // Three parts were placed but one title is expected, so the message comes per implant, not per
    // part.
    EXPECT_EQ(messages, QStringList{QStringLiteral("ManipulatorError")});
    placeFromDialog(16);
    EXPECT_EQ(messages.size(), 2);
    // The implant is still placed, without handle meshes.
    EXPECT_EQ(app.m_vecFixtures.size(), 2u);
    EXPECT_TRUE(app.m_vecFixtures[0].m_vecManipMesh[0].empty());
}
