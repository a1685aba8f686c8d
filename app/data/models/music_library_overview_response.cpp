#include "data/models/music_library_overview_response.h"

#include "data/models/album_item.h"
#include "data/models/album_summary_list_response.h"
#include "data/models/artist_list_response.h"
#include "data/models/collect_albums_response.h"
#include "data/models/music_model.h"
#include "data/models/recently_collected_artists_response.h"

#include "data/models/json_value_readers.h"
#include "core/utils/optional_text.h"
#include "data/models/record_list_json.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using R = JsonValueReaders;

namespace {

constexpr auto field = &StrictJson::present;

qint64 count(const Json &map, const char *key)
{
    return R::_asInt(field(map, key));
}

template <typename T, typename F>
QList<T> mapList(const Json &map, const char *key, F read)
{
    QList<T> out;
    const Json *v = field(map, key);
    if (!v || !v->is_array())
        return out;
    for (const Json &e : *v)
        if (e.is_object())
            out.append(read(e));
    return out;
}

} // namespace

ArtistItem ArtistItem::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "artist");
    ArtistItem a;
    a.id = StrictJson::requiredNumber(map, "id");
    a.name = StrictJson::requiredText(map, "name");
    a.songCount = StrictJson::requiredNumber(map, "songCount");
    a.albumCount = StrictJson::requiredNumber(map, "albumCount");
    a.singerPhoto = StrictJson::text(map, "singerPhoto");
    const auto followed = StrictJson::flag(map, "isArtistFollowed");
    if (!followed)
        StrictJson::fail("isArtistFollowed", "a flag", Json());
    a.isArtistFollowed = *followed;
    a.firstLetter = StrictJson::text(map, "firstLetter");
    return a;
}

Json ArtistItem::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["name"] = name.toStdString();
    out["songCount"] = songCount;
    out["albumCount"] = albumCount;
    out["singerPhoto"] = optionalJson(singerPhoto);
    out["isArtistFollowed"] = isArtistFollowed;
    out["firstLetter"] = optionalJson(firstLetter);
    return out;
}

MusicModel MusicLibraryOverviewPayload::_musicFromJson(const Json &map)
{
    Json copy = map;
    static const std::pair<const char *, const char *> aliases[] = {
        {"bit_depth", "bitDepth"},     {"bit_rate", "bitRate"},         {"is_artist_followed", "isArtistFollowed"},
        {"last_modified", "lastModified"}, {"add_play", "addPlay"},     {"release_year", "releaseYear"},
        {"sample_rate", "sampleRate"},
    };
    for (const auto &[target, source] : aliases) {
        if (!field(copy, target) && map.contains(source))
            copy[target] = map.at(source);
    }
    copy["name"] = R::_readString(field(map, "name")).toStdString();
    copy["path"] = R::_readString(field(map, "path")).toStdString();
    return MusicModel::fromJson(copy);
}

AlbumItem MusicLibraryOverviewPayload::_albumFromJson(const Json &map)
{
    AlbumItem a;
    a.id = count(map, "id");
    a.name = R::_readString(field(map, "name"));
    a.path = R::_readString(field(map, "path"));
    a.trackCount = count(map, "trackCount");
    a.lastModified = count(map, "lastModified");
    a.coverArt = R::_readTrimmedText(field(map, "coverArt"));
    a.artist = R::_readTrimmedText(field(map, "artist"));
    a.addalbum = count(map, "addalbum");
    a.firstLetter = R::_readTrimmedText(field(map, "firstLetter"));
    return a;
}

ArtistItem MusicLibraryOverviewPayload::_artistFromJson(const Json &map)
{
    ArtistItem a;
    a.id = count(map, "id");
    a.name = R::_readString(field(map, "name"));
    a.songCount = count(map, "songCount");
    a.albumCount = count(map, "albumCount");
    a.singerPhoto = R::_readTrimmedText(field(map, "singerPhoto"));
    a.isArtistFollowed = R::_readBool(field(map, "isArtistFollowed"));
    a.firstLetter = R::_readTrimmedText(field(map, "firstLetter"));
    return a;
}

MusicLibraryOverviewPayload MusicLibraryOverviewPayload::fromJson(const Json &map)
{
    MusicLibraryOverviewPayload p;
    if (!map.is_object())
        return p;
    p.songCount = count(map, "songCount");
    p.albumCount = count(map, "albumCount");
    p.artistCount = count(map, "artistCount");
    p.sourceCount = count(map, "sourceCount");
    p.recentSongs = mapList<MusicModel>(map, "recentSongs", &_musicFromJson);
    p.recentAlbums = mapList<AlbumItem>(map, "recentAlbums", &_albumFromJson);
    p.newArtists = mapList<ArtistItem>(map, "newArtists", &_artistFromJson);
    return p;
}

MusicLibraryOverviewResponse MusicLibraryOverviewResponse::fromJson(const Json &map)
{
    MusicLibraryOverviewResponse r;
    if (!map.is_object())
        return r;
    r.code = count(map, "code");
    r.message = R::_readString(field(map, "message"));
    if (const Json *d = field(map, "data"); d && d->is_object())
        r.data = MusicLibraryOverviewPayload::fromJson(*d);
    return r;
}

MusicLibraryOverviewResponse MusicLibraryOverviewResponse::failure()
{
    MusicLibraryOverviewResponse r;
    r.code = -1;
    r.message = QStringLiteral("获取音乐库概览失败");
    return r;
}

ArtistListResponse ArtistListResponse::fromJson(const Json &map)
{
    ArtistListResponse r = StrictJson::reply<ArtistListResponse>(map);
    r.data = optionalRecordList<ArtistItem>(map, "data");
    if (const Json *t = field(map, "total"))
        r.total = *StrictJson::numberValue(*t, "total");
    else if (const Json *d = field(map, "data"); d && d->is_array())
        r.total = qint64(d->size());
    else
        r.total = 0;
    return r;
}

Json ArtistListResponse::toJson() const
{
    Json out = replyListJson(code, message, data);
    out["total"] = total;
    return out;
}

ArtistListResponse ArtistListResponse::defaultValue()
{
    ArtistListResponse r;
    r.message = QStringLiteral("获取艺人列表失败");
    return r;
}

AlbumSummaryItem AlbumSummaryItem::fromJson(const Json &map)
{
    AlbumSummaryItem a;
    a.name = R::_readString(field(map, "name"));
    a.trackCount = count(map, "trackCount");
    a.coverArt = R::_readTrimmedText(field(map, "coverArt"));
    a.artist = R::_readTrimmedText(field(map, "artist"));
    a.firstLetter = R::_readTrimmedText(field(map, "firstLetter"));
    return a;
}

AlbumSummaryListResponse AlbumSummaryListResponse::fromJson(const Json &map)
{
    AlbumSummaryListResponse r;
    if (!map.is_object())
        return r;
    r.data = mapList<AlbumSummaryItem>(map, "data", &AlbumSummaryItem::fromJson);
    r.code = count(map, "code");
    r.message = R::_readString(field(map, "message"));
    r.total = R::_readWholeNumber(field(map, "total")).value_or(r.data.size());
    return r;
}

std::optional<qint64> CollectAlbumsItem::_songNumFromJson(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_integer() || value->is_number_unsigned())
        return R::_asInt(value);
    if (value->is_string())
        return R::parseInteger(R::textForm(*value));
    return std::nullopt;
}

CollectAlbumsItem CollectAlbumsItem::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "collection");
    CollectAlbumsItem i;
    i.albumName = StrictJson::text(map, "albumName");
    i.singerName = StrictJson::text(map, "singerName");
    i.singerPhoto = StrictJson::text(map, "singerPhoto");
    i.coverArt = StrictJson::text(map, "coverArt");
    i.songNum = _songNumFromJson(field(map, "songNum"));
    return i;
}

Json CollectAlbumsItem::toJson() const
{
    Json out = Json::object();
    out["albumName"] = optionalJson(albumName);
    out["singerName"] = optionalJson(singerName);
    out["singerPhoto"] = optionalJson(singerPhoto);
    out["coverArt"] = optionalJson(coverArt);
    out["songNum"] = optionalJson(songNum);
    return out;
}

std::optional<QString> CollectAlbumsItem::normalizedAlbumName() const
{
    return trimmedNonBlank(albumName);
}

QString CollectAlbumsItem::displayAlbumName() const
{
    return normalizedAlbumName().value_or(QStringLiteral("未知专辑"));
}

std::optional<QString> CollectAlbumsItem::albumLookupName() const
{
    return normalizedAlbumName() ? albumName : std::nullopt;
}

std::optional<QString> CollectAlbumsItem::effectiveCoverArt() const
{
    if (const auto c = trimmedNonBlank(coverArt))
        return c;
    return trimmedNonBlank(singerPhoto);
}

CollectAlbumsResponse CollectAlbumsResponse::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "reply");
    CollectAlbumsResponse r;
    r.code = StrictJson::requiredNumber(map, "code");
    r.data = optionalRecordList<CollectAlbumsItem>(map, "data");
    r.message = StrictJson::text(map, "message");
    return r;
}

Json CollectAlbumsResponse::toJson() const
{
    Json out = Json::object();
    out["code"] = code;
    out["data"] = recordListJson(data);
    out["message"] = optionalJson(message);
    return out;
}

CollectAlbumsResponse CollectAlbumsResponse::defaultValue()
{
    CollectAlbumsResponse r;
    r.message = QStringLiteral("获取数据失败");
    return r;
}

RecentlyCollectedArtistItem RecentlyCollectedArtistItem::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "artist");
    RecentlyCollectedArtistItem i;
    i.artist = StrictJson::requiredText(map, "artist");
    i.singerPhoto = StrictJson::requiredText(map, "singerPhoto");
    i.songNum = StrictJson::number(map, "songNum").value_or(0);
    return i;
}

Json RecentlyCollectedArtistItem::toJson() const
{
    return Json{{"artist", artist.toStdString()}, {"singerPhoto", singerPhoto.toStdString()}, {"songNum", songNum}};
}

QString RecentlyCollectedArtistItem::displayArtist() const
{
    return artist.isEmpty() ? QStringLiteral("未知艺术家") : artist;
}

RecentlyCollectedArtistsResponse RecentlyCollectedArtistsResponse::fromJson(const Json &map)
{
    RecentlyCollectedArtistsResponse r = StrictJson::reply<RecentlyCollectedArtistsResponse>(map);
    r.data = optionalRecordList<RecentlyCollectedArtistItem>(map, "data");
    return r;
}

Json RecentlyCollectedArtistsResponse::toJson() const
{
    return replyListJson(code, message, data);
}
