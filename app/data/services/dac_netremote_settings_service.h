#pragma once

#include "data/models/dac_settings_state.h"
#include "data/models/service_info.h"
#include "data/repositories/dac_device_state_store.h"
#include "data/services/dac_netremote_list_item.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>


// Reads what a DAC reports about its network, Bluetooth and firmware for the settings page,
// keeps a local display name for it and drives the firmware check and upgrade. It talks to the
// DAC directly with its own target (from the device entry and the saved record), not through
// the DAC state object's session. Holds no state of its own.
class DacNetRemoteSettingsService {
public:
    struct Timings {
        std::chrono::milliseconds mainRead{2500};
        std::chrono::milliseconds optionalRead{1800};
        std::chrono::milliseconds write{2500};
        std::chrono::milliseconds firmwareLimit{20000};
        std::chrono::milliseconds firmwarePoll{400};
    };

    static inline const QString kMissingAddress = QStringLiteral("缺少DAC网络地址，请重新配网后再尝试");
    static inline const QString kEmptyName = QStringLiteral("设备名称不能为空");
    static inline const QString kFirmwareTimeout = QStringLiteral("设备固件检查超时");

    // The app's preferences unless a test gives its own.
    explicit DacNetRemoteSettingsService(DacDeviceStateStore store = DacDeviceStateStore());

    void setTimings(Timings timings) { m_timings = timings; }

    QCoro::Task<DacSettingsState> loadSettings(ServiceInfo device) const;
    // A local display name: the saved record and entry get the new name, the DAC keeps its own.
    QCoro::Task<ServiceInfo> renameDevice(ServiceInfo device, QString name) const;
    // A final state, or a failure: a failed write or read, or TimeoutException after 20 s.
    QCoro::Task<DacFirmwareUpdateInfo> checkFirmwareUpdate(ServiceInfo device) const;
    QCoro::Task<> startFirmwareUpdate(ServiceInfo device) const;

    struct Target {
        QString host;
        int port = 443;
        std::optional<QString> scheme;
        QString fsapiPath;
        // The DAC's key as seen before; another one fails the request.
        std::optional<QByteArray> expectedFingerprint;
    };

    // ---- Rules, open to tests.
    static Target _resolveTarget(const ServiceInfo &device, const std::optional<QVariantMap> &record);
    static QString _networkType(std::optional<qint64> status, const QString &ipAddress, const QString &ssid);
    static QString _bluetoothDisplayName(const QVariant &value);
    static QString _ipAddressLabel(const QVariant &value);
    static QString _ipFromNumber(qint64 value);
    static bool _isPrivateIp(const QString &text);
    static std::optional<QString> _readSsid(const QVariant &value);
    static std::optional<QString> _decodeHexText(const QString &text);
    static QString _versionLabel(const QString &text);
    static std::optional<QString> _readString(const QVariant &value);
    static std::optional<qint64> _readInt(const QVariant &value);
    static QString _signalStrength(std::optional<qint64> rssi);

private:
    QCoro::Task<QVariant> _getOptional(Target target, QString node) const;
    QCoro::Task<std::optional<QList<DacNetRemoteListItem>>> _getListOptional(Target target) const;
    QCoro::Task<DacFirmwareUpdateInfo> _readFirmwareUpdateInfo(Target target) const;
    std::optional<QVariantMap> _record(const ServiceInfo &device) const;

    DacDeviceStateStore m_store;
    Timings m_timings;
};
