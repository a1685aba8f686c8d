#include "core/services/diagnostic_log_service.h"

#include "support/test_registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <stdexcept>

// An exception that escapes an event handler ends the process; the log must still say why.
// The test runs itself as a child process that throws from a timer slot.
class UncaughtErrorCaptureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapedExceptionIsLogged()
    {
        const QString childDir = qEnvironmentVariable("VH_UNCAUGHT_CHILD_DIR");
        if (!childDir.isEmpty()) {
            DiagnosticLogService &log = DiagnosticLogService::instance();
            log.initialize(childDir);
            log.installUncaughtErrorCapture();
            QTimer::singleShot(0, [] { throw std::runtime_error("render failed for sn:VLM42"); });
            QEventLoop loop;
            loop.exec();
            QFAIL("the exception did not end the process");
        }

        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VH_UNCAUGHT_CHILD_DIR"), dir.path());
        // The child is expected to abort; sanitizer reports on the way out are not the point here.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:handle_abort=0"));
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("UncaughtErrorCaptureTest"), QStringLiteral("-maxwarnings"), QStringLiteral("0")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QFile file(dir.filePath(QStringLiteral("app.log")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("[ERROR] [DiagnosticLog] uncaught error (terminate): render failed for sn=***")),
            qPrintable(text));
    }
};

VH_TEST_CLASS(UncaughtErrorCaptureTest)
#include "uncaught_error_capture_test.moc"
