// The shipped catalogue damaged on disk: reads refuse rather than hand out
// part of it, and the manager rebuilds it from its scripts, keeping the
// damaged file beside the new one.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "DB/Framework/FixtureDBManager.h"
#include "DB/Framework/ImplantCatalogue.h"
#include "DB/Framework/SqliteManager.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "AppMessages.h"
#include "TestHelpers.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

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

namespace {

// The bytes of a hot journal beside the catalogue: what a program writing to
// it leaves when it stops inside a transaction. SQLite must roll it back
// before it reads the file.
QByteArray HotJournal(const ShippedCatalogue& c)
{
    SqliteManager writer;
    EXPECT_TRUE(writer.OpenDB(c.dbPath()));
    EXPECT_TRUE(writer.ExecuteQuery(QStringLiteral("BEGIN")));
    EXPECT_TRUE(writer.ExecuteQuery(QStringLiteral("UPDATE TB_CROWN SET FilePath = FilePath || 'x'")));
    QByteArray journal = readFile(c.dbPath() + "-journal");
    EXPECT_GT(journal.size(), 28);
    EXPECT_TRUE(writer.Rollback());
    writer.CloseDB();
    // Its header as SQLite completes it when it syncs the journal, which it
    // does before it changes the database: the magic and the records held.
    const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    const quint32 sector = qFromBigEndian<quint32>(journal.constData() + 20);
    const quint32 page = qFromBigEndian<quint32>(journal.constData() + 24);
    EXPECT_GT(page, 0u);
    const quint32 records = page > 0 ? quint32((journal.size() - int(sector)) / int(page + 8)) : 0;
    EXPECT_GT(records, 0u);
    journal.replace(0, 8, magic);
    qToBigEndian<quint32>(records, journal.data() + 8);
    return journal;
}

const char kPlainUserBase[] = "SOLVANE_CATALOGUE_BASE";

// Run as another process by the test below: the catalogue loaded at a study
// load by a plain user (root reads and writes every file, so it gives that
// up first), what the user is told printed for the parent to check.
TEST(DamagedCatalogueChild, LoadsAsAPlainUser)
{
    const QByteArray base = qgetenv(kPlainUserBase);
    if (base.isEmpty())
        GTEST_SKIP() << "started by the out-of-reach catalogue test only";
    if (::geteuid() == 0) {
        ASSERT_EQ(::setgid(65534), 0);
        ASSERT_EQ(::setuid(65534), 0);
    }
    solvane::SetAppBaseFolderOverride(QFile::decodeName(base));
    solvaneApp app;
    SetApp(&app);
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString& text) {
        std::printf("TOLD: %s\n", text.toUtf8().replace('\n', ' ').constData());
        return QMessageBox::Ok;
    });
    app.LoadImplantCatalogs();
    std::fflush(stdout);
    solvane::SetMessageHandler(nullptr);
    SetApp(nullptr);
}

} // namespace

// A catalogue this user may not read, or may read but not change while its
// journal needs rolling back, is no damaged file: the user is told what
// stands in the way, and nothing is moved or rebuilt (set aside, its rows
// would leave the catalogue and its journal be rolled into the new file).
TEST(DamagedCatalogue, ACatalogueOutOfTheUsersReachIsLeftAsItIs)
{
    struct Case
    {
        const char* what;
        mode_t mode;
        bool journal;
    };
    const Case cases[] = {{"not readable", 0000, false}, {"read-only with a journal to roll back", 0444, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ShippedCatalogue c;
        const QByteArray journal = k.journal ? HotJournal(c) : QByteArray();
        if (k.journal) {
            ASSERT_TRUE(writeFile(c.dbPath() + "-journal", journal));
        }
        // Every folder of the base open to the plain user, who could rename in them.
        for (QString f = c.folder; f.startsWith(c.base.path()); f = QFileInfo(f).path())
            ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0777), 0);
        ASSERT_TRUE(QDir().mkpath(c.base.filePath("Config")));
        ASSERT_EQ(::chmod(QFile::encodeName(c.base.filePath("Config")).constData(), 0777), 0);
        for (const QString& f : QDir(c.base.filePath("Config")).entryList(QDir::Files))
            ASSERT_EQ(::chmod(QFile::encodeName(c.base.filePath("Config/" + f)).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(c.dbPath()).constData(), k.mode), 0);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kPlainUserBase), c.base.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DamagedCatalogueChild.LoadsAsAPlainUser")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        ::chmod(QFile::encodeName(c.dbPath()).constData(), 0644);
        ASSERT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
        EXPECT_EQ(output.count("TOLD: "), 1) << output.constData();
        EXPECT_TRUE(output.contains("cannot be used: this user may not read it")) << output.constData();
        EXPECT_TRUE(output.contains(QFile::encodeName(QDir::toNativeSeparators(c.dbPath())))) << output.constData();
        EXPECT_FALSE(output.contains("damaged")) << output.constData();
        EXPECT_EQ(readFile(c.dbPath()), c.sound);
        if (k.journal) {
            EXPECT_EQ(readFile(c.dbPath() + "-journal"), journal);
        }
        EXPECT_TRUE(QDir(c.folder).entryList({DatabaseFileName() + ".damaged-*"}, QDir::AllEntries).isEmpty());
    }
}

// A damaged file set aside takes its journal, write-ahead log and shared
// memory file along, under the names that pair them with the copy: left
// beside the new file, SQLite would roll the old journal into it.
TEST(DamagedCatalogue, ADamagedFileGoesAsideWithItsJournal)
{
    ShippedCatalogue c;
    const QByteArray journal = HotJournal(c);
    ASSERT_TRUE(writeFile(c.dbPath(), QByteArray()));
    ASSERT_TRUE(writeFile(c.dbPath() + "-journal", journal));
    ASSERT_TRUE(writeFile(c.dbPath() + "-wal", "wal"));
    ASSERT_TRUE(writeFile(c.dbPath() + "-shm", "shm"));

    FixtureDBManager db;
    ASSERT_TRUE(db.BuildImplantDataFromDB());
    ASSERT_FALSE(db.DamagedCopy().isEmpty());
    EXPECT_EQ(readFile(db.DamagedCopy() + "-journal"), journal);
    EXPECT_EQ(readFile(db.DamagedCopy() + "-wal"), "wal");
    EXPECT_EQ(readFile(db.DamagedCopy() + "-shm"), "shm");
    for (const char* companion : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(c.dbPath() + companion)) << companion;
    EXPECT_TRUE(DatabaseDamage(c.dbPath()).isEmpty()) << DatabaseDamage(c.dbPath()).toStdString();
    std::vector<CrownInfo> crowns;
    QString why;
    EXPECT_TRUE(ReadCrownCatalog(c.folder, crowns, &why)) << why.toStdString();
    EXPECT_EQ(crowns.size(), 28u);
}

// A catalogue path that leads to no file (a link to a share not yet mounted,
// a folder in its place) is no damaged file: the user is told it cannot be
// used and why, nothing is moved aside or built there, and the catalogue
// behind the link is read once it is there again.
TEST(DamagedCatalogue, APathLeadingToNoFileIsLeftAsItIs)
{
    struct Case
    {
        const char* what;
        bool link;
        const char* told;
    };
    const Case cases[] = {{"a link to a share not mounted", true, "where there is no file"},
                          {"a folder", false, "it is a folder"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ShippedCatalogue c;
        // The catalogue's folder below this test's base.
        ApplicationPathSetMgr::GetInstance()->InitBasePath();
        ASSERT_EQ(QDir(ApplicationPathSetMgr::GetInstance()->GetDBFilePath()), QDir(c.folder));
        const QString share = c.base.filePath("share");
        const QString target = QDir(share).filePath(DatabaseFileName());
        ASSERT_TRUE(QFile::remove(c.dbPath()));
        if (k.link) {
            ASSERT_TRUE(QFile::link(target, c.dbPath()));
        } else {
            ASSERT_TRUE(QDir().mkpath(c.dbPath()));
        }
        solvaneApp app;
        SetApp(&app);
        QStringList told;
        solvane::SetMessageHandler([&](solvane::MessageKind, const QString&, const QString& text) {
            told << text;
            return QMessageBox::Ok;
        });
        app.LoadImplantCatalogs();
        ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
        EXPECT_TRUE(told[0].contains("cannot be used")) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(k.told)) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(c.dbPath()))) << told[0].toStdString();
        EXPECT_FALSE(told[0].contains("damaged")) << told[0].toStdString();
        EXPECT_TRUE(app.m_vecFixtureCatalog.empty());
        EXPECT_TRUE(QDir(c.folder).entryList({DatabaseFileName() + ".damaged-*"}, QDir::AllEntries | QDir::System)
                        .isEmpty());
        const QFileInfo left(c.dbPath());
        if (k.link) {
            EXPECT_EQ(left.symLinkTarget(), target);
            EXPECT_FALSE(QFileInfo::exists(share)) << "something was built behind the link";
            // The share comes back: its catalogue is the one read.
            ASSERT_TRUE(QDir().mkpath(share));
            ASSERT_TRUE(writeFile(target, c.sound));
            told.clear();
            app.LoadImplantCatalogs();
            EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
            EXPECT_EQ(app.m_vecFixtureCatalog.size(), 22u);
            EXPECT_TRUE(QFileInfo(c.dbPath()).isSymLink());
        } else {
            EXPECT_TRUE(left.isDir());
        }
        solvane::SetMessageHandler(nullptr);
        SetApp(nullptr);
    }
}
