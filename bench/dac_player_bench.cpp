// The DAC player and settings pages offscreen against the simulated DAC on loopback.
// - The player while the DAC plays: a position notification every 100 ms for 60 ticks, each one
//   rebuilding and repainting the page. Reported: rebuild and paint per tick (goal: under 2 ms).
// - The settings load with each of its five optional reads delayed by 500 ms at the DAC.
//   Reported: the load's time beside the same load without delays; the optional reads run
//   together, so the difference is about one delay, not five.

#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/dac_netremote_client.h"
#include "data/services/dac_netremote_settings_service.h"
#include "kit/navigation/app_scope.h"
#include "screens/dac_player_screen/dac_player_screen.h"
#include "providers/dac_device_provider.h"
#include "providers/theme_provider.h"

#include "dac/sim_dac.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("127.0.161.70");
constexpr quint16 kPort = 7443;

// Connecting and page updates need a running event loop, which the synchronous benchmark body
// provides through this call.
void spin(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Setup shared by both benchmarks: simulator, pin source, preferences and a saved device. Members
// are destroyed in reverse order, so prefs goes before the secrets it points to and before its
// directory. Call start() before using dac or prefs, which are null until then.
struct Rig {
    devicesim::SimDacConfig config;
    std::unique_ptr<devicesim::SimDac> dac;
    QTemporaryDir dir;
    SecretStore secrets{SecretStore::Backend::MemoryOnly};
    std::unique_ptr<PreferencesUtils> prefs;
    ServiceInfo device;

    bool start(QString *error)
    {
        config.address = QHostAddress(kHost);
        config.httpPort = 0;
        config.httpsPort = kPort;
        config.notifyHoldMs = 30000;
        // The simulator takes its configuration on construction, so it is created here, after the
        // fields above are filled in.
        dac = std::make_unique<devicesim::SimDac>(config);
        if (!dac->start(error))
            return false;
        // The pin is copied into the lambda, which therefore does not refer back to this object.
        DacNetRemoteClient::instance().setPinSource([pin = config.pin] { return pin; });
        prefs = std::make_unique<PreferencesUtils>(dir.filePath(QStringLiteral("p.ini")), &secrets);
        prefs->init();
        device.name = QStringLiteral("Bench DAC-R4PRO");
        device.address = kHost;
        device.hostName = kHost;
        device.port = kPort;
        device.model = QStringLiteral("DAC-R4PRO");
        device.sn = QStringLiteral("BENCH-DAC-PLAYER");
        // Stores the device in the preferences, where the separate stores made later over the same
        // preferences can find it.
        DacDeviceStateStore(prefs.get()).saveConfiguredDevice(device, DacSaveOptions());
        return true;
    }
    // Runs on early returns from a benchmark too, so the process-wide client does not keep this
    // pin source for the next one.
    ~Rig() { DacNetRemoteClient::instance().setPinSource({}); }
};

void BM_DacPlayerRebuildPerPositionTick(benchmark::State &state)
{
    // Declared first and so destroyed last, after the provider and the window that work on its
    // preferences and simulator.
    Rig rig;
    QString error;
    if (!rig.start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    DacDeviceProvider provider;
    provider.setStore(DacDeviceStateStore(rig.prefs.get()));
    DacDeviceProvider::Timings t;
    // The run takes about 2.5 s of setup and 60 ticks of 100 ms, some 8.5 s, so the 60 s poll
    // interval keeps periodic refreshes out of the samples.
    t.playbackPoll = 60s;
    t.discovery = 10ms;
    provider.setTimings(t);
    bool connected = false;
    // Everything is passed as parameters, which live in the coroutine frame. A capture would live
    // in the lambda object instead.
    auto connect = [](DacDeviceProvider *p, ServiceInfo d, bool *done) -> QCoro::Task<> { *done = co_await p->connectToDevice(d); };
    runDetached(connect(&provider, rig.device, &connected), QStringLiteral("bench connect"));
    spin(2000ms);
    // The connection runs detached, so this flag is the one sign of its outcome here.
    if (!connected) {
        state.SkipWithError("no connection to the simulated DAC");
        return;
    }

    // Theme and provider come before the window in this scope, so the window and its page are
    // destroyed first.
    ThemeProvider theme;
    QWidget window;
    AppScope::publish(&window, &theme);
    AppScope::publish(&window, &provider);
    window.resize(402, 874);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout gives the page to the window, which owns and deletes it.
    layout->addWidget(new DacPlayerScreen);
    window.show();
    // Keeps the first show and paint out of the samples.
    spin(500ms);

    std::vector<double> costs;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer work;
        work.start();
        // The increment comes first, so the positions run from 1000 to 60000. Each tick brings a
        // new value, which leaves the page something to update.
        provider._applyNetRemoteNotifies({{QStringLiteral("netRemote.play.position"), QVariant(qint64(1000 * ++i))}});
        // Events posted by the notification are handled before the forced paint, so both the
        // rebuild and its result are inside the sample.
        QCoreApplication::processEvents();
        window.repaint();
        costs.push_back(double(work.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        // Fills the tick up to 100 ms: after 2 ms of work it waits 98 ms, after more than 100 ms
        // it waits 0.
        spin(std::chrono::milliseconds(std::max<qint64>(0, 100 - work.elapsed())));
        state.ResumeTiming();
    }
    std::sort(costs.begin(), costs.end());
    if (!costs.empty()) {
        double sum = 0;
        for (double c : costs)
            sum += c;
        state.counters["ms_per_tick_mean"] = sum / double(costs.size());
        // Of 60 sorted samples this takes index 60 * 95 / 100 = 57, the 58th smallest.
        state.counters["ms_per_tick_p95"] = costs[std::min(costs.size() - 1, costs.size() * 95 / 100)];
        state.counters["ms_per_tick_max"] = costs.back();
    }
    window.hide();
    provider.dispose();
    spin(200ms);
}

// Starts one settings load and turns the event loop by hand until it reports its end or 15 s have
// passed, then returns the elapsed milliseconds. The clock starts before the load does, so the
// requests it sends at once are included.
double loadMs(const Rig &rig)
{
    DacNetRemoteSettingsService service{DacDeviceStateStore(rig.prefs.get())};
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    // The service is taken by value, so the coroutine frame holds its own copy for as long as the
    // load is suspended.
    auto load = [](DacNetRemoteSettingsService s, ServiceInfo d, bool *finished) -> QCoro::Task<> {
        // An exception must not skip the flag below, or the waiting loop would run on to its time
        // limit.
        try {
            co_await s.loadSettings(d);
        } catch (...) {
        }
        *finished = true;
    };
    runDetached(load(service, rig.device, &done), QStringLiteral("bench settings load"));
    // Each turn handles pending events for at most about 5 ms, so the end of the load is noticed
    // soon after it happens.
    while (!done && clock.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(clock.nsecsElapsed()) / 1e6;
}

void BM_DacSettingsLoadWithDelayedOptionalReads(benchmark::State &state)
{
    Rig rig;
    QString error;
    if (!rig.start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QStringList optional = {
        QStringLiteral("netRemote.sys.info.modelName"),         QStringLiteral("netRemote.bluetooth.discoverableState"),
        QStringLiteral("netRemote.bluetooth.bms.state"),        QStringLiteral("netRemote.bluetooth.bmr.connectStatus"),
        QStringLiteral("netRemote.bluetooth.connectedDevices"),
    };
    loadMs(rig); // the first load opens the TLS connection
    std::vector<double> plain, delayed;
    for (auto _ : state) {
        // The previous iteration left 500 ms on these nodes, so the delays are reset before the
        // plain load is timed.
        for (const QString &node : optional)
            rig.dac->setNodeDelayMs(node, 0);
        plain.push_back(loadMs(rig));
        // Reads made one after another would add 5 * 500 = 2500 ms; reads made together add about
        // 500 ms.
        for (const QString &node : optional)
            rig.dac->setNodeDelayMs(node, 500);
        delayed.push_back(loadMs(rig));
    }
    // Returns 0 for an empty list, which avoids a division by zero.
    auto mean = [](const std::vector<double> &v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return v.empty() ? 0.0 : sum / double(v.size());
    };
    state.counters["load_ms_without_delay"] = mean(plain);
    state.counters["load_ms_with_500ms_delays"] = mean(delayed);
    // Plain and delayed loads alternate within each iteration, so a slow drift of the machine
    // affects both means and largely cancels here.
    state.counters["added_ms"] = mean(delayed) - mean(plain);
}

} // namespace

BENCHMARK(BM_DacPlayerRebuildPerPositionTick)->Iterations(60)->Unit(benchmark::kMillisecond);
// Each iteration makes one plain and one delayed load, so each mean rests on five loads.
BENCHMARK(BM_DacSettingsLoadWithDelayedOptionalReads)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin on construction. A platform
    // set by the caller is respected.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
