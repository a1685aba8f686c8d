/*
 * Plays a Bluetooth central for tests: public fields decide how power-on and scan requests end and
 * record the calls, while report() hands a device list straight to the listener kept by the last
 * successful startScan().
 */
#pragma once

#include "core/platform/ble_plugin.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace blesetuptest {

// A central whose adapter state and scan results the test sets; every update is the whole list.
class ScanCentral final : public BleCentralPlugin {
public:
    BleAdapterState state = BleAdapterState::On;
    bool powerOnWorks = true;
    QString startError;
    int starts = 0;
    int stops = 0;
    bool scanning = false;
    ScanListener listener;

    bool isAvailable() const override { return true; }
    BleAdapterState adapterState() const override { return state; }
    bool requestPowerOn(QString *error) override
    {
        if (!powerOnWorks) {
            *error = QStringLiteral("no adapter");
            return false;
        }
        state = BleAdapterState::On;
        return true;
    }
    bool startScan(ScanListener results, ScanFailed, QString *error) override
    {
        // A refused start leaves the counter, the scanning flag and the earlier listener as they
        // were.
        if (!startError.isEmpty()) {
            *error = startError;
            return false;
        }
        ++starts;
        scanning = true;
        listener = std::move(results);
        return true;
    }
    void stopScan() override
    {
        // The listener is kept, so a report() after the stop still reaches it, as a late scan
        // result would.
        ++stops;
        scanning = false;
    }
    bool isScanning() const override { return scanning; }
    void report(const QList<BleScanResult> &devices)
    {
        if (listener)
            listener(devices);
    }
};

} // namespace blesetuptest
