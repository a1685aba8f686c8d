/*
 * Checks how the device registry keys devices, limits its candidates and ties verification to
 * sessions. Candidates are the devices seen so far and survive a change of session, while verified
 * entries and discovery marks belong to the current one. Calls that carry an outdated session id
 * are refused, so a late result from an earlier scan cannot alter the current state.
 */
#include "data/services/discovery_device_registry.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

namespace {

// Without a serial number the device can be told apart just by address and port, so leaving sn out
// selects that kind of key.
ServiceInfo device(const QString &address, std::optional<QString> sn = std::nullopt, qint64 port = 5000)
{
    return ServiceInfo{.name = QStringLiteral("P"), .hostName = address, .address = address, .port = port, .sn = std::move(sn)};
}

} // namespace

class DiscoveryDeviceRegistryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keys()
    {
        using R = DiscoveryDeviceRegistry;
        // A serial number is trimmed and put in upper case, so "ab12" and "  AB12 " give one key
        // whatever the address. A blank one counts as absent and the key falls back to the
        // endpoint.
        QCOMPARE(R::identityKey(device(QStringLiteral("10.0.0.1"), QStringLiteral("ab12"))), QStringLiteral("sn:AB12"));
        QCOMPARE(R::identityKey(device(QStringLiteral("10.0.0.2"), QStringLiteral("  AB12 "))), QStringLiteral("sn:AB12"));
        QCOMPARE(R::identityKey(device(QStringLiteral("10.0.0.5"))), QStringLiteral("endpoint:10.0.0.5:5000"));
        QCOMPARE(R::identityKey(device(QStringLiteral("10.0.0.5"), QStringLiteral("  "))), QStringLiteral("endpoint:10.0.0.5:5000"));
        QCOMPARE(R::endpointKey(device(QStringLiteral(" 192.168.1.20 "))), QStringLiteral("192.168.1.20:5000"));
    }

    void candidateLimitDropsTheOldest()
    {
        DiscoveryDeviceRegistry reg;
        // Addresses .0 to .64 make 65 entries for 64 places, so .0 drops out and .1 leads. Adding
        // .0 again counts as new: it goes to the end and pushes out .1.
        for (int i = 0; i < 65; ++i)
            reg.remember(device(QStringLiteral("10.0.1.%1").arg(i)));
        QCOMPARE(reg.candidates().size(), 64);
        QCOMPARE(reg.candidates().first().address, QStringLiteral("10.0.1.1"));
        reg.remember(device(QStringLiteral("10.0.1.0")));
        QCOMPARE(reg.candidates().size(), 64);
        QCOMPARE(reg.candidates().first().address, QStringLiteral("10.0.1.2"));
        QCOMPARE(reg.candidates().last().address, QStringLiteral("10.0.1.0"));
    }

    void verificationFollowsTheLatestCandidate()
    {
        DiscoveryDeviceRegistry reg;
        const int s = reg.beginSession({});
        const ServiceInfo old = device(QStringLiteral("10.0.0.5"), QStringLiteral("SN1"));
        reg.rememberDiscovered(s, old);
        reg.rememberDiscovered(s, device(QStringLiteral("10.0.0.6"), QStringLiteral("SN1"))); // moved
        // Both devices share the key for SN1 and the candidate now sits at .6, so a verification
        // that finishes late for .5 is refused and stores nothing.
        QVERIFY(!reg.recordVerified(s, old));
        QVERIFY(reg.verifiedDevices().isEmpty());
        ServiceInfo moved = device(QStringLiteral("10.0.0.6"), QStringLiteral("sn1"));
        // Set to false to show that recording a verified device marks it online itself.
        moved.isOnline = false;
        QVERIFY(reg.recordVerified(s, moved));
        QCOMPARE(reg.verifiedDevices().size(), 1);
        QVERIFY(reg.verifiedDevices().first().isOnline);
        // The lookup goes by identity, so asking with the old address returns the new endpoint.
        // Removal also compares the endpoint, and therefore refuses the old one.
        QCOMPARE(reg.verifiedEndpoint(s, old), std::optional<QString>(QStringLiteral("10.0.0.6:5000")));
        QVERIFY(!reg.removeVerified(s, old)); // another endpoint
        QVERIFY(reg.wasDiscoveredInSession(s, moved));

        // A later session forgets verification and marks, keeps candidates.
        const int s2 = reg.beginSession({});
        QVERIFY(!reg.recordVerified(s, moved));
        QVERIFY(!reg.wasDiscoveredInSession(s2, moved));
        QVERIFY(!reg.verifiedEndpoint(s2, moved));
        QVERIFY(reg.isLatestCandidate(moved));
        QVERIFY(reg.recordVerified(s2, moved));
        // Discarding a candidate takes its verified entry with it.
        QVERIFY(reg.discardCandidate(s2, moved));
        QVERIFY(!reg.isLatestCandidate(moved));
        QVERIFY(reg.verifiedDevices().isEmpty());
    }

    void newSnAtAVerifiedEndpointDisplacesIt()
    {
        DiscoveryDeviceRegistry reg;
        const int s = reg.beginSession({});
        const ServiceInfo anonymous = device(QStringLiteral("10.0.0.7"));
        reg.rememberDiscovered(s, anonymous);
        QVERIFY(reg.recordVerified(s, anonymous));
        QVERIFY(reg.rememberDiscovered(s, device(QStringLiteral("10.0.0.7"), QStringLiteral("NEW"))));
        QVERIFY(!reg.isLatestCandidate(anonymous));
        QVERIFY(!reg.verifiedEndpoint(s, anonymous));
        QVERIFY(!reg.wasDiscoveredInSession(s, anonymous));
        // Without a verified entry in the way, the answer is false.
        QVERIFY(!reg.rememberDiscovered(s, device(QStringLiteral("10.0.0.7"), QStringLiteral("NEWER"))));
        // The outdated session id keeps .8 out altogether, and NEWER has replaced NEW at .7, which
        // leaves one candidate.
        QVERIFY(!reg.rememberDiscovered(s - 1, device(QStringLiteral("10.0.0.8"))));
        QCOMPARE(reg.candidates().size(), 1);
        // Ending the session raises its id by one and leaves the candidates alone.
        reg.invalidateSession();
        QCOMPARE(reg.sessionId(), s + 1);
        QCOMPARE(reg.candidates().size(), 1);
    }
};

VH_TEST_CLASS(DiscoveryDeviceRegistryTest)
#include "discovery_device_registry_test.moc"
