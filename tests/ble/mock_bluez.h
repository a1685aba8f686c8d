#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// A private system bus with python3-dbusmock's BlueZ template and the simulated DAC's
// Bluetooth LE side on it. Every process is started here and ended here, by its own handle.
// Qt Bluetooth keeps its first system bus for the life of the process, so a test class starts
// one of these in initTestCase and resets the DAC between its tests.
class MockBluez {
public:
    MockBluez() = default;
    ~MockBluez();
    MockBluez(const MockBluez &) = delete;
    MockBluez &operator=(const MockBluez &) = delete;

    // Points this process's system bus and Qt Bluetooth at the mock, then starts it; false with
    // the reason when the bus, the mock or the peer cannot start here.
    bool start(const nlohmann::json &peerConfig, QString *reason);
    void stop();

    void send(const nlohmann::json &command);
    // The next event of that name the peer writes, within the wait (events before it are dropped).
    std::optional<nlohmann::json> waitForEvent(const QString &name, int timeoutMs);
    // Starts the DAC over with another configuration; false when it does not answer.
    bool reset(const nlohmann::json &peerConfig);

    static inline const QString kDacAddress = QStringLiteral("AA:BB:CC:DD:EE:01");
    static inline const QString kDacName = QStringLiteral("Velmora DAC-R4");

private:
    std::unique_ptr<QProcess> startProcess(const QString &program, const QStringList &arguments, QString *reason);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_mock;
    std::unique_ptr<QProcess> m_peer;
    QByteArray m_peerBuffer;
};
