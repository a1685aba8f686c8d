#pragma once

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// One asynchronous run that any number of callers join. It ends once, with success or an
// error; every caller that waits on it sees that same end (the error is rethrown to each).
// Callers that had to wait resume from the event loop, in the order they came, never inside
// the stack that ended the run; a caller that comes after the end returns at once.
//
// The run is either a body started here (run(), or start() for a run held by shared pointers)
// or work done elsewhere that calls finish() when it ends. Once ended it stays ended: whoever
// wants a fresh run makes a new one. Callers still waiting when the object is destroyed are
// never resumed, so the object must outlive its waiters (hold it by a shared pointer while
// waiting, or destroy it only with them).
class AsyncOnce : public QObject {
    Q_OBJECT
public:
    AsyncOnce()
        : AsyncOnce(nullptr)
    {
    }
    explicit AsyncOnce(QObject *parent);

    // A run of its own, kept alive by the body until it ends even when no one holds it; its
    // outcome is dropped when no one waits for it.
    static std::shared_ptr<AsyncOnce> start(std::function<QCoro::Task<>()> body);

    // The first call runs the body; every later or concurrent call waits for that run's end.
    QCoro::Task<> run(std::function<QCoro::Task<>()> body);
    // Ends the run from outside; only the first end counts.
    void finish(std::exception_ptr error = nullptr);
    // Resumes once the run has ended; rethrows its error.
    QCoro::Task<> wait();

    bool isDone() const { return m_done; }

Q_SIGNALS:
    // Emitted once, when the run ends, before any waiter resumes.
    void finished();

private:
    struct Waiter {
        AsyncOnce *once;
        std::exception_ptr error;
        bool await_ready() const noexcept { return once->m_done; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            this->handle = handle;
            once->m_waiters.push_back(this);
        }
        // Reads nothing of the object: it may be gone by the time the waiter resumes.
        std::exception_ptr await_resume() const noexcept { return handle ? error : once->m_error; }
        std::coroutine_handle<> handle;
    };

    std::vector<Waiter *> m_waiters;
    bool m_started = false;
    bool m_done = false;
    std::exception_ptr m_error;
};

// A run that ends with a value: every caller that waits gets the value of the first end, or
// its error. The same rules as AsyncOnce hold.
template <typename T>
class AsyncOnceValue {
public:
    bool isDone() const { return m_once.isDone(); }
    void finish(T value, std::exception_ptr error = nullptr)
    {
        if (m_once.isDone())
            return;
        m_value = std::move(value);
        m_once.finish(error);
    }
    QCoro::Task<T> wait()
    {
        co_await m_once.wait();
        co_return m_value;
    }

private:
    AsyncOnce m_once;
    T m_value{};
};
