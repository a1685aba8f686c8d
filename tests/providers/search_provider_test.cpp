#include "providers/search_provider.h"

#include "core/database/database_helper.h"
#include "core/utils/preferences_utils.h"
#include "data/api_log_capture.h"
#include "data/repositories/music_database.h"
#include "data/repositories/search_repository.h"
#include "data/services/device_clients.h"
#include "data/services/genre_classification_service.h"

#include "search/streaming_loopback.h"
#include "device_simulator.h"
#include "sim_music_routes.h"
#include "sim_summary_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>

using namespace std::chrono_literals;

namespace {

const QString kSearchProviderHost = QStringLiteral("127.0.0.162");
const QString kSingles = QStringLiteral("/search/music/single");
const QString kAlbums = QStringLiteral("/search/music/albums");
const QString kArtists = QStringLiteral("/search/music/artists");

ServiceInfo device(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = 5000};
}

} // namespace

Q_DECLARE_METATYPE(SearchScope)

// The search engine against the simulated player's search routes on loopback.
class SearchProviderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<DatabaseHelper> m_db;
    std::unique_ptr<SearchHistoryRepository> m_history;
    std::unique_ptr<SearchProvider> m_engine;

    int count(const QString &path, const QString &source = QString()) const
    {
        int n = 0;
        for (const auto &r : m_sim->requests(path))
            n += source.isEmpty() || r.queryValue(QStringLiteral("source")) == source;
        return n;
    }
    static QCoro::Task<> waitUntil(std::function<bool()> condition, int timeoutMs = 8000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < timeoutMs)
            co_await QCoro::sleepFor(5ms);
    }
    QCoro::Task<QStringList> historyTerms()
    {
        QStringList terms;
        for (const SearchHistoryModel &entry : co_await m_history->getSearchHistory())
            terms.append(entry.keyword);
        co_return terms;
    }

private Q_SLOTS:
    void initTestCase()
    {
        vhtest::keepStreamingServicesOnLoopback();
        devicesim::SimConfig config;
        config.address = QHostAddress(kSearchProviderHost);
        config.songs = 40;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        devicesim::installMusicRoutes(*m_sim);
    }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        m_sim->search() = devicesim::SimSearch();
        DeviceClients::instance().http().clearBonsoirDevice();
        DeviceClients::instance().http().setMdnsDevice(device(kSearchProviderHost));
        m_db = std::make_unique<DatabaseHelper>(QStringLiteral(":memory:"));
        m_history = std::make_unique<SearchHistoryRepository>(m_db.get());
        m_engine = std::make_unique<SearchProvider>(&DeviceClients::instance().library(), m_history.get());
    }

    void cleanup() { m_engine.reset(); }

    // One search of every kind: each list as the device gave it, songs cut to ten, the nine
    // outside lanes empty, the query in the history.
    void searchesEveryKind() { VH_RUN_CORO(searchesEveryKindBody()); }
    QCoro::Task<> searchesEveryKindBody()
    {
        int notifications = 0;
        connect(m_engine.get(), &SearchProvider::changed, this, [&] { ++notifications; });
        co_await m_engine->searchMusic(QStringLiteral("  *  "), SearchScope::all);
        VH_CO_COMPARE(m_engine->searchQuery(), QStringLiteral("*"));
        VH_CO_COMPARE(int(m_engine->librarySingles().size()), SearchProvider::kLibrarySinglesShown);
        VH_CO_COMPARE(int(m_engine->spotifySingles().size()), m_sim->library().size());
        VH_CO_COMPARE(int(m_engine->libraryAlbums().size()), int(m_sim->library().albums().size()));
        VH_CO_COMPARE(int(m_engine->libraryArtists().size()), int(m_sim->library().artists().size()));
        VH_CO_VERIFY(m_engine->hasResults());
        VH_CO_VERIFY(!m_engine->isRemoteSearching() && !m_engine->isSearching());
        VH_CO_VERIFY(!m_engine->searchError());
        VH_CO_VERIFY(m_engine->appleSingles().isEmpty() && m_engine->neteaseSingles().isEmpty() && m_engine->kugouSingles().isEmpty());
        VH_CO_VERIFY(m_engine->appleAlbums().isEmpty() && m_engine->neteaseAlbums().isEmpty() && m_engine->kugouAlbums().isEmpty());
        VH_CO_VERIFY(m_engine->appleArtists().isEmpty() && m_engine->neteaseArtists().isEmpty() && m_engine->kugouArtists().isEmpty());
        for (int lane = 0; lane <= int(StreamingSearchLane::kugouArtists); ++lane)
            VH_CO_COMPARE(SearchProvider::streamingLaneAvailability(StreamingSearchLane(lane)), QStringLiteral("available"));
        VH_CO_COMPARE(count(kSingles, QStringLiteral("local")), 1);
        VH_CO_COMPARE(count(kSingles, QStringLiteral("spotify")), 1);
        VH_CO_VERIFY(notifications >= 4);
        const QStringList terms = co_await historyTerms();
        VH_CO_COMPARE(terms, QStringList{QStringLiteral("*")});

        // Nothing anywhere: no results and no error.
        co_await m_engine->searchMusic(QStringLiteral("qqqqzz"), SearchScope::all);
        VH_CO_VERIFY(!m_engine->hasResults());
        VH_CO_VERIFY(!m_engine->searchError());
    }

    // After a search of every kind, a repeat of one kind is served from what it holds, unless
    // the library found nothing for that kind.
    void repeatsSkipWhatIsHeld_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<SearchScope>("scope");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("requests");
        QTest::newRow("songs held") << "*" << SearchScope::singles << kSingles << 0;
        QTest::newRow("albums held") << "*" << SearchScope::albums << kAlbums << 0;
        QTest::newRow("artists held") << "*" << SearchScope::artists << kArtists << 0;
        QTest::newRow("all never skipped") << "*" << SearchScope::all << kAlbums << 1;
        QTest::newRow("no library songs") << "qqqqzz" << SearchScope::singles << kSingles << 2;
        QTest::newRow("no library albums") << "qqqqzz" << SearchScope::albums << kAlbums << 1;
        QTest::newRow("no library artists") << "qqqqzz" << SearchScope::artists << kArtists << 1;
    }
    void repeatsSkipWhatIsHeld() { VH_RUN_CORO(repeatsSkipWhatIsHeldBody()); }
    QCoro::Task<> repeatsSkipWhatIsHeldBody()
    {
        QFETCH(QString, first);
        QFETCH(SearchScope, scope);
        QFETCH(QString, path);
        QFETCH(int, requests);
        co_await m_engine->searchMusic(first, SearchScope::all);
        m_sim->http().clearRequests();
        co_await m_engine->searchMusic(first, scope);
        VH_CO_COMPARE(count(path), requests);
    }

    // A second call for the same query and kind while the first runs is ignored; another kind
    // runs and takes over, so the first one's songs never arrive.
    void duplicatesAreIgnored() { VH_RUN_CORO(duplicatesAreIgnoredBody()); }
    QCoro::Task<> duplicatesAreIgnoredBody()
    {
        m_sim->search().delayMsBySource.insert(QStringLiteral("local"), 300);
        QCoro::Task<> first = m_engine->searchMusic(QStringLiteral("*"), SearchScope::singles);
        co_await m_engine->searchMusic(QStringLiteral("*"), SearchScope::singles);
        QCoro::Task<> albums = m_engine->searchMusic(QStringLiteral("*"), SearchScope::albums);
        co_await std::move(first);
        co_await std::move(albums);
        VH_CO_COMPARE(count(kSingles, QStringLiteral("local")), 1);
        VH_CO_COMPARE(count(kAlbums), 1);
        VH_CO_VERIFY(m_engine->librarySingles().isEmpty());
        VH_CO_VERIFY(!m_engine->libraryAlbums().isEmpty());

        // Albums of a new query empty the other kinds without searching them.
        m_sim->http().clearRequests();
        co_await m_engine->searchMusic(QStringLiteral("Album 1"), SearchScope::albums);
        VH_CO_VERIFY(m_engine->librarySingles().isEmpty() && m_engine->libraryArtists().isEmpty());
        VH_CO_COMPARE(count(kSingles), 0);
    }

    // A new query cancels the old device requests with its reason; the old lanes never publish.
    void newQuerySupersedes() { VH_RUN_CORO(newQuerySupersedesBody()); }
    QCoro::Task<> newQuerySupersedesBody()
    {
        ApiLogCapture log;
        m_sim->search().delayMsBySource.insert(QStringLiteral("local"), 1500);
        QStringList queriesWithSongs;
        connect(m_engine.get(), &SearchProvider::changed, this, [&] {
            if (!m_engine->librarySingles().isEmpty())
                queriesWithSongs.append(m_engine->librarySingles().first().path());
        });
        QCoro::Task<> old = m_engine->searchMusic(QStringLiteral("*"), SearchScope::singles);
        co_await waitUntil([&] { return count(kSingles, QStringLiteral("local")) == 1; });
        m_sim->search().delayMsBySource.clear();
        co_await m_engine->searchMusic(QStringLiteral("Album 2"), SearchScope::singles);
        co_await std::move(old);
        VH_CO_VERIFY2(log.contains(QStringLiteral("superseded by search: Album 2")), qPrintable(log.text()));
        VH_CO_COMPARE(m_engine->searchQuery(), QStringLiteral("Album 2"));
        VH_CO_VERIFY(!m_engine->librarySingles().isEmpty());
        VH_CO_VERIFY(!m_engine->searchError());
        // The old search asked no Spotify and published no songs; the new one did.
        VH_CO_COMPARE(count(kSingles, QStringLiteral("spotify")), 1);
        for (const QString &path : queriesWithSongs)
            VH_CO_COMPARE(path, m_engine->librarySingles().first().path());
    }

    // A long album walk shows its pages as they come: each published list is the one before with
    // the next page after it, under one stamp, and the walk's end keeps that list. A newer search
    // drops the old walk's later pages.
    void albumPagesShowAsTheyCome() { vhtest::runCoro([this] { return albumPagesShowAsTheyComeBody(); }, 30000); }
    QCoro::Task<> albumPagesShowAsTheyComeBody()
    {
        m_sim->search().endless = true;
        m_sim->search().pageItemsEndless = 5;
        QList<AlbumItem> last;
        QList<qsizetype> sizes;
        QSet<quint64> stamps;
        bool extends = true;
        bool takenOver = false;
        bool lateOldPage = false;
        connect(m_engine.get(), &SearchProvider::changed, this, [&] {
            const QList<AlbumItem> &list = m_engine->libraryAlbums();
            if (takenOver) {
                for (const AlbumItem &album : list)
                    lateOldPage = lateOldPage || album.name.startsWith(QLatin1String("hit "));
                return;
            }
            if (!list.isEmpty()) {
                extends = extends && list.size() >= last.size() && (last.isEmpty() || list.at(last.size() - 1).name == last.last().name);
                if (sizes.isEmpty() || sizes.last() != list.size())
                    sizes.append(list.size());
                stamps.insert(m_engine->libraryAlbumsStamp());
            }
            last = list;
        });
        co_await m_engine->searchMusic(QStringLiteral("walk"), SearchScope::albums);
        VH_CO_COMPARE(int(m_engine->libraryAlbums().size()), 500);
        VH_CO_COMPARE(m_engine->libraryAlbums().at(5).name, QStringLiteral("hit 300"));
        VH_CO_VERIFY2(sizes.size() >= 50, qPrintable(QString::number(sizes.size())));
        VH_CO_COMPARE(sizes.first(), qsizetype(5));
        VH_CO_VERIFY(extends);
        VH_CO_COMPARE(int(stamps.size()), 1);

        // Superseded while it walks: nothing of the old walk shows after the takeover.
        last.clear();
        QCoro::Task<> old = m_engine->searchMusic(QStringLiteral("walk again"), SearchScope::albums);
        co_await waitUntil([&] { return !m_engine->libraryAlbums().isEmpty(); });
        m_sim->search().endless = false;
        takenOver = true;
        co_await m_engine->searchMusic(QStringLiteral("Album 1"), SearchScope::albums);
        co_await std::move(old);
        VH_CO_VERIFY(!lateOldPage);
        VH_CO_VERIFY(!m_engine->libraryAlbums().isEmpty());
        VH_CO_VERIFY(m_engine->libraryAlbums().first().name.contains(QLatin1String("Album 1")));
    }

    // A library failure sets the error while Spotify is still asked; the songs are not cached.
    void libraryFailureStillAsksSpotify() { VH_RUN_CORO(libraryFailureStillAsksSpotifyBody()); }
    QCoro::Task<> libraryFailureStillAsksSpotifyBody()
    {
        m_sim->search().failingSource = QStringLiteral("local");
        co_await m_engine->searchMusic(QStringLiteral("*"), SearchScope::singles);
        VH_CO_COMPARE(m_engine->searchError().value_or(QString()), SearchProvider::kLibrarySearchFailed);
        VH_CO_COMPARE(int(m_engine->spotifySingles().size()), m_sim->library().size());
        m_sim->search().failingSource.clear();
        co_await m_engine->searchMusic(QStringLiteral("*"), SearchScope::singles);
        VH_CO_COMPARE(count(kSingles, QStringLiteral("local")), 2);
        VH_CO_VERIFY(!m_engine->searchError());
        m_engine->clearError();
        VH_CO_VERIFY(!m_engine->searchError());

        // A retry after the library failed, while Spotify is still being asked, starts the search
        // over: it is not taken for the repeat of the running search and dropped.
        m_sim->search().failingSource = QStringLiteral("local");
        m_sim->search().delayMsBySource = {{QStringLiteral("spotify"), 3000}};
        QCoro::Task<> failing = m_engine->searchMusic(QStringLiteral("Album 1"), SearchScope::singles);
        co_await waitUntil([this] { return m_engine->searchError().has_value(); });
        VH_CO_VERIFY(m_engine->searchError() && m_engine->isRemoteSearching());
        m_sim->search().failingSource.clear();
        m_sim->search().delayMsBySource.clear();
        m_engine->clearError();
        co_await m_engine->searchMusic(QStringLiteral("Album 1"), SearchScope::singles, true);
        co_await std::move(failing);
        VH_CO_VERIFY(!m_engine->searchError());
        VH_CO_VERIFY(!m_engine->librarySingles().isEmpty());
    }

    // The library limit makes a slow library a failure; the Spotify limit makes a slow Spotify empty.
    // Only the side meant to run out gets a short limit: the side meant to answer has a generous
    // one, as a busy machine can take longer than the short limit for any answer.
    void limits() { vhtest::runCoro([this] { return limitsBody(); }, 20000); }
    QCoro::Task<> limitsBody()
    {
        m_engine->setSinglesLimits(300ms, 30s);
        m_sim->search().delayMsBySource.insert(QStringLiteral("local"), 1500);
        co_await m_engine->searchMusic(QStringLiteral("*"), SearchScope::singles);
        VH_CO_COMPARE(m_engine->searchError().value_or(QString()), SearchProvider::kLibrarySearchFailed);
        VH_CO_VERIFY(!m_engine->spotifySingles().isEmpty());

        m_engine->setSinglesLimits(30s, 300ms);
        m_sim->search().delayMsBySource = {{QStringLiteral("spotify"), 1500}};
        co_await m_engine->searchMusic(QStringLiteral("Album 1"), SearchScope::singles);
        VH_CO_VERIFY(!m_engine->searchError());
        VH_CO_VERIFY(!m_engine->librarySingles().isEmpty());
        VH_CO_VERIFY(m_engine->spotifySingles().isEmpty());

        // After a Spotify that ran out, one that answers within its limit shows again.
        m_engine->setSinglesLimits(30s, 30s);
        m_sim->search().delayMsBySource = {{QStringLiteral("spotify"), 50}};
        co_await m_engine->searchMusic(QStringLiteral("Album 2"), SearchScope::singles);
        VH_CO_VERIFY(!m_engine->spotifySingles().isEmpty());
    }

    // Cancel stops the flags at once and keeps the lists; clear empties everything.
    void cancelAndClear() { VH_RUN_CORO(cancelAndClearBody()); }
    QCoro::Task<> cancelAndClearBody()
    {
        co_await m_engine->searchMusic(QStringLiteral("*"), SearchScope::albums);
        const int albums = int(m_engine->libraryAlbums().size());
        m_sim->search().delayMsBySource.insert(QStringLiteral("local"), 500);
        QCoro::Task<> running = m_engine->searchMusic(QStringLiteral("*"), SearchScope::singles);
        VH_CO_VERIFY(m_engine->isRemoteSearching());
        m_engine->cancelSearch();
        VH_CO_VERIFY(!m_engine->isRemoteSearching() && !m_engine->isSearching());
        co_await std::move(running);
        VH_CO_VERIFY(m_engine->librarySingles().isEmpty());
        VH_CO_COMPARE(int(m_engine->libraryAlbums().size()), albums);
        VH_CO_COMPARE(m_engine->searchQuery(), QStringLiteral("*"));
        // Not a duplicate afterwards.
        m_sim->search().delayMsBySource.clear();
        co_await m_engine->searchMusic(QStringLiteral("*"), SearchScope::singles);
        VH_CO_VERIFY(!m_engine->librarySingles().isEmpty());

        m_engine->clearSearch();
        VH_CO_VERIFY(!m_engine->hasResults());
        VH_CO_VERIFY(m_engine->searchQuery().isEmpty());
        co_await m_engine->searchMusic(QStringLiteral("*"), SearchScope::artists);
        co_await m_engine->searchMusic(QStringLiteral("   "), SearchScope::all);
        VH_CO_VERIFY(!m_engine->hasResults());
        VH_CO_VERIFY(m_engine->searchQuery().isEmpty());
    }

    // Album songs come from the current device's local cache.
    void albumSongsFromTheCache() { VH_RUN_CORO(albumSongsFromTheCacheBody()); }
    QCoro::Task<> albumSongsFromTheCacheBody()
    {
        MusicDatabase db(*m_db);
        db.saveMusicList(QStringLiteral("SN-S1"), {MusicModel::Builder(QStringLiteral("a"), QStringLiteral("/a"))
                                                       .set(MusicModel::Text::album, QStringLiteral("Blue"))
                                                       .build()});
        GenreClassificationService genres;
        SearchRepository songs(&db, &genres);
        SearchProvider engine(&DeviceClients::instance().library(), m_history.get(), &songs);
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveDeviceSn(QStringLiteral("SN-S1"));
        const QList<MusicModel> blue = co_await engine.getAlbumSongs(QStringLiteral("Blue"));
        VH_CO_COMPARE(int(blue.size()), 1);
        const QList<MusicModel> none = co_await engine.getAlbumSongs(QStringLiteral("Red"));
        VH_CO_VERIFY(none.isEmpty());
    }
};

VH_TEST_CLASS(SearchProviderTest)
#include "search_provider_test.moc"
