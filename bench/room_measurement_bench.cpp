// The room measurement: building and serialising the staging request of a designed room (8192
// taps and the report; goal 20 ms), and the UI thread's largest event-loop lateness during a whole
// measurement against the simulated player with the fake microphone, the design on its worker
// included (goal 16 ms).
#include "room_measurement_wizard_support.h"

#include "audio/ordered_variant_map.h"
#include "data/services/device_clients.h"
#include "screens/sound/room_measurement_wizard/room_measurement_wizard_views.h"
#include "screens/sound/room_measurement_wizard_state.h"
#include "providers/sound_processing_provider.h"

#include "device_simulator.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

using namespace roommeasuretest;
using Json = nlohmann::ordered_json;

namespace {

const QString kHost = QStringLiteral("127.0.171.40");

// The simulated player on its own thread, as a real player answers while the app works.
class SimulatorThread : public QThread {
public:
    // Released once the start has been tried. started is written before that and read after the
    // acquire, which orders the two threads without a lock.
    QSemaphore ready;
    bool started = false;

protected:
    void run() override
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.sn = QStringLiteral("ROOM-BENCH");
        // Made inside run() so that it lives on this thread and is served by the exec() below; it
        // is destroyed after quit() ends that loop.
        devicesim::DeviceSimulator sim(config);
        QString error;
        started = sim.start(&error);
        if (!started)
            fprintf(stderr, "simulator: %s\n", qPrintable(error));
        // Released after a failed start too, or ensureSimulator() would block for ever.
        ready.release();
        if (started)
            exec();
    }
};

SimulatorThread *g_sim = nullptr;

// The first call starts the player and waits for the outcome; later calls return the same answer,
// so a failed start is not tried again.
bool ensureSimulator()
{
    if (!g_sim) {
        g_sim = new SimulatorThread;
        g_sim->start();
        g_sim->ready.acquire();
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Room Bench")));
    }
    return g_sim->started;
}

// processEvents() returns as soon as nothing is pending, so this spins instead of sleeping and
// adds no wake-up delay to a lateness measured meanwhile. It does not report a spent budget: the
// caller checks its own flag.
void runUntil(const std::function<bool()> &done, int budgetMs = 600000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < budgetMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A design result of the full size: 8192 taps per side and the curves at 512 frequencies.
OrderedVariantMap fullSizeResult()
{
    // A decaying sine, down to about 1e-4 of its first amplitude at the end. Its values need many
    // decimal digits; round ones would make the serialised request too small.
    QList<double> taps(8192);
    for (int i = 0; i < taps.size(); ++i)
        taps[i] = std::sin(i * 0.37) * std::exp(-i / 900.0) * 0.123456789;
    QList<double> curve(512);
    for (int i = 0; i < curve.size(); ++i)
        curve[i] = std::cos(i * 0.05) * 7.891234;
    // Eleven curves of 512 values, 5632 numbers in all. frequencyHz holds the same cosine as the
    // others: the result stands for the size of a design, not for a real one.
    OrderedVariantMap curves;
    for (const char *key : {"frequencyHz", "leftBeforeDb", "leftMinimumDb", "leftMaximumDb", "leftPredictedDb", "leftCorrectionDb",
                            "rightBeforeDb", "rightMinimumDb", "rightMaximumDb", "rightPredictedDb", "rightCorrectionDb"})
        curves.insert(QString::fromLatin1(key), QVariant::fromValue(curve));
    QVariantList peaks;
    for (int i = 0; i < 8; ++i)
        peaks.append(QVariantMap{{QStringLiteral("frequencyHz"), 40 + 30 * i}, {QStringLiteral("gainDb"), -3.25 - i}});
    return orderedRecord({{QStringLiteral("leftTaps"), QVariant::fromValue(taps)},
                          {QStringLiteral("rightTaps"), QVariant::fromValue(taps)},
                          {QStringLiteral("sampleRate"), 48000},
                          {QStringLiteral("preampMillibels"), -350},
                          {QStringLiteral("leftSnrDb"), 42.5},
                          {QStringLiteral("rightSnrDb"), 41.0},
                          {QStringLiteral("algorithmVersion"), 3},
                          {QStringLiteral("measurementPointCount"), 3},
                          {QStringLiteral("correctionStartHz"), 40},
                          {QStringLiteral("correctionEndHz"), 300},
                          {QStringLiteral("correctionFadeOutHz"), 600},
                          {QStringLiteral("maximumOutputSampleRate"), 192000},
                          {QStringLiteral("leftStablePeakCount"), 8},
                          {QStringLiteral("rightStablePeakCount"), 8},
                          {QStringLiteral("correctionStrength"), 1.0},
                          {QStringLiteral("leftCorrectionPeaks"), peaks},
                          {QStringLiteral("rightCorrectionPeaks"), peaks},
                          {QStringLiteral("curves"), QVariant::fromValue(curves)}});
}

// Starts from an explicit array because a default Json is null: an empty list then gives [] and
// not null.
Json numbers(const QList<double> &values)
{
    Json list = Json::array();
    for (double value : values)
        list.push_back(value);
    return list;
}

// The fake microphone, timing its own rendering of what the microphone heard: that is the
// stand-in's work on the UI thread, not the app's.
class TimedFakeChannel : public FakeCaptureChannel {
public:
    using FakeCaptureChannel::FakeCaptureChannel;
    double worstRenderMs = 0;
    // The wall clock of the benchmark and the spans the rendering took on it.
    const QElapsedTimer *wall = nullptr;
    QList<std::pair<qint64, qint64>> renders;
    QCoro::Task<QVariant> stopRoomMeasurementRecording() override
    {
        // Without a started wall clock worstRenderMs is still kept, but no span is recorded.
        const qint64 from = wall && wall->isValid() ? wall->nsecsElapsed() : 0;
        QElapsedTimer t;
        t.start();
        // A QCoro task runs as soon as it is called, up to its first suspension, so the rendering
        // falls within this call. The await further down is left out of the time.
        QCoro::Task<QVariant> reply = FakeCaptureChannel::stopRoomMeasurementRecording();
        worstRenderMs = std::max(worstRenderMs, double(t.nsecsElapsed()) / 1e6);
        if (wall && wall->isValid())
            renders.append({from, wall->nsecsElapsed()});
        co_return co_await std::move(reply);
    }
    // The part of [a, b] not spent rendering.
    qint64 outsideRenders(qint64 a, qint64 b) const
    {
        // Subtracts the overlap of each span with [a, b]: for a gap from 100 to 130 and a render
        // from 110 to 125, 15 remain. A span outside the gap gives a negative overlap, which max()
        // turns into 0.
        qint64 gap = b - a;
        for (const auto &[from, to] : renders)
            gap -= std::max<qint64>(0, std::min(b, to) - std::max(a, from));
        return gap;
    }
};

// The report document and the request body the player receives, serialised as sent.
void BM_StageRequest(benchmark::State &state)
{
    auto clock = std::make_shared<ScaledClock>();
    FakeCaptureChannel channel(clock);
    SoundProcessingProvider provider{DeviceClients::instance().soundProcessing()};
    RoomMeasurementWizardState::Options o;
    o.channel = &channel;
    o.clock = clock;
    // Serves only _buildReportJson() here, so initState() is not called and no measurement runs.
    RoomMeasurementWizardState wizard(provider, o);
    const OrderedVariantMap result = fullSizeResult();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QList<double> left = result.value(QStringLiteral("leftTaps")).value<QList<double>>();
        const QList<double> right = result.value(QStringLiteral("rightTaps")).value<QList<double>>();
        Json body = Json::object();
        // ordered_json writes the keys in the order they are set here. Constant values keep
        // request_bytes the same in each round.
        body["profileId"] = "LF3_GQLL7VATQ8";
        body["name"] = "Room profile 1";
        body["createdAtEpochMs"] = 1700000000000LL;
        body["sampleRate"] = 48000;
        body["preampMillibels"] = -350;
        body["leftTaps"] = numbers(left);
        body["rightTaps"] = numbers(right);
        body["report"] = wizard._buildReportJson(result, QStringLiteral("LF3_GQLL7VATQ8"), int(left.size()));
        const std::string text = body.dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["request_bytes"] = double(bytes);
}
BENCHMARK(BM_StageRequest)->Unit(benchmark::kMillisecond)->Iterations(20);

// A whole separate-mode measurement, design and staging included, on the wizard's clock run ten
// times faster than the wall clock. A 1 ms probe timer records how late the event loop serves it.
void BM_MeasurementEventLoopLateness(benchmark::State &state)
{
    if (!ensureSimulator()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    double worstMs = 0;
    // The worst values run over all rounds; this one is overwritten by each round and so reports
    // the last.
    double totalMs = 0;
    double fakeMs = 0;
    double worstAppMs = 0;
    for (auto _ : state) {
        auto clock = std::make_shared<ScaledClock>(10.0);
        TimedFakeChannel channel(clock);
        channel.inputs = {FakeCaptureChannel::input(QStringLiteral("mic:bottom"), QStringLiteral("builtIn"), true, false)};
        GrantingPermissions permissions;
        ScriptedPicker picker;
        SoundProcessingProvider provider{DeviceClients::instance().soundProcessing()};
        RoomMeasurementWizardState::Options o;
        o.deviceSerial = QStringLiteral("ROOM-BENCH");
        o.channel = &channel;
        o.permissions = &permissions;
        o.filePicker = &picker;
        o.clock = clock;
        o.namePrompt = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        // Options holds plain pointers to the channel, permissions and picker, so these are
        // declared earlier and outlive the wizard.
        RoomMeasurementWizardState wizard(provider, o);
        wizard.initState();

        QElapsedTimer wall;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        // -1 until the first tick, which has no earlier one to measure from.
        qint64 last = -1;
        qint64 worstNs = 0;
        qint64 worstAppNs = 0;
        channel.wall = &wall;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = wall.nsecsElapsed();
            if (last >= 0) {
                // The interval of 1 ms is taken off the gap, so 40 ms between ticks is 39 ms late.
                // If 35 ms of that gap were rendering, the app's share below is 4 ms.
                worstNs = std::max(worstNs, now - last - 1000000);
                worstAppNs = std::max(worstAppNs, channel.outsideRenders(last, now) - 1000000);
            }
            last = now;
        });
        bool done = false;
        bool ok = false;
        wall.start();
        probe.start();
        // The coroutine reaches its captures through this lambda object, so the lambda has to stay
        // alive until the coroutine ends; calling a temporary would leave them dangling after the
        // first suspension.
        auto measure = [&]() -> QCoro::Task<> {
            // The report is generated only after the positions were measured, and ok stays true
            // only if the wizard then stands at the complete stage.
            ok = co_await measureAllPositions(wizard, ChannelMeasurementMode::separate);
            if (ok) {
                co_await wizard._generateReport();
                ok = wizard.stage() == MeasurementStage::complete;
            }
            done = true;
        };
        QCoro::Task<> task = measure();
        runUntil([&] { return done; });
        // Stopped before the discard below, so that clean-up does not enter the lateness.
        probe.stop();
        totalMs = double(wall.elapsed());
        if (!ok) {
            // SkipWithError() only marks the run; the break is needed to leave the loop.
            state.SkipWithError("the measurement did not reach the result");
            break;
        }
        worstMs = std::max(worstMs, double(worstNs) / 1e6);
        worstAppMs = std::max(worstAppMs, double(worstAppNs) / 1e6);
        fakeMs = std::max(fakeMs, channel.worstRenderMs);
        // Leave the player as it was for the next round.
        bool discarded = false;
        auto discard = [&]() -> QCoro::Task<> {
            co_await provider.discardCandidate();
            discarded = true;
        };
        QCoro::Task<> discarding = discard();
        runUntil([&] { return discarded; }, 10000);
    }
    state.counters["worst_lateness_ms"] = worstMs;
    state.counters["measurement_ms"] = totalMs;
    state.counters["fake_microphone_render_worst_ms"] = fakeMs;
    // The lateness with the fake microphone's rendering taken out: the app's own share.
    state.counters["worst_lateness_app_ms"] = worstAppMs;
}
BENCHMARK(BM_MeasurementEventLoopLateness)->Unit(benchmark::kMillisecond)->Iterations(2);

// The ring animation's frame atlas, generated off the UI thread (goal 300 ms), and the memory it
// holds while animating (one atlas, about 41 MB).
void BM_RingAtlasGeneration(benchmark::State &state)
{
    QObject receiver;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString asset = MagicRingsAtlasCache::assetFor(SoundFieldChannel::combined);
        QElapsedTimer t;
        t.start();
        bool ready = false;
        // A cached atlas comes back at once, one still to be made through the callback; either
        // ends the wait. The evict() below makes the next round generate again.
        std::optional<QImage> now = MagicRingsAtlasCache::resolve(asset, &receiver, [&](QImage) { ready = true; });
        runUntil([&] { return ready || now.has_value(); }, 30000);
        // Manual time in seconds, taken before the eviction so that only the wait for the atlas
        // counts.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Has to be read while the atlas is still held.
        bytes = MagicRingsAtlasCache::bytes();
        MagicRingsAtlasCache::evict(asset);
    }
    state.counters["atlas_bytes"] = double(bytes);
    state.counters["held_after_release"] = double(MagicRingsAtlasCache::count());
}
BENCHMARK(BM_RingAtlasGeneration)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so the variable has to be
    // set before it. offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keeps the user's own settings and cache out of the run; the directory is removed when main()
    // returns.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    // Per-request log lines would measure the terminal.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DeviceClients::instance().http().clearMdnsDevice();
    // Null when a filter on the command line left out the benchmark that starts the player. A
    // QThread must not be deleted while it runs, hence quit() and then wait().
    if (g_sim) {
        g_sim->quit();
        g_sim->wait();
        delete g_sim;
    }
    return 0;
}
