#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

#include <QCoro/QCoroTask>

// Runs asynchronous steps one after another: a step waits until every earlier one finished.
class DacSerialChain : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // A chain that goes away lets every waiter through (isClosed() is then true), so no wait
    // outlives it; the waiters check their owner before they go on.
    ~DacSerialChain() override;
    QCoro::Task<> acquire();
    void release();
    bool isBusy() const { return m_serving != m_next; }
    bool isClosed() const { return m_closed; }

private:
    struct Waiter {
        quint64 ticket = 0;
        void *frame = nullptr; // the suspended coroutine's address
    };
    struct Turn;
    void _wakeServing();

    quint64 m_next = 0;
    quint64 m_serving = 0;
    QList<Waiter> m_waiting;
    bool m_closed = false;
};
