/*
 * Runs one design at a time as a coroutine whose caller stays suspended while a worker thread, or
 * the UI thread as fallback, computes the result. The worker first sends a ready message carrying
 * its own port; the runner answers with the design request, and phases followed by a success or
 * error come back. Messages, timers and cancel() settle the run through _complete or _fail, where
 * the pending flag lets the first outcome win. Handlers carry a run id rather than a pointer, so
 * events left over from an earlier run are dropped.
 */
#include "audio/room_correction_design_runner.h"
#include "core/utils/coro_copy.h"

#include "audio/audio_format_error.h"
#include "core/utils/app_logger.h"
#include "core/utils/error_text.h"
#include "core/utils/monotonic_clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

const QString kTag = QStringLiteral("RoomCorrectionDesign");
const QString kKind = QStringLiteral("kind");
const QString kPhase = QStringLiteral("phase");
const QString kDetails = QStringLiteral("details");

// The details travel as an OrderedVariantMap inside the variant, not as a QVariantMap, so their
// insertion order survives; isMap and toOrdered on the receiving side accept both types.
QVariantMap phaseMessage(const QString &phase, const OrderedVariantMap &details = {})
{
    return {{kKind, kPhase}, {kPhase, phase}, {kDetails, QVariant::fromValue(details)}};
}

// The worker's own receive port: messages wait here until the worker takes them.
class Mailbox {
public:
    void push(const QVariant &message)
    {
        {
            // The inner scope releases the lock before notify_one, so the woken thread does not
            // run straight into a held mutex.
            std::lock_guard guard(m_lock);
            // The port handed to the runner shares ownership of the mailbox and can outlast the
            // worker, so late messages are dropped here instead of piling up.
            if (m_closed)
                return;
            m_messages.push_back(message);
        }
        m_ready.notify_one();
    }
    // Waits at most the given time; on a timeout it returns false and leaves message untouched.
    // The predicate covers spurious wake-ups as well as a message pushed before the wait began.
    bool pop(QVariant &message, std::chrono::milliseconds wait)
    {
        std::unique_lock guard(m_lock);
        if (!m_ready.wait_for(guard, wait, [this] { return !m_messages.empty(); }))
            return false;
        message = m_messages.front();
        m_messages.pop_front();
        return true;
    }
    void close()
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        m_messages.clear();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<QVariant> m_messages;
    bool m_closed = false;
};

// Threads of workers that may still run, waited for (at most a second) when the application quits.
QSet<QThread *> &liveThreads()
{
    // Changed on the UI thread alone: spawnThreadWorker inserts there, and removal is queued to
    // the same thread, so the set has no lock.
    static QSet<QThread *> threads;
    return threads;
}

// Installs the quit hook once, however many workers are started. Without an application object it
// returns before setting the flag, so a later call can still connect.
void waitForWorkersAtExit()
{
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        // One deadline is shared by all threads: if the first takes 700 ms to end, 300 ms remain
        // for the rest.
        QDeadlineTimer deadline(1000);
        for (QThread *thread : std::as_const(liveThreads()))
            thread->wait(deadline);
    });
}

// The default worker: a QThread made for the run. Its messages go through a relay object on the UI
// thread; stopping the worker closes the relay under a lock, so nothing the worker sends afterwards
// is delivered, and deleting the relay drops what was already queued.
class ThreadWorkerHandle final : public RoomCorrectionWorkerHandle {
public:
    // Shared by the handle and the worker thread through a shared_ptr, so a worker that is still
    // running after its handle is gone finds a closed channel rather than freed memory.
    struct Channel {
        std::mutex lock;
        QPointer<QObject> relay;
        std::function<void(const QVariant &)> deliver;
        bool open = true;

        void post(const QVariant &message)
        {
            // The lock is held from the check of open to the queuing, so stop() cannot slip in
            // between: once it returns, no further message is queued.
            std::lock_guard guard(lock);
            if (!open || !relay)
                return;
            // The relay was created on the UI thread, so the queued call runs there and keeps the
            // order of posting. It runs after the lock has been released.
            QMetaObject::invokeMethod(
                relay.data(),
                [target = relay, deliver = deliver, message] {
                    if (target)
                        deliver(message);
                },
                Qt::QueuedConnection);
        }
    };

    ThreadWorkerHandle(std::shared_ptr<Channel> channel, std::unique_ptr<QObject> relay, RoomCorrectionCancelFlag cancel)
        : m_channel(std::move(channel)), m_relay(std::move(relay)), m_cancel(std::move(cancel)) {}
    // stop() closes the channel before the members are destroyed, so a worker in post() cannot be
    // using the relay while it is deleted.
    ~ThreadWorkerHandle() override { stop(); }

    // Does not wait for the thread. The flag is set first so that code polling it can end early; a
    // worker that does not look at it runs on with its messages dropped. Calling this twice is
    // harmless, as the destructor does after an explicit stop.
    void stop() override
    {
        m_cancel.set();
        std::lock_guard guard(m_channel->lock);
        m_channel->open = false;
    }

private:
    std::shared_ptr<Channel> m_channel;
    std::unique_ptr<QObject> m_relay;
    RoomCorrectionCancelFlag m_cancel;
};

// Must be called on the UI thread, since the relay and the QThread object belong to the thread
// that creates them and their queued calls run there.
std::unique_ptr<RoomCorrectionWorkerHandle> spawnThreadWorker(const RoomCorrectionWorkerEntry &entry,
    const QString &debugName, std::function<void(const QVariant &)> deliver)
{
    waitForWorkersAtExit();
    auto relay = std::make_unique<QObject>();
    auto channel = std::make_shared<ThreadWorkerHandle::Channel>();
    channel->relay = relay.get();
    channel->deliver = std::move(deliver);
    RoomCorrectionCancelFlag cancel;

    const QVariantMap start{
        {QStringLiteral("replyPort"),
            QVariant::fromValue(RoomCorrectionMessagePort([channel](const QVariant &m) { channel->post(m); }))},
        {QLatin1String(room_correction_keys::cancelFlag), QVariant::fromValue(cancel)}};
    // Entry, start message and channel are captured by value, because the thread outlives this
    // call and possibly the handle too. An exception leaving the thread function would terminate
    // the process, so both kinds of catch turn it into a message.
    QThread *thread = QThread::create([entry, start, channel] {
        try {
            entry(start);
        } catch (const std::exception &error) {
            // _handleMessage takes a list of two or more elements as a failure and uses the first
            // as its text.
            channel->post(QVariantList{errorText(error), QString()});
        } catch (...) {
            channel->post(QVariantList{QStringLiteral("room_correction_design_failed"), QString()});
        }
        // Posted last on each path. After a success or failure the run is no longer pending and
        // this is ignored; otherwise it tells the runner that the worker ended without an answer.
        channel->post(QVariant());
    });
    thread->setObjectName(debugName);
    liveThreads().insert(thread);
    // Finished is emitted from the worker thread, but the context object lives on the UI thread,
    // so the lambda is queued there. The set therefore cannot change while the quit hook is
    // blocked walking through it.
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        liveThreads().remove(thread);
        thread->deleteLater();
    });
    thread->start();
    // The thread may already have posted messages, but they wait in the event queue until run()
    // has stored this handle and returned control. The handle owns the relay, so dropping the
    // handle drops them.
    return std::make_unique<ThreadWorkerHandle>(channel, std::move(relay), cancel);
}

class QtDesignTimer final : public RoomCorrectionDesignTimer {
public:
    QtDesignTimer() { m_timer.setSingleShot(true); }
    void start(std::chrono::milliseconds interval, std::function<void()> fire) override
    {
        // Without this, a second start would add another connection and the earlier callback would
        // fire as well.
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fire));
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

// A value of neither map type gives an empty map. A plain QVariantMap comes out in key order,
// since that is how it is iterated.
OrderedVariantMap toOrdered(const QVariant &value)
{
    if (value.canConvert<OrderedVariantMap>() && value.typeId() == qMetaTypeId<OrderedVariantMap>())
        return value.value<OrderedVariantMap>();
    OrderedVariantMap out;
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out.insert(it.key(), it.value());
    }
    return out;
}

bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == qMetaTypeId<OrderedVariantMap>();
}

// Keeps every entry in its place, so counts and positions match the source list. Byte arrays are
// implicitly shared, so only references to the recordings are copied.
QVariantList shareRecordings(const QVariant &value)
{
    QVariantList out;
    for (const QVariant &entry : value.toList())
        out.append(entry.typeId() == QMetaType::QByteArray ? QVariant(entry.toByteArray()) : entry);
    return out;
}

} // namespace

struct RoomCorrectionDesignRunner::Run {
    quint64 id = 0;
    qint64 startedAt = 0;
    QVariantMap input;
    RoomCorrectionPhaseCallback onPhase;
    // True until the first outcome. _complete, _fail and the destructor check it before writing
    // result or error, so a late success cannot replace a timeout.
    bool pending = true;
    bool workerReady = false;
    bool fallbackStarted = false;
    std::unique_ptr<RoomCorrectionDesignTimer> overallTimer;
    std::unique_ptr<RoomCorrectionDesignTimer> startupTimer;
    OrderedVariantMap result;
    // Null means success; when set, it is rethrown to the caller and result is not used.
    std::exception_ptr error;
    // Null until the caller actually suspends. Together with resumed it makes sure the coroutine
    // is resumed at most once; resuming it a second time would be undefined behaviour.
    std::coroutine_handle<> waiter;
    bool resumed = false;
};

// A run can be settled before co_await is reached, for instance when the design ran at once on the
// UI thread or the spawner threw. await_ready then skips the suspension, which matters because no
// resume was scheduled for it.
struct RoomCorrectionDesignRunner::Awaiter {
    std::shared_ptr<Run> run;
    bool await_ready() const noexcept { return !run->pending; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { run->waiter = handle; }
    void await_resume() const noexcept {}
};

RoomCorrectionDesignRunner::RoomCorrectionDesignRunner(RoomCorrectionDesignRunnerOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    // The design function is filled in before the worker entry, because the default entry captures
    // a copy of it.
    if (!m_options.designFunction)
        m_options.designFunction = [](const QVariantMap &input) { return designRoomCorrectionFilter(input); };
    if (!m_options.workerEntry) {
        m_options.workerEntry = [design = m_options.designFunction](const QVariantMap &start) {
            roomCorrectionDesignWorker(start, design);
        };
    }
    if (!m_options.spawner)
        m_options.spawner = spawnThreadWorker;
    if (!m_options.timerFactory)
        m_options.timerFactory = [] { return std::make_unique<QtDesignTimer>(); };
    if (!m_options.clock)
        m_options.clock = [] { return MonotonicClock::elapsedMilliseconds(); };
}

RoomCorrectionDesignRunner::~RoomCorrectionDesignRunner()
{
    // A caller still waiting hears of the cancellation now, while the runner can still clean up.
    if (m_activeRun) {
        // The resumed coroutine resets m_activeRun, so this copy keeps the Run alive until the
        // block ends.
        const std::shared_ptr<Run> run = m_activeRun;
        if (run->pending) {
            _stopWorker();
            run->pending = false;
            // Set directly instead of through _fail, which would leave the resumption to the event
            // loop, and that timer is dropped together with this object.
            run->error = std::make_exception_ptr(RoomCorrectionDesignCancelledException());
        }
        // Also reached when the run had already settled but its queued resumption had not happened
        // yet. The coroutine still uses the runner's members after waking, so it has to run before
        // they are destroyed.
        if (run->waiter && !run->resumed) {
            run->resumed = true;
            run->waiter.resume();
        }
    }
    _stopWorker();
}

// Counts include every list entry, bytes only the byte arrays: a leftPcms list of two arrays of 4
// and 6 bytes plus a string gives leftCount 3 and leftBytes 10. A value that is not a list counts
// as 0.
OrderedVariantMap RoomCorrectionDesignRunner::inputSummary(const QVariantMap &input)
{
    OrderedVariantMap summary;
    auto count = [&](const char *key) -> qint64 {
        const QVariant value = input.value(QLatin1String(key));
        return value.typeId() == QMetaType::QVariantList ? value.toList().size() : 0;
    };
    auto bytes = [&](const char *key) -> qint64 {
        const QVariant value = input.value(QLatin1String(key));
        if (value.typeId() != QMetaType::QVariantList)
            return 0;
        qint64 total = 0;
        for (const QVariant &entry : value.toList()) {
            if (entry.typeId() == QMetaType::QByteArray)
                total += entry.toByteArray().size();
        }
        return total;
    };
    summary.insert(QStringLiteral("leftCount"), count("leftPcms"));
    summary.insert(QStringLiteral("rightCount"), count("rightPcms"));
    summary.insert(QStringLiteral("leftBytes"), bytes("leftPcms"));
    summary.insert(QStringLiteral("rightBytes"), bytes("rightPcms"));
    summary.insert(QStringLiteral("durationMs"), input.value(QStringLiteral("durationMs")));
    summary.insert(QStringLiteral("channelMode"), input.value(QStringLiteral("channelMode")));
    return summary;
}

// The parameters are taken by value because the coroutine frame outlives the call. A QCoro task
// starts at once, so everything up to co_await runs inside the caller's call, and the exception
// for a second run reaches the caller through the task.
QCoro::Task<OrderedVariantMap> RoomCorrectionDesignRunner::run(QVariantMap input, RoomCorrectionPhaseCallback onPhase)
{
    if (m_activeRun)
        throw StateError(QStringLiteral("room_correction_design_already_running"));

    auto run = std::make_shared<Run>();
    run->id = m_nextRunId++;
    run->startedAt = m_options.clock();
    run->input = std::move(input);
    run->onPhase = std::move(onPhase);
    m_activeRun = run;
    const quint64 id = run->id;

    // Both timers start before the spawner is called, so the time spent starting a worker counts
    // against both limits.
    run->overallTimer = m_options.timerFactory();
    run->overallTimer->start(m_options.timeout, [this, id] { _onOverallTimeout(id); });
    run->startupTimer = m_options.timerFactory();
    run->startupTimer->start(m_options.workerStartupTimeout, [this, id] { _onStartupTimeout(id); });

    const OrderedVariantMap summary = inputSummary(run->input);
    AppLogger::info(QStringLiteral("Design started: %1 + %2 recordings, %3 + %4 bytes")
                        .arg(summary.value(QStringLiteral("leftCount")).toLongLong())
                        .arg(summary.value(QStringLiteral("rightCount")).toLongLong())
                        .arg(summary.value(QStringLiteral("leftBytes")).toLongLong())
                        .arg(summary.value(QStringLiteral("rightBytes")).toLongLong()),
        kTag);
    _emit(*run, QStringLiteral("runner_start"), summary);

    if (m_options.useWorker) {
        try {
            auto handle = m_options.spawner(m_options.workerEntry, QStringLiteral("room-correction-design"),
                [this, id](const QVariant &message) { _handleMessage(id, message); });
            // The run may already be settled here, for instance when onPhase called cancel() at
            // runner_start. At that moment there was no stored worker to stop, so the new one is
            // stopped here instead.
            if (run->pending && m_activeRun == run) {
                m_worker = std::move(handle);
                _emit(*run, QStringLiteral("isolate_spawned"), {});
            } else if (handle) {
                handle->stop();
            }
        } catch (...) {
            // A spawner that throws ends the run; the UI-thread fallback is for a worker that
            // starts but does not report ready.
            _fail(*run, std::current_exception());
        }
    } else {
        // A runner without a worker designs on the UI thread at once.
        _onStartupTimeout(id);
    }

    // A named awaiter: a temporary one in the co_await expression is not safe with every compiler.
    Awaiter completion{run};
    co_await completion;

    // Cleanup common to success and failure. The active run is cleared before the result or
    // exception goes out, so the caller can start another run as soon as it hears of this one.
    run->overallTimer->stop();
    run->startupTimer->stop();
    _stopWorker();
    if (m_activeRun == run)
        m_activeRun.reset();
    if (run->error) {
        AppLogger::warning(QStringLiteral("Design failed: ") + errorText(run->error), kTag);
        std::rethrow_exception(run->error);
    }
    AppLogger::info(QStringLiteral("Design completed in %1 ms").arg(m_options.clock() - run->startedAt), kTag);
    co_return copyOf(run->result);
}

// The run stays active until its coroutine has resumed from the event loop, so isRunning() remains
// true and a new run() is refused until then.
void RoomCorrectionDesignRunner::cancel()
{
    if (!m_activeRun || !m_activeRun->pending)
        return;
    _stopWorker();
    _fail(*m_activeRun, std::make_exception_ptr(RoomCorrectionDesignCancelledException()));
}

void RoomCorrectionDesignRunner::_emit(Run &run, const QString &phase, const OrderedVariantMap &details)
{
    if (!run.onPhase)
        return;
    OrderedVariantMap copy = details;
    // With a start at 5000 and the clock at 5120, elapsedMs is 120.
    copy.insert(QStringLiteral("elapsedMs"), m_options.clock() - run.startedAt);
    try {
        run.onPhase(phase, copy);
    } catch (...) {
    }
}

// The id check matters when an old event meets a new run: a timer callback of run 1 that fires
// while run 2 is active gets false.
bool RoomCorrectionDesignRunner::_isPending(quint64 runId) const
{
    return m_activeRun && m_activeRun->id == runId && m_activeRun->pending;
}

// Three shapes arrive: an invalid variant when the worker has ended, a list when its entry threw,
// and a map sorted by its kind. Other types and unknown kinds are ignored.
void RoomCorrectionDesignRunner::_handleMessage(quint64 runId, const QVariant &message)
{
    if (!_isPending(runId))
        return;
    Run &run = *m_activeRun;
    if (!message.isValid()) {
        _fail(run, std::make_exception_ptr(RoomCorrectionDesignWorkerException(
                       QStringLiteral("room_correction_design_worker_exited"))));
        return;
    }
    if (message.typeId() == QMetaType::QVariantList) {
        const QVariantList list = message.toList();
        if (list.size() >= 2)
            _fail(run, std::make_exception_ptr(RoomCorrectionDesignWorkerException(list.at(0).toString())));
        return;
    }
    if (message.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = message.toMap();
    const QString kind = map.value(kKind).toString();
    if (kind == QLatin1String("ready")) {
        // A repeated ready message must not send the input a second time.
        if (run.workerReady || run.fallbackStarted)
            return;
        const QVariant port = map.value(QStringLiteral("inputPort"));
        if (port.typeId() != qMetaTypeId<RoomCorrectionMessagePort>()
            || !port.value<RoomCorrectionMessagePort>().isValid()) {
            _fail(run, std::make_exception_ptr(AudioFormatError(QStringLiteral("Room correction worker returned no input port"))));
            return;
        }
        // Set before the callback and the dispatch; from here on only the overall timer limits the
        // run.
        run.workerReady = true;
        run.startupTimer->stop();
        _emit(run, QStringLiteral("worker_ready"), {});
        try {
            port.value<RoomCorrectionMessagePort>().send(QVariantMap{{kKind, QStringLiteral("design")},
                {QStringLiteral("input"), prepareRoomCorrectionTransferInput(run.input)}});
        } catch (...) {
            _fail(run, std::current_exception());
            return;
        }
        _emit(run, QStringLiteral("input_dispatched"), inputSummary(run.input));
    } else if (kind == QLatin1String("phase")) {
        const QVariant phase = map.value(kPhase);
        // These phases come from the worker routine and from the design itself, which is given the
        // same reply port for its progress.
        _emit(run, phase.typeId() == QMetaType::QString ? phase.toString() : QStringLiteral("worker_phase"),
            isMap(map.value(kDetails)) ? toOrdered(map.value(kDetails)) : OrderedVariantMap());
    } else if (kind == QLatin1String("success")) {
        const QVariant result = map.value(QStringLiteral("result"));
        if (!isMap(result)) {
            _fail(run, std::make_exception_ptr(AudioFormatError(QStringLiteral("Room correction worker returned no result"))));
            return;
        }
        // The run is still pending during this callback, so a cancel() made from it wins and the
        // _complete that follows does nothing.
        _emit(run, QStringLiteral("worker_result_received"), {});
        _complete(run, toOrdered(result));
    } else if (kind == QLatin1String("error")) {
        const QVariant error = map.value(QStringLiteral("error"));
        const QString text = error.isValid() && !error.isNull() ? error.toString()
                                                                 : QStringLiteral("room_correction_design_failed");
        _fail(run, std::make_exception_ptr(RoomCorrectionDesignWorkerException(text)));
    }
}

// Reached from the startup timer, and directly from run() when no worker is wanted. The design
// runs synchronously inside this call, and its exceptions keep their type, unlike those of a
// worker, which arrive as text.
void RoomCorrectionDesignRunner::_onStartupTimeout(quint64 runId)
{
    if (!_isPending(runId))
        return;
    const std::shared_ptr<Run> run = m_activeRun;
    if (run->workerReady || run->fallbackStarted)
        return;
    // Stopping the worker first shuts out a late ready message, so the design is not also
    // requested from the worker.
    _stopWorker();
    run->fallbackStarted = true;
    AppLogger::warning(QStringLiteral("Worker not ready in time; designing on the UI thread"), kTag);
    OrderedVariantMap details;
    details.insert(QStringLiteral("startupTimeoutSeconds"),
        qint64(std::chrono::duration_cast<std::chrono::seconds>(m_options.workerStartupTimeout).count()));
    _emit(*run, QStringLiteral("main_isolate_fallback_started"), details);
    QVariantMap input = run->input;
    // The progress callback holds a plain pointer; the shared run above keeps it valid while the
    // design runs.
    Run *raw = run.get();
    input.insert(QLatin1String(room_correction_keys::localProgressCallback),
        QVariant::fromValue(RoomCorrectionProgressCallback(
            [this, raw](const QString &phase, const OrderedVariantMap &d) { _emit(*raw, phase, d); })));
    try {
        OrderedVariantMap result = m_options.designFunction(input);
        _emit(*run, QStringLiteral("main_isolate_fallback_completed"), {});
        _complete(*run, std::move(result));
    } catch (...) {
        _fail(*run, std::current_exception());
    }
}

void RoomCorrectionDesignRunner::_onOverallTimeout(quint64 runId)
{
    if (!_isPending(runId))
        return;
    Run &run = *m_activeRun;
    OrderedVariantMap details;
    details.insert(QStringLiteral("timeoutSeconds"),
        qint64(std::chrono::duration_cast<std::chrono::seconds>(m_options.timeout).count()));
    // Reported before _fail so that the phase reaches the callback while the run is still
    // unsettled. The details give whole seconds: the default limit of 60000 ms shows as 60.
    _emit(run, QStringLiteral("runner_timeout"), details);
    _stopWorker();
    _fail(run, std::make_exception_ptr(RoomCorrectionDesignTimeoutException(m_options.timeout)));
}

void RoomCorrectionDesignRunner::_complete(Run &run, OrderedVariantMap result)
{
    if (!run.pending)
        return;
    run.pending = false;
    run.result = std::move(result);
    _resumeCaller(run);
}

void RoomCorrectionDesignRunner::_fail(Run &run, std::exception_ptr error)
{
    if (!run.pending)
        return;
    run.pending = false;
    run.error = std::move(error);
    _resumeCaller(run);
}

void RoomCorrectionDesignRunner::_resumeCaller(Run &run)
{
    // The waiting caller resumes from the event loop, never inside a timer's or a message's handler.
    if (run.waiter && !run.resumed) {
        // Binding the timer to this cancels it if the runner is destroyed first. The lambda looks
        // the run up again by id, because the state may have changed before the event loop gets
        // here. Without a waiter nothing is scheduled, as the awaiter will not suspend.
        QTimer::singleShot(0, this, [this, id = run.id] {
            if (m_activeRun && m_activeRun->id == id && m_activeRun->waiter && !m_activeRun->resumed) {
                m_activeRun->resumed = true;
                m_activeRun->waiter.resume();
            }
        });
    }
}

// Can be called on any path, with or without a worker. Resetting the handle destroys its relay,
// and with it the messages still queued for this run.
void RoomCorrectionDesignRunner::_stopWorker()
{
    if (m_worker) {
        m_worker->stop();
        m_worker.reset();
    }
}

// Applied on both sides, by the runner before sending and by the worker on receipt. Keys that do
// not hold a list are left as they are.
QVariantMap prepareRoomCorrectionTransferInput(const QVariantMap &input)
{
    QVariantMap out = input;
    for (const QString &key : {QStringLiteral("leftPcms"), QStringLiteral("rightPcms")}) {
        if (input.value(key).typeId() == QMetaType::QVariantList)
            out.insert(key, shareRecordings(input.value(key)));
    }
    return out;
}

void roomCorrectionDesignWorker(const QVariantMap &startMessage, const RoomCorrectionDesignFunction &design)
{
    const auto reply = startMessage.value(QStringLiteral("replyPort")).value<RoomCorrectionMessagePort>();
    const QVariant cancelValue = startMessage.value(QLatin1String(room_correction_keys::cancelFlag));
    const RoomCorrectionCancelFlag cancel = cancelValue.canConvert<RoomCorrectionCancelFlag>()
        ? cancelValue.value<RoomCorrectionCancelFlag>()
        : RoomCorrectionCancelFlag();
    // Shared with the port's callback, so a message sent after this routine has returned still
    // finds a live mailbox.
    auto mailbox = std::make_shared<Mailbox>();
    const RoomCorrectionMessagePort inputPort([mailbox](const QVariant &message) { mailbox->push(message); });

    reply.send(phaseMessage(QStringLiteral("worker_started")));
    reply.send(QVariantMap{{kKind, QStringLiteral("ready")}, {QStringLiteral("inputPort"), QVariant::fromValue(inputPort)}});

    QVariant request;
    // Waits in steps of 20 ms so that a cancellation is noticed soon even if no request arrives;
    // the routine then ends without a reply.
    while (!mailbox->pop(request, std::chrono::milliseconds(20))) {
        if (cancel.isSet())
            return;
    }
    // One request is served.
    mailbox->close();
    try {
        const QVariantMap message = request.toMap();
        // toMap() on another type gives an empty map, so the type is tested as well before the
        // request is accepted.
        if (request.typeId() != QMetaType::QVariantMap || message.value(kKind).toString() != QLatin1String("design"))
            throw AudioFormatError(QStringLiteral("Room correction worker received an invalid request"));
        reply.send(phaseMessage(QStringLiteral("worker_input_received")));
        QVariantMap input = prepareRoomCorrectionTransferInput(message.value(QStringLiteral("input")).toMap());
        // The design reports through the same port that later carries the success message, so its
        // phases are sent ahead of the result.
        input.insert(QLatin1String(room_correction_keys::progressPort), QVariant::fromValue(reply));
        input.insert(QLatin1String(room_correction_keys::cancelFlag), QVariant::fromValue(cancel));
        reply.send(phaseMessage(QStringLiteral("input_materialized"), RoomCorrectionDesignRunner::inputSummary(input)));
        const OrderedVariantMap result = design(input);
        reply.send(QVariantMap{{kKind, QStringLiteral("success")}, {QStringLiteral("result"), QVariant::fromValue(result)}});
    } catch (const std::exception &error) {
        // The failure is sent as an error message and not rethrown, so the runner receives it as a
        // map with a kind; the empty message at the thread's end then finds the run settled.
        reply.send(QVariantMap{{kKind, QStringLiteral("error")}, {QStringLiteral("error"), errorText(error)},
            {QStringLiteral("stackTrace"), QString()}});
    } catch (...) {
        reply.send(QVariantMap{{kKind, QStringLiteral("error")},
            {QStringLiteral("error"), QStringLiteral("room_correction_design_failed")},
            {QStringLiteral("stackTrace"), QString()}});
    }
}
