// The signed-in user's favourite songs: the favourite container among the self-made playlists,
// its songs a page at a time, and the app's own recent favourite changes laid over each page.

#include "kugoumusic/data/services/kugou_mine_collections.h"

#include "core/utils/peer_time.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_value_rules.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>

#include <algorithm>

using Json = nlohmann::ordered_json;
using namespace KugouOpenApiValues;
using namespace KugouValueRules;

namespace {

struct OverrideStore {
    QHash<QString, KugouMineCollections::_FavoriteSongOverride> overrides;
    qint64 sequence = 0;
    std::function<qint64()> clock;

    qint64 now() const
    {
        if (clock)
            return clock();
        static QElapsedTimer steady;
        if (!steady.isValid())
            steady.start();
        return steady.elapsed();
    }
};

OverrideStore &store()
{
    static OverrideStore instance;
    return instance;
}

// One page of the favourite container as read from its reply.
struct FavoriteSongsPage {
    QList<KugouPlaylistSong> kept;
    qint64 total = 0;
};

} // namespace

bool KugouMineCollections::_shouldUseDefaultFavoriteSongsPlaylist()
{
    return KugouVipLocalConfig::pid().trimmed() != QStringLiteral("10005");
}

std::optional<KugouMinePlaylist> KugouMineCollections::_findFavoriteSongsPlaylist(const QList<KugouMinePlaylist> &playlists,
                                                                                      bool preferDefault)
{
    using Rule = bool (*)(const KugouMinePlaylist &);
    const Rule rules[2] = {preferDefault ? &_isDefaultFavoriteSongsPlaylist : &_isLikedFavoriteSongsPlaylist,
                           preferDefault ? &_isLikedFavoriteSongsPlaylist : &_isDefaultFavoriteSongsPlaylist};
    for (Rule rule : rules) {
        for (const KugouMinePlaylist &playlist : playlists) {
            if (!rule(playlist))
                continue;
            LogUtils::i(QStringLiteral("[KugouMine][FavoriteSongsPlaylist] selected name=") + playlist.playlistName
                        + QStringLiteral(" playlist_id=") + playlist.playlistId + QStringLiteral(" playlist_extra_id=")
                        + playlist.playlistExtraId);
            return playlist;
        }
    }
    return std::nullopt;
}

void KugouMineCollections::_logFavoriteSongsPlaylistMissing(const QList<KugouMinePlaylist> &playlists)
{
    Json list = Json::array();
    for (const KugouMinePlaylist &playlist : playlists) {
        list.push_back(Json{{"name", playlist.playlistName.toStdString()},
                            {"playlist_id", playlist.playlistId.toStdString()},
                            {"playlist_extra_id", playlist.playlistExtraId.toStdString()},
                            {"song_count", playlist.songCount}});
    }
    LogUtils::w(QStringLiteral("[KugouMine][FavoriteSongsPlaylist] missing favorite container. playlists=") + _logDump(list));
}

QCoro::Task<std::optional<KugouMinePlaylist>> KugouMineCollections::_resolveFavoriteSongsPlaylist()
{
    const auto keepAlive = weak_from_this().lock();
    QCoro::Task<KugouMinePlaylistPayload> read = _fetchMineSelfPlaylists(1, 50, true);
    const KugouMinePlaylistPayload page = co_await std::move(read);
    if (page.playlists.isEmpty())
        co_return std::nullopt;
    std::optional<KugouMinePlaylist> found = _findFavoriteSongsPlaylist(page.playlists, _shouldUseDefaultFavoriteSongsPlaylist());
    if (!found)
        _logFavoriteSongsPlaylistMissing(page.playlists);
    co_return found;
}

KugouPlaylistSong KugouMineCollections::_parseFavoriteSong(const Json &element)
{
    const Json own = _asMap(element);
    const Json song = _mergeMaps(_asMap(_firstValue(own, {"base", "song", "info"})), own);
    KugouPlaylistSong out;
    out.singers = _parseSongSingers(song);
    out.singerId = _songSingerFirstId(out.singers).trimmed();
    if (out.singerId.isEmpty())
        out.singerId = _readString(song, {"singer_id", "singerId"});
    out.singerName = _songSingerDisplayName(out.singers, _readString(song, {"singer_name_bak", "singerNameBak", "singer_name", "singerName"}));
    out.songId = _readString(song, {"song_id", "songId", "id"});
    out.songName = _readString(song, {"song_name", "songName", "name"});
    out.albumId = _readString(song, {"album_id", "albumId"});
    out.albumName = _readString(song, {"album_name", "albumName"});
    out.coverUrl = _normalizeImage(_readString(song, {"album_img", "albumImg", "pic"}));
    out.qualityLabel = _resolvePreferredQualityLabel(song);
    out.songExtraId = _readString(song, {"song_extra_id", "songExtraId", "extra_id", "extraId", "audio_id", "audioId", "favorite_id", "favoriteId"});
    // A duration out of range reads as 0, as a missing one does.
    out.duration = PeerTime::ms(_readInt(song, {"duration", "duration_ms", "durationMs", "time_length", "timeLength", "timelen"})).value_or(0);
    return out;
}

void KugouMineCollections::_setFavoriteOverrideClock(std::function<qint64()> monotonicMs) { store().clock = std::move(monotonicMs); }

void KugouMineCollections::_clearFavoriteSongOverrides()
{
    store().overrides.clear();
    store().sequence = 0;
}

void KugouMineCollections::_recordFavoriteSongOverride(bool isFavorite, const QString &songExtraId, const QString &songId)
{
    const QString id = songId.trimmed();
    if (id.isEmpty())
        return;
    OverrideStore &s = store();
    ++s.sequence;
    s.overrides.insert(id, _FavoriteSongOverride{id, isFavorite, songExtraId.trimmed(), s.sequence, s.now()});
}

void KugouMineCollections::_pruneExpiredFavoriteSongOverrides()
{
    OverrideStore &s = store();
    const qint64 now = s.now();
    s.overrides.removeIf([now](const auto &entry) { return now - entry.value().recordedAtMs >= kFavoriteOverrideLifetimeMs; });
}

std::optional<KugouMineCollections::_FavoriteSongOverride> KugouMineCollections::_favoriteSongOverrideFor(const QString &songId)
{
    _pruneExpiredFavoriteSongOverrides();
    const auto it = store().overrides.constFind(songId.trimmed());
    if (it == store().overrides.constEnd())
        return std::nullopt;
    return *it;
}

void KugouMineCollections::_reconcileFavoriteSongOverrides(bool serverListComplete, const QSet<QString> &serverSongIds)
{
    store().overrides.removeIf([&](const auto &entry) {
        const _FavoriteSongOverride &o = entry.value();
        const bool listed = serverSongIds.contains(o.songId);
        return o.isFavorite ? listed : (serverListComplete && !listed);
    });
}

KugouMineCollections::_FavoriteSongsOverrideResult
KugouMineCollections::_applyFavoriteSongOverrides(int page, const QList<KugouPlaylistSong> &serverSongs, qint64 total)
{
    _pruneExpiredFavoriteSongOverrides();
    const QList<_FavoriteSongOverride> current = store().overrides.values();
    if (current.isEmpty())
        return {serverSongs, total};

    QSet<QString> serverIds;
    for (const KugouPlaylistSong &song : serverSongs) {
        const QString id = song.songId.trimmed();
        if (!id.isEmpty())
            serverIds.insert(id);
    }
    QSet<QString> removedIds;
    QList<_FavoriteSongOverride> added;
    for (const _FavoriteSongOverride &o : current) {
        if (o.isFavorite)
            added.append(o);
        else
            removedIds.insert(o.songId);
    }
    std::sort(added.begin(), added.end(), [](const auto &a, const auto &b) { return a.sequence > b.sequence; });

    QList<KugouPlaylistSong> first;
    QSet<QString> firstIds;
    if (page <= 1 && !added.isEmpty()) {
        // The first listed song for each id, by its text and by its integer value ("0123" is 123).
        QHash<QString, qsizetype> byText;
        QHash<qint64, qsizetype> byNumber;
        for (qsizetype i = 0; i < serverSongs.size(); ++i) {
            const QString id = serverSongs[i].songId.trimmed();
            byText.insert(id, std::min(byText.value(id, i), i));
            if (const std::optional<qint64> n = _integerOf(id))
                byNumber.insert(*n, std::min(byNumber.value(*n, i), i));
        }
        for (const _FavoriteSongOverride &o : added) {
            qsizetype at = byText.value(o.songId, -1);
            if (const std::optional<qint64> n = _integerOf(o.songId)) {
                const qsizetype numeric = byNumber.value(*n, -1);
                if (numeric >= 0 && (at < 0 || numeric < at))
                    at = numeric;
            }
            if (at < 0)
                continue;
            const KugouPlaylistSong &match = serverSongs[at];
            const QString id = match.songId.trimmed();
            if (id.isEmpty() || firstIds.contains(id))
                continue;
            firstIds.insert(id);
            first.append(match);
        }
    }
    QList<KugouPlaylistSong> songs = first;
    qint64 removedListed = 0;
    for (const KugouPlaylistSong &song : serverSongs) {
        const QString id = song.songId.trimmed();
        if (!id.isEmpty() && removedIds.contains(id))
            ++removedListed;
        if (id.isEmpty() || removedIds.contains(id) || firstIds.contains(id))
            continue;
        songs.append(song);
    }
    const qint64 resultTotal = std::max<qint64>(songs.size(), total - removedListed);
    _reconcileFavoriteSongOverrides(serverSongs.size() >= total, serverIds);
    return {songs, resultTotal};
}

QCoro::Task<KugouMineFavoriteSongsPayload> KugouMineCollections::_fetchMineFavoriteSongs(int page, int size)
{
    const auto keepAlive = weak_from_this().lock();
    if (!KugouVipLocalConfig::hasUserAuth())
        co_return KugouMineFavoriteSongsPayload();
    QCoro::Task<std::optional<KugouMinePlaylist>> resolve = _resolveFavoriteSongsPlaylist();
    const std::optional<KugouMinePlaylist> container = co_await std::move(resolve);
    if (!container || container->playlistId.trimmed().isEmpty())
        co_return KugouMineFavoriteSongsPayload();
    const QString fallback = QStringLiteral("收藏歌曲加载失败");
    const int sentSize = std::clamp(size, 1, 50);
    std::exception_ptr lastFailure;
    for (const char *idKey : {"playlistid", "playlist_id"}) {
        Json body = _buildCommonPayload();
        body[idKey] = container->playlistId.toStdString();
        body["type"] = "self";
        body["page"] = page;
        body["size"] = sentSize;
        try {
            // The songs are read where the reply is decoded: on a worker thread for a long one.
            auto read = std::make_shared<FavoriteSongsPage>();
            const std::function<void(Json &)> reader = [read](Json &data) {
                for (const Json &element : _asListOfMaps(_firstValue(data, {"songs", "list", "song_list", "songList"}))) {
                    KugouPlaylistSong song = _parseFavoriteSong(element);
                    if (!song.songId.trimmed().isEmpty() || !song.songName.trimmed().isEmpty())
                        read->kept.append(std::move(song));
                }
                read->total = _readInt(data, {"total", "count"});
            };
            QCoro::Task<> posting = _postReading(m_client, m_limits, QString::fromLatin1(KugouOpenApiPaths::favoriteSong), std::move(body),
                                                 fallback, reader);
            co_await std::move(posting);
            const QList<KugouPlaylistSong> kept = std::move(read->kept);
            qint64 total = read->total;
            if (total < 1)
                total = container->songCount;
            if (total < 1)
                total = kept.size();
            _FavoriteSongsOverrideResult applied = _applyFavoriteSongOverrides(page, kept, total);
            KugouMineFavoriteSongsPayload out;
            out.total = applied.total;
            for (const KugouPlaylistSong &song : applied.songs) {
                if (out.coverUrls.size() >= 5)
                    break;
                if (!song.coverUrl.isEmpty())
                    out.coverUrls.append(song.coverUrl);
            }
            out.songs = std::move(applied.songs);
            co_return out;
        } catch (...) {
            lastFailure = std::current_exception();
        }
    }
    kugouRethrowOr(lastFailure, fallback);
}
