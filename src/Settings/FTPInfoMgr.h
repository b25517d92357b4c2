#pragma once

#include <memory>

#include <QString>

#include "Settings/XMLMgr.h"
#include "Utils/MainXMLConfigManager.h"

class QWidget;
class SecretStore;

// The FTP endpoint. The password lives in the desktop's secret store, never in
// the settings files; a clear-text one found there is moved into the store.
class FTPInfoMgr : public XMLMgr
{
public:
    // store: null uses the desktop's secret store.
    explicit FTPInfoMgr(MainXMLConfigManager* config = MainXMLConfigManager::GetInstance(),
                        std::unique_ptr<SecretStore> store = nullptr);
    ~FTPInfoMgr() override;
    static FTPInfoMgr* GetInstance();

    bool SaveXML() override;
    bool LoadXML() override;

    QString GetFTPIP() const { return m_strFTPIP; }
    QString GetFTPPort() const { return m_strFTPPort; }
    QString GetFTPID() const { return m_strFTPID; }
    // The store is asked when the password is first wanted, not at start-up.
    QString GetFTPPW() const;
    // False when passwords cannot be kept on this desktop (the settings
    // dialog tells the user).
    bool IsSecretStoreAvailable();
    // True after a save that held a password and found no store to keep it.
    bool PasswordLackedStore() const { return m_bPasswordLackedStore; }
    // Removes a clear password from the backup file (after a save wrote one there).
    bool DropClearCopies();
    // What became of a clear password found in the settings files when it
    // could not go to the store (or not out of the files); empty otherwise.
    QString ClearPasswordNotice() const { return m_strClearPasswordNotice; }
    // Shows that notice once; true when it was shown now.
    bool ShowClearPasswordNotice(QWidget* parent);

private:
    void MoveClearPasswordToStore(const QString& password);

    QString m_strFTPIP;
    QString m_strFTPPort;
    QString m_strFTPID;
    mutable QString m_strFTPPW;
    mutable bool m_bPasswordRead = false; // m_strFTPPW holds what the store or the files gave
    std::unique_ptr<SecretStore> m_pStore;
    bool m_bPasswordLackedStore = false;
    QString m_strClearPasswordNotice;
};
