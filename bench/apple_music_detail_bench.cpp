// The Apple Music detail pages against the simulated player and the fake web API on loopback,
// offscreen: a 200-track playlist from the page's start until its rows are laid out and painted
// (goal: 300 ms after its answer), the same list scrolling (goal: under 4 ms a frame), and the
// artist page's sequential reads until its header and first section show and until it is
// complete (reported).
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/pages/apple_music_artist_detail_page.h"
#include "applemusic/presentation/pages/apple_music_playlist_detail_page.h"
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"

#include "applemusic/support/apple_detail_fixtures.h"
#include "device_simulator.h"
#include "sim_bridge_routes.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Two separate loopback addresses, so the simulated player and the fake web API each listen on a
// host of their own.
const QString kPlayer = QStringLiteral("127.0.175.22");
const QString kApi = QStringLiteral("127.0.175.23");
const QString kPlaylist = QStringLiteral("pl.bench");

// Starts the simulator first, because the fake API and the app both take their tokens from its
// bridges. A server that does not start ends the process through qFatal, so no benchmark runs
// against half a setup. Members are destroyed in reverse order, the API before the simulator.
struct Rig {
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    vhtest::FakeAppleMusicApi api;

    Rig()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kPlayer);
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        if (!sim->start(&error))
            qFatal("simulator: %s", qPrintable(error));
        // The HTTP client is a process-wide instance, so the destructor clears this device again.
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Bench"), .hostName = kPlayer, .address = kPlayer, .port = 5000});
        if (!api.start(QHostAddress(kApi)))
            qFatal("fake web API did not start");
        api.developerToken = sim->bridges().apple.developerToken;
        api.userToken = sim->bridges().apple.userToken;
        // The base URL and tokens are global settings, so they are in place before any page is
        // built and starts loading.
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, api.baseUrl(), PreferencesUtils::instance(), SecretStore::instance());
        AppleMusicLocalConfig::setRuntimeTokens(api.developerToken, QStringLiteral("1.0.4"), api.userToken);
        vhtest::applefix::HomeFixtureOptions options;
        options.imageBase = api.baseUrl();
        vhtest::applefix::installDetailFixtures(api, options, 9);
        vhtest::applefix::installCoverPictures(api);
        // The 200 tracks here are the count both playlist benchmarks wait for; change them
        // together.
        vhtest::applefix::installPlaylist(api, options, kPlaylist, QStringLiteral("Two Hundred"), QStringLiteral("Bench"), 200);
    }
    ~Rig() { DeviceClients::instance().http().clearMdnsDevice(); }
};

// Built on the first call and then shared by the benchmarks. That call comes from a running
// benchmark, so the QApplication in main already exists.
Rig &rig()
{
    static Rig r;
    return r;
}

// Runs the event loop in slices of up to 2 ms until the condition holds, testing it before the
// clock: a condition already true returns at once, even with a limit of 0. A condition that never
// holds turns this into a plain wait that still delivers events.
bool spinUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

AppleMusicItem record(const QString &id, const QString &type, const QString &title)
{
    AppleMusicItem item;
    item.id = id;
    item.type = type;
    item.title = title;
    return item;
}

// Each iteration builds a new page, so construction, loading, layout and the first paint are all
// timed. The page is destroyed after the time has been recorded and does not count.
void BM_ApplePlaylist200Shown(benchmark::State &state)
{
    Rig &r = rig();
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        AppleMusicPlaylistDetailPage page(record(kPlaylist, QStringLiteral("playlists"), QStringLiteral("Two Hundred")));
        page.resize(720, 900);
        page.show();
        QListView *list = page.findChild<QListView *>(QStringLiteral("apple-playlist-tracks"));
        // The tracks may be in the page before the list is visible, so both are awaited.
        const bool shown = spinUntil([&] { return page.tracks().size() == 200 && list->isVisible(); });
        page.repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!shown) {
            state.SkipWithError("no rows");
            return;
        }
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
    Q_UNUSED(r)
}
BENCHMARK(BM_ApplePlaylist200Shown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ApplePlaylist200Scroll(benchmark::State &state)
{
    rig();
    AppleMusicPlaylistDetailPage page(record(kPlaylist, QStringLiteral("playlists"), QStringLiteral("Two Hundred")));
    page.resize(720, 900);
    page.show();
    if (!spinUntil([&] { return page.tracks().size() == 200; })) {
        state.SkipWithError("no rows");
        return;
    }
    QScrollBar *bar = page.findChild<QScrollArea *>(QStringLiteral("apple-playlist-scroll"))->verticalScrollBar();
    // Every cover decoded before measuring.
    for (int y = 0; y <= bar->maximum(); y += 600) {
        // Steps of 600 are shorter than the page's 900 height, and the 20 ms after each lets
        // pending events run.
        bar->setValue(y);
        page.repaint();
        spinUntil([] { return false; }, 20);
    }
    bar->setValue(0);
    int direction = 1;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int next = bar->value() + direction * 48;
        // The scroll bar clamps what it is given, so a step past an end lands on it and the next
        // one turns back. With a maximum of 1000, 960 gives 1008, which becomes 1000, then 952;
        // near the top, 40 gives -8, which becomes 0, then 48.
        if (next >= bar->maximum() || next <= 0)
            direction = -direction;
        bar->setValue(next);
        // Paints synchronously, so the frame's cost falls inside the clock.
        page.repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_ApplePlaylist200Scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_AppleArtistPageLoad(benchmark::State &state)
{
    Rig &r = rig();
    for (auto _ : state) {
        // The API is shared between iterations; clearing its log makes the request counter cover
        // this load only.
        r.api.requests.clear();
        QElapsedTimer clock;
        clock.start();
        AppleMusicArtistDetailPage page(record(QStringLiteral("artist_artist_3_s1"), QStringLiteral("artists"), QStringLiteral("Artist 3")));
        page.resize(720, 900);
        page.show();
        // Negative until the first detail is seen, so later passes of the condition do not
        // overwrite the time. It is taken between event slices and leaves out the final repaint,
        // which complete_ms includes.
        double firstSection = -1;
        const bool complete = spinUntil([&] {
            if (firstSection < 0 && page.detail())
                firstSection = double(clock.nsecsElapsed()) / 1e6;
            return page.detail() && !page.isLoading();
        });
        page.repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!complete) {
            state.SkipWithError("no detail");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        // Plain assignments: the report shows the last iteration's figures, not a mean or a worst
        // case.
        state.counters["first_section_ms"] = firstSection;
        state.counters["complete_ms"] = ms;
        state.counters["requests"] = double(r.api.requests.size());
    }
}
BENCHMARK(BM_AppleArtistPageLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
