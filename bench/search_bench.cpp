// The search results against the simulated player with 100,000 songs on loopback, offscreen:
// from the end of the 400 ms typing pause until the library songs are in the results list
// (goal: 300 ms); an album walk of 30,000 items (100 pages of 300) in the albums tab until its
// first rows show (goal: 100 ms) and until all are listed, and how long the UI thread was held at
// most meanwhile; the search requests that reach the player for a burst of 10 keys; and, with
// the three streaming services' fakes answering between 50 and 800 ms, the time until the first
// and until the last group of the songs tab shows, and that the library songs still show within
// 300 ms; and how long saving one search to the history holds the UI thread.
#include "library_test_support.h"

#include "screens/search/search_results_screen.h"
#include "screens/search/search_result_rows.h"
#include "providers/search_provider.h"
#include "data/repositories/search_repository.h"

#include "search/streaming_loopback.h"

#include "device_simulator.h"
#include "sim_summary_routes.h"

#ifdef VELMORA_BENCH_STREAMING_FAKES
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/support/apple_catalog_fixtures.h"
#include "applemusic/support/fake_apple_music_api.h"
#include "fake/netease_openapi_fake.h"
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "sim_netease_sign_routes.h"
#endif

#include <QtCore/QElapsedTimer>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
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

#ifdef VELMORA_BENCH_STREAMING_FAKES

const QString kNetEaseApi = QStringLiteral("127.0.201.10");
const QString kKugouApi = QStringLiteral("127.0.201.11");
const QString kAppleApi = QStringLiteral("127.0.201.12");

// The three services' web APIs on loopback, each lane's answer held back by its own delay: the
// cloud-music songs first (50 ms), the Kugou songs (400 ms), the Apple Music songs last (800 ms).
// The engine keeps its service clients from its first search on, so every benchmark runs with
// them.
struct StreamingFakes {
    using Json = nlohmann::ordered_json;
    vhtest::NetEaseOpenApiFake netease;
    kugoufake::KugouOpenApiFake kugou;
    vhtest::FakeAppleMusicApi apple;
    bool started = false;

    StreamingFakes()
    {
        if (!netease.listen(QHostAddress(kNetEaseApi)) || !kugou.start(QHostAddress(kKugouApi)) || !apple.start(QHostAddress(kAppleApi)))
            return;
        netease.setPlayerPublicKey(devicesim::neteaseSignPublicKeyPem());
        netease.setAnswer(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"),
                          Json::parse(R"({"code": 200, "message": "ok", "data": {"accessToken": "anon-7f3e9a1c"}})"));
        netease.setAnswer(QStringLiteral("/openapi/music/basic/search/song/get/v3"), Json::parse(R"({"code": 200, "data": {"records": [
            {"id": "ne0a1b2c3d4e5f60718293a4b5c6d7e8f9", "name": "Harbour Lights", "artists": [{"name": "Mira Lune"}], "album": {"name": "Night Ferry"}},
            {"id": "ne1b2c3d4e5f60718293a4b5c6d7e8f9a0", "name": "Paper Moon", "artists": [{"name": "Ode Sun"}]}], "hasMore": false}})"));
        netease.setDelay(QStringLiteral("/openapi/music/basic/search/song/get/v3"), 50);
        kugou.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoutest::resetRuntime();
        kugoufake::KugouOpenApiFake::Answer songs = kugoufake::KugouOpenApiFake::success(Json{{"list", Json::parse(R"([
            {"song_id": "329618427", "song_name": "晴天", "singer_name": "周末乐队", "album_name": "晴天", "duration": 269},
            {"song_id": "329618428", "song_name": "七里香", "singer_name": "周末乐队", "album_name": "七里香", "duration": 299}])")}});
        songs.delayMs = 400;
        kugou.answer(QStringLiteral("/search/song"), songs);

        apple.acceptAnyToken = true;
        apple.route(QStringLiteral("/v1/catalog/cn/search"), [](const vhtest::FakeAppleMusicApi::Request &) {
            namespace fix = vhtest::applefix;
            vhtest::FakeAppleMusicApi::Reply reply{200, fix::search({{QStringLiteral("songs"),
                                                                      {fix::song(QStringLiteral("1440857781"), QStringLiteral("Harbour Lights"), QStringLiteral("Mira Lune")),
                                                                       fix::song(QStringLiteral("1440857782"), QStringLiteral("Slow Tide"), QStringLiteral("Mira Lune"))}}})};
            reply.delayMs = 800;
            return reply;
        });
        started = true;
    }

    void pointServicesHere()
    {
        kugoutest::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, netease.baseUrl());
        kugoutest::setConfig(ConfigKeys::neteaseOpenApiAppId, QStringLiteral("0123456789abcdef0123456789abcdef"));
        kugoutest::setConfig(ConfigKeys::kugouOpenApiEndpoint, kugou.baseUrl());
        kugoutest::setConfig(AppleMusicLocalConfig::kApiBaseUrlKey, apple.baseUrl());
    }
};

StreamingFakes *streamingFakes()
{
    static StreamingFakes *fakes = new StreamingFakes;
    return fakes;
}

#endif

// The simulated player is signed in to the streaming services: their lanes go to the loopback
// fakes when they are built in, else to a loopback port that refuses at once.
void keepStreamingLanesOnLoopback()
{
#ifdef VELMORA_BENCH_STREAMING_FAKES
    if (streamingFakes()->started)
        return streamingFakes()->pointServicesHere();
#endif
    vhtest::keepStreamingServicesOnLoopback();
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
        keepStreamingLanesOnLoopback();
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

// A search saved to the history, as the results screen saves each one on the UI thread: the
// cache's own file on disk, the insert and the trim to the newest entries (goal: 1 ms at the
// median, so that a busy disk cannot hold the UI while the user types).
void BM_HistorySave(benchmark::State &state)
{
    SearchHistoryRepository history;
    QCoro::waitFor(history.initialize());
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(history.addSearchHistory(QStringLiteral("history %1").arg(n++ % 80)));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["goal_ms"] = 1;
}
BENCHMARK(BM_HistorySave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

#ifdef VELMORA_BENCH_STREAMING_FAKES

// The sources whose group heads the songs tab.
QSet<int> songGroups(SearchHistoryScreen *screen)
{
    QSet<int> groups;
    const SearchResultModel *model = screen->tabModel(0);
    for (int i = 0; model && i < model->rowCount(); ++i)
        if (const SearchResultRow *row = model->rowAt(i); row && row->kind == SearchResultRow::Kind::header)
            groups.insert(int(row->source));
    return groups;
}

// From the end of the typing pause: the first group of the songs tab, the library songs (goal:
// 300 ms, whatever the services take), and the last group, once every lane has ended.
void BM_StreamingGroupsAfterPause(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated player did not start or connect on 127.0.201.9");
        return;
    }
    if (!streamingFakes()->started) {
        state.SkipWithError("the streaming fakes did not start on 127.0.201.10 to 127.0.201.12");
        return;
    }
    const QSet<int> every{int(SearchResultSource::library), int(SearchResultSource::netease), int(SearchResultSource::kugou),
                          int(SearchResultSource::apple)};
    const QStringList keywords{QStringLiteral("Album 12"), QStringLiteral("Blue"), QStringLiteral("Album 77"), QStringLiteral("Mira")};
    SearchHistoryScreen *screen = app->screen;
    screen->setCurrentTab(0);
    double firstWorst = 0, libraryWorst = 0, lastWorst = 0, lastBest = 0;
    int i = 0;
    for (auto _ : state) {
        screen->keywordField()->setText(QString());
        timeUntil([app] { return !app->engine.isRemoteSearching(); });
        screen->keywordField()->setText(keywords.at(i++ % keywords.size()));
        timeUntil([] { return false; }, SearchHistoryScreen::kDebounceMs);
        QElapsedTimer clock;
        clock.start();
        std::optional<double> first, library;
        const Wait last = timeUntil([&] {
            const QSet<int> shown = songGroups(screen);
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (!first && !shown.isEmpty())
                first = now;
            if (!library && shown.contains(int(SearchResultSource::library)) && librarySongsListed(screen, app->engine))
                library = now;
            return shown.contains(every);
        }, 20000);
        if (!last.ms || !first || !library) {
            QStringList shown;
            for (int source : songGroups(screen))
                shown.append(QString::number(source));
            state.SkipWithError(qPrintable(QStringLiteral("not every group of the songs tab showed (shown: %1)").arg(shown.join(u','))));
            break;
        }
        firstWorst = std::max(firstWorst, *first);
        libraryWorst = std::max(libraryWorst, *library);
        lastWorst = std::max(lastWorst, *last.ms);
        lastBest = lastBest == 0 ? *last.ms : std::min(lastBest, *last.ms);
        state.SetIterationTime(*last.ms / 1000.0);
        timeUntil([app] { return !app->engine.isRemoteSearching(); });
    }
    screen->keywordField()->setText(QString());
    timeUntil([] { return false; }, 500);
    state.counters["first_group_ms"] = firstWorst;
    state.counters["library_ms"] = libraryWorst;
    state.counters["library_goal_ms"] = 300;
    state.counters["last_group_ms"] = lastWorst;
    state.counters["last_group_best_ms"] = lastBest;
    state.counters["slowest_service_ms"] = 800;
}
BENCHMARK(BM_StreamingGroupsAfterPause)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

#endif

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The connection keeps preferences and the per-device cache: in a home of its own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
#ifdef VELMORA_SOURCE_DIR_DEFAULT
    if (qEnvironmentVariableIsEmpty("VELMORA_SOURCE_DIR"))
        qputenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR_DEFAULT);
#endif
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
