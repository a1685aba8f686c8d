// A user scrolling the songs tab through a 100,000-song library, a screen a frame, the tab loading
// its pages from the player as the end comes near: the resident size that the scroll adds to the
// connected app showing the tab's first screen, and the size after it. The rows, their covers and
// their layout that left the screen must not stay. The code, fonts and picture decoders that a first
// painted list pages in belong to the app at rest (its home shows lists and covers), not to the
// scroll: the growth is counted from the first screen painted with its covers, and the growth from
// the bare connected app is reported beside it. The simulated player runs in a process of its own,
// so that nothing of its library is counted; the app's objects a library page reads are in this
// process, offscreen.
#include "app_process_rig.h"

#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "presentation/navigation/app_scope.h"
#include "presentation/screens/library/songs_tab_screen.h"
#include "presentation/widgets/music/smooth_list_view.h"
#include "presentation/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <functional>

namespace {

const QString kHost = QStringLiteral("127.0.126.22");
const QString kSn = QStringLiteral("VLM0000128");
constexpr int kSongs = 100000;

double residentMb()
{
    return apprig::statusField(QCoreApplication::applicationPid(), "VmRSS") / 1024.0;
}

// Runs the event loop until the condition holds or the limit passes.
bool runUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

void BM_SongsTabScroll100000Resident(benchmark::State &state)
{
    apprig::PlayerSession player(kHost, kSn, {QStringLiteral("--songs"), QString::number(kSongs)});
    if (!player.isReady()) {
        state.SkipWithError("the simulated player did not start");
        return;
    }
    auto window = std::make_unique<QWidget>();
    WebSocketService ws;
    ws.setAutoReconnectEnabled(false);
    ThemeProvider theme;
    MdnsDeviceProvider::Services services;
    services.webSocket = &ws;
    services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
    MdnsDeviceProvider mdns(services);
    MusicProvider music{nullptr, &ws};
    for (QObject *o : std::initializer_list<QObject *>{&theme, &mdns, &music})
        AppScope::publish(window.get(), o);
    window->resize(402, 760);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    window->show();
    ServiceInfo device{.name = QStringLiteral("Scroll Bench"), .hostName = kHost, .address = kHost, .port = 5000};
    device.sn = kSn;
    PreferencesUtils::instance().init();
    PreferencesUtils::instance().saveLastConnectedDevice(device.name, kHost, 5000, QString(), kSn);
    if (!QCoro::waitFor(mdns.connectToDevice(device))) {
        state.SkipWithError("the app did not connect to the simulated player");
        return;
    }
    double growth = 0;
    double fromConnected = 0;
    double after = 0;
    double trimmed = 0;
    int rows = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        malloc_trim(0);
        const double connected = residentMb();
        auto *tab = new SongsTab({kSn, true, QStringLiteral("nameAZ"), 0, false}, window.get());
        layout->addWidget(tab);
        tab->show();
        if (!runUntil([tab] { return tab->model()->rowCount() > 0 && tab->shownView() == SongsTab::View::content; }, 30000)) {
            state.SkipWithError("the songs tab did not load");
            delete tab;
            return;
        }
        QWidget *viewport = tab->listView()->viewport();
        QImage frame(viewport->size() * viewport->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(viewport->devicePixelRatio());
        auto paint = [viewport, &frame] {
            QPainter painter(&frame);
            viewport->render(&painter);
        };
        // The first screen and its covers.
        paint();
        runUntil([] { return false; }, 500);
        paint();
        QApplication::processEvents();
        malloc_trim(0);
        const double before = residentMb();
        QScrollBar *bar = tab->listView()->verticalScrollBar();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 240000) {
            bar->setValue(std::min(bar->maximum(), bar->value() + std::max(1, bar->pageStep())));
            paint();
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            if (bar->value() >= bar->maximum()) {
                // At the end: the next page is on its way, or the library is through.
                runUntil([bar, tab] { return bar->value() < bar->maximum() || !tab->hasMore(); }, 10000);
                if (!tab->hasMore() && bar->value() >= bar->maximum())
                    break;
            }
        }
        // The covers of the last screen arrive and are painted; then the figure.
        runUntil([] { return false; }, 500);
        after = residentMb();
        growth = after - before;
        fromConnected = after - connected;
        rows = tab->model()->rowCount();
        // What the allocator holds free beside the live rows: returned, the size that is left.
        malloc_trim(0);
        trimmed = residentMb();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        delete tab;
    }
    state.counters["rows"] = rows;
    state.counters["scroll_growth_mb"] = growth;
    state.counters["growth_from_connected_mb"] = fromConnected;
    state.counters["rss_after_mb"] = after;
    state.counters["rss_after_trim_mb"] = trimmed;
}
BENCHMARK(BM_SongsTabScroll100000Resident)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The connection keeps preferences and the per-device cache: in a home of its own.
    QTemporaryDir home;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QLatin1String(name)).toUtf8());
    // Per-request log lines would measure the terminal, not the list.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
