#pragma once

#include "core/services/secret_store.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <coroutine>
#include <memory>

namespace vhtest {

// A keychain whose entries outlive the stores that use it, as the system keychain outlives one
// run of the app: a "restart" is a new store on the same keychain. Its jobs finish at once, or,
// held, wait until the test finishes them in the order it picks (newest first plays a keychain
// that runs its jobs out of order).
class FakeKeychain final : public QObject, public SecretKeychain {
public:
    // The stored entries by key (the service name is not kept apart).
    QHash<QString, QString> entries;
    // "read <key>", "write <key>" and "remove <key>" in the order the jobs reached the keychain.
    QStringList started;

    void setHoldJobs(bool hold) { m_hold = hold; }
    int pendingJobs() const { return int(m_pending.size()); }
    int finishedJobs() const { return m_finished; }
    // The held job started last or first lands on the entries now; false when none waits.
    bool finishNewest();
    bool finishOldest();

    QCoro::Task<Result> read(QString service, QString key) override;
    QCoro::Task<Result> write(QString service, QString key, std::optional<QString> value) override;

private:
    struct Job {
        bool read = false;
        QString key;
        std::optional<QString> value;
        bool done = false;
        Result result;
        std::coroutine_handle<> waiter;
    };
    // Resumes the job's coroutine on a later turn of the event loop once the test finished it.
    struct Wait {
        Job *job;
        bool await_ready() const noexcept { return job->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { job->waiter = handle; }
        void await_resume() const noexcept {}
    };

    Result _apply(Job &job);
    QCoro::Task<Result> _run(std::shared_ptr<Job> job);
    bool _finish(qsizetype index);

    bool m_hold = false;
    int m_finished = 0;
    QList<std::shared_ptr<Job>> m_pending;
};

} // namespace vhtest
