#pragma once

#include "support/test_registry.h"

#include "core/platform/connectivity_plugin.h"
#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/device_add/device_discovery_source.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/theme_provider.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <memory>

namespace deviceaddtest {

// A discovery scan the test drives: leases as the connection manager hands them out.
class FakeDiscovery : public DeviceDiscoverySource {
public:
    QList<ServiceInfo> devices;
    bool scanning = false;
    // Looked at after the gate has opened. The failed start is still listed in starts, but the
    // scan and the lease stay as they were and changed() is not emitted.
    bool failStart = false;
    int nextLease = 1;
    std::optional<int> activeLease;
    QStringList starts;
    // (reason, expected lease) of every stop asked.
    QList<std::pair<QString, std::optional<int>>> stops;
    // When set, a start waits for it.
    std::optional<RouteFuture> startGate;

    // Each successful start gets a new lease, even when it joins a running scan. After two starts
    // the leases 1 and 2 have been handed out and only 2 is active. The reason is taken by value,
    // so it lives on while the coroutine is suspended.
    QCoro::Task<std::optional<int>> startOrClaimScanning(QString reason) override
    {
        starts.append(reason);
        if (startGate) {
            // Waits on a copy, so a test may reset or replace startGate while this start is
            // suspended.
            RouteFuture gate = *startGate;
            co_await gate;
        }
        if (failStart)
            co_return std::nullopt;
        if (!scanning) {
            scanning = true;
            // Joining a running scan keeps the list, but a new scan empties it. Devices set before
            // the first start are gone after it, so a test sets them once the scan is running.
            devices.clear();
        }
        activeLease = nextLease++;
        Q_EMIT changed();
        co_return activeLease;
    }

    // A stop that names a lease counts only if that lease is the active one: with 2 active, a stop
    // for 1 is recorded in stops and otherwise ignored. A stop without a lease ends the scan
    // whoever holds it.
    QCoro::Task<> stopScanning(QString reason, std::optional<int> expectedLeaseId, bool notify) override
    {
        stops.append({reason, expectedLeaseId});
        if (expectedLeaseId && expectedLeaseId != activeLease)
            co_return;
        scanning = false;
        activeLease.reset();
        if (notify)
            Q_EMIT changed();
    }

    bool isScanning() const override { return scanning; }
    QList<ServiceInfo> discoveredDevices() const override { return devices; }

    void setDevices(QList<ServiceInfo> list)
    {
        devices = std::move(list);
        Q_EMIT changed();
    }
    // The scan ends by itself and the lease stays active, so a later stop for that lease is still
    // accepted.
    void endScan()
    {
        scanning = false;
        Q_EMIT changed();
    }
};

// Reports Wi-Fi until a test changes kinds. The listener is dropped, so a change is noticed only
// when current() is asked again.
class FakeConnectivity : public ConnectivityPlugin {
public:
    QList<ConnectivityKind> kinds{ConnectivityKind::Wifi};
    bool isAvailable() const override { return true; }
    QList<ConnectivityKind> current() const override { return kinds; }
    void setListener(Listener) override {}
};

inline ServiceInfo player(const QString &address, const QString &sn, const QString &name = QStringLiteral("Den"),
                          const QString &model = QString())
{
    ServiceInfo d{.name = name, .hostName = address, .address = address, .port = 5000};
    // Tested for null, not for empty, so an empty but non-null string still sets the field; the
    // model below is skipped when empty.
    if (!sn.isNull())
        d.sn = sn;
    if (!model.isEmpty())
        d.model = model;
    return d;
}

// A phone-sized window with the app-wide objects the add-device pages read and a root navigator.
// The connection manager has its own preferences, WebSocket client and connectivity monitor.
struct Screen {
    // Declared first and so destroyed last, after the preferences whose file lies in it.
    QTemporaryDir dir;
    std::unique_ptr<PreferencesUtils> prefs;
    std::unique_ptr<WebSocketService> ws;
    FakeConnectivity connectivity;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    std::unique_ptr<MdnsDeviceProvider> mdns;
    DacDeviceProvider dac;
    Navigator *root = nullptr;

    explicit Screen(QSize size = QSize(402, 760))
    {
        prefs = std::make_unique<PreferencesUtils>(dir.filePath(QStringLiteral("prefs.ini")));
        ws = std::make_unique<WebSocketService>();
        MdnsDeviceProvider::Services services;
        services.webSocket = ws.get();
        services.preferences = prefs.get();
        services.connectivity = &connectivity;
        // A fixed answer, so no network interface is consulted.
        services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
        mdns = std::make_unique<MdnsDeviceProvider>(services);
        MdnsDeviceProvider::Timings t;
        // Ten minutes is far longer than a test runs, so no heartbeat comes in between.
        t.heartbeatForeground = std::chrono::minutes(10);
        t.heartbeatBackground = std::chrono::minutes(10);
        t.connectTimeout = std::chrono::milliseconds(3000);
        t.matchingDeviceWait = std::chrono::milliseconds(300);
        mdns->setTimings(t);
        // Published before the navigator exists, so pages pushed later find these objects in
        // place.
        AppScope::publish(window.get(), &theme);
        AppScope::publish(window.get(), mdns.get());
        AppScope::publish(window.get(), &dac);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        window->show();
    }
    // By member order the window would outlive the theme and the providers declared after it. It
    // is reset here by hand, so its pages go while the objects they use still exist.
    ~Screen()
    {
        mdns->dispose();
        window.reset();
    }

    // Null while the navigator has no route, so a caller needs a pushed page before using the
    // result.
    QWidget *topPage() const { return root->currentRoute() ? root->currentRoute()->page() : nullptr; }
    QString topName() const { return root->currentRoute() ? root->currentRoute()->settings().name : QString(); }

    bool settled() const { return !root->isTransitionRunning() && !root->userGestureInProgress(); }

    QStringList toasts() const
    {
        QStringList out;
        for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
            out.append(toast->message());
        return out;
    }
};

// Polls a condition on the event loop; false after the limit (scaled for loaded machines).
inline QCoro::Task<bool> waitFor(std::function<bool()> condition, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // Checked only after the condition has failed, so a condition that holds at once gives
        // true even with a limit of zero.
        if (clock.elapsed() >= ::vhtest::waitBudget(int(limit.count())))
            co_return false;
        // Hands control back to the event loop, without which the awaited change could not happen.
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return true;
}

} // namespace deviceaddtest
