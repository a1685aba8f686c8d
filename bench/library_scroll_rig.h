// The scroll of a library list, for the benchmarks that measure what it leaves resident: the app's
// objects a library page reads, connected to a simulated player, in this process and offscreen;
// the list's viewport painted into a frame of its size; a screen a frame to the end, waiting there
// for the next page while more follow.
#pragma once

#include "app_process_rig.h"

#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "kit/navigation/app_scope.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <functional>
#include <optional>

namespace scrollrig {

inline double residentMb()
{
    return apprig::statusField(QCoreApplication::applicationPid(), "VmRSS") / 1024.0;
}

// Runs the event loop until the condition holds or the limit passes.
inline bool runUntil(const std::function<bool()> &done, int limitMs)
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

// A phone-sized window under which a page finds the theme, the device connection and the music
// provider, connected to the player at host.
class ConnectedApp {
public:
    ConnectedApp(const QString &host, const QString &sn, const QString &name)
        : m_mdns(services(m_ws)), m_music(nullptr, &m_ws)
    {
        for (QObject *o : std::initializer_list<QObject *>{&m_theme, &m_mdns, &m_music})
            AppScope::publish(&m_window, o);
        m_window.resize(402, 760);
        m_layout = new QVBoxLayout(&m_window);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_window.show();
        ServiceInfo device{.name = name, .hostName = host, .address = host, .port = 5000};
        device.sn = sn;
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveLastConnectedDevice(device.name, host, 5000, QString(), sn);
        m_connected = QCoro::waitFor(m_mdns.connectToDevice(device));
    }
    bool isConnected() const { return m_connected; }
    // Shows the page filling the window.
    void show(QWidget *page)
    {
        m_layout->addWidget(page);
        page->show();
    }
    QWidget *window() { return &m_window; }

private:
    // The connection's services, the socket not reconnecting on its own.
    static MdnsDeviceProvider::Services services(WebSocketService &ws)
    {
        ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services s;
        s.webSocket = &ws;
        s.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
        return s;
    }

    // Declared last, the window goes first: a page left under it still reads the providers as it goes.
    WebSocketService m_ws;
    ThemeProvider m_theme;
    MdnsDeviceProvider m_mdns;
    MusicProvider m_music;
    QWidget m_window;
    QVBoxLayout *m_layout = nullptr;
    bool m_connected = false;
};

// The player a benchmark lists from, and the app connected to it.
class Session {
public:
    Session(const QString &host, const QString &sn, const QString &name, const QStringList &playerArgs, const QString &player = {})
        : m_player(host, sn, playerArgs, player)
    {
        if (m_player.isReady())
            m_app.emplace(host, sn, name);
    }
    // Whether the list can be measured; otherwise the benchmark is skipped with the reason.
    bool ready(benchmark::State &state) const
    {
        if (!m_player.isReady())
            state.SkipWithError("the simulated player did not start");
        else if (!m_app->isConnected())
            state.SkipWithError("the app did not connect to the simulated player");
        return m_app && m_app->isConnected();
    }
    ConnectedApp &app() { return *m_app; }

private:
    apprig::PlayerSession m_player;
    std::optional<ConnectedApp> m_app;
};

// Paints the list's viewport as a screen shows it.
class Frames {
public:
    explicit Frames(QAbstractScrollArea *list) : m_viewport(list->viewport()), m_bar(list->verticalScrollBar()) {}
    // The frame takes the viewport's size at the first paint, when the list has been laid out.
    void paint()
    {
        if (m_frame.isNull()) {
            m_frame = QImage(m_viewport->size() * m_viewport->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
            m_frame.setDevicePixelRatio(m_viewport->devicePixelRatio());
        }
        QPainter painter(&m_frame);
        m_viewport->render(&painter);
    }
    // The first screen, then its covers once they had time to arrive.
    void paintFirstScreen()
    {
        paint();
        runUntil([] { return false; }, 500);
        paint();
    }
    // A screen a frame down to the end of the list, until no more follow or the clock passes
    // limitMs; at the end the next page has ten seconds to arrive.
    void scrollToEnd(const std::function<bool()> &more, const QElapsedTimer &clock, qint64 limitMs)
    {
        while (clock.elapsed() < limitMs) {
            step(std::max(1, m_bar->pageStep()));
            if (m_bar->value() >= m_bar->maximum()) {
                runUntil([this, &more] { return m_bar->value() < m_bar->maximum() || !more(); }, 10000);
                if (!more() && m_bar->value() >= m_bar->maximum())
                    break;
            }
        }
    }
    // A screen a frame back to the top.
    void scrollToTop(const QElapsedTimer &clock, qint64 limitMs)
    {
        while (m_bar->value() > m_bar->minimum() && clock.elapsed() < limitMs)
            step(-std::max(1, m_bar->pageStep()));
    }

private:
    void step(int by)
    {
        m_bar->setValue(std::clamp(m_bar->value() + by, m_bar->minimum(), m_bar->maximum()));
        paint();
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    QWidget *m_viewport;
    QScrollBar *m_bar;
    QImage m_frame;
};

// Shows the page in the app, waits until it has loaded and paints its first screen with its
// covers: the resident size then, the allocator's free memory returned first; none, with the
// benchmark skipped for the reason given, when the page did not load.
inline std::optional<double> firstScreen(benchmark::State &state, ConnectedApp &app, QWidget *page, Frames &frames,
                                         const std::function<bool()> &loaded, const char *notLoaded)
{
    app.show(page);
    if (!runUntil(loaded, 30000)) {
        state.SkipWithError(notLoaded);
        delete page;
        return std::nullopt;
    }
    frames.paintFirstScreen();
    QApplication::processEvents();
    malloc_trim(0);
    return residentMb();
}

inline void printWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

// The benchmarks' main: offscreen, in a home of their own (the connection keeps preferences and
// the per-device cache), without per-request log lines, which would measure the terminal.
inline int runBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QLatin1String(name)).toUtf8());
    qInstallMessageHandler(printWarnings);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace scrollrig
