#pragma once

#include "kugoumusic/data/models/kugou_album_detail.h"
#include "kugoumusic/data/models/kugou_category_models.h"
#include "kugoumusic/data/models/kugou_featured_album_models.h"
#include "kugoumusic/data/models/kugou_home_recommend_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/models/kugou_search_payloads.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/models/kugou_singer_models.h"
#include "kugoumusic/data/services/kugou_signed_client.h"

#include <QtCore/QStringList>

#include <utility>
#include <vector>

// The curated-album filter: group id → the selected tag ids, sent in this order.
using KugouFeaturedAlbumFilters = QList<std::pair<QString, QStringList>>;

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

// The catalogue and search reads: the home recommendation, the category library, curated albums,
// album, playlist and singer details, and the search tabs with their hints.
class KugouCatalogueReads : public virtual KugouSignedClient {
public:
    // The calls pages make. Each gives the reply's data or how the call failed: an expired login
    // as signedOut (its text "KugouAuthExpiredException: " and the message), a refused or unusable
    // reply with the message the service answered. Each runs the implementation of the same name
    // with a leading underscore, below, which raises; what it raises becomes the failure here and
    // nowhere else. The implementations raise ServiceError (signedOut for an expired login) or the
    // HTTP client's errors; a test's fake replaces them.
    QCoro::Task<ServiceResult<KugouHomeRecommendPayload>> fetchHomeRecommend();
    QCoro::Task<ServiceResult<QList<KugouCategory>>> fetchCategoryList();
    QCoro::Task<ServiceResult<QList<KugouSong>>> fetchCategorySongs(QString categoryId, int page, int size);
    QCoro::Task<ServiceResult<QList<KugouAlbum>>> fetchCategoryAlbums(QString categoryId, int page, int size);
    QCoro::Task<ServiceResult<QList<KugouFeaturedAlbumTagGroup>>> fetchFeaturedAlbumTagGroups();
    QCoro::Task<ServiceResult<KugouFeaturedAlbumPayload>> fetchFeaturedAlbums(int page, KugouFeaturedAlbumFilters filters);
    QCoro::Task<ServiceResult<KugouAlbumDetail>> fetchAlbumDetail(QString albumId, int page);
    QCoro::Task<ServiceResult<QList<KugouPlaylistSong>>> fetchPlaylistSongsPreview(QString playlistId, int size, int beginIdx = 0,
                                                                                      int sort = 0);
    QCoro::Task<ServiceResult<QList<KugouPlaylistSong>>> fetchPlaylistSongs(int beginIdx, QString playlistId, int sort);
    QCoro::Task<ServiceResult<KugouSingerProfile>> fetchSingerInfo(QString singerId);
    QCoro::Task<ServiceResult<KugouSingerSongsPayload>> fetchSingerHotSongsPayload(int page, QString singerId, int size, int sort = 1);
    QCoro::Task<ServiceResult<QList<KugouAlbum>>> fetchSingerAlbums(int page, QString singerId, int size, int sort = 1);
    QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSong>>> fetchSearchSongs(QString keyword, int size, int page = 1,
                                                                                            std::optional<QString> requestId = std::nullopt);
    QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSearchSinger>>> fetchSearchSingers(QString keyword, int size, int page = 1,
                                                                                                std::optional<QString> requestId = std::nullopt);
    QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSearchAlbum>>> fetchSearchAlbums(QString keyword, int size, int page = 1,
                                                                                              std::optional<QString> requestId = std::nullopt);
    QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSearchPlaylist>>> fetchSearchPlaylists(QString keyword, int page,
                                                                                                    std::optional<QString> requestId = std::nullopt);
    QCoro::Task<ServiceResult<KugouSearchCompositePayload>> fetchSearchComposite(QString keyword,
                                                                                 std::optional<QString> requestId = std::nullopt);
    QCoro::Task<ServiceResult<QStringList>> fetchSearchTips(QString keyword);


    // The home recommendation and the category library.
    virtual QCoro::Task<KugouHomeRecommendPayload> _fetchHomeRecommend();
    virtual QCoro::Task<QList<KugouCategory>> _fetchCategoryList();
    virtual QCoro::Task<QList<KugouSong>> _fetchCategorySongs(QString categoryId, int page, int size);
    virtual QCoro::Task<QList<KugouAlbum>> _fetchCategoryAlbums(QString categoryId, int page, int size);

    // Curated albums, 20 a page, and their filter groups (groups without tags left out).
    virtual QCoro::Task<QList<KugouFeaturedAlbumTagGroup>> _fetchFeaturedAlbumTagGroups();
    virtual QCoro::Task<KugouFeaturedAlbumPayload> _fetchFeaturedAlbums(int page, KugouFeaturedAlbumFilters filters);
    // "type_ids" and "type_ids_children" for the selection, or an empty object when either is empty.
    static Json _buildFeaturedTagFilterPayload(const KugouFeaturedAlbumFilters &filters);

    // An album with one page (20) of its songs; a blank id is a request error. Pages below 1 are 1.
    virtual QCoro::Task<KugouAlbumDetail> _fetchAlbumDetail(QString albumId, int page);
    virtual QCoro::Task<QList<KugouPlaylistSong>> _fetchPlaylistSongsPreview(QString playlistId, int size, int beginIdx = 0,
                                                                               int sort = 0);
    // 40 songs from the begin index.
    QCoro::Task<QList<KugouPlaylistSong>> _fetchPlaylistSongs(int beginIdx, QString playlistId, int sort);

    // A singer's profile (a blank id is a request error), a page of songs with the total, a page of albums.
    virtual QCoro::Task<KugouSingerProfile> _fetchSingerInfo(QString singerId);
    virtual QCoro::Task<KugouSingerSongsPayload> _fetchSingerHotSongsPayload(int page, QString singerId, int size, int sort = 1);
    virtual QCoro::Task<QList<KugouAlbum>> _fetchSingerAlbums(int page, QString singerId, int size, int sort = 1);

    // Search. One request id is made per submitted search and given to all its pages and tabs.
    static QString createSearchRequestId();
    struct SearchPayloadOptions {
        bool includeHighlightTag = true;
        bool includeShortcuts = false;
        std::optional<int> page;
        std::optional<int> size;
    };
    static Json _buildSearchPayload(const QString &keyword, const std::optional<QString> &requestId, SearchPayloadOptions options);
    virtual QCoro::Task<KugouSearchPagePayload<KugouSong>> _fetchSearchSongs(QString keyword, int size, int page = 1,
                                                                                     std::optional<QString> requestId = std::nullopt);
    virtual QCoro::Task<KugouSearchPagePayload<KugouSearchSinger>> _fetchSearchSingers(QString keyword, int size, int page = 1,
                                                                                         std::optional<QString> requestId = std::nullopt);
    virtual QCoro::Task<KugouSearchPagePayload<KugouSearchAlbum>> _fetchSearchAlbums(QString keyword, int size, int page = 1,
                                                                                       std::optional<QString> requestId = std::nullopt);
    // 20 a page.
    virtual QCoro::Task<KugouSearchPagePayload<KugouSearchPlaylist>> _fetchSearchPlaylists(QString keyword, int page,
                                                                                             std::optional<QString> requestId = std::nullopt);
    // Songs, albums and playlists of one reply; singers come from their own search.
    virtual QCoro::Task<KugouSearchCompositePayload> _fetchSearchComposite(QString keyword, std::optional<QString> requestId = std::nullopt);
    // At most 20 distinct hints for the text being typed.
    virtual QCoro::Task<QStringList> _fetchSearchTips(QString keyword);

private:
    // What one successful reply of a candidate body gave, and whether it ends the operation.
    template <class T>
    struct CandidateStep {
        T result;
        bool accept = true;
    };
    // The candidate-body rule: the bodies go one after another; the first accepted reply ends the
    // call, a declined one is kept as the result when no later body is accepted, a failure moves
    // on. After the last body the last expected failure is raised, any other as the fallback text.
    template <class T>
    static QCoro::Task<T> _postCandidates(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path,
                                          std::vector<Json> bodies, QString fallbackMessage,
                                          std::function<CandidateStep<T>(const Json &data, std::size_t index)> read);
    template <class T>
    QCoro::Task<KugouSearchPagePayload<T>> _fetchSearchPageData(QString path, QString fallbackMessage, QString keyword, int page, int size,
                                                               std::optional<QString> requestId,
                                                               Json (*findList)(const Json &), T (*parse)(const Json &),
                                                               QString T::*name);
};
