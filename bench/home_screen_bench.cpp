// The home tab against two simulated players on loopback, offscreen: a summary load from the pull
// until its three lists are on screen (goal: 500 ms), a switch to a player whose summary is cached
// until the home tab is painted from that cache (goal: 100 ms), and the section builds that
// progress ticks and track changes cause (goal: only the recently played section, and only on a
// track change).
#include "home_test_support.h"
#include "kit/widgets/home/home_recent_music_shelf.h"
#include "providers/music_provider_test_support.h"

#include "device_simulator.h"
#include "sim_now_playing_routes.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace {

const QString kHostA = QStringLiteral("127.0.125.30");
const QString kHostB = QStringLiteral("127.0.125.31");
const QString kSnA = QStringLiteral("HOME-BENCH-A");
const QString kSnB = QStringLiteral("HOME-BENCH-B");
// The two players keep histories of different lengths, so the list on screen tells them apart.
constexpr int kRecentA = 10;
constexpr int kRecentB = 7;

// The two players on their own thread, as real devices answer while the app works.
class SimulatorThread : public QThread {
public:
    QSemaphore ready;
    bool started = false;

protected:
    void run() override
    {
        auto make = [](const QString &host, const QString &sn, int records) {
            devicesim::SimConfig config;
            config.address = QHostAddress(host);
            config.sn = sn;
            config.name = QStringLiteral("Home Bench ") + host.section(QLatin1Char('.'), 3);
            config.songs = 200;
            config.features = {QStringLiteral("httpMusicHomeSummaryV1")};
            auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
            devicesim::installMusicRoutes(*sim);
            sim->libraryState().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = records};
            return sim;
        };
        std::unique_ptr<devicesim::DeviceSimulator> a = make(kHostA, kSnA, kRecentA);
        std::unique_ptr<devicesim::DeviceSimulator> b = make(kHostB, kSnB, kRecentB);
        started = a->start() && b->start();
        ready.release();
        if (started)
            exec();
        a->stop();
        b->stop();
    }
};

// The tests' home rig, connected before the page exists so that the clock starts before the page
// hears of a switch.
struct App {
    hometest::HomeRig rig;
    HomeScreen *home = nullptr;
    MusicProvider &music = rig.lib.music;
    MdnsDeviceProvider *mdns = rig.lib.mdns.get();
    // When a connection to player B was first reported, as a clock reading in nanoseconds.
    QElapsedTimer clock;
    qint64 switchedAt = -1;

    App()
    {
        clock.start();
        rig.lib.ws.setAutoReconnectEnabled(false);
        QObject::connect(mdns, &MdnsDeviceProvider::changed, rig.lib.window.get(), [this] {
            const auto &device = mdns->currentDevice();
            if (switchedAt < 0 && device && device->address == kHostB && mdns->isHttpMainPathUsable())
                switchedAt = clock.nsecsElapsed();
        });
        home = rig.open();
    }

    bool connect(const QString &host, const QString &sn) { return QCoro::waitFor(rig.connect(host, sn)); }
};

// Runs the event loop until the condition holds or the limit passes; the elapsed milliseconds.
std::optional<double> timeUntil(const std::function<bool()> &done, int limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return std::nullopt;
        QApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

SimulatorThread *simulator()
{
    static SimulatorThread *thread = [] {
        auto *t = new SimulatorThread;
        t->start();
        t->ready.acquire();
        return t;
    }();
    return thread->started ? thread : nullptr;
}

std::unique_ptr<App> g_app;
bool g_simulatorStarted = false;

bool settled(HomeScreen *home)
{
    return home->hasLoadedOnce() && !home->isRefreshRunning() && !home->isRecentLoading() && !home->isCollectedLoading()
           && !home->isArtistsLoading();
}

bool shelfShown(HomeScreen *home)
{
    QWidget *recent = home->section(HomeSectionId::recent);
    return recent && recent->findChild<HomeRecentMusicShelf *>() != nullptr;
}

App *connectedApp()
{
    static bool tried = false;
    if (!tried) {
        tried = true;
        g_simulatorStarted = true;
        if (simulator()) {
            g_app = std::make_unique<App>();
            if (!g_app->connect(kHostA, kSnA) || !timeUntil([] { return settled(g_app->home) && shelfShown(g_app->home); }))
                g_app.reset();
        }
    }
    return g_app.get();
}

// From a pull to refresh on an uncached player until its three lists are on screen (goal: 500 ms).
void BM_HomeSummaryLoad(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated players did not start or connect on 127.0.125.30");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        timeUntil([app] { return !app->home->isRefreshRunning(); });
        HomeScreen::clearHomeSummaryCache();
        QElapsedTimer clock;
        clock.start();
        QCoro::connect(app->home->refreshRecentPlayed(false), app->home, [] {});
        HomeScreen *home = app->home;
        const int builds = home->sectionBuilds(HomeSectionId::artists);
        const std::optional<double> waited = timeUntil([home, builds] {
            return !home->isRecentLoading() && !home->isCollectedLoading() && !home->isArtistsLoading() && shelfShown(home)
                   && home->recentRecords().size() == kRecentA && home->sectionBuilds(HomeSectionId::artists) > builds + 1;
        });
        if (waited)
            home->repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!waited) {
            state.SkipWithError("the summary did not show");
            return;
        }
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
    state.counters["goal_ms"] = 500;
}
BENCHMARK(BM_HomeSummaryLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// From the connection manager reporting player B connected until the home tab shows B's cached
// lists, painted (goal: 100 ms). The connection's own handshake is not counted.
void BM_HomeCachedDeviceSwitch(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated players did not start or connect on 127.0.125.30");
        return;
    }
    HomeScreen *home = app->home;
    // Both players' summaries in the cache, A on screen.
    if (!app->connect(kHostB, kSnB) || !timeUntil([home] { return settled(home) && home->recentRecords().size() == kRecentB; })
        || !app->connect(kHostA, kSnA) || !timeUntil([home] { return settled(home) && home->recentRecords().size() == kRecentA; })) {
        state.SkipWithError("the first loads did not finish");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        app->switchedAt = -1;
        const int builds = home->sectionBuilds(HomeSectionId::recent);
        ServiceInfo b{.name = QStringLiteral("Home Bench 31"), .hostName = kHostB, .address = kHostB, .port = 5000};
        b.sn = kSnB;
        QCoro::connect(app->mdns->connectToDevice(b), app->rig.lib.window.get(), [](bool) {});
        const std::optional<double> waited = timeUntil([app, home, builds] {
            return app->switchedAt >= 0 && home->recentRecords().size() == kRecentB && home->sectionBuilds(HomeSectionId::recent) > builds
                   && shelfShown(home);
        });
        if (waited)
            home->repaint();
        const qint64 done = app->clock.nsecsElapsed();
        if (!waited) {
            state.SkipWithError("the cached summary did not show");
            return;
        }
        const double ms = double(done - app->switchedAt) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
        // Back to A, its own refresh over, for the next switch.
        state.PauseTiming();
        timeUntil([home] { return settled(home); });
        app->connect(kHostA, kSnA);
        timeUntil([home] { return settled(home) && home->recentRecords().size() == kRecentA; });
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_HomeCachedDeviceSwitch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// 200 progress ticks and 20 track changes of an app track: the section builds each causes.
void BM_HomeRebuildsOnPlayback(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated players did not start or connect on 127.0.125.30");
        return;
    }
    HomeScreen *home = app->home;
    timeUntil([home] { return settled(home); });
    const QList<HomeSectionId> ids{HomeSectionId::shortcuts, HomeSectionId::apps, HomeSectionId::recent, HomeSectionId::albums,
                                   HomeSectionId::artists};
    auto total = [home, &ids](bool recent) {
        int n = 0;
        for (HomeSectionId id : ids)
            if ((id == HomeSectionId::recent) == recent)
                n += home->sectionBuilds(id);
        return n;
    };
    int track = 0;
    double tickRecent = 0, tickOther = 0, changeRecent = 0, changeOther = 0;
    for (auto _ : state) {
        // Whatever the last load left to build goes first.
        timeUntil([] { return false; }, 300);
        const int recent0 = total(true), other0 = total(false);
        for (int i = 0; i < 200; ++i) {
            MusicProviderTestAccess::tick(app->music);
            Q_EMIT app->music.changed();
            QApplication::processEvents();
        }
        const int recent1 = total(true), other1 = total(false);
        for (int i = 0; i < 20; ++i) {
            const nlohmann::ordered_json fields{{"title", "Bench Track " + std::to_string(++track)}, {"artist", "Bench Band"}};
            const auto frame = devicesim::pushes::appTrackFrame(QStringLiteral("com.velmora.vlmapplemusic"), fields);
            MusicProviderTestAccess::message(app->music, QString::fromStdString(frame.dump()));
            QApplication::processEvents();
        }
        timeUntil([] { return false; }, 30);
        tickRecent += recent1 - recent0;
        tickOther += other1 - other0;
        changeRecent += total(true) - recent1;
        changeOther += total(false) - other1;
    }
    const double runs = double(state.iterations());
    state.counters["recent_builds_per_200_ticks"] = tickRecent / runs;
    state.counters["other_builds_per_200_ticks"] = tickOther / runs;
    state.counters["recent_builds_per_20_changes"] = changeRecent / runs;
    state.counters["other_builds_per_20_changes"] = changeOther / runs;
}
BENCHMARK(BM_HomeRebuildsOnPlayback)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The connection keeps preferences and the per-device cache: in a home of its own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    // Per-request log lines would measure the terminal, not the page.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_app.reset();
    if (SimulatorThread *thread = g_simulatorStarted ? simulator() : nullptr) {
        thread->quit();
        thread->wait();
        delete thread;
    }
    return 0;
}
