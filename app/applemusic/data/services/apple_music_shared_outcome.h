#pragma once

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <exception>

// One pending yes/no that any number of callers wait on: the first caller runs the work and
// finishes it, the others wait and see the same outcome (an error is rethrown to each).
// Waiters resume from the event loop, not inside the finishing caller's stack. Hold it by a
// shared pointer for as long as anyone waits.
class AppleMusicSharedOutcome : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    void finish(bool value, std::exception_ptr error = nullptr);
    QCoro::Task<bool> wait();

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    bool m_value = false;
    std::exception_ptr m_error;
};
