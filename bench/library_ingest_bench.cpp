// The whole library from a simulated player in its own process on loopback: every page of
// 200 songs downloaded through the song-list repository into records, beside the same pages
// fetched raw over the same HTTP client in the same run (so the ratio holds on a busy
// machine). Peak memory is the highest resident size during a download above the resident size
// of the process before its first whole download; beside it, what the whole library holds once
// it is in, and the UI thread's CPU time on each road. Then the same download beside curl's
// transfer of the same pages, a process with no client of ours in it. Beside it, the cost of reading one page of
// 200 songs into records, through a document tree and straight from the text, and of the entry
// count that asks for the next page early.
#include "data/models/music_list_page.h"
#include "data/models/music_response.h"
#include "data/repositories/music_repository.h"
#include "data/services/device_clients.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kDevicePage = 200;
const QString kHost = QStringLiteral("127.0.126.10");
constexpr quint16 kPort = 5000;

// The resident size of the process in megabytes, from /proc/self/status ("VmRSS" or "VmHWM").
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

// The peak resident size during a download. The kernel's own high-water mark is reset to the
// current size first (exact, and no work on the side while the download runs); where the
// kernel refuses the reset, a thread samples the resident size every millisecond instead.
class ResidentPeak {
public:
    ResidentPeak()
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        m_exact = clear.good() && statusMb("VmHWM") <= statusMb("VmRSS") + 1.0;
        if (!m_exact) {
            m_thread = std::thread([this] {
                while (!m_stop.load()) {
                    m_peakMb.store(std::max(m_peakMb.load(), statusMb("VmRSS")));
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
    }
    ~ResidentPeak() { stop(); }
    // The peak in megabytes; the measurement ends.
    double stop()
    {
        if (m_exact)
            return statusMb("VmHWM");
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        return std::max(m_peakMb.load(), statusMb("VmRSS"));
    }

private:
    bool m_exact = false;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_peakMb{0};
    std::thread m_thread;
};

// One simulated player with a library of the given size, in its own process.
class SimulatorProcess {
public:
    explicit SimulatorProcess(int songs)
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora-devicesim");
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--address"), kHost, QStringLiteral("--songs"), QString::number(songs)});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            QTcpSocket probe;
            probe.connectToHost(kHost, kPort);
            if (probe.waitForConnected(200)) {
                m_ready = true;
                return;
            }
            QThread::msleep(50);
        }
    }
    ~SimulatorProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// The same pages with the same HTTP client and request shape, bytes only.
qint64 rawFetch(QNetworkAccessManager &network, int songs)
{
    qint64 bytes = 0;
    for (int page = 0; page * kDevicePage < songs; ++page) {
        QNetworkRequest request(QUrl(QStringLiteral("http://%1:%2/music/music_list?ip=127.0.0.1&dataVersion=1&page=%3&pageSize=%4&requestId=raw")
                                         .arg(kHost)
                                         .arg(kPort)
                                         .arg(page)
                                         .arg(kDevicePage)));
        request.setRawHeader("accept", "application/json");
        request.setRawHeader("Connection", "close");
        QNetworkReply *reply = network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        bytes += reply->readAll().size();
        reply->deleteLater();
    }
    return bytes;
}

// Points the app's device client at the simulated player and readies the repository that reads
// its library; false, with the benchmark skipped, when the player did not start.
bool readyLibrary(benchmark::State &state, const SimulatorProcess &sim, MusicRepository &repo)
{
    if (!sim.ready()) {
        state.SkipWithError("the simulated player did not start");
        return false;
    }
    DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("bench")));
    QCoro::waitFor(repo.initialize());
    return true;
}

// The CPU time of the calling thread (the UI thread here) in seconds.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each iteration downloads the library both ways, alternating which goes first.
void BM_LibraryIngest(benchmark::State &state)
{
    const int songs = int(state.range(0));
    SimulatorProcess sim(songs);
    MusicRepository repo;
    if (!readyLibrary(state, sim, repo))
        return;
    QNetworkAccessManager network;
    // One warm-up of each road, so the simulator's sort caches and the client are ready.
    rawFetch(network, kDevicePage);
    QCoro::waitFor(repo.getMusicList(0, kDevicePage));

    // Freed memory mostly stays with the process, so every round is measured against the
    // process as it stood before the first whole download.
    const double idleMb = statusMb("VmRSS");
    std::vector<double> appSeconds;
    std::vector<double> rawSeconds;
    std::vector<double> peakAboveMb;
    std::vector<double> heldAboveMb;
    std::vector<double> appUiCpu;
    std::vector<double> rawUiCpu;
    qsizetype received = 0;
    int round = 0;
    for (auto _ : state) {
        double app = 0;
        double raw = 0;
        for (int leg = 0; leg < 2; ++leg) {
            const bool appLeg = (leg == 0) == (round % 2 == 0);
            QElapsedTimer clock;
            const double cpuBefore = threadCpuSeconds();
            if (appLeg) {
                ResidentPeak peak;
                clock.start();
                MusicResponse all = QCoro::waitFor(repo.getMusicList(0, songs));
                app = double(clock.nsecsElapsed()) / 1e9;
                received = all.data.size();
                appUiCpu.push_back(threadCpuSeconds() - cpuBefore);
                peakAboveMb.push_back(peak.stop() - idleMb);
                // What the whole library takes once it is in, beside the peak on the way.
                heldAboveMb.push_back(statusMb("VmRSS") - idleMb);
                benchmark::DoNotOptimize(all);
            } else {
                clock.start();
                benchmark::DoNotOptimize(rawFetch(network, songs));
                raw = double(clock.nsecsElapsed()) / 1e9;
                rawUiCpu.push_back(threadCpuSeconds() - cpuBefore);
            }
        }
        appSeconds.push_back(app);
        rawSeconds.push_back(raw);
        state.SetIterationTime(app);
        ++round;
    }
    if (received != songs)
        state.SkipWithError("the download did not return the whole library");
    std::vector<double> ratios;
    for (size_t i = 0; i < appSeconds.size(); ++i)
        ratios.push_back(rawSeconds[i] > 0 ? appSeconds[i] / rawSeconds[i] : 0);
    state.counters["app_s_median"] = median(appSeconds);
    state.counters["raw_s_median"] = median(rawSeconds);
    state.counters["ratio_median"] = median(ratios);
    state.counters["app_ui_cpu_s"] = median(appUiCpu);
    state.counters["raw_ui_cpu_s"] = median(rawUiCpu);
    state.counters["peak_above_mb"] = median(peakAboveMb);
    state.counters["peak_above_mb_max"] = *std::max_element(peakAboveMb.begin(), peakAboveMb.end());
    state.counters["held_above_mb"] = median(heldAboveMb);
}
BENCHMARK(BM_LibraryIngest)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// The same pages fetched by curl, a process of its own started for the whole library: one page
// after another, each on a connection of its own with the request headers the app sends. The
// seconds from its start to its end; below zero when it did not fetch them all.
double curlSeconds(const QString &config)
{
    QProcess curl;
    curl.setProgram(QStringLiteral("curl"));
    curl.setArguments({QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--config"), config});
    curl.setStandardOutputFile(QProcess::nullDevice());
    curl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    curl.start();
    if (!curl.waitForFinished(300000) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// curl's list of the pages of a library of the given size, in order.
bool writeCurlConfig(const QString &path, int songs)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = "header = \"accept: application/json\"\nheader = \"Connection: close\"\n";
    for (int page = 0; page * kDevicePage < songs; ++page) {
        text += QStringLiteral("url = \"http://%1:%2/music/music_list?ip=127.0.0.1&dataVersion=1&page=%3&pageSize=%4&requestId=curl\"\n")
                    .arg(kHost)
                    .arg(kPort)
                    .arg(page)
                    .arg(kDevicePage)
                    .toUtf8();
        text += "output = \"/dev/null\"\n";
    }
    return file.write(text) == text.size();
}

// The whole library through the repository beside curl's transfer of the same pages from the
// same simulated player, alternating which goes first: the work the app does above the bare
// transfer, with no client of ours on the other side.
void BM_LibraryIngestBesideCurl(benchmark::State &state)
{
    const int songs = int(state.range(0));
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("pages.curl"));
    if (!dir.isValid() || !writeCurlConfig(config, songs)) {
        state.SkipWithError("curl's list of pages could not be written");
        return;
    }
    SimulatorProcess sim(songs);
    MusicRepository repo;
    if (!readyLibrary(state, sim, repo))
        return;
    // One warm-up of each road, so the simulator's sort caches are ready.
    if (curlSeconds(config) < 0) {
        state.SkipWithError("curl did not fetch the pages (is it installed?)");
        return;
    }
    QCoro::waitFor(repo.getMusicList(0, kDevicePage));
    std::vector<double> appSeconds;
    std::vector<double> curlRuns;
    std::vector<double> ratios;
    qsizetype received = 0;
    int round = 0;
    for (auto _ : state) {
        double app = 0;
        double bare = 0;
        for (int leg = 0; leg < 2; ++leg) {
            if ((leg == 0) == (round % 2 == 0)) {
                QElapsedTimer clock;
                clock.start();
                MusicResponse all = QCoro::waitFor(repo.getMusicList(0, songs));
                app = double(clock.nsecsElapsed()) / 1e9;
                received = all.data.size();
                benchmark::DoNotOptimize(all);
            } else {
                bare = curlSeconds(config);
            }
        }
        if (bare <= 0) {
            state.SkipWithError("curl did not fetch the pages");
            return;
        }
        appSeconds.push_back(app);
        curlRuns.push_back(bare);
        ratios.push_back(app / bare);
        state.SetIterationTime(app);
        ++round;
    }
    if (received != songs)
        state.SkipWithError("the download did not return the whole library");
    state.counters["app_s_median"] = median(appSeconds);
    state.counters["curl_s_median"] = median(curlRuns);
    state.counters["ratio_median"] = median(ratios);
}
BENCHMARK(BM_LibraryIngestBesideCurl)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// A page of 200 songs shaped as the player writes them: every tenth a CUE track, a third with
// Chinese names.
QByteArray songPage()
{
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    for (int i = 0; i < kDevicePage; ++i) {
        const std::string n = std::to_string(i + 1);
        const bool chinese = i % 3 == 1;
        const bool cue = i % 10 == 9;
        const std::string title = chinese ? "夜曲 " + n : "Night Song " + n;
        nlohmann::ordered_json j;
        j["id"] = i + 1;
        j["music_id"] = "m" + n;
        j["created_at"] = "2024-05-01T10:00:00Z";
        j["updated_at"] = "2024-05-01T10:00:00Z";
        j["album"] = (chinese ? "专辑 " : "Album ") + std::to_string(i / 10 + 1);
        j["artist"] = chinese ? "周杰" : "Ann Arbor";
        j["bit_depth"] = 24;
        j["bit_rate"] = 2304;
        j["channels"] = 2;
        j["coverArt"] = "/cover/" + std::to_string(i / 10) + ".jpg";
        j["duration"] = 215000 + i;
        j["format"] = cue ? "cue" : "flac";
        j["genre"] = "Jazz";
        j["isFavorite"] = i % 7 == 0 ? 1 : 0;
        j["is_artist_followed"] = 0;
        j["last_modified"] = 1714557600000LL;
        j["add_play"] = 0;
        j["addalbum"] = 0;
        j["name"] = title + ".flac";
        j["path"] = "/mnt/sdcard/Music/Album " + std::to_string(i / 10 + 1) + "/" + title + (cue ? ".cue#track3" : ".flac");
        j["release_year"] = 2000 + i % 24;
        j["sample_rate"] = 96000;
        j["size"] = 107500000;
        j["title"] = title;
        j["singerPhoto"] = "/singer/" + std::to_string(i % 1000) + ".jpg";
        if (cue) {
            j["isCue"] = "1";
            j["trackId"] = 3;
            j["startOffset"] = 120000;
            j["endOffset"] = 335000;
        }
        data.push_back(std::move(j));
    }
    const nlohmann::ordered_json reply{{"code", 1}, {"message", "success"}, {"data", std::move(data)}};
    return QByteArray::fromStdString(reply.dump());
}

// One page read into its records on one thread: 0 through the document tree, 1 straight from the text.
void BM_PageIntoRecords(benchmark::State &state)
{
    const QByteArray text = songPage();
    const bool direct = state.range(0) == 1;
    for (auto _ : state) {
        if (direct) {
            const MusicListPage page = MusicListPage::read(text.constData(), text.constData() + text.size());
            benchmark::DoNotOptimize(page.response().data.size());
        } else {
            const auto tree = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
            benchmark::DoNotOptimize(MusicResponse::fromJson(tree).data.size());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.SetLabel(direct ? "straight from the text" : "document tree");
}
BENCHMARK(BM_PageIntoRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The entry count that decides, on the UI thread, whether the next page is asked for before a
// page is decoded.
void BM_PageEntryCount(benchmark::State &state)
{
    const QByteArray text = songPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(MusicRepository::devicePageEntryCount(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_PageEntryCount)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // Per-page log lines would measure the terminal, not the download.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
