/*
 * Drives the whole app through one long coroutine test against a simulated player and two fake
 * servers, one answering the open API and one serving covers over TLS. initTestCase starts the
 * simulator and the fakes and installs their routes; walkBody then writes the saved device and the
 * config overrides that point at them, and only after that builds the app. Each step acts on a
 * widget, waits for a condition with a time limit, and checks the interface or what the simulator
 * and the fake recorded. The steps share one window and one simulator, so each relies on the page
 * and the records the step before it left.
 */
#include "root_test_support.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "data/models/third_party_music_info.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugou/support/kugou_search_fixtures.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/pages/kugou_mine_tab.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_recommend_tab.h"
#include "kugoumusic/presentation/pages/kugou_search_page.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_entry_badge.h"
#include "kugoumusic/presentation/widgets/kugou_music_vertical_feature_card.h"
#include "kugoumusic/presentation/widgets/kugou_playing_cover_overlay.h"
#include "kugoumusic/presentation/widgets/kugou_song_actions.h"
#include "screens/device/device_screen_state.h"
#include "screens/discover/discover_app_tile.h"
#include "screens/discover/discover_screen.h"
#include "screens/shell/main_tab_view.h"
#include "screens/shell/mini_player_card.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "sim_now_playing_routes.h"

#include "support/coro_test.h"
#include "support/support_https_fake.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtNetwork/QSslKey>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kKugouPageWalkDemoHost = QStringLiteral("127.0.230.14");
// Both fakes listen on this host and the server certificate is made for its text form. The three
// uses have to stay in step, because a TLS client refuses a certificate whose name does not match
// the host it asked for.
const QHostAddress kKugouPageWalkApiHost(QStringLiteral("127.0.230.15"));

} // namespace

// The Kugou page as the demo reaches it: the whole app against the demo's player and the fake
// open API. Discover's KUGOU HiFi tile shows the service's entry text, a tap opens the page, the
// recommendation loads with the player's credentials, and a playlist's play button plays it on
// the player; a song played from the search shows its cover in the mini player.
class KugouPageWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    kugoufake::KugouOpenApiFake m_fake;
    // The covers on an https image host of their own, trusted through the extra-authority
    // setting, as the demo serves them.
    kugoufake::KugouOpenApiFake m_art;
    // Filled by make() in initTestCase. The server's key and certificate go to m_art, while
    // walkBody hands the app the path of ca.pem, so both ends of the TLS connection draw on the
    // same set.
    vhtest::TestCertificates m_certificates;

    // A coroutine, so that each wait gives control back to the event loop and the app's timers,
    // network replies and repaints can go on. Blocking here instead would stall the very work the
    // waits look for.
    QCoro::Task<> walkBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Name, host, model and serial repeat what initTestCase gives the simulator. No step picks
        // a device, so this record is what the app has to connect from; change one side and the
        // other must follow.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kKugouPageWalkDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000231"));
        // The overrides come before RootRig, so the app already finds the fake's address and the
        // extra authority when it starts.
        AppConfig::setOverride(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl(), prefs, SecretStore::instance());
        AppConfig::setOverride(ConfigKeys::kugouAnonymousToken, QStringLiteral("demoanon"), prefs, SecretStore::instance());
        AppConfig::setOverride(ConfigKeys::tlsExtraCaFile, m_certificates.path(QStringLiteral("ca.pem")), prefs, SecretStore::instance());
        // The rig is local to the coroutine and holds the app and its window. The raw page and
        // widget pointers below are good only while it lives.
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The condition both assigns the pointer and tests it, so a wait that succeeds leaves the
        // pointer set. The same pattern finds the pages further down.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));

        // The handler takes a position among the visible tabs, whereas MainTabView::discover is a
        // page index. If the visible pages were 0, 2 and 3, page 2 would be position 1; a page
        // that is not visible would give -1.
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *screen = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return screen->library().has_value() && !screen->isLoading(); }, 10s));
        DiscoverAppTile *tile = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            // value(0) yields a null pointer for an empty list, so polling before the tiles exist
            // does no harm. The tile is fetched anew on every poll, and the wait goes on until its
            // badge has text, as the entry text may come later than the tile.
            tile = static_cast<DiscoverAppTile *>(screen->tiles(DiscoverScreen::SubTab::streaming).value(0));
            return tile && !tile->badgeText().isEmpty();
        }, 15s));
        VH_CO_COMPARE(tile->displayName(), QStringLiteral("KUGOU HiFi"));
        VH_CO_COMPARE(tile->badgeText(), QStringLiteral("新人领7天SVIP"));
        auto *badge = tile->findChild<KugouEntryBadge *>();
        // The text is checked twice: on the tile, and on the badge widget that shows it, which
        // must exist and not be hidden.
        VH_CO_VERIFY(badge && !badge->isHidden());
        VH_CO_COMPARE(badge->text(), QStringLiteral("新人领7天SVIP"));
        co_await QCoro::sleepFor(300ms);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/kugou"));
        QDir().mkpath(dir);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_discover.png"))));

        tile->click();
        KugouMusicPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (page = rig.window->findChild<KugouMusicPage *>()) != nullptr; }, 15s));
        // An error ends the wait as well as a finished load. A failed request is then reported on
        // the next line with its own message instead of as a 20 s timeout.
        VH_CO_VERIFY(co_await waitFor([&] { return page->homeProvider()->homeLoaded || page->homeProvider()->homeError; }, 20s));
        VH_CO_VERIFY2(!page->homeProvider()->homeError, qPrintable(page->homeProvider()->homeError.value_or(QString())));
        // Fixed pauses like this one stand before the pictures, giving animations and late images
        // time to settle. They are no part of the checks, which rest on the waits.
        co_await QCoro::sleepFor(600ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_page.png"))));
        // One mini player: the page's own over its bottom.
        VH_CO_VERIFY(page->miniPlayer() != nullptr);

        QList<KugouMusicVerticalFeatureCard *> cards = page->recommendTab()->findChildren<KugouMusicVerticalFeatureCard *>();
        // Guards at(8), which must not be called out of range. The ninth card is the playlist
        // pl401, as the payload check below proves, so a change in the order of the recommended
        // cards breaks this step.
        VH_CO_VERIFY(cards.size() > 8);
        // Records from earlier activity would spoil the count, so the list is emptied just before
        // the action and exactly one entry is expected after it. The later plays and queue
        // additions are counted the same way.
        m_sim->bridges().kugou.plays.clear();
        Q_EMIT cards.at(8)->playTapped();
        VH_CO_VERIFY(co_await waitFor([&] { return m_sim->bridges().kugou.plays.size() == 1; }, 10s));
        // The whole payload is searched as text, so the check does not depend on which field holds
        // the id. The string is a named variable because c_str() below points into it.
        const std::string sent = m_sim->bridges().kugou.plays.first().dump();
        VH_CO_VERIFY2(sent.find("pl401") != std::string::npos, sent.c_str());
        // The player confirms before the app goes.
        const QString requestId = QString::fromStdString(m_sim->bridges().kugou.plays.first().at("requestId").get<std::string>());
        // The default of -1 keeps a request the simulator has no entry for from passing as 0, the
        // value waited for.
        VH_CO_VERIFY(co_await waitFor([&] { return m_sim->bridges().kugou.playPolls.value(requestId, -1) == 0; }, 15s));
        co_await QCoro::sleepFor(1200ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_played.png"))));

        // The same card opens the playlist's own page: its songs, one queued and one played on
        // the player, the playlist collected; Esc goes back to the recommendation.
        auto &player = m_sim->bridges().kugou;
        // The tab may have rebuilt its cards since the play (a refresh after the player's
        // report), so the card is looked up again.
        cards = page->recommendTab()->findChildren<KugouMusicVerticalFeatureCard *>();
        VH_CO_VERIFY(cards.size() > 8);
        Q_EMIT cards.at(8)->tapped();
        KugouPlaylistDetailPage *detail = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (detail = rig.window->findChild<KugouPlaylistDetailPage *>()) != nullptr; }, 10s));
        // isLoading() alone could be false before the load has begun, so the full count of 40
        // songs is required too.
        VH_CO_VERIFY(co_await waitFor([&] { return !detail->isLoading() && detail->songs().size() == 40; }, 15s));
        VH_CO_COMPARE(detail->inputs().playlistId, QStringLiteral("pl401"));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_playlist.png"))));
        player.queueAdds.clear();
        // Runs the first option's action directly, without opening a sheet. Song ids count from 1
        // while the list counts from 0, so at(1) is expected as pl401-s2 and first() further down
        // as pl401-s1.
        KugouSongActions::optionsFor(detail, detail->_songActionArgs(detail->songs().at(1))).first().action();
        VH_CO_VERIFY(co_await waitFor([&] { return player.queueAdds.size() == 1; }, 10s));
        const std::string queued = player.queueAdds.first().dump();
        VH_CO_VERIFY2(queued.find("pl401-s2") != std::string::npos, queued.c_str());
        player.plays.clear();
        co_await detail->_playSong(detail->songs().first());
        VH_CO_VERIFY(co_await waitFor([&] { return player.plays.size() == 1; }, 10s));
        const std::string played = player.plays.first().dump();
        VH_CO_VERIFY2(played.find("pl401-s1") != std::string::npos, played.c_str());
        co_await detail->_toggleFavorite();
        VH_CO_VERIFY(detail->isFavorite());
        // Nothing in this walk clears the fake's records, so this counts the playlist requests
        // since the fake started. One toggle must give one request; another favourite step placed
        // before this line would change the number.
        VH_CO_COMPARE(m_fake.payloadsFor(QStringLiteral("/favorite/oper/playlist")).size(), qsizetype(1));
        co_await QCoro::sleepFor(600ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_playlist_played.png"))));
        // Closing the page may delete it, and the QPointer then turns null. The wait accepts
        // deleted or merely hidden, and the raw detail pointer must not be used after the key
        // press.
        QPointer<KugouPlaylistDetailPage> gone(detail);
        QTest::keyClick(detail, Qt::Key_Escape);
        VH_CO_VERIFY(co_await waitFor([&] { return gone.isNull() || !gone->isVisible(); }, 5s));

        // The search button: a hint, the composite results, a song played with the listed songs.
        auto *searchButton = page->findChild<QAbstractButton *>(QStringLiteral("kugou-search"));
        VH_CO_VERIFY(searchButton);
        searchButton->click();
        KugouSearchPage *search = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (search = rig.window->findChild<KugouSearchPage *>()) != nullptr && search->isVisible(); }, 10s));
        search->field()->insert(QStringLiteral("夏"));  // typed through the input method
        VH_CO_VERIFY(co_await waitFor([&] { return search->showHints(); }, 10s));
        QWidget *hint = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (hint = search->findChild<QWidget *>(QStringLiteral("kugou-search-hint"))) && hint->isVisible(); }, 5s));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_search_hints.png"))));
        QTest::mouseClick(hint, Qt::LeftButton);
        // A page that has not been submitted may be idle too, so submission, the end of loading
        // and a non-empty list are asked for together.
        VH_CO_VERIFY(co_await waitFor([&] { return search->submitted() && !search->isLoading() && !search->items().isEmpty(); }, 10s));
        // Only 夏 was typed. The longer keyword shows that the tapped hint was what got searched,
        // not the field's first text.
        VH_CO_COMPARE(search->keyword(), QStringLiteral("夏天"));
        player.plays.clear();
        KugouSongRowsView *rows = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (rows = search->findChild<KugouSongRowsView *>(QStringLiteral("kugou-search-results-rows"))) && rows->isVisible(); }, 5s));
        // The rows are addressed by rectangle within one view, so the click is aimed by hand: 120
        // pixels from the view's left edge, at the middle height of row 0.
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(120, rows->rowRect(0).center().y()));
        VH_CO_VERIFY(co_await waitFor([&] { return player.plays.size() == 1; }, 10s));
        const std::string searched = player.plays.first().dump();
        // dump() without an indent writes no space after the colon, which is why the compact
        // "type":"search" matches. The tapped song is ks1; finding ks5 as well shows that the
        // other listed songs were sent along.
        VH_CO_VERIFY2(searched.find("\"type\":\"search\"") != std::string::npos && searched.find("ks5") != std::string::npos, searched.c_str());
        // The demo player takes now playing over HTTP v2, where its pushed pending frame counts
        // for nothing: the row shows the bars from the tap on, and the player then reports the
        // song as what plays.
        const auto playerReports = [&] {
            return m_sim->nowPlaying().appTrack && m_sim->nowPlaying().appTrack->mediaId == QStringLiteral("ks1");
        };
        // The player's side is awaited first and the app's side second, so a timeout tells whether
        // the player never took the song or the app never learned of it.
        VH_CO_VERIFY(co_await waitFor(playerReports, 10s));
        const auto appPlays = [&] {
            // The info is empty until something is reported, so it is tested before its fields are
            // read. The title ties the state to the tapped song, as earlier steps have already
            // played others.
            const auto &info = app->musicProvider()->thirdPartyMusicInfo();
            return info && info->isKugouHifi() && info->title == QStringLiteral("夏天 1") && app->musicProvider()->isPlaying();
        };
        VH_CO_VERIFY(co_await waitFor(appPlays, 10s));
        // The song's cover goes with it: the now-playing visuals and the mini player show it.
        VH_CO_VERIFY(app->musicProvider()->thirdPartyMusicInfo()->artworkUrl.value_or(QString()).startsWith(m_art.baseUrl()));
        VH_CO_VERIFY(co_await waitFor([&] { return app->nowPlayingVisualProvider()->artworkProvider().has_value(); }, 10s));
        // The window can hold more than one mini player, and findChildren returns hidden ones too.
        // A cover counts only on a card that is visible.
        const auto miniPlayerShowsCover = [&] {
            const QList<MiniPlayerCard *> cards = rig.window->findChildren<MiniPlayerCard *>();
            return std::any_of(cards.begin(), cards.end(), [](const MiniPlayerCard *card) {
                return card->isVisible() && !card->artworkImage().isNull();
            });
        };
        VH_CO_VERIFY(co_await waitFor(miniPlayerShowsCover, 10s));
        // Comes after the player's report has been seen: from then on the song must no longer
        // count as being prepared.
        VH_CO_VERIFY(!app->musicProvider()->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).isPreparing());
        const KugouPlayingCoverOverlay *bars = rows->findChild<KugouPlayingCoverOverlay *>();
        // geometry() is given in the parent's coordinates, so comparing it with rowRect(0) holds
        // as long as the overlay is a direct child of rows. The check ties the bars to the tapped
        // row and not just to the list.
        VH_CO_VERIFY(bars && bars->isVisibleTo(rows) && rows->rowRect(0).contains(bars->geometry().center()));
        co_await QCoro::sleepFor(800ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_search_played.png"))));
        QPointer<KugouSearchPage> searchGone(search);
        QTest::keyClick(search, Qt::Key_Escape);
        VH_CO_VERIFY(co_await waitFor([&] { return searchGone.isNull() || !searchGone->isVisible(); }, 5s));

        // The Mine tab: the demo account; switching the account logs out on the player and
        // opens the sign-in page.
        page->selectTab(3);
        KugouMusicHomeProvider *home = page->homeProvider();
        VH_CO_VERIFY(co_await waitFor([&] { return home->mineLoaded; }, 20s));
        VH_CO_COMPARE(home->mineNickname, QStringLiteral("林间听雨"));
        VH_CO_COMPARE(home->mineVipType, QStringLiteral("premium"));
        co_await QCoro::sleepFor(600ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_mine.png"))));
        auto *mine = page->findChild<KugouMineTab *>();
        VH_CO_VERIFY(mine);
        // Taken as a baseline, so the check below holds whatever the count was before: 0 has to
        // become 1, and 2 has to become 3.
        const int logouts = player.logoutCalls;
        auto *switcher = mine->findChild<QAbstractButton *>(QStringLiteral("kugou-mine-switch"));
        VH_CO_VERIFY(switcher);
        switcher->click();
        KugouLoginPage *login = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (login = rig.window->findChild<KugouLoginPage *>()) != nullptr && login->isVisible(); }, 10s));
        // Read without a wait once the sign-in page is visible. The logout must therefore have
        // reached the player before that page shows.
        VH_CO_COMPARE(player.logoutCalls, logouts + 1);
        VH_CO_COMPARE(player.lastLogoutReason, QStringLiteral("switch_account"));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_mine_sign_in.png"))));
    }

private Q_SLOTS:
    // The order matters: the simulator supplies the pkey for the fake, the certificates must exist
    // before the TLS server starts, and m_art must be running before its base URL is written into
    // the catalogue.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kKugouPageWalkDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000231");
        config.songs = 60;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        QVERIFY(m_fake.start(kKugouPageWalkApiHost));
        // The fake gets the simulated player's own pkey, so the API and the player the app talks
        // to agree on it.
        m_fake.setPkey(m_sim->bridges().kugou.credentials.pkey);
        QVERIFY(m_certificates.make(kKugouPageWalkApiHost.toString()));
        QFile keyFile(m_certificates.path(QStringLiteral("server.key")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        // The key file is read as an elliptic-curve key. QSslKey comes out null if the algorithm
        // named here does not fit the file, so a change in how the certificates are made has to be
        // repeated here.
        QVERIFY(m_art.startTls(kKugouPageWalkApiHost, m_certificates.certificate(QStringLiteral("server")), QSslKey(keyFile.readAll(), QSsl::Ec)));
        kugoufake::installDemoCovers(m_art);
        // The catalogue lives on the API fake, but its cover addresses point at m_art. The walk
        // relies on this when it checks that the playing song's artwork address starts with that
        // base URL.
        kugoufake::installDemoCatalogue(m_fake, m_art.baseUrl());
        kugoufake::installDetailPageRoutes(m_fake, m_art.baseUrl());
        kugoufake::installSearchRoutes(m_fake, m_art.baseUrl());
        kugoufake::installMineDemoRoutes(m_fake);
        DeviceScreenState::Services services;
        // Stands in for the device scan with a coroutine that ends at once without a result, so
        // the only device in play is the saved one.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        // The settings are singletons that outlast this test object, and this one names a file
        // from m_certificates, so it is replaced before that member goes.
        AppConfig::setOverride(ConfigKeys::tlsExtraCaFile, QString(), PreferencesUtils::instance(), SecretStore::instance());
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // 90000 ms bounds the walk as a whole. The single waits add up to more than that, so a run in
    // which many steps are slow ends here even if no step reaches its own limit.
    void walkToThePage() { vhtest::runCoro([this]() -> QCoro::Task<> { return walkBody(); }, 90000); }
};

// The class with Q_OBJECT sits in a .cpp file, so its moc output has to be included below; without
// it the meta-object and the test slots would be missing.
VH_TEST_CLASS(KugouPageWalkTest)

#include "kugou_page_walk_test.moc"
