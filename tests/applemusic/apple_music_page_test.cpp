/*
 * Starts a simulated player and a fake web API once and resets both before each test, since the
 * base URL override and the runtime tokens are process-wide. A page gets its tokens from the
 * player's login answer and uses them on the fake, so init copies the same pair into the fake.
 * Tests that wait for a page are plain slots running a coroutine body, which polls with waitUntil
 * and compares the page with the recorded requests. Routes and login answers have to be set before
 * a page is built, because it starts its sign-in check unasked.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/services/apple_music_device_control_service.h"
#include "applemusic/presentation/pages/apple_music_home_tab.h"
#include "applemusic/presentation/pages/apple_music_page.h"
#include "applemusic/presentation/pages/apple_music_signed_in_view.h"
#include "applemusic/presentation/state/apple_music_catalog_provider.h"
#include "applemusic/presentation/state/apple_music_genres_provider.h"
#include "applemusic/presentation/state/apple_music_home_provider.h"
#include "applemusic/presentation/state/apple_music_playback_state_provider.h"
#include "applemusic/presentation/state/apple_music_ranking_provider.h"
#include "applemusic/presentation/widgets/apple_music_card_model.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/segmented_tab_bar.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_home_fixtures.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using Login = devicesim::SimBridges::Apple::Login;
using vhtest::FakeAppleMusicApi;
namespace fx = vhtest::applefix;

namespace {

const QString kAppleMusicPagePlayer = QStringLiteral("127.0.175.5");
const QString kAppleMusicPageApi = QStringLiteral("127.0.175.6");

// Polls the condition until it holds or the budget is spent, and reports which of the two
// happened; it does not fail the test itself, so callers verify the result. The condition is
// tested before the clock, so one that turns true during the last sleep still counts. It is taken
// by value to live in the coroutine frame across suspensions, but whatever it captures by
// reference must outlive the wait.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        // Suspending hands control back to the event loop, where the page's replies and timers
        // run. A blocking sleep here would hold up the very work being waited for.
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// Keeps the order in which the tab gives its visible sections, so comparisons check the order of
// the rows as well as their presence.
QStringList titlesOf(const AppleMusicHomeTab *tab)
{
    QStringList titles;
    for (const AppleMusicModuleSection *section : tab->visibleSections())
        titles.append(section->title());
    return titles;
}

AppleMusicItem typed(const QString &type)
{
    AppleMusicItem item;
    item.id = QStringLiteral("x");
    item.type = type;
    item.title = QStringLiteral("X");
    return item;
}

} // namespace

// The Apple Music page against the simulated player and the fake web API: the sign-in check and
// its three views, the Home rows, the routing of taps, and a hot song that plays on the player
// while its card follows the player's reports.
class AppleMusicPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Lives from initTestCase to cleanupTestCase, as the overridden base URL points at it; its
    // routes and recorded requests last for one test only.
    std::unique_ptr<FakeAppleMusicApi> m_api;

    // Returns the simulator's own state, not a copy, so a test can change the next login answer or
    // the pushed reports while a page is alive.
    devicesim::SimBridges::Apple &apple() { return m_sim->bridges().apple; }
    // Has to run in each test that loads catalogue rows, because init removes the routes. Tests
    // that do not look at genres pass 0, which leaves just the fixed rows.
    void arrange(int genres = 7, int previewDelayMs = 0)
    {
        fx::HomeFixtureOptions options;
        options.genreCount = genres;
        options.previewDelayMs = previewDelayMs;
        fx::installHomeFixtures(*m_api, options);
    }
    // The fake takes the tokens that the player hands out.
    void acceptPlayerTokens()
    {
        m_api->developerToken = apple().developerToken;
        m_api->userToken = apple().userToken;
    }
    // Counts since the last player reset. The check that a new page makes is included, so a test
    // of later checks compares two readings.
    int logins() const { return int(m_sim->http().requests(QStringLiteral("/apple/music/login")).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected titles and texts below are Chinese literals, so the language is fixed
        // before anything is built.
        QVERIFY(S::activate(QStringLiteral("zh")));
        m_sim = vhtest::startApplePlayer(kAppleMusicPagePlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicPageApi)));
        // The base URL can be read only once the fake is listening, so the override follows start.
        // Without it the services would not send their requests to the fake.
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
        acceptPlayerTokens();
    }
    void cleanupTestCase()
    {
        // The socket is closed while the player still runs. The override and the tokens are held
        // outside this object and would otherwise stay in force after the class has finished.
        WebSocketService::instance().disconnect();
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    void init()
    {
        // The player is reset before its tokens are copied, so the fake accepts the values that
        // the player holds after the reset.
        vhtest::resetApplePlayer(*m_sim);
        acceptPlayerTokens();
        m_api->requests.clear();
        m_api->clearRoutes();
        // With no tokens left over, a page has to obtain them from the player, and configView
        // starts from a missing developer token.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }

    void routing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("route");
        using R = AppleMusicHomeTab::TapRoute;
        // The library- prefix does not change the route: library-songs plays like songs, and
        // library-albums opens like albums. The last two rows are types that lead nowhere.
        QTest::newRow("songs") << "songs" << int(R::play);
        QTest::newRow("library-songs") << "library-songs" << int(R::play);
        QTest::newRow("albums") << "albums" << int(R::album);
        QTest::newRow("playlists") << "playlists" << int(R::playlist);
        QTest::newRow("artists") << "artists" << int(R::artist);
        QTest::newRow("library-albums") << "library-albums" << int(R::album);
        QTest::newRow("stations") << "stations" << int(R::none);
        QTest::newRow("music-videos") << "music-videos" << int(R::none);
    }
    void routing()
    {
        QFETCH(QString, type);
        QFETCH(int, route);
        QCOMPARE(int(AppleMusicHomeTab::routeFor(type)), route);
        AppleMusicHomeProvider provider;
        AppleMusicHomeTab tab(&provider);
        QSignalSpy opened(&tab, &AppleMusicHomeTab::detailRequested);
        tab._handleItemTap(typed(type));
        // Playing and doing nothing both leave the detail signal silent, so songs and stations
        // expect 0 emissions while albums expects 1.
        const bool opens = route != int(AppleMusicHomeTab::TapRoute::play) && route != int(AppleMusicHomeTab::TapRoute::none);
        QCOMPARE(opened.count(), opens ? 1 : 0);
    }

    void configView()
    {
        AppleMusicHomeProvider provider;
        AppleMusicHomeTab tab(&provider);
        // A missing token is not an error until a load has run into it. The tab is therefore asked
        // once before loadAll and once after.
        QVERIFY(!tab.showsConfigError());
        vhtest::runCoro([&]() -> QCoro::Task<> { return provider.loadAll(); });
        QVERIFY(tab.showsConfigError());
        QCOMPARE(tab.configErrorView()->shownText(), QString::fromUtf8(kAppleMusicConfigMessage));
        QCOMPARE(tab.configErrorView()->retryButton()->text(), QStringLiteral("已配置后点此重试"));
    }

    // QtTest calls a slot without awaiting it, so the void slot drives the coroutine to its end.
    // The body stands among the slots too, but QtTest runs only those that return void and take no
    // arguments.
    void signInViews() { VH_RUN_CORO(signInViewsBody()); }
    QCoro::Task<> signInViewsBody()
    {
        arrange(0);
        apple().login = Login::signedOutFlag;
        // The 150 ms delay keeps a check open long enough to see the loading view. The fault stays
        // set for the second check as well and is lifted at the end.
        m_sim->http().setFault(QStringLiteral("/apple/music/login"), devicesim::Fault::delayedHandling(150));
        AppleMusicPage page;
        VH_CO_COMPARE(page.view(), AppleMusicPage::View::loading);
        bool answered = co_await waitUntil([&] { return !page.isChecking(); });
        VH_CO_VERIFY(answered);
        VH_CO_COMPARE(page.view(), AppleMusicPage::View::needLogin);
        VH_CO_COMPARE(page.needLoginText(), S::of(&page).neteaseAuthorizeOnDevice());

        // Refresh twice quickly: one check, the loading page again, then the time-out text.
        apple().login = Login::loginTimedOut;
        // The first check is already in the count. Two refresh calls that raise it by 1 show that
        // the second call did not start a check while the first was open.
        const int before = logins();
        page._refreshLoginState();
        page._refreshLoginState();
        VH_CO_COMPARE(page.view(), AppleMusicPage::View::loading);
        answered = co_await waitUntil([&] { return !page.isChecking(); });
        VH_CO_VERIFY(answered);
        VH_CO_COMPARE(logins() - before, 1);
        VH_CO_VERIFY(page.loginTimedOut());
        VH_CO_COMPARE(page.needLoginText(), S::of(&page).pleaseCheckDeviceSide());
        // The comparison above would hold in whatever language is active; this one pins the
        // Chinese text itself.
        VH_CO_COMPARE(page.needLoginText(), QStringLiteral("请检查设备端"));
        VH_CO_VERIFY(!page.signedInView());
        m_sim->http().clearFaults();
    }

    void homeTabRows() { VH_RUN_CORO(homeTabRowsBody()); }
    QCoro::Task<> homeTabRowsBody()
    {
        // Delaying the previews by 120 ms leaves time for the spinner row to be seen.
        arrange(7, 120);
        AppleMusicPage page;
        page.resize(720, 900);
        const bool signedIn = co_await waitUntil([&] { return page.view() == AppleMusicPage::View::signedIn; });
        VH_CO_VERIFY(signedIn);
        AppleMusicSignedInView *view = page.signedInView();
        VH_CO_COMPARE(view->tabs()->labels(), (QStringList{"主页", "排行榜", "音乐类型", "资料库"}));
        AppleMusicHomeTab *tab = view->homeTab();
        // The catalogue rows first, the genres' spinner row while their previews load.
        const bool rows = co_await waitUntil([&] { return page.homeProvider()->hotSongs().items.size() == 15; });
        VH_CO_VERIFY(rows);
        const bool spinnerRow = co_await waitUntil([&] { return !tab->genresLoadingSection()->isHidden(); }, 2000);
        // On a slow run the previews may be in before the spinner is noticed, so finished style
        // sections are accepted in its place.
        VH_CO_VERIFY(spinnerRow || !page.homeProvider()->styleSections().isEmpty());
        QList<int> batches;
        connect(page.homeProvider(), &AppleMusicHomeProvider::changed, this, [&] {
            // The provider signals for many reasons, so a count is noted only when it is above
            // zero and differs from the last one.
            const int n = int(page.homeProvider()->styleSections().size());
            if (n && (batches.isEmpty() || batches.last() != n))
                batches.append(n);
        });
        const bool done = co_await waitUntil([&] { return !page.homeProvider()->isGenresLoading() && page.homeProvider()->styleSections().size() == 7; }, 8000);
        VH_CO_VERIFY(done);
        // Seven genres arrive as 3 + 3 + 1, giving 3, 6, 7. The recording starts only after the
        // first rows are in, so early steps may already have passed, and the shorter lists are
        // accepted too.
        VH_CO_VERIFY2(batches == (QList<int>{3, 6, 7}) || batches == (QList<int>{6, 7}) || batches == (QList<int>{7}),
                      qPrintable(QString::number(batches.size())));
        VH_CO_VERIFY(tab->genresLoadingSection()->isHidden());
        const QStringList titles = titlesOf(tab);
        VH_CO_COMPARE(titles.mid(0, 5), (QStringList{"专属推荐", "专题推荐", "热门艺人", "热门歌曲", "最新发布"}));
        // Five fixed rows and seven genre rows make 12.
        VH_CO_COMPARE(titles.size(), 12);
        VH_CO_COMPARE(tab->sectionByKey(QStringLiteral("home_style_1"))->title(), QStringLiteral("流行"));
        // The ranking loaded beside Home; the genres only after both.
        VH_CO_COMPARE(page.rankingProvider()->hotSongs().size(), 10);
        const bool genres = co_await waitUntil([&] { return page.genresProvider()->genres().size() == 7; });
        VH_CO_VERIFY(genres);

        // The title row of the hot songs opens its collection.
        QSignalSpy more(tab, &AppleMusicHomeTab::sectionDetailRequested);
        // The signal carries the section's key first and its title second; the key is what
        // identifies the row whatever the language.
        tab->sectionByKey(QStringLiteral("home_hot_song"))->_tapTitle();
        VH_CO_COMPARE(more.count(), 1);
        VH_CO_COMPARE(more.first().at(0).toString(), QStringLiteral("home_hot_song"));
        VH_CO_COMPARE(more.first().at(1).toString(), QStringLiteral("热门歌曲"));
    }

    void personalRowAbsent() { VH_RUN_CORO(personalRowAbsentBody()); }
    QCoro::Task<> personalRowAbsentBody()
    {
        arrange(0);
        AppleMusicPage page;
        // The hot songs and the personal row load separately, so the wait names both. Checking the
        // titles after the first alone could find the personal row not yet there.
        const bool loaded = co_await waitUntil([&] {
            return page.view() == AppleMusicPage::View::signedIn && page.homeProvider()->hotSongs().items.size() == 15
                && page.homeProvider()->hasPersonalizedContent();
        });
        VH_CO_VERIFY(loaded);
        AppleMusicHomeTab *tab = page.signedInView()->homeTab();
        VH_CO_COMPARE(titlesOf(tab).first(), QStringLiteral("专属推荐"));
        // Absent while it reloads, and when there is no user token.
        AppleMusicLocalConfig::setRuntimeTokens(AppleMusicLocalConfig::developerToken(), QStringLiteral("1.4.2"), QString());
        const qsizetype asked = m_api->requestsTo(QStringLiteral("/v1/me/recommendations")).size();
        tab->refresh();
        // Compared right after refresh, before the event loop has run again: the personal row goes
        // at the start of the reload, not when an answer arrives.
        VH_CO_COMPARE(titlesOf(tab).first(), QStringLiteral("专题推荐"));
        const bool done = co_await waitUntil([&] { return !tab->pullToRefresh()->isRefreshing(); });
        VH_CO_VERIFY(done);
        VH_CO_COMPARE(titlesOf(tab).first(), QStringLiteral("专题推荐"));
        // The count taken before the refresh has not moved, so without a user token the request is
        // not even sent.
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/recommendations")).size(), asked);
    }

    // A hot song plays on the player; the player's reports move its card to preparing, then playing.
    void hotSongPlaysAndItsCardFollows() { VH_RUN_CORO(hotSongPlaysAndItsCardFollowsBody()); }
    QCoro::Task<> hotSongPlaysAndItsCardFollowsBody()
    {
        arrange(0);
        const bool connected = co_await WebSocketService::instance().connect(QStringLiteral("ws://%1:%2").arg(kAppleMusicPagePlayer).arg(m_sim->config().webSocketPort));
        VH_CO_VERIFY(connected);
        // Set before the tap, because the player works through this list once it is asked to play.
        apple().pushStates = QStringList{QStringLiteral("preparing"), QStringLiteral("playing")};
        apple().pushSnakeCase = true;
        AppleMusicPage page;
        page.resize(720, 900);
        page.show();
        const bool loaded = co_await waitUntil([&] {
            return page.view() == AppleMusicPage::View::signedIn && page.homeProvider()->hotSongs().items.size() == 15;
        });
        VH_CO_VERIFY(loaded);
        AppleMusicModuleSection *songs = page.signedInView()->homeTab()->sectionByKey(QStringLiteral("home_hot_song"));
        VH_CO_COMPARE(songs->content(), AppleMusicModuleSection::Content::cards);
        AppleMusicCardModel *model = songs->model();
        QList<AppleMusicVisualPlaybackState> seen;
        connect(model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from) {
            // Row 2 may be signalled several times in the same state, so only a change is noted. A
            // signal counts when its range starts at row 2.
            if (from.row() == 2 && (seen.isEmpty() || seen.last() != model->visualState(2)))
                seen.append(model->visualState(2));
        });
        songs->_tapCard(2);
        const bool played = co_await waitUntil([&] { return model->visualState(2) == AppleMusicVisualPlaybackState::playing; });
        VH_CO_VERIFY(played);
        VH_CO_COMPARE(seen, (QList<AppleMusicVisualPlaybackState>{AppleMusicVisualPlaybackState::preparing, AppleMusicVisualPlaybackState::playing}));
        VH_CO_COMPARE(apple().plays.size(), 1);
        QString songId, requestId, source;
        // A recorded play is a list of key and value pairs, so the three extras are picked out by
        // key and not by position.
        for (const auto &[key, value] : apple().plays.first()) {
            if (key == QLatin1String("extra_song_id"))
                songId = value;
            if (key == QLatin1String("extra_request_id"))
                requestId = value;
            if (key == QLatin1String("extra_source"))
                source = value;
        }
        // Rows count from 0 and the fixture's song ids from 1, so the card at row 2 is s3.
        VH_CO_COMPARE(songId, QStringLiteral("s3"));
        VH_CO_VERIFY2(requestId.startsWith(QLatin1String("am-")), qPrintable(requestId));
        VH_CO_COMPARE(source, QString::fromLatin1(AppleMusicDeviceControlService::kDefaultSource));
        // The neighbour stays idle: a report moves the card of the song it belongs to, not the
        // whole row.
        VH_CO_COMPARE(model->visualState(1), AppleMusicVisualPlaybackState::idle);

        // A report from another request for another song is turned away.
        apple().pushRequestId = QStringLiteral("am-0-0");
        apple().pushStates = QStringList{QStringLiteral("failed")};
        songs->_tapCard(4);
        // A change that must not happen gives nothing to poll for, so a fixed time is allowed for
        // the report to come in before row 2 is checked.
        co_await QCoro::sleepFor(200ms);
        VH_CO_COMPARE(model->visualState(2), AppleMusicVisualPlaybackState::playing);
        WebSocketService::instance().disconnect();
    }
};
VH_TEST_CLASS(AppleMusicPageTest)

#include "apple_music_page_test.moc"
