#include "data/services/coalescing_refresh_runner.h"

#include <QCoro/QCoroSignal>

CoalescingRefreshRunner::CoalescingRefreshRunner(QObject *parent)
    : QObject(parent)
{
}

CoalescingRefreshRunner::~CoalescingRefreshRunner() = default;

QCoro::Task<> CoalescingRefreshRunner::_drain(std::shared_ptr<Run> run, bool force, RefreshTask task)
{
    try {
        do {
            _rerunRequested = false;
            co_await task(force);
            force = _rerunRequested;
        } while (force);
    } catch (...) {
        run->error = std::current_exception();
    }
    run->done = true;
    if (_running == run)
        _running.reset();
    Q_EMIT run->finished();
}

QCoro::Task<> CoalescingRefreshRunner::run(bool force, RefreshTask task)
{
    std::shared_ptr<Run> run = _running;
    if (!run) {
        run = std::make_shared<Run>();
        _running = run;
        run->drain.emplace(_drain(run, force, std::move(task)));
    } else if (force) {
        _rerunRequested = true;
    }
    if (!run->done)
        co_await qCoro(run.get(), &Run::finished);
    if (run->error)
        std::rethrow_exception(run->error);
}
