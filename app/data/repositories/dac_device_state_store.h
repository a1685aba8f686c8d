#pragma once

#include "data/models/service_info.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class PreferencesUtils;

// The options of a saved-DAC save beyond the device entry; empty texts count as not given.
struct DacSaveOptions {
    QString fsapiPath = QStringLiteral("/fsapi");
    std::optional<QString> netRemoteScheme;
    QString bleRemoteId;
    QString bluetoothName;
    QString displayAlias;
    QString modelName;
    QString modelFamily;
    QString firmwareVersion;
    QString ssid;
};

// The DACs this app has set up or connected to, kept in the preferences as two JSON texts:
// "dac_configured_devices" (every saved record, newest first) and "dac_last_configured_device"
// (the first of them). The store holds no state: every call reads the preferences afresh.
// A stored text that is not JSON reads as an empty list and is logged; the write that would
// replace it first keeps it under "dac_configured_devices_unreadable", so nothing is lost.
class DacDeviceStateStore {
public:
    using SaveOptions = DacSaveOptions;

    // The app's preferences unless a test gives its own.
    explicit DacDeviceStateStore(PreferencesUtils *preferences = nullptr);

    // A DAC: its model, trimmed and upper-cased, begins with "DAC-", or its name contains "DAC-".
    static bool isDacDevice(const ServiceInfo &device);
    // A name without a leading "Control" and the blanks after it (when longer than 7 characters),
    // lower-cased; none for a blank name.
    static std::optional<QString> normalizeDacIdentityName(const QString &name);

    bool isConfiguredDevice(const ServiceInfo &device) const;
    // The first saved record that the device matches; none for a device that is not a DAC.
    std::optional<QVariantMap> findConfiguredDeviceInfo(const ServiceInfo &device) const;
    // The saved records with duplicates merged (the newer save wins); the merged list is written
    // back when it is shorter.
    QList<QVariantMap> getConfiguredDeviceInfos() const;
    // One device entry per merged record with an address, offline, marked "dacConfigured".
    QList<ServiceInfo> getConfiguredDevices() const;
    // The same list, every DAC entry marked as configured and completed from its saved record.
    QList<ServiceInfo> applyConfiguredStates(const QList<ServiceInfo> &devices) const;
    // Stores or updates the DAC's record and puts it first; false when nothing was written.
    // A save without a serial number keeps the stored one.
    bool saveConfiguredDevice(const ServiceInfo &device, const SaveOptions &options = SaveOptions()) const;
    // Sets "netRemoteCertSha256" of the device's saved record and nothing else; false without
    // a matching record or when nothing could be written.
    bool saveCertificateFingerprint(const ServiceInfo &device, const QString &sha256) const;
    // Sets where the DAC's session answered, and nothing else: "netRemoteScheme", "port" and
    // "netRemotePort" (a port of 1 or more), and "netRemoteCertSha256" when a fingerprint is given.
    // Plain HTTP never replaces a record that holds a fingerprint or the HTTPS scheme. False
    // without a matching record, for such a record, or when nothing could be written.
    bool saveNetRemoteEndpoint(const ServiceInfo &device, const QString &scheme, int port, const QString &sha256 = QString()) const;
    // Removes every record the device matches; false when nothing could be written.
    bool removeConfiguredDevice(const ServiceInfo &device) const;

    // Why the last call read an empty list or wrote nothing; none after a clean call.
    std::optional<QString> lastError() const { return m_lastError; }

    // The matching rule between two records (a candidate and a saved one).
    static bool _recordsMatch(const nlohmann::ordered_json &candidate, const nlohmann::ordered_json &saved);

private:
    PreferencesUtils &prefs() const;
    // The stored list; false when the stored text cannot be decoded.
    bool _readStoredList(nlohmann::ordered_json &out) const;
    bool _mergedList(nlohmann::ordered_json &out) const;
    bool _writeList(const nlohmann::ordered_json &list) const;
    bool _keepUnreadableText() const;

    PreferencesUtils *m_preferences;
    mutable std::optional<QString> m_lastError;
};
