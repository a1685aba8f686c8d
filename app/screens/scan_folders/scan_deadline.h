#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

// Wakes the waiting side of awaitWithin once, whichever comes first.
class ScanDeadlineGate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void open()
    {
        if (!m_open) {
            m_open = true;
            Q_EMIT opened();
        }
    }
    bool isOpen() const { return m_open; }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// The result of task, or none when it has not ended within ms; an error of the task is raised.
// A task that ends later finishes on its own and its result is dropped.
template <class T>
QCoro::Task<std::optional<T>> awaitWithin(QCoro::Task<T> task, int ms)
{
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::unique_ptr<ScanDeadlineGate> gate = std::make_unique<ScanDeadlineGate>();
    };
    auto state = std::make_shared<State>();
    [](QCoro::Task<T> running, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            s->value = co_await std::move(running);
        } catch (...) {
            s->error = std::current_exception();
        }
        s->gate->open();
    }(std::move(task), state);
    if (!state->gate->isOpen()) {
        QTimer::singleShot(ms, state->gate.get(), [gate = state->gate.get()] { gate->open(); });
        co_await qCoro(state->gate.get(), &ScanDeadlineGate::opened);
    }
    if (state->error)
        std::rethrow_exception(state->error);
    co_return state->value;
}
