/*
 * Walks a simulated device's files from end to end through the app's own widgets, in one coroutine
 * that goes from the Home tab into the storage hub, a USB volume, the server list and a share,
 * saving a screenshot at each of the last four. initTestCase has to run first: it starts the
 * simulator at the address that the coroutine then saves as the last connected device, which is
 * how the app comes to connect. The pages found on the way, such as the hub, are kept and used
 * again later, so each step waits until its page is really there before going on.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_screen_state.h"
#include "screens/shell/main_tab_view.h"
#include "screens/storage/file_storage_list_screen.h"
#include "screens/storage/local_storage_browse_screen.h"
#include "screens/storage/server_file_browser_screen.h"
#include "screens/storage/server_list_screen.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "sim_storage_routes.h"

#include "screens/storage/storage_body_stack.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Used both by the simulator's config and by the saved device entry. The two must agree, or the
// app would look for the device where nothing answers.
const QString kStorageDemoHost = QStringLiteral("127.0.31.3");

} // namespace

// The files as the demo shows them: from the Home tab's Files shortcut to the storage hub, into a
// USB drive to play a song, then to the list of network servers and into a share.
class StorageDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Saved before RootRig builds the app, so a last device is already on record when the app
        // starts; nothing below asks for a connection explicitly. Name, model and serial repeat
        // those given to the simulator in initTestCase.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kStorageDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0000311"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The polling lambda also assigns shell, so a successful wait leaves the pointer ready for
        // the steps below.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));

        QAbstractButton *files = nullptr;
        // The button is looked up afresh on every poll because the page may not exist yet on the
        // first ones; a missing page counts as "not yet".
        VH_CO_VERIFY(co_await waitFor([&] {
            QWidget *home = shell->tabRootPage(MainTabView::home);
            files = home ? home->findChild<QAbstractButton *>(QStringLiteral("home-feature-files")) : nullptr;
            return files && files->isVisible();
        }, 10s));
        files->click();
        FileStorageListScreen *hub = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            hub = rig.window->findChild<FileStorageListScreen *>();
            return hub && !hub->isLoading() && hub->isVisible();
        }, 8s));
        VH_CO_VERIFY(hub->storages().size() >= 2);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/storage"));
        QDir().mkpath(dir);
        // The waits look at the state of the page, not at what has been drawn, so a short pause
        // comes before the grab.
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("storage_demo_hub.png"))));

        // The USB drive: a song plays with its folder queued.
        static_cast<QAbstractButton *>(hub->entries().at(2))->click();
        LocalStorageBrowseScreen *volume = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            volume = rig.window->findChild<LocalStorageBrowseScreen *>();
            return volume && volume->isVisible() && volume->body()->view() == StorageBodyStack::View::content;
        }, 8s));
        // The song sits second from the end: with five rows this gives index 3. The name check
        // that follows makes a change in the demo content fail here instead of tapping another
        // row.
        const int top = int(volume->list()->model()->rows().size()) - 2;
        VH_CO_COMPARE(volume->list()->model()->rowAt(top)->name, QStringLiteral("Top Track.MP3"));
        // Emptied just before the tap, so a play command found below can only have been sent after
        // it.
        m_sim->http().clearRequests();
        volume->tapRow(top);
        VH_CO_VERIFY(co_await waitFor([&] { return volume->list()->model()->isHighlighted(top); }, 5s));
        // One recorded command with the right type is enough; others with a different value do no
        // harm.
        bool queued = false;
        for (const devicesim::RecordedRequest &r : m_sim->http().requests(QStringLiteral("/music/command")))
            queued = queued || r.queryValue(QStringLiteral("music_all_type")) == QLatin1String("fileStorage");
        VH_CO_VERIFY(queued);
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("storage_demo_volume.png"))));
        // Crumb 0 leads out of the volume. The wait wants the browser page gone and the hub
        // visible again, since the hub's entries are clicked next.
        volume->_handleBreadcrumbTap(0);
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.window->findChild<LocalStorageBrowseScreen *>() && hub->isVisible(); }, 5s));

        // The network servers.
        static_cast<QAbstractButton *>(hub->entries().at(hub->entries().size() - 2))->click();
        ServerListScreen *servers = nullptr;
        // An empty list counts as not ready, because the share is looked up by name in it right
        // after.
        VH_CO_VERIFY(co_await waitFor([&] {
            servers = rig.window->findChild<ServerListScreen *>();
            return servers && servers->isVisible() && !servers->isLoading() && !servers->servers().isEmpty();
        }, 8s));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("storage_demo_servers.png"))));

        // A share that lets guests in opens at once on its listing.
        int share = -1;
        // The loop does not stop at a match, so the last of several servers with this name would
        // be taken. With no match share stays -1, and the check below catches that before it is
        // used as an index.
        for (int i = 0; i < servers->servers().size(); ++i)
            if (servers->servers().at(i).servername == QLatin1String("Media box"))
                share = i;
        VH_CO_VERIFY(share >= 0);
        servers->_openServer(share);
        ServerFileBrowserScreen *browser = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            browser = rig.window->findChild<ServerFileBrowserScreen *>();
            return browser && browser->isVisible() && !browser->isLoading() && !browser->folders().isEmpty()
                && browser->body()->view() == StorageBodyStack::View::content;
        }, 8s));
        VH_CO_COMPARE(browser->folders().first().name, QStringLiteral("music"));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("storage_demo_share.png"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kStorageDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000311");
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // The music routes and the demo content are put in place before start(), so the first
        // request already meets them.
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        DeviceScreenState::Services services;
        // Answers at once with no value, so a device screen that uses the default services starts
        // no real scan through this hook.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        // The default services are static and outlive this class, so they are replaced with empty
        // ones before the simulator goes.
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // The lambda is not a coroutine itself: it only returns the one demoBody creates, so nothing
    // depends on its capture once it has been called.
    void filesFromTheHomeTab() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 90000); }
};

VH_TEST_CLASS(StorageDemoTest)

#include "storage_demo_test.moc"
