#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "Settings/XMLMgr.h"
#include "Utils/MainXMLConfigManager.h"

// Program-wide choices and the interface language in force.
class GeneralSettingMgr : public XMLMgr
{
public:
    explicit GeneralSettingMgr(MainXMLConfigManager* config = MainXMLConfigManager::GetInstance());
    ~GeneralSettingMgr() override;
    static GeneralSettingMgr* GetInstance();

    bool SaveXML() override;
    bool LoadXML() override;

    QString GetToothNumber() const;
    QStringList GetToothNumberList() const { return m_toothNumberList; }
    QString GetToothNumberDefault() const { return m_strToothNumberDefault; }
    void SetToothNumber(QString v) { m_strToothNumber = std::move(v); }

    QString GetThirdPartySoftware() const;

    QString GetLanguage() { return WithFallback(m_strLanguage, m_strLanguageDefault); }
    QString GetLanguageName();
    void SetLanguageByName(const QString& name);
    QStringList GetLanguageList() const;
    // Stores the choice; it is put in force by ApplyLanguage at start-up.
    void SetLanguage(const QString& code);
    // Installs the translations of the stored language (ours and Qt's own).
    void ApplyLanguage();
    QString GetTranslationFilePath(const QString& code) const { return TranslationFilePath(code); }
    static QString TranslationFilePath(const QString& code);
    // The stored language's texts loaded into translator (bytes keeps what it
    // reads from) without the settings' instance, so without making or
    // changing any file: for a start that ends before it opens the settings.
    static bool LoadStoredTranslation(QTranslator* translator, QByteArray* bytes);

    QString GetEnableToolTip();
    QString GetEnableToolTipDefault() const { return m_strEnableToolTipDefault; }
    void SetEnableToolTip(QString v) { m_strEnableToolTip = std::move(v); }

    QString GetEnableConsoleWindow();

    // Key material of the catalogue's model files. Every shipped model and
    // every saved project path depends on these values: they never change,
    // are never saved and never logged; a missing key takes the built-in default.
    QString GetModelPassPhrase() const;
    QByteArray GetModelInitVector() const;

private:
    QStringList m_toothNumberList;
    QString m_strToothNumberDefault;
    QString m_strToothNumber;
    QStringList m_thirdPartyList;
    QString m_strThirdPartyDefault;
    QString m_strThirdParty;
    QString m_strLanguageDefault;
    QString m_strLanguage;
    QString m_strEnableToolTip;
    QString m_strEnableToolTipDefault;
    QString m_strEnableConsoleWindow;
    QString m_strEnableConsoleWindowDefault;
    QTranslator m_translator;
    QByteArray m_translationBytes;  // what m_translator reads from
    // Far more than the interface's texts take in any language.
    static constexpr qint64 kMaxTranslationBytes = 16 * 1024 * 1024;
    QTranslator m_qtTranslator;
    QMap<QString, QString> m_languages;
};
