/*
 * Drives SqliteManager against real database files in temporary folders and judges it by its
 * return values, by Qt's process-wide list of connection names and by the log lines it writes. A
 * LogCapture sees only what is logged after it is made, so its place in a test decides which calls
 * are covered. Where a test uses a folder, it is declared before the manager, which is therefore
 * destroyed first. The parameterised suite passes script texts to LoadScript and then counts the
 * rows left in table T.
 */
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>

#include "DB/Framework/SqliteManager.h"
#include "TestHelpers.h"

using dbtest::LogCapture;
using dbtest::writeFile;

namespace {

// Gives -1 when the query fails, so a missing table is told apart from an empty one, which gives
// 0. The table name is pasted into the SQL text and must therefore be a plain identifier.
int countRows(SqliteManager& db, const QString& table)
{
    QSqlQuery q(db.GetDatabase());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

TEST(SqliteManager, EmptyNameIsRefusedWithoutRegisteringAConnection)
{
    // The list covers the whole process, so the check compares it with a copy taken beforehand
    // instead of expecting it to be empty.
    const QStringList before = QSqlDatabase::connectionNames();
    SqliteManager db;
    LogCapture log;
    EXPECT_FALSE(db.OpenDB(QString()));
    EXPECT_FALSE(db.OpenDB(QString(), QStringLiteral("u"), QStringLiteral("p")));
    // The one-argument overload logs the first text and the three-argument overload the second.
    // Both are matched letter for letter, so a change of wording in the manager has to be repeated
    // here.
    EXPECT_TRUE(log.contains(QStringLiteral("DB name is null or emptry.")));
    EXPECT_TRUE(log.contains(QStringLiteral("DB name is null or empty.")));
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    EXPECT_FALSE(db.IsOpen());
}

TEST(SqliteManager, NewDatabaseFlagFollowsTheFileBeforeTheOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.db"));
    {
        // The inner scope ends this manager before a second one opens the same path, which by then
        // exists on disk.
        SqliteManager db;
        ASSERT_TRUE(db.OpenDB(path));
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_TRUE(db.IsNewDatabase());
        db.CloseDB();
        // Closing ends the connection but keeps the flag, so a caller can still ask about it after
        // CloseDB.
        EXPECT_TRUE(db.IsNewDatabase());
        EXPECT_FALSE(db.IsOpen());
    }
    SqliteManager again;
    ASSERT_TRUE(again.OpenDB(path));
    EXPECT_FALSE(again.IsNewDatabase());
}

TEST(SqliteManager, QueriesNeedAnOpenConnection)
{
    QTemporaryDir dir;
    SqliteManager db;
    LogCapture log;
    EXPECT_FALSE(db.ExecuteQuery(QStringLiteral("CREATE TABLE T (A INTEGER)")));
    ASSERT_TRUE(db.OpenDB(dir.filePath(QStringLiteral("a.db"))));
    EXPECT_FALSE(db.ExecuteQuery(QString()));
    EXPECT_TRUE(log.contains(QStringLiteral("SQL Query is null or empty.")));
    db.CloseDB();
    EXPECT_FALSE(db.ExecuteQuery(QStringLiteral("CREATE TABLE T (A INTEGER)")));
    // The two refusals are the query before the open and the one after the close; the empty query
    // logs a different text. The pattern is tied to the end of the line because a source location
    // comes before the text.
    EXPECT_EQ(log.lines().filter(QRegularExpression(QStringLiteral(": Database is not opened\\.$"))).size(), 2);
}

// Every failure line leads to the code that wrote it: the source, its line
// and the function's full signature come before the text.
TEST(SqliteManager, EveryFailureLineNamesItsSourceLineAndFunction)
{
    QTemporaryDir dir;
    const QString blocked = dir.filePath(QStringLiteral("folder.db"));
    ASSERT_TRUE(QDir().mkpath(blocked)); // a folder where the file would be: the driver refuses it
    struct Case
    {
        // The signature exactly as the log spells it, return type and const included, so changing
        // a parameter type in the manager changes the expected value.
        const char* function;
        const char* text;
        std::function<void(SqliteManager&)> act;
    };
    // Each action runs on a manager that has not been opened. The empty query still reports its
    // empty text and not the closed database, which fixes the order of the two checks inside
    // ExecuteQuery.
    const Case cases[] = {
        {"bool SqliteManager::OpenDB(const QString&)", "DB name is null or emptry.",
         [](SqliteManager& db) { db.OpenDB(QString()); }},
        {"bool SqliteManager::OpenDB(const QString&, const QString&, const QString&)", "DB name is null or empty.",
         [](SqliteManager& db) { db.OpenDB(QString(), QStringLiteral("u"), QStringLiteral("p")); }},
        {"bool SqliteManager::open(const QString&, const QString&, const QString&, bool)", "Error : ",
         [&](SqliteManager& db) { db.OpenDB(blocked); }},
        {"bool SqliteManager::ExecuteQuery(const QString&)", "SQL Query is null or empty.",
         [](SqliteManager& db) { db.ExecuteQuery(QString()); }},
        {"bool SqliteManager::ExecuteQuery(const QString&)", "Database is not opened.",
         [](SqliteManager& db) { db.ExecuteQuery(QStringLiteral("SELECT 1")); }},
        {"QSqlRecord SqliteManager::GetRecordByQuery(const QString&) const",
         "Can not execute query. SQL Query is null or empty.", [](SqliteManager& db) { db.GetRecordByQuery(QString()); }},
        {"bool SqliteManager::LoadScript(const QString&)", "Script File does not exist.",
         [&](SqliteManager& db) { db.LoadScript(dir.filePath(QStringLiteral("none.sql"))); }},
    };
    QSet<int> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SqliteManager db;
        LogCapture log;
        c.act(db);
        // Four backslashes in the source match one in the log, so a line starts like
        // DB\Framework\SqliteManager:57: and goes on with the signature. The signatures are
        // escaped for their brackets. The pattern has no end anchor, so further detail may follow
        // "Error : ".
        const QRegularExpression shape(QStringLiteral("^DB\\\\Framework\\\\SqliteManager:(\\d+): ")
                                       + QRegularExpression::escape(QString::fromLatin1(c.function)) + QStringLiteral(": ")
                                       + QRegularExpression::escape(QString::fromLatin1(c.text)));
        // Calling first() on an empty list is not allowed, so a case that logs nothing has to stop
        // here.
        ASSERT_FALSE(log.lines().isEmpty());
        const QRegularExpressionMatch m = shape.match(log.lines().first());
        ASSERT_TRUE(m.hasMatch()) << log.lines().first().toStdString();
        const int line = m.captured(1).toInt();
        EXPECT_GT(line, 0);
        // The set spans all cases, so two texts written from one shared line fail even when they
        // come from the same function, as the two ExecuteQuery cases do.
        EXPECT_FALSE(lines.contains(line)) << "each text its own line";
        lines.insert(line);
    }
}

TEST(SqliteManager, EachManagerHasItsOwnConnectionRemovedOnClose)
{
    QTemporaryDir dir;
    const QStringList before = QSqlDatabase::connectionNames();
    SqliteManager a, b;
    ASSERT_TRUE(a.OpenDB(dir.filePath(QStringLiteral("a.db"))));
    ASSERT_TRUE(b.OpenDB(dir.filePath(QStringLiteral("b.db"))));
    EXPECT_TRUE(a.ExecuteQuery(QStringLiteral("CREATE TABLE T (A INTEGER)")));
    EXPECT_TRUE(b.ExecuteQuery(QStringLiteral("CREATE TABLE U (A INTEGER)")));
    EXPECT_TRUE(a.IsOpen());
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before.size() + 2);
    EXPECT_TRUE(a.GetRecordByQuery(QStringLiteral("SELECT A FROM T")).contains(QStringLiteral("A")));
    // Table U was made through b only. An empty record here shows that the two connections do not
    // see each other's tables.
    EXPECT_TRUE(a.GetRecordByQuery(QStringLiteral("SELECT A FROM U")).isEmpty());
    a.CloseDB();
    b.CloseDB();
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
}

TEST(SqliteManager, OneCallRunsExactlyOneStatement)
{
    QTemporaryDir dir;
    SqliteManager db;
    ASSERT_TRUE(db.OpenDB(dir.filePath(QStringLiteral("a.db"))));
    EXPECT_FALSE(db.ExecuteQuery(QStringLiteral("CREATE TABLE T (A INTEGER); CREATE TABLE U (A INTEGER);")));
    // U belongs to the second statement, so its absence shows that the text after the first
    // semicolon was not run.
    EXPECT_TRUE(db.GetRecordByQuery(QStringLiteral("SELECT A FROM U")).isEmpty());
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. A null warning means the log is not checked.
struct ScriptCase
{
    const char* name;
    QByteArray script;
    bool ok;
    int rows; // rows of T afterwards
    const char* warning;
};

class SqliteScript : public ::testing::TestWithParam<ScriptCase>
{
};

TEST_P(SqliteScript, RunsLineByLine)
{
    const ScriptCase& c = GetParam();
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("s.sql"));
    ASSERT_TRUE(writeFile(script, c.script));
    SqliteManager db;
    ASSERT_TRUE(db.OpenDB(dir.filePath(QStringLiteral("a.db"))));
    // Made after the open, so that only lines logged by the script run can satisfy the warning
    // check.
    LogCapture log;
    EXPECT_EQ(db.LoadScript(script), c.ok);
    // A failed script is not undone: both failing cases still expect the one row inserted before
    // the failure.
    EXPECT_EQ(countRows(db, QStringLiteral("T")), c.rows);
    if (c.warning) {
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.warning))) << log.lines().join('\n').toStdString();
    }
}

// In the first case the blank third line is treated as a failing query, so the second insert is
// never reached and one row remains. A line break at the very end does not count as such a blank
// line, as the second case shows with its two rows.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SqliteScript,
    ::testing::Values(
        ScriptCase{"ThirdLineBlankStopsAfterTwoStatements",
                   "CREATE TABLE T (A INTEGER);\nINSERT INTO T VALUES (1);\n\nINSERT INTO T VALUES (2);\n", false, 1,
                   "Can NOT execute the Query.\n : "},
        ScriptCase{"TrailingLineBreakAndBlanksAroundLines",
                   "  CREATE TABLE T (A INTEGER);\t\n\tINSERT INTO T VALUES (1);  \nINSERT INTO T VALUES (2);\n", true,
                   2, nullptr},
        ScriptCase{"CarriageReturnLineEnds", "CREATE TABLE T (A INTEGER);\r\nINSERT INTO T VALUES (1);\r\n", true, 1,
                   nullptr},
        ScriptCase{"FailingStatementKeepsEarlierOnes",
                   "CREATE TABLE T (A INTEGER);\nINSERT INTO T VALUES (1);\nINSERT INTO NOPE VALUES (1);\n"
                   "INSERT INTO T VALUES (2);\n",
                   false, 1, "INSERT INTO NOPE"}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(SqliteManager, MissingScriptRunsNothing)
{
    QTemporaryDir dir;
    SqliteManager db;
    ASSERT_TRUE(db.OpenDB(dir.filePath(QStringLiteral("a.db"))));
    LogCapture log;
    EXPECT_FALSE(db.LoadScript(dir.filePath(QStringLiteral("none.sql"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Script File does not exist.")));
}

TEST(SqliteManager, TransactionRollsBackTheScript)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("s.sql"));
    ASSERT_TRUE(writeFile(script, "CREATE TABLE T (A INTEGER);\nINSERT INTO T VALUES (1);\n"));
    SqliteManager db;
    ASSERT_TRUE(db.OpenDB(dir.filePath(QStringLiteral("a.db"))));
    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_TRUE(db.LoadScript(script));
    ASSERT_TRUE(db.Rollback());
    // SQLite also undoes table creation in a rollback. Selecting from an existing but empty table
    // still yields a record with field A, so an empty record means that the table itself is gone.
    EXPECT_TRUE(db.GetRecordByQuery(QStringLiteral("SELECT A FROM T")).isEmpty());
}

// The catalogue is opened for each list it reads; with the debugging lines on,
// a file's successful open is said once, not at every open.
TEST(SqliteManager, ASuccessfulOpenIsSaidOnceAFile)
{
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.database.debug=true"));
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.db"));
    const QString second = dir.filePath(QStringLiteral("second.db"));
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        for (const QString& path : {first, second}) {
            // Every open uses a fresh manager, so what has already been said must be remembered
            // beyond the life of one manager.
            SqliteManager db;
            ASSERT_TRUE(db.OpenDB(path));
        }
    QLoggingCategory::setFilterRules(QString());
    // Six opens of two files give two lines. This count compares whole lines, unlike
    // LogCapture::contains, so the message may carry no prefix.
    EXPECT_EQ(log.lines().count(QStringLiteral("Success to open Database.")), 2) << log.lines().join('\n').toStdString();
}
