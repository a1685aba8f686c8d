#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <chrono>
#include <stdexcept>

namespace {

// Throws once the body has been suspended, as a failing await in a real test would.
QCoro::Task<> throwAfterAWait(QByteArray kind)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (kind == "std")
        throw std::runtime_error("the player refused the queue");
    throw 42;
}

} // namespace

// A coroutine test whose body throws must fail at once with the exception's text, not sit out
// its deadline and abort as if it hung. The class runs itself as a child that throws.
class CoroTestRunnerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thrownBodyFailsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("std exception") << QByteArray("std") << QStringLiteral("coroutine test threw: the player refused the queue");
        QTest::newRow("other exception") << QByteArray("other") << QStringLiteral("coroutine test threw an exception that is not a std::exception");
    }

    void thrownBodyFailsAtOnce()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, expected);
        const QByteArray childKind = qgetenv("VH_CORO_RUNNER_CHILD");
        if (!childKind.isEmpty()) {
            if (kind != childKind)
                QSKIP("another row runs in this child");
            // The deadline is far beyond the throw; missing it would abort the child.
            vhtest::runCoro([&]() -> QCoro::Task<> { return throwAfterAWait(childKind); }, 30000);
            return;
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VH_CORO_RUNNER_CHILD"), QString::fromLatin1(kind));
        env.insert(QStringLiteral("VELMORA_TEST_WAIT_SCALE"), QStringLiteral("1"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:handle_abort=0"));
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("CoroTestRunnerTest")});
        QVERIFY(child.waitForFinished(vhtest::waitBudget(60000)));
        const QString output = QString::fromUtf8(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(output));
        QCOMPARE(child.exitCode(), 1);
        QVERIFY2(output.contains(expected), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("missed its")), qPrintable(output));
    }
};

VH_TEST_CLASS(CoroTestRunnerTest)
#include "coro_test_runner_test.moc"
