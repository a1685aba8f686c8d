// The search results against the simulated player with 100,000 songs on loopback, offscreen:
// from the end of the 400 ms typing pause until the library songs are in the results list
// (goal: 300 ms); an album walk of 30,000 items (100 pages of 300) in the albums tab until its
// first rows show (goal: 100 ms) and until all are listed, and how long the UI thread was held at
// most meanwhile; and the search requests that reach the player for a burst of 10 keys.
#include "library_test_support.h"

#include "presentation/screens/search/search_history_screen.h"
#include "providers/search_provider.h"

#include "device_simulator.h"
#include "sim_summary_routes.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

const QString kHost = QStringLiteral("127.0.201.9");
const QString kSn = QStringLiteral("SEARCH-BENCH-1");

// The player on its own thread, as a real device answers while the app works.
class SimulatorThread : public QThread {
public:
    QSemaphore ready;
    bool started = false;
    devicesim::DeviceSimulator *sim = nullptr;

protected:
    void run() override
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.sn = kSn;
        config.songs = 100000;
        auto device = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*device);
        started = device->start();
        sim = device.get();
        ready.release();
        if (started)
            exec();
        device->stop();
    }
};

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

// Runs something on the player's thread and waits for it.
void onSimulator(const std::function<void(devicesim::DeviceSimulator &)> &change)
{
    SimulatorThread *t = simulator();
    QSemaphore done;
    QMetaObject::invokeMethod(t->sim, [t, &change, &done] {
        change(*t->sim);
        done.release();
    });
    done.acquire();
}

int searchRequests()
{
    int n = 0;
    onSimulator([&n](devicesim::DeviceSimulator &sim) { n = sim.search().requests; });
    return n;
}

// Runs the event loop until the condition holds or the limit passes; the elapsed milliseconds,
// and the longest gap between two turns of the loop.
struct Wait {
    std::optional<double> ms;
    double longestTurnMs = 0;
};
Wait timeUntil(const std::function<bool()> &done, int limitMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    Wait out;
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return out;
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        const qint64 now = clock.nsecsElapsed();
        out.longestTurnMs = std::max(out.longestTurnMs, double(now - last) / 1e6);
        last = now;
    }
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    return out;
}

struct App {
    librarytest::LibraryRig rig;
    SearchProvider engine;
    SearchHistoryScreen *screen = nullptr;
    App() { AppScope::publish(rig.window.get(), &engine); }
};

std::unique_ptr<App> g_app;
bool g_simulatorStarted = false;

App *connectedApp()
{
    std::unique_ptr<App> &app = g_app;
    static bool tried = false;
    if (!tried) {
        tried = true;
        g_simulatorStarted = true;
        if (simulator()) {
            app = std::make_unique<App>();
            const bool ok = QCoro::waitFor(app->rig.connect(kHost, kSn));
            PreferencesUtils::instance().saveDeviceSn(kSn);
            if (ok)
                app->screen = app->rig.push<SearchHistoryScreen>([] { return new SearchHistoryScreen(std::nullopt); });
            if (!ok || !app->screen)
                app.reset();
        }
    }
    return app.get();
}

bool librarySongsListed(SearchHistoryScreen *screen, SearchProvider &engine)
{
    return !engine.librarySingles().isEmpty() && screen->tabBody(0) == SearchHistoryScreen::TabBody::results;
}

// From the end of the typing pause until the library songs are listed (goal: 300 ms).
void BM_LibraryResultsAfterPause(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated player did not start or connect on 127.0.201.9");
        return;
    }
    const QStringList keywords{QStringLiteral("Album 12"), QStringLiteral("专辑 3"), QStringLiteral("Blue"), QStringLiteral("月"),
                               QStringLiteral("Album 77"), QStringLiteral("Mira")};
    double worst = 0;
    int i = 0;
    for (auto _ : state) {
        app->screen->keywordField()->setText(QString());
        timeUntil([app] { return !app->engine.isRemoteSearching(); });
        app->screen->keywordField()->setText(keywords.at(i++ % keywords.size()));
        // The pause itself is the screen's; the clock starts when it ends.
        timeUntil([] { return false; }, SearchHistoryScreen::kDebounceMs);
        const Wait waited = timeUntil([app] { return librarySongsListed(app->screen, app->engine); });
        if (!waited.ms) {
            state.SkipWithError("the library songs did not show");
            return;
        }
        worst = std::max(worst, *waited.ms);
        state.SetIterationTime(*waited.ms / 1000.0);
        timeUntil([app] { return !app->engine.isRemoteSearching(); });
    }
    state.counters["worst_ms"] = worst;
    state.counters["goal_ms"] = 300;
}
BENCHMARK(BM_LibraryResultsAfterPause)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

// A walk of 100 album pages of 300 typed into the albums tab: from the end of the typing pause
// until its first rows show (goal: 100 ms), until the whole walk is listed, and the longest time
// the UI thread was held meanwhile.
void BM_AlbumWalk30000(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated player did not start or connect on 127.0.201.9");
        return;
    }
    onSimulator([](devicesim::DeviceSimulator &sim) { sim.search().endless = true; });
    SearchHistoryScreen *screen = app->screen;
    screen->keywordField()->setText(QString());
    screen->setCurrentTab(1);
    timeUntil([] { return false; }, 500);
    double longest = 0;
    double firstWorst = 0;
    qsizetype items = 0;
    int rows = 0;
    int run = 0;
    for (auto _ : state) {
        screen->keywordField()->setText(QString());
        timeUntil([app] { return !app->engine.isRemoteSearching(); });
        const QString keyword = QStringLiteral("walk %1").arg(run++);
        screen->keywordField()->setText(keyword);
        timeUntil([] { return false; }, SearchHistoryScreen::kDebounceMs);
        const auto shown = [app, screen, keyword] {
            return app->engine.searchQuery() == keyword && screen->tabBody(1) == SearchHistoryScreen::TabBody::results;
        };
        const Wait first = timeUntil(shown);
        const Wait whole = timeUntil([app, shown] { return shown() && !app->engine.isSearchingAlbums(); });
        if (!first.ms || !whole.ms) {
            state.SkipWithError("the album walk did not end");
            break;
        }
        items = app->engine.libraryAlbums().size();
        rows = screen->tabModel(1)->rowCount();
        firstWorst = std::max(firstWorst, *first.ms);
        longest = std::max({longest, first.longestTurnMs, whole.longestTurnMs});
        state.SetIterationTime((*first.ms + *whole.ms) / 1000.0);
    }
    onSimulator([](devicesim::DeviceSimulator &sim) { sim.search().endless = false; });
    screen->keywordField()->setText(QString());
    screen->setCurrentTab(0);
    timeUntil([] { return false; }, 500);
    state.counters["items"] = double(items);
    state.counters["rows"] = double(rows);
    state.counters["first_rows_ms"] = firstWorst;
    state.counters["first_rows_goal_ms"] = 100;
    state.counters["longest_ui_turn_ms"] = longest;
}
BENCHMARK(BM_AlbumWalk30000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Ten keys 60 ms apart into the results' field: the search requests the player receives.
void BM_TypingBurstRequests(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated player did not start or connect on 127.0.201.9");
        return;
    }
    double requests = 0;
    for (auto _ : state) {
        app->screen->keywordField()->setText(QString());
        timeUntil([app] { return !app->engine.isRemoteSearching(); });
        const int before = searchRequests();
        QString text;
        for (const QChar c : QStringLiteral("Album 4321")) {
            text += c;
            app->screen->keywordField()->setText(text);
            timeUntil([] { return false; }, 60);
        }
        timeUntil([] { return false; }, SearchHistoryScreen::kDebounceMs + 50);
        timeUntil([app] { return !app->engine.isRemoteSearching(); });
        requests = searchRequests() - before;
        state.SetIterationTime(0.001);
    }
    state.counters["requests"] = requests;
}
BENCHMARK(BM_TypingBurstRequests)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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
