#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class MdnsDeviceProvider;
class QTimer;

// The messages the player pushes over the WebSocket, each handed to the job it answers: playback
// progress and seeking, the optical drive, favourite and playlist confirmations, streaming-app
// answers, scan progress and the session's own connect replies.
class DeviceMessageRouter {
public:
    explicit DeviceMessageRouter(MdnsDeviceProvider &provider) : m_provider(provider) {}

    bool isCdMode() const { return m_isCdMode; }
    std::optional<qint64> lastProgressPositionMs() const { return m_lastProgressPositionMs; }
    std::optional<qint64> lastProgressDurationMs() const { return m_lastProgressDurationMs; }
    std::optional<QString> musicInfoRefreshReason() const { return m_musicInfoRefreshReason; }
    int pendingMusicInfoRefreshSteps() const { return int(m_musicInfoRefreshTimers.size()); }

private:
    friend class MdnsDeviceProvider;
    friend class DevicePlaybackCommands;

    void _handleWebSocketMessage(const QString &text);
    void _handleTextMessage(const QString &text);
    void _handleReturnConnectInfo(const nlohmann::ordered_json &message);
    void _handleReconnectFailure();
    void _handleSeekFastRewind(const nlohmann::ordered_json &message);
    void _handlePlayProgress(const nlohmann::ordered_json &message);
    bool _shouldRefreshMusicInfoFromProgress(qint64 position, qint64 duration) const;
    void _scheduleCurrentMusicInfoRefresh(const QString &reason);
    void _cancelCurrentMusicInfoRefreshTimers();
    void _handleSwitchToOpticalDrive(const nlohmann::ordered_json &message);
    void _handleOpticalDriveStatus(const nlohmann::ordered_json &message);
    void _handleCollectSuccess();
    void _handleCollectFailure();
    void _handleCollectAlbumSuccess();
    void _handleCollectAlbumFailure();
    void _handleCollectArtistSuccess();
    void _handleCollectArtistFailure();
    void _handleAddToPlaylistSuccess();
    void _handleAddToPlaylistFailure(const QString &text);
    void _handleStreamingAppResponse(const QString &text);
    void _handleStreamingAppsLibraryResponse(const QString &text);
    std::optional<QString> _deviceSnForTables();
    void _clearPendingRequests();

    MdnsDeviceProvider &m_provider;
    bool m_isCdMode = false;
    std::optional<qint64> m_lastProgressPositionMs;
    std::optional<qint64> m_lastProgressDurationMs;
    QList<QTimer *> m_musicInfoRefreshTimers;
    std::optional<QString> m_musicInfoRefreshReason;
};
