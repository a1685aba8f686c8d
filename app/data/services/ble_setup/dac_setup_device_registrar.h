#pragma once

#include "core/platform/ble_plugin.h"
#include "data/models/service_info.h"
#include "data/repositories/dac_device_state_store.h"
#include "data/services/ble_setup/dac_wifi_fsapi_ready_service.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// Turns what the set-up learnt about a DAC into a saved DAC: its address (from the readiness
// check, Bluetooth LE or discovery), model, name, port and scheme, with its Bluetooth LE
// identity, the Wi-Fi name and the certificate its first session saw.
class DacSetupDeviceRegistrar {
public:
    static constexpr std::chrono::milliseconds kDiscoveryLimit{8000};
    static inline const QString kDefaultModel = QStringLiteral("DAC-R4");

    DacSetupDeviceRegistrar(DacDeviceStateStore store, DacSetupDiscover discover);

    // The saved entry, or none when no usable address was found (nothing is saved then).
    // A fingerprint replaces the one the record held.
    QCoro::Task<std::optional<ServiceInfo>> registerDevice(BleScanResult device, std::optional<QString> host, QString deviceModel,
                                                           std::optional<int> port, std::optional<QString> scheme, QString ssid,
                                                           std::optional<QByteArray> certificateFingerprint = std::nullopt) const;

    // The same rule as the readiness check's, giving the empty text for none.
    static QString _normalizeName(const QString &name);
    // Trimmed; none for an empty text or "0.0.0.0".
    static std::optional<QString> _readUsableAddress(const std::optional<QString> &address);
    // The caller's model upper-cased, else the first code of the table the advertised name holds.
    static QString _resolveModel(const QString &deviceModel, const QString &bluetoothName);
    static QString _resolveName(const QString &bluetoothName, const QString &model);
    static QString _normalizeMatchText(const std::optional<QString> &text);
    // The discovered DAC that matches, or the one DAC-like device when exactly one is found.
    static std::optional<ServiceInfo> _pickDiscoveredDevice(const QList<ServiceInfo> &devices, const QString &model,
                                                            const QString &bluetoothName);

private:
    QCoro::Task<std::optional<ServiceInfo>> _resolveDiscoveredDevice(QString bluetoothName, QString model,
                                                                     std::optional<QString> host) const;

    DacDeviceStateStore m_store;
    DacSetupDiscover m_discover;
};
