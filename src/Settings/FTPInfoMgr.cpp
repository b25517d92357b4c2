#include "Settings/FTPInfoMgr.h"

#include <QDebug>

#include "Settings/KeychainSecretStore.h"

namespace {
const QString kPasswordKey = QStringLiteral("FTPPW");
}

FTPInfoMgr::FTPInfoMgr(MainXMLConfigManager* config, std::unique_ptr<SecretStore> store)
    : XMLMgr(config), m_pStore(std::move(store))
{
    if (!m_pStore)
        m_pStore = std::make_unique<KeychainSecretStore>();
    LoadXML();
}

FTPInfoMgr::~FTPInfoMgr() = default;

FTPInfoMgr* FTPInfoMgr::GetInstance()
{
    static FTPInfoMgr instance;
    return &instance;
}

bool FTPInfoMgr::LoadXML()
{
    m_strFTPIP = Value(QStringLiteral("FTPIP"));
    m_strFTPPort = Value(QStringLiteral("FTPPort"));
    m_strFTPID = Value(QStringLiteral("FTPID"));
    m_strFTPPW.clear();

    QString clear = Value(kPasswordKey);
    if (clear.isEmpty())
        clear = m_pConfig->GetBackUpValue(kPasswordKey);
    if (!clear.isEmpty()) {
        m_strFTPPW = clear;
        MoveClearPasswordToStore(clear);
    } else if (m_pStore->IsAvailable()) {
        QString stored;
        if (m_pStore->Read(kPasswordKey, &stored) == SecretStore::ReadResult::Found)
            m_strFTPPW = stored;
    }
    return true;
}

bool FTPInfoMgr::IsSecretStoreAvailable()
{
    return m_pStore->IsAvailable();
}

void FTPInfoMgr::MoveClearPasswordToStore(const QString& password)
{
    if (!m_pStore->IsAvailable() || !m_pStore->Write(kPasswordKey, password)) {
        // Removing it without a store would lose the user's only copy.
        qWarning() << "The FTP password is stored in clear in the settings; no secret store to move it to";
        return;
    }
    if (m_pConfig->RemoveValue(kPasswordKey) && !m_pConfig->SaveConfigFile())
        qWarning() << "The FTP password was moved to the secret store but the settings file could not be rewritten";
    if (!m_pConfig->RemoveValueFromBackUp(kPasswordKey))
        qWarning() << "The FTP password was moved to the secret store but the settings backup could not be rewritten";
}

bool FTPInfoMgr::SaveXML()
{
    m_bPasswordLackedStore = false;
    bool ok = SetValues({{QStringLiteral("FTPIP"), GetFTPIP()},
                         {QStringLiteral("FTPPort"), GetFTPPort()},
                         {QStringLiteral("FTPID"), GetFTPID()}});
    if (m_strFTPPW.isEmpty())
        return ok;
    // A clear copy left from an older file must not be written back.
    m_pConfig->RemoveValue(kPasswordKey);
    if (!m_pStore->IsAvailable()) {
        qWarning() << "FTP password not saved: no secret store is available";
        m_bPasswordLackedStore = true;
        return false;
    }
    if (!m_pStore->Write(kPasswordKey, m_strFTPPW)) {
        qWarning() << "FTP password not saved: the secret store refused it";
        return false;
    }
    return ok;
}

bool FTPInfoMgr::DropClearCopies()
{
    return m_pConfig->RemoveValueFromBackUp(kPasswordKey);
}
