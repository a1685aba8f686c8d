/*
 * Takes pictures of the streaming search results and song sheets, and plays found songs on a
 * simulated player. Two test classes share the helpers at the top, but each starts its own
 * simulator and service fakes in initTestCase, at its own addresses. In both, a body builds a
 * window rig, publishes a search engine on it, connects the player and pushes the results screen,
 * then waits for the remote search to end before it looks at anything. The sheet bodies need
 * neither engine nor player, just an empty page to show the sheet over.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/support/apple_detail_fixtures.h"
#include "applemusic/support/apple_home_fixtures.h"
#include "applemusic/support/fake_apple_music_api.h"
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "netease/netease_shots_support.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "screens/recent_music/recent_streaming_sheets.h"
#include "screens/search/search_results_screen.h"
#include "screens/search/search_result_rows.h"
#include "providers/search_provider.h"
#include "search/search_demo_fixtures.h"
#include "support/still_window.h"
#include "support/test_support.h"
#include "ui/library_test_support.h"

#include "sim_bridge_routes.h"
#include "sim_netease_sign_routes.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtWidgets/QListView>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

// The first four addresses belong to the picture tests and the kPlay ones to the playback test, so
// the servers of the two classes cannot meet. The serial number is shared, as each class connects
// to its own simulator.
const QString kPlayer = QStringLiteral("127.0.185.60");
const QString kNetEaseApi = QStringLiteral("127.0.185.61");
const QString kKugouApi = QStringLiteral("127.0.185.62");
const QString kAppleApi = QStringLiteral("127.0.185.63");
const QString kSn = QStringLiteral("SEARCH-STREAM-1");
const QString kPlayPlayer = QStringLiteral("127.0.185.70");
const QString kPlayNetEaseApi = QStringLiteral("127.0.185.71");
const QString kPlayKugouApi = QStringLiteral("127.0.185.72");
const QString kPlayAppleApi = QStringLiteral("127.0.185.73");

QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/search_streaming"));
    // mkpath also succeeds when the directory is already there, so it may run for each picture.
    QDir().mkpath(dir);
    return dir;
}

QString themeName(AppTheme theme)
{
    // Any theme other than blue and white is named "dark".
    return theme == AppTheme::blue ? QStringLiteral("blue") : theme == AppTheme::white ? QStringLiteral("white") : QStringLiteral("dark");
}

// The id goes into three places: for "77" the song gets the address "external:77", the source id
// "77" and a platform URL that ends in "i=77". The sheets are shown for the source id, which
// sheetBody reads back from the song.
MusicModel recentSong(const QString &platform, const QString &id, const QString &title, const QString &artist, const QString &album)
{
    MusicModel::Builder b(title, QStringLiteral("external:") + id);
    b.set(MusicModel::Text::title, title);
    b.set(MusicModel::Text::artist, artist);
    b.set(MusicModel::Text::album, album);
    b.set(MusicModel::Text::sourcePlatform, platform);
    b.set(MusicModel::Text::sourceId, id);
    b.set(MusicModel::Text::platformURL, QStringLiteral("https://music.example/cn/album/night-ferry/1234567?i=") + id);
    return b.build();
}

} // namespace

// The results with every streaming group and the streaming tracks' sheets, in the three themes
// and in English, Chinese and Arabic, against the simulator and the services' fakes.
class SearchStreamingShotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Made in initTestCase and kept for all the runs, so its count of cover requests keeps growing
    // from one run to the next.
    std::unique_ptr<vhtest::NetEaseOpenApiFake> m_netease;
    kugoufake::KugouOpenApiFake m_kugou;
    vhtest::FakeAppleMusicApi m_apple;

    // Takes the picture once nothing on the window moves any more and the cloud-music covers
    // have come (see vhtest::untilStill).
    static bool save(QWidget *window, const QString &name)
    {
        // The picture is taken after the wait, since a running transition or a cover still loading
        // would make it differ from run to run.
        vhtest::untilStill(window, [window] { return vhtest::netEaseShown(window); });
        return vhtest::saveShot(window->grab().toImage(), QDir(shotDir()).filePath(name + QStringLiteral(".png")));
    }

    QCoro::Task<> resultsBody(AppTheme theme, QString language)
    {
        S::activate(language);
        // Theme and language keep the runs from overwriting each other's files: the blue theme in
        // Arabic saves its album tab as "blue_ar_results_albums.png".
        const QString prefix = themeName(theme) + u'_' + language + u'_';
        // Nothing scrolls before a picture is taken, so what does not fit into the 2600 pixels of
        // height is missing from it.
        LibraryRig rig(theme, QSize(402, 2600));
        SearchProvider engine;
        AppScope::publish(rig.window.get(), &engine);
        // The direction is set on the window before the screen is pushed; child widgets take it
        // over from there.
        if (language == QLatin1String("ar"))
            rig.window->setLayoutDirection(Qt::RightToLeft);
        VH_CO_VERIFY(co_await rig.connect(kPlayer, kSn));
        // The token is kept outside the rig, so it is cleared to start each run without the login
        // of the one before.
        NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        auto *results = rig.push<SearchHistoryScreen>([] { return new SearchHistoryScreen(QStringLiteral("River")); });
        VH_CO_VERIFY(results);
        // Both conditions are needed: with the remote search still running, a tab that already
        // shows results could lack the group of a slower service.
        VH_CO_VERIFY(co_await waitFor([&] {
            return results->tabBody(0) == SearchHistoryScreen::TabBody::results && !engine.isRemoteSearching();
        }, 20000));
        // A service that failed to answer would leave its group out of the picture without any
        // other sign, so all three are checked first.
        VH_CO_VERIFY(!engine.neteaseSingles().isEmpty() && !engine.kugouSingles().isEmpty() && !engine.appleSingles().isEmpty());
        // The cloud-music rows ask for their covers (three songs, then one more album, the other
        // one sharing a song's, and two singers): the fake serves them, once for all the runs.
        VH_CO_VERIFY(co_await waitFor([&] { return m_netease->coverRequests() >= 3; }, 10000));
        VH_CO_VERIFY(save(rig.window.get(), prefix + QStringLiteral("results_songs")));
        for (int tab : {1, 2}) {
            results->setCurrentTab(tab);
            // The tab's own search has answered, the cloud-music group with it.
            VH_CO_VERIFY(co_await waitFor([&] {
                // The group check is what shows that the cloud-music service has answered for this
                // tab: albums for tab 1, artists for tab 2.
                return results->tabBody(tab) == SearchHistoryScreen::TabBody::results && !engine.isRemoteSearching()
                    && !(tab == 1 ? engine.neteaseAlbums() : engine.neteaseArtists()).isEmpty();
            }, 10000));
            // The thresholds add up over the tabs: 3 for the songs, 3 + 1 = 4 with the albums, 4 +
            // 2 = 6 with the singers. In later runs the total is already past them and the wait
            // ends at once.
            VH_CO_VERIFY(co_await waitFor([&] { return m_netease->coverRequests() >= (tab == 1 ? 4 : 6); }, 10000));
            VH_CO_VERIFY(save(rig.window.get(), prefix + (tab == 1 ? QStringLiteral("results_albums") : QStringLiteral("results_artists"))));
        }
        // The language is a global setting, so it goes back to English for whatever runs next.
        S::activate(QStringLiteral("en"));
    }

    // The sheet to show comes in as a function, so one body serves all three services. The song
    // and the strings are taken by value and live in the coroutine's own frame.
    QCoro::Task<> sheetBody(AppTheme theme, QString language, RecentMusicActionSheet::StreamingSheet show, MusicModel song, QString name)
    {
        S::activate(language);
        LibraryRig rig(theme, QSize(402, 760));
        if (language == QLatin1String("ar"))
            rig.window->setLayoutDirection(Qt::RightToLeft);
        // The empty page gives the request a context inside the window, over which the sheet
        // opens.
        auto *page = rig.push<QWidget>([] { return new QWidget; });
        VH_CO_VERIFY(page);
        RecentStreamingSheetRequest request;
        request.context = page;
        request.song = song;
        request.songId = song.sourceId();
        // The callback does nothing, because these tests draw the remove row but do not tap it.
        request.onRemoveRecent = [] {};
        show(request);
        // No separate wait for the sheet's opening is needed here: save waits until the window is
        // still.
        VH_CO_VERIFY(save(rig.window.get(), themeName(theme) + u'_' + language + u'_' + name));
        S::activate(QStringLiteral("en"));
    }

    // The drag handles painted in the middle of the sheet's top: bars that differ from the panel
    // a little to their side.
    static int handleBars(const QImage &panel)
    {
        // Two columns are compared, the middle one and one 30 pixels to its left, so a handle must
        // cover the middle and reach less than 30 pixels to that side. The panel has to be at
        // least 60 pixels wide for the left column to exist.
        const int middle = panel.width() / 2;
        int bars = 0;
        bool inBar = false;
        // Only the top 64 rows are read, to stay clear of the sheet's content further down.
        for (int y = 0; y < std::min(panel.height(), 64); ++y) {
            const bool differs = panel.pixel(middle, y) != panel.pixel(middle - 30, y);
            // A bar is counted where a run of differing rows begins. If rows 8 to 11 differ, row 8
            // adds one and rows 9 to 11 add nothing; another run from row 20 would make it two.
            if (differs && !inBar)
                ++bars;
            inBar = differs;
        }
        return bars;
    }

    QCoro::Task<> chromeBody(AppTheme theme)
    {
        LibraryRig rig(theme, QSize(402, 760));
        auto *page = rig.push<QWidget>([] { return new QWidget; });
        VH_CO_VERIFY(page);
        // Each sheet is paired with the platform name its song has to carry.
        const struct {
            RecentMusicActionSheet::StreamingSheet show;
            const char *platform;
        } sheets[] = {{&RecentStreamingSheets::showNetEaseSheet, "com.velmora.vlmcloudmusic"},
                      {&RecentStreamingSheets::showKugouSheet, "com.velmora.kugouhifi"},
                      {&RecentStreamingSheets::showAppleMusicSheet, "com.velmora.vlmapplemusic"}};
        for (const auto &sheet : sheets) {
            RecentStreamingSheetRequest request;
            request.context = page;
            request.song = recentSong(QString::fromLatin1(sheet.platform), QStringLiteral("77"), QStringLiteral("Blue"), QStringLiteral("Ann"),
                                      QStringLiteral("Blue LP"));
            request.songId = QStringLiteral("77");
            request.onRemoveRecent = [] {};
            sheet.show(request);
            QWidget *panel = nullptr;
            // The sheet is a route of its own, so its panel is found as the current route's page
            // once that is no longer the empty one.
            VH_CO_VERIFY(co_await waitFor([&] {
                panel = rig.root->currentRoute() ? rig.root->currentRoute()->page() : nullptr;
                return panel && panel != page && !rig.root->isTransitionRunning();
            }));
            co_await QCoro::sleepFor(100ms);
            // Exactly one is asked for: 0 means that the handle is missing, 2 that both the sheet
            // and its frame have drawn one.
            VH_CO_COMPARE(handleBars(panel->grab().toImage()), 1);
            // Only the cloud-music sheet contains this widget. For the other two findChild gives
            // null and the icon checks are passed over.
            if (auto *netease = panel->findChild<NetEaseSongActionSheet *>()) {
                // Every row of the cloud-music sheet, the remove row too, draws its own icon.
                VH_CO_COMPARE(netease->rowLabels().last(), S::of().remove());
                for (int i = 0; i < netease->rowLabels().size(); ++i)
                    VH_CO_VERIFY2(netease->rowHasIcon(i), qPrintable(netease->rowLabels().at(i)));
            }
            rig.root->pop();
            // The empty page must be back on top before the next sheet is shown; otherwise the
            // wait above could accept the panel that is still leaving.
            VH_CO_VERIFY(co_await waitFor([&] { return rig.root->currentRoute()->page() == page && !rig.root->isTransitionRunning(); }));
        }
    }

    QCoro::Task<> shootBody(AppTheme theme, QString language)
    {
        // The four bodies run one after the other, each with a window of its own. Together they
        // save six pictures, three of the results and three of the sheets.
        co_await resultsBody(theme, language);
        co_await sheetBody(theme, language, &RecentStreamingSheets::showAppleMusicSheet,
                           recentSong(QStringLiteral("com.velmora.vlmapplemusic"), QStringLiteral("1440857781"), QStringLiteral("Harbour Lights"),
                                      QStringLiteral("Mira Lune"), QStringLiteral("Night Ferry")),
                           QStringLiteral("sheet_apple"));
        co_await sheetBody(theme, language, &RecentStreamingSheets::showNetEaseSheet,
                           recentSong(QStringLiteral("com.velmora.vlmcloudmusic"), QStringLiteral("ne0a1b2c"), QStringLiteral("Paper Moon"),
                                      QStringLiteral("Ode Sun"), QStringLiteral("Quiet Rooms")),
                           QStringLiteral("sheet_netease"));
        co_await sheetBody(theme, language, &RecentStreamingSheets::showKugouSheet,
                           recentSong(QStringLiteral("com.velmora.kugouhifi"), QStringLiteral("329618427"), QStringLiteral("晴天"),
                                      QStringLiteral("周末乐队"), QStringLiteral("晴天")),
                           QStringLiteral("sheet_kugou"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = startSim(kPlayer, 30, kSn);
        m_netease = std::make_unique<vhtest::NetEaseOpenApiFake>();
        QVERIFY(m_netease->listen(QHostAddress(kNetEaseApi)));
        // The fake gets the public key that belongs to the simulated player's signatures.
        m_netease->setPlayerPublicKey(devicesim::neteaseSignPublicKeyPem());
        m_netease->setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
        // Without served covers the request counts that resultsBody waits for would have nothing
        // to rest on.
        m_netease->setServeCovers(true);
        // The base URLs are read from the fakes after they listen, and set before any test builds
        // a screen.
        kugoutest::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, m_netease->baseUrl());
        kugoutest::setConfig(ConfigKeys::neteaseOpenApiAppId, QStringLiteral("0123456789abcdef0123456789abcdef"));
        QVERIFY(m_kugou.start(QHostAddress(kKugouApi)));
        m_kugou.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoutest::resetRuntime();
        kugoutest::setConfig(ConfigKeys::kugouOpenApiEndpoint, m_kugou.baseUrl());
        vhtest::installSearchDemoAnswers(m_kugou, *m_netease);
        QVERIFY(m_apple.start(QHostAddress(kAppleApi)));
        // No tokens are set up for this fake, so it has to take whatever the app sends.
        m_apple.acceptAnyToken = true;
        vhtest::applefix::HomeFixtureOptions options;
        vhtest::applefix::installDetailFixtures(m_apple, options);
        kugoutest::setConfig(AppleMusicLocalConfig::kApiBaseUrlKey, m_apple.baseUrl());
    }
    void cleanupTestCase()
    {
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        // The HTTP client lets go of the player before the simulator is destroyed.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    // One drag handle on each service's sheet, in every theme.
    void sheetChrome_data()
    {
        QTest::addColumn<AppTheme>("theme");
        // Each theme is a data row with its own name, so a single one can be run, for example
        // "sheetChrome:white".
        for (AppTheme theme : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            QTest::newRow(qPrintable(themeName(theme))) << theme;
    }
    void sheetChrome()
    {
        QFETCH(AppTheme, theme);
        vhtest::runCoro([this, theme] { return chromeBody(theme); }, 30000);
    }

    void shoot_data()
    {
        QTest::addColumn<AppTheme>("theme");
        QTest::addColumn<QString>("language");
        // Three themes times three languages make nine rows, named like "dark_ar", and with six
        // pictures each 54 files.
        for (AppTheme theme : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            for (const char *language : {"en", "zh", "ar"})
                QTest::newRow(qPrintable(themeName(theme) + u'_' + QLatin1String(language))) << theme << QString::fromLatin1(language);
    }
    void shoot()
    {
        QFETCH(AppTheme, theme);
        QFETCH(QString, language);
        // The lambda hands theme and language over by value, so the coroutine does not depend on
        // the test function's variables.
        vhtest::runCoro([this, theme, language] { return shootBody(theme, language); }, 90000);
    }
};

VH_TEST_CLASS(SearchStreamingShotsTest)

namespace {

// Collects the track ids from a recorded play request, in the order in which they were sent; that
// order is what the playback test checks.
QStringList cardIdsOf(const QList<std::pair<QString, QString>> &form)
{
    QStringList ids;
    for (const auto &[key, value] : form) {
        if (key != QLatin1String("tracks"))
            continue;
        // With exceptions turned off, text that is not JSON gives a discarded value. That is not
        // an array, so the loop runs over an empty one and the list stays empty.
        const nlohmann::ordered_json tracks = nlohmann::ordered_json::parse(value.toStdString(), nullptr, false);
        // A track without an id adds an empty string, so the others keep their places and the
        // comparison shows the gap.
        for (const auto &track : tracks.is_array() ? tracks : nlohmann::ordered_json::array())
            ids.append(QString::fromStdString(track.value("id", std::string())));
    }
    return ids;
}

// Finds a song by its index within its source, not by its row in the list: headers and the groups
// of other sources lie in between. The index counts from 0, and -1 means that there is no such
// song.
int rowOf(SearchResultModel *model, SearchResultSource source, int index)
{
    for (int i = 0; model && i < model->rowCount(); ++i) {
        const SearchResultRow *row = model->rowAt(i);
        if (row && row->source == source && row->kind == SearchResultRow::Kind::song && row->index == index)
            return i;
    }
    return -1;
}

} // namespace

// A found streaming song plays on the simulated player through result playback: NetEase as the
// list turned to the tapped song, Kugou HiFi as a track list, Apple Music after the login guard.
class SearchStreamingPlaybackTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<vhtest::NetEaseOpenApiFake> m_netease;
    kugoufake::KugouOpenApiFake m_kugou;
    vhtest::FakeAppleMusicApi m_apple;

    QCoro::Task<> playBody()
    {
        // The play's result poll is shortened to end after 2000 ms at the latest; the pause at the
        // end of this body is measured by that.
        KugouMusicDeviceControlService::instance().setTiming({.pollIntervalMs = 50, .deadlineMs = 2000, .firstResendMs = 1000, .nextResendMs = 1000});
        LibraryRig rig(AppTheme::dark, QSize(402, 2600));
        SearchProvider engine;
        AppScope::publish(rig.window.get(), &engine);
        VH_CO_VERIFY(co_await rig.connect(kPlayPlayer, kSn));
        NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        auto *results = rig.push<SearchHistoryScreen>([] { return new SearchHistoryScreen(QStringLiteral("River")); });
        VH_CO_VERIFY(results);
        int guardCalls = 0;
        // The guard counts its calls and then passes on to the real login, so the Apple Music play
        // goes through the whole path and not through a stub.
        results->setAppleMusicPlaybackLoginGuard(AppleMusicPlaybackLoginGuard(
            [&guardCalls](std::optional<QString> ip, std::optional<std::chrono::milliseconds> limit) {
                ++guardCalls;
                return AppleMusicDeviceControlService::instance().login(ip, limit);
            }));
        VH_CO_VERIFY(co_await waitFor([&] { return results->tabBody(0) == SearchHistoryScreen::TabBody::results && !engine.isRemoteSearching(); }, 20000));
        QListView *list = results->tabList(0);
        // Answers whether the row was there, so a missing song fails at the tap and not 8 seconds
        // later at the wait for the play.
        const auto tap = [&](SearchResultSource source, int index) {
            const int row = rowOf(results->tabModel(0), source, index);
            if (row >= 0)
                Q_EMIT list->activated(list->model()->index(row, 0));
            return row >= 0;
        };
        // The simulator records here what reached the player, which makes it the place to see
        // whether a tap led to a play.
        devicesim::SimBridges &bridges = m_sim->bridges();

        VH_CO_VERIFY(tap(SearchResultSource::netease, 1));
        VH_CO_VERIFY(co_await waitFor([&] { return !bridges.netease.plays.isEmpty(); }, 8000));
        // The song tapped has index 1, so the list 0, 1, 2 has to arrive turned to 1, 2, 0: the
        // tapped song first, the ones after it next, and the one before it at the end.
        VH_CO_COMPARE(cardIdsOf(bridges.netease.plays.first()),
                      (QStringList{QStringLiteral("ne1b2c3d4e5f60718293a4b5c6d7e8f9a0"), QStringLiteral("ne2c3d4e5f60718293a4b5c6d7e8f9a0b1"),
                                   QStringLiteral("ne0a1b2c3d4e5f60718293a4b5c6d7e8f9")}));

        VH_CO_VERIFY(tap(SearchResultSource::kugou, 0));
        VH_CO_VERIFY(co_await waitFor([&] { return !bridges.kugou.plays.isEmpty(); }, 8000));
        // The whole request is searched as text for the song's id, so the check does not depend on
        // where in the track list it stands.
        VH_CO_VERIFY(QString::fromStdString(bridges.kugou.plays.last().dump()).contains(QStringLiteral("329618427")));

        VH_CO_VERIFY(tap(SearchResultSource::apple, 0));
        // An Apple Music play may reach the player as a single play or as a playlist; either one
        // ends the wait.
        VH_CO_VERIFY(co_await waitFor([&] { return !bridges.apple.plays.isEmpty() || !bridges.apple.playlists.isEmpty(); }, 8000));
        // The count is taken after all three taps, so it also shows that the NetEase and Kugou
        // plays did not go through the Apple Music guard.
        VH_CO_COMPARE(guardCalls, 1);
        // The Kugou play's result poll ends before the player goes.
        co_await QCoro::sleepFor(2500ms);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The set-up follows the picture tests' step by step, but with the playback addresses. The
        // settings written here replace those of the other class, so the app's requests go to this
        // class's fakes.
        m_sim = startSim(kPlayPlayer, 30, kSn);
        m_netease = std::make_unique<vhtest::NetEaseOpenApiFake>();
        QVERIFY(m_netease->listen(QHostAddress(kPlayNetEaseApi)));
        m_netease->setPlayerPublicKey(devicesim::neteaseSignPublicKeyPem());
        m_netease->setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
        m_netease->setServeCovers(true);
        kugoutest::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, m_netease->baseUrl());
        kugoutest::setConfig(ConfigKeys::neteaseOpenApiAppId, QStringLiteral("0123456789abcdef0123456789abcdef"));
        QVERIFY(m_kugou.start(QHostAddress(kPlayKugouApi)));
        m_kugou.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoutest::resetRuntime();
        kugoutest::setConfig(ConfigKeys::kugouOpenApiEndpoint, m_kugou.baseUrl());
        // The demo answers have to contain the ids that playBody compares, in that order.
        vhtest::installSearchDemoAnswers(m_kugou, *m_netease);
        QVERIFY(m_apple.start(QHostAddress(kPlayAppleApi)));
        m_apple.acceptAnyToken = true;
        vhtest::applefix::HomeFixtureOptions options;
        vhtest::applefix::installDetailFixtures(m_apple, options);
        kugoutest::setConfig(AppleMusicLocalConfig::kApiBaseUrlKey, m_apple.baseUrl());
    }
    void cleanupTestCase()
    {
        // As in the picture tests, the client is detached first and the player destroyed after it.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void resultsPlayOnThePlayer() { vhtest::runCoro([this] { return playBody(); }, 60000); }
};

VH_TEST_CLASS(SearchStreamingPlaybackTest)
#include "search_streaming_shots_test.moc"
