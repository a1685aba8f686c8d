#pragma once

#include "data/models/streaming_apps_response.h"
#include "providers/device_pending_requests.h"
#include "providers/device_player_display_mode.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AsyncOnce;
class MdnsDeviceProvider;

// The player's remote keys, the mode its own display shows, and its streaming apps: the list of
// apps it offers and launching one, with the remote control that may follow the launch.
class DeviceRemoteCommands {
public:
    explicit DeviceRemoteCommands(MdnsDeviceProvider &provider) : m_provider(provider) {}

    QCoro::Task<bool> sendUpKeyViaWebSocket();
    QCoro::Task<bool> sendDownKeyViaWebSocket();
    QCoro::Task<bool> sendLeftKeyViaWebSocket();
    QCoro::Task<bool> sendRightKeyViaWebSocket();
    QCoro::Task<bool> sendOkKeyViaWebSocket();
    QCoro::Task<bool> sendHomeKeyViaWebSocket();
    QCoro::Task<bool> sendBackKeyViaWebSocket();
    QCoro::Task<bool> _sendRemoteKeyCommand(QString label, std::optional<QString> direction, std::optional<QString> systemKey);
    // Switches reach the device one at a time, in the order asked.
    QCoro::Task<bool> showDevicePlayerDisplay(DevicePlayerDisplayMode mode);
    static QString playerDisplayTarget(DevicePlayerDisplayMode mode);
    std::optional<DevicePlayerDisplayMode> lastShownPlayerDisplayMode() const { return m_lastShownPlayerDisplayMode; }
    QCoro::Task<bool> sendStreamingAppLaunchCommand(QString appName, std::optional<QString> packageName = std::nullopt,
                                                    std::optional<QString> responseAppName = std::nullopt, bool startRemoteControl = true);
    QCoro::Task<bool> getStreamingAppsLibrary();
    const std::optional<StreamingAppsResponse> &streamingAppsLibrary() const { return m_streamingAppsLibrary; }
    const DevicePendingMap<QString> &pendingStreamingAppLaunches() const { return m_pendingStreamingAppLaunches; }

private:
    friend class MdnsDeviceProvider;
    friend class DeviceMessageRouter;
    friend class DevicePower;

    bool _sendRemoteKeyFrame(const QString &label, const std::optional<QString> &direction, const std::optional<QString> &systemKey);
    bool _isPlayerDisplayRequestStillValid(const QString &address, int generation) const;
    QCoro::Task<bool> _showDevicePlayerDisplaySerially(DevicePlayerDisplayMode mode, int generation, QString address);
    void _recordStreamingAppLaunch(const QString &key, const QString &responseAppName, bool startRemoteControl);

    MdnsDeviceProvider &m_provider;
    std::optional<DevicePlayerDisplayMode> m_lastShownPlayerDisplayMode;
    std::shared_ptr<AsyncOnce> m_playerDisplayTail;
    std::optional<StreamingAppsResponse> m_streamingAppsLibrary;
    // The streaming-apps requests sent, and the newest one whose answer the list holds.
    quint64 m_streamingAppsAsked = 0;
    quint64 m_streamingAppsTaken = 0;
    DevicePendingMap<QString> m_pendingStreamingAppLaunches;
    DevicePendingMap<bool> m_pendingStreamingAppRemoteControl;
};
