#include "data/services/coalescing_refresh_runner.h"

#include <QCoro/QCoroSignal>

#include <QPointer>

CoalescingRefreshRunner::CoalescingRefreshRunner(QObject *parent)
    : QObject(parent)
{
}

CoalescingRefreshRunner::~CoalescingRefreshRunner() = default;

QCoro::Task<> CoalescingRefreshRunner::_drain(std::shared_ptr<Run> run, bool force, RefreshTask task)
{
    // The loop runs detached from its callers, who wait on the run's signal; the runner may go first.
    QPointer<CoalescingRefreshRunner> self(this);
    try {
        do {
            _rerunRequested = false;
            co_await task(force);
            if (!self)
                break;
            force = _rerunRequested;
        } while (force);
    } catch (...) {
        run->error = std::current_exception();
    }
    run->done = true;
    if (self && self->_running == run)
        self->_running.reset();
    Q_EMIT run->finished();
}

QCoro::Task<> CoalescingRefreshRunner::run(bool force, RefreshTask task)
{
    std::shared_ptr<Run> run = _running;
    if (!run) {
        run = std::make_shared<Run>();
        _running = run;
        // Not awaited here: a task left unawaited runs on and frees itself when it ends.
        (void)_drain(run, force, std::move(task));
    } else if (force) {
        _rerunRequested = true;
    }
    if (!run->done)
        co_await qCoro(run.get(), &Run::finished);
    if (run->error)
        std::rethrow_exception(run->error);
}
