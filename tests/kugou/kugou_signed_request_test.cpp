#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/data/services/kugou_signed_request.h"

#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QProcess>

#include <QCoro/QCoroTimer>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QHostAddress kFakeHost(QStringLiteral("127.0.67.1"));

// The standard library's compact JSON and MD5, as a second implementation of body and signature.
QList<std::pair<QByteArray, QByteArray>> pythonOracle(const QList<std::pair<QByteArray, QByteArray>> &payloadsAndKeys)
{
    const char *script =
        "import hashlib, json, sys\n"
        "for line in sys.stdin.read().splitlines():\n"
        "    case = json.loads(line)\n"
        "    body = json.dumps(json.loads(case[\"payload\"]), separators=(',', ':'), ensure_ascii=False)\n"
        "    print(json.dumps({\"body\": body, \"signature\": hashlib.md5((body + case[\"key\"]).encode(\"utf-8\")).hexdigest()}))\n";
    QByteArray input;
    for (const auto &[payload, key] : payloadsAndKeys)
        input += QByteArray::fromStdString(Json{{"payload", payload.toStdString()}, {"key", key.toStdString()}}.dump()) + '\n';
    QProcess python;
    python.start(vhtest::systemPython(), {QStringLiteral("-c"), QString::fromUtf8(script)});
    python.write(input);
    python.closeWriteChannel();
    QList<std::pair<QByteArray, QByteArray>> out;
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return out;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const Json j = Json::parse(line.toStdString());
        out.append({QByteArray::fromStdString(j.at("body").get<std::string>()), QByteArray::fromStdString(j.at("signature").get<std::string>())});
    }
    return out;
}

} // namespace

// The envelope of every Kugou open-API call: the exact bytes signed and posted, the common
// payload, and how each kind of reply and failure comes back to the caller.
class KugouSignedRequestTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fake.start(kFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }

    void init()
    {
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
        KugouAuthService auth;
        VH_RUN_CORO(auth.clearAuth());
    }

    // Body text and signature agree with the standard library's compact JSON and MD5.
    void bodyAndSignatureMatchOracle()
    {
        const QList<std::pair<QByteArray, QByteArray>> cases{
            {R"({ "keyword": "周杰伦 晴天", "page": 1, "pagesize": 30 })", "kgpk_a"},
            {R"({"device_info": {"resolution_height": 1080, "resolution_width": 1782, "api_level": 32, "device_level": 1, "memory_size": 3.7890625}})",
             "kgpk_b"},
            {R"({"z": [1, 2.5, true, null, {"b": "x", "a": "y"}], "a": "日本語/한국어"})", "key with blank"},
            {"{\"q\": \"a\\\"b\\\\c/d\\n\\te\", \"n\": -7}", "kgpk_c"},
            {R"({"empty": "", "obj": {}})", ""},
        };
        const auto oracle = pythonOracle(cases);
        QCOMPARE(oracle.size(), cases.size());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const Json payload = Json::parse(cases.at(i).first.toStdString());
            const QByteArray body = KugouSignedRequest::encodeBody(payload);
            QCOMPARE(body, oracle.at(i).first);
            const QString signature = KugouAuthService::_buildSignature(body, QString::fromUtf8(cases.at(i).second));
            QCOMPARE(signature.toLatin1(), oracle.at(i).second);
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(signature).hasMatch());
        }
        // An empty key signs the body alone.
        const QByteArray body = KugouSignedRequest::encodeBody(Json::parse(cases.last().first.toStdString()));
        QCOMPARE(KugouAuthService::_buildSignature(body, QString()),
                 QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()));
        // The order and the spacing are part of what is signed.
        const QString signedText = KugouAuthService::_buildSignature(QByteArrayLiteral(R"({"a":1,"b":2})"), QStringLiteral("k"));
        QVERIFY(signedText != KugouAuthService::_buildSignature(QByteArrayLiteral(R"({"b":2,"a":1})"), QStringLiteral("k")));
        QVERIFY(signedText != KugouAuthService::_buildSignature(QByteArrayLiteral(R"({"a": 1,"b": 2})"), QStringLiteral("k")));
    }

    // The 14 keys in their order, the memory size a real among integers, the signed-out and
    // signed-in user, and no payload at all while the anonymous token is not configured.
    void commonPayload()
    {
        const Json anonymous = KugouMusicHomeService::_buildCommonPayload();
        QCOMPARE(keysOf(anonymous), (QStringList{"pid", "device_id", "client_ip", "timestamp", "nonce", "sdk_ver", "apk_ver", "feature_ver",
                                                 "client_ver", "sp", "ssl", "device_info", "userid", "token"}));
        QCOMPARE(KugouOpenApiFake::payloadProblem(anonymous), QString());
        QCOMPARE(anonymous.at("userid"), Json("anonymous"));
        QCOMPARE(anonymous.at("token"), Json("qwertyui"));
        QCOMPARE(anonymous.at("device_id"), Json("vlmtunedeck_desktop"));
        QCOMPARE(anonymous.at("client_ip"), Json("127.0.0.1"));
        const QByteArray body = KugouSignedRequest::encodeBody(anonymous);
        QVERIFY(body.contains(R"("device_info":{"resolution_height":1080,"resolution_width":1782,"api_level":32,"device_level":1,"memory_size":3.7890625})"));
        QVERIFY(anonymous.at("nonce") != KugouMusicHomeService::_buildCommonPayload().at("nonce"));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-zA-Z]{8}$")).match(KugouMusicHomeService::_buildNonce(8)).hasMatch());

        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral(" 5501 "), QStringLiteral(" tok-1 "));
        const Json signedIn = KugouMusicHomeService::_buildCommonPayload();
        QCOMPARE(signedIn.at("userid"), Json("5501"));
        QCOMPARE(signedIn.at("token"), Json("tok-1"));

        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        setConfig(ConfigKeys::kugouAnonymousToken, QString());
        QVERIFY(!SecretStore::instance().value(QStringLiteral("kugou_anonymous_token")).has_value());
        try {
            KugouMusicHomeService::_buildCommonPayload();
            QFAIL("built without the anonymous token");
        } catch (const HttpException &e) {
            QCOMPARE(e.message(), QStringLiteral("酷狗匿名访问未配置"));
        }
    }

    // A caller's pid keeps its first place with the runtime value; the post is the signed bytes.
    void pidKeepsItsPlace() { VH_RUN_CORO(pidKeepsItsPlaceBody()); }
    QCoro::Task<> pidKeepsItsPlaceBody()
    {
        m_fake.answer(QLatin1String(KugouOpenApiPaths::recommendHome), KugouOpenApiFake::success(Json{{"banner", Json::array()}}));
        Json payload = KugouMusicHomeService::_buildCommonPayload();
        payload["pid"] = "stale";
        payload["page"] = 1;
        KugouMusicHomeService service;
        const Outcome out = co_await outcomeOf(service._postWithSignature(QLatin1String(KugouOpenApiPaths::recommendHome), payload, QStringLiteral("x")));
        VH_CO_COMPARE(out.kind, Outcome::ok);
        VH_CO_COMPARE(out.data, Json::parse(R"({"banner":[]})"));
        const auto records = m_fake.records();
        VH_CO_COMPARE(records.size(), 1);
        VH_CO_VERIFY(records.first().signatureOk);
        VH_CO_COMPARE(records.first().payloadProblem, QString());
        VH_CO_VERIFY(records.first().body.startsWith(R"({"pid":"kg_pid_test","device_id":)"));
        VH_CO_VERIFY(records.first().body.endsWith(R"("page":1})"));
    }

    // While the anonymous token is empty nothing leaves the machine; an endpoint that is not
    // https (and not loopback) is refused before sending.
    void refusedBeforeSending() { VH_RUN_CORO(refusedBeforeSendingBody()); }
    QCoro::Task<> refusedBeforeSendingBody()
    {
        KugouMusicHomeService service;
        setConfig(ConfigKeys::kugouOpenApiEndpoint, QStringLiteral("http://openapi.example.invalid"));
        const Json minimal = Json::parse(R"({"pid":""})");
        Outcome out = co_await outcomeOf(service._postWithSignature(QStringLiteral("/recommend/home"), minimal, QStringLiteral("x")));
        VH_CO_COMPARE(out.kind, Outcome::requestError);
        VH_CO_COMPARE(out.message, QStringLiteral("酷狗接口地址无效，仅支持 HTTPS"));
        // The shipped placeholder names nobody: not even its name is looked up.
        setConfig(ConfigKeys::kugouOpenApiEndpoint, QStringLiteral("https://openapi.kugou.invalid"));
        out = co_await outcomeOf(service._postWithSignature(QStringLiteral("/recommend/home"), minimal, QStringLiteral("x")));
        VH_CO_COMPARE(out.kind, Outcome::requestError);
        VH_CO_COMPARE(out.message, QStringLiteral("酷狗接口地址无效，仅支持 HTTPS"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        KugouVipLocalConfig::setRuntimeCredentials(0, QStringLiteral(" "), QStringLiteral("k"), QString());
        // Incomplete credentials are loaded anew first; with no player selected that fails.
        out = co_await outcomeOf(service._postWithSignature(QStringLiteral("/recommend/home"), Json::object(), QStringLiteral("x")));
        VH_CO_COMPARE(out.message, QStringLiteral("获取酷狗运行时凭据失败"));
        VH_CO_COMPARE(m_fake.records().size(), 0);
    }

    void replies_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        const QByteArray none;
        const QString fallback = QStringLiteral("推荐加载失败");
        QTest::newRow("data list") << 200 << QByteArray(R"({"error_code":0,"status":1,"data":[{"id":1}]})") << int(Outcome::ok)
                                   << QByteArray(R"({"list":[{"id":1}]})") << QString();
        QTest::newRow("data text") << 200 << QByteArray(R"({"error_code":0,"status":1,"data":"ok"})") << int(Outcome::ok) << QByteArray("{}")
                                   << QString();
        QTest::newRow("no status") << 200 << QByteArray(R"({"error_code":0,"data":{"a":1}})") << int(Outcome::requestError) << none << fallback;
        QTest::newRow("not json") << 200 << QByteArray("<html>busy</html>") << int(Outcome::requestError) << none << fallback;
        QTest::newRow("error_msg") << 200 << QByteArray(R"({"error_code":20010,"status":0,"error_msg":" 专辑不存在 "})")
                                   << int(Outcome::requestError) << none << QStringLiteral("专辑不存在");
        QTest::newRow("300003 as text") << 200 << QByteArray(R"({"error_code":"300003","status":0,"error_msg":""})") << int(Outcome::authExpired)
                                        << none << QStringLiteral("登录已失效，请重新登录");
        QTest::newRow("401 in reply") << 200 << QByteArray(R"({"error_code":401,"status":0,"error_msg":"请重新授权"})") << int(Outcome::authExpired)
                                      << none << QStringLiteral("请重新授权");
        QTest::newRow("Token Expired") << 200 << QByteArray(R"({"error_code":20018,"status":0,"error_msg":"Token Expired, sign in"})")
                                       << int(Outcome::authExpired) << none << QStringLiteral("Token Expired, sign in");
        QTest::newRow("transport 401 without message") << 401 << QByteArray(R"({"code":401})") << int(Outcome::requestError) << none << fallback;
        QTest::newRow("transport 500 with msg") << 500 << QByteArray(R"({"code":500,"msg":"服务繁忙"})") << int(Outcome::requestError) << none
                                                << QStringLiteral("服务繁忙");
        QTest::newRow("transport 500, login word") << 500 << QByteArray(R"({"code":500,"msg":"TOKEN无效"})") << int(Outcome::authExpired) << none
                                                   << QStringLiteral("TOKEN无效");
        QTest::newRow("transport 502 not json") << 502 << QByteArray("Bad Gateway") << int(Outcome::requestError) << none << fallback;
    }
    void replies() { VH_RUN_CORO(repliesBody()); }
    QCoro::Task<> repliesBody()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        storeLogin(QStringLiteral("5501"), QStringLiteral("tok-5501"));
        m_fake.answer(QStringLiteral("/recommend/home"), KugouOpenApiFake::raw(httpStatus, body));
        KugouMusicHomeService service;
        const Outcome out =
            co_await outcomeOf(service._postWithSignature(QStringLiteral("/recommend/home"), KugouMusicHomeService::_buildCommonPayload(),
                                                          QStringLiteral("推荐加载失败")));
        VH_CO_COMPARE(int(out.kind), kind);
        VH_CO_COMPARE(out.message, message);
        if (!data.isEmpty())
            VH_CO_COMPARE(out.data, Json::parse(data.toStdString()));
        // Only an invalid login clears the stored one (and the runtime user with it).
        const bool expired = kind == int(Outcome::authExpired);
        VH_CO_COMPARE(loginStored(), !expired);
        VH_CO_COMPARE(KugouVipLocalConfig::hasUserAuth(), !expired);
        VH_CO_COMPARE(m_fake.records().size(), 1);
    }

    // A slow answer and a closed connection are transport failures with the fallback message.
    void transportFaults() { VH_RUN_CORO(transportFaultsBody()); }
    QCoro::Task<> transportFaultsBody()
    {
        KugouMusicHomeService service;
        service.setLimits(HttpsLimits{std::chrono::milliseconds(1500), std::chrono::milliseconds(1500), std::chrono::milliseconds(300)});
        KugouOpenApiFake::Answer slow = KugouOpenApiFake::success(Json::object());
        slow.delayMs = 2000;
        m_fake.answer(QStringLiteral("/user/info"), slow);
        Outcome out = co_await outcomeOf(service._postWithSignature(QStringLiteral("/user/info"), KugouMusicHomeService::_buildCommonPayload(),
                                                                    QStringLiteral("用户信息加载失败")));
        VH_CO_COMPARE(out.kind, Outcome::requestError);
        VH_CO_COMPARE(out.message, QStringLiteral("用户信息加载失败"));
        KugouOpenApiFake::Answer closed;
        closed.closeConnection = true;
        m_fake.answer(QStringLiteral("/user/info"), closed);
        out = co_await outcomeOf(service._postWithSignature(QStringLiteral("/user/info"), KugouMusicHomeService::_buildCommonPayload(),
                                                            QStringLiteral("用户信息加载失败")));
        VH_CO_COMPARE(out.kind, Outcome::requestError);
        VH_CO_COMPARE(out.message, QStringLiteral("用户信息加载失败"));
    }

    // The login-invalid test: the two codes, and every word in any letter case.
    void loginInvalidWords()
    {
        QVERIFY(KugouMusicHomeService::_isAuthInvalidResponse(300003, QString()));
        QVERIFY(KugouMusicHomeService::_isAuthInvalidResponse(401, QString()));
        QVERIFY(!KugouMusicHomeService::_isAuthInvalidResponse(300004, QStringLiteral("  ")));
        QVERIFY(!KugouMusicHomeService::_isAuthInvalidResponse(0, QStringLiteral("token ok")));
        for (const char *word : {"禁止跨设备使用token", "未登录", "请先登录", "登录失效", "登录已失效", "退出登录", "token无效", "invalid token", "token expired"}) {
            const QString text = QStringLiteral("  xx ") + QString::fromUtf8(word).toUpper() + QStringLiteral(" yy ");
            QVERIFY2(KugouMusicHomeService::_isAuthInvalidResponse(20000, text), word);
        }
    }

    // Guarded requests: a time-out gives the fallback, or the timeout error when required; an
    // expired login passes through; the abandoned request's late result is dropped.
    void guardedRequests() { VH_RUN_CORO(guardedRequestsBody()); }
    QCoro::Task<> guardedRequestsBody()
    {
        using namespace std::chrono_literals;
        auto lateFinished = std::make_shared<bool>(false);
        auto slow = [lateFinished]() -> QCoro::Task<int> {
            return [](std::shared_ptr<bool> flag) -> QCoro::Task<int> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(400));
                *flag = true;
                co_return 7;
            }(lateFinished);
        };
        const int fallback = co_await KugouMusicHomeService::_safeRequest<int>(QStringLiteral("recent plays"), slow, 100ms, -1);
        VH_CO_COMPARE(fallback, -1);
        VH_CO_VERIFY(!*lateFinished);
        bool timedOut = false;
        try {
            co_await KugouMusicHomeService::_requiredRequest<int>(QStringLiteral("user profile"), slow, 100ms);
        } catch (const TimeoutException &e) {
            timedOut = e.message() == QLatin1String("user profile request timed out");
        }
        VH_CO_VERIFY(timedOut);
        const int quick = co_await KugouMusicHomeService::_requiredRequest<int>(
            QStringLiteral("user profile"), []() -> QCoro::Task<int> { co_return 3; }, 1000ms);
        VH_CO_COMPARE(quick, 3);
        const int failed = co_await KugouMusicHomeService::_safeRequest<int>(
            QStringLiteral("vip"), []() -> QCoro::Task<int> { throw HttpException(QStringLiteral("x")); co_return 0; }, 1000ms, -2);
        VH_CO_COMPARE(failed, -2);
        bool passed = false;
        try {
            co_await KugouMusicHomeService::_safeRequest<int>(
                QStringLiteral("vip"), []() -> QCoro::Task<int> { throw ServiceError(kugouSignedOutFailure(QStringLiteral("gone"))); co_return 0; },
                1000ms, -2);
        } catch (const ServiceError &e) {
            passed = e.failure().kind == ServiceFailureKind::signedOut && e.failure().message == QLatin1String("KugouAuthExpiredException: gone");
        }
        VH_CO_VERIFY(passed);
        // The abandoned request still ends, and nothing takes its result.
        co_await QCoro::sleepFor(std::chrono::milliseconds(800));
        VH_CO_VERIFY(*lateFinished);
    }
};

VH_TEST_CLASS(KugouSignedRequestTest)
#include "kugou_signed_request_test.moc"
