/*
 * Runs the simulator executable as a child process with various WebSocket flags and checks how a
 * WebSocketService in the test reacts. SimProcess starts and stops the child; the coroutine bodies
 * wait for waitReady before they connect to wsUrl, then poll the service or its collected signals
 * with waitUntil. The simulators share one address and one pair of ports, so one must have ended
 * before the next starts, which the block scopes take care of. Auto reconnect is switched off in
 * each service, so what a test sees is the outcome of a single connection.
 */
#include "data/services/websocket_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace std::chrono_literals;

namespace {

// Ports of their own, so this class runs beside the ones that use 5000/5100 on these addresses.
const QString kHost = QStringLiteral("127.0.0.206");
constexpr int kHttpPort = 5201;
constexpr int kWsPort = 5301;

// Suspends for 10 ms between checks, so the event loop keeps delivering socket data, timers and
// signals to the service while the test waits. A condition that already holds returns true without
// a sleep; false means the budget for ms ran out.
QCoro::Task<bool> waitUntil(std::function<bool()> condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(10ms);
    }
    co_return true;
}

// The simulator executable with the given flags, stopped with the object.
struct SimProcess {
    QProcess process;
    explicit SimProcess(QStringList flags)
    {
        // The caller's flags come first and the shared ones are appended, so a test names just the
        // behaviour it is after.
        flags << QStringLiteral("--address") << kHost << QStringLiteral("--http-port") << QString::number(kHttpPort)
              << QStringLiteral("--ws-port") << QString::number(kWsPort) << QStringLiteral("--songs") << QStringLiteral("0");
        // With both channels merged, waitReady finds the ready line whether the child writes it to
        // stdout or stderr.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(executable(), flags);
    }
    ~SimProcess()
    {
        // A child that never started or has already exited is left alone. Otherwise it gets 3 s to
        // end by itself before the kill, and the last wait collects a killed process, so that the
        // next SimProcess finds the ports free.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(1000);
        }
    }
    bool waitReady()
    {
        // Output is gathered over several reads, because the ready line may arrive in pieces.
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Three things end the loop: the ready line, 5 s without it, or the child's exit, so a
        // child that quits at once does not cost the whole wait. It blocks the event loop, so call
        // it before a client exists.
        while (!out.contains("Press Ctrl-C") && t.elapsed() < 5000 && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(100);
            out += process.readAll();
        }
        return out.contains("Press Ctrl-C");
    }
    static QString executable() { return vhtest::binaryDir() + QStringLiteral("/bin/velmora-devicesim"); }
};

QString wsUrl() { return QStringLiteral("ws://%1:%2").arg(kHost).arg(kWsPort); }

} // namespace

// The simulator executable offers each WebSocket behaviour by flag.
class WebSocketDevicesimFlagsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QSKIP in initTestCase skips the whole class, so a tree without the executable reports a
        // skip, not failures.
        if (!QFileInfo(SimProcess::executable()).isExecutable())
            QSKIP("velmora-devicesim is not built in this tree");
    }

    // Both modes make connect fail, and the key tells them apart: a refused port must not read as
    // a timeout, nor the reverse.
    void connectFailures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::newRow("refused while HTTP answers") << "refuse" << "wsErrorDeviceServiceNotStarted";
        QTest::newRow("handshake never completes") << "stall" << "wsErrorConnectionTimeout";
    }
    void connectFailures() { VH_RUN_CORO(connectFailuresBody()); }
    void silenceCloseAndPushes() { VH_RUN_CORO(silenceCloseAndPushesBody()); }

    void rejectsBadFlags()
    {
        // A plain QProcess instead of SimProcess: its channels stay separate, so the check proves
        // that the complaint goes to stderr.
        QProcess p;
        p.start(SimProcess::executable(), {QStringLiteral("--ws-mode"), QStringLiteral("sideways")});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("--ws-mode"));
    }

private:
    QCoro::Task<> connectFailuresBody()
    {
        // QFETCH reads the current data row, so this body has to run within connectFailures.
        QFETCH(QString, mode);
        QFETCH(QString, key);
        SimProcess sim({QStringLiteral("--ws-mode"), mode});
        VH_CO_VERIFY(sim.waitReady());
        WebSocketService service;
        service.setTimeScale(0.01);
        service.setAutoReconnectEnabled(false);
        // A stalled handshake is waited out: a short limit, as the peer never answers.
        auto timings = service.timings();
        // The time scale leaves the handshake limit at its real length, so it is shortened by
        // itself.
        timings.handshake = 300ms;
        service.setTimings(timings);
        VH_CO_VERIFY(!co_await service.connect(wsUrl()));
        VH_CO_COMPARE(service.lastErrorKey(), std::optional<QString>(key));
    }

    QCoro::Task<> silenceCloseAndPushesBody()
    {
        QTemporaryDir dir;
        QFile pushes(dir.filePath(QStringLiteral("pushes.txt")));
        VH_CO_VERIFY(pushes.open(QIODevice::WriteOnly));
        pushes.write("{\"type\":\"play_progress\",\"current\":1000,\"duration\":2000}\nsongAdd success\n");
        // Closing flushes the lines to disk before the child process is started and reads them.
        pushes.close();
        {
            // Pushed lines arrive in order; the player sends no product info.
            SimProcess sim({QStringLiteral("--ws-push"), pushes.fileName(), QStringLiteral("--ws-push-interval"), QStringLiteral("50"),
                            QStringLiteral("--ws-product-info"), QStringLiteral("off")});
            VH_CO_VERIFY(sim.waitReady());
            WebSocketService service;
            service.setTimeScale(0.01);
            service.setAutoReconnectEnabled(false);
            QStringList messages;
            // Connected before the session opens, so a line pushed right after the handshake is
            // not missed.
            QObject::connect(&service, &WebSocketService::messageReceived, &service, [&](const QString &m) { messages.append(m); });
            VH_CO_VERIFY(co_await service.connect(wsUrl()));
            VH_CO_VERIFY(!co_await service.resolveDeviceProductInfo());
            VH_CO_VERIFY(co_await waitUntil([&] { return messages.size() == 2; }));
            VH_CO_VERIFY(messages[0].contains(QLatin1String("play_progress")));
            VH_CO_COMPARE(messages[1], QStringLiteral("songAdd success"));
        }
        {
            // The player closes its sessions every second; the client then waits before reconnecting.
            // (Apart from the pushes: the close timer runs from the player's start, not the session's.)
            SimProcess sim({QStringLiteral("--ws-close-every"), QStringLiteral("1")});
            VH_CO_VERIFY(sim.waitReady());
            WebSocketService service;
            service.setTimeScale(0.01);
            service.setAutoReconnectEnabled(false);
            QList<WebSocketConnectionStatus> statuses;
            QObject::connect(&service, &WebSocketService::statusChanged, &service, [&](WebSocketConnectionStatus s) { statuses.append(s); });
            VH_CO_VERIFY(co_await service.connect(wsUrl()));
            // The simulator is not scaled: its close comes after a real second, so 3 s leaves room
            // for a late one.
            VH_CO_VERIFY(co_await waitUntil([&] { return statuses.contains(WebSocketConnectionStatus::disconnected); }, 3000));
            // The mode is recorded even with auto reconnect off, which lets the test read it
            // without a reconnect running.
            VH_CO_COMPARE(service.reconnectMode(), ReconnectMode::delayed);
        }
        // The two simulators above ended with their blocks, so the ports can be bound again.
        SimProcess silent({QStringLiteral("--ws-silent")});
        VH_CO_VERIFY(silent.waitReady());
        WebSocketService service;
        service.setTimeScale(0.01);
        service.setAutoReconnectEnabled(false);
        VH_CO_VERIFY(co_await service.connect(wsUrl()));
        // No pong ever comes: the 30 s watchdog (scaled) fails the transport.
        VH_CO_VERIFY(co_await waitUntil([&] { return service.status() == WebSocketConnectionStatus::failed; }, 3000));
    }
};

VH_TEST_CLASS(WebSocketDevicesimFlagsTest)
#include "websocket_devicesim_flags_test.moc"
