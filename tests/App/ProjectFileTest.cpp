#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QLocale>
#include <clocale>

#include "fixtures/TempBase.h"
#include "solvaneApp.h"

namespace {

struct ProjectFixture
{
    solvane::test::TempBase base;
    solvaneApp app;
    ProjectFixture() { SetApp(&app); }
    ~ProjectFixture() { SetApp(nullptr); }

    QByteArray save()
    {
        const QString path = base.filePath("plan.ict");
        EXPECT_TRUE(app.SaveProjectData(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QString interworking(const QByteArray& bytes)
    {
        const QString path = base.filePath("InterworkingFolderPath.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        return path;
    }
};

TEST(ProjectFile, EmptyPlanBytes)
{
    ProjectFixture f;
    f.app.m_strStudyPath = QString::fromUtf8("/data/Case \xC3\xA9/ct");
    EXPECT_EQ(f.save(), QByteArray("USE_ORVISTO,0,\r\nFILEPATH,/data/Case \xC3\xA9/ct,\r\nNerve,0,\r\nImplant,0,"));
}

TEST(ProjectFile, NerveAndFixtureInTheCLocale)
{
    ProjectFixture f;
    // A decimal comma would break the comma-separated file.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));

    NerveCanal nerve;
    nerve.m_controlPoints.resize(2);
    nerve.m_panoControlPoints.resize(2);
    nerve.m_controlPoints[0].m_vPos = gfx::Vec3(1.5f, -2.25f, 3);
    nerve.m_controlPoints[1].m_vPos = gfx::Vec3(0, 0, 0.125f);
    nerve.m_panoControlPoints[0].m_vPos = gfx::Vec3(10, 20, 30);
    nerve.m_panoControlPoints[1].m_vPos = gfx::Vec3(-1, -2, -3);
    f.app.m_vecNerves.push_back(nerve);

    FixtureObject fixture;
    fixture.m_matRotation = gfx::Matrix();
    fixture.m_matRotation._11 = fixture.m_matRotation._22 = fixture.m_matRotation._33 = fixture.m_matRotation._44 = 1;
    fixture.m_info.m_strID = "Model A";
    fixture.m_info.m_strProduct = "Line B";
    fixture.m_info.m_strPlatform = "4.5";
    fixture.m_info.m_strBody = "4.0";
    fixture.m_info.m_strLength = "10.0";
    fixture.m_info.m_strFilePath = "Fixture/a.stl";
    fixture.m_bUpperJaw = 1;
    f.app.m_vecFixtures.push_back(fixture);

    const QByteArray bytes = f.save();
    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(QLocale::c());

    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], QByteArray("Nerve,1,2,1.500000,-2.250000,3.000000,10.000000,20.000000,30.000000,"
                                   "0.000000,0.000000,0.125000,-1.000000,-2.000000,-3.000000,\r"));
    EXPECT_EQ(lines[3], QByteArray("Implant,1,0,0.000000,0.000000,0.000000,"
                                   "1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
                                   "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,"
                                   "Model A,,Line B,,4.5,4.0,10.0,Fixture/a.stl,1,"));
}

TEST(ProjectFile, UnwritablePathIsReported)
{
    ProjectFixture f;
    EXPECT_FALSE(f.app.SaveProjectData(f.base.filePath("no/such/folder/plan.ict")));
    EXPECT_FALSE(f.app.SaveProjectData(f.base.path())); // a folder
}

struct InterworkingCase
{
    const char* name;
    QByteArray bytes;
    QString expected;
};

class InterworkingTable : public ::testing::TestWithParam<InterworkingCase>
{
};

TEST_P(InterworkingTable, FilePathRecord)
{
    ProjectFixture f;
    f.app.m_strInterworkStudyPath = "previous";
    const InterworkingCase& c = GetParam();
    EXPECT_TRUE(f.app.ReadInterworkingFilePath(f.interworking(c.bytes)));
    EXPECT_EQ(f.app.m_strInterworkStudyPath, c.expected);
}

const InterworkingCase kInterworking[] = {
    {"WindowsPath", "FILEPATH,D:\\Studies\\Case 1,\r\n", "D:\\Studies\\Case 1"},
    {"LowerCaseQuotedWithComma", "filepath,\"/srv/a,b/Case 2\",\n", "/srv/a,b/Case 2"},
    {"LaterRecordWins", "FILEPATH,/one,\nOTHER,x,\nFilePath,/two,\n", "/two"},
    {"NoValueEmptiesIt", "FILEPATH", ""},
    {"NoRecordKeepsIt", "SOMETHING,else,\n", "previous"},
    {"NoClosingComma", "FILEPATH,/three\r\n", "/three"},
    {"Utf8", "FILEPATH,/data/\xEC\x98\x81\xEC\x83\x81,\n", QString::fromUtf8("/data/\xEC\x98\x81\xEC\x83\x81")},
};

INSTANTIATE_TEST_SUITE_P(ProjectFile, InterworkingTable, ::testing::ValuesIn(kInterworking),
                         [](const ::testing::TestParamInfo<InterworkingCase>& i) { return std::string(i.param.name); });

TEST(ProjectFile, MissingInterworkingFileKeepsThePath)
{
    ProjectFixture f;
    f.app.m_strInterworkStudyPath = "kept";
    EXPECT_FALSE(f.app.ReadInterworkingFilePath(f.base.filePath("missing.txt")));
    EXPECT_EQ(f.app.m_strInterworkStudyPath, "kept");
    EXPECT_EQ(solvaneApp::InterworkingFilePath(), f.base.filePath("InterworkingFolderPath.txt"));
    EXPECT_FALSE(f.app.LoadStudyFromInterworkingFile());
}

} // namespace
