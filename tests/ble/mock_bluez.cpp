/*
 * Runs a private D-Bus daemon, a BlueZ mock and a scripted Bluetooth peer as child processes, and
 * talks to the peer in lines of JSON. start() brings them up in that order, because the mock and
 * the peer are handed the bus address in their environment, and returns true once the peer has
 * written its ready event. From then on send() writes commands to the peer's standard input, and
 * waitForEvent() takes events from its standard output through m_peerBuffer, which keeps unread
 * bytes between calls. stop() ends the processes in the reverse order and also runs on
 * destruction.
 */
#include "mock_bluez.h"

#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

MockBluez::~MockBluez() { stop(); }

// The caller owns the returned process. On failure the result is null and *reason is written
// without a check, so reason must point to a string.
std::unique_ptr<QProcess> MockBluez::startProcess(const QString &program, const QStringList &arguments, QString *reason)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->start();
    if (!process->waitForStarted(10000)) {
        *reason = program + QStringLiteral(" did not start: ") + process->errorString();
        return nullptr;
    }
    return process;
}

bool MockBluez::start(const nlohmann::json &peerConfig, QString *reason)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        *reason = QStringLiteral("dbus-daemon is not installed (scripts/install-deps)");
        return false;
    }
    if (!m_dir.isValid()) {
        *reason = QStringLiteral("no scratch folder");
        return false;
    }
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        *reason = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    config.write("<busconfig><type>system</type><listen>unix:path=" + socket.toUtf8()
        + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
          "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n");
    config.close();

    m_bus = startProcess(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                     QStringLiteral("--print-address")},
        reason);
    if (!m_bus)
        return false;
    // The daemon prints its address once it is listening, so the first output serves as the sign
    // that clients can connect. The text itself is not needed, since the socket path was chosen
    // above.
    if (!m_bus->waitForReadyRead(vhtest::waitBudget(5000))) {
        *reason = QStringLiteral("the private bus did not come up: ") + QString::fromUtf8(m_bus->readAllStandardError());
        return false;
    }
    const QByteArray address = "unix:path=" + socket.toUtf8();
    // This has to be set before Qt opens its system bus in this process, because a connection made
    // earlier would stay on the old address.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    // Without it Qt Bluetooth takes the kernel's path, which this machine does not have.
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(address));
    const QString python = vhtest::systemPython();
    m_mock = std::make_unique<QProcess>();
    m_mock->setProcessEnvironment(env);
    // Merged so that one readAll() in the failure message below shows both channels. The peer
    // keeps its channels apart, because its standard output must carry event lines only.
    m_mock->setProcessChannelMode(QProcess::MergedChannels);
    m_mock->start(python, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                              QStringLiteral("--template"), QStringLiteral("bluez5")});
    if (!m_mock->waitForStarted(10000)) {
        *reason = QStringLiteral("python3-dbusmock did not start");
        return false;
    }
    const QString peerScript = QDir(vhtest::sourceDir()).filePath(QStringLiteral("tools/devicesim/ble/dac_ble_peer.py"));
    m_peer = std::make_unique<QProcess>();
    m_peer->setProcessEnvironment(env);
    m_peer->start(python, {peerScript, QString::fromStdString(peerConfig.dump())});
    if (!m_peer->waitForStarted(10000)) {
        *reason = QStringLiteral("the DAC peer did not start");
        return false;
    }
    const auto ready = waitForEvent(QStringLiteral("ready"), vhtest::waitBudget(20000));
    if (!ready) {
        // Gives the mock a last moment to deliver its output for the message. Processes already
        // started stay in their members, where stop() or the destructor ends them.
        m_mock->waitForReadyRead(100);
        *reason = QStringLiteral("the mock BlueZ or the DAC peer did not come up: ") + QString::fromUtf8(m_peerBuffer)
            + QString::fromUtf8(m_peer->readAllStandardError()) + QString::fromUtf8(m_mock->readAll().left(2000));
        return false;
    }
    return true;
}

void MockBluez::stop()
{
    // Clients go before the bus they are connected to. Waiting after kill() lets each process be
    // gone before its QProcess is destroyed.
    for (auto *process : {m_peer.get(), m_mock.get(), m_bus.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    // With the pointers cleared, a second stop() does nothing, send() returns at once and
    // waitForEvent() gives no event.
    m_peer.reset();
    m_mock.reset();
    m_bus.reset();
}

void MockBluez::send(const nlohmann::json &command)
{
    if (!m_peer)
        return;
    // The newline ends the command. dump() without an indent escapes line breaks inside strings,
    // so one command is always one line.
    m_peer->write(QByteArray::fromStdString(command.dump()) + '\n');
    m_peer->waitForBytesWritten(1000);
}

std::optional<nlohmann::json> MockBluez::waitForEvent(const QString &name, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_peer) {
        const qsizetype newline = m_peerBuffer.indexOf('\n');
        // Complete lines already buffered are looked at before the deadline, so an event that has
        // arrived is found even with a timeout of 0. With {"event":"x"} and a newline followed by
        // {"ev, the newline is at 13: 13 bytes are parsed, 14 removed, and {"ev waits for its
        // remainder.
        if (newline >= 0) {
            const QByteArray line = m_peerBuffer.left(newline);
            m_peerBuffer.remove(0, newline + 1);
            // Exceptions are off, so a line that is not JSON comes back discarded and is skipped.
            const auto event = nlohmann::json::parse(line.toStdString(), nullptr, false);
            if (!event.is_discarded() && event.value("event", std::string()) == name.toStdString())
                return event;
            continue;
        }
        if (deadline.hasExpired() || m_peer->state() == QProcess::NotRunning)
            return std::nullopt;
        // Events are read while the event loop runs (the app's coroutines need it), in short slices.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_peerBuffer += m_peer->readAllStandardOutput();
        if (!m_peerBuffer.contains('\n'))
            m_peer->waitForReadyRead(10);
        m_peerBuffer += m_peer->readAllStandardOutput();
    }
    return std::nullopt;
}

bool MockBluez::reset(const nlohmann::json &peerConfig)
{
    // Events the peer wrote before its answer are used up by the wait, so they do not reach the
    // next test.
    send({{"cmd", "reset"}, {"config", peerConfig}});
    return waitForEvent(QStringLiteral("reset"), vhtest::waitBudget(5000)).has_value();
}
