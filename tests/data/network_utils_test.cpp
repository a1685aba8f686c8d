/*
 * Exercises NetworkUtils from two sides: local address choice over a fake interface list, and HTTP
 * health, serial number and TCP probes against a simulated device on a loopback address. One
 * simulator serves the whole class, so init() clears its faults, its request log and the health
 * clients before each test or data row. A test then sets the faults it needs, runs a coroutine to
 * its end and looks at the answer, the logged requests or the elapsed time. The interface provider
 * is static state in NetworkUtils and is taken out again in cleanupTestCase().
 */
#include "core/utils/network_utils.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Supplies whatever interfaces a test puts in list, or throws to act as a failed system query. The
// one instance is shared by the tests, so fail has to be put back to false after use.
class FakeInterfaces final : public NetworkInterfaceProvider {
public:
    QList<NetworkInterfaceEntry> list;
    bool fail = false;
    QList<NetworkInterfaceEntry> interfaces() override
    {
        if (fail)
            throw std::runtime_error("netlink unavailable");
        return list;
    }
};

const QString kHost = QStringLiteral("127.0.0.142");

} // namespace

class NetworkUtilsTest : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeInterfaces> m_fake = std::make_shared<FakeInterfaces>();
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        // serialNumberAliases() expects this value when the answer of the capabilities path is
        // rejected.
        config.sn = QStringLiteral("SIM-NU-1");
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        // Removes the fake from static state, where it would otherwise outlast this class. The
        // health clients are reset while the simulator they talked to still exists.
        NetworkUtils::setInterfaceProvider(nullptr);
        NetworkUtils::resetDeviceHttpHealthClients();
        m_sim.reset();
    }
    // QtTest calls this before each data row too. The tests compare absolute request counts, and a
    // health path remembered from an earlier row would change which path is asked first.
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        NetworkUtils::resetDeviceHttpHealthClients();
    }

    void interfaceChoice_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("addresses");  // one per interface, "|" separates several
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");       // empty: none
        const QStringList both{QStringLiteral("Ethernet"), QStringLiteral("Wi-Fi")};
        const QStringList bothIps{QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5")};
        QTest::newRow("same /24 beats the preferred name") << both << bothIps << "10.0.0.9" << "10.0.0.5";
        QTest::newRow("no target: preferred name") << both << bothIps << "" << "192.168.1.20";
        QTest::newRow("plain candidate") << QStringList{"Wi-Fi"} << QStringList{"10.0.0.5"} << "" << "10.0.0.5";
        QTest::newRow("mobile-like only") << QStringList{"rmnet0"} << QStringList{"10.1.2.3"} << "" << "";
        // The same kind of interface that is refused above is accepted once the target lies in its
        // /24.
        QTest::newRow("mobile-like on same /24") << QStringList{"rmnet0"} << QStringList{"10.1.2.3"} << "10.1.2.9" << "10.1.2.3";
        QTest::newRow("public address") << QStringList{"eth0"} << QStringList{"8.8.4.4"} << "" << "";
        QTest::newRow("IPv6 and 172.32 skipped") << QStringList{"eth0", "wlan0"} << QStringList{"fd00::1|172.32.0.1", "172.16.5.5"}
                                                 << "" << "172.16.5.5";
        QTest::newRow("loopback target") << QStringList{"eth0"} << QStringList{"192.168.1.20"} << "127.0.0.142" << "127.0.0.1";
    }

    void interfaceChoice()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, addresses);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        m_fake->fail = false;
        m_fake->list.clear();
        for (int i = 0; i < names.size(); ++i)
            m_fake->list.append({names[i], addresses[i].split(u'|')});
        NetworkUtils::setInterfaceProvider(m_fake);
        // The captures live in the lambda object, not in the coroutine frame, so the lambda and
        // the fetched locals must stay alive until the run ends. The VH_CO_ checks are used inside
        // because QCOMPARE's bare return does not compile in a coroutine.
        vhtest::runCoro([&]() -> QCoro::Task<> {
            std::optional<QString> targetIp;
            if (!target.isEmpty())
                targetIp = target;
            const auto got = co_await NetworkUtils::getLocalIPAddress(targetIp);
            // No address is compared as an empty string, which is how the data rows write "none".
            VH_CO_COMPARE(got.value_or(QString()), expected);
        });
    }

    // An exception from the provider must end as an empty optional and not reach the caller.
    void interfaceListingFailureGivesNone()
    {
        m_fake->fail = true;
        NetworkUtils::setInterfaceProvider(m_fake);
        vhtest::runCoro([&]() -> QCoro::Task<> { VH_CO_VERIFY(!(co_await NetworkUtils::getLocalIPAddress(std::nullopt))); });
        m_fake->fail = false;
    }

    void sameSubnet24_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("same") << "192.168.1.5" << "192.168.1.250" << true;
        // Parts are compared as text, so "01" and "1" differ although both mean one.
        QTest::newRow("text parts differ") << "192.168.01.5" << "192.168.1.7" << false;
        QTest::newRow("part 256") << "192.168.1.256" << "192.168.1.7" << false;
        QTest::newRow("three parts") << "192.168.1" << "192.168.1.7" << false;
        QTest::newRow("other /24") << "10.0.1.5" << "10.0.2.5" << false;
        // Two loopback addresses count as the same subnet even when the third part differs, here 0
        // against 5.
        QTest::newRow("loopback pair") << "127.0.0.1" << "127.0.5.9" << true;
        // Equal text is not enough: each part has to be a number, so identical strings still give
        // false.
        QTest::newRow("non-numeric") << "a.b.c.d" << "a.b.c.d" << false;
    }

    void sameSubnet24()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(NetworkUtils::isSameSubnet24(a, b), same);
    }

    void healthFallsThroughAndRemembersPath()
    {
        // Code 0 makes the ping answer unhealthy, which sends the check on to the capabilities
        // path. That body has no code at all and is still accepted.
        m_sim->setFault(QStringLiteral("/service/ping"), devicesim::Fault::withBody(R"({"code":0,"message":"busy"})"));
        m_sim->setFault(QStringLiteral("/service/capabilities"),
                        devicesim::Fault::withBody(R"({"protocolVersion":"2","features":{}})"));
        vhtest::runCoro([&]() -> QCoro::Task<> {
            VH_CO_VERIFY(co_await NetworkUtils::isDeviceHttpServiceHealthy(kHost, 5000, 2000ms));
            VH_CO_COMPARE(NetworkUtils::preferredHealthPath(kHost, 5000), std::optional(QStringLiteral("/service/capabilities")));
            // One request to ping and one to capabilities. The log is then cleared, so the second
            // check has to show exactly one request, sent straight to the remembered path.
            VH_CO_COMPARE(m_sim->requests().size(), 2);
            m_sim->http().clearRequests();
            VH_CO_VERIFY(co_await NetworkUtils::isDeviceHttpServiceHealthy(kHost, 5000, 2000ms));
            VH_CO_COMPARE(m_sim->requests().size(), 1);
            VH_CO_COMPARE(m_sim->requests().first().path, QStringLiteral("/service/capabilities"));
        });
    }

    void healthRules_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("healthy");
        // A code given as text counts like the number. In the next row the HTTP status 500
        // outweighs a good code in the body.
        QTest::newRow("code text 200") << 200 << QByteArray(R"({"code":"200"})") << true;
        QTest::newRow("HTTP 500") << 500 << QByteArray(R"({"code":200})") << false;
        QTest::newRow("array") << 200 << QByteArray(R"([1])") << false;
        QTest::newRow("not JSON") << 200 << QByteArray("hello") << false;
        // The byte 0xff never occurs in valid UTF-8, so the body is refused although its JSON
        // structure is complete.
        QTest::newRow("bad UTF-8") << 200 << QByteArray("{\"code\":\"\xff\"}") << false;
    }

    void healthRules()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, healthy);
        // Every candidate path answers the same way.
        m_sim->setFault(QString(), devicesim::Fault::withStatus(status, body));
        vhtest::runCoro([&]() -> QCoro::Task<> {
            VH_CO_COMPARE(co_await NetworkUtils::isDeviceHttpServiceHealthy(kHost, 5000, 1000ms), healthy);
        });
    }

    // With a 300 ms timeout the budget is 600 ms. Giving up after one timeout would end near 300
    // ms and miss the lower bound; three full timeouts in a row would take 900 ms and break the
    // upper one.
    void silentDeviceStaysWithinBudget()
    {
        m_sim->setFault(QString(), devicesim::Fault::silent());
        QElapsedTimer clock;
        clock.start();
        vhtest::runCoro([&]() -> QCoro::Task<> {
            VH_CO_VERIFY(!(co_await NetworkUtils::isDeviceHttpServiceHealthy(kHost, 5000, 300ms)));
        });
        // Three candidates share a budget of twice the timeout.
        QVERIFY2(clock.elapsed() < 900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(clock.elapsed() >= 550);
    }

    void serialNumberAliases_data()
    {
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<QString>("expected");
        // Surrounding blanks are trimmed off, and the rows below add that a number becomes text
        // and that a blank value counts as missing, so the next alias is tried.
        QTest::newRow("sn") << QByteArray(R"({"code":200,"sn":" A1 "})") << "A1";
        QTest::newRow("number in data.sn") << QByteArray(R"({"code":1,"data":{"sn":12345}})") << "12345";
        QTest::newRow("blank sn falls to device_sn") << QByteArray(R"({"sn":"  ","device_sn":"B2"})") << "B2";
        QTest::newRow("deviceSn") << QByteArray(R"({"deviceSn":"C3"})") << "C3";
        QTest::newRow("serialNumber") << QByteArray(R"({"serialNumber":"D4"})") << "D4";
        // Code 0 discards the whole answer, including its sn "X", and the number then comes from
        // ping, which has no fault set and reports the simulator's own.
        QTest::newRow("failing code falls to ping") << QByteArray(R"({"code":0,"sn":"X"})") << "SIM-NU-1";
    }

    void serialNumberAliases()
    {
        QFETCH(QByteArray, capabilities);
        QFETCH(QString, expected);
        m_sim->setFault(QStringLiteral("/service/capabilities"), devicesim::Fault::withBody(capabilities));
        vhtest::runCoro([&]() -> QCoro::Task<> {
            VH_CO_COMPARE(co_await NetworkUtils::getDeviceHttpSerialNumber(kHost, 5000), std::optional(expected));
        });
    }

    void serialNumberNoneWhenDeviceSilent()
    {
        m_sim->setFault(QString(), devicesim::Fault::silent());
        QElapsedTimer clock;
        clock.start();
        // The caller passes no timeout here, so the function's own limits have to end the wait
        // within the 6 seconds checked below.
        vhtest::runCoro([&]() -> QCoro::Task<> { VH_CO_VERIFY(!(co_await NetworkUtils::getDeviceHttpSerialNumber(kHost, 5000))); });
        QVERIFY(clock.elapsed() < 6000);
    }

    void tcpReachability()
    {
        vhtest::runCoro([&]() -> QCoro::Task<> {
            VH_CO_VERIFY(co_await NetworkUtils::isTcpReachable(kHost, 5000, 1000ms));
            // The simulator does not listen on 5999, so the attempt has to give false and not
            // throw.
            VH_CO_VERIFY(!(co_await NetworkUtils::isTcpReachable(kHost, 5999, 1000ms)));
        });
        // The probe opens a connection without sending an HTTP request, so the log that init()
        // cleared must still be empty.
        QCOMPARE(m_sim->requests().size(), 0);
    }
};

VH_TEST_CLASS(NetworkUtilsTest)
#include "network_utils_test.moc"
