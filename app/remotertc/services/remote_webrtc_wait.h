#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <coroutine>
#include <memory>
#include <optional>

// A one-shot result that one coroutine may wait for; completed at most once. The waiter resumes
// from the event loop, and only while `context` (the object whose coroutine waits) still lives.
class RemoteWebRtcWait {
public:
    explicit RemoteWebRtcWait(QObject *context) : m_state(std::make_shared<State>()) { m_state->context = context; }
    bool isPending() const { return !m_state->result; }
    void complete(bool ok);
    bool operator==(const RemoteWebRtcWait &other) const { return m_state == other.m_state; }

    bool await_ready() const noexcept { return m_state->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { m_state->waiter = handle; }
    bool await_resume() const { return m_state->result.value_or(false); }

private:
    struct State {
        std::optional<bool> result;
        std::coroutine_handle<> waiter;
        QPointer<QObject> context;
    };
    std::shared_ptr<State> m_state;
};
