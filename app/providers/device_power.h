#pragma once

#include "data/models/service_info.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class MdnsDeviceProvider;
class QTimer;

// The player's power commands: restart, with the reconnect that follows it, and standby, which
// holds the player offline for a while so that discovery does not bring it straight back.
class DevicePower {
public:
    explicit DevicePower(MdnsDeviceProvider &provider) : m_provider(provider) {}

    QCoro::Task<bool> shutdownDeviceViaWebSocket(std::optional<ServiceInfo> device = std::nullopt);
    QCoro::Task<bool> restartDeviceViaWebSocket(ServiceInfo device);
    bool isRestartReconnectPending() const { return m_restartReconnectTimer != nullptr; }

private:
    friend class DeviceDiscovery;
    friend class MdnsDeviceProvider;

    QCoro::Task<bool> _sendRestartCommand(QString deviceIp);
    void _applyShutdownDisconnect(std::optional<ServiceInfo> device);
    void _applyRestartDisconnect(ServiceInfo device);
    void _tearDownAfterPowerCommand();
    void _scheduleRestartAutoReconnect(const ServiceInfo &device);
    static ServiceInfo _copyRestartReconnectTarget(const ServiceInfo &device);
    QCoro::Task<> _runRestartAutoReconnect(ServiceInfo target, int generation);
    void _cancelRestartAutoReconnect(const QString &reason);
    void _registerForcedOffline(const ServiceInfo &device);
    bool _isForcedOffline(const ServiceInfo &device, qint64 at);
    void _pruneForcedOffline(qint64 at);
    void _clearForcedOffline(const ServiceInfo &device);
    void _clearForcedOfflineByKey(const QString &key);

    MdnsDeviceProvider &m_provider;
    QTimer *m_restartReconnectTimer = nullptr;
    int m_restartReconnectGeneration = 0;
    QHash<QString, qint64> m_forcedOfflineUntil; // device key -> monotonic ms
};
