/*
 * Sorts polled playback data into a library track held in _currentMusic or a streaming app's
 * record held in _thirdPartyMusicInfo. A current-playing reply is tried as a streaming song first;
 * if that is declined, it must pass two staleness checks before it is merged into the library
 * track or replaces it. Session snapshots of a streaming app are reshaped into a MusicModel and
 * sent down the same streaming path, so both routes share one test for a song change. Separate
 * entry points drop the streaming state when internal playback takes over, or mark playback as
 * stopped. Edits replace a record with a changed copy instead of altering it in place.
 */
#include "providers/music_provider.h"

#include "data/models/streaming_playback_report.h"
#include "data/models/streaming_playback_rules.h"
#include "data/models/streaming_record_identity.h"
#include "core/utils/optional_text.h"
#include "data/models/third_party_music_info.h"
#include "data/models/track_metadata_merge.h"
#include "core/utils/log_utils.h"
#include "providers/streaming_playback_registration.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

// How the poll's current-playing and progress replies change the current track, the current
// third-party track and the active package. Late HTTP data is held off by two windows: 8 s after
// the last third-party metadata and 4 s after the user started a library track on the v2 road.

namespace {

constexpr qint64 kThirdPartyPriorityWindowMs = 8000;
constexpr qint64 kLocalSelectionWindowMs = 4000;

// Absent and blank text both come out as an empty string, so callers need a single isEmpty() test.
QString trimmedText(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

// The record's actual source wins, then metadataKeySource, then the plain source field. The result
// may be absent or blank, so callers still have to check it.
std::optional<QString> firstSource(const ThirdPartyMusicInfo &info)
{
    if (const auto actual = info.actualSource())
        return actual;
    return info.metadataKeySource ? info.metadataKeySource : info.source;
}

using Json = nlohmann::ordered_json;

// An absent value is written as JSON null, so the key exists either way. Blank text is passed on
// as it is.
void putText(Json &map, const char *key, const std::optional<QString> &value)
{
    map[key] = value ? Json(value->toStdString()) : Json();
}

// Zero stays a number and only an absent value becomes null, which keeps a start offset of 0
// distinct from an unknown one.
void putNumber(Json &map, const char *key, const std::optional<qint64> &value)
{
    map[key] = value ? Json(*value) : Json();
}

// New when non-blank, else old when non-blank (both trimmed), else whichever is present.
std::optional<QString> preferNonBlankString(const std::optional<QString> &next, const std::optional<QString> &old)
{
    if (next && !next->trimmed().isEmpty())
        return next->trimmed();
    if (old && !old->trimmed().isEmpty())
        return old->trimmed();
    return next ? next : old;
}

} // namespace

// A blank name changes nothing, while a name that is not a streaming source clears the active
// package. The key source is written only when the package differs from the active one, so a
// caller that must refresh it for an unchanged package has to set it itself.
void MusicProvider::_setActivePlaybackPackageName(const std::optional<QString> &packageName)
{
    const std::optional<QString> name = trimmedNonBlank(packageName);
    if (!name)
        return;
    if (!_isThirdPartyAppMetadataSource(name)) {
        _activePlaybackPackageName.reset();
        return;
    }
    if (_activePlaybackPackageName != name) {
        _activePlaybackPackageName = name;
        _lastThirdPartyMetadataKeySource = name;
    }
}

void MusicProvider::_clearPendingHttpV2LocalSelection()
{
    _pendingHttpV2LocalSelection.reset();
    _pendingHttpV2LocalSelectionAt.reset();
}

// The order of the checks matters: the streaming attempt comes first because the two checks after
// it judge the reply as a library track. Whatever passes them is either merged into the current
// track or adopted as a new one.
void MusicProvider::syncCurrentPlayingMusicFromHttp(const MusicModel &model, qint64 clientRequestStartedAtElapsedMs)
{
    // A title or a path alone is enough to go on; a reply with neither identifies no song and
    // leaves the state untouched.
    if (model.displayTitle().trimmed().isEmpty() && model.path().trimmed().isEmpty())
        return;
    if (_syncThirdPartyCurrentPlayingFromHttp(model))
        return;
    if (_shouldIgnoreHttpCurrentPlayingMusic(model))
        return;
    if (_shouldIgnoreStaleHttpV2Metadata(model))
        return;
    // The current track keeps its identity here and takes only audio details from the reply. A
    // weak match also confirms the user's pending selection, so it is cleared early and later
    // replies are no longer held against it.
    if (_currentMusic && _shouldPreserveLocalIdentity(*_currentMusic, model)) {
        if (_matchesWeakLocalMetadata(*_currentMusic, model))
            _clearPendingHttpV2LocalSelection();
        updateCurrentMusicAudioMetadata(model, clientRequestStartedAtElapsedMs);
        return;
    }
    if (_currentMusic && _currentMusic->hasSamePlaybackIdentity(model)) {
        updateCurrentMusicAudioMetadata(model, clientRequestStartedAtElapsedMs);
        return;
    }
    // The streaming record must go before the adoption, because adopting notifies listeners and
    // they would otherwise see the old streaming song beside the new track.
    _thirdPartyMusicInfo.reset();
    adoptLocalMusicFromThirdParty(model);
    LogUtils::d(QStringLiteral("[MusicProvider] HTTP同步当前播放: ") + model.displayTitle());
}

// True means the streaming record stays and the reply is dropped. Without a record there is
// nothing to protect, so the reply goes through.
bool MusicProvider::_shouldIgnoreHttpCurrentPlayingMusic(const MusicModel &model) const
{
    const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get();
    if (!info)
        return false;
    const bool appActive = _isThirdPartyAppMetadataSource(_activePlaybackPackageName)
                           || _isThirdPartyAppMetadataSource(firstSource(*info));
    // The absolute value keeps the window working when the clock moves back: metadata stamped 5 s
    // ahead of now gives -5000, which counts as 5000 and is still recent.
    const bool recent = _lastThirdPartyMetadataAt
                        && std::abs(_lastThirdPartyMetadataAt->msecsTo(_now())) <= kThirdPartyPriorityWindowMs;
    if (!appActive && !recent)
        return false;
    if (_currentMusic && _currentMusic->hasSamePlaybackIdentity(model))
        return false;
    // A reply that describes the same song is dropped only while an app is the active source. If
    // just the time window applies, say 3 s after the last metadata, the matching reply passes and
    // can take over as a library track; a different song in that window is dropped.
    if (_musicModelMatchesThirdPartyInfo(model, *info))
        return appActive;
    LogUtils::d(QStringLiteral("[MusicProvider] 忽略HTTP当前播放旧数据，保留第三方播放信息: http=") + model.displayTitle()
                + QStringLiteral(", thirdParty=") + info->title.value_or(QStringLiteral("未知歌曲"))
                + QStringLiteral(", activePackage=") + _activePlaybackPackageName.value_or(QString()));
    return true;
}

// Applies only while the v2 road is active and both the pending track and its time are set. Not
// const, because an expired selection is cleared here.
bool MusicProvider::_shouldIgnoreStaleHttpV2Metadata(const MusicModel &model)
{
    if (!_isHttpNowPlayingV2Active || !_pendingHttpV2LocalSelection || !_pendingHttpV2LocalSelectionAt)
        return false;
    // Signed on purpose: a selection time ahead of the clock still counts as within the window.
    if (_pendingHttpV2LocalSelectionAt->msecsTo(_now()) <= kLocalSelectionWindowMs) {
        // A match passes without clearing the selection, so an older reply arriving just after it
        // can still be held back. At 4000 ms the window is still open; at 4001 ms the selection is
        // dropped and the reply is accepted.
        if (_matchesWeakLocalMetadata(*_pendingHttpV2LocalSelection, model))
            return false;
        LogUtils::d(QStringLiteral("[MusicProvider] 忽略本地点播后的迟到HTTP v2旧曲目: pending=")
                    + _pendingHttpV2LocalSelection->displayTitle() + QStringLiteral(", incoming=") + model.displayTitle());
        return true;
    }
    _clearPendingHttpV2LocalSelection();
    return false;
}

// The declared platform is trusted over the path. If it is not a streaming source, the lower-cased
// path is offered to the identity table, and the first entry that has both an app id and a path
// test and claims the path decides.
std::optional<QString> MusicProvider::_sourcePackageFromHttpCurrentPlaying(const MusicModel &model) const
{
    const QString platform = model.sourcePlatform().trimmed();
    if (_isThirdPartyAppMetadataSource(platform))
        return platform;
    const QString path = model.path().trimmed().toLower();
    for (const StreamingRecordIdentity &identity : streamingRecordIdentities())
        if (identity.ownsSongPath && identity.appId && identity.ownsSongPath(path))
            return QString::fromLatin1(identity.appId);
    return std::nullopt;
}

// Goes through JSON so that the record is built by the same fromJson parser as other metadata. The
// package is written under all four source keys, which leaves no key naming a different source.
ThirdPartyMusicInfoPtr MusicProvider::_thirdPartyInfoFromHttpCurrentPlaying(const MusicModel &model, const QString &package)
{
    Json map = Json::object();
    const std::string pkg = package.toStdString();
    map["metadataKeySource"] = pkg;
    map["sourcePlatform"] = pkg;
    map["packageName"] = pkg;
    map["source"] = pkg;
    map["title"] = model.displayTitle().toStdString();
    putText(map, "artist", model.artist());
    putText(map, "album", model.album());
    putText(map, "composer", model.composer());
    putNumber(map, "duration", model.duration());
    putText(map, "coverArt", model.coverArt());
    putText(map, "format", model.format());
    putNumber(map, "sampleRate", model.sampleRate());
    putNumber(map, "bitRate", model.bitRate());
    putNumber(map, "channels", model.channels());
    putNumber(map, "bitDepth", model.bitDepth());
    putNumber(map, "isFavorite", model.isFavorite());
    map["musicPath"] = model.path().toStdString();
    map["sourceId"] = model.sourceId().toStdString();
    map["platformURL"] = model.platformURL().toStdString();
    putNumber(map, "trackId", model.trackId());
    putNumber(map, "startOffset", model.startOffset());
    putNumber(map, "endOffset", model.endOffset());
    return std::make_shared<const ThirdPartyMusicInfo>(ThirdPartyMusicInfo::fromJson(map));
}

// Reads back the identity from a path of the form external_<package>:<encoded identity>, as built
// in syncThirdPartyPlaybackSnapshotFromHttp. For example, a remainder of Song%7CAnn gives
// Song|Ann. The prefix is compared without regard to case, and any other path, or one with nothing
// after the colon, yields no identity.
std::optional<QString> MusicProvider::_httpSnapshotIdentityFromInfo(const ThirdPartyMusicInfo *record, const QString &package)
{
    if (!record)
        return std::nullopt;
    const QString path = trimmedText(record->songPath);
    const QString prefix = QStringLiteral("external_") + package + QLatin1Char(':');
    if (path.isEmpty() || !path.toLower().startsWith(prefix.toLower()))
        return std::nullopt;
    const QString rest = path.mid(prefix.size());
    if (rest.isEmpty())
        return std::nullopt;
    // A malformed encoding is compared undecoded.
    const QByteArray raw = rest.toUtf8();
    const QByteArray decoded = QByteArray::fromPercentEncoding(raw);
    const QString text = QString::fromUtf8(decoded);
    // Matches a percent sign without two hex digits after it, so a remainder of 50% is returned
    // unchanged. Bytes that are not valid UTF-8, such as %FF, show up as the replacement character
    // and take the same way out.
    static const QRegularExpression kBadEscape(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (rest.contains(kBadEscape) || text.contains(QChar::ReplacementCharacter))
        return rest;
    return text;
}

// True means the reply has been dealt with and the caller must stop; false means it is not a
// displayable streaming song and may be tried as a library track.
bool MusicProvider::_syncThirdPartyCurrentPlayingFromHttp(const MusicModel &model,
                                                         const std::optional<QString> &httpMediaIdentity)
{
    const std::optional<QString> packageName = _sourcePackageFromHttpCurrentPlaying(model);
    if (!packageName)
        return false;
    const QString package = *packageName;
    const ThirdPartyMusicInfoPtr incoming = _thirdPartyInfoFromHttpCurrentPlaying(model, package);
    if (!incoming->hasDisplayableInfo())
        return false;

    // A rule of the same app can swallow the snapshot. True is returned with no state changed, so
    // the reply does not fall through to the library path.
    for (StreamingPlaybackRules *rules : _streamingRules)
        if (package.toLower() == rules->appId() && rules->skipsHttpSnapshot(*incoming))
            return true;

    // Two known media identities settle the question alone. If either is missing, the derived
    // identifiers are compared: an empty incoming one never counts as a change, while a non-empty
    // one does when no record exists yet.
    const std::optional<QString> a = trimmedNonBlank(httpMediaIdentity);
    const std::optional<QString> b = _httpSnapshotIdentityFromInfo(_thirdPartyMusicInfo.get(), package);
    const QString incomingIdentifier = _getMusicIdentifier(incoming.get(), nullptr);
    bool songChanged = false;
    if (a && b)
        songChanged = *a != *b;
    else
        songChanged = !incomingIdentifier.isEmpty()
                      && incomingIdentifier != (_thirdPartyMusicInfo ? _getMusicIdentifier(_thirdPartyMusicInfo.get(), nullptr)
                                                                     : QString());
    // A preview notice can come before the first snapshot of its song. It names the song by title
    // only, so the snapshot of that title is the same song and keeps the preview window.
    const auto isTitleOnlyClipNotice = [&](const ThirdPartyMusicInfo &shown) {
        for (const StreamingPlaybackRules *rules : _streamingRules)
            if (package.compare(rules->appId(), Qt::CaseInsensitive) == 0 && rules->isTitleOnlyClipNotice(shown))
                return true;
        return false;
    };
    // Applies only when the identities could not decide and the shown record has no path. Clearing
    // the flag sends the snapshot to the merge below and skips the progress reset.
    if (songChanged && !(a && b) && _thirdPartyMusicInfo && trimmedText(_thirdPartyMusicInfo->songPath).isEmpty()
        && isTitleOnlyClipNotice(*_thirdPartyMusicInfo)
        && !trimmedText(incoming->title).isEmpty()
        && trimmedText(incoming->title).compare(trimmedText(_thirdPartyMusicInfo->title), Qt::CaseInsensitive) == 0)
        songChanged = false;
    // The old song's length must not survive into a new song of unknown length, since it would cap
    // the new position. A known length overwrites _duration further down.
    if (songChanged) {
        _resetProgress();
        if (model.duration().value_or(0) < 1)
            _duration = 0;
    }
    // A new song replaces the record outright, so nothing of the previous song leaks in. A repeat
    // snapshot is merged with what is already held.
    if (!_thirdPartyMusicInfo || songChanged)
        _thirdPartyMusicInfo = incoming;
    else
        _thirdPartyMusicInfo = _mergeVlmMusicInfo(incoming, _thirdPartyMusicInfo, package);

    // The streaming record becomes the current song, so the library track is dropped. The fresh
    // timestamp restarts the priority window that protects this record from late library replies.
    _currentMusic.reset();
    _lastThirdPartyMetadataAt = _now();
    // Written directly because _setActivePlaybackPackageName skips the key source when the package
    // is already active.
    _lastThirdPartyMetadataKeySource = package;
    _setActivePlaybackPackageName(package);
    const QString identifier = _getMusicIdentifier(_thirdPartyMusicInfo.get(), nullptr);
    // An empty identifier keeps the previous ones, so an incomplete record does not erase what
    // later comparisons rely on.
    if (!identifier.isEmpty()) {
        _currentMusicIdentifier = identifier;
        _lastTrackFrameIdentifier = identifier;
    }
    _lastTrackFrameAt = _now();
    if (model.duration().value_or(0) > 0)
        _duration = double(*model.duration()) / 1000.0;
    // Comes after the duration update because the position is clamped to it: 245000 ms in a 240 s
    // song becomes 240.0. With an unknown duration only the lower bound applies, and a missing or
    // zero position leaves the current one alone.
    if (model.playPosition().value_or(0) > 0) {
        const double position = double(*model.playPosition()) / 1000.0;
        _currentPosition = _duration > 0 ? std::clamp(position, 0.0, _duration) : std::max(0.0, position);
    }
    _updateProgressPercentage();
    if (_isPlaying)
        _startProgressTimer();
    LogUtils::d(QStringLiteral("[MusicProvider] HTTP同步第三方当前播放: ") + incoming->title.value_or(QStringLiteral("未知歌曲"))
                + QStringLiteral(", source=") + package);
    _notifyListeners();
    return true;
}

// Decides whether the model may stand in for the session's song. The package has to agree, but a
// blank title or artist on either side is no contradiction; only two non-blank values can
// disagree. Titles ignore case, and artists are compared loosely.
bool MusicProvider::_httpCurrentMetadataMatchesThirdPartySnapshot(const MusicModel &model,
                                                                  const std::optional<QString> &artist,
                                                                  const QString &package,
                                                                  const std::optional<QString> &title) const
{
    const std::optional<QString> modelPackage = _sourcePackageFromHttpCurrentPlaying(model);
    if (!modelPackage || modelPackage->compare(package, Qt::CaseInsensitive) != 0)
        return false;
    const QString t = trimmedText(title);
    const QString mt = model.displayTitle().trimmed();
    if (!t.isEmpty() && !mt.isEmpty() && t.toLower() != mt.toLower())
        return false;
    if (_isBlank(artist) || _isBlank(model.artist()))
        return true;
    return _artistsMatchLoosely(artist, model.artist());
}

// True says that the package belongs to a streaming app and was handled here, even if the shared
// sync then skipped the snapshot. False leaves the reply to the caller.
bool MusicProvider::syncThirdPartyPlaybackSnapshotFromHttp(const std::optional<QString> &album,
                                                           const std::optional<QString> &artist,
                                                           const std::optional<MusicModel> &model,
                                                           std::optional<qint64> durationMs,
                                                           const std::optional<QString> &mediaId,
                                                           const std::optional<QString> &mediaIdentity,
                                                           const std::optional<QString> &packageName,
                                                           const std::optional<QString> &title)
{
    const std::optional<QString> packageOpt = trimmedNonBlank(packageName);
    if (!packageOpt || !_isThirdPartyAppMetadataSource(packageOpt))
        return false;
    const QString package = *packageOpt;
    const ThirdPartyMusicInfo *current = _thirdPartyMusicInfo.get();
    const bool sameSource = current && trimmedNonBlank(firstSource(*current))
                            && trimmedNonBlank(firstSource(*current))->compare(package, Qt::CaseInsensitive) == 0;
    std::optional<QString> replyId = trimmedNonBlank(mediaId);
    if (!replyId)
        replyId = trimmedNonBlank(mediaIdentity);
    const std::optional<QString> currentId = _httpSnapshotIdentityFromInfo(current, package);
    // Decides whether gaps in the reply may be filled from the current record. A missing identity
    // on either side counts as the same song, but two different ones do not: with A1 held and B2
    // arriving without an artist, the artist stays empty instead of taking over that of A1.
    const bool continuing = sameSource && (!replyId || !currentId || *replyId == *currentId);

    std::optional<QString> resolvedTitle = trimmedNonBlank(title);
    std::optional<QString> resolvedArtist = trimmedNonBlank(artist);
    std::optional<QString> resolvedAlbum = trimmedNonBlank(album);
    if (continuing) {
        if (!resolvedTitle)
            resolvedTitle = current->title;
        if (!resolvedArtist)
            resolvedArtist = current->artist;
        if (!resolvedAlbum)
            resolvedAlbum = current->album;
    }
    // Zero stands for an unknown length, which the shared sync treats the same as an absent one.
    qint64 resolvedDuration = 0;
    if (durationMs.value_or(0) >= 1)
        resolvedDuration = *durationMs;
    else if (continuing)
        resolvedDuration = current->durationMs.value_or(0);

    // Without an identity from the reply, one is made from title and artist, such as Song|Ann, or
    // from whichever of them is present. If both are missing, the fixed word active is used, so
    // the path built below still has something after its colon.
    std::optional<QString> id = replyId;
    if (!id) {
        QStringList parts;
        if (resolvedTitle && !resolvedTitle->isEmpty())
            parts.append(*resolvedTitle);
        if (resolvedArtist && !resolvedArtist->isEmpty())
            parts.append(*resolvedArtist);
        id = trimmedNonBlank(parts.join(QLatin1Char('|')));
    }
    const QString identity = id.value_or(QStringLiteral("active"));

    std::optional<MusicModel> track;
    // A matching model is used whole, since it can carry details the session lacks, such as cover
    // art and audio format. Otherwise a track is built from the session's fields alone, so that
    // data of another song is not mixed in.
    if (model && _httpCurrentMetadataMatchesThirdPartySnapshot(*model, resolvedArtist, package, resolvedTitle)) {
        track = model;
    } else {
        if (model)
            LogUtils::d(QStringLiteral("[MusicProvider] HTTP当前播放元数据与活跃第三方来源或歌曲不一致，仅使用MediaSession快照: package=")
                        + package + QStringLiteral(", metadataSource=") + model->sourcePlatform()
                        + QStringLiteral(", metadataTitle=") + model->displayTitle() + QStringLiteral(", sessionTitle=")
                        + title.value_or(QString()));
        using T = MusicModel::Text;
        // Encoded as a URI component: the marks ! * ' ( ) stay as they are.
        MusicModel::Builder b(resolvedTitle.value_or(QString()),
                              QStringLiteral("external_") + package + QLatin1Char(':')
                                  + QString::fromLatin1(QUrl::toPercentEncoding(identity, "!*'()")));
        b.set(T::album, resolvedAlbum);
        b.set(T::artist, resolvedArtist);
        b.set(MusicModel::Int::duration, resolvedDuration);
        b.set(T::title, resolvedTitle);
        // Lets _sourcePackageFromHttpCurrentPlaying resolve the built track to this package at its
        // first test.
        b.set(T::sourcePlatform, package);
        b.set(T::sourceId, trimmedNonBlank(mediaId).value_or(identity));
        b.set(T::sourceCategory, QString());
        b.set(T::sourceTitle, QString());
        b.set(T::sourceSubtitle, QString());
        b.set(T::sourceCoverUrl, QString());
        b.set(T::platformURL, QString());
        track = b.build();
    }
    // The identity is passed next to the track because a matching model keeps its own path, which
    // need not contain it.
    _syncThirdPartyCurrentPlayingFromHttp(*track, identity);
    return true;
}

// Clears streaming state so that a library track can take over from an internal player's reply.
// Other packages are ignored. It does not notify listeners itself and leaves _currentMusic alone.
void MusicProvider::prepareForAuthoritativeHttpPlaybackSource(const std::optional<QString> &artist,
                                                              const std::optional<MusicModel> &model,
                                                              const std::optional<QString> &mediaId,
                                                              const std::optional<QString> &packageName,
                                                              const std::optional<QString> &title)
{
    const std::optional<QString> package = trimmedNonBlank(packageName);
    if (!_isInternalPlaybackPackage(package))
        return;
    const ThirdPartyMusicInfoPtr current = _thirdPartyMusicInfo;
    if (!current) {
        _setActivePlaybackPackageName(package);
        return;
    }
    // The rules are asked twice, first about the record alone and then about the record against
    // the reply. One objection is enough to return with the state intact, so both rounds must
    // finish before anything is cleared.
    for (const StreamingPlaybackRules *rules : _streamingRules)
        if (rules->keepsAgainstInternalPlayback(*current))
            return;
    // Holds a pointer into the caller's model, so it must not outlive this call.
    const StreamingInternalSnapshot snapshot{artist, model ? &*model : nullptr, mediaId, package, title};
    for (const StreamingPlaybackRules *rules : _streamingRules)
        if (rules->keepsAgainstInternalSnapshot(*current, snapshot))
            return;
    LogUtils::d(QStringLiteral("[MusicProvider] HTTP权威来源切回内部播放器，清除第三方快照: ")
                + current->metadataKeySource.value_or(current->actualSource().value_or(QString())) + QStringLiteral(" -> ")
                + *package);
    // The record, its timestamps, its identifiers and the rules' own memory go together. A
    // leftover identifier or timestamp would let later comparisons treat the dropped song as still
    // current.
    _thirdPartyMusicInfo.reset();
    _lastThirdPartyMetadataAt.reset();
    _lastThirdPartyMetadataKeySource.reset();
    _activePlaybackPackageName.reset();
    _currentMusicIdentifier = QString();
    _lastTrackFrameIdentifier.reset();
    _lastTrackFrameAt.reset();
    for (StreamingPlaybackRules *rules : _streamingRules)
        rules->forget();
    _resetProgress();
    _duration = 0;
    _clearOutputAudioInfoState();
}

// Marks playback as stopped but keeps the song and its position. Listeners are told only if
// something changed, so repeated idle replies stay quiet.
void MusicProvider::syncInactivePlaybackFromHttp(const QString &reason)
{
    bool changed = false;
    if (_hasTimelineSample())
        _timeline.setPlaying(false);
    if (_isPlaying) {
        _isPlaying = false;
        changed = true;
        LogUtils::d(QStringLiteral("[MusicProvider] HTTP同步无活跃播放，修正为暂停 (") + reason + QStringLiteral(")"));
    }
    // Checked apart from _isPlaying, so a player that is already paused still has its explicit
    // state corrected, and that alone counts as a change.
    if (_lastExplicitPlayingState != false) {
        _lastExplicitPlayingState = false;
        changed = true;
    }
    if (_activePlaybackPackageName) {
        _activePlaybackPackageName.reset();
        changed = true;
    }
    // Called in its own test so that the clearing runs even when an earlier step has already set
    // changed.
    if (_clearOutputAudioInfoState())
        changed = true;
    _stopProgressTimer();
    if (changed)
        _notifyListeners();
}

// Merges a reply into the current track without replacing its identity. The caller must already
// have decided that both describe the same song, because no such check is made here.
void MusicProvider::updateCurrentMusicAudioMetadata(const MusicModel &model, qint64 clientRequestStartedAtElapsedMs)
{
    if (!_currentMusic)
        return;
    // A reference to the current track itself, not a copy. It shows the merged values once
    // _currentMusic is assigned, so comparisons with the old state have to come before that.
    const MusicModel &old = *_currentMusic;
    MusicModel::Overrides o;
    o.format = preferNonBlankString(model.format(), old.format());
    o.coverArt = preferNonBlankString(model.coverArt(), old.coverArt());
    o.bitRate = TrackMetadataMerge::preferPositive(model.bitRate(), old.bitRate());
    o.sampleRate = TrackMetadataMerge::preferPositive(model.sampleRate(), old.sampleRate());
    o.channels = TrackMetadataMerge::preferPositive(model.channels(), old.channels());
    o.bitDepth = TrackMetadataMerge::preferPositive(model.bitDepth(), old.bitDepth());
    o.duration = TrackMetadataMerge::preferPositive(model.duration(), old.duration());
    // Here the held value wins, unlike the audio details above: with 7 held and 42 arriving, 7
    // stays, while a held 0 gives way to 42. Offsets are tested for presence instead, because 0 is
    // a valid start.
    o.trackId = old.trackId().value_or(0) >= 1 ? old.trackId() : model.trackId();
    o.startOffset = old.startOffset() ? old.startOffset() : model.startOffset();
    o.endOffset = old.endOffset() ? old.endOffset() : model.endOffset();

    std::optional<qint64> favorite = old.isFavorite();
    // Replies can arrive out of order, so the request's start time is compared with the last
    // favorite time for this track. With a user change at 5000, a request started at 4800 keeps
    // the user's choice, while one started at 5200 is accepted and ends the override. Without an
    // override, a request no newer than the last accepted one is ignored. A start time below 1
    // means the order is unknown, and the reply's value is taken.
    if (model.isFavorite()) {
        const QString identity = old.playbackIdentity();
        const qint64 s = clientRequestStartedAtElapsedMs;
        const std::optional<_FavoriteStateOverride> override = _favoriteStateOverrideFor(old);
        const auto w = _latestFavoriteOperationElapsedMs.constFind(identity);
        const bool hasW = w != _latestFavoriteOperationElapsedMs.constEnd();
        if (override) {
            if (s >= 1 && hasW && *w >= s) {
                favorite = override->isFavorite ? 1 : 0; // the reply left before the user's change
            } else {
                favorite = model.isFavorite();
                if (s >= 1)
                    _latestFavoriteOperationElapsedMs.insert(identity, s);
                _clearFavoriteStateOverride(old);
            }
        } else if (s >= 1) {
            if (!hasW || *w < s) {
                favorite = model.isFavorite();
                _latestFavoriteOperationElapsedMs.insert(identity, s);
            }
        } else {
            favorite = model.isFavorite();
        }
    }
    o.isFavorite = favorite;

    // copyWith keeps the old value for an empty override, which is what every merge above falls back to.
    const MusicModel merged = old.copyWith(o);
    // Stops polls that bring nothing new from notifying listeners. The favorite times and override
    // were already updated above, so that bookkeeping holds even when this returns.
    if (merged.format() == old.format() && merged.coverArt() == old.coverArt() && merged.bitRate() == old.bitRate()
        && merged.sampleRate() == old.sampleRate() && merged.channels() == old.channels()
        && merged.bitDepth() == old.bitDepth() && merged.duration() == old.duration() && merged.trackId() == old.trackId()
        && merged.startOffset() == old.startOffset() && merged.endOffset() == old.endOffset()
        && merged.isFavorite() == old.isFavorite())
        return;
    _currentMusic = merged;
    // Runs before the notification so that listeners find the same favorite state in both records.
    // An absent favorite counts as false.
    _syncCurrentLocalThirdPartyFavorite(favorite == 1);
    const MusicModel &now = *_currentMusic;
    LogUtils::d(QStringLiteral("[MusicProvider] 更新当前歌曲音频参数: format=") + now.format().value_or(QString())
                + QStringLiteral(", sampleRate=") + QString::number(now.sampleRate().value_or(0))
                + QStringLiteral(", channels=") + QString::number(now.channels().value_or(0))
                + QStringLiteral(", bitDepth=") + QString::number(now.bitDepth().value_or(0)));
    _notifyListeners();
}

// Touches the record only if it comes from a local source alias, describes the current library
// song and differs in its favorite flag. The record is const and shared, so a changed copy takes
// its place and anyone holding the old pointer keeps an unchanged snapshot.
void MusicProvider::_syncCurrentLocalThirdPartyFavorite(bool isFavorite)
{
    const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get();
    if (!info || !_isVlmLocalSourceAlias(info->actualSource()) || !_isSameAsCurrentLocalSong(*info)
        || info->collect == isFavorite)
        return;
    ThirdPartyMusicInfo::Overrides o;
    o.collect = isFavorite;
    _thirdPartyMusicInfo = std::make_shared<const ThirdPartyMusicInfo>(info->copyWith(o));
}

// Milliseconds become seconds, so 215500 gives 215.5, and a missing length gives 0. The streaming
// record is not cleared here; syncCurrentPlayingMusicFromHttp does that before calling.
void MusicProvider::adoptLocalMusicFromThirdParty(const MusicModel &model)
{
    _currentMusic = model;
    _duration = double(model.duration().value_or(0)) / 1000.0;
    _updateProgressPercentage();
    _notifyListeners();
}

// The path goes to whatever track is current, with no identity check, so the caller must know that
// it belongs to that track.
void MusicProvider::updateCurrentMusicLocalPath(const QString &localPath)
{
    if (!_currentMusic)
        return;
    MusicModel::Overrides o;
    o.localPath = localPath;
    _currentMusic = _currentMusic->copyWith(o);
    LogUtils::d(QStringLiteral("[MusicProvider] 更新本地封面路径: ") + _currentMusic->displayTitle() + QStringLiteral(" -> ")
                + localPath);
    _notifyListeners();
}

void MusicProvider::updateCurrentMusicInformation(const std::optional<QString> &album, const std::optional<QString> &artist,
                                                  const std::optional<QString> &genre, const MusicModel &edited,
                                                  const QString &title)
{
    // The edited track may no longer be the one playing; without this test its texts would land on
    // another song.
    if (!_currentMusic || !_currentMusic->hasSamePlaybackIdentity(edited))
        return;
    MusicModel::Overrides o;
    // Both name fields receive the new title, so neither is left with the old text.
    o.name = title;
    o.title = title;
    o.artist = artist;
    o.album = album;
    o.genre = genre;
    _currentMusic = _currentMusic->copyWith(o);
    // A streaming-style record of the same library song repeats these texts, so it gets the title,
    // artist and album too. Otherwise it would go on showing the old ones.
    if (_thirdPartyMusicInfo && _isSameAsCurrentLocalSong(*_thirdPartyMusicInfo)) {
        ThirdPartyMusicInfo::Overrides t;
        t.title = title;
        t.artist = artist;
        t.album = album;
        _thirdPartyMusicInfo = std::make_shared<const ThirdPartyMusicInfo>(_thirdPartyMusicInfo->copyWith(t));
    }
    LogUtils::d(QStringLiteral("[MusicProvider] 已更新当前歌曲信息: ") + title);
    _notifyListeners();
}
