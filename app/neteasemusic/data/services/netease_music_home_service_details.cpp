#include "neteasemusic/data/services/netease_details_catalog.h"
#include "neteasemusic/data/services/netease_home_service_support.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/services/netease_open_api_response_adapter.h"
#include "neteasemusic/data/services/netease_track_quality_policy.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>

using Json = nlohmann::ordered_json;
using Card = NetEaseCard;
using Cards = QList<NetEaseCard>;

namespace {

const QString kPlaylistDetailPath = QStringLiteral("/openapi/music/basic/playlist/detail/get/v2");
const QString kAlbumDetailPath = QStringLiteral("/openapi/music/basic/album/detail/get/v2");
const QString kAlbumSongsPath = QStringLiteral("/openapi/music/basic/album/song/list/get/v2");
const QString kTagsPath = QStringLiteral("/openapi/music/basic/playlist/tag/get/v2");
const QString kByTagPath = QStringLiteral("/openapi/music/basic/playlist/oftag/get/v2");
const QString kSearchPlaylistPath = QStringLiteral("/openapi/music/basic/search/playlist/get/v2");
const QString kHotKeywordPath = QStringLiteral("/openapi/music/basic/search/hot/keyword/get/v2");

const QStringList kCategoryDisplayOrder{QStringLiteral("推荐"), QStringLiteral("官方"), QStringLiteral("精品"), QStringLiteral("华语"),
                                        QStringLiteral("摇滚"), QStringLiteral("民谣"), QStringLiteral("电子"), QStringLiteral("轻音乐")};

using Service = NetEaseDetailsCatalog;
using namespace NetEaseHomeSupport;

QList<NetEasePlaylistSong> mapSongs(const QList<Json> &records, const QString &fallbackCover)
{
    return Service::_deduplicatePlaylistSongs(
        mapped(records, [&](const Json &record) { return Service::_mapPlaylistSongRecord(record, fallbackCover); }));
}

QList<Json> recordsOf(std::initializer_list<const Json *> lists)
{
    QList<Json> out;
    for (const Json *list : lists) {
        if (!list || !list->is_array())
            continue;
        for (const Json &row : *list)
            out.append(Service::_toMap(&row));
    }
    return out;
}

} // namespace

// ---- song rows ----

QString NetEaseDetailsCatalog::_syntheticSongId(const QString &name)
{
    quint32 hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return QStringLiteral("song_") + QString::number(hash);
}

QString NetEaseDetailsCatalog::_resolveSongArtistName(const Json &record)
{
    QStringList names;
    const auto add = [&](const QString &name) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    };
    add(_asString(_at(record, "artistName")));
    for (const Json &artist : _toList(_at(record, "artists")))
        add(_asString(_at(_mapRef(&artist), "name")));
    return names.join(u'/');
}

QString NetEaseDetailsCatalog::_resolveAlbumArtistNameFromDetail(const Json &album)
{
    QStringList names;
    const auto add = [&](const QString &name) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    };
    add(_asString(_at(album, "artistName")));
    add(_asString(_at(_mapRef(_at(album, "artist")), "name")));
    for (const Json &artist : _toList(_at(album, "artists")))
        add(_asString(_at(_mapRef(&artist), "name")));
    return names.join(u'/');
}

std::optional<NetEasePlaylistSong> NetEaseDetailsCatalog::_mapPlaylistSongRecord(const Json &record, const QString &fallbackCoverUrl)
{
    const QString name = _asString(_at(record, "name"));
    if (name.isEmpty())
        return std::nullopt;
    NetEasePlaylistSong song;
    song.name = name;
    song.id = _asString(_at(record, "id"));
    if (song.id.isEmpty()) {
        song.id = _syntheticSongId(name);
        song.hasServiceId = false;
    }
    song.artist = _resolveSongArtistName(record);
    if (song.artist.isEmpty())
        song.artist = _s().unknownSinger();
    const Json &album = _mapRef(_at(record, "album"));
    const Json fallback(fallbackCoverUrl.toStdString());
    song.coverUrl = _resolveImageUrl(record, {_at(record, "coverImgUrl"), _at(album, "coverImgUrl"), _at(album, "picUrl"), _at(album, "imageUrl"), &fallback});
    song.liked = _asBool(_at(record, "liked"));
    song.vip = _asBool(_at(record, "vipFlag")) || _asBool(_at(record, "vipPlayFlag"));
    for (const char *key : {"hr", "sq", "h"}) {
        const Json *value = _at(record, key);
        song.highQuality = song.highQuality || (value && !value->is_null());
    }
    const NetEaseTrackQuality quality = NetEaseTrackQualityPolicy::resolve(record);
    song.qualityLevel = quality.qualityLevel;
    song.isSpatialAudio = quality.isSpatialAudio;
    return song;
}

QList<NetEasePlaylistSong> NetEaseDetailsCatalog::_deduplicatePlaylistSongs(const QList<NetEasePlaylistSong> &songs)
{
    QList<NetEasePlaylistSong> out;
    QSet<QString> keys;
    for (const NetEasePlaylistSong &song : songs) {
        const QString key = song.id + u':' + song.name;
        if (keys.contains(key))
            continue;
        keys.insert(key);
        out.append(song);
    }
    return out;
}

std::optional<QString> NetEaseDetailsCatalog::_formatDateFromMillis(qint64 milliseconds)
{
    if (milliseconds < 1)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime().date().toString(QStringLiteral("yyyy.MM.dd"));
}

// ---- playlists ----

QCoro::Task<NetEasePlaylistDetail> NetEaseDetailsCatalog::_getPlaylistSongsPage(QString playlistId, int offset, std::optional<CancelToken> cancelToken,
                                                                                QString fallbackCoverUrl, std::optional<QString> fallbackSubtitle,
                                                                                QString title)
{
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        throw ServiceError(ServiceFailureKind::format, _s().neteasePlaylistIdMissing());
    const QString token = co_await _resolveMusicAccessToken();
    const Json answer = co_await _openApiGet(kPlaylistSongsPath, token, dumped(playlistSongsBiz(id, 100, offset)), true, cancelToken);
    const NetEaseRecordListPayload extraction = NetEaseOpenApiResponseAdapter::instance().extractPlaylistSongsV3(answer);
    if (!extraction.found)
        throw ServiceError(ServiceFailureKind::format, _s().neteasePlaylistSongsResponseInvalid());
    NetEasePlaylistDetail detail;
    detail.id = id;
    detail.title = title.trimmed();
    detail.subtitle = fallbackSubtitle.value_or(QString()).trimmed();
    detail.coverUrl = fallbackCoverUrl.trimmed();
    detail.songs = mapSongs(extraction.records, detail.coverUrl);
    detail.pageRecordCount = int(extraction.records.size());
    detail.hasMore = extraction.hasMore;
    detail.total = extraction.total;
    co_return detail;
}

QCoro::Task<NetEasePlaylistDetail> NetEaseDetailsCatalog::_getPlaylistMetadata(QString playlistId, std::optional<CancelToken> cancelToken,
                                                                               QString fallbackCoverUrl, std::optional<QString> fallbackSubtitle,
                                                                               QString fallbackTitle)
{
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        throw ServiceError(ServiceFailureKind::format, _s().neteasePlaylistIdMissing());
    const QString token = co_await _resolveMusicAccessToken();
    const Json answer = co_await _openApiGet(kPlaylistDetailPath, token, idBiz("playlistId", id), true, cancelToken);
    const Json record = NetEaseOpenApiResponseAdapter::instance().extractPlaylistDetail(answer);
    if (record.empty())
        throw ServiceError(ServiceFailureKind::format, _s().neteasePlaylistDetailResponseInvalid());
    const Json &creator = _mapRef(_at(record, "creator"));
    NetEasePlaylistDetail detail;
    detail.title = firstText({_firstNonEmptyString({_at(record, "name"), _at(record, "title")}), fallbackTitle});
    detail.subtitle = firstText({_firstNonEmptyString({_at(record, "creatorNickName"), _at(creator, "nickname")}), fallbackSubtitle.value_or(QString())});
    // The record's own image first; the card's cover when the record has none.
    detail.coverUrl = _resolveImageUrl(record);
    if (detail.coverUrl == QLatin1String(NetEaseCard::kPlaceholderCover) && !fallbackCoverUrl.trimmed().isEmpty())
        detail.coverUrl = fallbackCoverUrl.trimmed();
    detail.id = firstText({_asString(_at(record, "id")), id});
    detail.dateText = _formatDateFromMillis(_asInt(_at(record, "createTime")));
    co_return detail;
}

QCoro::Task<NetEasePlaylistDetail> NetEaseDetailsCatalog::_getPlaylistDetail(QString playlistId, QString title, QString subtitle, QString coverUrl)
{
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("Invalid playlist id"));
    try {
        const QString token = co_await _resolveMusicAccessToken();
        const Json detailAnswer = co_await _openApiGet(kPlaylistDetailPath, token, idBiz("playlistId", id), true);
        const Json record = NetEaseOpenApiResponseAdapter::instance().extractPlaylistDetail(detailAnswer);
        const Json songsAnswer = co_await _openApiGet(kPlaylistSongsPath, token, dumped(playlistSongsBiz(id, 500, 0)), true);
        const NetEaseRecordListPayload extraction = NetEaseOpenApiResponseAdapter::instance().extractPlaylistSongsV3(songsAnswer);
        if (!extraction.found)
            throw ServiceError(ServiceFailureKind::format, _s().neteasePlaylistSongsResponseInvalid());
        const Json given(coverUrl.trimmed().toStdString());
        const Json &creator = _mapRef(_at(record, "creator"));
        NetEasePlaylistDetail detail;
        detail.coverUrl = _resolveImageUrl(record, {&given});
        detail.title = firstText({_firstNonEmptyString({_at(record, "name"), _at(record, "title")}), title});
        detail.subtitle = firstText({_firstNonEmptyString({_at(record, "creatorNickName"), _at(creator, "nickname")}), subtitle});
        if (detail.subtitle.isEmpty())
            detail.subtitle = _s().neteaseBrandKeyword();
        detail.songs = mapSongs(extraction.records, detail.coverUrl);
        detail.id = firstText({_asString(_at(record, "id")), id});
        detail.dateText = _formatDateFromMillis(_asInt(_at(record, "createTime")));
        detail.pageRecordCount = int(extraction.records.size());
        detail.hasMore = extraction.hasMore;
        detail.total = extraction.total;
        co_return detail;
    } catch (...) {
        logFailure(QStringLiteral("playlist detail"));
        throw;
    }
}

NetEasePlaylistDetail NetEaseDetailsCatalog::_buildFallbackPlaylistDetail(const QString &coverUrl, const QString &subtitle, const QString &id,
                                                                            const QString &title)
{
    // The page keeps what it was opened with; there are no songs to show, and no made-up ones.
    NetEasePlaylistDetail detail;
    detail.title = firstText({title, _s().playlist()});
    detail.subtitle = firstText({subtitle, _s().neteaseBrandKeyword()});
    detail.coverUrl = firstText({coverUrl, QString::fromLatin1(NetEaseCard::kPlaceholderCover)});
    detail.id = id;
    return detail;
}

NetEasePlaylistDetail NetEaseDetailsCatalog::_buildFallbackAlbumDetail(const QString &id, const QString &title, const QString &artist,
                                                                         const QString &coverUrl)
{
    NetEasePlaylistDetail detail = _buildFallbackPlaylistDetail(coverUrl, artist, id, title);
    detail.title = firstText({title, _s().neteaseAlbumLabel()});
    return detail;
}

// ---- albums ----

QCoro::Task<std::optional<NetEasePlaylistDetail>> NetEaseDetailsCatalog::_buildAlbumDetailFromStyleSongs(QString title, QString artist, QString coverUrl)
{
    const QString wanted = title.trimmed();
    if (wanted.isEmpty())
        co_return std::nullopt;
    try {
        const QString token = co_await _resolveMusicAccessToken();
        Json biz = Json::object();
        biz["limit"] = 60;
        const Json answer = co_await _openApiGet(kStyleSongsPath, token, dumped(biz), true);
        const Json &data = _mapRef(_at(answer, "data"));
        const QString key = _normalizeForMatch(wanted);
        QList<Json> kept;
        for (const Json &item : _toList(_at(data, "songListVos"))) {
            if (!item.is_object())
                continue;
            const QString albumName = _normalizeForMatch(_asString(_at(_mapRef(_at(item, "album")), "name")));
            const QString songName = _normalizeForMatch(_asString(_at(item, "name")));
            if (albumName == key || albumName.contains(key) || songName == key)
                kept.append(item);
        }
        if (kept.isEmpty())
            co_return std::nullopt;
        const Json &first = kept.first();
        const Json &album = _mapRef(_at(first, "album"));
        const Json given(coverUrl.trimmed().toStdString());
        NetEasePlaylistDetail detail;
        detail.title = firstText({_asString(_at(album, "name")), wanted, _s().neteaseAlbumLabel()});
        detail.subtitle = firstText({_resolveSongArtistName(first), artist, _s().neteaseBrandKeyword()});
        detail.coverUrl = _resolveImageUrl(first, {&given});
        detail.id = _asString(_at(album, "id"));
        detail.songs = mapSongs(kept, detail.coverUrl);
        co_return detail;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<NetEasePlaylistDetail> NetEaseDetailsCatalog::_getAlbumDetail(QString albumId, QString title, QString artist, QString coverUrl, int offset)
{
    QString id = albumId.trimmed();
    const QString name = title.trimmed();
    const NetEasePlaylistDetail fallback = _buildFallbackAlbumDetail(id, name, artist, coverUrl);
    const std::optional<NetEasePlaylistDetail> style = co_await _buildAlbumDetailFromStyleSongs(name, artist, coverUrl);
    if (id.isEmpty()) {
        id = (co_await _resolveAlbumIdBySearch(name, artist)).trimmed();
        if (id.isEmpty())
            co_return style.value_or(fallback);
    }
    try {
        const QString token = co_await _resolveMusicAccessToken();
        Json detailBiz = Json::object();
        detailBiz["albumId"] = id.toStdString();
        detailBiz["descFlag"] = false;
        const Json detailAnswer = co_await _openApiPost(kAlbumDetailPath, token, dumped(detailBiz));
        const Json album = _toMap(_at(detailAnswer, "data"));
        Json songsBiz = Json::object();
        songsBiz["albumId"] = id.toStdString();
        songsBiz["qualityFlag"] = true;
        songsBiz["limit"] = 80;
        songsBiz["offset"] = qMax(0, offset);
        QList<Json> rows;
        try {
            const Json songsAnswer = co_await _openApiPost(kAlbumSongsPath, token, dumped(songsBiz));
            const Json *data = _at(songsAnswer, "data");
            const Json &dataMap = _mapRef(data);
            rows = recordsOf({data, _at(dataMap, "records"), _at(dataMap, "songs"), _at(dataMap, "list"), _at(songsAnswer, "records"),
                              _at(songsAnswer, "songs"), _at(songsAnswer, "list")});
        } catch (...) {
            // The songs are optional here: the album's own detail still fills the page.
            rows.clear();
        }
        const Json given(coverUrl.trimmed().toStdString());
        NetEasePlaylistDetail detail;
        detail.coverUrl = _resolveImageUrl(album, {&given});
        detail.title = firstText({_firstNonEmptyString({_at(album, "name"), _at(album, "title")}), name, _s().neteaseAlbumLabel()});
        detail.subtitle = firstText({_resolveAlbumArtistNameFromDetail(album), artist, _s().neteaseBrandKeyword()});
        detail.songs = mapSongs(rows, detail.coverUrl);
        if (detail.songs.isEmpty())
            detail.songs = style ? style->songs : fallback.songs;
        detail.id = firstText({_firstNonEmptyString({_at(album, "albumId"), _at(album, "id")}), id});
        detail.dateText = _formatDateFromMillis(_asInt(_at(album, "publishTime")));
        co_return detail;
    } catch (...) {
        logFailure(QStringLiteral("album detail"));
        throw;
    }
}

// ---- categories ----

QStringList NetEaseDetailsCatalog::_orderPlaylistSquareCategoriesForDisplay(const QStringList &names)
{
    QStringList remaining;
    for (const QString &name : names) {
        if (!name.isEmpty() && !remaining.contains(name))
            remaining.append(name);
    }
    QStringList front;
    for (const QString &word : kCategoryDisplayOrder) {
        for (const QString &name : std::as_const(remaining)) {
            if (name.contains(word) && !front.contains(name)) {
                front.append(name);
                break;
            }
        }
    }
    QStringList out = front;
    for (const QString &name : std::as_const(remaining)) {
        if (!front.contains(name))
            out.append(name);
    }
    return out;
}

QCoro::Task<QStringList> NetEaseDetailsCatalog::_getPlaylistSquareCategories()
{
    try {
        const QString token = co_await _resolveMusicAccessToken();
        const Json answer = co_await _openApiGet(kTagsPath, token, QStringLiteral("{}"), true);
        QStringList raw;
        for (const Json &item : _toList(_at(answer, "data"))) {
            const Json &tag = _mapRef(&item);
            const QString id = _asString(_at(tag, "id"));
            const QString name = _asString(_at(tag, "name"));
            if (!id.isEmpty() && !name.isEmpty())
                raw.append(name);
        }
        const QStringList ordered = _orderPlaylistSquareCategoriesForDisplay(raw);
        log(QStringLiteral("playlist tag raw names: ") + raw.join(QStringLiteral(", ")));
        log(QStringLiteral("playlist tag ordered names: ") + ordered.join(QStringLiteral(", ")));
        co_return ordered.mid(0, 8);
    } catch (...) {
        logFailure(QStringLiteral("playlist categories"));
        throw;
    }
}

QCoro::Task<Cards> NetEaseDetailsCatalog::_getPlaylistsByTag(int offset, QString tag)
{
    try {
        const QString token = co_await _resolveMusicAccessToken();
        Json biz = Json::object();
        biz["tag"] = tag.toStdString();
        biz["limit"] = 20;
        biz["offset"] = offset;
        const Json answer = co_await _openApiGet(kByTagPath, token, dumped(biz), true);
        const Json &data = _mapRef(_at(answer, "data"));
        Cards cards;
        QSet<QString> ids;
        // "recoreds" is the service's own spelling for this answer; both keys are read.
        for (const Json &record : recordsOf({_at(data, "records"), _at(data, "recoreds")})) {
            if (cards.size() >= 20)
                break;
            appendNewCard(cards, ids, _mapPlaylistRecordToCard(record));
        }
        co_return cards;
    } catch (...) {
        logFailure(QStringLiteral("playlists by tag"));
        throw;
    }
}

// ---- search, keywords and the grid ----

std::optional<Card> NetEaseDetailsCatalog::_mapSearchPlaylistToCard(const Json &record)
{
    std::optional<Card> named = _namedCard(record);
    if (!named)
        return std::nullopt;
    Card &card = *named;
    QString subtitle = _firstNonEmptyString({_at(record, "creatorNickName"), _at(_mapRef(_at(record, "creator")), "nickname")});
    if (subtitle.isEmpty()) {
        const qint64 tracks = _asInt(_at(record, "trackCount"));
        if (tracks >= 1)
            subtitle = _s().songCount(int(tracks));
    }
    card.subtitle = optionalText(subtitle);
    card.coverUrl = _resolveImageUrl(record, {_at(record, "coverImgUrl"), _at(record, "picUrl")});
    card.resourceType = QStringLiteral("playlist");
    return named;
}

QCoro::Task<Cards> NetEaseDetailsCatalog::_searchPlaylists(QString keyword, int limit)
{
    const QString trimmed = keyword.trimmed();
    if (trimmed.isEmpty())
        co_return Cards();
    try {
        const QString token = co_await _resolveMusicAccessToken();
        Json biz = Json::object();
        biz["keyword"] = trimmed.toStdString();
        biz["limit"] = limit;
        biz["offset"] = 0;
        const Json answer = co_await _openApiGet(kSearchPlaylistPath, token, dumped(biz), true);
        const Json &data = _mapRef(_at(answer, "data"));
        const Json &result = _mapRef(_at(answer, "result"));
        const Cards cards = mapped(recordsOf({_at(data, "records"), _at(data, "playlists"), _at(data, "list"), _at(answer, "records"),
                                              _at(answer, "playlists"), _at(answer, "list"), _at(result, "playlists")}),
                                   _mapSearchPlaylistToCard);
        co_return _deduplicateCards(cards, limit);
    } catch (...) {
        logFailure(QStringLiteral("search playlists"));
        throw;
    }
}

QCoro::Task<QStringList> NetEaseDetailsCatalog::_getHotSearchKeywords()
{
    QStringList keywords;
    try {
        const QString token = co_await _resolveMusicAccessToken();
        Json biz = Json::object();
        biz["limit"] = 10;
        const Json answer = co_await _openApiGet(kHotKeywordPath, token, dumped(biz), true);
        const Json *dataValue = _at(answer, "data");
        const Json &data = _mapRef(dataValue);
        const auto appendKeyword = [&](const QString &word) {
            const QString trimmed = word.trimmed();
            if (!trimmed.isEmpty() && !keywords.contains(trimmed))
                keywords.append(trimmed);
        };
        QList<const Json *> lists;
        if (dataValue && dataValue->is_array())
            lists.append(dataValue);
        lists << _at(data, "records") << _at(data, "list") << _at(data, "keywords") << _at(data, "hotWords") << _at(answer, "records")
              << _at(answer, "list");
        for (const Json *list : std::as_const(lists)) {
            if (!list || !list->is_array())
                continue;
            for (const Json &candidate : *list) {
                if (keywords.size() >= 10)
                    break;
                if (candidate.is_string()) {
                    appendKeyword(QString::fromStdString(candidate.get<std::string>()));
                    continue;
                }
                const Json &map = _mapRef(&candidate);
                if (map.empty())
                    continue;
                appendKeyword(_firstNonEmptyString({_at(map, "keyword"), _at(map, "searchWord"), _at(map, "word"), _at(map, "showWord"), _at(map, "name")}));
            }
        }
    } catch (...) {
        logFailure(QStringLiteral("hot search keywords"));
        co_return QStringList();
    }
    co_return keywords.mid(0, 10);
}

QCoro::Task<Cards> NetEaseDetailsCatalog::_fetchRecommendPlaylistGridCards(QString accessToken)
{
    const Json answer = co_await _openApiGet(kRecommendPlaylistPath, accessToken, dumped(pagingBiz(200, 0)), true);
    const Json &data = _mapRef(_at(answer, "data"));
    const Cards cards = mapped(recordsOf({_at(data, "records"), _at(data, "playlists"), _at(data, "list"), _at(answer, "records"),
                                          _at(answer, "playlists"), _at(answer, "list")}),
                               _mapMinePlaylistRecordToCard);
    co_return _deduplicateCards(cards, 200);
}

QCoro::Task<Cards> NetEaseDetailsCatalog::_getRecommendPlaylistGridCards()
{
    try {
        const QString token = co_await _resolveMusicAccessToken();
        co_return co_await _fetchRecommendPlaylistGridCards(token);
    } catch (...) {
        logFailure(QStringLiteral("recommend playlist grid"));
        throw;
    }
}

QCoro::Task<Cards> NetEaseDetailsCatalog::_getPrivateRoamSongs()
{
    try {
        const QString token = co_await _resolveMusicAccessToken();
        co_return co_await _fetchPrivateFmSongs(3, token, true);
    } catch (...) {
        logFailure(QStringLiteral("private roam songs"));
        throw;
    }
}

QCoro::Task<Cards> NetEaseDetailsCatalog::_getQuickHeartModeSongs()
{
    try {
        const QString token = co_await _resolveMusicAccessToken();
        const QList<Json> blocks = co_await _fetchDailyMixBlocks(token);
        co_return co_await _fetchHeartSongs(blocks, 30, token);
    } catch (...) {
        logFailure(QStringLiteral("quick heart mode songs"));
        throw;
    }
}
