/*
 * Turns pushed track frames into the shown record _thirdPartyMusicInfo and keeps the library
 * track, duration, progress and play state in step with it. A device-player frame is completed,
 * checked for being stale or pending, and then merged, dropped as a repeat or taken as a new
 * track; app frames have their own path, which hands generic device-player twins over to the first
 * one. The identifiers of the current track and the last frame, with that frame's time, tell
 * repeats from new songs. Staged plays, previews and service states write the same members, and
 * the rules in _streamingRules are consulted for what differs between services. Records are
 * immutable and shared: a change installs a new one, so a pointer taken at the start of a method
 * keeps the old state.
 */
#include "providers/music_provider.h"

#include "data/models/streaming_playback_host.h"
#include "data/models/streaming_playback_report.h"
#include "data/models/streaming_playback_rules.h"
#include "core/utils/optional_text.h"
#include "data/models/third_party_music_info.h"
#include "data/models/track_metadata_merge.h"
#include "core/utils/log_utils.h"

#include <nlohmann/json.hpp>


// Pushed track frames, the plays the services' rules stage and guard, and favourite state.

namespace {

using Info = ThirdPartyMusicInfo;
using Merge = TrackMetadataMerge;

const QString kDevicePlayerId = QString::fromLatin1(ThirdPartyMusicInfo::kDevicePlayerAppId);
const QString kUnknownSong = QStringLiteral("未知歌曲");

// A repeated frame that brings nothing new is dropped when it comes less than this after the last
// one.
constexpr qint64 kRepeatWindowMs = 2000;
// For this long after an app frame, the device player's generic twin is ignored.
constexpr qint64 kRecentAppFrameMs = 1500;
// For this long after a full device-player frame, a generic twin may improve the cover and nothing
// else.
constexpr qint64 kRecentDevicePlayerFrameMs = 1200;
// The age at which a remembered favourite change is forgotten.
constexpr qint64 kFavoriteOverrideMs = 60000;
// From here on a further frame of the same song is taken as a replay: for a song of 200 seconds
// that is from second 190.
constexpr double kEndOfTrackPercent = 95.0;

// Copies the record, so the caller may go on changing its own one without touching what is shown.
ThirdPartyMusicInfoPtr share(const Info &info) { return std::make_shared<const Info>(info); }

QString trimmedText(const std::optional<QString> &t) { return t ? t->trimmed() : QString(); }
// In log texts an absent value reads null, which keeps it apart from false and 0.
QString boolText(std::optional<bool> v) { return v ? (*v ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null"); }
QString numberText(std::optional<qint64> v) { return v ? QString::number(*v) : QStringLiteral("null"); }
QString realText(std::optional<double> v) { return v ? QString::number(*v) : QStringLiteral("null"); }
QString orNull(const std::optional<QString> &t) { return t ? *t : QStringLiteral("null"); }

// Presence decides, not the value: a frame that carries false or 0 overrides what is shown.
template <typename T>
std::optional<T> frameElseCurrent(const std::optional<T> &frame, const std::optional<T> &current)
{
    return frame ? frame : current;
}

// A cover URL of a repeated frame: the frame's when it improves on the one shown, else the shown
// one unless the app cannot load it.
std::optional<QString> coverOf(const std::optional<QString> &frame, const std::optional<QString> &current)
{
    if (Merge::shouldApplyArtworkUpdate(frame, current))
        return frame;
    // An unreachable cover is given up even when the frame offers no replacement, so the record
    // may end up without one.
    return Merge::isUnreachableExternalCoverArtwork(current) ? std::nullopt : current;
}

// The current record with a better cover and whatever audio and trial data the frame carries; the
// song's identity (titles, duration, sources, path) stays the current's.
Info withCoverAndAudioOf(const Info &frame, const Info &current, bool audioFields)
{
    Info r = current;
    r.artworkUrl = coverOf(frame.artworkUrl, current.artworkUrl);
    r.artworkThumbnailUrl = coverOf(frame.artworkThumbnailUrl, current.artworkThumbnailUrl);
    // Applies the same rule to each listed member on its own, so a frame may bring a bit depth
    // while the sample rate stays the current one.
    const auto fromFrame = [&](auto... fields) { ((r.*fields = frameElseCurrent(frame.*fields, current.*fields)), ...); };
    fromFrame(&Info::isAudition, &Info::auditionFinal, &Info::trialBeginMs, &Info::trialEndMs);
    // The favourite flag and the track number travel with the audio fields; a caller that passes
    // false leaves them untouched too.
    if (audioFields)
        fromFrame(&Info::genre, &Info::format, &Info::qualityLabel, &Info::bitRateKbps, &Info::sampleRateKhz, &Info::channels,
                  &Info::bitDepth, &Info::collect, &Info::trackId, &Info::startOffset, &Info::endOffset);
    return r;
}

bool sameTrackNumber(const Info &a, const Info &b)
{
    const qint64 x = a.trackId.value_or(0);
    const qint64 y = b.trackId.value_or(0);
    // Absent, zero and negative all mean no track number. One side with a number and the other
    // without counts as different.
    if (x <= 0 && y <= 0)
        return true;
    return x > 0 && y > 0 && x == y;
}

// A frame without the value says nothing about it and so does not differ; a value where the shown
// record has none does.
bool differs(const std::optional<qint64> &frame, const std::optional<qint64> &current) { return frame && frame != current; }
bool differs(const std::optional<bool> &frame, const std::optional<bool> &current) { return frame && frame != current; }

// The last argument is the answer when there was no earlier event. The frame handlers pass 10000,
// above the repeat window, so a first frame is not dropped as a repeat.
qint64 msSince(const std::optional<QDateTime> &at, const QDateTime &now, qint64 never)
{
    return at ? at->msecsTo(now) : never;
}

// Cover addresses may carry signatures in their query; the log keeps the rest.
QString withoutQuery(const std::optional<QString> &url)
{
    if (!url)
        return QStringLiteral("null");
    // Without a query the address is still cut at 200 characters to keep the log line short.
    const qsizetype query = url->indexOf(QLatin1Char('?'));
    return query < 0 ? url->left(200) : url->left(std::min<qsizetype>(query, 200));
}

} // namespace

// ---- Merge and artwork rules ----

ThirdPartyMusicInfoPtr MusicProvider::_mergeVlmMusicInfo(const ThirdPartyMusicInfoPtr &next,
                                                         const ThirdPartyMusicInfoPtr &previous,
                                                         const std::optional<QString> &keySource,
                                                         bool preserveArtwork) const
{
    // Nothing new leaves what was shown, which may itself be null.
    if (!next)
        return previous;
    // Resolving the favourite flag prunes expired snapshots; that is the only state it touches.
    MusicProvider *self = const_cast<MusicProvider *>(this);
    // The merge itself knows no services; through these hooks it asks the rules about the
    // favourite flag, the trial flag and the trial window.
    Merge::Hooks hooks;
    hooks.resolveCollect = [self](const Info &n, const Info *p, std::optional<bool> fallback) {
        return self->_favoriteFor(n, p, fallback);
    };
    hooks.preferAuditionState = [this](const Info &n, const Info *p) {
        // The frame's flag counts before the previous record's. Each service may then replace it,
        // so the answer of the last one in the list stands.
        std::optional<bool> flag = n.isAudition ? n.isAudition : (p ? p->isAudition : std::nullopt);
        for (const StreamingPlaybackRules *rules : _streamingRules)
            flag = rules->clipFlagFor(n, p, flag);
        return flag;
    };
    hooks.keepPreviousTrialWindow = [this](const Info &n, const Info *p) {
        // One service that wants the previous trial window kept is enough.
        for (const StreamingPlaybackRules *rules : _streamingRules)
            if (rules->keepsPreviousClipWindow(n, p))
                return true;
        return false;
    };
    return share(Merge::merge(*next, previous.get(), keySource, preserveArtwork, hooks));
}

bool MusicProvider::_shouldApplyArtworkUpdate(const std::optional<QString> &next, const std::optional<QString> &previous) const
{
    return Merge::shouldApplyArtworkUpdate(next, previous);
}

// ---- Device-player and app track frames ----

ThirdPartyMusicInfoPtr MusicProvider::_normalizeVlmMetadataSource(const ThirdPartyMusicInfoPtr &frame) const
{
    if (!frame)
        return frame;
    // A blank source becomes an absent one here, so it cannot be taken for an app.
    const std::optional<QString> source = trimmedNonBlank(frame->source);
    Info::Overrides o;
    if (_isThirdPartyAppMetadataSource(source ? std::optional<QString>(source->toLower()) : std::nullopt)) {
        // An app's frame gets its own source as the key only when none came with it.
        if (!frame->metadataKeySource)
            o.metadataKeySource = source;
    } else if (_isBlank(frame->metadataKeySource) || _isVlmLocalSourceAlias(frame->metadataKeySource)) {
        // The source keeps the alias, so that the actual source still says dlna, airplay, cd or bluetooth.
        o.metadataKeySource = kDevicePlayerId;
    }
    // With nothing to fill in, the same pointer goes back and no copy is made.
    if (!o.metadataKeySource)
        return frame;
    Info r = *frame;
    r.metadataKeySource = o.metadataKeySource;
    return share(r);
}

// Drops the library track the user started when the device demonstrably plays something else, and
// returns whether it did. It does not notify, so the caller must.
bool MusicProvider::_clearCurrentLocalMusicIfDifferentFromVlm(const ThirdPartyMusicInfo &frame)
{
    if (!_currentMusic || _isSameAsCurrentLocalSong(frame))
        return false;
    // A reference into _currentMusic, so the log below has to be written before the reset.
    const MusicModel &local = *_currentMusic;
    const QString localPath = _normalizeComparablePlaybackPath(local.path());
    const QString framePath = _normalizeComparablePlaybackPath(frame.songPath);
    const qint64 localTrack = local.trackId().value_or(0);
    const qint64 frameTrack = frame.trackId.value_or(0);
    bool clear = false;
    // Two known paths are compared first. Different paths, or different track numbers within one
    // file, are proof enough, except that a streaming path names its song without a track number.
    if (!localPath.isEmpty() && !framePath.isEmpty()) {
        if (localPath != framePath)
            clear = true;
        else if (!_pathNamesStreamingSong(localPath) && localTrack > 0
                 && frameTrack > 0 && localTrack != frameTrack)
            clear = true;
    }
    // Another title alone is not enough, since the device may merely spell it differently.
    if (!clear && !_isBlank(frame.title) && !_equalsIgnoreCase(frame.title, local.displayTitle())) {
        const std::optional<QString> frameArtist = frame.artist ? frame.artist : frame.albumArtist;
        const QString localArtist = local.artist().value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家")
                                                                                : *local.artist();
        // The title needs support: both paths known, or an artist that differs too. A local "Blue"
        // by Ann without a path stays for a frame "Red" by Ann, but goes for "Red" by Bob.
        if ((!localPath.isEmpty() && !framePath.isEmpty())
            || (!_isBlank(frameArtist) && !_equalsIgnoreCase(frameArtist, localArtist)))
            clear = true;
    }
    if (!clear)
        return false;
    LogUtils::d(QStringLiteral("[MusicProvider] VLM设备回传与本地点击态不一致，清除本地播放信息: local=") + local.displayTitle()
                + QStringLiteral(", path=") + local.path() + QStringLiteral(", trackId=") + QString::number(localTrack)
                + QStringLiteral("; device=") + frame.title.value_or(kUnknownSong) + QStringLiteral(", path=")
                + frame.songPath.value_or(QString()) + QStringLiteral(", trackId=") + QString::number(frameTrack));
    _currentMusic.reset();
    return true;
}

std::optional<QString> MusicProvider::_deriveEffectiveThirdPartyMetadataKeySource(const ThirdPartyMusicInfo &frame) const
{
    // A key source sent with the frame is taken as it is, whether or not it names an app.
    if (const std::optional<QString> own = trimmedNonBlank(frame.metadataKeySource))
        return own;
    // The order of trust: the frame's own source, the key of the shown record, and the last app
    // remembered. The middle entry is null while nothing is shown.
    for (const std::optional<QString> *candidate :
         {&frame.source, _thirdPartyMusicInfo ? &_thirdPartyMusicInfo->metadataKeySource : nullptr,
          &_lastThirdPartyMetadataKeySource}) {
        if (!candidate)
            continue;
        const std::optional<QString> value = trimmedNonBlank(*candidate);
        // Only app names may be inherited, so a frame without a source is not assigned to the
        // device player by accident.
        if (_isThirdPartyAppMetadataSource(value))
            return value;
    }
    return std::nullopt;
}

void MusicProvider::_applyTrackFrameDuration(const ThirdPartyMusicInfo &frame, const QString &logPrefix)
{
    // A frame without a duration keeps the one already known.
    if (frame.durationMs.value_or(0) <= 0)
        return;
    _duration = double(*frame.durationMs) / 1000.0;
    // The percentage depends on the duration, so it has to be worked out again right away.
    _updateProgressPercentage();
    LogUtils::d(logPrefix + QString::number(_duration) + QStringLiteral(" 秒"));
}

// Handles a track frame of the device's player. isFallback marks the generic twin that came
// through the app channel, which skips the stale and pending checks.
void MusicProvider::_handleVLMMusicMessage(const Json &object, bool isFallback)
{
    ThirdPartyMusicInfoPtr frame = share(Info::fromJson(object));
    // The key source is completed before the handoff rules look at the frame.
    frame = _normalizeVlmMetadataSource(frame);
    frame = _reconcileHandoff(frame);

    // One missing value is enough to replace all three, so that the parameters of a CD stay
    // consistent with each other.
    if (frame->format && frame->format->toLower().contains(QLatin1String("cd"))
        && (frame->sampleRateKhz.value_or(0) == 0 || frame->channels.value_or(0) == 0 || frame->bitDepth.value_or(0) == 0)) {
        LogUtils::d(QStringLiteral("[MusicProvider] CD音频参数为0，使用标准CD参数 (44.1kHz, 16bit, 2ch)"));
        Info cd = *frame;
        cd.sampleRateKhz = 44.1;
        cd.channels = 2;
        cd.bitDepth = 16;
        frame = share(cd);
    }
    // Resolved before any comparison, because a change of the favourite flag alone lets a repeated
    // frame through below.
    frame = _withResolvedFavorite(frame, _thirdPartyMusicInfo);

    if (!frame->hasDisplayableInfo()) {
        LogUtils::d(QStringLiteral("[MusicProvider] 没有可显示的信息，忽略"));
        // Listeners are told only when something was shown, so a run of empty frames causes a
        // single update.
        if (_thirdPartyMusicInfo) {
            _thirdPartyMusicInfo.reset();
            _endStreamingTrackChanges();
            _notifyListeners();
        }
        return;
    }

    const QDateTime now = _now();
    const QString identifier = _getMusicIdentifier(frame.get(), nullptr);
    if (!isFallback) {
        if (_skipsStaleFrame(*frame, identifier, now, true))
            return;
        // A pending frame only announces a track; it is handled apart so that it cannot start the
        // clock.
        if (StreamingPlaybackRules *rules = _rulesForPendingFrame(object, *frame)) {
            _handlePendingFrame(*rules, frame, identifier, now);
            return;
        }
    }
    // Every service hears of the frame, including a fallback one, so that it can settle a play
    // still waiting for the device.
    for (StreamingPlaybackRules *rules : _streamingRules)
        rules->frameConfirmed(*frame);
    // A twin does not count as a device-player frame; otherwise it would hold back the twins that
    // follow it.
    if (!isFallback)
        _lastDevicePlayerFrameAt = now;
    // The result is kept because the path that drops a repeat must still notify if the library
    // track went away.
    const bool clearedLocal = _clearCurrentLocalMusicIfDifferentFromVlm(*frame);
    // Read before anything resets the progress, since the replay test further down depends on it.
    const bool atEnd = _progressPercentage >= kEndOfTrackPercent;
    const qint64 gap = msSince(_lastTrackFrameAt, now, 10000);
    const ThirdPartyMusicInfoPtr current = _thirdPartyMusicInfo;

    // Merges into the shown record and moves identifiers and time along with it, so the next
    // repeat is measured from this frame.
    auto takeMerged = [&](const std::optional<QString> &keySource) {
        _thirdPartyMusicInfo = _mergeVlmMusicInfo(frame, current, keySource);
        _lastTrackFrameIdentifier = identifier;
        _currentMusicIdentifier = identifier;
        _lastTrackFrameAt = now;
    };

    // A repeated frame is searched for news in order: trial data, favourite flag, audio details,
    // cover. The first find is merged and ends the handling; only a frame without any is subject
    // to the repeat window.
    if (_lastTrackFrameIdentifier == identifier) {
        if (current && (differs(frame->isAudition, current->isAudition) || differs(frame->trialBeginMs, current->trialBeginMs)
                        || differs(frame->trialEndMs, current->trialEndMs))) {
            LogUtils::d(QStringLiteral("[MusicProvider] VLM重复消息包含试听信息，合并更新 (isAudition: ")
                        + boolText(frame->isAudition) + QStringLiteral(", trial: ") + numberText(frame->trialBeginMs)
                        + QStringLiteral("-") + numberText(frame->trialEndMs) + QStringLiteral(")"));
            takeMerged(frame->metadataKeySource);
            _notifyListeners();
            return;
        }
        if (current && differs(frame->collect, current->collect)) {
            LogUtils::d(QStringLiteral("[MusicProvider] VLM重复消息包含收藏状态变化，合并更新 (collect: ")
                        + boolText(current->collect) + QStringLiteral(" -> ") + boolText(frame->collect) + QStringLiteral(")"));
            takeMerged(frame->metadataKeySource);
            _notifyListeners();
            return;
        }
        // Also true when nothing is shown or the shown record lacks a key source, so an incomplete
        // first record is filled in at once.
        const bool richer = ((!current || !Merge::hasUsableAudioFormat(*current)) && Merge::hasUsableAudioFormat(*frame))
            || !current || _isBlank(current->metadataKeySource) || Merge::isAudioMetadataRicher(*frame, *current);
        if (richer) {
            LogUtils::d(QStringLiteral("[MusicProvider] VLM消息更完整，合并详细信息 (format: ") + orNull(frame->format)
                        + QStringLiteral(", sampleRate: ") + realText(frame->sampleRateKhz) + QStringLiteral(", channels: ")
                        + numberText(frame->channels) + QStringLiteral(", bitDepth: ") + numberText(frame->bitDepth)
                        + QStringLiteral(", source: ") + orNull(frame->metadataKeySource) + QStringLiteral(")"));
            takeMerged(frame->metadataKeySource);
            _applyTrackFrameDuration(*frame, QStringLiteral("[MusicProvider] 设置总时长: "));
            if (_isPlaying)
                _startProgressTimer();
            _notifyListeners();
            return;
        }
        if (current
            && (_shouldApplyArtworkUpdate(frame->artworkUrl, current->artworkUrl)
                || _shouldApplyArtworkUpdate(frame->artworkThumbnailUrl, current->artworkThumbnailUrl))) {
            // The shown key source has priority here, because a better cover is no reason to
            // assign the song to another source.
            const std::optional<QString> keySource = current->metadataKeySource ? current->metadataKeySource
                                                                                : frame->metadataKeySource;
            // The last argument switches off the preservation of artwork, as the new cover is the
            // purpose of this merge.
            _thirdPartyMusicInfo = _mergeVlmMusicInfo(frame, current, keySource, false);
            LogUtils::d(QStringLiteral("[MusicProvider] 更新封面后返回"));
            _notifyListeners();
            return;
        }
        // Near the end a repeat may be the song starting over and is let through: a gap of 800 ms
        // is dropped at 40 percent and processed at 96.
        if (!atEnd && gap < kRepeatWindowMs) {
            LogUtils::d(QStringLiteral("[MusicProvider] VLM消息重复且间隔太短，忽略 (间隔: ") + QString::number(gap)
                        + QStringLiteral("ms)"));
            if (clearedLocal)
                _notifyListeners();
            return;
        }
    }

    bool localMatch = false;
    if (_currentMusic) {
        // A fallback frame without a path may also match by title and artist, as the twin can lack
        // the path that the library track has.
        localMatch = _isSameAsCurrentLocalSong(*frame)
            || (isFallback && _isBlank(frame->songPath) && _matchesWeakVlmInfo(*frame, *_currentMusic));
        if (localMatch && _currentMusicIdentifier != identifier) {
            LogUtils::d(QStringLiteral("[MusicProvider] 兜底匹配成功，更新歌曲标识: ") + orNull(_currentMusicIdentifier)
                        + QStringLiteral(" -> ") + identifier);
            // Taking over the frame's identifier here keeps the track the user just started from
            // being treated as new and losing its progress.
            _currentMusicIdentifier = identifier;
        }
    }

    // Titles and artists are compared exactly, so a changed spelling does not count as the same
    // song here.
    const bool sameSong = current && current->title == frame->title && current->artist == frame->artist
        && sameTrackNumber(*current, *frame);
    // The same song, now with the duration that was missing before. This is neither a new track
    // nor a replay, so the progress stays.
    const bool durationFill = sameSong && current->durationMs.value_or(0) == 0 && frame->durationMs.value_or(0) > 0;
    const bool newTrack = !localMatch && _currentMusicIdentifier != identifier && !durationFill && !sameSong;
    // The same song again after 95 percent of its length is taken as starting over.
    const bool replay = !newTrack && !durationFill && atEnd;

    if (newTrack || replay) {
        _resetProgress();
        _currentMusicIdentifier = identifier;
        // The explicit state is optional: the services are told when the device plays or last said
        // so, and an absent state does not count as playing.
        if (newTrack && (_isPlaying || _lastExplicitPlayingState == true))
            for (StreamingPlaybackRules *rules : _streamingRules)
                rules->newTrackPlaying(*frame, identifier, now);
        _currentMusic.reset();
    }
    _lastTrackFrameIdentifier = identifier;
    _lastTrackFrameAt = now;

    // A repeat that lacks what the shown record has keeps the shown values; otherwise the frame wins.
    const bool keepPrevious = !newTrack && !replay && current
        && ((_isBlank(frame->artworkUrl) && !_isBlank(current->artworkUrl))
            || (Merge::isPlaceholderAudioFormat(frame->format) && Merge::hasUsableAudioFormat(*current))
            || (frame->sampleRateKhz.value_or(0) <= 0 && current->sampleRateKhz.value_or(0) > 0)
            || (frame->channels.value_or(0) <= 0 && current->channels.value_or(0) > 0)
            || (frame->bitDepth.value_or(0) <= 0 && current->bitDepth.value_or(0) > 0)
            || (!frame->source && current->source));
    std::optional<QString> keySource = frame->metadataKeySource;
    // A frame that names a source but no key belongs to the device's player.
    if (!keySource && frame->source)
        keySource = kDevicePlayerId;
    // A new track or a replay is merged with nothing, so no cover or audio value of the previous
    // play can leak into it.
    if (keepPrevious)
        _thirdPartyMusicInfo = _mergeVlmMusicInfo(frame, current, keySource);
    else
        _thirdPartyMusicInfo = _mergeVlmMusicInfo(frame, (newTrack || replay) ? nullptr : current, keySource, false);

    const QString mergedIdentifier = _getMusicIdentifier(_thirdPartyMusicInfo.get(), nullptr);
    if (!mergedIdentifier.isEmpty() && mergedIdentifier != _currentMusicIdentifier) {
        LogUtils::d(QStringLiteral("[MusicProvider] VLM详细消息更新歌曲标识: ") + orNull(_currentMusicIdentifier)
                    + QStringLiteral(" -> ") + mergedIdentifier);
        // Merging may have filled in fields that the key is built from. _lastTrackFrameIdentifier
        // keeps the frame's own key, so the same frame sent again is still recognised as a repeat.
        _currentMusicIdentifier = mergedIdentifier;
    }
    _applyTrackFrameDuration(*frame, QStringLiteral("[MusicProvider] 设置总时长: "));

    // A new track or replay starts the clock by itself unless the device last said that it is not
    // playing, or the play state may not change now. An absent explicit state does not stand in
    // the way.
    if (!_isPlaying && (newTrack || replay) && _lastExplicitPlayingState != false && _canApplyPlayingState(true)) {
        _isPlaying = true;
        LogUtils::d(QStringLiteral("[MusicProvider] VLM本地音乐，自动设置为播放状态"));
    }
    if (_isPlaying)
        _startProgressTimer();
    LogUtils::d(QStringLiteral("[MusicProvider] VLM消息处理完成，播放状态=")
                + (_isPlaying ? QStringLiteral("播放中") : QStringLiteral("等待确认")));
    _notifyListeners();
}

// Handles frames from the app channel. They take one of three paths: the device player's twin goes
// to the other handler, a frame with a key source becomes or updates the shown song, and one
// without can at most contribute a cover and title.
void MusicProvider::_handleThirdPartyMusicMessage(const Json &object)
{
    ThirdPartyMusicInfoPtr frame = _withResolvedFavorite(share(Info::fromJson(object)), _thirdPartyMusicInfo);
    const QDateTime now = _now();

    if (frame->metadataKeySource == kDevicePlayerId) {
        // The device player emits a generic twin of its own frames through the app channel.
        if (!_currentMusicIdentifier || _currentMusicIdentifier == _getMusicIdentifier(frame.get(), nullptr)) {
            if (_lastThirdPartyMetadataAt && msSince(_lastThirdPartyMetadataAt, now, 0) < kRecentAppFrameMs) {
                LogUtils::d(QStringLiteral("[MusicProvider] 近期有第三方消息，忽略VLM通用消息"));
                return;
            }
            if (_lastDevicePlayerFrameAt && msSince(_lastDevicePlayerFrameAt, now, 0) < kRecentDevicePlayerFrameMs) {
                const ThirdPartyMusicInfoPtr current = _thirdPartyMusicInfo;
                // Within the window a twin is of use only if it has a better cover to offer.
                if (!current
                    || (!_shouldApplyArtworkUpdate(frame->artworkUrl, current->artworkUrl)
                        && !_shouldApplyArtworkUpdate(frame->artworkThumbnailUrl, current->artworkThumbnailUrl)))
                    return;
                LogUtils::d(QStringLiteral("[MusicProvider] 通用消息包含新封面，更新封面信息: ") + withoutQuery(frame->artworkUrl));
                // The audio fields are left out, since the detailed frame that came just before
                // knows them better.
                _thirdPartyMusicInfo = share(withCoverAndAudioOf(*frame, *current, false));
                _notifyListeners();
                return;
            }
            LogUtils::d(QStringLiteral("[MusicProvider] 未收到VLM详细消息，使用通用消息占位"));
        } else {
            LogUtils::d(QStringLiteral("[MusicProvider] VLM通用消息标题变化，使用占位更新"));
        }
        // The original message is handed on and read again there, so nothing derived here is
        // carried over.
        _handleVLMMusicMessage(object, true);
        return;
    }

    // A frame with neither text nor cover does not count as app activity and so does not hold back
    // the twin.
    if (frame->hasDisplayableInfo() || Merge::hasUsableArtwork(frame->artworkUrl)
        || Merge::hasUsableArtwork(frame->artworkThumbnailUrl))
        _lastThirdPartyMetadataAt = now;

    const std::optional<QString> effective = _deriveEffectiveThirdPartyMetadataKeySource(*frame);
    if (effective != frame->metadataKeySource) {
        Info withSource = *frame;
        withSource.metadataKeySource = effective;
        // The favourite flag is resolved a second time because the rules now see the frame under
        // another key source.
        frame = _withResolvedFavorite(share(withSource), _thirdPartyMusicInfo);
    }

    // The key source is part of the identifier, so this has to follow its derivation.
    QString identifier = _getMusicIdentifier(frame.get(), nullptr);
    const ThirdPartyMusicInfoPtr current = _thirdPartyMusicInfo;
    bool anchored = false;
    // Some services send weak frames that lack the song id. Their rules tie such a frame to the
    // shown song instead of letting it open a new one.
    if (_anchorsToShown(*frame) && current) {
        const QString currentIdentifier = _getMusicIdentifier(current.get(), nullptr);
        if (!currentIdentifier.isEmpty()) {
            LogUtils::d(currentIdentifier == identifier
                            ? QStringLiteral("[MusicProvider] 酷狗HiFi弱三方帧合并当前歌曲，保留音频参数与试听信息")
                            : QStringLiteral("[MusicProvider] 酷狗HiFi弱三方帧按当前歌曲合并，保留songId与试听信息"));
            // With the shown song's identifier, the tests below treat the frame as a repeat of it
            // and keep the progress.
            identifier = currentIdentifier;
        }
        anchored = true;
    }
    if (_skipsStaleFrame(*frame, identifier, now, false))
        return;
    if (frame->metadataKeySource) {
        _lastThirdPartyMetadataAt = now;
        // Remembered for later frames that name no source;
        // _deriveEffectiveThirdPartyMetadataKeySource falls back on it.
        if (_isThirdPartyAppMetadataSource(frame->metadataKeySource))
            _lastThirdPartyMetadataKeySource = frame->metadataKeySource;
    }

    bool changed = false;
    QString working = identifier;
    // An anchored frame is merged before the repeat test, and whether that changed the record
    // decides if a quick repeat is worth processing.
    if (anchored && current) {
        const std::optional<QString> keySource = current->metadataKeySource ? current->metadataKeySource
                                                                            : frame->metadataKeySource;
        _thirdPartyMusicInfo = _mergeVlmMusicInfo(frame, current, keySource);
        changed = *_thirdPartyMusicInfo != *current;
        // The merge may complete fields that belong to the key, so the comparisons go on with the
        // key of the merged record.
        const QString merged = _getMusicIdentifier(_thirdPartyMusicInfo.get(), nullptr);
        if (!merged.isEmpty())
            working = merged;
    }

    const bool atEnd = _progressPercentage >= kEndOfTrackPercent;
    const qint64 gap = msSince(_lastTrackFrameAt, now, 10000);
    if (_lastTrackFrameIdentifier == working) {
        // Read again, since the anchored merge above may have replaced the record.
        const ThirdPartyMusicInfoPtr shown = _thirdPartyMusicInfo;
        if (shown
            && (_shouldApplyArtworkUpdate(frame->artworkUrl, shown->artworkUrl)
                || _shouldApplyArtworkUpdate(frame->artworkThumbnailUrl, shown->artworkThumbnailUrl))) {
            // Identity and duration stay those of the shown song; the frame contributes its cover,
            // trial and audio data.
            _thirdPartyMusicInfo = share(withCoverAndAudioOf(*frame, *shown, true));
            _notifyListeners();
            return;
        }
        const QString progress = QString::number(_progressPercentage, 'f', 1);
        // The shown record has no key source yet and this frame supplies one, so it passes even
        // inside the repeat window.
        if (shown && _isBlank(shown->metadataKeySource) && frame->metadataKeySource) {
            LogUtils::d(QStringLiteral("[MusicProvider] 第三方消息: 当前无source，新消息有source，允许更新（切歌时的完整信息）"));
        } else if (!changed && !atEnd && gap < kRepeatWindowMs) {
            LogUtils::d(QStringLiteral("[MusicProvider] 第三方消息重复（去重），忽略 (进度: ") + progress
                        + QStringLiteral("%, 间隔: ") + QString::number(gap) + QStringLiteral("ms)"));
            return;
        } else {
            LogUtils::d(QStringLiteral("[MusicProvider] 相同第三方歌曲但允许处理 (进度: ") + progress
                        + QStringLiteral("%, 间隔: ") + QString::number(gap) + QStringLiteral("ms)"));
        }
    }
    if (frame->metadataKeySource == kDevicePlayerId)
        return;

    if (frame->metadataKeySource) {
        // A frame with a source but nothing to show empties the display, again with a notice only
        // when something was there.
        if (!frame->hasDisplayableInfo()) {
            if (_thirdPartyMusicInfo) {
                _thirdPartyMusicInfo.reset();
                _notifyListeners();
            }
            return;
        }
        // The working identifier already takes the anchored merge into account, so an anchored
        // frame whose merged key is the current one does not count as a new song.
        const bool newSong = _currentMusicIdentifier != working;
        const bool replay = !newSong && atEnd;
        if (newSong || replay) {
            LogUtils::d(newSong ? QStringLiteral("[MusicProvider] 检测到新的第三方音乐，重置播放进度")
                                : QStringLiteral("[MusicProvider] 检测到第三方音乐单曲循环重新播放，重置播放进度"));
            // Comes before the new duration is applied below, so the old position is not measured
            // against the new length.
            _resetProgress();
            _currentMusicIdentifier = working;
            if (newSong && (_isPlaying || _lastExplicitPlayingState == true))
                for (StreamingPlaybackRules *rules : _streamingRules)
                    rules->newTrackPlaying(*frame, working, now);
        }
        _lastTrackFrameIdentifier = working;
        _lastTrackFrameAt = now;
        // A new song takes the frame as it is, while a further frame of the same song is merged so
        // that audio details it lacks are not lost.
        if (newSong || !_thirdPartyMusicInfo) {
            _thirdPartyMusicInfo = frame;
        } else {
            LogUtils::d(QStringLiteral("[MusicProvider] 第三方消息: 同一首歌，合并保留旧音频参数"));
            _thirdPartyMusicInfo = _mergeVlmMusicInfo(frame, _thirdPartyMusicInfo, frame->metadataKeySource);
        }
        // An app is now the source of the sound, so the library track no longer describes what
        // plays.
        if (_currentMusic) {
            LogUtils::d(QStringLiteral("[MusicProvider] 检测到第三方音源(") + frame->actualSource().value_or(QString()).toLower()
                        + QStringLiteral(", 来源标识: ") + *frame->metadataKeySource + QStringLiteral(")，清除本地音乐信息"));
            _currentMusic.reset();
        }
        _applyTrackFrameDuration(*frame, QStringLiteral("[MusicProvider] 第三方音乐，设置总时长: "));
        // The same condition as for device-player frames: an explicit state of not playing keeps a
        // track frame from starting the clock.
        if (!_isPlaying && (newSong || replay) && _lastExplicitPlayingState != false && _canApplyPlayingState(true))
            _isPlaying = true;
        if (_isPlaying)
            _startProgressTimer();
        LogUtils::d(QStringLiteral("[MusicProvider] 第三方消息处理完成"));
        _notifyListeners();
        return;
    }

    // A placeholder frame without a source: only a usable cover with a title is worth anything.
    if (!Merge::hasUsableArtwork(frame->artworkUrl) || !frame->title || frame->title->isEmpty())
        return;
    const ThirdPartyMusicInfoPtr shown = _thirdPartyMusicInfo;
    // With the same title only a better cover is of interest; the rest of the record stays with
    // the richer one shown.
    if (shown && shown->title == frame->title) {
        if (!_shouldApplyArtworkUpdate(frame->artworkUrl, shown->artworkUrl))
            return;
        Info updated = withCoverAndAudioOf(*frame, *shown, true);
        // The cover is set directly because it has just passed the test, and the thumbnail follows
        // only if it is usable.
        updated.artworkUrl = frame->artworkUrl;
        if (Merge::hasUsableArtwork(frame->artworkThumbnailUrl))
            updated.artworkThumbnailUrl = frame->artworkThumbnailUrl;
        _thirdPartyMusicInfo = share(updated);
        _notifyListeners();
        return;
    }
    // Another title replaces the record as a placeholder. Progress and play state stay untouched,
    // as a frame without a source is too weak to reset them.
    _thirdPartyMusicInfo = frame;
    _currentMusicIdentifier = identifier;
    _lastTrackFrameIdentifier = identifier;
    _lastTrackFrameAt = now;
    // Compared after the placeholder is installed: a library track that fits it stays, any other
    // is dropped.
    if (_currentMusic && !_isSameAsCurrentLocalSong(*frame)) {
        LogUtils::d(QStringLiteral("[MusicProvider] 占位第三方消息与本地歌曲不一致，清除本地音乐信息"));
        _currentMusic.reset();
    }
    _notifyListeners();
}

// ---- Staged plays and the services' playback states ----

void MusicProvider::stagePlayback(StreamingPlaybackRules &rules, const MusicModel &music, const QString &songId,
                                  const std::optional<QString> &requestId)
{
    // The rules decide whether the play can be staged; if not, nothing of the current display
    // changes.
    const std::optional<Info> staged = rules.stage(music, songId, requestId);
    if (!staged)
        return;
    _activePlaybackPackageName = rules.appId();
    _currentMusic.reset();
    _thirdPartyMusicInfo = share(*staged);

    _isPlaying = false;
    // Recorded as an explicit state, so that an early track frame cannot start the clock before
    // the device confirms the play.
    _lastExplicitPlayingState = false;
    _currentPosition = 0;
    // Milliseconds become seconds here; a track of unknown length starts with 0.
    _duration = double(music.duration().value_or(0)) / 1000.0;
    _progressPercentage = 0;
    // An error of the previous attempt must not be shown next to the new song.
    _errorMessage.reset();
    _stopProgressTimer();
    _addLog(rules.logName() + QStringLiteral(" 正在准备: ") + music.displayTitle());
}

void MusicProvider::deferPlaybackFailure(StreamingPlaybackRules &rules, const QString &songId, const QString &message,
                                         const std::optional<QString> &requestId)
{
    // The failure is handed to the rules and at most logged: the device may still report that the
    // play began, so no error appears yet.
    if (const std::optional<QString> text = rules.deferFailure(songId, message, requestId))
        _addLog(rules.logName() + QStringLiteral(" 请求等待设备确认: ") + *text);
}

void MusicProvider::markPlaybackFailed(StreamingPlaybackRules &rules, const QString &songId, const QString &message,
                                       const std::optional<QString> &requestId)
{
    // A copy: the timer passes the pending failure text itself, which ending the play resets.
    const QString text = message;
    // The rules compare song and request with the staged play, so a late failure of an earlier
    // request cannot end a newer one.
    if (!rules.endStagedPlay(songId, requestId))
        return;
    // The play state is taken back before the error is set, so the error does not appear beside a
    // running clock.
    _takeReportedPlaying(false);
    setError(text);
}

// The first service that owns the message type handles it; null tells the caller that the type
// belongs to none.
StreamingPlaybackRules *MusicProvider::_rulesForMessage(const std::string &type) const
{
    for (StreamingPlaybackRules *rules : _streamingRules)
        if (rules->ownsMessage(type))
            return rules;
    return nullptr;
}

void MusicProvider::_handleStreamingPlaybackState(StreamingPlaybackRules &rules, const Json &object)
{
    using State = StreamingPlaybackReport::State;
    const std::optional<StreamingPlaybackReport> report = rules.read(object);
    if (!report)
        return;
    // Stopping changes only the play state; record, position and duration stay visible.
    if (report->state == State::stopped) {
        _takeReportedPlaying(false);
        _notifyListeners();
        return;
    }

    const ThirdPartyMusicInfoPtr current = _thirdPartyMusicInfo;
    ThirdPartyMusicInfoPtr record = share(report->track);
    // A report on the song already shown is merged, so known audio data survives. For another song
    // without displayable data the service supplies a placeholder, so the display does not go
    // blank.
    if (current && rules.isShowing(*current, report->songId))
        record = _mergeVlmMusicInfo(record, current, rules.appId());
    else if (!report->track.hasDisplayableInfo())
        record = share(rules.placeholderTrack(report->songId));
    _thirdPartyMusicInfo = record;
    _currentMusic.reset();
    _activePlaybackPackageName = rules.appId();
    _currentPosition = double(report->positionMs) / 1000.0;
    // A report without a duration keeps the old one: 0 would make the percentage meaningless.
    if (report->durationMs > 0)
        _duration = double(report->durationMs) / 1000.0;
    // Needs both the new position and the new duration, so it follows the two.
    _updateProgressPercentage();

    // Only preparing and playing clear an older error; any other state leaves it standing.
    if (report->state == State::failed)
        _errorMessage = report->errorMessage;
    else if (report->state == State::preparing || report->state == State::playing)
        _errorMessage.reset();
    // Only the device's own word that it plays runs the clock: the play-state lock is not asked.
    _takeReportedPlaying(report->state == State::playing);
    _notifyListeners();
}

// ---- Previews, pending frames and trial-clip notices ----

void MusicProvider::showPreview(StreamingPlaybackRules &rules, const StreamingPreview &preview)
{
    const std::optional<Info> record = rules.previewTrack(preview);
    if (!record)
        return;
    const QString appId = rules.appId();
    ThirdPartyMusicInfoPtr next = share(*record);
    // Audio parameters and trial data already known for this song survive the preview.
    if (_thirdPartyMusicInfo && rules.isSameSong(*_thirdPartyMusicInfo, *next))
        next = _mergeVlmMusicInfo(next, _thirdPartyMusicInfo, appId, false);
    _thirdPartyMusicInfo = next;
    _currentMusic.reset();
    // The preview is only an announcement, so the clock stands at 0 until the device confirms.
    _markPlaybackAwaitingConfirmation();

    const QDateTime now = _now();
    // Taken from the record after the merge, as frames will be compared with what is actually
    // shown.
    const QString identifier = _getMusicIdentifier(_thirdPartyMusicInfo.get(), nullptr);
    _currentMusicIdentifier = identifier;
    // Counting the preview as the last frame makes the device's first frame with the same key a
    // repeat, which adds its details without resetting anything.
    _lastTrackFrameIdentifier = identifier;
    _lastTrackFrameAt = now;
    _lastThirdPartyMetadataKeySource = appId;
    _setActivePlaybackPackageName(appId);
    // Opened last, with the same key and time that were stored above, so the service can recognise
    // late frames of the previous song.
    rules.openTrackChange(identifier, now);
    if (preview.durationMs.value_or(0) > 0) {
        _duration = double(*preview.durationMs) / 1000.0;
        _updateProgressPercentage();
    }
    _notifyListeners();
}

// True while a service is still preparing its play although the state says playing; a pause sent
// then would hit a song that has not begun.
bool MusicProvider::blocksPauseCommand(const StreamingPlaybackRules &rules,
                                       const std::optional<QString> &packageName) const
{
    // Ownership follows from the shown record or from the package named in the command, so the
    // test also works before a record exists.
    const bool owned = (_thirdPartyMusicInfo && rules.ownsRecord(*_thirdPartyMusicInfo))
        || trimmedText(packageName).toLower() == rules.appId();
    return _isPlaying && owned && rules.isPreparing();
}

bool MusicProvider::_pathNamesStreamingSong(const QString &comparablePath) const
{
    // One service that recognises the path is enough.
    for (const StreamingPlaybackRules *rules : _streamingRules)
        if (rules->pathNamesSong(comparablePath))
            return true;
    return false;
}

// Brings the provider into the state of a play that is requested but not confirmed. Error text and
// duration are left to the caller.
void MusicProvider::_markPlaybackAwaitingConfirmation()
{
    _isPlaying = false;
    // An explicit false holds back the automatic start that new track frames would otherwise
    // trigger.
    _lastExplicitPlayingState = false;
    // Lock and lock time belong together and are cleared together, so the coming confirmation does
    // not meet a lock from the previous play.
    _lockedPlayingState.reset();
    _playbackStateLockedAt.reset();
    _currentPosition = 0;
    _progressPercentage = 0;
    _stopProgressTimer();
}

StreamingPlaybackRules *MusicProvider::_rulesForClipMessage(const std::string &type) const
{
    for (StreamingPlaybackRules *rules : _streamingRules)
        if (rules->ownsClipMessage(type))
            return rules;
    return nullptr;
}

void MusicProvider::_handleClipMessage(const StreamingPlaybackRules &rules, const Json &payload)
{
    // The active package is passed along because the notice is judged against what is playing; an
    // empty answer means that it does not apply.
    const std::optional<Info> record = rules.readClipMessage(payload, _activePlaybackPackageName);
    if (!record)
        return;
    _thirdPartyMusicInfo = _mergeVlmMusicInfo(share(*record), _thirdPartyMusicInfo, record->metadataKeySource);
    _lastThirdPartyMetadataKeySource = rules.appId();
    // Called after the merge, so the service sees the record as it is now shown.
    rules.clipMessageMerged(*_thirdPartyMusicInfo);
    _notifyListeners();
}

// Asked for device-player frames that are not fallbacks; the first service that recognises the
// frame as pending takes it over.
StreamingPlaybackRules *MusicProvider::_rulesForPendingFrame(const Json &message, const ThirdPartyMusicInfo &frame) const
{
    for (StreamingPlaybackRules *rules : _streamingRules)
        if (rules->isPendingFrame(message, frame))
            return rules;
    return nullptr;
}

// Shows the announced track but leaves it standing still until the device confirms that it plays.
void MusicProvider::_handlePendingFrame(StreamingPlaybackRules &rules, const ThirdPartyMusicInfoPtr &frame,
                                        const QString &identifier, const QDateTime &now)
{
    const QString appId = rules.appId();
    const ThirdPartyMusicInfoPtr current = _thirdPartyMusicInfo;
    const bool sameSong = current && rules.isSameSong(*current, *frame);
    if (_currentMusic && !_isSameAsCurrentLocalSong(*frame))
        _currentMusic.reset();
    // The key falls back from the frame's own to its source and then to the service, so the record
    // has one in every case.
    std::optional<QString> keySource = frame->metadataKeySource ? frame->metadataKeySource : frame->source;
    if (!keySource)
        keySource = appId;
    // Data of the shown record is taken over only for the same song; otherwise the merge starts
    // from nothing.
    _thirdPartyMusicInfo = _mergeVlmMusicInfo(frame, sameSong ? current : nullptr, keySource);
    _markPlaybackAwaitingConfirmation();
    // Follows the reset of the play state, so the service begins to wait from a stopped clock,
    // counted from the time of this frame.
    rules.awaitConfirmation(now);
    // The merged record's key is preferred, because later frames are compared with what is shown.
    QString id = _getMusicIdentifier(_thirdPartyMusicInfo.get(), nullptr);
    if (id.isEmpty())
        id = identifier;
    if (!id.isEmpty()) {
        _currentMusicIdentifier = id;
        _lastTrackFrameIdentifier = id;
    }
    _lastTrackFrameAt = now;
    _lastThirdPartyMetadataKeySource = appId;
    _setActivePlaybackPackageName(appId);
    _applyTrackFrameDuration(*frame, QStringLiteral("[MusicProvider] 设置总时长: "));
    LogUtils::d(QStringLiteral("[MusicProvider] ") + rules.logName()
                + QStringLiteral(" pending元数据帧已合并，等待设备播放确认"));
    _notifyListeners();
}

// When a service recognises that the device's player has taken over its song, the frame is
// enriched from the shown record. The result is a new frame; the shown record itself is not
// changed here.
ThirdPartyMusicInfoPtr MusicProvider::_reconcileHandoff(const ThirdPartyMusicInfoPtr &frame) const
{
    const ThirdPartyMusicInfoPtr current = _thirdPartyMusicInfo;
    if (!frame || !current)
        return frame;
    for (const StreamingPlaybackRules *rules : _streamingRules) {
        if (!rules->isHandoffFrame(*frame))
            continue;
        const ThirdPartyMusicInfoPtr merged = _mergeVlmMusicInfo(frame, current, rules->appId());
        // The first service that recognises the frame decides, and it receives both versions to
        // choose which fields carry over.
        return share(rules->handedOff(*frame, *merged));
    }
    return frame;
}

bool MusicProvider::_anchorsToShown(const ThirdPartyMusicInfo &frame) const
{
    for (const StreamingPlaybackRules *rules : _streamingRules)
        if (rules->anchorsToShown(frame))
            return true;
    return false;
}

// Collects what the services need to recognise a late frame of the previous song: identifier,
// frame times and the last real-time progress. The decision is theirs.
bool MusicProvider::_skipsStaleFrame(const ThirdPartyMusicInfo &frame, const QString &identifier, const QDateTime &now,
                                     bool isDevicePlayerFrame) const
{
    StreamingFrameContext context;
    context.identifier = identifier;
    context.now = now;
    context.lastTrackFrameAt = _lastTrackFrameAt;
    context.devicePlayerFrame = isDevicePlayerFrame;
    // Progress that arrived recently, with its package and duration, is evidence of what really
    // plays and can contradict a late frame.
    context.recentProgress = _hasRecentRealTimeProgress();
    context.progressPackage = _lastRealTimeProgressPackageName;
    context.progressDurationMs = _lastRealTimeProgressDurationMs;
    // A single service that calls the frame stale is enough to drop it.
    for (const StreamingPlaybackRules *rules : _streamingRules)
        if (rules->skipsStaleFrame(frame, context))
            return true;
    return false;
}

// ---- Favourite state ----

void MusicProvider::updateCurrentMusicFavoriteStatus(bool isFavorite, std::optional<qint64> operationStartedAtElapsedMs)
{
    if (!_currentMusic)
        return;
    // Remembered first, so that a device report still carrying the old flag can be recognised
    // while the change takes effect.
    _rememberFavoriteStateOverride(*_currentMusic, isFavorite, operationStartedAtElapsedMs);
    MusicModel::Overrides o;
    o.isFavorite = isFavorite ? 1 : 0;
    // The model is replaced by a changed copy, and the log and the record below already use the
    // new flag.
    _currentMusic = _currentMusic->copyWith(o);
    _syncCurrentLocalThirdPartyFavorite(isFavorite);
    LogUtils::d(QStringLiteral("[MusicProvider] 更新收藏状态: ") + _currentMusic->displayTitle() + QStringLiteral(" -> ")
                + boolText(isFavorite));
    _notifyListeners();
}

void MusicProvider::updateThirdPartyMusicFavoriteStatus(bool isFavorite)
{
    if (!_thirdPartyMusicInfo)
        return;
    // The services hear of the change before the record is replaced, so each sees the record as it
    // was and can note the new flag for its song.
    for (StreamingPlaybackRules *rules : _streamingRules)
        rules->favoriteSet(*_thirdPartyMusicInfo, isFavorite);
    Info::Overrides o;
    o.collect = isFavorite;
    _thirdPartyMusicInfo = share(_thirdPartyMusicInfo->copyWith(o));
    LogUtils::d(QStringLiteral("[MusicProvider] 更新第三方音乐收藏状态: ") + _thirdPartyMusicInfo->title.value_or(kUnknownSong)
                + QStringLiteral(" -> ") + boolText(isFavorite));
    _notifyListeners();
}

void MusicProvider::updateFavoriteStatus(StreamingPlaybackRules &rules, bool isFavorite, const QString &songIdIn)
{
    const QString songId = songIdIn.trimmed();
    if (songId.isEmpty())
        return;
    // Noted even when another song is shown, so the flag is right once this song comes up.
    rules.rememberFavorite(songId, isFavorite);
    const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get();
    if (!info || !rules.isFavoriteTarget(*info, songId))
        return;
    Info::Overrides o;
    o.collect = isFavorite;
    _thirdPartyMusicInfo = share(info->copyWith(o));
    LogUtils::d(QStringLiteral("[MusicProvider] 更新") + rules.logName() + QStringLiteral("收藏状态: ")
                + _thirdPartyMusicInfo->title.value_or(kUnknownSong) + QStringLiteral(" -> ") + boolText(isFavorite));
    _notifyListeners();
}

// Takes back a favourite change that did not go through. Returns true when the remembered change
// was withdrawn, whether or not the song is shown.
bool MusicProvider::rollbackFavoriteStatus(StreamingPlaybackRules &rules, bool expected, bool restore,
                                           const QString &songIdIn)
{
    const QString songId = songIdIn.trimmed();
    if (songId.isEmpty())
        return false;
    // The remembered flag must still be the expected one; if the user has changed it again in the
    // meantime, the newer choice stands.
    if (!rules.takeFavorite(songId, expected))
        return false;
    const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get();
    // The shown flag is checked separately, as a frame may have corrected it already.
    if (info && rules.isFavoriteTarget(*info, songId) && info->collect == expected) {
        Info::Overrides o;
        o.collect = restore;
        _thirdPartyMusicInfo = share(info->copyWith(o));
        LogUtils::d(QStringLiteral("[MusicProvider] 回滚") + rules.logName() + QStringLiteral("收藏状态: ")
                    + _thirdPartyMusicInfo->title.value_or(kUnknownSong) + QStringLiteral(" -> ") + boolText(restore));
        _notifyListeners();
    }
    return true;
}

void MusicProvider::_rememberFavoriteStateOverride(const MusicModel &track, bool isFavorite,
                                                   std::optional<qint64> operationStartedAtElapsedMs)
{
    // Old entries go at each access, so neither map grows with tracks that are no longer touched.
    _pruneFavoriteStateOverrides();
    // The caller may pass the time at which the operation began, on the same elapsed clock;
    // without it the operation counts from now.
    const qint64 at = operationStartedAtElapsedMs ? *operationStartedAtElapsedMs : _elapsedMs();
    const QString identity = track.playbackIdentity();
    _favoriteStateOverrides.insert(identity, _FavoriteStateOverride{isFavorite, at});
    const auto latest = _latestFavoriteOperationElapsedMs.constFind(identity);
    // The latest time only moves forward: with 5000 stored, an operation begun at 4000 that
    // finishes later leaves 5000 in place.
    if (latest == _latestFavoriteOperationElapsedMs.constEnd() || *latest < at)
        _latestFavoriteOperationElapsedMs.insert(identity, at);
}

std::optional<MusicProvider::_FavoriteStateOverride> MusicProvider::_favoriteStateOverrideFor(const MusicModel &track)
{
    // Pruning before the lookup ensures that an expired override is not returned.
    _pruneFavoriteStateOverrides();
    const auto it = _favoriteStateOverrides.constFind(track.playbackIdentity());
    if (it == _favoriteStateOverrides.constEnd())
        return std::nullopt;
    return *it;
}

void MusicProvider::_clearFavoriteStateOverride(const MusicModel &track)
{
    // The time of the latest operation stays, so only the override itself ends here.
    _favoriteStateOverrides.remove(track.playbackIdentity());
}

// Both maps use the same limit: an entry aged 59999 ms stays, one aged 60000 ms goes.
void MusicProvider::_pruneFavoriteStateOverrides()
{
    const qint64 now = _elapsedMs();
    _favoriteStateOverrides.removeIf([now](const auto &entry) {
        return now - entry.value().operationStartedAtElapsedMs >= kFavoriteOverrideMs;
    });
    _latestFavoriteOperationElapsedMs.removeIf([now](const auto &entry) { return now - entry.value() >= kFavoriteOverrideMs; });
}

std::optional<bool> MusicProvider::_favoriteFor(const ThirdPartyMusicInfo &incoming, const ThirdPartyMusicInfo *previous,
                                                std::optional<bool> fallback)
{
    // The flag passes through all services in turn, each receiving the answer of the one before,
    // so one that does not know the song can hand it on unchanged.
    for (StreamingPlaybackRules *rules : _streamingRules)
        fallback = rules->favoriteFor(incoming, previous, fallback);
    return fallback;
}

ThirdPartyMusicInfoPtr MusicProvider::_withResolvedFavorite(const ThirdPartyMusicInfoPtr &incoming,
                                                                          const ThirdPartyMusicInfoPtr &previous)
{
    if (!incoming)
        return incoming;
    // The frame's own flag counts before the previous record's, and the services then have the
    // last word.
    const std::optional<bool> fallback = incoming->collect ? incoming->collect : (previous ? previous->collect : std::nullopt);
    const std::optional<bool> resolved = _favoriteFor(*incoming, previous.get(), fallback);
    // Without an answer, or with the one the frame already has, the same pointer goes back and no
    // copy is made.
    if (!resolved || resolved == incoming->collect)
        return incoming;
    Info::Overrides o;
    o.collect = resolved;
    return share(incoming->copyWith(o));
}
