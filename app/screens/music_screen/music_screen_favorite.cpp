// The heart of the now-playing page: it flips the favourite of what plays, by the library road
// (the device's own favourites of its library) or by the service road (the streaming app on the
// device that plays the track).
#include "screens/music_screen/music_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/local_track_path_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/managed_music_source_policy.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/task_utils.h"
#include "data/models/music_model.h"
#include "data/models/now_playing_snapshot.h"
#include "data/models/third_party_music_info.h"
#include "generated/l10n/app_localizations.h"
#include "screens/music_screen/music_screen_queue_rules.h"
#include "screens/music_screen/music_screen_queue_sheet.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

using namespace MusicScreenQueue;

namespace {

void log(const QString &text) { LogUtils::i(QStringLiteral("[MusicScreen] ") + text); }

QString trimmed(const std::optional<QString> &v) { return v ? v->trimmed() : QString(); }

// A track id of 0 counts as no id, so callers may fill it from another source.
bool isZeroOrAbsent(const std::optional<qint64> &v) { return !v || *v == 0; }

} // namespace

// Turns the empty string for an unknown value into nullopt, so callers can try one hint after
// another.
std::optional<QString> MusicScreen::_resolveFavoriteSourceValue(const QString &value)
{
    const QString package = _resolveManagedPlaylistSourceFromValue(value);
    return package.isEmpty() ? std::nullopt : std::optional<QString>(package);
}

// Offers everything that may name the app to the policy and returns the app id of the match.
// Without info the result is nullopt even if activeSource is set;
// _buildExternalFavoriteInfoFromCurrentMusic then tries the active package itself.
std::optional<QString> MusicScreen::_resolveExternalFavoriteSource(const ThirdPartyMusicInfo *info,
                                                                   const std::optional<QString> &activeSource)
{
    if (!info)
        return std::nullopt;
    const std::optional<ManagedMusicSource> source = ManagedMusicSourcePolicy::resolve(
        activeSource.value_or(QString()), info->actualSource().value_or(QString()), info->metadataKeySource.value_or(QString()),
        info->songPath.value_or(QString()), info->source.value_or(QString()));
    if (!source)
        return std::nullopt;
    return ManagedMusicSourcePolicy::appId(*source);
}

// Writes the song id in the path form used for the app. Package "com.a" with id 42, being neither
// of the two special cases, gives "external_com.a:42".
QString MusicScreen::_buildExternalFavoriteSongPath(const QString &package, const QString &songId)
{
    if (package == kKugouHifiPackage)
        return QStringLiteral("kugouhifi://song?songId=") + songId;
    if (package == kAppleMusicPackage)
        return QStringLiteral("applemusic:song:") + songId;
    return QStringLiteral("external_") + package + u':' + songId;
}

// Describes a library song as a track of a streaming app, so that _toggleExternalFavorite can
// handle it. It needs both an app and a song id for that app, and returns nullopt when either
// can't be found, which leaves the library road to the caller.
std::optional<ThirdPartyMusicInfo> MusicScreen::_buildExternalFavoriteInfoFromCurrentMusic(const MusicModel &song,
                                                                                         const ThirdPartyMusicInfo *info) const
{
    const MusicProvider *music = m_p.music;
    std::optional<QString> source = _resolveExternalFavoriteSource(info, music->activePlaybackPackageName());
    if (!source) {
        // These hints are tried only when info named no app, and the active package goes before
        // the metadata key source.
        const QString active = trimmed(music->activePlaybackPackageName());
        const QString keySource = music->controlMetadataKeySource().trimmed();
        if (!active.isEmpty())
            source = _resolveFavoriteSourceValue(active);
        if (!source && !keySource.isEmpty())
            source = _resolveFavoriteSourceValue(keySource);
        // The device's own player names no app: the song's own platform decides.
        if (!source)
            for (const QString &value : {song.sourcePlatform(), song.platformURL(), song.path()})
                if ((source = _resolveFavoriteSourceValue(value)))
                    break;
    }
    if (!source)
        return std::nullopt;
    std::optional<QString> songId;
    // The first field that yields a non-empty id for this app wins. An empty id is reset, so that
    // the check after the loop sees it as missing.
    for (const QString &value : {song.sourceId(), song.path(), song.platformURL()}) {
        songId = _resolveExternalSongIdBySource(*source, value);
        if (songId && !songId->isEmpty())
            break;
        songId.reset();
    }
    if (!songId)
        return std::nullopt;
    ThirdPartyMusicInfo built;
    built.title = song.displayTitle();
    const QString artist = song.artist().value_or(QString());
    // Only a blank artist is replaced; any other keeps its text untrimmed.
    built.artist = artist.trimmed().isEmpty() ? QStringLiteral("未知艺术家") : artist;
    built.album = song.album();
    built.composer = song.composer();
    built.genre = song.genre();
    built.durationMs = song.duration();
    built.artworkUrl = song.coverArt();
    built.format = song.format();
    built.channels = song.channels();
    built.bitDepth = song.bitDepth();
    built.sampleRateKhz = MusicScreenRules::_getSampleRateKhz(MusicScreenRules::TrackAudio::of(song));
    built.bitRateKbps = MusicScreenRules::_musicBitRateKbps(song);
    // Both fields carry the app, because the toggle resolves the source again from this info.
    built.source = *source;
    built.metadataKeySource = *source;
    // The song stores its favourite state as a number, and only 1 counts as set.
    built.collect = song.isFavorite().value_or(0) == 1;
    // The path is rebuilt from the id found above, so it has the app's form even when the id came
    // from another field.
    built.songPath = _buildExternalFavoriteSongPath(*source, *songId);
    built.trackId = song.trackId();
    return built;
}

// The caller can't await, so the task runs detached and reports its end through commandFinished.
void MusicScreen::_toggleFavorite()
{
    runDetached(_toggleFavoriteTask(), QStringLiteral("now playing favourite"));
}

QCoro::Task<> MusicScreen::_toggleFavoriteTask()
{
    if (!m_p.music || !m_p.connection) {
        Q_EMIT commandFinished();
        co_return;
    }
    // No commandFinished here: the request already running sends it when it ends, and a second tap
    // must not announce that end early.
    if (_isLocalFavoriteInFlight) {
        log(QStringLiteral("本地收藏请求处理中，忽略重复点击"));
        co_return;
    }
    MusicProvider *music = m_p.music;
    // Without a queue sheet the list is empty, and the info is resolved with no rows to match.
    const QList<CurrentPlaylistItem> rows = m_queue ? m_queue->items() : QList<CurrentPlaylistItem>();
    const std::optional<ThirdPartyMusicInfo> info = _resolvePlaylistBackedThirdPartyInfo(music->thirdPartyMusicInfo().get(), rows);
    const std::optional<QString> active = music->activePlaybackPackageName();
    std::optional<ThirdPartyMusicInfo> candidate;
    // The app track's info is used as it is when it leads to a known app. Otherwise the current
    // song is tried, with info still passed along as a hint.
    if (info && _resolveExternalFavoriteSource(&*info, active))
        candidate = info;
    else if (music->currentMusic())
        candidate = _buildExternalFavoriteInfoFromCurrentMusic(*music->currentMusic(), info ? &*info : nullptr);
    if (candidate) {
        if (const std::optional<QString> source = _resolveExternalFavoriteSource(&*candidate, active)) {
            log(QStringLiteral("使用第三方收藏链路: source=") + *source + QStringLiteral(", songPath=") + trimmed(candidate->songPath));
            co_await _toggleExternalFavorite(*candidate);
            co_return;
        }
    }
    // An app track that belongs to no known app has no road here, so the command ends without a
    // message. A local source, or no info at all, goes on to the library road.
    if (!music->isLocalSource() && info) {
        Q_EMIT commandFinished();
        co_return;
    }
    co_await _toggleLocalFavorite(info);
}

// Works out title, path, track id, start offset and present state from the song or the info, fills
// gaps from the device's last snapshot, and then sends the opposite state. The info is taken by
// value so that it lives in the coroutine frame across the wait.
QCoro::Task<> MusicScreen::_toggleLocalFavorite(std::optional<ThirdPartyMusicInfo> info)
{
    MusicProvider *music = m_p.music;
    MdnsDeviceProvider *connection = m_p.connection;
    const S &s = S::of(this);
    if (!connection->isHttpMainPathUsable()) {
        _showErrorMessage(s.deviceNotConnectedPleaseConnect());
        Q_EMIT commandFinished();
        co_return;
    }
    // This is a copy, because the provider may move to another song while the request is running.
    const std::optional<MusicModel> song = music->currentMusic();
    if (!song && !info) {
        _showErrorMessage(s.noPlayback());
        Q_EMIT commandFinished();
        co_return;
    }
    // A reference into the connection's state, used only before the co_await; the snapshot may
    // change during the wait.
    const std::optional<NowPlayingSnapshot> &snapshot = connection->playbackCommands().lastNowPlayingSnapshot();
    const bool snapshotLocal = snapshot && snapshot->sourceKind == QLatin1String("local");
    // Paths are compared without their track suffix and in lower case. The string stays empty for
    // a snapshot that isn't local, which switches off the matching below.
    const QString snapshotStripped = snapshotLocal ? LocalTrackPathUtils::stripTrackSuffix(snapshot->songPath).toLower() : QString();
    QString title;
    QString path;
    std::optional<qint64> trackId;
    std::optional<qint64> startOffset;
    bool favorite = false;
    if (!song) {
        title = info->title.value_or(QStringLiteral("未知歌曲"));
        path = info->songPath.value_or(QString());
        trackId = info->trackId;
        startOffset = info->startOffset;
        // The snapshot may fill gaps only if it describes the same file.
        if ((!startOffset || isZeroOrAbsent(trackId)) && snapshotLocal && !snapshotStripped.isEmpty()
            && snapshotStripped == LocalTrackPathUtils::stripTrackSuffix(path).toLower()) {
            // Two known but different track ids mean different tracks of one file. Info 3 against
            // snapshot 5 takes nothing over, while info 0 against snapshot 5 takes id 5.
            const bool conflicting = !isZeroOrAbsent(info->trackId) && snapshot->trackId && *info->trackId != *snapshot->trackId;
            if (!conflicting) {
                if (isZeroOrAbsent(trackId))
                    trackId = snapshot->trackId;
                if (!startOffset)
                    startOffset = snapshot->startOffset;
            }
        }
        favorite = info->collect.value_or(false);
        log(QStringLiteral("使用第三方音乐信息: ") + title + QStringLiteral(", 路径: ") + path + QStringLiteral(", 当前收藏状态: ")
            + (favorite ? QStringLiteral("true") : QStringLiteral("false")));
        if (path.trimmed().isEmpty()) {
            _showErrorMessage(s.songPathMissing());
            Q_EMIT commandFinished();
            co_return;
        }
    } else {
        title = song->displayTitle();
        path = song->path();
        trackId = song->trackId();
        startOffset = song->startOffset();
        const QString songStripped = LocalTrackPathUtils::stripTrackSuffix(path).toLower();
        // Paths with these prefixes do not name a file in the library, so a matching snapshot may
        // replace them below.
        const bool prefixed = path.startsWith(QLatin1String("com.velmora.vlmplayer|")) || path.startsWith(QLatin1String("external_"));
        bool matches = false;
        if (snapshotLocal && !snapshotStripped.isEmpty()) {
            const QString a = title.trimmed().toLower();
            const QString b = snapshot->title.trimmed().toLower();
            // Any one of three signs is enough: the same path, the same non-empty title ignoring
            // case and outer spaces, or, for a prefixed path, the same track id. The id must be at
            // least 1, since two absent ids would also compare equal.
            matches = songStripped == snapshotStripped || (!a.isEmpty() && a == b)
                      || (prefixed && song->trackId().value_or(0) >= 1 && song->trackId() == snapshot->trackId);
        }
        if (matches) {
            // A real path of the song is kept, and only a prefixed or empty one gives way to the
            // snapshot's.
            if (prefixed || songStripped.isEmpty())
                path = snapshot->songPath;
            if (isZeroOrAbsent(trackId))
                trackId = snapshot->trackId;
            if (!startOffset)
                startOffset = snapshot->startOffset;
            // The device's snapshot decides the present state when it carries one, and the song's
            // own flag is the fallback.
            favorite = snapshot->favorite ? *snapshot->favorite : song->isFavorite().value_or(0) == 1;
        } else {
            favorite = song->isFavorite().value_or(0) == 1;
        }
        if ((isZeroOrAbsent(trackId) || !startOffset) && info) {
            const QString infoStripped = LocalTrackPathUtils::stripTrackSuffix(info->songPath.value_or(QString())).toLower();
            // The info is the last source for gaps and must match the song's original path, not
            // one taken from the snapshot. A known track id must also agree: id 4 accepts an
            // offset from info 4 but not from info 5.
            if (!infoStripped.isEmpty() && infoStripped == songStripped && (isZeroOrAbsent(trackId) || trackId == info->trackId)) {
                if (info->trackId && *info->trackId > 0)
                    trackId = info->trackId;
                if (!startOffset)
                    startOffset = info->startOffset;
            }
        }
    }
    // Checked after the snapshot had its chance, so a prefixed song path passes if a file path
    // replaced it. Blank and synthetic paths end with the same message, and only the synthetic one
    // is logged.
    if (path.trimmed().isEmpty() || LocalTrackPathUtils::isSyntheticPlaybackPath(path)) {
        if (!path.trimmed().isEmpty())
            log(QStringLiteral("拒绝使用合成播放路径执行收藏操作: ") + path);
        _showErrorMessage(s.songPathMissing());
        Q_EMIT commandFinished();
        co_return;
    }
    // Set after the last early exit, so no return above can leave it on and block later taps.
    _isLocalFavoriteInFlight = true;
    const bool target = !favorite;
    log(QStringLiteral("切换收藏状态: ") + title + QStringLiteral(" -> ") + (target ? QStringLiteral("true") : QStringLiteral("false")));
    // Taken before sending, so the provider learns when the change began and not when the reply
    // came.
    const qint64 startedAt = MonotonicClock::elapsedMilliseconds();
    // The page and the provider can each be destroyed during the wait, so they are guarded
    // separately.
    QPointer<MusicScreen> self(this);
    QPointer<MusicProvider> provider(music);
    bool ok = false;
    QString failure;
    try {
        ok = co_await connection->favorites().collectSongViaWebSocket(target ? 1 : 0, title, path, startOffset, trackId);
    } catch (...) {
        // Catching everything lets the code below run and clear the flag. ok is still false here,
        // so even an exception with an empty text ends in the failure branch.
        failure = errorText(std::current_exception());
    }
    if (!failure.isEmpty()) {
        log(QStringLiteral("切换收藏状态异常: ") + failure);
        if (self)
            _showErrorMessage(S::of(this).webSocketError(failure));
    } else if (!ok) {
        if (self)
            _showErrorMessage(S::of(this).operationFailedRetry());
    } else if (provider) {
        // The provider is updated even if the page is gone, and only after the device confirmed.
        // The branch follows where the state was read from: the current song or the app track.
        if (song)
            provider->updateCurrentMusicFavoriteStatus(target, startedAt);
        else
            provider->updateThirdPartyMusicFavoriteStatus(target);
    }
    if (!self)
        co_return;
    _isLocalFavoriteInFlight = false;
    Q_EMIT commandFinished();
}

// Sends the opposite favourite state to the streaming app over HTTP. Kugou HiFi is updated before
// the request and rolled back on failure; the other sources change only after success.
QCoro::Task<> MusicScreen::_toggleExternalFavorite(ThirdPartyMusicInfo info)
{
    if (_isExternalFavoriteInFlight) {
        log(QStringLiteral("第三方收藏HTTP请求处理中，忽略重复点击"));
        co_return;
    }
    MusicProvider *music = m_p.music;
    const S &s = S::of(this);
    const std::optional<QString> source = _resolveExternalFavoriteSource(&info, music->activePlaybackPackageName());
    if (!source) {
        _showErrorMessage(s.operationFailedRetry());
        Q_EMIT commandFinished();
        co_return;
    }
    const std::optional<QString> songId = _resolveExternalSongId(&info, *source);
    if (!songId || songId->isEmpty()) {
        _showErrorMessage(s.songPathMissing());
        Q_EMIT commandFinished();
        co_return;
    }
    _isExternalFavoriteInFlight = true;
    const bool previous = info.collect.value_or(false);
    const bool target = !previous;
    if (*source == kAppleMusicPackage && !target) {
        // Apple Music favourites can be added from here, not removed.
        _showInfoMessage(QStringLiteral("Apple Music 暂不支持远程取消收藏"));
        // This exit comes after the flag was set, so it has to clear it itself.
        _isExternalFavoriteInFlight = false;
        Q_EMIT commandFinished();
        co_return;
    }
    const bool kugou = *source == kKugouHifiPackage;
    if (kugou) {
        // Done before the request, so the heart reacts at once. The rollback below needs the same
        // song id together with the old and new states.
        music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).updateFavoriteStatus(target, *songId);
        log(QStringLiteral("[MusicScreen] 酷狗HiFi收藏状态乐观更新: songId=") + *songId + QStringLiteral(" -> ")
            + (target ? QStringLiteral("true") : QStringLiteral("false")));
    }
    MdnsDeviceProvider::ExternalFavorite favorite;
    favorite.album = info.album;
    favorite.artist = info.artist;
    favorite.coverUrl = info.artworkUrl;
    favorite.flag = target ? 1 : 0;
    favorite.songId = *songId;
    favorite.songName = info.title.value_or(QStringLiteral("未知歌曲"));
    // A blank path is replaced by one built from the id; any other is sent unchanged.
    favorite.songPath = trimmed(info.songPath).isEmpty() ? _buildExternalFavoriteSongPath(*source, *songId) : *info.songPath;
    favorite.source = *source;
    QPointer<MusicScreen> self(this);
    QPointer<MusicProvider> provider(music);
    bool ok = false;
    QString failure;
    try {
        ok = co_await m_p.connection->favorites().externalFavoriteViaHttp(favorite);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The exception is only logged here. ok is still false, so the branch below rolls back and
    // shows the message.
    if (!failure.isEmpty())
        log(QStringLiteral("发送第三方收藏HTTP指令异常: ") + failure);
    if (ok && provider) {
        // Kugou HiFi already has its new state from the early update.
        if (!kugou)
            provider->updateThirdPartyMusicFavoriteStatus(target);
        if (const std::optional<MusicModel> &song = provider->currentMusic()) {
            const std::optional<QString> songPathId = _resolveExternalSongIdBySource(*source, song->path());
            // The song may have changed during the wait, so it is marked only if its path yields
            // the same id for this app.
            if (songPathId == songId)
                provider->updateCurrentMusicFavoriteStatus(target);
        }
    } else if (!ok) {
        if (kugou && provider)
            provider->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
                .rollbackFavoriteStatus(target, previous, *songId);
        if (self)
            _showErrorMessage(S::of(this).operationFailedRetry());
    }
    if (!self)
        co_return;
    _isExternalFavoriteInFlight = false;
    Q_EMIT commandFinished();
}

// Puts the heart back to restore when the device reports that the change failed. An empty or
// different song name leaves the state alone, but the message is shown in either case.
void MusicScreen::_onCollectFailure(const QString &songName, bool restore)
{
    MusicProvider *music = m_p.music;
    if (!music)
        return;
    // A late "fail" may concern an earlier song: the heart of another track is left alone.
    const QString current = music->currentMusic() ? music->currentMusic()->displayTitle()
                                                  : (music->thirdPartyMusicInfo() ? music->thirdPartyMusicInfo()->title.value_or(QString())
                                                                                  : QString());
    if (!songName.isEmpty() && songName == current) {
        // The current song goes first, in the same order in which its title was chosen for the
        // comparison.
        if (music->currentMusic())
            music->updateCurrentMusicFavoriteStatus(restore);
        else if (music->thirdPartyMusicInfo())
            music->updateThirdPartyMusicFavoriteStatus(restore);
    }
    ToastUtils::show(this, localizeHardcodedUiText(S::of(this).favoriteFailed()), 2000);
}

// Only shows the message that fits the new state. No favourite status is changed here, so the song
// name isn't needed.
void MusicScreen::_onCollectSuccess(const QString &, bool favorite)
{
    const S &s = S::of(this);
    _showInfoMessage(favorite ? s.favoriteAdded() : s.favoriteRemoved());
}
