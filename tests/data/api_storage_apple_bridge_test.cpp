#include "applemusic/data/device/apple_music_device_commands.h"
#include "data/services/device_clients.h"

#include "api_log_capture.h"
#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

const QString kApiStorageAppleBridgeHost = QStringLiteral("127.0.0.194");
using Pairs = QList<std::pair<QString, QString>>;

ServiceInfo device(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = 5000};
}

Fault once(Fault fault)
{
    fault.remaining = 1;
    return fault;
}

QStringList keysOf(const Pairs &pairs)
{
    QStringList keys;
    for (const auto &pair : pairs)
        keys.append(pair.first);
    return keys;
}

QStringList valuesOf(const Pairs &pairs, const char *key)
{
    QStringList values;
    for (const auto &[k, v] : pairs) {
        if (k == QLatin1String(key))
            values.append(v);
    }
    return values;
}

AppleMusicDeviceCommands::Song song()
{
    AppleMusicDeviceCommands::Song s;
    s.songId = QStringLiteral(" 1440857781 ");
    s.title = QStringLiteral(" So What ");
    s.artist = QStringLiteral("Miles Davis");
    s.album = QStringLiteral("   ");
    s.requestId = QStringLiteral("am_req_1");
    return s;
}

AppleMusicDeviceCommands::SongLists lists()
{
    AppleMusicDeviceCommands::SongLists l;
    l.songIds = json::array({"a", "b"});
    l.titles = json::array({"First", " ", "Third"});
    l.playabilityKnown = json::array({true, false});
    l.isPlayable = json::array({true, false});
    l.durations = json::array({nullptr, nullptr});
    l.songMode = 1;
    l.source = QStringLiteral(" library ");
    l.requestId = QStringLiteral("am_req_2");
    return l;
}

AppleMusicDeviceCommands::SongLists withMode(AppleMusicDeviceCommands::SongLists l, std::optional<qint64> mode, json ids)
{
    l.songMode = mode;
    l.songIds = std::move(ids);
    return l;
}

json blankIds() { return json::array({" ", nullptr}); }

} // namespace

// The player's Apple Music app: the sign-in read under its own time limit, song fields under
// extra_ keys in query and flat forms, and tokens kept out of the log.
class ApiAppleBridgeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();
    AppleMusicDeviceCommands &appleDevice = AppleMusicDeviceCommands::instance();

    devicesim::SimBridges::Apple &apple() { return m_sim->bridges().apple; }
    devicesim::RecordedRequest lastRequest(const QString &path)
    {
        const auto requests = m_sim->requests(path);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kApiStorageAppleBridgeHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        m_sim->bridges() = devicesim::SimBridges();
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(device(kApiStorageAppleBridgeHost));
    }

    void login() { VH_RUN_CORO(loginBody()); }
    QCoro::Task<> loginBody()
    {
        ApiLogCapture log;
        QSignalSpy success(&api.http(), &DeviceHttpClient::deviceHttpSuccessEvents);
        const std::optional<json> reply = co_await appleDevice.login(std::nullopt, 5000ms, true);
        VH_CO_VERIFY(reply.has_value());
        VH_CO_COMPARE(QString::fromStdString(reply->at("data").at("developerToken").get<std::string>()), apple().developerToken);
        const auto r = lastRequest(QStringLiteral("/apple/music/login"));
        VH_CO_COMPARE(r.header("Connection").toLower(), QByteArray("close"));
        VH_CO_COMPARE(r.query.toString(), QStringLiteral("ip=127.0.0.1&forceRefresh=true"));
        // Its own client: no request hooks of the shared one.
        VH_CO_COMPARE(success.size(), 0);
        VH_CO_VERIFY(!log.matching(QStringLiteral("[ApiService] appleMusicLogin normalized response <- ")).isEmpty());
        VH_CO_VERIFY2(!log.contains(apple().developerToken), qPrintable(log.text()));
        VH_CO_VERIFY(!log.contains(apple().userToken));

        // Without a limit it still answers.
        VH_CO_VERIFY((co_await appleDevice.login()).has_value());
        VH_CO_COMPARE(lastRequest(QStringLiteral("/apple/music/login")).query.toString(), QStringLiteral("ip=127.0.0.1"));
    }

    void loginTimeouts() { VH_RUN_CORO(loginTimeoutsBody()); }
    QCoro::Task<> loginTimeoutsBody()
    {
        const QByteArray timedOut = QByteArray::fromStdString(json::parse("{\"code\":408,\"message\":\"登录超时\",\"data\":false}").dump());
        // A limit of zero answers at once, without a request.
        const std::optional<json> none = co_await appleDevice.login(std::nullopt, 0ms);
        VH_CO_COMPARE(QByteArray::fromStdString(none->dump()), timedOut);
        VH_CO_VERIFY(m_sim->requests(QStringLiteral("/apple/music/login")).isEmpty());

        // A read still open when the limit ends is cancelled and answers the time-out.
        m_sim->setFault(QStringLiteral("/apple/music/login"), once(Fault::delayedHead(3000)));
        ApiLogCapture log;
        const std::optional<json> late = co_await appleDevice.login(std::nullopt, 300ms);
        VH_CO_VERIFY(late.has_value());
        VH_CO_COMPARE(QByteArray::fromStdString(late->dump()), timedOut);
        VH_CO_VERIFY(log.all().contains(QStringLiteral("[ApiService] appleMusicLogin 登录超时")));

        // A given blank address ends before any request; a failing read gives no value.
        m_sim->http().clearRequests();
        VH_CO_VERIFY(!(co_await appleDevice.login(QString(), 1000ms)));
        VH_CO_VERIFY(log.all().contains(QStringLiteral("[ApiService] appleMusicLogin 无法获取本地局域网IP地址")));
        VH_CO_VERIFY(m_sim->http().requests().isEmpty());
        m_sim->setFault(QStringLiteral("/apple/music/login"), once(Fault::withStatus(500, "{}")));
        VH_CO_VERIFY(!(co_await appleDevice.login(std::nullopt, 2000ms)));
    }

    void playAndSelect() { VH_RUN_CORO(playAndSelectBody()); }
    QCoro::Task<> playAndSelectBody()
    {
        VH_CO_VERIFY(co_await appleDevice.play(song()));
        const Pairs play = apple().plays.at(0);
        VH_CO_COMPARE(keysOf(play), (QStringList{"ip", "extra_song_id", "extra_title", "extra_artist", "extra_request_id",
                                                 "extra_playability_known", "extra_has_play_parameters", "extra_is_playable"}));
        VH_CO_COMPARE(valuesOf(play, "extra_song_id"), QStringList{QStringLiteral("1440857781")});
        VH_CO_COMPARE(valuesOf(play, "extra_title"), QStringList{QStringLiteral("So What")});
        VH_CO_COMPARE(valuesOf(play, "extra_is_playable"), QStringList{QStringLiteral("false")});
        VH_CO_COMPARE(lastRequest(QStringLiteral("/apple/music/play/single")).header("Connection").toLower(), QByteArray("close"));

        VH_CO_VERIFY(co_await appleDevice.queueSelect(-1, QStringLiteral("  "), QStringLiteral(" 1440857781 ")));
        VH_CO_COMPARE(keysOf(apple().selects.at(0)), (QStringList{"ip", "extra_song_id"}));
        VH_CO_VERIFY(co_await appleDevice.queueSelect(4, QStringLiteral("am_req_9"), QStringLiteral("x")));
        VH_CO_COMPARE(keysOf(apple().selects.at(1)), (QStringList{"ip", "extra_song_id", "extra_queue_index", "extra_request_id"}));

        ApiLogCapture log;
        AppleMusicDeviceCommands::Song blank = song();
        blank.songId = QStringLiteral("  ");
        VH_CO_VERIFY(!(co_await appleDevice.play(blank)));
        VH_CO_VERIFY(!(co_await appleDevice.queueSelect(0, QString(), QString())));
        VH_CO_VERIFY(log.all().contains(QStringLiteral("[ApiService] appleMusicPlay 缺少必要参数 songId")));
        VH_CO_VERIFY(log.all().contains(QStringLiteral("[ApiService] appleMusicQueueSelect 缺少必要参数 songId")));
        VH_CO_COMPARE(apple().plays.size(), 1);
    }

    void playlistQueryForm() { VH_RUN_CORO(playlistQueryFormBody()); }
    QCoro::Task<> playlistQueryFormBody()
    {
        ApiLogCapture log;
        VH_CO_VERIFY(co_await appleDevice.playlist(lists(), 3));
        const Pairs query = apple().playlists.at(0);
        VH_CO_COMPARE(keysOf(query), (QStringList{"ip", "extra_song_ids", "extra_song_ids", "extra_song_titles", "extra_song_titles",
                                                  "extra_song_playability_known", "extra_song_playability_known", "extra_song_is_playable",
                                                  "extra_song_is_playable", "extra_start_index", "extra_song_mode", "extra_source",
                                                  "extra_request_id"}));
        // A blank title shortens that list only.
        VH_CO_COMPARE(valuesOf(query, "extra_song_titles"), (QStringList{"First", "Third"}));
        VH_CO_COMPARE(valuesOf(query, "extra_song_is_playable"), (QStringList{"true", "false"}));
        VH_CO_COMPARE(valuesOf(query, "extra_source"), QStringList{QStringLiteral("library")});
        VH_CO_VERIFY(!log.matching(QStringLiteral(
                                       "[ApiService] appleMusicPlaylist request -> path=/apple/music/playlist, ip=127.0.0.1, songCount=2, "
                                       "songMode=1, startIndex=3, source=library, songIdPreview=[\"a\",\"b\"]"))
                          .isEmpty());

        // Mode 2 and start index -1 are left out; a single id as text counts one song.
        VH_CO_VERIFY(co_await appleDevice.playlist(withMode(lists(), 2, json(" solo ")), -1));
        const Pairs single = apple().playlists.at(1);
        VH_CO_COMPARE(valuesOf(single, "extra_song_ids"), QStringList{QStringLiteral("solo")});
        VH_CO_VERIFY(!keysOf(single).contains(QStringLiteral("extra_song_mode")));
        VH_CO_VERIFY(!keysOf(single).contains(QStringLiteral("extra_start_index")));
        VH_CO_VERIFY(log.all().contains(QStringLiteral("[ApiService] extra_song_mode 仅支持 0 或 1，当前值: 2")));
        VH_CO_VERIFY(!log.matching(QStringLiteral("songCount=1, songMode=2, startIndex=-1")).isEmpty());

        // Ids that are all blank send nothing.
        VH_CO_VERIFY(!(co_await appleDevice.playlist(withMode(lists(), 0, blankIds()))));
        VH_CO_VERIFY(log.all().contains(QStringLiteral("[ApiService] appleMusicPlaylist 缺少必要参数 songIds")));
        VH_CO_COMPARE(apple().playlists.size(), 2);
    }

    void listAddFlatForm() { VH_RUN_CORO(listAddFlatFormBody()); }
    QCoro::Task<> listAddFlatFormBody()
    {
        VH_CO_VERIFY(co_await appleDevice.listAdd(lists()));
        const Pairs form = apple().queueAdds.at(0);
        VH_CO_COMPARE(keysOf(form), (QStringList{"ip", "extra_song_ids", "extra_song_titles", "extra_song_playability_known",
                                                 "extra_song_is_playable", "extra_song_mode", "extra_source", "extra_request_id"}));
        VH_CO_COMPARE(valuesOf(form, "extra_song_ids"), QStringList{QStringLiteral("[\"a\",\"b\"]")});
        VH_CO_COMPARE(valuesOf(form, "extra_song_is_playable"), QStringList{QStringLiteral("[\"true\",\"false\"]")});
        const auto r = lastRequest(QStringLiteral("/apple/music/list/add"));
        VH_CO_COMPARE(r.method, QByteArray("POST"));
        VH_CO_COMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        VH_CO_VERIFY(co_await appleDevice.listAdd(withMode(lists(), 0, json("one"))));
        VH_CO_COMPARE(valuesOf(apple().queueAdds.at(1), "extra_song_ids"), QStringList{QStringLiteral("one")});
    }
};

VH_TEST_CLASS(ApiAppleBridgeTest)
#include "api_storage_apple_bridge_test.moc"
