#pragma once

#include "audio/ordered_variant_map.h"
#include "audio/room_correction_design_errors.h"
#include "audio/room_correction_dsp.h"

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

using RoomCorrectionPhaseCallback = std::function<void(const QString &phase, const OrderedVariantMap &details)>;
using RoomCorrectionDesignFunction = std::function<OrderedVariantMap(const QVariantMap &input)>;
// The entry routine of a background worker, given its start message {replyPort, cancelFlag}.
using RoomCorrectionWorkerEntry = std::function<void(const QVariantMap &startMessage)>;

// A one-shot timer of the runner, on the UI thread.
class RoomCorrectionDesignTimer {
public:
    virtual ~RoomCorrectionDesignTimer() = default;
    virtual void start(std::chrono::milliseconds interval, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

// The background worker of one run, as the runner sees it.
class RoomCorrectionWorkerHandle {
public:
    virtual ~RoomCorrectionWorkerHandle() = default;
    // Gives the worker up at once: its cancel flag is set and none of its later messages arrive.
    virtual void stop() = 0;
};

// Starts a worker running entry(startMessage) on a thread of its own (its start message carries the
// replyPort and the cancelFlag). Every message the worker sends to
// startMessage's replyPort, then an empty message when it ends (a list [error, stack] before that when
// the entry failed), reaches deliver on the UI thread, in order. Fails with an exception when no
// worker can be started.
using RoomCorrectionWorkerSpawner = std::function<std::unique_ptr<RoomCorrectionWorkerHandle>(
    const RoomCorrectionWorkerEntry &entry, const QString &debugName,
    std::function<void(const QVariant &message)> deliver)>;

struct RoomCorrectionDesignRunnerOptions {
    std::chrono::milliseconds timeout{60000};
    std::chrono::milliseconds workerStartupTimeout{10000};
    bool useWorker = true;
    // Empty: roomCorrectionDesignWorker with designFunction.
    RoomCorrectionWorkerEntry workerEntry;
    // Empty: designRoomCorrectionFilter. Used by the default worker and by the UI-thread fallback.
    RoomCorrectionDesignFunction designFunction;
    // Empty: QThread workers.
    RoomCorrectionWorkerSpawner spawner;
    // Empty: QTimer.
    std::function<std::unique_ptr<RoomCorrectionDesignTimer>()> timerFactory;
    // Milliseconds of a monotonic clock. Empty: the process's monotonic clock.
    std::function<qint64()> clock;
};

// Runs the room-correction design on a background worker, one run at a time, within a time limit,
// falling back to the UI thread when the worker does not report ready in time. Lives on the UI thread.
class RoomCorrectionDesignRunner : public QObject {
    Q_OBJECT
public:
    explicit RoomCorrectionDesignRunner(RoomCorrectionDesignRunnerOptions options = {}, QObject *parent = nullptr);
    ~RoomCorrectionDesignRunner() override;

    // The design's result. Fails with StateError "room_correction_design_already_running" while a run
    // is active, RoomCorrectionDesignTimeoutException, RoomCorrectionDesignCancelledException,
    // RoomCorrectionDesignWorkerException, or the design's own AudioFormatError from the fallback.
    // Every details map given to onPhase carries elapsedMs; an onPhase that throws is ignored.
    QCoro::Task<OrderedVariantMap> run(QVariantMap input, RoomCorrectionPhaseCallback onPhase = {});
    // Ends the active run with RoomCorrectionDesignCancelledException; nothing without one.
    void cancel();
    bool isRunning() const { return bool(m_activeRun); }

    // {leftCount, rightCount, leftBytes, rightBytes, durationMs, channelMode}.
    static OrderedVariantMap inputSummary(const QVariantMap &input);

private:
    struct Run;
    struct Awaiter;

    void _emit(Run &run, const QString &phase, const OrderedVariantMap &details);
    void _handleMessage(quint64 runId, const QVariant &message);
    void _onStartupTimeout(quint64 runId);
    void _onOverallTimeout(quint64 runId);
    void _complete(Run &run, OrderedVariantMap result);
    void _fail(Run &run, std::exception_ptr error);
    void _resumeCaller(Run &run);
    void _stopWorker();
    bool _isPending(quint64 runId) const;

    RoomCorrectionDesignRunnerOptions m_options;
    std::unique_ptr<RoomCorrectionWorkerHandle> m_worker;
    std::shared_ptr<Run> m_activeRun;
    quint64 m_nextRunId = 1;
};

// The entry routine of the design worker: reports ready, serves one design request and ends.
void roomCorrectionDesignWorker(const QVariantMap &startMessage, const RoomCorrectionDesignFunction &design);

// The input as it travels to the worker: the recordings' byte arrays are shared, not copied.
QVariantMap prepareRoomCorrectionTransferInput(const QVariantMap &input);
