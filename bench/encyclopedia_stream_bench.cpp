// The encyclopedia page fed a streamed answer of 500 events that grows to 20 KB, through the
// HTTP stream and its line reader, offscreen at 480 x 800. Every event carries the whole text
// so far; the page shows the newest one at most once a frame. Goals: at most one text layout
// per frame, and under 1 ms of UI work per event on average (counters "layouts_per_frame" and
// "us_per_event"; the stream arrives in one burst, so the time is the page's and the reader's).

#include "data/services/device_clients.h"
#include "screens/music_ai_encyclopedia/music_ai_encyclopedia_screen.h"

#include "device_simulator.h"
#include "sim_lyrics_routes.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

constexpr int kEvents = 500;
constexpr int kBytes = 20 * 1024;
const QString kHost = QStringLiteral("127.0.36.7");

devicesim::HttpAnswer growingAnswer()
{
    devicesim::HttpAnswer answer;
    answer.contentType = "application/x-ndjson";
    QByteArray body;
    std::string text;
    for (int i = 0; i < kEvents; ++i) {
        while (int(text.size()) < (i + 1) * kBytes / kEvents)
            text += "Harbour lights, line " + std::to_string(i) + ". ";
        nlohmann::ordered_json event{{"event", i + 1 == kEvents ? "done" : "delta"}, {"content", text}, {"done", i + 1 == kEvents}};
        if (i + 1 == kEvents)
            event["hasData"] = true;
        body += QByteArray::fromStdString(event.dump()) + '\n';
    }
    answer.chunks = {body};
    return answer;
}

void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_EncyclopediaStream(benchmark::State &state)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(kHost);
    devicesim::DeviceSimulator sim(config);
    if (!sim.start())
        return state.SkipWithError("simulator");
    DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Den")));
    sim.lyrics().aiAutoParseEnabled = false;
    sim.lyrics().encyclopediaMissing = {QStringLiteral("Harbour")};
    sim.lyrics().streamScript = growingAnswer();
    double layouts = 0, frames = 0, micros = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(480, 800);
        auto *screen = new MusicAiEncyclopediaScreen(QStringLiteral("Harbour"), QStringLiteral("Lin"), std::nullopt, &window);
        screen->setGeometry(window.rect());
        window.show();
        while (!screen->isInitialized())
            spin(5);
        const int before = screen->textLayouts();
        bool done = false;
        QObject::connect(screen, &MusicAiEncyclopediaScreen::settled, [&done] { done = true; });
        QElapsedTimer clock;
        clock.start();
        screen->_exploreByAi(false, false, false);
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double elapsed = double(clock.nsecsElapsed()) / 1000.0;
        micros += elapsed / kEvents;
        layouts += screen->textLayouts() - before;
        frames += std::max(1.0, elapsed / 16000.0);
    }
    state.counters["us_per_event"] = micros / double(state.iterations());
    state.counters["layouts_per_frame"] = layouts / frames;
    DeviceClients::instance().http().clearMdnsDevice();
}
BENCHMARK(BM_EncyclopediaStream)->Unit(benchmark::kMillisecond)->Iterations(5);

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
