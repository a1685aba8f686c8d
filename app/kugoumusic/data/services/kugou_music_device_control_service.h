#pragma once

#include "data/services/api_errors.h"
#include "data/services/api_service.h"
#include "kugoumusic/data/models/kugou_device_reply.h"
#include "kugoumusic/data/models/kugou_device_track.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

// The one service through which the app asks the player's Kugou HiFi app to play. One play is
// pending at a time: a newer play, or a play of anything else on the device, supersedes it, and
// the superseded call resolves as a stale success. While the device answers pending, the
// service polls the play result, re-sends the command at most twice and gives up after 20 s
// with a buffered-timeout reply that still counts as success.
class KugouMusicDeviceControlService {
public:
    using Json = nlohmann::ordered_json;

    static KugouMusicDeviceControlService &instance();

    // The poll's pauses and limits; tests shorten them.
    struct Timing {
        int pollIntervalMs = 800;
        int deadlineMs = 20000;
        int firstResendMs = 3000;
        int nextResendMs = 4000;
    };
    void setTiming(Timing timing) { m_timing = timing; }
    Timing timing() const { return m_timing; }
    void setClock(std::function<qint64()> clock);

    struct PlayOptions {
        std::optional<KugouDeviceCard> card;
        std::optional<QString> defaultAlbum;
        std::optional<QString> defaultCoverUrl;
        // Answer with the device's accepted reply at once and confirm the result in the background.
        bool returnOnPendingAccepted = false;
    };
    // The device's reply, or none when nothing could be sent or nothing usable came back.
    QCoro::Task<std::optional<Json>> playTrackList(QList<KugouDeviceTrack> tracks, int startIndex,
                                                   std::optional<KugouDeviceSource> source, PlayOptions options);
    QCoro::Task<std::optional<Json>> playTrackList(QList<KugouDeviceTrack> tracks, int startIndex,
                                                   std::optional<KugouDeviceSource> source);
    QCoro::Task<std::optional<Json>> playSingleTrack(KugouDeviceTrack track, std::optional<KugouDeviceSource> source);
    QCoro::Task<std::optional<Json>> playContextTrack(KugouDeviceCard card, std::optional<QString> defaultAlbum,
                                                      std::optional<KugouDeviceSource> source, KugouDeviceTrack track,
                                                      std::optional<QString> defaultCoverUrl = std::nullopt);
    QCoro::Task<std::optional<Json>> playCollection(KugouDeviceCard card, std::optional<QString> defaultAlbum,
                                                    std::optional<QString> defaultCoverUrl, std::optional<KugouDeviceSource> source);

    // Appends to the player's queue without interrupting what plays: one song, or a whole album,
    // playlist or singer through the card's resource track. None when nothing could be sent or
    // nothing usable came back; the device's time-out ("添加超时") reads as a pending success.
    QCoro::Task<std::optional<Json>> addSingleToCurrentPlaylist(KugouDeviceTrack track);
    QCoro::Task<std::optional<Json>> addCollectionToCurrentPlaylist(KugouDeviceCard card, std::optional<QString> defaultAlbum,
                                                                    std::optional<QString> defaultCoverUrl, KugouDeviceSource source);
    static bool _isListAddTimeoutResponse(const std::optional<Json> &reply);
    static std::optional<Json> _normalizeListAddResponse(const std::optional<Json> &reply, const QString &requestId);

    // Asks the player whether its Kugou app is installed and signed in. An answer that can be
    // trusted becomes the app's shared Kugou login; any other answer reads as signed out and
    // changes nothing stored. No answer: "登录状态未知".
    QCoro::Task<KugouDeviceLoginState> checkLogin(bool forceRefresh = false);
    // The player's quality options and default; none without a success reply.
    QCoro::Task<std::optional<KugouMusicQualityState>> fetchQuality();
    // Makes the quality the player's manual default; a blank key sends nothing.
    QCoro::Task<std::optional<KugouMusicQualityState>> setQuality(QString qualityKey);
    static bool _shouldApplyRemoteLoginState(const Json &reply, const KugouDeviceLoginState &state);
    static KugouDeviceLoginState _failClosedLoginState(KugouDeviceLoginState state);

    // Supersedes whatever play is pending: its request is cancelled or its poll ends at the next check.
    void invalidatePendingPlayback();

    static bool isSuccess(const std::optional<Json> &reply) { return KugouDeviceReply::isSuccess(reply); }
    static QString messageOf(const std::optional<Json> &reply, const QString &fallback)
    {
        return KugouDeviceReply::messageOf(reply, fallback);
    }

    // The client prefix, the epoch milliseconds, "_" and the last 12 characters of the trimmed seed.
    static QString _buildRequestId(const QString &seed);
    static Json _createBufferedTimeoutResponse(const QString &requestId, const Json &base);
    static Json _createStalePlaybackSuccessResponse(const QString &requestId, const Json &base);

    // For tests and the status of the page: the id awaited, and the generation.
    std::optional<QString> pendingRequestId() const { return m_pendingRequestId; }
    int playGeneration() const { return m_playGeneration; }

private:
    KugouMusicDeviceControlService() = default;

    struct PlayRequest {
        int generation = 0;
        QString requestId;
        QString effectiveId;
        CancelToken cancelToken;
        ApiService::KugouMusicTracksCommand command;
        int index = 0;
        Json initialReply = Json::object();
    };
    using RequestPtr = std::shared_ptr<PlayRequest>;

    bool _isPlayRequestCurrent(const PlayRequest &request) const;
    void clearPendingIfCurrent(const PlayRequest &request);
    qint64 now() const;
    QCoro::Task<std::optional<Json>> sendPlayRequest(RequestPtr request, QString reason);
    QCoro::Task<Json> _pollPlaybackResult(RequestPtr request);
    QCoro::Task<> _pollPlaybackResultInBackground(RequestPtr request);

    int m_playGeneration = 0;
    std::optional<QString> m_pendingRequestId;
    std::optional<CancelToken> m_pendingCancelToken;
    Timing m_timing;
    std::function<qint64()> m_clock;
};
