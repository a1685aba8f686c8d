// The DAC state object against the simulated DAC: requests per minute to a connected DAC that
// is idle and one that plays (counted from the simulator's request record; the polls run 5 times
// faster than in the app and the counters are scaled back to the app's minute), and the cost of
// applying a batch of 20 notifications.

#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/dac_netremote_client.h"
#include "data/services/dac_netremote_notify.h"
#include "providers/dac_device_provider.h"

#include "dac/sim_dac.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

using namespace std::chrono_literals;

namespace {

// Shortens both playback polls and the counting window by the same factor, so a window holds an
// app minute of polls.
constexpr int kSpeedUp = 5;
const QString kHost = QStringLiteral("127.0.147.60");
constexpr quint16 kPort = 7443;

void spin(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Takes the second non-empty part of the request path, so "/a/GET/b" gives "GET". A path with
// fewer parts gives an empty string, because value() returns a default instead of failing on a
// missing index.
QString operationOf(const devicesim::RecordedRequest &r)
{
    const QStringList parts = r.path.split(u'/', Qt::SkipEmptyParts);
    return parts.value(1);
}

// state.range(0): 0 idle (nothing loaded), 1 playing.
void BM_DacRequestsPerMinute(benchmark::State &state)
{
    devicesim::SimDacConfig config;
    config.address = QHostAddress(kHost);
    config.httpPort = 0;
    config.httpsPort = kPort;
    config.notifyHoldMs = 30000;
    devicesim::SimDac dac(config);
    QString error;
    if (!dac.start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const bool playing = state.range(0) == 1;
    // The idle state is put into the simulator before the connection is made, so the provider
    // already finds it on its first read. The texts are blanked, while the duration node is
    // removed altogether.
    if (!playing) {
        dac.setNodeXml(QStringLiteral("netRemote.play.status"), QStringLiteral("<u8>0</u8>"));
        for (const char *node : {"netRemote.play.info.name", "netRemote.play.info.artist", "netRemote.play.info.album",
                                 "netRemote.play.info.graphicUri"})
            dac.setNodeXml(QString::fromLatin1(node), QStringLiteral("<c8_array></c8_array>"));
        dac.removeNode(QStringLiteral("netRemote.play.info.duration"));
    }
    // The client is shared by the whole process. The lambda owns a copy of the pin, and the source
    // is emptied again at the end of the benchmark.
    DacNetRemoteClient::instance().setPinSource([pin = config.pin] { return pin; });
    QTemporaryDir dir;
    SecretStore secrets{SecretStore::Backend::MemoryOnly};
    PreferencesUtils prefs(dir.filePath(QStringLiteral("p.ini")), &secrets);
    prefs.init();
    DacDeviceProvider provider;
    provider.setStore(DacDeviceStateStore(&prefs));
    DacDeviceProvider::Timings t;
    // The two polls are scaled down from their defaults, while the discovery time is set to a
    // fixed short value.
    t.playbackPoll /= kSpeedUp;
    t.positionPoll /= kSpeedUp;
    t.discovery = 10ms;
    provider.setTimings(t);
    // Replaces the network scan with a scanner that finishes at once and finds nothing, so
    // discovery adds no traffic and no foreign device to the run. It is installed before
    // connecting, so a scan started by the connection already uses it.
    provider.discovery().setScannerFactory([](auto, auto, QString, std::chrono::milliseconds) {
        struct Silent : DacUndokDiscoveryService::Scanner {
            QCoro::Task<> startScanning() override { co_return; }
            QList<ServiceInfo> discoveredDevices() const override { return {}; }
            QCoro::Task<> dispose() override { co_return; }
        };
        return std::unique_ptr<DacUndokDiscoveryService::Scanner>(new Silent);
    });
    ServiceInfo device;
    device.name = QStringLiteral("Bench DAC-R4PRO");
    device.address = kHost;
    device.port = kPort;
    device.model = QStringLiteral("DAC-R4PRO");
    device.sn = QStringLiteral("BENCH-DAC");
    bool connected = false;
    auto connect = [&]() -> QCoro::Task<> { connected = co_await provider.connectToDevice(device); };
    // Starts the connection detached; it completes during the following spin.
    runDetached(connect(), QStringLiteral("bench connect"));
    spin(1500ms);
    if (!connected) {
        state.SkipWithError("no connection to the simulated DAC");
        return;
    }
    // 60000 / 5 is 12000 ms of real time and stands for one app minute, so the counts below are
    // reported without a further factor.
    const std::chrono::milliseconds window = 60000ms / kSpeedUp;
    QMap<QString, double> counts;
    double tunnelWrites = 0;
    for (auto _ : state) {
        // Drops the requests made while connecting, so they do not count as steady traffic.
        dac.clearRequests();
        spin(window);
        // Counts start afresh in each iteration; the counters describe the last one.
        counts.clear();
        for (const devicesim::RecordedRequest &r : dac.requests())
            counts[operationOf(r)] += 1;
        tunnelWrites = double(dac.tunnelWrites().size());
    }
    // value() gives 0 for an operation that was not seen, so a silent poll is reported as zero.
    state.counters["get_multiple_per_minute"] = counts.value(QStringLiteral("GET_MULTIPLE"));
    state.counters["tunnel_exchanges_per_minute"] = tunnelWrites;
    // The key is the whole path part, so GET_MULTIPLE and GET_NOTIFIES are not included in this
    // count.
    state.counters["position_reads_per_minute"] = counts.value(QStringLiteral("GET"));
    state.counters["long_polls_per_minute"] = counts.value(QStringLiteral("GET_NOTIFIES"));
    double all = 0;
    // Iterating a QMap yields its values. The sum also takes in operations that have no counter of
    // their own.
    for (double n : counts)
        all += n;
    state.counters["all_requests_per_minute"] = all;
    provider.dispose();
    // Removes the pin source from the client, which lives on after this function.
    DacNetRemoteClient::instance().setPinSource({});
}

// Measures just the call that applies a batch. There is no simulator, store or connection, and the
// event loop does not run during the timed loop, so work deferred to timers is not timed.
void BM_ApplyTwentyNotifications(benchmark::State &state)
{
    DacDeviceProvider provider;
    DacDeviceProvider::Timings t;
    // Kept short so that a refresh scheduled by the batch falls due within the 20 ms spin at the
    // end, while the provider still exists.
    t.delayedRefresh = 1ms;
    provider.setTimings(t);
    QList<DacNetRemoteNotify> batch;
    const QString tunnel = QStringLiteral("netRemote.platform.tunnel.app");
    // Four rounds of five entries make the 20 notifications. Within the batch each value differs
    // from the one before it of the same kind: the mute values are 0, 1, 0, 1 and the last tunnel
    // numbers 0, 1, 2, 0.
    for (int i = 0; i < 4; ++i) {
        batch.append({QStringLiteral("netRemote.play.position"), QVariant(qint64(1000 * i))});
        batch.append({QStringLiteral("netRemote.play.info.artist"), QVariant(QStringLiteral("Artist %1").arg(i))});
        batch.append({QStringLiteral("netRemote.sys.audio.mute"), QVariant(qint64(i % 2))});
        batch.append({tunnel, QVariant(QStringLiteral("103,1,%1").arg(i * 5))});
        batch.append({tunnel, QVariant(QStringLiteral("101,%1").arg(i % 3))});
    }
    for (auto _ : state)
        provider._applyNetRemoteNotifies(batch);
    spin(20ms);
}

} // namespace

// Each run counts for 12 s of real time, so one iteration per state is used.
BENCHMARK(BM_DacRequestsPerMinute)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyTwentyNotifications)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Event loops and timers need the application object, so it is created before the benchmarks
    // run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
