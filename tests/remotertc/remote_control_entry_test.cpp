#include "remote_page_rig.h"

#include "core/services/diagnostic_log_service.h"
#include "data/services/device_clients.h"
#include "generated/l10n/app_localizations.h"
#include "providers/mdns_device_provider.h"
#include "kit/widgets/common/toast_utils.h"
#include "remotertc/remote_control_manager.h"
#include "remotertc/remote_display_mode.h"
#include "remotertc/screen_mirroring_manager.h"

#include "sim_dispatch_routes.h"
#include "sim_storage_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <stdexcept>

using remotetest::waitUntil;

// The entry to the remote screen: one page at a time, the refusals and their dialogs, the wait for
// the window's shape after the page closed, and screen mirroring without a player.
namespace {

const QString kRemoteControlEntryHost = QStringLiteral("127.0.146.8");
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
    bool exposed = false; // the window came up: a case checks it before it starts

    explicit EntryRig(quint16 port) : sim(remotetest::ProviderRig::config(kRemoteControlEntryHost, port))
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
        exposed = QTest::qWaitForWindowExposed(window.get());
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
    VH_CO_VERIFY(r.exposed);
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

    const bool connected = co_await WebSocketService::instance().connect(QStringLiteral("ws://%1:%2").arg(kRemoteControlEntryHost).arg(r.sim.config().webSocketPort));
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
    VH_CO_VERIFY(r.exposed);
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
    VH_CO_VERIFY(r.exposed);
    const ServiceInfo player{.name = QStringLiteral("Den"), .hostName = host, .address = host, .port = config.httpPort};
    DeviceClients::instance().http().setMdnsDevice(player);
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
    VH_CO_VERIFY(connection.realtime().isRealtimeSessionRequested());
    r.root->maybePop();
    const bool released = co_await waitUntil([&] { return !connection.realtime().isRealtimeSessionRequested(); });
    VH_CO_VERIFY(released);
    DeviceClients::instance().http().clearMdnsDevice();
}

// What the app's log holds, both generations.
QString logText()
{
    auto &log = DiagnosticLogService::instance();
    if (!log.isInitialized())
        log.initialize(QDir(QDir::tempPath()).filePath(QStringLiteral("velmora-entry-test-%1").arg(QCoreApplication::applicationPid())));
    QString text;
    for (int generation : {1, 0}) {
        QFile file(log.logPath(generation));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// A player at its own loopback address with the connection manager on it; its HTTP launch
// refuses unless a case says otherwise, so the launch goes over the WebSocket.
struct LaunchRig {
    devicesim::DeviceSimulator sim;
    EntryRig r;
    std::unique_ptr<MdnsDeviceProvider> connection;

    static devicesim::SimConfig configFor(const QString &host)
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(host);
        return config;
    }
    explicit LaunchRig(const QString &host) : sim(configFor(host)), r(nextPort())
    {
        sim.start();
        const ServiceInfo player{.name = QStringLiteral("Den"), .hostName = host, .address = host, .port = sim.config().httpPort};
        DeviceClients::instance().http().setMdnsDevice(player);
        MdnsDeviceProvider::Services services;
        services.webSocket = &WebSocketService::instance();
        connection = std::make_unique<MdnsDeviceProvider>(services);
        connection->setState(player, false, true, true);
        AppScope::publish(r.window.get(), &r.provider);
        AppScope::publish(r.window.get(), connection.get());
        sim.storage().refuseLaunches = true;
    }
    ~LaunchRig()
    {
        auto &mirroring = ScreenMirroringManager::instance();
        mirroring.launchTimeoutMs = 10000;
        mirroring.sendLaunchCommand = nullptr;
        connection->onStreamingAppLaunchResult = nullptr;
        connection->onStartRemoteControl = nullptr;
        DeviceClients::instance().http().clearMdnsDevice();
    }
    bool loadingShown() const { return r.routeNames().contains(QStringLiteral("screen_mirroring_loading_dialog")); }
};

// The launch's outcomes other than an HTTP success: the player's answers over the WebSocket
// (confirmed, refused, none within the wait), a command that could not be sent, and an exception
// on the way. Each closes the loading dialog, says what happened and, unless the player's screen
// opens, gives the realtime session back with its reason.
QCoro::Task<> launchOutcomes()
{
    VH_CO_VERIFY(S::activate(QStringLiteral("en")));
    enum class Outcome { confirmed, refused, silent, notSent, exception };
    struct Case {
        const char *name;
        Outcome outcome;
        const char *host;
    };
    const Case cases[] = {
        {"confirmed over the WebSocket", Outcome::confirmed, "127.0.146.20"},
        {"refused over the WebSocket", Outcome::refused, "127.0.146.21"},
        {"no answer within the wait", Outcome::silent, "127.0.146.22"},
        {"the command not sent", Outcome::notSent, "127.0.146.23"},
        {"an exception while launching", Outcome::exception, "127.0.146.24"},
    };
    auto &mirroring = ScreenMirroringManager::instance();
    logText(); // the log is written from here on
    for (const Case &c : cases) {
        qInfo() << "case:" << c.name;
        LaunchRig l(QString::fromLatin1(c.host));
        VH_CO_VERIFY(l.r.exposed);
        co_await l.connection->initialize(); // it follows the WebSocket and reads the player's pushes
        const S &s = S::of(l.r.root);
        QString expectedToast;
        QString reason;
        switch (c.outcome) {
        case Outcome::confirmed:
            expectedToast = s.appLaunchSuccess(QStringLiteral("Tidal Music"));
            break;
        case Outcome::refused:
            l.sim.dispatch().launch = devicesim::SimDispatch::Launch::Refuse;
            expectedToast = s.appLaunchFailedRetry(QStringLiteral("Tidal Music"));
            reason = QStringLiteral("screen_mirroring_response_failed");
            break;
        case Outcome::silent:
            l.sim.dispatch().launch = devicesim::SimDispatch::Launch::Silent;
            mirroring.launchTimeoutMs = 1500;
            expectedToast = s.appLaunchTimeout(QStringLiteral("Tidal Music"));
            reason = QStringLiteral("screen_mirroring_launch_timeout");
            break;
        case Outcome::notSent: {
            // The player refuses over HTTP and its WebSocket is gone before the app could fall back to it.
            const devicesim::SimHttpServer::Handler launch = l.sim.http().handler("GET", QStringLiteral("/music/command"));
            devicesim::DeviceSimulator *sim = &l.sim;
            l.sim.route("GET", QStringLiteral("/music/command"), [launch, sim](const devicesim::RecordedRequest &request) {
                devicesim::HttpAnswer answer;
                const devicesim::HttpAnswer refusal = launch(request);
                sim->closeWebSocketSessions();
                answer.deferred = [refusal](devicesim::HttpAnswer::Responder respond) {
                    auto *poll = new QTimer;
                    QObject::connect(poll, &QTimer::timeout, poll, [poll, refusal, respond] {
                        if (WebSocketService::instance().status() == WebSocketConnectionStatus::connected)
                            return;
                        respond(refusal);
                        poll->deleteLater();
                    });
                    poll->start(10);
                };
                return answer;
            });
            expectedToast = s.sendLaunchCommandFailed();
            reason = QStringLiteral("screen_mirroring_launch_failed");
            break;
        }
        case Outcome::exception:
            mirroring.sendLaunchCommand = [](MdnsDeviceProvider &devices, QString app) -> QCoro::Task<bool> {
                co_await devices.remoteCommands().sendStreamingAppLaunchCommand(app);
                throw std::runtime_error("launch channel broke");
            };
            expectedToast = s.toastScreenMirroringFailed(QStringLiteral("launch channel broke"));
            reason = QStringLiteral("screen_mirroring_launch_exception");
            break;
        }
        bool done = false;
        bool sawDialog = false;
        QCoro::connect(mirroring.startScreenMirroring(l.r.root, QStringLiteral("tidal"), QStringLiteral("Tidal Music")), l.r.window.get(),
                       [&] { done = true; });
        const bool launched = co_await waitUntil([&] {
            sawDialog = sawDialog || l.loadingShown();
            return !l.sim.storage().launched.isEmpty();
        }, 5000);
        VH_CO_VERIFY(launched);
        VH_CO_COMPARE(l.sim.storage().launched.constFirst(), QStringLiteral("tidal|"));
        if (c.outcome == Outcome::silent) {
            // The dialog stays up, with its text, while the wait runs.
            co_await QCoro::sleepFor(std::chrono::milliseconds(700));
            VH_CO_VERIFY(l.loadingShown());
            VH_CO_VERIFY(mirroring.launchTimerRunning());
            auto *text = l.r.window->findChild<QLabel *>(QStringLiteral("screen-mirroring-loading-text"));
            VH_CO_VERIFY(text != nullptr);
            VH_CO_COMPARE(text->text(), s.launchingApp(QStringLiteral("Tidal Music")));
        }
        const bool toasted = co_await waitUntil([&] {
            sawDialog = sawDialog || l.loadingShown();
            return l.r.toasts().contains(expectedToast);
        }, 8000);
        VH_CO_VERIFY2(toasted, qPrintable(QStringLiteral("%1: toasts %2").arg(QLatin1String(c.name), l.r.toasts().join(u'|'))));
        VH_CO_VERIFY(sawDialog);
        const bool closed = co_await waitUntil([&] { return !l.loadingShown() && !mirroring.isLoadingDialogShowing(); });
        VH_CO_VERIFY(closed);
        VH_CO_VERIFY(!mirroring.launchTimerRunning());
        if (c.outcome == Outcome::confirmed) {
            const bool opened = co_await waitUntil([&] { return l.r.pages == 1; }, 5000);
            VH_CO_VERIFY(opened);
            VH_CO_VERIFY(l.connection->realtime().isRealtimeSessionRequested());
            l.r.root->maybePop();
            const bool released = co_await waitUntil([&] { return !l.connection->realtime().isRealtimeSessionRequested(); });
            VH_CO_VERIFY(released);
            co_await QCoro::sleepFor(std::chrono::milliseconds(300)); // the restore wait of the closed page
            continue;
        }
        const bool released = co_await waitUntil([&] { return !l.connection->realtime().isRealtimeSessionRequested(); });
        VH_CO_VERIFY(released);
        const bool logged = co_await waitUntil([&] { return logText().contains(QStringLiteral("释放实时会话(") + reason + u')'); });
        VH_CO_VERIFY2(logged, qPrintable(reason));
        const bool finished = co_await waitUntil([&] { return done; });
        VH_CO_VERIFY(finished);
        VH_CO_COMPARE(l.r.pages, 0);
    }
}

} // namespace

class RemoteControlEntryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onePageAtATimeTest() { vhtest::runCoro(onePageAtATime, vhtest::waitBudget(40000)); }
    void mirroringLaunchesAnAppTest() { vhtest::runCoro(mirroringLaunchesAnApp, vhtest::waitBudget(30000)); }
    void launchOutcomesTest() { vhtest::runCoro(launchOutcomes, vhtest::waitBudget(90000)); }
    void mirroringWithoutPlayerTest() { vhtest::runCoro(mirroringWithoutPlayer, vhtest::waitBudget(20000)); }
};

VH_TEST_CLASS(RemoteControlEntryTest)

#include "remote_control_entry_test.moc"
