// The room-measurement wizard on screen while a sweep runs, against the simulated player (on a
// thread of its own) with the tests' fake microphone, on the real clock:
// - the paints of every widget of the running screen: only the animated views (the rings and the
//   step progress) may repaint; `surrounding_paints` counts the paints of every other widget,
//   `beneath_paints_per_s` those of the animated views' containers;
// - the UI thread's CPU time over the running screens of a whole measurement (goal under 10 % of
//   one core), the fake microphone's own rendering of what it heard taken out;
// - the resident memory of the ring atlas: one atlas (about 41 MB) while the rings animate, none
//   after they stop.
#include "room_measurement_wizard_support.h"

#include "data/services/device_clients.h"
#include "screens/sound/room_measurement_wizard/room_measurement_wizard.h"
#include "screens/sound/room_measurement_wizard/calibration_step_progress.h"
#include "screens/sound/room_measurement_wizard/magic_rings_visual.h"
#include "screens/sound/room_measurement_wizard/room_measurement_wizard_views.h"
#include "screens/sound/room_measurement_wizard/wizard_spinner.h"
#include "screens/sound/room_measurement_wizard_state.h"
#include "providers/sound_processing_provider.h"

#include "device_simulator.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

using namespace roommeasuretest;

namespace {

const QString kHost = QStringLiteral("127.0.171.41");

// The simulated player on its own thread, so that its work stays out of the UI thread's time.
class SimulatorThread : public QThread {
public:
    QSemaphore ready;
    bool started = false;

protected:
    void run() override
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.sn = QStringLiteral("ROOM-SCREEN-BENCH");
        devicesim::DeviceSimulator sim(config);
        QString error;
        started = sim.start(&error);
        if (!started)
            fprintf(stderr, "simulator: %s\n", qPrintable(error));
        ready.release();
        if (started)
            exec();
    }
};

SimulatorThread *g_sim = nullptr;

bool ensureSimulator()
{
    if (!g_sim) {
        g_sim = new SimulatorThread;
        g_sim->start();
        g_sim->ready.acquire();
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Screen Bench")));
    }
    return g_sim->started;
}

// Runs the event loop (sleeping between events) until done() holds or the budget ends.
bool runUntil(const std::function<bool()> &done, int budgetMs = 120000)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() > budgetMs)
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    runUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
}

double seconds(const timeval &tv) { return double(tv.tv_sec) + double(tv.tv_usec) / 1e6; }

double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadClockSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The resident size in megabytes, from /proc/self/status ("VmRSS" or "VmHWM").
double statusMb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return double(std::atol(line.c_str() + prefix.size())) / 1024.0;
    }
    return 0;
}

// The fake microphone, keeping the UI thread's CPU time of its own rendering: that is the
// stand-in's work, not the app's.
class TimedFakeChannel : public FakeCaptureChannel {
public:
    using FakeCaptureChannel::FakeCaptureChannel;
    double renderCpuSeconds = 0;
    QCoro::Task<QVariant> stopRoomMeasurementRecording() override
    {
        const double from = threadClockSeconds();
        QCoro::Task<QVariant> reply = FakeCaptureChannel::stopRoomMeasurementRecording();
        renderCpuSeconds += threadClockSeconds() - from;
        co_return co_await std::move(reply);
    }
};

// Counts the paint events of every widget while counting is on.
class PaintCounter : public QObject {
public:
    bool counting = false;
    QHash<QObject *, std::pair<QPointer<QWidget>, int>> paints;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (counting && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto &entry = paints[watched];
            entry.first = static_cast<QWidget *>(watched);
            ++entry.second;
        }
        return false;
    }
};

bool isAnimatedView(const QObject *o)
{
    return qobject_cast<const MagicRingsVisual *>(o) || qobject_cast<const CalibrationStepProgress *>(o)
           || qobject_cast<const WizardSpinner *>(o);
}

struct Window {
    double wallSeconds = 0;
    double uiCpuSeconds = 0;
    double processCpuSeconds = 0;
    int rings = 0;
    int step = 0;
    int beneath = 0;
    int surrounding = 0;
    QStringList surroundingNames;
};

// A combined measurement of the three positions; each running screen is one window, from 300 ms
// after it was built (its first paints done) to the end of its sweep.
void BM_RunningScreen(benchmark::State &state)
{
    if (!ensureSimulator()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    Window total;
    bool ok = false;
    for (auto _ : state) {
        auto clock = std::make_shared<ScaledClock>(1.0);
        auto channel = std::make_shared<TimedFakeChannel>(clock);
        channel->inputs = {FakeCaptureChannel::input(QStringLiteral("mic:bottom"), QStringLiteral("builtIn"), true, false)};
        GrantingPermissions permissions;
        ScriptedPicker picker;
        SoundProcessingProvider provider{DeviceClients::instance().soundProcessing()};
        RoomMeasurementWizard::Environment environment;
        environment.channel = channel;
        environment.permissions = &permissions;
        environment.filePicker = &picker;
        environment.clock = clock;
        environment.namePrompt = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };

        QWidget window;
        window.resize(480, 880);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *wizard = new RoomMeasurementWizard(provider, environment, &window);
        layout->addWidget(wizard);
        window.show();
        settle(300);

        PaintCounter counter;
        qApp->installEventFilter(&counter);
        QElapsedTimer wall;
        double cpu0 = 0, process0 = 0, render0 = 0;
        bool open = false;
        QPointer<QWidget> screen;
        const auto closeWindow = [&] {
            if (!open)
                return;
            open = false;
            counter.counting = false;
            total.wallSeconds += double(wall.nsecsElapsed()) / 1e9;
            total.uiCpuSeconds += threadCpuSeconds() - cpu0 - (channel->renderCpuSeconds - render0);
            total.processCpuSeconds += processCpuSeconds() - process0 - (channel->renderCpuSeconds - render0);
            for (const auto &[guard, count] : std::as_const(counter.paints)) {
                QWidget *w = guard.data();
                if (!w)
                    continue;
                if (qobject_cast<const MagicRingsVisual *>(w)) {
                    total.rings += count;
                } else if (isAnimatedView(w)) {
                    total.step += count;
                } else {
                    bool container = w == &window;
                    for (QWidget *v : screen ? screen->findChildren<QWidget *>() : QList<QWidget *>())
                        container = container || (isAnimatedView(v) && w->isAncestorOf(v));
                    if (container) {
                        total.beneath += count;
                    } else {
                        total.surrounding += count;
                        total.surroundingNames << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':')
                                                      + w->objectName() + QLatin1Char('=') + QString::number(count);
                    }
                }
            }
            counter.paints.clear();
        };
        QObject::connect(wizard, &RoomMeasurementWizard::screenBuilt, wizard, [&](const QString &key) {
            closeWindow();
            if (key != QLatin1String("measurement-running-screen"))
                return;
            screen = wizard->currentScreen();
            const int builds = wizard->buildCount();
            QTimer::singleShot(300, wizard, [&, builds] {
                if (wizard->buildCount() != builds || open)
                    return;
                open = true;
                counter.paints.clear();
                counter.counting = true;
                render0 = channel->renderCpuSeconds;
                cpu0 = threadCpuSeconds();
                process0 = processCpuSeconds();
                wall.start();
            });
        });

        bool done = false;
        auto measure = [&]() -> QCoro::Task<> {
            ok = co_await measureAllPositions(wizard->state(), ChannelMeasurementMode::combined);
            done = true;
        };
        QCoro::Task<> task = measure();
        runUntil([&] { return done; }, 180000);
        closeWindow();
        qApp->removeEventFilter(&counter);
        if (!ok) {
            state.SkipWithError("the measurement did not reach the all-measured screen");
            break;
        }
        delete wizard;
        settle(200);
    }
    if (!ok)
        return;
    const double s = std::max(total.wallSeconds, 1e-9);
    state.counters["window_s"] = total.wallSeconds;
    state.counters["ui_cpu_percent"] = 100.0 * total.uiCpuSeconds / s;
    // The whole process, the simulated player's thread included.
    state.counters["process_cpu_percent"] = 100.0 * total.processCpuSeconds / s;
    state.counters["rings_paints_per_s"] = double(total.rings) / s;
    state.counters["step_paints_per_s"] = double(total.step) / s;
    state.counters["beneath_paints_per_s"] = double(total.beneath) / s;
    state.counters["surrounding_paints"] = total.surrounding;
    if (!total.surroundingNames.isEmpty())
        fprintf(stderr, "surrounding paints: %s\n", qPrintable(total.surroundingNames.join(QLatin1Char(' '))));
}
BENCHMARK(BM_RunningScreen)->Unit(benchmark::kSecond)->Iterations(1);

// The UI thread's time of one frame of each animated view, painted into the window's backing store.
void BM_FramePaint(benchmark::State &state)
{
    const bool rings = state.range(0) == 0;
    QWidget window;
    window.resize(480, 260);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 0, 12, 0);
    QWidget *view = rings ? static_cast<QWidget *>(new MagicRingsVisual(true, SoundFieldChannel::combined, 0.6,
                                                                         QStringLiteral("Measuring both speakers together"), &window))
                          : static_cast<QWidget *>(new CalibrationStepProgress(4, 0.5, &window));
    layout->addWidget(view);
    window.show();
    if (rings)
        runUntil([view] { return static_cast<MagicRingsVisual *>(view)->hasAtlas(); }, 30000);
    settle(200);
    for (auto _ : state) {
        const double from = threadCpuSeconds();
        for (int i = 0; i < 100; ++i)
            view->repaint();
        state.SetIterationTime((threadCpuSeconds() - from) / 100.0);
    }
    state.SetLabel(rings ? "rings" : "step progress");
}
BENCHMARK(BM_FramePaint)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

// The rings of the running screen in a window: the resident memory before, while they animate,
// after a switch of channel (the old atlas evicted, the new one loaded) and after they stop.
void BM_RingAtlasResident(benchmark::State &state)
{
    const auto animate = [](QWidget &window, SoundFieldChannel channel) {
        auto *rings = new MagicRingsVisual(true, channel, 0.6, QString(), &window);
        rings->setGeometry(0, 0, 456, 226);
        window.show();
        rings->show();
        runUntil([rings] { return rings->hasAtlas(); }, 30000);
        return rings;
    };
    double heldMb = 0, switchedMb = 0, afterMb = 0, peakMb = 0;
    int heldCount = 0, switchedCount = 0, afterCount = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(456, 226);
        // A first round pays the thread pool's and the painter's own set-up.
        delete animate(window, SoundFieldChannel::combined);
        settle(300);
        const double idle = statusMb("VmRSS");
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";
        }
        MagicRingsVisual *rings = animate(window, SoundFieldChannel::combined);
        settle(300);
        heldMb = statusMb("VmRSS") - idle;
        heldCount = MagicRingsAtlasCache::count();
        rings->setInputs(true, SoundFieldChannel::left, 0.6);
        runUntil([rings] { return rings->hasAtlas(); }, 30000);
        settle(300);
        switchedMb = statusMb("VmRSS") - idle;
        switchedCount = MagicRingsAtlasCache::count();
        delete rings;
        settle(300);
        afterMb = statusMb("VmRSS") - idle;
        afterCount = MagicRingsAtlasCache::count();
        peakMb = statusMb("VmHWM") - idle;
    }
    state.counters["held_mb"] = heldMb;
    state.counters["held_atlases"] = heldCount;
    state.counters["after_switch_mb"] = switchedMb;
    state.counters["after_switch_atlases"] = switchedCount;
    state.counters["after_stop_mb"] = afterMb;
    state.counters["after_stop_atlases"] = afterCount;
    state.counters["peak_mb"] = peakMb;
}
BENCHMARK(BM_RingAtlasResident)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
    if (g_sim) {
        g_sim->quit();
        g_sim->wait();
        delete g_sim;
    }
    return 0;
}
