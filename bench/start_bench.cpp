// From starting the process until its window is mapped on a private X server: the built app
// (the host loading data/app.so, a simulated player saved as the last device and answering on
// loopback) beside a bare Qt window of the same size started from this executable, in turns in
// the same run so both see the same machine. Counters: the medians of each and their ratio.
//
// From the window shown until the first complete Home (its summary shelves listed and the playing
// cover's colours taken, then a second to settle): the longest time the app's UI thread was held.
// The probe asks the app's window for a window-manager ping every few milliseconds; the UI thread
// answers each when it next handles its events, so the longest wait for an answer is the longest
// hold. Beside it, the shortest gap between two now-playing reads the simulated player recorded.
#include "app_process_rig.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

const QString kHost = QStringLiteral("127.0.126.21");
const QString kSn = QStringLiteral("VLM0000127");
constexpr int kTurns = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A connection of its own to the X server that sees top-level windows mapped and pings them the
// way a window manager does (_NET_WM_PING); a Qt window answers on its UI thread (libxcb, loaded
// at run time as the map watcher loads it).
class UiPingProbe {
public:
    explicit UiPingProbe(const QString &display)
    {
        m_xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!m_xcb)
            return;
        auto connect = reinterpret_cast<xcb_connection_t *(*)(const char *, int *)>(dlsym(m_xcb, "xcb_connect"));
        auto hasError = reinterpret_cast<int (*)(xcb_connection_t *)>(dlsym(m_xcb, "xcb_connection_has_error"));
        auto setup = reinterpret_cast<const xcb_setup_t *(*)(xcb_connection_t *)>(dlsym(m_xcb, "xcb_get_setup"));
        auto roots = reinterpret_cast<xcb_screen_iterator_t (*)(const xcb_setup_t *)>(dlsym(m_xcb, "xcb_setup_roots_iterator"));
        auto change = reinterpret_cast<xcb_void_cookie_t (*)(xcb_connection_t *, xcb_window_t, uint32_t, const void *)>(
            dlsym(m_xcb, "xcb_change_window_attributes"));
        auto intern = reinterpret_cast<xcb_intern_atom_cookie_t (*)(xcb_connection_t *, uint8_t, uint16_t, const char *)>(
            dlsym(m_xcb, "xcb_intern_atom"));
        using InternReply = xcb_intern_atom_reply_t *(*)(xcb_connection_t *, xcb_intern_atom_cookie_t, xcb_generic_error_t **);
        auto internReply = reinterpret_cast<InternReply>(dlsym(m_xcb, "xcb_intern_atom_reply"));
        m_flush = reinterpret_cast<int (*)(xcb_connection_t *)>(dlsym(m_xcb, "xcb_flush"));
        m_sendEvent = reinterpret_cast<xcb_void_cookie_t (*)(xcb_connection_t *, uint8_t, xcb_window_t, uint32_t, const char *)>(
            dlsym(m_xcb, "xcb_send_event"));
        m_pollForEvent = reinterpret_cast<xcb_generic_event_t *(*)(xcb_connection_t *)>(dlsym(m_xcb, "xcb_poll_for_event"));
        m_fd = reinterpret_cast<int (*)(xcb_connection_t *)>(dlsym(m_xcb, "xcb_get_file_descriptor"));
        m_disconnect = reinterpret_cast<void (*)(xcb_connection_t *)>(dlsym(m_xcb, "xcb_disconnect"));
        if (!connect || !hasError || !setup || !roots || !change || !intern || !internReply || !m_flush || !m_sendEvent
            || !m_pollForEvent || !m_fd || !m_disconnect)
            return;
        xcb_connection_t *connection = connect(display.toUtf8().constData(), nullptr);
        if (!connection || hasError(connection)) {
            if (connection)
                m_disconnect(connection);
            return;
        }
        auto atom = [&](const char *name) -> xcb_atom_t {
            xcb_intern_atom_reply_t *reply = internReply(connection, intern(connection, 0, uint16_t(strlen(name)), name), nullptr);
            const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
            free(reply);
            return value;
        };
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        m_root = roots(setup(connection)).data->root;
        // Maps of top-level windows, and the answers to pings, which go to the root window.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        change(connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_flush(connection);
        m_connection = connection;
    }
    ~UiPingProbe()
    {
        if (m_connection)
            m_disconnect(m_connection);
        if (m_xcb)
            dlclose(m_xcb);
    }
    UiPingProbe(const UiPingProbe &) = delete;
    UiPingProbe &operator=(const UiPingProbe &) = delete;

    bool isReady() const { return m_connection && m_protocols != XCB_ATOM_NONE && m_ping != XCB_ATOM_NONE; }

    // The first top-level window mapped from now on, or none after the limit.
    std::optional<xcb_window_t> waitForMap(int limitMs)
    {
        while (xcb_generic_event_t *event = m_pollForEvent(m_connection))
            free(event);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < limitMs) {
            while (xcb_generic_event_t *event = m_pollForEvent(m_connection)) {
                std::optional<xcb_window_t> mapped;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                    mapped = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                free(event);
                if (mapped)
                    return mapped;
            }
            pollfd fd{m_fd(m_connection), POLLIN, 0};
            poll(&fd, 1, 5);
        }
        return std::nullopt;
    }

    struct Holds {
        double longestMs = 0;
        double longestOnCpuMs = 0; // the most time the UI thread ran within one hold
        int pings = 0;
        bool finished = false; // `done` held before the limit
    };

    // Pings the window every paceMs until `done` has held for settleMs (asked every 20 ms) or
    // the limit passes. A ping still unanswered at the end counts with its age. With the app's
    // process id, the time its UI thread ran is read beside each ping: on a busy machine a hold
    // is longer than the work that made it.
    Holds watch(xcb_window_t window, const std::function<bool()> &done, int paceMs, int settleMs, int limitMs, qint64 pid = 0)
    {
        const QString schedstat = QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid);
        auto onCpuNs = [&schedstat, pid]() -> qint64 {
            if (pid <= 0)
                return 0;
            QFile file(schedstat);
            return file.open(QIODevice::ReadOnly) ? file.readLine().split(' ').value(0).toLongLong() : 0;
        };
        std::vector<qint64> sentOnCpu;
        Holds holds;
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> sent; // by sequence number, in nanoseconds on the clock
        std::vector<bool> answered;
        qint64 nextPing = 0;
        qint64 nextCheck = 0;
        std::optional<qint64> endAt;
        const qint64 limitNs = qint64(limitMs) * 1000000;
        while (clock.nsecsElapsed() < limitNs && (!endAt || clock.nsecsElapsed() < *endAt)) {
            const qint64 now = clock.nsecsElapsed();
            if (now >= nextPing) {
                xcb_client_message_event_t ping{};
                ping.response_type = XCB_CLIENT_MESSAGE;
                ping.format = 32;
                ping.window = window;
                ping.type = m_protocols;
                ping.data.data32[0] = m_ping;
                ping.data.data32[1] = uint32_t(sent.size()); // the time stamp field, echoed back
                ping.data.data32[2] = window;
                m_sendEvent(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ping));
                m_flush(m_connection);
                sent.push_back(now);
                sentOnCpu.push_back(onCpuNs());
                answered.push_back(false);
                nextPing = now + qint64(paceMs) * 1000000;
            }
            while (xcb_generic_event_t *event = m_pollForEvent(m_connection)) {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *reply = reinterpret_cast<xcb_client_message_event_t *>(event);
                    const uint32_t sequence = reply->data.data32[1];
                    if (reply->type == m_protocols && reply->data.data32[0] == m_ping && reply->data.data32[2] == window
                        && sequence < sent.size() && !answered[sequence]) {
                        answered[sequence] = true;
                        holds.longestMs = std::max(holds.longestMs, double(clock.nsecsElapsed() - sent[sequence]) / 1e6);
                        holds.longestOnCpuMs = std::max(holds.longestOnCpuMs, double(onCpuNs() - sentOnCpu[sequence]) / 1e6);
                    }
                }
                free(event);
            }
            if (!endAt && now >= nextCheck) {
                nextCheck = now + 20 * 1000000;
                if (done()) {
                    holds.finished = true;
                    endAt = now + qint64(settleMs) * 1000000;
                }
            }
            pollfd fd{m_fd(m_connection), POLLIN, 0};
            poll(&fd, 1, 1);
        }
        const qint64 end = clock.nsecsElapsed();
        for (size_t i = 0; i < sent.size(); ++i) {
            if (!answered[i])
                holds.longestMs = std::max(holds.longestMs, double(end - sent[i]) / 1e6);
        }
        holds.pings = int(sent.size());
        return holds;
    }

private:
    void *m_xcb = nullptr;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    int (*m_flush)(xcb_connection_t *) = nullptr;
    xcb_void_cookie_t (*m_sendEvent)(xcb_connection_t *, uint8_t, xcb_window_t, uint32_t, const char *) = nullptr;
    xcb_generic_event_t *(*m_pollForEvent)(xcb_connection_t *) = nullptr;
    int (*m_fd)(xcb_connection_t *) = nullptr;
    void (*m_disconnect)(xcb_connection_t *) = nullptr;
};

// What a file gained since a given size (a log or a request record the app's peer writes).
QByteArray readFrom(const QString &path, qint64 offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.readAll();
}

qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

// Milliseconds from the start of the process until its first window is mapped.
std::optional<double> timeToWindow(apprig::MapWatcher &watcher, QProcess &process)
{
    watcher.drain();
    QElapsedTimer clock;
    clock.start();
    process.start();
    const bool mapped = process.waitForStarted(10000) && watcher.waitForMap(30000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    apprig::stop(process);
    if (!mapped)
        return std::nullopt;
    return ms;
}

void BM_WindowShown(benchmark::State &state)
{
    apprig::XServer x;
    if (!x.isRunning()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    apprig::MapWatcher watcher(x.display());
    apprig::PlayerSession player(kHost, kSn);
    if (!watcher.isReady() || !player.isReady()) {
        state.SkipWithError("the X connection or the simulated player did not start");
        return;
    }
    const QProcessEnvironment env = player.environment(x.display());
    auto process = [&env](const QString &program, const QStringList &arguments) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProgram(program);
        p->setArguments(arguments);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        return p;
    };
    // The first start of each lays out its data folder and warms the file cache.
    for (int i = 0; i < 2; ++i) {
        auto app = process(apprig::binary(QStringLiteral("velmorahome")), {});
        auto bare = process(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")});
        timeToWindow(watcher, *app);
        timeToWindow(watcher, *bare);
    }
    std::vector<double> appMs;
    std::vector<double> bareMs;
    for (auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            auto bare = process(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")});
            auto app = process(apprig::binary(QStringLiteral("velmorahome")), {});
            const std::optional<double> b = timeToWindow(watcher, *bare);
            const std::optional<double> a = timeToWindow(watcher, *app);
            if (!a || !b) {
                state.SkipWithError(a ? "the bare window was not shown" : "the app's window was not shown");
                return;
            }
            bareMs.push_back(*b);
            appMs.push_back(*a);
        }
        state.SetIterationTime(median(appMs) / 1000.0);
    }
    state.counters["app_ms"] = median(appMs);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["ratio"] = median(appMs) / median(bareMs);
}
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The first start with a player saved: from the window shown until the first complete Home, the
// longest hold of the app's UI thread (one start per run after one that lays out the data
// folder); and the shortest gap between the now-playing reads of the 2 s poll, followed until
// the third read after that Home.
void BM_FirstHomeUiHolds(benchmark::State &state)
{
    apprig::XServer x;
    if (!x.isRunning()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    QTemporaryDir scratch;
    const QString record = scratch.filePath(QStringLiteral("requests.jsonl"));
    UiPingProbe probe(x.display());
    apprig::PlayerSession player(kHost, kSn, {QStringLiteral("--record"), record});
    if (!scratch.isValid() || !probe.isReady() || !player.isReady()) {
        state.SkipWithError("the X connection or the simulated player did not start");
        return;
    }
    const QProcessEnvironment env = player.environment(x.display());
    const QString log =
        env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/com.velmora/velmorahome/diagnostic_logs/app.log");
    // Once the summary's shelves are listed and the playing cover's colours are taken, the
    // first Home is complete.
    auto homeComplete = [&log](qint64 from) {
        const QByteArray added = readFrom(log, from);
        return added.contains(QByteArrayLiteral("HomeScreen: 首页摘要加载完成")) && added.contains(QByteArrayLiteral("[Palette]"));
    };
    auto nowPlayingReads = [&record](qint64 from) {
        std::vector<qint64> ms;
        for (const QByteArray &line : readFrom(record, from).split('\n')) {
            const QJsonObject request = QJsonDocument::fromJson(line).object();
            if (request.value(QStringLiteral("path")).toString() == QStringLiteral("/music/now_playing/v2"))
                ms.push_back(qint64(request.value(QStringLiteral("ms")).toDouble()));
        }
        return ms;
    };
    auto start = [&env] {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProgram(apprig::binary(QStringLiteral("velmorahome")));
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start();
        return p;
    };
    {
        // The first start lays out the data folder and warms the file cache.
        const qint64 logFrom = fileSize(log);
        auto app = start();
        const std::optional<xcb_window_t> window = app->waitForStarted(10000) ? probe.waitForMap(30000) : std::nullopt;
        if (window)
            probe.watch(*window, [&] { return homeComplete(logFrom); }, 20, 0, 30000);
        apprig::stop(*app);
    }
    double longest = 0;
    double longestOnCpu = 0;
    double shortestGap = 0;
    int pings = 0;
    for (auto _ : state) {
        const qint64 logFrom = fileSize(log);
        const qint64 recordFrom = fileSize(record);
        auto app = start();
        const std::optional<xcb_window_t> window = app->waitForStarted(10000) ? probe.waitForMap(30000) : std::nullopt;
        if (!window) {
            apprig::stop(*app);
            state.SkipWithError("the app's window was not shown");
            return;
        }
        const UiPingProbe::Holds holds =
            probe.watch(*window, [&] { return homeComplete(logFrom); }, 5, 1000, 30000, app->processId());
        if (!holds.finished) {
            apprig::stop(*app);
            state.SkipWithError("the first Home was not complete within 30 s");
            return;
        }
        // The poll's pace, from the reads before that Home to the third after it.
        const size_t readsBefore = nowPlayingReads(recordFrom).size();
        QElapsedTimer wait;
        wait.start();
        while (nowPlayingReads(recordFrom).size() < readsBefore + 3 && wait.elapsed() < 15000)
            apprig::waitMs(50);
        apprig::stop(*app);
        const std::vector<qint64> reads = nowPlayingReads(recordFrom);
        if (reads.size() < 3) {
            state.SkipWithError("the now-playing poll did not read three times");
            return;
        }
        qint64 gap = std::numeric_limits<qint64>::max();
        for (size_t i = 1; i < reads.size(); ++i)
            gap = std::min(gap, reads[i] - reads[i - 1]);
        longest = holds.longestMs;
        longestOnCpu = holds.longestOnCpuMs;
        shortestGap = double(gap);
        pings = holds.pings;
        state.SetIterationTime(longest / 1000.0);
    }
    state.counters["longest_ui_hold_ms"] = longest;
    state.counters["longest_hold_on_cpu_ms"] = longestOnCpu;
    state.counters["pings"] = pings;
    state.counters["shortest_now_playing_gap_ms"] = shortestGap;
}
BENCHMARK(BM_FirstHomeUiHolds)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The reference: a bare Qt window of the app's size, shown at once.
int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    window.setWindowTitle(QStringLiteral("bare"));
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
