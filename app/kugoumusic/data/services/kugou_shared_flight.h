#pragma once

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>

// One asynchronous run that several callers wait for: each waiter sees its end and its error.
// The run keeps going when every waiter has gone; its outcome is then dropped.
class KugouSharedFlight : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<KugouSharedFlight> start(std::function<QCoro::Task<>()> body);

    bool isDone() const { return m_done; }
    // Resumes when the run has ended; rethrows its error.
    QCoro::Task<> wait();

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    std::exception_ptr m_error;
};
