// The design runner: one run at a time on a background worker, the UI-thread fallback, the time
// limit, cancellation and the worker's failures.

#include "audio_test_support.h"

#include "audio/audio_format_error.h"
#include "audio/room_correction_design_runner.h"
#include "core/utils/error_text.h"

#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>

namespace {

// Timers that fire when the test moves the clock on.
struct FakeTimers {
    // Each timer enters itself in its owner's list and leaves it on destruction. The runner owns
    // the timers while the list holds plain pointers, so the FakeTimers object has to outlive the
    // runner, as it does when declared first.
    struct Timer final : RoomCorrectionDesignTimer {
        FakeTimers *owner;
        qint64 due = 0;
        bool active = false;
        std::function<void()> fire;
        explicit Timer(FakeTimers *o) : owner(o) { owner->timers.push_back(this); }
        ~Timer() override { std::erase(owner->timers, this); }
        // The due time is counted from the fake clock. A 10000 ms timer started at 0 is due at
        // 10000, so advancing by 9999 leaves it waiting and one more millisecond fires it.
        // Starting again replaces both the due time and the callback.
        void start(std::chrono::milliseconds interval, std::function<void()> f) override
        {
            due = owner->now + interval.count();
            fire = std::move(f);
            active = true;
        }
        // A stopped timer stays in the owner's list and is merely skipped, so it can be started
        // again.
        void stop() override { active = false; }
    };

    // Milliseconds. The tests return the same value from the runner's clock option, so the elapsed
    // times it reports agree exactly with the moments at which timers fire.
    qint64 now = 0;
    std::vector<Timer *> timers;

    // Moves the clock first and then calls the due callbacks on the calling thread, in the order
    // in which the timers were created and not by due time.
    void advance(qint64 ms)
    {
        now += ms;
        // The loop walks over a copy, because a callback may create or destroy timers and so
        // change the list.
        for (Timer *timer : std::vector<Timer *>(timers)) {
            // Membership is tested first, before the pointer is followed, since an earlier
            // callback in this loop may have destroyed the timer.
            if (std::find(timers.begin(), timers.end(), timer) != timers.end() && timer->active && timer->due <= now) {
                // Cleared before the call, so that a callback which starts the same timer again is
                // not undone afterwards.
                timer->active = false;
                timer->fire();
            }
        }
    }
};

// Shared between the coroutine that fills it and the test that watches it. The error type records
// which handler caught the exception, and stays empty when the run succeeded.
struct Outcome {
    bool done = false;
    OrderedVariantMap result;
    QString error;
    QString errorType;
    QStringList phases;
    QList<OrderedVariantMap> details;
};

// The input and the outcome are taken by value, so they live in the coroutine's frame across the
// suspension. The runner comes as a pointer and has to outlive the run.
QCoro::Task<> runInto(RoomCorrectionDesignRunner *runner, QVariantMap input, std::shared_ptr<Outcome> outcome)
{
    try {
        const RoomCorrectionPhaseCallback sink = [outcome](const QString &phase, const OrderedVariantMap &d) {
            outcome->phases.append(phase);
            outcome->details.append(d);
        };
        auto task = runner->run(std::move(input), sink);
        outcome->result = co_await std::move(task);
    } catch (const RoomCorrectionDesignTimeoutException &error) {
        outcome->errorType = QStringLiteral("timeout");
        outcome->error = error.toString();
    } catch (const RoomCorrectionDesignCancelledException &error) {
        outcome->errorType = QStringLiteral("cancelled");
        outcome->error = error.toString();
    } catch (const RoomCorrectionDesignWorkerException &error) {
        outcome->errorType = QStringLiteral("worker");
        outcome->error = error.message();
    } catch (const StateError &error) {
        outcome->errorType = QStringLiteral("state");
        // The handlers are tried from top to bottom. The general one for std::exception has to
        // stay last, or it would take the exceptions that the specific handlers are there to tell
        // apart.
        outcome->error = error.message();
    } catch (const std::exception &error) {
        outcome->errorType = QStringLiteral("other");
        outcome->error = errorText(error);
    }
    // Set after the result or the error has been stored, so a test that sees this flag can read
    // the other fields.
    outcome->done = true;
}

// The returned task is dropped, but the run goes on: a QCoro task starts at once and its coroutine
// is not ended by the loss of the task object. The shared outcome keeps the place for its result
// alive.
std::shared_ptr<Outcome> start(RoomCorrectionDesignRunner &runner, const QVariantMap &input)
{
    auto outcome = std::make_shared<Outcome>();
    runInto(&runner, input, outcome);
    return outcome;
}

OrderedVariantMap marker(const QString &where)
{
    OrderedVariantMap result;
    result.insert(QStringLiteral("madeOn"), where);
    return result;
}

// Counts worker threads still running, so a test ends only once its workers are gone.
struct WorkerCount {
    // Held by a shared pointer, because a worker thread may finish after the test function has
    // returned and must still find the counter.
    std::shared_ptr<std::atomic<int>> running = std::make_shared<std::atomic<int>>(0);
    // Returns an entry that counts itself in, runs the given one and counts itself out. It holds
    // copies of both the entry and the counter's pointer, so it does not depend on this object's
    // lifetime.
    RoomCorrectionWorkerEntry wrap(RoomCorrectionWorkerEntry entry) const
    {
        return [entry, running = running](const QVariantMap &startMessage) {
            running->fetch_add(1);
            // The destructor does the counting down, so it also happens when the entry leaves by
            // an exception, as one of the failure rows does.
            struct Done {
                std::atomic<int> *r;
                ~Done() { r->fetch_sub(1); }
            } done{running.get()};
            entry(startMessage);
        };
    }
};

} // namespace

class RoomCorrectionDesignRunnerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs the real design on the real worker with the real clock, and checks the order of the
    // messages between the two threads from start to result.
    void normalWorkerRun()
    {
        WorkerCount workers;
        RoomCorrectionDesignRunnerOptions options;
        options.workerEntry = workers.wrap([](const QVariantMap &start) {
            roomCorrectionDesignWorker(start, [](const QVariantMap &input) { return designRoomCorrectionFilter(input); });
        });
        RoomCorrectionDesignRunner runner(options);
        const auto outcome = start(runner, audiotest::flatRoomInput(1));
        // True straight after the call, because the run executes on the calling thread up to its
        // first suspension before start returns.
        QVERIFY(runner.isRunning());
        // The wait keeps the event loop turning, which the runner needs to receive the worker's
        // messages on this thread. A blocking wait would hold them back.
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, vhtest::waitBudget(30000));
        QCOMPARE(outcome->error, QString());
        QCOMPARE(outcome->result.value(QStringLiteral("leftTaps")).value<QList<double>>().size(), 4096);
        QVERIFY(!runner.isRunning());

        // The start of the sequence is fixed: the worker reports ready before the input is
        // dispatched to it, and the design's own first phase follows once the input has arrived.
        const QStringList head{"runner_start", "isolate_spawned", "worker_started", "worker_ready", "input_dispatched",
            "worker_input_received", "input_materialized", "design_started"};
        QCOMPARE(outcome->phases.mid(0, head.size()), head);
        // The design's last event has to arrive before the result does, so no progress is lost or
        // overtaken at the end.
        QCOMPARE(outcome->phases.at(outcome->phases.size() - 2), QStringLiteral("design_completed"));
        QCOMPARE(outcome->phases.last(), QStringLiteral("worker_result_received"));
        for (const OrderedVariantMap &details : outcome->details)
            QVERIFY(details.contains(QStringLiteral("elapsedMs")));
        // The elapsed time is added behind the phase's own details, so it is the last key.
        QCOMPARE(outcome->details.at(0).keys(),
            (QStringList{"leftCount", "rightCount", "leftBytes", "rightBytes", "durationMs", "channelMode", "elapsedMs"}));
        QCOMPARE(outcome->details.at(0).value(QStringLiteral("leftCount")).toInt(), 1);
        // 7600 ms at 48 samples per millisecond and 2 bytes per sample, which is 96 bytes per
        // millisecond or 729600 bytes.
        QCOMPARE(outcome->details.at(0).value(QStringLiteral("leftBytes")).toLongLong(), 7600 * 96);
        QTRY_COMPARE_WITH_TIMEOUT(workers.running->load(), 0, vhtest::waitBudget(5000));
    }

    // Compares the addresses of the recordings' bytes on both threads. The recordings are large,
    // and a copy made on the way to the worker would show up as a different address.
    void recordingsAreSharedWithTheWorker()
    {
        const QVariantMap input = audiotest::flatRoomInput(2);
        QList<const char *> callerPointers;
        for (const QString &key : {QStringLiteral("leftPcms"), QStringLiteral("rightPcms")}) {
            // The temporary array shares its bytes with the variant inside the input, so the
            // address stays valid for as long as the input exists.
            for (const QVariant &pcm : input.value(key).toList())
                callerPointers.append(pcm.toByteArray().constData());
        }
        // Written on the worker's thread and read here after the run is done, so the two threads
        // do not use the list at the same time.
        auto workerPointers = std::make_shared<QList<const char *>>();
        auto designThread = std::make_shared<QThread *>(nullptr);
        WorkerCount workers;
        RoomCorrectionDesignRunnerOptions options;
        options.workerEntry = workers.wrap([workerPointers, designThread](const QVariantMap &startMessage) {
            roomCorrectionDesignWorker(startMessage, [workerPointers, designThread](const QVariantMap &in) {
                *designThread = QThread::currentThread();
                for (const QString &key : {QStringLiteral("leftPcms"), QStringLiteral("rightPcms")}) {
                    for (const QVariant &pcm : in.value(key).toList())
                        workerPointers->append(pcm.toByteArray().constData());
                }
                // The thread's name travels back in the result, which lets the test check the name
                // that the runner gave to its worker.
                return marker(QThread::currentThread()->objectName());
            });
        });
        RoomCorrectionDesignRunner runner(options);
        const auto outcome = start(runner, input);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, vhtest::waitBudget(10000));
        QCOMPARE(outcome->error, QString());
        QCOMPARE(outcome->result.value(QStringLiteral("madeOn")).toString(), QStringLiteral("room-correction-design"));
        QVERIFY(*designThread != QThread::currentThread());
        QCOMPARE(*workerPointers, callerPointers);
        QTRY_COMPARE_WITH_TIMEOUT(workers.running->load(), 0, vhtest::waitBudget(5000));
    }

    // The first worker is held inside its design until the flag is set, so the second call is
    // certain to meet a run in progress.
    void secondRunIsRefused()
    {
        auto release = std::make_shared<std::atomic<bool>>(false);
        WorkerCount workers;
        RoomCorrectionDesignRunnerOptions options;
        options.workerEntry = workers.wrap([release](const QVariantMap &startMessage) {
            roomCorrectionDesignWorker(startMessage, [release](const QVariantMap &) {
                while (!release->load())
                    QThread::msleep(5);
                return marker(QStringLiteral("worker"));
            });
        });
        RoomCorrectionDesignRunner runner(options);
        const auto first = start(runner, audiotest::flatRoomInput(1));
        const auto second = start(runner, audiotest::flatRoomInput(1));
        QTRY_VERIFY_WITH_TIMEOUT(second->done, vhtest::waitBudget(1000));
        QCOMPARE(second->errorType, QStringLiteral("state"));
        QCOMPARE(second->error, QStringLiteral("room_correction_design_already_running"));
        // The refusal must leave the first run alone: it is still going here and delivers its own
        // result after the release.
        QVERIFY(!first->done);
        release->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(first->done, vhtest::waitBudget(10000));
        QCOMPARE(first->result.value(QStringLiteral("madeOn")).toString(), QStringLiteral("worker"));
        QTRY_COMPARE_WITH_TIMEOUT(workers.running->load(), 0, vhtest::waitBudget(5000));
    }

    // The worker never reports ready within the limit, so the design has to run on the thread that
    // called the runner.
    void workerNotReadyFallsBackToTheUiThread()
    {
        FakeTimers timers;
        auto release = std::make_shared<std::atomic<bool>>(false);
        WorkerCount workers;
        RoomCorrectionDesignRunnerOptions options;
        // The clock and the timers both come from the fake, so the ten seconds pass without
        // waiting and the reported time is exactly 10000 ms.
        options.clock = [&timers] { return timers.now; };
        options.timerFactory = [&timers] { return std::make_unique<FakeTimers::Timer>(&timers); };
        // A worker held back before it reports ready, which then does report, too late.
        options.workerEntry = workers.wrap([release](const QVariantMap &startMessage) {
            while (!release->load())
                QThread::msleep(5);
            roomCorrectionDesignWorker(startMessage, [](const QVariantMap &) { return marker(QStringLiteral("worker")); });
        });
        QThread *uiThread = QThread::currentThread();
        // Used by the fallback, while the held worker has a design of its own. It reports one
        // phase through the callback found in the input, which shows that progress also reaches
        // the caller on this path.
        options.designFunction = [uiThread](const QVariantMap &input) {
            const QVariant sink = input.value(QLatin1String(room_correction_keys::localProgressCallback));
            sink.value<RoomCorrectionProgressCallback>()(QStringLiteral("design_started"), {});
            return marker(QThread::currentThread() == uiThread ? QStringLiteral("ui") : QStringLiteral("elsewhere"));
        };
        RoomCorrectionDesignRunner runner(options);
        const auto outcome = start(runner, audiotest::flatRoomInput(1));
        // One millisecond short of the limit. The short wait lets queued events run, so a fallback
        // that started too early would be noticed.
        timers.advance(9999);
        QTest::qWait(50);
        QVERIFY(!outcome->done);
        timers.advance(1);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, vhtest::waitBudget(2000));
        QCOMPARE(outcome->error, QString());
        QCOMPARE(outcome->result.value(QStringLiteral("madeOn")).toString(), QStringLiteral("ui"));
        QCOMPARE(outcome->phases,
            (QStringList{"runner_start", "isolate_spawned", "main_isolate_fallback_started", "design_started",
                "main_isolate_fallback_completed"}));
        QCOMPARE(outcome->details.at(2).value(QStringLiteral("startupTimeoutSeconds")).toInt(), 10);
        QCOMPARE(outcome->details.at(2).value(QStringLiteral("elapsedMs")).toLongLong(), 10000);

        // The late "ready" finds the run over: nothing more reaches the caller.
        release->store(true);
        QTRY_COMPARE_WITH_TIMEOUT(workers.running->load(), 0, vhtest::waitBudget(5000));
        QTest::qWait(50);
        QCOMPARE(outcome->phases.size(), 5);
        QVERIFY(!runner.isRunning());
    }

    // The number selects a case in the worker below. Kind 0 has no case of its own and falls to
    // the default, where the worker returns without sending anything.
    void workerFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("ends without a result") << 0 << "room_correction_design_worker_exited";
        QTest::newRow("uncaught error") << 1 << "worker broke";
        QTest::newRow("no input port") << 2 << "Room correction worker returned no input port";
        QTest::newRow("no result") << 3 << "Room correction worker returned no result";
        QTest::newRow("error without text") << 4 << "room_correction_design_failed";
    }

    void workerFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        WorkerCount workers;
        RoomCorrectionDesignRunnerOptions options;
        options.workerEntry = workers.wrap([kind](const QVariantMap &startMessage) {
            // The worker speaks to the port directly here and leaves out the usual worker
            // function, so that it can send replies which that function would not produce.
            const auto reply = startMessage.value(QStringLiteral("replyPort")).value<RoomCorrectionMessagePort>();
            switch (kind) {
            case 1:
                throw std::runtime_error("worker broke");
            case 2:
                // The port's place holds the number 5. The runner has to notice this when it reads
                // the message, before it tries to dispatch the input.
                reply.send(QVariantMap{{QStringLiteral("kind"), QStringLiteral("ready")}, {QStringLiteral("inputPort"), 5}});
                break;
            case 3:
                reply.send(QVariantMap{{QStringLiteral("kind"), QStringLiteral("success")}, {QStringLiteral("result"), 5}});
                break;
            case 4:
                // No text comes with this error, so the runner supplies its general code.
                reply.send(QVariantMap{{QStringLiteral("kind"), QStringLiteral("error")}});
                break;
            default:
                break;
            }
        });
        RoomCorrectionDesignRunner runner(options);
        const auto outcome = start(runner, audiotest::flatRoomInput(1));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, vhtest::waitBudget(5000));
        QCOMPARE(outcome->error, error);
        // Malformed replies surface as a different exception type from failures that the worker
        // reports or dies of, so a caller can tell the two apart.
        QCOMPARE(outcome->errorType, (kind == 2 || kind == 3) ? QStringLiteral("other") : QStringLiteral("worker"));
        QTRY_COMPARE_WITH_TIMEOUT(workers.running->load(), 0, vhtest::waitBudget(5000));
    }

    // Uses the default options, so the design fails on a real worker. Its message has to cross the
    // threads unchanged, and the quality event sent before the failure must arrive as well.
    void designFailureReachesTheCaller()
    {
        RoomCorrectionDesignRunner runner;
        QVariantMap input = audiotest::flatRoomInput(1);
        input.insert(QStringLiteral("leftPcms"),
            QVariantList{audiotest::encodePcm16(audiotest::flatRoomRecording(700, 7600, 0.002, 1e-5))});
        const auto outcome = start(runner, input);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, vhtest::waitBudget(20000));
        QCOMPARE(outcome->errorType, QStringLiteral("worker"));
        QVERIFY2(outcome->error.startsWith(QStringLiteral("Measurement signal is too quiet (left position 1, peak=")),
            qPrintable(outcome->error));
        QVERIFY(outcome->phases.contains(QStringLiteral("capture_quality_analyzed")));
    }

    void cancelStopsTheRun()
    {
        RoomCorrectionDesignRunner idle;
        // Cancelling with no run in progress has to be harmless and must not leave the runner
        // marked as busy.
        idle.cancel();
        QVERIFY(!idle.isRunning());

        WorkerCount workers;
        auto designing = std::make_shared<std::atomic<bool>>(false);
        auto sawCancel = std::make_shared<std::atomic<bool>>(false);
        RoomCorrectionDesignRunnerOptions options;
        options.workerEntry = workers.wrap([designing, sawCancel](const QVariantMap &startMessage) {
            roomCorrectionDesignWorker(startMessage, [designing, sawCancel](const QVariantMap &input) {
                designing->store(true);
                // The flag is read out of the input that reaches the worker. Setting it is how the
                // runner asks the design to stop, and the design has to look at it by itself.
                const auto flag = input.value(QLatin1String(room_correction_keys::cancelFlag)).value<RoomCorrectionCancelFlag>();
                while (!flag.isSet())
                    QThread::msleep(1);
                sawCancel->store(true);
                throw RoomCorrectionDesignCancelledException();
                // Never reached, but it gives the lambda its return type. Without it the type
                // would be deduced as void and would not fit the design function.
                return OrderedVariantMap();
            });
        });
        RoomCorrectionDesignRunner runner(options);
        const auto outcome = start(runner, audiotest::flatRoomInput(1));
        // Waits until the design is really under way, so the cancel strikes during the work and
        // not during startup.
        QTRY_VERIFY_WITH_TIMEOUT(designing->load(), vhtest::waitBudget(5000));
        QElapsedTimer freed;
        freed.start();
        runner.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, vhtest::waitBudget(1000));
        QCOMPARE(outcome->errorType, QStringLiteral("cancelled"));
        QCOMPARE(outcome->error, QStringLiteral("room_correction_design_cancelled"));
        // The caller is told at once, while the worker ends in its own time. The flag below is
        // read after this wait, when the worker has had its chance to set it.
        QTRY_COMPARE_WITH_TIMEOUT(workers.running->load(), 0, vhtest::waitBudget(5000));
        QVERIFY(sawCancel->load());
        qInfo("the cancelled worker's thread ended %lld ms after the cancel", qint64(freed.elapsed()));

        // A real design stops at its next step as well, and the runner takes a new run.
        RoomCorrectionDesignRunner real;
        const auto running = start(real, audiotest::flatRoomInput(3));
        QTRY_VERIFY_WITH_TIMEOUT(running->phases.contains(QStringLiteral("design_started")), vhtest::waitBudget(10000));
        real.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(running->done, vhtest::waitBudget(1000));
        QCOMPARE(running->errorType, QStringLiteral("cancelled"));
        // The count is compared again after another full run on the same runner, so a late event
        // from the cancelled worker would show up in the old outcome.
        const int phasesAtCancel = int(running->phases.size());
        const auto next = start(real, audiotest::flatRoomInput(1));
        QTRY_VERIFY_WITH_TIMEOUT(next->done, vhtest::waitBudget(30000));
        QCOMPARE(next->error, QString());
        QCOMPARE(running->phases.size(), phasesAtCancel);
    }

    // The worker does not stop until its cancel flag is set, so the test ends cleanly only if the
    // time limit also sets that flag.
    void slowDesignTimesOut()
    {
        FakeTimers timers;
        WorkerCount workers;
        RoomCorrectionDesignRunnerOptions options;
        options.clock = [&timers] { return timers.now; };
        options.timerFactory = [&timers] { return std::make_unique<FakeTimers::Timer>(&timers); };
        auto designing = std::make_shared<std::atomic<bool>>(false);
        options.workerEntry = workers.wrap([designing](const QVariantMap &startMessage) {
            roomCorrectionDesignWorker(startMessage, [designing](const QVariantMap &input) {
                designing->store(true);
                const auto flag = input.value(QLatin1String(room_correction_keys::cancelFlag)).value<RoomCorrectionCancelFlag>();
                while (!flag.isSet())
                    QThread::msleep(1);
                return marker(QStringLiteral("too late"));
            });
        });
        RoomCorrectionDesignRunner runner(options);
        const auto outcome = start(runner, audiotest::flatRoomInput(1));
        // The design starts after the ready message and the dispatch of the input, so the
        // ten-second startup limit is behind the run before the clock jumps almost a minute.
        QTRY_VERIFY_WITH_TIMEOUT(designing->load(), vhtest::waitBudget(5000));
        timers.advance(59999);
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        timers.advance(1);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, vhtest::waitBudget(1000));
        QCOMPARE(outcome->errorType, QStringLiteral("timeout"));
        QCOMPARE(outcome->error, QStringLiteral("room_correction_design_generation_timeout: 60s"));
        QCOMPARE(outcome->phases.last(), QStringLiteral("runner_timeout"));
        QCOMPARE(outcome->details.last().value(QStringLiteral("timeoutSeconds")).toInt(), 60);
        QCOMPARE(outcome->details.last().value(QStringLiteral("elapsedMs")).toLongLong(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(workers.running->load(), 0, vhtest::waitBudget(5000));
        QTest::qWait(20);
        // The worker still returned a result after the limit. It has to be dropped and may not
        // reach a caller who was already given the timeout.
        QVERIFY(outcome->result.isEmpty());
    }

    // With the worker switched off, the given design function runs on the caller's side. A
    // listener that throws at every phase must not stop the run.
    void throwingListenerIsIgnored()
    {
        RoomCorrectionDesignRunnerOptions options;
        options.useWorker = false;
        options.designFunction = [](const QVariantMap &input) {
            input.value(QLatin1String(room_correction_keys::localProgressCallback))
                .value<RoomCorrectionProgressCallback>()(QStringLiteral("design_started"), {});
            return marker(QStringLiteral("ui"));
        };
        RoomCorrectionDesignRunner runner(options);
        auto phases = std::make_shared<int>(0);
        auto outcome = std::make_shared<Outcome>();
        // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in
        // the coroutine's frame, whereas captures would live in the lambda object, a temporary
        // that is gone once this statement ends.
        [](RoomCorrectionDesignRunner *r, std::shared_ptr<int> count, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
            const RoomCorrectionPhaseCallback sink = [count](const QString &, const OrderedVariantMap &) {
                // Counted before the throw, so the total shows that the listener is still called
                // after its first exception.
                ++*count;
                throw std::runtime_error("listener broke");
            };
            try {
                auto task = r->run(audiotest::flatRoomInput(1), sink);
                out->result = co_await std::move(task);
            } catch (const std::exception &error) {
                out->error = errorText(error);
            }
            out->done = true;
        }(&runner, phases, outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, vhtest::waitBudget(5000));
        QCOMPARE(outcome->error, QString());
        QCOMPARE(outcome->result.value(QStringLiteral("madeOn")).toString(), QStringLiteral("ui"));
        QVERIFY(*phases >= 3);
    }

    // The summary has to cope with any input, because it is built before the design has checked
    // anything. Missing recordings count as zero.
    void summaries()
    {
        const OrderedVariantMap empty = RoomCorrectionDesignRunner::inputSummary({{QStringLiteral("durationMs"), 6000}});
        QCOMPARE(empty.value(QStringLiteral("leftCount")).toInt(), 0);
        QCOMPARE(empty.value(QStringLiteral("leftBytes")).toInt(), 0);
        QCOMPARE(empty.value(QStringLiteral("rightCount")).toInt(), 0);
        QCOMPARE(empty.value(QStringLiteral("durationMs")).toInt(), 6000);
        // The left list has three entries, and the number 5 among them counts as an entry but adds
        // no bytes: 10 + 3 = 13. On the right, bare bytes outside a list count as no recordings at
        // all.
        const OrderedVariantMap mixed = RoomCorrectionDesignRunner::inputSummary(
            {{QStringLiteral("leftPcms"), QVariantList{QByteArray(10, 'a'), 5, QByteArray(3, 'b')}},
                {QStringLiteral("rightPcms"), QByteArray(7, 'c')}});
        QCOMPARE(mixed.value(QStringLiteral("leftCount")).toInt(), 3);
        QCOMPARE(mixed.value(QStringLiteral("leftBytes")).toInt(), 13);
        QCOMPARE(mixed.value(QStringLiteral("rightCount")).toInt(), 0);
        QCOMPARE(mixed.value(QStringLiteral("rightBytes")).toInt(), 0);
    }
};
VH_TEST_CLASS(RoomCorrectionDesignRunnerTest)

#include "room_correction_runner_test.moc"
