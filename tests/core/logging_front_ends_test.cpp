/*
 * Pins the exact text of the log lines and error strings these helpers produce, and the order of
 * steps in the polling helper. Log output is captured by swapping Qt's process-wide message
 * handler for one that appends to a shared list. A test that reads the list creates the collector
 * first, triggers the prints, then checks entries by position. The polling tests are coroutines,
 * started from ordinary test slots, and use the captured lines together with an attempt counter to
 * show what the helper did.
 */
#include "core/utils/app_logger.h"
#include "core/utils/error_text.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/polling_helper.h"
#include "core/utils/timeout_exception.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <stdexcept>

namespace {

QStringList g_messages;

// Qt takes the handler as a plain function pointer, which cannot carry state, so the messages go
// to a global list.
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

// Collects the debug prints of one test.
struct MessageCollector {
    MessageCollector()
    {
        // Lines left by an earlier test go first, so that counts and positions start from zero.
        g_messages.clear();
        previous = qInstallMessageHandler(&collect);
    }
    // Runs on early exits too: a failed QCOMPARE returns from the test, and the former handler
    // still comes back.
    ~MessageCollector() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

} // namespace

class LoggingFrontEndsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timeoutExceptionText_data()
    {
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 120000 << QStringLiteral("TimeoutException: 轮询超时 (timeout: 120s)");
        // The limit prints in whole seconds with the rest cut off: 1500 ms gives 1s, not 2s.
        QTest::newRow("rounded down") << 1500 << QStringLiteral("TimeoutException: 轮询超时 (timeout: 1s)");
    }

    void timeoutExceptionText()
    {
        QFETCH(int, limitMs);
        QFETCH(QString, expected);
        const TimeoutException error(QStringLiteral("轮询超时"), std::chrono::milliseconds(limitMs));
        QCOMPARE(error.toString(), expected);
        QCOMPARE(errorText(error), expected);
        // A standard exception held in an exception_ptr yields its bare what() text, with no type
        // name in front.
        QCOMPARE(errorText(std::make_exception_ptr(std::runtime_error("plain message"))), QStringLiteral("plain message"));
    }

    void appLoggerLines()
    {
        MessageCollector collector;
        AppLogger::info(QStringLiteral("connected"), QStringLiteral("FsapiService"));
        AppLogger::warning(QStringLiteral("slow"), QStringLiteral("FsapiService"));
        AppLogger::error(QStringLiteral("only message"), QStringLiteral("Tag"));
        QCOMPARE(g_messages.size(), 3);
        // The time of day differs on each run, so a pattern checks its shape here; the lines below
        // are compared by their ending alone.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\[\d\d:\d\d:\d\d\.\d{3}\] \[INFO\] \[FsapiService\] ✅ connected$)"))
                    .match(g_messages[0]).hasMatch());
        QVERIFY(g_messages[1].endsWith(QStringLiteral("[WARN] [FsapiService] \u26A0\uFE0F slow")));
        QVERIFY(g_messages[2].endsWith(QStringLiteral("[ERROR] [Tag] ❌ only message")));

        g_messages.clear();
        // With an error and a stack trace given, one call prints three messages: the text, the
        // error, the trace. The call above without them printed one.
        AppLogger::error(QStringLiteral("failed"), QStringLiteral("Tag"), QStringLiteral("boom"), QStringLiteral("#0 main"));
        QCOMPARE(g_messages.size(), 3);
        QVERIFY(g_messages[1].endsWith(QStringLiteral("[ERROR] [Tag] Error: boom")));
        QVERIFY(g_messages[2].endsWith(QStringLiteral("[ERROR] [Tag] StackTrace:\n#0 main")));
    }

    void monotonicClockStartsAtZero()
    {
        const qint64 first = MonotonicClock::elapsedMilliseconds();
        // The upper bound expects the clock's zero to lie less than a second before this reading.
        QVERIFY(first >= 0 && first < 1000);
        QVERIFY(MonotonicClock::elapsedMilliseconds() >= first);
    }

    // Test slots return void, so the coroutine runs through a macro. Its body uses the VH_CO_
    // checks because QCOMPARE and QVERIFY leave with a plain return, which a coroutine does not
    // allow.
    void pollZeroLimitMakesNoAttempt() { VH_RUN_CORO(zeroLimitBody()); }
    void pollRetriesUntilPassing() { VH_RUN_CORO(retryBody()); }

private:
    QCoro::Task<> zeroLimitBody()
    {
        MessageCollector collector;
        int attempts = 0;
        try {
            // The attempt would pass at once if it ran, so a count of 0 shows that the limit is
            // checked before the first attempt.
            co_await PollingHelper::pollUntil<int>(
                [&]() -> QCoro::Task<int> { ++attempts; co_return 1; }, [](const int &) { return true; },
                QStringLiteral("Poll"), std::chrono::milliseconds(0));
            VH_CO_FAIL("no timeout");
        } catch (const TimeoutException &error) {
            VH_CO_COMPARE(error.toString(), QStringLiteral("TimeoutException: 轮询超时 (timeout: 0s)"));
        }
        VH_CO_COMPARE(attempts, 0);
        VH_CO_COMPARE(g_messages.size(), 2);
        VH_CO_VERIFY(g_messages[0].endsWith(QStringLiteral("开始轮询，超时: 0s")));
        VH_CO_VERIFY(g_messages[1].endsWith(QStringLiteral("轮询超时: 0s")));
    }

    QCoro::Task<> retryBody()
    {
        MessageCollector collector;
        int attempts = 0;
        // A fake clock: each reading moves 10 ms on.
        qint64 now = 0;
        // Attempt 1 returns 1 and fails the check, attempt 2 throws and is logged as ignored,
        // attempt 3 returns 3 and ends the poll. The reference captures stay valid because this
        // coroutine's frame lives on while it awaits.
        const int value = co_await PollingHelper::pollUntil<int>(
            [&]() -> QCoro::Task<int> {
                ++attempts;
                if (attempts == 2)
                    throw std::runtime_error("device busy");
                co_return attempts;
            },
            [](const int &v) { return v >= 3; }, QStringLiteral("Poll"), std::chrono::seconds(10),
            std::chrono::milliseconds(1), [&now] { return now += 10; });
        VH_CO_COMPARE(value, 3);
        VH_CO_COMPARE(attempts, 3);
        VH_CO_VERIFY(g_messages.filter(QStringLiteral("轮询中... 结果: 1")).size() == 1);
        VH_CO_VERIFY(g_messages.filter(QStringLiteral("[WARN] [Poll] \u26A0\uFE0F 轮询出错（已忽略）: device busy")).size() == 1);
        VH_CO_VERIFY(g_messages.last().endsWith(QStringLiteral("[INFO] [Poll] ✅ 轮询成功，结果: 3")));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a source file.
VH_TEST_CLASS(LoggingFrontEndsTest)
#include "logging_front_ends_test.moc"
