/*
 * Keeps the program's settings as one XML document in memory, with the files that protect it on
 * disk. Construction makes the folders, repairs or restores the settings file, loads it and
 * replaces numbers out of range, in that order, since each step relies on the one before. Lookups
 * and changes then work on the loaded document alone, and a change reaches the disk only with a
 * save, which first reads the file on disk again and makes the backup if there is none. What went
 * wrong at the start is remembered as state and put into words when the notice is asked for.
 */
#include "Utils/MainXMLConfigManager.h"
#include "Utils/ProgramLog.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

#include "AppMessages.h"
#include "Utils/BaseFolder.h"
#include "Utils/FileSave.h"
#include "Utils/FileRead.h"

namespace {

// A well-formed document with another root counts as damaged, both when the file is checked and
// when it is loaded.
const char* const kRootName = "ApplicationSetting";

// Whether the bytes are a settings document: well-formed with the right root.
bool IsSettingDocument(const QByteArray& bytes)
{
    // Without namespace processing the tag names compare as they are written. An empty file does
    // not parse, so it counts as damaged too.
    QDomDocument doc;
    if (!doc.setContent(bytes, false))
        return false;
    return doc.documentElement().tagName() == QLatin1String(kRootName);
}

// Settings of every page and preset are a few tens of kilobytes.
constexpr qint64 kMaxSettingBytes = 4 * 1024 * 1024;

bool ReadAll(const QString& path, QByteArray* bytes, QString* why = nullptr)
{
    return solvane::ReadWholeFile(path, bytes, kMaxSettingBytes, why);
}

// The settings' one secret: a password that an older version kept in
// clear text. A damaged copy kept for the user must not hold it, and a
// damaged file cannot be parsed, so it is cut out of the bytes: the text of
// every element of that name goes, and so does everything after an element
// that was cut off before its end.
QByteArray WithoutClearSecret(QByteArray bytes, bool* removed)
{
    // Both marks lack the closing '>', so a tag with attributes or spaces is found as well.
    static const QByteArray open("<FTPPW");
    static const QByteArray close("</FTPPW");
    const QByteArray before = bytes;
    int from = 0;
    for (;;) {
        const int at = bytes.indexOf(open, from);
        if (at < 0)
            break;
        const int after = at + open.size();
        // A name that ends with the file passes on to the search for '>' and is cut off there.
        // strchr also finds its own closing zero, so a zero byte after the name counts as the end
        // of the name.
        if (after < bytes.size() && !std::strchr(" \t\r\n/>", bytes.at(after))) {
            from = after; // another element whose name begins alike
            continue;
        }
        const int tagEnd = bytes.indexOf('>', after);
        // The tag itself is cut off, so the bytes go from its '<' on. When only the closing tag is
        // missing, below, the opening tag stays.
        if (tagEnd < 0) {
            bytes.truncate(at);
            break;
        }
        if (bytes.at(tagEnd - 1) == '/') {
            from = tagEnd + 1; // empty
            continue;
        }
        const int end = bytes.indexOf(close, tagEnd + 1);
        if (end < 0) {
            bytes.truncate(tagEnd + 1);
            break;
        }
        // In "<FTPPW>abc</FTPPW>" tagEnd is 6 and end is 10, so 3 bytes go from position 7, and
        // the search resumes at 14, behind the closing name. An element that was already empty
        // loses nothing, so it alone does not set removed.
        bytes.remove(tagEnd + 1, end - tagEnd - 1);
        from = tagEnd + 1 + close.size();
    }
    *removed = bytes != before;
    return bytes;
}

// The reason is logged here in any case, so callers add only what the failure means to them. On
// success why keeps what it held.
bool WriteAll(const QString& path, const QByteArray& bytes, QString* why = nullptr)
{
    QString reason;
    if (solvane::SaveWholeFile(path, bytes, &reason))
        return true;
    qWarning().noquote() << reason;
    if (why)
        *why = reason;
    return false;
}

// The numeric settings and what a usable value is. A value outside its
// range (a typo, "nan", a runaway number) would reach the views as it is.
struct NumberRule
{
    const char* key;
    // Both limits are usable values themselves: with 1 to 65535, 1 and 65535 pass and 0 and 65536
    // do not.
    double low;
    double high;
    bool whole; // an integer text
};

// A setting that is not listed here is loaded unchecked. Keys must match the element names
// exactly, and an element is found at any depth below the root.
const NumberRule kNumberRules[] = {
    {"BrightnessValue", 0, 100, false},
    {"ContrastValue", 0, 100, false},
    {"OpacityValue", 0, 100, false},
    {"HuValue", 0, 100, false},
    {"Windowing", 0, 100, false},
    {"ViewSetting_Slice_ThicknessValue", 0, 100, false},
    {"ViewSetting_Slice_ThicknessDefaultValue", 0, 100, false},
    {"MPR_Thickness", 0, 100, false},
    {"MPR_ThicknessValue", 0, 100, false},
    {"MPR_ThicknessDefaultValue", 0, 100, false},
    {"Nerve_DiameterValue", 0.1, 20, false},
    {"Nerve_DiameterDefaultValue", 0.1, 20, false},
    {"Slice_Thickness", 0, 100, false},
    {"SliceThicknessValue", 0, 100, false},
    {"SliceThicknessDefaultValue", 0, 100, false},
    {"Slice_Interval", 0.01, 100, false},
    {"SliceIntervalValue", 0.01, 100, false},
    {"SliceIntervalDefaultValue", 0.01, 100, false},
    {"Slice_Width", 1, 500, false},
    {"SliceWidthValue", 1, 500, false},
    {"SliceWidthDefaultValue", 1, 500, false},
    {"Anno_rFont_Size", 1, 400, true},
    {"FTPPort", 1, 65535, true},
};

bool IsUsableNumber(const QString& text, const NumberRule& rule)
{
    bool ok = false;
    const QString t = text.trimmed();
    const double v = rule.whole ? double(t.toLongLong(&ok, 10)) : t.toDouble(&ok);
    return ok && std::isfinite(v) && v >= rule.low && v <= rule.high;
}

// The list that Qt returns is live and changes with the document. Callers remove elements while
// they walk the result, so it is copied first; walking the live list would skip the neighbours of
// removed elements.
QList<QDomElement> ElementsNamed(const QDomElement& root, const QString& key)
{
    QList<QDomElement> result;
    const QDomNodeList nodes = root.elementsByTagName(key);
    for (int i = 0; i < nodes.size(); ++i)
        result.append(nodes.at(i).toElement());
    return result;
}

} // namespace

// The settings file lies in one of the folders, so these come first. When loading fails the
// numbers are left alone, as there may be no document to check.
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
        qCDebug(lcProgram) << "Load Failed";
    else
        ReplaceUnusableNumbers();
}

// Changes the document in memory only: the file keeps the unusable value until the next save. Each
// change is noted in m_replacedValues for ValuesNotice.
void MainXMLConfigManager::ReplaceUnusableNumbers()
{
    // Defaults come from the template, the settings as shipped.
    QByteArray bytes;
    QDomDocument shipped;
    if (ReadAll(TemplatePath(), &bytes))
        shipped.setContent(bytes, false);
    m_replacedValues.clear();
    for (const NumberRule& rule : kNumberRules) {
        const QString key = QLatin1String(rule.key);
        // The number of elements in the template tells the kind of setting: exactly one is a
        // single value with a default, while several, or none, give no default to choose.
        const QList<QDomElement> defaults = ElementsNamed(shipped.documentElement(), key);
        const QList<QDomElement> elements = ElementsNamed(m_root, key);
        for (int i = 0; i < elements.size(); ++i) {
            QDomElement e = elements[i];
            const QString text = e.text();
            if (text.isEmpty() || IsUsableNumber(text, rule))
                continue; // an empty value has its own fallback
            // A list entry is dropped; a single value takes the shipped one.
            const bool single = defaults.size() == 1;
            // For example, an FTPPort of 70000 is above 65535 and takes the template's port if
            // that has one FTPPort with a text. If the template cannot be read, fallback stays
            // empty and the element is removed.
            const QString fallback = single ? defaults.first().text() : QString();
            if (single && !fallback.isEmpty()) {
                // The text may be spread over several child nodes, such as text, CDATA and
                // comments, so all of them go before the default is put in.
                while (e.hasChildNodes())
                    e.removeChild(e.firstChild());
                e.appendChild(m_document.createTextNode(fallback));
            } else {
                e.parentNode().removeChild(e);
            }
            // An empty fallback marks an element that was removed; ValuesNotice chooses its
            // wording by it.
            m_replacedValues << ReplacedValue{key, text, fallback};
            qWarning().noquote() << QStringLiteral("Setting %1 in %2 has the unusable value \"%3\"")
                                        .arg(key, m_strConfigPath, text.left(40));
        }
    }
}

MainXMLConfigManager::~MainXMLConfigManager() = default;

// The first call builds the object, so the folder and file work of the constructor happens then,
// and later calls return the same object. The caller does not own it.
MainXMLConfigManager* MainXMLConfigManager::GetInstance()
{
    static MainXMLConfigManager instance;
    return &instance;
}

QString MainXMLConfigManager::TemplatePath()
{
    return QStringLiteral(":/solvaneViewer/Resources/Config/Config.xml");
}

// Reads one value without building the instance, so nothing is created, restored or reported. If
// the stored file is missing or damaged the template answers, not the backup, and the value is not
// checked against the number rules.
QString MainXMLConfigManager::PeekStoredValue(const QString& key)
{
    QByteArray bytes;
    const QString stored = QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Config/Config.xml"));
    if (!QFileInfo(stored).isFile() || !ReadAll(stored, &bytes) || !IsSettingDocument(bytes))
        ReadAll(TemplatePath(), &bytes);
    QDomDocument doc;
    if (!doc.setContent(bytes, false))
        return QString();
    const QList<QDomElement> found = ElementsNamed(doc.documentElement(), key);
    return found.isEmpty() ? QString() : found.first().text();
}

// The paths are relative to m_baseDir. Config must stay in the list, because the settings file and
// its backup are written there.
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

// Stops at the first folder that cannot be made, so those after it in the list are not tried. A
// link to a folder counts as that folder.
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

// A usable file is left as it is and an unreadable one is not touched. Otherwise what is there is
// first set aside, then the backup or the template is written in its place. Apart from Unreadable,
// a recovery state is set only once that write has succeeded.
void MainXMLConfigManager::EnsureSettingFile()
{
    // Done before the early returns below, so older copies are looked at on every start, even when
    // the settings file is fine.
    CleanSetAsideCopies();
    // exists() follows a link, so isSymLink() is asked as well: a link whose target is gone fails
    // the first and passes the second, and is then moved aside instead of being taken for a first
    // start.
    const QFileInfo info(m_strConfigPath);
    QByteArray bytes;
    QString aside; // where a damaged file was kept
    if (info.exists() || info.isSymLink()) {
        // A folder (or anything but a file) in its place is as unusable as a
        // damaged file; an unreadable file is left to the user, who is told.
        const bool file = info.isFile();
        QString why;
        if (file && !ReadAll(m_strConfigPath, &bytes, &why)) {
            m_eRecovery = Recovery::Unreadable;
            m_strUnreadableReason = why;
            qWarning().noquote() << RecoveryNotice();
            return;
        }
        if (file && IsSettingDocument(bytes))
            return;
        // CleanSetAsideCopies finds the copies by the ".damaged-" part, so the two must change
        // together. A name already taken, even by a dangling link, gets "-2" at its end, then "-3"
        // and so on.
        const QString stamp = m_strConfigPath + QStringLiteral(".damaged-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        aside = stamp;
        for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
            aside = stamp + QLatin1Char('-') + QString::number(n);
        if (file && !info.isSymLink()) {
            // Kept without the secret; the restored file then takes the
            // damaged one's place in one rename.
            if (!WriteAll(aside, WithoutClearSecret(bytes, &m_bSecretLeftOut))) {
                // Without a kept copy the damaged file stays in place, since restoring over it
                // would destroy the only one.
                qWarning() << "Settings file is damaged and no copy of it can be kept:" << m_strConfigPath;
                return;
            }
        } else if (!QDir().rename(m_strConfigPath, aside)) {
            qWarning() << "Settings file is damaged and cannot be moved aside:" << m_strConfigPath;
            return;
        }
        bytes.clear();
    }

    // A lost or damaged file comes back from the backup, the user's settings
    // as they were at the first save; only without a usable one the template.
    const bool backUpExists = QFileInfo::exists(m_strBackUpPath);
    QByteArray backup;
    // The backup has to pass the same test as the settings file; one that is cut off or has
    // another root is passed over for the template.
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
    // Must be set before RecoveryNotice is called below, which names this path in its text. It
    // stays empty when the file was merely missing.
    m_strDamagedAside = aside;
    if (m_eRecovery != Recovery::None)
        qWarning().noquote() << RecoveryNotice();
}

// A copy is written again only when something was cut from it, so the others keep their bytes and
// file times. One that cannot be read is skipped without stopping the rest.
void MainXMLConfigManager::CleanSetAsideCopies()
{
    // Copies kept by earlier starts may still hold the secret.
    const QDir folder(QFileInfo(m_strConfigPath).absolutePath());
    const QString pattern = QFileInfo(m_strConfigPath).fileName() + QStringLiteral(".damaged-*");
    // Links are left out, so the content of a file elsewhere is not rewritten through a link that
    // happens to have a matching name.
    const QFileInfoList copies = folder.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& copy : copies) {
        QByteArray bytes;
        bool removed = false;
        if (!ReadAll(copy.filePath(), &bytes))
            continue;
        const QByteArray clean = WithoutClearSecret(bytes, &removed);
        if (removed && !WriteAll(copy.filePath(), clean))
            qWarning() << "The clear FTP password stays in" << copy.filePath();
    }
}

QString MainXMLConfigManager::ValuesNotice() const
{
    if (m_replacedValues.isEmpty())
        return QString();
    QStringList lines;
    for (const ReplacedValue& r : m_replacedValues) {
        const QString shown = r.value.left(40);
        // arg() with several texts fills all places in one pass, so a "%1" inside a stored value
        // is shown as it is; chained calls would fill it in.
        lines << (r.fallback.isEmpty() ? tr("%1: \"%2\" is not a usable value; the entry is left out.").arg(r.key, shown)
                                       : tr("%1: \"%2\" is not a usable value; the default %3 is used.")
                                             .arg(r.key, shown, r.fallback));
    }
    return tr("Some settings in %1 cannot be used:\n%2")
        .arg(QDir::toNativeSeparators(m_strConfigPath), lines.join(QLatin1Char('\n')));
}

QString MainXMLConfigManager::RecoveryNotice() const
{
    // Composed when asked: the translation is installed only after the
    // settings that name the language were read.
    const QString file = QDir::toNativeSeparators(m_strConfigPath);
    const QString aside = QDir::toNativeSeparators(m_strDamagedAside);
    // Starts with a space because it is joined to the end of the sentence about the kept file.
    // Only the two damaged cases use it, as the others keep no copy.
    const QString secret =
        m_bSecretLeftOut ? QStringLiteral(" ") + tr("The FTP password it held in clear text was left out of the copy.")
                         : QString();
    switch (m_eRecovery) {
    case Recovery::None: break;
    case Recovery::Unreadable:
        return tr("The settings file %1 cannot be read: %2\n\nThe default settings are used, and changed "
                  "settings are not saved until the file can be read.")
            .arg(file, m_strUnreadableReason);
    case Recovery::DamagedFromBackUp:
        return tr("The settings file %1 was damaged and has been restored from its backup copy. "
                  "Changes made since the backup was taken are lost.\n\nThe damaged file is kept as %2.")
                   .arg(file, aside)
            + secret;
    case Recovery::DamagedFromTemplate:
        return tr("The settings file %1 was damaged and no usable backup copy was found, so the "
                  "default settings are used.\n\nThe damaged file is kept as %2.")
                   .arg(file, aside)
            + secret;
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

// Shows the recovery and the replaced values in one message and tells whether there was anything
// to show. A later call finds the state cleared and returns false.
bool MainXMLConfigManager::ShowRecoveryNotice(QWidget* parent)
{
    QStringList parts;
    for (const QString& part : {RecoveryNotice(), ValuesNotice()})
        if (!part.isEmpty())
            parts << part;
    const QString notice = parts.join(QStringLiteral("\n\n"));
    if (notice.isEmpty())
        return false;
    const QString title = m_eRecovery == Recovery::Unreadable ? tr("Settings File Error") : tr("Settings Restored");
    // Cleared only after the text and the title have been composed from it, and before the message
    // is shown. Saving does not depend on this state, because BackUpBeforeSettingFile reads the
    // file anew.
    m_eRecovery = Recovery::None;
    m_replacedValues.clear();
    solvane::ShowMessage(parent, solvane::MessageKind::Warning, title, notice);
    return true;
}

// Parses into a local document, so a file that cannot be read or parsed leaves the current
// settings as they were.
bool MainXMLConfigManager::LoadSettingFile(const QString& path)
{
    QByteArray bytes;
    if (!ReadAll(path, &bytes))
        return false;
    QDomDocument doc;
    if (!doc.setContent(bytes, false))
        return false;
    m_document = doc;
    // A handle into m_document, not a copy: what is changed through m_root is what SaveSettingFile
    // writes. The two must be set together.
    m_root = m_document.documentElement();
    return m_root.tagName() == QLatin1String(kRootName);
}

// Takes the first element of that name in document order, at any depth. A missing element and an
// empty one both give an empty text.
QString MainXMLConfigManager::GetValue(const QString& key) const
{
    if (m_root.isNull())
        return QString();
    const QDomNodeList nodes = m_root.elementsByTagName(key);
    if (nodes.isEmpty())
        return QString();
    return nodes.at(0).toElement().text();
}

// Empty elements are kept as empty texts, so positions in the list match the order of the elements
// in the document.
QStringList MainXMLConfigManager::GetValueList(const QString& key) const
{
    QStringList list;
    if (m_root.isNull())
        return list;
    for (const QDomElement& e : ElementsNamed(m_root, key))
        list.append(e.text());
    return list;
}

// Changes the document in memory; SaveConfigFile puts it on the disk. An empty value is refused,
// so a setting is taken away with RemoveValue instead.
bool MainXMLConfigManager::SetValue(const QString& key, const QString& value, const QString& group)
{
    if (m_root.isNull() || key.isEmpty() || value.isEmpty())
        return false;
    if (group.isEmpty()) {
        // Only direct children of the root are looked at here, unlike in GetValue, which searches
        // all depths. A missing element is added at the end of the root.
        QDomElement element = m_root.firstChildElement(key);
        if (element.isNull()) {
            element = m_document.createElement(key);
            m_root.appendChild(element);
            element.appendChild(m_document.createTextNode(value));
        } else if (!element.hasChildNodes()) {
            element.appendChild(m_document.createTextNode(value));
        } else {
            // An element with plain text has its text node as first child, so the node stays and
            // only its content changes.
            element.firstChild().setNodeValue(value);
        }
        return true;
    }
    QDomElement element = m_root.firstChildElement(group).firstChildElement(key);
    if (!element.isNull() && element.hasChildNodes())
        element.firstChild().setNodeValue(value);
    return true;
}

// Removes the elements of that name at all depths, in memory until the next save. False also means
// that there was none.
bool MainXMLConfigManager::RemoveValue(const QString& key)
{
    if (m_root.isNull() || key.isEmpty())
        return false;
    const QList<QDomElement> elements = ElementsNamed(m_root, key);
    for (const QDomElement& e : elements)
        e.parentNode().removeChild(e);
    return !elements.isEmpty();
}

// Edits the backup on the disk at once and leaves the loaded settings alone. True means the key is
// not in the backup, so a missing backup or a missing key succeeds, unlike in RemoveValue.
bool MainXMLConfigManager::RemoveValueFromBackUp(const QString& key)
{
    QByteArray bytes;
    if (!QFileInfo::exists(m_strBackUpPath))
        return true;
    if (!ReadAll(m_strBackUpPath, &bytes))
        return false;
    QDomDocument doc;
    if (!doc.setContent(bytes, false)) {
        // In bytes that do not parse the name is searched as plain text, so a longer name that
        // contains the key also gives false.
        if (key != QLatin1String("FTPPW"))
            return !bytes.contains(key.toUtf8()); // cannot edit what does not parse
        // The secret goes from the bytes, as from a copy set aside.
        bool removed = false;
        const QByteArray clean = WithoutClearSecret(bytes, &removed);
        return !removed || WriteAll(m_strBackUpPath, clean);
    }
    const QList<QDomElement> elements = ElementsNamed(doc.documentElement(), key);
    if (elements.isEmpty())
        return true;
    for (const QDomElement& e : elements)
        e.parentNode().removeChild(e);
    return WriteAll(m_strBackUpPath, doc.toByteArray(1));
}

// A missing or unreadable backup, one that does not parse and one without the key all give an
// empty text.
QString MainXMLConfigManager::GetBackUpValue(const QString& key) const
{
    QByteArray bytes;
    QDomDocument doc;
    if (!ReadAll(m_strBackUpPath, &bytes) || !doc.setContent(bytes, false))
        return QString();
    const QList<QDomElement> elements = ElementsNamed(doc.documentElement(), key);
    return elements.isEmpty() ? QString() : elements.first().text();
}

// The bytes are cut only in memory, to learn whether there was something to cut; the file stays
// unchanged. A backup that is a valid settings document gives false whatever it holds, as
// GetBackUpValue can read that one.
bool MainXMLConfigManager::BrokenBackUpHoldsSecret() const
{
    QByteArray bytes;
    if (!ReadAll(m_strBackUpPath, &bytes) || IsSettingDocument(bytes))
        return false;
    bool removed = false;
    WithoutClearSecret(bytes, &removed);
    return removed;
}

QByteArray MainXMLConfigManager::SettingsToShip() const
{
    QDomDocument doc;
    QByteArray bytes;
    // A deep copy, as a QDomDocument otherwise shares its nodes: removing the element below would
    // take the password out of the running settings too.
    if (!m_root.isNull())
        doc = m_document.cloneNode(true).toDocument();
    else if (ReadAll(TemplatePath(), &bytes))
        doc.setContent(bytes, false);
    for (const QDomElement& e : ElementsNamed(doc.documentElement(), QStringLiteral("FTPPW")))
        e.parentNode().removeChild(e);
    bool removed = false;
    // The second pass works on the text and also reaches what is no element to the parser, such as
    // a password element inside an XML comment.
    return WithoutClearSecret(doc.toByteArray(1), &removed);
}

bool MainXMLConfigManager::SaveConfigFile()
{
    return SaveSettingFile(m_strConfigPath);
}

// The check concerns the settings file in use, whatever path is written to. After an unreadable
// start the document in memory is empty, and without this check it would replace the user's
// settings. The last error is cleared first, so it is empty after a successful save.
bool MainXMLConfigManager::SaveSettingFile(const QString& path)
{
    m_strLastSaveError.clear();
    if (!BackUpBeforeSettingFile()) {
        m_strLastSaveError = tr("%1: the settings file on disk cannot be read to keep a backup copy")
                                 .arg(QDir::toNativeSeparators(m_strConfigPath));
        return false;
    }
    if (WriteAll(path, m_document.toByteArray(1), &m_strLastSaveError))
        return true;
    qCDebug(lcProgram) << "Failed to open file for writing.";
    return false;
}

// False stops the save: the file on disk is missing, cannot be read or is no settings document, so
// a damaged file does not become the backup either.
bool MainXMLConfigManager::BackUpBeforeSettingFile()
{
    QByteArray bytes;
    if (!ReadAll(m_strConfigPath, &bytes)) {
        qCDebug(lcProgram) << "Failed to open file for reading.";
        return false;
    }
    if (!IsSettingDocument(bytes))
        return false;
    // Written only when there is no backup yet, so later saves do not refresh it and it keeps the
    // state before the first save. Failing to write it is logged but does not stop the save.
    if (!QFileInfo::exists(m_strBackUpPath) && !WriteAll(m_strBackUpPath, bytes))
        qWarning() << "Cannot make the settings backup" << m_strBackUpPath;
    return true;
}
