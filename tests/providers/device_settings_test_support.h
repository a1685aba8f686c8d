/*
 * Sets up a settings provider against a simulated player and hands its time to the test: the clock
 * is a plain number, pauses are recorded and return at once, and delayed work waits in a list
 * until runScheduled(). start() brings up the simulator, points the API client at it and then
 * builds the provider. shutdown() takes these down again, the simulator last. The API client is a
 * singleton that outlives the rig, so a test that skips shutdown() leaves its device set there.
 */
#pragma once

#include "support/test_registry.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "providers/device_settings_provider.h"

#include "device_simulator.h"
#include "sim_settings_routes.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>

namespace settingstest {

using json = nlohmann::ordered_json;
using std::chrono::milliseconds;

inline ServiceInfo device(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = 5000};
}

inline QCoro::Task<bool> waitUntil(std::function<bool()> done, int timeoutMs = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The limit is checked after done(), so a condition that turns true during the last sleep
        // still counts as met.
        if (t.elapsed() > ::vhtest::waitBudget(timeoutMs))
            co_return false;
        // Suspending returns to the event loop, which has to run for sockets and timers on this
        // thread to make progress.
        co_await QCoro::sleepFor(milliseconds(5));
    }
    co_return true;
}

// One simulated player, the app's API client pointed at it, a WebSocket client of its own and
// a provider whose clock, pauses and delayed re-reads the test drives.
struct SettingsRig {
    DeviceClients &api = DeviceClients::instance();
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<DeviceSettingsProvider> provider;
    std::optional<bool> httpUsable = true;
    qint64 nowMs = 10'000;
    QList<milliseconds> sleeps;
    QList<milliseconds> scheduledDelays;
    // Filled in step with scheduledDelays, but runScheduled() empties this list alone, so after a
    // run the indexes of the two no longer match.
    QList<std::function<void()>> scheduled;
    QStringList logs;

    bool start(const QString &host, devicesim::SimSeries series)
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(host);
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        if (!sim->start(&error)) {
            qWarning() << error;
            return false;
        }
        sim->settings().reset(series);
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(device(host));
        makeProvider();
        return true;
    }

    void makeProvider()
    {
        // The old provider holds a raw pointer to the old socket, so it has to go before ws is
        // replaced.
        provider.reset();
        ws = std::make_unique<WebSocketService>();
        ws->setAutoReconnectEnabled(false);
        provider = std::make_unique<DeviceSettingsProvider>(&api, ws.get());
        provider->setHttpMainConnectionChecker([this] { return httpUsable; });
        provider->setClock([this] { return nowMs; });
        provider->setSleep([this](milliseconds d) -> QCoro::Task<> {
            sleeps.append(d);
            co_return;
        });
        provider->setScheduler([this](milliseconds d, std::function<void()> action) {
            scheduledDelays.append(d);
            scheduled.append(std::move(action));
        });
        provider->setLogObserver([this](const QString &line) { logs.append(line); });
    }

    void runScheduled()
    {
        // Working on a copy lets an action schedule more work: the new entry lands in the emptied
        // list and waits for the next call.
        const auto actions = scheduled;
        scheduled.clear();
        for (const auto &action : actions)
            action();
    }

    QString wsUrl() const { return QStringLiteral("ws://") + sim->config().address.toString() + QStringLiteral(":5100"); }

    devicesim::SimSettings &state() { return sim->settings(); }
    QList<devicesim::RecordedRequest> requests(const QString &path) const { return sim->requests(path); }
    // Gives a null value when no command was sent and a discarded one when the body is not JSON;
    // neither case throws.
    json lastCommand() const
    {
        const auto r = sim->requests(QStringLiteral("/settings/command"));
        return r.isEmpty() ? json() : json::parse(r.last().body.toStdString(), nullptr, false);
    }
    int commandCount() const { return int(sim->requests(QStringLiteral("/settings/command")).size()); }
    // Frames the app sent on the WebSocket, pings left out.
    QStringList wsFrames() const
    {
        QStringList frames;
        for (const QString &text : sim->webSocketMessages()) {
            if (!text.contains(QLatin1String("\"ping\"")) && !text.contains(QLatin1String("get_device_product_info")))
                frames.append(text);
        }
        return frames;
    }

    void shutdown()
    {
        // The provider goes before the socket it points to. The null check lets this run after a
        // start() that failed before makeProvider().
        provider.reset();
        if (ws)
            ws->disconnect();
        ws.reset();
        api.http().clearMdnsDevice();
        sim.reset();
    }
};

} // namespace settingstest
