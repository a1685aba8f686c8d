#pragma once

#include "core/platform/ble_connection.h"
#include "core/platform/native_plugin.h"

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
