#include "core/utils/async_once.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

QString endText(const std::exception &error) { return QString::fromUtf8(error.what()); }

// Joins the run, through run() when a body is given and through wait() otherwise, and writes
// down how it ended for this caller.
QCoro::Task<> join(AsyncOnce &once, QString name, std::function<QCoro::Task<>()> body, QStringList &log)
{
    try {
        if (body)
            co_await once.run(std::move(body));
        else
            co_await once.wait();
        log << name + QStringLiteral(":ok");
    } catch (const std::exception &error) {
        log << name + QLatin1Char(':') + endText(error);
    }
}

QCoro::Task<> joinValue(AsyncOnceValue<int> &once, QString name, QStringList &log)
{
    try {
        const int value = co_await once.wait();
        log << name + QLatin1Char(':') + QString::number(value);
    } catch (const std::exception &error) {
        log << name + QLatin1Char(':') + endText(error);
    }
}

QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> &tasks)
{
    for (QCoro::Task<> &task : tasks)
        co_await task;
}

} // namespace

class AsyncOnceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // However the run is made (a body run by its first caller, a body started on its own, work
    // ended from outside), it runs once and every caller sees its one end, error included. The
    // callers that waited resume after the stack that ended it, in the order they came; a caller
    // after the end gets the same end at once and runs nothing.
    void joinersShareOneEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("fails");
        for (const char *how : {"run", "start", "finish"}) {
            QTest::addRow("%s ok", how) << QString::fromLatin1(how) << false;
            QTest::addRow("%s error", how) << QString::fromLatin1(how) << true;
        }
    }
    void joinersShareOneEnd()
    {
        QFETCH(QString, how);
        QFETCH(bool, fails);
        VH_RUN_CORO(sharedEndBody(how, fails));
    }

    // A started run goes on to its end when no one holds it any more; an object destroyed after
    // its end but before its waiters resumed still gives each of them that end.
    void ownerGoneWhileWaiting() { VH_RUN_CORO(ownerGoneBody()); }

    // A run with a value gives every waiter the value of its first end, or its error.
    void valueOfTheFirstEnd_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("value") << false;
        QTest::newRow("error") << true;
    }
    void valueOfTheFirstEnd()
    {
        QFETCH(bool, fails);
        VH_RUN_CORO(valueBody(fails));
    }

private:
    QCoro::Task<> sharedEndBody(QString how, bool fails)
    {
        AsyncOnce gate;
        int runs = 0;
        const std::function<QCoro::Task<>()> body = [&gate, &runs, fails]() -> QCoro::Task<> {
            ++runs;
            co_await gate.wait();
            if (fails)
                throw std::runtime_error("load failed");
        };
        AsyncOnce local;
        std::shared_ptr<AsyncOnce> held;
        if (how == QLatin1String("start"))
            held = AsyncOnce::start(body);
        AsyncOnce &once = held ? *held : local;
        const std::function<QCoro::Task<>()> joinBody = how == QLatin1String("run") ? body : nullptr;

        QStringList log;
        std::vector<QCoro::Task<>> tasks;
        if (joinBody)
            tasks.push_back(join(once, QStringLiteral("first"), joinBody, log));
        for (const char *name : {"a", "b", "c"})
            tasks.push_back(join(once, QString::fromLatin1(name), joinBody, log));
        VH_CO_VERIFY(!once.isDone());
        VH_CO_VERIFY(log.isEmpty());

        if (how == QLatin1String("finish")) {
            once.finish(fails ? std::make_exception_ptr(std::runtime_error("load failed")) : nullptr);
            once.finish();
            VH_CO_VERIFY(log.isEmpty());
        } else {
            gate.finish();
        }
        co_await awaitAll(tasks);

        const QString end = fails ? QStringLiteral(":load failed") : QStringLiteral(":ok");
        QStringList expected;
        if (joinBody)
            expected << QStringLiteral("first") + end;
        for (const char *name : {"a", "b", "c"})
            expected << QString::fromLatin1(name) + end;
        VH_CO_COMPARE(log, expected);
        VH_CO_VERIFY(once.isDone());

        QCoro::Task<> late = join(once, QStringLiteral("late"), joinBody, log);
        VH_CO_COMPARE(log.last(), QStringLiteral("late") + end);
        co_await late;
        VH_CO_COMPARE(runs, how == QLatin1String("finish") ? 0 : 1);
    }

    QCoro::Task<> ownerGoneBody()
    {
        AsyncOnce gate;
        AsyncOnce bodyEnded;
        bool reachedEnd = false;
        {
            std::weak_ptr<AsyncOnce> watch;
            {
                const std::shared_ptr<AsyncOnce> flight = AsyncOnce::start([&]() -> QCoro::Task<> {
                    co_await gate.wait();
                    reachedEnd = true;
                    bodyEnded.finish();
                    throw std::runtime_error("nobody listens");
                });
                watch = flight;
            }
            VH_CO_VERIFY(!watch.expired());
            gate.finish();
            co_await bodyEnded.wait();
            VH_CO_VERIFY(reachedEnd);
            VH_CO_VERIFY(watch.expired());
        }

        auto once = std::make_unique<AsyncOnce>();
        QStringList log;
        std::vector<QCoro::Task<>> tasks;
        tasks.push_back(join(*once, QStringLiteral("a"), nullptr, log));
        tasks.push_back(join(*once, QStringLiteral("b"), nullptr, log));
        once->finish(std::make_exception_ptr(std::runtime_error("load failed")));
        once.reset();
        co_await awaitAll(tasks);
        VH_CO_COMPARE(log, (QStringList{QStringLiteral("a:load failed"), QStringLiteral("b:load failed")}));
    }

    QCoro::Task<> valueBody(bool fails)
    {
        AsyncOnceValue<int> once;
        QStringList log;
        std::vector<QCoro::Task<>> tasks;
        tasks.push_back(joinValue(once, QStringLiteral("a"), log));
        tasks.push_back(joinValue(once, QStringLiteral("b"), log));
        once.finish(7, fails ? std::make_exception_ptr(std::runtime_error("refresh failed")) : nullptr);
        once.finish(9);
        VH_CO_VERIFY(log.isEmpty());
        co_await awaitAll(tasks);
        const QString end = fails ? QStringLiteral(":refresh failed") : QStringLiteral(":7");
        VH_CO_COMPARE(log, (QStringList{QStringLiteral("a") + end, QStringLiteral("b") + end}));
        co_await joinValue(once, QStringLiteral("late"), log);
        VH_CO_COMPARE(log.last(), QStringLiteral("late") + end);
    }
};

VH_TEST_CLASS(AsyncOnceTest)
#include "async_once_test.moc"
