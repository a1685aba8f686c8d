#pragma once

#include "data/models/service_info.h"
#include "data/services/mdns_socket_factory.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;
class QUdpSocket;

// What the raw scanner reads from one answer datagram.
struct RawMdnsAnswer {
    QString instanceName;
    int port = 5000;
};

// Finds players with its own PTR question over a multicast UDP socket and keeps a list with
// a simple presence rule: unheard for more than 30 s is offline, for more than 60 s removed.
class CustomMdnsScanner : public QObject {
    Q_OBJECT

public:
    using DeviceCallback = std::function<void(const ServiceInfo &)>;
    using ListCallback = std::function<void(const QList<ServiceInfo> &)>;

    struct Timings {
        std::chrono::milliseconds query{5000};
        std::chrono::milliseconds presenceCheck{10000};
        std::chrono::milliseconds autoStop{60000};
        std::chrono::milliseconds offlineAfter{30000};
        std::chrono::milliseconds removeAfter{60000};
    };

    CustomMdnsScanner(DeviceCallback onDeviceFound, DeviceCallback onDeviceLost, ListCallback onDevicesChanged,
                      QString serviceType, QObject *parent = nullptr);
    ~CustomMdnsScanner() override;

    // Test hooks: the presence clock (milliseconds, monotonic) and the durations.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    void setTimings(const Timings &timings) { m_timings = timings; }

    // Completes when the scan runs, or when a stop overtook the start; throws MdnsSocketError otherwise.
    QCoro::Task<> startScanning();
    QCoro::Task<> stopScanning();
    QList<ServiceInfo> discoveredDevices() const { return m_devices; }
    bool isScanning() const { return m_scanning; }

    static QByteArray buildMdnsPtrQuery(const QString &serviceType);
    // Reads an answer datagram as the raw scanner does: only the answer section, the
    // instance from a PTR for the type, the port from any SRV (5000 without one).
    static std::optional<RawMdnsAnswer> _parseResponse(const QByteArray &datagram, const QString &serviceType);

    // Called from the socket, and by tests with a datagram's sender.
    void _handleDatagram(const QByteArray &datagram, const QString &senderAddress);
    void _addDiscoveredDevice(const QString &address, const QString &name, int port);
    void _checkDeviceTimeouts();

private:
    qint64 nowMs() const;
    void stopNow();
    void _sendQuery(int generation);
    static QHostAddress _getWifiIp();
    bool _joinMulticastOnAllInterfaces(QUdpSocket *socket, int generation);
    static QString endpoint(const QString &address, int port) { return address + QLatin1Char(':') + QString::number(port); }

    DeviceCallback m_onDeviceFound;
    DeviceCallback m_onDeviceLost;
    ListCallback m_onDevicesChanged;
    QString m_serviceType;
    QUdpSocket *m_socket = nullptr;
    QTimer *m_queryTimer = nullptr;
    QTimer *m_timeoutTimer = nullptr;
    QTimer *m_stopTimer = nullptr;
    QList<QNetworkInterface> m_joinedInterfaces;
    bool m_sendOnJoinedInterfaces = false;
    QList<ServiceInfo> m_devices;
    QHash<QString, qint64> m_lastHeard;
    bool m_scanning = false;
    bool m_starting = false;
    int m_generation = 0;
    std::function<qint64()> m_clock;
    Timings m_timings;
};
