#pragma once

#include "data/models/dac_settings_state.h"
#include "data/models/service_info.h"
#include "data/services/dac_netremote_settings_service.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <optional>

// The state of one opening of a DAC's settings page: what the DAC reports, the rename and the
// firmware check and upgrade, one of each at a time.
class DacSettingsProvider : public QObject {
    Q_OBJECT
public:
    explicit DacSettingsProvider(DacNetRemoteSettingsService service = DacNetRemoteSettingsService(), QObject *parent = nullptr);

    const DacSettingsState &state() const { return m_state; }
    const std::optional<ServiceInfo> &device() const { return m_device; }
    bool isCheckingFirmware() const { return m_isCheckingFirmware; }
    bool isStartingFirmwareUpdate() const { return m_isStartingFirmwareUpdate; }

    QCoro::Task<> load(ServiceInfo device);
    // True when the new name was saved; false at once without a device, for a blank name or
    // while a rename is saving.
    QCoro::Task<bool> rename(QString name);
    // None on failure or while a check runs.
    QCoro::Task<std::optional<DacFirmwareUpdateInfo>> checkFirmwareUpdate();
    // Only after a check that offered an update.
    QCoro::Task<bool> startFirmwareUpdate();

Q_SIGNALS:
    void changed();

private:
    void setState(DacSettingsState state);

    DacNetRemoteSettingsService m_service;
    DacSettingsState m_state = DacSettingsState::initial();
    std::optional<ServiceInfo> m_device;
    std::optional<DacFirmwareUpdateInfo> m_firmwareUpdateInfo;
    bool m_isCheckingFirmware = false;
    bool m_isStartingFirmwareUpdate = false;
};
