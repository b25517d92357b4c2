/*
 * Reads the implant catalogue database into records whose texts are ready for display and
 * comparison, and judges whether the database file can be used at all. The three Read functions
 * share readRows, which opens the file, runs one fixed query and passes each row to a lambda that
 * checks the path parts and fills a record. DatabaseDamage tests the file in stages and sorts the
 * outcome into damaged, busy, denied or absent, using the two error classifiers. The Find
 * functions then look records up by exact text, so the number formats chosen by the readers are
 * part of the lookup keys.
 */
#include "DB/Framework/ImplantCatalogue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "DB/Framework/SqliteManager.h"
#include "Utils/BaseFolder.h"
#include "Utils/FileRead.h"

#include <cerrno>

namespace ImplantCatalogue {

namespace {

// The readers fetch columns by position, so a column added or moved here shifts the indices in the
// matching Read function. In this query ID is 0, ModelName 4 and FilePath 13.
const char* const kFixtureQuery =
    "SELECT ID, Company, ProductLineID, ProductName, ModelName, Platform, Body, Length, Bevel, GH, Hole, "
    "Color, UseAbutment, FilePath FROM TB_FIXTURE";
const char* const kAbutmentQuery =
    "SELECT ID, Company, ProductLineID, ProductName, ModelName, Platform, GH, Length, UnderLength, Angle, "
    "Type, Strength, FilePath FROM TB_ABUTMENT";
const char* const kCrownQuery = "SELECT ID, FilePath FROM TB_CROWN";

// Platform is formatted from the double, the other numbers after their
// rounding to single precision, as the catalogue texts always were.
QString oneDecimalOfDouble(const QVariant& v)
{
    return QString::asprintf("%.1f", v.toDouble());
}

// Rounding to single precision first can change the text: 4.45 as a double lies just above the tie
// and gives "4.5", while as a float it is about 4.4499998 and gives "4.4". Merging this with
// oneDecimalOfDouble would alter keys that are compared exactly.
QString formatOfFloat(const char* format, const QVariant& v)
{
    return QString::asprintf(format, static_cast<double>(v.toFloat()));
}

// Abutment and crown models lie beside the catalogue folder, not in it: "<base>/Data/Implant"
// gives "<base>/Data".
QString parentFolder(const QString& folder)
{
    QDir dir(folder);
    dir.cdUp();
    return dir.path();
}

// A refused row costs only itself: the reader leaves it out and goes on, and the table and row id
// in the warning tell which one is missing.
bool pathPartsSafe(const char* table, const QVariant& id, const QString& company, const QString& file)
{
    if (IsSafePathPart(company) && IsSafePathPart(file))
        return true;
    qWarning().noquote() << QStringLiteral("Skipped %1 row %2: its model path leaves the catalogue folder.")
                                .arg(QLatin1String(table), id.toString());
    return false;
}

QString says(const QString& path, const QString& why)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
}

// Runs one of the fixed queries on the catalogue in folder and hands every
// row to add. A read that stops early (a damaged page) is a failure, never a
// shorter catalogue.
template <typename AddRow>
bool readRows(const QString& folder, const char* sql, QString* reason, AddRow add)
{
    const QString path = FilePathIn(folder, DatabaseFileName());
    QString why;
    // Returns false so that it serves both as a return value before the query and as the new value
    // of ok inside the block, where the connection still has to be closed.
    auto fail = [&](const QString& text) {
        why = says(path, text);
        qWarning().noquote() << why;
        if (reason)
            *reason = why;
        return false;
    };
    // Never let the open create an empty catalogue.
    if (!QFileInfo(path).isFile())
        return fail(QCoreApplication::translate("ImplantCatalogue", "the catalogue database does not exist"));
    SqliteManager db;
    if (!db.OpenDB(path))
        return fail(QCoreApplication::translate("ImplantCatalogue", "the database cannot be opened"));
    bool ok = true;
    {
        // The block ends the query's life before CloseDB, since Qt wants no query left on a
        // connection that is being closed.
        QSqlQuery query(db.GetDatabase());
        query.setForwardOnly(true);
        if (!query.exec(QLatin1String(sql))) {
            ok = fail(query.lastError().text());
        } else {
            while (query.next())
                add(query);
            // next() also returns false on an error, so this is what tells the end of the table
            // from a read that broke off. Rows before the break have already gone to add, which is
            // why the callers empty their lists on false.
            if (query.lastError().isValid())
                ok = fail(query.lastError().text());
        }
        query.finish();
    }
    db.CloseDB();
    return ok;
}

} // namespace

bool IsBusyError(const QSqlError& error)
{
    // SQLITE_BUSY and SQLITE_LOCKED, extended codes included.
    bool ok = false;
    // The low byte holds SQLite's primary code, the higher bits the extended one: 261 & 0xFF is 5
    // and so counts as busy. An error without a native code fails the conversion and is never
    // taken for busy.
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && ((code & 0xFF) == 5 || (code & 0xFF) == 6);
}

bool IsAccessError(const QSqlError& error)
{
    // SQLITE_PERM, SQLITE_READONLY (a hot journal the user may not roll
    // back among them), SQLITE_CANTOPEN and SQLITE_AUTH, extended codes included.
    bool ok = false;
    // Masked in the same way: 776, a read-only database whose journal needs rolling back, is 8 + 3
    // * 256 and gives 8. Without a native code the value is 0 and ok is false.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (code == 3 || code == 8 || code == 14 || code == 23);
}

// Goes from cheap checks to costly ones and stops at the first finding: the path, the right to
// read, the size, the open, then the content. An empty result alone does not mean sound; a caller
// that passes no busy or denied cannot tell those cases from a good file.
QString DatabaseDamage(const QString& path, QString* busy, QString* denied, QString* absent)
{
    if (busy)
        busy->clear();
    if (denied)
        denied->clear();
    if (absent)
        absent->clear();
    const QFileInfo info(path);
    QString unusable = solvane::UnusableAsFile(path);
    if (!unusable.isEmpty() || !info.isFile()) {
        // Nothing of the catalogue is known to be wrong: what the path
        // leads to may come back as it was.
        if (unusable.isEmpty())
            unusable = solvane::OpenFailure(ENOENT);
        if (!absent)
            return unusable;
        *absent = unusable;
        return QString();
    }
    // One the user may not read is not damaged, only out of reach.
    {
        // A plain open shows the system's own error code, which separates missing rights from
        // other failures. The block closes the file before SQLite opens it, because under POSIX
        // closing any descriptor of a file drops the locks the process holds on it.
        QFile file;
        QString why;
        int error = 0;
        if (!solvane::OpenForReading(file, path, &why, &error)) {
            if (error == EACCES || error == EPERM) {
                if (denied)
                    *denied = why;
                return QString();
            }
            return why;
        }
    }
    // SQLite accepts a file of zero bytes as a new, empty database, so without this test the
    // reason given would be a missing table.
    if (info.size() == 0)
        return QCoreApplication::translate("ImplantCatalogue", "the file is empty");
    SqliteManager db;
    if (!db.OpenDB(path)) {
        if (IsAccessError(db.OpenError())) {
            if (denied)
                *denied = db.OpenError().text().trimmed();
            return QString();
        }
        return QCoreApplication::translate("ImplantCatalogue", "the database cannot be opened");
    }
    QString why;
    {
        QSqlQuery query(db.GetDatabase());
        query.setForwardOnly(true);
        bool locked = false;
        bool refused = false;
        // An empty why means sound, so damage without an error text gets a general one. That
        // happens, for instance, when the page check yields no row and no error.
        auto damaged = [&](const QString& text) {
            why = text.trimmed().isEmpty() ? QCoreApplication::translate("ImplantCatalogue", "the database is damaged")
                                           : text.trimmed();
        };
        // In use by another connection after the busy timeout, or out of
        // the user's rights: nothing is known of its pages, so it is not
        // taken for damaged.
        auto failed = [&]() {
            if (IsBusyError(query.lastError()))
                locked = true;
            else if (IsAccessError(query.lastError()))
                refused = true;
            if (locked || refused)
                why = query.lastError().text().trimmed();
            else
                damaged(query.lastError().text());
        };
        // Every page of the file, then every row of the tables the program reads.
        if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next())
            failed();
        else if (query.value(0).toString() != QLatin1String("ok"))
            damaged(query.value(0).toString());
        // The page check does not know which tables the program needs, so a missing one shows up
        // only here. The first reason found ends the loop, which keeps a later table from
        // overwriting it.
        for (const char* table : {"TB_COMPANY", "TB_PRODUCT_LINE", "TB_FIXTURE", "TB_ABUTMENT", "TB_CROWN"}) {
            if (!why.isEmpty())
                break;
            if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)))) {
                failed();
                break;
            }
            // The empty body is intended: stepping through the rows makes SQLite read them, and a
            // page that cannot be read then shows up in lastError.
            while (query.next()) {
            }
            if (query.lastError().isValid())
                failed();
        }
        query.finish();
        // For a lock or missing rights the text moves to the caller's string and why is cleared,
        // as a filled result would be taken for damage and the file moved aside.
        if (locked) {
            if (busy)
                *busy = why.isEmpty() ? QStringLiteral("database is locked") : why;
            why.clear();
        } else if (refused) {
            if (denied)
                *denied = why;
            why.clear();
        }
    }
    db.CloseDB();
    return why;
}

QString DBFolder()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Data/Implant"));
}

QString FilePathIn(const QString& folder, const QString& name)
{
    return folder + QDir::separator() + name;
}

// Strict on purpose of containment: "a..b" is refused although it leads nowhere, and a backslash
// is refused on each platform. An empty text passes, which ReadCrownCatalog relies on when it
// hands over an empty company.
bool IsSafePathPart(const QString& text)
{
    return !text.contains(QLatin1String("..")) && !text.contains(QLatin1Char('/'))
        && !text.contains(QLatin1Char('\\')) && !QDir::isAbsolutePath(text);
}

bool ReadFixtureCatalog(const QString& folder, std::vector<FixtureInfo>& list, QString* reason)
{
    list.clear();
    const bool ok = readRows(folder, kFixtureQuery, reason, [&](const QSqlQuery& q) {
        const QString company = q.value(1).toString();
        const QString file = q.value(13).toString();
        if (!pathPartsSafe("TB_FIXTURE", q.value(0), company, file))
            return;
        FixtureInfo info;
        // The id of a fixture record is its ModelName, whereas abutments and crowns take the ID
        // column.
        info.m_strID = q.value(4).toString();
        info.m_strProduct = q.value(3).toString();
        info.m_strPlatform = oneDecimalOfDouble(q.value(5));
        info.m_strBody = formatOfFloat("%.1f", q.value(6));
        info.m_strLength = formatOfFloat("%.1f", q.value(7));
        info.m_strGH = formatOfFloat("%.1f", q.value(9));
        info.m_strUseAbutment = q.value(12).toString();
        // Company "A" and file "f.stl" give "<folder>//A//f.stl". The doubled slashes do no harm
        // when the file is opened, but the text differs from a normalized path, so compare such
        // paths with care.
        info.m_strFilePath = folder + QLatin1String("//") + company + QLatin1String("//") + file;
        list.push_back(info);
    });
    // A failure midway leaves the rows read so far in the list; they go, so that a partial
    // catalogue is not mistaken for a short one.
    if (!ok)
        list.clear();
    return ok;
}

bool ReadAbutmentCatalog(const QString& folder, std::vector<AbutmentInfo>& list, QString* reason)
{
    list.clear();
    const QString parent = parentFolder(folder);
    const bool ok = readRows(folder, kAbutmentQuery, reason, [&](const QSqlQuery& q) {
        const QString company = q.value(1).toString();
        const QString file = q.value(12).toString();
        if (!pathPartsSafe("TB_ABUTMENT", q.value(0), company, file))
            return;
        AbutmentInfo info;
        info.m_strID = q.value(0).toString();
        info.m_strProduct = q.value(3).toString();
        info.m_strProductLineID = q.value(2).toString();
        info.m_strModel = q.value(4).toString();
        info.m_strPlatform = oneDecimalOfDouble(q.value(5));
        info.m_strGH = formatOfFloat("%.1f", q.value(6));
        info.m_strType = q.value(10).toString();
        // Abutment lengths carry two decimals and fixture lengths one: a stored 5.5 becomes "5.50"
        // here and "5.5" there. FindAbutment compares these texts, so a wanted record needs the
        // same two decimals.
        info.m_strLength = formatOfFloat("%.2f", q.value(7));
        info.m_strUnderLength = formatOfFloat("%.2f", q.value(8));
        info.m_strStrength = q.value(11).toString();
        info.m_strAngle = formatOfFloat("%.1f", q.value(9));
        info.m_strFilePath = parent + QLatin1String("//Abutment") + QLatin1String("//") + company
            + QLatin1String("//") + file;
        list.push_back(info);
    });
    if (!ok)
        list.clear();
    return ok;
}

bool ReadCrownCatalog(const QString& folder, std::vector<CrownInfo>& list, QString* reason)
{
    list.clear();
    const QString parent = parentFolder(folder);
    const bool ok = readRows(folder, kCrownQuery, reason, [&](const QSqlQuery& q) {
        const QString file = q.value(1).toString();
        // The crown query has no company column, so only the file name needs checking; the folders
        // above it are fixed in the path below.
        if (!pathPartsSafe("TB_CROWN", q.value(0), QString(), file))
            return;
        CrownInfo info;
        info.m_strID = q.value(0).toString();
        info.m_strFilePath = parent + QLatin1String("//Crown") + QLatin1String("//Velmora") + QLatin1String("//")
            + file;
        list.push_back(info);
    });
    if (!ok)
        list.clear();
    return ok;
}

// Compares texts, not numbers, so "4" does not find "4.0". The result points into the caller's
// list and is valid only until that list is changed or refilled.
const FixtureInfo* FindFixture(const std::vector<FixtureInfo>& list, const FixtureInfo& wanted)
{
    for (const FixtureInfo& e : list)
        if (e.m_strProduct == wanted.m_strProduct && e.m_strPlatform == wanted.m_strPlatform
            && e.m_strBody == wanted.m_strBody && e.m_strLength == wanted.m_strLength)
            return &e;
    return nullptr;
}

// Both the length and the under-length must match. GH, angle and type are not part of the key, so
// of several records differing only in those the first one is returned.
const AbutmentInfo* FindAbutment(const std::vector<AbutmentInfo>& list, const AbutmentInfo& wanted)
{
    for (const AbutmentInfo& e : list)
        if (e.m_strProduct == wanted.m_strProduct && e.m_strPlatform == wanted.m_strPlatform
            && e.m_strLength == wanted.m_strLength && e.m_strUnderLength == wanted.m_strUnderLength)
            return &e;
    return nullptr;
}

const CrownInfo* FindCrown(const std::vector<CrownInfo>& list, const QString& id)
{
    for (const CrownInfo& e : list)
        if (e.m_strID == id)
            return &e;
    return nullptr;
}

} // namespace ImplantCatalogue
