/*
 * Runs the real services against a simulated player and a fake open API, plain or over TLS, and
 * checks both ends of each call. Both tests go through recommendHome(), which turns a call into an
 * Outcome, then read what the servers recorded: requests on the fake, key exchanges on the player.
 * Each fake is given the player's pkey so that it can check signatures. init() resets settings,
 * answers and records before each test, but the player's exchange count and the log carry over, so
 * test order matters.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "core/services/diagnostic_log_service.h"
#include "data/services/device_clients.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_credentials_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/support_https_fake.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QString kPlayerHost = QStringLiteral("127.0.67.4");
const QHostAddress kApiHost(QStringLiteral("127.0.67.5"));
// The test certificate is made for this host and the TLS fake listens on it; the two must match
// for the trusted call to pass.
const QString kTlsHost = QStringLiteral("127.0.67.6");
// Real-looking secrets: none of them may reach the log.
const QString kUserToken = QStringLiteral("kgUt.4e9d1c7a2b8f6e3d5c0a9b7f1e2d4c6a8b0f3e5d");
const QString kAnonymousToken = QStringLiteral("mhqzvrtk");

QString logText()
{
    // An unopenable log gives an empty string, which the absence checks alone would accept; the
    // check for exactly one credentials line is what catches it.
    QFile file(DiagnosticLogService::instance().logPath(0));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QCoro::Task<Outcome> recommendHome(KugouMusicHomeService &service)
{
    Json payload = KugouMusicHomeService::_buildCommonPayload();
    payload["page"] = 1;
    // The log scan searches for this keyword as a sign of a logged request body, so the two places
    // must change together.
    payload["keyword"] = "晴天";
    // The last argument is the fallback message: the TLS test gets it for a transport failure,
    // while an error sent by the server keeps the server's own text.
    co_return co_await outcomeOf(service._postWithSignature(QLatin1String(KugouOpenApiPaths::recommendHome), payload,
                                                            QStringLiteral("推荐加载失败")));
}

} // namespace

// The whole road on loopback: credentials from the player's real key exchange, a signed call
// the fake open API accepts, an invalid login that clears the stored one, the stored login
// restored by a new service, TLS refused for a certificate outside the trust set, and a log
// that holds no secret and no request body.
class KugouOpenApiEndToEndTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_logDir;
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;

    // Usable only between initTestCase() and cleanupTestCase(), as it dereferences m_sim. It
    // returns a reference, so exchanges is read live.
    devicesim::SimKugouCredentials &player() { return m_sim->bridges().kugou.credentials; }

private Q_SLOTS:
    void initTestCase()
    {
        // Logging starts before the player and the services so that their messages land in the
        // file logText() reads.
        QVERIFY(DiagnosticLogService::instance().initialize(m_logDir.path()));
        DiagnosticLogService::instance().installDebugPrintCapture();
        QString error;
        m_sim = startPlayer(kPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(player().pkey);
        m_fake.setExpectedPid(player().pid);
    }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void init()
    {
        selectPlayer(kPlayerHost);
        KugouVipLocalConfig::reset();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        setConfig(ConfigKeys::kugouAnonymousToken, kAnonymousToken);
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    void signedCallsAndExpiredLogin() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return signedCallsAndExpiredLoginBody(); }, 60000); }
    QCoro::Task<> signedCallsAndExpiredLoginBody()
    {
        // A login saved in an earlier run comes back through a new service.
        {
            KugouAuthService earlier;
            co_await earlier._saveAuth(KugouAuthState{.userId = QStringLiteral("884213007"), .token = kUserToken, .expireEpochSeconds = 0,
                                                      .deviceId = QStringLiteral("kg-dev-5a1c9e"), .updatedAt = 1765700000000});
        }
        // Wipes the runtime copy, so the ids compared below can come only from what _saveAuth
        // stored.
        KugouVipLocalConfig::reset();
        KugouAuthService auth;
        co_await auth.restoreRuntimeAuthIfPossible();
        VH_CO_COMPARE(KugouVipLocalConfig::userId(), QStringLiteral("884213007"));
        VH_CO_COMPARE(KugouVipLocalConfig::deviceId(), QStringLiteral("kg-dev-5a1c9e"));

        m_fake.answer(QLatin1String(KugouOpenApiPaths::recommendHome), KugouOpenApiFake::success(Json{{"banner", Json::array({Json{{"id", 1}}})}}));
        KugouMusicHomeService service;
        Outcome out = co_await recommendHome(service);
        VH_CO_COMPARE(out.kind, Outcome::ok);
        VH_CO_COMPARE(out.data.at("banner").size(), size_t(1));
        // An absolute count on a player that init() does not reset: a test placed earlier that
        // triggers an exchange would break it.
        VH_CO_COMPARE(player().exchanges, 1);
        // A copy of the records as they are now; its first entry supplies the nonce and body for
        // the log scan at the end.
        const auto records = m_fake.records();
        VH_CO_COMPARE(records.size(), 1);
        VH_CO_VERIFY(records.first().signatureOk);
        VH_CO_COMPARE(records.first().payloadProblem, QString());
        VH_CO_COMPARE(records.first().payload.at("userid"), Json("884213007"));
        VH_CO_COMPARE(records.first().payload.at("device_id"), Json("kg-dev-5a1c9e"));

        // The service now says the login is gone: it is cleared and the error raised.
        m_fake.answer(QLatin1String(KugouOpenApiPaths::recommendHome), KugouOpenApiFake::failure(300003, QStringLiteral("登录已失效")));
        out = co_await recommendHome(service);
        VH_CO_COMPARE(out.kind, Outcome::authExpired);
        VH_CO_COMPARE(out.message, QStringLiteral("登录已失效"));
        VH_CO_VERIFY(!KugouVipLocalConfig::hasUserAuth());
        // A fresh service reads the stored login, since an empty runtime config alone would not
        // prove that the stored one is gone.
        KugouAuthService afterwards;
        const std::optional<KugouAuthState> stored = co_await afterwards.getStoredAuthState();
        VH_CO_VERIFY(!stored.has_value());

        // Signed out, the next call is anonymous; still one exchange with the player.
        m_fake.answer(QLatin1String(KugouOpenApiPaths::recommendHome), KugouOpenApiFake::success(Json::array({1, 2})));
        out = co_await recommendHome(service);
        VH_CO_COMPARE(out.kind, Outcome::ok);
        // A bare array as data comes back wrapped in an object: [1,2] becomes {"list":[1,2]}.
        VH_CO_COMPARE(out.data, Json::parse(R"({"list":[1,2]})"));
        VH_CO_COMPARE(m_fake.records().last().payload.at("userid"), Json("anonymous"));
        VH_CO_COMPARE(m_fake.records().last().payload.at("token"), Json(kAnonymousToken.toStdString()));
        // Three calls, before and after the sign-out, have shared one exchange: losing the login
        // does not discard the player credentials.
        VH_CO_COMPARE(player().exchanges, 1);

        // The log holds the one credentials line and none of the secrets or bodies.
        const QString log = logText();
        const QStringList credentialLines = log.split(u'\n').filter(QStringLiteral("[KugouCredentialsService]"));
        VH_CO_COMPARE(credentialLines.size(), 1);
        VH_CO_VERIFY2(credentialLines.first().endsWith(QStringLiteral("credentials loaded profile=sim-hifi pid=kg_pid_20431 expiresAt=1893456000")),
                      qPrintable(credentialLines.first()));
        for (const QString &secret : {player().pkey, kUserToken, kAnonymousToken, QStringLiteral("\"pkey\""), QStringLiteral("晴天"),
                                      QString::fromStdString(records.first().payload.at("nonce").get<std::string>())})
            VH_CO_VERIFY2(!log.contains(secret), qPrintable(QStringLiteral("the log holds ") + secret));
        VH_CO_VERIFY(!log.contains(QString::fromUtf8(records.first().body.left(40))));
    }

    // A certificate outside the trust set is a transport failure; trusted, the same call goes through.
    void tlsIsVerified() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return tlsIsVerifiedBody(); }, 60000); }
    QCoro::Task<> tlsIsVerifiedBody()
    {
        vhtest::TestCertificates certificates;
        VH_CO_VERIFY(certificates.make(kTlsHost));
        QFile keyFile(certificates.path(QStringLiteral("server.key")));
        VH_CO_VERIFY(keyFile.open(QIODevice::ReadOnly));
        const QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        KugouOpenApiFake tls;
        VH_CO_VERIFY(tls.startTls(QHostAddress(kTlsHost), certificates.certificate(QStringLiteral("server")), key));
        // This separate fake got no key in initTestCase(), so it needs the player's pkey here.
        tls.setPkey(player().pkey);
        setConfig(ConfigKeys::kugouOpenApiEndpoint, tls.baseUrl());
        setConfig(ConfigKeys::tlsExtraCaFile, certificates.path(QStringLiteral("ca.pem")));
        KugouMusicHomeService trusting;
        Outcome out = co_await recommendHome(trusting);
        // Cleared right after the call, ahead of the checks, so that the second service runs
        // without the extra CA while the endpoint stays the same.
        setConfig(ConfigKeys::tlsExtraCaFile, QString());
        VH_CO_COMPARE(out.message, QString());
        VH_CO_COMPARE(out.kind, Outcome::ok);
        VH_CO_COMPARE(tls.records().size(), 1);
        KugouMusicHomeService service;
        out = co_await recommendHome(service);
        VH_CO_COMPARE(out.kind, Outcome::requestError);
        VH_CO_COMPARE(out.message, QStringLiteral("推荐加载失败"));
        // Still the one request from the trusted call: the refused connection ended before a
        // request reached the fake.
        VH_CO_COMPARE(tls.records().size(), 1);
    }
};

VH_TEST_CLASS(KugouOpenApiEndToEndTest)
#include "kugou_open_api_end_to_end_test.moc"
