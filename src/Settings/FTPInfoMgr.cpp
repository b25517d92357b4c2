/*
 * Keeps the FTP endpoint in the configuration and its password in a SecretStore. Loading reads the
 * endpoint and also looks for a clear password in the settings file, then in its backup; one that
 * is found is used for this run, offered to the store and taken out of the files. Otherwise
 * GetFTPPW asks the store at the first request. What went wrong with a clear password is kept as a
 * notice, which a caller shows later through ShowClearPasswordNotice.
 */
#include "Settings/FTPInfoMgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include "AppMessages.h"

#include "Settings/KeychainSecretStore.h"

namespace {
const QString kPasswordKey = QStringLiteral("FTPPW");
}

FTPInfoMgr::FTPInfoMgr(MainXMLConfigManager* config, std::unique_ptr<SecretStore> store)
    : XMLMgr(config), m_pStore(std::move(store))
{
    // Must be settled before LoadXML, which may hand a clear password to the store at once.
    if (!m_pStore)
        m_pStore = std::make_unique<KeychainSecretStore>();
    LoadXML();
}

// Defined here because the header only declares SecretStore, and destroying the unique_ptr needs
// the full type.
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
    // Resetting the password and the flag together makes the next GetFTPPW ask the store again.
    m_strFTPPW.clear();
    m_bPasswordRead = false;

    // Only a clear password found in the files is a secret to deal with now.
    QString clear = Value(kPasswordKey);
    if (clear.isEmpty())
        clear = m_pConfig->GetBackUpValue(kPasswordKey);
    if (!clear.isEmpty()) {
        m_strFTPPW = clear;
        // Marked as read so that GetFTPPW does not replace the found password with another one
        // from the store, even when the move fails.
        m_bPasswordRead = true;
        MoveClearPasswordToStore(clear);
    }
    // A backup cut off before its end does not parse, so the password it
    // still holds was found above by no one.
    if (m_pConfig->BrokenBackUpHoldsSecret()) {
        const QString backUp = QDir::toNativeSeparators(m_pConfig->GetBackUpPath());
        if (m_pConfig->RemoveValueFromBackUp(kPasswordKey)) {
            // The text is translated here, not when it is shown, so it has the language installed
            // at load time.
            m_strClearPasswordNotice = QCoreApplication::translate(
                "FTPInfoMgr", "The damaged settings backup %1 held the FTP password as clear text. The password "
                              "was removed from it.")
                                           .arg(backUp);
        } else {
            qWarning() << "The clear FTP password could not be removed from the damaged backup";
            m_strClearPasswordNotice =
                QCoreApplication::translate("FTPInfoMgr",
                                            "The FTP password is stored as clear text in %1 or its backup copy and "
                                            "could not be removed. Remove it there, or check that the folder can be "
                                            "written.")
                    .arg(QDir::toNativeSeparators(m_pConfig->GetConfigPath()));
        }
    }
    return true;
}

QString FTPInfoMgr::GetFTPPW() const
{
    if (!m_bPasswordRead) {
        // Set before the store is asked, so a store that is missing or gives nothing is tried once
        // and not at every call; the password then stays empty until LoadXML resets the flag.
        m_bPasswordRead = true;
        QString stored;
        if (m_pStore->IsAvailable() && m_pStore->Read(kPasswordKey, &stored) == SecretStore::ReadResult::Found)
            m_strFTPPW = stored;
    }
    return m_strFTPPW;
}

bool FTPInfoMgr::IsSecretStoreAvailable()
{
    return m_pStore->IsAvailable();
}

void FTPInfoMgr::MoveClearPasswordToStore(const QString& password)
{
    const bool stored = m_pStore->IsAvailable() && m_pStore->Write(kPasswordKey, password);
    // Without a store the clear copy goes all the same: the password is held
    // for this run only and the user is told to enter it again.
    const bool removedHere = !m_pConfig->RemoveValue(kPasswordKey) || m_pConfig->SaveConfigFile();
    // A statement of its own, so the backup is cleaned even if the settings file could not be
    // saved.
    const bool removedBackUp = m_pConfig->RemoveValueFromBackUp(kPasswordKey);
    const QString file = QDir::toNativeSeparators(m_pConfig->GetConfigPath());
    // This case comes first and returns, so a clear copy still on disk is reported even when the
    // store failed as well.
    if (!removedHere || !removedBackUp) {
        qWarning() << "The clear FTP password could not be removed from the settings files";
        m_strClearPasswordNotice =
            QCoreApplication::translate("FTPInfoMgr",
                                        "The FTP password is stored as clear text in %1 or its backup copy and "
                                        "could not be removed. Remove it there, or check that the folder can be "
                                        "written.")
                .arg(file);
        return;
    }
    if (!stored) {
        qWarning() << "The clear FTP password was removed from the settings; no secret store to keep it";
        m_strClearPasswordNotice =
            QCoreApplication::translate("FTPInfoMgr",
                                        "The FTP password was stored as clear text in %1. No secret store is "
                                        "available on this desktop to keep it safely, so it was removed from the "
                                        "settings files. It is used until the program closes; enter it again in "
                                        "the settings after the next start.")
                .arg(file);
    }
}

bool FTPInfoMgr::ShowClearPasswordNotice(QWidget* parent)
{
    if (m_strClearPasswordNotice.isEmpty())
        return false;
    solvane::ShowMessage(parent, solvane::MessageKind::Warning,
                         QCoreApplication::translate("FTPInfoMgr", "FTP Password"), m_strClearPasswordNotice);
    m_strClearPasswordNotice.clear();
    return true;
}

bool FTPInfoMgr::SaveXML()
{
    m_bPasswordLackedStore = false;
    bool ok = SetValues({{QStringLiteral("FTPIP"), GetFTPIP()},
                         {QStringLiteral("FTPPort"), GetFTPPort()},
                         {QStringLiteral("FTPID"), GetFTPID()}});
    // Empty can also mean that the store has not been asked yet, so nothing is written and the
    // stored password stays as it is.
    if (m_strFTPPW.isEmpty())
        return ok;
    // A clear copy left from an older file must not be written back.
    m_pConfig->RemoveValue(kPasswordKey);
    if (!m_pStore->IsAvailable()) {
        qWarning() << "FTP password not saved: no secret store is available";
        // Only this case sets the flag; a store that refuses the write gives false without it.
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
