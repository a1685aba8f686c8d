#include "data/models/multi_room_state.h"
#include "data/services/multi_room_service.h"
#include "device_simulator.h"
#include "sim_multiroom_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {

const QString kHost = QStringLiteral("127.0.12.1");

Json peerWith(const char *key, Json value)
{
    Json peer{{"deviceId", "p1"}, {"name", "Kitchen"}, {"host", "127.0.12.2"}, {"port", 5000}, {"protocolVersion", 6}};
    peer[key] = std::move(value);
    return peer;
}

// Runs one service call and gives its failure text, or "ok".
QCoro::Task<QString> outcomeOf(QCoro::Task<MultiRoomState> call)
{
    try {
        co_await std::move(call);
        co_return QStringLiteral("ok");
    } catch (const MultiRoomServiceException &error) {
        co_return error.message();
    }
}

QStringList kitchenOnly()
{
    return {QStringLiteral("K-1")};
}

QStringList expectedLines()
{
    return {QStringLiteral("GET /multiroom/state "), QStringLiteral("POST /multiroom/members {\"deviceIds\":[\"K-1\"]}"),
            QStringLiteral("POST /multiroom/peer-volume {\"deviceId\":\"K-1\",\"volumePercent\":100}"),
            QStringLiteral("POST /multiroom/volume {\"volumePercent\":0}"), QStringLiteral("POST /multiroom/refresh "),
            QStringLiteral("POST /multiroom/stop ")};
}

} // namespace

// The room-link records as tolerant readers, and the room-link client against the simulator.
class MultiRoomServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.name = QStringLiteral("Living Room");
        config.sn = QStringLiteral("LEAD-1");
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::SimMultiRoom &room = devicesim::multiRoom(*m_sim);
        room.peers.append({.deviceId = QStringLiteral("K-1"), .name = QStringLiteral("Kitchen"), .host = QStringLiteral("127.0.12.2")});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }
    void init()
    {
        devicesim::SimMultiRoom &room = devicesim::multiRoom(*m_sim);
        room.shape = devicesim::SimMultiRoom::Shape::object;
        room.refusals.clear();
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
    }

    void peerCoercions_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("volume text") << QByteArray("volumePercent") << QByteArray("\"loud\"") << QStringLiteral("-1");
        QTest::newRow("volume 250") << QByteArray("volumePercent") << QByteArray("250") << QStringLiteral("100");
        QTest::newRow("volume -7") << QByteArray("volumePercent") << QByteArray("-7") << QStringLiteral("-1");
        QTest::newRow("volume 42.9") << QByteArray("volumePercent") << QByteArray("42.9") << QStringLiteral("42");
        QTest::newRow("volume text 30") << QByteArray("volumePercent") << QByteArray("\" 30 \"") << QStringLiteral("30");
        QTest::newRow("volume null") << QByteArray("volumePercent") << QByteArray("null") << QStringLiteral("-1");
        QTest::newRow("selected TRUE ") << QByteArray("selected") << QByteArray("\"TRUE \"") << QStringLiteral("true");
        QTest::newRow("selected 2") << QByteArray("selected") << QByteArray("2") << QStringLiteral("true");
        QTest::newRow("selected yes") << QByteArray("selected") << QByteArray("\"yes\"") << QStringLiteral("false");
        QTest::newRow("selected \"1\"") << QByteArray("selected") << QByteArray("\"1\"") << QStringLiteral("true");
        QTest::newRow("name number") << QByteArray("name") << QByteArray("42") << QStringLiteral("42");
        QTest::newRow("name true") << QByteArray("name") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("name padded") << QByteArray("name") << QByteArray("\" Den \"") << QStringLiteral(" Den ");
        QTest::newRow("port 80.9") << QByteArray("port") << QByteArray("80.9") << QStringLiteral("80");
        QTest::newRow("port text") << QByteArray("port") << QByteArray("\" 81 \"") << QStringLiteral("81");
        QTest::newRow("port junk") << QByteArray("port") << QByteArray("\"x\"") << QStringLiteral("0");
    }
    void peerCoercions()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        const MultiRoomPeer peer = MultiRoomPeer::fromJson(peerWith(key.constData(), Json::parse(value.toStdString())));
        QString got;
        if (key == "volumePercent")
            got = QString::number(peer.volumePercent);
        else if (key == "selected")
            got = peer.selected ? QStringLiteral("true") : QStringLiteral("false");
        else if (key == "name")
            got = peer.name;
        else
            got = QString::number(peer.port);
        QCOMPARE(got, expected);
    }

    void selectableAndJoinable_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("as given") << QByteArray("ready") << QByteArray("false") << true;
        QTest::newRow("protocol text 6") << QByteArray("protocolVersion") << QByteArray("\"6\"") << true;
        QTest::newRow("protocol 5") << QByteArray("protocolVersion") << QByteArray("5") << false;
        QTest::newRow("port 0") << QByteArray("port") << QByteArray("0") << false;
        QTest::newRow("fault") << QByteArray("lastError") << QByteArray("\"clock drift\"") << false;
        QTest::newRow("blank fault") << QByteArray("lastError") << QByteArray("\"  \"") << true;
        QTest::newRow("blank id") << QByteArray("deviceId") << QByteArray("\"  \"") << false;
        QTest::newRow("blank host") << QByteArray("host") << QByteArray("\"\"") << false;
    }
    void selectableAndJoinable()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, selectable);
        Json json = peerWith(key.constData(), Json::parse(value.toStdString()));
        QCOMPARE(MultiRoomPeer::fromJson(json).isSelectable(), selectable);
        QVERIFY(!MultiRoomPeer::fromJson(json).isJoinable() || key != "ready");
        json["ready"] = true;
        QCOMPARE(MultiRoomPeer::fromJson(json).isJoinable(), selectable);
    }

    void stateReading()
    {
        const MultiRoomState state = MultiRoomState::fromJson(Json::parse(
            "{\"peers\": [7, {\"deviceId\": \"a\", \"selected\": true}, {\"deviceId\": \"b\"}, {\"deviceId\": \"a\", \"selected\": 1}],"
            " \"available\": \"true\", \"featureEnabled\": 1, \"role\": \"1\", \"activeSessionId\": \"  \","
            " \"groupVolumePercent\": 150, \"controlActions\": 1099511627776}"));
        QCOMPARE(state.peers.size(), 3);
        QCOMPARE(state.selectedPeers().size(), 2);
        QCOMPARE(state.selectedPeerIds(), QStringList{QStringLiteral("a")});
        QVERIFY(state.available && state.featureEnabled);
        QVERIFY(!state.hasActiveSession());
        QVERIFY(!state.isActiveLeader());
        QCOMPARE(state.groupVolumePercent, qint64(100));
        QCOMPARE(state.controlActions, MultiRoomState::kVolumeAction);
        QCOMPARE(state.peerById(QStringLiteral("b"))->deviceId, QStringLiteral("b"));
        QVERIFY(!state.peerById(QStringLiteral(" b")));

        QCOMPARE(MultiRoomState::fromJson(Json::parse("{\"groupVolumePercent\": -5}")).groupVolumePercent, qint64(0));
        QCOMPARE(MultiRoomState::fromJson(Json::object()).groupVolumePercent, qint64(0));
        QVERIFY(MultiRoomState::fromJson(Json::parse("{\"peers\": {\"deviceId\": \"a\"}}")).peers.isEmpty());
        for (const auto &[actions, stop, volume] : {std::tuple{1LL, true, false}, std::tuple{1LL << 40, false, true}, std::tuple{16LL, false, false}}) {
            const MultiRoomState s = MultiRoomState::fromJson(Json{{"controlActions", actions}});
            QCOMPARE(bool(s.controlActions & MultiRoomState::kStopAction), stop);
            QCOMPARE(bool(s.controlActions & MultiRoomState::kVolumeAction), volume);
        }
        const MultiRoomState follower = MultiRoomState::fromJson(Json{{"role", 2}, {"activeSessionId", "s"}});
        QVERIFY(follower.isActiveFollower());
    }

    void replyBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("code text 200") << QByteArray("{\"code\":\"200\",\"data\":{\"role\":1}}") << QStringLiteral("ok");
        QTest::newRow("code 1") << QByteArray("{\"code\":1,\"data\":{}}") << QStringLiteral("ok");
        QTest::newRow("code 0 message") << QByteArray("{\"code\":0,\"message\":\"busy\"}") << QStringLiteral("busy");
        QTest::newRow("code 0 empty message") << QByteArray("{\"code\":0,\"message\":\"\"}") << QString();
        QTest::newRow("code 0 no message") << QByteArray("{\"code\":0}") << QStringLiteral("房间联动请求失败");
        QTest::newRow("null data") << QByteArray("{\"code\":1,\"data\":null}") << QStringLiteral("房间联动状态格式错误");
        QTest::newRow("array data") << QByteArray("{\"code\":200,\"data\":[]}") << QStringLiteral("房间联动状态格式错误");
        QTest::newRow("object as text") << QByteArray("\"{\\\"code\\\":200,\\\"data\\\":{}}\"") << QStringLiteral("ok");
        QTest::newRow("plain text") << QByteArray("ok then") << QStringLiteral("房间联动响应格式错误");
        QTest::newRow("array") << QByteArray("[1]") << QStringLiteral("房间联动响应格式错误");
        QTest::newRow("blank") << QByteArray("  ") << QStringLiteral("房间联动响应格式错误");
    }
    void replyBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QString got = QStringLiteral("ok");
        try {
            MultiRoomService::_stateFromBody(body);
        } catch (const MultiRoomServiceException &error) {
            got = error.message();
        }
        QCOMPARE(got, outcome);
    }

    // Every operation's request as the device sees it, and the state of its reply.
    void requestsOnTheWire() { VH_RUN_CORO(requestsBody()); }
    // Failures: no address, refusals, reply variants, transport failures with and without a body.
    void failures() { VH_RUN_CORO(failuresBody()); }

private:
    QCoro::Task<> requestsBody()
    {
        MultiRoomService service;
        const MultiRoomState state = co_await service.getState(QStringLiteral("  ") + kHost + QStringLiteral(" "));
        VH_CO_COMPARE(state.peers.size(), 2);
        VH_CO_COMPARE(state.peers.at(0).host, kHost);
        co_await service.setMembers(kHost, kitchenOnly());
        co_await service.setPeerVolume(kHost, QStringLiteral("K-1"), 130);
        co_await service.setGroupVolume(kHost, -3);
        co_await service.refreshPeers(kHost);
        co_await service.unlink(kHost);
        const QList<devicesim::RecordedRequest> sent = m_sim->requests();
        VH_CO_COMPARE(sent.size(), 6);
        QStringList lines;
        for (const devicesim::RecordedRequest &r : sent) {
            VH_CO_VERIFY(r.query.isEmpty());
            VH_CO_VERIFY(r.header("x-request-tag").isEmpty());
            if (r.method == "POST")
                VH_CO_COMPARE(r.header("content-type"), QByteArray("application/json; charset=UTF-8"));
            lines.append(QString::fromLatin1(r.method) + u' ' + r.path + u' ' + QString::fromUtf8(r.body));
        }
        VH_CO_COMPARE(lines, expectedLines());
    }

    QCoro::Task<> failuresBody()
    {
        MultiRoomService service;
        devicesim::SimMultiRoom &room = devicesim::multiRoom(*m_sim);
        VH_CO_COMPARE(co_await outcomeOf(service.getState(QStringLiteral("   "))), QStringLiteral("设备地址为空"));
        VH_CO_COMPARE(co_await outcomeOf(service.getState(QStringLiteral("a b/c"))), QStringLiteral("设备地址为空"));
        VH_CO_COMPARE(m_sim->requests().size(), 0);

        room.refusals.insert(QStringLiteral("/multiroom/members"), QStringLiteral("设备忙"));
        VH_CO_COMPARE(co_await outcomeOf(service.setMembers(kHost, kitchenOnly())), QStringLiteral("设备忙"));
        room.refusals.clear();

        room.shape = devicesim::SimMultiRoom::Shape::dataAsText;
        VH_CO_COMPARE(co_await outcomeOf(service.getState(kHost)), QStringLiteral("房间联动状态格式错误"));
        room.shape = devicesim::SimMultiRoom::Shape::nonObjectData;
        VH_CO_COMPARE(co_await outcomeOf(service.getState(kHost)), QStringLiteral("房间联动状态格式错误"));
        room.shape = devicesim::SimMultiRoom::Shape::codeAsText;
        VH_CO_COMPARE(co_await outcomeOf(service.getState(kHost)), QStringLiteral("ok"));
        room.shape = devicesim::SimMultiRoom::Shape::bodyAsText;
        VH_CO_COMPARE(co_await outcomeOf(service.getState(kHost)), QStringLiteral("ok"));
        room.shape = devicesim::SimMultiRoom::Shape::object;

        m_sim->setFault(QStringLiteral("/multiroom/state"), devicesim::Fault::withBody("not json"));
        VH_CO_COMPARE(co_await outcomeOf(service.getState(kHost)), QStringLiteral("房间联动响应格式错误"));
        m_sim->setFault(QStringLiteral("/multiroom/state"), devicesim::Fault::withStatus(503, "{\"code\":503,\"message\":\"  warming up \"}"));
        VH_CO_COMPARE(co_await outcomeOf(service.getState(kHost)), QStringLiteral("warming up"));
        m_sim->setFault(QStringLiteral("/multiroom/state"), devicesim::Fault::withStatus(500, "<html>Internal error</html>"));
        VH_CO_COMPARE(co_await outcomeOf(service.getState(kHost)), QStringLiteral("无法连接设备的房间联动服务"));
        m_sim->http().clearFaults();
        // Nothing listens on this address's port 5000.
        VH_CO_COMPARE(co_await outcomeOf(service.getState(QStringLiteral("127.0.12.250"))),
                      QStringLiteral("无法连接设备的房间联动服务"));
    }

    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
};

VH_TEST_CLASS(MultiRoomServiceTest)

#include "multi_room_service_test.moc"
