#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/services/apple_music_device_control_service.h"

#include "core/utils/timeout_exception.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using devicesim::Fault;
using Status = AppleMusicDeviceLoginStatus;
using Service = AppleMusicDeviceControlService;
using Login = devicesim::SimBridges::Apple::Login;

Q_DECLARE_METATYPE(AppleMusicDeviceLoginStatus)
Q_DECLARE_METATYPE(devicesim::SimBridges::Apple::Login)

namespace {

const QString kHost = QStringLiteral("127.0.169.1");

std::optional<json> answer(const char *text)
{
    if (QByteArray(text).isEmpty())
        return std::nullopt;
    return json::parse(text);
}

Fault once(Fault fault)
{
    fault.remaining = 1;
    return fault;
}

void holdTokens(const QString &developer, const QString &version, const QString &user)
{
    AppleMusicLocalConfig::setRuntimeTokens(developer, version, user);
}

} // namespace

// The player's Apple Music sign-in: the tokens held in memory, the four statuses read from any
// answer, the shared catalogue-token fetch, the login guard, and the sign-in answers the
// simulated player gives by script.
class AppleMusicSignInTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    Service &service = Service::instance();

    devicesim::SimBridges::Apple &apple() { return m_sim->bridges().apple; }
    qsizetype logins() const { return m_sim->requests(QStringLiteral("/apple/music/login")).size(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = vhtest::startApplePlayer(kHost);
    }
    void cleanupTestCase()
    {
        vhtest::stopApplePlayer(m_sim);
    }
    void init()
    {
        vhtest::resetApplePlayer(*m_sim);
        holdTokens(QString(), QString(), QString());
    }

    void loginStatus_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Status>("status");
        QTest::newRow("null") << QByteArray() << Status::unknown;
        QTest::newRow("client time-out") << QByteArray(R"({"code":408,"message":"登录超时","data":false})") << Status::timeout;
        QTest::newRow("time-out before any flag") << QByteArray(R"({"code":200,"is_login":true,"message":"Login Timed Out"})") << Status::timeout;
        QTest::newRow("top-level yes") << QByteArray(R"({"code":500,"is_login":"yes"})") << Status::loggedIn;
        QTest::newRow("top-level flag over data") << QByteArray(R"({"isLogin":false,"data":{"loggedIn":true}})") << Status::loggedOut;
        QTest::newRow("unreadable flag passed over") << QByteArray(R"({"is_login":"maybe","hasUserToken":0})") << Status::loggedOut;
        QTest::newRow("nested flag") << QByteArray(R"({"code":200,"data":{"isAuthorized":"1"}})") << Status::loggedIn;
        QTest::newRow("data false with 200") << QByteArray(R"({"code":200,"data":false,"musicUserToken":"u"})") << Status::loggedOut;
        QTest::newRow("data true") << QByteArray(R"({"code":0,"data":true})") << Status::loggedIn;
        QTest::newRow("phrase in capitals") << QByteArray(R"({"code":200,"message":"TOKEN EXPIRED","data":{"musicUserToken":"u"}})") << Status::loggedOut;
        QTest::newRow("phrase in data text") << QByteArray(R"({"code":200,"message":" ","data":"请在设备端登录 Apple Music"})") << Status::loggedOut;
        QTest::newRow("phrase in data message") << QByteArray(R"({"code":200,"data":{"message":"Unauthorized"}})") << Status::loggedOut;
        QTest::newRow("200 with user token") << QByteArray(R"({"code":"200","data":{"music_user_token":" u "}})") << Status::loggedIn;
        QTest::newRow("top-level user token") << QByteArray(R"({"code":1,"musicUserToken":"u"})") << Status::loggedIn;
        QTest::newRow("200 without user token") << QByteArray(R"({"code":200,"data":{"developerToken":"d"}})") << Status::unknown;
        QTest::newRow("code 0") << QByteArray(R"({"code":0,"data":{"musicUserToken":"u"}})") << Status::unknown;
    }
    void loginStatus()
    {
        QFETCH(QByteArray, body);
        QFETCH(Status, status);
        const std::optional<json> a = answer(body.constData());
        QCOMPARE(Service::resolveDeviceLoginStatus(a), status);
        QCOMPARE(Service::resolveDeviceLoginState(a), status == Status::loggedIn);
        QCOMPARE(int(Status::loggedIn), 0);
        QCOMPARE(int(Status::unknown), 3);
        QCOMPARE(loginStatusText(Status::timeout), QStringLiteral("AppleMusicDeviceLoginStatus.timeout"));
    }

    void syncTokens_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("developer");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("version");
        QTest::newRow("split at the first &&&") << QByteArray(R"({"data":{"developerToken":" d1 ","musicUserToken":" u1 &&& 1.0.4&&&x"}})") << "d1"
                                                << "u1" << "1.0.4&&&x";
        QTest::newRow("no separator") << QByteArray(R"({"data":{"developer_token":"d2","music_user_token":"u2"}})") << "d2" << "u2" << "";
        QTest::newRow("top level") << QByteArray(R"({"developerToken":"d3","music_user_token":"u3&&&1.0.10"})") << "d3" << "u3" << "1.0.10";
        QTest::newRow("data wins, blanks passed over") << QByteArray(R"({"developerToken":"top","data":{"developerToken":"  ","developer_token":"inner","musicUserToken":null},"musicUserToken":"topU"})")
                                                       << "inner" << "topU" << "";
        QTest::newRow("no tokens clears") << QByteArray(R"({"code":408,"message":"登录超时","data":false})") << "" << "" << "";
        QTest::newRow("null clears") << QByteArray() << "" << "" << "";
        QTest::newRow("placeholders count as none") << QByteArray(R"({"data":{"developerToken":"YOUR_APPLE_MUSIC_DEVELOPER_TOKEN","musicUserToken":"YOUR_APPLE_MUSIC_USER_TOKEN&&&1.0.4"}})")
                                                    << "" << "" << "1.0.4";
    }
    void syncTokens()
    {
        QFETCH(QByteArray, body);
        holdTokens(QStringLiteral("old-d"), QStringLiteral("9.9"), QStringLiteral("old-u"));
        Service::_syncRuntimeTokens(answer(body.constData()));
        QTEST(AppleMusicLocalConfig::developerToken(), "developer");
        QTEST(AppleMusicLocalConfig::musicUserToken(), "user");
        QTEST(AppleMusicLocalConfig::deviceAppleMusicAppVersion(), "version");
        QFETCH(QString, developer);
        QCOMPARE(AppleMusicLocalConfig::hasDeveloperToken(), !developer.isEmpty());
    }

    void successAndMessage()
    {
        QVERIFY(Service::isSuccess(answer(R"({"code":"200"})")));
        QVERIFY(Service::isSuccess(answer(R"({"code":" 1 "})")));
        QVERIFY(Service::isSuccess(answer(R"({"code":1})")));
        QVERIFY(!Service::isSuccess(answer(R"({"code":201})")));
        QVERIFY(!Service::isSuccess(answer(R"({"code":200.0})")));
        QVERIFY(!Service::isSuccess(answer(R"({"message":"ok"})")));
        QVERIFY(!Service::isSuccess(std::nullopt));
        QCOMPARE(Service::messageOf(answer(R"({"message":"  ","data":"  已加入  "})"), QStringLiteral("f")), QStringLiteral("已加入"));
        QCOMPARE(Service::messageOf(answer(R"({"message":" done "})"), QStringLiteral("f")), QStringLiteral("done"));
        QCOMPARE(Service::messageOf(answer(R"({"message":"","data":{"message":"x"}})"), QStringLiteral("f")), QStringLiteral("f"));
        QCOMPARE(Service::messageOf(std::nullopt, QStringLiteral("f")), QStringLiteral("f"));
    }

    // The simulated player's scripted answers, through the real sign-in request.
    void loginAgainstThePlayer_data()
    {
        QTest::addColumn<Login>("script");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("fault");  // 0 none, 1 text body, 2 status 500
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<bool>("user");
        QTest::newRow("tokens under data") << Login::tokensInData << "1.0.4" << 0 << Status::loggedIn << true << true;
        QTest::newRow("tokens at the top level") << Login::tokensTopLevel << "1.0.3" << 0 << Status::loggedIn << true << true;
        QTest::newRow("no app version") << Login::tokensInData << "" << 0 << Status::loggedIn << true << true;
        QTest::newRow("signed out by flag") << Login::signedOutFlag << "1.0.4" << 0 << Status::loggedOut << true << false;
        QTest::newRow("data false") << Login::dataFalse << "1.0.4" << 0 << Status::loggedOut << false << false;
        QTest::newRow("expired phrase") << Login::expiredPhrase << "1.0.4" << 0 << Status::loggedOut << false << false;
        QTest::newRow("no user token") << Login::noUserToken << "1.0.4" << 0 << Status::unknown << true << false;
        QTest::newRow("code 0") << Login::codeZero << "1.0.4" << 0 << Status::unknown << false << false;
        QTest::newRow("text body") << Login::tokensInData << "1.0.4" << 1 << Status::unknown << false << false;
        QTest::newRow("status 500") << Login::tokensInData << "1.0.4" << 2 << Status::unknown << false << false;
    }
    void loginAgainstThePlayer() { VH_RUN_CORO(loginAgainstThePlayerBody()); }
    QCoro::Task<> loginAgainstThePlayerBody()
    {
        QFETCH(Login, script);
        QFETCH(QString, version);
        QFETCH(int, fault);
        QFETCH(Status, status);
        QFETCH(bool, developer);
        QFETCH(bool, user);
        apple().login = script;
        apple().appVersion = version;
        if (fault == 1)
            m_sim->setFault(QStringLiteral("/apple/music/login"), Fault::withBody("signed in"));
        if (fault == 2)
            m_sim->setFault(QStringLiteral("/apple/music/login"), Fault::withStatus(500, R"({"code":500})"));
        holdTokens(QStringLiteral("stale-d"), QStringLiteral("1.0.0"), QStringLiteral("stale-u"));
        const std::optional<json> a = co_await service.login(std::nullopt, 5000ms);
        VH_CO_COMPARE(Service::resolveDeviceLoginStatus(a), status);
        VH_CO_COMPARE(AppleMusicLocalConfig::developerToken(), developer ? apple().developerToken : QString());
        VH_CO_COMPARE(AppleMusicLocalConfig::musicUserToken(), user ? apple().userToken : QString());
        VH_CO_COMPARE(AppleMusicLocalConfig::deviceAppleMusicAppVersion(), user ? version : QString());
        VH_CO_COMPARE(apple().loginForced, QList<bool>{false});
    }

    // A sign-in slower than the caller's limit reads as a time-out and clears the tokens.
    void slowLoginTimesOut() { VH_RUN_CORO(slowLoginTimesOutBody()); }
    QCoro::Task<> slowLoginTimesOutBody()
    {
        m_sim->setFault(QStringLiteral("/apple/music/login"), once(Fault::delayedHead(3000)));
        holdTokens(QStringLiteral("d"), QStringLiteral("1.0.4"), QStringLiteral("u"));
        const std::optional<json> a = co_await service.login(std::nullopt, 300ms);
        VH_CO_COMPARE(Service::resolveDeviceLoginStatus(a), Status::timeout);
        VH_CO_VERIFY(!AppleMusicLocalConfig::hasDeveloperToken());
    }

    // A slow failed sign-in that ends after a newer successful one leaves the newer tokens.
    void newestLoginDecides() { VH_RUN_CORO(newestLoginDecidesBody()); }
    QCoro::Task<> newestLoginDecidesBody()
    {
        Fault slowFailure = once(Fault::withStatus(500, "{}"));
        slowFailure.headDelayMs = 700;
        m_sim->setFault(QStringLiteral("/apple/music/login"), slowFailure);
        QCoro::Task<Service::Answer> older = service.login(std::nullopt, 5000ms);
        VH_CO_VERIFY(co_await [this]() -> QCoro::Task<bool> {
            for (int i = 0; i < 200 && logins() == 0; ++i)
                co_await QCoro::sleepFor(10ms);
            co_return logins() == 1;
        }());
        const Service::Answer newer = co_await service.login(std::nullopt, 5000ms);
        VH_CO_VERIFY(Service::isSuccess(newer));
        const Service::Answer late = co_await std::move(older);
        VH_CO_VERIFY(!late.has_value());
        VH_CO_COMPARE(logins(), qsizetype(2));
        VH_CO_COMPARE(AppleMusicLocalConfig::developerToken(), apple().developerToken);
        VH_CO_COMPARE(AppleMusicLocalConfig::musicUserToken(), apple().userToken);
        VH_CO_COMPARE(AppleMusicLocalConfig::deviceAppleMusicAppVersion(), apple().appVersion);
        // A later failure that is the newest one still clears them, as every answer does.
        m_sim->setFault(QStringLiteral("/apple/music/login"), once(Fault::withStatus(500, "{}")));
        co_await service.login(std::nullopt, 5000ms);
        VH_CO_VERIFY(!AppleMusicLocalConfig::hasMusicUserToken());
    }

    void catalogToken() { VH_RUN_CORO(catalogTokenBody()); }
    QCoro::Task<> catalogTokenBody()
    {
        // A held token answers at once.
        holdTokens(QStringLiteral("held"), QStringLiteral("1.0.4"), QStringLiteral("u"));
        VH_CO_VERIFY(co_await service.ensureCatalogToken());
        VH_CO_COMPARE(logins(), qsizetype(0));

        // Forced: the player is asked and issues a new developer token; only that one is stored.
        VH_CO_VERIFY(co_await service.ensureCatalogToken(true, 5000ms));
        VH_CO_COMPARE(apple().loginForced, QList<bool>{true});
        VH_CO_COMPARE(AppleMusicLocalConfig::developerToken(), apple().developerToken);
        VH_CO_VERIFY(apple().developerToken.endsWith(QLatin1String(".renewed1")));
        VH_CO_COMPARE(AppleMusicLocalConfig::musicUserToken(), QStringLiteral("u"));
        VH_CO_COMPARE(AppleMusicLocalConfig::deviceAppleMusicAppVersion(), QStringLiteral("1.0.4"));

        // Two callers while one request runs share it; a forced call then gets the pending result.
        holdTokens(QString(), QString(), QString());
        m_sim->setFault(QStringLiteral("/apple/music/login"), once(Fault::delayedHead(400)));
        QCoro::Task<bool> first = service.ensureCatalogToken(false, 5000ms);
        QCoro::Task<bool> second = service.ensureCatalogToken(false, 5000ms);
        QCoro::Task<bool> forced = service.ensureCatalogToken(true, 5000ms);
        VH_CO_VERIFY(co_await std::move(first));
        VH_CO_VERIFY(co_await std::move(second));
        VH_CO_VERIFY(co_await std::move(forced));
        VH_CO_COMPARE(apple().loginForced, (QList<bool>{true, false}));

        // No developer token in the answer: false, and nothing is stored.
        holdTokens(QString(), QString(), QStringLiteral("u"));
        apple().login = Login::codeZero;
        VH_CO_VERIFY(!(co_await service.ensureCatalogToken(false, 5000ms)));
        VH_CO_COMPARE(AppleMusicLocalConfig::musicUserToken(), QStringLiteral("u"));
    }

    void guard() { VH_RUN_CORO(guardBody()); }
    QCoro::Task<> guardBody()
    {
        int ran = 0;
        const std::function<QCoro::Task<>()> action = [&ran]() -> QCoro::Task<> {
            ++ran;
            co_return;
        };
        std::optional<std::chrono::milliseconds> askedLimit;
        AppleMusicPlaybackLoginGuard timesOut([&askedLimit](std::optional<QString>, std::optional<std::chrono::milliseconds> limit)
                                                  -> QCoro::Task<Service::Answer> {
            askedLimit = limit;
            throw TimeoutException(QStringLiteral("login"), 10s);
            co_return std::nullopt;
        });
        VH_CO_COMPARE(co_await timesOut.runIfLoggedIn(action), Status::timeout);
        VH_CO_COMPARE(askedLimit, std::optional<std::chrono::milliseconds>(10s));
        AppleMusicPlaybackLoginGuard fails([](std::optional<QString>, std::optional<std::chrono::milliseconds>) -> QCoro::Task<Service::Answer> {
            throw std::runtime_error("socket");
            co_return std::nullopt;
        });
        VH_CO_COMPARE(co_await fails.runIfLoggedIn(action), Status::unknown);
        VH_CO_COMPARE(ran, 0);

        AppleMusicPlaybackLoginGuard device = AppleMusicPlaybackLoginGuard::forDevice();
        apple().login = Login::signedOutFlag;
        VH_CO_COMPARE(co_await device.runIfLoggedIn(action), Status::loggedOut);
        VH_CO_COMPARE(ran, 0);
        apple().login = Login::tokensInData;
        VH_CO_COMPARE(co_await device.runIfLoggedIn(action), Status::loggedIn);
        VH_CO_COMPARE(ran, 1);
        VH_CO_COMPARE(AppleMusicLocalConfig::musicUserToken(), apple().userToken);
    }
};
VH_TEST_CLASS(AppleMusicSignInTest)

#include "apple_music_sign_in_test.moc"
