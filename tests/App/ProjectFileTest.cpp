/*
 * Checks the comma-separated project text that solvaneApp saves and loads, and the small
 * interworking file that names a study folder. Most tests build a ProjectFixture, which pairs a
 * temporary base folder with a registered application object. Saved plans are compared byte by
 * byte or read back into a ProjectTextData, and hand-written bad plans have to be refused without
 * touching that record. The interworking cases run from a table, each starting from a known
 * earlier path so that a kept path can be told from a replaced or emptied one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QLocale>
#include <clocale>

#include "fixtures/TempBase.h"
#include "solvaneApp.h"

namespace {

// The folder is declared before the application, so it is built first and destroyed last. The
// destructor body runs before the members go, so the global pointer is cleared while the
// application still exists.
struct ProjectFixture
{
    solvane::test::TempBase base;
    solvaneApp app;
    ProjectFixture() { SetApp(&app); }
    ~ProjectFixture() { SetApp(nullptr); }

    // The file is opened without the Text flag, so carriage returns stay visible to the byte
    // comparisons. EXPECT is used because the fatal ASSERT macros only work in functions returning
    // void.
    QByteArray save()
    {
        const QString path = base.filePath("plan.ict");
        EXPECT_TRUE(app.SaveProjectData(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The file is closed before its path is returned, so the bytes are on disk when the
    // application reads them.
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

// Pins the layout of the smallest plan: four records, each closed by a comma, with CR LF between
// them and no line end after the last. The study path is stored as UTF-8, so the accented letter
// takes two bytes.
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
    // The text is copied because the next setlocale call may overwrite what the pointer refers to.
    const std::string saved = old ? old : "C";
    // The C runtime and Qt keep separate number settings, so both are switched to German; a writer
    // leaning on either would produce decimal commas.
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
    // Only the diagonal is set, which makes an identity matrix; the expected text below needs the
    // other twelve cells to be zero.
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
    // Both settings go back before the first assertion, since a failing ASSERT leaves the test at
    // once and later tests would inherit German formatting.
    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(QLocale::c());

    // Splitting at LF leaves the CR at the end of each line but the last, which is why the nerve
    // line ends in one and the implant line does not.
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 4);
    // One canal with two points, then six numbers per point: its volume position followed by its
    // panorama position. The two kinds are interleaved, so the first point reads 1.5, -2.25, 3 and
    // then 10, 20, 30.
    EXPECT_EQ(lines[2], QByteArray("Nerve,1,2,1.500000,-2.250000,3.000000,10.000000,20.000000,30.000000,"
                                   "0.000000,0.000000,0.125000,-1.000000,-2.000000,-3.000000,\r"));
    // After the count come the index, three place coordinates, sixteen matrix cells row by row,
    // eight texts and the jaw flag. Texts that were not set remain as empty fields, so the reader
    // can go by position.
    EXPECT_EQ(lines[3], QByteArray("Implant,1,0,0.000000,0.000000,0.000000,"
                                   "1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
                                   "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,"
                                   "Model A,,Line B,,4.5,4.0,10.0,Fixture/a.stl,1,"));
}

// Saving does not create missing folders, and a path that is itself a folder fails as well.
TEST(ProjectFile, UnwritablePathIsReported)
{
    ProjectFixture f;
    EXPECT_FALSE(f.app.SaveProjectData(f.base.filePath("no/such/folder/plan.ict")));
    EXPECT_FALSE(f.app.SaveProjectData(f.base.path())); // a folder
}

// The plan read back is the plan saved: counts, points, matrix and texts
// (empty ones keep their place), a study path holding a comma, keys in any
// letter case and line ends with or without CR.
TEST(ProjectFile, LoadReadsBackWhatSaveWrote)
{
    ProjectFixture f;
    f.app.m_strStudyPath = QString::fromUtf8("/data/Smith, J\xC3\xA9/ct");
    NerveCanal nerve;
    nerve.m_controlPoints.resize(2);
    nerve.m_panoControlPoints.resize(2);
    nerve.m_controlPoints[0].m_vPos = gfx::Vec3(1.5f, -2.25f, 3);
    nerve.m_controlPoints[1].m_vPos = gfx::Vec3(0, 0, 0.125f);
    nerve.m_panoControlPoints[0].m_vPos = gfx::Vec3(10, 20, 30);
    nerve.m_panoControlPoints[1].m_vPos = gfx::Vec3(-1, -2, -3);
    f.app.m_vecNerves.push_back(nerve);
    f.app.m_vecNerves.push_back(NerveCanal()); // a canal without points
    FixtureObject fixture;
    // Each cell gets its own value, exact in a float, so a transposed read is noticed. Cell [2][3]
    // is 11 * 0.5 - 3 = 2.5, whereas [3][2] is 14 * 0.5 - 3 = 4.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            fixture.m_matRotation.m[r][c] = float(r * 4 + c) * 0.5f - 3.0f;
    fixture.m_vPlacePoint = gfx::Vec3(0.25f, -0.5f, 2);
    fixture.m_info.m_strID = "Model A";
    fixture.m_info.m_strProduct = "Line B";
    fixture.m_info.m_strLength = "10.0";
    fixture.m_info.m_strFilePath = "Fixture/a.stl";
    fixture.m_bUpperJaw = 1;
    f.app.m_vecFixtures = {fixture, FixtureObject()};
    const QByteArray bytes = f.save();

    // The second variant has bare LF line ends and changed letter case in two keys. It is made
    // from a copy because replace works in place.
    for (const QByteArray& variant : {bytes, QByteArray(bytes).replace("\r\n", "\n").replace("Implant", "IMPLANT")
                                                   .replace("Nerve", "nerve")}) {
        const QString path = f.base.filePath("read.ict");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(variant);
        out.close();
        ProjectTextData d;
        ASSERT_TRUE(f.app.LoadProjectData(path, d)) << variant.toStdString();
        EXPECT_FALSE(d.interlocked);
        // The comma in "Smith, J" is part of the value, so the path cannot simply be the second
        // field of its line.
        EXPECT_EQ(d.studyPath, f.app.m_strStudyPath);
        ASSERT_EQ(d.nerves.size(), 2u);
        ASSERT_EQ(d.nerves[0].volumePoints.size(), 2u);
        ASSERT_EQ(d.nerves[0].panoramaPoints.size(), 2u);
        EXPECT_EQ(d.nerves[0].volumePoints[1].z, 0.125f);
        EXPECT_EQ(d.nerves[0].panoramaPoints[0].y, 20.0f);
        EXPECT_EQ(d.nerves[0].panoramaPoints[1].x, -1.0f);
        EXPECT_TRUE(d.nerves[1].volumePoints.empty());
        ASSERT_EQ(d.implants.size(), 2u);
        const ProjectTextData::Implant& a = d.implants[0];
        EXPECT_EQ(a.index, 0);
        EXPECT_EQ(d.implants[1].index, 1);
        EXPECT_EQ(a.placePoint.y, -0.5f);
        EXPECT_EQ(a.rotation.m[2][3], 2.5f);
        EXPECT_EQ(a.rotation.m[0][0], -3.0f);
        // Texts are found by position: 0 is the ID, 2 the product, 6 the length and 7 the file
        // path. The unset ones between them must come back empty and not shift the rest.
        const QString texts[8] = {"Model A", "", "Line B", "", "", "", "10.0", "Fixture/a.stl"};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(a.texts[i], texts[i]) << i;
        EXPECT_EQ(a.upperJaw, 1);
        EXPECT_EQ(d.implants[1].texts[0], QString());
    }
}

// A file from outside: whatever it holds, a malformed or oversized one is
// refused and the caller's record is left as it was.
TEST(ProjectFile, LoadRefusesWhatIsNotAPlan)
{
    ProjectFixture f;
    // One canal with one point: 1, 2, 3 is its volume position and 4, 5, 6 its panorama position.
    // Most cases below vary a single detail of this shape.
    const QByteArray good = "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,1,1,1,2,3,4,5,6,\r\nImplant,0,";
    // The huge count is the largest 32-bit int, so multiplying it by six numbers per point would
    // overflow that type. 1e999 is beyond the range of a double. The binary case passes its length
    // of 5 because its first byte is zero and would otherwise end the text.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"no implant line", "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,0,\r\n"},
        {"a record twice", good + "\r\nNerve,0,"},
        {"more canals than the line holds", "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,5,\r\nImplant,0,"},
        {"a huge point count", "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,1,2147483647,1,2,3,4,5,6,\r\nImplant,0,"},
        {"a negative count", "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,-1,\r\nImplant,0,"},
        {"a point short", "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,1,1,1,2,3,4,5,\r\nImplant,0,"},
        {"a field left over", "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,1,1,1,2,3,4,5,6,7,\r\nImplant,0,"},
        {"a word for a number", "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,1,1,1,2,x,4,5,6,\r\nImplant,0,"},
        {"not a number", "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,1,1,1,2,nan,4,5,6,\r\nImplant,0,"},
        {"infinity", "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,1,1,1,2,1e999,4,5,6,\r\nImplant,0,"},
        {"host flag 2", "USE_ORVISTO,2,\r\nFILEPATH,/s,\r\nNerve,0,\r\nImplant,0,"},
        {"an implant short of its texts", "USE_ORVISTO,0,\r\nFILEPATH,/s,\r\nNerve,0,\r\nImplant,1,0,0,0,0,"
                                          "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,a,b,c,1,"},
        {"binary", QByteArray("\x00\xff\x01,\x02", 5)},
        {"empty", ""},
    };
    const QString path = f.base.filePath("bad.ict");
    for (const auto& c : cases) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        ProjectTextData d;
        // A marker value: it must survive the refusal, which shows that nothing is written to the
        // caller's record before the whole file is accepted.
        d.studyPath = "kept";
        EXPECT_FALSE(f.app.LoadProjectData(path, d)) << c.name;
        EXPECT_EQ(d.studyPath, QString("kept")) << c.name;
        EXPECT_TRUE(d.nerves.empty()) << c.name;
    }
    // The good file passes, so the refusals above are the cases' own.
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(good);
    }
    ProjectTextData d;
    ASSERT_TRUE(f.app.LoadProjectData(path, d));
    ASSERT_EQ(d.nerves.size(), 1u);
    EXPECT_EQ(d.nerves[0].panoramaPoints[0].z, 6.0f);
    // Missing, a folder, and larger than any plan.
    EXPECT_FALSE(f.app.LoadProjectData(f.base.filePath("missing.ict"), d));
    EXPECT_FALSE(f.app.LoadProjectData(f.base.path(), d));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(good);
        // The valid plan stays at the front and the size is one byte over the limit.
        ASSERT_TRUE(out.resize(solvaneApp::kMaxProjectTextBytes + 1));
    }
    d.studyPath = "kept";
    EXPECT_FALSE(f.app.LoadProjectData(path, d));
    EXPECT_EQ(d.studyPath, QString("kept"));
}

// The expected text is the application's path after reading, not necessarily something found in
// the bytes.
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
    // Starting from a non-empty path separates two outcomes: a FILEPATH record without a value
    // empties it, while a file without such a record leaves "previous".
    f.app.m_strInterworkStudyPath = "previous";
    const InterworkingCase& c = GetParam();
    // True is expected for the file without a FILEPATH record too, so the result does not tell
    // whether the path changed.
    EXPECT_TRUE(f.app.ReadInterworkingFilePath(f.interworking(c.bytes)));
    EXPECT_EQ(f.app.m_strInterworkStudyPath, c.expected);
}

// Keys match in any letter case, and quotes protect a comma inside the path. If the record occurs
// twice, the later one counts: "/one" gives way to "/two".
const InterworkingCase kInterworking[] = {
    {"WindowsPath", "FILEPATH,D:\\Studies\\Case 1,\r\n", "D:\\Studies\\Case 1"},
    {"LowerCaseQuotedWithComma", "filepath,\"/srv/a,b/Case 2\",\n", "/srv/a,b/Case 2"},
    {"LaterRecordWins", "FILEPATH,/one,\nOTHER,x,\nFilePath,/two,\n", "/two"},
    {"NoValueEmptiesIt", "FILEPATH", ""},
    {"NoRecordKeepsIt", "SOMETHING,else,\n", "previous"},
    {"NoClosingComma", "FILEPATH,/three\r\n", "/three"},
    {"Utf8", "FILEPATH,/data/\xEC\x98\x81\xEC\x83\x81,\n", QString::fromUtf8("/data/\xEC\x98\x81\xEC\x83\x81")},
};

// The row names become part of the test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(ProjectFile, InterworkingTable, ::testing::ValuesIn(kInterworking),
                         [](const ::testing::TestParamInfo<InterworkingCase>& i) { return std::string(i.param.name); });

// A missing file gives false and leaves the path alone, unlike a readable file without the record.
// The default location is checked as well, since loading a study from it must also fail here.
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
