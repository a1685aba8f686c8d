#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/coro_test.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <cstdio>
#include <cstdlib>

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
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime);
    // Tests keep secrets in memory; the user's keychain is never asked.
    qputenv("VELMORA_SECRET_STORE", "memory");
}

QString sourceDir() { return qEnvironmentVariable("VELMORA_SOURCE_DIR"); }

QString binaryDir() { return qEnvironmentVariable("VELMORA_BINARY_DIR"); }

QString systemPython() { return QStringLiteral("/usr/bin/python3"); }

void runCoro(std::function<QCoro::Task<>()> body, int deadlineMs)
{
    QEventLoop loop;
    bool finished = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto wrapper = [&]() -> QCoro::Task<> {
        co_await body();
        finished = true;
        loop.quit();
    };
    QCoro::Task<> task = wrapper();
    deadlineMs = waitBudget(deadlineMs);
    if (!finished) {
        deadline.start(deadlineMs);
        loop.exec();
    }
    if (!finished) {
        std::fprintf(stderr, "coroutine test missed its %d ms deadline\n", deadlineMs);
        std::fflush(stderr);
        std::abort();
    }
}

} // namespace vhtest
