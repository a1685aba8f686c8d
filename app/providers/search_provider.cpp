#include "providers/search_provider.h"

#include "core/utils/async_once.h"
#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/repositories/search_repository.h"
#include "data/services/handed_client.h"
#include "data/services/library_client.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <QCoro/QCoroSignal>

// What one search took at its takeover step.
struct SearchProvider::SearchRun {
    QString query;
    SearchScope scope = SearchScope::all;
    int generation = 0;
    int deviceLaneSequence = 0;
    CancelToken token;
    bool librarySucceeded = false;
};

namespace {

bool covers(SearchScope scope, SearchScope kind) { return scope == SearchScope::all || scope == kind; }

QCoro::Task<> awaitDone(std::shared_ptr<AsyncOnce> done)
{
    if (!done->isDone())
        co_await qCoro(done.get(), &AsyncOnce::finished);
}

// Waits for lanes already running side by side, in the order given.
template <typename... Lanes>
QCoro::Task<> awaitLanes(Lanes... lanes)
{
    (co_await std::move(lanes), ...);
}

QString joined(const QString &head, const QString &tail) { return head + tail; }

// The device library searched when none is given, handed over by the app root.
HandedClient<LibraryClient> deviceLibrary;

} // namespace

void SearchProvider::handOver(LibraryClient &library) { deviceLibrary.handOver(library); }

SearchProvider::SearchProvider(LibraryClient *api, SearchHistoryRepository *history, SearchRepository *songs, QObject *parent)
    : QObject(parent)
    , m_api(api ? api : &deviceLibrary())
    , m_history(history ? history : &SearchHistoryRepository::instance())
    , m_songs(songs ? songs : &SearchRepository::instance())
    , _deviceSinglesQueue(std::make_shared<AsyncOnce>())
{
    _deviceSinglesQueue->finish();
}

SearchProvider::~SearchProvider()
{
    // Lanes still running see the engine gone and end without touching it.
    _cancelActiveSearchTransport(QStringLiteral("search engine destroyed"));
}

void SearchProvider::setSinglesLimits(std::chrono::milliseconds library, std::chrono::milliseconds spotify)
{
    m_libraryLimit = library;
    m_spotifyLimit = spotify;
}

bool SearchProvider::hasResults() const
{
    return !m_librarySingles.isEmpty() || !m_appleSingles.isEmpty() || !m_spotifySingles.isEmpty() || !m_neteaseSingles.isEmpty()
        || !m_kugouSingles.isEmpty() || !m_libraryAlbums.isEmpty() || !m_appleAlbums.isEmpty() || !m_neteaseAlbums.isEmpty()
        || !m_kugouAlbums.isEmpty() || !m_libraryArtists.isEmpty() || !m_appleArtists.isEmpty() || !m_neteaseArtists.isEmpty()
        || !m_kugouArtists.isEmpty();
}

bool SearchProvider::isRemoteSearching() const
{
    if (m_isSearchingSingles || m_isSearchingAlbums || m_isSearchingArtists)
        return true;
    return m_isSearchingExternalSingles;
}

bool SearchProvider::isStreamingLaneAvailable(StreamingSearchLane) { return true; }

QString SearchProvider::streamingLaneAvailability(StreamingSearchLane lane)
{
    return isStreamingLaneAvailable(lane) ? QStringLiteral("available") : QStringLiteral("not available");
}

bool SearchProvider::_isCurrent(const SearchRun &run) const { return run.generation == _searchGeneration; }

bool SearchProvider::_isDeviceLaneCurrent(const SearchRun &run) const
{
    return run.generation == _searchGeneration && run.deviceLaneSequence == _deviceLaneSequence;
}

void SearchProvider::_cancelActiveSearchTransport(const QString &reason)
{
    std::optional<CancelToken> token = std::move(_activeCancelToken);
    _activeCancelToken.reset();
    if (token && !token->isCancelled())
        token->cancel(reason);
    m_albumSlot.reset();
    m_artistSlot.reset();
    m_appleCatalogSlot.reset();
}

QCoro::Task<> SearchProvider::searchMusic(QString query, SearchScope scope, bool retry)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        clearSearch();
        co_return;
    }
    if (trimmed == m_searchQuery && !retry) {
        const bool busy = [&] {
            switch (scope) {
            case SearchScope::albums: return m_isSearchingAlbums;
            case SearchScope::artists: return m_isSearchingArtists;
            case SearchScope::singles: return m_isSearching || m_isSearchingSingles || m_isSearchingExternalSingles;
            case SearchScope::all: break;
            }
            return m_isSearching || m_isSearchingSingles || m_isSearchingAlbums || m_isSearchingArtists || m_isSearchingExternalSingles;
        }();
        if (busy)
            co_return;
        const bool cached = (scope == SearchScope::singles && _cachedSinglesQuery == trimmed && !m_librarySingles.isEmpty())
            || (scope == SearchScope::albums && _cachedAlbumsQuery == trimmed && !m_libraryAlbums.isEmpty())
            || (scope == SearchScope::artists && _cachedArtistsQuery == trimmed && !m_libraryArtists.isEmpty());
        if (cached)
            co_return;
    }

    // Takeover.
    _cancelActiveSearchTransport(QStringLiteral("superseded by search: ") + trimmed);
    auto run = std::make_shared<SearchRun>();
    _activeCancelToken = run->token;
    run->query = trimmed;
    run->scope = scope;
    run->generation = ++_searchGeneration;
    run->deviceLaneSequence = ++_deviceLaneSequence;
    const bool queryChanged = trimmed != m_searchQuery;
    m_searchQuery = trimmed;
    m_isSearching = true;
    m_isSearchingSingles = covers(scope, SearchScope::singles);
    m_isSearchingAlbums = covers(scope, SearchScope::albums);
    m_isSearchingArtists = covers(scope, SearchScope::artists);
    m_isSearchingExternalSingles = false;
    m_searchError.reset();

    // Stale results; a repeated singles search keeps its lists until its lanes deliver.
    if (queryChanged) {
        m_librarySingles.clear();
        m_appleSingles.clear();
        m_spotifySingles.clear();
        m_neteaseSingles.clear();
        m_kugouSingles.clear();
        _cachedSinglesQuery.reset();
    }
    if (queryChanged || covers(scope, SearchScope::albums))
        _clearAlbums();
    if (queryChanged || covers(scope, SearchScope::artists))
        _clearArtists();
    _notify();

    QPointer<SearchProvider> self(this);
    std::optional<QString> unexpected;
    try {
        runDetached(_recordSearchHistory(trimmed), QStringLiteral("SearchProvider: record search history"));
        m_isSearching = false;
        m_isSearchingSingles = covers(scope, SearchScope::singles);
        m_isSearchingAlbums = covers(scope, SearchScope::albums);
        m_isSearchingArtists = covers(scope, SearchScope::artists);
        m_isSearchingExternalSingles = covers(scope, SearchScope::singles);
        _notify();

        std::optional<QCoro::Task<>> albums;
        std::optional<QCoro::Task<>> artists;
        std::optional<QCoro::Task<>> singles;
        if (covers(scope, SearchScope::albums))
            albums.emplace(_runAlbums(run));
        if (covers(scope, SearchScope::artists))
            artists.emplace(_runArtists(run));
        if (covers(scope, SearchScope::singles))
            singles.emplace(_runSingles(run));
        if (albums)
            co_await std::move(*albums);
        if (artists)
            co_await std::move(*artists);
        if (singles)
            co_await std::move(*singles);
    } catch (const std::exception &error) {
        unexpected = errorText(error);
    }
    if (!self || !_isCurrent(*run))
        co_return;
    if (unexpected) {
        m_searchError = *unexpected;
        LogUtils::w(joined(QStringLiteral("SearchProvider: search failed: "), *unexpected));
    }
    m_isSearching = false;
    m_isSearchingSingles = false;
    m_isSearchingAlbums = false;
    m_isSearchingArtists = false;
    m_isSearchingExternalSingles = false;
    _notify();
}

template <typename T>
QCoro::Task<> SearchProvider::updateWhenReady(QCoro::Task<QList<T>> lane, std::shared_ptr<SearchRun> run, QList<T> SearchProvider::*list)
{
    QPointer<SearchProvider> self(this);
    std::optional<QList<T>> result;
    try {
        result = co_await std::move(lane);
    } catch (const std::exception &) {
        // A failed lane leaves its list as it was.
    }
    if (!self || !_isCurrent(*run))
        co_return;
    if (result)
        this->*list = std::move(*result);
    _notify();
}

void SearchProvider::_clearAlbums()
{
    m_libraryAlbums.clear();
    ++m_libraryAlbumsStamp;
    m_appleAlbums.clear();
    m_neteaseAlbums.clear();
    m_kugouAlbums.clear();
    _cachedAlbumsQuery.reset();
}

void SearchProvider::_clearArtists()
{
    m_libraryArtists.clear();
    ++m_libraryArtistsStamp;
    m_appleArtists.clear();
    m_neteaseArtists.clear();
    m_kugouArtists.clear();
    _cachedArtistsQuery.reset();
}

template <typename T>
std::function<void(const QList<T> &)> SearchProvider::_pageSink(std::shared_ptr<SearchRun> run, QList<T> SearchProvider::*list)
{
    QPointer<SearchProvider> self(this);
    return [self, run, list](const QList<T> &page) {
        SearchProvider *engine = self.data();
        if (!engine || !engine->_isCurrent(*run))
            return;
        // The list was emptied at this search's takeover: the pages build it up in order. A new
        // list each time, so the one a reader holds never changes under it.
        QList<T> longer;
        longer.reserve((engine->*list).size() + page.size());
        longer.append(engine->*list);
        longer.append(page);
        engine->*list = std::move(longer);
        engine->_notify();
    };
}

template <typename T>
QCoro::Task<> SearchProvider::_publishLibraryWalk(QCoro::Task<QList<T>> walk, std::shared_ptr<SearchRun> run,
                                                  QList<T> SearchProvider::*list, quint64 SearchProvider::*stamp)
{
    QPointer<SearchProvider> self(this);
    std::optional<QList<T>> result;
    try {
        result = co_await std::move(walk);
    } catch (const std::exception &) {
        // A failed lane leaves its list as it was.
    }
    if (!self || !_isCurrent(*run))
        co_return;
    // The pages shown are the walk's records in order; a walk that failed after some of them
    // (its result is then empty) keeps what was shown.
    if (result && !result->isEmpty() && result->size() != (this->*list).size()) {
        this->*list = std::move(*result);
        ++(this->*stamp);
    }
    _notify();
}

QCoro::Task<> SearchProvider::_runAlbums(std::shared_ptr<SearchRun> run)
{
    QPointer<SearchProvider> self(this);
    QCoro::Task<> library =
        _publishLibraryWalk(_getAlbumSearchFuture(run->query, run->token, _pageSink(run, &SearchProvider::m_libraryAlbums)), run,
                            &SearchProvider::m_libraryAlbums, &SearchProvider::m_libraryAlbumsStamp);
    QCoro::Task<> apple =
        updateWhenReady(_searchAppleCatalogAlbums(run->query), run, &SearchProvider::m_appleAlbums);
    QCoro::Task<> netease = updateWhenReady(_searchNeteaseAlbumsWithLogin(run->query), run,
                                            &SearchProvider::m_neteaseAlbums);
    QCoro::Task<> kugou = updateWhenReady(_searchKugouHifiAlbums(run->query), run,
                                          &SearchProvider::m_kugouAlbums);
    co_await awaitLanes(std::move(library), std::move(apple), std::move(netease), std::move(kugou));
    if (!self || !_isCurrent(*run))
        co_return;
    _cachedAlbumsQuery = run->query;
    m_isSearchingAlbums = false;
    _notify();
}

QCoro::Task<> SearchProvider::_runArtists(std::shared_ptr<SearchRun> run)
{
    QPointer<SearchProvider> self(this);
    QCoro::Task<> library =
        _publishLibraryWalk(_getArtistSearchFuture(run->query, run->token, _pageSink(run, &SearchProvider::m_libraryArtists)), run,
                            &SearchProvider::m_libraryArtists, &SearchProvider::m_libraryArtistsStamp);
    QCoro::Task<> apple = updateWhenReady(_searchAppleCatalogArtists(run->query), run,
                                          &SearchProvider::m_appleArtists);
    QCoro::Task<> netease = updateWhenReady(_searchNeteaseArtistsWithLogin(run->query), run,
                                            &SearchProvider::m_neteaseArtists);
    QCoro::Task<> kugou = updateWhenReady(_searchKugouHifiArtists(run->query), run,
                                          &SearchProvider::m_kugouArtists);
    co_await awaitLanes(std::move(library), std::move(apple), std::move(netease), std::move(kugou));
    if (!self || !_isCurrent(*run))
        co_return;
    _cachedArtistsQuery = run->query;
    m_isSearchingArtists = false;
    _notify();
}

QCoro::Task<> SearchProvider::_runSingles(std::shared_ptr<SearchRun> run)
{
    QPointer<SearchProvider> self(this);
    QCoro::Task<> device = _enqueueDeviceSinglesTask(run);
    QCoro::Task<> apple =
        updateWhenReady(_searchAppleCatalogSongs(run->query), run, &SearchProvider::m_appleSingles);
    QCoro::Task<> netease =
        updateWhenReady(_searchNeteaseSongsWithLogin(run->query), run, &SearchProvider::m_neteaseSingles);
    QCoro::Task<> kugou =
        updateWhenReady(_searchKugouHifiSongs(run->query), run, &SearchProvider::m_kugouSingles);
    co_await awaitLanes(std::move(device), std::move(apple), std::move(netease), std::move(kugou));
    if (!self || !_isDeviceLaneCurrent(*run))
        co_return;
    if (run->librarySucceeded)
        _cachedSinglesQuery = run->query;
    m_isSearchingSingles = false;
    m_isSearchingExternalSingles = false;
    _notify();
}

QCoro::Task<> SearchProvider::_enqueueDeviceSinglesTask(std::shared_ptr<SearchRun> run)
{
    std::shared_ptr<AsyncOnce> previous = _deviceSinglesQueue;
    auto mine = std::make_shared<AsyncOnce>();
    _deviceSinglesQueue = mine;
    QPointer<SearchProvider> self(this);
    co_await awaitDone(previous);
    if (!self) {
        mine->finish();
        co_return;
    }
    try {
        co_await searchDeviceSinglesLane(run);
    } catch (const std::exception &) {
        // A lane's own failure never reaches the queue.
    }
    mine->finish();
}

QCoro::Task<> SearchProvider::searchDeviceSinglesLane(std::shared_ptr<SearchRun> run)
{
    if (!_isDeviceLaneCurrent(*run))
        co_return;
    QPointer<SearchProvider> self(this);
    bool failed = false;
    QList<MusicModel> library;
    try {
        library = co_await _searchSinglesBySourceWithRetry(run->query, run->token);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self || !_isDeviceLaneCurrent(*run))
        co_return;
    if (failed) {
        m_searchError = kLibrarySearchFailed;
    } else {
        // The walk keeps every page; only the first songs are shown.
        m_librarySingles = library.mid(0, kLibrarySinglesShown);
        run->librarySucceeded = true;
    }
    _notify();

    QList<MusicModel> spotify = co_await _searchExternalSinglesWithTimeout(run->query, run->token);
    if (!self || !_isDeviceLaneCurrent(*run))
        co_return;
    m_spotifySingles = std::move(spotify);
    _notify();
}

QCoro::Task<QList<MusicModel>> SearchProvider::_searchSinglesWithin(QString query, QString source, CancelToken token,
                                                                    std::chrono::milliseconds limit, bool propagateErrors)
{
    // The request carries a handle of its own: cancelled with the search, or by the limit.
    CancelToken request;
    if (token.isCancelled())
        request.cancel(token.reason());
    const QMetaObject::Connection link = connect(token.state(), &CancelTokenState::cancelledSignal, request.state(),
                                                 [request](const QString &reason) mutable { request.cancel(reason); });
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, request.state(), [request]() mutable { request.cancel(QStringLiteral("timeout")); });
    timer.start(limit);
    std::optional<QList<MusicModel>> songs;
    std::exception_ptr failure;
    try {
        // The library lane shows its first songs only: its walk ends once it holds them.
        const int keep = source == QLatin1String("local") ? kLibrarySinglesShown : 0;
        songs = co_await m_api->searchSinglesBySource(query, source, request, propagateErrors, keep);
    } catch (...) {
        failure = std::current_exception();
    }
    QObject::disconnect(link);
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*songs);
}

QCoro::Task<QList<MusicModel>> SearchProvider::_searchSinglesBySourceWithRetry(QString query, CancelToken token)
{
    // One attempt; a time-out counts as a failure.
    return _searchSinglesWithin(query, QStringLiteral("local"), token, m_libraryLimit, true);
}

QCoro::Task<QList<MusicModel>> SearchProvider::_searchExternalSinglesWithTimeout(QString query, CancelToken token)
{
    try {
        QList<MusicModel> songs = co_await _searchSinglesWithin(query, QStringLiteral("spotify"), token, m_spotifyLimit, false);
        co_return songs;
    } catch (const std::exception &) {
    }
    co_return QList<MusicModel>();
}

template <typename T>
QCoro::Task<QList<T>> SearchProvider::_joinOrStartSlot(std::shared_ptr<RequestSlot> SearchProvider::*slotOf, QString query,
                                                       std::optional<QCoro::Task<QList<T>>> request)
{
    using Flight = std::pair<AsyncOnce, QList<T>>;
    std::shared_ptr<RequestSlot> &slot = this->*slotOf;
    if (slot && slot->query == query) {
        // The flight lives with this frame, should the engine go while this waits.
        auto flight = std::static_pointer_cast<Flight>(slot->flight);
        co_await awaitDone(std::shared_ptr<AsyncOnce>(flight, &flight->first));
        co_return copyOf(flight->second);
    }
    auto flight = std::make_shared<Flight>();
    auto mine = std::make_shared<RequestSlot>(RequestSlot{query, flight});
    slot = mine;
    QPointer<SearchProvider> self(this);
    QList<T> items = co_await std::move(*request);
    flight->second = items;
    if (self && this->*slotOf == mine)
        (this->*slotOf).reset();
    flight->first.finish();
    co_return items;
}

QCoro::Task<QList<AlbumItem>> SearchProvider::_getAlbumSearchFuture(QString query, CancelToken token,
                                                                    std::function<void(const QList<AlbumItem> &)> onPage)
{
    // A joiner's own request is never started: the slot is checked before the walk begins. It
    // gets the whole list at the end; the pages go to the caller that started the walk.
    if (m_albumSlot && m_albumSlot->query == query)
        return _joinOrStartSlot<AlbumItem>(&SearchProvider::m_albumSlot, query, std::nullopt);
    return _joinOrStartSlot<AlbumItem>(&SearchProvider::m_albumSlot, query, m_api->searchAlbumsByKeyword(query, token, std::move(onPage)));
}

QCoro::Task<QList<ArtistItem>> SearchProvider::_getArtistSearchFuture(QString query, CancelToken token,
                                                                      std::function<void(const QList<ArtistItem> &)> onPage)
{
    if (m_artistSlot && m_artistSlot->query == query)
        return _joinOrStartSlot<ArtistItem>(&SearchProvider::m_artistSlot, query, std::nullopt);
    return _joinOrStartSlot<ArtistItem>(&SearchProvider::m_artistSlot, query,
                                        m_api->searchArtistsByKeyword(query, token, std::move(onPage)));
}

void SearchProvider::clearSearch()
{
    _cancelActiveSearchTransport(QStringLiteral("search cleared"));
    ++_searchGeneration;
    ++_deviceLaneSequence;
    m_searchQuery.clear();
    m_librarySingles.clear();
    m_appleSingles.clear();
    m_spotifySingles.clear();
    m_neteaseSingles.clear();
    m_kugouSingles.clear();
    _clearAlbums();
    _clearArtists();
    _cachedSinglesQuery.reset();
    m_isSearching = m_isSearchingSingles = m_isSearchingAlbums = m_isSearchingArtists = m_isSearchingExternalSingles = false;
    m_searchError.reset();
    _notify();
}

void SearchProvider::cancelSearch()
{
    _cancelActiveSearchTransport(QStringLiteral("search page disposed"));
    ++_searchGeneration;
    ++_deviceLaneSequence;
    m_isSearching = m_isSearchingSingles = m_isSearchingAlbums = m_isSearchingArtists = m_isSearchingExternalSingles = false;
    _notify();
}

void SearchProvider::clearError()
{
    m_searchError.reset();
    _notify();
}

QCoro::Task<> SearchProvider::_ensureInitialized()
{
    if (_initialized)
        co_return;
    QPointer<SearchProvider> self(this);
    if (m_pendingInitialization) {
        std::shared_ptr<AsyncOnce> pending = m_pendingInitialization;
        co_await awaitDone(pending);
        if (!self || !_initialized)
            throw std::runtime_error("search history initialisation failed");
        co_return;
    }
    auto pending = std::make_shared<AsyncOnce>();
    m_pendingInitialization = pending;
    LogUtils::d(QStringLiteral("SearchProvider: initialization started"));
    std::exception_ptr failure;
    SearchHistoryRepository *history = m_history;
    try {
        co_await history->initialize();
        if (self)
            _initialized = true;
        LogUtils::d(QStringLiteral("SearchProvider: initialization completed"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        pending->finish();
        throw std::runtime_error("search engine destroyed");
    }
    if (m_pendingInitialization == pending)
        m_pendingInitialization.reset();
    pending->finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SearchProvider::_recordSearchHistory(QString query)
{
    SearchHistoryRepository *history = m_history;
    try {
        co_await _ensureInitialized();
        co_await history->addSearchHistory(query);
    } catch (const std::exception &error) {
        LogUtils::w(joined(QStringLiteral("SearchProvider: persist search history failed: "), errorText(error)));
    }
}

QCoro::Task<QList<MusicModel>> SearchProvider::getAlbumSongs(QString album)
{
    SearchRepository *store = m_songs;
    try {
        co_await _ensureInitialized();
        QList<MusicModel> songs = co_await store->getAlbumSongs(album);
        co_return songs;
    } catch (const std::exception &error) {
        LogUtils::w(joined(QStringLiteral("SearchProvider: getAlbumSongs failed: "), errorText(error)));
    }
    co_return QList<MusicModel>();
}
