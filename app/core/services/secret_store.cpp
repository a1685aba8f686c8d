#include "core/services/secret_store.h"

#include "core/utils/task_utils.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <coroutine>
#include <deque>

namespace {

// A keychain that does not answer within this time counts as absent for the session.
constexpr std::chrono::milliseconds kKeychainTimeout{5000};

class SystemKeychain final : public SecretKeychain {
public:
    QCoro::Task<Result> read(QString service, QString key) override
    {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setAutoDelete(true);
        job->setKey(key);
        job->start();
        const auto finished = co_await qCoro(job, &QKeychain::Job::finished, kKeychainTimeout);
        // A job past its time may still finish later; it deletes itself then.
        if (!finished)
            co_return Result{};
        if (job->error() == QKeychain::NoError)
            co_return Result{Status::Ok, job->textData()};
        if (job->error() == QKeychain::EntryNotFound)
            co_return Result{Status::NotFound, QString()};
        co_return Result{};
    }

    QCoro::Task<Result> write(QString service, QString key, std::optional<QString> value) override
    {
        QKeychain::Job *job = nullptr;
        if (value) {
            auto *write = new QKeychain::WritePasswordJob(service);
            write->setTextData(*value);
            job = write;
        } else {
            job = new QKeychain::DeletePasswordJob(service);
        }
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        job->start();
        const auto finished = co_await qCoro(job, &QKeychain::Job::finished, kKeychainTimeout);
        if (!finished)
            co_return Result{};
        if (job->error() == QKeychain::NoError || (!value && job->error() == QKeychain::EntryNotFound))
            co_return Result{Status::Ok, QString()};
        co_return Result{};
    }
};

} // namespace

// What the keychain jobs need, shared with the jobs still running or queued, so that a job
// asked for before the store went away still reaches the keychain.
struct SecretStore::Link {
    // The keychain jobs of one key: while one runs, the later ones wait here in their order.
    struct KeyQueue {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
    };
    // Resumes at once when no job of the key runs, else when the jobs queued before have finished.
    struct Turn {
        KeyQueue *queue;

        bool await_ready() const noexcept { return !queue->busy; }
        void await_suspend(std::coroutine_handle<> job) { queue->waiting.push_back(job); }
        void await_resume() const noexcept { queue->busy = true; }
    };

    std::shared_ptr<SecretKeychain> keychain;
    QString service;
    bool failed = false;
    QHash<QString, std::shared_ptr<KeyQueue>> queues;
};

std::shared_ptr<SecretKeychain> SecretKeychain::system()
{
    return std::make_shared<SystemKeychain>();
}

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
    : SecretStore(backend == Backend::Keychain ? SecretKeychain::system() : nullptr, std::move(service), parent)
{
}

SecretStore::SecretStore(std::shared_ptr<SecretKeychain> keychain, QString service, QObject *parent)
    : QObject(parent)
{
    if (keychain) {
        m_link = std::make_shared<Link>();
        m_link->keychain = std::move(keychain);
        m_link->service = std::move(service);
    }
}

SecretStore::~SecretStore() = default;

bool SecretStore::keychainAvailable() const
{
    return m_link && !m_link->failed;
}

std::optional<QString> SecretStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void SecretStore::_touch(const QString &key)
{
    m_touched.insert(key);
}

void SecretStore::setValue(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    _touch(key);
    Q_EMIT changed(key);
    if (keychainAvailable())
        runDetached(_inOrder(m_link, key, Job::Write, value), QStringLiteral("SecretStore write"));
}

void SecretStore::remove(const QString &key)
{
    m_values.remove(key);
    _touch(key);
    Q_EMIT changed(key);
    if (keychainAvailable())
        runDetached(_inOrder(m_link, key, Job::Write, std::nullopt), QStringLiteral("SecretStore remove"));
}

QCoro::Task<std::optional<QString>> SecretStore::read(const QString &key)
{
    if (auto known = value(key))
        co_return known;
    if (m_touched.contains(key) || !keychainAvailable())
        co_return std::nullopt;
    QPointer<SecretStore> self(this);
    const QString name = key;
    const SecretKeychain::Result stored = co_await _inOrder(m_link, name, Job::Read, std::nullopt);
    // A write or a remove of this session made while the keychain answered is the newer value.
    if (self && self->m_touched.contains(name))
        co_return self->value(name);
    if (stored.status != SecretKeychain::Status::Ok)
        co_return std::nullopt;
    if (self && !self->m_values.contains(name))
        self->m_values.insert(name, stored.text);
    co_return stored.text;
}

QCoro::Task<bool> SecretStore::write(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    _touch(key);
    Q_EMIT changed(key);
    if (!keychainAvailable())
        co_return false;
    const SecretKeychain::Result result = co_await _inOrder(m_link, key, Job::Write, value);
    co_return result.status == SecretKeychain::Status::Ok;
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

// One keychain job of a key, started once the key's earlier jobs have finished. A failed job
// marks the keychain absent; the jobs queued after it then end without reaching it.
QCoro::Task<SecretKeychain::Result> SecretStore::_inOrder(std::shared_ptr<Link> link, QString key, Job job,
    std::optional<QString> value)
{
    std::shared_ptr<Link::KeyQueue> queue = link->queues.value(key);
    if (!queue) {
        queue = std::make_shared<Link::KeyQueue>();
        link->queues.insert(key, queue);
    }
    co_await Link::Turn{queue.get()};
    SecretKeychain::Result result;
    if (!link->failed) {
        try {
            if (job == Job::Read)
                result = co_await link->keychain->read(link->service, key);
            else
                result = co_await link->keychain->write(link->service, key, value);
        } catch (...) {
            result = SecretKeychain::Result{};
        }
        if (result.status == SecretKeychain::Status::Failed)
            link->failed = true;
    }
    if (queue->waiting.empty()) {
        queue->busy = false;
        if (link->queues.value(key) == queue)
            link->queues.remove(key);
    } else {
        const std::coroutine_handle<> next = queue->waiting.front();
        queue->waiting.pop_front();
        next.resume();
    }
    co_return result;
}
