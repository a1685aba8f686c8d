/*
 * Drives CoalescingRefreshRunner and GenreClassificationService through coroutines run from Qt
 * Test slots. The refresh helpers start overlapping runs on one runner, and the task made by
 * recording notes each pass's force flag in passes, so a slot can tell how many passes ran and
 * which were forced. The refresh slots share passes, so it must be emptied before a new scenario.
 * The genre slot checks tables loaded from bundled data or a temporary file.
 */
#include "data/services/coalescing_refresh_runner.h"
#include "data/services/genre_classification_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>

#include <QtTest/QtTest>

#include <chrono>

using namespace std::chrono_literals;

class RepositoriesRefreshAndGenresTest : public QObject
{
    Q_OBJECT

private:
    QList<bool> passes;

    // The flag is recorded before the sleep, so passes holds the flags in the order the passes
    // begin. The sleep keeps a pass open long enough for other calls to arrive.
    CoalescingRefreshRunner::RefreshTask recording(int delayMs = 20)
    {
        return [this, delayMs](bool force) -> QCoro::Task<> {
            passes.append(force);
            co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        };
    }

    QCoro::Task<> joinThree(CoalescingRefreshRunner &runner, int &done)
    {
        // QCoro tasks start when called, so all three runs are under way before the first co_await
        // below. The task is taken by value so that the coroutine frame owns it; d rises only if
        // its run ended without throwing.
        auto count = [](QCoro::Task<> t, int &d) -> QCoro::Task<> {
            co_await std::move(t);
            ++d;
        };
        auto a = count(runner.run(false, recording()), done);
        auto b = count(runner.run(false, recording()), done);
        auto c = count(runner.run(false, recording()), done);
        co_await std::move(a);
        co_await std::move(b);
        co_await std::move(c);
    }

    QCoro::Task<> forcedDuringRun(CoalescingRefreshRunner &runner)
    {
        // This call opens an unforced pass. Both forced calls arrive during its 20 ms sleep and
        // share one follow-up, giving false, true instead of three passes.
        auto first = runner.run(false, recording());
        auto second = runner.run(true, recording());
        auto third = runner.run(true, recording());
        co_await std::move(first);
        co_await std::move(second);
        co_await std::move(third);
    }

    QCoro::Task<> forcedInLastPass(CoalescingRefreshRunner &runner)
    {
        // At 60 ms this pass outlasts the wait below, so the late call finds the runner still
        // busy.
        auto first = runner.run(true, recording(60));
        co_await QCoro::sleepFor(20ms);
        // Arrives during the only pass, after the flag was cleared for it.
        auto late = runner.run(true, recording());
        co_await std::move(first);
        co_await std::move(late);
    }

    QCoro::Task<> failingTask(CoalescingRefreshRunner &runner, int &errors)
    {
        auto failing = [](bool) -> QCoro::Task<> {
            co_await QCoro::sleepFor(10ms);
            throw std::runtime_error("refresh failed");
        };
        // failing adds nothing to passes, so what the slot finds there comes from the last run.
        auto a = runner.run(false, failing);
        auto b = runner.run(true, failing);
        // Each task is awaited in its own try; with a shared one, an exception from a would skip
        // b.
        for (QCoro::Task<> *t : {&a, &b}) {
            try {
                co_await std::move(*t);
            } catch (const std::runtime_error &) {
                ++errors;
            }
        }
        co_await runner.run(false, recording(1));
    }

private Q_SLOTS:
    void init() { passes.clear(); }

    void callersJoinOneRun()
    {
        CoalescingRefreshRunner runner;
        int done = 0;
        VH_RUN_CORO(joinThree(runner, done));
        QCOMPARE(passes, QList<bool>{false});
        QCOMPARE(done, 3);
        QVERIFY(!runner.isRunning());
    }

    void forcedRequestsCauseOneMorePass()
    {
        CoalescingRefreshRunner runner;
        VH_RUN_CORO(forcedDuringRun(runner));
        QCOMPARE(passes, (QList<bool>{false, true}));
        // init runs between slots, not between two scenarios of one slot, so the list is emptied
        // by hand.
        passes.clear();
        VH_RUN_CORO(forcedInLastPass(runner));
        QCOMPARE(passes, (QList<bool>{true, true}));
    }

    void failureReachesEveryCaller()
    {
        CoalescingRefreshRunner runner;
        int errors = 0;
        VH_RUN_CORO(failingTask(runner, errors));
        QCOMPARE(errors, 2);
        // The next run starts afresh with no leftover rerun.
        QCOMPARE(passes, QList<bool>{false});
    }

    void genreTable()
    {
        GenreClassificationService bundled;
        VH_RUN_CORO(bundled.initialize());
        QVERIFY(bundled.genreTable());
        QVERIFY(bundled.genreTable()->value(QStringLiteral("爵士")).contains(QStringLiteral("Jazz")));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("genres.json"));
        auto write = [&](const QByteArray &text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        // Count holds a number instead of a list, so that entry is dropped while Rock is kept.
        write(R"({"Rock":["Rock","Punk"],"Count":3})");
        GenreClassificationService skipping(path);
        VH_RUN_CORO(skipping.initialize());
        QCOMPARE(skipping.genreTable()->keys(), QStringList{QStringLiteral("Rock")});
        // Loaded once for the life of the service.
        write(R"({"Jazz":["Jazz"]})");
        VH_RUN_CORO(skipping.initialize());
        QCOMPARE(skipping.genreTable()->keys(), QStringList{QStringLiteral("Rock")});

        // A bad element inside a list weighs more than a bad entry: the 1 leaves the whole table
        // empty, Rock included.
        write(R"({"Rock":["Rock",1]})");
        GenreClassificationService badElement(path);
        VH_RUN_CORO(badElement.initialize());
        QVERIFY(badElement.genreTable() && badElement.genreTable()->isEmpty());
        GenreClassificationService missing(dir.filePath(QStringLiteral("none.json")));
        VH_RUN_CORO(missing.initialize());
        QVERIFY(missing.genreTable() && missing.genreTable()->isEmpty());
    }
};

VH_TEST_CLASS(RepositoriesRefreshAndGenresTest)
#include "repositories_refresh_and_genres_test.moc"
