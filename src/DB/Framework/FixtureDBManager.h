#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "DB/Framework/ImplantInfo.h"
#include "DB/Framework/SqliteManager.h"

// Makes sure the implant catalogue database exists, creating it from its two
// scripts when the file is missing, and reads companies, product lines and
// fixtures with lookups by id. The manager owns the records; lookups hand
// out pointers valid while it lives.
class FixtureDBManager
{
public:
    // folder: the catalogue folder; empty takes ImplantCatalogue::DBFolder().
    explicit FixtureDBManager(const QString& folder = QString());
    ~FixtureDBManager();
    FixtureDBManager(const FixtureDBManager&) = delete;
    FixtureDBManager& operator=(const FixtureDBManager&) = delete;

    // Opens (creating when missing) and reads the catalogue; closes the
    // connection on success. A damaged database is moved aside with its
    // journal and write-ahead log and built anew from the scripts
    // (DamageFound and DamagedCopy then say so). One that another
    // connection keeps locked past the busy timeout is left as it is: false,
    // and BusyFound says why; so is one out of the user's reach (DeniedFound),
    // and a path that leads to no file (AbsentFound).
    bool BuildImplantDataFromDB();
    // Why the last build found the database in use; empty when it was not.
    QString BusyFound() const { return m_strBusy; }
    // Why the last build found the database out of this user's reach (no
    // right to read it, or to roll back its journal); empty when it was not.
    // Such a file is left as it is.
    QString DeniedFound() const { return m_strDenied; }
    // Why the last build found that the catalogue's path leads to no file (a
    // link whose target is not there, a folder); empty when it did. Nothing
    // is moved or built in its place.
    QString AbsentFound() const { return m_strAbsent; }
    // Why the last build found the database damaged; empty when it was not.
    QString DamageFound() const { return m_strDamage; }
    // Where the damaged database was kept.
    QString DamagedCopy() const { return m_strDamagedCopy; }
    // Builds the database from the scripts in "<name>.tmp" within one
    // transaction and renames it into place; on any failure no file remains.
    bool CreateImplantDB();
    bool BuildCompanyList();
    bool BuildProductLineInfoList();
    bool BuildFixtureInfoList();

    FixtureCompany* GetCompanyInfoByID(int id) const;
    FixtureProductLine* GetProductLineInfoByID(int id) const;
    FixtureInfo* GetFixtureInfoByID(int id) const;

    const std::vector<std::unique_ptr<FixtureCompany>>& GetCompanyList() const { return m_listCompany; }
    const std::vector<std::unique_ptr<FixtureProductLine>>& GetProductLineList() const { return m_listProductLine; }
    const std::vector<std::unique_ptr<FixtureInfo>>& GetFixtureInfoList() const { return m_listFixtureInfo; }

    QString DatabasePath() const;

private:
    // Renames path and its journal, write-ahead log and shared-memory file
    // to aside and the same names beside it; false with nothing moved.
    bool SetAside(const QString& path, const QString& aside);

    QString m_strFolder;
    QString m_strDamage;
    QString m_strDamagedCopy;
    QString m_strBusy;
    QString m_strDenied;
    QString m_strAbsent;
    SqliteManager m_sqliteMgr;
    std::vector<std::unique_ptr<FixtureCompany>> m_listCompany;
    std::vector<std::unique_ptr<FixtureProductLine>> m_listProductLine;
    std::vector<std::unique_ptr<FixtureInfo>> m_listFixtureInfo;
};
