// The shipped catalogue damaged on disk: reads refuse rather than hand out
// part of it, and the manager rebuilds it from its scripts, keeping the
// damaged file beside the new one.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

#include "DB/Framework/FixtureDBManager.h"
#include "DB/Framework/ImplantCatalogue.h"
#include "DB/Framework/SqliteManager.h"
#include "TestHelpers.h"
#include "fixtures/TempBase.h"

using dbtest::readFile;
using dbtest::writeFile;
using namespace ImplantCatalogue;

namespace {

// The shipped scripts in the catalogue folder of a temporary base, the
// database built from them, and its sound bytes.
struct ShippedCatalogue
{
    solvane::test::TempBase base;
    QString folder = DBFolder();
    QByteArray sound;

    ShippedCatalogue()
    {
        const QDir scripts(QDir(qEnvironmentVariable("SOLVANE_SOURCE_DIR")).filePath("resources/catalogue"));
        for (const QString& name : {TableScriptName(), DataScriptName()})
            EXPECT_TRUE(writeFile(QDir(folder).filePath(name), readFile(scripts.filePath(name))));
        FixtureDBManager db;
        EXPECT_TRUE(db.BuildImplantDataFromDB());
        sound = readFile(dbPath());
    }
    QString dbPath() const { return QDir(folder).filePath(DatabaseFileName()); }
};

int pageSize(const QByteArray& db)
{
    const int v = (quint8(db[16]) << 8) | quint8(db[17]);
    return v == 1 ? 65536 : v;
}

// The bytes with the header of the b-tree page holding text broken.
QByteArray breakPageOf(QByteArray db, const QByteArray& text)
{
    const int at = db.lastIndexOf(text);
    EXPECT_GT(at, 0) << text.toStdString();
    const int size = pageSize(db);
    const int page = at / size;
    db[page * size + (page == 0 ? 100 : 0)] = char(0x00); // no valid page kind
    return db;
}

// Every page after the schema page overwritten.
QByteArray scramblePages(QByteArray db)
{
    const int size = pageSize(db);
    for (int i = size; i < db.size(); ++i)
        db[i] = char((i * 151) & 0xFF);
    return db;
}

struct Damage
{
    const char* name;
    std::function<QByteArray(const QByteArray&)> make; // null: not made from bytes
};

} // namespace

// Reads on a damaged database fail with the file and the reason and leave
// the list empty: never 4 of 22 fixtures as if that were the catalogue.
TEST(DamagedCatalogue, ReadsRefuseAndNameTheFile)
{
    ShippedCatalogue c;
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"last fixture page broken", breakPageOf(c.sound, "SD40070.stl")},
        {"last crown page broken", breakPageOf(c.sound, "LowerMolar.stl")},
        {"pages scrambled", scramblePages(c.sound)},
        {"zero length", QByteArray()},
        {"truncated to its first page", c.sound.left(pageSize(c.sound))},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(writeFile(c.dbPath(), k.bytes));
        std::vector<FixtureInfo> fixtures(3);
        std::vector<AbutmentInfo> abutments(3);
        std::vector<CrownInfo> crowns(3);
        QString fixtureWhy, abutmentWhy, crownWhy;
        const bool fixturesRead = ReadFixtureCatalog(c.folder, fixtures, &fixtureWhy);
        const bool abutmentsRead = ReadAbutmentCatalog(c.folder, abutments, &abutmentWhy);
        const bool crownsRead = ReadCrownCatalog(c.folder, crowns, &crownWhy);
        // What is read is all of the table or nothing.
        EXPECT_TRUE(fixturesRead ? fixtures.size() == 22u : fixtures.empty()) << k.name << " " << fixtures.size();
        EXPECT_TRUE(crownsRead ? crowns.size() == 28u : crowns.empty()) << k.name << " " << crowns.size();
        EXPECT_TRUE(abutmentsRead ? abutments.size() == 9u : abutments.empty()) << k.name;
        EXPECT_FALSE(fixturesRead && abutmentsRead && crownsRead) << k.name << ": the damage went unseen";
        for (const QString& why : {fixtureWhy, abutmentWhy, crownWhy})
            if (!why.isEmpty()) {
                EXPECT_TRUE(why.startsWith(c.dbPath() + ": ") && why.size() > c.dbPath().size() + 2)
                    << k.name << ": " << why.toStdString();
            }
        EXPECT_FALSE(DatabaseDamage(c.dbPath()).isEmpty()) << k.name;
    }
    ASSERT_TRUE(writeFile(c.dbPath(), c.sound));
    EXPECT_TRUE(DatabaseDamage(c.dbPath()).isEmpty()) << DatabaseDamage(c.dbPath()).toStdString();
}

// Each kind of damage: the build keeps the damaged file aside byte for byte,
// says why, and leaves the whole shipped catalogue in place.
TEST(DamagedCatalogue, TheBuildRebuildsFromTheScriptsAndKeepsTheDamagedFile)
{
    ShippedCatalogue c;
    const Damage damages[] = {
        {"zero length", [](const QByteArray&) { return QByteArray(); }},
        {"truncated", [](const QByteArray& s) { return s.left(s.size() / 2); }},
        {"fixture page broken", [](const QByteArray& s) { return breakPageOf(s, "SD40070.stl"); }},
        {"crown page broken", [](const QByteArray& s) { return breakPageOf(s, "LowerMolar.stl"); }},
        {"pages scrambled", [](const QByteArray& s) { return scramblePages(s); }},
        {"not a database", [](const QByteArray&) { return QByteArray("this is no database\n").repeated(300); }},
        {"no tables", nullptr},
        {"a folder", nullptr},
    };
    for (const Damage& d : damages) {
        QFile::remove(c.dbPath());
        for (const QString& old : QDir(c.folder).entryList({DatabaseFileName() + ".damaged-*"}, QDir::AllEntries)) {
            const QString path = QDir(c.folder).filePath(old);
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
        QByteArray damaged;
        if (d.make) {
            damaged = d.make(c.sound);
            ASSERT_TRUE(writeFile(c.dbPath(), damaged));
        } else if (QLatin1String(d.name) == QLatin1String("a folder")) {
            ASSERT_TRUE(QDir().mkpath(c.dbPath()));
        } else {
            SqliteManager other;
            ASSERT_TRUE(other.OpenDB(c.dbPath()));
            ASSERT_TRUE(other.ExecuteQuery(QStringLiteral("CREATE TABLE unrelated (a INTEGER)")));
            other.CloseDB();
            damaged = readFile(c.dbPath());
        }

        FixtureDBManager db;
        EXPECT_TRUE(db.BuildImplantDataFromDB()) << d.name;
        EXPECT_FALSE(db.DamageFound().isEmpty()) << d.name;
        ASSERT_FALSE(db.DamagedCopy().isEmpty()) << d.name;
        EXPECT_EQ(QFileInfo(db.DamagedCopy()).path(), QFileInfo(c.dbPath()).path()) << d.name;
        if (QFileInfo(db.DamagedCopy()).isFile())
            EXPECT_EQ(readFile(db.DamagedCopy()), damaged) << d.name;
        else
            EXPECT_TRUE(QFileInfo(db.DamagedCopy()).isDir()) << d.name;

        std::vector<FixtureInfo> fixtures;
        std::vector<CrownInfo> crowns;
        QString why;
        EXPECT_TRUE(ReadFixtureCatalog(c.folder, fixtures, &why)) << d.name << ": " << why.toStdString();
        EXPECT_TRUE(ReadCrownCatalog(c.folder, crowns, &why)) << d.name << ": " << why.toStdString();
        EXPECT_EQ(fixtures.size(), 22u) << d.name;
        EXPECT_EQ(crowns.size(), 28u) << d.name;

        // Sound now: the next build finds nothing to repair.
        FixtureDBManager again;
        EXPECT_TRUE(again.BuildImplantDataFromDB()) << d.name;
        EXPECT_TRUE(again.DamageFound().isEmpty()) << d.name;
    }
}

// Another program holding the catalogue in an exclusive transaction: the
// build waits, says the file is busy and leaves it alone; once the lock is
// gone the rows that program wrote are all there, nothing rebuilt.
TEST(DamagedCatalogue, ALockedDatabaseIsBusyNotDamaged)
{
    ShippedCatalogue c;
    SqliteManager holder;
    ASSERT_TRUE(holder.OpenDB(c.dbPath()));
    ASSERT_TRUE(holder.ExecuteQuery(QStringLiteral("BEGIN EXCLUSIVE")));
    ASSERT_TRUE(holder.ExecuteQuery(QStringLiteral("INSERT INTO TB_CROWN (ID, FilePath) VALUES (40, 'LowerMolar.stl')")));

    QString busy;
    EXPECT_TRUE(DatabaseDamage(c.dbPath(), &busy).isEmpty());
    EXPECT_FALSE(busy.isEmpty());
    {
        FixtureDBManager db;
        EXPECT_FALSE(db.BuildImplantDataFromDB());
        EXPECT_FALSE(db.BusyFound().isEmpty());
        EXPECT_TRUE(db.DamageFound().isEmpty()) << db.DamageFound().toStdString();
        EXPECT_TRUE(db.DamagedCopy().isEmpty());
    }
    EXPECT_TRUE(QDir(c.folder).entryList({DatabaseFileName() + ".damaged-*"}, QDir::AllEntries).isEmpty())
        << "the locked database was moved aside";

    ASSERT_TRUE(holder.ExecuteQuery(QStringLiteral("COMMIT")));
    holder.CloseDB();
    FixtureDBManager db;
    EXPECT_TRUE(db.BuildImplantDataFromDB());
    EXPECT_TRUE(db.BusyFound().isEmpty());
    EXPECT_TRUE(db.DamageFound().isEmpty());
    std::vector<CrownInfo> crowns;
    QString why;
    EXPECT_TRUE(ReadCrownCatalog(c.folder, crowns, &why)) << why.toStdString();
    EXPECT_EQ(crowns.size(), 29u) << "the other program's row is lost";
    EXPECT_TRUE(FindCrown(crowns, QStringLiteral("40")) != nullptr);
}
