/*
 * Checks the catalogue readers against databases built from rows written in each test, and the
 * Find functions against vectors filled by hand. For the readers, a test sets up a temporary base,
 * then makeCatalogue() writes the scripts, lets FixtureDBManager build the database and returns
 * the folder to read from. The manager serves only as the builder here; its own lists are not
 * looked at. The checks cover how numbers become texts, where model paths point, which rows are
 * left out and how the lookups choose a match.
 */
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "DB/Framework/FixtureDBManager.h"
#include "DB/Framework/ImplantCatalogue.h"
#include "TestHelpers.h"
#include "fixtures/TempBase.h"

using dbtest::LogCapture;
using dbtest::writeFile;
using namespace ImplantCatalogue;

namespace {

// Values are inserted by position, so the column order must match the rows in the tests. SQLite's
// REAL is an affinity and not a strict type: text that is no number, such as 'wide', is stored as
// text, which the number test relies on.
const QByteArray kTables =
    "CREATE TABLE TB_COMPANY (ID INTEGER, Name TEXT);\n"
    "CREATE TABLE TB_PRODUCT_LINE (ID INTEGER, CompanyID INTEGER, Name TEXT);\n"
    "CREATE TABLE TB_FIXTURE (ID INTEGER, Company TEXT, ProductLineID INTEGER, ProductName TEXT, ModelName TEXT, "
    "Platform REAL, Body REAL, Length REAL, Bevel REAL, GH REAL, Hole REAL, Color TEXT, UseAbutment TEXT, "
    "FilePath TEXT);\n"
    "CREATE TABLE TB_ABUTMENT (ID INTEGER, Company TEXT, ProductLineID INTEGER, ProductName TEXT, ModelName TEXT, "
    "Platform REAL, GH REAL, Length REAL, UnderLength REAL, Angle REAL, Type TEXT, Strength TEXT, FilePath TEXT);\n"
    "CREATE TABLE TB_CROWN (ID INTEGER, FilePath TEXT);\n";

// Builds a catalogue from the data lines in a temporary base and returns its folder.
QString makeCatalogue(const solvane::test::TempBase&, const QByteArray& data)
{
    // The unnamed TempBase parameter makes a caller hold a temporary base before coming here,
    // since DBFolder() gives a path below the base in force.
    const QString folder = DBFolder();
    writeFile(QDir(folder).filePath(TableScriptName()), kTables);
    writeFile(QDir(folder).filePath(DataScriptName()), data);
    FixtureDBManager db;
    // The result is not checked here; a build that leaves no database shows up in the caller's
    // ASSERT_TRUE on its first read.
    db.BuildImplantDataFromDB();
    return folder;
}

} // namespace

TEST(ImplantCatalogue, NumbersBecomeTextsAsTheCatalogueShowsThem)
{
    solvane::test::TempBase base;
    const QString folder = makeCatalogue(
        base,
        "INSERT INTO TB_FIXTURE VALUES (1, 'Velmora', 1, 'Corvale', 'CV', 4.05, 4.05, 10, 0.5, 2, 2, 'Blue', '11,12', "
        "'cv.stl');\n"
        "INSERT INTO TB_FIXTURE VALUES (2, 'Velmora', 1, 'Corvale', 'CV', 'wide', 3.5, 'x', 0.5, 0, 2, 'Blue', '', "
        "'cv2.stl');\n"
        "INSERT INTO TB_ABUTMENT VALUES (7, 'Velmora', 11, 'Healing', 'HL', 3.7, 0, 2.5, 'n/a', 15, 'Healing', "
        "'15Ncm', 'hl.stl');\n");
    std::vector<FixtureInfo> fixtures;
    ASSERT_TRUE(ReadFixtureCatalog(folder, fixtures));
    ASSERT_EQ(fixtures.size(), 2u);
    // Both columns hold 4.05, and the digit depends on the type it is rounded from: as a double it
    // is about 4.0499999999999998 and gives 4.0, as a float about 4.0500002 and gives 4.1.
    // Changing either conversion changes the text, and the lookups compare texts.
    EXPECT_EQ(fixtures[0].m_strPlatform, QStringLiteral("4.0")); // the double lies below 4.05
    EXPECT_EQ(fixtures[0].m_strBody, QStringLiteral("4.1"));     // the float lies above
    EXPECT_EQ(fixtures[0].m_strLength, QStringLiteral("10.0"));
    EXPECT_EQ(fixtures[0].m_strGH, QStringLiteral("2.0"));
    // A fixture's ID is its model name, not the row's ID 1, and m_strModel stays empty. Abutments
    // and crowns take the row's ID instead.
    EXPECT_EQ(fixtures[0].m_strID, QStringLiteral("CV"));
    EXPECT_EQ(fixtures[0].m_strProduct, QStringLiteral("Corvale"));
    EXPECT_EQ(fixtures[0].m_strUseAbutment, QStringLiteral("11,12"));
    EXPECT_TRUE(fixtures[0].m_strModel.isEmpty());
    // Text in a number column reads as zero and the row is kept; 'x' as a length gives 0.0 in the
    // same way.
    EXPECT_EQ(fixtures[1].m_strPlatform, QStringLiteral("0.0"));
    EXPECT_EQ(fixtures[1].m_strLength, QStringLiteral("0.0"));

    std::vector<AbutmentInfo> abutments;
    ASSERT_TRUE(ReadAbutmentCatalog(folder, abutments));
    ASSERT_EQ(abutments.size(), 1u);
    const AbutmentInfo& a = abutments[0];
    EXPECT_EQ(a.m_strID, QStringLiteral("7"));
    EXPECT_EQ(a.m_strProductLineID, QStringLiteral("11"));
    // Abutment lengths carry two decimals where fixture lengths carry one, so 2.5 becomes 2.50 and
    // the unreadable 'n/a' becomes 0.00. Angle and platform keep one decimal.
    EXPECT_EQ(a.m_strLength, QStringLiteral("2.50"));
    EXPECT_EQ(a.m_strUnderLength, QStringLiteral("0.00"));
    EXPECT_EQ(a.m_strAngle, QStringLiteral("15.0"));
    EXPECT_EQ(a.m_strPlatform, QStringLiteral("3.7"));
    EXPECT_EQ(a.m_strType, QStringLiteral("Healing"));
    EXPECT_EQ(a.m_strStrength, QStringLiteral("15Ncm"));
}

TEST(ImplantCatalogue, ModelPathsFollowTheCatalogueFolders)
{
    solvane::test::TempBase base;
    const QString folder = makeCatalogue(
        base,
        "INSERT INTO TB_FIXTURE VALUES (1, 'Velmora', 1, 'Corvale', 'CV', 3.7, 4, 10, 0.5, 0, 2, 'Blue', '11', "
        "'cv.stl');\n"
        "INSERT INTO TB_ABUTMENT VALUES (1, 'Keldra', 11, 'Healing', 'HL', 3.7, 0, 8.6, 0, 0, 'Healing', '', "
        "'hl.stl');\n"
        "INSERT INTO TB_CROWN VALUES (8, 'UpperIncisor.stl');\n");
    // Fixture models lie inside the catalogue folder, while abutments and crowns lie in folders
    // beside it, so their expected paths start one level up.
    QDir up(folder);
    up.cdUp();
    std::vector<FixtureInfo> fixtures;
    std::vector<AbutmentInfo> abutments;
    std::vector<CrownInfo> crowns;
    ASSERT_TRUE(ReadFixtureCatalog(folder, fixtures));
    ASSERT_TRUE(ReadAbutmentCatalog(folder, abutments));
    ASSERT_TRUE(ReadCrownCatalog(folder, crowns));
    // The doubled slashes belong to the expected text: the paths are compared as strings, not as
    // cleaned paths.
    EXPECT_EQ(fixtures.at(0).m_strFilePath, folder + QStringLiteral("//Velmora//cv.stl"));
    EXPECT_EQ(abutments.at(0).m_strFilePath, up.path() + QStringLiteral("//Abutment//Keldra//hl.stl"));
    // the crown folder's company is fixed, whatever the rows say
    EXPECT_EQ(crowns.at(0).m_strFilePath, up.path() + QStringLiteral("//Crown//Velmora//UpperIncisor.stl"));
    EXPECT_EQ(crowns.at(0).m_strID, QStringLiteral("8"));
}

TEST(ImplantCatalogue, RowsWhosePathWouldLeaveTheCatalogueAreSkipped)
{
    solvane::test::TempBase base;
    // Each refused fixture row has one bad part: the company in rows 2 and 5, the file name in
    // rows 3, 4 and 6. Row 4 reaches the database with a single backslash, since C++ turns the
    // pair into one and SQL literals keep it as it is. A backslash is refused on every platform,
    // even where it does not separate folders.
    const QString folder = makeCatalogue(
        base,
        "INSERT INTO TB_FIXTURE VALUES (1, 'Velmora', 1, 'P', 'ok', 3.7, 4, 10, 0, 0, 0, '', '', 'ok.stl');\n"
        "INSERT INTO TB_FIXTURE VALUES (2, '..', 1, 'P', 'up', 3.7, 4, 10, 0, 0, 0, '', '', 'a.stl');\n"
        "INSERT INTO TB_FIXTURE VALUES (3, 'Velmora', 1, 'P', 'sep', 3.7, 4, 10, 0, 0, 0, '', '', 'x/a.stl');\n"
        "INSERT INTO TB_FIXTURE VALUES (4, 'Velmora', 1, 'P', 'bsep', 3.7, 4, 10, 0, 0, 0, '', '', 'x\\a.stl');\n"
        "INSERT INTO TB_FIXTURE VALUES (5, '/etc', 1, 'P', 'abs', 3.7, 4, 10, 0, 0, 0, '', '', 'a.stl');\n"
        "INSERT INTO TB_FIXTURE VALUES (6, 'Velmora', 1, 'P', 'dots', 3.7, 4, 10, 0, 0, 0, '', '', '..');\n"
        "INSERT INTO TB_CROWN VALUES (2, '../../secret');\n"
        "INSERT INTO TB_CROWN VALUES (3, 'UpperMolar.stl');\n");
    std::vector<FixtureInfo> fixtures;
    std::vector<CrownInfo> crowns;
    LogCapture log;
    // A skipped row does not fail the read: the call returns true with the remaining rows, unlike
    // a read of a missing database, which returns false.
    ASSERT_TRUE(ReadFixtureCatalog(folder, fixtures));
    ASSERT_TRUE(ReadCrownCatalog(folder, crowns));
    ASSERT_EQ(fixtures.size(), 1u);
    EXPECT_EQ(fixtures[0].m_strID, QStringLiteral("ok"));
    ASSERT_EQ(crowns.size(), 1u);
    EXPECT_EQ(crowns[0].m_strID, QStringLiteral("3"));
    EXPECT_TRUE(log.contains(QStringLiteral("Skipped TB_FIXTURE row 2")));
}

TEST(ImplantCatalogue, ReadingNeverCreatesAMissingDatabase)
{
    solvane::test::TempBase base;
    // Starts with one entry, so the empty list below shows that a failed read clears what the
    // caller passed in.
    std::vector<CrownInfo> crowns(1);
    EXPECT_FALSE(ReadCrownCatalog(DBFolder(), crowns));
    EXPECT_TRUE(crowns.empty());
    // SQLite creates a missing file when opened with its default flags. An empty file left by a
    // mere read would be taken for a damaged database by the next build.
    EXPECT_FALSE(QFileInfo::exists(QDir(DBFolder()).filePath(DatabaseFileName())));
}

TEST(ImplantCatalogue, LookupsCompareKeyTextsAndTakeTheFirst)
{
    std::vector<FixtureInfo> fixtures(3);
    for (size_t i = 0; i < fixtures.size(); ++i) {
        fixtures[i].m_strProduct = QStringLiteral("Corvale");
        fixtures[i].m_strPlatform = QStringLiteral("3.7");
        fixtures[i].m_strBody = QStringLiteral("4.0");
        // Entry 0 differs in length, while entries 1 and 2 share the same key texts and differ
        // only in ID.
        fixtures[i].m_strLength = i == 0 ? QStringLiteral("8.5") : QStringLiteral("10.0");
        fixtures[i].m_strID = QString::number(i);
    }
    FixtureInfo wanted = fixtures[2];
    // The key is copied from entry 2 but entry 1 is found: the ID takes no part in the match, and
    // the first of equal entries wins.
    wanted.m_strID.clear();
    ASSERT_NE(FindFixture(fixtures, wanted), nullptr);
    EXPECT_EQ(FindFixture(fixtures, wanted)->m_strID, QStringLiteral("1"));
    wanted.m_strLength = QStringLiteral("11.5");
    EXPECT_EQ(FindFixture(fixtures, wanted), nullptr);
    wanted.m_strLength = QStringLiteral("10"); // texts, not numbers
    EXPECT_EQ(FindFixture(fixtures, wanted), nullptr);

    std::vector<AbutmentInfo> abutments(2);
    abutments[0].m_strProduct = abutments[1].m_strProduct = QStringLiteral("Healing");
    abutments[0].m_strPlatform = abutments[1].m_strPlatform = QStringLiteral("3.7");
    abutments[0].m_strLength = abutments[1].m_strLength = QStringLiteral("8.60");
    abutments[0].m_strUnderLength = QStringLiteral("1.00");
    abutments[1].m_strUnderLength = QStringLiteral("0.00");
    // The two abutments differ only in under length, so finding the second proves that this field
    // is part of the key.
    AbutmentInfo key = abutments[1];
    EXPECT_EQ(FindAbutment(abutments, key), &abutments[1]);

    std::vector<CrownInfo> crowns(2);
    crowns[0].m_strID = crowns[1].m_strID = QStringLiteral("14");
    // The result points into the vector passed in, so it holds only until that vector reallocates
    // or is destroyed. An ID that is not there gives null.
    EXPECT_EQ(FindCrown(crowns, QStringLiteral("14")), &crowns[0]);
    EXPECT_EQ(FindCrown(crowns, QStringLiteral("15")), nullptr);
}
