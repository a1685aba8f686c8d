// The DAC home offscreen, connected to the simulated DAC on loopback: a playing DAC sends a
// notification every 100 ms (position, title, volume, mute, decode format in turn), and each one
// rebuilds and repaints the page. Reported: the page's rebuild and paint per notification, the
// goal being under 4 ms.

#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/dac_netremote_client.h"
#include "data/services/dac_netremote_notify.h"
#include "kit/navigation/app_scope.h"
#include "screens/dac_home/dac_home_screen.h"
#include "providers/dac_device_provider.h"
#include "providers/theme_provider.h"

#include "dac/sim_dac.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("127.0.147.61");
constexpr quint16 kPort = 7443;

// Nothing asynchronous advances while the benchmark body itself runs, so each wait for the network
// or the page goes through this nested event loop.
void spin(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Picks the kind of notification from i % 5 and its value from i, so that consecutive
// notifications touch different parts of the page. For example i = 7 gives 7 % 5 = 2 and the
// tunnel text "103,1,27".
QList<DacNetRemoteNotify> notificationAt(int i)
{
    const QString tunnel = QStringLiteral("netRemote.platform.tunnel.app");
    switch (i % 5) {
    case 0:
        return {{QStringLiteral("netRemote.play.position"), QVariant(qint64(1000 * i))}};
    case 1:
        return {{QStringLiteral("netRemote.play.info.name"), QVariant(QStringLiteral("Track %1").arg(i))}};
    case 2:
        // i is 2, 7, 12 and so on here, so the last number runs through 22, 27 up to 57 and starts
        // again at 22 when i is 42. It never repeats the value sent one round earlier.
        return {{tunnel, QVariant(QStringLiteral("103,1,%1").arg(20 + i % 40))}};
    case 3:
        // i / 5 counts the rounds, so the value alternates: i = 3 gives 0, i = 8 gives 1, i = 13
        // gives 0.
        return {{QStringLiteral("netRemote.sys.audio.mute"), QVariant(qint64((i / 5) % 2))}};
    default:
        return {{tunnel, QVariant(QStringLiteral("101,%1").arg(i % 3))}};
    }
}

void BM_DacHomeRebuildPerNotification(benchmark::State &state)
{
    devicesim::SimDacConfig config;
    config.address = QHostAddress(kHost);
    config.httpPort = 0;
    config.httpsPort = kPort;
    config.notifyHoldMs = 30000;
    devicesim::SimDac dac(config);
    QString error;
    if (!dac.start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    // The client is a process-wide instance. The lambda copies the pin, so it holds no reference
    // to the local config.
    DacNetRemoteClient::instance().setPinSource([pin = config.pin] { return pin; });
    QTemporaryDir dir;
    // The preferences keep a pointer to this store, so it is declared first and destroyed after
    // them.
    SecretStore secrets{SecretStore::Backend::MemoryOnly};
    PreferencesUtils prefs(dir.filePath(QStringLiteral("p.ini")), &secrets);
    prefs.init();
    DacDeviceProvider provider;
    provider.setStore(DacDeviceStateStore(&prefs));
    DacDeviceProvider::Timings t;
    // About 2.5 s of setup and 50 ticks of 100 ms take some 7.5 s, so an interval of 60 s keeps
    // the periodic poll out of the measured ticks.
    t.playbackPoll = 60s;
    t.discovery = 10ms;
    provider.setTimings(t);
    ServiceInfo device;
    device.name = QStringLiteral("Bench DAC-R4PRO");
    device.address = kHost;
    device.port = kPort;
    device.model = QStringLiteral("DAC-R4PRO");
    device.sn = QStringLiteral("BENCH-DAC-HOME");
    bool connected = false;
    // The lambda captures nothing and gets all it needs as parameters, which the coroutine frame
    // copies. It therefore does not depend on the lambda object after the first suspension.
    auto connect = [](DacDeviceProvider *p, ServiceInfo d, bool *done) -> QCoro::Task<> { *done = co_await p->connectToDevice(d); };
    runDetached(connect(&provider, device, &connected), QStringLiteral("bench connect"));
    spin(2000ms);
    if (!connected) {
        state.SkipWithError("no connection to the simulated DAC");
        return;
    }

    // Theme and provider are declared before the window, so the page, a child of that window, is
    // destroyed before the objects it uses.
    ThemeProvider theme;
    QWidget window;
    // Both objects are published on the window before the page is created and placed in it.
    AppScope::publish(&window, &theme);
    AppScope::publish(&window, &provider);
    window.resize(402, 874);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new DacHomeScreen;
    // Adding the page to the layout makes the window its parent, which then deletes it.
    layout->addWidget(page);
    window.show();
    // Lets the show, layout and first paint events pass, so they do not land in the first sample.
    spin(500ms);

    std::vector<double> costs;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer work;
        work.start();
        provider._applyNetRemoteNotifies(notificationAt(i++));
        // Handles events posted by the notification first; repaint() then paints at once instead
        // of leaving the paint to a later turn of the event loop. In the reverse order the sample
        // could paint the old state.
        QCoreApplication::processEvents();
        window.repaint();
        costs.push_back(double(work.nsecsElapsed()) / 1e6);
        // Keeps the wait out of the benchmark's own time. A tick that took 3 ms waits another 97
        // ms, and one that took over 100 ms waits 0 rather than a negative time.
        state.PauseTiming();
        // The rest of the 100 ms until the next notification.
        spin(std::chrono::milliseconds(std::max<qint64>(0, 100 - work.elapsed())));
        state.ResumeTiming();
    }
    // The percentile and the maximum below are read by position, so they need ascending order.
    std::sort(costs.begin(), costs.end());
    if (!costs.empty()) {
        double sum = 0;
        for (double c : costs)
            sum += c;
        state.counters["ms_per_notification_mean"] = sum / double(costs.size());
        // With 50 samples the index is 50 * 95 / 100 = 47, the 48th smallest value.
        state.counters["ms_per_notification_p95"] = costs[std::min(costs.size() - 1, costs.size() * 95 / 100)];
        state.counters["ms_per_notification_max"] = costs.back();
    }
    window.hide();
    provider.dispose();
    spin(200ms);
    // The client outlives this function, so the pin source set above is replaced by an empty one.
    DacNetRemoteClient::instance().setPinSource({});
}

} // namespace

// Fifty iterations are ten full rounds of the five notification kinds, so each kind has the same
// weight in the mean.
BENCHMARK(BM_DacHomeRebuildPerNotification)->Iterations(50)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The platform is read when QApplication is constructed, so this must come first. A value
    // already set in the environment is kept, which allows a run on a real display.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
