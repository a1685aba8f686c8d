#include "providers/dac_serial_chain.h"

#include <QtCore/QTimer>

#include <coroutine>

struct DacSerialChain::Turn {
    DacSerialChain *chain;
    quint64 ticket;
    bool await_ready() const noexcept { return chain->m_closed || ticket == chain->m_serving; }
    void await_suspend(std::coroutine_handle<> handle) { chain->m_waiting.append(Waiter{ticket, handle.address()}); }
    void await_resume() const noexcept {}
};

DacSerialChain::~DacSerialChain()
{
    m_closed = true;
    const QList<Waiter> waiting = std::exchange(m_waiting, {});
    for (const Waiter &waiter : waiting)
        std::coroutine_handle<>::from_address(waiter.frame).resume();
}

QCoro::Task<> DacSerialChain::acquire()
{
    const quint64 ticket = m_next++;
    co_await Turn{this, ticket};
}

void DacSerialChain::release()
{
    if (m_closed)
        return;
    if (m_serving != m_next)
        ++m_serving;
    // The next holder goes on from the event loop, not inside the caller that let go.
    QTimer::singleShot(0, this, [this] { _wakeServing(); });
}

void DacSerialChain::_wakeServing()
{
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting[i].ticket == m_serving) {
            const std::coroutine_handle<> handle = std::coroutine_handle<>::from_address(m_waiting.takeAt(i).frame);
            handle.resume();
            return;
        }
    }
}
