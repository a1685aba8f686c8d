/*
 * Exercises the song sheet and Home's quick app with the real app against a simulated player and a
 * fake open API. The two test slots each build their own app, but share the simulator, the fake
 * and several process-wide stores, so each body first sets the state it depends on and the second
 * puts the player's login back. Sheet actions are checked from two sides, the toast the user reads
 * and the record the player or the service kept. The quick app is judged by which page becomes
 * visible for a signed-in and a signed-out player.
 */
#include "root_test_support.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_browse_fixtures.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugou/support/kugou_search_fixtures.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_recommend_tab.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_music_vertical_feature_card.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_picker_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kugoumusic/presentation/state/kugou_session_favorites.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_screen_state.h"
#include "screens/home/home_screen.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/home/home_quick_apps_section.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"

#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kKugouSongActionsWalkDemoHost = QStringLiteral("127.0.214.21");
const QHostAddress kKugouSongActionsWalkApiHost(QStringLiteral("127.0.214.22"));

// True while at least one toast is visible. Toasts already hidden but not yet deleted are still
// found by findChildren, so visibility decides.
bool anyToast(QWidget *window)
{
    for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
        if (toast->isVisible())
            return true;
    return false;
}

// Compares the full text, so the expected string must be in the language active when the toast was
// made. Several toasts may be up at once; one match is enough.
bool toastShows(QWidget *window, const QString &text)
{
    for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
        if (toast->isVisible() && toast->message() == text)
            return true;
    return false;
}

// Finds the first visible page of a type and returns null if there is none. It therefore serves
// both ways: as a wait for a page to open, and negated as a wait for it to close, whether it is
// then deleted or just hidden.
template <typename Page>
Page *shownPage(QWidget *window)
{
    for (Page *page : window->findChildren<Page *>())
        if (page->isVisible())
            return page;
    return nullptr;
}

// Takes the name without its extension and makes the folder on each call; mkpath also succeeds
// when the folder is already there. The name "a" becomes screenshots/kugou/a.png under the test
// binary's folder.
QString shotPath(const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/kugou"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

} // namespace

// The Kugou song sheet and Home's KUGOU HiFi tile as a user meets them in the demo: the whole app
// against the demo's player and the fake open API, every row and tile tapped with the mouse.
class KugouSongActionsWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Serves both test slots, and its records stay until cleared. That is why sheetBody clears
    // them before it counts commands.
    kugoufake::KugouOpenApiFake m_fake;

    // Has to run before RootRig is built, so the app starts with the saved device and the
    // overridden endpoint. The device values repeat those of the simulator's config.
    void useDemoPlayer()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kKugouSongActionsWalkDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000214"));
        AppConfig::setOverride(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl(), prefs, SecretStore::instance());
        AppConfig::setOverride(ConfigKeys::kugouAnonymousToken, QStringLiteral("demoanon"), prefs, SecretStore::instance());
    }

    // Returns null if the app does not get connected in time, so callers must check the result.
    // The rig is taken by reference and has to outlive the coroutine, which it does because both
    // callers await the call at once.
    static QCoro::Task<MainTabView *> connectedShell(RootRig &rig)
    {
        MainTabView *shell = nullptr;
        if (!co_await waitFor([&] { return (shell = shellOf(rig.app)) != nullptr; }, 20s))
            co_return nullptr;
        if (!co_await waitFor([&] { return rig.app->isHttpMainPathUsable() && !rig.app->isConnectingDialogVisible(); }, 20s))
            co_return nullptr;
        co_return shell;
    }

    // The first song of the recommended "Hi-Res 发烧试音": each row says what it did, the sheet
    // opened again offers the favourite state just set, the singer and the album open.
    QCoro::Task<> sheetBody()
    {
        useDemoPlayer();
        // The favourites of the session are kept outside the app object, so an earlier run in this
        // process could make the first sheet offer "Unfavorite". Forgetting them fixes the
        // starting label.
        KugouSessionFavorites::forgetForTesting();
        RootRig rig(fastTimings(), true);
        // A fixed size keeps the row positions and the pictures independent of the window's
        // default.
        rig.window->resize(1280, 720);
        QWidget *window = rig.window.get();
        MainTabView *shell = co_await connectedShell(rig);
        VH_CO_VERIFY(shell);
        KugouMusicPage::open(shell->tabRootPage(MainTabView::home));
        KugouMusicPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (page = window->findChild<KugouMusicPage *>()) != nullptr; }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return page->homeProvider()->homeLoaded || page->homeProvider()->homeError; }, 20s));
        QList<KugouMusicVerticalFeatureCard *> cards = page->recommendTab()->findChildren<KugouMusicVerticalFeatureCard *>();
        // An error also ends the wait above, so a failed load shows up here as too few cards. The
        // check guards at(8) as well.
        VH_CO_VERIFY(cards.size() > 8);
        Q_EMIT cards.at(8)->tapped();
        KugouPlaylistDetailPage *detail = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (detail = shownPage<KugouPlaylistDetailPage>(window)) && !detail->isLoading() && !detail->songs().isEmpty(); }, 15s));
        VH_CO_COMPARE(detail->inputs().playlistId, QStringLiteral("pl401"));

        // The more button at the first row's trailing end, then a row of the sheet.
        const auto openSheet = [&]() -> QCoro::Task<KugouSongActionSheet *> {
            // The rows and the rectangle are read anew for every sheet, because the list may have
            // been laid out again since the last one.
            KugouSongRowsView *rows = detail->rows();
            const QRect row = rows->rowRect(0);
            QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(row.right() - 20, row.center().y()));
            KugouSongActionSheet *sheet = nullptr;
            // The outcome of the wait is not used: after a timeout sheet is still null, and the
            // callers test for that.
            co_await waitFor([&] { return (sheet = shownPage<KugouSongActionSheet>(window)) != nullptr; }, 5s);
            co_return sheet;
        };
        // True means that the sheet has closed, not that the action has finished, which is why
        // callers wait for the toast or the page separately. Both lambdas capture by reference and
        // are themselves coroutines, so they have to stay named locals that live until each call
        // is done.
        const auto tapRow = [&](KugouSongActionSheet *sheet, int index) -> QCoro::Task<bool> {
            QAbstractButton *row = sheet->rows().at(index);
            // The sheet may be deleted as it closes, so it is watched through a QPointer; the raw
            // pointer must not be used after the tap.
            QPointer<KugouSongActionSheet> gone(sheet);
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            co_return co_await waitFor([&] { return gone.isNull() || !gone->isVisible(); }, 5s);
        };

        auto &player = m_sim->bridges().kugou;
        player.queueAdds.clear();
        KugouSongActionSheet *sheet = co_await openSheet();
        VH_CO_VERIFY(sheet);
        // This order fixes the indices used with tapRow below: 0 queue, 1 favourite, 2 playlist, 3
        // artist, 4 album. A row added in between would shift them.
        VH_CO_COMPARE(sheet->rowLabels(), (QStringList{QStringLiteral("Add to Play Queue"), QStringLiteral("Favorite"),
                                                       QStringLiteral("Add to Playlist"), QStringLiteral("Artist"), QStringLiteral("Album")}));
        VH_CO_VERIFY(co_await tapRow(sheet, 0));
        // Needs both the player's record and the toast, so neither a message without an effect nor
        // an effect without a message passes.
        VH_CO_VERIFY(co_await waitFor([&] { return player.queueAdds.size() == 1 && toastShows(window, QStringLiteral("Added to Now Playing")); }, 10s));

        // Favourite, and back: the service is asked each time and the sheet follows. Each
        // picture waits for the toasts before it to go, so that the new one reads alone.
        m_fake.clearRecords();
        VH_CO_VERIFY(co_await waitFor([&] { return !anyToast(window); }, 5s));
        sheet = co_await openSheet();
        VH_CO_VERIFY(sheet && co_await tapRow(sheet, 1));
        VH_CO_VERIFY(co_await waitFor([&] { return toastShows(window, QStringLiteral("Favorited")); }, 10s));
        sheet = co_await openSheet();
        VH_CO_VERIFY(sheet);
        // The label names what the next tap would do, so a song just favourited reads
        // "Unfavorite". value(1) gives an empty string for a short list, which fails the
        // comparison without going out of range.
        VH_CO_COMPARE(sheet->rowLabels().value(1), QStringLiteral("Unfavorite"));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(vhtest::saveShot(window->grab(), shotPath(QStringLiteral("kugou_song_sheet_favorited_en"))));
        // Switched while the sheet is still open. The tap then produces a Chinese toast, and the
        // next sheet is built with Chinese labels.
        S::activate(QStringLiteral("zh"));
        VH_CO_VERIFY(co_await tapRow(sheet, 1));
        VH_CO_VERIFY(co_await waitFor([&] { return toastShows(window, QStringLiteral("已取消收藏")); }, 10s));
        sheet = co_await openSheet();
        VH_CO_VERIFY(sheet);
        VH_CO_COMPARE(sheet->rowLabels().value(1), QStringLiteral("收藏"));
        VH_CO_VERIFY(co_await waitFor([&] { return !anyToast(window); }, 5s));
        VH_CO_VERIFY(co_await tapRow(sheet, 1));
        VH_CO_VERIFY(co_await waitFor([&] { return toastShows(window, QStringLiteral("已收藏")); }, 10s));
        sheet = co_await openSheet();
        VH_CO_VERIFY(sheet);
        VH_CO_COMPARE(sheet->rowLabels().value(1), QStringLiteral("取消收藏"));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(vhtest::saveShot(window->grab(), shotPath(QStringLiteral("kugou_song_sheet_favorited_zh"))));
        S::activate(QStringLiteral("en"));
        // Esc closes the sheet without choosing a row, so no fourth command reaches the service
        // before the count below.
        QTest::keyClick(sheet, Qt::Key_Escape);
        VH_CO_VERIFY(co_await waitFor([&] { return !shownPage<KugouSongActionSheet>(window); }, 5s));
        QStringList commands;
        // A payload without "cmd" turns into "0" and so shows up in the comparison. The texts make
        // a mismatch readable: favourite, unfavourite and favourite again must give 1, 2, 1, in
        // that order and with nothing between.
        for (const nlohmann::ordered_json &sent : m_fake.payloadsFor(QStringLiteral("/favorite/oper/song")))
            commands << QString::number(sent.value("cmd", 0));
        VH_CO_COMPARE(commands, (QStringList{"1", "2", "1"}));

        // Into an own playlist through the real picker.
        sheet = co_await openSheet();
        VH_CO_VERIFY(sheet && co_await tapRow(sheet, 2));
        QAbstractButton *pick = nullptr;
        // The picker may be visible before its playlists have loaded, so the wait also covers the
        // first row.
        VH_CO_VERIFY(co_await waitFor([&] {
            auto *picker = shownPage<KugouPlaylistPickerSheet>(window);
            return picker && (pick = picker->findChild<QAbstractButton *>(QStringLiteral("kugou-picker-row-0"))) && pick->isVisible();
        }, 10s));
        QTest::mouseClick(pick, Qt::LeftButton, {}, pick->rect().center());
        // The message names the playlist, which proves that row 0 was the one meant and not just
        // that something was added.
        VH_CO_VERIFY(co_await waitFor([&] { return toastShows(window, QStringLiteral("Added to playlist: 周末自建")); }, 10s));
        VH_CO_VERIFY(co_await waitFor([&] { return !shownPage<KugouPlaylistPickerSheet>(window); }, 5s));

        // The album and the singer the song's record names.
        sheet = co_await openSheet();
        VH_CO_VERIFY(sheet && co_await tapRow(sheet, 4));
        KugouAlbumDetailPage *album = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (album = shownPage<KugouAlbumDetailPage>(window)) && !album->isLoading(); }, 10s));
        VH_CO_COMPARE(album->_displayTitle(), QStringLiteral("Night Drive"));
        VH_CO_COMPARE(album->_displayArtistName(), QStringLiteral("The Quiet Hours"));
        QTest::keyClick(album, Qt::Key_Escape);
        // The playlist page has to be back in view, not only the album gone, because the next
        // openSheet clicks on its rows.
        VH_CO_VERIFY(co_await waitFor([&] { return !shownPage<KugouAlbumDetailPage>(window) && detail->isVisible(); }, 5s));
        sheet = co_await openSheet();
        VH_CO_VERIFY(sheet && co_await tapRow(sheet, 3));
        KugouSingerDetailPage *singer = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (singer = shownPage<KugouSingerDetailPage>(window)) != nullptr; }, 10s));
        // The singer page comes last because nothing returns from it; it goes with the rig.
        VH_CO_COMPARE(singer->singerId(), QStringLiteral("s503"));
    }

    // Home's quick app for the player's KUGOU HiFi ("酷狗音乐" among its own music apps) opens
    // the service's page while the player is signed in, and the sign-in page while it is not;
    // the player's screen is never mirrored for it.
    QCoro::Task<> quickAppBody()
    {
        useDemoPlayer();
        // Saved before the app is built, so Home starts with this single quick app and it is the
        // one at tile(0).
        PreferencesUtils::instance().saveHomeQuickAppsSelection({QStringLiteral(R"({"category":"streaming","appName":"酷狗音乐"})")});
        RootRig rig(fastTimings(), true);
        QWidget *window = rig.window.get();
        MainTabView *shell = co_await connectedShell(rig);
        VH_CO_VERIFY(shell);
        auto *home = qobject_cast<HomeScreen *>(shell->tabRootPage(MainTabView::home));
        VH_CO_VERIFY(home);
        QAbstractButton *tile = nullptr;
        // Looks up the section and the tile on each poll and leaves the result in the outer tile
        // variable. A missing section gives null and the wait goes on. The accessible name is
        // compared because it differs from the saved appName.
        const auto findTile = [&]() -> QCoro::Task<bool> {
            co_return co_await waitFor([&] {
                auto *apps = home->findChild<HomeQuickAppsSection *>();
                tile = apps ? apps->tile(0) : nullptr;
                return tile && tile->accessibleName() == QStringLiteral("KUGOU HIFI");
            }, 15s);
        };
        VH_CO_VERIFY(co_await findTile());
        tile->click();
        KugouMusicPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (page = shownPage<KugouMusicPage>(window)) != nullptr; }, 15s));
        QTest::keyClick(page, Qt::Key_Escape);
        // Home has to be visible again, since the second half of the walk taps the same tile
        // there.
        VH_CO_VERIFY(co_await waitFor([&] { return !shownPage<KugouMusicPage>(window) && home->isVisible(); }, 10s));

        auto &player = m_sim->bridges().kugou;
        // make_tuple copies the three values, so clearing them below does not touch the saved
        // ones.
        const auto signedIn = std::make_tuple(player.signedIn, player.token, player.userId);
        // Changed in the simulator directly, with nothing sent to the app from here. The second
        // tap must therefore act on the player's present state and not on what the first tap
        // found.
        player.signedIn = false;
        player.token.clear();
        player.userId.clear();
        // Back on Home the page refreshes and builds its quick-app tiles again, so the tile is
        // looked up once that refresh is over: a tile found before it may be gone by the tap.
        // The tile acts only while the player is reachable, and the page it pushes is refused
        // while the navigator still holds the lock of the page just closed; both are waited out.
        Navigator *navigator = Navigator::of(home);
        VH_CO_VERIFY(navigator);
        // The three conditions are asked for in the same poll, because one that held earlier may
        // no longer hold by the time the others do.
        VH_CO_VERIFY(co_await waitFor([&] {
            return rig.app->isHttpMainPathUsable() && !home->isRefreshRunning() && !AppNavigator::isTransitionLocked(navigator);
        }, 20s));
        VH_CO_VERIFY(co_await findTile());
        tile->click();
        VH_CO_VERIFY(co_await waitFor([&] { return shownPage<KugouLoginPage>(window) != nullptr; }, 15s));
        // With the sign-in page up, the service's page must not be visible as well.
        VH_CO_VERIFY(!shownPage<KugouMusicPage>(window));
        // Covers everything this rig has logged, so it speaks for the first tap as much as for the
        // second.
        VH_CO_VERIFY(!rig.logged(QStringLiteral("[HomeQuickApps]")));
        // std::tie assigns through references into the simulator, which the other test slot uses
        // too.
        std::tie(player.signedIn, player.token, player.userId) = signedIn;
    }

private Q_SLOTS:
    // Runs once for both slots. The simulator must be up before its pkey is passed on, and the
    // routes are in place before an app sends its first request.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kKugouSongActionsWalkDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000214");
        config.songs = 60;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        QVERIFY(m_fake.start(kKugouSongActionsWalkApiHost));
        m_fake.setPkey(m_sim->bridges().kugou.credentials.pkey);
        kugoufake::installDemoCatalogue(m_fake, QString());
        kugoufake::installDetailPageRoutes(m_fake, QString());
        kugoufake::installBrowseRoutes(m_fake, QString());
        kugoufake::installSearchRoutes(m_fake);
        kugoufake::installMineDemoRoutes(m_fake);
        DeviceScreenState::Services services;
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    // Language, favourites, the saved quick-app choice and the default services all live outside
    // this object. They are put back so that later tests in the same process do not inherit them.
    void cleanupTestCase()
    {
        S::activate(QStringLiteral("en"));
        KugouSessionFavorites::forgetForTesting();
        PreferencesUtils::instance().saveHomeQuickAppsSelection({});
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // Each slot runs its body to the end before the next begins, so the two rigs do not exist at
    // the same time and do not compete for the simulator.
    void songSheetSpeaksBack() { vhtest::runCoro([this]() -> QCoro::Task<> { return sheetBody(); }, 120000); }
    void homeKugouQuickApp() { vhtest::runCoro([this]() -> QCoro::Task<> { return quickAppBody(); }, 90000); }
};

VH_TEST_CLASS(KugouSongActionsWalkTest)

#include "kugou_song_actions_walk_test.moc"
