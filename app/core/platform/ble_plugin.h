#pragma once

#include "core/platform/native_plugin.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>

// The Bluetooth LE central as the set-up code sees it. Every listener call and every completion
// comes on the GUI thread, never after its object is destroyed. Errors are texts; an empty text
// is success. UUIDs are lower-case 128-bit texts.

enum class BleAdapterState { On, Off, Unavailable };

inline const char *bleAdapterStateName(BleAdapterState state)
{
    switch (state) {
    case BleAdapterState::On: return "on";
    case BleAdapterState::Off: return "off";
    case BleAdapterState::Unavailable: return "unavailable";
    }
    return "unknown";
}

// One device as a scan reports it; also the handle a link is made for.
struct BleScanResult {
    QString remoteId; // the platform's identifier: the address, or a UUID where addresses are hidden
    QString name;     // the reported name, empty when none
    int rssi = 0;
};

struct BleCharacteristicProperties {
    bool read = false;
    bool write = false;
    bool writeWithoutResponse = false;
    bool notify = false;
    bool indicate = false;
};

struct BleCharacteristicInfo {
    QString uuid;
    BleCharacteristicProperties properties;
    QByteArray lastValue; // the value the central last knew, without reading it; empty when none
};

struct BleServiceInfo {
    QString uuid;
    QList<BleCharacteristicInfo> characteristics;
};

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

class BleCentralPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::BluetoothLe; }

    using ScanListener = std::function<void(const QList<BleScanResult> &devices)>;
    using ScanFailed = std::function<void(const QString &error)>;

    virtual BleAdapterState adapterState() const { return BleAdapterState::Unavailable; }
    // One listener; it is called whenever the state changes.
    virtual void setAdapterStateListener(std::function<void(BleAdapterState)> listener) { Q_UNUSED(listener); }
    // Powers the adapter where the platform lets an app do so; false with an error text otherwise.
    virtual bool requestPowerOn(QString *error)
    {
        if (error)
            *error = QStringLiteral("Bluetooth LE is not available on this platform");
        return false;
    }

    // A scan without filters and without a time limit. Each update reports the whole current list.
    // False with an error text when it cannot start; a later failure goes to `failed`.
    virtual bool startScan(ScanListener results, ScanFailed failed, QString *error)
    {
        Q_UNUSED(results);
        Q_UNUSED(failed);
        if (error)
            *error = QStringLiteral("Bluetooth LE is not available on this platform");
        return false;
    }
    virtual void stopScan() {}
    virtual bool isScanning() const { return false; }

    // A link to the device; nullptr with an error text when none can be made.
    virtual std::shared_ptr<BleConnection> createConnection(const BleScanResult &device, QString *error)
    {
        Q_UNUSED(device);
        if (error)
            *error = QStringLiteral("Bluetooth LE is not available on this platform");
        return {};
    }
};
