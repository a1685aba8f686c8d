/*
 * Declares the scanner and holds its per-scan state. Commands come in as coroutines, results leave
 * through callbacks, and the parsing helpers are static, so they work without a scan. m_scanning,
 * m_starting and m_generation together say which run is live; the device list, the last-seen times
 * and the pass count belong to that run and are cleared with it.
 */
#pragma once

#include "data/models/service_info.h"
#include "data/services/mdns_client.h"
#include "data/services/mdns_socket_factory.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;
class QUdpSocket;

// Finds players through the mDNS query client: browse the type, resolve each instance to
// its host, port, addresses and TXT attributes. The only scanner that learns SN and model.
class MdnsDeviceScanner : public QObject {
    Q_OBJECT

public:
    using DeviceCallback = std::function<void(const ServiceInfo &)>;
    using ListCallback = std::function<void(const QList<ServiceInfo> &)>;

    // lookupLimit bounds one query, not a whole pass, and autoStop counts from the start of the
    // scan, whatever is found.
    struct Timings {
        std::chrono::milliseconds presenceCheck{10000};
        std::chrono::milliseconds autoStop{60000};
        std::chrono::milliseconds offlineAfter{30000};
        std::chrono::milliseconds lookupLimit{1500};
    };

    MdnsDeviceScanner(DeviceCallback onDeviceFound, ListCallback onDevicesChanged, QString serviceType,
                      DeviceCallback onDeviceLost = nullptr, std::chrono::milliseconds scanInterval = std::chrono::seconds(5),
                      QObject *parent = nullptr);
    ~MdnsDeviceScanner() override;

    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // During a scan, new lookupLimit and offlineAfter values apply at their next use;
    // presenceCheck and autoStop are read only when startScanning creates the timers.
    void setTimings(const Timings &timings) { m_timings = timings; }

    QCoro::Task<> startScanning();
    QCoro::Task<> stopScanning();
    QCoro::Task<> dispose();
    // A copy that includes devices marked offline; it is empty again after a stop.
    QList<ServiceInfo> discoveredDevices() const { return m_devices; }
    bool isScanning() const { return m_scanning; }

    // The client's socket factory: address reuse as asked (on by default), never port reuse.
    static QUdpSocket *_bindDatagramSocket(const QHostAddress &address, quint16 port, bool reuseAddress, int ttl,
                                           MdnsSocketError *error);

    static QMap<QString, QString> _parseTxt(const QString &text);
    static bool _isValidIpv4(const QString &text);
    static QString _resolveDeviceAddress(const QString &address, const QMap<QString, QString> &attributes);
    static QString _extractServiceName(const QString &instanceName);
    static QString _formatDiscoveryDetails(const ServiceInfo &record);

    void _addOrUpdateDevice(const ServiceInfo &record);
    void _checkDeviceTimeouts();

private:
    qint64 nowMs() const;
    void stopNow();
    QCoro::Task<> _performScan(int generation);
    QCoro::Task<> _resolveService(QString instanceName, int generation, QPointer<MdnsClient> client);
    bool isCurrent(int generation, const MdnsClient *client) const;

    DeviceCallback m_onDeviceFound;
    ListCallback m_onDevicesChanged;
    QString m_serviceType;
    DeviceCallback m_onDeviceLost;
    std::chrono::milliseconds m_scanInterval;
    // Child of the scanner, null between scans; released with deleteLater after its stop.
    MdnsClient *m_client = nullptr;
    QTimer *m_scanTimer = nullptr;
    QTimer *m_timeoutTimer = nullptr;
    QTimer *m_stopTimer = nullptr;
    QList<ServiceInfo> m_devices;
    QHash<QString, qint64> m_lastSeen; // by address alone
    bool m_scanning = false;
    // Set while startScanning is setting up, to refuse a second call in that time.
    bool m_starting = false;
    // Rises at a start, at a stop and after a failed start, so numbers held by older passes no
    // longer match.
    int m_generation = 0;
    int m_passCount = 0;
    std::function<qint64()> m_clock;
    Timings m_timings;
};
