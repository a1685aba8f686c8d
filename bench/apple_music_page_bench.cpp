// The Apple Music page against the simulated player and the fake web API on loopback, offscreen:
// from the player's sign-in answer until the first Home row is painted with its cards (goal:
// 300 ms), the requests of a full Home load with 40 genres (goal: within the loaders' arithmetic,
// none sent twice), and a row of 15 cards with pictures scrolling (goal: under 4 ms a frame).
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_home_tab.h"
#include "applemusic/presentation/pages/apple_music_page.h"
#include "applemusic/presentation/state/apple_music_home_provider.h"
#include "applemusic/presentation/widgets/apple_music_card_row.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"

#include "applemusic/support/apple_home_fixtures.h"
#include "device_simulator.h"
#include "sim_bridge_routes.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

#include <cstdio>

namespace {

const QString kPlayer = QStringLiteral("127.0.175.20");
const QString kApi = QStringLiteral("127.0.175.21");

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
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Bench"), .hostName = kPlayer, .address = kPlayer, .port = 5000});
        if (!api.start(QHostAddress(kApi)))
            qFatal("fake web API did not start");
        api.developerToken = sim->bridges().apple.developerToken;
        api.userToken = sim->bridges().apple.userToken;
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, api.baseUrl(), PreferencesUtils::instance(), SecretStore::instance());
        vhtest::applefix::HomeFixtureOptions options;
        options.genreCount = 40;
        options.imageBase = api.baseUrl();
        vhtest::applefix::installHomeFixtures(api, options);
        vhtest::applefix::installCoverPictures(api);
    }
    ~Rig() { DeviceClients::instance().http().clearMdnsDevice(); }
};

Rig &rig()
{
    static Rig r;
    return r;
}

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

// Lets the requests that earlier pages of this run sent land at the fake, which reads them on this
// thread only while the event loop runs (the page's genres preload starts after Home and Ranking
// and nobody waits for it): until none has come for 200 ms.
void letEarlierRequestsLand(const vhtest::FakeAppleMusicApi &api)
{
    qsizetype seen = -1;
    while (seen != api.requests.size()) {
        seen = api.requests.size();
        spinUntil([] { return false; }, 200);
    }
}

void BM_ApplePageFirstSectionPainted(benchmark::State &state)
{
    Rig &r = rig();
    double worst = 0;
    for (auto _ : state) {
        AppleMusicPage page;
        page.resize(720, 900);
        page.show();
        if (!spinUntil([&] { return page.view() == AppleMusicPage::View::signedIn; })) {
            state.SkipWithError("no sign-in");
            return;
        }
        // From the sign-in answer on: the first row with its cards painted.
        QElapsedTimer clock;
        clock.start();
        AppleMusicHomeTab *tab = page.signedInView()->homeTab();
        const bool shown = spinUntil([&] {
            for (AppleMusicModuleSection *section : tab->visibleSections()) {
                if (section->content() == AppleMusicModuleSection::Content::cards) {
                    section->row()->viewport()->repaint();
                    return true;
                }
            }
            return false;
        });
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!shown) {
            state.SkipWithError("no row painted");
            return;
        }
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        spinUntil([&] { return !page.homeProvider()->isGenresLoading(); });
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
    Q_UNUSED(r)
}
BENCHMARK(BM_ApplePageFirstSectionPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AppleHomeFullLoadRequests(benchmark::State &state)
{
    Rig &r = rig();
    for (auto _ : state) {
        AppleMusicLocalConfig::setRuntimeTokens(r.api.developerToken, QStringLiteral("1.4.2"), r.api.userToken);
        state.PauseTiming();
        letEarlierRequestsLand(r.api);
        state.ResumeTiming();
        r.api.requests.clear();
        AppleMusicHomeProvider home;
        bool done = false;
        QCoro::connect(home.loadAll(), &home, [&] { done = true; });
        spinUntil([&] { return done; }, 30000);
        QHash<QString, int> seen;
        int duplicates = 0;
        int previews = 0;
        for (const vhtest::FakeAppleMusicApi::Request &request : r.api.requests) {
            const QString key = request.path + u'?' + request.query.toString();
            if (++seen[key] > 1) {
                ++duplicates;
                std::fprintf(stderr, "sent twice: %s\n", qPrintable(key));
            }
            if (request.hasQueryKey(QStringLiteral("genre")) || request.path.endsWith(QLatin1String("/search")))
                ++previews;
        }
        // Six loaders (the topic one may ask the charts too), one genre list, then at most three
        // chart requests and one search per previewed genre.
        state.counters["requests"] = double(r.api.requests.size());
        state.counters["limit"] = double(6 + 1 + 1 + 40 * 4);
        state.counters["duplicates"] = double(duplicates);
        state.counters["preview_requests"] = double(previews);
        state.counters["sections"] = double(home.styleSections().size());
    }
}
BENCHMARK(BM_AppleHomeFullLoadRequests)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AppleCardRowScroll(benchmark::State &state)
{
    Rig &r = rig();
    QList<AppleMusicItem> items;
    for (int i = 1; i <= 15; ++i) {
        AppleMusicItem item;
        item.id = QStringLiteral("s%1").arg(i);
        item.type = QStringLiteral("songs");
        item.title = QStringLiteral("Song %1").arg(i);
        item.subtitle = QStringLiteral("Artist %1").arg(i);
        item.artworkUrl = r.api.baseUrl() + QStringLiteral("/art/bench-%1/360x360bb.jpg").arg(i);
        items.append(item);
    }
    AppleMusicModuleSection section(QStringLiteral("热门歌曲"), {});
    section.resize(720, 220);
    section.setState(items, false, std::nullopt);
    section.show();
    AppleMusicCardRow *row = section.row();
    // Every picture decoded before measuring.
    for (int i = 0; i < 15; ++i) {
        row->horizontalScrollBar()->setValue(i * 132);
        row->viewport()->repaint();
        spinUntil([] { return false; }, 30);
    }
    QScrollBar *bar = row->horizontalScrollBar();
    int direction = 1;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        int next = bar->value() + direction * 24;
        if (next >= bar->maximum() || next <= 0)
            direction = -direction;
        bar->setValue(next);
        row->viewport()->repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_AppleCardRowScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
