/*
 * Searches once for "lp" and opens the album and artist rows of NetEase, Apple Music and Kugou,
 * checking that the pushed page has the type, and for most pages the record, that belong to the
 * row. The services are local fakes whose answers are set before the screen is pushed, because the
 * screen is created with its search text. One results screen serves all six openings: open
 * switches the tab, waits for the row and activates it, and back returns to the screen, which has
 * to be on top again before the next opening.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/pages/apple_music_artist_detail_page.h"
#include "applemusic/support/apple_catalog_fixtures.h"
#include "applemusic/support/fake_apple_music_api.h"
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "netease_support.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_artist_detail_page.h"
#include "screens/search/search_results_screen.h"
#include "screens/search/search_result_rows.h"
#include "kit/widgets/common/placeholder_page.h"
#include "providers/search_provider.h"
#include "ui/library_test_support.h"

#include <QtWidgets/QListView>

using Json = nlohmann::ordered_json;
using kugoufake::KugouOpenApiFake;
using vhtest::FakeAppleMusicApi;
using namespace librarytest;
namespace applefix = vhtest::applefix;

namespace {

// The simulated player and the three fakes get a loopback address each, so their servers stay
// apart although they run in one process.
const QString kPlayer = QStringLiteral("127.0.185.50");
const QString kNetEaseApi = QStringLiteral("127.0.185.51");
const QString kKugouApi = QStringLiteral("127.0.185.52");
const QString kAppleApi = QStringLiteral("127.0.185.53");

} // namespace

// Each streaming album and artist row of the results opens its service's page with the row's
// record, found by real lanes against the services' fakes.
class SearchStreamingPagesTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig m_netease;
    // Both fakes live as long as the test object; initTestCase starts them and pushesBody fills in
    // their answers.
    KugouOpenApiFake m_kugou;
    FakeAppleMusicApi m_apple;

    // A null model or a missing row gives -1. With several matches the first row wins, so a test
    // that needs a certain record has to have the fake answer with just that one.
    static int rowOf(SearchResultModel *model, SearchResultSource source, SearchResultRow::Kind kind)
    {
        for (int i = 0; model && i < model->rowCount(); ++i) {
            const SearchResultRow *row = model->rowAt(i);
            if (row && row->source == source && row->kind == kind)
                return i;
        }
        return -1;
    }

    // Activates the first row of the source in the tab and answers the page pushed for it.
    static QCoro::Task<QWidget *> open(LibraryRig &rig, SearchHistoryScreen *screen, int tab, SearchResultSource source,
                                       SearchResultRow::Kind kind)
    {
        // The tab changes before the wait because the row is looked up in that tab's own model,
        // which may fill only after its search has answered.
        screen->setCurrentTab(tab);
        int row = -1;
        // The condition stores the row as it polls, so the index used below is the one that ended
        // the wait. After 10000 ms without a match row is still -1 and the caller gets a null
        // page.
        co_await waitFor([&] { return (row = rowOf(screen->tabModel(tab), source, kind)) >= 0; }, 10000);
        if (row < 0)
            co_return nullptr;
        QListView *list = screen->tabList(tab);
        // Emitting the list's signal stands for the user's activation, so the row need not be
        // scrolled into view or hit with the mouse.
        Q_EMIT list->activated(list->model()->index(row, 0));
        QWidget *page = nullptr;
        // A page counts only once it differs from the results screen and the transition is over.
        // If this wait runs out, the page last seen is returned, which may be the results screen
        // itself; the caller's qobject_cast then gives null and its check fails.
        co_await waitFor([&] {
            page = rig.root->currentRoute() ? rig.root->currentRoute()->page() : nullptr;
            return page && page != screen && !rig.root->isTransitionRunning();
        });
        co_return page;
    }

    static QCoro::Task<> back(LibraryRig &rig, SearchHistoryScreen *screen)
    {
        rig.root->pop();
        // The wait matters to the next open, which accepts a page other than the results screen: a
        // detail page still on its way out would be taken for the newly pushed one.
        co_await waitFor([&] { return rig.root->currentRoute() && rig.root->currentRoute()->page() == screen && !rig.root->isTransitionRunning(); });
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
    }

    QCoro::Task<> pushesBody()
    {
        m_netease.reset();
        kugoutest::resetRuntime();
        kugoutest::setConfig(ConfigKeys::kugouOpenApiEndpoint, m_kugou.baseUrl());
        // One record per kind is enough, since rows are picked by source and kind. The publish
        // time and the intro are there to be read back from the album page further down.
        m_kugou.answer(QString::fromLatin1(KugouOpenApiPaths::searchAlbum),
                       KugouOpenApiFake::success(Json::parse(R"({"list": [{"album_id": "kA1", "album_name": "Kugou LP", "singer_name": "Lin",
                           "publish_time": "2020-01-02", "intro": "About"}]})")));
        m_kugou.answer(QString::fromLatin1(KugouOpenApiPaths::searchSinger),
                       KugouOpenApiFake::success(Json::parse(R"({"list": [{"singer_id": "kS1", "singer_name": "Lin"}]})")));
        m_netease.fake->setAnswer(QStringLiteral("/openapi/music/basic/search/album/get/v2"),
                                  Json::parse(R"({"code": 200, "data": {"records": [{"id": "neAl1", "name": "Cloud LP", "artistName": "Mo"}]}})"));
        m_netease.fake->setAnswer(QStringLiteral("/openapi/music/basic/search/artists/get/v2"),
                                  Json::parse(R"({"code": 200, "data": {"records": [{"id": "neAr1", "name": "Mo"}]}})"));
        // Runtime tokens from elsewhere are dropped first; then the fake takes over the pair held
        // by the simulator's Apple bridge, so both sides work with the same tokens.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        m_apple.developerToken = m_netease.sim->bridges().apple.developerToken;
        m_apple.userToken = m_netease.sim->bridges().apple.userToken;
        // The handler ignores the request, so the search for "lp" also brings back the artist
        // "Ann", whose name does not contain the text.
        m_apple.route(QStringLiteral("/v1/catalog/cn/search"), [](const FakeAppleMusicApi::Request &) {
            return FakeAppleMusicApi::Reply{200, applefix::search({{QStringLiteral("albums"), {applefix::resource(QStringLiteral("apAl1"), QStringLiteral("albums"), QStringLiteral("Apple LP"), QStringLiteral("Ann"))}},
                                                                   {QStringLiteral("artists"), {applefix::resource(QStringLiteral("apAr1"), QStringLiteral("artists"), QStringLiteral("Ann"))}}})};
        });

        // The app speaks Chinese while the service labels its records in English.
        S::activate(QStringLiteral("zh"));
        NetEaseMusicHomeService::setAppLocale(QLocale(QStringLiteral("en_US")));
        LibraryRig rig;
        SearchProvider engine;
        // The screen gets no engine as an argument, so the engine is published on the window
        // before the screen is pushed.
        AppScope::publish(rig.window.get(), &engine);
        SearchHistoryScreen *screen = rig.push<SearchHistoryScreen>([] { return new SearchHistoryScreen(QStringLiteral("lp")); });
        VH_CO_VERIFY(screen);

        // In this body tab 1 holds the albums and tab 2 the artists.
        QWidget *page = co_await open(rig, screen, 1, SearchResultSource::netease, SearchResultRow::Kind::album);
        auto *neteaseAlbum = qobject_cast<NetEaseAlbumDetailPage *>(page);
        VH_CO_VERIFY(neteaseAlbum);
        VH_CO_COMPARE(neteaseAlbum->card().id, QStringLiteral("neAl1"));
        // The same page type can also be a daily recommendation entry; a search result has to open
        // it as a plain album.
        VH_CO_VERIFY(!neteaseAlbum->isDailyRecommendEntry());
        co_await back(rig, screen);

        page = co_await open(rig, screen, 1, SearchResultSource::apple, SearchResultRow::Kind::album);
        auto *appleAlbum = qobject_cast<AppleMusicAlbumDetailPage *>(page);
        VH_CO_VERIFY(appleAlbum);
        VH_CO_COMPARE(appleAlbum->album().id, QStringLiteral("apAl1"));
        co_await back(rig, screen);

        page = co_await open(rig, screen, 1, SearchResultSource::kugou, SearchResultRow::Kind::album);
        VH_CO_VERIFY(qobject_cast<KugouAlbumDetailPage *>(page));
        // The title, publish time and intro are compared with the fake's single album record,
        // which shows that the row passed on its details and not just an id.
        VH_CO_COMPARE(qobject_cast<KugouAlbumDetailPage *>(page)->_displayTitle(), QStringLiteral("Kugou LP"));
        VH_CO_COMPARE(qobject_cast<KugouAlbumDetailPage *>(page)->publishTime(), QStringLiteral("2020-01-02"));
        VH_CO_COMPARE(qobject_cast<KugouAlbumDetailPage *>(page)->intro(), QStringLiteral("About"));
        co_await back(rig, screen);

        page = co_await open(rig, screen, 2, SearchResultSource::netease, SearchResultRow::Kind::artist);
        // The row is looked up again while the artist page lies on top; the results screen and its
        // models stay alive underneath until the test is done with them.
        const SearchResultRow *artistRow = screen->tabModel(2)->rowAt(rowOf(screen->tabModel(2), SearchResultSource::netease, SearchResultRow::Kind::artist));
        VH_CO_VERIFY(artistRow);
        // The subtitle has to follow the app's language, here Chinese, and not the English locale
        // given to the service above.
        VH_CO_COMPARE(artistRow->subtitle, QStringLiteral("艺人"));
        auto *neteaseArtist = qobject_cast<NetEaseArtistDetailPage *>(page);
        VH_CO_VERIFY(neteaseArtist);
        VH_CO_COMPARE(neteaseArtist->card().id, QStringLiteral("neAr1"));
        co_await back(rig, screen);

        page = co_await open(rig, screen, 2, SearchResultSource::apple, SearchResultRow::Kind::artist);
        VH_CO_VERIFY(qobject_cast<AppleMusicArtistDetailPage *>(page));
        co_await back(rig, screen);

        page = co_await open(rig, screen, 2, SearchResultSource::kugou, SearchResultRow::Kind::artist);
        auto *singer = qobject_cast<KugouSingerDetailPage *>(page);
        VH_CO_VERIFY(singer);
        VH_CO_VERIFY(!singer->singerId().isEmpty());
        // Tokens and language are set through static calls and outlast the rig, so they are put
        // back for the tests that run later.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        S::activate(QStringLiteral("en"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_netease.start(kPlayer, kNetEaseApi, &error), qPrintable(error));
        QVERIFY(m_kugou.start(QHostAddress(kKugouApi)));
        m_kugou.setPkey(QStringLiteral("kgpk_test_5e1f"));
        QVERIFY(m_apple.start(QHostAddress(kAppleApi)));
        // The base URL is read only after the fake has started, and the override is in place
        // before any page asks for it.
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_apple.baseUrl(), PreferencesUtils::instance(),
                                       SecretStore::instance()));
    }
    void cleanupTestCase() { m_netease.stop(); }

    void pushes() { vhtest::runCoro([this] { return pushesBody(); }, 60000); }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output is
// included below, after the class is complete.
VH_TEST_CLASS(SearchStreamingPagesTest)
#include "search_streaming_pages_test.moc"
