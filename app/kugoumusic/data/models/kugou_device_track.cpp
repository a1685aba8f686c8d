/*
 * Maps song records to device tracks, builds cards for the context of a command, and writes
 * tracks, cards and sources out as ordered JSON. The song factories funnel into one template that
 * copies the common fields, so they differ just in where album, cover and duration come from. The
 * card factories start from a shared helper and then add the ids of their own kind. Nothing is
 * trimmed or dropped while records are built; that happens in the toJson methods, through two
 * helpers that treat blank text differently.
 */
#include "kugoumusic/data/models/kugou_device_track.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// A value such as "  " leaves the key out altogether, so the receiver sees a missing field and not
// an empty one.
void putOptional(Json &out, const char *key, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty())
        out[key] = trimmed.toStdString();
}

// The key is written even for blank text, as "", so the fields sent through here are present in
// the JSON whatever the record holds.
void putAlways(Json &out, const char *key, const QString &value) { out[key] = value.trimmed().toStdString(); }

KugouDeviceCard card(const QString &id, const QString &title, const QString &kind)
{
    KugouDeviceCard c;
    c.id = id;
    c.title = title;
    c.resourceType = kind;
    c.category = kind;
    return c;
}

} // namespace

namespace {

// Works for any record with songId, songName, singerName and qualityLabel. Album, cover and
// duration are parameters because callers take them from different places, and a duration of 0
// means unknown.
template <class Song>
KugouDeviceTrack songTrack(const Song &song, const QString &album, const QString &coverUrl, qint64 duration)
{
    KugouDeviceTrack t;
    t.id = song.songId;
    t.title = song.songName;
    t.artist = song.singerName;
    t.album = album;
    t.coverUrl = coverUrl;
    t.resourceType = QStringLiteral("song");
    t.qualityLabel = song.qualityLabel;
    t.duration = duration;
    return t;
}

template <class Song>
KugouDeviceTrack listedSongTrack(const Song &song)
{
    return songTrack(song, song.albumName, song.coverUrl, song.duration);
}

} // namespace

KugouDeviceTrack KugouDeviceTrack::fromAlbumSong(const KugouAlbumSong &song, const QString &albumName, const QString &albumCoverUrl)
{
    return songTrack(song, albumName, albumCoverUrl, 0);
}

KugouDeviceTrack KugouDeviceTrack::fromSong(const KugouSong &song) { return listedSongTrack(song); }

KugouDeviceTrack KugouDeviceTrack::fromPlaylistSong(const KugouPlaylistSong &song) { return listedSongTrack(song); }

KugouDeviceTrack KugouDeviceTrack::fromSingerSong(const KugouSingerSong &song)
{
    return songTrack(song, song.albumName, song.coverUrl, 0);
}

KugouDeviceTrack KugouDeviceTrack::fromFavoriteSong(const KugouPlaylistSong &song)
{
    KugouDeviceTrack t = listedSongTrack(song);
    // Set after the common mapping, which leaves the flag empty; toJson writes no favourite keys
    // for an empty flag.
    t.isFavorite = true;
    return t;
}

// Several values go out under two keys, such as id and songId or album and albumName, so a change
// to one of a pair has to be made to the other as well.
Json KugouDeviceTrack::toJson() const
{
    Json out = Json::object();
    putAlways(out, "id", id);
    putAlways(out, "songId", id);
    // The kind is sent trimmed but with its case kept, while the test for "song" below ignores
    // case: " Song " goes out as "Song" and still gets no extra name key.
    const QString kind = resourceType.trimmed().isEmpty() ? QStringLiteral("song") : resourceType.trimmed();
    out["resourceType"] = kind.toStdString();
    putOptional(out, "mediaId", mediaId);
    putOptional(out, "audioUrl", audioUrl);
    putOptional(out, "title", title);
    putOptional(out, "songName", title);
    // A resource track names its collection once more.
    if (kind.toLower() != QLatin1String("song"))
        putOptional(out, "name", title);
    putOptional(out, "artist", artist);
    putOptional(out, "singerName", artist);
    putOptional(out, "album", album);
    putOptional(out, "albumName", album);
    putOptional(out, "coverUrl", coverUrl);
    putOptional(out, "albumPicUrl", coverUrl);
    putOptional(out, "qualityLabel", qualityLabel);
    putOptional(out, "highestQuality", highestQuality);
    // Zero and negative durations are left out, so an unknown length is not sent as a length of 0.
    if (duration > 0)
        out["duration"] = duration;
    // This tests whether the flag is set, not its value: an explicit false is still sent, as false
    // under both keys.
    if (isFavorite) {
        out["collect"] = *isFavorite;
        out["isFavorite"] = *isFavorite;
    }
    return out;
}

KugouDeviceCard KugouDeviceCard::forSong(const KugouDeviceTrack &track)
{
    KugouDeviceCard c = card(track.id, track.title, QStringLiteral("song"));
    c.subtitle = track.album;
    c.imageUrl = track.coverUrl;
    c.artist = track.artist;
    c.extSongId = track.id;
    return c;
}

KugouDeviceCard KugouDeviceCard::forAlbum(const QString &albumId, const QString &artist, const QString &imageUrl, const QString &title,
                                       const QString &songId)
{
    KugouDeviceCard c = card(albumId, title, QStringLiteral("album"));
    c.subtitle = artist;
    c.imageUrl = imageUrl;
    c.artist = artist;
    c.extAlbumId = albumId;
    c.extSongId = songId;
    return c;
}

// The factories take their texts in different orders, here the image first and for albums the id
// first. All are QString, so swapped arguments still compile.
KugouDeviceCard KugouDeviceCard::forPlaylist(const QString &imageUrl, const QString &playlistId, const QString &title, const QString &songId)
{
    KugouDeviceCard c = card(playlistId, title, QStringLiteral("playlist"));
    c.imageUrl = imageUrl;
    c.extPlaylistId = playlistId;
    c.extSongId = songId;
    return c;
}

KugouDeviceCard KugouDeviceCard::forSinger(const QString &singerId, const QString &singerName, const QString &artist, const QString &songId,
                                        const QString &imageUrl)
{
    KugouDeviceCard c = card(singerId, singerName, QStringLiteral("singer"));
    c.imageUrl = imageUrl;
    // A blank artist is replaced by the singer's name: a singer "Ann" without an artist gives a
    // card with artist "Ann".
    c.artist = artist.trimmed().isEmpty() ? singerName : artist;
    c.extSingerId = singerId;
    c.extSongId = songId;
    return c;
}

KugouDeviceCard KugouDeviceCard::forCategory(const QString &categoryId, const QString &songId, const QString &categoryName,
                                          const QString &imageUrl)
{
    KugouDeviceCard c = card(categoryId, categoryName, QStringLiteral("category"));
    c.imageUrl = imageUrl;
    c.extCategoryId = categoryId;
    c.extSongId = songId;
    return c;
}

// The subtitle lands in album, so for an album card, whose subtitle is the artist, the track's
// album holds the artist name. The ext ids and the category are not carried over, and duration and
// favourite flag keep their defaults.
KugouDeviceTrack KugouDeviceCard::toResourceTrack() const
{
    KugouDeviceTrack t;
    t.id = id;
    t.title = title;
    t.artist = artist;
    t.album = subtitle;
    t.coverUrl = imageUrl;
    t.resourceType = resourceType;
    return t;
}

Json KugouDeviceCard::toJson() const
{
    Json out = Json::object();
    putAlways(out, "id", id);
    putAlways(out, "title", title);
    putAlways(out, "resourceType", resourceType);
    putOptional(out, "subtitle", subtitle);
    putOptional(out, "imageUrl", imageUrl);
    putOptional(out, "category", category);
    putOptional(out, "artist", artist);
    putOptional(out, "extPlaylistId", extPlaylistId);
    putOptional(out, "extAlbumId", extAlbumId);
    putOptional(out, "extSingerId", extSingerId);
    putOptional(out, "extCategoryId", extCategoryId);
    putOptional(out, "extSongId", extSongId);
    return out;
}

Json KugouDeviceSource::toJson() const
{
    Json out = Json::object();
    putOptional(out, "type", type);
    putOptional(out, "id", id);
    putOptional(out, "name", name);
    putOptional(out, "keyword", keyword);
    return out;
}
