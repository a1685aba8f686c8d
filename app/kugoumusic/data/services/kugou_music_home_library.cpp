// The signed-in user's library: collected albums and followed singers.

#include "kugoumusic/data/services/kugou_mine_collections.h"

#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_catalogue_parsers.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_value_rules.h"

using Json = nlohmann::ordered_json;
using namespace KugouOpenApiValues;
using namespace KugouValueRules;

namespace {

// The element laid over the first of its nested objects.
Json mergedRecord(const Json &element, std::initializer_list<const char *> nested)
{
    const Json object = _asMap(element);
    return _mergeMaps(_asMap(_firstValue(object, nested)), object);
}

} // namespace

KugouMineFavoriteAlbum KugouMineCollections::_parseMineFavoriteAlbum(const Json &element)
{
    const Json album = mergedRecord(element, {"base", "album", "info"});
    KugouMineFavoriteAlbum out;
    out.albumId = _readString(album, {"album_id", "albumId", "id"});
    out.albumName = _readString(album, {"album_name", "albumName", "name"});
    out.coverUrl = _normalizeImage(_readString(album, {"album_img", "albumImg", "pic"}));
    const Json singers = _asListOfMaps(_firstValue(album, {"singers", "artists", "artist_list"}));
    if (!singers.empty())
        out.singerId = _readString(singers.front(), {"singer_id", "singerId", "id"});
    if (out.singerId.isEmpty())
        out.singerId = _readString(album, {"singer_id", "singerId"});
    QStringList names;
    for (const Json &singer : singers) {
        const QString name = _readString(singer, {"singer_name", "singerName", "name"});
        if (!name.isEmpty())
            names << name;
    }
    out.singerName = names.join(QStringLiteral(" / "));
    if (out.singerName.isEmpty())
        out.singerName = _readString(album, {"singer_name_bak", "singerNameBak", "singer_name", "singerName"});
    out.intro = _readString(album, {"intro", "description", "desc"});
    out.qualityLabel = _resolvePreferredQualityLabel(album);
    out.publishTime = _readString(album, {"publish_time", "publishTime", "publish_date", "publishDate"});
    out.albumExtraId = _readString(album, {"album_extra_id", "albumExtraId"});
    out.songCount = _readInt(album, {"song_count", "songCount", "song_cnt", "songCnt", "total"});
    return out;
}

KugouMineFavoriteSinger KugouMineCollections::_parseMineFavoriteSinger(const Json &element)
{
    const Json singer = mergedRecord(element, {"base", "singer", "info"});
    KugouMineFavoriteSinger out;
    out.singerId = _readString(singer, {"singer_id", "singerId", "id"});
    out.singerName = _readString(singer, {"singer_name", "singerName", "name"});
    out.avatarUrl = _normalizeImage(_readString(singer, {"singer_img", "singerImg", "avatar", "avatarUrl", "img", "pic"}));
    return out;
}

QCoro::Task<KugouMineFavoriteAlbumPayload> KugouMineCollections::_fetchMineFavoriteAlbumList(int page, int size)
{
    const auto keepAlive = weak_from_this().lock();
    if (!KugouVipLocalConfig::hasUserAuth())
        co_return KugouMineFavoriteAlbumPayload();
    const Json data = co_await _postWithSignature(QString::fromLatin1(KugouOpenApiPaths::favoriteAlbumList), _buildPagedPayload(page, size),
                                                  QStringLiteral("收藏专辑加载失败"));
    KugouMineFavoriteAlbumPayload out;
    for (const Json &element : _extractNestedListOfMaps(data, {"albums", "list", "album_list", "albumList"}))
        out.albums.append(_parseMineFavoriteAlbum(element));
    out.total = _readInt(data, {"total", "count"});
    if (out.total < 1)
        out.total = out.albums.size();
    co_return out;
}

QCoro::Task<KugouMineCounterPayload> KugouMineCollections::_fetchMineFavoriteAlbums(int page, int size)
{
    const auto keepAlive = weak_from_this().lock();
    const KugouMineFavoriteAlbumPayload payload = co_await _fetchMineFavoriteAlbumList(page, size);
    co_return KugouMineCounterPayload{payload.total};
}

QCoro::Task<KugouMineFavoriteSingerPayload> KugouMineCollections::_fetchMineFavoriteSingerList(int page, int size)
{
    const auto keepAlive = weak_from_this().lock();
    if (!KugouVipLocalConfig::hasUserAuth())
        co_return KugouMineFavoriteSingerPayload();
    const Json data = co_await _postWithSignature(QString::fromLatin1(KugouOpenApiPaths::favoriteSingerList), _buildPagedPayload(page, size),
                                                  QStringLiteral("收藏歌手加载失败"));
    KugouMineFavoriteSingerPayload out;
    for (const Json &element : _extractNestedListOfMaps(data, {"singers", "list", "singer_list", "singerList"})) {
        KugouMineFavoriteSinger singer = _parseMineFavoriteSinger(element);
        if (!singer.singerId.trimmed().isEmpty() || !singer.singerName.trimmed().isEmpty())
            out.singers.append(std::move(singer));
    }
    out.total = KugouCatalogueParsers::_extractSearchTotal(data, out.singers.size());
    co_return out;
}

QCoro::Task<KugouMineCounterPayload> KugouMineCollections::_fetchMineFavoriteSingers(int page, int size)
{
    const auto keepAlive = weak_from_this().lock();
    const KugouMineFavoriteSingerPayload payload = co_await _fetchMineFavoriteSingerList(page, size);
    co_return KugouMineCounterPayload{payload.total};
}
