#pragma once

#include <QtCore/QString>

#include <optional>

// What the DAC settings page shows of one DAC. The display texts are the Chinese words the
// page translates as it shows them.
struct DacSettingsState {
    static inline const QString kDefaultName = QStringLiteral("DAC-R4");
    static inline const QString kUnknown = QStringLiteral("未知");

    QString deviceName = kDefaultName;
    QString firmwareVersion = kUnknown;
    QString modelName = kDefaultName;
    QString networkType = kUnknown;
    QString ssid = kUnknown;
    QString ipAddress = kUnknown;
    QString macAddress = kUnknown;
    QString signalStrength = kUnknown;
    bool bluetoothEnabled = true;
    bool bluetoothConnected = false;
    QString bluetoothStatus = kUnknown;
    QString bluetoothConnectionStatus = kUnknown;
    QString bluetoothName = kUnknown;
    bool isLoading = false;
    bool isSavingName = false;
    std::optional<QString> errorMessage;

    static DacSettingsState initial(const QString &deviceName = kDefaultName, const QString &modelName = kDefaultName)
    {
        DacSettingsState s;
        s.deviceName = deviceName;
        s.modelName = modelName;
        return s;
    }

    struct Changes {
        std::optional<QString> deviceName = std::nullopt;
        std::optional<bool> isLoading = std::nullopt;
        std::optional<bool> isSavingName = std::nullopt;
        std::optional<QString> errorMessage = std::nullopt;
        // Empties the error; wins over a given message.
        bool clearError = false;
    };
    DacSettingsState copyWith(const Changes &changes) const;

    friend bool operator==(const DacSettingsState &, const DacSettingsState &) = default;
};

enum class DacFirmwareUpdateState { idle, checking, updateAvailable, upToDate, checkFailed, unknown };

// "DacFirmwareUpdateState.upToDate" and so on.
QString toString(DacFirmwareUpdateState state);

// The DAC's answer to a firmware check.
struct DacFirmwareUpdateInfo {
    DacFirmwareUpdateState state = DacFirmwareUpdateState::unknown;
    // The offered firmware version and its release notes, trimmed; none when blank.
    std::optional<QString> version;
    std::optional<QString> summary;
    int progress = 0; // 0..100
    bool mandatory = false;

    static DacFirmwareUpdateInfo fromProtocol(std::optional<qint64> state, std::optional<QString> version,
                                              std::optional<QString> summary, std::optional<qint64> progress,
                                              std::optional<qint64> mandatory);

    friend bool operator==(const DacFirmwareUpdateInfo &, const DacFirmwareUpdateInfo &) = default;
};
