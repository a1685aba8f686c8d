/*
 * Runs the service's OpenAPI calls against a simulated player and a fake catalogue service, and
 * checks how each request was signed, which token it carried and how each failure reads. A test
 * sets up the player's and the fake's behaviour through the shared rig and runs a coroutine on a
 * new service object. It then reads back what the player was asked to sign and which query the
 * fake received. The rig is reset before each run, because the tests count calls from zero. The
 * device token and the expired flag are static state of the service, so they outlive a single
 * service object. One test puts a small raw HTTP server in the fake's place to send bodies byte
 * for byte.
 */
#include "netease_support.h"

#include "core/services/diagnostic_log_service.h"
#include "neteasemusic/data/services/netease_open_api_crypto.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <memory>

using json = nlohmann::ordered_json;
using Service = NetEaseMusicHomeService;

namespace {

// Two distinct loopback addresses, one for the simulated player and one for the fake service. The
// fake has to stay on loopback, since its plain http address would otherwise be refused by the
// rule that configurationRules() checks.
const QString kNeteaseOpenApiSigningPlayer = QStringLiteral("127.0.176.2");
const QString kNeteaseOpenApiSigningFake = QStringLiteral("127.0.176.3");
const QString kSearch = QStringLiteral("/openapi/music/basic/search/song/get/v3");
const QString kAnonymous = QStringLiteral("/openapi/music/basic/oauth2/login/anonymous");

// Keeps the order in which the keys arrived and any repeated key, so comparing with an expected
// list also catches a parameter that was added, dropped or moved.
QStringList keysOf(const vhtest::NetEaseOpenApiFake::Call &call)
{
    QStringList keys;
    for (const auto &pair : call.query)
        keys.append(pair.first);
    return keys;
}

// Answers every request with one body as it is, whatever was asked: a service that went wrong.
class FixedBodyPeer {
public:
    // Read when a reply is written, not when listen() is called, so a test can change it between
    // two calls on the same peer.
    QByteArray body;
    int requests = 0;

    // No port is given, so the system picks a free one and baseUrl() reads it back. The handler is
    // connected before listening starts, so the first connection already finds it.
    bool listen(const QHostAddress &address)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Takes connections until none is pending, when nextPendingConnection() returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The server owns its sockets, so without this each finished connection would stay
                // in memory until the peer itself is destroyed.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // One buffer per connection, kept alive by the lambda that holds the shared
                // pointer. It has to last across several readyRead signals.
                auto received = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    // A request may arrive in several pieces. The empty line ends its header, and
                    // nothing is answered before it has come.
                    if (!received->contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // The length is counted in bytes from the body as it is now, which tells the
                    // client where the reply ends even when the body is no valid JSON.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Closes only once the written bytes have gone out, so even the long nested
                    // body is delivered whole.
                    socket->disconnectFromHost();
                });
            }
        });
        return m_server.listen(address);
    }
    // Meaningful only after listen() has succeeded, because the port is not known before that.
    QString baseUrl() const { return QStringLiteral("http://") + m_server.serverAddress().toString() + u':' + QString::number(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// An answer of the service's shape whose data is a list nested 100,000 levels deep.
QByteArray deepAnswer()
{
    // The brackets balance and the code is 200, so only the depth sets this apart from a good
    // answer. It comes to 200,020 bytes: 19 before the brackets, 200,000 brackets and the closing
    // brace.
    return "{\"code\":200,\"data\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
}

// Reads the log file from disk anew at each call, so a check sees whatever had reached the file by
// then, lines from earlier tests included.
QString logText()
{
    QFile file(DiagnosticLogService::instance().logPath(0));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// The signed road of every OpenAPI call: the player signs (its query used unchanged), local
// signing follows only when no player can sign, every other signing failure fails the call;
// and the tokens each call carries.
class NetEaseOpenApiSigningTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;

private Q_SLOTS:
    // The log is set up under the rig's directory, so the rig comes first. QVERIFY leaves the
    // function on failure, so the capture is installed only when the log could be opened for use.
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kNeteaseOpenApiSigningPlayer, kNeteaseOpenApiSigningFake, &error), qPrintable(error));
        QVERIFY(DiagnosticLogService::instance().initialize(rig.dir.filePath(QStringLiteral("logs"))));
        DiagnosticLogService::instance().installDebugPrintCapture();
    }
    void cleanupTestCase() { rig.stop(); }
    // Qt Test runs this before every test function and every data row. The search fixture is set
    // after the reset so that the reset cannot undo it.
    void init()
    {
        rig.reset();
        rig.fake->setFixture(kSearch, QStringLiteral("search_songs.json"));
    }

    // An empty error means the search must succeed and signedBy tells who signed it. A filled
    // error means it must fail with that text, and signedBy is then left empty because no request
    // reaches the service. An expiry of 0 or none at all counts as not expired.
    void signingPaths_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("signedBy");
        QTest::addColumn<QString>("error");
        QTest::newRow("player signs") << "" << "player" << "";
        QTest::newRow("expiresAt 0") << "expires_zero" << "player" << "";
        QTest::newRow("expiresAt absent") << "expires_absent" << "player" << "";
        // These four faults all mean that the player cannot sign, so local signing takes over. The
        // fault's name serves as the row's name too.
        for (const char *fault : {"404", "405", "400", "no_handler"})
            QTest::newRow(fault) << fault << "local" << "";
        // Silence is not taken as a player that cannot sign: the call fails instead of falling
        // back. The row depends on the short deviceSign time-out set in the test body.
        QTest::newRow("time-out") << "silence" << "" << "took longer than";
        QTest::newRow("code 500") << "code500" << "" << "sign service busy";
        QTest::newRow("other path") << "other_path" << "" << "NetEase sign package does not match request";
        QTest::newRow("other method") << "other_method" << "" << "NetEase sign package does not match request";
        QTest::newRow("expired") << "expired" << "" << "NetEase sign package expired";
        // A damaged tag and damaged base64 give the same message. The row uses the constant, so it
        // follows a change of the wording.
        QTest::newRow("bad tag") << "bad_tag" << "" << NetEaseOpenApiCrypto::kPackageUnreadable;
        QTest::newRow("bad base64") << "bad_base64" << "" << NetEaseOpenApiCrypto::kPackageUnreadable;
        QTest::newRow("other algorithm") << "other_algorithm" << ""
                                         << "Unsupported NetEase sign package algorithm: RSA-OAEP+A256GCM";
        QTest::newRow("empty query") << "empty_query" << "" << "NetEase sign package missing query";
    }
    void signingPaths() { VH_RUN_CORO(signingPathsBody()); }
    // Each row runs one search and then takes one of two ways. With "404", for example, the player
    // is asked once, refuses, and the fake gets one call signed by "local". With "expired" the
    // player is asked once as well, but the fake gets nothing.
    QCoro::Task<> signingPathsBody()
    {
        QFETCH(QString, fault);
        QFETCH(QString, signedBy);
        QFETCH(QString, error);
        rig.sim->bridges().netease.signFault = fault;
        // Signing in beforehand spares the search an anonymous login, which would need a signing
        // of its own and break the count of one below.
        vhtest::signInAs(QStringLiteral("user-tok-5c1e"));
        Service service;
        Service::Timeouts timeouts;
        // Lets the silent row fail after 400 ms. The rows in which the player answers are meant to
        // finish well within that.
        timeouts.deviceSign = std::chrono::milliseconds(400);
        service.setTimeouts(timeouts);
        // Stays empty on success, so one variable serves both the failing and the succeeding rows.
        QString failure;
        QList<NetEaseCard> cards;
        try {
            // The blanks around the keyword are there on purpose: the content checked below must
            // hold "blue" without them.
            cards = vhtest::valueOf(co_await service.searchSongs(QStringLiteral(" blue "), 10));
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // Holds for every row, failing ones included, so a failed signing is not tried a second
        // time with the player.
        VH_CO_COMPARE(rig.signRequests(), 1);
        // The token handed back to the player never reaches the diagnostic log.
        VH_CO_VERIFY(!logText().contains(QLatin1String("user-tok-5c1e")));
        // The column holds only a part of the message, hence contains(). No call at the fake
        // proves that the search stopped before sending.
        if (!error.isEmpty()) {
            VH_CO_VERIFY2(failure.contains(error), qPrintable(failure));
            VH_CO_COMPARE(rig.fake->calls().size(), 0);
            co_return;
        }
        VH_CO_COMPARE(failure, QString());
        VH_CO_COMPARE(cards.size(), 3);
        const QList<vhtest::NetEaseOpenApiFake::Call> calls = rig.fake->calls(kSearch);
        VH_CO_COMPARE(calls.size(), 1);
        VH_CO_COMPARE(calls.first().signedBy, signedBy);
        VH_CO_COMPARE(calls.first().biz(), json::parse(R"({"keyword":"blue","limit":10,"offset":0})"));
        VH_CO_COMPARE(calls.first().value(QStringLiteral("accessToken")), QStringLiteral("user-tok-5c1e"));
        // The player gets the token as well, since it has to sign for the same user the query then
        // names.
        const json request = rig.sim->bridges().netease.signRequests.first();
        VH_CO_COMPARE(request.at("accessToken"), json("user-tok-5c1e"));
        VH_CO_COMPARE(request.at("method"), json("GET"));
        if (signedBy == QLatin1String("player")) {
            // The player's query reaches the service exactly as the player signed it.
            const json signedQuery = rig.sim->bridges().netease.lastSignedQuery;
            QStringList keys;
            // ordered_json walks the keys in their stored order, so the list built here can be
            // compared with the order on the wire. Comparing the whole lists afterwards also
            // catches a parameter added after signing.
            for (auto it = signedQuery.begin(); it != signedQuery.end(); ++it) {
                keys.append(QString::fromStdString(it.key()));
                VH_CO_COMPARE(calls.first().value(keys.last()), QString::fromStdString(it->get<std::string>()));
            }
            VH_CO_COMPARE(keysOf(calls.first()), keys);
        }
    }

    // With no player the call is signed locally and nothing reaches any player; the oracle
    // checks the signature and the canonical string of a call without content or secret.
    void localSigning() { VH_RUN_CORO(localSigningBody()); }
    // Calls the GET method directly, which lets the test choose token, content and secret freely.
    // The first call leaves all three out, the second passes all three.
    QCoro::Task<> localSigningBody()
    {
        rig.connectPlayer(false);
        rig.fake->setAnswer(QStringLiteral("/openapi/x"), json::parse(R"({"code":200,"data":{}})"));
        Service service;
        // A token of two blanks counts as none, which is why accessToken is missing from the keys
        // below. The last argument, false, keeps appSecret out.
        co_await service._openApiGet(QStringLiteral("/openapi/x"), QStringLiteral("  "), QString(), false);
        VH_CO_COMPARE(rig.sim->requests().size(), 0);
        const vhtest::NetEaseOpenApiFake::Call call = rig.fake->calls().first();
        VH_CO_COMPARE(call.signedBy, QStringLiteral("local"));
        // The exact list shows both the order and the absence of the secret and the token.
        VH_CO_COMPARE(keysOf(call), QStringList({QStringLiteral("bizContent"), QStringLiteral("appId"), QStringLiteral("signType"),
                                                 QStringLiteral("device"), QStringLiteral("timestamp"), QStringLiteral("sign")}));
        // Null content still travels as a present but empty parameter, while the canonical string
        // checked below leaves it out.
        VH_CO_VERIFY(call.has(QStringLiteral("bizContent")) && call.value(QStringLiteral("bizContent")).isEmpty());
        // Compared as text, so the order of the fields and the missing spaces count as well as the
        // values.
        VH_CO_COMPARE(call.value(QStringLiteral("device")),
                      QStringLiteral(R"({"flowFlag":"init","channel":"velmora","deviceId":"vlmtunedeck_vlmdesktop","deviceType":"soundbox",)"
                                     R"("appVer":"1.0.0","os":"soundbox","osVer":"android","brand":"velmora","model":"vlmtunedeck","clientIp":"127.0.0.1"})"));
        // A list of two-element arrays keeps the order of the query and any repeated key, which an
        // object would not do.
        json pairs = json::array();
        for (const auto &[k, v] : call.query)
            pairs.push_back({k.toStdString(), v.toStdString()});
        // The oracle gets only the public half of the key, so a valid verdict shows that the
        // matching private key made the signature.
        const json verdict = vhtest::runSignOracle({{"op", "verify"}, {"publicKeyPem", rig.localKey.publicPem.toStdString()}, {"query", pairs}});
        VH_CO_COMPARE(verdict.at("valid"), json(true));
        const QString canonical = QString::fromStdString(verdict.at("canonical").get<std::string>());
        // In the query signType stands between appId and device, yet here device follows appId
        // directly. What is signed is therefore a reordered text and not the query as sent.
        VH_CO_VERIFY(canonical.startsWith(QLatin1String("appId=0123456789abcdef0123456789abcdef&device=")));
        VH_CO_VERIFY(!canonical.contains(QLatin1String("bizContent")) && !canonical.contains(QLatin1String("appSecret")));

        // With the secret and a user token, both join the query after the signature.
        vhtest::signInAs(QStringLiteral("user-tok-5c1e"));
        co_await service._openApiGet(QStringLiteral("/openapi/x"), QStringLiteral("user-tok-5c1e"), QStringLiteral("{}"), true);
        const vhtest::NetEaseOpenApiFake::Call full = rig.fake->calls().last();
        VH_CO_COMPARE(full.signedBy, QStringLiteral("local"));
        // The first five keys, at 0 to 4, are those before the signature, so mid(5) begins with
        // sign itself.
        VH_CO_COMPARE(keysOf(full).mid(5), QStringList({QStringLiteral("sign"), QStringLiteral("appSecret"), QStringLiteral("accessToken")}));
        // Neither the app secret nor the token reaches the diagnostic log.
        const QString log = logText();
        // Shows that the call was logged at all. Without this an empty log would pass the two
        // checks after it.
        VH_CO_VERIFY(log.contains(QLatin1String("/openapi/x")));
        VH_CO_VERIFY(!log.contains(QLatin1String("fedcba9876543210fedcba9876543210")));
        VH_CO_VERIFY(!log.contains(QLatin1String("user-tok-5c1e")));
    }

    // Unconfigured, local signing fails with one clear error while player signing still works;
    // an address that is not https (off loopback) fails before anything is sent.
    void configurationRules() { VH_RUN_CORO(configurationRulesBody()); }
    // Closes both signing roads first, then opens the player's again, then tries bad addresses,
    // all on one service object. An earlier failure must therefore not stick to the object.
    QCoro::Task<> configurationRulesBody()
    {
        rig.configureLocalSigning(false);
        rig.connectPlayer(false);
        vhtest::signInAs(QStringLiteral("user-tok-5c1e"));
        Service service;
        QString failure = co_await vhtest::failureOf(service.searchSongs(QStringLiteral("blue"), 5));
        VH_CO_COMPARE(failure, QStringLiteral("NetEase local signing is not configured"));
        VH_CO_COMPARE(rig.fake->calls().size(), 0);
        rig.connectPlayer(true);
        const QList<NetEaseCard> cards = vhtest::valueOf(co_await service.searchSongs(QStringLiteral("blue"), 5));
        VH_CO_COMPARE(cards.size(), 3);
        VH_CO_COMPARE(rig.fake->calls().first().signedBy, QStringLiteral("player"));

        // The first address is plain http off loopback, the second another scheme on loopback.
        // Together they show that loopback excuses only http and not just any scheme.
        for (const QString &address : {QStringLiteral("http://198.51.100.7"), QStringLiteral("ftp://127.0.0.1")}) {
            vhtest::NetEaseRig::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, address);
            failure = co_await vhtest::failureOf(service.searchSongs(QStringLiteral("blue"), 5));
            VH_CO_VERIFY2(failure.startsWith(QLatin1String("NetEase OpenAPI address must be an https address")), qPrintable(failure));
        }
        vhtest::NetEaseRig::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, rig.fake->baseUrl());
        // The one call is the search the player signed earlier, so neither bad address led to a
        // request.
        VH_CO_COMPARE(rig.fake->calls().size(), 1);
    }

    // A reply nested 100,000 levels deep fails the call as a reply that is not JSON does.
    void deepReply() { VH_RUN_CORO(deepReplyBody()); }
    // Takes the failure text of a reply that is plainly not JSON as the measure, then expects the
    // same text for the deep one. The test thus does not depend on the wording.
    QCoro::Task<> deepReplyBody()
    {
        FixedBodyPeer peer;
        VH_CO_VERIFY(peer.listen(QHostAddress(kNeteaseOpenApiSigningFake)));
        vhtest::NetEaseRig::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, peer.baseUrl());
        // With a user token the search needs no anonymous login, which would also go to the peer
        // and spoil the count of two requests.
        vhtest::signInAs(QStringLiteral("user-tok-5c1e"));
        Service service;
        peer.body = "<html>";
        const QString notJson = co_await vhtest::failureOf(service.searchSongs(QStringLiteral("blue"), 5));
        peer.body = deepAnswer();
        const QString deep = co_await vhtest::failureOf(service.searchSongs(QStringLiteral("blue"), 5));
        // Put back before the checks, so the address is right again whatever they find.
        vhtest::NetEaseRig::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, rig.fake->baseUrl());
        VH_CO_COMPARE(peer.requests, 2);
        // Needed because two searches that both succeeded would give two equal, empty texts.
        VH_CO_VERIFY(!notJson.isEmpty());
        VH_CO_COMPARE(deep, notJson);
    }

    // An expired device token falls back to the anonymous one and raises the flag in one step;
    // two searches at once make a single anonymous login; an expired answer forgets both tokens.
    void tokens() { VH_RUN_CORO(tokensBody()); }
    // Goes through the life of both tokens in one run, so the order of the steps matters: each
    // part starts from the tokens and the flag the part before it left.
    QCoro::Task<> tokensBody()
    {
        json expired;
        expired["access_token"] = "old-user-tok";
        // Issued at 1600000000 with 60 seconds to live, the token ran out at 1600000060, long
        // past. The update still returns true, so expiry is judged when the token is used and not
        // when it is stored.
        expired["issued_at"] = 1600000000;
        expired["expires_in"] = 60;
        VH_CO_VERIFY(Service::updateDeviceLoginAccessTokenFromResponse(expired));
        Service service;
        // QCoro tasks start running when they are created, so both searches are under way before
        // the first is awaited. That is what makes them compete for the login, and why the flag
        // can be checked at once.
        auto first = service.searchSongs(QStringLiteral("blue"), 5);
        auto second = service.searchSongs(QStringLiteral("green"), 5);
        VH_CO_VERIFY(Service::deviceAuthExpiredNotifier().value());
        VH_CO_COMPARE(Service::deviceLoginAccessToken(), QString());
        vhtest::valueOf(co_await std::move(first));
        vhtest::valueOf(co_await std::move(second));
        VH_CO_COMPARE(rig.fake->calls(kAnonymous).size(), 1);
        const vhtest::NetEaseOpenApiFake::Call login = rig.fake->calls(kAnonymous).first();
        VH_CO_VERIFY(!login.has(QStringLiteral("accessToken")));
        VH_CO_COMPARE(login.biz(), json::parse(R"({"clientId":"0123456789abcdef0123456789abcdef"})"));
        // The login is the first thing signed, and it asks the player to leave the app secret out.
        VH_CO_VERIFY(!rig.sim->bridges().netease.signRequests.first().at("includeAppSecret").get<bool>());
        for (const auto &call : rig.fake->calls(kSearch))
            VH_CO_COMPARE(call.value(QStringLiteral("accessToken")), QStringLiteral("anon-7f3e9a1c"));
        VH_CO_COMPARE(service.anonymousAccessToken(), std::optional<QString>(QStringLiteral("anon-7f3e9a1c")));
        // One key pair per service object, made once for all its signings.
        const QList<json> &signings = rig.sim->bridges().netease.signRequests;
        // One login and two searches make three signings. The first and the last carrying the same
        // public key shows that the pair was not made anew in between.
        VH_CO_COMPARE(signings.size(), 3);
        VH_CO_COMPARE(signings.first().at("clientPublicKey"), signings.last().at("clientPublicKey"));

        // The flag is still up from the expired device token, so it has to be lowered before the
        // next step can show that it rises again.
        Service::clearDeviceAuthExpiredFlag();
        rig.fake->setAnswer(kSearch, json::parse(R"({"code":401,"message":"Access Token Expired"})"));
        QString failure = co_await vhtest::failureOf(service.searchSongs(QStringLiteral("blue"), 5));
        VH_CO_COMPARE(failure, QStringLiteral("Access Token Expired"));
        VH_CO_VERIFY(!service.anonymousAccessToken());
        VH_CO_VERIFY(Service::deviceAuthExpiredNotifier().value());

        // The other catalogue's words count whatever the app's language; an answer without a
        // code fails with the path and -1.
        Service::clearDeviceAuthExpiredFlag();
        // The previous answer also dropped the anonymous token, so this search begins without any
        // token.
        rig.fake->setFixture(kSearch, QStringLiteral("token_expired_zh.json"));
        failure = co_await vhtest::failureOf(service.searchSongs(QStringLiteral("blue"), 5));
        VH_CO_COMPARE(failure, QStringLiteral("AccessToken过期，请重新授权登录"));
        VH_CO_VERIFY(Service::deviceAuthExpiredNotifier().value());
        rig.fake->setFixture(kSearch, QStringLiteral("no_code.json"));
        failure = co_await vhtest::failureOf(service.searchSongs(QStringLiteral("blue"), 5));
        VH_CO_COMPARE(failure, QStringLiteral("NetEase API failed: /openapi/music/basic/search/song/get/v3 (code=-1)"));

        // The user's own library insists on the user's token and sends nothing without it.
        Service::clearDeviceAuthExpiredFlag();
        // The list of calls still holds those of the earlier steps, so only the difference shows
        // that nothing was sent.
        const qsizetype before = rig.fake->calls().size();
        failure = co_await vhtest::failureOf(service.getMineCreatedPlaylists(20, 0));
        VH_CO_COMPARE(failure, QStringLiteral("Please sign in to NetEase Cloud Music on the device first"));
        VH_CO_COMPARE(rig.fake->calls().size(), before);
        VH_CO_VERIFY(Service::deviceAuthExpiredNotifier().value());
        // A keyword of blanks alone gives an empty list, not an error, and costs no request.
        const QList<NetEaseCard> none = vhtest::valueOf(co_await service.searchSongs(QStringLiteral("   "), 5));
        VH_CO_VERIFY(none.isEmpty());
        VH_CO_COMPARE(rig.fake->calls().size(), before);
    }

    // The album lookup by name scores title and artist, and takes the first result when
    // nothing scores.
    void albumIdBySearch() { VH_RUN_CORO(albumIdBySearchBody()); }
    // The records differ in one respect each: a1 has an addition to the title, a2 another artist,
    // a3 other punctuation and spacing, a4 a shorter title. With the artist given a3 wins, so
    // punctuation does not count against it. Without an artist a2 is taken, which has the exact
    // title and comes before a3.
    QCoro::Task<> albumIdBySearchBody()
    {
        vhtest::signInAs(QStringLiteral("user-tok-5c1e"));
        rig.fake->setAnswer(QStringLiteral("/openapi/music/basic/search/album/get/v2"), json::parse(R"J({"code":200,"data":{"records":[
            {"id":"a1","name":"Kind of Blue (Legacy Edition)","artistName":"Miles Davis"},
            {"id":"a2","name":"Kind of Blue","artistName":"Tribute Band"},
            {"id":"a3","name":"Kind-of  Blue!","artistName":"Miles Davis"},
            {"id":"a4","name":"Blue","artistName":"Miles Davis"}]}})J"));
        Service service;
        VH_CO_COMPARE(co_await service._resolveAlbumIdBySearch(QStringLiteral("Kind of Blue"), QStringLiteral("Miles Davis")), QStringLiteral("a3"));
        VH_CO_COMPARE(co_await service._resolveAlbumIdBySearch(QStringLiteral("Kind of Blue"), QString()), QStringLiteral("a2"));
        // No title fits "Sketches", so the first record is returned. An empty title, in the next
        // check, gives an empty id instead.
        VH_CO_COMPARE(co_await service._resolveAlbumIdBySearch(QStringLiteral("Sketches"), QString()), QStringLiteral("a1"));
        VH_CO_COMPARE(co_await service._resolveAlbumIdBySearch(QStringLiteral("  "), QString()), QString());
        // The keyword is the title alone. The artist plays a part only in choosing among the up to
        // 20 results.
        VH_CO_COMPARE(rig.fake->calls(QStringLiteral("/openapi/music/basic/search/album/get/v2")).first().biz(),
                      json::parse(R"({"keyword":"Kind of Blue","limit":20,"offset":0})"));
        rig.fake->setAnswer(QStringLiteral("/openapi/music/basic/search/album/get/v2"), json::parse(R"({"code":500})"));
        // A failed search ends in an empty id and not in an exception, so a caller sees the same
        // as for an empty title.
        VH_CO_COMPARE(co_await service._resolveAlbumIdBySearch(QStringLiteral("Kind of Blue"), QString()), QString());
    }
};

// The class is defined in a .cpp file, so the generated .moc has to be included after it. Its
// Q_OBJECT members would have no definition otherwise.
VH_TEST_CLASS(NetEaseOpenApiSigningTest)
#include "netease_open_api_signing_test.moc"
