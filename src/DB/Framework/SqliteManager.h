#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>

// One connection to an SQLite database file through the QSQLITE driver.
// Every open registers a connection under a name of its own, removed again
// on close, so several managers never replace each other's connection.
// Build queries on GetDatabase() only while the manager is open, and let
// them go before CloseDB.
class SqliteManager
{
public:
    SqliteManager() = default;
    ~SqliteManager();
    SqliteManager(const SqliteManager&) = delete;
    SqliteManager& operator=(const SqliteManager&) = delete;

    bool OpenDB(const QString& name);
    bool OpenDB(const QString& name, const QString& user, const QString& password);
    void CloseDB();
    bool IsOpen() const;
    // True when no file existed under the name at an open; never cleared.
    bool IsNewDatabase() const { return m_bNewDatabase; }
    QSqlDatabase GetDatabase() const { return m_db; }

    // Runs exactly one statement on the open connection.
    bool ExecuteQuery(const QString& sql);
    QSqlRecord GetRecordByQuery(const QString& sql) const;
    // Runs a script file, one complete statement per line; stops at the
    // first line that fails (a blank line fails).
    bool LoadScript(const QString& path);
    QString GetLastErrorText() const;
    // Why the last OpenDB failed; no error after a successful one.
    QSqlError OpenError() const { return m_openError; }

    bool BeginTransaction();
    bool Rollback();
    bool Commit();

private:
    bool open(const QString& name, const QString& user, const QString& password, bool withCredentials);

    QSqlDatabase m_db;
    QSqlError m_openError;
    QString m_strDBName;
    QString m_strUserName;
    QString m_strPassword;
    bool m_bNewDatabase = false;
};
