#include "data/services/device_clients.h"
#include "neteasemusic/data/device/netease_device_commands.h"

#include "api_log_capture.h"
#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

const QString kApiStorageNeteaseBridgeHost = QStringLiteral("127.0.0.193");

ServiceInfo device(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = 5000};
}

Fault once(Fault fault)
{
    fault.remaining = 1;
    return fault;
}

QStringList keysOf(const QList<std::pair<QString, QString>> &pairs)
{
    QStringList keys;
    for (const auto &pair : pairs)
        keys.append(pair.first);
    return keys;
}

QString valueOf(const QList<std::pair<QString, QString>> &pairs, const char *key)
{
    for (const auto &[k, v] : pairs) {
        if (k == QLatin1String(key))
            return v;
    }
    return QString();
}

QStringList queryKeys(const devicesim::RecordedRequest &r)
{
    QStringList keys;
    for (const auto &item : r.query.queryItems(QUrl::FullyDecoded))
        keys.append(item.first);
    return keys;
}

json j(const char *text) { return json::parse(text); }

json threeTracks() { return j("[{\"songId\":\"1\",\"name\":\"A\"},{\"track_id\":\"2\"},{\"id\":3,\"subtitle\":\"Artist\"}]"); }

} // namespace

// The player's NetEase app: loose cards and tracks rewritten into the device's shape, the play
// sent as query and form, an accepted play whose connection the device drops, and quality.
class ApiNeteaseBridgeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();
    NetEaseDeviceCommands &neteaseDevice = NetEaseDeviceCommands::instance();

    devicesim::SimBridges::NetEase &netease() { return m_sim->bridges().netease; }
    devicesim::RecordedRequest lastRequest(const QString &path)
    {
        const auto requests = m_sim->requests(path);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }
    json lastBody(const QString &path) { return json::parse(lastRequest(path).body.toStdString(), nullptr, false); }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kApiStorageNeteaseBridgeHost);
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
        api.http().setMdnsDevice(device(kApiStorageNeteaseBridgeHost));
    }

    void normalizers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("expected");  // empty: invalid
        QTest::newRow("play card from ext_song_id and name") << "playCard" << QByteArray("{\"ext_song_id\":\" 77 \",\"name\":\"Song\"}") << 0
                                                            << QByteArray("{\"id\":\"77\",\"title\":\"Song\",\"extSongId\":\"77\"}");
        QTest::newRow("play card without title") << "playCard" << QByteArray("{\"id\":\"77\"}") << 0 << QByteArray();
        QTest::newRow("play card skips null and blank") << "playCard"
                                                        << QByteArray("{\"id\":null,\"songId\":\" \",\"song_id\":5,\"title\":\"T\",\"coverUrl\":\"c\"}")
                                                        << 0 << QByteArray("{\"id\":\"5\",\"title\":\"T\",\"extSongId\":\"5\",\"imageUrl\":\"c\"}");
        QTest::newRow("selected YES") << "playTrack" << QByteArray("{\"id\":\"1\",\"selected\":\" YES \"}") << 0
                                      << QByteArray("{\"id\":\"1\",\"selected\":true}");
        QTest::newRow("selected unknown word") << "playTrack" << QByteArray("{\"id\":\"1\",\"selected\":\"maybe\"}") << 0
                                               << QByteArray("{\"id\":\"1\"}");
        QTest::newRow("queue card defaults to song") << "queueCard" << QByteArray("{\"id\":\"9\",\"subtitle\":\"S\"}") << 0
                                                     << QByteArray("{\"id\":\"9\",\"resourceType\":\"song\",\"extSongId\":\"9\",\"subtitle\":\"S\",\"artist\":\"S\"}");
        QTest::newRow("index text 0") << "queueTrack" << QByteArray("{\"id\":\"1\",\"index\":\"0\"}") << 4 << QByteArray("{\"id\":\"1\",\"index\":5}");
        QTest::newRow("index negative") << "queueTrack" << QByteArray("{\"id\":\"1\",\"index\":-2}") << 0 << QByteArray("{\"id\":\"1\",\"index\":1}");
        QTest::newRow("index 5.0") << "queueTrack" << QByteArray("{\"id\":\"1\",\"index\":5.0}") << 0 << QByteArray("{\"id\":\"1\",\"index\":5}");
        QTest::newRow("index 5.5") << "queueTrack" << QByteArray("{\"id\":\"1\",\"index\":5.5}") << 1 << QByteArray("{\"id\":\"1\",\"index\":2}");
        QTest::newRow("flags") << "queueTrack" << QByteArray("{\"id\":\"1\",\"vipFlag\":1,\"visible\":\"no\",\"play_flag\":true,\"playFlag\":2,\"songFee\":\"8\"}")
                               << 0 << QByteArray("{\"id\":\"1\",\"index\":1,\"vipFlag\":true,\"visible\":false,\"songFee\":8}");
        QTest::newRow("queue track without id") << "queueTrack" << QByteArray("{\"title\":\"x\"}") << 0 << QByteArray();
    }
    void normalizers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, input);
        QFETCH(int, position);
        QFETCH(QByteArray, expected);
        const json value = json::parse(input.toStdString());
        std::optional<json> out;
        if (kind == QLatin1String("playCard"))
            out = NetEaseDeviceCommands::_normalizePlayCard(value);
        else if (kind == QLatin1String("playTrack"))
            out = NetEaseDeviceCommands::_normalizePlayTrack(value);
        else if (kind == QLatin1String("queueCard"))
            out = NetEaseDeviceCommands::_normalizeListAddCard(value);
        else
            out = NetEaseDeviceCommands::_normalizeListAddTrack(value, position);
        QCOMPARE(out ? QByteArray::fromStdString(out->dump()) : QByteArray(), expected);
    }

    void loginIsMasked() { VH_RUN_CORO(loginIsMaskedBody()); }
    QCoro::Task<> loginIsMaskedBody()
    {
        ApiLogCapture log;
        const std::optional<json> login = co_await neteaseDevice.login(true);
        VH_CO_VERIFY(login.has_value());
        VH_CO_COMPARE(QString::fromStdString(login->at("data").at("access_token").get<std::string>()), netease().accessToken);
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/netease/music/login"))), (QStringList{"ip", "forceRefresh"}));
        co_await neteaseDevice.login();
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/netease/music/login"))), QStringList{QStringLiteral("ip")});
        VH_CO_VERIFY(!log.matching(QStringLiteral("[ApiService] neteaseMusicLogin raw response <- ")).isEmpty());
        VH_CO_VERIFY(!log.matching(QStringLiteral("[ApiService] neteaseMusicLogin request -> http://127.0.0.193:5000/netease/music/login")).isEmpty());
        VH_CO_VERIFY2(!log.contains(netease().accessToken), qPrintable(log.text()));
    }

    void play() { VH_RUN_CORO(playBody()); }
    QCoro::Task<> playBody()
    {
        const std::optional<json> reply = co_await neteaseDevice.play(j("{\"ext_song_id\":\"77\",\"name\":\"Song\"}"), QStringLiteral("  "),
                                                                        QStringLiteral(" ne_req_1 "), threeTracks(), 7,
                                                                        QStringLiteral(" Album "));
        VH_CO_VERIFY(reply.has_value());
        VH_CO_COMPARE(reply->at("requestId"), json("ne_req_1"));
        VH_CO_COMPARE(netease().plays.size(), 1);
        const auto form = netease().plays.at(0);
        VH_CO_COMPARE(keysOf(form), (QStringList{"action", "requestId", "card", "tracks", "currentIndex", "defaultAlbum", "ip"}));
        VH_CO_COMPARE(valueOf(form, "card"), QStringLiteral("{\"id\":\"77\",\"title\":\"Song\",\"extSongId\":\"77\"}"));
        VH_CO_COMPARE(valueOf(form, "tracks"),
                      QStringLiteral("[{\"id\":\"1\",\"title\":\"A\"},{\"id\":\"2\"},{\"id\":\"3\",\"artist\":\"Artist\"}]"));
        VH_CO_COMPARE(valueOf(form, "currentIndex"), QStringLiteral("2"));
        VH_CO_COMPARE(valueOf(form, "defaultAlbum"), QStringLiteral("Album"));
        const auto r = lastRequest(QStringLiteral("/netease/music/single"));
        VH_CO_COMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        VH_CO_COMPARE(r.header("Connection").toLower(), QByteArray("close"));

        (void)co_await neteaseDevice.play(j("{\"id\":\"1\",\"title\":\"T\"}"), QString(), QStringLiteral("ne_req_2"), threeTracks(), -1);
        VH_CO_COMPARE(valueOf(netease().plays.at(1), "currentIndex"), QStringLiteral("0"));
    }

    void invalidPlay() { VH_RUN_CORO(invalidPlayBody()); }
    QCoro::Task<> invalidPlayBody()
    {
        ApiLogCapture log;
        VH_CO_VERIFY(!(co_await neteaseDevice.play(j("{\"id\":\"1\",\"title\":\"T\"}"), QString(), QStringLiteral("r"),
                                                     j("[{\"id\":\"1\"},{\"name\":\"no id\"}]"))));
        VH_CO_VERIFY(log.all().contains(QStringLiteral("[ApiService] netease play tracks[1] 缺少 id")));
        VH_CO_VERIFY(log.all().contains(QStringLiteral("[ApiService] neteaseMusicPlay tracks 参数为空或格式非法")));
        VH_CO_VERIFY(!(co_await neteaseDevice.play(j("{}"), QString(), QStringLiteral("r"), threeTracks())));
        VH_CO_VERIFY(log.all().contains(QStringLiteral("[ApiService] neteaseMusicPlay card 参数为空或格式非法")));
        VH_CO_VERIFY(!(co_await neteaseDevice.play(j("{\"id\":\"1\",\"title\":\"T\"}"), QString(), QStringLiteral(" "), threeTracks())));
        VH_CO_VERIFY(m_sim->requests(QStringLiteral("/netease/music/single")).isEmpty());
    }

    // The device takes the play and hangs up before its answer: that is an accepted play.
    void playAcceptedOnHangUp() { VH_RUN_CORO(playAcceptedOnHangUpBody()); }
    QCoro::Task<> playAcceptedOnHangUpBody()
    {
        m_sim->setFault(QStringLiteral("/netease/music/single"), Fault::hangUp());
        const std::optional<json> reply =
            co_await neteaseDevice.play(j("{\"id\":\"1\",\"title\":\"T\"}"), QString(), QStringLiteral(" ne_req_3 "), threeTracks());
        VH_CO_VERIFY(reply.has_value());
        VH_CO_COMPARE(QByteArray::fromStdString(reply->dump()),
                      QByteArray("{\"code\":100,\"status\":100,\"requestId\":\"ne_req_3\",\"message\":\"single play request accepted\",\"reason\":\"single play request accepted\"}"));
        // Other failures stay failures.
        m_sim->setFault(QStringLiteral("/netease/music/single"), once(Fault::withStatus(500, "{}")));
        VH_CO_VERIFY(!(co_await neteaseDevice.play(j("{\"id\":\"1\",\"title\":\"T\"}"), QString(), QStringLiteral("r"), threeTracks())));
    }

    void listAdd() { VH_RUN_CORO(listAddBody()); }
    QCoro::Task<> listAddBody()
    {
        // Source mode: the tracks argument is ignored.
        VH_CO_VERIFY(co_await neteaseDevice.listAdd(QStringLiteral(" add_list_to_current_playlist "), std::nullopt, json(), QStringLiteral("Best of"),
                                                      QStringLiteral("http://img/c.jpg"), QStringLiteral("al9"), QStringLiteral("album"),
                                                      threeTracks()));
        const auto source = lastRequest(QStringLiteral("/netease/music/list/add"));
        VH_CO_VERIFY(source.body.isEmpty());
        VH_CO_COMPARE(queryKeys(source), (QStringList{"action", "sourceId", "source_id", "sourceResourceType", "source_resource_type",
                                                      "resourceType", "resource_type", "card", "tracks", "defaultAlbum", "defaultCoverUrl",
                                                      "ip"}));
        VH_CO_COMPARE(json::parse(source.queryValue(QStringLiteral("card")).toStdString()),
                      j("{\"id\":\"al9\",\"resourceType\":\"album\",\"category\":\"album\",\"title\":\"Best of\",\"subtitle\":\"Best of\",\"imageUrl\":\"http://img/c.jpg\",\"extAlbumId\":\"al9\"}"));
        VH_CO_COMPARE(json::parse(source.queryValue(QStringLiteral("tracks")).toStdString()),
                      j("[{\"id\":\"al9\",\"index\":1,\"resourceType\":\"album\",\"title\":\"Best of\",\"coverUrl\":\"http://img/c.jpg\"}]"));

        // A blank source id falls back to the track list.
        VH_CO_VERIFY(co_await neteaseDevice.listAdd(QStringLiteral("add_list_to_current_playlist"), QStringLiteral("10.0.0.9"), json(), QString(),
                                                      QString(), QStringLiteral("  "), QStringLiteral("album"), threeTracks()));
        const auto tracks = lastRequest(QStringLiteral("/netease/music/list/add"));
        VH_CO_COMPARE(queryKeys(tracks), (QStringList{"action", "tracks", "ip"}));
        VH_CO_COMPARE(tracks.queryValue(QStringLiteral("ip")), QStringLiteral("10.0.0.9"));
        VH_CO_COMPARE(json::parse(tracks.queryValue(QStringLiteral("tracks")).toStdString()).at(2).at("index"), json(3));

        // One song: a card with an id and no title is enough; no defaults in this mode.
        VH_CO_VERIFY(co_await neteaseDevice.listAdd(QStringLiteral("add_song_to_current_playlist"), std::nullopt, j("{\"id\":\"s1\"}"),
                                                      QStringLiteral("A"), QStringLiteral("C"), std::nullopt, std::nullopt, json()));
        const auto song = lastRequest(QStringLiteral("/netease/music/list/add"));
        VH_CO_COMPARE(queryKeys(song), (QStringList{"action", "card", "ip"}));
        VH_CO_COMPARE(song.queryValue(QStringLiteral("card")), QStringLiteral("{\"id\":\"s1\",\"resourceType\":\"song\",\"extSongId\":\"s1\"}"));

        ApiLogCapture log;
        VH_CO_VERIFY(!(co_await neteaseDevice.listAdd(QStringLiteral("play_now"), std::nullopt, j("{\"id\":\"s1\"}"), QString(), QString(),
                                                        std::nullopt, std::nullopt, json())));
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/netease/music/list/add")).size(), 3);
        VH_CO_VERIFY(!log.matching(QStringLiteral("action 仅支持 add_song_to_current_playlist/add_list_to_current_playlist，当前值: play_now")).isEmpty());
    }

    void quality() { VH_RUN_CORO(qualityBody()); }
    QCoro::Task<> qualityBody()
    {
        const std::optional<json> read = co_await neteaseDevice.playbackQuality();
        VH_CO_COMPARE(read->at("data").at("qualityKey"), json("lossless"));
        const json readBody = lastBody(QStringLiteral("/netease/music/quality"));
        VH_CO_VERIFY(QString::fromStdString(readBody.at("requestId").get<std::string>()).startsWith(QStringLiteral("netease_quality_")));
        VH_CO_COMPARE(lastRequest(QStringLiteral("/netease/music/quality")).header("Connection").toLower(), QByteArray("close"));

        VH_CO_VERIFY(co_await neteaseDevice.setPlaybackQuality(QStringLiteral("  Dolby ")));
        const json set = lastBody(QStringLiteral("/netease/music/quality/set"));
        VH_CO_COMPARE(set.at("qualityKey"), json("dolby"));
        VH_CO_COMPARE(set.at("preference"), json("dolby_first"));
        VH_CO_VERIFY(QString::fromStdString(set.at("requestId").get<std::string>()).startsWith(QStringLiteral("netease_quality_set_")));
        VH_CO_VERIFY(co_await neteaseDevice.setPlaybackQuality(QStringLiteral("jymaster")));
        VH_CO_COMPARE(netease().preference, QStringLiteral("master_first"));

        VH_CO_VERIFY(!(co_await neteaseDevice.setPlaybackQuality(QStringLiteral("hi-res"))));
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/netease/music/quality/set")).size(), 2);
    }
};

VH_TEST_CLASS(ApiNeteaseBridgeTest)
#include "api_storage_netease_bridge_test.moc"
