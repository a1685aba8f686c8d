/*
 * Checks the provider's decision rules as plain functions and small state machines, with no
 * sockets and no real waiting. Most rules are driven by data tables whose rows sit on either side
 * of a limit. The heartbeat policy reads its time through a lambda over a local variable, so a
 * test moves the clock by assigning to it, and the order of assignments and calls is the scenario
 * itself.
 */
#include "core/utils/capped_reconnect_backoff.h"
#include "core/utils/connection_request_guard.h"
#include "core/utils/device_connectivity_policy.h"
#include "core/utils/http_heartbeat_failure_policy.h"
#include "providers/mdns_device_provider.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;

namespace {

// Both records of a comparison get the same address, so a row expected to differ also shows that a
// shared address does not make two devices one.
ServiceInfo rec(const QString &name, std::optional<QString> sn, std::optional<QString> model = std::nullopt)
{
    return ServiceInfo{.name = name, .address = QStringLiteral("10.0.0.1"), .model = std::move(model), .sn = std::move(sn)};
}

} // namespace

// The rules the connection manager decides by, without a device: identity, request guard,
// the liveness policy's evidence windows, the back-off and the connectivity decision.
class MdnsProviderPolicyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty SN or model cell stands for an absent value. Two SNs decide alone, after trimming;
    // with one missing the names decide, and the models object only when both are present and
    // differ.
    void identity_data()
    {
        QTest::addColumn<QString>("nameA");
        QTest::addColumn<QString>("snA");
        QTest::addColumn<QString>("modelA");
        QTest::addColumn<QString>("nameB");
        QTest::addColumn<QString>("snB");
        QTest::addColumn<QString>("modelB");
        QTest::addColumn<bool>("same");
        QTest::newRow("same name, one without model") << "Den" << "" << "X1" << "Den" << "" << "" << true;
        QTest::newRow("same name, different models") << "Den" << "" << "X1" << "Den" << "" << "X2" << false;
        QTest::newRow("SN blanks ignored") << "A" << " S1 " << "" << "B" << "S1" << "" << true;
        // The equal names do not rescue this pair: once both SNs are present, the names are not
        // consulted.
        QTest::newRow("SN case matters") << "A" << "s1" << "" << "A" << "S1" << "" << false;
        QTest::newRow("SNs decide over names") << "A" << "S1" << "" << "B" << "S1" << "" << true;
        QTest::newRow("one SN missing falls to names") << "A" << "S1" << "" << "A" << "" << "" << true;
        // Two empty names are no evidence of identity, although they compare equal.
        QTest::newRow("empty names") << "" << "" << "" << "" << "" << "" << false;
    }

    void identity()
    {
        QFETCH(QString, nameA);
        QFETCH(QString, snA);
        QFETCH(QString, modelA);
        QFETCH(QString, nameB);
        QFETCH(QString, snB);
        QFETCH(QString, modelB);
        QFETCH(bool, same);
        auto make = [](const QString &n, const QString &s, const QString &m) {
            return rec(n, s.isEmpty() ? std::nullopt : std::optional<QString>(s), m.isEmpty() ? std::nullopt : std::optional<QString>(m));
        };
        const ServiceInfo a = make(nameA, snA, modelA);
        const ServiceInfo b = make(nameB, snB, modelB);
        // Checked in both orders, since the rule must not depend on which record was known first.
        QCOMPARE(MdnsDeviceProvider::_isSameIdentity(a, b), same);
        QCOMPARE(MdnsDeviceProvider::_isSameIdentity(b, a), same);
    }

    void deviceKey()
    {
        // The key is the trimmed SN with its case kept, in line with the identity rule above.
        QCOMPARE(MdnsDeviceProvider::_deviceKey(rec(QStringLiteral("A"), QStringLiteral(" Sn1 "))), std::optional<QString>(QStringLiteral("Sn1")));
        // An SN of blanks counts as missing, so the trimmed address becomes the key; with neither
        // there is no key at all.
        ServiceInfo noSn{.address = QStringLiteral(" 10.0.0.9 "), .sn = QStringLiteral("  ")};
        QCOMPARE(MdnsDeviceProvider::_deviceKey(noSn), std::optional<QString>(QStringLiteral("10.0.0.9")));
        QCOMPARE(MdnsDeviceProvider::_deviceKey(ServiceInfo{}), std::nullopt);
    }

    // The request side is fixed at generation 4 and the current port at 5000; each row after the
    // first changes one thing against those.
    void requestGuard_data()
    {
        QTest::addColumn<int>("currentGeneration");
        QTest::addColumn<QString>("currentSn");
        QTest::addColumn<QString>("requestSn");
        QTest::addColumn<qint64>("requestPort");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("current");
        QTest::newRow("all equal") << 4 << "S1" << "S1" << qint64(5000) << true << true;
        QTest::newRow("generation moved") << 5 << "S1" << "S1" << qint64(5000) << true << false;
        QTest::newRow("SN conflict") << 4 << "S1" << "S2" << qint64(5000) << true << false;
        // The guard ignores case here, unlike the identity rule, where s1 and S1 are different
        // devices.
        QTest::newRow("SN case and blanks") << 4 << " s1 " << "S1" << qint64(5000) << true << true;
        QTest::newRow("missing SN never conflicts") << 4 << "" << "S1" << qint64(5000) << true << true;
        QTest::newRow("port moved") << 4 << "S1" << "S1" << qint64(5001) << true << false;
        QTest::newRow("path not usable") << 4 << "S1" << "S1" << qint64(5000) << false << false;
    }

    void requestGuard()
    {
        QFETCH(int, currentGeneration);
        QFETCH(QString, currentSn);
        QFETCH(QString, requestSn);
        QFETCH(qint64, requestPort);
        QFETCH(bool, usable);
        QFETCH(bool, current);
        const auto sn = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        // The current state comes first, then what the request was started with. A reply counts
        // only if its address, port and generation still match, the SNs do not conflict and the
        // path is usable.
        QCOMPARE(ConnectionRequestGuard::isCurrent(QStringLiteral("10.0.0.1"), 5000, sn(currentSn), currentGeneration, usable,
                                                   QStringLiteral("10.0.0.1"), requestPort, sn(requestSn), 4),
                 current);
        // Without a current address no request is current, even though everything else matches.
        QVERIFY(!ConnectionRequestGuard::isCurrent(std::nullopt, 5000, std::nullopt, 4, true, QStringLiteral("10.0.0.1"), 5000,
                                                   std::nullopt, 4));
    }

    // Each row: the clock readings of earlier events (ms), then what the policy answers now.
    void businessEvidenceWindows_data()
    {
        QTest::addColumn<qint64>("businessSuccessAgo");  // -1: never
        QTest::addColumn<qint64>("requestStartedAgo");   // -1: none running
        QTest::addColumn<bool>("recent");
        QTest::addColumn<bool>("suppressed");
        QTest::newRow("business reply 4999 ms ago") << qint64(4999) << qint64(-1) << true << false;
        // The window excludes its end: 4999 ms is still recent, 5000 ms is not.
        QTest::newRow("business reply 5000 ms ago") << qint64(5000) << qint64(-1) << false << false;
        QTest::newRow("request running 9 s, no business ever") << qint64(-1) << qint64(9000) << false << true;
        // With no business reply to go by, a running request excuses a failed heartbeat for less
        // than 10 s, counted from its start.
        QTest::newRow("request running 10 s, no business ever") << qint64(-1) << qint64(10000) << false << false;
        QTest::newRow("request running, business 8 s ago") << qint64(8000) << qint64(1000) << false << true;
        // The request is only 1 s old, yet it no longer helps: the last business reply is 12 s
        // back, past the 10 s limit, while 8 s in the row above is within it.
        QTest::newRow("request running, business 12 s ago") << qint64(12000) << qint64(1000) << false << false;
        // Puts the reply at 103000 while the clock reads 100000; a time in the future must not
        // count as recent.
        QTest::newRow("clock set back") << qint64(-3000) << qint64(-1) << false << false;
    }

    void businessEvidenceWindows()
    {
        QFETCH(qint64, businessSuccessAgo);
        QFETCH(qint64, requestStartedAgo);
        QFETCH(bool, recent);
        QFETCH(bool, suppressed);
        qint64 now = 100000;
        HttpHeartbeatFailurePolicy policy(3, 15s, [&now] { return now; });
        // Compared with -1 exactly, because other negative values are real input: the row with the
        // clock set back uses -3000.
        if (businessSuccessAgo != -1) {
            const qint64 saved = now;
            // Winds the clock back to record the reply and then restores it: 4999 ms ago is
            // recorded at 95001 and judged at 100000.
            now -= businessSuccessAgo;
            policy.recordBusinessSuccess();
            now = saved;
        }
        std::optional<qint64> started;
        // The policy takes the start as a clock reading, not an age: 9000 ms ago becomes 91000.
        if (requestStartedAgo >= 0)
            started = now - requestStartedAgo;
        QCOMPARE(policy.hasRecentBusinessSuccess(), recent);
        QCOMPARE(policy.shouldSuppressForBusinessRequestInFlight(started), suppressed);
    }

    void businessRequestAnchorHoldsUntilIdle()
    {
        qint64 now = 0;
        HttpHeartbeatFailurePolicy policy(3, 15s, [&now] { return now; });
        QVERIFY(policy.shouldSuppressForBusinessRequestInFlight(0));
        now = 9000;
        // A newer request replacing the oldest does not move the anchor while one stays in flight.
        QVERIFY(policy.shouldSuppressForBusinessRequestInFlight(8000));
        now = 10000;
        // The request passed in is only 2000 ms old, but the anchor is still the first one at 0,
        // so 10000 ms have passed and the excuse ends. Otherwise a steady stream of requests could
        // hide a dead heartbeat for good.
        QVERIFY(!policy.shouldSuppressForBusinessRequestInFlight(8000));
        // No request in flight clears the anchor, so the next call starts a new window at 10000.
        QVERIFY(!policy.shouldSuppressForBusinessRequestInFlight(std::nullopt));
        QVERIFY(policy.shouldSuppressForBusinessRequestInFlight(10000));
    }

    // Going offline takes both three failures in a row and 15 s since the last success. The
    // success at 0 makes the third failure at 3000 too early, and so is the one at 14999.
    void failureLadder()
    {
        qint64 now = 0;
        HttpHeartbeatFailurePolicy policy(3, 15s, [&now] { return now; });
        policy.recordSuccess();
        using D = HttpHeartbeatFailureDecision;
        now = 2000;
        QCOMPARE(policy.recordFailure(), D::retry);
        now = 2500;
        QCOMPARE(policy.recordFailure(), D::retry);
        now = 3000;
        QCOMPARE(policy.recordFailure(), D::keepOnline);
        now = 14999;
        QCOMPARE(policy.recordFailure(), D::keepOnline);
        // Four failures have been recorded, but the count stops at the limit of three.
        QCOMPARE(policy.consecutiveFailures(), 3);
        now = 15000; // exactly the window already counts
        QCOMPARE(policy.recordFailure(), D::markUnavailable);
        // One success clears the whole ladder, so the next failure is a first one again.
        policy.recordSuccess();
        QCOMPARE(policy.consecutiveFailures(), 0);
        QCOMPARE(policy.recordFailure(), D::retry);
    }

    void failuresWithoutSuccessJudgedFromFirstFailure()
    {
        qint64 now = 50000;
        HttpHeartbeatFailurePolicy policy(3, 15s, [&now] { return now; });
        using D = HttpHeartbeatFailureDecision;
        QCOMPARE(policy.recordFailure(), D::retry);
        now += 500;
        QCOMPARE(policy.recordFailure(), D::retry);
        now += 500;
        QCOMPARE(policy.recordFailure(), D::keepOnline);
        // No success was ever recorded, so the window runs from the first failure at 50000 and is
        // full at 65000.
        now = 65000;
        QCOMPARE(policy.recordFailure(), D::markUnavailable);
        policy.reset();
        QCOMPARE(policy.lastSuccessAt(), std::nullopt);
        QCOMPARE(policy.consecutiveFailures(), 0);
    }

    void backoff()
    {
        CappedReconnectBackoff backoff({1s, 3s, 5s, 10s, 30s});
        QList<std::chrono::milliseconds> seen;
        // Seven rounds over five delays show that the last one repeats instead of running off the
        // end of the list. beginAttempt() is what moves on to the next delay.
        for (int i = 0; i < 7; ++i) {
            seen.append(backoff.nextDelay());
            backoff.beginAttempt();
        }
        QCOMPARE(seen, (QList<std::chrono::milliseconds>{1s, 3s, 5s, 10s, 30s, 30s, 30s}));
        backoff.reset();
        QCOMPARE(backoff.nextDelay(), std::chrono::milliseconds(1s));
    }

    // One Wi-Fi or Ethernet link is enough to keep the connection, whatever else is listed; a VPN
    // or mobile link alone does not count.
    void connectivityDecision_data()
    {
        QTest::addColumn<QList<ConnectivityKind>>("kinds");
        QTest::addColumn<bool>("keeps");
        using K = ConnectivityKind;
        QTest::newRow("wifi") << QList<K>{K::Wifi} << true;
        QTest::newRow("ethernet") << QList<K>{K::Ethernet} << true;
        QTest::newRow("vpn and ethernet") << QList<K>{K::Vpn, K::Ethernet} << true;
        QTest::newRow("vpn only") << QList<K>{K::Vpn} << false;
        QTest::newRow("mobile") << QList<K>{K::Mobile} << false;
        QTest::newRow("none") << QList<K>{K::None} << false;
        // An empty report is treated like no link, not as unknown.
        QTest::newRow("empty") << QList<K>{} << false;
    }

    void connectivityDecision()
    {
        QFETCH(QList<ConnectivityKind>, kinds);
        QFETCH(bool, keeps);
        // Only the keeping action is compared, so a false row accepts any other action.
        QCOMPARE(DeviceConnectivityPolicy::actionFor(kinds) == DeviceConnectivityAction::validateWithoutSuspendingConnection, keeps);
    }

    void historyRecord()
    {
        // The port is passed as a variant because a stored record may hold it as a number, as text
        // or not at all.
        const auto fromPort = [](const QVariant &port) {
            return MdnsDeviceProvider::_serviceInfoFromHistory(
                {{QStringLiteral("address"), QStringLiteral(" 10.0.0.4 ")}, {QStringLiteral("port"), port}});
        };
        QCOMPARE(fromPort(5001)->port, qint64(5001));
        QCOMPARE(fromPort(QStringLiteral("5002"))->port, qint64(5002));
        // Text that is no number and a missing value both fall back to port 5000; neither makes
        // the record invalid.
        QCOMPARE(fromPort(QStringLiteral("x"))->port, qint64(5000));
        QCOMPARE(fromPort(QVariant())->port, qint64(5000));
        QCOMPARE(fromPort(5001)->name, QStringLiteral("CORVI"));
        QCOMPARE(fromPort(5001)->address, QStringLiteral("10.0.0.4"));
        // A blank address does invalidate it: there is nothing to connect to, so no device comes
        // back.
        QVERIFY(!MdnsDeviceProvider::_serviceInfoFromHistory({{QStringLiteral("address"), QStringLiteral(" ")}}));
    }
};

VH_TEST_CLASS(MdnsProviderPolicyTest)
#include "mdns_device_provider_policy_test.moc"
