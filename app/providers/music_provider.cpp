/*
 * Tracks what is playing and how it is shown: the track or streaming record, play state, position,
 * play mode and output format. State arrives through direct calls from the app, pushed WebSocket
 * messages and HTTP now-playing snapshots; once the snapshot road is active, the older pushes lose
 * their say over play state, metadata and progress. Position is read from the timeline when it
 * holds a sample, otherwise from a counter stepped by a timer. Questions that depend on a
 * streaming app go to the registered rules, in registration order. State changes end in
 * _notifyListeners, while position ticks go to the separate progress notifier.
 */
#include "providers/music_provider.h"

#include "core/utils/json_utils.h"
#include "data/models/streaming_playback_report.h"
#include "data/models/streaming_playback_rules.h"
#include "data/models/streaming_record_identity.h"
#include "core/utils/optional_text.h"
#include "data/models/third_party_music_info.h"
#include "core/utils/flag_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/peer_time.h"
#include "data/services/websocket_service.h"
#include "providers/device_playback_commands.h"
#include "providers/streaming_playback_registration.h"
#include "providers/playback_marks.h"

#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

// How long a play or pause asked for by the user withstands reports of the opposite. The
// comparison is strict, so at exactly 800 ms the lock is already over.
constexpr qint64 kPlaybackStateLockMs = 800;
constexpr int kMaxLogEntries = 50;
constexpr int kTimelineTickMs = 100;
// _onProgressTick adds 1.0 second to the position for each of these ticks, so the period and that
// step have to change together.
constexpr int kLegacyTickMs = 1000;
// A play command right at the end of a track restarts it from 0.
constexpr double kEndOfTrackRewindSeconds = 0.25;

const QString kDevicePlayer = QString::fromLatin1(ThirdPartyMusicInfo::kDevicePlayerAppId);
// isLocalSource compares this with a lower-cased package name, so the constant has to be lower
// case for the CD check to match.
const QString kCdApp = QString::fromLatin1(ThirdPartyMusicInfo::kCdAppId);

// Makes missing text and blank text the same empty string, so callers need a single isEmpty test.
QString trimmed(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

// What streamingRules gives for an app no rules are registered for: no provider holds it, so
// nothing it is asked does anything.
class NoStreamingPlaybackRules final : public StreamingPlaybackRules
{
public:
    QString appId() const override { return QString(); }
    QString logName() const override { return QString(); }
    bool ownsRecord(const ThirdPartyMusicInfo &) const override { return false; }
    bool isPreparing() const override { return false; }
    bool isShowing(const ThirdPartyMusicInfo &, const QString &) const override { return false; }
    ThirdPartyMusicInfo placeholderTrack(const QString &) const override { return ThirdPartyMusicInfo(); }
    bool ownsMessage(const std::string &) const override { return false; }
    std::optional<StreamingPlaybackReport> read(const Json &) override { return std::nullopt; }
    void playingReported(const ThirdPartyMusicInfo *) override {}
    bool skipsHttpSnapshot(const ThirdPartyMusicInfo &) override { return false; }
    bool keepsAgainstInternalPlayback(const ThirdPartyMusicInfo &) const override { return false; }
    void forget() override {}
    void dispose() override {}
};

// One instance serves all providers, which works because the class holds no state. It is not const
// because the non-const streamingRules hands out a mutable reference.
NoStreamingPlaybackRules &noStreamingRules()
{
    static NoStreamingPlaybackRules none;
    return none;
}

} // namespace

// The timeline asks _elapsedMs for its time through the lambda, so an injected clock drives the
// timeline and the seek checks alike.
MusicProvider::MusicProvider(QObject *parent, WebSocketService *webSocket, Clocks clocks)
    : QObject(parent)
    , _clocks(std::move(clocks))
    , _progressTickNotifier(new PlaybackProgressTickNotifier(this))
    , _progressTimer(new QTimer(this))
    , _timeline([this] { return _elapsedMs(); })
    , _webSocketService(webSocket ? webSocket : &WebSocketService::instance())
{
    _marks = new PlaybackMarks(this);
    // The callbacks capture this provider, so the rules must not use them after it is gone. The
    // pointer given by shown is good only until the record is replaced or reset; a rule should ask
    // again rather than keep it.
    StreamingPlaybackContext context;
    context.owner = this;
    context.now = [this] { return _now(); };
    context.shown = [this] { return _thirdPartyMusicInfo.get(); };
    context.identify = [](const ThirdPartyMusicInfo &info) { return _getMusicIdentifier(&info, nullptr); };
    registerStreamingPlaybackRules(*this, context);
    feedStreamingMarks(*_marks);
    connect(_progressTimer, &QTimer::timeout, this, &MusicProvider::_onProgressTick);
    // The timeline's ticks only redraw; they rest while nothing shows them and resume with the
    // first listener.
    connect(_progressTickNotifier, &PlaybackProgressTickNotifier::listenerAdded, this, &MusicProvider::_resumeProgressTicks,
            Qt::QueuedConnection);
    // Pushed messages are connected last, once the rules, the marks and the timer exist, because
    // the message handler reaches into the rules and the timer.
    _initializeProvider();
}

// The rules and the timer are still alive here, so dispose can use them. If it was called earlier,
// this second call returns at once.
MusicProvider::~MusicProvider() { dispose(); }

// Registration order is priority: lookups and questions with a single answer stop at the first
// rules that match. A null pointer is ignored.
void MusicProvider::addStreamingRules(std::unique_ptr<StreamingPlaybackRules> rules)
{
    if (!rules)
        return;
    rules->attach(this);
    // The raw list is for iterating and the other one owns. The pointer has to be taken before the
    // move on the next line, which leaves rules null.
    _streamingRules.push_back(rules.get());
    _ownedStreamingRules.push_back(std::move(rules));
}

// The match is exact and case-sensitive, so a caller holding a package name of unknown case has to
// lower it first. Returns null when no rules carry the id.
StreamingPlaybackRules *MusicProvider::_rulesFor(QAnyStringView appId) const
{
    for (StreamingPlaybackRules *rules : _streamingRules)
        if (QAnyStringView::compare(rules->appId(), appId) == 0)
            return rules;
    return nullptr;
}

// Returns a reference so that callers need no null check: an unknown app id gets the object whose
// methods do nothing.
StreamingPlaybackRules &MusicProvider::streamingRules(QAnyStringView appId)
{
    StreamingPlaybackRules *rules = _rulesFor(appId);
    return rules ? *rules : noStreamingRules();
}

const StreamingPlaybackRules &MusicProvider::streamingRules(QAnyStringView appId) const
{
    const StreamingPlaybackRules *rules = _rulesFor(appId);
    return rules ? *rules : noStreamingRules();
}

void MusicProvider::_initializeProvider()
{
    LogUtils::d(QStringLiteral("MusicProvider初始化完成 - HTTP主链路/旧WebSocket兼容"));
    // The connection is kept so that dispose can cut exactly this one and no message reaches a
    // disposed provider.
    if (_webSocketService)
        _webSocketSubscription = connect(_webSocketService, &WebSocketService::messageReceived, this,
                                         &MusicProvider::_handleWebSocketMessage);
}

void MusicProvider::dispose()
{
    if (_disposed)
        return;
    // Set before the rules are disposed, so a call that comes back here from one of them returns
    // at once. The rules themselves stay in the lists until the provider is destroyed.
    _disposed = true;
    _stopProgressTimer();
    for (StreamingPlaybackRules *rules : _streamingRules)
        rules->dispose();
    if (_webSocketSubscription)
        disconnect(_webSocketSubscription);
}

// In UTC: the provider only measures spans with it, and the local clock reads the time zone on
// every call, which the playing marks ask for on each row they paint.
QDateTime MusicProvider::_now() const { return _clocks.now ? _clocks.now() : QDateTime::currentDateTimeUtc(); }

// Milliseconds for the timeline and for pending seeks. Unlike _now, the default source does not
// jump when the system time is set, so the two must not be mixed in one subtraction.
qint64 MusicProvider::_elapsedMs() const
{
    return _clocks.elapsedMs ? _clocks.elapsedMs() : MonotonicClock::elapsedMilliseconds();
}

// ---- Play state and its lock ----

void MusicProvider::setPlayingState(bool playing)
{
    _isPlaying = playing;
    _lastExplicitPlayingState = playing;
    // The timeline is told as well, because currentPosition reads it in preference to the stored
    // position once a sample exists.
    if (_hasTimelineSample())
        _timeline.setPlaying(playing);
    // Starts the lock. After a pause at time 0, a report of playing at 300 ms is refused by
    // _canApplyPlayingState, while the same report at 900 ms is applied.
    _playbackStateLockedAt = _now();
    _lockedPlayingState = playing;
    if (_isPlaying)
        _startProgressTimer();
    else
        _stopProgressTimer();
    if (_currentMusic)
        _addLog(playing ? QStringLiteral("播放状态: 播放中") : QStringLiteral("播放状态: 已暂停"));
    _notifyListeners();
}

// Called ahead of a play command: it locks the state to playing, so a late report of the old pause
// is not applied, but leaves _isPlaying as it is.
void MusicProvider::prepareForPlaybackCommand()
{
    _playbackStateLockedAt = _now();
    _lockedPlayingState = true;
    _lastExplicitPlayingState = true;
    const double limit = _effectiveProgressLimitSeconds();
    // With neither a duration nor a clip limit there is no end to compare with, and a position of
    // 0 would wrongly count as the end.
    if (limit <= 0)
        return;
    // For a limit of 200 s the threshold is 199.75 s: a position of 199.8 s is rewound, one of
    // 199.5 s is kept.
    if (currentPosition() >= limit - kEndOfTrackRewindSeconds) {
        _currentPosition = 0;
        _progressPercentage = 0;
        _stopProgressTimer();
        _notifyListeners();
    }
}

bool MusicProvider::_isPlaybackStateLocked() const
{
    // The lock is timed with the wall clock, which can be set back. The absolute value makes a
    // large jump in either direction end the lock instead of stretching it.
    return _playbackStateLockedAt && std::abs(_playbackStateLockedAt->msecsTo(_now())) < kPlaybackStateLockMs;
}

// Not a plain query: a true result also ends the lock. After a user's pause, the first report of
// paused agrees and clears it, so a report of playing 100 ms later is applied although the 800 ms
// have not passed.
bool MusicProvider::_canApplyPlayingState(bool reported)
{
    if (_isPlaybackStateLocked() && _lockedPlayingState && reported != *_lockedPlayingState)
        return false;
    _clearPlaybackStateLock();
    return true;
}

bool MusicProvider::_hasRecentUserRequestedPause() const
{
    // An empty optional does not equal false, so this needs a lock that was set by a pause, not
    // merely the absence of a locked play.
    return _isPlaybackStateLocked() && _lockedPlayingState == false;
}

void MusicProvider::_clearPlaybackStateLock()
{
    _playbackStateLockedAt.reset();
    _lockedPlayingState.reset();
}

// ---- Current track, play mode, error, output format ----

void MusicProvider::setCurrentPlayingMusic(const MusicModel &track)
{
    _currentMusic = track;
    _v2LocalPlaylistSelection.reset();
    // Kept apart from _currentMusic and stamped with the time, so that the choice can still be
    // matched on the snapshot road and its age judged.
    _pendingHttpV2LocalSelection = track;
    _pendingHttpV2LocalSelectionAt = _now();
    _isPlaying = true;
    _lastExplicitPlayingState = true;
    // The local track and the service record must not both stay set: isMusicPlaying looks at the
    // local track first, controlSongPath at the record first, and they would name different songs.
    _thirdPartyMusicInfo.reset();
    _lastThirdPartyMetadataKeySource.reset();
    _endStreamingTrackChanges();
    _currentMusicIdentifier = _getMusicIdentifier(nullptr, &track);
    _lastTrackFrameIdentifier.reset();
    _lastTrackFrameAt.reset();
    // The model holds milliseconds, this class seconds. A track without a duration gives 0, and
    // then _startProgressTimer does not start the timer.
    _duration = double(track.duration().value_or(0)) / 1000.0;
    // Has to come before the timer is started: it stops the timer, and the start compares the
    // position with the end, where the old track's position could already lie beyond the new
    // one's.
    _resetProgress();
    _startProgressTimer();
    const QString artist = track.artist().value_or(QString());
    _addLog(QStringLiteral("开始播放: ") + track.displayTitle() + QStringLiteral(" - ")
            + (artist.isEmpty() ? QStringLiteral("未知艺术家") : artist));
    _notifyListeners();
}

void MusicProvider::setPlayMode(int mode)
{
    // Numbers pushed by the device also come through here, so a mode outside 0 to 3 is dropped
    // without a log entry or a notification.
    if (mode < 0 || mode > 3)
        return;
    _playMode = mode;
    _addLog(QStringLiteral("播放模式已更新: ") + DevicePlaybackCommands::playModeName(mode, QString()));
    _notifyListeners();
}

void MusicProvider::setError(const QString &message)
{
    _errorMessage = message;
    _addLog(QStringLiteral("错误: ") + message);
    _notifyListeners();
}

void MusicProvider::updateOutputAudioInfo(int sampleRate, int channels, int bitDepth, const QString &format)
{
    // Normalized before the comparison, so " flac" after "FLAC" counts as no change and the
    // listeners are not woken.
    const QString normalized = format.trimmed().toUpper();
    if (sampleRate == _outputSampleRate && channels == _outputChannels && bitDepth == _outputBitDepth
        && normalized == _outputFormat)
        return;
    _outputSampleRate = sampleRate;
    _outputChannels = channels;
    _outputBitDepth = bitDepth;
    _outputFormat = normalized;
    _notifyListeners();
}

// Tells whether there was something to clear and does not notify, which leaves it to the caller to
// notify once for a larger change.
bool MusicProvider::_clearOutputAudioInfoState()
{
    if (_outputSampleRate == 0 && _outputChannels == 0 && _outputBitDepth == 0 && _outputFormat.isEmpty())
        return false;
    _outputSampleRate = 0;
    _outputChannels = 0;
    _outputBitDepth = 0;
    _outputFormat.clear();
    return true;
}

void MusicProvider::_addLog(const QString &message)
{
    // The newest entry goes first, so the loop below drops the oldest from the end. The time is
    // turned to local here because the default _now is in UTC.
    _logs.prepend(_now().toLocalTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(": ") + message);
    while (_logs.size() > kMaxLogEntries)
        _logs.removeLast();
    LogUtils::d(QStringLiteral("音乐操作: ") + message);
    // Logging notifies too, so state should be complete before _addLog is called; otherwise
    // listeners can be told of a half-made change.
    _notifyListeners();
}

// ---- Forgetting the current playback ----

void MusicProvider::reset()
{
    _isPlaying = false;
    // Left unknown here, whereas clearing the playlist records an explicit false. The play mode,
    // the output format and the snapshot road's own fields are not touched by a reset.
    _lastExplicitPlayingState.reset();
    _currentMusic.reset();
    _v2LocalPlaylistSelection.reset();
    _clearPendingHttpV2LocalSelection();
    _errorMessage.reset();
    // Cleared before the closing entry is added, so after a reset the log holds that one line.
    _logs.clear();
    _lastThirdPartyMetadataKeySource.reset();
    _activePlaybackPackageName.reset();
    _endStreamingTrackChanges();
    _resetProgress();
    _duration = 0;
    _thirdPartyMusicInfo.reset();
    _playlistTexts.reset();
    _addLog(QStringLiteral("音乐控制状态已重置"));
    _notifyListeners();
}

void MusicProvider::clearPlaybackAfterPlaylistClear()
{
    _currentMusic.reset();
    _thirdPartyMusicInfo.reset();
    _v2LocalPlaylistSelection.reset();
    _clearPendingHttpV2LocalSelection();
    _isPlaying = false;
    // An emptied playlist is a known stop, hence false and not unknown. The log, the error and the
    // playlist texts survive, unlike in reset.
    _lastExplicitPlayingState = false;
    _lastThirdPartyMetadataKeySource.reset();
    _activePlaybackPackageName.reset();
    _endStreamingTrackChanges();
    _resetProgress();
    _duration = 0;
    _addLog(QStringLiteral("播放列表已清空，播放状态已重置"));
    _notifyListeners();
}

// ---- Naming the current track ----

std::optional<QString> MusicProvider::controlSongPath() const
{
    if (const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get()) {
        // A service's record is named by the path of its song on the service.
        std::optional<QString> remote;
        for (const StreamingRecordIdentity &identity : streamingRecordIdentities()) {
            // The first identity that owns the record decides, even if it yields no path. Both
            // callbacks may be unset, and calling an empty std::function throws.
            if (identity.ownsRecord && identity.ownsRecord(*info)) {
                if (identity.remoteSongPath)
                    remote = identity.remoteSongPath(*info);
                break;
            }
        }
        // A blank path from the service does not count: the record's own songPath is used instead.
        if (!trimmed(remote).isEmpty())
            return remote->trimmed();
        return trimmedNonBlank(info->songPath);
    }
    if (!_currentMusic)
        return std::nullopt;
    return trimmedNonBlank(_currentMusic->path());
}

std::optional<QString> MusicProvider::controlSongName() const
{
    if (const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get()) {
        // A missing title gets the placeholder text, while a title that is present but blank goes
        // through trimmedNonBlank, so the two cases can give different results.
        if (!info->title)
            return QStringLiteral("未知歌曲");
        return trimmedNonBlank(info->title);
    }
    if (!_currentMusic)
        return std::nullopt;
    return trimmedNonBlank(_currentMusic->displayTitle());
}

QString MusicProvider::controlMetadataKeySource() const
{
    // The order below is the precedence. The snapshot's package wins even when a local track is
    // set, since on that road the snapshot is the current word on what plays.
    if (_isHttpNowPlayingV2Active && !_v2PackageName.trimmed().isEmpty())
        return _v2PackageName.trimmed();
    const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get();
    if (info && _isThirdPartyAppMetadataSource(info->metadataKeySource))
        return *info->metadataKeySource;
    // Asked before the record's remaining key source: a streaming app seen as the active package
    // outranks a record that names something other than an app.
    if (_isThirdPartyAppMetadataSource(_activePlaybackPackageName))
        return *_activePlaybackPackageName;
    if (info && info->metadataKeySource && !info->metadataKeySource->isEmpty())
        return *info->metadataKeySource;
    if (_currentMusic)
        return kDevicePlayer;
    // Last resort when neither a record nor a local track names a source: the app remembered from
    // earlier metadata. setCurrentPlayingMusic and both reset methods clear it, so it does not
    // outlive them.
    if (_isThirdPartyAppMetadataSource(_lastThirdPartyMetadataKeySource))
        return *_lastThirdPartyMetadataKeySource;
    return QString();
}

bool MusicProvider::requiresConcreteControlSongPath() const
{
    for (const StreamingPlaybackRules *rules : _streamingRules)
        if (rules->requiresConcreteSongPath() && _thirdPartyMusicInfo && rules->ownsRecord(*_thirdPartyMusicInfo))
            return true;
    // Second chance by name, for the time when no owned record is there yet. Lower-cased because
    // the comparison with appId is exact.
    const QString keySource = controlMetadataKeySource().trimmed().toLower();
    for (const StreamingPlaybackRules *rules : _streamingRules)
        if (rules->requiresConcreteSongPath() && keySource == rules->appId())
            return true;
    return false;
}

bool MusicProvider::hasRequiredControlSongPath() const
{
    // False in one case: the source needs a concrete path and none is known. A source that needs
    // none passes without a path.
    return !(requiresConcreteControlSongPath() && !controlSongPath());
}

bool MusicProvider::isLocalSource() const
{
    // Comes before the test for a local track, because a CD reported by the snapshot must not
    // count as local even if an earlier track is still set.
    if (_isHttpNowPlayingV2Active && _v2PackageName.trimmed().toLower() == kCdApp)
        return false;
    if (_currentMusic)
        return true;
    const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get();
    if (!info)
        return false;
    if (info->metadataKeySource != kDevicePlayer)
        return false;
    // A missing source becomes empty text, which is not among the inputs below, so a record keyed
    // to the device player without a source counts as local.
    const QString source = info->source ? info->source->toLower() : QString();
    if (_isThirdPartyAppMetadataSource(source))
        return false;
    static const QStringList kInputs = {QStringLiteral("dlna"), QStringLiteral("airplay"), QStringLiteral("cd"),
                                        QStringLiteral("bluetooth")};
    return !kInputs.contains(source);
}

bool MusicProvider::isDlnaOrAirPlay() const
{
    if (!_thirdPartyMusicInfo)
        return false;
    const QString source = trimmed(_thirdPartyMusicInfo->actualSource()).toLower();
    return source == QLatin1String("dlna") || source == QLatin1String("airplay");
}

// Asks whether a reported pause should be kept from the play state. It takes the report by value
// and fills in the active package and the user's recent pause, so callers supply just what their
// message knows. Ask it before _canApplyPlayingState, which can clear the lock that
// userPausedRecently is read from.
bool MusicProvider::_holdsPausedReport(StreamingPausedReport report)
{
    report.activePackage = _activePlaybackPackageName;
    report.userPausedRecently = _hasRecentUserRequestedPause();
    for (StreamingPlaybackRules *rules : _streamingRules)
        if (rules->holdsPausedReport(report))
            return true;
    return false;
}

std::optional<double> MusicProvider::_clipLimitSeconds() const
{
    for (const StreamingPlaybackRules *rules : _streamingRules)
        if (const std::optional<double> limit = rules->clipLimitSeconds())
            return limit;
    return std::nullopt;
}

double MusicProvider::_clipPositionSeconds(double positionSeconds, double limitSeconds) const
{
    // The rules are chained: each gets the position left by the one before, so registration order
    // can matter here.
    for (const StreamingPlaybackRules *rules : _streamingRules)
        positionSeconds = rules->clipPositionSeconds(positionSeconds, limitSeconds);
    return positionSeconds;
}

bool MusicProvider::_isAtClipEnd(double limitSeconds, std::optional<double> position) const
{
    const double at = position.value_or(currentPosition());
    for (const StreamingPlaybackRules *rules : _streamingRules)
        if (rules->isAtClipEnd(limitSeconds, at))
            return true;
    return false;
}

void MusicProvider::_endStreamingTrackChanges()
{
    for (StreamingPlaybackRules *rules : _streamingRules)
        rules->endTrackChange();
}

// Compares identity, not play state: a paused track matches as well. With a local track set, the
// record is not consulted.
bool MusicProvider::isMusicPlaying(const MusicModel &track) const
{
    if (_currentMusic)
        return _currentMusic->hasSamePlaybackIdentity(track);
    const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get();
    if (!info)
        return false;
    const QString a = _normalizeComparablePlaybackPath(info->songPath);
    const QString b = _normalizeComparablePlaybackPath(track.path());
    const qint64 t1 = info->trackId.value_or(0);
    const qint64 t2 = track.trackId().value_or(0);
    // One file can hold several tracks, so equal paths need not mean the same song. Record id 3
    // against track id 3 matches, against 4 it does not, and the title is then not tried. Without
    // a record id, the path suffices if the track is no segment of a file.
    if (!a.isEmpty() && a == b) {
        if (_pathNamesStreamingSong(a))
            return true;
        if (t1 < 1 && !track.hasTrackSegment())
            return true;
        return t1 >= 1 && t2 >= 1 && t1 == t2;
    }
    const QString infoTitle = trimmed(info->title).toLower();
    const QString infoArtist = trimmed(info->artist).toLower();
    // A track without an artist is compared under the placeholder name, so it matches a record
    // that carries that same placeholder.
    const QString trackArtist = track.artist().value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家")
                                                                              : *track.artist();
    // Ids below 1 mean no id. Two missing ids agree, but 0 against 5 does not, even if title and
    // artist are equal.
    const bool idsAgree = (t1 < 1 && t2 < 1) || t1 == t2;
    return infoTitle == track.displayTitle().trimmed().toLower() && infoArtist == trackArtist.trimmed().toLower()
           && idsAgree;
}

// A text that changes when the song or the play state does, so a reader can compare it with the
// last one to see whether a redraw is due. The m and i prefixes keep tracks and records apart, and
// line breaks separate the record's fields.
QString MusicProvider::playingSongKey() const
{
    const QChar playing = _isPlaying ? u'>' : u'|';
    if (_currentMusic)
        return QStringLiteral("m") + playing + _currentMusic->playbackIdentity();
    const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get();
    if (!info)
        return QString(playing);
    return QStringLiteral("i") + playing + info->songPath.value_or(QString()) + QLatin1Char('\n')
           + QString::number(info->trackId.value_or(0)) + QLatin1Char('\n') + info->title.value_or(QString())
           + QLatin1Char('\n') + info->artist.value_or(QString());
}

// ---- Progress ----

double MusicProvider::currentPosition() const
{
    if (_hasTimelineSample())
        return double(_timeline.positionMs()) / 1000.0;
    return _currentPosition;
}

qint64 MusicProvider::currentPositionMs() const { return qint64(std::llround(currentPosition() * 1000.0)); }

double MusicProvider::progressPercentage() const
{
    // Worked out from the timeline at the moment of asking, as the stored percentage is refreshed
    // only by ticks and reports and may lag behind.
    if (_hasTimelineSample() && _duration > 0)
        return std::clamp(currentPosition() / _duration * 100.0, 0.0, 100.0);
    return _progressPercentage;
}

void MusicProvider::_updateProgressPercentage(std::optional<double> position)
{
    if (_duration > 0)
        _progressPercentage = std::clamp(position.value_or(currentPosition()) / _duration * 100.0, 0.0, 100.0);
    else
        _progressPercentage = 0;
}

QString MusicProvider::formatTime(double seconds)
{
    // NaN, a negative time or one beyond the bound of PeerTime cannot be written as minutes.
    if (!PeerTime::seconds(seconds))
        return PeerTime::unknownText();
    // Rounded down, so a second shows once it is reached: 125.9 gives 02:05. Minutes are not split
    // into hours: 3725 gives 62:05.
    const qint64 minutes = qint64(std::floor(seconds / 60.0));
    const qint64 rest = qint64(std::floor(std::fmod(seconds, 60.0)));
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

// The end that playback runs to, in seconds: with a 30 s clip of a 240 s song it is 30. A clip
// limit of 0 or less counts as none.
double MusicProvider::_effectiveProgressLimitSeconds() const
{
    const std::optional<double> audition = _clipLimitSeconds();
    return audition && *audition > 0 ? *audition : _duration;
}

bool MusicProvider::_hasRecentRealTimeProgress() const
{
    return _lastRealTimeProgressAt && std::abs(_lastRealTimeProgressAt->msecsTo(_now())) < 3000;
}

void MusicProvider::_notifyPlaybackProgressListeners() { _progressTickNotifier->increment(); }

void MusicProvider::_stopProgressTimer() { _progressTimer->stop(); }

// Takes a state as given, without asking the lock and without notifying; both are the caller's
// business.
void MusicProvider::_takeReportedPlaying(bool playing)
{
    _isPlaying = playing;
    _lastExplicitPlayingState = playing;
    if (playing)
        _startProgressTimer();
    else
        _stopProgressTimer();
}

void MusicProvider::_resumeProgressTicks()
{
    // The position itself is read from the timeline; only the redraw cadence comes back.
    if (_isPlaying && _hasTimelineSample() && !_progressTimer->isActive()) {
        // The flag may still be false from the once-a-second mode. Left so, the 100 ms ticks would
        // add a whole second each.
        _progressTimerUsesTimeline = true;
        _progressTimer->start(kTimelineTickMs);
    }
}

// Restarts the tick that suits the current state, or leaves it stopped on an early return. It can
// also finish the song, which sets _isPlaying to false and notifies, so callers set the play state
// and the position first.
void MusicProvider::_startProgressTimer()
{
    _progressTimer->stop();
    const double limit = _effectiveProgressLimitSeconds();
    if (_duration <= 0 && limit <= 0)
        return;
    const std::optional<double> audition = _clipLimitSeconds();
    _progressTimerHasAuditionLimit = audition.has_value();
    // At the end of a full song the timer just stays off and the play state is kept; ending the
    // playback is left to a report or to _onProgressTick.
    if (!_progressTimerHasAuditionLimit && currentPosition() >= limit)
        return;
    if (_isAtClipEnd(limit)) {
        _handleSongComplete(limit);
        return;
    }
    _progressTimerUsesTimeline = _hasTimelineSample();
    // The timeline's ticks only redraw: with nothing to show them they wait for a listener.
    if (_progressTimerUsesTimeline && !_progressTickNotifier->hasListeners())
        return;
    _progressTimer->start(_progressTimerUsesTimeline ? kTimelineTickMs : kLegacyTickMs);
}

void MusicProvider::_onProgressTick()
{
    if (_progressTimerUsesTimeline) {
        // Nothing is lost by stopping: the position lives in the timeline, and a new listener or
        // the next _startProgressTimer brings the ticks back.
        if (!_isPlaying || !_progressTickNotifier->hasListeners()) {
            _stopProgressTimer();
            return;
        }
        _updateProgressPercentage(currentPosition());
        _notifyPlaybackProgressListeners();
        return;
    }
    const std::optional<double> audition = _clipLimitSeconds();
    const double limit = audition && *audition > 0 ? *audition : _duration;
    if (_isPlaying && _currentPosition < limit) {
        // Steps the stored position by one second, held at the limit: from 199.5 with a limit of
        // 200 it becomes 200, which is no longer below the limit and leads to the end handling.
        _currentPosition = std::clamp(_currentPosition + 1.0, 0.0, std::max(0.0, limit));
        if (_currentPosition < limit) {
            _updateProgressPercentage();
            _notifyPlaybackProgressListeners();
            return;
        }
        // A device that reported within the last 3 seconds decides itself whether the song is
        // over, so only the timer stops and _isPlaying stays true. With a clip limit the end is
        // taken here regardless.
        if (!_progressTimerHasAuditionLimit && _hasRecentRealTimeProgress()) {
            _updateProgressPercentage();
            _stopProgressTimer();
            _notifyPlaybackProgressListeners();
            return;
        }
        _handleSongComplete(limit);
        return;
    }
    if (!_isPlaying && _currentPosition < limit)
        return;
    // At or beyond the end: a device that reported lately decides with its next report.
    if (!_progressTimerHasAuditionLimit && _hasRecentRealTimeProgress())
        _stopProgressTimer();
    else
        _handleSongComplete(limit);
}

void MusicProvider::_handleSongComplete(double limit)
{
    // For a 30 s clip of a 240 s song the position stays at 30 and the percentage becomes 12.5.
    // With no known duration the limit itself is the upper bound.
    _currentPosition = std::clamp(limit, 0.0, _duration > 0 ? _duration : std::max(0.0, limit));
    _updateProgressPercentage();
    _isPlaying = false;
    if (_hasTimelineSample())
        _timeline.setPlaying(false);
    _lastExplicitPlayingState = false;
    _stopProgressTimer();
    _addLog(QStringLiteral("歌曲播放完成"));
    _notifyListeners();
}

// Leaves _duration and _isPlaying alone, so callers set those themselves. A pending seek goes too,
// as it belongs to the timeline being cleared.
void MusicProvider::_resetProgress()
{
    _currentPosition = 0;
    _progressPercentage = 0;
    _stopProgressTimer();
    _timeline.clear();
    _clearPendingSeek();
}

void MusicProvider::updateRealTimeProgress(qint64 currentMs, qint64 durationMs, std::optional<bool> isPlaying,
                                           const std::optional<QString> &artist, const std::optional<QString> &mediaId,
                                           const std::optional<QString> &packageName,
                                           const std::optional<QString> &title, bool isHttpNowPlayingV2)
{
    if (_isHttpNowPlayingV2Active && !isHttpNowPlayingV2) {
        LogUtils::d(QStringLiteral("[MusicProvider] HTTP now-playing v2已接管，忽略旧实时进度"));
        return;
    }
    // The HTTP report reaches both this method and the timeline. While a seek awaits confirmation,
    // its position may date from before the seek and would pull the display back.
    if (_isHttpNowPlayingV2Active && _pendingSeekTargetMs) {
        LogUtils::d(QStringLiteral("[MusicProvider] seek确认中，忽略同一份HTTP进度映射"));
        return;
    }
    const std::optional<QString> package = trimmedNonBlank(packageName);
    if (_shouldIgnoreProgressForDifferentSong(artist, mediaId, package, title)) {
        LogUtils::d(QStringLiteral("[MusicProvider] 忽略跨歌曲实时进度帧: mediaId=") + mediaId.value_or(QString())
                    + QStringLiteral(", title=") + title.value_or(QString()) + QStringLiteral(", artist=")
                    + artist.value_or(QString()));
        return;
    }
    // Noted before the position is checked, so a report rejected below for lying too far past its
    // end still counts as a recent sign from the device.
    _lastRealTimeProgressAt = _now();
    _lastRealTimeProgressDurationMs = durationMs;
    _lastRealTimeProgressPackageName = package;
    _setActivePlaybackPackageName(package);

    if (durationMs > 0) {
        // Allows 5 seconds of overshoot: with a duration of 200000 ms, 204000 is accepted and
        // clamped to 200 s, while 205001 is thrown away.
        if (currentMs > durationMs + 5000) {
            LogUtils::d(QStringLiteral("收到异常进度上报，已忽略: current=") + QString::number(currentMs)
                        + QStringLiteral(", duration=") + QString::number(durationMs));
            return;
        }
        const double durationS = double(durationMs) / 1000.0;
        const std::optional<double> audition = _clipLimitSeconds();
        const double limit = audition && *audition > 0 ? *audition : durationS;
        const double position = std::clamp(_clipPositionSeconds(double(currentMs) / 1000.0, limit),
                                           0.0, std::max(0.0, limit));
        // Reaching the clip's end means stopped, whatever the report says about playing.
        if (_isAtClipEnd(limit, position))
            isPlaying = false;
        if (isPlaying == false) {
            StreamingPausedReport paused;
            paused.isProgress = true;
            paused.positionMs = currentMs;
            paused.durationMs = durationMs;
            paused.source = package;
            // A held pause becomes unknown rather than playing: the position is still taken, but
            // the play state stays as it was.
            if (_holdsPausedReport(paused))
                isPlaying.reset();
        }
        // Differences of up to a second are ignored, so reports that vary slightly in length do
        // not keep changing the duration and with it the percentage.
        if (std::abs(_duration - durationS) > 1.0)
            _duration = durationS;
        _currentPosition = position;
        _updateProgressPercentage();
        if (isPlaying && _canApplyPlayingState(*isPlaying)) {
            _lastExplicitPlayingState = *isPlaying;
            if (*isPlaying)
                _endStreamingTrackChanges();
            if (*isPlaying != _isPlaying) {
                _isPlaying = *isPlaying;
                LogUtils::d(QStringLiteral("[MusicProvider] 实时同步播放状态: ") + flagText(_isPlaying));
            }
            if (*isPlaying) {
                for (StreamingPlaybackRules *rules : _streamingRules)
                    if (trimmed(package).toLower() == rules->appId())
                        rules->playingReported(_thirdPartyMusicInfo.get());
            }
        }
        // Tests for an unknown state, not for false. It catches a pause that a rule held although
        // the clip has ended: there the stop is taken after all, without asking the lock.
        if (!isPlaying && _isAtClipEnd(limit, position))
            _takeReportedPlaying(false);
    } else if (isPlaying && _canApplyPlayingState(*isPlaying)) {
        // Without a duration the position cannot be bounded, so only the play state is taken from
        // the report.
        _lastExplicitPlayingState = *isPlaying;
        _isPlaying = *isPlaying;
    }
    if (_isPlaying)
        _startProgressTimer();
    else
        _stopProgressTimer();
    _notifyListeners();
}

void MusicProvider::setCurrentPosition(double seconds)
{
    // While the duration is unknown the upper bound is 0, so a seek then lands at 0.
    const double value = std::clamp(seconds, 0.0, std::max(0.0, _duration));
    _currentPosition = value;
    if (_hasTimelineSample()) {
        const qint64 target = qint64(std::llround(value * 1000.0));
        // Remembers target, time and timeline of the seek before moving the timeline, so that
        // _shouldApplyHttpTimelineSample can tell samples that reflect the seek from older ones.
        _pendingSeekTargetMs = target;
        _pendingSeekIssuedAtElapsedMs = _elapsedMs();
        _pendingSeekTimelineId = _timeline.timelineId();
        _timeline.seekTo(target);
    }
    _updateProgressPercentage();
    _notifyListeners();
}

void MusicProvider::confirmPendingSeekCommand(bool succeeded)
{
    // Success alone confirms nothing: the target stays pending until a sample bears it out. After
    // a failure it is dropped, so the next sample puts the position back to where the device is.
    if (!succeeded)
        _clearPendingSeek();
}

void MusicProvider::_clearPendingSeek()
{
    _pendingSeekTargetMs.reset();
    _pendingSeekIssuedAtElapsedMs = 0;
    _pendingSeekTimelineId.clear();
}

bool MusicProvider::_shouldApplyHttpTimelineSample(const NowPlayingSnapshot &snapshot, qint64 observedAt)
{
    if (!_pendingSeekTargetMs)
        return true;
    // A sample from another timeline is about something else than the seek, so it skips these
    // checks, ends the wait and is applied.
    if (_pendingSeekTimelineId.isEmpty() || _pendingSeekTimelineId == snapshot.timelineId()) {
        // The request left before the seek: its position is from before it.
        if (snapshot.clientRequestStartedAtElapsedMs > 0
            && _pendingSeekIssuedAtElapsedMs >= snapshot.clientRequestStartedAtElapsedMs)
            return false;
        const qint64 elapsed = std::clamp<qint64>(observedAt - _pendingSeekIssuedAtElapsedMs, 0, 5000);
        // Where playback should be by now. A seek to 60000 ms, observed 2000 ms later at speed 1,
        // expects 62000: a sample of 61000 passes the 1500 ms tolerance, one of 58000 does not.
        // While paused the target itself is expected.
        qint64 expected = *_pendingSeekTargetMs
                          + (snapshot.isPlaying ? qint64(std::llround(double(elapsed) * snapshot.speed)) : 0);
        if (snapshot.durationMs > 0)
            expected = std::clamp<qint64>(expected, 0, snapshot.durationMs);
        else
            expected = std::max<qint64>(0, expected);
        // The wait is bounded: 5 seconds after the seek, a sample requested after it is accepted
        // even if far from the target, so a seek the device did not carry out cannot block its
        // position for good.
        if (std::abs(snapshot.positionMs - expected) > 1500 && _elapsedMs() - _pendingSeekIssuedAtElapsedMs < 5000)
            return false;
    }
    _clearPendingSeek();
    return true;
}

void MusicProvider::handleSeekProgressFromWebSocket(int percent)
{
    if (_isHttpNowPlayingV2Active) {
        LogUtils::d(QStringLiteral("[MusicProvider] HTTP now-playing v2已接管，忽略旧WebSocket拖动进度"));
        return;
    }
    if (!_currentMusic && !_thirdPartyMusicInfo) {
        LogUtils::d(QStringLiteral("收到快进快退进度更新，但当前没有播放音乐，忽略更新"));
        return;
    }
    if (_duration <= 0) {
        LogUtils::d(QStringLiteral("总时长无效，无法更新进度"));
        return;
    }
    // Percent to seconds: 50 with a duration of 200 s gives 100 s. Both results are clamped, so a
    // percentage outside 0 to 100 lands on an end.
    _currentPosition = std::clamp(double(percent) * _duration / 100.0, 0.0, _duration);
    _progressPercentage = std::clamp(double(percent), 0.0, 100.0);
    LogUtils::d(QStringLiteral("已更新播放进度: ") + QString::number(percent) + QStringLiteral("% (")
                + QString::number(_currentPosition, 'f', 1) + QStringLiteral("s / ") + QString::number(_duration, 'f', 1)
                + QStringLiteral("s)"));
    _notifyListeners();
}

// ---- The snapshot road ----

void MusicProvider::configureHttpNowPlayingV2(bool enabled)
{
    if (enabled == _isHttpNowPlayingV2Active)
        return;
    _isHttpNowPlayingV2Active = enabled;
    // Leaving the snapshot road forgets what it supplied; otherwise controlMetadataKeySource or a
    // pending seek could act on old data when the road is used again. Turning it on keeps the
    // existing state.
    if (!enabled) {
        _timeline.clear();
        _nowPlayingCapabilities.reset();
        _v2PackageName.clear();
        _v2MediaId.clear();
        _v2Title.clear();
        _v2Artist.clear();
        _v2LocalPlaylistSelection.reset();
        _clearPendingHttpV2LocalSelection();
        _clearPendingSeek();
    }
    _notifyListeners();
}

void MusicProvider::applyNowPlayingV2Contract(const NowPlayingSnapshot &snapshot)
{
    // The first snapshot activates the road by itself, without a call to
    // configureHttpNowPlayingV2. The play state and the current track are not set here; the
    // progress part arrives through updateRealTimeProgress.
    _isHttpNowPlayingV2Active = true;
    const qint64 observedAt = snapshot.clientResponseReceivedAtElapsedMs < 1 ? _elapsedMs()
                                                                             : snapshot.clientObservationElapsedMs();
    // Refusing the sample concerns the position alone: capabilities, names, mode and output format
    // below are taken either way.
    if (_shouldApplyHttpTimelineSample(snapshot, observedAt)) {
        _timeline.applyHttpSample(observedAt, snapshot.durationMs, snapshot.isPlaying, snapshot.positionMs,
                                  snapshot.timelineId(), snapshot.speed);
    } else {
        LogUtils::d(QStringLiteral("[MusicProvider] 忽略 seek 前或尚未生效的HTTP进度: position=")
                    + QString::number(snapshot.positionMs) + QStringLiteral("ms, target=")
                    + QString::number(_pendingSeekTargetMs.value_or(0)) + QStringLiteral("ms"));
    }
    _nowPlayingCapabilities = snapshot.capabilities;
    _v2PackageName = snapshot.packageName;
    _v2MediaId = snapshot.mediaId.isEmpty() ? snapshot.mediaIdentity : snapshot.mediaId;
    _v2Title = snapshot.title;
    _v2Artist = snapshot.artist;
    // Has to follow the assignments above, because _matchesNowPlayingV2Track compares with the new
    // title and artist. The local choice lasts while internal playback is active and still shows
    // that song.
    if (!snapshot.hasActivePlayback || !_isInternalPlaybackPackage(trimmedNonBlank(snapshot.packageName))
        || (_v2LocalPlaylistSelection && !_matchesNowPlayingV2Track(*_v2LocalPlaylistSelection)))
        _v2LocalPlaylistSelection.reset();
    if (snapshot.playMode && *snapshot.playMode != _playMode)
        _playMode = *snapshot.playMode;
    // A display rate below 1 counts as not given, and the plain output rate is used.
    updateOutputAudioInfo(int(snapshot.outputDisplaySampleRate >= 1 ? snapshot.outputDisplaySampleRate
                                                                     : snapshot.outputSampleRate),
                          int(snapshot.outputChannels), int(snapshot.outputBitDepth), snapshot.outputFormat);
    _notifyListeners();
}

bool MusicProvider::_matchesNowPlayingV2Track(const ThirdPartyMusicInfo &info) const
{
    const QString title = trimmed(info.title);
    // A snapshot without a title sets no condition here, but a record without a title fails
    // against a snapshot that has one.
    if (!_v2Title.isEmpty() && (title.isEmpty() || title.toLower() != _v2Title.trimmed().toLower()))
        return false;
    QString artist = trimmed(info.artist);
    // The album artist stands in when the artist is missing, not when it is present but blank.
    if (!info.artist)
        artist = trimmed(info.albumArtist);
    if (_v2Artist.isEmpty())
        return true;
    if (artist.isEmpty())
        return false;
    return artist.toLower() == _v2Artist.trimmed().toLower();
}

// ---- Pushed messages ----

namespace {

// What the diagnostic log keeps of a frame: its kind and length, never its text.
QString describeFrame(const QString &kind, qsizetype length)
{
    return QStringLiteral("收到websocket歌曲消息: type=") + kind + QStringLiteral(", length=") + QString::number(length);
}

} // namespace

void MusicProvider::_handleWebSocketMessage(const QString &text)
{
    const QString message = text.trimmed();
    const qsizetype colon = message.indexOf(QLatin1Char(':'));
    const bool isJsonForm = message.startsWith(QLatin1Char('{')) && message.endsWith(QLatin1Char('}'));

    // Plain messages have the form key:value, such as vlm_native_player_play_mode:2, which sets
    // mode 2. JSON contains colons too, hence the test for the brace; a colon at the start leaves
    // no key and is not taken as this form.
    if (colon > 0 && !message.startsWith(QLatin1Char('{'))) {
        const QString key = message.left(colon).trimmed();
        const QString value = message.mid(colon + 1).trimmed();
        LogUtils::d(describeFrame(key, message.size()));
        if (key == QLatin1String("vlm_native_player_play_mode")) {
            bool ok = false;
            const int mode = value.toInt(&ok);
            if (ok) {
                setPlayMode(mode);
                LogUtils::d(QStringLiteral("[MusicProvider] 收到播放模式更新: ") + QString::number(mode));
            }
        } else if (const StreamingPlaybackRules *rules = _rulesForClipMessage(key.toStdString())) {
            // Caught here too: this runs in a signal handler, where nothing may escape.
            try {
                // Wraps the value as a JSON string without parsing it, so the clip handler gets
                // text here, whereas the JSON form below may give it an object.
                _handleClipMessage(*rules, Json(value.toStdString()));
            } catch (const std::exception &error) {
                LogUtils::d(QStringLiteral("解析第三方音乐信息失败: ") + QString::fromUtf8(error.what()));
            }
        }
        return;
    }
    if (!isJsonForm) {
        LogUtils::d(describeFrame(QStringLiteral("text"), message.size()));
        return;
    }

    try {
        const QByteArray utf8 = message.toUtf8();
        const Json object = parseJsonText(utf8);
        // The object test comes first because find is meant for objects: an array or a bare value
        // takes end() and is merely logged.
        const auto typeIt = object.is_object() ? object.find("type") : object.end();
        if (!object.is_object() || typeIt == object.end() || typeIt->is_null()) {
            LogUtils::d(describeFrame(QStringLiteral("json"), message.size()));
            return;
        }
        // A type that is no string is compared by its JSON text, so the number 7 becomes "7"
        // instead of throwing.
        const std::string type = typeIt->is_string() ? typeIt->get<std::string>() : typeIt->dump();
        LogUtils::d(describeFrame(QString::fromStdString(type), message.size()));

        // Messages owned by streaming rules are passed on whether or not the snapshot road is
        // active; the older kinds below check that themselves.
        if (StreamingPlaybackRules *rules = _rulesForMessage(type)) {
            _handleStreamingPlaybackState(*rules, object);
        } else if (const StreamingPlaybackRules *clipRules = _rulesForClipMessage(type)) {
            const auto value = object.find("value");
            // The payload sits either under value or directly in the message; a null value counts
            // as absent.
            const Json &payload = value != object.end() && !value->is_null() ? *value : object;
            _handleClipMessage(*clipRules, payload);
        } else if (type == "typePausePlayback") {
            if (_isHttpNowPlayingV2Active) {
                LogUtils::d(QStringLiteral("[MusicProvider] HTTP now-playing v2已接管，忽略旧WebSocket播放状态"));
                return;
            }
            // A missing field becomes a null value, which the handler ignores because it is not a
            // boolean.
            const auto value = object.find("isPlaying");
            _handlePausePlaybackMessage(value == object.end() ? Json() : *value);
        } else if (type == "hirdPartyMusicTypeVLM") {
            // With snapshots active, this message no longer sets the playback but still tells
            // which playlist entry was chosen.
            if (_isHttpNowPlayingV2Active)
                _captureV2LocalPlaylistSelection(object);
            else
                _handleVLMMusicMessage(object);
        } else if (type == "hirdPartyMusicType") {
            if (_isHttpNowPlayingV2Active) {
                LogUtils::d(QStringLiteral("[MusicProvider] HTTP now-playing v2已接管，忽略旧WebSocket元数据"));
                return;
            }
            _handleThirdPartyMusicMessage(object);
        }
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("解析第三方音乐信息失败: ") + QString::fromUtf8(error.what()));
    }
}

void MusicProvider::_handlePausePlaybackMessage(const Json &value)
{
    if (!value.is_boolean())
        return;
    const bool reported = value.get<bool>();
    // Must be asked before _canApplyPlayingState: an accepted report clears the lock, and the
    // rules could then no longer see that the user had just paused.
    if (!reported && _holdsPausedReport(StreamingPausedReport{}))
        return;
    if (!_canApplyPlayingState(reported)) {
        LogUtils::d(QStringLiteral("[MusicProvider] 状态锁定中，忽略设备状态更新 (设备状态: ") + flagText(reported)
                    + QStringLiteral(", 当前状态: ") + flagText(_isPlaying) + QStringLiteral(")"));
        return;
    }
    _lastExplicitPlayingState = reported;
    // A confirmed play means the new track has started, so the rules stop treating the playback as
    // being between two tracks.
    if (reported)
        _endStreamingTrackChanges();
    if (reported != _isPlaying) {
        _isPlaying = reported;
        if (reported) {
            _startProgressTimer();
            _addLog(QStringLiteral("设备开始播放"));
            LogUtils::d(QStringLiteral("[MusicProvider] 收到设备播放指令，更新状态为: 播放中"));
        } else {
            _stopProgressTimer();
            _addLog(QStringLiteral("设备暂停播放"));
            LogUtils::d(QStringLiteral("[MusicProvider] 收到设备暂停指令，更新状态为: 已暂停"));
        }
        _notifyListeners();
    } else if (!reported) {
        // A repeated pause changes nothing to show, but the timer may still be running and is
        // stopped without a notification.
        _stopProgressTimer();
    }
}
