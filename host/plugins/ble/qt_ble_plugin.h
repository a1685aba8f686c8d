/*
 * Declares the Bluetooth LE central that the module's entry routine keeps as one static instance
 * and that ModuleBleCentralPlugin forwards to. Qt Bluetooth's classes are only forward declared,
 * so code that includes this header needs none of their headers.
 */
#pragma once

#include "core/platform/ble_connection.h"
#include "core/platform/ble_plugin.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <memory>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;
class QBluetoothLocalDevice;
class QObject;

// The Bluetooth LE central on Qt Bluetooth (BlueZ over D-Bus on Linux). Everything runs on the
// GUI thread; Qt's errors are handed on as their texts.
class QtBleCentralPlugin final : public BleCentralPlugin {
public:
    QtBleCentralPlugin();
    // Not defined inline: destroying the unique_ptr members needs the complete Qt types, and here
    // they are only declared.
    ~QtBleCentralPlugin() override;

    bool isAvailable() const override { return true; }

    BleAdapterState adapterState() const override;
    void setAdapterStateListener(std::function<void(BleAdapterState)> listener) override;
    bool requestPowerOn(QString *error) override;

    bool startScan(ScanListener results, ScanFailed failed, QString *error) override;
    void stopScan() override;
    bool isScanning() const override;

    std::shared_ptr<BleConnection> createConnection(const BleScanResult &device, QString *error) override;

private:
    QBluetoothLocalDevice &localDevice() const;
    void deviceSeen(const QBluetoothDeviceInfo &info);

    // Mutable so that the const localDevice() can fill it in.
    mutable std::unique_ptr<QBluetoothLocalDevice> m_localDevice;
    std::function<void(BleAdapterState)> m_adapterListener;
    std::unique_ptr<QObject> m_scanContext;
    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
    ScanListener m_scanResults;
    QList<BleScanResult> m_found;
    QHash<QString, std::shared_ptr<QBluetoothDeviceInfo>> m_infos;
};
