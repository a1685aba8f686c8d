/*
 * Pairs coroutine commands that reach the player through the shared MdnsDeviceProvider with the
 * state that has to survive between those calls. That state falls into three groups: the last
 * play-all, the last now-playing snapshot with its revision, and what is known about the queue
 * mixing sources. The coroutines take their arguments by value, while the plain helpers take
 * references and finish before they return. DevicePower is a friend because its teardown after
 * standby or restart resets the now-playing group. The class holds the provider by reference only,
 * so the provider must outlive it.
 */
#pragma once

#include "core/utils/mixed_playback_skip_control_policy.h"
#include "data/models/current_playlist_response.h"
#include "data/models/now_playing_snapshot.h"
#include "providers/device_command_fallback.h"
#include "providers/device_play_options.h"
#include "providers/device_recent_played_playback_result.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <memory>
#include <optional>

class MdnsDeviceProvider;

// Playback on the current player: play, pause, skip, play mode and seeking, play-all and context
// play, playing a recent song again; and what is playing now: the revisioned now-playing
// snapshot, the queue, and whether the queue mixes sources (which decides where a skip goes).
class DevicePlaybackCommands {
public:
    // Binds the reference and touches nothing else, so the object can be built while the provider
    // itself is still under construction.
    explicit DevicePlaybackCommands(MdnsDeviceProvider &provider) : m_provider(provider) {}

    // ---- Playback transport.
    QCoro::Task<bool> playMusic(std::optional<QString> songName, std::optional<QString> songPath, std::optional<qint64> trackId,
                                DevicePlayOptions options = {});
    // The arguments are copies on purpose: a coroutine can suspend after the caller's expression
    // has ended, and a reference parameter would then dangle. Keep this for every new coroutine
    // here. preferHttp defaults to true, so a plain call asks for HTTP in spite of the name.
    QCoro::Task<bool> playMusicViaWebSocket(std::optional<QString> songName, std::optional<QString> songPath,
                                            std::optional<qint64> trackId, DevicePlayOptions options = {}, bool preferHttp = true);
    QCoro::Task<bool> pauseMusic(QString source, std::optional<QString> songName, std::optional<QString> songPath);
    QCoro::Task<bool> nextTrack(QString source);
    QCoro::Task<bool> previousTrack(QString source);
    QCoro::Task<bool> nextTrackViaWebSocket(QString package);
    QCoro::Task<bool> setPlayModeViaWebSocket(int mode, std::optional<QString> source, bool preferHttp = true);
    QCoro::Task<std::optional<int>> getPlayMode();
    QCoro::Task<bool> sendMusicProgressViaWebSocket(QString source, qint64 positionMs, int progressPercent,
                                                    std::optional<QString> songName);
    // The player keeps its playback state in the revisioned now-playing snapshot.
    bool supportsHttpNowPlayingV2() const;
    // The control context a command for this source carries: empty (none needed), the playing
    // app's package and context id, or nullopt when the source no longer plays (cancel).
    std::optional<QHash<QString, QString>> _resolveNowPlayingControlContext(const std::optional<QString> &source) const;
    // Static, so a mode can be turned into text without a player; callers may pass their own label
    // for a mode that has no name.
    static QString playModeName(int mode, const QString &unknown = QStringLiteral("未知模式"));
    // Whether a command may go over the WebSocket when its HTTP route is not there.
    bool _mayUseWebSocketFallback(DeviceCommand command) const;

    // ---- Play-all, context and recent playback.
    QCoro::Task<bool> sendPlayMusicAllViaWebSocket(QString musicAll, QString musicAllType, DevicePlayAllOptions options = {});
    QCoro::Task<bool> playMusicContextViaHttp(QString contextName, QString contextType, QString requestId,
                                              DeviceContextPlayOptions options = {});
    QCoro::Task<DeviceRecentPlayedPlaybackResult> playRecentPlayedMusic(QString songPath, qint64 recentId, std::optional<qint64> trackId);
    // The default of 10 seconds converts implicitly to 10000 milliseconds, so callers may pass any
    // chrono unit that converts without loss.
    QCoro::Task<bool> waitForLocalPlaybackReady(QString path, QString title, std::optional<qint64> trackId,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QCoro::Task<bool> setPlayModeWhenPlaybackReady(QString path, QString title, std::optional<qint64> trackId);
    std::optional<QString> lastPlayMusicAllType() const { return m_lastPlayMusicAllType; }
    QString _nextPlayMusicAllRequestId();
    // Judges only the snapshot passed in, never the stored one, so a caller has to supply a fresh
    // snapshot for each check.
    static bool _matchesExpectedLocalPlayback(const NowPlayingSnapshot &snapshot, const QString &path, const QString &title,
                                              std::optional<qint64> trackId);

    // ---- Now playing and the mixed queue.
    QCoro::Task<std::optional<NowPlayingSnapshot>> getNowPlayingV2(bool skipIfCurrentPlaylistRequestActive = false);
    QCoro::Task<std::optional<CurrentPlaylistItem>> getCurrentPlayingMusic(bool skipIfCurrentPlaylistRequestActive = false);
    // Only the forward declaration of the JSON type is included here; a source file that awaits
    // this result must include the full nlohmann header.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getMusicProgress();
    QCoro::Task<CurrentPlaylistResponse> getCurrentPlaylist(int page, QString typePlay = QStringLiteral("default"));
    // Hands out the live member, not a copy. A reset or a newer snapshot changes what the
    // reference shows, so copy it before a co_await if the old value is still needed afterwards.
    const std::optional<NowPlayingSnapshot> &lastNowPlayingSnapshot() const { return m_lastNowPlayingSnapshot; }
    qint64 lastNowPlayingRevision() const { return m_lastNowPlayingRevision; }
    bool isMixedPlaybackSkipQueue() const;
    bool isCurrentPlaylistRequestActive() const { return m_currentPlaylistRequestCount > 0; }
    static CurrentPlaylistResponse emptyQueueReply();

private:
    friend class MdnsDeviceProvider;
    friend class DevicePower;

    // Playback transport.
    bool _shouldSkipDirectPlayAfterPlayMusicAll(const QString &path) const;
    QCoro::Task<bool> _shouldUseLegacySplitTrackDirectPlay();
    bool _playMusicWebSocket(const std::optional<QString> &songName, const std::optional<QString> &songPath,
                             std::optional<qint64> trackId, const DevicePlayOptions &options);
    QCoro::Task<bool> _skipTrack(bool next, QString source);
    bool _skipTrackViaWebSocket(bool next, const QString &package);
    bool _pauseWebSocket(const QString &source, const std::optional<QString> &songName, const std::optional<QString> &songPath);
    bool _setPlayModeWebSocket(int mode, const std::optional<QString> &source);
    void _invalidatePendingKugouPlayback();
    void _markPlayMusicAllContext(const QString &type, const QString &path);
    QCoro::Task<bool> _sendPlayMusicAll(QString musicAll, QString type, DevicePlayAllOptions options, bool preferHttp, bool invalidate,
                                        QString requestId);
    bool _sendPlayMusicAllFrame(const QString &musicAll, const QString &type, const QString &requestId, const QString &path,
                                std::optional<qint64> trackId);

    // Now playing and the mixed queue.
    void _resetNowPlayingV2State();
    QString _buildMixedPlaybackSkipRouteKey(const QString &source) const;
    // Nullopt means no usable cached answer, while false is a real answer. Test the optional for
    // presence first: an optional holding false still converts to true in a condition.
    std::optional<bool> _readMixedPlaybackSkipRouteCache(const QString &key) const;
    QCoro::Task<bool> _isCurrentPlaylistMixed(QString source);
    QCoro::Task<bool> _queryCurrentPlaylistMixedState(QString source);
    QCoro::Task<MixedPlaybackSkipCommandRoute> _resolveMixedPlaybackSkipRoute(QString source);
    // The const, non-coroutine counterpart of the resolver above: it cannot suspend, so it suits
    // callers that need a route at once.
    MixedPlaybackSkipCommandRoute _resolveCachedMixedPlaybackSkipRoute(const QString &source) const;
    void _refreshMixedPlaybackSkipQueueState(const NowPlayingSnapshot &snapshot);
    void _updateMixedPlaybackSkipQueueState(bool flag);

    MdnsDeviceProvider &m_provider;

    // The last accepted play-all (kept across devices).
    std::optional<QString> m_lastPlayMusicAllType;
    std::optional<QString> m_lastPlayMusicAllPath;
    // Being optional keeps "no play-all yet" apart from a time of 0. Compare it only with other
    // monotonic readings, not with wall-clock time.
    std::optional<qint64> m_lastPlayMusicAllAtMs; // monotonic
    qint64 m_lastPlayMusicAllRequestId = 0;

    // Now playing and the mixed queue.
    std::optional<NowPlayingSnapshot> m_lastNowPlayingSnapshot;
    std::optional<QString> m_nowPlayingServiceInstanceId;
    // Starts at -1 so that "nothing received" stays distinct from a revision of 0.
    qint64 m_lastNowPlayingRevision = -1;
    // A count rather than a flag because requests can overlap: with two running, the first to
    // finish takes it from 2 to 1 and the playlist still reads as busy. Each increment needs its
    // decrement on every way out, exceptions included.
    int m_currentPlaylistRequestCount = 0;
    std::optional<QString> m_mixedSkipRouteCacheKey;
    std::optional<qint64> m_mixedSkipRouteCachedAtMs; // monotonic
    // Has no meaning by itself; it counts only together with the cache key and the time above, and
    // false is also its value before anything was cached.
    bool m_mixedSkipRouteCacheValue = false;
    std::optional<QString> m_mixedSkipQueryKey;
    // SharedBool is only declared here, which is enough for a shared_ptr member. Shared ownership
    // lets a coroutine that copied the pointer go on using the state after this member is
    // replaced.
    std::shared_ptr<struct SharedBool> m_mixedSkipQuery;
    std::optional<QString> m_mixedSkipQueueAddress;
    // False can mean "not mixed" as well as "not yet determined"; the optional address above is
    // what can tell the two apart.
    bool m_mixedSkipQueueFlag = false;
};
