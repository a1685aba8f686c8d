#pragma once

#include <QCoro/QCoroTask>
#include <QtTest/QtTest>

#include <functional>

// Qt Test's QVERIFY returns from the function, which a coroutine may not do;
// these report through QTest and then co_return.
#define VH_CO_VERIFY(statement)                                                                  \
    do {                                                                                         \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__)) \
            co_return;                                                                           \
    } while (false)

#define VH_CO_VERIFY2(statement, description)                                                            \
    do {                                                                                                 \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, (description), __FILE__, __LINE__)) \
            co_return;                                                                                   \
    } while (false)

#define VH_CO_COMPARE(actual, expected)                                              \
    do {                                                                             \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__)) \
            co_return;                                                               \
    } while (false)

#define VH_CO_FAIL(message)                                 \
    do {                                                    \
        QTest::qFail(message, __FILE__, __LINE__);          \
        co_return;                                          \
    } while (false)

namespace vhtest {

// Runs a coroutine test inside an event loop with a hard deadline.
// A test that misses its deadline aborts the process: its coroutine still holds references.
void runCoro(std::function<QCoro::Task<>()> body, int deadlineMs = 10000);

} // namespace vhtest

// Use in a plain test slot: VH_RUN_CORO(testBody()) where testBody returns QCoro::Task<>.
#define VH_RUN_CORO(...) ::vhtest::runCoro([&]() -> QCoro::Task<> { return __VA_ARGS__; })
