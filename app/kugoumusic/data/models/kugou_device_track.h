#pragma once

#include "kugoumusic/data/models/kugou_album_detail.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/models/kugou_singer_models.h"
#include "kugoumusic/data/models/kugou_song.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <utility>

// The records a Kugou play or queue command carries to the player's Kugou app. Every text is
// trimmed on the way out; an optional text that is blank after trimming is left out.

// One playable item: a song, or, as a resource track, a whole collection.
struct KugouDeviceTrack {
    QString id;
    QString title;
    QString artist;
    QString album;
    QString coverUrl;
    QString resourceType;  // "song" for songs; a blank one is sent as "song"
    QString qualityLabel;
    QString mediaId;
    QString audioUrl;
    QString highestQuality;
    qint64 duration = 0;  // in the catalogue's own unit; 0 when it gives none
    std::optional<bool> isFavorite;

    // The tracks of the catalogue's and the account's song records: songs, no favourite flag.
    // Album and singer songs carry no duration; the others pass theirs on in the record's unit.
    static KugouDeviceTrack fromAlbumSong(const KugouAlbumSong &song, const QString &albumName, const QString &albumCoverUrl);
    static KugouDeviceTrack fromSong(const KugouSong &song);
    static KugouDeviceTrack fromPlaylistSong(const KugouPlaylistSong &song);
    static KugouDeviceTrack fromSingerSong(const KugouSingerSong &song);
    // A favourite song: the playlist mapping with the favourite flag set.
    static KugouDeviceTrack fromFavoriteSong(const KugouPlaylistSong &song);

    // Only valid tracks are ever sent.
    bool isValid() const { return !id.trimmed().isEmpty(); }
    nlohmann::ordered_json toJson() const;

    // The valid tracks of the songs, and where the one at row stands among them; the song's own
    // track alone when none is valid.
    template <class Song, class ToTrack>
    static std::pair<QList<KugouDeviceTrack>, int> listOf(const QList<Song> &songs, int row, const Song &song, ToTrack toTrack)
    {
        QList<KugouDeviceTrack> tracks;
        int start = 0;
        for (int i = 0; i < songs.size(); ++i) {
            const KugouDeviceTrack track = toTrack(songs.at(i));
            if (!track.isValid())
                continue;
            if (i < row)
                ++start;
            tracks.append(track);
        }
        if (tracks.isEmpty())
            return {{toTrack(song)}, 0};
        return {tracks, start};
    }
};

// The context a command refers to: the album, playlist, singer, category or song acted on.
struct KugouDeviceCard {
    QString id;
    QString title;
    QString resourceType;
    QString subtitle;
    QString imageUrl;
    QString category;
    QString artist;
    QString extPlaylistId;
    QString extAlbumId;
    QString extSingerId;
    QString extCategoryId;
    QString extSongId;  // the song that starts inside the collection, when one is played in it

    // The factories of the pages, one per kind of context ("category" is also a field).
    static KugouDeviceCard forSong(const KugouDeviceTrack &track);
    static KugouDeviceCard forAlbum(const QString &albumId, const QString &artist, const QString &imageUrl, const QString &title,
                                 const QString &songId = QString());
    static KugouDeviceCard forPlaylist(const QString &imageUrl, const QString &playlistId, const QString &title,
                                    const QString &songId = QString());
    static KugouDeviceCard forSinger(const QString &singerId, const QString &singerName, const QString &artist = QString(),
                                  const QString &songId = QString(), const QString &imageUrl = QString());
    static KugouDeviceCard forCategory(const QString &categoryId, const QString &songId, const QString &categoryName,
                                    const QString &imageUrl = QString());

    // The track that stands for the whole collection.
    KugouDeviceTrack toResourceTrack() const;
    nlohmann::ordered_json toJson() const;
};

// Where in the app the user started the action ("favorite_song", "search", ...).
struct KugouDeviceSource {
    QString type;
    QString id;
    QString name;
    QString keyword;

    // All texts blank: an empty object, and the command then carries no source.
    nlohmann::ordered_json toJson() const;
};
