/*
 * Keeps a single SQLite connection and runs SQL text on it. Both OpenDB forms end in open, which
 * drops the previous connection, registers a new one under a fresh name and keeps the reason when
 * that fails. ExecuteQuery runs single statements, and LoadScript feeds it a file line by line;
 * both need an open connection first. Failures come back as false, an empty record or an empty
 * text.
 */
#include "DB/Framework/SqliteManager.h"
#include "Utils/FileRead.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <atomic>
#include <exception>
#include <QLoggingCategory>

#include "DB/Framework/DbLogPlace.h"

// Progress of the database, off unless QT_LOGGING_RULES turns it on.
Q_LOGGING_CATEGORY(lcDatabase, "solvane.database", QtInfoMsg)

static constexpr const char kSqliteLogSource[] = "DB\\Framework\\SqliteManager";
#define SQLITE_LOG_PLACE SOLVANE_DB_LOG_PLACE(kSqliteLogSource)

namespace {

// The count is raised before it is used, so the first name ends in 1; being atomic, it gives no
// two callers the same number.
QString nextConnectionName()
{
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("solvane_catalogue_%1").arg(++counter);
}

bool FirstOpenOf(const QString& name)
{
    static QMutex mutex;
    static QSet<QString> opened;
    const QMutexLocker lock(&mutex);
    // The absolute path is the key, so a relative and an absolute name for one file count as the
    // same file.
    const QString key = QFileInfo(name).absoluteFilePath();
    if (opened.contains(key))
        return false;
    opened.insert(key);
    return true;
}

} // namespace

SqliteManager::~SqliteManager()
{
    CloseDB();
}

bool SqliteManager::OpenDB(const QString& name)
{
    if (name.isEmpty()) {
        qCritical().noquote() << SQLITE_LOG_PLACE << "DB name is null or emptry.";
        return false;
    }
    return open(name, QString(), QString(), false);
}

bool SqliteManager::OpenDB(const QString& name, const QString& user, const QString& password)
{
    if (name.isEmpty()) {
        qWarning().noquote() << SQLITE_LOG_PLACE << "DB name is null or empty.";
        return false;
    }
    return open(name, user, password, true);
}

bool SqliteManager::open(const QString& name, const QString& user, const QString& password, bool withCredentials)
{
    // The old connection goes first, so m_db is not overwritten while its name is still
    // registered. A failed open therefore also leaves the earlier database closed.
    CloseDB();
    m_openError = QSqlError();
    m_strDBName = name;
    if (withCredentials) {
        m_strUserName = user;
        m_strPassword = password;
    }
    // Tested before the open, which creates a missing file.
    if (!QFileInfo::exists(name))
        m_bNewDatabase = true;

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nextConnectionName());
    m_db.setDatabaseName(name);
    if (withCredentials) {
        m_db.setUserName(user);
        m_db.setPassword(password);
    }
    if (!m_db.open()) {
        qCritical().noquote() << SQLITE_LOG_PLACE << "Error : " + m_db.lastError().text();
        // Copied before CloseDB, which replaces m_db and loses its error; afterwards OpenError
        // still has the reason.
        m_openError = m_db.lastError();
        CloseDB();
        return false;
    }
    if (!m_db.isOpen()) {
        CloseDB();
        return false;
    }
    // The catalogue is opened for every list it reads: said once a file.
    if (FirstOpenOf(name))
        qCDebug(lcDatabase) << "Success to open Database.";
    return true;
}

void SqliteManager::CloseDB()
{
    if (!m_db.isValid())
        return;
    // The name is read while the handle is still valid. The empty handle then releases m_db's
    // reference, because Qt expects nothing to use a connection any more when removeDatabase is
    // called.
    const QString connection = m_db.connectionName();
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
}

bool SqliteManager::IsOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

bool SqliteManager::ExecuteQuery(const QString& sql)
{
    if (sql.isEmpty()) {
        qCritical().noquote() << SQLITE_LOG_PLACE << "SQL Query is null or empty.";
        return false;
    }
    if (!IsOpen()) {
        qWarning().noquote() << SQLITE_LOG_PLACE << "Database is not opened.";
        return false;
    }
    try {
        QSqlQuery query(m_db);
        if (!query.exec(sql)) {
            qWarning().noquote() << SQLITE_LOG_PLACE << query.lastError().text();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        qWarning().noquote() << SQLITE_LOG_PLACE << QStringLiteral("Error %1 : ").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// The query is executed but not stepped to a row, so the record describes the result's columns
// without a row's values. An empty record stands for empty SQL, a closed connection or a failed
// statement.
QSqlRecord SqliteManager::GetRecordByQuery(const QString& sql) const
{
    if (sql.isEmpty()) {
        qCritical().noquote() << SQLITE_LOG_PLACE << "Can not execute query. SQL Query is null or empty.";
        return QSqlRecord();
    }
    if (!IsOpen())
        return QSqlRecord();
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        return QSqlRecord();
    return query.record();
}

bool SqliteManager::LoadScript(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        qCritical().noquote() << SQLITE_LOG_PLACE << QStringLiteral("Script File does not exist.\n - Path : %1").arg(path);
        return false;
    }
    // The catalogue's whole content as statements is a few megabytes.
    constexpr qint64 kMaxBytes = 64 * 1024 * 1024;
    QByteArray bytes;
    QString why;
    if (!solvane::ReadWholeFile(path, &bytes, kMaxBytes, &why)) {
        qCritical().noquote() << SQLITE_LOG_PLACE << QStringLiteral("Can not open Script File.\n - Path : %1 (%2)").arg(path, why);
        return false;
    }
    try {
        QTextStream stream(bytes);
        while (!stream.atEnd()) {
            const QString line = stream.readLine().trimmed();
            if (!ExecuteQuery(line)) {
                qWarning().noquote() << SQLITE_LOG_PLACE << QStringLiteral("Can NOT execute the Query.\n : %1").arg(line);
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        qWarning().noquote() << SQLITE_LOG_PLACE << QStringLiteral("Error %1 : ").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

QString SqliteManager::GetLastErrorText() const
{
    return m_db.isValid() ? m_db.lastError().text() : QString();
}

// The open test comes first, so on a closed manager the three transaction calls return false
// without reaching the driver.
bool SqliteManager::BeginTransaction()
{
    return IsOpen() && m_db.transaction();
}

bool SqliteManager::Rollback()
{
    return IsOpen() && m_db.rollback();
}

bool SqliteManager::Commit()
{
    return IsOpen() && m_db.commit();
}
