/*
 * Serves an extremely nested JSON reply from a simulated player and checks how each client call
 * reports it. Every data row names a call, the path it requests and the expected outcome; the test
 * plants the reply as a fault on that path, and call() picks the client method by the row's tag
 * and reduces its result to a short string. The simulator and the process-wide clients are shared
 * by all rows, so init() resets faults, recorded requests and the selected device before each one.
 */
#include "data/models/now_playing_snapshot.h"
#include "data/repositories/music_repository.h"
#include "data/services/device_clients.h"
#include "kugoumusic/data/device/kugou_device_commands.h"

#include "device_simulator.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using devicesim::Fault;

namespace {

// A loopback address, so the traffic stays on this machine. The simulator listens on it and the
// clients are pointed at it.
const QString kApiDeepRepliesHost = QStringLiteral("127.0.101.1");

// A reply of the player's shape whose list is nested 100,000 levels deep (about 200 KB): far past
// the stack any recursive copy, walk or dump of the document would need.
QByteArray deepReply()
{
    constexpr int kLevels = 100000;
    // Opening and closing brackets balance, so the text is well-formed JSON and only its depth is
    // unusual: 19 bytes of prefix, 200,000 brackets and a closing brace.
    return "{\"code\":200,\"data\":" + QByteArray(kLevels, '[') + QByteArray(kLevels, ']') + "}";
}

// Drops the value and keeps only whether there was one, so calls with different result types share
// one outcome column.
template <typename T>
QString answered(const std::optional<T> &value)
{
    return value ? QStringLiteral("read") : QStringLiteral("none");
}

QString failed(const std::exception &error) { return QStringLiteral("fails: ") + QString::fromUtf8(error.what()); }

QString codeOf(const MusicResponse &response) { return QStringLiteral("code ") + QString::number(response.code); }

} // namespace

// Player calls whose reply is nested far too deep: each ends in the failure it documents, through
// the real HTTP path, and the process lives on.
class ApiDeepRepliesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Both references bind to process-wide singletons, so what a row sets on them outlasts the
    // row.
    DeviceClients &api = DeviceClients::instance();
    KugouDeviceCommands &kugouDevice = KugouDeviceCommands::instance();

    // How the call ended for its caller: "none" for an empty answer, "read" for a value, the
    // failure it raised, or the song list's failure reply.
    QCoro::Task<QString> call(QString name)
    {
        // The names must equal the row tags below. "settings" and "current playing" are given no
        // host and depend on the device chosen in init().
        try {
            if (name == QLatin1String("settings"))
                co_return answered(co_await api.settings().getDeviceSettings());
            if (name == QLatin1String("play mode"))
                co_return answered(co_await api.playback().getPlayMode(kApiDeepRepliesHost));
            if (name == QLatin1String("current playing"))
                co_return answered(co_await api.playback().getCurrentPlayingMusic(QString()));
            if (name == QLatin1String("now playing"))
                co_return answered(co_await api.playback().getNowPlayingV2(kApiDeepRepliesHost));
            if (name == QLatin1String("progress"))
                co_return answered(co_await api.playback().getMusicProgress(kApiDeepRepliesHost));
            // This call has no empty answer to report: it either returns, giving "read", or throws
            // into the handler below.
            if (name == QLatin1String("song list as a document")) {
                co_await api.library().getMusicList(0, 20);
                co_return QStringLiteral("read");
            }
            // The same request through the repository, which reports failure as a code in its
            // response instead of throwing.
            if (name == QLatin1String("song list read in place")) {
                MusicRepository repository;
                co_await repository.initialize();
                co_return codeOf(co_await repository.getMusicList(0, 20));
            }
            if (name == QLatin1String("Kugou sign-in"))
                co_return answered(co_await kugouDevice.login(true, std::nullopt, QStringLiteral("kg_deep_login")));
            if (name == QLatin1String("Kugou play result"))
                co_return answered(co_await kugouDevice.playResult(QStringLiteral("kg_deep_result")));
        } catch (const std::exception &error) {
            co_return failed(error);
        }
        // Reached when a row's tag has no branch above; the text equals no expected outcome, so a
        // mistyped tag fails its row.
        co_return QStringLiteral("no such call");
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kApiDeepRepliesHost);
        config.songs = 10;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        devicesim::installMusicRoutes(*m_sim);
    }
    void cleanupTestCase()
    {
        // The client singleton outlives this class, so it must let go of the device before the
        // simulator behind it is destroyed.
        api.http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        m_sim->http().clearFaults();
        // Two rows request /music/music_list; without this the second would count the first one's
        // request too.
        m_sim->http().clearRequests();
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .hostName = kApiDeepRepliesHost, .address = kApiDeepRepliesHost, .port = 5000});
    }

    void deepReplyEndsInTheCallsFailure_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("settings") << "/settings/get_info" << "none";
        QTest::newRow("play mode") << "/music/play_mode" << "none";
        QTest::newRow("current playing") << "/music/current_playlist/current_playing" << "none";
        QTest::newRow("now playing") << "/music/now_playing/v2" << "none";
        QTest::newRow("progress") << "/music/progress" << "none";
        // The text after "fails: " is the exception's own message, so rewording that message
        // breaks this row.
        QTest::newRow("song list as a document") << "/music/music_list" << QString::fromUtf8("fails: 获取音乐列表失败: 音乐列表响应不是有效的JSON");
        // The body itself says code 200, so -1 shows that the reply's own code was not passed on.
        QTest::newRow("song list read in place") << "/music/music_list" << "code -1";
        QTest::newRow("Kugou sign-in") << "/kugou/music/login" << "none";
        QTest::newRow("Kugou play result") << "/kugou/music/single/result" << "none";
    }
    void deepReplyEndsInTheCallsFailure() { VH_RUN_CORO(deepReplyEndsInTheCallsFailureBody()); }
    // Although it stands among the slots, Qt Test does not run it by itself, because only slots
    // returning void count as tests.
    QCoro::Task<> deepReplyEndsInTheCallsFailureBody()
    {
        QFETCH(QString, path);
        QFETCH(QString, outcome);
        m_sim->setFault(path, Fault::withBody(deepReply()));
        const QString ended = co_await call(QString::fromUtf8(QTest::currentDataTag()));
        // QCOMPARE leaves through a plain return, which a coroutine does not allow; hence the
        // coroutine variant.
        VH_CO_COMPARE(ended, outcome);
        // The deep reply did reach the call.
        VH_CO_COMPARE(m_sim->requests(path).size(), qsizetype(1));
    }
};

VH_TEST_CLASS(ApiDeepRepliesTest)
#include "api_deep_replies_test.moc"
