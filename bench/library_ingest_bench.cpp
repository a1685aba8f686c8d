// The whole library from a simulated player in its own process on loopback: every page of
// 200 songs downloaded through the song-list repository into records, beside the same pages
// fetched raw over the same HTTP client in the same run (so the ratio holds on a busy
// machine). Peak memory is the highest resident size during a download above the resident size
// of the process before its first whole download.
#include "data/models/music_model.h"
#include "data/repositories/music_repository.h"
#include "data/services/api_service.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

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

// The resident size, sampled every millisecond on a thread of its own while a download runs:
// the kernel's own peak cannot be reset here, so the highest sample stands for the peak.
class ResidentPeakSampler {
public:
    ResidentPeakSampler()
        : m_thread([this] {
            while (!m_stop.load()) {
                m_peakKb.store(std::max(m_peakKb.load(), residentKb()));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }
    ~ResidentPeakSampler() { stop(); }
    // The peak in megabytes; the sampling ends.
    double stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        m_peakKb.store(std::max(m_peakKb.load(), residentKb()));
        return double(m_peakKb.load()) / 1024.0;
    }

    static long residentKb()
    {
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        long resident = 0;
        statm >> pages >> resident;
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peakKb{0};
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
    if (!sim.ready()) {
        state.SkipWithError("the simulated player did not start");
        return;
    }
    ApiService::instance().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("bench")));
    MusicRepository repo;
    QCoro::waitFor(repo.initialize());
    QNetworkAccessManager network;
    // One warm-up of each road, so the simulator's sort caches and the client are ready.
    rawFetch(network, kDevicePage);
    QCoro::waitFor(repo.getMusicList(0, kDevicePage));

    // Freed memory mostly stays with the process, so every round is measured against the
    // process as it stood before the first whole download.
    const double idleMb = double(ResidentPeakSampler::residentKb()) / 1024.0;
    std::vector<double> appSeconds;
    std::vector<double> rawSeconds;
    std::vector<double> peakAboveMb;
    qsizetype received = 0;
    int round = 0;
    for (auto _ : state) {
        double app = 0;
        double raw = 0;
        for (int leg = 0; leg < 2; ++leg) {
            const bool appLeg = (leg == 0) == (round % 2 == 0);
            QElapsedTimer clock;
            if (appLeg) {
                ResidentPeakSampler sampler;
                clock.start();
                MusicResponse all = QCoro::waitFor(repo.getMusicList(0, songs));
                app = double(clock.nsecsElapsed()) / 1e9;
                received = all.data.size();
                peakAboveMb.push_back(sampler.stop() - idleMb);
                benchmark::DoNotOptimize(all);
            } else {
                clock.start();
                benchmark::DoNotOptimize(rawFetch(network, songs));
                raw = double(clock.nsecsElapsed()) / 1e9;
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
    state.counters["peak_above_mb"] = median(peakAboveMb);
}
BENCHMARK(BM_LibraryIngest)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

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
