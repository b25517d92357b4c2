#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Settings/ApplicationPathSetMgr.h"
#include "Utils/CryptographyHelper.h"
#include "AppMessages.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

namespace {

// An application object on the sample catalogue's scripts, with messages
// recorded instead of shown.
struct CatalogueFixture
{
    // Its own folder: the build's Data/Implant, where the paths may stand,
    // is copied by tests running beside this one.
    solvane::test::DefaultPathsAfter pathsAfter;
    solvane::test::TempBase base;
    solvaneApp app;
    QStringList messages;
    QString folder;

    CatalogueFixture()
    {
        SetApp(&app);
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString&, const QString& text) {
            messages << text;
            return QMessageBox::Ok;
        });
        ApplicationPathSetMgr::GetInstance()->InitBasePath();
        folder = ApplicationPathSetMgr::GetInstance()->GetDBFilePath();
        QDir().mkpath(folder);
        const QString scripts = QDir(qEnvironmentVariable("SOLVANE_SOURCE_DIR")).filePath("resources/catalogue");
        for (const char* name : {"ImplantDBTableScript.sql", "ImplantDBDataScript.sql"}) {
            QFile::remove(QDir(folder).filePath(name));
            QFile::copy(QDir(scripts).filePath(name), QDir(folder).filePath(name));
        }
        QFile::remove(QDir(folder).filePath("KeldrinImpalntDB.db"));
    }
    ~CatalogueFixture()
    {
        QFile::remove(QDir(folder).filePath("KeldrinImpalntDB.db"));
        solvane::SetMessageHandler(nullptr);
        SetApp(nullptr);
    }
};

TEST(AppCatalogue, LoadsFromTheSettingsFolderAndLooksUp)
{
    CatalogueFixture f;
    EXPECT_EQ(f.app.LoadFixtureCatalog(), 1);
    EXPECT_EQ(f.app.LoadAbutmentCatalog(), 1);
    EXPECT_EQ(f.app.LoadCrownCatalog(), 1);
    EXPECT_TRUE(f.messages.isEmpty()) << f.messages.join('|').toStdString();
    ASSERT_FALSE(f.app.m_vecFixtureCatalog.empty());
    ASSERT_FALSE(f.app.m_vecAbutmentCatalog.empty());
    EXPECT_EQ(f.app.m_vecCrownCatalog.size(), 28u); // teeth 2-15 and 18-31

    const FixtureInfo& first = f.app.m_vecFixtureCatalog.front();
    EXPECT_EQ(first.m_strID, "CV35085"); // text 0 holds the model name
    EXPECT_EQ(first.m_strPlatform, "3.7");
    EXPECT_EQ(first.m_strLength, "8.5");
    EXPECT_TRUE(first.m_strFilePath.startsWith(f.folder + "//Velmora//")) << first.m_strFilePath.toStdString();

    // Adding selects the new fixture; a part not in the catalogue is refused.
    FixtureInfo wanted;
    wanted.m_strProduct = first.m_strProduct;
    wanted.m_strPlatform = first.m_strPlatform;
    wanted.m_strBody = first.m_strBody;
    wanted.m_strLength = first.m_strLength;
    EXPECT_TRUE(f.app.AddFixture(wanted));
    EXPECT_EQ(f.app.m_nSelectedFixture, 0);
    EXPECT_EQ(f.app.m_vecFixtures[0].m_info.m_strID, "CV35085");
    EXPECT_TRUE(f.app.AddCrown(f.app.m_vecCrownCatalog.back()));
    EXPECT_EQ(f.app.m_nSelectedFixture, 0); // a crown leaves the selection
    wanted.m_strLength = "99.0";
    EXPECT_FALSE(f.app.AddFixture(wanted));
    EXPECT_EQ(f.app.m_nSelectedFixture, -1);
    EXPECT_EQ(f.app.m_vecFixtures.size(), 1u);
    EXPECT_EQ(f.messages, QStringList{"Not Fixture"});
}

TEST(AppCatalogue, StlLoaderKeepsTheBoxOfItsKind)
{
    CatalogueFixture f;
    QTemporaryDir dir;
    // One facet spanning x 0..2, y 0..1, z 0..4 world units.
    QByteArray data(80, ' ');
    const quint32 count = 1;
    data.append(reinterpret_cast<const char*>(&count), 4);
    const float facet[12] = {0, 0, 1, 0, 0, 0, 2, 0, 4, 0, 1, 0};
    data.append(reinterpret_cast<const char*>(facet), sizeof facet);
    data.append(2, '\0');
    const QString path = dir.filePath("m.stl");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    std::vector<MeshVertex> v;
    ASSERT_TRUE(f.app.LoadAbutmentStl(path, v));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].x, -1.0f);
    EXPECT_FLOAT_EQ(v[1].z, 2.0f);
    EXPECT_FLOAT_EQ(f.app.m_abutmentBox[2].x, 1.0f);  // corner 2: max x, max y, max z
    EXPECT_FLOAT_EQ(f.app.m_abutmentBox[4].z, -2.0f); // corner 4: min z
    EXPECT_EQ(f.app.m_fixtureBox[2].x, 0.0f);         // the other boxes untouched
    // A list that already holds two vertices is refused.
    EXPECT_FALSE(f.app.LoadFixtureStl(path, v));
}

} // namespace

// A damaged catalogue found at a study load is rebuilt from its scripts and
// said once for the three lists, naming the file and where the damaged copy went.
TEST(AppCatalogue, DamagedDatabaseIsRebuiltAndToldOnce)
{
    for (const QByteArray& damaged : {QByteArray(), QByteArray("SQLite format 3").append(QByteArray(3000, '\xFF'))}) {
        CatalogueFixture f;
        const QString db = QDir(f.folder).filePath("KeldrinImpalntDB.db");
        QFile file(db);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();

        f.app.LoadImplantCatalogs();
        ASSERT_EQ(f.messages.size(), 1) << f.messages.join('|').toStdString();
        EXPECT_TRUE(f.messages.first().contains(QDir::toNativeSeparators(db))) << f.messages.first().toStdString();
        EXPECT_TRUE(f.messages.first().contains("KeldrinImpalntDB.db.damaged-")) << f.messages.first().toStdString();
        EXPECT_EQ(f.app.m_vecFixtureCatalog.size(), 22u);
        EXPECT_EQ(f.app.m_vecCrownCatalog.size(), 28u);
        for (const QString& aside : QDir(f.folder).entryList({"KeldrinImpalntDB.db.damaged-*"}, QDir::Files)) {
            QFile kept(QDir(f.folder).filePath(aside));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), damaged);
            kept.close();
            QFile::remove(kept.fileName());
        }

        // Sound again: the next load says nothing.
        f.messages.clear();
        f.app.LoadImplantCatalogs();
        EXPECT_TRUE(f.messages.isEmpty()) << f.messages.join('|').toStdString();
    }
}
