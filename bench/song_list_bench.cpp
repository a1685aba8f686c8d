// A 50,000-song library from the simulated player: downloaded on loopback in the device's
// pages and read into records (end to end), and the same bodies decoded alone.
#include "data/models/music_response.h"
#include "data/repositories/music_repository.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_library.h"
#include "sim_music_routes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

// At 200 songs a page this makes 250 bodies, the last one starting at song 49,800.
constexpr int kSongs = 50000;
constexpr int kDevicePage = 200;
const QString kHost = QStringLiteral("127.0.0.179");

// The player runs on its own thread, as a real device answers while the app parses.
class SimulatorThread : public QThread {
public:
    QSemaphore ready;
    // Written before ready is released and read after it is acquired, so the semaphore orders the
    // two threads and a plain bool is enough.
    bool started = false;

protected:
    // The simulator lives on this thread's stack, and exec() runs the event loop here until quit()
    // is called. After a failed start the loop is skipped and the thread ends by itself.
    void run() override
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.songs = kSongs;
        devicesim::DeviceSimulator sim(config);
        devicesim::installMusicRoutes(sim);
        started = sim.start();
        // Released on failure too, or the benchmark would block forever in acquire().
        ready.release();
        if (started)
            exec();
        sim.stop();
    }
};

// VmHWM is the highest resident size since the process started, in kB, so 204800 gives 200 MB. It
// never falls between benchmarks: a later one reports at least the peak of those run before it,
// and the simulator's thread counts as well. Without that line the result is 0.
double peakResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return double(kb) / 1024.0;
        }
        // Skips the rest of the line, so that the next read lands on a key and not on a value.
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// The page bodies exactly as the simulator writes them.
QList<QByteArray> deviceBodies()
{
    const devicesim::SimLibrary library(kSongs);
    QList<QByteArray> bodies;
    for (int from = 0; from < kSongs; from += kDevicePage) {
        Json data = Json::array();
        for (int i = from; i < from + kDevicePage && i < kSongs; ++i)
            data.push_back(devicesim::musicListEntry(library.songs().at(i), i));
        // ordered_json keeps the keys in the order written here, so dump() emits them in that
        // order.
        Json page{{"code", 1}, {"message", "success"}, {"data", std::move(data)}, {"sn", "VLM0000001"}, {"update", false},
                  {"dataVersion", 1}, {"sortType", nullptr}};
        bodies.append(QByteArray::fromStdString(page.dump()));
    }
    return bodies;
}

void BM_SongListDownload50000(benchmark::State &state)
{
    SimulatorThread thread;
    thread.start();
    thread.ready.acquire();
    if (!thread.started) {
        state.SkipWithError("simulator did not start on 127.0.0.179:5000");
        // run() has returned without entering its loop, so no quit() is needed, but the thread
        // must have finished before its object is destroyed.
        thread.wait();
        return;
    }
    DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("bench")));
    MusicRepository repo;
    QCoro::waitFor(repo.initialize());
    qsizetype songs = 0;
    for (auto _ : state) {
        const MusicResponse all = QCoro::waitFor(repo.getMusicList(0, kSongs));
        songs = all.data.size();
        benchmark::DoNotOptimize(songs);
    }
    thread.quit();
    thread.wait();
    // songs holds the count of the last iteration, so that is the one checked.
    if (songs != kSongs)
        state.SkipWithError("the download did not return the whole library");
    state.counters["songs_per_s"] = benchmark::Counter(double(kSongs) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = peakResidentMb();
}
// Wall time, because the main thread's CPU time would leave out its waits for the player's thread.
BENCHMARK(BM_SongListDownload50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the app spends on the bodies once they have arrived: one decode each, then the records.
void BM_SongListParse50000(benchmark::State &state)
{
    // Built before the timed loop, so generating the library is not measured.
    const QList<QByteArray> bodies = deviceBodies();
    qint64 bytes = 0;
    for (const QByteArray &body : bodies)
        bytes += body.size();
    for (auto _ : state) {
        qsizetype songs = 0;
        for (const QByteArray &body : bodies) {
            const MusicResponse page = MusicResponse::fromJson(LibraryClient::_decodeMusicListJson(body, QStringLiteral("bench"), 0));
            songs += page.data.size();
        }
        benchmark::DoNotOptimize(songs);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    // Here the rate is per second of CPU time, as UseRealTime is not set.
    state.counters["songs_per_s"] = benchmark::Counter(double(kSongs) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_SongListParse50000)->Unit(benchmark::kMillisecond);

// The JSON decode alone, to tell it from the record reading.
void BM_SongListDecodeOnly50000(benchmark::State &state)
{
    // The same bodies as the parse benchmark, so the difference between the two times is the cost
    // of MusicResponse::fromJson.
    const QList<QByteArray> bodies = deviceBodies();
    for (auto _ : state) {
        size_t songs = 0;
        for (const QByteArray &body : bodies)
            songs += LibraryClient::_decodeMusicListJson(body, QStringLiteral("bench"), 0).at("data").size();
        benchmark::DoNotOptimize(songs);
    }
    state.counters["songs_per_s"] = benchmark::Counter(double(kSongs) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SongListDecodeOnly50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Per-page log lines would measure the terminal, not the download.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        // Warnings and more severe messages still reach stderr.
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
