#pragma once

#include "data/models/service_info.h"
#include "data/services/custom_mdns_scanner.h"
#include "data/services/mdns_device_scanner.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

// The phone builds hold a multicast lock while scanning; the desktop needs none.
class MdnsMulticastLock {
public:
    MdnsMulticastLock();
    const QString &identifier() const { return m_identifier; }

private:
    QString m_identifier;
};

// The discovery service the app uses: both scanners side by side, their lists merged by
// serial number, else by address; starts and stops queued so they never overlap.
class DualMdnsScanner : public QObject {
    Q_OBJECT

public:
    using DeviceCallback = std::function<void(const ServiceInfo &)>;
    using ListCallback = std::function<void(const QList<ServiceInfo> &)>;
    using ErrorCallback = std::function<void(const QString &)>;

    struct Timings {
        std::chrono::milliseconds mergeDelay{200};
        std::chrono::milliseconds autoStop{60000};
    };

    DualMdnsScanner(DeviceCallback onDeviceFound, DeviceCallback onDeviceLost, ListCallback onDevicesChanged,
                    ErrorCallback onPermissionError = nullptr, QObject *parent = nullptr);
    ~DualMdnsScanner() override;

    void setTimings(const Timings &timings) { m_timings = timings; }
    MdnsDeviceScanner &libraryScanner() { return *m_libraryScanner; }
    CustomMdnsScanner &multicastScanner() { return *m_multicastScanner; }

    // Throws MdnsSocketError when a child fails to start.
    QCoro::Task<> startScanning();
    QCoro::Task<> stopScanning();
    void dispose();
    bool isScanning() const { return m_isScanning; }
    QList<ServiceInfo> devices() const { return m_mergedList; }
    // True when the last start failed as the one before it did (with no start that ran in
    // between), so a caller warns of a lasting failure once.
    bool startFailureRepeated() const { return m_startFailureRepeated; }

    static std::optional<QString> _deviceKey(const ServiceInfo &record);
    static ServiceInfo _mergeDeviceInfo(const ServiceInfo &existing, const ServiceInfo &incoming);
    static bool _isPermissionError(const QString &error);

    using MergeMap = std::vector<std::pair<QString, ServiceInfo>>;
    static void _addOrMergeDevice(MergeMap &map, const ServiceInfo &record);
    static bool _hasDeviceListChanged(const MergeMap &before, const MergeMap &after);
    // Merges the two lists as a scan would; for tests and for the live merge.
    static MergeMap mergeLists(const QList<ServiceInfo> &library, const QList<ServiceInfo> &raw);

Q_SIGNALS:
    void lifecycleStepEnded(); // internal

private:
    QCoro::Task<> _enqueueLifecycle(std::function<QCoro::Task<>()> step);
    QCoro::Task<> waitForTail(quint64 ticket);
    QCoro::Task<> _startScanning(int generation);
    QCoro::Task<> _stopScanning();
    QCoro::Task<> _stopChildScanners();
    void _scheduleMerge();
    bool _hasUnlistedDevice() const;
    void _mergeDevices(int generation);
    bool _isCurrentActiveGeneration(int generation) const;
    void cancelTimer(QTimer *&timer);

    DeviceCallback m_onDeviceFound;
    DeviceCallback m_onDeviceLost;
    ListCallback m_onDevicesChanged;
    ErrorCallback m_onPermissionError;
    MdnsMulticastLock m_lock;
    std::unique_ptr<MdnsDeviceScanner> m_libraryScanner;
    std::unique_ptr<CustomMdnsScanner> m_multicastScanner;
    MergeMap m_merged;
    QList<ServiceInfo> m_mergedList;
    bool m_isScanning = false;
    int m_scanGeneration = 0;
    std::optional<int> m_activeGeneration;
    quint64 m_nextTicket = 0;   // tickets handed out
    quint64 m_doneTicket = 0;   // tickets ended, in order
    QTimer *m_mergeTimer = nullptr;
    QTimer *m_autoStopTimer = nullptr;
    Timings m_timings;
    QString m_lastStartFailure;
    bool m_startFailureRepeated = false;
};
