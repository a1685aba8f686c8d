#include "data/models/music_library_overview_model.h"

MusicLibraryOverviewData MusicLibraryOverviewData::fromPayload(const MusicLibraryOverviewPayload &p)
{
    return {p};
}

bool MusicLibraryOverviewData::hasAnyData() const
{
    return songCount >= 1 || albumCount >= 1 || artistCount >= 1 || sourceCount >= 1 || !recentSongs.isEmpty() || !recentAlbums.isEmpty()
        || !newArtists.isEmpty();
}

MusicLibraryOverviewData MusicLibraryOverviewData::copyWith(const QList<MusicModel> &songs) const
{
    MusicLibraryOverviewData copy = *this;
    copy.recentSongs = songs;
    return copy;
}
