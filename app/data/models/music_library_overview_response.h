#pragma once

#include "data/models/album_item.h"
#include "data/models/artist_list_response.h"
#include "data/models/music_model.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// The library browser's overview; the reader is tolerant (camel-case aliases, entries without a name).

struct MusicLibraryOverviewPayload {
    qint64 songCount = 0;
    qint64 albumCount = 0;
    qint64 artistCount = 0;
    qint64 sourceCount = 0;
    QList<MusicModel> recentSongs;
    QList<AlbumItem> recentAlbums;
    QList<ArtistItem> newArtists;

    static MusicLibraryOverviewPayload fromJson(const nlohmann::ordered_json &map);
    // Overview entries use camel-case aliases and may lack a name.
    static MusicModel _musicFromJson(const nlohmann::ordered_json &map);
    static AlbumItem _albumFromJson(const nlohmann::ordered_json &map);
    static ArtistItem _artistFromJson(const nlohmann::ordered_json &map);
};

struct MusicLibraryOverviewResponse {
    qint64 code = 0;
    QString message;
    MusicLibraryOverviewPayload data;

    static MusicLibraryOverviewResponse fromJson(const nlohmann::ordered_json &map);
    static MusicLibraryOverviewResponse failure();
};
