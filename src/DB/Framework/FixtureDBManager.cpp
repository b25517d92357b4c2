/*
 * Brings the implant catalogue database into a usable state and loads its companies, product lines
 * and fixtures into memory. BuildImplantDataFromDB drives it all: it has an existing file judged,
 * moves a damaged one aside, creates a missing one from the scripts, then opens it and fills the
 * three lists. The lists depend on each other in that order, since a product line is kept only
 * when its company is known and a fixture only when its product line is. The reason strings are
 * reset on each run and tell the caller why a build stopped or what was replaced.
 */
#include "DB/Framework/FixtureDBManager.h"

#include <QLocale>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <exception>
#include <vector>

#include <cstdio>
#include <sys/stat.h>

#include "DB/Framework/ImplantCatalogue.h"
#include <QLoggingCategory>

#include "DB/Framework/DbLogPlace.h"

// Progress of the catalogue database, off unless QT_LOGGING_RULES turns it on.
Q_LOGGING_CATEGORY(lcCatalogue, "solvane.catalogue", QtInfoMsg)

static constexpr const char kCatalogueLogSource[] = "DB\\Framework\\FixtureDBManager";
#define CATALOGUE_LOG_PLACE SOLVANE_DB_LOG_PLACE(kCatalogueLogSource)

using namespace ImplantCatalogue;

FixtureDBManager::FixtureDBManager(const QString& folder)
    : m_strFolder(folder.isEmpty() ? DBFolder() : folder)
{
}

// When a table fails to load, BuildImplantDataFromDB returns with the connection still open, so it
// is closed here at the latest.
FixtureDBManager::~FixtureDBManager()
{
    m_listFixtureInfo.clear();
    m_listProductLine.clear();
    m_listCompany.clear();
    m_sqliteMgr.CloseDB();
}

QString FixtureDBManager::DatabasePath() const
{
    return FilePathIn(m_strFolder, DatabaseFileName());
}

bool FixtureDBManager::BuildImplantDataFromDB()
{
    qCDebug(lcCatalogue).noquote() << CATALOGUE_LOG_PLACE << "Try to open Database.";
    const QString path = DatabasePath();
    // The accessors must speak of this run only, so reasons left from an earlier build go before
    // any check can return.
    m_strDamage.clear();
    m_strDamagedCopy.clear();
    m_strBusy.clear();
    m_strDenied.clear();
    m_strAbsent.clear();
    // exists() follows links and is false for a link whose target is gone. Without the isSymLink
    // test such a path would count as missing and a new catalogue would be created for it.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        QString busy;
        QString denied;
        QString absent;
        // At most one of the four texts comes back filled. Because all three pointers are passed,
        // a path without a file, a lock or missing rights never shows up as damage, and only
        // damage leads to the move below. The three early returns leave the lists of an earlier
        // build as they were.
        const QString damage = DatabaseDamage(path, &busy, &denied, &absent);
        if (!absent.isEmpty()) {
            // A link to a share not yet mounted, or a folder in its place:
            // a catalogue built there would hide the user's own for good.
            qWarning().noquote() << CATALOGUE_LOG_PLACE << QStringLiteral("The implant DB %1 leads to no file: %2").arg(path, absent);
            m_strAbsent = absent;
            return false;
        }
        if (!busy.isEmpty()) {
            // Another program holds it: its rows are kept, nothing is rebuilt.
            qWarning().noquote() << CATALOGUE_LOG_PLACE << QStringLiteral("The implant DB %1 is busy: %2").arg(path, busy);
            m_strBusy = busy;
            return false;
        }
        if (!denied.isEmpty()) {
            // Out of this user's reach, not damaged: moved aside, its rows
            // would leave the catalogue for good.
            qWarning().noquote() << CATALOGUE_LOG_PLACE << QStringLiteral("The implant DB %1 cannot be used by this user: %2").arg(path, denied);
            m_strDenied = denied;
            return false;
        }
        if (!damage.isEmpty()) {
            // Kept beside the new one for whoever looks into it.
            const QString stamp = path + QStringLiteral(".damaged-")
                + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd-hhmmss"));
            QString aside = stamp;
            // lstat looks at the name itself, so even a link that leads nowhere counts as taken.
            // SetAside renames without looking, and rename replaces whatever file or link already
            // has the target name.
            const auto taken = [](const QString& name) {
                struct stat st;
                return ::lstat(QFile::encodeName(name).constData(), &st) == 0;
            };
            // The stamp is only precise to the second, so a second copy may meet a taken name. All
            // four names must be free together: if only the "-wal" name of the stamp is taken, the
            // whole set moves on to the stamp with "-2", then "-3", and so on.
            for (int n = 2; taken(aside) || taken(aside + QLatin1String("-journal"))
                 || taken(aside + QLatin1String("-wal")) || taken(aside + QLatin1String("-shm"));
                 ++n)
                aside = stamp + QLatin1Char('-') + QString::number(n);
            qWarning().noquote() << CATALOGUE_LOG_PLACE << QStringLiteral("The implant DB %1 is damaged: %2").arg(path, damage);
            if (!SetAside(path, aside)) {
                qWarning().noquote() << CATALOGUE_LOG_PLACE << QStringLiteral("Can NOT move the damaged Implant DB aside: %1").arg(path);
                return false;
            }
            // Set only once the move has succeeded, so a filled DamageFound also means that
            // DamagedCopy names the file that was kept.
            m_strDamage = damage;
            m_strDamagedCopy = aside;
        }
    }
    // There is no file here either because there never was one or because the damaged one has just
    // been moved aside; both cases are built from the scripts.
    if (!QFileInfo::exists(path) && !CreateImplantDB())
        return false;
    if (!m_sqliteMgr.OpenDB(path)) {
        qWarning().noquote() << CATALOGUE_LOG_PLACE << "Can NOT open the Implant DB.";
        return false;
    }
    // The order of the three reads matters: product lines look up their company in the list built
    // first, and fixtures look up their product line in the second. Run the other way round, they
    // would find empty lists and drop their rows.
    if (!BuildCompanyList()) {
        qWarning().noquote() << CATALOGUE_LOG_PLACE << "Can NOT build the company for fixture.";
        return false;
    }
    if (!BuildProductLineInfoList()) {
        qWarning().noquote() << CATALOGUE_LOG_PLACE << "Can NOT build the product line list for fixture.";
        return false;
    }
    if (!BuildFixtureInfoList()) {
        qWarning().noquote() << CATALOGUE_LOG_PLACE << "Can NOT build the fixture list.";
        return false;
    }
    m_sqliteMgr.CloseDB();
    return true;
}

bool FixtureDBManager::SetAside(const QString& path, const QString& aside)
{
    // SQLite finds a database's journal and write-ahead log by its name:
    // left beside the new file, a journal would be rolled into it. They go
    // first, with the names that pair them with the copy; should one stay,
    // those moved come back and nothing is rebuilt.
    const char* const companions[] = {"-journal", "-wal", "-shm"};
    // Suffixes already renamed, so that undo touches just those and leaves alone companions that
    // were missing or never reached.
    std::vector<QByteArray> moved;
    // Returns false so that a failing step can end with "return undo()". If "-journal" was moved
    // and "-wal" then fails, only "-journal" is renamed back, and the database itself has not been
    // touched yet.
    const auto undo = [&] {
        for (const QByteArray& suffix : moved)
            ::rename(QFile::encodeName(aside + QLatin1String(suffix)).constData(),
                     QFile::encodeName(path + QLatin1String(suffix)).constData());
        return false;
    };
    for (const char* suffix : companions) {
        const QByteArray from = QFile::encodeName(path + QLatin1String(suffix));
        struct stat st;
        // A missing companion is normal, as SQLite keeps these files only in some journal modes
        // and states.
        if (::lstat(from.constData(), &st) != 0)
            continue;
        if (::rename(from.constData(), QFile::encodeName(aside + QLatin1String(suffix)).constData()) != 0)
            return undo();
        moved.emplace_back(suffix);
    }
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return undo();
    return true;
}

bool FixtureDBManager::CreateImplantDB()
{
    const QString path = DatabasePath();
    const QString tmpPath = path + QLatin1String(".tmp");
    // Opening a leftover file would run the scripts on top of whatever tables it already holds.
    QFile::remove(tmpPath); // left by a crash; never reused half-made

    // A connection of its own, apart from m_sqliteMgr, which is opened later on the finished file.
    SqliteManager tmp;
    if (!tmp.OpenDB(tmpPath)) {
        QFile::remove(tmpPath);
        return false;
    }
    // The line is the caller's, the signature this function's.
    const char* const function = Q_FUNC_INFO;
    // Shared way out for each failure once the file is open: undo the transaction, close the
    // connection, then delete the file. Closing comes before deleting so that SQLite no longer
    // holds the file when it goes.
    auto fail = [&](int line, const char* message) {
        qWarning().noquote() << solvane::DbLogPlace(kCatalogueLogSource, line, function) << message;
        tmp.Rollback();
        tmp.CloseDB();
        QFile::remove(tmpPath);
        return false;
    };
    // Both scripts run in this one transaction, so the file gets the tables and their data
    // together or not at all.
    if (!tmp.BeginTransaction())
        return fail(__LINE__, "Can NOT begin the transaction that creates the Implant DB.");

    qCDebug(lcCatalogue).noquote() << CATALOGUE_LOG_PLACE << "Try to load init DB table script file.";
    if (!tmp.LoadScript(FilePathIn(m_strFolder, TableScriptName())))
        return fail(__LINE__, "Failed to load the init DB table script file.");
    qCDebug(lcCatalogue).noquote() << CATALOGUE_LOG_PLACE << "Success to load init DB table script file.";
    qCDebug(lcCatalogue).noquote() << CATALOGUE_LOG_PLACE << "Try to load init DB data script file.";
    if (!tmp.LoadScript(FilePathIn(m_strFolder, DataScriptName())))
        return fail(__LINE__, "Failed to load the init DB data script file.");
    qCDebug(lcCatalogue).noquote() << CATALOGUE_LOG_PLACE << "Success to load init DB data script file.";
    if (!tmp.Commit())
        return fail(__LINE__, "Can NOT commit the Implant DB.");
    // The connection must be closed before the rename, because SQLite ties a journal to the
    // database by name and would go on using the old one.
    tmp.CloseDB();

    // QFile::rename does not overwrite an existing target. If another start was quicker, the
    // rename fails, this copy is deleted, and the function still returns true because a catalogue
    // is in place.
    if (!QFile::rename(tmpPath, path)) {
        QFile::remove(tmpPath);
        // Another start may have put a complete catalogue in place meanwhile.
        if (!QFileInfo::exists(path)) {
            qWarning().noquote() << CATALOGUE_LOG_PLACE << "Can NOT move the new Implant DB into place.";
            return false;
        }
    }
    qCDebug(lcCatalogue).noquote() << CATALOGUE_LOG_PLACE << "Success to create Database.";
    return true;
}

// Needs m_sqliteMgr to be open. The old list is cleared only after the query was accepted, so a
// refused query leaves it standing.
bool FixtureDBManager::BuildCompanyList()
{
    try {
        QSqlQuery query(m_sqliteMgr.GetDatabase());
        if (!query.exec(QStringLiteral("SELECT ID, Name FROM TB_COMPANY"))) {
            qWarning().noquote() << CATALOGUE_LOG_PLACE << query.lastError().text();
            return false;
        }
        m_listCompany.clear();
        while (query.next()) {
            // Each record has its own allocation, so pointers handed out by the lookups survive
            // growth of the vector. They end when the next build clears the list.
            auto company = std::make_unique<FixtureCompany>();
            company->m_nID = query.value(0).toInt();
            company->m_strName = query.value(1).toString();
            m_listCompany.push_back(std::move(company));
        }
        // next() returns false at the last row and on a read error alike; only lastError tells a
        // complete list from one cut short.
        return !query.lastError().isValid();
    } catch (const std::exception& e) {
        qCritical().noquote() << CATALOGUE_LOG_PLACE << QStringLiteral("Error %1 : ").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool FixtureDBManager::BuildProductLineInfoList()
{
    try {
        QSqlQuery query(m_sqliteMgr.GetDatabase());
        if (!query.exec(QStringLiteral("SELECT ID, CompanyID, Name FROM TB_PRODUCT_LINE"))) {
            qWarning().noquote() << CATALOGUE_LOG_PLACE << query.lastError().text();
            return false;
        }
        m_listProductLine.clear();
        while (query.next()) {
            const FixtureCompany* company = GetCompanyInfoByID(query.value(1).toInt());
            if (!company)
                continue;
            auto line = std::make_unique<FixtureProductLine>();
            line->m_nID = query.value(0).toInt();
            // The company is copied into the line, so the line does not depend on m_listCompany
            // staying as it is.
            line->m_company = *company;
            line->m_strName = query.value(2).toString();
            m_listProductLine.push_back(std::move(line));
        }
        return !query.lastError().isValid();
    } catch (const std::exception& e) {
        qCritical().noquote() << CATALOGUE_LOG_PLACE << QStringLiteral("Error %1 : ").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool FixtureDBManager::BuildFixtureInfoList()
{
    try {
        QSqlQuery query(m_sqliteMgr.GetDatabase());
        if (!query.exec(QStringLiteral("SELECT ID, ProductLineID, ModelName, Platform, Body, Length, Color, "
                                       "UseAbutment, FilePath FROM TB_FIXTURE"))) {
            qWarning().noquote() << CATALOGUE_LOG_PLACE << query.lastError().text();
            return false;
        }
        m_listFixtureInfo.clear();
        while (query.next()) {
            if (!GetProductLineInfoByID(query.value(1).toInt()))
                continue;
            auto info = std::make_unique<FixtureInfo>();
            // Here m_strID is the ID column, which GetFixtureInfoByID relies on;
            // ImplantCatalogue::ReadFixtureCatalog puts the model name there instead. The sizes
            // and the file path are also taken as stored, without that reader's fixed decimals or
            // folder prefix, so records from the two sources do not compare equal as texts.
            info->m_strID = query.value(0).toString();
            info->m_strModel = query.value(2).toString();
            info->m_strPlatform = query.value(3).toString();
            info->m_strBody = query.value(4).toString();
            info->m_strLength = query.value(5).toString();
            info->m_strFilePath = query.value(8).toString();
            m_listFixtureInfo.push_back(std::move(info));
        }
        return !query.lastError().isValid();
    } catch (const std::exception& e) {
        qCritical().noquote() << CATALOGUE_LOG_PLACE << QStringLiteral("Error %1 : ").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// Searches from the front and returns the first match. Null stands both for an unknown id and for
// a list not yet built; only the debug log tells them apart.
FixtureCompany* FixtureDBManager::GetCompanyInfoByID(int id) const
{
    if (m_listCompany.empty()) {
        qCDebug(lcCatalogue).noquote() << CATALOGUE_LOG_PLACE << "CompanyInfo list is empty.";
        return nullptr;
    }
    for (const auto& c : m_listCompany)
        if (c->m_nID == id)
            return c.get();
    return nullptr;
}

FixtureProductLine* FixtureDBManager::GetProductLineInfoByID(int id) const
{
    if (m_listProductLine.empty()) {
        qCDebug(lcCatalogue).noquote() << CATALOGUE_LOG_PLACE << "ProductLineInfo list is empty.";
        return nullptr;
    }
    for (const auto& p : m_listProductLine)
        if (p->m_nID == id)
            return p.get();
    return nullptr;
}

FixtureInfo* FixtureDBManager::GetFixtureInfoByID(int id) const
{
    if (m_listFixtureInfo.empty()) {
        qCDebug(lcCatalogue).noquote() << CATALOGUE_LOG_PLACE << "FixtureInfo list is empty.";
        return nullptr;
    }
    for (const auto& f : m_listFixtureInfo) {
        bool ok = false;
        const int value = f->m_strID.toInt(&ok, 10);
        // toInt gives 0 for text that is not a number, so without the ok test such a record would
        // be found under id 0.
        if (ok && value == id)
            return f.get();
    }
    return nullptr;
}
