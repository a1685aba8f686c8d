// Room-correction design: the whole design of a separate-mode measurement of three positions (six
// recordings of 7.45 s at 48 kHz) with the time of each phase, the peak resident growth of one
// design, the UI thread's timer lateness while a worker designs, and the parse of a 512 KiB
// calibration file. Goals: design <= 1.5 s on one core, lateness <= 16 ms, growth < 150 MB,
// parse <= 20 ms.
#include "audio/microphone_calibration.h"
#include "audio/room_correction_design_runner.h"
#include "audio/room_correction_dsp.h"
#include "audio/room_correction_capture.h"
#include "audio/room_correction_dsp_internal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace {

// The sweep through a room with a 60 Hz and a 120 Hz mode (two resonators), then noise.
QByteArray recording(unsigned seed, double modeGain)
{
    const auto sweep = room_correction_detail::generateSweep(6000);
    // 7.45 s at 48 kHz. The loop below writes without a bounds check, so the sweep may hold at
    // most 357600 - 33637 = 323963 samples; what it does not reach stays silent until the noise is
    // added.
    std::vector<double> out(357600, 0.0);
    const std::size_t start = 700 * 48 + 37;
    const double r1 = 0.9995, r2 = 0.999;
    const double w1 = 2 * M_PI * 60.0 / 48000.0, w2 = 2 * M_PI * 120.0 / 48000.0;
    double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    for (std::size_t i = 0; i < sweep.size(); ++i) {
        const double x = sweep[i];
        // Two-pole resonator, with a1 and a2 its last two outputs. The shift below moves a1 into
        // a2 before a1 is overwritten; the other order would lose the older value.
        const double y1 = x + 2 * r1 * std::cos(w1) * a1 - r1 * r1 * a2;
        a2 = a1;
        a1 = y1;
        const double y2 = x + 2 * r2 * std::cos(w2) * b1 - r2 * r2 * b2;
        b2 = b1;
        b1 = y2;
        // The resonators amplify strongly at their own frequency, by about 127000 at 60 Hz, so
        // 2e-6 brings that mode to about a quarter of the sweep's level for a modeGain of 1.
        out[start + i] = 0.4 * x + modeGain * 2e-6 * (y1 + y2);
    }
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1e-4);
    QByteArray pcm(qsizetype(out.size()) * 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Full scale is 32768, one more than qint16 holds, so the clamp has to come before the
        // cast. The noise deviation of 1e-4 is about 3.3 steps here.
        const auto v = qint16(std::clamp(std::round((out[i] + noise(random)) * 32768.0), -32768.0, 32767.0));
        pcm[qsizetype(2 * i)] = char(quint16(v) & 0xff);
        pcm[qsizetype(2 * i + 1)] = char(quint16(v) >> 8);
    }
    return pcm;
}

// Built on the first call and then shared; a benchmark that adds a key works on a copy. The fixed
// seeds make each round design from the same recordings.
const QVariantMap &measurement()
{
    static const QVariantMap input = [] {
        QVariantList left, right, rates;
        for (int p = 0; p < 3; ++p) {
            left.append(recording(unsigned(10 + p), 1.0 + 0.2 * p));
            right.append(recording(unsigned(20 + p), 0.8 + 0.2 * p));
            rates.append(48000);
        }
        return QVariantMap{{QStringLiteral("leftPcms"), left}, {QStringLiteral("rightPcms"), right},
            {QStringLiteral("leftSampleRates"), rates}, {QStringLiteral("rightSampleRates"), rates},
            {QStringLiteral("durationMs"), 6000}, {QStringLiteral("channelMode"), QStringLiteral("separate")}};
    }();
    return input;
}

// The field name includes its colon. The number is cut at the blank before the unit, so "VmRSS:
// 5120 kB" gives 5120; a missing file or field gives 0.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void BM_DesignSeparateThreePositions(benchmark::State &state)
{
    QVariantMap input = measurement();
    std::map<QString, double> phaseMs;
    QElapsedTimer clock;
    qint64 last = 0;
    // Each report charges the time since the previous one to the phase it names: reports at 100 ms
    // and 250 ms add 100 and 150. Time after the last report of a design enters no counter.
    input.insert(QLatin1String(room_correction_keys::localProgressCallback),
        QVariant::fromValue(RoomCorrectionProgressCallback([&](const QString &phase, const OrderedVariantMap &) {
            const qint64 now = clock.nsecsElapsed();
            phaseMs[phase] += double(now - last) / 1e6;
            last = now;
        })));
    for (auto _ : state) {
        clock.start();
        last = 0;
        benchmark::DoNotOptimize(designRoomCorrectionFilter(input));
    }
    // Time spent before each phase was reported, per design.
    for (const auto &[phase, ms] : phaseMs)
        state.counters["ms_before_" + phase.toStdString()] = ms / double(state.iterations());
}
BENCHMARK(BM_DesignSeparateThreePositions)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DesignPeakResidentGrowth(benchmark::State &state)
{
    const QVariantMap &input = measurement();
    designRoomCorrectionFilter(input); // plans and caches made once
    double growthMiB = 0.0;
    for (auto _ : state) {
        // Resets the high-water mark of the resident set to the current size.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        // QFile buffers the write, so the reset reaches the kernel at the latest here; the size
        // must be read after it.
        clear.close();
        const qint64 before = statusKiB("VmRSS:");
        benchmark::DoNotOptimize(designRoomCorrectionFilter(input));
        // VmHWM keeps a peak that was already freed when the design returned, which VmRSS would
        // miss. The largest growth of the rounds counts.
        growthMiB = std::max(growthMiB, double(statusKiB("VmHWM:") - before) / 1024.0);
    }
    state.counters["peak_rss_growth_MiB"] = growthMiB;
}
BENCHMARK(BM_DesignPeakResidentGrowth)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sets *done on success and on an exception alike, since the caller's event loop ends only on that
// flag. runner and done must outlive the coroutine.
QCoro::Task<> runOnce(RoomCorrectionDesignRunner *runner, QVariantMap input, bool *done)
{
    try {
        auto task = runner->run(std::move(input));
        co_await std::move(task);
    } catch (...) {
    }
    *done = true;
}

QCoro::Task<> runWithPhases(RoomCorrectionDesignRunner *runner, QVariantMap input, RoomCorrectionPhaseCallback onPhase,
    bool *done)
{
    try {
        auto task = runner->run(std::move(input), std::move(onPhase));
        co_await std::move(task);
    } catch (...) {
    }
    *done = true;
}

void BM_UiTimerLatenessDuringWorkerRun(benchmark::State &state)
{
    double worstMs = 0.0;
    const QVariantMap input = measurement(); // made before the clock runs
    for (auto _ : state) {
        RoomCorrectionDesignRunner runner;
        bool done = false;
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QElapsedTimer since;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // A gap of 12 ms between two ticks counts as 7 ms late. It is taken before done is
            // checked, so the last gap counts too.
            const double lateMs = double(since.nsecsElapsed()) / 1e6 - 5.0;
            worstMs = std::max(worstMs, lateMs);
            since.start();
            if (done)
                loop.quit();
        });
        since.start();
        tick.start();
        runOnce(&runner, input, &done);
        loop.exec();
    }
    state.counters["worst_5ms_timer_lateness_ms"] = worstMs;
}
BENCHMARK(BM_UiTimerLatenessDuringWorkerRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// How long a cancelled run's worker takes to end: the cancel lands during a deconvolution.
void BM_CancelFreesTheWorker(benchmark::State &state)
{
    double worstMs = 0.0;
    for (auto _ : state) {
        // Shared with the worker, which may still be running when the run itself is over. 0 means
        // that it has not ended.
        auto ended = std::make_shared<std::atomic<qint64>>(0);
        QElapsedTimer clock;
        clock.start();
        RoomCorrectionDesignRunnerOptions options;
        // The copied clock keeps the start time of the original, so the worker's stamp and
        // cancelledAt can be subtracted. It has to be started before this capture.
        options.workerEntry = [ended, clock](const QVariantMap &start) {
            roomCorrectionDesignWorker(start, [](const QVariantMap &input) { return designRoomCorrectionFilter(input); });
            ended->store(clock.nsecsElapsed());
        };
        RoomCorrectionDesignRunner runner(options);
        bool done = false;
        bool cancelled = false;
        qint64 cancelledAt = 0;
        QEventLoop loop;
        QVariantMap input = measurement();
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // A cancelled run waits for the worker's stamp as well as for done; a run that was
            // never cancelled needs only done.
            if (done && (!cancelled || ended->load() != 0))
                loop.quit();
        });
        const RoomCorrectionPhaseCallback onPhase = [&](const QString &phase, const OrderedVariantMap &) {
            if (!cancelled && phase == QLatin1String("deconvolution_started")) {
                cancelled = true;
                cancelledAt = clock.nsecsElapsed();
                // Queued so that cancel() runs from the event loop and not inside the runner's own
                // callback. The stamp is taken first, so the wait in the queue counts.
                QTimer::singleShot(0, &runner, [&runner] { runner.cancel(); });
            }
        };
        runWithPhases(&runner, input, onPhase, &done);
        poll.start();
        loop.exec();
        worstMs = std::max(worstMs, double(ended->load() - cancelledAt) / 1e6);
    }
    state.counters["cancel_to_worker_end_ms"] = worstMs;
}
BENCHMARK(BM_CancelFreesTheWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CalibrationParse512KiB(benchmark::State &state)
{
    QString text = QStringLiteral("\"Sens Factor =-.7423dB, SERNO: 7103946\"\n");
    int i = 0;
    while (text.size() < 524288 - 40) {
        // Frequencies rise throughout: 10 at i = 0, about 447 at 10000, just below 20000 at 19999,
        // then 20010 at 20000, where the added 20000 lifts the second pass above the first.
        const double f = 10.0 * std::pow(2000.0, double(i % 20000) / 20000.0) + double(i / 20000) * 20000.0;
        text += QString::number(f, 'f', 3) + QLatin1Char('\t') + QString::number(std::sin(i * 0.01), 'f', 4) + QLatin1Char('\n');
        ++i;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(MicrophoneCalibration::parse(text, QStringLiteral("7103946.txt")));
    state.counters["bytes"] = double(text.toUtf8().size());
}
BENCHMARK(BM_CalibrationParse512KiB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The timers and event loops of the benchmarks need the application object, and this thread
    // plays the UI thread.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
