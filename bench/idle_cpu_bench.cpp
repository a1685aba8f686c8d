// The app left alone: the built app connected to a simulated player that plays, both in
// processes of their own on loopback, the shell on Home, nothing touched. What the app's
// process spends of one core over a minute, from its own processor time.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

const QString kHost = QStringLiteral("127.0.126.20");
constexpr quint16 kPort = 5000;
const QString kSn = QStringLiteral("VLM0000126");

QString binary(const QString &name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitForPort()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QTcpSocket probe;
        probe.connectToHost(kHost, kPort);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QByteArray get(QNetworkAccessManager &network, const QString &path)
{
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://%1:%2%3").arg(kHost).arg(kPort).arg(path))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// User and system time of a process, in seconds.
double cpuSeconds(qint64 pid)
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

// A data folder in which the simulated player is the last device connected.
void savePlayer(const QString &dataHome)
{
    const QString dir = dataHome + QStringLiteral("/com.velmora/velmorahome");
    QDir().mkpath(dir);
    QJsonObject record{{QStringLiteral("name"), QStringLiteral("Velmora Player")},
                       {QStringLiteral("address"), kHost},
                       {QStringLiteral("port"), int(kPort)},
                       {QStringLiteral("model"), QStringLiteral("VX-100")},
                       {QStringLiteral("sn"), kSn},
                       {QStringLiteral("lastConnectedTime"), QStringLiteral("2026-01-01T12:00:00.000")}};
    const QString json = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    QSettings prefs(dir + QStringLiteral("/preferences.ini"), QSettings::IniFormat);
    prefs.setValue(QStringLiteral("last_connected_device"), json);
    prefs.setValue(QStringLiteral("recent_devices"), QString(QLatin1Char('[') + json + QLatin1Char(']')));
    prefs.sync();
}

void BM_IdleConnectedPlaying(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    QTemporaryDir home;
    QProcess sim;
    sim.setProgram(binary(QStringLiteral("velmora-devicesim")));
    sim.setArguments({QStringLiteral("--address"), kHost, QStringLiteral("--sn"), kSn, QStringLiteral("--demo")});
    sim.setStandardOutputFile(QProcess::nullDevice());
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start();
    if (!sim.waitForStarted(5000) || !waitForPort()) {
        state.SkipWithError("the simulated player did not start");
        return;
    }
    QNetworkAccessManager network;
    get(network, QStringLiteral("/music/command?action=play"));

    savePlayer(home.filePath(QStringLiteral("data")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_SECRET_STORE"), QStringLiteral("memory"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProgram(binary(QStringLiteral("velmorahome")));
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start();
    if (!app.waitForStarted(10000)) {
        state.SkipWithError("the app did not start");
        return;
    }
    // Start-up, the automatic connection and the first reads settle first.
    waitMs(20000);
    double percent = 0;
    for (auto _ : state) {
        const double before = cpuSeconds(app.processId());
        QElapsedTimer clock;
        clock.start();
        waitMs(seconds * 1000);
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        const double after = cpuSeconds(app.processId());
        if (before < 0 || after < 0) {
            state.SkipWithError("the app ended while it was measured");
            break;
        }
        percent = 100.0 * (after - before) / wall;
        state.SetIterationTime(wall);
    }
    const QByteArray now = get(network, QStringLiteral("/music/now_playing/v2"));
    state.counters["cpu_percent_of_core"] = percent;
    state.counters["player_playing"] = now.contains("\"isPlaying\":true") ? 1 : 0;
    app.terminate();
    if (!app.waitForFinished(10000))
        app.kill();
    sim.terminate();
    if (!sim.waitForFinished(5000))
        sim.kill();
}
BENCHMARK(BM_IdleConnectedPlaying)->Arg(60)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
