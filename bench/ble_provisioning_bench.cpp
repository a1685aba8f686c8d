// The whole Wi-Fi set-up of a DAC over the real Qt Bluetooth central against the mock BlueZ,
// with 100 networks listed and the DAC's waits scaled down: the run's time and the mean cost
// of one frame round trip (write, acknowledgement, the DAC's notified reply, parse): on the wall
// clock, and in this process's CPU time, the app's own share (goal: under 20 ms).

#include "data/services/ble_setup/fsapi_service.h"
#include "plugins/ble/qt_ble_plugin.h"

#include "mock_bluez.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <QCoro/QCoroTask>

#include <ctime>

using namespace std::chrono_literals;

namespace {

std::unique_ptr<MockBluez> g_bluez;
std::unique_ptr<QtBleCentralPlugin> g_central;
QString g_failure;

QCoro::Task<bool> provision(FsapiService *service, MockBluez *bluez)
{
    co_await service->connect(BleScanResult{MockBluez::kDacAddress, MockBluez::kDacName, -50});
    const bool entered = co_await service->enterSetupMode();
    bluez->send({{"cmd", "press_key"}});
    const bool ready = co_await service->waitForSetupReadyForWifiList(20s);
    const QList<WifiNetworkEntry> networks = co_await service->setupGetWifiList();
    co_await service->configureWifiNetwork(QStringLiteral("correct horse"), QStringLiteral("HomeNet"));
    const bool joined = co_await service->waitForWifiConnection();
    const std::optional<QString> ip = co_await service->waitForDeviceIP();
    const bool left = co_await service->exitSetupMode();
    co_await service->disconnect();
    co_return entered && ready && networks.size() == 100 && joined && ip.has_value() && left;
}

void BM_ProvisionOverMockBluez(benchmark::State &state)
{
    // Qt Bluetooth keeps the first system bus it met for the life of the process: one mock bus
    // and one central serve every repetition, and the DAC starts afresh for each.
    const nlohmann::json config = {{"extraNetworks", 99}, {"rsaNotReadyReads", 0}, {"connectingReads", 0}};
    if (!g_bluez && g_failure.isEmpty()) {
        auto bluez = std::make_unique<MockBluez>();
        if (bluez->start(config, &g_failure)) {
            g_bluez = std::move(bluez);
            g_central = std::make_unique<QtBleCentralPlugin>();
        } else if (g_failure.isEmpty()) {
            g_failure = QStringLiteral("the mock BlueZ did not start");
        }
    } else if (g_bluez && !g_bluez->reset(config)) {
        state.SkipWithError("the mock DAC did not start afresh");
        return;
    }
    if (!g_bluez) {
        state.SkipWithError(qPrintable(g_failure));
        return;
    }
    MockBluez &bluez = *g_bluez;
    QtBleCentralPlugin &central = *g_central;
    FsapiServiceTimings timings;
    // Only the DAC's own waits are scaled; the scan-finished wait ends on the DAC's notification.
    timings.setupModeSettle = 20ms;
    timings.setupStatePoll = 20ms;
    timings.scanFinishedCheck = 10ms;
    timings.rsaReadyPoll = 20ms;
    timings.wifiConnectionPoll = 20ms;
    timings.deviceIpPoll = 20ms;
    for (auto _ : state) {
        FsapiService service;
        service.setCentral(&central);
        service.setTimings(timings);
        QElapsedTimer clock;
        clock.start();
        const std::clock_t cpuStart = std::clock();
        const bool ok = QCoro::waitFor(provision(&service, &bluez));
        const double ms = double(clock.elapsed());
        // The app's own share: this process's CPU time (the mock BlueZ and the DAC are other processes).
        const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        if (!ok) {
            state.SkipWithError("the set-up did not complete");
            break;
        }
        bluez.send({{"cmd", "record"}});
        const auto record = bluez.waitForEvent(QStringLiteral("record"), 10000);
        const double frames = record ? double((*record)["frames"].size()) : 0;
        // The scaled waits of the run, so the round trips are counted on their own.
        const double waits = 20.0 * 4;
        state.counters["frames"] = frames;
        state.counters["wall_ms_per_round_trip"] = frames > 0 ? (ms - waits) / frames : 0;
        state.counters["app_cpu_ms_per_round_trip"] = frames > 0 ? cpuMs / frames : 0;
    }
}

} // namespace

BENCHMARK(BM_ProvisionOverMockBluez)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("VELMORA_SOURCE_DIR"))
        qputenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_central.reset();
    g_bluez.reset();
    return 0;
}
