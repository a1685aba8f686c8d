#include "data/services/device_clients.h"
#include "kugoumusic/data/device/kugou_device_commands.h"

#include "api_log_capture.h"
#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

const QString kApiStorageKugouBridgeHost = QStringLiteral("127.0.0.192");
// A sign-in token as the app hands it over after an SMS login.
const QString kAppToken = QStringLiteral("kgA9f3c1e7b5d2a8c4e6f0b1d3a5c7e9f2b4d6a8c0e1f3");

ServiceInfo device(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = 5000};
}

Fault once(Fault fault)
{
    fault.remaining = 1;
    return fault;
}

QStringList objectKeys(const json &object)
{
    QStringList keys;
    if (object.is_object()) {
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
    }
    return keys;
}

json track(const char *id)
{
    json t = json::object();
    t["id"] = id;
    t["songId"] = id;
    t["resourceType"] = "song";
    t["title"] = "So What";
    return t;
}

KugouDeviceCommands::TracksCommand tracksCommand(const char *requestId, int trackCount)
{
    KugouDeviceCommands::TracksCommand command;
    command.requestId = QString::fromUtf8(requestId);
    for (int i = 0; i < trackCount; ++i)
        command.tracks.push_back(track(i == 0 ? "32041" : "32042"));
    command.card = json::object();
    command.source = json::object();
    command.defaultAlbum = QStringLiteral("  Kind of Blue ");
    command.defaultCoverUrl = QStringLiteral("   ");
    return command;
}

KugouDeviceCommands::TracksCommand withContext(KugouDeviceCommands::TracksCommand command)
{
    command.card = json::object();
    command.card["id"] = "a77";
    command.card["title"] = "Kind of Blue";
    command.card["resourceType"] = "album";
    command.source = json::object();
    command.source["type"] = "album";
    return command;
}

json eventWithOwnId()
{
    json event = json::object();
    event["event"] = "play_click";
    event["requestId"] = "stale-id";
    event["songId"] = "32041";
    return event;
}

QStringList preconditionLines()
{
    return {QStringLiteral("[ApiService] kugouMusicLogin requestId 为空"), QStringLiteral("[ApiService] kugouMusicAuthApply 参数不完整"),
            QStringLiteral("[ApiService] kugouMusicCredentials 参数不完整"), QStringLiteral("[ApiService] kugouMusicSetQuality 参数为空"),
            QStringLiteral("[ApiService] kugouMusicPlay tracks 为空"), QStringLiteral("[ApiService] kugouMusicListAdd 参数为空"),
            QStringLiteral("[ApiService] kugouMusicBiReport event 为空"),
            QStringLiteral("[ApiService] kugouMusicQuality 无法获取本地局域网IP地址")};
}

// A 2048-bit public modulus: the player enciphers the credentials to it.
const QString kModulus = QStringLiteral("c3") + QStringLiteral("f1a9c3").repeated(85);

} // namespace

// The player's Kugou app driven through the device: request shapes, the sign-in status rule,
// the play poll, and no token or wrapped key in the log.
class ApiKugouBridgeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();
    KugouDeviceCommands &kugouDevice = KugouDeviceCommands::instance();

    devicesim::SimBridges::Kugou &kugou() { return m_sim->bridges().kugou; }
    devicesim::RecordedRequest lastRequest(const QString &path)
    {
        const auto requests = m_sim->requests(path);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }
    json lastBody(const QString &path) { return json::parse(lastRequest(path).body.toStdString(), nullptr, false); }
    int count(const QString &path) { return int(m_sim->requests(path).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kApiStorageKugouBridgeHost);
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
        api.http().setMdnsDevice(device(kApiStorageKugouBridgeHost));
    }

    // Login, auth hand-over and credentials: the replies reach the caller whole, the log masks
    // every token and the wrapped credentials.
    void signInHandOver() { VH_RUN_CORO(signInHandOverBody()); }
    QCoro::Task<> signInHandOverBody()
    {
        ApiLogCapture log;
        const std::optional<json> login = co_await kugouDevice.login(true, std::nullopt, QStringLiteral(" kg_vh_1765_login "));
        VH_CO_VERIFY(login.has_value());
        VH_CO_COMPARE(QString::fromStdString(login->at("data").at("auth").at("token").get<std::string>()), kugou().token);
        const auto r = lastRequest(QStringLiteral("/kugou/music/login"));
        VH_CO_COMPARE(r.header("Connection").toLower(), QByteArray("close"));
        VH_CO_COMPARE(objectKeys(lastBody(QStringLiteral("/kugou/music/login"))), (QStringList{"ip", "requestId", "forceRefresh"}));
        VH_CO_COMPARE(lastBody(QStringLiteral("/kugou/music/login")).at("requestId"), json("kg_vh_1765_login"));
        VH_CO_VERIFY(co_await kugouDevice.authStatus(false, QStringLiteral("kg_vh_status")));
        VH_CO_COMPARE(objectKeys(lastBody(QStringLiteral("/kugou/music/auth/status"))), (QStringList{"ip", "requestId"}));

        const std::optional<json> applied = co_await kugouDevice.authApply(QStringLiteral(" dev-1 "), 1893456000,
                                                                             QStringLiteral("kg_vh_apply"), kAppToken, 0,
                                                                             QStringLiteral(" 5501 "));
        VH_CO_VERIFY(applied.has_value());
        VH_CO_COMPARE(kugou().token, kAppToken);
        const json apply = lastBody(QStringLiteral("/kugou/music/auth/apply"));
        VH_CO_COMPARE(objectKeys(apply), (QStringList{"ip", "requestId", "deviceId", "device_id", "userId", "userid", "token", "expireTime",
                                                      "force", "source", "auth"}));
        VH_CO_COMPARE(objectKeys(apply.at("auth")), (QStringList{"deviceId", "device_id", "userId", "userid", "token", "expireTime"}));
        VH_CO_COMPARE(apply.at("source"), json("tune_deck"));
        VH_CO_COMPARE(apply.at("userid"), json("5501"));

        const std::optional<json> credentials =
            co_await kugouDevice.credentials(QStringLiteral(" 010001 "), kModulus, QStringLiteral("kg_vh_cred"));
        VH_CO_VERIFY(credentials.has_value());
        const std::string wrapped = credentials->at("data").at("encryptedPayload").get<std::string>();
        VH_CO_COMPARE(lastBody(QStringLiteral("/kugou/music/credentials")).at("publicKey"),
                      json({{"modulus", kModulus.toStdString()}, {"exponent", "010001"}}));

        VH_CO_VERIFY2(!log.contains(kugou().token), qPrintable(log.matching(kugou().token).join(u'\n')));
        VH_CO_VERIFY(!log.contains(kAppToken));
        VH_CO_VERIFY(!log.contains(QString::fromStdString(wrapped)));
        // The lines are still written, masked.
        VH_CO_VERIFY(!log.matching(QStringLiteral("[ApiService] kugouMusicAuthApply request -> path=/kugou/music/auth/apply")).isEmpty());
        VH_CO_VERIFY(!log.matching(QStringLiteral("[ApiService] kugouMusicLogin raw response <- ")).isEmpty());

        // Signing out: blank ids are left out, a blank reason is the remote default.
        VH_CO_VERIFY(co_await kugouDevice.logout(QStringLiteral("  "), QStringLiteral("kg_vh_out"), QStringLiteral("5501"), QString()));
        VH_CO_COMPARE(objectKeys(lastBody(QStringLiteral("/kugou/music/logout"))),
                      (QStringList{"ip", "requestId", "userId", "userid", "force", "reason", "source"}));
        VH_CO_COMPARE(kugou().lastLogoutReason, QStringLiteral("remote_logout"));
        VH_CO_VERIFY(!kugou().signedIn);
    }

    void preconditions() { VH_RUN_CORO(preconditionsBody()); }
    QCoro::Task<> preconditionsBody()
    {
        ApiLogCapture log;
        VH_CO_VERIFY(!(co_await kugouDevice.login(false, std::nullopt, QStringLiteral("  "))));
        VH_CO_VERIFY(!(co_await kugouDevice.authApply(QStringLiteral("d"), 0, QStringLiteral("r"), kAppToken, 0, QStringLiteral("u"))));
        VH_CO_VERIFY(!(co_await kugouDevice.credentials(QStringLiteral("010001"), QStringLiteral(" "), QStringLiteral("r"))));
        VH_CO_VERIFY(!(co_await kugouDevice.setQuality(QStringLiteral(" "), QStringLiteral("r"), QStringLiteral("manual"))));
        VH_CO_VERIFY(!(co_await kugouDevice.play(tracksCommand("r", 0), 0)));
        VH_CO_VERIFY(!(co_await kugouDevice.listAdd(QStringLiteral(" "), tracksCommand("r", 1))));
        VH_CO_VERIFY(!(co_await kugouDevice.biReport(json::object(), QStringLiteral("r"))));
        // An explicit blank address sends nothing and does not fall back to the host's address.
        VH_CO_VERIFY(!(co_await kugouDevice.quality(QStringLiteral("r"), QStringLiteral("  "))));
        VH_CO_VERIFY(m_sim->http().requests().isEmpty());
        for (const QString &line : preconditionLines())
            VH_CO_VERIFY2(log.all().contains(line), qPrintable(line));
    }

    void setQuality_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("keys");  // empty: nothing sent
        QTest::addColumn<QString>("sentMode");
        QTest::newRow("auto in capitals, no key") << "  " << " AUTO " << QStringList{"ip", "requestId", "selectionMode"} << "auto";
        QTest::newRow("manual without a key") << "" << "manual" << QStringList() << "";
        QTest::newRow("other mode is manual") << " lossless " << "best" << QStringList{"ip", "requestId", "qualityKey", "selectionMode"}
                                              << "manual";
    }
    void setQuality() { VH_RUN_CORO(setQualityBody()); }
    QCoro::Task<> setQualityBody()
    {
        QFETCH(QString, key);
        QFETCH(QString, mode);
        QFETCH(QStringList, keys);
        QFETCH(QString, sentMode);
        const std::optional<json> reply = co_await kugouDevice.setQuality(key, QStringLiteral("kg_vh_q"), mode);
        VH_CO_COMPARE(reply.has_value(), !keys.isEmpty());
        VH_CO_COMPARE(count(QStringLiteral("/kugou/music/quality/set")), keys.isEmpty() ? 0 : 1);
        if (keys.isEmpty())
            co_return;
        const json body = lastBody(QStringLiteral("/kugou/music/quality/set"));
        VH_CO_COMPARE(objectKeys(body), keys);
        VH_CO_COMPARE(QString::fromStdString(body.at("selectionMode").get<std::string>()), sentMode);
        VH_CO_COMPARE(kugou().selectionMode, sentMode);
        const std::optional<json> read = co_await kugouDevice.quality(QStringLiteral("kg_vh_qr"));
        VH_CO_COMPARE(read->at("data").at("quality").at("selectionMode"), json(sentMode.toStdString()));
    }

    // A play with its poll until the device confirms; then a queue addition and a usage event.
    void playAndQueue() { VH_RUN_CORO(playAndQueueBody()); }
    QCoro::Task<> playAndQueueBody()
    {
        const std::optional<json> play = co_await kugouDevice.play(tracksCommand(" kg_vh_play ", 2), -3);
        VH_CO_VERIFY(play.has_value());
        VH_CO_COMPARE(play->at("code"), json(100));
        VH_CO_COMPARE(play->at("data").at("isPending"), json(true));
        const json body = lastBody(QStringLiteral("/kugou/music/single"));
        VH_CO_COMPARE(objectKeys(body), (QStringList{"ip", "requestId", "action", "currentIndex", "tracks", "defaultAlbum"}));
        VH_CO_COMPARE(body.at("currentIndex"), json(0));
        VH_CO_COMPARE(body.at("defaultAlbum"), json("Kind of Blue"));
        VH_CO_COMPARE(lastRequest(QStringLiteral("/kugou/music/single")).header("Connection").toLower(), QByteArray("close"));

        const std::optional<json> pending = co_await kugouDevice.playResult(QStringLiteral("kg_vh_play"));
        VH_CO_COMPARE(pending->at("data").at("playbackState"), json("buffering"));
        const std::optional<json> done = co_await kugouDevice.playResult(QStringLiteral("kg_vh_play"));
        VH_CO_COMPARE(done->at("code"), json(200));
        VH_CO_COMPARE(done->at("data").at("requestId"), json("kg_vh_play"));
        const auto result = lastRequest(QStringLiteral("/kugou/music/single/result"));
        VH_CO_COMPARE(result.method, QByteArray("GET"));
        VH_CO_COMPARE(result.query.toString(), QStringLiteral("requestId=kg_vh_play"));
        VH_CO_VERIFY(result.body.isEmpty());

        VH_CO_VERIFY(co_await kugouDevice.listAdd(QStringLiteral(" add_list_to_current_playlist "), withContext(tracksCommand("kg_vh_add", 2))));
        const json add = lastBody(QStringLiteral("/kugou/music/list/add"));
        VH_CO_COMPARE(objectKeys(add), (QStringList{"ip", "requestId", "action", "source", "card", "tracks", "defaultAlbum"}));
        VH_CO_COMPARE(add.at("action"), json("add_list_to_current_playlist"));
        VH_CO_COMPARE(kugou().queueAdds.size(), 1);

        VH_CO_VERIFY(co_await kugouDevice.biReport(eventWithOwnId(), QStringLiteral("kg_vh_bi")));
        const json event = lastBody(QStringLiteral("/kugou/music/bi"));
        VH_CO_COMPARE(objectKeys(event), (QStringList{"ip", "requestId", "event", "songId"}));
        VH_CO_COMPARE(event.at("requestId"), json("kg_vh_bi"));
    }

    // Below 500 is a reply for the sign-in group (no compatibility event); the play keeps 2xx.
    void statusRules() { VH_RUN_CORO(statusRulesBody()); }
    QCoro::Task<> statusRulesBody()
    {
        QSignalSpy compat(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        m_sim->setFault(QStringLiteral("/kugou/music/login"), once(Fault::withStatus(404, R"({"code":404,"message":"kugou app missing"})")));
        const std::optional<json> login = co_await kugouDevice.login(false, std::nullopt, QStringLiteral("r1"));
        VH_CO_VERIFY(login.has_value());
        VH_CO_COMPARE(login->at("message"), json("kugou app missing"));
        VH_CO_COMPARE(compat.size(), 0);
        const std::optional<json> unknown = co_await kugouDevice.playResult(QStringLiteral("never-played"));
        VH_CO_COMPARE(unknown->at("code"), json(404));

        m_sim->setFault(QStringLiteral("/kugou/music/single"), once(Fault::withStatus(404, R"({"code":404})")));
        VH_CO_VERIFY(!(co_await kugouDevice.play(tracksCommand("r2", 1), 0)));
        m_sim->setFault(QStringLiteral("/kugou/music/login"), once(Fault::withStatus(502, R"({"code":502})")));
        VH_CO_VERIFY(!(co_await kugouDevice.login(false, std::nullopt, QStringLiteral("r3"))));
        // A reply that is JSON text of a map is read as the map; anything else gives no value.
        m_sim->setFault(QStringLiteral("/kugou/music/quality"), once(Fault::withBody("\"{\\\"code\\\":200}\"")));
        VH_CO_COMPARE((co_await kugouDevice.quality(QStringLiteral("r4")))->at("code"), json(200));
        m_sim->setFault(QStringLiteral("/kugou/music/quality"), once(Fault::withBody("[1]")));
        VH_CO_VERIFY(!(co_await kugouDevice.quality(QStringLiteral("r5"))));
    }

    void cancelledPlay() { VH_RUN_CORO(cancelledPlayBody()); }
    QCoro::Task<> cancelledPlayBody()
    {
        ApiLogCapture log;
        CancelToken token;
        m_sim->setFault(QStringLiteral("/kugou/music/single"), once(Fault::delayedHead(3000)));
        QTimer::singleShot(100, [token]() mutable { token.cancel(QStringLiteral("superseded")); });
        VH_CO_VERIFY(!(co_await kugouDevice.play(tracksCommand("r6", 1), 0, token)));
        VH_CO_VERIFY(!log.matching(QStringLiteral("[ApiService] kugouMusicPlay 失败: ")).isEmpty());
    }
};

VH_TEST_CLASS(ApiKugouBridgeTest)
#include "api_storage_kugou_bridge_test.moc"
