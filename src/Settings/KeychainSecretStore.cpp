#include "Settings/KeychainSecretStore.h"

#include <memory>

#include <QDebug>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <qt5keychain/keychain.h>

namespace {

// Whether a store answers is a debugging line: the settings say it to the
// user where a password is to be kept.
Q_LOGGING_CATEGORY(lcSecrets, "solvane.secrets", QtInfoMsg)

struct JobOutcome
{
    bool done = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs a job and waits for it up to timeoutMs. A job that outlives the wait
// finishes and deletes itself later; the shared outcome keeps it harmless.
std::shared_ptr<JobOutcome> RunJob(QKeychain::Job* job, int timeoutMs)
{
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* j) {
        outcome->done = true;
        outcome->error = j->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
            outcome->text = read->textData();
    });
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome->done)
        outcome->error = QKeychain::OtherError;
    return outcome;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString& service, int timeoutMs)
    : m_strService(service), m_nTimeoutMs(timeoutMs)
{
}

bool KeychainSecretStore::IsAvailable()
{
    if (!m_available.has_value()) {
        // A read of a key that is never written tells whether a store answers.
        auto* job = new QKeychain::ReadPasswordJob(m_strService);
        job->setKey(QStringLiteral("store-probe"));
        const auto outcome = RunJob(job, m_nTimeoutMs);
        m_available = outcome->done
            && (outcome->error == QKeychain::NoError || outcome->error == QKeychain::EntryNotFound);
        if (!*m_available)
            qCDebug(lcSecrets) << "No secret store is available; passwords cannot be kept";
    }
    return *m_available;
}

SecretStore::ReadResult KeychainSecretStore::Read(const QString& key, QString* value)
{
    if (!IsAvailable())
        return ReadResult::Failed;
    auto* job = new QKeychain::ReadPasswordJob(m_strService);
    job->setKey(key);
    const auto outcome = RunJob(job, m_nTimeoutMs);
    if (outcome->error == QKeychain::EntryNotFound)
        return ReadResult::NotFound;
    if (outcome->error != QKeychain::NoError)
        return ReadResult::Failed;
    *value = outcome->text;
    return ReadResult::Found;
}

bool KeychainSecretStore::Write(const QString& key, const QString& value)
{
    if (!IsAvailable())
        return false;
    auto* job = new QKeychain::WritePasswordJob(m_strService);
    job->setKey(key);
    job->setTextData(value);
    return RunJob(job, m_nTimeoutMs)->error == QKeychain::NoError;
}

bool KeychainSecretStore::Remove(const QString& key)
{
    if (!IsAvailable())
        return false;
    auto* job = new QKeychain::DeletePasswordJob(m_strService);
    job->setKey(key);
    const QKeychain::Error error = RunJob(job, m_nTimeoutMs)->error;
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
