/*
 * Drives the Home, ranking and genres state objects directly, with no page and no player, against
 * a fake web API whose routes are set anew for each test. Fixed developer and user tokens are
 * given both to the fake and to the runtime configuration before a provider is created. A load is
 * awaited when its result matters; it is kept as a task when a test has to look at the state
 * halfway or let two loads overlap. The request log of the fake then shows what was asked and how
 * often.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/state/apple_music_catalog_provider.h"
#include "applemusic/presentation/state/apple_music_genres_provider.h"
#include "applemusic/presentation/state/apple_music_home_provider.h"
#include "applemusic/presentation/state/apple_music_ranking_provider.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"

#include "support/apple_home_fixtures.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
using Request = FakeAppleMusicApi::Request;
namespace fx = vhtest::applefix;

namespace {

const QString kAppleMusicProvidersApi = QStringLiteral("127.0.175.3");
// One charts path serves songs, albums and playlists, for the whole catalogue or for one genre.
// Handlers and counters tell these apart by the types and genre query values.
const QString kAppleMusicProvidersCharts = QStringLiteral("/v1/catalog/cn/charts");
const QString kAppleMusicProvidersTopics = QStringLiteral("/v1/catalog/cn/playlists");
const QString kAppleMusicProvidersGenres = QStringLiteral("/v1/catalog/cn/genres");
const QString kAppleMusicProvidersPersonal = QStringLiteral("/v1/me/recommendations");

// The order is kept, so a comparison of ids also checks the order of the items.
QStringList idsOf(const QList<AppleMusicItem> &items)
{
    QStringList ids;
    for (const AppleMusicItem &i : items)
        ids.append(i.id);
    return ids;
}

// Every fourth item is a station: 4, 8, 12, 16 and 20. That leaves exactly 15 playlists out of 20.
// Were the list cut to 15 before the stations are removed, only 12 would remain, so a full row
// proves that the filter comes first.
QList<json> mixedTopics()
{
    QList<json> items;
    for (int i = 1; i <= 20; ++i)
        items.append(fx::resource(QStringLiteral("t%1").arg(i), i % 4 == 0 ? QStringLiteral("stations") : QStringLiteral("playlists"), QStringLiteral("T%1").arg(i)));
    return items;
}

// Each title is made from its id, so two sections built from the same arguments hold equal items.
AppleMusicStyleSection section(const QString &key, const QString &title, const QStringList &ids)
{
    AppleMusicStyleSection s{key, title, {}};
    for (const QString &id : ids) {
        AppleMusicItem item;
        item.id = id;
        item.title = id + u'!';
        s.items.append(item);
    }
    return s;
}

// Notes how many genres have previews at each change that alters the number.
void recordPreviewCounts(AppleMusicHomeProvider &home, QList<int> &counts)
{
    // The first signal is always noted, even at size 0, which is why the expected list begins with
    // 0. The provider is also the context object, so the connection ends with it; the list is held
    // by reference and has to outlive the last signal.
    QObject::connect(&home, &AppleMusicHomeProvider::changed, &home, [&home, &counts] {
        if (counts.isEmpty() || counts.last() != home.genreStylePreviews().size())
            counts.append(int(home.genreStylePreviews().size()));
    });
}

} // namespace

// The three state objects of the Apple Music tabs against the fake: the token check, the one-time
// initialise, the Home rows failing alone, personal recommendations, genre previews in batches,
// the ranking's all-or-nothing load, and late answers of older loads dropped.
class AppleMusicProvidersTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeAppleMusicApi> m_api;

    // Installs the common answers. A test that needs a different one calls this first and then
    // sets that single route again, since the later route replaces the earlier.
    void arrangeHome(int genres = 7, int previewDelayMs = 0)
    {
        fx::HomeFixtureOptions options;
        options.genreCount = genres;
        options.previewDelayMs = previewDelayMs;
        fx::installHomeFixtures(*m_api, options);
    }
    void arrangeMixedTopics()
    {
        // Sends all 20 items whatever limit was asked for, which leaves the filtering and the
        // row's size to the provider.
        m_api->route(kAppleMusicProvidersTopics, [](const Request &) { return Reply{200, fx::dataList(mixedTopics())}; });
    }
    void arrangeTopicsAnswer(int status, int delayMs, const QString &id)
    {
        // The handler runs long after this function has returned, so it keeps copies of its
        // values. The id doubles as the title, and a status other than 200 carries an empty JSON
        // object.
        m_api->route(kAppleMusicProvidersTopics, [status, delayMs, id](const Request &) {
            return Reply{status, status == 200 ? fx::dataList({fx::resource(id, "playlists", id)}) : QByteArray("{}"), delayMs};
        });
    }
    void arrangeSevenGenres()
    {
        // Seven with ids, one blank id, one without a title, and "6" whose preview is empty.
        m_api->route(kAppleMusicProvidersGenres, [](const Request &) {
            QList<json> genres;
            for (int i = 1; i <= 7; ++i)
                genres.append(fx::resource(QString::number(i), "genres", i == 2 ? QString() : QStringLiteral("G%1").arg(i)));
            // Inserted at index 3, the blank id lands between 3 and 4. A loader that did not skip
            // it would shift the batches that follow.
            genres.insert(3, fx::resource(" ", "genres", "Blank"));
            return Reply{200, fx::dataList(genres)};
        });
        m_api->route(kAppleMusicProvidersCharts, [](const Request &request) {
            const QString genre = request.queryValue(QStringLiteral("genre"));
            const QString type = request.queryValue(QStringLiteral("types"));
            // Only a playlists request for a genre other than 6 gets an item; the answer for genre
            // 3, for example, is the single playlist p3. The 20 ms delay makes the requests of one
            // batch overlap, so that the fake can measure how many are open together.
            if (genre.isEmpty() || genre == QLatin1String("6") || type != QLatin1String("playlists"))
                return Reply{200, fx::chart(type, {}), 20};
            return Reply{200, fx::chart(type, {fx::resource("p" + genre, "playlists", "P" + genre)}), 20};
        });
        // Search finds nothing either, so genre 6 cannot get a preview from there.
        m_api->route(QStringLiteral("/v1/catalog/cn/search"), [](const Request &) { return Reply{200, fx::search({})}; });
    }
    void arrangeFailingHotSongs()
    {
        // The songs chart alone fails. The other types still answer with one item, so an empty
        // list afterwards cannot come from an empty answer.
        m_api->route(kAppleMusicProvidersCharts, [](const Request &request) {
            if (request.queryValue(QStringLiteral("types")) == QLatin1String("songs"))
                return Reply{500, "{}"};
            return Reply{200, fx::chart(request.queryValue(QStringLiteral("types")), {fx::resource("x", "albums", "X")})};
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicProvidersApi)));
        // No player hands out tokens here, so the fake is given the same fixed pair that init puts
        // into the runtime configuration.
        m_api->developerToken = QStringLiteral("dev-token");
        m_api->userToken = QStringLiteral("user-token");
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        // The override and the tokens are held outside this object, so they are cleared for
        // whatever runs next.
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    void init()
    {
        m_api->requests.clear();
        m_api->clearRoutes();
        // Sets both tokens again, because some tests remove one or both. Those tests do so before
        // they create their providers.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QStringLiteral("user-token"));
    }

    void withoutDeveloperToken() { VH_RUN_CORO(withoutDeveloperTokenBody()); }
    QCoro::Task<> withoutDeveloperTokenBody()
    {
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        AppleMusicHomeProvider home;
        AppleMusicRankingProvider ranking;
        AppleMusicGenresProvider genres;
        QSignalSpy homeSpy(&home, &AppleMusicHomeProvider::changed);
        QSignalSpy rankingSpy(&ranking, &AppleMusicRankingProvider::changed);
        QSignalSpy genresSpy(&genres, &AppleMusicGenresProvider::changed);
        co_await home.loadAll();
        co_await ranking.loadAll();
        co_await genres.loadAll();
        // One notification from each of the three providers. A load that first announced itself as
        // loading and then failed would raise the sum.
        VH_CO_COMPARE(homeSpy.count() + rankingSpy.count() + genresSpy.count(), 3);
        const QString message = QString::fromUtf8(kAppleMusicConfigMessage);
        VH_CO_COMPARE(home.configErrorMessage().value_or(QString()), message);
        VH_CO_COMPARE(ranking.configErrorMessage().value_or(QString()), message);
        VH_CO_COMPARE(genres.configErrorMessage().value_or(QString()), message);
        // The token is checked before anything is sent, so the fake has seen no request.
        VH_CO_VERIFY(m_api->requests.isEmpty());
    }

    void initializeOnce() { VH_RUN_CORO(initializeOnceBody()); }
    QCoro::Task<> initializeOnceBody()
    {
        arrangeHome(4);
        AppleMusicGenresProvider genres;
        // A QCoro task starts running when it is called, up to its first suspension. The first
        // call is thus already loading when the second one begins.
        auto first = genres.initialize();
        auto second = genres.initialize();
        co_await std::move(second);
        // The second call has ended while the first is still loading: it returns at once and does
        // not wait. A caller that needs the genres has to await the call that started the load.
        VH_CO_VERIFY(genres.isLoading());
        co_await std::move(first);
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicProvidersGenres).size(), 1);
        VH_CO_COMPARE(genres.genres().size(), 4);
        // Once the load has finished, initialise still asks nothing new, so the request count
        // stays at 1.
        co_await genres.initialize();
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicProvidersGenres).size(), 1);
    }

    void homeRows() { VH_RUN_CORO(homeRowsBody()); }
    QCoro::Task<> homeRowsBody()
    {
        arrangeHome(0);
        arrangeMixedTopics();
        AppleMusicHomeProvider home;
        co_await home.loadAll();
        VH_CO_COMPARE(home.topic().items.size(), 15);
        for (const AppleMusicItem &item : home.topic().items)
            VH_CO_VERIFY2(item.type == QLatin1String("playlists"), qPrintable(item.id));
        VH_CO_COMPARE(home.hotSongs().items.size(), 15);
        VH_CO_COMPARE(home.hotArtists().items.size(), 9);
        VH_CO_COMPARE(home.newReleases().items.size(), 15);
        VH_CO_VERIFY(home.hasPersonalizedContent());
        VH_CO_COMPARE(home.personalizedItems().size(), 8);
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicProvidersTopics).first().queryValue("limit"), QStringLiteral("15"));

        // A reload keeps the old items until its answer; a failed one empties the row.
        arrangeTopicsAnswer(200, 150, QStringLiteral("fresh"));
        // Not awaited yet, so the state in the middle of the load can be seen: the loading flag is
        // set while the 15 old items remain. The 150 ms delay of the answer keeps that state in
        // place.
        auto reload = home.loadTopic();
        VH_CO_VERIFY(home.topic().load.isLoading());
        VH_CO_COMPARE(home.topic().items.size(), 15);
        co_await std::move(reload);
        VH_CO_COMPARE(idsOf(home.topic().items), QStringList{"fresh"});
        arrangeTopicsAnswer(500, 0, QString());
        co_await home.loadTopic();
        VH_CO_VERIFY(home.topic().items.isEmpty() && !home.topic().load.isLoading());
        // Only the beginning is compared: the row's own text followed by the kind of exception.
        // The rest depends on the failure.
        VH_CO_VERIFY2(home.topic().load.error().value_or(QString()).startsWith(QStringLiteral("专题推荐加载失败: HttpException: ")),
                      qPrintable(home.topic().load.error().value_or(QString())));
        // The other rows are untouched.
        VH_CO_COMPARE(home.hotSongs().items.size(), 15);
        VH_CO_VERIFY(!home.hotSongs().load.error());
    }

    void personalWithoutUserToken() { VH_RUN_CORO(personalWithoutUserTokenBody()); }
    QCoro::Task<> personalWithoutUserTokenBody()
    {
        arrangeHome(0);
        // The developer token stays, so the user token is the only thing missing. The load must
        // end without an error state that keeps it loading and without a request.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QString());
        AppleMusicHomeProvider home;
        co_await home.loadPersonalized();
        VH_CO_VERIFY(!home.hasPersonalizedContent() && !home.isPersonalizedLoading() && home.personalizedItems().isEmpty());
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicProvidersPersonal).size(), 0);
    }

    void genrePreviewsInBatches() { VH_RUN_CORO(genrePreviewsInBatchesBody()); }
    QCoro::Task<> genrePreviewsInBatchesBody()
    {
        arrangeSevenGenres();
        AppleMusicHomeProvider home;
        QList<int> previewCounts;
        recordPreviewCounts(home, previewCounts);
        // The fake keeps a running maximum and init does not clear it, so a peak from an earlier
        // test would spoil the check below.
        m_api->maxInFlight = 0;
        co_await home.loadGenres();
        // The blank id is dropped, which leaves seven genres in batches of 3, 3 and 1. Genre 6
        // counts here although its preview is empty.
        VH_CO_COMPARE(previewCounts, (QList<int>{0, 3, 6, 7}));
        VH_CO_VERIFY(m_api->maxInFlight <= 3);
        QStringList keys;
        for (const AppleMusicStyleSection &s : home.styleSections())
            keys.append(s.key + u'|' + s.title);
        // Six sections from seven previews: an empty preview makes no section, so 6 is missing and
        // 7 keeps its own number in the key. Genre 2 has no title and shows the placeholder text.
        VH_CO_COMPARE(keys, (QStringList{"home_style_1|G1", "home_style_2|未知标题", "home_style_3|G3", "home_style_4|G4", "home_style_5|G5",
                                         "home_style_7|G7"}));
        VH_CO_VERIFY(!home.isGenresLoading());

        // The same sections again do not notify.
        QSignalSpy spy(&home, &AppleMusicHomeProvider::changed);
        home._rebuildStyleSections(true);
        VH_CO_COMPARE(spy.count(), 0);
    }

    void sameStyleSections()
    {
        // Each case below changes one thing only: the order of the items, the title, the key, or
        // the number of sections. Two sections count as the same when none of these differs.
        const QList<AppleMusicStyleSection> a{section("k1", "T", {"1", "2"})};
        QVERIFY(AppleMusicHomeProvider::_sameStyleSections(a, {section("k1", "T", {"1", "2"})}));
        QVERIFY(!AppleMusicHomeProvider::_sameStyleSections(a, {section("k1", "T", {"2", "1"})}));
        QVERIFY(!AppleMusicHomeProvider::_sameStyleSections(a, {section("k1", "U", {"1", "2"})}));
        QVERIFY(!AppleMusicHomeProvider::_sameStyleSections(a, {section("k2", "T", {"1", "2"})}));
        QVERIFY(!AppleMusicHomeProvider::_sameStyleSections(a, {}));
    }

    void rankingAllOrNothing() { VH_RUN_CORO(rankingAllOrNothingBody()); }
    QCoro::Task<> rankingAllOrNothingBody()
    {
        arrangeHome(0);
        AppleMusicRankingProvider ranking;
        co_await ranking.loadAll();
        VH_CO_COMPARE(ranking.hotSongs().size(), 10);
        VH_CO_COMPARE(ranking.newReleases().size(), 15);
        VH_CO_COMPARE(ranking.topicPlaylists().size(), 15);
        VH_CO_VERIFY(!ranking.errorMessage() && !ranking.isLoading());

        // The provider is full at this point. One failing chart empties all its lists, including
        // those whose own requests succeeded, unlike Home, where a failed row leaves the others
        // alone.
        arrangeFailingHotSongs();
        co_await ranking.loadAll();
        VH_CO_VERIFY2(ranking.errorMessage().value_or(QString()).startsWith(QStringLiteral("排行榜加载失败: ")),
                      qPrintable(ranking.errorMessage().value_or(QString())));
        VH_CO_VERIFY(ranking.hotSongs().isEmpty() && ranking.newReleases().isEmpty() && ranking.hotArtists().isEmpty()
                     && ranking.topicPlaylists().isEmpty() && ranking.cityCharts().isEmpty() && ranking.weeklyTop100().isEmpty());
    }

    // One full load asks the songs chart once: the hot songs and the hot artists made from them
    // both fill from it, or both fail with their own texts. A reload asks again, and the late
    // answer of the older load changes neither row.
    void hotRowsShareOneSongsChart() { VH_RUN_CORO(hotRowsShareOneSongsChartBody()); }
    QCoro::Task<> hotRowsShareOneSongsChartBody()
    {
        // Albums and playlists go to the same path, so the requests are filtered by type. Each
        // match adds 1 to the count.
        auto songCharts = [this] {
            int asked = 0;
            for (const Request &request : m_api->requestsTo(kAppleMusicProvidersCharts))
                asked += request.queryValue(QStringLiteral("types")) == QLatin1String("songs");
            return asked;
        };
        arrangeHome(0);
        {
            // Every block has a provider of its own, so rows from one case cannot pass for results
            // of the next.
            AppleMusicHomeProvider home;
            co_await home.loadAll();
            VH_CO_COMPARE(songCharts(), 1);
            VH_CO_COMPARE(home.hotSongs().items.size(), 15);
            VH_CO_COMPARE(home.hotArtists().items.size(), 9);
            // An artist's id joins the lower-cased name and the id of the song it was found in:
            // Artist 1 from song s1 gives artist_artist 1_s1.
            VH_CO_COMPARE(home.hotArtists().items.first().id, QStringLiteral("artist_artist 1_s1"));
            VH_CO_COMPARE(home.hotArtists().items.last().title, QStringLiteral("Artist 9"));
            VH_CO_VERIFY(!home.hotSongs().load.isLoading() && !home.hotArtists().load.isLoading());
            // The ranking's one load shares the chart the same way.
            AppleMusicRankingProvider ranking;
            co_await ranking.loadAll();
            // One request from Home and one from the ranking make 2; the ranking's artists also
            // come out of its songs answer.
            VH_CO_COMPARE(songCharts(), 2);
            VH_CO_COMPARE(ranking.hotSongs().size(), 10);
            VH_CO_COMPARE(idsOf(ranking.hotArtists()), idsOf(home.hotArtists().items));
        }
        {
            // The log is emptied so that the count starts from 0 again for this load.
            m_api->requests.clear();
            fx::HomeFixtureOptions failing;
            failing.genreCount = 0;
            failing.failingChartType = QStringLiteral("songs");
            fx::installHomeFixtures(*m_api, failing);
            AppleMusicHomeProvider home;
            co_await home.loadAll();
            VH_CO_COMPARE(songCharts(), 1);
            VH_CO_VERIFY(home.hotSongs().items.isEmpty() && home.hotArtists().items.isEmpty());
            VH_CO_VERIFY2(home.hotSongs().load.error().value_or(QString()).startsWith(QStringLiteral("热门歌曲加载失败: HttpException: ")),
                          qPrintable(home.hotSongs().load.error().value_or(QString())));
            VH_CO_VERIFY2(home.hotArtists().load.error().value_or(QString()).startsWith(QStringLiteral("热门艺人加载失败: HttpException: ")),
                          qPrintable(home.hotArtists().load.error().value_or(QString())));
            VH_CO_COMPARE(home.newReleases().items.size(), 15);
        }
        {
            m_api->requests.clear();
            // The route keeps its own copy of the handler, so the counter is shared through a
            // pointer. The first songs request gets Old after 400 ms, and later ones get New
            // without delay.
            auto asked = std::make_shared<int>(0);
            m_api->route(kAppleMusicProvidersCharts, [asked](const Request &request) {
                const QString type = request.queryValue(QStringLiteral("types"));
                if (type != QLatin1String("songs"))
                    return Reply{200, fx::chart(type, {})};
                const QString name = (*asked)++ == 0 ? QStringLiteral("Old") : QStringLiteral("New");
                return Reply{200, fx::chart(type, {fx::resource(name, "songs", name, name + QStringLiteral(" Singer"))}), name == QLatin1String("Old") ? 400 : 0};
            });
            AppleMusicHomeProvider home;
            auto older = home.loadAll();
            // Gives the first load time to reach the fake. Otherwise the second load could be the
            // one that is answered with Old.
            co_await QCoro::sleepFor(50ms);
            co_await home.loadAll();
            VH_CO_COMPARE(idsOf(home.hotSongs().items), QStringList{"New"});
            VH_CO_COMPARE(idsOf(home.hotArtists().items), QStringList{"artist_new singer_New"});
            // The older load is awaited only now, so its answer has certainly been handled before
            // the rows are compared again.
            co_await std::move(older);
            VH_CO_COMPARE(songCharts(), 2);
            VH_CO_COMPARE(idsOf(home.hotSongs().items), QStringList{"New"});
            VH_CO_COMPARE(idsOf(home.hotArtists().items), QStringList{"artist_new singer_New"});
        }
    }

    // A slower older load that ends last changes nothing.
    void olderAnswersDropped() { VH_RUN_CORO(olderAnswersDroppedBody()); }
    QCoro::Task<> olderAnswersDroppedBody()
    {
        arrangeHome(0);
        AppleMusicHomeProvider home;
        arrangeTopicsAnswer(200, 400, QStringLiteral("old"));
        auto older = home.loadTopic();
        // The older request has to arrive before the route is replaced, or it would be answered
        // with new. Its 400 ms delay then lets the newer load finish well ahead of it.
        co_await QCoro::sleepFor(50ms);
        arrangeTopicsAnswer(200, 0, QStringLiteral("new"));
        co_await home.loadTopic();
        VH_CO_COMPARE(idsOf(home.topic().items), QStringList{"new"});
        // Created after the newer load has ended, so it hears only what the older one emits, and
        // that must be nothing.
        QSignalSpy spy(&home, &AppleMusicHomeProvider::changed);
        co_await std::move(older);
        VH_CO_COMPARE(idsOf(home.topic().items), QStringList{"new"});
        VH_CO_COMPARE(spy.count(), 0);
        // Dropping the older answer must not leave the row marked as loading.
        VH_CO_VERIFY(!home.topic().load.isLoading());
    }
};
VH_TEST_CLASS(AppleMusicProvidersTest)

#include "apple_music_providers_test.moc"
