#include "kugoumusic/data/services/kugou_music_home_service.h"

// The service's boundary: every public call runs its raising implementation and gives what it
// raised as a failure value.

QCoro::Task<ServiceResult<KugouHomeRecommendPayload>> KugouCatalogueReads::fetchHomeRecommend()
{
    return serviceResultOf(_fetchHomeRecommend());
}

QCoro::Task<ServiceResult<QList<KugouCategory>>> KugouCatalogueReads::fetchCategoryList()
{
    return serviceResultOf(_fetchCategoryList());
}

QCoro::Task<ServiceResult<QList<KugouSong>>> KugouCatalogueReads::fetchCategorySongs(QString categoryId, int page, int size)
{
    return serviceResultOf(_fetchCategorySongs(std::move(categoryId), page, size));
}

QCoro::Task<ServiceResult<QList<KugouAlbum>>> KugouCatalogueReads::fetchCategoryAlbums(QString categoryId, int page, int size)
{
    return serviceResultOf(_fetchCategoryAlbums(std::move(categoryId), page, size));
}

QCoro::Task<ServiceResult<QList<KugouFeaturedAlbumTagGroup>>> KugouCatalogueReads::fetchFeaturedAlbumTagGroups()
{
    return serviceResultOf(_fetchFeaturedAlbumTagGroups());
}

QCoro::Task<ServiceResult<KugouFeaturedAlbumPayload>> KugouCatalogueReads::fetchFeaturedAlbums(
    int page, KugouFeaturedAlbumFilters filters)
{
    return serviceResultOf(_fetchFeaturedAlbums(page, std::move(filters)));
}

QCoro::Task<ServiceResult<KugouAlbumDetail>> KugouCatalogueReads::fetchAlbumDetail(QString albumId, int page)
{
    return serviceResultOf(_fetchAlbumDetail(std::move(albumId), page));
}

QCoro::Task<ServiceResult<QList<KugouPlaylistSong>>> KugouCatalogueReads::fetchPlaylistSongsPreview(
    QString playlistId, int size, int beginIdx, int sort)
{
    return serviceResultOf(_fetchPlaylistSongsPreview(std::move(playlistId), size, beginIdx, sort));
}

QCoro::Task<ServiceResult<QList<KugouPlaylistSong>>> KugouCatalogueReads::fetchPlaylistSongs(
    int beginIdx, QString playlistId, int sort)
{
    return serviceResultOf(_fetchPlaylistSongs(beginIdx, std::move(playlistId), sort));
}

QCoro::Task<ServiceResult<KugouSingerProfile>> KugouCatalogueReads::fetchSingerInfo(QString singerId)
{
    return serviceResultOf(_fetchSingerInfo(std::move(singerId)));
}

QCoro::Task<ServiceResult<KugouSingerSongsPayload>> KugouCatalogueReads::fetchSingerHotSongsPayload(
    int page, QString singerId, int size, int sort)
{
    return serviceResultOf(_fetchSingerHotSongsPayload(page, std::move(singerId), size, sort));
}

QCoro::Task<ServiceResult<QList<KugouAlbum>>> KugouCatalogueReads::fetchSingerAlbums(
    int page, QString singerId, int size, int sort)
{
    return serviceResultOf(_fetchSingerAlbums(page, std::move(singerId), size, sort));
}

QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSong>>> KugouCatalogueReads::fetchSearchSongs(
    QString keyword, int size, int page, std::optional<QString> requestId)
{
    return serviceResultOf(_fetchSearchSongs(std::move(keyword), size, page, std::move(requestId)));
}

QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSearchSinger>>> KugouCatalogueReads::fetchSearchSingers(
    QString keyword, int size, int page, std::optional<QString> requestId)
{
    return serviceResultOf(_fetchSearchSingers(std::move(keyword), size, page, std::move(requestId)));
}

QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSearchAlbum>>> KugouCatalogueReads::fetchSearchAlbums(
    QString keyword, int size, int page, std::optional<QString> requestId)
{
    return serviceResultOf(_fetchSearchAlbums(std::move(keyword), size, page, std::move(requestId)));
}

QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSearchPlaylist>>> KugouCatalogueReads::fetchSearchPlaylists(
    QString keyword, int page, std::optional<QString> requestId)
{
    return serviceResultOf(_fetchSearchPlaylists(std::move(keyword), page, std::move(requestId)));
}

QCoro::Task<ServiceResult<KugouSearchCompositePayload>> KugouCatalogueReads::fetchSearchComposite(
    QString keyword, std::optional<QString> requestId)
{
    return serviceResultOf(_fetchSearchComposite(std::move(keyword), std::move(requestId)));
}

QCoro::Task<ServiceResult<QStringList>> KugouCatalogueReads::fetchSearchTips(QString keyword)
{
    return serviceResultOf(_fetchSearchTips(std::move(keyword)));
}

QCoro::Task<ServiceResult<KugouMineRecentSongsPayload>> KugouRecentPlays::fetchMineRecentPlayedSongs(
    bool forceRefresh, std::optional<std::chrono::milliseconds> requestTimeout)
{
    return serviceResultOf(_fetchMineRecentPlayedSongs(forceRefresh, std::move(requestTimeout)));
}

QCoro::Task<ServiceResult<KugouMineFavoriteAlbumPayload>> KugouMineCollections::fetchMineFavoriteAlbumList(int page, int size)
{
    return serviceResultOf(_fetchMineFavoriteAlbumList(page, size));
}

QCoro::Task<ServiceResult<KugouMineFavoriteSingerPayload>> KugouMineCollections::fetchMineFavoriteSingerList(int page, int size)
{
    return serviceResultOf(_fetchMineFavoriteSingerList(page, size));
}

QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> KugouMineCollections::fetchMineSelfPlaylists(
    int page, int size, bool includeFavoriteContainers)
{
    return serviceResultOf(_fetchMineSelfPlaylists(page, size, includeFavoriteContainers));
}

QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> KugouMineCollections::fetchMineFavoritePlaylists(int page, int size)
{
    return serviceResultOf(_fetchMineFavoritePlaylists(page, size));
}

QCoro::Task<ServiceResult<KugouMineOverviewPayload>> KugouMineAccount::fetchMineOverview(
    bool forceRecentPlayed, MineBasicReady onBasicReady)
{
    return serviceResultOf(_fetchMineOverview(forceRecentPlayed, std::move(onBasicReady)));
}

QCoro::Task<ServiceResult<QList<KugouPlaylistSong>>> KugouMineCollections::fetchFavoritePlaylistSongs(
    int page, QString playlistId, QString type)
{
    return serviceResultOf(_fetchFavoritePlaylistSongs(page, std::move(playlistId), std::move(type)));
}

QCoro::Task<ServiceResult<KugouMineFavoriteSongsPayload>> KugouMineCollections::fetchMineFavoriteSongs(int page, int size)
{
    return serviceResultOf(_fetchMineFavoriteSongs(page, size));
}

QCoro::Task<ServiceResult<KugouFavoriteState>> KugouFavoriteActions::setSongFavorite(bool favorite, QString songExtraId, QString songId)
{
    return serviceResultOf(_setSongFavorite(favorite, std::move(songExtraId), std::move(songId)));
}

QCoro::Task<ServiceResult<KugouFavoriteState>> KugouFavoriteActions::setSingerFavorite(bool favorite, QString singerId)
{
    return serviceResultOf(_setSingerFavorite(favorite, std::move(singerId)));
}

QCoro::Task<ServiceResult<void>> KugouFavoriteActions::addSongToMinePlaylist(QString playlistId, QString songId)
{
    return serviceResultOf(_addSongToMinePlaylist(std::move(playlistId), std::move(songId)));
}

QCoro::Task<ServiceResult<void>> KugouFavoriteActions::removeSongFromMinePlaylist(QString playlistId, QString songExtraId, QString songId)
{
    return serviceResultOf(_removeSongFromMinePlaylist(std::move(playlistId), std::move(songExtraId), std::move(songId)));
}

QCoro::Task<ServiceResult<void>> KugouFavoriteActions::createMinePlaylist(QString name)
{
    return serviceResultOf(_createMinePlaylist(std::move(name)));
}

QCoro::Task<ServiceResult<void>> KugouFavoriteActions::renameMinePlaylist(QString newName, QString playlistId)
{
    return serviceResultOf(_renameMinePlaylist(std::move(newName), std::move(playlistId)));
}

QCoro::Task<ServiceResult<void>> KugouFavoriteActions::deleteMinePlaylist(QString playlistExtraId)
{
    return serviceResultOf(_deleteMinePlaylist(std::move(playlistExtraId)));
}

QCoro::Task<ServiceResult<KugouFavoriteState>> KugouFavoriteActions::setAlbumFavorite(
    QString albumId, bool favorite, QString albumExtraId, QString biApi, QString biKeyword, KugouBiPage biPage, QString biRequestId)
{
    return serviceResultOf(_setAlbumFavorite(std::move(albumId), favorite, std::move(albumExtraId), std::move(biApi), std::move(biKeyword),
                                             biPage, std::move(biRequestId)));
}

QCoro::Task<ServiceResult<KugouFavoriteState>> KugouFavoriteActions::setPlaylistFavorite(
    QString biApi, KugouBiPage biPage, bool favorite, QString playlistExtraId, QString playlistId, QString biKeyword, QString biRequestId)
{
    return serviceResultOf(_setPlaylistFavorite(std::move(biApi), biPage, favorite, std::move(playlistExtraId), std::move(playlistId),
                                                std::move(biKeyword), std::move(biRequestId)));
}

QCoro::Task<ServiceResult<KugouFavoriteState>> KugouFavoriteActions::fetchAlbumFavoriteState(QString albumId)
{
    return serviceResultOf(_fetchAlbumFavoriteState(std::move(albumId)));
}

QCoro::Task<ServiceResult<KugouFavoriteState>> KugouFavoriteActions::fetchPlaylistFavoriteState(QString playlistId)
{
    return serviceResultOf(_fetchPlaylistFavoriteState(std::move(playlistId)));
}

QCoro::Task<ServiceResult<KugouFavoriteState>> KugouFavoriteActions::fetchSingerFavoriteState(QString singerId)
{
    return serviceResultOf(_fetchSingerFavoriteState(std::move(singerId)));
}

QCoro::Task<ServiceResult<KugouMineUser>> KugouMineAccount::updateMineUserAvatar(QByteArray imageBytes)
{
    return serviceResultOf(_updateMineUserAvatar(std::move(imageBytes)));
}

QCoro::Task<ServiceResult<void>> KugouMineAccount::updateMineUserName(QString name)
{
    return serviceResultOf(_updateMineUserName(std::move(name)));
}
