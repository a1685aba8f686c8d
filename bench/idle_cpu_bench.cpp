// The app left alone: the built app (the host and data/app.so) connected to a simulated player
// that plays, both in processes of their own on loopback, the window a real one on a private X
// server (the offscreen platform paints nothing to a display and hides that cost), nothing
// touched once it shows its screen: Home, or the library's songs tab reached by two clicks as a
// user does. The player's covers are pictures, or stand-ins that are no picture, as a player with
// broken covers serves them. Once the app has settled (its start, the connection, the first
// reads and covers done: its processor time under 1 % of a core for 10 s), over a minute: what
// the app's process spends of one core, from its own processor time; how often its threads wake
// (context switches of all its threads, a second); its resident size at the end, its own and
// its mapped files' parts, and the image plugins, TLS library and fonts it has loaded.
#include "app_process_rig.h"

#include <QtCore/QPoint>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <benchmark/benchmark.h>

namespace {

const QString kHost = QStringLiteral("127.0.126.20");
const QString kSn = QStringLiteral("VLM0000126");

enum Covers { pictures = 0, broken = 1 };
enum Screen { home = 0, songsTab = 1 };

// Points of the window's layout at 1280 x 720, on a screen with no window manager, which shows
// the window 10 px from its top-left corner: Home's library card (its title, clear of its Play
// All button), then the library page's "Songs" tab in the tab bar centred in the content column.
constexpr QPoint kHomeLibraryCard{600, 270};
constexpr QPoint kSongsTab{508, 77};

// Waits until the app's processor time stays under 1 % of a core over two windows of 5 s in a
// row (at most the given limit); false when it never did.
bool waitUntilSettled(qint64 pid, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    double before = apprig::cpuSeconds(pid);
    int quiet = 0;
    while (clock.elapsed() < limitMs) {
        apprig::waitMs(5000);
        const double after = apprig::cpuSeconds(pid);
        if (after < 0)
            return false;
        quiet = (after - before) / 5.0 < 0.01 ? quiet + 1 : 0;
        if (quiet == 2)
            return true;
        before = after;
    }
    return false;
}

// Waits until the player's record of requests holds one that matches.
bool waitForRequest(const QString &record, const QRegularExpression &request, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        QFile file(record);
        if (file.open(QIODevice::ReadOnly) && request.match(QString::fromUtf8(file.readAll())).hasMatch())
            return true;
        apprig::waitMs(250);
    }
    return false;
}

// How many distinct files the process has mapped whose path holds the given part: image format
// plugins (a reader that probes bytes loads them all), the TLS library, font files.
int filesMapped(qint64 pid, const QByteArray &part)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf(part);
        if (at >= 0)
            files.insert(line.mid(line.indexOf('/')));
    }
    return int(files.size());
}

void BM_IdleConnectedPlaying(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    const auto covers = Covers(state.range(1));
    const auto screen = Screen(state.range(2));
    // VH_BENCH_OFFSCREEN=1 runs the app offscreen, for comparison (Home only); VH_BENCH_APP names
    // another build's velmorahome (with its data/app.so beside it), to compare two builds.
    std::optional<apprig::XServer> x;
    if (!qEnvironmentVariableIsSet("VH_BENCH_OFFSCREEN"))
        x.emplace();
    if (x && !x->isRunning()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    if (!x && screen != home) {
        state.SkipWithError("the songs tab is reached with clicks on an X display");
        return;
    }
    const QString display = x ? x->display() : QString();
    // The player's record of requests tells that the songs tab asked for its list.
    QTemporaryDir records;
    const QString record = records.filePath(QStringLiteral("requests.jsonl"));
    QStringList extra{QStringLiteral("--record"), record};
    if (covers == broken)
        extra << QStringLiteral("--library-variant") << QStringLiteral("stand-in-covers");
    apprig::PlayerSession player(kHost, kSn, extra);
    if (!player.isReady()) {
        state.SkipWithError("the simulated player did not start");
        return;
    }
    std::optional<apprig::MapWatcher> windows;
    if (x)
        windows.emplace(display);
    QProcess app;
    app.setProcessEnvironment(player.environment(display));
    const QString other = qEnvironmentVariable("VH_BENCH_APP");
    app.setProgram(other.isEmpty() ? apprig::binary(QStringLiteral("velmorahome")) : other);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start();
    if (!app.waitForStarted(10000)) {
        state.SkipWithError("the app did not start");
        return;
    }
    if (windows && !windows->waitForMap(60000)) {
        state.SkipWithError("the app's window did not show");
        apprig::stop(app);
        return;
    }
    if (screen == songsTab) {
        apprig::Pointer pointer(display);
        if (!pointer.isReady()) {
            state.SkipWithError("the pointer cannot be moved (libXtst)");
            apprig::stop(app);
            return;
        }
        // Home fills in first: its shelves move the card until the connection's reads are in.
        waitUntilSettled(app.processId(), 60000);
        pointer.click(kHomeLibraryCard.x(), kHomeLibraryCard.y());
        apprig::waitMs(3000);
        pointer.click(kSongsTab.x(), kSongsTab.y());
        // The pointer leaves the window, as a hand that lets go of the mouse.
        apprig::waitMs(1000);
        pointer.move(1900, 1070);
        // Home asks for one song (its library card); the tab asks for a page.
        static const QRegularExpression page(QStringLiteral("/music/music_list\\?[^\"]*pageSize=(?!1[&\"])"));
        if (!waitForRequest(record, page, 30000)) {
            state.SkipWithError("the songs tab did not open");
            apprig::stop(app);
            return;
        }
    }
    const bool settled = waitUntilSettled(app.processId(), 90000);
    double percent = 0;
    double wakeups = 0;
    for (auto _ : state) {
        const double before = apprig::cpuSeconds(app.processId());
        const QHash<QString, double> switchesBefore = apprig::threadSwitches(app.processId());
        QElapsedTimer clock;
        clock.start();
        apprig::waitMs(seconds * 1000);
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        const double after = apprig::cpuSeconds(app.processId());
        const QHash<QString, double> switchesAfter = apprig::threadSwitches(app.processId());
        if (before < 0 || after < 0) {
            state.SkipWithError("the app ended while it was measured");
            break;
        }
        percent = 100.0 * (after - before) / wall;
        wakeups = apprig::wakeupsBetween(switchesBefore, switchesAfter) / wall;
        state.SetIterationTime(wall);
    }
    const QByteArray now = player.get(QStringLiteral("/music/now_playing/v2"));
    state.counters["cpu_percent_of_core"] = percent;
    state.counters["wakeups_per_s"] = wakeups;
    state.counters["rss_mb"] = apprig::statusField(app.processId(), "VmRSS") / 1024.0;
    // Its parts: the process's own memory, and the pages of mapped files, which the page cache
    // gives and takes with the machine's load (so pairs of runs compare better by the first).
    state.counters["rss_anon_mb"] = apprig::statusField(app.processId(), "RssAnon") / 1024.0;
    state.counters["rss_file_mb"] = apprig::statusField(app.processId(), "RssFile") / 1024.0;
    state.counters["image_plugins"] = filesMapped(app.processId(), "/imageformats/");
    // Loaded only once an https request is made: an idle app that talks to its player alone has none.
    state.counters["tls_library"] = filesMapped(app.processId(), "/libcrypto.so");
    // The fonts the app has drawn or measured text with: a font held is several megabytes resident
    // (a CJK one for the titles of songs in Chinese, say), which is most of the spread between runs.
    state.counters["fonts_mapped"] = filesMapped(app.processId(), "/fonts/");
    state.counters["player_playing"] = now.contains("\"isPlaying\":true") ? 1 : 0;
    state.counters["real_window"] = display.isEmpty() ? 0 : 1;
    state.counters["settled"] = settled ? 1 : 0;
    apprig::stop(app);
}
BENCHMARK(BM_IdleConnectedPlaying)
    ->ArgNames({"s", "broken_covers", "songs_tab"})
    ->Args({60, pictures, home})
    ->Args({60, broken, home})
    ->Args({60, pictures, songsTab})
    ->Args({60, broken, songsTab})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
