#include "core/utils/async_once.h"

#include <QtCore/QPointer>

#include <QtCore/QTimer>

AsyncOnce::AsyncOnce(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<> AsyncOnce::run(std::function<QCoro::Task<>()> body)
{
    QPointer<AsyncOnce> self(this);
    if (m_done) {
        if (m_error)
            std::rethrow_exception(m_error);
        co_return;
    }
    if (m_started) {
        co_await Waiter{this};
        if (self && self->m_error)
            std::rethrow_exception(self->m_error);
        co_return;
    }
    m_started = true;
    std::exception_ptr error;
    try {
        co_await body();
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        self->_finish(error);
    if (error)
        std::rethrow_exception(error);
}

void AsyncOnce::_finish(std::exception_ptr error)
{
    m_error = error;
    m_done = true;
    std::vector<std::coroutine_handle<>> waiters;
    waiters.swap(m_waiters);
    for (std::coroutine_handle<> waiter : waiters)
        QTimer::singleShot(0, [waiter] { waiter.resume(); });
    Q_EMIT finished();
}
