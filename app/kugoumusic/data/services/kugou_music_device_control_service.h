#pragma once

#include "data/services/device_play_run.h"
#include "kugoumusic/data/device/kugou_device_commands.h"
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
class KugouMusicDeviceControlService : private DevicePlayConfirmation {
public:
    using Json = nlohmann::ordered_json;

    static KugouMusicDeviceControlService &instance();

    // The poll's pauses and limits; tests shorten them.
    using Timing = DevicePlayRun::Timing;
    void setTiming(Timing timing) { m_run.setTiming(timing); }
    Timing timing() const { return m_run.timing(); }
    void setClock(std::function<qint64()> clock) { m_run.setClock(std::move(clock)); }

    struct PlayOptions {
        std::optional<KugouDeviceCard> card;
        std::optional<QString> defaultAlbum;
        std::optional<QString> defaultCoverUrl;
        // Answer with the device's accepted reply at once and confirm the result in the background.
        bool returnOnPendingAccepted = false;
    };
    // The device's reply, or none when nothing could be sent or nothing usable came back.
    QCoro::Task<DeviceAnswer> playTrackList(QList<KugouDeviceTrack> tracks, int startIndex,
                                                   std::optional<KugouDeviceSource> source, PlayOptions options);
    QCoro::Task<DeviceAnswer> playTrackList(QList<KugouDeviceTrack> tracks, int startIndex,
                                                   std::optional<KugouDeviceSource> source);
    QCoro::Task<DeviceAnswer> playSingleTrack(KugouDeviceTrack track, std::optional<KugouDeviceSource> source);
    QCoro::Task<DeviceAnswer> playContextTrack(KugouDeviceCard card, std::optional<QString> defaultAlbum,
                                                      std::optional<KugouDeviceSource> source, KugouDeviceTrack track,
                                                      std::optional<QString> defaultCoverUrl = std::nullopt);
    QCoro::Task<DeviceAnswer> playCollection(KugouDeviceCard card, std::optional<QString> defaultAlbum,
                                                    std::optional<QString> defaultCoverUrl, std::optional<KugouDeviceSource> source);

    // Appends to the player's queue without interrupting what plays: one song, or a whole album,
    // playlist or singer through the card's resource track. None when nothing could be sent or
    // nothing usable came back; the device's time-out ("添加超时") reads as a pending success.
    QCoro::Task<DeviceAnswer> addSingleToCurrentPlaylist(KugouDeviceTrack track);
    QCoro::Task<DeviceAnswer> addCollectionToCurrentPlaylist(KugouDeviceCard card, std::optional<QString> defaultAlbum,
                                                                    std::optional<QString> defaultCoverUrl, KugouDeviceSource source);
    static bool _isListAddTimeoutResponse(const DeviceAnswer &reply);
    static DeviceAnswer _normalizeListAddResponse(const DeviceAnswer &reply, const QString &requestId);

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

    static bool isSuccess(const DeviceAnswer &reply) { return KugouDeviceReply::isSuccess(reply); }
    static QString messageOf(const DeviceAnswer &reply, const QString &fallback)
    {
        return KugouDeviceReply::messageOf(reply, fallback);
    }

    // The client prefix, the epoch milliseconds, "_" and the last 12 characters of the trimmed seed.
    static QString _buildRequestId(const QString &seed);
    static Json _createBufferedTimeoutResponse(const QString &requestId, const Json &base);
    static Json _createStalePlaybackSuccessResponse(const QString &requestId, const Json &base);

    // For tests and the status of the page: the id awaited, and the generation.
    std::optional<QString> pendingRequestId() const { return m_run.pendingId(); }

private:
    KugouMusicDeviceControlService() = default;

    // Serialised once; every re-send carries the same body and the first request id.
    struct PlayRequest : DevicePlay {
        KugouDeviceCommands::TracksCommand command;
        int index = 0;
    };

    QCoro::Task<DeviceAnswer> sendPlayRequest(std::shared_ptr<PlayRequest> request, QString reason);
    QCoro::Task<> _pollPlaybackResultInBackground(std::shared_ptr<PlayRequest> request);

    // The confirmation rule of the Kugou app: an answer is final once it is no longer pending.
    QCoro::Task<DeviceAnswer> askResult(std::shared_ptr<DevicePlay> play) override;
    QCoro::Task<DeviceAnswer> resend(std::shared_ptr<DevicePlay> play, QString reason) override;
    bool isPending(const DeviceAnswer &answer) const override;
    bool saysNothing(const Json &answer) const override;
    void polled(const Json &answer) override;
    Json superseded(const DevicePlay &play) const override;
    Json timedOut(const DevicePlay &play, const Json &latest) const override;

    DevicePlayRun m_run;
};
