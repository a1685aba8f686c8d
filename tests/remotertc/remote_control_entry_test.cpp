#include "remote_page_rig.h"

#include "data/services/api_service.h"
#include "generated/l10n/app_localizations.h"
#include "providers/mdns_device_provider.h"
#include "presentation/widgets/common/toast_utils.h"
#include "remotertc/remote_control_manager.h"
#include "remotertc/remote_display_mode.h"
#include "remotertc/screen_mirroring_manager.h"

#include <QtTest/QtTest>

using remotetest::waitUntil;

// The entry to the remote screen: one page at a time, the refusals and their dialogs, the wait for
// the window's shape after the page closed, and screen mirroring without a player.
namespace {

const QString kHost = QStringLiteral("127.0.146.8");
quint16 nextPort()
{
    static quint16 port = 5580;
    return port++;
}

struct EntryRig {
    devicesim::DeviceSimulator sim;
    ThemeProvider theme;
    RemoteControlProvider provider;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Navigator *root = nullptr;
    int pages = 0;

    explicit EntryRig(quint16 port) : sim(remotetest::ProviderRig::config(kHost, port))
    {
        sim.start();
        window->resize(800, 600);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        // The shell's place: the page opens above it and closes back to it.
        root->push(new AppPageRoute([] { return new QWidget; }, AppRouteChrome::standard, AppRouteMotion::none));
        AppScope::publish(window.get(), &theme);
        RemoteControlManager::instance().pageBuilder = [this] {
            ++pages;
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("stand-in-remote-page"));
            return page;
        };
        window->show();
        QTest::qWaitForWindowExposed(window.get());
    }
    ~EntryRig()
    {
        RemoteControlManager::instance().pageBuilder = nullptr;
        RemoteDisplayMode::setCurrent(nullptr);
        WebSocketService::instance().disconnect();
    }
    QStringList toasts() const
    {
        QStringList out;
        for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
            out << toast->message();
        return out;
    }
    QStringList routeNames() const
    {
        QStringList names;
        for (const Route *r : root->routes())
            names << r->settings().name;
        return names;
    }
};

QCoro::Task<> onePageAtATime()
{
    VH_CO_VERIFY(S::activate(QStringLiteral("en")));
    EntryRig r(nextPort());
    auto &manager = RemoteControlManager::instance();
    // No state object: the configuration dialog, nothing opened.
    co_await manager.startRemoteControl(r.root);
    VH_CO_VERIFY(r.routeNames().contains(QStringLiteral("remote_control_provider_missing")));
    r.root->maybePop();
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));

    AppScope::publish(r.window.get(), &r.provider);
    // No WebSocket to the player: the not-connected dialog.
    co_await manager.startRemoteControl(r.root);
    VH_CO_VERIFY(r.routeNames().contains(QStringLiteral("remote_control_device_not_connected")));
    VH_CO_COMPARE(r.pages, 0);
    r.root->maybePop();
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));

    const bool connected = co_await WebSocketService::instance().connect(QStringLiteral("ws://%1:%2").arg(kHost).arg(r.sim.config().webSocketPort));
    VH_CO_VERIFY(connected);
    remotetest::FakeDisplay display;
    remotetest::DisplayScope scope(&display);
    bool firstDone = false;
    QCoro::connect(manager.startRemoteControl(r.root), r.window.get(), [&] { firstDone = true; });
    const bool opened = co_await waitUntil([&] { return r.routeNames().contains(QStringLiteral("remote_control")); });
    VH_CO_VERIFY(opened);
    VH_CO_VERIFY(manager.isRemoteControlRouteActive());
    VH_CO_COMPARE(display.landscapeRequests, 1);
    // A second start while the page is open is ignored.
    co_await manager.startRemoteControl(r.root);
    VH_CO_COMPARE(r.pages, 1);
    // Closing: the start waits for two portrait readings 250 ms apart at least.
    QElapsedTimer watch;
    watch.start();
    r.root->maybePop();
    const bool done = co_await waitUntil([&] { return firstDone; });
    VH_CO_VERIFY(done);
    VH_CO_VERIFY(watch.elapsed() >= 250);
    VH_CO_VERIFY(!manager.isRemoteControlRouteActive());
    // A window that stays landscape: the wait gives up after 2.5 s.
    display.size = QSizeF(1200, 600);
    co_await QCoro::sleepFor(std::chrono::milliseconds(500)); // the pop's transition is over
    firstDone = false;
    QCoro::connect(manager.startRemoteControl(r.root), r.window.get(), [&] { firstDone = true; });
    const bool again = co_await waitUntil([&] { return r.pages == 2; });
    VH_CO_VERIFY(again);
    co_await QCoro::sleepFor(std::chrono::milliseconds(400));
    watch.restart();
    r.root->maybePop();
    const bool gaveUp = co_await waitUntil([&] { return firstDone; }, vhtest::waitBudget(5000));
    VH_CO_VERIFY(gaveUp);
    VH_CO_VERIFY(watch.elapsed() >= 2400);
}

// Screen mirroring of an app without a player to launch it on: the toast, no dialog left open.
QCoro::Task<> mirroringWithoutPlayer()
{
    VH_CO_VERIFY(S::activate(QStringLiteral("en")));
    EntryRig r(nextPort());
    AppScope::publish(r.window.get(), &r.provider);
    co_await ScreenMirroringManager::instance().startScreenMirroring(r.root, QStringLiteral("Tidal"));
    VH_CO_VERIFY(r.toasts().contains(S::of(r.root).deviceNotConnectedPleaseTryAgain()));
    VH_CO_VERIFY(!ScreenMirroringManager::instance().isLoadingDialogShowing());
    VH_CO_COMPARE(r.pages, 0);
}

// A quick-app start: the player launches the app behind the loading dialog, confirms over HTTP
// before the command returns (so no time-out runs), and the player's screen opens.
QCoro::Task<> mirroringLaunchesAnApp()
{
    VH_CO_VERIFY(S::activate(QStringLiteral("en")));
    const QString host = QStringLiteral("127.0.146.9");
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    devicesim::DeviceSimulator sim(config);
    VH_CO_VERIFY(sim.start());
    EntryRig r(nextPort());
    const ServiceInfo player{.name = QStringLiteral("Den"), .hostName = host, .address = host, .port = config.httpPort};
    ApiService::instance().setMdnsDevice(player);
    MdnsDeviceProvider::Services services;
    services.webSocket = &WebSocketService::instance();
    MdnsDeviceProvider connection(services);
    connection.setState(player, false, true, true);
    AppScope::publish(r.window.get(), &r.provider);
    AppScope::publish(r.window.get(), &connection);
    auto &mirroring = ScreenMirroringManager::instance();
    bool done = false;
    QCoro::connect(mirroring.startScreenMirroring(r.root, QStringLiteral("Tidal")), r.window.get(), [&] { done = true; });
    const bool opened = co_await waitUntil([&] { return r.pages == 1; }, vhtest::waitBudget(10000));
    VH_CO_VERIFY(opened);
    VH_CO_VERIFY(done);
    VH_CO_VERIFY(!mirroring.launchTimerRunning());
    VH_CO_VERIFY(!mirroring.isLoadingDialogShowing());
    VH_CO_VERIFY(r.toasts().contains(S::of(r.root).appLaunchSuccess(QStringLiteral("Tidal"))));
    VH_CO_VERIFY(connection.isRealtimeSessionRequested());
    r.root->maybePop();
    const bool released = co_await waitUntil([&] { return !connection.isRealtimeSessionRequested(); });
    VH_CO_VERIFY(released);
    ApiService::instance().clearMdnsDevice();
}

} // namespace

class RemoteControlEntryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onePageAtATimeTest() { vhtest::runCoro(onePageAtATime, vhtest::waitBudget(40000)); }
    void mirroringLaunchesAnAppTest() { vhtest::runCoro(mirroringLaunchesAnApp, vhtest::waitBudget(30000)); }
    void mirroringWithoutPlayerTest() { vhtest::runCoro(mirroringWithoutPlayer, vhtest::waitBudget(20000)); }
};

VH_TEST_CLASS(RemoteControlEntryTest)

#include "remote_control_entry_test.moc"
