/*
 * Joins callers to one asynchronous run. The first run() executes the body and passes the outcome
 * to finish(), which stores it, queues the suspended waiters on the event loop and emits
 * finished(). Later run() calls ignore their own body and go through wait().
 */
#include "core/utils/async_once.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace {

// The shared pointer is taken by value so that the coroutine frame owns a reference until the body
// ends.
QCoro::Task<> runHeld(std::shared_ptr<AsyncOnce> flight, std::function<QCoro::Task<>()> body)
{
    try {
        co_await flight->run(std::move(body));
    } catch (...) {
        // Kept by the run for its waiters; with none, nobody asked.
    }
}

} // namespace

AsyncOnce::AsyncOnce(QObject *parent)
    : QObject(parent)
{
}

std::shared_ptr<AsyncOnce> AsyncOnce::start(std::function<QCoro::Task<>()> body)
{
    auto flight = std::make_shared<AsyncOnce>();
    runHeld(flight, std::move(body));
    return flight;
}

QCoro::Task<> AsyncOnce::run(std::function<QCoro::Task<>()> body)
{
    if (m_started) {
        co_await wait();
        co_return;
    }
    m_started = true;
    QPointer<AsyncOnce> self(this);
    std::exception_ptr error;
    try {
        co_await body();
    } catch (...) {
        // Held back so that finish() runs before the exception leaves; otherwise the waiters would
        // stay suspended.
        error = std::current_exception();
    }
    // The body's caller may have destroyed this object meanwhile; then only this caller learns.
    if (self)
        self->finish(error);
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> AsyncOnce::wait()
{
    const std::exception_ptr error = co_await Waiter{this, nullptr, nullptr};
    if (error)
        std::rethrow_exception(error);
}

void AsyncOnce::finish(std::exception_ptr error)
{
    if (m_done)
        return;
    // Matters when finish() comes from outside before any run(): a later run() then gets this
    // outcome instead of starting its body.
    m_started = true;
    m_error = error;
    m_done = true;
    std::vector<Waiter *> waiters;
    waiters.swap(m_waiters);
    for (Waiter *waiter : waiters) {
        waiter->error = error;
        QTimer::singleShot(0, [handle = waiter->handle] { handle.resume(); });
    }
    Q_EMIT finished();
}
