/*
 * Gives device provider tests a scan and a network interface list that they control, plus a bundle
 * of one provider with everything it depends on. The repository builds its scan through a factory
 * in the bundle, which keeps a raw pointer to it, so a test can publish device lists through the
 * same callbacks the repository passed in. Polling with waitFor covers results that arrive later
 * through the event loop.
 */
#pragma once

#include "support/test_registry.h"
#include "core/utils/network_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"
#include "data/repositories/device_repository.h"
#include "data/services/device_reachability_service.h"
#include "data/services/websocket_service.h"
#include "providers/device_provider.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vhtest {

// The repository's scan without multicast: the test publishes the device lists itself.
class FakeDeviceScan : public DeviceScan {
public:
    explicit FakeDeviceScan(DeviceRepository::ScanCallbacks callbacks)
        : m_callbacks(std::move(callbacks))
    {
    }
    QCoro::Task<> start() override
    {
        ++starts;
        // The start is counted before the throw, so a failed attempt still shows in starts. The
        // exception reaches whoever awaits the task.
        if (failStart)
            throw std::runtime_error("SocketException: bind failed");
        // Runs inside start(), so a list published from here reaches the repository before the
        // start has finished.
        if (onStart)
            onStart();
        co_return;
    }
    QCoro::Task<> stop() override
    {
        ++stops;
        co_return;
    }
    void dispose() override { ++disposes; }
    void publish(const QList<ServiceInfo> &devices) { m_callbacks.onDevicesChanged(devices); }

    int starts = 0;
    int stops = 0;
    int disposes = 0;
    bool failStart = false;
    std::function<void()> onStart;

private:
    DeviceRepository::ScanCallbacks m_callbacks;
};

class FakeInterfaces : public NetworkInterfaceProvider {
public:
    QList<NetworkInterfaceEntry> entries;
    QList<NetworkInterfaceEntry> interfaces() override { return entries; }
};

// One provider over its own preferences, WebSocket client, repository and reachability service.
struct ProviderFixture {
    QTemporaryDir dir;
    PreferencesUtils prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    WebSocketService ws;
    // Owned by the repository. It is declared before the repository so that this null initializer
    // cannot overwrite the pointer the factory stores.
    FakeDeviceScan *scan = nullptr;
    DeviceRepository repository{[this](DeviceRepository::ScanCallbacks callbacks) -> std::unique_ptr<DeviceScan> {
        auto s = std::make_unique<FakeDeviceScan>(std::move(callbacks));
        scan = s.get();
        return s;
    }};
    DeviceReachabilityService reachability;
    // Declared last because it holds pointers to the members above: it is built after them and
    // destroyed before them.
    DeviceProvider provider{&prefs, &ws, &repository, &reachability};

    ProviderFixture()
    {
        prefs.init();
        ws.setTimeScale(0.01);
    }
    // A reachability probe still on the wire ends by its own limit before the client goes.
    ~ProviderFixture()
    {
        QElapsedTimer t;
        t.start();
        while (ws.isProbing() && t.elapsed() < ::vhtest::waitBudget(10000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

inline ServiceInfo device(const QString &name, const QString &address, std::optional<QString> sn = std::nullopt,
                          std::optional<QString> model = std::nullopt)
{
    return ServiceInfo{.name = name, .hostName = address, .address = address, .model = std::move(model), .sn = std::move(sn)};
}

inline QCoro::Task<bool> waitFor(std::function<bool()> condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the first sleep, so one that already holds returns true at
    // once. A timeout gives false and does not fail the test itself, so callers have to check the
    // result.
    while (!condition()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return true;
}

} // namespace vhtest
