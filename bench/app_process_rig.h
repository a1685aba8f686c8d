// The built app as a user runs it, for the benchmarks that measure the whole process: the host
// executable with data/app.so, a simulated player in a process of its own on loopback, a data
// folder in which that player is the last device connected, and a private X server (Xvfb on a
// local socket only) so the window is a real one. Without Xvfb the app runs offscreen.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <memory>
#include <optional>

namespace apprig {

inline QString binary(const QString &name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }

inline void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A field of /proc/<pid>/status in kB, summed over the process's threads when perThread is set
// (context switches are counted per thread).
inline double statusField(qint64 pid, const QByteArray &field, bool perThread = false)
{
    const QByteArray key = field + QByteArray(":");
    auto read = [&key](const QString &path) -> double {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(key))
                return line.mid(key.size()).trimmed().split(' ').first().toDouble();
        }
        return -1;
    };
    if (!perThread)
        return read(QStringLiteral("/proc/%1/status").arg(pid));
    double sum = 0;
    const QStringList threads = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : threads)
        sum += std::max(0.0, read(QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(tid)));
    return threads.isEmpty() ? -1 : sum;
}

// Context switches of each thread of a process, by thread id.
inline QHash<QString, double> threadSwitches(qint64 pid)
{
    QHash<QString, double> out;
    const QStringList threads = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : threads) {
        QFile file(QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(tid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        double sum = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                sum += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
        }
        out.insert(tid, sum);
    }
    return out;
}

// How often the threads of a process woke between two readings: a thread started in between
// counts from zero; one that ended in between is not counted (its last figure is gone).
inline double wakeupsBetween(const QHash<QString, double> &before, const QHash<QString, double> &after)
{
    double sum = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        sum += std::max(0.0, it.value() - before.value(it.key(), 0.0));
    return sum;
}

// User and system time of a process, in seconds.
inline double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
}

// A private X server on a display of its own, reached through its local socket only.
class XServer {
public:
    XServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        for (int n = 140 + int(getpid() % 40); n < 400; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            m_process.setProgram(xvfb);
            m_process.setArguments({QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                    QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                    QStringLiteral("-noreset")});
            m_process.setStandardOutputFile(QProcess::nullDevice());
            m_process.setStandardErrorFile(QProcess::nullDevice());
            m_process.start();
            if (!m_process.waitForStarted(5000))
                return;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 10000 && m_process.state() == QProcess::Running) {
                if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                    m_display = QStringLiteral(":%1").arg(n);
                    return;
                }
                QThread::msleep(20);
            }
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    ~XServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
    }
    bool isRunning() const { return !m_display.isEmpty(); }
    const QString &display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// Sees top-level windows being mapped on an X display (libxcb, loaded at run time).
class MapWatcher {
public:
    explicit MapWatcher(const QString &display)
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
        auto flush = reinterpret_cast<int (*)(xcb_connection_t *)>(dlsym(m_xcb, "xcb_flush"));
        m_pollForEvent = reinterpret_cast<xcb_generic_event_t *(*)(xcb_connection_t *)>(dlsym(m_xcb, "xcb_poll_for_event"));
        m_fd = reinterpret_cast<int (*)(xcb_connection_t *)>(dlsym(m_xcb, "xcb_get_file_descriptor"));
        m_disconnect = reinterpret_cast<void (*)(xcb_connection_t *)>(dlsym(m_xcb, "xcb_disconnect"));
        if (!connect || !hasError || !setup || !roots || !change || !flush || !m_pollForEvent || !m_fd || !m_disconnect)
            return;
        m_connection = connect(display.toUtf8().constData(), nullptr);
        if (!m_connection || hasError(m_connection)) {
            m_connection = nullptr;
            return;
        }
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        change(m_connection, roots(setup(m_connection)).data->root, XCB_CW_EVENT_MASK, &mask);
        flush(m_connection);
    }
    ~MapWatcher()
    {
        if (m_connection)
            m_disconnect(m_connection);
        if (m_xcb)
            dlclose(m_xcb);
    }
    bool isReady() const { return m_connection != nullptr; }

    // Drops what was seen so far.
    void drain()
    {
        while (xcb_generic_event_t *event = m_pollForEvent(m_connection))
            free(event);
    }

    // Waits for a top-level window to be mapped; false after the limit.
    bool waitForMap(int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < limitMs) {
            while (xcb_generic_event_t *event = m_pollForEvent(m_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                free(event);
                if (mapped)
                    return true;
            }
            pollfd fd{m_fd(m_connection), POLLIN, 0};
            poll(&fd, 1, 5);
        }
        return false;
    }

private:
    void *m_xcb = nullptr;
    xcb_connection_t *m_connection = nullptr;
    xcb_generic_event_t *(*m_pollForEvent)(xcb_connection_t *) = nullptr;
    int (*m_fd)(xcb_connection_t *) = nullptr;
    void (*m_disconnect)(xcb_connection_t *) = nullptr;
};

// Moves the pointer and clicks on an X display through the XTEST extension (libX11 and libXtst,
// loaded at run time), as a user's mouse would.
class Pointer {
public:
    explicit Pointer(const QString &display)
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        m_xtst = m_x11 ? dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!m_xtst)
            return;
        auto open = reinterpret_cast<void *(*)(const char *)>(dlsym(m_x11, "XOpenDisplay"));
        m_close = reinterpret_cast<int (*)(void *)>(dlsym(m_x11, "XCloseDisplay"));
        m_flush = reinterpret_cast<int (*)(void *)>(dlsym(m_x11, "XFlush"));
        m_motion = reinterpret_cast<int (*)(void *, int, int, int, unsigned long)>(dlsym(m_xtst, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<int (*)(void *, unsigned, int, unsigned long)>(dlsym(m_xtst, "XTestFakeButtonEvent"));
        if (!open || !m_close || !m_flush || !m_motion || !m_button)
            return;
        m_display = open(display.toUtf8().constData());
    }
    ~Pointer()
    {
        if (m_display)
            m_close(m_display);
        if (m_xtst)
            dlclose(m_xtst);
        if (m_x11)
            dlclose(m_x11);
    }
    bool isReady() const { return m_display != nullptr; }

    void move(int x, int y)
    {
        m_motion(m_display, -1, x, y, 0);
        m_flush(m_display);
    }

    // A left click at a point of the screen.
    void click(int x, int y)
    {
        move(x, y);
        waitMs(150);
        m_button(m_display, 1, 1, 0);
        m_flush(m_display);
        waitMs(60);
        m_button(m_display, 1, 0, 0);
        m_flush(m_display);
    }

private:
    void *m_x11 = nullptr;
    void *m_xtst = nullptr;
    void *m_display = nullptr;
    int (*m_close)(void *) = nullptr;
    int (*m_flush)(void *) = nullptr;
    int (*m_motion)(void *, int, int, int, unsigned long) = nullptr;
    int (*m_button)(void *, unsigned, int, unsigned long) = nullptr;
};

// The simulated player, playing, in a process of its own (with the given further arguments), and
// a data folder in which it is the last device connected.
class PlayerSession {
public:
    // The player is velmora-devicesim, or a program that takes its --address, --sn and --demo.
    PlayerSession(const QString &host, const QString &sn, const QStringList &extra = {}, const QString &program = {})
        : m_host(host), m_sn(sn)
    {
        m_sim.setProgram(program.isEmpty() ? binary(QStringLiteral("velmora-devicesim")) : program);
        m_sim.setArguments(QStringList{QStringLiteral("--address"), host, QStringLiteral("--sn"), sn, QStringLiteral("--demo")} + extra);
        m_sim.setStandardOutputFile(QProcess::nullDevice());
        m_sim.setStandardErrorFile(QProcess::nullDevice());
        m_sim.start();
        if (!m_sim.waitForStarted(5000) || !waitForPort())
            return;
        get(QStringLiteral("/music/command?action=play"));
        // The folders a user's account has: a start without a home folder waits seconds
        // before its window shows, which no user sees.
        for (const char *dir : {"home", "config", "cache"})
            QDir().mkpath(m_home.filePath(QLatin1String(dir)));
        savePlayer(m_home.filePath(QStringLiteral("data")));
        m_ready = true;
    }
    ~PlayerSession()
    {
        m_sim.terminate();
        if (!m_sim.waitForFinished(5000))
            m_sim.kill();
    }
    bool isReady() const { return m_ready; }

    QByteArray get(const QString &path)
    {
        QNetworkReply *reply = m_network.get(QNetworkRequest(QUrl(QStringLiteral("http://%1:5000%2").arg(m_host, path))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    // The app's environment: this session's data folders, the given X display or offscreen.
    QProcessEnvironment environment(const QString &display) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        env.insert(QStringLiteral("VELMORA_SECRET_STORE"), QStringLiteral("memory"));
        if (display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        return env;
    }

private:
    bool waitForPort()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            QTcpSocket probe;
            probe.connectToHost(m_host, 5000);
            if (probe.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    void savePlayer(const QString &dataHome) const
    {
        const QString dir = dataHome + QStringLiteral("/com.velmora/velmorahome");
        QDir().mkpath(dir);
        QJsonObject record{{QStringLiteral("name"), QStringLiteral("Velmora Player")},
                           {QStringLiteral("address"), m_host},
                           {QStringLiteral("port"), 5000},
                           {QStringLiteral("model"), QStringLiteral("VX-100")},
                           {QStringLiteral("sn"), m_sn},
                           {QStringLiteral("lastConnectedTime"), QStringLiteral("2026-01-01T12:00:00.000")}};
        const QString json = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
        QSettings prefs(dir + QStringLiteral("/preferences.ini"), QSettings::IniFormat);
        prefs.setValue(QStringLiteral("last_connected_device"), json);
        prefs.setValue(QStringLiteral("recent_devices"), QString(QLatin1Char('[') + json + QLatin1Char(']')));
        prefs.sync();
    }

    QString m_host;
    QString m_sn;
    QTemporaryDir m_home;
    QProcess m_sim;
    QNetworkAccessManager m_network;
    bool m_ready = false;
};

inline void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace apprig
