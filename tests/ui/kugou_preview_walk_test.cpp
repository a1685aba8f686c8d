/*
 * Walks one path from a playing preview clip to a purchase address, with the real app running
 * against a simulated player, a fake open API and a launcher that records addresses instead of
 * opening them. initTestCase wires these three together before the app exists, and walkBody
 * follows a single chain in which each page is opened by the one before it. The results are read
 * at the far ends: the login token in the simulator's records and the address in the launcher's
 * list. The launcher is registered by raw pointer, so cleanupTestCase takes it out again while the
 * test object still lives.
 */
#include "root_test_support.h"

#include "core/config/app_config.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/url_launcher_plugin.h"
#include "core/services/secret_store.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_account_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/widgets/kugou_audition_vip.h"
#include "kit/navigation/player_navigator.h"
#include "screens/device/device_screen_state.h"
#include "screens/music_screen/music_screen.h"
#include "screens/shell/main_tab_view.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"

#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

using namespace std::chrono_literals;
using namespace roottest;
using kugoutest::RecordingLauncher;

namespace {

// These loopback addresses are used by neither of the other two walks, so the listeners of one
// cannot collide with those of another.
const QString kStudyHost = QStringLiteral("127.0.230.31");
const QHostAddress kApiHost(QStringLiteral("127.0.230.32"));

// Returns the first visible child with this type and name, or null. A plain findChild could return
// a hidden widget of the same name, such as one on a page that is no longer shown. The root must
// not be null.
template <typename T>
T *visibleChild(QWidget *root, const QString &name)
{
    for (T *child : root->findChildren<T *>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

} // namespace

// The demo's Study player plays a Kugou HiFi preview clip with its Kugou app signed out. The whole
// app against it and the fake open API: now playing offers the membership, the sign-in page takes
// a number and a code, the player is handed the new login, and the purchase page opens the
// service's address for the preview entry in the browser.
class KugouPreviewWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    kugoufake::KugouOpenApiFake m_fake;
    // Keeps the addresses the app asks to open, so no browser starts and the test can read them
    // back.
    RecordingLauncher m_launcher;

    QCoro::Task<> walkBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Must match the simulator's config in initTestCase, since the app is left to connect from
        // this saved record alone.
        prefs.saveLastConnectedDevice(QStringLiteral("Study"), kStudyHost, 5000, QStringLiteral("ULVA40"), QStringLiteral("VLM0000232"));
        AppConfig::setOverride(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl(), prefs, SecretStore::instance());
        AppConfig::setOverride(ConfigKeys::kugouAnonymousToken, QStringLiteral("demoanon"), prefs, SecretStore::instance());
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        // The preview flag comes only on the player's socket, which the app opens on demand on
        // this firmware's HTTP main path; the walk opens it as the live pages do.
        VH_CO_VERIFY(co_await app->mdnsDeviceProvider()->realtime().ensureRealtimeSession(QStringLiteral("kugou_preview_walk")));
        // The session being open does not mean that a report has arrived yet. The info may still
        // be empty, so it is tested before the preview flag is read.
        VH_CO_VERIFY(co_await waitFor(
            [&] {
                const auto &info = app->musicProvider()->thirdPartyMusicInfo();
                return info && info->isKugouAudition();
            },
            15s));

        PlayerNavigator::openNowPlaying(shell);
        MusicScreen *player = nullptr;
        // Being in the widget tree is not enough: the page has to be visible before its membership
        // button can be.
        VH_CO_VERIFY(co_await waitFor([&] { return (player = rig.window->findChild<MusicScreen *>()) != nullptr && player->isVisible(); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return player->kugouVipButton()->isVisible(); }, 10s));
        // The page has slid in; the player's snapshots of the same song keep the preview.
        co_await QCoro::sleepFor(2500ms);
        // The same condition as the wait before the pause, now as a single check. A later snapshot
        // that dropped the preview state would have taken the button away in those 2.5 s, which
        // the first wait could not notice.
        VH_CO_VERIFY(player->kugouVipButton()->isVisible());
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/kugou"));
        QDir().mkpath(dir);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_preview_now_playing.png"))));

        player->kugouVipButton()->click();
        KugouLoginPage *signIn = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (signIn = visibleChild<KugouLoginPage>(rig.window.get(), QStringLiteral("kugouLoginPage"))); }, 10s));
        QLineEdit *phone = visibleChild<QLineEdit>(signIn, QStringLiteral("kugouLoginPhone"));
        QLineEdit *code = visibleChild<QLineEdit>(signIn, QStringLiteral("kugouLoginCode"));
        QAbstractButton *codeButton = visibleChild<QAbstractButton>(signIn, QStringLiteral("kugouLoginCodeButton"));
        // The three lookups are made once, on a page already known to be visible, so they need no
        // wait; they are checked here before any of them is used.
        VH_CO_VERIFY(phone && code && codeButton);
        // Typed with its two spaces, 13 characters for 11 digits. The countdown below starts only
        // if the form takes the number in this shape.
        QTest::keyClicks(phone, QStringLiteral("139 1234 5678"));
        codeButton->click();
        // The countdown begins at 60, but a second may pass before the next poll looks at it, so
        // 59 is accepted too.
        VH_CO_VERIFY(co_await waitFor([&] { return signIn->countdownSeconds() == 60 || signIn->countdownSeconds() == 59; }, 10s));
        QTest::keyClicks(code, QStringLiteral("482913"));
        // Return in the code field submits the form, so the walk does not look for a sign-in
        // button.
        QTest::keyClick(code, Qt::Key_Return);
        // The new login goes to the player first, then the purchase page for the preview entry.
        VH_CO_VERIFY(co_await waitFor([&] { return m_sim->bridges().kugou.authApplies.size() == 1; }, 15s));
        // A default-made fixture is the reference for the token. It matches only while the account
        // routes installed in initTestCase answer with these same default values.
        const kugoufake::KugouAccountFixture fixture;
        VH_CO_COMPARE(QString::fromStdString(m_sim->bridges().kugou.authApplies[0]["token"].get<std::string>()), fixture.token);
        QAbstractButton *open = nullptr;
        VH_CO_VERIFY(co_await waitFor(
            [&] { return (open = visibleChild<QAbstractButton>(rig.window.get(), QStringLiteral("kugouVipCashierOpenInBrowser"))) != nullptr; },
            15s));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_preview_cashier.png"))));
        open->click();
        // Checked right after the click with no wait in between, so the address has to be handed
        // to the launcher within the click itself.
        VH_CO_COMPARE(m_launcher.launched.size(), qsizetype(1));
        const QUrl opened = m_launcher.launched[0];
        // The prefix shows that the purchase address was built on the overridden endpoint.
        VH_CO_VERIFY2(opened.toString().startsWith(m_fake.baseUrl()), qPrintable(opened.toString()));
        // Only this parameter is looked for, so the others and their order may change without
        // breaking the walk.
        VH_CO_VERIFY2(opened.query().contains(QStringLiteral("source=3")), qPrintable(opened.toString()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kStudyHost);
        config.name = QStringLiteral("Study");
        config.model = QStringLiteral("ULVA40");
        config.sn = QStringLiteral("VLM0000232");
        config.songs = 60;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(m_sim->bridges().kugou.credentials.pkey);
        kugoufake::installKugouAccountDemoRoutes(m_fake);
        PlatformPlugins::set(PluginKind::UrlLauncher, &m_launcher);
        DeviceScreenState::Services services;
        // Ends at once without a result, so no device search runs beside the saved connection.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        // The registry holds only a pointer to m_launcher, a member of this object. Clearing it
        // first keeps the registry from pointing at a destroyed launcher.
        PlatformPlugins::set(PluginKind::UrlLauncher, nullptr);
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // The limit covers the whole chain, including the fixed pauses, and leaves the single waits to
    // report which step got stuck.
    void nowPlayingToMembershipToPurchase() { vhtest::runCoro([this]() -> QCoro::Task<> { return walkBody(); }, 120000); }
};

VH_TEST_CLASS(KugouPreviewWalkTest)

#include "kugou_preview_walk_test.moc"
