#pragma once

#include "data/models/service_info.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

class MdnsDeviceProvider;

// The discovery scan as the add-device search uses it: start or claim a scan under a lease,
// stop it by lease, and the devices found so far. changed() follows every change.
class DeviceDiscoverySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<std::optional<int>> startOrClaimScanning(QString reason) = 0;
    virtual QCoro::Task<> stopScanning(QString reason, std::optional<int> expectedLeaseId, bool notify) = 0;
    virtual bool isScanning() const = 0;
    // Newest seen first.
    virtual QList<ServiceInfo> discoveredDevices() const = 0;

Q_SIGNALS:
    void changed();
};

// The connection manager's own scan.
class MdnsDiscoverySource : public DeviceDiscoverySource {
    Q_OBJECT
public:
    explicit MdnsDiscoverySource(MdnsDeviceProvider *provider, QObject *parent = nullptr);

    QCoro::Task<std::optional<int>> startOrClaimScanning(QString reason) override;
    QCoro::Task<> stopScanning(QString reason, std::optional<int> expectedLeaseId, bool notify) override;
    bool isScanning() const override;
    QList<ServiceInfo> discoveredDevices() const override;

private:
    QPointer<MdnsDeviceProvider> m_provider;
};
