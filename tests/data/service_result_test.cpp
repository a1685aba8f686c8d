/*
 * Checks serviceResultOf, which turns the outcome of a coroutine into a ServiceResult value. Each
 * data row supplies a function that throws one kind of error; raising calls it inside a coroutine,
 * serviceResultOf takes that task, and failureBody compares kind, HTTP status and message. The
 * success path uses the same helper with no function to call, plus a task that returns nothing.
 */
#include "data/services/service_result.h"

#include "core/utils/timeout_exception.h"
#include "data/services/api_errors.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <functional>
#include <stdexcept>

// Lets Qt Test keep a std::function in a data column and QFETCH read it back. It specialises a Qt
// template, so it stays outside the unnamed namespace.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Throwing inside the coroutine body stores the exception in the task, so it comes out where the
// task is awaited and not at the call. An empty function skips the throw and gives 7.
QCoro::Task<int> raising(std::function<void()> raise)
{
    if (raise)
        raise();
    co_return 7;
}

} // namespace

class ServiceResultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever a service's code raises reaches its caller as one value: the kind, the status
    // and the text the error had, so pages show and match what they showed before.
    void errorsBecomeFailures_data()
    {
        QTest::addColumn<std::function<void()>>("raise");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Kinds travel as int, so the enum itself needs no metatype for the data table.
        const auto kind = [](ServiceFailureKind k) { return static_cast<int>(k); };
        QTest::newRow("service error") << std::function<void()>([] {
            throw ServiceError(ServiceFailureKind::api, QStringLiteral("code 301: need login"));
        }) << kind(ServiceFailureKind::api) << -1 << QStringLiteral("code 301: need login");
        // The method and URL given to the error must not show up in the message: only HTTP 503 is
        // expected.
        QTest::newRow("http status") << std::function<void()>([] {
            throw ApiClientError(ApiClientError::Kind::badResponse, QStringLiteral("HTTP 503"), QStringLiteral("GET"),
                                 QUrl(QStringLiteral("https://example.invalid/x?token=1")), 503);
        }) << kind(ServiceFailureKind::http) << 503 << QStringLiteral("HTTP 503");
        QTest::newRow("no answer") << std::function<void()>([] {
            // No status is passed, so the row expects -1, the number failureBody puts for an empty
            // httpStatus.
            throw ApiClientError(ApiClientError::Kind::connectTimeout, QStringLiteral("Connect timeout"));
        }) << kind(ServiceFailureKind::network) << -1 << QStringLiteral("Connect timeout");
        QTest::newRow("cancelled") << std::function<void()>([] {
            throw ApiClientError(ApiClientError::Kind::cancelled, QStringLiteral("page closed"));
        }) << kind(ServiceFailureKind::cancelled) << -1 << QStringLiteral("page closed");
        QTest::newRow("time limit") << std::function<void()>([] {
            throw TimeoutException(QStringLiteral("search"), std::chrono::seconds(8));
        }) << kind(ServiceFailureKind::timeLimit) << -1 << QStringLiteral("TimeoutException: search (timeout: 8s)");
        QTest::newRow("device message") << std::function<void()>([] {
            throw HttpException(QStringLiteral("not signed in"));
        }) << kind(ServiceFailureKind::api) << -1 << QStringLiteral("not signed in");
        QTest::newRow("anything else") << std::function<void()>([] {
            throw std::runtime_error("bad shape");
        }) << kind(ServiceFailureKind::unknown) << -1 << QStringLiteral("bad shape");
        // An int has no what() to read, so a fixed text is expected.
        QTest::newRow("not an exception") << std::function<void()>([] { throw 5; })
                                          << kind(ServiceFailureKind::unknown) << -1 << QStringLiteral("unknown error");
    }
    void errorsBecomeFailures()
    {
        QFETCH(std::function<void()>, raise);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        VH_RUN_CORO(failureBody(raise, kind, status, message));
    }

    void valuesPassThrough() { VH_RUN_CORO(valueBody()); }

private:
    QCoro::Task<> failureBody(std::function<void()> raise, int kind, int status, QString message)
    {
        // The checks use the VH_CO_ macros because the plain Qt Test ones leave with a bare
        // return, which a coroutine may not contain.
        const ServiceResult<int> result = co_await serviceResultOf(raising(raise));
        VH_CO_VERIFY(!result.ok());
        VH_CO_COMPARE(static_cast<int>(result.failure().kind), kind);
        VH_CO_COMPARE(result.failure().httpStatus.value_or(-1), status);
        VH_CO_COMPARE(result.failure().message, message);
        // -2 is neither the 7 that raising can return nor the -1 for a missing status, so it can
        // only be the fallback.
        VH_CO_COMPARE(result.valueOr(-2), -2);
    }

    QCoro::Task<> valueBody()
    {
        const ServiceResult<int> result = co_await serviceResultOf(raising(nullptr));
        VH_CO_VERIFY(result.ok());
        VH_CO_COMPARE(result.value(), 7);
        // The lambda captures nothing, so its coroutine does not depend on the temporary closure.
        // This covers the void form of the result.
        const ServiceResult<void> done = co_await serviceResultOf([]() -> QCoro::Task<> { co_return; }());
        VH_CO_VERIFY(done.ok());
    }
};

VH_TEST_CLASS(ServiceResultTest)
#include "service_result_test.moc"
