/*
 * Builds a shell window opened on its Device tab, with the network, the clock, the Wi-Fi name and
 * the neighbouring screens replaced by values a test controls, and records what the tab asks of
 * them. DeviceTabRig installs its replacements as process-wide defaults and hooks before it pushes
 * the shell route, and its destructor takes them back once the window is gone. Those replacements
 * capture the rig itself, so they are valid just as long as it lives, and one rig at a time is the
 * rule. The free functions make device records, clear stored preferences and poll for things that
 * appear later.
 */
#pragma once

#include <QtCore/QTimer>

#include "core/constants/preference_keys.h"
#include "core/platform/connectivity_plugin.h"
#include "core/platform/lifecycle_source.h"
#include "core/utils/network_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/root_popup_route_provider.h"
#include "screens/device/device_screen.h"
#include "screens/device/device_screen_hooks.h"
#include "screens/device/device_screen_state.h"
#include "screens/shell/bottom_chrome.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QHostAddress>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <functional>
#include <memory>

namespace devicetab {

// The computer's interfaces as a test gives them.
class FakeInterfaces : public NetworkInterfaceProvider {
public:
    QList<NetworkInterfaceEntry> entries;
    QList<NetworkInterfaceEntry> interfaces() override { return entries; }
};

class FakeConnectivity : public ConnectivityPlugin {
public:
    QList<ConnectivityKind> kinds{ConnectivityKind::Wifi};
    // Holds the last listener given. Changing kinds does not call it, so a test that wants a
    // change noticed has to invoke it.
    Listener listener;
    bool isAvailable() const override { return true; }
    QList<ConnectivityKind> current() const override { return kinds; }
    void setListener(Listener l) override { listener = std::move(l); }
};

// One string serves as both host name and address. isOnline starts false, so an online mark seen
// later has to come from the code under test.
inline ServiceInfo player(const QString &address, std::optional<QString> sn = std::nullopt,
                          const QString &name = QStringLiteral("Den"), std::optional<QString> model = std::nullopt)
{
    return ServiceInfo{.name = name, .hostName = address, .address = address, .port = 5000, .model = model, .sn = sn, .isOnline = false};
}

inline QVariantMap record(const QString &name, const QString &address, qint64 port = 5000, const QString &sn = QString(),
                          const QString &model = QString())
{
    QVariantMap r{{QStringLiteral("name"), name},
                  {QStringLiteral("address"), address},
                  {QStringLiteral("port"), port},
                  {QStringLiteral("lastConnectedTime"), QStringLiteral("2025-05-01T10:00:00.000")}};
    // An empty serial number or model leaves its key out of the map instead of storing an empty
    // string, so a record that lacks the field can be tested.
    if (!sn.isEmpty())
        r.insert(QStringLiteral("sn"), sn);
    if (!model.isEmpty())
        r.insert(QStringLiteral("model"), model);
    return r;
}

// The preferences every test starts from: no saved players, no saved DACs.
inline PreferencesUtils &cleanPreferences()
{
    PreferencesUtils &prefs = PreferencesUtils::instance();
    prefs.init();
    // The preferences object is shared by the whole process, so what an earlier test saved would
    // still be there. Preferences outside this list keep their values.
    for (const char *key : {PreferenceKeys::recentDevices, PreferenceKeys::lastConnectedDevice, PreferenceKeys::dacConfiguredDevices,
                            PreferenceKeys::dacLastConfiguredDevice, PreferenceKeys::hasSeenDeviceAddInitial})
        prefs.remove(QString::fromLatin1(key));
    return prefs;
}

// What the Device tab asked of the screens it does not own.
struct HookLog {
    int introductions = 0;
    int modelSelections = 0;
    int diagnosticSheets = 0;
    int diagnosticDismissals = 0;
    QString lastDiagnostic;
    // The retry callback that came with the latest diagnostic sheet. It is empty until a sheet has
    // been shown, and calling an empty std::function throws.
    std::function<void()> reconnect;
    QStringList bleScans;
    QStringList networkDiagnostics;
    int mirroringStarts = 0;
};

// The condition is tested before the clock, so one that already holds returns true without
// suspending; otherwise it is tried again about every 10 ms until the budget is used up. The
// function object is copied into the coroutine, but whatever it captures by reference must outlive
// the wait.
inline QCoro::Task<bool> waitFor(std::function<bool()> condition, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return true;
}

// The toasts on screen now, newest last.
inline QStringList toasts(QWidget *window)
{
    QStringList out;
    const auto widgets = window->findChildren<_ToastWidget *>();
    for (const _ToastWidget *toast : widgets)
        out.append(toast->message());
    return out;
}

// Every toast shown in a window while it lives, so that one which has come and gone on a slow
// machine is still seen.
struct ToastWatch {
    QStringList seen;
    QTimer timer;
    // Samples the window every 5 ms and keeps each distinct text once, so the same message shown
    // twice counts as one. The window is held as a plain pointer: destroy the watch, and with it
    // the timer, before the window.
    explicit ToastWatch(QWidget *window)
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, window] {
            for (const QString &t : toasts(window))
                if (!seen.contains(t))
                    seen.append(t);
        });
        timer.start();
    }
};

// A window with the app-wide objects and the five-tab shell opened on its Device tab.
// The probes go through a recorder in front of the real health check; the clock is the test's.
struct DeviceTabRig {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    FakeConnectivity connectivity;
    WebSocketService ws;
    ThemeProvider theme;
    // Takes the addresses of ws and connectivity, so both are declared above it; members are
    // destroyed in reverse order, which also makes this provider go before them.
    MdnsDeviceProvider mdns{managerServices(&ws, &connectivity)};
    DacDeviceProvider dac;
    DeviceProvider legacy{nullptr, &ws};
    DeviceSettingsProvider settings{&DeviceClients::instance(), &ws};
    RootPopupRouteProvider popups;
    VolumeSliderSettingsProvider slider;
    MusicProvider music{nullptr, &ws};
    LifecycleSource lifecycle;
    // root belongs to the window and shell is the page of its current route, so neither pointer
    // may be used after the window is reset.
    Navigator *root = nullptr;
    MainTabView *shell = nullptr;
    HookLog hooks;
    QStringList probes; // "host:port" of every health probe sent
    // Nothing in the rig advances this. A test adds to it to let an interval pass: adding 5000
    // makes the next reading 105000.
    qint64 clockMs = 100000;
    std::optional<QString> wifiName;
    // The screen's discovery scans: leases granted and stops asked ("reason#lease").
    QList<int> scanStarts;
    QStringList scanStops;
    // Raised before it is handed out, so the first lease granted is 41.
    int lastLease = 40;
    bool scanBusy = false;
    // Answers a probe without a request when set (the test's own verdicts).
    std::function<std::optional<bool>(const QString &host)> probeVerdict;

    explicit DeviceTabRig(AppTheme t = AppTheme::dark, QSize size = QSize(402, 720), bool chrome = true)
    {
        ws.setAutoReconnectEnabled(false);
        theme.setTheme(t);
        settings.setHttpMainConnectionChecker(DeviceSettingsProvider::httpMainConnectionCheckerFor(&mdns));
        DeviceScreenState::Services services;
        services.monotonicMs = [this] { return clockMs; };
        // Every probe is recorded before it is answered, and the loopback test comes before
        // probeVerdict, so a verdict cannot make another address healthy. The lambda is no
        // coroutine itself: it returns the task of a helper, so its captured pointer is not needed
        // after a suspension.
        services.healthProbe = [this](QString host, int port, std::chrono::milliseconds timeout) -> QCoro::Task<bool> {
            probes.append(host + u':' + QString::number(port));
            // Tests reach loopback only: any other address is answered here, unreached.
            if (!QHostAddress(host).isLoopback())
                return ready(false);
            if (probeVerdict)
                if (const std::optional<bool> v = probeVerdict(host))
                    return ready(*v);
            return NetworkUtils::isDeviceHttpServiceHealthy(host, port, timeout);
        };
        services.wifiName = [this] { return wifiName; };
        // No test scans the real network: the screen's scan is a lease the test hands out.
        services.startScanIfIdle = [this]() -> QCoro::Task<std::optional<int>> { return grantLease(this); };
        services.stopScan = [this](QString reason, int lease) -> QCoro::Task<> {
            scanStops.append(reason + u'#' + QString::number(lease));
            return done();
        };
        services.connectivityKinds = [this] { return connectivity.kinds; };
        // The defaults, the hooks and the published providers are in place before the shell route
        // is pushed, so the tab's screen does not start with the real services.
        DeviceScreenState::setDefaultServices(services);
        installHooks();
        DeviceScreen::registerInShell();
        for (QObject *o : std::initializer_list<QObject *>{&theme, &mdns, &dac, &legacy, &settings, &popups, &slider, &music, &lifecycle})
            AppScope::publish(window.get(), o);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        root->push(MainTabView::createRoute(MainTabView::device));
        shell = qobject_cast<MainTabView *>(root->currentRoute()->page());
        if (chrome)
            BottomChrome::mountOn(shell);
        window->show();
        // A failed check in a constructor returns from the constructor, not from the test that
        // built the rig.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(screen() != nullptr, ::vhtest::waitBudget(2000));
    }
    ~DeviceTabRig()
    {
        // The window goes first, while the providers its screens use still exist. The hooks,
        // default services and page builder are cleared afterwards so that nothing calls into a
        // destroyed rig.
        window.reset();
        DeviceScreenHooks::resetToStandIns();
        DeviceScreenState::setDefaultServices({});
        MainTabView::setRootPageBuilder(MainTabView::RootPage::device, {});
    }

    static MdnsDeviceProvider::Services managerServices(WebSocketService *ws, ConnectivityPlugin *connectivity)
    {
        MdnsDeviceProvider::Services services;
        services.webSocket = ws;
        services.connectivity = connectivity;
        return services;
    }
    static QCoro::Task<bool> ready(bool value) { co_return value; }
    static QCoro::Task<> done() { co_return; }
    // The rig comes in as a parameter because parameters are kept in the coroutine frame, while a
    // lambda's captures are not. A busy scanner gives no lease and records nothing.
    static QCoro::Task<std::optional<int>> grantLease(DeviceTabRig *rig)
    {
        if (rig->scanBusy)
            co_return std::nullopt;
        const int lease = ++rig->lastLease;
        rig->scanStarts.append(lease);
        co_return lease;
    }

    // Null until the shell has built the tab's page; the constructor waits for that, and state()
    // relies on it.
    DeviceScreen *screen() const { return qobject_cast<DeviceScreen *>(shell->tabRootPage(MainTabView::device)); }
    DeviceScreenState *state() const { return screen()->state(); }
    // Lists the devices in the state's own order with their online mark: an online "Den" reads
    // "Den+", an offline one "Den-".
    QStringList names() const
    {
        QStringList out;
        for (const ServiceInfo &d : state()->managedDevices())
            out.append(d.name + (d.isOnline ? QStringLiteral("+") : QStringLiteral("-")));
        return out;
    }

    void installHooks()
    {
        DeviceScreenHooks::openAddIntroduction() = [this](QWidget *) { ++hooks.introductions; };
        DeviceScreenHooks::openModelSelection() = [this](QWidget *) { ++hooks.modelSelections; };
        DeviceScreenHooks::showConnectionDiagnostic() = [this](QWidget *, const QString &text, std::function<void()> retry) {
            ++hooks.diagnosticSheets;
            hooks.lastDiagnostic = text;
            hooks.reconnect = std::move(retry);
        };
        DeviceScreenHooks::dismissConnectionDiagnostic() = [this] { ++hooks.diagnosticDismissals; };
        DeviceScreenHooks::openBleDeviceScan() = [this](QWidget *, const QString &model) { hooks.bleScans.append(model); };
        DeviceScreenHooks::showNetworkDiagnostic() = [this](QWidget *, const ServiceInfo &d) { hooks.networkDiagnostics.append(d.address); };
        DeviceScreenHooks::startScreenMirroring() = [this](QWidget *) -> std::optional<QString> {
            ++hooks.mirroringStarts;
            return DeviceScreenHooks::kMirroringUnavailable;
        };
    }

    // Saves the players (newest first) and reloads the list as the tab does when it is shown.
    void saveRecent(const QList<QVariantMap> &records)
    {
        PreferencesUtils::instance().saveRecentDevices(records);
    }
};

} // namespace devicetab
