#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <coroutine>
#include <exception>
#include <vector>

// One run of a step that concurrent callers share: they wait for it and see its outcome. Like a
// wait, its callers resume only while `context` lives.
class RemoteWebRtcSharedRun {
public:
    explicit RemoteWebRtcSharedRun(QObject *context) : m_context(context) {}
    void finish(std::exception_ptr error);
    bool await_ready() const noexcept { return m_done; }
    void await_suspend(std::coroutine_handle<> handle) { m_waiters.push_back(handle); }
    void await_resume() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    QPointer<QObject> m_context;
    bool m_done = false;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};
