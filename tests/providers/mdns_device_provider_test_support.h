#pragma once

#include "support/test_registry.h"
#include "core/platform/connectivity_plugin.h"
#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <functional>
#include <memory>

namespace mdnstest {

// A connectivity monitor the test drives.
class FakeConnectivity : public ConnectivityPlugin {
public:
    QList<ConnectivityKind> kinds{ConnectivityKind::Wifi};
    Listener listener;
    bool failCurrent = false;
    bool isAvailable() const override { return true; }
    QList<ConnectivityKind> current() const override
    {
        if (failCurrent)
            throw std::runtime_error("connectivity query failed");
        return kinds;
    }
    void setListener(Listener l) override { listener = std::move(l); }
    void report(QList<ConnectivityKind> next)
    {
        kinds = next;
        if (listener)
            listener(next);
    }
};

// A provider with private services: its own preferences file, WebSocket client and monitor.
struct Rig {
    QTemporaryDir dir;
    std::unique_ptr<PreferencesUtils> prefs;
    std::unique_ptr<WebSocketService> ws;
    FakeConnectivity connectivity;
    std::unique_ptr<MdnsDeviceProvider> provider;
    std::function<QCoro::Task<std::optional<QString>>(QString)> localAddress;

    explicit Rig(MdnsDeviceProvider::Timings timings = fastTimings())
    {
        prefs = std::make_unique<PreferencesUtils>(dir.filePath(QStringLiteral("prefs.ini")));
        ws = std::make_unique<WebSocketService>();
        MdnsDeviceProvider::Services services;
        services.webSocket = ws.get();
        services.preferences = prefs.get();
        services.connectivity = &connectivity;
        services.localAddressFor = [this](QString target) -> QCoro::Task<std::optional<QString>> {
            if (localAddress)
                return localAddress(std::move(target));
            return loopback(std::move(target));
        };
        provider = std::make_unique<MdnsDeviceProvider>(services);
        provider->setTimings(timings);
    }

    static QCoro::Task<std::optional<QString>> loopback(QString)
    {
        co_return QStringLiteral("127.0.0.1");
    }

    static QCoro::Task<std::optional<QString>> otherSubnet(QString)
    {
        co_return QStringLiteral("192.168.1.7");
    }

    // Every interval shortened so a test sees a policy play out in well under a second.
    static MdnsDeviceProvider::Timings fastTimings()
    {
        using namespace std::chrono_literals;
        MdnsDeviceProvider::Timings t;
        t.heartbeatForeground = 10min; // tests that watch the heartbeat set their own
        t.heartbeatBackground = 10min;
        t.recentBusinessSuccess = 30ms; // the capabilities load after a connect is a business reply too
        t.businessRequestWindow = 30ms;
        return t;
    }
};

inline ServiceInfo device(const QString &address, const QString &sn, const QString &name = QStringLiteral("Den"))
{
    ServiceInfo d{.name = name, .hostName = address, .address = address, .port = 5000};
    if (!sn.isEmpty())
        d.sn = sn;
    return d;
}

// Waits on the provider's notifications until the condition holds; false after the limit.
inline QCoro::Task<bool> waitUntil(MdnsDeviceProvider *provider, std::function<bool()> condition, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        const qint64 left = ::vhtest::waitBudget(int(limit.count())) - clock.elapsed();
        if (left <= 0)
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(qMin<qint64>(left, 20)));
    }
    (void)provider;
    co_return true;
}

} // namespace mdnstest
