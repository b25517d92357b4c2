/*
 * Runs FixtureDBManager against small SQL scripts written into a temporary base folder and checks
 * both the database file it leaves and the lists it loads. A test fills a Catalogue with table and
 * data scripts, calls BuildImplantDataFromDB(), then looks at the folder, the log or the company,
 * product line and fixture lists. The database file is the state shared between managers: once it
 * exists, a later manager reads it and leaves the scripts alone. That is why the tests of failed
 * builds care so much about which files stay behind.
 */
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "DB/Framework/FixtureDBManager.h"
#include "DB/Framework/ImplantCatalogue.h"
#include "TestHelpers.h"
#include "fixtures/TempBase.h"

using dbtest::LogCapture;
using dbtest::writeFile;

namespace {

// The rows in these tests are inserted without column names, so the column order here is what
// gives each value its meaning; a column added or moved needs the same change in fixtureRow(). No
// column is declared unique, which lets the duplicate test store two companies with ID 1.
const QByteArray kTables =
    "CREATE TABLE TB_COMPANY (ID INTEGER, Name TEXT);\n"
    "CREATE TABLE TB_PRODUCT_LINE (ID INTEGER, CompanyID INTEGER, Name TEXT);\n"
    "CREATE TABLE TB_FIXTURE (ID INTEGER, Company TEXT, ProductLineID INTEGER, ProductName TEXT, ModelName TEXT, "
    "Platform REAL, Body REAL, Length REAL, Bevel REAL, GH REAL, Hole REAL, Color TEXT, UseAbutment TEXT, "
    "FilePath TEXT);\n"
    "CREATE TABLE TB_ABUTMENT (ID INTEGER, Company TEXT, ProductLineID INTEGER, ProductName TEXT, ModelName TEXT, "
    "Platform REAL, GH REAL, Length REAL, UnderLength REAL, Angle REAL, Type TEXT, Strength TEXT, FilePath TEXT);\n"
    "CREATE TABLE TB_CROWN (ID INTEGER, FilePath TEXT);\n";

QByteArray fixtureRow(int id, int line, const char* model)
{
    return QStringLiteral("INSERT INTO TB_FIXTURE VALUES (%1, 'Velmora', %2, 'Corvale', '%3', 3.7, 4.0, 10, 0.5, 0, "
                          "2, 'Yellow', '11', '%3.stl');\n")
        .arg(id)
        .arg(line)
        .arg(QLatin1String(model))
        .toLatin1();
}

// The catalogue folder below a temporary base, with the given scripts.
struct Catalogue
{
    // Must stay declared before folder: members are initialised in this order, and DBFolder()
    // gives a path below the temporary base only once that base is set up.
    solvane::test::TempBase base;
    QString folder = ImplantCatalogue::DBFolder();

    // A null array leaves that script as it is on disk, or absent if it was never written; an
    // empty but non-null one would write an empty script. The assertions end only this helper when
    // they fail, not the test that called it.
    void write(const QByteArray& tables, const QByteArray& data)
    {
        if (!tables.isNull()) {
            ASSERT_TRUE(writeFile(QDir(folder).filePath(ImplantCatalogue::TableScriptName()), tables));
        }
        if (!data.isNull()) {
            ASSERT_TRUE(writeFile(QDir(folder).filePath(ImplantCatalogue::DataScriptName()), data));
        }
        QDir().mkpath(folder);
    }
    QString dbPath() const { return QDir(folder).filePath(ImplantCatalogue::DatabaseFileName()); }
};

} // namespace

// The other tests take their folder from DBFolder(), so this placement is also what keeps their
// files inside the temporary base.
TEST(FixtureDBManager, CatalogueFolderLiesBelowTheBaseFolder)
{
    solvane::test::TempBase base;
    EXPECT_EQ(ImplantCatalogue::DBFolder(), QDir(base.path()).filePath(QStringLiteral("Data/Implant")));
}

TEST(FixtureDBManager, CreatesTheDatabaseOnceAndReadsTheLists)
{
    Catalogue c;
    c.write(kTables, "INSERT INTO TB_COMPANY VALUES (1, 'Velmora');\n"
                     "INSERT INTO TB_PRODUCT_LINE VALUES (1, 1, 'Corvale');\n"
                         + fixtureRow(12, 1, "CV40100") + fixtureRow(13, 1, "CV40115"));
    // Taken before the manager exists, so the comparison below sees only connections the manager
    // itself left open, not those already registered in the process.
    const QStringList connections = QSqlDatabase::connectionNames();
    {
        FixtureDBManager db;
        ASSERT_TRUE(db.BuildImplantDataFromDB());
        EXPECT_TRUE(QFileInfo::exists(c.dbPath()));
        EXPECT_FALSE(QFileInfo::exists(c.dbPath() + QStringLiteral(".tmp")));
        ASSERT_EQ(db.GetCompanyList().size(), 1u);
        ASSERT_EQ(db.GetProductLineList().size(), 1u);
        EXPECT_EQ(db.GetProductLineList()[0]->m_company.m_strName, QStringLiteral("Velmora"));
        ASSERT_EQ(db.GetFixtureInfoList().size(), 2u);
        // the connection is closed and gone once the lists are read
        EXPECT_EQ(QSqlDatabase::connectionNames(), connections);

        const FixtureInfo* f = db.GetFixtureInfoByID(12);
        ASSERT_NE(f, nullptr);
        // In this reader the ID text is the row's ID and the path is the bare file name.
        // ReadFixtureCatalog() fills the same struct differently, with the model name as ID and a
        // full path.
        EXPECT_EQ(f->m_strID, QStringLiteral("12"));
        EXPECT_EQ(f->m_strModel, QStringLiteral("CV40100"));
        EXPECT_EQ(f->m_strFilePath, QStringLiteral("CV40100.stl"));
        EXPECT_TRUE(f->m_strProduct.isEmpty()); // only the columns this reader selects
        EXPECT_EQ(db.GetFixtureInfoByID(14), nullptr);
    }
    // A second manager finds the file and skips the scripts.
    c.write(QByteArray(), "INSERT INTO TB_COMPANY VALUES (2, 'Other');\n");
    FixtureDBManager again;
    LogCapture log;
    ASSERT_TRUE(again.BuildImplantDataFromDB());
    EXPECT_FALSE(log.contains(QStringLiteral("Try to load init DB table script file.")));
    EXPECT_EQ(again.GetCompanyList().size(), 1u);
    // The rewritten data script inserts a company but no fixtures, so two fixtures can only come
    // from the database the first manager made.
    EXPECT_EQ(again.GetFixtureInfoList().size(), 2u);
}

TEST(FixtureDBManager, FailedCreationLeavesNoFileAndTheNextCallRetries)
{
    Catalogue c;
    // Only the data script is written, so creation stops at the missing table script.
    c.write(QByteArray(), "INSERT INTO TB_COMPANY VALUES (1, 'Velmora');\n");
    {
        FixtureDBManager db;
        LogCapture log;
        EXPECT_FALSE(db.BuildImplantDataFromDB());
        EXPECT_TRUE(log.contains(QStringLiteral("Failed to load the init DB table script file.")));
        // The line leads to the code that wrote it.
        const QStringList written = log.lines().filter(QRegularExpression(QStringLiteral(
            "^DB\\\\Framework\\\\FixtureDBManager:\\d+: bool FixtureDBManager::CreateImplantDB\\(\\): "
            "Failed to load the init DB table script file\\.$")));
        // The pattern is anchored at both ends and so matches whole lines: the source path with
        // backslashes, some line number, the function's signature and the message. A count of 1
        // means the failure was reported once.
        EXPECT_EQ(written.size(), 1) << log.lines().join('\n').toStdString();
    }
    // An existing database makes a later build skip the scripts, so a half-made one under the
    // final name could go on lacking its rows.
    EXPECT_FALSE(QFileInfo::exists(c.dbPath()));
    EXPECT_FALSE(QFileInfo::exists(c.dbPath() + QStringLiteral(".tmp")));

    // A data script failing half-way keeps nothing either: it ran in one transaction.
    c.write(kTables, "INSERT INTO TB_COMPANY VALUES (1, 'Velmora');\nINSERT INTO NOPE VALUES (1);\n");
    {
        FixtureDBManager db;
        LogCapture log;
        EXPECT_FALSE(db.BuildImplantDataFromDB());
        EXPECT_TRUE(log.contains(QStringLiteral("Failed to load the init DB data script file.")));
    }
    EXPECT_FALSE(QFileInfo::exists(c.dbPath()));

    c.write(kTables, "INSERT INTO TB_COMPANY VALUES (1, 'Velmora');\n");
    FixtureDBManager db;
    EXPECT_TRUE(db.BuildImplantDataFromDB());
    // The failed script held this same Velmora row, and the table accepts duplicates: a count of 2
    // would mean rows of the failed run had survived.
    EXPECT_EQ(db.GetCompanyList().size(), 1u);
}

TEST(FixtureDBManager, StaleTemporaryFileIsReplaced)
{
    Catalogue c;
    c.write(kTables, "INSERT INTO TB_COMPANY VALUES (1, 'Velmora');\n");
    // These bytes have no SQLite header, so the build can succeed only by replacing the old file,
    // not by adding tables to it.
    ASSERT_TRUE(writeFile(c.dbPath() + QStringLiteral(".tmp"), "not a database"));
    FixtureDBManager db;
    EXPECT_TRUE(db.BuildImplantDataFromDB());
    EXPECT_FALSE(QFileInfo::exists(c.dbPath() + QStringLiteral(".tmp")));
}

TEST(FixtureDBManager, OrphansAreSkippedAndDuplicatesResolveToTheFirst)
{
    Catalogue c;
    c.write(kTables, "INSERT INTO TB_COMPANY VALUES (1, 'Velmora');\n"
                     "INSERT INTO TB_COMPANY VALUES (1, 'Shadow');\n"
                     "INSERT INTO TB_PRODUCT_LINE VALUES (1, 1, 'Corvale');\n"
                     "INSERT INTO TB_PRODUCT_LINE VALUES (2, 9, 'Orphan');\n"
                     "INSERT INTO TB_PRODUCT_LINE VALUES (1, 1, 'Second');\n"
                         + fixtureRow(1, 1, "CV40100") + fixtureRow(2, 2, "OR40100") + fixtureRow(3, 7, "NO40100"));
    FixtureDBManager db;
    ASSERT_TRUE(db.BuildImplantDataFromDB());
    // Duplicates stay in the lists, here Velmora and Shadow; only the lookup by ID settles on the
    // first one.
    EXPECT_EQ(db.GetCompanyList().size(), 2u);
    EXPECT_EQ(db.GetCompanyInfoByID(1)->m_strName, QStringLiteral("Velmora"));
    EXPECT_EQ(db.GetProductLineList().size(), 2u);
    EXPECT_EQ(db.GetProductLineInfoByID(2), nullptr);
    EXPECT_EQ(db.GetProductLineInfoByID(1)->m_strName, QStringLiteral("Corvale"));
    ASSERT_EQ(db.GetFixtureInfoList().size(), 1u);
    EXPECT_EQ(db.GetFixtureInfoList()[0]->m_strModel, QStringLiteral("CV40100"));
}

TEST(FixtureDBManager, EmptyCompanyTableGivesEmptyListsAndTrue)
{
    Catalogue c;
    // With no company, the product line is an orphan and so is the fixture below it, yet the build
    // still counts as a success.
    c.write(kTables, "INSERT INTO TB_PRODUCT_LINE VALUES (1, 1, 'Corvale');\n" + fixtureRow(1, 1, "CV40100"));
    FixtureDBManager db;
    // Debugging lines of the catalogue, on as QT_LOGGING_RULES would turn them.
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.catalogue.debug=true"));
    LogCapture log;
    EXPECT_TRUE(db.BuildImplantDataFromDB());
    // Filter rules hold for the whole process, so they are cleared before later tests run.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(db.GetCompanyList().empty());
    EXPECT_TRUE(db.GetProductLineList().empty());
    EXPECT_TRUE(db.GetFixtureInfoList().empty());
    EXPECT_TRUE(log.contains(QStringLiteral("CompanyInfo list is empty.")));
    EXPECT_TRUE(log.contains(QStringLiteral("ProductLineInfo list is empty.")));
}
