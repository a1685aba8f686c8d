/*
 * Gives the test process a private environment and drives coroutine tests to their end from
 * ordinary test functions. prepareSandbox() changes process-wide variables, so it has to run
 * before code that reads them. runCoro() starts runGuarded() and spins an event loop until the
 * body ends or the deadline passes; the two share the outcome and the loop through pointers into
 * runCoro()'s stack frame.
 */
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/coro_test.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace vhtest {

void prepareSandbox(const QString &root)
{
    const char *names[] = {"home", "data", "config", "cache", "runtime"};
    for (const char *name : names)
        QDir(root).mkpath(QString::fromLatin1(name));
    qputenv("HOME", QDir(root).filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(root).filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(root).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", QDir(root).filePath(QStringLiteral("cache")).toLocal8Bit());
    const QByteArray runtime = QDir(root).filePath(QStringLiteral("runtime")).toLocal8Bit();
    // The XDG rules ask for a runtime folder that its owner alone can enter, mode 0700.
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime);
    // Tests keep secrets in memory; the user's keychain is never asked.
    qputenv("VELMORA_SECRET_STORE", "memory");
}

QString sourceDir() { return qEnvironmentVariable("VELMORA_SOURCE_DIR"); }

QString binaryDir() { return qEnvironmentVariable("VELMORA_BINARY_DIR"); }

QString systemPython() { return QStringLiteral("/usr/bin/python3"); }

namespace {

struct CoroOutcome {
    bool finished = false;
    QByteArray failure; // set when the body threw
};

// Awaits the body and records how it ended. A throw ends the test at once with the exception's
// text; left in the task, it would only show as a missed deadline.
QCoro::Task<> runGuarded(std::function<QCoro::Task<>()> *body, CoroOutcome *outcome, QEventLoop *loop)
{
    try {
        // The call and the await both sit inside the try block, so a throw on either side is
        // caught. The named task keeps the coroutine alive while it is awaited.
        QCoro::Task<> inner = (*body)();
        co_await inner;
    } catch (const std::exception &error) {
        outcome->failure = QByteArray("coroutine test threw: ") + error.what();
    } catch (...) {
        outcome->failure = QByteArray("coroutine test threw an exception that is not a std::exception");
    }
    // Set before quit(): a body that ends without suspending gets here before exec() runs, and
    // quit() has no effect on a loop that is not running. The flag then tells runCoro() to skip
    // the loop.
    outcome->finished = true;
    loop->quit();
}

} // namespace

void runCoro(std::function<QCoro::Task<>()> body, int deadlineMs)
{
    QEventLoop loop;
    CoroOutcome outcome;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QCoro::Task<> task = runGuarded(&body, &outcome, &loop);
    // With the default factor of 5, a deadline of 2000 ms becomes 10000 ms.
    deadlineMs = waitBudget(deadlineMs);
    if (!outcome.finished) {
        deadline.start(deadlineMs);
        loop.exec();
    }
    if (!outcome.finished) {
        std::fprintf(stderr, "coroutine test missed its %d ms deadline\n", deadlineMs);
        std::fflush(stderr);
        // Returning is no option here, since the suspended coroutine still points to body, outcome
        // and loop in this frame.
        std::abort();
    }
    if (!outcome.failure.isEmpty())
        QTest::qFail(outcome.failure.constData(), __FILE__, __LINE__);
}

} // namespace vhtest
