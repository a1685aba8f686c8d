#pragma once

#include "providers/playback/playback_progress_tick_notifier.h"
#include "providers/playback/playback_timeline.h"
#include "data/models/music_model.h"
#include "data/models/now_playing_snapshot.h"
#include "data/models/streaming_playback_host.h"
#include "data/models/streaming_playback_report.h"
#include "data/models/streaming_playback_rules.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QAnyStringView>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PlaybackMarks;
class QTimer;
class WebSocketService;

// Records are immutable and shared between the current state and the frames compared with it.
using ThirdPartyMusicInfoPtr = std::shared_ptr<const ThirdPartyMusicInfo>;

// The app's one answer to what the connected player is playing: the current track (a library
// MusicModel or a ThirdPartyMusicInfo for an app or input on the device), play state, position,
// play mode and output format, merged from the poll, pushed messages and the optimistic updates
// screens make after a command. Guards keep late or contradicting reports from undoing what the
// user has just asked for. Emits changed() after each change; UI thread only.
// A streaming service's pages reach what the provider does for the service through the
// service's rules (streamingRules), which the provider serves as their host.
class MusicProvider : public QObject, private StreamingPlaybackHost {
    Q_OBJECT

public:
    using Json = nlohmann::ordered_json;

    // Time sources. Short guard windows run on the wall clock; the timeline, seek and favourite
    // windows on the monotonic clock. Tests hand in their own.
    struct Clocks {
        std::function<QDateTime()> now;
        std::function<qint64()> elapsedMs;
    };

    // Subscribes to the pushed messages of webSocket (the app-wide client when null).
    explicit MusicProvider(QObject *parent = nullptr, WebSocketService *webSocket = nullptr, Clocks clocks = {});
    ~MusicProvider() override;

    // Adds a streaming service's play rules; the provider asks them in the order added.
    void addStreamingRules(std::unique_ptr<StreamingPlaybackRules> rules);
    // The rules of the service whose app has the id appId; rules that do nothing and answer no
    // when none have it.
    StreamingPlaybackRules &streamingRules(QAnyStringView appId);
    const StreamingPlaybackRules &streamingRules(QAnyStringView appId) const;
    // The playing and preparing marks of the streaming services' lists.
    PlaybackMarks &marks() const { return *_marks; }

    void dispose();
    void reset();

    // Read-only state.
    const std::optional<MusicModel> &currentMusic() const { return _currentMusic; }
    const ThirdPartyMusicInfoPtr &thirdPartyMusicInfo() const { return _thirdPartyMusicInfo; }
    bool isPlaying() const { return _isPlaying; }
    double duration() const { return _duration; }
    int playMode() const { return _playMode; }
    int outputSampleRate() const { return _outputSampleRate; }
    int outputChannels() const { return _outputChannels; }
    int outputBitDepth() const { return _outputBitDepth; }
    const QString &outputFormat() const { return _outputFormat; }
    const std::optional<QString> &errorMessage() const { return _errorMessage; }
    const std::optional<NowPlayingCapabilities> &nowPlayingCapabilities() const { return _nowPlayingCapabilities; }
    bool isHttpNowPlayingV2Active() const { return _isHttpNowPlayingV2Active; }
    const QString &v2MediaId() const { return _v2MediaId; }
    const std::optional<QString> &activePlaybackPackageName() const { return _activePlaybackPackageName; }
    PlaybackProgressTickNotifier *progressTickNotifier() const { return _progressTickNotifier; }
    // Operation log, newest first, at most 50 entries.
    const QStringList &logs() const { return _logs; }

    // Play state, current track, play mode, error and output format.
    void setPlayingState(bool playing);
    void prepareForPlaybackCommand();
    void setCurrentPlayingMusic(const MusicModel &track);
    void setPlayMode(int mode);
    void setError(const QString &message);
    void updateOutputAudioInfo(int sampleRate, int channels, int bitDepth, const QString &format);
    void clearPlaybackAfterPlaylistClear();

    // Naming the current track in a command.
    bool isMusicPlaying(const MusicModel &track) const;
    // What isMusicPlaying compares a row with, and whether it plays: the playing marks of a list
    // change only when this does (a poll that brings only a new position leaves it alone).
    QString playingSongKey() const;
    std::optional<QString> controlSongPath() const;
    std::optional<QString> controlSongName() const;
    QString controlMetadataKeySource() const;
    bool requiresConcreteControlSongPath() const;
    bool hasRequiredControlSongPath() const;
    bool isLocalSource() const;
    bool isDlnaOrAirPlay() const;

    // Progress.
    void updateRealTimeProgress(qint64 currentMs, qint64 durationMs, std::optional<bool> isPlaying,
                                const std::optional<QString> &artist, const std::optional<QString> &mediaId,
                                const std::optional<QString> &packageName, const std::optional<QString> &title,
                                bool isHttpNowPlayingV2 = false);
    void setCurrentPosition(double seconds);
    void confirmPendingSeekCommand(bool succeeded);
    // The now-playing screen calls it when a seek command throws or cannot be sent.
    void _clearPendingSeek();
    void handleSeekProgressFromWebSocket(int percent);
    double currentPosition() const;
    qint64 currentPositionMs() const;
    double progressPercentage() const;
    QString currentTimeFormatted() const { return formatTime(currentPosition()); }
    QString totalTimeFormatted() const { return formatTime(_duration); }
    // Minutes and seconds ("62:05"); "--:--" for a time that is not one (PeerTime::seconds).
    static QString formatTime(double seconds);

    // The revisioned now-playing snapshot road.
    void configureHttpNowPlayingV2(bool enabled);
    void applyNowPlayingV2Contract(const NowPlayingSnapshot &snapshot);

    // HTTP current-playing sync, one poll cycle.
    void syncCurrentPlayingMusicFromHttp(const MusicModel &model, qint64 clientRequestStartedAtElapsedMs = 0);
    bool syncThirdPartyPlaybackSnapshotFromHttp(const std::optional<QString> &album, const std::optional<QString> &artist,
                                                const std::optional<MusicModel> &model, std::optional<qint64> durationMs,
                                                const std::optional<QString> &mediaId,
                                                const std::optional<QString> &mediaIdentity,
                                                const std::optional<QString> &packageName,
                                                const std::optional<QString> &title);
    void syncInactivePlaybackFromHttp(const QString &reason);
    void prepareForAuthoritativeHttpPlaybackSource(const std::optional<QString> &artist,
                                                   const std::optional<MusicModel> &model,
                                                   const std::optional<QString> &mediaId,
                                                   const std::optional<QString> &packageName,
                                                   const std::optional<QString> &title);
    void updateCurrentMusicAudioMetadata(const MusicModel &model, qint64 clientRequestStartedAtElapsedMs = 0);
    void adoptLocalMusicFromThirdParty(const MusicModel &model);
    void updateCurrentMusicLocalPath(const QString &localPath);
    void updateCurrentMusicInformation(const std::optional<QString> &album, const std::optional<QString> &artist,
                                       const std::optional<QString> &genre, const MusicModel &edited,
                                       const QString &title);

    // Marking the playing song in lists (a service's song with its id: through its rules).
    bool isCurrentSongMatch(const std::optional<QString> &artist, const QString &title) const;
    int findCurrentPlaylistMusicIndex(const QList<MusicModel> &list) const;
    static bool isThirdPartyPlaybackPackage(const std::optional<QString> &packageName);

    // Favourite state of the current track.
    void updateCurrentMusicFavoriteStatus(bool isFavorite,
                                          std::optional<qint64> operationStartedAtElapsedMs = std::nullopt);
    void updateThirdPartyMusicFavoriteStatus(bool isFavorite);

Q_SIGNALS:
    void changed();

private:
    friend struct MusicProviderTestAccess;

    // Clocks and notification.
    QDateTime _now() const;
    qint64 _elapsedMs() const;
    void _notifyListeners() { Q_EMIT changed(); }

    // Core.
    void _initializeProvider();
    bool _canApplyPlayingState(bool reported);
    bool _hasRecentUserRequestedPause() const;
    bool _isPlaybackStateLocked() const;
    void _clearPlaybackStateLock();
    bool _clearOutputAudioInfoState();
    void _addLog(const QString &message);

    // Progress.
    void _startProgressTimer();
    void _stopProgressTimer();
    // The device's word on whether it plays, taken as it is, with the progress clock run or stopped to match.
    void _takeReportedPlaying(bool playing);
    void _resumeProgressTicks();
    void _onProgressTick();
    void _handleSongComplete(double limit);
    void _resetProgress();
    void _updateProgressPercentage(std::optional<double> position = std::nullopt);
    void _notifyPlaybackProgressListeners();
    double _effectiveProgressLimitSeconds() const;
    bool _hasRecentRealTimeProgress() const;
    bool _shouldApplyHttpTimelineSample(const NowPlayingSnapshot &snapshot, qint64 observedAt);
    bool _hasTimelineSample() const { return _isHttpNowPlayingV2Active && _timeline.hasSample(); }

    // Snapshot road.
    bool _matchesNowPlayingV2Track(const ThirdPartyMusicInfo &info) const;

    // HTTP current-playing sync.
    bool _shouldIgnoreHttpCurrentPlayingMusic(const MusicModel &model) const;
    bool _shouldIgnoreStaleHttpV2Metadata(const MusicModel &model);
    bool _syncThirdPartyCurrentPlayingFromHttp(const MusicModel &model,
                                               const std::optional<QString> &httpMediaIdentity = std::nullopt);
    std::optional<QString> _sourcePackageFromHttpCurrentPlaying(const MusicModel &model) const;
    static ThirdPartyMusicInfoPtr _thirdPartyInfoFromHttpCurrentPlaying(const MusicModel &model, const QString &package);
    static std::optional<QString> _httpSnapshotIdentityFromInfo(const ThirdPartyMusicInfo *record, const QString &package);
    bool _httpCurrentMetadataMatchesThirdPartySnapshot(const MusicModel &model, const std::optional<QString> &artist,
                                                       const QString &package, const std::optional<QString> &title) const;
    void _setActivePlaybackPackageName(const std::optional<QString> &packageName);
    void _syncCurrentLocalThirdPartyFavorite(bool isFavorite);
    void _clearPendingHttpV2LocalSelection();

    // Track identity and queue matching.
    static QString _getMusicIdentifier(const ThirdPartyMusicInfo *info, const MusicModel *model);
    static QString _normalizeIdentifierPart(const std::optional<QString> &text);
    static bool _isInternalPlaybackPackage(const std::optional<QString> &text);
    static bool _isThirdPartyAppMetadataSource(const std::optional<QString> &text);
    static bool _isVlmLocalSourceAlias(const std::optional<QString> &text);
    static bool _isUnknownArtist(const std::optional<QString> &text);
    static QString _normalizeArtistList(const std::optional<QString> &text);
    static QString _normalizeComparablePlaybackPath(const std::optional<QString> &path);
    static QString _stripTrackSuffix(const QString &path);
    static bool _equalsIgnoreCase(const std::optional<QString> &a, const std::optional<QString> &b);
    static bool _isBlank(const std::optional<QString> &text);
    static bool _artistsMatchLoosely(const std::optional<QString> &a, const std::optional<QString> &b);
    static bool _matchesWeakLocalMetadata(const MusicModel &known, const MusicModel &incoming);
    static bool _matchesTrackMetadata(const MusicModel &known, const MusicModel &incoming);
    static bool _hasSameComparableTrackIdentity(const MusicModel &known, const MusicModel &incoming);
    static bool _isWeakSplitMetadata(const MusicModel &incoming);
    static bool _hasPreciseSplitIdentity(const MusicModel &known);
    static bool _hasConcreteLocalPath(const QString &path);
    bool _isWeakInternalPlaybackMetadata(const MusicModel &incoming) const;
    bool _shouldPreserveLocalIdentity(const MusicModel &known, const MusicModel &incoming) const;
    static bool _musicModelMatchesThirdPartyInfo(const MusicModel &model, const ThirdPartyMusicInfo &info);
    bool _isSameAsCurrentLocalSong(const ThirdPartyMusicInfo &info) const;
    bool _shouldIgnoreProgressForDifferentSong(const std::optional<QString> &artist, const std::optional<QString> &mediaId,
                                               const std::optional<QString> &packageName,
                                               const std::optional<QString> &title) const;
    // songId is a song id of the service whose rules are rules.
    bool _matchesCurrentThirdPartySong(const StreamingPlaybackRules *rules, const std::optional<QString> &artist,
                                       const std::optional<QString> &songId,
                                       const QString &title) const;
    static int _findPlaylistMusicIndexByPathAndTrack(const QList<MusicModel> &list, const QString &path,
                                                     std::optional<qint64> trackId);
    int _findPlaylistMusicIndexByLocalIdentity(const QList<MusicModel> &list) const;
    int _findCurrentLocalTrackIndex(const QList<MusicModel> &list, bool byPathFirst) const;
    // Decoded texts of the last song list searched, kept with a reference to that list: a screen
    // searches the same list on every rebuild, and an edited copy-on-write list has new data.
    struct _PlaylistTexts {
        QList<MusicModel> list;
        QStringList paths;
        QStringList titles;
    };
    const _PlaylistTexts &_playlistTextsFor(const QList<MusicModel> &list) const;
    mutable std::shared_ptr<const _PlaylistTexts> _playlistTexts;
    static bool _canUseVlmInfoForPlaylistSelection(const ThirdPartyMusicInfo &record);
    static bool _matchesWeakVlmInfo(const ThirdPartyMusicInfo &record, const MusicModel &current);
    void _captureV2LocalPlaylistSelection(const Json &message);

    // The rules of the service whose app has the id appId, none when no rules have it.
    StreamingPlaybackRules *_rulesFor(QAnyStringView appId) const;

    // Pushed messages.
    void _handleWebSocketMessage(const QString &text);
    void _handlePausePlaybackMessage(const Json &isPlaying);

    // Track frames, staged plays, the services' guards and favourite state
    struct _FavoriteStateOverride {
        bool isFavorite = false;
        qint64 operationStartedAtElapsedMs = 0;
    };

    // Pushed track frames of the device player and of apps.
    void _handleVLMMusicMessage(const Json &object, bool isFallback = false);
    void _handleThirdPartyMusicMessage(const Json &object);
    ThirdPartyMusicInfoPtr _normalizeVlmMetadataSource(const ThirdPartyMusicInfoPtr &frame) const;
    std::optional<QString> _deriveEffectiveThirdPartyMetadataKeySource(const ThirdPartyMusicInfo &frame) const;
    bool _clearCurrentLocalMusicIfDifferentFromVlm(const ThirdPartyMusicInfo &frame);
    // Sets the duration from a frame that carries one, with its log line.
    void _applyTrackFrameDuration(const ThirdPartyMusicInfo &frame, const QString &logPrefix);
    // Field-by-field merge of a repeated description into the one shown.
    ThirdPartyMusicInfoPtr _mergeVlmMusicInfo(const ThirdPartyMusicInfoPtr &next, const ThirdPartyMusicInfoPtr &previous,
                                              const std::optional<QString> &keySource, bool preserveArtwork = true) const;
    bool _shouldApplyArtworkUpdate(const std::optional<QString> &next, const std::optional<QString> &previous) const;

    // A streaming service's playback-state message, read by its rules.
    StreamingPlaybackRules *_rulesForMessage(const std::string &type) const;
    void _handleStreamingPlaybackState(StreamingPlaybackRules &rules, const Json &object);
    // Whether a rule holds back the device's word that playback paused (a pause message when
    // report is not a progress report).
    bool _holdsPausedReport(StreamingPausedReport report);
    // The clip the rules play in place of the whole song shown: its length, a reported position
    // in it and whether a position (the current one when none) is at its end.
    std::optional<double> _clipLimitSeconds() const;
    double _clipPositionSeconds(double positionSeconds, double limitSeconds) const;
    bool _isAtClipEnd(double limitSeconds, std::optional<double> position = std::nullopt) const;
    // What the rules make of a track frame: the record a hand-over frame becomes, whether a weak
    // app frame is the song shown, whether a frame is an old one to skip.
    ThirdPartyMusicInfoPtr _reconcileHandoff(const ThirdPartyMusicInfoPtr &frame) const;
    bool _anchorsToShown(const ThirdPartyMusicInfo &frame) const;
    bool _skipsStaleFrame(const ThirdPartyMusicInfo &frame, const QString &identifier, const QDateTime &now,
                          bool isDevicePlayerFrame) const;
    // Ends the track change every rule watches.
    void _endStreamingTrackChanges();

    // A play the rules stage, wait for and fail.
    void stagePlayback(StreamingPlaybackRules &rules, const MusicModel &music, const QString &songId,
                       const std::optional<QString> &requestId) override;
    void deferPlaybackFailure(StreamingPlaybackRules &rules, const QString &songId, const QString &message,
                              const std::optional<QString> &requestId) override;
    void markPlaybackFailed(StreamingPlaybackRules &rules, const QString &songId, const QString &message,
                            const std::optional<QString> &requestId) override;
    // The song a page asked the device to play, shown before the device's word.
    void showPreview(StreamingPlaybackRules &rules, const StreamingPreview &preview) override;
    bool blocksPauseCommand(const StreamingPlaybackRules &rules, const std::optional<QString> &packageName) const override;
    // Whether a service's song songId of the rules given (none: any song) is the one playing.
    bool isCurrentSong(const StreamingPlaybackRules &rules, const std::optional<QString> &artist, const QString &title,
                       const std::optional<QString> &songId) const override;
    bool _isCurrentSongMatch(const StreamingPlaybackRules *rules, const std::optional<QString> &artist,
                             const QString &title, const std::optional<QString> &songId) const;
    // Whether a comparable playback path names a service's song by itself.
    bool _pathNamesStreamingSong(const QString &comparablePath) const;
    void _markPlaybackAwaitingConfirmation();
    // A service's trial-clip notice; the rules read the payload (a text line's is a JSON string).
    StreamingPlaybackRules *_rulesForClipMessage(const std::string &type) const;
    void _handleClipMessage(const StreamingPlaybackRules &rules, const Json &payload);
    // A frame of the device's own player that a service's rules take for its play not started yet.
    StreamingPlaybackRules *_rulesForPendingFrame(const Json &message, const ThirdPartyMusicInfo &frame) const;
    void _handlePendingFrame(StreamingPlaybackRules &rules, const ThirdPartyMusicInfoPtr &frame,
                             const QString &identifier, const QDateTime &now);

    // Favourite state.
    void _rememberFavoriteStateOverride(const MusicModel &track, bool isFavorite,
                                        std::optional<qint64> operationStartedAtElapsedMs);
    std::optional<_FavoriteStateOverride> _favoriteStateOverrideFor(const MusicModel &track);
    void _clearFavoriteStateOverride(const MusicModel &track);
    void _pruneFavoriteStateOverrides();
    // The favourite flag the rules give incoming replacing previous; fallback is its own.
    // The favourite flag of a service's song songId the user set, and its undoing.
    void updateFavoriteStatus(StreamingPlaybackRules &rules, bool isFavorite, const QString &songId) override;
    bool rollbackFavoriteStatus(StreamingPlaybackRules &rules, bool expected, bool restore,
                                const QString &songId) override;
    std::optional<bool> _favoriteFor(const ThirdPartyMusicInfo &incoming, const ThirdPartyMusicInfo *previous,
                                     std::optional<bool> fallback);
    ThirdPartyMusicInfoPtr _withResolvedFavorite(const ThirdPartyMusicInfoPtr &incoming,
                                                 const ThirdPartyMusicInfoPtr &previous);

    QHash<QString, _FavoriteStateOverride> _favoriteStateOverrides;
    QHash<QString, qint64> _latestFavoriteOperationElapsedMs;
    // Each streaming service's own play rules, registered where the provider is built; the
    // provider asks them through the interface.
    std::vector<std::unique_ptr<StreamingPlaybackRules>> _ownedStreamingRules;
    std::vector<StreamingPlaybackRules *> _streamingRules;
    PlaybackMarks *_marks = nullptr;
    std::optional<QString> _lastTrackFrameIdentifier;
    std::optional<QDateTime> _lastTrackFrameAt;
    std::optional<QDateTime> _lastDevicePlayerFrameAt;
    std::optional<QDateTime> _lastThirdPartyMetadataAt;
    std::optional<QString> _lastThirdPartyMetadataKeySource;
    // End of track frames, staged plays, the services' guards and favourite state

    // Fields of the core, in the order of the record.
    Clocks _clocks;
    std::optional<MusicModel> _currentMusic;
    bool _isPlaying = false;
    double _currentPosition = 0;
    double _duration = 0;
    double _progressPercentage = 0;
    PlaybackProgressTickNotifier *_progressTickNotifier = nullptr;
    QTimer *_progressTimer = nullptr;
    // Whether the running 1 s tick was started under a trial-clip limit.
    bool _progressTimerHasAuditionLimit = false;
    // Whether the running tick is the 100 ms tick of the timeline.
    bool _progressTimerUsesTimeline = false;
    PlaybackTimeline _timeline;
    std::optional<qint64> _pendingSeekTargetMs;
    qint64 _pendingSeekIssuedAtElapsedMs = 0;
    QString _pendingSeekTimelineId;
    int _playMode = 0;
    int _outputSampleRate = 0;
    int _outputChannels = 0;
    int _outputBitDepth = 0;
    QString _outputFormat;
    std::optional<QString> _errorMessage;
    QStringList _logs;
    QPointer<WebSocketService> _webSocketService;
    QMetaObject::Connection _webSocketSubscription;
    ThirdPartyMusicInfoPtr _thirdPartyMusicInfo;
    std::optional<QString> _activePlaybackPackageName;
    bool _isHttpNowPlayingV2Active = false;
    std::optional<NowPlayingCapabilities> _nowPlayingCapabilities;
    QString _v2PackageName;
    QString _v2MediaId;
    QString _v2Title;
    QString _v2Artist;
    ThirdPartyMusicInfoPtr _v2LocalPlaylistSelection;
    std::optional<MusicModel> _pendingHttpV2LocalSelection;
    std::optional<QDateTime> _pendingHttpV2LocalSelectionAt;
    std::optional<QString> _currentMusicIdentifier;
    std::optional<QDateTime> _playbackStateLockedAt;
    std::optional<QDateTime> _lastRealTimeProgressAt;
    std::optional<qint64> _lastRealTimeProgressDurationMs;
    std::optional<QString> _lastRealTimeProgressPackageName;
    std::optional<bool> _lockedPlayingState;
    std::optional<bool> _lastExplicitPlayingState;
    bool _disposed = false;
};
