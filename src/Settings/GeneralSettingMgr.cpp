/*
 * Holds the program-wide choices and puts the interface language in force. The constructor loads
 * the entries and then applies the language, so the first GetInstance call also installs the
 * translators. Later language choices change only the member. The getters settle empty or
 * unexpected entries, and SaveXML writes what they return. The model key material stays outside
 * this: it is read from the configuration at each request and has no member.
 */
#include "Settings/GeneralSettingMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

#include "Utils/BaseFolder.h"
#include "Utils/CryptographyHelper.h"
#include "Utils/FileRead.h"

GeneralSettingMgr::GeneralSettingMgr(MainXMLConfigManager* config) : XMLMgr(config)
{
    m_languages.insert(QStringLiteral("en"), QStringLiteral("English"));
    m_languages.insert(QStringLiteral("ko"), QStringLiteral("Korean"));
    LoadXML();
    // Needs the members just loaded, and an application object, without which Qt installs no
    // translator.
    ApplyLanguage();
}

GeneralSettingMgr::~GeneralSettingMgr()
{
    // The instance may outlive the application object at exit.
    if (QCoreApplication::instance()) {
        // Both translators are members, so the application must let go of them before they are
        // destroyed.
        QCoreApplication::removeTranslator(&m_translator);
        QCoreApplication::removeTranslator(&m_qtTranslator);
    }
}

GeneralSettingMgr* GeneralSettingMgr::GetInstance()
{
    static GeneralSettingMgr instance;
    return &instance;
}

bool GeneralSettingMgr::LoadXML()
{
    m_strToothNumber = Value(QStringLiteral("ToothNumberValue"));
    m_strToothNumberDefault = Value(QStringLiteral("ToothNumberDefault"));
    m_toothNumberList = List(QStringLiteral("ToothNumber"));
    m_strThirdPartyDefault = Value(QStringLiteral("ThirdPartySoftwareDefault"));
    m_strThirdParty = Value(QStringLiteral("ThirdPartySoftwareValue"));
    m_thirdPartyList = List(QStringLiteral("ThirdPartySoftware"));
    m_strLanguageDefault = Value(QStringLiteral("LanguageDefault"));
    m_strLanguage = Value(QStringLiteral("LanguageValue"));
    m_strEnableToolTip = Value(QStringLiteral("EnableToolTip"));
    m_strEnableToolTipDefault = Value(QStringLiteral("EnableToolTipDefault"));
    m_strEnableConsoleWindow = Value(QStringLiteral("EnableConsoleWindow"));
    m_strEnableConsoleWindowDefault = Value(QStringLiteral("EnableConsoleWindowDefault"));
    return true;
}

bool GeneralSettingMgr::SaveXML()
{
    return SetValues({{QStringLiteral("ToothNumberValue"), GetToothNumber()},
                      {QStringLiteral("ThirdPartySoftwareValue"), GetThirdPartySoftware()},
                      {QStringLiteral("LanguageValue"), GetLanguage()},
                      {QStringLiteral("EnableToolTip"), GetEnableToolTip()},
                      {QStringLiteral("EnableConsoleWindow"), GetEnableConsoleWindow()}});
}

QString GeneralSettingMgr::GetToothNumber() const
{
    return m_strToothNumber.isEmpty() ? m_strToothNumberDefault : m_strToothNumber;
}

QString GeneralSettingMgr::GetThirdPartySoftware() const
{
    return m_strThirdParty.isEmpty() ? m_strThirdPartyDefault : m_strThirdParty;
}

QString GeneralSettingMgr::GetLanguageName()
{
    return m_languages.value(GetLanguage());
}

void GeneralSettingMgr::SetLanguageByName(const QString& name)
{
    // An unknown name gives an empty code, so GetLanguage then falls back to the default.
    m_strLanguage = m_languages.key(name);
}

QStringList GeneralSettingMgr::GetLanguageList() const
{
    QStringList names;
    // QMap iterates in key order, so en comes before ko; a language without its translation file
    // is left out, English included.
    for (auto it = m_languages.cbegin(); it != m_languages.cend(); ++it) {
        if (QFileInfo::exists(GetTranslationFilePath(it.key())))
            names.append(it.value());
    }
    return names;
}

QString GeneralSettingMgr::TranslationFilePath(const QString& code)
{
    // Below the base folder in force, which a test may change after the first use.
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Data/Language/solvaneviewer_%1.qm").arg(code));
}

void GeneralSettingMgr::SetLanguage(const QString& code)
{
    // Only the stored choice: the interface changes its language at the next
    // start, all at once, never half of it while the program runs.
    m_strLanguage = code;
}

// False when neither entry names a language or the file cannot be read or loaded. With
// LanguageValue empty and LanguageDefault ko, it reads solvaneviewer_ko.qm. The caller must keep
// bytes unchanged while translator is in use, because load does not copy them, and has to install
// the translator itself.
bool GeneralSettingMgr::LoadStoredTranslation(QTranslator* translator, QByteArray* bytes)
{
    QString code = MainXMLConfigManager::PeekStoredValue(QStringLiteral("LanguageValue"));
    if (code.isEmpty())
        code = MainXMLConfigManager::PeekStoredValue(QStringLiteral("LanguageDefault"));
    return !code.isEmpty() && solvane::ReadWholeFile(TranslationFilePath(code), bytes, kMaxTranslationBytes)
        && translator->load(reinterpret_cast<const uchar*>(bytes->constData()), bytes->size());
}

void GeneralSettingMgr::ApplyLanguage()
{
    const QString code = GetLanguage();
    QLocale::setDefault(QLocale(code));
    // Taken out before reloading; when a load below fails, its translator stays out and the source
    // texts show.
    QCoreApplication::removeTranslator(&m_translator);
    QCoreApplication::removeTranslator(&m_qtTranslator);
    // Qt's own dialogs and buttons (file dialogs, Yes/No, OK/Cancel) use Qt's catalogue.
    if (m_qtTranslator.load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qtTranslator);
    // Read the one checked way, and kept for the translator that points into it.
    QByteArray bytes;
    if (solvane::ReadWholeFile(GetTranslationFilePath(code), &bytes, kMaxTranslationBytes)
        && m_translator.load(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size())) {
        // Swapped after the load, when the translator has let go of the old buffer. Swapping moves
        // no bytes, so its pointer into the new buffer stays valid.
        m_translationBytes.swap(bytes);
        // Installed after Qt's catalogue because Qt searches the newest translator first, so the
        // program's own texts win.
        QCoreApplication::installTranslator(&m_translator);
    }
}

QString GeneralSettingMgr::GetEnableToolTip()
{
    // The result is dropped because WithFallback fills the member itself. Anything but 0, such as
    // yes, then becomes 1, and the member keeps that.
    WithFallback(m_strEnableToolTip, m_strEnableToolTipDefault);
    if (m_strEnableToolTip != QLatin1String("0"))
        m_strEnableToolTip = QStringLiteral("1");
    return m_strEnableToolTip;
}

QString GeneralSettingMgr::GetEnableConsoleWindow()
{
    WithFallback(m_strEnableConsoleWindow, m_strEnableConsoleWindowDefault);
    // The reverse of the tooltip rule: only 1 turns it on, so yes becomes 0.
    if (m_strEnableConsoleWindow != QLatin1String("1"))
        m_strEnableConsoleWindow = QStringLiteral("0");
    return m_strEnableConsoleWindow;
}

QString GeneralSettingMgr::GetModelPassPhrase() const
{
    const QString v = Value(QStringLiteral("ModelPassPhrase"));
    return v.isEmpty() ? Qorin::CryptographyHelper::DefaultPassPhrase() : v;
}

QByteArray GeneralSettingMgr::GetModelInitVector() const
{
    const QByteArray v = QByteArray::fromHex(Value(QStringLiteral("ModelInitVector")).toLatin1());
    // Sixteen bytes take 32 hex digits; 30 digits give 15 bytes and an empty entry gives none, so
    // both end in the default.
    return v.size() == 16 ? v : Qorin::CryptographyHelper::DefaultInitVector();
}
