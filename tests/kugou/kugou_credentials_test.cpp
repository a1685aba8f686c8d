/*
 * Drives KugouCredentialsService::ensureLoaded() against a simulated player and checks what ends
 * up in KugouVipLocalConfig. A case sets values, a fault or an encipher hook on the simulator's
 * credentials, awaits a load, then compares the kept values and the simulator's count of
 * exchanges. The service and the configuration are process-wide, so init() puts them back, with
 * the simulator's bridges and request log, before each case and each data row. Coroutine cases
 * come in two parts: a slot that runs the event loop, and a Body that holds the checks.
 */
#include "kugou/kugou_test_support.h"
#include "data/services/device_clients.h"
#include "kugoumusic/data/services/kugou_credentials_service.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <atomic>

using namespace kugoutest;
using Fault = devicesim::SimKugouCredentials::Fault;

// Makes Fault a meta-type, so that faults_data() can use it as a QTest column and faultsBody() can
// fetch it. The macro specialises a Qt template and so stands at global scope.
Q_DECLARE_METATYPE(devicesim::SimKugouCredentials::Fault)

namespace {

// startPlayer() and selectPlayer() must be given the same host, or the app would talk to something
// other than the simulator.
const QString kHost = QStringLiteral("127.0.67.2");

// python3-cryptography enciphers the player's text to the app's key: a second implementation of
// the RSA PKCS#1 v1.5 step.
QByteArray pythonEncipher(const QString &modulusHex, const QString &exponentHex, const QByteArray &plain)
{
    // Under "-c" the script's argv[1] is the modulus and argv[2] the exponent; RSAPublicNumbers
    // takes the exponent first, hence the swapped order. The text goes in and out as raw bytes
    // through the buffers, so no text encoding touches it.
    const char *script =
        "import sys\n"
        "from cryptography.hazmat.primitives.asymmetric import rsa, padding\n"
        "key = rsa.RSAPublicNumbers(int(sys.argv[2], 16), int(sys.argv[1], 16)).public_key()\n"
        "sys.stdout.buffer.write(key.encrypt(sys.stdin.buffer.read(), padding.PKCS1v15()))\n";
    QProcess python;
    python.start(vhtest::systemPython(), {QStringLiteral("-c"), QString::fromUtf8(script), modulusHex, exponentHex});
    python.write(plain);
    // The script reads its input to the end. Without this close it would go on waiting, and the
    // wait below would run into its 30 s limit.
    python.closeWriteChannel();
    // A Python that does not start, takes too long or exits with an error gives an empty array,
    // not a partial ciphertext.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QByteArray();
    return python.readAllStandardOutput();
}

// Turns the outcome of a load into text: empty for success, the message of an HttpException as it
// stands, and "other: " before the text of a different exception, so that one cannot pass for an
// expected message. The task is taken by value and so lives in this coroutine's frame while it is
// suspended.
QCoro::Task<QString> errorOf(QCoro::Task<> call)
{
    try {
        co_await std::move(call);
    } catch (const HttpException &e) {
        co_return e.message();
    } catch (const std::exception &e) {
        co_return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    co_return QString();
}

} // namespace

// The credentials exchange with the player: a fresh key, the deciphered pid and signing key,
// one exchange for concurrent callers, the forced refresh, and every fault of the player's answer.
class KugouCredentialsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Reaches into the simulator's current bridges, which init() overwrites as a whole; what a
    // case sets here lasts until the next case or data row begins.
    devicesim::SimKugouCredentials &player() { return m_sim->bridges().kugou.credentials; }
    // Reads the key from the body of the newest recorded request. With no request it is an empty
    // object, whose values read as empty strings.
    QJsonObject lastPublicKey()
    {
        const auto requests = m_sim->requests(QStringLiteral("/kugou/music/credentials"));
        if (requests.isEmpty())
            return {};
        return QJsonDocument::fromJson(requests.last().body).object().value(QStringLiteral("publicKey")).toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_sim = startPlayer(kHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
    }

    // The player is deselected before the simulator goes, so the shared HTTP client is not left
    // pointing at a server that has closed.
    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    // Replacing the bridges also drops the exchange count, faults and encipher hook of the case
    // before. The empty functions take out the clock validity() sets and the key maker
    // singleFlightBody() leaves behind.
    void init()
    {
        m_sim->http().clearRequests();
        m_sim->bridges() = devicesim::SimBridges();
        selectPlayer(kHost);
        KugouVipLocalConfig::reset();
        KugouVipLocalConfig::setClock({});
        KugouCredentialsService::setKeyGenerator({});
    }

    // The validity rule: no expiry is valid for ever, 30 s left is already expired, 31 s is not;
    // blank pid or pkey is never usable.
    void validity()
    {
        // A fixed time makes the borders exact: an expiry ending in 030 leaves 30 s, one ending in
        // 031 leaves 31 s. With a running clock a tick between setting and checking could turn 31
        // into 30.
        KugouVipLocalConfig::setClock([] { return qint64(1'800'000'000); });
        KugouVipLocalConfig::setRuntimeCredentials(0, QStringLiteral("p"), QStringLiteral("k"), QString());
        QVERIFY(KugouVipLocalConfig::hasValidRuntimeCredentials());
        KugouVipLocalConfig::setRuntimeCredentials(1'800'000'030, QStringLiteral("p"), QStringLiteral("k"), QString());
        QVERIFY(!KugouVipLocalConfig::hasValidRuntimeCredentials());
        KugouVipLocalConfig::setRuntimeCredentials(1'800'000'031, QStringLiteral("p"), QStringLiteral("k"), QString());
        QVERIFY(KugouVipLocalConfig::hasValidRuntimeCredentials());
        // An expiry of 0 rules out the time as the reason for the refusal, so the blank value
        // alone decides.
        KugouVipLocalConfig::setRuntimeCredentials(0, QStringLiteral("  "), QStringLiteral("k"), QString());
        QVERIFY(!KugouVipLocalConfig::canUseVipApi());
        KugouVipLocalConfig::setRuntimeCredentials(0, QStringLiteral("p"), QStringLiteral(" \t"), QString());
        QVERIFY(!KugouVipLocalConfig::canUseVipApi());
        // The device identity and the client IP.
        QCOMPARE(KugouVipLocalConfig::deviceId(), QStringLiteral("vlmtunedeck_desktop"));
        QVERIFY(!KugouVipLocalConfig::hasSharedDeviceIdentity());
        // The default id serves until an identity is set and does not count as shared. The id
        // given here loses its outer spaces.
        KugouVipLocalConfig::setRuntimeDeviceIdentity(QStringLiteral(" kg-dev-1 "));
        QCOMPARE(KugouVipLocalConfig::deviceId(), QStringLiteral("kg-dev-1"));
        QVERIFY(KugouVipLocalConfig::hasSharedDeviceIdentity());
        QCOMPARE(KugouVipLocalConfig::clientIp(), QStringLiteral("127.0.0.1"));
        // Leading zero digits are kept, two digits for each byte: 01 00 01 gives "010001", not
        // "10001", and 0a bc gives "0abc".
        QCOMPARE(KugouCredentialsService::_bigIntToHex(QByteArray::fromHex("010001")), QStringLiteral("010001"));
        QCOMPARE(KugouCredentialsService::_bigIntToHex(QByteArray::fromHex("0abc")), QStringLiteral("0abc"));
    }

    // One exchange: the key as even-length lower-case hex, the request id, the player's values
    // deciphered and kept; a second call within the validity makes none.
    void exchange() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return exchangeBody(); }, 60000); }
    QCoro::Task<> exchangeBody()
    {
        const QString error = co_await errorOf(KugouCredentialsService::ensureLoaded());
        VH_CO_COMPARE(error, QString());
        VH_CO_COMPARE(KugouVipLocalConfig::pid(), player().pid);
        VH_CO_COMPARE(KugouVipLocalConfig::pkey(), player().pkey);
        VH_CO_COMPARE(KugouVipLocalConfig::profile(), player().profile);
        VH_CO_COMPARE(KugouVipLocalConfig::expiresAt(), player().expiresAt);
        const QJsonObject key = lastPublicKey();
        const QString modulus = key.value(QStringLiteral("modulus")).toString();
        // 512 hex digits are 256 bytes, a 2048-bit modulus.
        VH_CO_COMPARE(modulus.size(), 512);
        VH_CO_VERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(modulus).hasMatch());
        VH_CO_COMPARE(key.value(QStringLiteral("exponent")).toString(), QStringLiteral("010001"));
        const QString requestId =
            QJsonDocument::fromJson(m_sim->requests(QStringLiteral("/kugou/music/credentials")).last().body).object().value(QStringLiteral("requestId")).toString();
        VH_CO_VERIFY2(QRegularExpression(QStringLiteral("^kugou_credentials_\\d{13}_[0-9a-f]+$")).match(requestId).hasMatch(), qPrintable(requestId));
        co_await KugouCredentialsService::ensureLoaded();
        VH_CO_COMPARE(player().exchanges, 1);
        // A fresh key for every exchange.
        co_await KugouCredentialsService::ensureLoaded(true);
        // The forced call goes to the player although the kept credentials are still valid, so the
        // count moves from 1 to 2.
        VH_CO_COMPARE(player().exchanges, 2);
        VH_CO_VERIFY(lastPublicKey().value(QStringLiteral("modulus")).toString() != modulus);
    }

    // The deciphering agrees with a second implementation of RSA PKCS#1 v1.5.
    void decipherMatchesOracle() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return decipherMatchesOracleBody(); }, 60000); }
    QCoro::Task<> decipherMatchesOracleBody()
    {
        player().pid = QStringLiteral("pid-oracle-7");
        // Chinese and Latin letters together show that the UTF-8 bytes survive both the
        // enciphering and the deciphering.
        player().profile = QStringLiteral("酷狗 HiFi");
        player().expiresAt = 0;
        // From here the player's text is enciphered by Python, so padding and byte order are
        // checked against code that shares nothing with the app's own.
        player().encipher = pythonEncipher;
        const QString error = co_await errorOf(KugouCredentialsService::ensureLoaded());
        VH_CO_COMPARE(error, QString());
        VH_CO_COMPARE(KugouVipLocalConfig::pid(), QStringLiteral("pid-oracle-7"));
        VH_CO_COMPARE(KugouVipLocalConfig::profile(), QStringLiteral("酷狗 HiFi"));
        VH_CO_COMPARE(KugouVipLocalConfig::pkey(), player().pkey);
        VH_CO_COMPARE(KugouVipLocalConfig::expiresAt(), qint64(0));
    }

    // Two screens at once: one exchange. A forced refresh during a load becomes the recorded
    // load, and the older load's end leaves that record.
    void singleFlight() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return singleFlightBody(); }, 60000); }
    QCoro::Task<> singleFlightBody()
    {
        // A QCoro task runs at once up to its first suspension. Both calls are therefore started
        // before either is awaited; awaiting the first before making the second would run them one
        // after the other and prove nothing about sharing.
        QCoro::Task<QString> first = errorOf(KugouCredentialsService::ensureLoaded());
        QCoro::Task<QString> second = errorOf(KugouCredentialsService::ensureLoaded());
        const QString firstError = co_await std::move(first);
        const QString secondError = co_await std::move(second);
        VH_CO_COMPARE(firstError, QString());
        VH_CO_COMPARE(secondError, QString());
        VH_CO_COMPARE(player().exchanges, 1);
        VH_CO_VERIFY(!KugouCredentialsService::hasLoadInFlight());

        // Drops the credentials just loaded. With them still valid the older load would end at
        // once, without an exchange for the forced one to overlap.
        KugouVipLocalConfig::reset();
        // Each load takes the key maker set when it starts: the forced refresh's waits until the
        // older load has ended.
        auto release = std::make_shared<std::atomic<bool>>(false);
        KugouCredentialsService::setKeyGenerator(&KugouCredentialsService::_generateRsaKeyPair);
        QCoro::Task<QString> older = errorOf(KugouCredentialsService::ensureLoaded());
        // The wait is bounded at 6000 times 5 ms, about 30 s, so a check that fails before the
        // release does not block the key maker for ever. The flag is shared by value because the
        // lambda can outlive this coroutine, and atomic because it blocks its thread while the
        // event loop goes on.
        KugouCredentialsService::setKeyGenerator([release] {
            for (int i = 0; i < 6000 && !release->load(); ++i)
                QThread::msleep(5);
            return KugouCredentialsService::_generateRsaKeyPair();
        });
        QCoro::Task<QString> forced = errorOf(KugouCredentialsService::ensureLoaded(true));
        const QString olderError = co_await std::move(older);
        VH_CO_COMPARE(olderError, QString());
        // The record now belongs to the forced load, still held in its key maker; the older load
        // must not clear it on ending.
        VH_CO_VERIFY(KugouCredentialsService::hasLoadInFlight());
        release->store(true);
        const QString forcedError = co_await std::move(forced);
        VH_CO_COMPARE(forcedError, QString());
        VH_CO_VERIFY(!KugouCredentialsService::hasLoadInFlight());
        // One exchange for the first pair, one for the older load, one for the forced refresh.
        VH_CO_COMPARE(player().exchanges, 3);
    }

    void faults_data()
    {
        // "message" is the text the player puts in its answer, "error" the text the load must end
        // in. A player's text is passed on, and an empty one is replaced by the app's own. Bad
        // base64, a foreign key and text that is not JSON share one message, while a missing pid
        // or pkey has another.
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        QTest::newRow("code 500") << Fault::serverError << QStringLiteral("凭据服务暂不可用") << QStringLiteral("凭据服务暂不可用");
        QTest::newRow("code 500, no message") << Fault::serverError << QString() << QStringLiteral("获取酷狗运行时凭据失败");
        QTest::newRow("no payload") << Fault::noPayload << QString() << QStringLiteral("酷狗运行时凭据响应缺少密文");
        QTest::newRow("not base64") << Fault::notBase64 << QString() << QStringLiteral("酷狗运行时凭据无法解密");
        QTest::newRow("another key") << Fault::otherKey << QString() << QStringLiteral("酷狗运行时凭据无法解密");
        QTest::newRow("not json") << Fault::notJson << QString() << QStringLiteral("酷狗运行时凭据无法解密");
        QTest::newRow("no pid") << Fault::missingPid << QString() << QStringLiteral("酷狗运行时凭据响应不完整");
        QTest::newRow("no pkey") << Fault::missingPkey << QString() << QStringLiteral("酷狗运行时凭据响应不完整");
    }
    // Each fault ends in its text, the ciphertext never reaches it, and the previous credentials stay.
    void faults() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return faultsBody(); }, 60000); }
    QCoro::Task<> faultsBody()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        QFETCH(QString, error);
        // Expiry 1 is long past, so the load has to ask the player, yet the old values can still
        // be recognised afterwards.
        KugouVipLocalConfig::setRuntimeCredentials(1, QStringLiteral("prev-pid"), QStringLiteral("prev-pkey"), QStringLiteral("prev"));
        player().fault = fault;
        player().faultMessage = message;
        const QString actual = co_await errorOf(KugouCredentialsService::ensureLoaded());
        VH_CO_COMPARE(actual, error);
        VH_CO_COMPARE(KugouVipLocalConfig::pid(), QStringLiteral("prev-pid"));
        VH_CO_COMPARE(KugouVipLocalConfig::pkey(), QStringLiteral("prev-pkey"));
        // A fault is not tried again within the same call, and below, a failed load must clear its
        // record as a successful one does.
        VH_CO_COMPARE(player().exchanges, 1);
        VH_CO_VERIFY(!KugouCredentialsService::hasLoadInFlight());
    }

    // The expiry beside the payload when the text has none; no player selected fails plainly.
    void expiryBesideAndNoPlayer() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return expiryBesideAndNoPlayerBody(); }, 60000); }
    QCoro::Task<> expiryBesideAndNoPlayerBody()
    {
        player().fault = Fault::expiresOnlyBeside;
        const QString beside = co_await errorOf(KugouCredentialsService::ensureLoaded());
        VH_CO_COMPARE(beside, QString());
        VH_CO_COMPARE(KugouVipLocalConfig::expiresAt(), player().besideExpiresAt);
        player().fault = Fault::none;
        player().expiresAtBeside = true;
        // Forced, so that the credentials kept from the first load cannot satisfy the call.
        co_await KugouCredentialsService::ensureLoaded(true);
        VH_CO_COMPARE(KugouVipLocalConfig::expiresAt(), player().expiresAt);
        DeviceClients::instance().http().clearMdnsDevice();
        // No request reaches the simulator now, so its count stays at 2, and the error is the same
        // general text as for a code 500 without a message. init() selects the player again for
        // the next case.
        const QString noPlayer = co_await errorOf(KugouCredentialsService::ensureLoaded(true));
        VH_CO_COMPARE(noPlayer, QStringLiteral("获取酷狗运行时凭据失败"));
        VH_CO_COMPARE(player().exchanges, 2);
    }
};

VH_TEST_CLASS(KugouCredentialsTest)
#include "kugou_credentials_test.moc"
