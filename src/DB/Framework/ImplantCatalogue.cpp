#include "DB/Framework/ImplantCatalogue.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "DB/Framework/SqliteManager.h"
#include "Utils/BaseFolder.h"

namespace ImplantCatalogue {

namespace {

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

QString formatOfFloat(const char* format, const QVariant& v)
{
    return QString::asprintf(format, static_cast<double>(v.toFloat()));
}

QString parentFolder(const QString& folder)
{
    QDir dir(folder);
    dir.cdUp();
    return dir.path();
}

bool pathPartsSafe(const char* table, const QVariant& id, const QString& company, const QString& file)
{
    if (IsSafePathPart(company) && IsSafePathPart(file))
        return true;
    qWarning().noquote() << QStringLiteral("Skipped %1 row %2: its model path leaves the catalogue folder.")
                                .arg(QLatin1String(table), id.toString());
    return false;
}

// Runs one of the fixed queries on the catalogue in folder and hands every
// row to add.
template <typename AddRow>
bool readRows(const QString& folder, const char* sql, AddRow add)
{
    const QString path = FilePathIn(folder, DatabaseFileName());
    // Never let the open create an empty catalogue.
    if (!QFileInfo(path).isFile()) {
        qWarning().noquote() << QStringLiteral("Implant DB does not exist: %1").arg(path);
        return false;
    }
    SqliteManager db;
    if (!db.OpenDB(path))
        return false;
    bool ok = true;
    {
        QSqlQuery query(db.GetDatabase());
        if (!query.exec(QLatin1String(sql))) {
            qWarning() << query.lastError().text();
            ok = false;
        } else {
            while (query.next())
                add(query);
        }
        query.finish();
    }
    db.CloseDB();
    return ok;
}

} // namespace

QString DBFolder()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Data/Implant"));
}

QString FilePathIn(const QString& folder, const QString& name)
{
    return folder + QDir::separator() + name;
}

bool IsSafePathPart(const QString& text)
{
    return !text.contains(QLatin1String("..")) && !text.contains(QLatin1Char('/'))
        && !text.contains(QLatin1Char('\\')) && !QDir::isAbsolutePath(text);
}

bool ReadFixtureCatalog(const QString& folder, std::vector<FixtureInfo>& list)
{
    list.clear();
    return readRows(folder, kFixtureQuery, [&](const QSqlQuery& q) {
        const QString company = q.value(1).toString();
        const QString file = q.value(13).toString();
        if (!pathPartsSafe("TB_FIXTURE", q.value(0), company, file))
            return;
        FixtureInfo info;
        info.m_strID = q.value(4).toString();
        info.m_strProduct = q.value(3).toString();
        info.m_strPlatform = oneDecimalOfDouble(q.value(5));
        info.m_strBody = formatOfFloat("%.1f", q.value(6));
        info.m_strLength = formatOfFloat("%.1f", q.value(7));
        info.m_strGH = formatOfFloat("%.1f", q.value(9));
        info.m_strUseAbutment = q.value(12).toString();
        info.m_strFilePath = folder + QLatin1String("//") + company + QLatin1String("//") + file;
        list.push_back(info);
    });
}

bool ReadAbutmentCatalog(const QString& folder, std::vector<AbutmentInfo>& list)
{
    list.clear();
    const QString parent = parentFolder(folder);
    return readRows(folder, kAbutmentQuery, [&](const QSqlQuery& q) {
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
        info.m_strLength = formatOfFloat("%.2f", q.value(7));
        info.m_strUnderLength = formatOfFloat("%.2f", q.value(8));
        info.m_strStrength = q.value(11).toString();
        info.m_strAngle = formatOfFloat("%.1f", q.value(9));
        info.m_strFilePath = parent + QLatin1String("//Abutment") + QLatin1String("//") + company
            + QLatin1String("//") + file;
        list.push_back(info);
    });
}

bool ReadCrownCatalog(const QString& folder, std::vector<CrownInfo>& list)
{
    list.clear();
    const QString parent = parentFolder(folder);
    return readRows(folder, kCrownQuery, [&](const QSqlQuery& q) {
        const QString file = q.value(1).toString();
        if (!pathPartsSafe("TB_CROWN", q.value(0), QString(), file))
            return;
        CrownInfo info;
        info.m_strID = q.value(0).toString();
        info.m_strFilePath = parent + QLatin1String("//Crown") + QLatin1String("//Velmora") + QLatin1String("//")
            + file;
        list.push_back(info);
    });
}

const FixtureInfo* FindFixture(const std::vector<FixtureInfo>& list, const FixtureInfo& wanted)
{
    for (const FixtureInfo& e : list)
        if (e.m_strProduct == wanted.m_strProduct && e.m_strPlatform == wanted.m_strPlatform
            && e.m_strBody == wanted.m_strBody && e.m_strLength == wanted.m_strLength)
            return &e;
    return nullptr;
}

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
