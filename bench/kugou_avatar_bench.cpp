// The account page's avatar preparation on its worker thread, for the worst picture a user can
// pick: 4000 x 3000 pixels of noise, which compresses so badly that the ladder of sides and
// qualities runs long. Meanwhile the UI thread keeps a 1 ms timer running and the largest gap
// between its ticks is measured. Goal: the gap stays under 16 ms; the preparation's time is
// reported. A second case runs the whole ladder (no encoding fits) to show its upper bound.
#include "kugoumusic/presentation/pages/kugou_mine_account_page.h"

#include <benchmark/benchmark.h>

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace {

QString noisePicture(const QTemporaryDir &dir)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    const QString path = dir.filePath(QStringLiteral("noise.png"));
    image.save(path, "PNG", 100);
    return path;
}

void runOnWorker(benchmark::State &state, qint64 byteLimit)
{
    QTemporaryDir dir;
    const QString path = noisePicture(dir);
    double largestGap = 0;
    double attempts = 0;
    double bytes = 0;
    for (auto _ : state) {
        QFutureWatcher<KugouAvatarBuild> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            largestGap = std::max(largestGap, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        sinceTick.start();
        tick.start();
        watcher.setFuture(QtConcurrent::run([path, byteLimit] { return KugouMineAccountPage::_buildAvatarUploadBytes(path, byteLimit); }));
        loop.exec();
        tick.stop();
        const KugouAvatarBuild build = watcher.result();
        attempts = double(build.attempts.size());
        bytes = double(build.bytes.size());
    }
    state.counters["largest_event_loop_gap_ms"] = largestGap;
    state.counters["encodings"] = attempts;
    state.counters["upload_bytes"] = bytes;
}

void BM_AvatarWorstCaseOnWorker(benchmark::State &state) { runOnWorker(state, KugouMineAccountPage::kAvatarByteLimit); }
void BM_AvatarWholeLadderOnWorker(benchmark::State &state) { runOnWorker(state, 1); }

} // namespace

BENCHMARK(BM_AvatarWorstCaseOnWorker)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AvatarWholeLadderOnWorker)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
