// Requests per minute that a healthy, idle, connected player receives from the connection
// manager: the heartbeat alone, in the foreground and in the background, and while business
// replies keep arriving. The intervals run 10 times faster than in the app; the counters are
// scaled back to the app's minute.

#include "core/utils/task_utils.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "core/utils/preferences_utils.h"
#include "providers/mdns_device_provider.h"

#include "device_simulator.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;

namespace {

// Divides the heartbeat timings, the polling pause and the counting window alike, so a window
// catches as many requests as the undivided intervals would give in the app's time.
constexpr int kSpeedUp = 10;
const QString kHost = QStringLiteral("127.0.0.216");

// Runs a nested event loop for the given time. The benchmark body is plain synchronous code, so
// timers, sockets and suspended coroutines advance only while a loop like this one runs.
void spin(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

QCoro::Task<> keepBusy(bool *running)
{
    while (*running) {
        co_await DeviceClients::instance().connection().probeServiceCapabilities();
        // 1000 / 10 is a 100 ms pause. It starts once the probe has returned, so the real period
        // is the pause plus the time of the reply.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1000 / kSpeedUp)); // a screen polling every second
    }
}

// state.range(0): 0 background, 1 foreground, 2 foreground with business traffic.
void BM_IdleConnectedRequestsPerMinute(benchmark::State &state)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(kHost);
    devicesim::DeviceSimulator sim(config);
    QString error;
    if (!sim.start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QTemporaryDir dir;
    PreferencesUtils prefs(dir.filePath(QStringLiteral("p.ini")));
    WebSocketService ws;
    // The services are handed over as raw pointers, so ws and prefs are declared before the
    // provider and destroyed after it.
    MdnsDeviceProvider::Services services;
    services.webSocket = &ws;
    services.preferences = &prefs;
    MdnsDeviceProvider provider(services);
    // Starts from the provider's default values and divides them, which keeps the ratios between
    // intervals and windows.
    MdnsDeviceProvider::Timings t;
    t.heartbeatForeground /= kSpeedUp;
    t.heartbeatBackground /= kSpeedUp;
    t.heartbeatRetry /= kSpeedUp;
    t.softFailureWindow /= kSpeedUp;
    t.recentBusinessSuccess /= kSpeedUp;
    t.businessRequestWindow /= kSpeedUp;
    provider.setTimings(t);
    const int scenario = int(state.range(0));
    provider.setAppForeground(scenario != 0);
    bool connected = false;
    auto connect = [&]() -> QCoro::Task<> {
        connected = co_await provider.connectToDevice(ServiceInfo{.name = QStringLiteral("Bench"), .address = kHost});
    };
    // This only starts the connection; its result reaches the flag while the event loop runs in
    // the next line.
    runDetached(connect(), QStringLiteral("bench connect"));
    spin(300ms);
    if (!connected) {
        state.SkipWithError("no connection to the simulator");
        return;
    }
    // 60000 / 10 * 2 is 12000 ms of real time.
    const std::chrono::milliseconds window = std::chrono::milliseconds(60000) / kSpeedUp * 2; // two app minutes
    double heartbeatRequests = 0;
    double allRequests = 0;
    for (auto _ : state) {
        bool busy = scenario == 2;
        if (busy)
            runDetached(keepBusy(&busy), QStringLiteral("bench traffic"));
        // Lets the traffic settle before the record is cleared, so requests made while connecting
        // are not counted.
        spin(50ms);
        sim.http().clearRequests();
        spin(window);
        // The list is taken before the closing spin, so requests that arrive during those 50 ms
        // stay out of the count.
        const QList<devicesim::RecordedRequest> seen = sim.http().requests();
        busy = false;
        spin(50ms);
        allRequests = double(seen.size());
        heartbeatRequests = 0;
        for (const devicesim::RecordedRequest &r : seen) {
            if (r.path == QLatin1String("/service/ping"))
                ++heartbeatRequests;
        }
    }
    // The window covers two app minutes, hence the halving: 24 pings seen are reported as 12 per
    // minute.
    state.counters["heartbeat_requests_per_minute"] = heartbeatRequests / 2;
    state.counters["all_requests_per_minute"] = allRequests / 2;
    provider.dispose();
}

} // namespace

// One iteration is enough, since it already spends 12 s of real time counting.
BENCHMARK(BM_IdleConnectedRequestsPerMinute)->Arg(1)->Arg(0)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
