#pragma once

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <vector>

// A memoised asynchronous initialisation: the first run() starts the body, every later or
// concurrent run() waits for that same run to end and sees its outcome (a failure is rethrown
// to every waiter). Waiters resume from the event loop, not inside the first run's stack.
// The object must outlive the runs that wait on it.
class AsyncOnce : public QObject {
    Q_OBJECT
public:
    explicit AsyncOnce(QObject *parent = nullptr);

    QCoro::Task<> run(std::function<QCoro::Task<>()> body);
    bool isStarted() const { return m_started; }
    bool isDone() const { return m_done; }

Q_SIGNALS:
    void finished();

private:
    struct Waiter {
        AsyncOnce *once;
        bool await_ready() const noexcept { return once->m_done; }
        void await_suspend(std::coroutine_handle<> handle) { once->m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    void _finish(std::exception_ptr error);

    std::vector<std::coroutine_handle<>> m_waiters;
    bool m_started = false;
    bool m_done = false;
    std::exception_ptr m_error;
};
