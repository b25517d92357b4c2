#pragma once

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

// Owns "Config.xml" for the whole run: creates the folder tree below the base
// folder, installs the template on a first start, recovers a missing or
// damaged file from the backup (else the template), answers look-ups from the
// document in memory and writes it back on request.
class MainXMLConfigManager : public QObject
{
    Q_OBJECT

public:
    // Builds a manager on the current base folder. The program uses the one
    // behind GetInstance; tests build their own on a temporary base folder.
    MainXMLConfigManager();
    ~MainXMLConfigManager() override;

    static MainXMLConfigManager* GetInstance();

    bool IsLoaded() const { return m_bLoaded; }

    QString GetValue(const QString& key) const;
    QStringList GetValueList(const QString& key) const;
    bool SetValue(const QString& key, const QString& value, const QString& group);

    // Removes every element named key from the document in memory; true when
    // one was removed. The file changes only with the next save.
    bool RemoveValue(const QString& key);
    // Removes every element named key from the backup file on disk; true when
    // the backup no longer holds the key (or there is no backup).
    bool RemoveValueFromBackUp(const QString& key);
    // The value of the first element named key in the backup file on disk.
    QString GetBackUpValue(const QString& key) const;
    // True when a backup that does not parse (cut off, say) still holds the
    // clear password in its bytes; RemoveValueFromBackUp cuts it out.
    bool BrokenBackUpHoldsSecret() const;

    // The settings in force as a settings file for another computer (the
    // viewer export): the document in memory, or the template when none
    // was read, without the password.
    QByteArray SettingsToShip() const;

    bool SaveConfigFile();
    // Why the last save of the settings file failed ("<file>: <why>").
    QString LastSaveError() const { return m_strLastSaveError; }

    bool LoadSettingFile(const QString& path);
    bool SaveSettingFile(const QString& path);
    bool BackUpBeforeSettingFile();

    bool CreateFolders();

    QString GetConfigPath() const { return m_strConfigPath; }
    QString GetBackUpPath() const { return m_strBackUpPath; }
    QString GetBasePath() const { return m_baseDir.path(); }

    // The template shipped with the program.
    static QString TemplatePath();
    // A value of the settings file below the base folder (of the template
    // when that file is missing or no settings document), read without the
    // instance: nothing is made, repaired or written.
    static QString PeekStoredValue(const QString& key);

    // What the start-up recovered the settings file from, or why it could
    // not read it, for the user; empty when the file was found whole or
    // installed on a first start.
    QString RecoveryNotice() const;
    // Which numeric settings held values out of their range (or no number)
    // and were replaced by their defaults at the load; empty when none.
    QString ValuesNotice() const;
    // Shows the recovery and values notices once; true when shown now.
    bool ShowRecoveryNotice(QWidget* parent);

private:
    void InitFolderList();
    // Installs the template on a first start, restores a lost file from the
    // backup, and replaces a damaged one from the backup or the template,
    // keeping the damaged file aside. A path that leads to no file, and a
    // file that cannot be read, are left as they are.
    void EnsureSettingFile();
    // Replaces unusable numeric values in the document in memory.
    void ReplaceUnusableNumbers();
    // Cuts the clear password out of damaged copies kept by earlier starts.
    void CleanSetAsideCopies();

    QDomDocument m_document;
    QDomElement m_root;
    QString m_strConfigPath;
    QString m_strBackUpPath;
    QStringList m_folderList;
    QDir m_baseDir;
    bool m_bLoaded = false;
    enum class Recovery
    {
        None,
        Unusable, // the path leads to no file (a link to nothing, a folder, a FIFO, a device)
        Unreadable,
        DamagedFromBackUp,
        DamagedFromTemplate,
        LostFromBackUp,
        LostFromTemplate
    };
    Recovery m_eRecovery = Recovery::None;
    QString m_strDamagedAside;
    QString m_strUnreadableReason;
    bool m_bSecretLeftOut = false; // the damaged copy held the clear password
    // The file cannot be used or read: the shipped settings serve the run
    // from memory and no save reaches the disk.
    bool m_bKeptOffDisk = false;
    QString m_strLastSaveError;
    struct ReplacedValue
    {
        QString key;
        QString value;
        QString fallback;
    };
    QVector<ReplacedValue> m_replacedValues;
};
