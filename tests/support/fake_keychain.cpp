#include "support/fake_keychain.h"

#include <QtCore/QTimer>

namespace vhtest {

SecretKeychain::Result FakeKeychain::_apply(Job &job)
{
    ++m_finished;
    job.done = true;
    if (job.read) {
        const auto it = entries.constFind(job.key);
        job.result = it == entries.cend() ? Result{Status::NotFound, QString()} : Result{Status::Ok, *it};
    } else {
        if (job.value)
            entries.insert(job.key, *job.value);
        else
            entries.remove(job.key);
        job.result = Result{Status::Ok, QString()};
    }
    return job.result;
}

QCoro::Task<SecretKeychain::Result> FakeKeychain::_run(std::shared_ptr<Job> job)
{
    started << (job->read ? QStringLiteral("read ") : job->value ? QStringLiteral("write ") : QStringLiteral("remove "))
            + job->key;
    if (!m_hold)
        co_return _apply(*job);
    m_pending.append(job);
    co_await Wait{job.get()};
    co_return job->result;
}

QCoro::Task<SecretKeychain::Result> FakeKeychain::read(QString, QString key)
{
    auto job = std::make_shared<Job>();
    job->read = true;
    job->key = std::move(key);
    return _run(std::move(job));
}

QCoro::Task<SecretKeychain::Result> FakeKeychain::write(QString, QString key, std::optional<QString> value)
{
    auto job = std::make_shared<Job>();
    job->key = std::move(key);
    job->value = std::move(value);
    return _run(std::move(job));
}

bool FakeKeychain::_finish(qsizetype index)
{
    if (index < 0 || index >= m_pending.size())
        return false;
    const std::shared_ptr<Job> job = m_pending.takeAt(index);
    _apply(*job);
    if (job->waiter)
        QTimer::singleShot(0, this, [job] { job->waiter.resume(); });
    return true;
}

bool FakeKeychain::finishNewest() { return _finish(m_pending.size() - 1); }

bool FakeKeychain::finishOldest() { return _finish(0); }

} // namespace vhtest
