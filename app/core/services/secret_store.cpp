#include "core/services/secret_store.h"

#include "core/utils/task_utils.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <chrono>

namespace {

// A keychain that does not answer within this time counts as absent for the session.
constexpr std::chrono::milliseconds kKeychainTimeout{5000};

} // namespace

SecretStore &SecretStore::instance()
{
    static SecretStore *store = [] {
        // Tests and headless sessions ask for the in-memory store explicitly.
        const bool memoryOnly = qEnvironmentVariable("VELMORA_SECRET_STORE") == QLatin1String("memory");
        return new SecretStore(memoryOnly ? Backend::MemoryOnly : Backend::Keychain);
    }();
    return *store;
}

SecretStore::SecretStore(Backend backend, QString service, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_service(std::move(service))
{
}

std::optional<QString> SecretStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void SecretStore::setValue(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    Q_EMIT changed(key);
    if (keychainAvailable())
        runDetached(_writeKeychain(key, value), QStringLiteral("SecretStore write"));
}

void SecretStore::remove(const QString &key)
{
    m_values.remove(key);
    Q_EMIT changed(key);
    if (keychainAvailable())
        runDetached(_writeKeychain(key, std::nullopt), QStringLiteral("SecretStore remove"));
}

QCoro::Task<std::optional<QString>> SecretStore::read(const QString &key)
{
    if (auto known = value(key))
        co_return known;
    if (!keychainAvailable())
        co_return std::nullopt;
    QPointer<SecretStore> self(this);
    const QString name = key;
    std::optional<QString> stored = co_await _readKeychain(name);
    if (!self)
        co_return stored;
    if (stored && !m_values.contains(name))
        m_values.insert(name, *stored);
    co_return stored;
}

QCoro::Task<bool> SecretStore::write(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    Q_EMIT changed(key);
    if (!keychainAvailable())
        co_return false;
    co_return co_await _writeKeychain(key, value);
}

QCoro::Task<> SecretStore::load(const QStringList &keys)
{
    QPointer<SecretStore> self(this);
    const QStringList names = keys;
    for (const QString &key : names) {
        if (!self || !self->keychainAvailable())
            co_return;
        co_await self->read(key);
    }
}

QCoro::Task<std::optional<QString>> SecretStore::_readKeychain(QString key)
{
    QPointer<SecretStore> self(this);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, kKeychainTimeout);
    if (!finished) {
        // The job may still finish later; it deletes itself then.
        if (self)
            self->m_keychainFailed = true;
        co_return std::nullopt;
    }
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    if (job->error() != QKeychain::EntryNotFound && self)
        self->m_keychainFailed = true;
    co_return std::nullopt;
}

QCoro::Task<bool> SecretStore::_writeKeychain(QString key, std::optional<QString> value)
{
    QPointer<SecretStore> self(this);
    QKeychain::Job *job = nullptr;
    if (value) {
        auto *write = new QKeychain::WritePasswordJob(m_service);
        write->setTextData(*value);
        job = write;
    } else {
        job = new QKeychain::DeletePasswordJob(m_service);
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, kKeychainTimeout);
    if (!finished) {
        if (self)
            self->m_keychainFailed = true;
        co_return false;
    }
    if (job->error() == QKeychain::NoError || (!value && job->error() == QKeychain::EntryNotFound))
        co_return true;
    if (self)
        self->m_keychainFailed = true;
    co_return false;
}
