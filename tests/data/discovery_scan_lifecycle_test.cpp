/*
 * Checks the state machine that decides who may start, take over or stop a scan. A generation
 * number tells runs apart and a lease number names the present holder; both move on as the state
 * changes, so a caller with an outdated number is refused. Requests that cannot be granted return
 * an empty or false result and leave the state as it was.
 */
#include "data/services/discovery_scan_lifecycle.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

class DiscoveryScanLifecycleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startStopAndLeases()
    {
        DiscoveryScanLifecycle life;
        const auto start = life.beginStart(7);
        QVERIFY(start);
        QCOMPARE(start->generation, 1);
        QCOMPARE(start->leaseId, 1);
        QCOMPARE(start->networkGeneration, 7);
        QVERIFY(life.isActive());

        // A second start while active changes nothing.
        QVERIFY(!life.beginStart(8));
        QCOMPARE(life.generation(), 1);
        QCOMPARE(life.networkGeneration(), std::optional<int>(7));

        // A claimant takes the scan over; the old lease can no longer stop it.
        QCOMPARE(life.claimActiveLease(), std::optional<int>(2));
        QVERIFY(!life.beginStop(1));
        QVERIFY(life.isActive());

        // The current lease is accepted. Stopping raises the generation from 1 to 2 and the lease
        // from 2 to 3, so numbers handed out earlier no longer match.
        const auto stop = life.beginStop(2);
        QVERIFY(stop);
        QCOMPARE(stop->generation, 2);
        QVERIFY(!life.isActive());
        QCOMPARE(life.leaseId(), 3);
        QVERIFY(!life.networkGeneration());
        QVERIFY(!life.beginStop());
        QVERIFY(!life.claimActiveLease());
    }

    void leaseThreeRefusedAfterClaimMovedItToFour()
    {
        DiscoveryScanLifecycle life;
        // Start, stop and start again move the lease through 1, 2 and 3, and the claim then makes
        // it 4.
        life.beginStart(0);
        life.beginStop();
        life.beginStart(0); // lease 3
        QCOMPARE(life.leaseId(), 3);
        QCOMPARE(life.claimActiveLease(), std::optional<int>(4));
        QVERIFY(!life.beginStop(3));
        QVERIFY(life.isActive());
        QVERIFY(life.beginStop()); // no expected lease: always granted while active
    }

    void failedStartsAndInvalidation()
    {
        DiscoveryScanLifecycle life;
        const auto first = life.beginStart(1);
        life.beginStop();
        // The start that was already stopped cannot be marked failed.
        QVERIFY(!life.markStartFailed(first->generation));
        const auto second = life.beginStart(1);
        // The scan is active here, so the refusal comes from the generation number alone.
        QVERIFY(!life.markStartFailed(second->generation - 1));
        QVERIFY(life.markStartFailed(second->generation));
        QVERIFY(!life.isActive());
        // A failed start moves the generation on, just as a stop does.
        QCOMPARE(life.generation(), second->generation + 1);

        life.beginStart(2);
        const int gen = life.generation();
        const int lease = life.leaseId();
        life.invalidate();
        QVERIFY(!life.isActive());
        QCOMPARE(life.generation(), gen + 1);
        QCOMPARE(life.leaseId(), lease + 1);
        life.invalidate(); // whatever the state
        QCOMPARE(life.generation(), gen + 2);
    }
};

VH_TEST_CLASS(DiscoveryScanLifecycleTest)
#include "discovery_scan_lifecycle_test.moc"
