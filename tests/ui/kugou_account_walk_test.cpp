/*
 * Drives the whole app to the account page of the KUGOU HiFi section, against a simulated player
 * and a fake open API. initTestCase starts both servers and installs their routes; walkBody then
 * points the preferences and config overrides at them, builds the app and moves from page to page.
 * Pages load asynchronously, so the walk waits for a condition before it uses what a step should
 * have produced. Results are read from the page, from the requests the two servers recorded and
 * from the stored preferences.
 */
#include "root_test_support.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugou/support/kugou_profile_fixtures.h"
#include "kugou/support/kugou_search_fixtures.h"
#include "kugoumusic/data/services/kugou_vip_quality_policy.h"
#include "kugoumusic/presentation/pages/kugou_mine_account_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_tab.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "kugoumusic/presentation/pages/kugou_quality_sheet.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "screens/device/device_screen_state.h"
#include "screens/discover/discover_app_tile.h"
#include "screens/discover/discover_screen.h"
#include "screens/shell/main_tab_view.h"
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

// The saved device entry and the simulator's config share this host, so the app looks for its last
// player where the simulator listens. The open API gets a loopback address of its own.
const QString kKugouAccountWalkDemoHost = QStringLiteral("127.0.184.31");
const QHostAddress kKugouAccountWalkApiHost(QStringLiteral("127.0.184.32"));

} // namespace

// The account page as the demo reaches it: Discover, KUGOU HiFi, the Mine tab, its account
// opener; a new nickname reaches the service and the tab, and FLAC chosen in the quality sheet
// becomes the player's manual default and the account's remembered choice.
class KugouAccountWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    kugoufake::KugouOpenApiFake m_fake;

    // One coroutine holds the whole walk because its steps build on each other: page, home and
    // account are found once and used further down. Both servers must already be running, as the
    // fake's base URL goes into the config here.
    QCoro::Task<> walkBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // The device entry and the two overrides below are written before RootRig builds the app,
        // so they are in place when it starts.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kKugouAccountWalkDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000284"));
        AppConfig::setOverride(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl(), prefs, SecretStore::instance());
        AppConfig::setOverride(ConfigKeys::kugouAnonymousToken, QStringLiteral("demoanon"), prefs, SecretStore::instance());
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The lambda assigns the pointer and tests it in one go, so shell is non-null once the
        // wait succeeds. The waits for pages below use the same pattern.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));

        // The tap takes a position among the visible tabs, not a page id, so the id is translated
        // first. With visible pages A, discover, B it passes 1; a hidden discover page would give
        // -1.
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *screen = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return screen->library().has_value() && !screen->isLoading(); }, 10s));
        DiscoverAppTile *tile = nullptr;
        // The tile list is read again on each poll. value(0) gives null while the list is empty,
        // and the name check keeps the walk from clicking some other app that happens to come
        // first.
        VH_CO_VERIFY(co_await waitFor([&] {
            tile = static_cast<DiscoverAppTile *>(screen->tiles(DiscoverScreen::SubTab::streaming).value(0));
            return tile && tile->displayName() == QLatin1String("KUGOU HiFi");
        }, 15s));
        tile->click();
        KugouMusicPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (page = rig.window->findChild<KugouMusicPage *>()) != nullptr; }, 15s));
        // The index counts from zero, so this is the fourth tab. Reordering the page's tabs would
        // send this walk to another one.
        page->selectTab(3);
        KugouMusicHomeProvider *home = page->homeProvider();
        VH_CO_VERIFY(co_await waitFor([&] { return home->mineLoaded; }, 20s));
        auto *mine = page->findChild<KugouMineTab *>();
        VH_CO_VERIFY(mine);
        // The tab rebuilds its rows on every change: the opener is looked up right before the tap.
        co_await QCoro::sleepFor(500ms);
        // A QPointer becomes null if the tab deletes the button in a rebuild, where a raw pointer
        // would dangle.
        QPointer<QAbstractButton> opener;
        VH_CO_VERIFY(co_await waitFor([&] { return (opener = mine->findChild<QAbstractButton *>(QStringLiteral("kugou-mine-account"))) != nullptr; }, 5s));
        opener->click();
        KugouMineAccountPage *account = nullptr;
        // Finding the page is not enough: a click or a screenshot needs it on screen, hence the
        // visibility test in the same condition.
        VH_CO_VERIFY(co_await waitFor([&] { return (account = rig.window->findChild<KugouMineAccountPage *>()) != nullptr && account->isVisible(); }, 10s));
        VH_CO_COMPARE(account->userName(), QStringLiteral("林间听雨"));
        VH_CO_VERIFY(co_await waitFor([&] { return !account->qualityOptions().isEmpty(); }, 10s));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/kugou"));
        QDir().mkpath(dir);
        co_await QCoro::sleepFor(500ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_account.png"))));

        // The nickname: the service takes it, the page shows it at once.
        co_await account->_updateUserName(QStringLiteral("晚风"));
        // The fixture's name was compared above and differs from this one, so a match here proves
        // that the page changed.
        VH_CO_COMPARE(account->userName(), QStringLiteral("晚风"));
        // Exactly one request is expected: zero would mean a change on the page only, two a
        // repeated submission.
        VH_CO_COMPARE(m_fake.payloadsFor(QStringLiteral("/user/update_nickname")).size(), qsizetype(1));

        // 默认音质 → FLAC.
        auto &player = m_sim->bridges().kugou;
        // Drops whatever was recorded earlier, so that a size of 1 further down can only come from
        // the choice made in the sheet.
        player.qualitySets.clear();
        account->findChild<QAbstractButton *>(QStringLiteral("kugou-account-quality-row"))->click();
        KugouQualityPickerSheet *sheet = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (sheet = rig.window->findChild<KugouQualityPickerSheet *>()) != nullptr && sheet->isVisible(); }, 5s));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_quality_sheet.png"))));
        KugouQualityOptionTile *flac = nullptr;
        // Picks the row by its key, not by position or label, so neither the order of the options
        // nor the interface language matters. flac stays null if no row matches.
        for (KugouQualityOptionTile *row : sheet->rows())
            if (row->option().key == QLatin1String("flac"))
                flac = row;
        VH_CO_VERIFY(flac);
        flac->click();
        VH_CO_VERIFY(co_await waitFor([&] { return player.qualitySets.size() == 1; }, 10s));
        // A missing field yields the empty default string, which fails the comparison instead of
        // throwing.
        VH_CO_COMPARE(player.qualitySets.first().value("selectionMode", std::string()), std::string("manual"));
        VH_CO_COMPARE(player.qualitySets.first().value("qualityKey", std::string()), std::string("flac"));
        VH_CO_VERIFY(co_await waitFor([&] { return account->selectedQualityKey() == QLatin1String("flac"); }, 5s));
        const QString accountId = account->inputs().accountId;
        // The preference key is derived from the account id, so an empty id would make the lookup
        // below meaningless.
        VH_CO_VERIFY(!accountId.isEmpty());
        // The stored value is polled because it may be written after the page shows the choice. No
        // key, no stored value and a different value all count as not there yet.
        VH_CO_VERIFY(co_await waitFor([&] {
            const auto key = KugouVipQualityPolicy::_manualQualityKey(accountId);
            return key && prefs.getString(*key).value_or(QString()) == QLatin1String("flac");
        }, 5s));

        // Back on the Mine tab, which reloads with the new name.
        QPointer<KugouMineAccountPage> gone(account);
        QTest::keyClick(account, Qt::Key_Escape);
        VH_CO_VERIFY(co_await waitFor([&] { return gone.isNull() || !gone->isVisible(); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return home->mineNickname == QStringLiteral("晚风"); }, 15s));
    }

private Q_SLOTS:
    // Qt Test runs this once before the test slots and skips them if a check in it fails, so
    // walkBody can rely on both servers.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kKugouAccountWalkDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000284");
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        QVERIFY(m_fake.start(kKugouAccountWalkApiHost));
        // The fake takes its pkey from the simulator's credentials, after the demo state was
        // applied, so both sides hold the same value.
        m_fake.setPkey(m_sim->bridges().kugou.credentials.pkey);
        kugoufake::installDemoCatalogue(m_fake, QString());
        kugoufake::installDetailPageRoutes(m_fake, QString());
        kugoufake::installSearchRoutes(m_fake);
        kugoufake::installMineDemoRoutes(m_fake);
        kugoufake::installProfileDemoRoutes(m_fake);
        DeviceScreenState::Services services;
        // Replaces the device scan with one that ends at once without a result, so the walk
        // depends on the saved device alone. The lambda captures nothing, so its coroutine does
        // not depend on the lambda's lifetime.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        // The default services are static and would outlive this class, so they are put back to an
        // empty set before the simulator goes.
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // The lambda is no coroutine itself: it just returns the task of walkBody, whose frame holds
    // its own copy of this.
    void walkToTheAccountPage() { vhtest::runCoro([this]() -> QCoro::Task<> { return walkBody(); }, 90000); }
};

VH_TEST_CLASS(KugouAccountWalkTest)

#include "kugou_account_walk_test.moc"
