#pragma once

#include "data/models/album_item.h"
#include "data/models/artist_list_response.h"
#include "data/models/music_library_overview_response.h"
#include "data/models/music_model.h"

// What the library's overview tab shows: the four counts and the three recent lists.
struct MusicLibraryOverviewData {
    qint64 songCount = 0;
    qint64 albumCount = 0;
    qint64 artistCount = 0;
    qint64 sourceCount = 0;
    QList<MusicModel> recentSongs;
    QList<AlbumItem> recentAlbums;
    QList<ArtistItem> newArtists;

    static MusicLibraryOverviewData fromPayload(const MusicLibraryOverviewPayload &payload);
    bool hasAnyData() const;
    // The recent songs are the only part that changes in place (a favourite flag).
    MusicLibraryOverviewData copyWith(const QList<MusicModel> &songs) const;
};
