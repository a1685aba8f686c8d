// Probe requests of the Device tab while a discovery scan keeps notifying: ten saved players, a
// minute of scan notifications ten times a second, on a fake clock so a run takes milliseconds.
// The goal is at most one probe per device every 2 s: 30 in the minute, plus the first batch.
// Counters: probes_per_device_max (the busiest device), batches, goal (31).
#include "core/platform/connectivity_plugin.h"
#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "kit/navigation/app_scope.h"
#include "screens/device/device_screen_state.h"
#include "providers/mdns_device_provider.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

constexpr int kPlayers = 10;
// 600 ticks of 100 ms make up the fake minute.
constexpr int kTicks = 600;
constexpr int kTickMs = 100;
// 60000 / 2000 + 1 is 31: one probe for each 2 s of the minute and one for the first batch.
constexpr int kGoal = 60000 / 2000 + 1;

QCoro::Task<bool> answer(bool online)
{
    co_return online;
}

QCoro::Task<std::optional<int>> noLease()
{
    co_return std::nullopt;
}

QCoro::Task<> nothing()
{
    co_return;
}

QCoro::Task<std::optional<QString>> loopbackAddress()
{
    co_return QStringLiteral("127.0.0.1");
}

// Drives a task to its end from synchronous code; its result is dropped. The task is moved into
// the wrapper's parameter, so it lives in the coroutine frame, and the flag stays valid because
// the function does not return before it is set.
template <class Task>
void runToEnd(Task task)
{
    bool done = false;
    auto wrapper = [](Task inner, bool *flag) -> QCoro::Task<> {
        co_await std::move(inner);
        *flag = true;
    }(std::move(task), &done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Reports an unchanging Wi-Fi connection. The listener is discarded, so no connectivity change can
// disturb the scan being measured.
class WiredConnectivity : public ConnectivityPlugin {
public:
    bool isAvailable() const override { return true; }
    QList<ConnectivityKind> current() const override { return {ConnectivityKind::Wifi}; }
    void setListener(Listener) override {}
};

void BM_ProbesDuringNotifyingScan(benchmark::State &state)
{
    QTemporaryDir dir;
    PreferencesUtils prefs(dir.filePath(QStringLiteral("prefs.ini")));
    QList<QVariantMap> saved;
    for (int i = 0; i < kPlayers; ++i)
        saved.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("Player %1").arg(i)},
                                 {QStringLiteral("address"), QStringLiteral("127.0.11.%1").arg(20 + i)},
                                 {QStringLiteral("port"), 5000},
                                 {QStringLiteral("model"), QStringLiteral("CORVI-R4")},
                                 {QStringLiteral("sn"), QStringLiteral("PACE-%1").arg(i)},
                                 {QStringLiteral("lastConnectedTime"), QStringLiteral("2025-05-01T10:00:00.000")}});
    prefs.saveRecentDevices(saved);
    WebSocketService ws;
    // Reconnecting on its own would add activity that is not part of the measurement.
    ws.setAutoReconnectEnabled(false);
    WiredConnectivity connectivity;
    MdnsDeviceProvider::Services mdnsServices;
    mdnsServices.webSocket = &ws;
    mdnsServices.preferences = &prefs;
    mdnsServices.connectivity = &connectivity;
    mdnsServices.localAddressFor = [](QString) { return loopbackAddress(); };
    MdnsDeviceProvider mdns(mdnsServices);

    int maxPerDevice = 0;
    int batches = 0;
    for (auto _ : state) {
        // The screen, the clock and the probe table are declared before the tab, whose callbacks
        // refer to them, so they outlive it. They are new in each iteration, whereas the mDNS
        // provider is shared by all.
        QWidget screen;
        AppScope::publish(&screen, &mdns);
        qint64 clockMs = 1000000;
        QHash<QString, int> probes;
        DeviceScreenState::Services services;
        // Time for the tab moves only when the tick loop below advances this variable, however
        // fast the loop really runs.
        services.monotonicMs = [&clockMs] { return clockMs; };
        // Half the players answer; none is dialled.
        services.healthProbe = [&probes](QString host, int, std::chrono::milliseconds) {
            // Counts by address at the moment a probe is asked for, whether or not the player then
            // answers.
            ++probes[host];
            return answer(host.section(u'.', 3).toInt() % 2 == 0);
        };
        services.localAddressFor = [](QString) { return loopbackAddress(); };
        services.wifiName = [] { return std::optional<QString>(); };
        services.startScanIfIdle = [] { return noLease(); };
        services.stopScan = [](QString, int) { return nothing(); };
        services.connectivityKinds = [] { return QList<ConnectivityKind>{ConnectivityKind::Wifi}; };
        services.preferences = &prefs;
        DeviceScreenState tab(&screen, services);
        tab._initializeMdnsProvider();
        // Waits for the saved players to be loaded, so the ticks that follow have devices to
        // probe.
        runToEnd(tab._loadManagedDevices());
        for (int tick = 0; tick < kTicks; ++tick) {
            // The clock moves first, so the notification is judged at the new time. Handling
            // events afterwards lets a probe batch it started make progress before the next tick.
            clockMs += kTickMs;
            tab._handleMdnsDevicesChanged();
            QCoreApplication::processEvents();
        }
        // A batch may still be running after the last tick; its probes must be in the table before
        // it is read.
        while (tab.isProbeInProgress())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Reset here, so the counters show the last iteration instead of a maximum over all of
        // them.
        maxPerDevice = 0;
        for (int count : std::as_const(probes))
            maxPerDevice = std::max(maxPerDevice, count);
        batches = tab.probeBatches();
        tab.dispose();
    }
    state.counters["probes_per_device_max"] = maxPerDevice;
    state.counters["batches"] = batches;
    state.counters["goal"] = kGoal;
    // Turns a missed goal into a reported error: 31 probes to one device pass, 32 do not.
    if (maxPerDevice > kGoal)
        state.SkipWithError("more than one probe per device every 2 s");
    mdns.dispose();
}
BENCHMARK(BM_ProbesDuringNotifyingScan)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, which reads it. Unlike a default, this replaces a
    // platform chosen by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
