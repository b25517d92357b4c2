#pragma once

#include <optional>

#include "Settings/SecretStore.h"

// The desktop's secret store through QtKeychain. Every request waits at most
// the timeout, so a desktop without a store never hangs the program.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(const QString& service = QStringLiteral("solvaneViewer"),
                                 int timeoutMs = 3000);

    bool IsAvailable() override;
    ReadResult Read(const QString& key, QString* value) override;
    bool Write(const QString& key, const QString& value) override;
    bool Remove(const QString& key) override;

private:
    QString m_strService;
    int m_nTimeoutMs;
    std::optional<bool> m_available; // probed once
};
