/*
 * Builds a complete app root inside a test and gives the tests ways to wait for it and look into
 * it. RootRig injects a lifecycle source, a connectivity monitor, short timings and an exit
 * callback, then collects the log lines that logged() searches. A test that wants a saved player
 * calls saveLastDevice before markUiReady, with startSim providing the player that answers. After
 * that it drives the rig's sources and polls with waitFor, which keeps the event loop running.
 */
#pragma once

#include "support/test_registry.h"
#include "my_app.h"
#include "kit/navigation/navigator.h"
#include "screens/shell/main_tab_view.h"

#include "core/utils/preferences_utils.h"
#include "providers/mdns_device_provider.h"

#include "device_simulator.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <functional>
#include <memory>

namespace roottest {

// A connectivity monitor the test drives.
class FakeConnectivity : public ConnectivityPlugin {
public:
    QList<ConnectivityKind> kinds{ConnectivityKind::Wifi};
    Listener listener;
    bool isAvailable() const override { return true; }
    QList<ConnectivityKind> current() const override { return kinds; }
    void setListener(Listener l) override { listener = std::move(l); }
    void report(QList<ConnectivityKind> next)
    {
        // Stored before the listener runs, so a listener that calls current() sees the new kinds.
        kinds = next;
        if (listener)
            listener(next);
    }
};

// Every wait of the root shortened, so a policy plays out within a test.
inline MyApp::Timings fastTimings()
{
    using namespace std::chrono_literals;
    MyApp::Timings t;
    t.autoConnectUiDelay = 5ms;
    t.autoConnectSettle = 5ms;
    t.updateCheckDelay = 5ms;
    t.foregroundPoll = 100ms;
    t.connectingDialogTimeout = 400ms;
    t.connectingDialogRecoveryTimeout = 1200ms;
    t.networkRestoredWait = 20ms;
    t.delegatedReconnectRetry = 20ms;
    return t;
}

// One root in a shown window, with its own lifecycle source and connectivity monitor.
struct RootRig {
    // Both sources are handed to the app by pointer and must outlive it; the destructor ends the
    // app before members are destroyed.
    LifecycleSource lifecycle;
    FakeConnectivity connectivity;
    std::unique_ptr<QWidget> window;
    MyApp *app = nullptr;
    QStringList lines;
    bool exitRequested = false;

    explicit RootRig(MyApp::Timings timings = fastTimings(), bool showSplash = false)
    {
        PreferencesUtils::instance().init();
        MyApp::Options options;
        options.lifecycle = &lifecycle;
        options.connectivity = &connectivity;
        options.timings = timings;
        options.showSplash = showSplash;
        options.exitApp = [this] { exitRequested = true; };
        window = std::make_unique<QWidget>();
        window->resize(480, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window owns the app as its parent, so this raw pointer is valid until window is
        // reset.
        app = new MyApp(options, window.get());
        layout->addWidget(app);
        // The connection manager's scan for a moved player ends quickly here.
        MdnsDeviceProvider::Timings mdnsTimings = app->mdnsDeviceProvider()->timings();
        mdnsTimings.matchingDeviceWait = std::chrono::milliseconds(300);
        mdnsTimings.connectTimeout = std::chrono::milliseconds(3000);
        app->mdnsDeviceProvider()->setTimings(mdnsTimings);
        // Set after the constructor, so lines logged during construction are not in lines.
        app->setLogObserver([this](const QString &line) { lines.append(line); });
        window->show();
    }
    ~RootRig()
    {
        // The root is disposed while its window and sources still exist; resetting the window then
        // deletes it.
        app->dispose();
        window.reset();
    }

    bool logged(const QString &part) const
    {
        for (const QString &line : lines) {
            if (line.contains(part))
                return true;
        }
        return false;
    }
};

inline std::unique_ptr<devicesim::DeviceSimulator> startSim(const QString &host, const QString &sn, const QStringList &features = {})
{
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    config.sn = sn;
    config.name = QStringLiteral("Den");
    config.features = features;
    auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
    QString error;
    // A simulator that cannot start aborts the whole test program, so callers get a running one.
    if (!sim->start(&error))
        qFatal("simulator: %s", qPrintable(error));
    return sim;
}

inline void saveLastDevice(const QString &host, const QString &sn)
{
    PreferencesUtils::instance().init();
    // Stores the name "Den", the same as startSim gives its player, with port 5000; the serial
    // number is what the caller varies along with the host.
    PreferencesUtils::instance().saveLastConnectedDevice(QStringLiteral("Den"), host, 5000, QString(), sn);
}

// Polls a condition on the event loop; false after the limit.
inline QCoro::Task<bool> waitFor(std::function<bool()> condition, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // suspending, even with a limit of zero.
    while (!condition()) {
        if (clock.elapsed() >= ::vhtest::waitBudget(int(limit.count())))
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return true;
}

// The shell when it is the page on top of the app's navigator.
inline MainTabView *shellOf(MyApp *app)
{
    // Looks at the top route alone; a dialog above the shell normally makes this null, which is
    // what shellUnderDialogs is for.
    Route *top = app->rootNavigator()->currentRoute();
    if (!top || !top->page())
        return nullptr;
    if (auto *shell = qobject_cast<MainTabView *>(top->page()))
        return shell;
    return top->page()->findChild<MainTabView *>();
}

// The shell, also while a dialog (the update notice, a connecting dialog) stands over it.
inline MainTabView *shellUnderDialogs(MyApp *app)
{
    const QList<Route *> routes = app->rootNavigator()->routes();
    // Walks from the top down past popups and routes without a page. The first real page decides
    // the result: if it holds no shell, the pages below are not searched.
    for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
        Route *route = *it;
        if (!route || !route->page() || route->isPopup())
            continue;
        if (auto *shell = qobject_cast<MainTabView *>(route->page()))
            return shell;
        return route->page()->findChild<MainTabView *>();
    }
    return nullptr;
}

} // namespace roottest
