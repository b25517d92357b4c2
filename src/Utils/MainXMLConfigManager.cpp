#include "Utils/MainXMLConfigManager.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "AppMessages.h"
#include "Utils/BaseFolder.h"

namespace {

const char* const kRootName = "ApplicationSetting";

// Whether the bytes are a settings document: well-formed with the right root.
bool IsSettingDocument(const QByteArray& bytes)
{
    QDomDocument doc;
    if (!doc.setContent(bytes, false))
        return false;
    return doc.documentElement().tagName() == QLatin1String(kRootName);
}

bool ReadAll(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Writes bytes through an opened save file and commits them only when every
// byte reached the disk; commit alone does not see a failed flush.
bool CommitAll(QSaveFile& file, const QByteArray& bytes)
{
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && CommitAll(file, bytes);
}

QList<QDomElement> ElementsNamed(const QDomElement& root, const QString& key)
{
    QList<QDomElement> result;
    const QDomNodeList nodes = root.elementsByTagName(key);
    for (int i = 0; i < nodes.size(); ++i)
        result.append(nodes.at(i).toElement());
    return result;
}

} // namespace

MainXMLConfigManager::MainXMLConfigManager()
{
    m_baseDir = QDir(solvane::AppBaseFolder());
    InitFolderList();
    CreateFolders();
    m_strConfigPath = m_baseDir.filePath(QStringLiteral("Config/Config.xml"));
    m_strBackUpPath = m_baseDir.filePath(QStringLiteral("Config/ConfigBackUp.xml"));
    EnsureSettingFile();
    m_bLoaded = LoadSettingFile(m_strConfigPath);
    if (!m_bLoaded)
        qDebug() << "Load Failed";
}

MainXMLConfigManager::~MainXMLConfigManager() = default;

MainXMLConfigManager* MainXMLConfigManager::GetInstance()
{
    static MainXMLConfigManager instance;
    return &instance;
}

QString MainXMLConfigManager::TemplatePath()
{
    return QStringLiteral(":/solvaneViewer/Resources/Config/Config.xml");
}

void MainXMLConfigManager::InitFolderList()
{
    m_folderList = QStringList{
        QStringLiteral("Config"),        QStringLiteral("Data"),
        QStringLiteral("Data/DB"),       QStringLiteral("Data/Implant"),
        QStringLiteral("Data/Language"), QStringLiteral("App"),
        QStringLiteral("App/Gallery"),   QStringLiteral("App/Splash"),
        QStringLiteral("Capture-Data"),  QStringLiteral("Gallery-Data"),
        QStringLiteral("Report-Data"),   QStringLiteral("ProjectFiles")};
}

bool MainXMLConfigManager::CreateFolders()
{
    for (const QString& folder : qAsConst(m_folderList)) {
        const QString path = m_baseDir.filePath(folder);
        if (QFileInfo(path).isDir())
            continue;
        if (!QDir().mkpath(path)) {
            qWarning() << "Cannot create folder" << path;
            return false;
        }
    }
    return true;
}

void MainXMLConfigManager::EnsureSettingFile()
{
    const QFileInfo info(m_strConfigPath);
    QByteArray bytes;
    QString aside; // where a damaged file was kept
    if (info.exists()) {
        if (!ReadAll(m_strConfigPath, &bytes))
            return; // unreadable is not damaged: leave it to the user
        if (IsSettingDocument(bytes))
            return;
        aside = m_strConfigPath + QStringLiteral(".damaged-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        if (!QFile::rename(m_strConfigPath, aside)) {
            qWarning() << "Settings file is damaged and cannot be moved aside:" << m_strConfigPath;
            return;
        }
        bytes.clear();
    }

    // A lost or damaged file comes back from the backup, the user's settings
    // as they were at the first save; only without a usable one the template.
    const bool backUpExists = QFileInfo::exists(m_strBackUpPath);
    QByteArray backup;
    const bool fromBackUp = backUpExists && ReadAll(m_strBackUpPath, &backup) && IsSettingDocument(backup);
    if (fromBackUp) {
        bytes = backup;
    } else if (!ReadAll(TemplatePath(), &bytes)) {
        qWarning() << "Settings template is missing";
        return;
    }
    if (!WriteAll(m_strConfigPath, bytes)) {
        qWarning() << "Cannot write the settings file" << m_strConfigPath;
        return;
    }

    // A first start (no file, no backup) is nothing to report.
    if (!aside.isEmpty())
        m_eRecovery = fromBackUp ? Recovery::DamagedFromBackUp : Recovery::DamagedFromTemplate;
    else if (fromBackUp)
        m_eRecovery = Recovery::LostFromBackUp;
    else if (backUpExists)
        m_eRecovery = Recovery::LostFromTemplate;
    m_strDamagedAside = aside;
    if (m_eRecovery != Recovery::None)
        qWarning().noquote() << RecoveryNotice();
}

QString MainXMLConfigManager::RecoveryNotice() const
{
    // Composed when asked: the translation is installed only after the
    // settings that name the language were read.
    const QString file = QDir::toNativeSeparators(m_strConfigPath);
    const QString aside = QDir::toNativeSeparators(m_strDamagedAside);
    switch (m_eRecovery) {
    case Recovery::None: break;
    case Recovery::DamagedFromBackUp:
        return tr("The settings file %1 was damaged and has been restored from its backup copy. "
                  "Changes made since the backup was taken are lost.\n\nThe damaged file is kept as %2.")
            .arg(file, aside);
    case Recovery::DamagedFromTemplate:
        return tr("The settings file %1 was damaged and no usable backup copy was found, so the "
                  "default settings are used.\n\nThe damaged file is kept as %2.")
            .arg(file, aside);
    case Recovery::LostFromBackUp:
        return tr("The settings file %1 was missing and has been restored from its backup copy. "
                  "Changes made since the backup was taken are lost.")
            .arg(file);
    case Recovery::LostFromTemplate:
        return tr("The settings file %1 was missing and its backup copy cannot be used, so the "
                  "default settings are used.")
            .arg(file);
    }
    return QString();
}

bool MainXMLConfigManager::ShowRecoveryNotice(QWidget* parent)
{
    const QString notice = RecoveryNotice();
    if (notice.isEmpty())
        return false;
    m_eRecovery = Recovery::None;
    solvane::ShowMessage(parent, solvane::MessageKind::Warning, tr("Settings Restored"), notice);
    return true;
}

bool MainXMLConfigManager::LoadSettingFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&file, false))
        return false;
    m_document = doc;
    m_root = m_document.documentElement();
    return m_root.tagName() == QLatin1String(kRootName);
}

QString MainXMLConfigManager::GetValue(const QString& key) const
{
    if (m_root.isNull())
        return QString();
    const QDomNodeList nodes = m_root.elementsByTagName(key);
    if (nodes.isEmpty())
        return QString();
    return nodes.at(0).toElement().text();
}

QStringList MainXMLConfigManager::GetValueList(const QString& key) const
{
    QStringList list;
    if (m_root.isNull())
        return list;
    for (const QDomElement& e : ElementsNamed(m_root, key))
        list.append(e.text());
    return list;
}

bool MainXMLConfigManager::SetValue(const QString& key, const QString& value, const QString& group)
{
    if (m_root.isNull() || key.isEmpty() || value.isEmpty())
        return false;
    if (group.isEmpty()) {
        QDomElement element = m_root.firstChildElement(key);
        if (element.isNull()) {
            element = m_document.createElement(key);
            m_root.appendChild(element);
            element.appendChild(m_document.createTextNode(value));
        } else if (!element.hasChildNodes()) {
            element.appendChild(m_document.createTextNode(value));
        } else {
            element.firstChild().setNodeValue(value);
        }
        return true;
    }
    QDomElement element = m_root.firstChildElement(group).firstChildElement(key);
    if (!element.isNull() && element.hasChildNodes())
        element.firstChild().setNodeValue(value);
    return true;
}

bool MainXMLConfigManager::RemoveValue(const QString& key)
{
    if (m_root.isNull() || key.isEmpty())
        return false;
    const QList<QDomElement> elements = ElementsNamed(m_root, key);
    for (const QDomElement& e : elements)
        e.parentNode().removeChild(e);
    return !elements.isEmpty();
}

bool MainXMLConfigManager::RemoveValueFromBackUp(const QString& key)
{
    QByteArray bytes;
    if (!QFileInfo::exists(m_strBackUpPath))
        return true;
    if (!ReadAll(m_strBackUpPath, &bytes))
        return false;
    QDomDocument doc;
    if (!doc.setContent(bytes, false))
        return !bytes.contains(key.toUtf8()); // cannot edit what does not parse
    const QList<QDomElement> elements = ElementsNamed(doc.documentElement(), key);
    if (elements.isEmpty())
        return true;
    for (const QDomElement& e : elements)
        e.parentNode().removeChild(e);
    return WriteAll(m_strBackUpPath, doc.toByteArray(1));
}

QString MainXMLConfigManager::GetBackUpValue(const QString& key) const
{
    QByteArray bytes;
    QDomDocument doc;
    if (!ReadAll(m_strBackUpPath, &bytes) || !doc.setContent(bytes, false))
        return QString();
    const QList<QDomElement> elements = ElementsNamed(doc.documentElement(), key);
    return elements.isEmpty() ? QString() : elements.first().text();
}

bool MainXMLConfigManager::SaveConfigFile()
{
    return SaveSettingFile(m_strConfigPath);
}

bool MainXMLConfigManager::SaveSettingFile(const QString& path)
{
    if (!BackUpBeforeSettingFile())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug() << "Failed to open file for writing.";
        return false;
    }
    if (!CommitAll(file, m_document.toByteArray(1))) {
        qWarning() << "Failed to write the settings file" << path;
        return false;
    }
    return true;
}

bool MainXMLConfigManager::BackUpBeforeSettingFile()
{
    QFile file(m_strConfigPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to open file for reading.";
        return false;
    }
    QDomDocument doc;
    if (!doc.setContent(&file, false))
        return false;
    if (doc.documentElement().tagName() != QLatin1String(kRootName))
        return false;
    file.close();
    if (!QFileInfo::exists(m_strBackUpPath) && !QFile::copy(m_strConfigPath, m_strBackUpPath))
        qWarning() << "Cannot make the settings backup" << m_strBackUpPath;
    return true;
}
