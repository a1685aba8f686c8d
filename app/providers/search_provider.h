#pragma once

#include "data/models/artist_list_response.h"
#include "data/models/album_item.h"
#include "data/models/music_model.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "neteasemusic/data/models/netease_card.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LibraryClient;
class AppleMusicService;
struct AppleMusicSearchPayload;
struct AppleMusicTrack;
class KugouMusicHomeService;
class NetEaseMusicHomeService;
class AsyncOnce;
class SearchHistoryRepository;
class SearchRepository;

// Which result kinds one search covers.
enum class SearchScope { all, singles, albums, artists };


// The nine outside-service lanes, in the order the engine launches them within a kind.
enum class StreamingSearchLane {
    appleSongs, neteaseSongs, kugouSongs,
    appleAlbums, neteaseAlbums, kugouAlbums,
    appleArtists, neteaseArtists, kugouArtists,
};

// The app's one search: the device library (songs, albums, artists), Spotify through the
// device, and the outside services, each kind and source a lane of its own. Each lane's list
// is published as soon as the lane ends; a newer search, a cleared or a cancelled one makes
// every older lane's late result drop (by generation).
// The root publishes the one instance and never creates another; tests build their own.
class SearchProvider : public QObject {
    Q_OBJECT
public:
    static SearchProvider &instance()
    {
        static SearchProvider *provider = new SearchProvider;
        return *provider;
    }

    // The device library a provider built without one searches; builds nothing.
    static void handOver(LibraryClient &library);

    // Services default to the process-wide ones.
    explicit SearchProvider(LibraryClient *api = nullptr, SearchHistoryRepository *history = nullptr,
                            SearchRepository *songs = nullptr, QObject *parent = nullptr);
    ~SearchProvider() override;

    // Runs one search; ends when all its lanes have ended, or at once when skipped. Never fails.
    // The same query again is skipped while it is still searching or its results are kept,
    // unless it is a retry (the user asked again after a failure), which starts it over.
    QCoro::Task<> searchMusic(QString query, SearchScope scope, bool retry = false);
    void clearSearch();
    // Stops the running search and keeps what it found.
    void cancelSearch();
    void clearError();

    // The album's songs from the current device's local music cache; empty on any failure.
    QCoro::Task<QList<MusicModel>> getAlbumSongs(QString album);

    const QString &searchQuery() const { return m_searchQuery; }
    const QList<MusicModel> &librarySingles() const { return m_librarySingles; }
    const QList<MusicModel> &appleSingles() const { return m_appleSingles; }
    const QList<MusicModel> &spotifySingles() const { return m_spotifySingles; }
    const QList<MusicModel> &neteaseSingles() const { return m_neteaseSingles; }
    const QList<MusicModel> &kugouSingles() const { return m_kugouSingles; }
    const QList<AlbumItem> &libraryAlbums() const { return m_libraryAlbums; }
    const QList<AppleMusicItem> &appleAlbums() const { return m_appleAlbums; }
    const QList<NetEaseCard> &neteaseAlbums() const { return m_neteaseAlbums; }
    const QList<KugouSearchAlbum> &kugouAlbums() const { return m_kugouAlbums; }
    const QList<ArtistItem> &libraryArtists() const { return m_libraryArtists; }
    const QList<AppleMusicItem> &appleArtists() const { return m_appleArtists; }
    const QList<NetEaseCard> &neteaseArtists() const { return m_neteaseArtists; }
    const QList<KugouSearchSinger> &kugouArtists() const { return m_kugouArtists; }
    bool isSearching() const { return m_isSearching; }
    bool isSearchingAlbums() const { return m_isSearchingAlbums; }
    bool isSearchingArtists() const { return m_isSearchingArtists; }
    const std::optional<QString> &searchError() const { return m_searchError; }
    // The library album and artist lists grow page by page while their walk runs: each page
    // replaces the list by a longer one that begins with the previous one. These stamps change
    // whenever a list is replaced otherwise, so a reader that built rows from a list of the same
    // stamp only adds the rows of the new tail.
    quint64 libraryAlbumsStamp() const { return m_libraryAlbumsStamp; }
    quint64 libraryArtistsStamp() const { return m_libraryArtistsStamp; }
    bool hasResults() const;
    bool isRemoteSearching() const;

    // Every outside-service lane is built; each decides per search whether its service can be
    // asked (a signed-in player, a token) and contributes nothing when it cannot.
    static bool isStreamingLaneAvailable(StreamingSearchLane lane);
    static QString streamingLaneAvailability(StreamingSearchLane lane);

    // The outside-service lanes' limits: the player's NetEase sign-in answer, the Apple Music
    // developer token from the player, and each Apple Music catalogue request. Tests shorten them.
    struct StreamingLimits {
        std::chrono::milliseconds neteaseLogin{3000};
        std::chrono::milliseconds appleToken{5000};
        std::chrono::milliseconds appleRequest{8000};
    };
    void setStreamingLimits(StreamingLimits limits) { m_streamingLimits = limits; }

    // The nine lanes: the query in, one page of the service's results out; none fails, every
    // failure gives the empty list.
    QCoro::Task<QList<MusicModel>> _searchKugouHifiSongs(QString query);
    QCoro::Task<QList<KugouSearchAlbum>> _searchKugouHifiAlbums(QString query);
    QCoro::Task<QList<KugouSearchSinger>> _searchKugouHifiArtists(QString query);
    QCoro::Task<QList<MusicModel>> _searchNeteaseSongsWithLogin(QString query);
    QCoro::Task<QList<NetEaseCard>> _searchNeteaseAlbumsWithLogin(QString query);
    QCoro::Task<QList<NetEaseCard>> _searchNeteaseArtistsWithLogin(QString query);
    QCoro::Task<QList<MusicModel>> _searchAppleCatalogSongs(QString query);
    QCoro::Task<QList<AppleMusicItem>> _searchAppleCatalogAlbums(QString query);
    QCoro::Task<QList<AppleMusicItem>> _searchAppleCatalogArtists(QString query);

    // A forced Kugou sign-in check on the player: true when it answers installed and signed in.
    QCoro::Task<bool> _refreshKugouAuthForSearch();
    // The player's NetEase sign-in for one lane; true when a token was taken and the answer says signed in.
    QCoro::Task<bool> _loginToNeteaseForSearch();
    static bool _isNeteaseDeviceLoginSuccess(const std::optional<nlohmann::ordered_json> &answer);
    // The one catalogue request of a query that the album and artist lanes share.
    QCoro::Task<AppleMusicSearchPayload> _getAppleCatalogSearchFuture(QString query);
    static MusicModel _mapKugouSearchSongToMusicModel(const KugouSong &song);
    static MusicModel _mapNeteaseCardToMusicModel(const NetEaseCard &card);

    // The engine's own service clients; a lane holds its client until its request has ended.
    std::shared_ptr<KugouMusicHomeService> kugouHomeService();
    std::shared_ptr<NetEaseMusicHomeService> neteaseHomeService();
    std::shared_ptr<AppleMusicService> appleMusicService();

    // Limits of the library songs request and of the Spotify request; tests shorten them.
    void setSinglesLimits(std::chrono::milliseconds library, std::chrono::milliseconds spotify);
    // Result records for the Apple Music song rows, which no lane fills yet; tests play from them.
    void setAppleSingles(QList<MusicModel> songs)
    {
        m_appleSingles = std::move(songs);
        _notify();
    }
    // The same for the NetEase song rows, until their lane fills them.
    void setNeteaseSingles(QList<MusicModel> songs)
    {
        m_neteaseSingles = std::move(songs);
        _notify();
    }

    static constexpr int kLibrarySinglesShown = 10;
    static inline const QString kLibrarySearchFailed = QStringLiteral("本地歌曲搜索失败，请重试");

Q_SIGNALS:
    void changed();

private:
    // One pending request that a second caller for the same query joins.
    struct RequestSlot {
        QString query;
        std::shared_ptr<void> flight;
    };
    struct SearchRun;

    void _notify() { Q_EMIT changed(); }
    void _cancelActiveSearchTransport(const QString &reason);
    bool _isCurrent(const SearchRun &run) const;
    bool _isDeviceLaneCurrent(const SearchRun &run) const;

    QCoro::Task<> _runAlbums(std::shared_ptr<SearchRun> run);
    QCoro::Task<> _runArtists(std::shared_ptr<SearchRun> run);
    QCoro::Task<> _runSingles(std::shared_ptr<SearchRun> run);
    QCoro::Task<> _enqueueDeviceSinglesTask(std::shared_ptr<SearchRun> run);
    QCoro::Task<> searchDeviceSinglesLane(std::shared_ptr<SearchRun> run);
    QCoro::Task<QList<MusicModel>> _searchSinglesBySourceWithRetry(QString query, CancelToken token);
    QCoro::Task<QList<MusicModel>> _searchExternalSinglesWithTimeout(QString query, CancelToken token);
    QCoro::Task<QList<MusicModel>> _searchSinglesWithin(QString query, QString source, CancelToken token,
                                                        std::chrono::milliseconds limit, bool propagateErrors);
    QCoro::Task<QList<AlbumItem>> _getAlbumSearchFuture(QString query, CancelToken token,
                                                        std::function<void(const QList<AlbumItem> &)> onPage = {});
    QCoro::Task<QList<ArtistItem>> _getArtistSearchFuture(QString query, CancelToken token,
                                                          std::function<void(const QList<ArtistItem> &)> onPage = {});
    // A library album or artist lane: its pages extend the list as they arrive; the walk's end
    // publishes once more (the list is kept when it already holds every record).
    template <typename T>
    std::function<void(const QList<T> &)> _pageSink(std::shared_ptr<SearchRun> run, QList<T> SearchProvider::*list);
    template <typename T>
    QCoro::Task<> _publishLibraryWalk(QCoro::Task<QList<T>> walk, std::shared_ptr<SearchRun> run, QList<T> SearchProvider::*list,
                                      quint64 SearchProvider::*stamp);
    void _clearAlbums();
    void _clearArtists();
    // Joins the slot's pending request for the same query, or makes request the slot's.
    template <typename T>
    QCoro::Task<QList<T>> _joinOrStartSlot(std::shared_ptr<RequestSlot> SearchProvider::*slotOf, QString query,
                                           std::optional<QCoro::Task<QList<T>>> request);
    template <typename T>
    QCoro::Task<> updateWhenReady(QCoro::Task<QList<T>> lane, std::shared_ptr<SearchRun> run, QList<T> SearchProvider::*list);
    QCoro::Task<bool> _ensureAppleCatalogToken();
    QCoro::Task<AppleMusicSearchPayload> _requestAppleCatalog(QString query);
    QCoro::Task<> _recordSearchHistory(QString query);
    QCoro::Task<> _ensureInitialized();

    LibraryClient *m_api;
    SearchHistoryRepository *m_history;
    SearchRepository *m_songs;
    std::chrono::milliseconds m_libraryLimit{65000};
    std::chrono::milliseconds m_spotifyLimit{5000};

    QString m_searchQuery;
    QList<MusicModel> m_librarySingles;
    QList<MusicModel> m_appleSingles;
    QList<MusicModel> m_spotifySingles;
    QList<MusicModel> m_neteaseSingles;
    QList<MusicModel> m_kugouSingles;
    QList<AlbumItem> m_libraryAlbums;
    QList<AppleMusicItem> m_appleAlbums;
    QList<NetEaseCard> m_neteaseAlbums;
    QList<KugouSearchAlbum> m_kugouAlbums;
    QList<ArtistItem> m_libraryArtists;
    QList<AppleMusicItem> m_appleArtists;
    QList<NetEaseCard> m_neteaseArtists;
    QList<KugouSearchSinger> m_kugouArtists;
    bool m_isSearching = false;
    bool m_isSearchingSingles = false;
    bool m_isSearchingAlbums = false;
    bool m_isSearchingArtists = false;
    bool m_isSearchingExternalSingles = false;
    std::optional<QString> m_searchError;
    quint64 m_libraryAlbumsStamp = 0;
    quint64 m_libraryArtistsStamp = 0;

    int _searchGeneration = 0;
    int _deviceLaneSequence = 0;
    std::optional<CancelToken> _activeCancelToken;
    std::optional<QString> _cachedSinglesQuery;
    std::optional<QString> _cachedAlbumsQuery;
    std::optional<QString> _cachedArtistsQuery;
    std::shared_ptr<RequestSlot> m_albumSlot;
    std::shared_ptr<RequestSlot> m_artistSlot;
    // The pending Apple Music catalogue request and its query; emptied with the search's transport.
    std::shared_ptr<RequestSlot> m_appleCatalogSlot;
    StreamingLimits m_streamingLimits;
    std::shared_ptr<KugouMusicHomeService> m_kugouHome;
    std::shared_ptr<NetEaseMusicHomeService> m_neteaseHome;
    std::shared_ptr<AppleMusicService> m_appleMusic;
    std::shared_ptr<AsyncOnce> _deviceSinglesQueue;
    bool _initialized = false;
    std::shared_ptr<AsyncOnce> m_pendingInitialization;
};
