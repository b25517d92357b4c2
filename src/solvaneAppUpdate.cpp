// Update check: the revision the update server announces against the one
// compiled into this program.
#include "solvaneApp.h"
#include "Utils/ProgramLog.h"

#include "Utils/BaseFolder.h"
#include "Utils/FileSave.h"
#include "Utils/FileRead.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#ifndef SOLVANE_REVISION
#define SOLVANE_REVISION 1
#endif

namespace {

const char* const kVersionFile = "3DViewer.xml";
// Its last part must equal kVersionFile: the download is saved under the name in the address but
// read under kVersionFile.
const char* const kVersionPath = "/Version/3DViewer.xml";
const int kDownloadTimeoutMs = 5000;
// The version files name a number or a path.
constexpr qint64 kMaxVersionFileBytes = 1024 * 1024;

// The program's own cache folder; created when missing.
QString cacheFolder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return QString();
    return dir;
}

// Text of the first element of that name below the root; null when there is none.
bool firstElementText(const QDomDocument& doc, const QString& name, QString* text)
{
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        return false;
    // Searches all levels below the root, and the root itself is no match; of several elements the
    // first in document order counts.
    const QDomNodeList list = root.elementsByTagName(name);
    if (list.isEmpty())
        return false;
    *text = list.at(0).toElement().text();
    return true;
}

} // namespace

int solvaneApp::InstalledRevision()
{
    return SOLVANE_REVISION;
}

// True means that m_nServerRevision was read from the server's file; comparing it with
// InstalledRevision() is left to the caller. A configuration file that exists but cannot be read
// or lacks its element ends the check before the server is asked, while a missing one does not.
bool solvaneApp::GetVersionInfo(bool interlocked)
{
    if (interlocked) {
        // The host's installation names our executable for the updater.
        const QString configPath =
            QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Config/solvaneImageViewerConfig.xml"));
        if (QFileInfo::exists(configPath)) {
            QByteArray bytes;
            if (!solvane::ReadWholeFile(configPath, &bytes, kMaxVersionFileBytes)) {
                qCDebug(lcProgram) << "Failed to open the file for reading.";
                return false;
            }
            QDomDocument doc;
            QString path;
            if (!doc.setContent(bytes) || !firstElementText(doc, QStringLiteral("ExecutableFileFullPath"), &path))
                return false;
            m_strExecutablePath = path;
        }
    }
    if (m_strUpdateServer.isEmpty())
        return false;
    const QString folder = cacheFolder();
    if (folder.isEmpty())
        return false;
    QString base = m_strUpdateServer;
    // A server address ending in one or more slashes would otherwise double them, as kVersionPath
    // begins with one.
    while (base.endsWith('/'))
        base.chop(1);
    return GetServerVerFile(base + QLatin1String(kVersionPath), folder);
}

bool solvaneApp::GetServerVerFile(const QString& url, const QString& folder)
{
    const QString versionPath = QDir(folder).filePath(QLatin1String(kVersionFile));
    // An older copy has to go first: after a failed download the existence check below would find
    // it and report its revision as the server's.
    if (QFileInfo::exists(versionPath))
        QFile::remove(versionPath);

    const QUrl address(url);
    // An address whose path ends in a slash gives no name; nothing is downloaded then, and the
    // existence check below returns false.
    const QString fileName = QFileInfo(address.path(QUrl::FullyDecoded)).fileName();
    if (address.isValid() && !fileName.isEmpty() && fileName != "." && fileName != "..") {
        QNetworkAccessManager manager;
        QNetworkRequest request(address);
        // Limits the time that passes without any data, not the length of the whole download.
        request.setTransferTimeout(kDownloadTimeoutMs);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply already finished has sent its signal, and a loop entered then would wait for
        // good. Key and mouse events are held back until the loop ends.
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (reply->error() == QNetworkReply::NoError) {
            QString reason;
            if (!solvane::SaveWholeFile(QDir(folder).filePath(fileName), reply->readAll(), &reason))
                qCDebug(lcProgram).noquote() << "Update check:" << reason;
        } else {
            qCDebug(lcProgram) << "Update check:" << reply->errorString();
        }
        delete reply;
    }

    if (!QFileInfo::exists(versionPath))
        return false;
    QByteArray bytes;
    if (!solvane::ReadWholeFile(versionPath, &bytes, kMaxVersionFileBytes)) {
        qCDebug(lcProgram) << "Failed to open the file for reading.";
        return false;
    }
    QDomDocument doc;
    QString text;
    if (!doc.setContent(bytes) || !firstElementText(doc, QStringLiteral("revisionNum"), &text))
        return false;
    m_nServerRevision = text.trimmed().toInt();
    return true;
}

int solvaneApp::GetInstalledVersion()
{
    // value() gives an empty text for a missing part, so "2.5" logs 2,5,0 before the revision. The
    // parts serve only the log; the revision alone is returned.
    const QStringList parts = QStringLiteral(SOLVANE_VERSION).split('.');
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    const int patch = parts.value(2).toInt();
    qCDebug(lcProgram, "version : %d,%d,%d,%d", major, minor, patch, InstalledRevision());
    return InstalledRevision();
}
