#pragma once

#include "core/platform/ble_service_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <chrono>
#include <functional>

// One GATT link to one device. No automatic reconnection: a lost link stays down.
class BleConnection {
public:
    using Done = std::function<void(const QString &error)>;
    struct Listener {
        std::function<void(const QString &serviceUuid, const QString &characteristicUuid, const QByteArray &value)>
            characteristicChanged;
        // The link went down, asked for or lost.
        std::function<void()> disconnected;
    };

    virtual ~BleConnection() = default;

    virtual QString remoteId() const = 0;
    virtual bool isConnected() const = 0;
    // One listener at a time; an empty one detaches.
    virtual void setListener(Listener listener) = 0;
    // Fails when the link is not up within the limit.
    virtual void connect(std::chrono::milliseconds timeout, Done done) = 0;
    // Every service with its characteristics, their properties and last known values.
    virtual void discoverServices(std::function<void(const QList<BleServiceInfo> &services, const QString &error)> done) = 0;
    // Switches notifications (or indications, when the characteristic has only those) on or off.
    virtual void setNotifyValue(const QString &serviceUuid, const QString &characteristicUuid, bool enable, Done done) = 0;
    // With a response, completes on the device's acknowledgement; without one, once handed on.
    virtual void write(const QString &serviceUuid, const QString &characteristicUuid, const QByteArray &value,
        bool withResponse, std::chrono::milliseconds timeout, Done done) = 0;
    virtual void disconnect() = 0;
    // Disconnects and calls back once the platform has let the link go (or the limit passed),
    // so a new connection to the same device is not torn down by the old one's late close.
    virtual void disconnectAndWait(std::chrono::milliseconds timeout, Done done)
    {
        Q_UNUSED(timeout);
        disconnect();
        done(QString());
    }
};
