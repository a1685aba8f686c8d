#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// Awaits one completion callback of the Bluetooth LE central: `callback()` gives the function to
// hand to the central, and `co_await` gives what it was called with. The central always calls
// back (its operations have time limits), so a waiter is never left behind.
template<typename T>
class BleCallbackAwaiter {
    struct State {
        std::optional<T> result;
        std::coroutine_handle<> waiter;
    };

public:
    BleCallbackAwaiter()
        : m_state(std::make_shared<State>())
    {
    }

    auto callback() const
    {
        return [state = m_state](T value) {
            if (state->result)
                return;
            state->result = std::move(value);
            if (auto waiter = std::exchange(state->waiter, {}))
                waiter.resume();
        };
    }

    bool await_ready() const noexcept { return m_state->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_state->waiter = handle; }
    T await_resume() { return std::move(*m_state->result); }

private:
    std::shared_ptr<State> m_state;
};
