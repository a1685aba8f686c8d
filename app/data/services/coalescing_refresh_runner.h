#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>

// Lets a screen ask for a refresh as often as it likes while at most one refresh runs.
// Requests during a run join it; a forced request during a run causes exactly one more forced pass.
class CoalescingRefreshRunner : public QObject
{
    Q_OBJECT
public:
    using RefreshTask = std::function<QCoro::Task<>(bool force)>;

    explicit CoalescingRefreshRunner(QObject *parent = nullptr);
    ~CoalescingRefreshRunner() override;

    // Completes when the run this request joined or started has finished, reruns included;
    // raises the task's error when the task fails.
    QCoro::Task<> run(bool force, RefreshTask task);
    bool isRunning() const { return bool(_running); }

    class Run;

private:
    QCoro::Task<> _drain(std::shared_ptr<Run> run, bool force, RefreshTask task);

    std::shared_ptr<Run> _running;
    bool _rerunRequested = false;
};

class CoalescingRefreshRunner::Run : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr error;
Q_SIGNALS:
    void finished();
};
