/*
 * Checks the cloud-music tabs from the shell, with layout measurements added to the behaviour
 * checks. endGap scrolls a list to its end and measures the distance to the bottom card; demoBody
 * applies it to Home and Recommend at two window sizes and accepts 0 to 2 px. After that the body
 * visits the tabs by index, changes the playback quality, and searches, comparing what the widgets
 * show with what the simulated player recorded. Window size, current tab and open pages carry over
 * from step to step, so moving a block changes the conditions of those after it. The init and
 * cleanup slots hold the two servers and the process-wide settings.
 */
#include "root_test_support.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_hifi_tab.h"
#include "neteasemusic/presentation/pages/netease_mine_tab.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "neteasemusic/presentation/pages/netease_music_view.h"
#include "neteasemusic/presentation/pages/netease_top_bar.h"
#include "neteasemusic/presentation/pages/netease_playlist_tab.h"
#include "neteasemusic/presentation/pages/netease_recommend_tab.h"
#include "neteasemusic/presentation/pages/netease_search_page.h"
#include "neteasemusic/presentation/pages/netease_song_row_list.h"
#include "neteasemusic/presentation/pages/netease_tap_tile.h"
#include "neteasemusic/presentation/state/netease_mine_provider.h"
#include "kit/navigation/animation_controller.h"
#include "screens/device/device_screen_state.h"
#include "screens/discover/discover_app_tile.h"
#include "screens/discover/discover_screen.h"
#include "screens/home/home_screen.h"
#include "screens/shell/bottom_chrome.h"
#include "screens/shell/main_tab_view.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "sim_netease_sign_routes.h"

#include "fake/netease_openapi_fake.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// A pair of loopback addresses of this test's own, one for the simulated player and one for the
// fake OpenAPI.
const QString kNeteaseTabsDemoHost = QStringLiteral("127.0.231.74");
const QString kNeteaseTabsDemoFakeHost = QStringLiteral("127.0.231.75");

// Writes to the shared preferences and secret store instances, so a value set by the test body
// stays until cleanupTestCase writes an empty one.
void setConfig(const char *key, const QString &value)
{
    AppConfig::setOverride(key, value, PreferencesUtils::instance(), SecretStore::instance());
}

// Scrolls a page's list to its end, brings the whole bottom chrome up and answers how far
// above the card's top the list's last row ends (negative: under the card).
QCoro::Task<int> endGap(QWidget *window, QScrollArea *area)
{
    // A missing chrome, area or content gives -1000, far outside the accepted 0 to 2, so the
    // caller's check fails with a telling number and nothing is dereferenced.
    auto *chrome = window->findChild<BottomChrome *>();
    if (!chrome || !area || !area->widget())
        co_return -1000;
    QScrollBar *bar = area->verticalScrollBar();
    // The result is ignored on purpose of flow: a list that fits its viewport keeps a maximum of
    // 0, and the measurement simply goes on after the 5 s.
    co_await waitFor([&] { return bar->maximum() > 0; }, 5s);
    bar->setValue(bar->maximum());
    // Jumping to the end can set the chrome moving, so that animation is left to finish before the
    // reveal is requested.
    co_await waitFor([&] { return !chrome->chromeController()->isAnimating(); }, 3s);
    co_await QCoro::sleepFor(400ms);
    chrome->revealFromDescendant();
    co_await waitFor([&] { return chrome->chromeController()->value() == 1.0; }, 3s);
    // The content's rows are the widgets its layout lays out; sections still arriving can
    // change its height, so the end is measured once it is at the end of a settled list.
    const auto gap = [&] {
        // Repeated on every poll, because sections that arrive late raise the maximum and the old
        // position would no longer be the end.
        bar->setValue(bar->maximum());
        // A list that grew and scrolled on collapses the tab bar again; the end is read with
        // all of the chrome up.
        if (chrome->chromeController()->value() < 1.0) {
            // A reveal is requested only when nothing is animating, so repeated polls leave a
            // running animation alone.
            if (!chrome->chromeController()->isAnimating())
                chrome->revealFromDescendant();
            // -1 lies outside 0 to 2 and so means "not yet" to the wait below, which polls again.
            return -1;
        }
        // With no visible row this stays -1, and a card top at 640 then gives 641, which fails the
        // upper limit instead of passing as a perfect fit.
        int rowBottom = -1;
        QLayout *layout = area->widget()->layout();
        for (int i = 0; layout && i < layout->count(); ++i) {
            // Spacers and nested layouts have no widget and give null here; hidden rows and rows
            // without height are skipped as well, since they show no end.
            QWidget *row = layout->itemAt(i)->widget();
            if (row && row->isVisible() && row->height() > 0)
                rowBottom = std::max(rowBottom, row->mapTo(window, QPoint(0, row->height())).y());
        }
        // Both values are in window coordinates. With the card's top at 640, a last row ending at
        // 638 gives 2, and one ending at 660 gives -20, meaning 20 px are covered.
        return chrome->mapTo(window, chrome->cardRect().topLeft().toPoint()).y() - rowBottom;
    };
    // The outcome of the wait is dropped and the gap measured once more, so the caller gets the
    // real number for its message even when the list never settled in range.
    co_await waitFor([&] { return gap() >= 0 && gap() <= 2; }, 8s);
    co_return gap();
}

} // namespace

// The cloud-music tabs as the demo shows them, from the shell: each tab filled, the Mine tab's
// quality sheet changing the player's quality, and search playing a song and opening a playlist.
class NetEaseTabsDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Kept alive for the whole test object, as the app talks to it during every step of demoBody.
    std::unique_ptr<vhtest::NetEaseOpenApiFake> m_fake;

    // Home is measured first, then Recommend, the remaining tabs, the quality sheet and search;
    // the last two rely on the Mine tab and on the page left open by the steps before.
    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // The serial is this test's own and must match the SimConfig in initTestCase, as must the
        // name, host and model.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kNeteaseTabsDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000275"));
        setConfig(ConfigKeys::neteaseOpenApiBaseUrl, m_fake->baseUrl());
        setConfig(ConfigKeys::neteaseOpenApiAppId, QStringLiteral("0123456789abcdef0123456789abcdef"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/netease"));
        QDir().mkpath(dir);

        // Home, scrolled to its end, ends exactly at the top of the bottom chrome in both desktop
        // sizes: the quick apps are not under the mini player, and no band is left above it.
        auto *home = qobject_cast<HomeScreen *>(shell->tabRootPage(MainTabView::home));
        VH_CO_VERIFY(home);
        // Measuring starts only after a first load with no refresh running, because content still
        // arriving would move the end of the list.
        VH_CO_VERIFY(co_await waitFor([&] { return home->hasLoadedOnce() && !home->isRefreshRunning(); }, 15s));
        // The larger size comes last here and first in the Recommend loop, so the window keeps it
        // while Discover and the music page open.
        for (QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
            rig.window->resize(size);
            co_await QCoro::sleepFor(600ms);
            const int gap = co_await endGap(rig.window.get(), home->scrollArea());
            VH_CO_VERIFY2(gap >= 0 && gap <= 2, qPrintable(QStringLiteral("Home at %1: the last row ends %2 px above the card").arg(size.width()).arg(gap)));
            VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("home_end_%1.png").arg(size.width()))));
            // Back to the top, so the next size has to scroll down afresh instead of starting at
            // an old end position.
            home->scrollArea()->verticalScrollBar()->setValue(0);
        }
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *screen = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return screen->library().has_value() && !screen->isLoading(); }, 10s));
        auto *tile = static_cast<DiscoverAppTile *>(screen->tileFor(DiscoverScreen::SubTab::streaming, QStringLiteral("网易云音乐")));
        VH_CO_VERIFY(tile);
        tile->click();
        NetEaseMusicPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (page = rig.window->findChild<NetEaseMusicPage *>()) != nullptr; }, 5s));
        // Reaching the music view is what shows that the sign-in step has been passed; musicView()
        // is read only afterwards.
        VH_CO_VERIFY(co_await waitFor([&] { return page->view() == NetEaseMusicPage::View::music; }, 8s));
        NetEaseMusicView *view = page->musicView();

        // Recommend's last titles scroll clear of the chrome, and no further.
        auto *recommend = view->findChild<NetEaseRecommendTab *>();
        VH_CO_VERIFY(recommend);
        VH_CO_VERIFY(co_await waitFor([&] { return recommend->shownState() == QLatin1String("sections"); }, 10s));
        // Ends at 1280 by 720, the size in which all later tabs, the sheet and search are shown
        // and photographed.
        for (QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
            rig.window->resize(size);
            co_await QCoro::sleepFor(800ms);
            QScrollArea *area = nullptr;
            // The tab may contain several scroll areas; the wanted one is the area whose widget is
            // the tab's content. If none matches, area stays null and endGap answers -1000.
            for (QScrollArea *a : recommend->findChildren<QScrollArea *>())
                if (a->widget() == recommend->content())
                    area = a;
            const int gap = co_await endGap(rig.window.get(), area);
            VH_CO_VERIFY2(gap >= 0 && gap <= 2, qPrintable(QStringLiteral("Recommend at %1: the last row ends %2 px above the card").arg(size.width()).arg(gap)));
            VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("netease_recommend_end_%1.png").arg(size.width()))));
            area->verticalScrollBar()->setValue(0);
        }

        // Each tab shows its real content.
        view->tabs()->setCurrentIndex(1);
        auto *playlists = view->findChild<NetEasePlaylistTab *>();
        VH_CO_VERIFY(playlists);
        VH_CO_VERIFY(co_await waitFor([&] { return playlists->shownState() == QLatin1String("grid"); }, 10s));
        view->tabs()->setCurrentIndex(3);
        // Both tabs are of class NetEaseHiFiTab, so a search by type could not tell them apart;
        // the object names do. Both must exist while only the first is selected.
        auto *hifi = view->findChild<QWidget *>(QStringLiteral("netease-hifi-tab"));
        auto *dolby = view->findChild<QWidget *>(QStringLiteral("netease-dolby-tab"));
        VH_CO_VERIFY(hifi && dolby);
        VH_CO_VERIFY(co_await waitFor([&] { return static_cast<NetEaseHiFiTab *>(hifi)->shownState() == QLatin1String("sections"); }, 10s));
        view->tabs()->setCurrentIndex(4);
        VH_CO_VERIFY(co_await waitFor([&] { return static_cast<NetEaseHiFiTab *>(dolby)->shownState() == QLatin1String("sections"); }, 10s));
        // Asked after the content tabs were visited: no widget carrying the placeholder's object
        // name may remain anywhere in the view.
        VH_CO_VERIFY(!view->findChild<QWidget *>(QStringLiteral("netease-tab-pending")));

        // Mine: the quality sheet changes the simulated player's quality.
        view->tabs()->setCurrentIndex(5);
        auto *mine = view->findChild<NetEaseMineTab *>();
        VH_CO_VERIFY(mine);
        // The sheet is opened only once hires is among the supported qualities, because the option
        // chosen below is looked up by that value.
        VH_CO_VERIFY(co_await waitFor([&] { return view->mineProvider()->supportedPlaybackQualities().contains(NetEasePlaybackQualityPreference::hires); }, 8s));
        co_await QCoro::sleepFor(600ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("netease_demo_mine.png"))));
        auto *card = mine->content()->findChild<NetEaseTapTile *>(QStringLiteral("netease-mine-quality"));
        VH_CO_VERIFY(card);
        // The signal is emitted directly, so the card need not be scrolled into the visible part
        // of the tab.
        Q_EMIT card->tapped();
        NetEasePlaybackQualitySheet *sheet = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (sheet = rig.window->findChild<NetEasePlaybackQualitySheet *>()) != nullptr; }, 5s));
        // indexOf gives -1 when the option is missing, so the index is checked before optionRow
        // receives it.
        const int chosen = int(sheet->options().indexOf(NetEasePlaybackQualityPreference::hires));
        VH_CO_VERIFY(chosen >= 0);
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("netease_demo_quality_sheet.png"))));
        Q_EMIT static_cast<NetEaseTapTile *>(sheet->optionRow(chosen))->tapped();
        VH_CO_VERIFY(co_await waitFor([&] { return !m_sim->bridges().netease.qualitySets.isEmpty(); }, 5s));
        // Compares the last recorded change as a JSON string. at() throws if the key is absent, so
        // a message without qualityKey cannot pass unnoticed.
        VH_CO_COMPARE(m_sim->bridges().netease.qualitySets.last().at("qualityKey"), nlohmann::ordered_json("hires"));
        // The ring shows while the change is sent, then the new value.
        auto shownQuality = [&] {
            // Looked up anew on each poll, since the label may be absent while the change is under
            // way; the empty text returned then does not match the expected one, and the wait goes
            // on.
            const QLabel *value = mine->content()->findChild<QLabel *>(QStringLiteral("netease-mine-quality-value"));
            return value ? value->text() : QString();
        };
        VH_CO_VERIFY(co_await waitFor([&] { return shownQuality() == S::of(mine).neteasePlaybackQualityHires(); }, 5s));

        // Search from the page's search button: a song plays, a playlist opens.
        // The sheet's closing ends first: a navigator in a transition pushes nothing.
        co_await QCoro::sleepFor(600ms);
        Q_EMIT view->findChild<NetEaseTopBar *>()->searchRequested();
        NetEaseSearchPage *search = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (search = rig.window->findChild<NetEaseSearchPage *>()) != nullptr; }, 5s));
        co_await QCoro::sleepFor(500ms);
        // Submits the query without typing it, so the search field's own key handling is not part
        // of this check.
        search->_submitSearch(QStringLiteral("Miles"));
        VH_CO_VERIFY(co_await waitFor([&] { return search->shownState() == QLatin1String("all"); }, 8s));
        co_await QCoro::sleepFor(500ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("netease_demo_search.png"))));
        // Taken before the row is activated, so the check asks for exactly one more play: from 0
        // it must become 1, whatever was logged earlier.
        const qsizetype plays = m_sim->bridges().netease.plays.size();
        auto *rows = search->resultArea()->findChild<NetEaseSongRowList *>();
        VH_CO_VERIFY(rows && rows->count() > 0);
        Q_EMIT rows->activated(0);
        VH_CO_VERIFY(co_await waitFor([&] { return m_sim->bridges().netease.plays.size() == plays + 1; }, 8s));
        // first() needs a non-empty list, so the fixtures have to yield at least one playlist for
        // this query.
        search->_openPlaylistDetail(search->playlists().first());
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<NetEasePlaylistDetailPage *>() != nullptr; }, 5s));
    }

private Q_SLOTS:
    // Runs once before the test slot, in an order that counts: routes and demo state, then the
    // simulator's start, then the fake, whose base URL demoBody reads.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kNeteaseTabsDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000275");
        config.songs = 40;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        m_fake = std::make_unique<vhtest::NetEaseOpenApiFake>();
        QVERIFY(m_fake->listen(QHostAddress(kNeteaseTabsDemoFakeHost)));
        m_fake->setPlayerPublicKey(devicesim::neteaseSignPublicKeyPem());
        m_fake->setCatalogueFixtures();
        m_fake->setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
        m_fake->setServeCovers(true);
        DeviceScreenState::Services services;
        // Answers every scan request immediately with no result, which leaves the saved player as
        // the device to connect to.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    // Settings are reset first and the servers dropped last, the fake before the simulator. By
    // then the app is gone, as its rig belonged to demoBody's frame.
    void cleanupTestCase()
    {
        setConfig(ConfigKeys::neteaseOpenApiBaseUrl, QString());
        setConfig(ConfigKeys::neteaseOpenApiAppId, QString());
        NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        DeviceScreenState::setDefaultServices({});
        m_fake.reset();
        m_sim.reset();
    }

    // Passes demoBody's task straight on; the coroutine holds this itself, and the test object
    // outlives the call.
    void tabsFromTheShell() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 120000); }
};

VH_TEST_CLASS(NetEaseTabsDemoTest)

#include "netease_tabs_demo_test.moc"
