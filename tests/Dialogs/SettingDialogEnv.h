/*
 * Builds a throwaway settings world for dialog tests and records what the dialog says and stores.
 * A test calls Set to edit the settings document, then Open, which saves it, creates the setting
 * groups over that one document and returns the dialog. Once the dialog has been worked, OnDisk
 * and FileBytes show what reached the file, secrets what reached the secret store, and messages
 * which boxes came up. Edits belong before Open, because the groups and the dialog are built from
 * the document there.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMessageBox>

#include <memory>
#include <vector>

#include "AppMessages.h"
#include "Dialogs/SettingDialog.h"
#include "Settings/AnnotationSetMgr.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Settings/ClinicInfoMgr.h"
#include "Settings/CrossSliceSetMgr.h"
#include "Settings/FTPInfoMgr.h"
#include "Settings/GeneralSettingMgr.h"
#include "Settings/SecretStore.h"
#include "Settings/ShortCutSetMgr.h"
#include "Settings/ViewSetMgr.h"
#include "Utils/MainXMLConfigManager.h"
#include "fixtures/TempBase.h"

namespace dialogtest {

// A secret store kept in a map the test can look into.
class StandInStore : public SecretStore
{
public:
    // Borrows the map, which has to outlive the store. SettingsEnv declares secrets before ftp, so
    // the map is destroyed after the group that was given this store.
    StandInStore(QMap<QString, QString>* secrets, bool available) : m_secrets(secrets), m_available(available) {}
    bool IsAvailable() override { return m_available; }
    // An absent store answers Failed, a present one without the key NotFound; value is written on
    // Found alone.
    ReadResult Read(const QString& key, QString* value) override
    {
        if (!m_available)
            return ReadResult::Failed;
        if (!m_secrets->contains(key))
            return ReadResult::NotFound;
        *value = m_secrets->value(key);
        return ReadResult::Found;
    }
    bool Write(const QString& key, const QString& value) override
    {
        if (m_available)
            m_secrets->insert(key, value);
        return m_available;
    }
    // The count of removed entries is never negative, so removing a key that is not there still
    // succeeds while the store is available.
    bool Remove(const QString& key) override { return m_available && m_secrets->remove(key) >= 0; }

private:
    QMap<QString, QString>* m_secrets;
    bool m_available;
};

struct Message
{
    solvane::MessageKind kind;
    QString title;
    QString text;
};

// A base folder with the shipped settings (edited by the test before the
// groups load), the eight groups over it and message boxes answered by the test.
class SettingsEnv
{
public:
    explicit SettingsEnv(bool storeAvailable = true) : m_storeAvailable(storeAvailable)
    {
        QDir(base.path()).mkpath(QStringLiteral("Data/Language"));
        for (const char* code : {"en", "ko"}) {
            QFile qm(base.filePath(QStringLiteral("Data/Language/solvaneviewer_%1.qm").arg(QLatin1String(code))));
            qm.open(QIODevice::WriteOnly);
        }
        // The handler holds this, so the destructor has to take it out again. It reads answer at
        // the time of the call, so a test can change the reply between two messages.
        solvane::SetMessageHandler([this](solvane::MessageKind kind, const QString& title, const QString& text) {
            messages.push_back({kind, title, text});
            return answer;
        });
    }
    ~SettingsEnv()
    {
        // The dialog goes first, while the groups it was given and the message handler still
        // exist.
        dialog.reset();
        solvane::SetMessageHandler(nullptr);
    }

    // The shipped file, created on first use; edits go into it before Load.
    MainXMLConfigManager& Config()
    {
        if (!config)
            config = std::make_unique<MainXMLConfigManager>();
        return *config;
    }
    void Set(const QString& key, const QString& value) { Config().SetValue(key, value, QString()); }

    // Writes the edits to disk, loads the groups and builds the dialog.
    SettingDialog& Open()
    {
        Config().SaveConfigFile();
        ftp = std::make_unique<FTPInfoMgr>(&Config(), std::make_unique<StandInStore>(&secrets, m_storeAvailable));
        clinic = std::make_unique<ClinicInfoMgr>(&Config());
        view = std::make_unique<ViewSetMgr>(&Config());
        cross = std::make_unique<CrossSliceSetMgr>(&Config());
        paths = std::make_unique<ApplicationPathSetMgr>(&Config());
        general = std::make_unique<GeneralSettingMgr>(&Config());
        shortcuts = std::make_unique<ShortCutSetMgr>(&Config());
        annotation = std::make_unique<AnnotationSetMgr>(&Config());
        // The dialog gets plain pointers; ownership stays with the members of this class.
        managers = {&Config(), ftp.get(), clinic.get(), view.get(), cross.get(), paths.get(),
                    general.get(), shortcuts.get(), annotation.get()};
        dialog = std::make_unique<SettingDialog>(managers);
        return *dialog;
    }

    // What the next start reads from the file on disk.
    QString OnDisk(const QString& key) const
    {
        // A fresh manager reads the file again, so unsaved edits in config do not show.
        MainXMLConfigManager reread;
        return reread.GetValue(key);
    }
    QByteArray FileBytes() const
    {
        // Gives empty bytes when the path cannot be opened, for example when it is a folder.
        QFile f(base.filePath(QStringLiteral("Config/Config.xml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // First member, so the folder outlives everything declared after it.
    solvane::test::TempBase base;
    std::unique_ptr<MainXMLConfigManager> config;
    QMap<QString, QString> secrets;
    std::unique_ptr<FTPInfoMgr> ftp;
    std::unique_ptr<ClinicInfoMgr> clinic;
    std::unique_ptr<ViewSetMgr> view;
    std::unique_ptr<CrossSliceSetMgr> cross;
    std::unique_ptr<ApplicationPathSetMgr> paths;
    std::unique_ptr<GeneralSettingMgr> general;
    std::unique_ptr<ShortCutSetMgr> shortcuts;
    std::unique_ptr<AnnotationSetMgr> annotation;
    SettingManagers managers;
    std::unique_ptr<SettingDialog> dialog;
    std::vector<Message> messages;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

private:
    bool m_storeAvailable;
};

} // namespace dialogtest
