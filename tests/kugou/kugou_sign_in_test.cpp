#include "data/api_log_capture.h"
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_account_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QString kPlayerHost = QStringLiteral("127.0.68.9");
const QHostAddress kFakeHost(QStringLiteral("127.0.68.10"));
const QString kCodePath = QString::fromLatin1(KugouOpenApiPaths::userMobileCode);
const QString kLoginPath = QString::fromLatin1(KugouOpenApiPaths::userLogin);
const QString kPhone = QStringLiteral("13912345678");
const QString kSmsCode = QStringLiteral("482913");

QString text(const Json &map, const char *name)
{
    return map.contains(name) && map[name].is_string() ? QString::fromStdString(map[name].get<std::string>()) : QString();
}

// The message of a call that must fail as the service's refusal; "<no error>" when it did not fail.
template <typename T>
QCoro::Task<QString> errorOf(QCoro::Task<ServiceResult<T>> call)
{
    const ServiceResult<T> result = co_await std::move(call);
    if (result)
        co_return QStringLiteral("<no error>");
    if (result.failure().kind != ServiceFailureKind::api)
        co_return QStringLiteral("<other> ") + result.failure().message;
    co_return result.failure().message;
}

QCoro::Task<ServiceResult<KugouAuthState>> loginCall(KugouAuthService &auth, QString mobile, QString code)
{
    return auth.loginWithSmsCode(std::move(mobile), std::move(code));
}

} // namespace

// Signing in by SMS code and the player's login check: what is sent to the open API and to the
// player, what is stored and only then used, each failure's text with nothing stored, which of
// the player's login answers are trusted, and the quality read and change.
class KugouSignInTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;
    devicesim::SimBridges::Kugou &player() { return m_sim->bridges().kugou; }
    // The sign-in answer in place of the fixture's.
    void answerLogin(const KugouOpenApiFake::Answer &answer)
    {
        m_fake.handle(kLoginPath, [answer](const Json &) { return answer; });
    }

    QCoro::Task<std::optional<KugouAuthState>> stored()
    {
        KugouAuthService auth;
        co_return co_await auth.getStoredAuthState();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_sim = startPlayer(kPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }
    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        m_sim->bridges() = devicesim::SimBridges();
        player().signedIn = false;
        player().token.clear();
        selectPlayer(kPlayerHost);
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
        kugoufake::installKugouAccountDemoRoutes(m_fake);
        KugouAuthService auth;
        VH_RUN_CORO(auth.clearAuth());
        PreferencesUtils::instance().remove(key(PreferenceKeys::kugouSharedDeviceId));
    }

    // The whole sign-in, then status, a login check and logout, with real-looking values; no
    // line of the log holds the token, the number or the code.
    void signInHandsTheLoginToThePlayerFirst() { VH_RUN_CORO(signInBody()); }
    QCoro::Task<> signInBody()
    {
        ApiLogCapture log;
        DiagnosticLogScan diagnostic;
        KugouAuthService auth;
        const QString grouped = QStringLiteral("139 1234 5678");
        VH_CO_VERIFY((co_await auth.requestSmsCode(grouped)).ok());
        const QList<Json> codes = m_fake.payloadsFor(kCodePath);
        VH_CO_COMPARE(codes.size(), qsizetype(1));
        VH_CO_COMPARE(text(codes[0], "userid"), QStringLiteral("anonymous"));
        VH_CO_COMPARE(text(codes[0], "token"), QStringLiteral("qwertyui"));
        VH_CO_COMPARE(text(codes[0], "mobile"), grouped);
        VH_CO_COMPARE(text(codes[0], "device_id"), QStringLiteral("kg-dev-5a1c9e"));

        // A stale runtime user must not leak into the anonymous sign-in payload.
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("111"), QStringLiteral("old-token"));
        const ServiceResult<KugouAuthState> signedIn = co_await auth.loginWithSmsCode(kPhone, kSmsCode);
        VH_CO_VERIFY(signedIn.ok());
        const KugouAuthState &login = signedIn.value();
        const QList<Json> logins = m_fake.payloadsFor(kLoginPath);
        VH_CO_COMPARE(logins.size(), qsizetype(1));
        VH_CO_VERIFY(m_fake.records().last().payloadProblem.isEmpty());
        VH_CO_COMPARE(text(logins[0], "userid"), QStringLiteral("anonymous"));
        VH_CO_VERIFY(logins[0]["account_type"].is_number_integer());
        VH_CO_COMPARE(logins[0]["account_type"].get<int>(), 87);
        VH_CO_COMPARE(text(logins[0], "openid"), kPhone);
        VH_CO_COMPARE(text(logins[0], "access_token"), kSmsCode);

        const kugoufake::KugouAccountFixture fixture;
        VH_CO_COMPARE(login.userId, fixture.userId);
        VH_CO_COMPARE(login.deviceId, QStringLiteral("kg-dev-5a1c9e"));
        VH_CO_COMPARE(player().authApplies.size(), qsizetype(1));
        VH_CO_COMPARE(text(player().authApplies[0], "token"), fixture.token);
        VH_CO_COMPARE(player().authApplies[0]["expireTime"].get<qint64>(), fixture.expire);
        const std::optional<KugouAuthState> kept = co_await stored();
        VH_CO_VERIFY(kept);
        VH_CO_COMPARE(kept->token, fixture.token);
        VH_CO_COMPARE(KugouVipLocalConfig::userId(), fixture.userId);
        VH_CO_COMPARE(KugouVipLocalConfig::token(), fixture.token);

        VH_CO_VERIFY(co_await auth.isLoggedIn());
        const KugouDeviceLoginState state = co_await KugouMusicDeviceControlService::instance().checkLogin(true);
        VH_CO_VERIFY(state.loggedIn);
        VH_CO_VERIFY((co_await auth.logoutSharedAuth()).ok());
        VH_CO_VERIFY(!(co_await stored()));

        // Neither the Qt messages nor the diagnostic log's own lines hold them.
        for (const QString &secret : {fixture.token, kPhone, QStringLiteral("1234 5678"), kSmsCode}) {
            VH_CO_VERIFY2(!log.contains(secret), qPrintable(log.matching(secret).join(u'\n')));
            VH_CO_VERIFY2(!diagnostic.contains(secret), qPrintable(diagnostic.matching(secret).join(u'\n')));
        }
    }

    void signInFailures_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no expiry: the player refuses") << 1 << kPhone << kSmsCode << "登录态同步到横屏设备失败";
        QTest::newRow("no token") << 2 << kPhone << kSmsCode << "登录返回缺少 userid/token";
        QTest::newRow("service message") << 0 << kPhone << "12" << "验证码错误";
        QTest::newRow("refusal without text") << 3 << kPhone << kSmsCode << "登录失败";
        QTest::newRow("502 without body") << 4 << kPhone << kSmsCode << "登录失败";
        QTest::newRow("player refuses with a message") << 5 << kPhone << kSmsCode << "设备拒绝";
        QTest::newRow("blank number") << 0 << " " << kSmsCode << "请输入手机号";
        QTest::newRow("blank code") << 0 << kPhone << "  " << "请输入验证码";
        QTest::newRow("anonymous token not configured") << 6 << kPhone << kSmsCode << "酷狗匿名访问未配置";
        QTest::newRow("no player, nothing stored") << 7 << kPhone << kSmsCode << "请先连接横屏设备后再登录酷狗";
    }
    void signInFailures() { VH_RUN_CORO(signInFailuresBody()); }
    QCoro::Task<> signInFailuresBody()
    {
        QFETCH(int, fault);
        QFETCH(QString, mobile);
        QFETCH(QString, code);
        QFETCH(QString, message);
        if (fault == 1)
            answerLogin(KugouOpenApiFake::success(Json{{"userid", "730215584"}, {"token", "kgTk.a1b2c3d4"}}));
        if (fault == 2)
            answerLogin(KugouOpenApiFake::success(Json{{"userid", "730215584"}, {"expire", 1924992000}}));
        if (fault == 3)
            answerLogin(KugouOpenApiFake::failure(20001, QString()));
        if (fault == 4)
            answerLogin(KugouOpenApiFake::raw(502, QByteArray()));
        if (fault == 5)
            player().applyRefusal = QStringLiteral("设备拒绝");
        if (fault == 6)
            setConfig(ConfigKeys::kugouAnonymousToken, QString());
        if (fault == 7)
            DeviceClients::instance().http().clearMdnsDevice();
        KugouAuthService auth;
        VH_CO_COMPARE(co_await errorOf(loginCall(auth, mobile, code)), message);
        VH_CO_VERIFY(!loginStored());
        VH_CO_VERIFY(!KugouVipLocalConfig::hasUserAuth());
        if (fault >= 6)
            VH_CO_COMPARE(m_fake.payloadsFor(kLoginPath).size(), qsizetype(0));
    }

    void codeFailures() { VH_RUN_CORO(codeFailuresBody()); }
    QCoro::Task<> codeFailuresBody()
    {
        KugouAuthService auth;
        m_fake.answer(kCodePath, KugouOpenApiFake::raw(502, QByteArray()));
        VH_CO_COMPARE(co_await errorOf(auth.requestSmsCode(kPhone)), QStringLiteral("验证码发送失败"));
        m_fake.answer(kCodePath, KugouOpenApiFake::raw(429, R"({"error_msg": "发送太频繁"})"));
        VH_CO_COMPARE(co_await errorOf(auth.requestSmsCode(kPhone)), QStringLiteral("发送太频繁"));
        // No login test on the sign-in path: the player's login survives a "token expired" text.
        player().signedIn = true;
        player().token = QStringLiteral("kgT0k3n.9f8e7d6c");
        m_fake.answer(kCodePath, KugouOpenApiFake::failure(401, QStringLiteral("token expired")));
        VH_CO_COMPARE(co_await errorOf(auth.requestSmsCode(kPhone)), QStringLiteral("token expired"));
        VH_CO_VERIFY(loginStored());
    }

    // The player's login check: which answers become the app's login.
    void loginCheck_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("stored"); // 0 cleared, 1 the player's login, 2 the earlier login kept
        QTest::addColumn<QString>("message");
        QTest::newRow("signed in with auth")
            << R"({"code": 200, "data": {"isLogin": true, "auth": {"deviceId": "kg-dev-9", "userId": "602", "token": "tk-602", "expireTime": 1924992000}}})"
            << true << 1 << "";
        QTest::newRow("signed in without token")
            << R"({"code": 200, "data": {"isLogin": true, "auth": {"deviceId": "kg-dev-9", "userId": "602"}}})" << false << 2 << "";
        QTest::newRow("401 signed out") << R"({"code": 401, "data": {"isLogin": false}})" << false << 0 << "";
        QTest::newRow("not installed") << R"({"code": 0, "data": {"installed": false}})" << false << 0 << "";
        QTest::newRow("ids without a flag")
            << R"({"code": 200, "data": {"auth": {"userId": "602", "token": "tk-602"}}})" << false << 2 << "";
        QTest::newRow("signed out with 300") << R"({"code": 300, "data": {"isLogin": false}})" << false << 2 << "";
        QTest::newRow("no answer") << "" << false << 2 << "登录状态未知";
    }
    void loginCheck() { VH_RUN_CORO(loginCheckBody()); }
    QCoro::Task<> loginCheckBody()
    {
        QFETCH(QString, answer);
        QFETCH(bool, loggedIn);
        QFETCH(int, stored);
        QFETCH(QString, message);
        storeLogin(QStringLiteral("501"), QStringLiteral("tk-501"));
        if (answer.isEmpty())
            DeviceClients::instance().http().clearMdnsDevice();
        else
            player().loginReply = Json::parse(answer.toStdString());
        const KugouDeviceLoginState state = co_await KugouMusicDeviceControlService::instance().checkLogin();
        VH_CO_COMPARE(state.loggedIn, loggedIn);
        if (!loggedIn) {
            VH_CO_VERIFY(state.token.isEmpty());
            VH_CO_VERIFY(state.userId.isEmpty());
        }
        if (!message.isEmpty())
            VH_CO_COMPARE(state.message, message);
        const std::optional<KugouAuthState> kept = co_await this->stored();
        if (stored == 0)
            VH_CO_VERIFY(!kept);
        else
            VH_CO_COMPARE(kept ? kept->userId : QString(), stored == 1 ? QStringLiteral("602") : QStringLiteral("501"));
    }

    void quality() { VH_RUN_CORO(qualityBody()); }
    QCoro::Task<> qualityBody()
    {
        KugouMusicDeviceControlService &control = KugouMusicDeviceControlService::instance();
        const std::optional<KugouMusicQualityState> read = co_await control.fetchQuality();
        VH_CO_VERIFY(read);
        VH_CO_COMPARE(read->defaultQualityKey, QStringLiteral("high"));
        VH_CO_COMPARE(read->options.size(), qsizetype(4));

        const qsizetype before = m_sim->requests(QStringLiteral("/kugou/music/quality/set")).size();
        VH_CO_VERIFY(!(co_await control.setQuality(QStringLiteral("   "))));
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/kugou/music/quality/set")).size(), before);

        const QString longKey = QStringLiteral("lossless_24bit_hires");
        VH_CO_COMPARE(longKey.size(), qsizetype(20));
        const std::optional<KugouMusicQualityState> set = co_await control.setQuality(longKey);
        VH_CO_VERIFY(set);
        VH_CO_COMPARE(set->defaultQualityKey, longKey);
        VH_CO_COMPARE(player().selectionMode, QStringLiteral("manual"));
        const Json body = Json::parse(m_sim->requests(QStringLiteral("/kugou/music/quality/set")).last().body.toStdString());
        VH_CO_VERIFY(text(body, "requestId").endsWith(QStringLiteral("_") + longKey.right(12)));

        // A pending reply is a success; a refusal is none.
        player().qualityReply = Json::parse(R"({"code": 100, "message": "pending", "data": {"isPending": true, "quality": {"defaultQualityKey": "flac"}}})");
        const std::optional<KugouMusicQualityState> pending = co_await control.fetchQuality();
        VH_CO_VERIFY(pending);
        VH_CO_COMPARE(pending->defaultQualityKey, QStringLiteral("flac"));
        player().qualityReply = Json::parse(R"({"code": 500, "message": "busy"})");
        VH_CO_VERIFY(!(co_await control.fetchQuality()));
    }
};

VH_TEST_CLASS(KugouSignInTest)
#include "kugou_sign_in_test.moc"
