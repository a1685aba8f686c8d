// The lyrics page's lyric search, AI search, lyric settings and cache actions.
#include "screens/lyrics/lyrics_page.h"

#include "data/models/third_party_music_info.h"
#include "data/services/lyrics_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/device_scope.h"
#include "screens/lyrics/lyric_loading_overlay.h"
#include "screens/lyrics/ai_search_button.h"
#include "screens/lyrics/lyric_search_sheets.h"
#include "screens/lyrics/lyric_settings_sheet.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/music_provider.h"

#include <QtCore/QPointer>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using namespace LyricReplyRules;

namespace {

std::optional<int> wholeSecondsUp(std::optional<qint64> ms)
{
    if (!ms || *ms < 1)
        return std::nullopt;
    return int((*ms + 999) / 1000);
}

std::optional<qint64> positiveId(std::optional<qint64> id) { return id && *id >= 1 ? id : std::nullopt; }

QString lyricsOfReply(const Json &reply) { return _normalizeLyricsText(firstPresent(reply, {"lyrics", "lrcText", "lrc_text"})); }

QString fetchSourceOf(const std::optional<Json> &reply)
{
    return reply ? textOf(firstPresent(*reply, {"fetchSource", "fetch_source"})).trimmed().toLower() : QString();
}

LyricsClient::LyricTrack lyricTrack(const QString &album, const QString &artist, std::optional<int> durationSec, const QString &musicPath,
                                  const QString &title, std::optional<qint64> trackId,
                                  const std::optional<LyricsPage::ExternalIdentity> &identity)
{
    LyricsClient::LyricTrack track;
    track.album = album;
    track.artist = artist;
    track.durationSec = durationSec.value_or(0);
    track.musicPath = musicPath;
    track.title = title;
    if (identity) {
        track.remoteSourceId = identity->remoteSourceId;
        track.songId = identity->songId;
        track.sourcePlatform = identity->sourcePlatform;
    } else {
        track.trackId = trackId;
    }
    return track;
}

// The album and the duration come from the library first, whatever the realtime preference.
LyricsClient::LyricTrack libraryFirstLyricTrack(const LyricsPage::CurrentTrack &current)
{
    const auto &[song, info, track, identity, musicPath] = current;
    QString album = song ? song->album().value_or(QString()) : QString();
    if (album.isEmpty() && info)
        album = info->album.value_or(QString());
    const std::optional<qint64> durationMs = song && song->duration() ? song->duration() : info ? info->durationMs : std::nullopt;
    return lyricTrack(album, track.artist, wholeSecondsUp(durationMs), musicPath, track.songName, track.trackId, identity);
}

// The height of a sheet that takes a share of the window.
int windowHeightOf(QWidget *context)
{
    Navigator *root = Navigator::rootOf(context);
    return root ? root->height() : context->window()->height();
}

} // namespace

void LyricsPage::setAiDisableAutoScroll(bool value)
{
    if (_aiDisableAutoScroll == value)
        return;
    _aiDisableAutoScroll = value;
    if (_autoScrollSuppressed())
        _stopScrollAnimation();
    update();
}

// ---- Manual search.

void LyricsPage::_openSearchFromSongCard()
{
    if (!_musicProvider)
        return;
    const MusicModel *song = _musicProvider->currentMusic() ? &*_musicProvider->currentMusic() : nullptr;
    const ThirdPartyMusicInfo *info = _musicProvider->thirdPartyMusicInfo().get();
    QString title;
    QString artist;
    QString path;
    if (song) {
        title = song->displayTitle();
        artist = song->artist().value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家") : *song->artist();
        path = song->path();
    } else if (info) {
        title = info->title.value_or(QString()).trimmed().isEmpty() ? QStringLiteral("未知歌曲") : *info->title;
        artist = info->artist.value_or(QString());
    }
    if (path.isEmpty() && info)
        path = info->songPath.value_or(QString());
    std::optional<qint64> trackId = song ? positiveId(song->trackId()) : std::nullopt;
    if (!trackId && info)
        trackId = positiveId(info->trackId);
    std::optional<qint64> durationMs = song ? song->duration() : std::nullopt;
    if (!durationMs && info)
        durationMs = info->durationMs;
    _showNetworkLyricSearchSheet(wholeSecondsUp(durationMs), artist, title, path, trackId);
}

void LyricsPage::_showNetworkLyricSearchSheet(std::optional<int> durationSec, const QString &artist, const QString &title,
                                              const QString &musicPath, std::optional<qint64> trackId)
{
    QPointer<LyricsPage> self(this);
    auto holder = std::make_shared<QPointer<QWidget>>();
    NetworkLyricSearchSheet::Inputs in;
    in.title = title;
    in.artist = _normalizeArtistForSearchInput(artist);
    in.musicPath = musicPath;
    in.trackId = trackId;
    in.showSnackBar = [self](const QString &text) {
        if (self)
            self->_showPageSnackBar(text);
    };
    in.onResults = [self, holder, musicPath, trackId, title](const QString &typedTitle, const QString &typedArtist,
                                                             const QList<LyricCandidate> &candidates, bool sync) {
        if (*holder)
            closeRouteOf(*holder);
        if (self)
            self->_showNetworkLyricSearchResultSheet(typedArtist, musicPath, candidates, sync, typedTitle.isEmpty() ? title : typedTitle,
                                                     trackId);
    };
    in.onNotFound = [self, holder, musicPath, trackId, durationSec](const QString &typedTitle, const QString &typedArtist, bool sync) {
        if (*holder)
            closeRouteOf(*holder);
        if (self)
            self->_showLyricNotFoundSheet(typedArtist, durationSec, musicPath, sync, typedTitle, trackId);
    };
    showAppBottomSheet(this, [in, holder]() -> QWidget * {
        auto *sheet = new NetworkLyricSearchSheet(in);
        *holder = sheet;
        return sheet;
    });
}

void LyricsPage::_showNetworkLyricSearchResultSheet(const QString &artist, const QString &musicPath, const QList<LyricCandidate> &candidates,
                                                    bool syncSongInfo, const QString &title, std::optional<qint64> trackId)
{
    QPointer<LyricsPage> self(this);
    auto chosen = [self, musicPath, syncSongInfo, trackId](const LyricCandidate &candidate) {
        if (self)
            self->_applyLyricCandidateAndRefresh(true, false, musicPath, candidate, syncSongInfo, trackId);
    };
    showAppBottomSheet(this, [title, candidates, artist, chosen]() -> QWidget * {
        return buildLyricSearchResultSheet(title, candidates, artist, chosen);
    });
}

void LyricsPage::_showLyricNotFoundSheet(const QString &artist, std::optional<int> durationSec, const QString &musicPath, bool syncSongInfo,
                                         const QString &title, std::optional<qint64> trackId)
{
    QPointer<LyricsPage> self(this);
    auto holder = std::make_shared<QPointer<QWidget>>();
    AiSearchButton::Inputs ai;
    ai.title = title;
    ai.artist = artist;
    ai.musicPath = musicPath;
    ai.trackId = trackId;
    ai.durationSec = durationSec;
    ai.syncSongInfo = syncSongInfo;
    ai.resolveCurrentLyricKey = [self]() -> std::optional<QString> { return self ? self->_resolveCurrentLyricKey() : std::nullopt; };
    ai.onResult = [self, holder, musicPath, syncSongInfo, trackId](const QList<LyricCandidate> &candidates, const QString &key) {
        if (!self || candidates.isEmpty() || self->_resolveCurrentLyricKey() != key)
            return;
        if (*holder)
            closeRouteOf(*holder);
        self->_applyLyricCandidateAndRefresh(false, true, musicPath, candidates.first(), syncSongInfo, trackId, key);
    };
    auto back = [self, durationSec, artist, title, musicPath, trackId] {
        if (self)
            self->_showNetworkLyricSearchSheet(durationSec, artist, title, musicPath, trackId);
    };
    showAppBottomSheet(this, [back, ai, holder]() -> QWidget * {
        QWidget *sheet = buildLyricNotFoundSheet(back, ai);
        *holder = sheet;
        return sheet;
    });
}

QCoro::Task<> LyricsPage::_applyLyricCandidateAndRefresh(bool applyToDevice, bool forceAi, QString musicPath, LyricCandidate candidate,
                                                         bool syncSongInfo, std::optional<qint64> trackId,
                                                         std::optional<QString> expectedLyricKey)
{
    QPointer<LyricsPage> self(this);
    const bool isAi = forceAi || _isAiCandidate(candidate);
    const QString lyrics = candidate.lrcText.trimmed();
    if (applyToDevice && !candidate.candidateId.isEmpty()) {
        Json body = Json::object();
        body["candidate_id"] = candidate.candidateId.toStdString();
        body["title"] = candidate.title.toStdString();
        body["artist"] = candidate.artist.toStdString();
        body["sync_song_info"] = syncSongInfo;
        if (trackId && *trackId > 0) {
            body["track_id"] = *trackId;
            body["cue_track_id"] = *trackId;
        }
        const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().applyManualLyricCandidate(musicPath, body, trackId);
        if (!self)
            co_return;
        if (!reply || !reply->is_object() || !_parseBool(firstPresent(*reply, {"applied"}))) {
            const QString message = messageOf(reply);
            ToastUtils::show(this, message.isEmpty() ? S::of(this).lyricsSearchFailedRetry() : message);
            Q_EMIT lyricActionSettled();
            co_return;
        }
    }
    if (isAi)
        co_await _refreshAiDisableAutoScrollSetting();
    if (!self)
        co_return;
    if (!lyrics.isEmpty()) {
        const LyricModel parsed = LyricService::_parseLrcContent(lyrics);
        if (!parsed.lines.isEmpty())
            _adoptResolvedLyric(parsed, isAi, expectedLyricKey);
    }
    Q_EMIT lyricActionSettled();
}

// ---- AI deep search.

QCoro::Task<> LyricsPage::_triggerAiDeepSearch()
{
    QPointer<LyricsPage> self(this);
    if (!_musicProvider)
        co_return;
    const CurrentTrack current = _currentTrack();
    if (current.track.songName.trimmed().isEmpty() && current.track.path.trimmed().isEmpty()) {
        ToastUtils::show(this, S::of(this).lyricsSearchFailedRetry());
        Q_EMIT lyricActionSettled();
        co_return;
    }
    _isLoadingLyric = true;
    _rebuildListState();
    const LyricsClient::LyricTrack request = libraryFirstLyricTrack(current);
    const QString failed = S::of(this).lyricsSearchFailedRetry();
    try {
        const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().searchLyricsByAi(request);
        if (!self)
            co_return;
        const std::optional<qint64> code = reply && reply->contains("code") ? _parseCode(reply->at("code")) : std::nullopt;
        const QString lyrics = reply ? lyricsOfReply(*reply) : QString();
        if (code != 0 || lyrics.isEmpty()) {
            _isLoadingLyric = false;
            _rebuildListState();
            const QString message = messageOf(reply);
            ToastUtils::show(this, message.isEmpty() ? failed : message);
            Q_EMIT lyricActionSettled();
            co_return;
        }
        const QString source = fetchSourceOf(reply);
        const bool isAi = source == QLatin1String("ai") || source == QLatin1String("ai_live");
        if (isAi)
            co_await _refreshAiDisableAutoScrollSetting();
        if (!self)
            co_return;
        const LyricModel parsed = LyricService::_parseLrcContent(lyrics);
        if (parsed.lines.isEmpty()) {
            _isLoadingLyric = false;
            _rebuildListState();
            ToastUtils::show(this, failed);
        } else {
            _adoptResolvedLyric(parsed, isAi);
        }
        Q_EMIT lyricActionSettled();
        co_return;
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    _isLoadingLyric = false;
    _rebuildListState();
    ToastUtils::show(this, failed);
    Q_EMIT lyricActionSettled();
}

void LyricsPage::_showAiLyricsDisclaimerSheet()
{
    showAppBottomSheet(this, [] { return buildAiLyricsDisclaimerSheet(); });
}

// ---- Lyric settings and caches.

void LyricsPage::_showAiLyricsSettingsSheet()
{
    QPointer<LyricsPage> self(this);
    AiLyricsSettingsSheet::Inputs in;
    in.setPageStaticDisplay = [self](bool on) {
        if (self)
            self->setAiDisableAutoScroll(on);
    };
    in.clearCurrentCache = [self] {
        if (self)
            self->_clearCurrentLyricCacheAndReload();
    };
    in.clearAllCache = [self] {
        if (self)
            self->_clearAllLyricCacheAndReload();
    };
    in.deepSearch = [self] {
        if (self)
            self->_triggerAiDeepSearch();
    };
    const int height = AiLyricsSettingsSheet::heightFor(windowHeightOf(this));
    showAppBottomSheet(this, [in, height]() -> QWidget * {
        auto *sheet = new AiLyricsSettingsSheet(in);
        sheet->setFixedHeight(std::max(0, height - 28));
        return sheet;
    });
}

QCoro::Task<> LyricsPage::_clearAllLyricCacheAndReload()
{
    QPointer<LyricsPage> self(this);
    if (!_musicProvider)
        co_return;
    const QString done = S::of(this).lyricsClearAllCacheDone();
    const QString failed = S::of(this).lyricsSearchFailedRetry();
    const MusicModel *song = _musicProvider->currentMusic() ? &*_musicProvider->currentMusic() : nullptr;
    const std::shared_ptr<const ThirdPartyMusicInfo> info = _musicProvider->thirdPartyMusicInfo();
    QString title;
    QString artist;
    QString path;
    if (song) {
        title = song->displayTitle();
        artist = song->artist().value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家") : *song->artist();
        path = song->path();
    }
    if (title.isEmpty() && info)
        title = info->title.value_or(QString()).isEmpty() ? QStringLiteral("未知歌曲") : *info->title;
    if (!song && info)
        artist = info->artist.value_or(QString());
    if (path.isEmpty() && info)
        path = info->songPath.value_or(QString());
    const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().clearAllLyricCache();
    if (!self)
        co_return;
    if (_isCacheReplySuccess(reply)) {
        co_await _reloadCurrentLyricFromApi(artist, path, done, info, title);
        co_return;
    }
    const QString message = messageOf(reply);
    ToastUtils::show(this, message.isEmpty() ? failed : message);
    Q_EMIT lyricActionSettled();
}

QCoro::Task<> LyricsPage::_clearCurrentLyricCacheAndReload()
{
    QPointer<LyricsPage> self(this);
    if (!_musicProvider)
        co_return;
    const QString done = S::of(this).lyricsClearCurrentCacheDone();
    const QString failed = S::of(this).lyricsSearchFailedRetry();
    const CurrentTrack current = _currentTrack();
    const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().clearCurrentLyricCache(libraryFirstLyricTrack(current));
    if (!self)
        co_return;
    if (_isCacheReplySuccess(reply)) {
        co_await _reloadCurrentLyricFromApi(current.track.artist, current.track.path, done, current.info, current.track.songName);
        co_return;
    }
    const QString message = messageOf(reply);
    ToastUtils::show(this, message.isEmpty() ? failed : message);
    Q_EMIT lyricActionSettled();
}

QCoro::Task<> LyricsPage::_reloadCurrentLyricFromApi(QString artist, QString path, QString message,
                                                     std::shared_ptr<const ThirdPartyMusicInfo> info, QString title)
{
    QPointer<LyricsPage> self(this);
    const QString sourcePackage = _musicProvider ? _sourcePackageOf(*_musicProvider) : QString();
    _isLoadingLyric = true;
    _lyric = LyricService::createEmptyLyric();
    _currentLyricIndex = 0;
    _isAiLyric = false;
    _rebuildListState();
    _preScrolledLyricIndex.reset();
    _cancelLyricTimelineTimers();
    const std::optional<ExternalIdentity> identity = _resolveExternalLyricIdentity(info.get(), sourcePackage, path);
    const QString musicPath = _resolveLyricMusicPath(sourcePackage, identity ? identity->remoteSourceId : QString(), path, info.get());
    const QString album = info ? info->album.value_or(QString()) : QString();
    const std::optional<int> durationSec = info ? wholeSecondsUp(info->durationMs) : std::nullopt;
    const std::optional<qint64> trackId = info ? info->trackId : std::nullopt;
    const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().getLyricsV2(
        lyricTrack(album, artist, durationSec, musicPath, title, trackId, identity));
    const QString text = reply && reply->is_object() ? lyricsOfReply(*reply) : QString();
    const bool hasData = (reply && reply->is_object() && reply->contains("hasData") && reply->at("hasData") == Json(true)) || !text.isEmpty();
    const bool isAi = fetchSourceOf(reply) == QLatin1String("ai");
    if (isAi && self)
        co_await self->_refreshAiDisableAutoScrollSetting();
    if (!self)
        co_return;
    if (hasData && !text.isEmpty()) {
        _lyric = LyricService::_parseLrcContent(text);
        _isAiLyric = isAi;
    } else {
        _lyric = LyricService::createEmptyLyric();
        _isAiLyric = false;
    }
    _currentLyricIndex = 0;
    _isLoadingLyric = false;
    _rebuildListState();
    _preScrolledLyricIndex.reset();
    _synchronizeLyricsWithTimeline(true);
    ToastUtils::show(this, message);
    Q_EMIT lyricActionSettled();
}
