/*
 * Checks the room-link state holder against simulated players, using the requests they record as
 * evidence of what was sent, shared or held back. init() builds three fresh players per test, so
 * request counts start at zero; a test then shapes the leader's SimMultiRoom, binds a provider and
 * compares both sides. The provider judges by the state it last read, so a change made on the
 * simulator counts only after another read. Operations that must overlap run through the record
 * helpers, whose result pointers oblige the test to await the task before it returns.
 */
#include "providers/multi_room_provider.h"

#include "core/utils/task_utils.h"

#include "device_simulator.h"
#include "sim_multiroom_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using devicesim::SimMultiRoom;

namespace {

const QString kLeader = QStringLiteral("127.0.12.10");
const QString kMember = QStringLiteral("127.0.12.11");
const QString kOther = QStringLiteral("127.0.12.12");

// Takes the condition by value, so the callable lives in the coroutine frame across the sleeps.
// What it captures by reference must live in the awaiting caller. The condition is tested before
// the clock, so one that turns true during the last sleep still counts. On timeout the result is
// false and the caller has to fail the test itself.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

int countOf(const devicesim::DeviceSimulator &sim, const QString &path)
{
    // The cast lets the helper take a const simulator although requests() needs a mutable one. The
    // count covers the simulator's whole life, so tests compare it with an earlier reading or rely
    // on the fresh players from init().
    return int(const_cast<devicesim::DeviceSimulator &>(sim).requests(path).size());
}

// Lists built outside the coroutine bodies (GCC 12 miscompiles brace lists inside them).
QStringList idList(const char *a, const char *b = nullptr)
{
    QStringList out{QString::fromLatin1(a)};
    if (b)
        out.append(QString::fromLatin1(b));
    return out;
}

// Starts a refresh that the test can leave running while it does something else. The flag is set
// after the result, so once done is true the result can be read. Both pointers must outlive the
// task.
QCoro::Task<> recordRefresh(MultiRoomProvider *provider, bool *result, bool *done)
{
    *result = co_await provider->refreshState(true);
    *done = true;
}

// The ids are taken by value because the task goes on after the call expression that built them
// has ended.
QCoro::Task<> recordMembers(MultiRoomProvider *provider, QStringList ids, bool *result, bool *done)
{
    *result = co_await provider->setMembers(ids, true);
    *done = true;
}

QCoro::Task<> recordDiscovery(MultiRoomProvider *provider, bool *result, bool *done)
{
    *result = co_await provider->discoverPeers();
    *done = true;
}

// Slows a single request and leaves the following ones alone, which is how a later read gets to
// overtake an earlier one.
devicesim::Fault onceDelayed(int ms)
{
    devicesim::Fault f = devicesim::Fault::delayedHead(ms);
    f.remaining = 1;
    return f;
}

SimMultiRoom::Peer peer(const QString &id, const QString &name, const QString &host, int volume)
{
    SimMultiRoom::Peer p;
    p.deviceId = id;
    p.name = name;
    p.host = host;
    p.volumePercent = volume;
    return p;
}

} // namespace

// The room-link state holder against two simulated players: the leader on one address and a
// member on the next, with a third address for rebinding.
class MultiRoomProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_leader = start(kLeader, QStringLiteral("Living Room"), QStringLiteral("LEAD-1"));
        m_member = start(kMember, QStringLiteral("Kitchen"), QStringLiteral("K-1"));
        m_other = start(kOther, QStringLiteral("Study"), QStringLiteral("S-1"));
        SimMultiRoom &room = devicesim::multiRoom(*m_leader);
        room.peers = {peer(QStringLiteral("K-1"), QStringLiteral("Kitchen"), kMember, 38),
                      peer(QStringLiteral("B-1"), QStringLiteral("Bedroom"), QStringLiteral("127.0.12.13"), 61),
                      peer(QStringLiteral("OLD-1"), QStringLiteral("Garage"), QStringLiteral("127.0.12.14"), 50)};
        // Links the leader's entry to the real Kitchen simulator, so that a group made on the
        // leader also changes the role on the member. The pointer does not own it.
        room.peers[0].simulator = m_member.get();
        // Marks the Garage as a peer that setMembers() must refuse; apart from this version it is
        // an ordinary, fault-free entry.
        room.peers[2].protocolVersion = 5;
        room.groupVolumePercent = 53;
    }
    // The leader goes first, since its peer list holds a plain pointer to the Kitchen simulator.
    void cleanup()
    {
        m_leader.reset();
        m_member.reset();
        m_other.reset();
    }

    void volumeScale()
    {
        // The scale is linear, 64 dB over 100 percent, rounded to the nearest step and clamped at
        // both ends. For 67 percent: 67 * 0.64 = 42.88, minus 64 is -21.12, so -21. Out of range,
        // 150 gives 0 and -5 gives -64.
        for (const auto &[percent, db] : {std::pair{0, -64}, {1, -63}, {50, -32}, {67, -21}, {99, -1}, {100, 0}, {150, 0}, {-5, -64}})
            QCOMPARE(MultiRoomProvider::volumePercentToDb(percent), db);
        // The way back is (db + 64) / 64, with halves rounded up: -24 gives 40 / 64 = 62.5
        // percent, so 63. A round trip need not return the same percent: 1 becomes -63, and -63
        // becomes 2.
        for (const auto &[db, percent] : {std::pair{-63, 2}, {-56, 13}, {-24, 63}, {-21, 67}, {-8, 88}, {-1, 98}, {-70, 0}, {3, 100}})
            QCOMPARE(MultiRoomProvider::volumeDbToPercent(db), qint64(percent));
        MultiRoomProvider unbound;
        // With no player bound there is no volume to convert, so the group and a peer both answer
        // with the default of -21 dB.
        QCOMPARE(unbound.groupVolumeDb(), -21);
        QCOMPARE(unbound.peerVolumeDb(QStringLiteral("K-1")), -21);
    }

    void binding() { VH_RUN_CORO(bindingBody()); }
    void lateReadsDropped() { VH_RUN_CORO(lateReadsBody()); }
    void pollBacksOffAndRests() { VH_RUN_CORO(pollBacksOffAndRestsBody()); }
    void discoveryShared() { VH_RUN_CORO(discoveryBody()); }
    void setMembersConfirmation() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return setMembersBody(); }, 20000); }
    void confirmationOvertaken() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return confirmationOvertakenBody(); }, 20000); }
    void unlinkRules_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("session");
        QTest::addColumn<qint64>("actions");
        QTest::addColumn<bool>("allowed");
        // Without a session there is nothing to stop on the player, so the missing bit does not
        // matter. Once a session runs, the leader needs the bit, and a follower is refused even
        // with it.
        QTest::newRow("no session, no stop bit") << 0 << false << qint64(0) << true;
        QTest::newRow("leader without stop bit") << 1 << true << qint64(0) << false;
        QTest::newRow("leader with stop bit") << 1 << true << qint64(1) << true;
        QTest::newRow("follower with stop bit") << 2 << true << qint64(1) << false;
    }
    void unlinkRules()
    {
        QFETCH(int, role);
        QFETCH(bool, session);
        QFETCH(qint64, actions);
        QFETCH(bool, allowed);
        VH_RUN_CORO(unlinkBody(role, session, actions, allowed));
    }
    void groupVolume() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return groupVolumeBody(); }, 20000); }
    void memberVolume() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return memberVolumeBody(); }, 20000); }
    void memberVolumeConfirmationReads() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return memberVolumeReadsBody(); }, 40000); }

private:
    std::unique_ptr<devicesim::DeviceSimulator> start(const QString &address, const QString &name, const QString &sn)
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(address);
        config.name = name;
        config.sn = sn;
        auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // The result is not needed; the call comes before start() so that the room side is set up
        // before the first request can arrive.
        devicesim::multiRoom(*sim);
        QString error;
        if (!sim->start(&error))
            qFatal("simulator: %s", qPrintable(error));
        // A failed start ends the program through qFatal, because QVERIFY returns without a value
        // and cannot be used in a function that must return one.
        return sim;
    }

    // A group of the leader with the Kitchen (volume known) and the Bedroom.
    void linkOnDevice() { linkOnDevice(idList("K-1", "B-1")); }
    void linkOnDevice(const QStringList &ids)
    {
        devicesim::multiRoom(*m_leader).applyMembers(*m_leader, ids);
    }

    QCoro::Task<> bindingBody()
    {
        MultiRoomProvider provider;
        int notifications = 0;
        connect(&provider, &MultiRoomProvider::changed, this, [&] { ++notifications; });
        // The leading blank has to be trimmed: the stored address is compared with the plain one
        // below.
        co_await provider.bindDevice(QStringLiteral(" ") + kLeader);
        VH_CO_VERIFY(provider.state().has_value());
        VH_CO_COMPARE(*provider.deviceIp(), kLeader);
        VH_CO_VERIFY(provider.isPolling());
        VH_CO_VERIFY(!provider.isLoading());
        // The player lists itself; the service keeps it, the screens filter it out.
        VH_CO_COMPARE(provider.availablePeers().size(), 3);
        const int reads = countOf(*m_leader, QStringLiteral("/multiroom/state"));
        const int before = notifications;
        // Binding the same address again is a no-op, with no notification and no further read.
        co_await provider.bindDevice(kLeader);
        VH_CO_COMPARE(notifications, before);
        VH_CO_COMPARE(countOf(*m_leader, QStringLiteral("/multiroom/state")), reads);

        // The group is made on the leader only after the provider last read it. Moving to another
        // player must show that player's own state, unlinked; the link is discovered when the
        // leader is bound again further down.
        linkOnDevice();
        co_await provider.bindDevice(kOther);
        VH_CO_VERIFY(!provider.isLinked());
        VH_CO_COMPARE(countOf(*m_other, QStringLiteral("/multiroom/state")), 1);
        co_await provider.bindDevice(std::nullopt);
        VH_CO_VERIFY(!provider.state());
        VH_CO_VERIFY(!provider.isPolling());
        // With nothing bound a refresh reports failure instead of asking the previous player.
        VH_CO_COMPARE(co_await provider.refreshState(), false);

        // The poll reads the bound player every period.
        provider.setTimings({.poll = 150ms});
        co_await provider.bindDevice(kLeader);
        VH_CO_VERIFY(provider.isLinked());
        VH_CO_VERIFY(provider.isSelectedPeerHost(QStringLiteral(" ") + kMember));
        const int polled = countOf(*m_leader, QStringLiteral("/multiroom/state"));
        // Two reads beyond the count taken show a repeating poll; a single one could be a read
        // already due.
        VH_CO_VERIFY(co_await waitUntil([&] { return countOf(*m_leader, QStringLiteral("/multiroom/state")) >= polled + 2; }));
    }

    // A player that answers 404 to the state is still polled, at the idle period; one with a room
    // link at the short one. The poll rests while the app is in the background.
    QCoro::Task<> pollBacksOffAndRestsBody()
    {
        const QString path = QStringLiteral("/multiroom/state");
        MultiRoomProvider provider;
        provider.setTimings({.poll = 60ms, .idlePoll = 800ms});
        m_other->setFault(path, devicesim::Fault::withStatus(404));
        co_await provider.bindDevice(kOther);
        VH_CO_VERIFY(!provider.state());
        VH_CO_VERIFY(provider.isPolling());
        VH_CO_COMPARE(provider.pollInterval(), 800ms);
        const int first = countOf(*m_other, path);
        // Half the idle period. At the short period of 60 ms about six reads would have arrived in
        // this time, so an unchanged count proves the longer one is in use.
        co_await QCoro::sleepFor(400ms);
        VH_CO_COMPARE(countOf(*m_other, path), first);

        co_await provider.bindDevice(kLeader);
        VH_CO_COMPARE(provider.pollInterval(), 60ms);
        VH_CO_VERIFY(co_await waitUntil([&] { return countOf(*m_leader, path) >= 3; }));
        provider.setForeground(false);
        VH_CO_VERIFY(!provider.isPolling());
        co_await QCoro::sleepFor(300ms); // a read sent before the app went is answered
        // Counted after the pause, not at the switch, so that a read already under way is not
        // mistaken for a poll in the background.
        const int hidden = countOf(*m_leader, path);
        co_await QCoro::sleepFor(400ms);
        VH_CO_COMPARE(countOf(*m_leader, path), hidden);
        provider.setForeground(true);
        VH_CO_VERIFY(provider.isPolling());
        VH_CO_VERIFY(co_await waitUntil([&] { return countOf(*m_leader, path) >= hidden + 2; }));

        // Bound while in the background: nothing polls until the app is back.
        provider.setForeground(false);
        co_await provider.bindDevice(kOther);
        VH_CO_VERIFY(!provider.isPolling());
        provider.setForeground(true);
        VH_CO_VERIFY(provider.isPolling());
    }

    QCoro::Task<> lateReadsBody()
    {
        MultiRoomProvider provider;
        co_await provider.bindDevice(kLeader);
        // A slow read, issued first and answered last, must not undo the newer one.
        m_leader->setFault(QStringLiteral("/multiroom/state"), onceDelayed(600));
        // Starts as true so that the false expected later can come from nothing but the refresh
        // itself.
        bool slowResult = true;
        bool slowDone = false;
        auto running = recordRefresh(&provider, &slowResult, &slowDone);
        // Binding made the first read, so a count of two means the delayed one has reached the
        // player. Going on earlier could let a later read take the delay instead.
        VH_CO_VERIFY(co_await waitUntil([&] { return countOf(*m_leader, QStringLiteral("/multiroom/state")) == 2; }));
        linkOnDevice(idList("K-1"));
        // setMembers confirms with reads of its own, later than the slow one.
        VH_CO_VERIFY(co_await provider.setMembers(idList("K-1"), true));
        VH_CO_VERIFY(co_await waitUntil([&] { return slowDone; }));
        VH_CO_VERIFY(!slowResult);
        VH_CO_VERIFY(provider.isLinked());

        // A read whose binding changed meanwhile is dropped too.
        m_leader->setFault(QStringLiteral("/multiroom/state"), devicesim::Fault::delayedHead(400));
        bool lateResult = true;
        bool lateDone = false;
        auto lateRunning = recordRefresh(&provider, &lateResult, &lateDone);
        // Gives the read time to leave for the leader, so that the rebinding happens while its
        // answer is outstanding.
        co_await QCoro::sleepFor(50ms);
        co_await provider.bindDevice(kOther);
        VH_CO_VERIFY(co_await waitUntil([&] { return lateDone; }));
        VH_CO_VERIFY(!lateResult);
        VH_CO_COMPARE(*provider.deviceIp(), kOther);
        VH_CO_VERIFY(!provider.isLinked());
        m_leader->http().clearFaults();
        // Both tasks write through pointers to locals of this body, so they are awaited before
        // those locals go away.
        co_await std::move(running);
        co_await std::move(lateRunning);
    }

    QCoro::Task<> discoveryBody()
    {
        MultiRoomProvider provider;
        provider.setTimings({.discoverySettle = 300ms});
        co_await provider.bindDevice(kLeader);
        bool discovered = false;
        bool done = false;
        auto running = recordDiscovery(&provider, &discovered, &done);
        // The task runs up to its first suspension when it is called, so loading is already
        // visible here without a wait.
        VH_CO_VERIFY(provider.isLoading());
        const int reads = countOf(*m_leader, QStringLiteral("/multiroom/state"));
        // A refresh during the discovery shares its result and sends nothing.
        VH_CO_VERIFY(co_await provider.refreshState());
        VH_CO_VERIFY(done && discovered);
        VH_CO_COMPARE(countOf(*m_leader, QStringLiteral("/multiroom/refresh")), 1);
        VH_CO_COMPARE(countOf(*m_leader, QStringLiteral("/multiroom/state")), reads + 1);
        VH_CO_VERIFY(!provider.isLoading());

        // Switched off on the player: the discovery fails, and its outcome also withdraws the
        // right to edit members.
        devicesim::multiRoom(*m_leader).featureEnabled = false;
        VH_CO_VERIFY(!co_await provider.discoverPeers());
        VH_CO_VERIFY(!provider.canEditMembers());
        co_await std::move(running);
    }

    QCoro::Task<> setMembersBody()
    {
        SimMultiRoom &room = devicesim::multiRoom(*m_leader);
        MultiRoomProvider provider;
        co_await provider.bindDevice(kLeader);
        // Refused up front, without a request: blank ids, a faulty peer, an unknown one.
        room.peers[1].lastError = QStringLiteral("clock drift");
        // setMembers() checks the ids against the state it holds, so the fault has to be read in
        // before it can be refused, and read out again before the Bedroom can be accepted.
        co_await provider.refreshState();
        for (const char *id : {"  ", "B-1", "OLD-1", "X"})
            VH_CO_VERIFY(!co_await provider.setMembers(idList(id), true));
        VH_CO_COMPARE(countOf(*m_leader, QStringLiteral("/multiroom/members")), 0);
        room.peers[1].lastError.clear();
        co_await provider.refreshState();

        // A player that links after 250 ms is confirmed within the window.
        room.applyDelayMs = 250;
        // The blanks around the first id must be trimmed, otherwise it would be refused as
        // unknown.
        VH_CO_VERIFY(co_await provider.setMembers(idList(" K-1 ", "B-1"), true));
        VH_CO_VERIFY(provider.isLinked());
        VH_CO_VERIFY(provider.state()->isActiveLeader());
        // The role is read from the Kitchen's own simulator, so the group has really reached the
        // member.
        VH_CO_COMPARE(devicesim::multiRoom(*m_member).role, 2);

        // One that takes 5 s is given up on when the window ends (the test's clock runs fast).
        room.applyDelayMs = 5000;
        QElapsedTimer real;
        real.start();
        // Every real second counts as four for the provider, so its confirmation window closes in
        // a quarter of the time. The player keeps real time and needs the full 5 s, so it cannot
        // link before the provider gives up.
        provider.setClock([&real] { return real.elapsed() * 4; });
        QElapsedTimer spent;
        spent.start();
        VH_CO_VERIFY(!co_await provider.setMembers(idList("K-1"), false));
        VH_CO_VERIFY(spent.elapsed() < 4000);
        // The failed save must not leave its own choice behind: the provider still shows the two
        // members confirmed before, not the single one asked for.
        VH_CO_COMPARE(provider.selectedPeerIds().size(), 2);
    }

    // A refresh sent while the save's confirmation read is slow is answered first and shows the
    // group: the save succeeded, though its own read comes back older than the state taken.
    QCoro::Task<> confirmationOvertakenBody()
    {
        const QString path = QStringLiteral("/multiroom/state");
        MultiRoomProvider provider;
        co_await provider.bindDevice(kLeader);
        const int reads = countOf(*m_leader, path);
        // Set after the binding read, so that the one delayed answer falls on the first read the
        // save makes to confirm itself.
        m_leader->setFault(path, onceDelayed(600));
        bool saved = false;
        bool done = false;
        auto running = recordMembers(&provider, idList("K-1"), &saved, &done);
        // The refresh may start only once the slow read has used up the fault; otherwise it would
        // be delayed itself and overtake nothing.
        VH_CO_VERIFY(co_await waitUntil([&] { return countOf(*m_leader, path) == reads + 1; }));
        VH_CO_VERIFY(co_await provider.refreshState(true));
        VH_CO_VERIFY(provider.isLinked());
        VH_CO_VERIFY(co_await waitUntil([&] { return done; }));
        VH_CO_VERIFY(saved);
        // The save is confirmed from the state already taken, not by sending the members a second
        // time.
        VH_CO_COMPARE(countOf(*m_leader, QStringLiteral("/multiroom/members")), 1);
        co_await std::move(running);
    }

    QCoro::Task<> unlinkBody(int role, bool session, qint64 actions, bool allowed)
    {
        SimMultiRoom &room = devicesim::multiRoom(*m_leader);
        room.controlActions = actions;
        // A selected peer counts as a link even without a session, which makes the first row
        // linked. Only a follower in a running session is expected to report no link of its own.
        room.peers[0].selected = true;
        room.role = role;
        room.activeSessionId = session ? QStringLiteral("s-9") : QString();
        MultiRoomProvider provider;
        co_await provider.bindDevice(kLeader);
        VH_CO_COMPARE(provider.canUnlink(), allowed);
        VH_CO_COMPARE(provider.isLinked(), role != 2 || !session);
        const bool result = co_await provider.unlink();
        VH_CO_COMPARE(result, allowed);
        // A refused unlink is decided locally; the stop request must not reach the player at all.
        VH_CO_COMPARE(countOf(*m_leader, QStringLiteral("/multiroom/stop")), allowed ? 1 : 0);
        if (allowed) {
            VH_CO_VERIFY(!provider.isLinked());
            VH_CO_VERIFY(!provider.isExpanded());
        }
    }

    QCoro::Task<> groupVolumeBody()
    {
        SimMultiRoom &room = devicesim::multiRoom(*m_leader);
        room.peers[1].volumePercent = 61;
        linkOnDevice();
        MultiRoomProvider provider;
        co_await provider.bindDevice(kLeader);
        // From the percents set on the leader: 53 gives -30.08, 38 gives -39.68 and 61 gives
        // -24.96, rounded to -30, -40 and -25.
        VH_CO_COMPARE(provider.groupVolumeDb(), -30);
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("K-1")), -40);
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("B-1")), -25);
        QStringList errors;
        // A drag from -30 to -20 dB: the members move with it at once; one request after the last step.
        for (int db = -29; db <= -20; ++db)
            provider.updateGroupVolumeDb(db, [&](const QString &e) { errors.append(e); });
        // Ten steps of 1 dB move each member by the same 10 dB: -40 becomes -30 and -25 becomes
        // -15. The distances are kept from the start of the drag.
        VH_CO_COMPARE(provider.groupVolumeDb(), -20);
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("K-1")), -30);
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("B-1")), -15);
        // Nothing has been awaited since the drag began, so the pause before sending cannot have
        // ended and no request may exist yet.
        VH_CO_COMPARE(countOf(*m_leader, QStringLiteral("/multiroom/volume")), 0);
        // -20 dB is 44 / 64 = 68.75 percent, sent as 69. Read back, 69 gives -19.84 and so -20
        // again, which is why the slider does not jump after the confirmation.
        VH_CO_VERIFY(co_await waitUntil([&] { return room.groupVolumePercent == 69; }));
        const QList<devicesim::RecordedRequest> sent = m_leader->requests(QStringLiteral("/multiroom/volume"));
        VH_CO_COMPARE(sent.size(), 1);
        VH_CO_COMPARE(sent.constFirst().body, QByteArray(R"({"volumePercent":69})"));
        VH_CO_VERIFY(co_await waitUntil([&] { return provider.state()->groupVolumePercent == 69; }));
        VH_CO_COMPARE(provider.groupVolumeDb(), -20);
        VH_CO_VERIFY(errors.isEmpty());

        // A player that never applies it: the members fall back and the failure is reported.
        provider.setTimings({.confirmationWindow = 600ms});
        room.applyDelayMs = 60000;
        // Read from the provider instead of assumed, since the confirmed state may have changed
        // the value the drag left.
        const int kitchen = provider.peerVolumeDb(QStringLiteral("K-1"));
        provider.updateGroupVolumeDb(-10, [&](const QString &e) { errors.append(e); });
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("K-1")), kitchen + 10);
        VH_CO_VERIFY(co_await waitUntil([&] { return !errors.isEmpty(); }));
        VH_CO_COMPARE(errors.size(), qsizetype(1));
        // The provider's own text for a change that was accepted but did not take effect; a
        // refusal, below, carries the player's text instead.
        VH_CO_COMPARE(errors.constFirst(), QStringLiteral("联动音量设置未生效"));
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("K-1")), kitchen);
        VH_CO_COMPARE(provider.groupVolumeDb(), -20);

        // A refusal reports the player's own message.
        room.applyDelayMs = 0;
        room.refusals.insert(QStringLiteral("/multiroom/volume"), QStringLiteral("会话忙"));
        provider.updateGroupVolumeDb(-12, [&](const QString &e) { errors.append(e); });
        VH_CO_VERIFY(co_await waitUntil([&] { return errors.size() == 2; }));
        VH_CO_COMPARE(errors.last(), QStringLiteral("会话忙"));

        // Refused up front without the volume bit: nothing moves.
        room.refusals.clear();
        room.controlActions = MultiRoomState::kStopAction;
        // The silent re-read after the refusal may still run: wait for a read of the new state.
        VH_CO_VERIFY(co_await waitUntil([&] {
            // A single refresh may be overtaken by another read and dropped, so a new one is
            // started on each pass until the held state shows the volume bit gone.
            if (provider.canSetGroupVolume())
                runDetached(provider.refreshState(true), QStringLiteral("test refresh"));
            return !provider.canSetGroupVolume();
        }));
        // Refused before anything is moved or sent: the value stays at the last confirmed -20. The
        // error callback is optional and left out here.
        provider.updateGroupVolumeDb(-2);
        VH_CO_COMPARE(provider.groupVolumeDb(), -20);
    }

    QCoro::Task<> memberVolumeBody()
    {
        SimMultiRoom &room = devicesim::multiRoom(*m_leader);
        room.peers[1].volumePercent = -1;
        linkOnDevice();
        MultiRoomProvider provider;
        co_await provider.bindDevice(kLeader);
        QStringList errors;
        auto onError = [&](const QString &e) { errors.append(e); };
        // Two changes within the pause: only the second is sent.
        provider.updatePeerVolumeDb(QStringLiteral("K-1"), -30, onError);
        // Replaces the change to -30 that is still waiting. -24 dB is 40 / 64 = 62.5 percent, sent
        // as 63, and 63 reads back as -23.68, so -24.
        provider.updatePeerVolumeDb(QStringLiteral("K-1"), -24, onError);
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("K-1")), -24);
        VH_CO_VERIFY(co_await waitUntil([&] { return room.peers[0].volumePercent == 63; }));
        VH_CO_COMPARE(m_leader->requests(QStringLiteral("/multiroom/peer-volume")).size(), qsizetype(1));
        VH_CO_COMPARE(m_leader->requests(QStringLiteral("/multiroom/peer-volume")).constFirst().body,
                      QByteArray(R"({"deviceId":"K-1","volumePercent":63})"));
        // The player applying the value and the provider learning of it are two moments; the
        // slider is checked after the second, when it rests on confirmed state.
        VH_CO_VERIFY(co_await waitUntil([&] { return provider.state()->peerById(QStringLiteral("K-1"))->volumePercent == 63; }));
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("K-1")), -24);

        // Not confirmed within the window: the slider goes back, with the member's text.
        provider.setTimings({.confirmationWindow = 500ms});
        room.applyDelayMs = 60000;
        provider.updatePeerVolumeDb(QStringLiteral("K-1"), -50, onError);
        VH_CO_VERIFY(co_await waitUntil([&] { return !errors.isEmpty(); }));
        VH_CO_COMPARE(errors.size(), qsizetype(1));
        // The message begins with the member's name, not its id, so the user can tell which slider
        // went back.
        VH_CO_COMPARE(errors.constFirst(), QStringLiteral("Kitchen音量设置未生效"));
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("K-1")), -24);

        // Refused up front: a member that is not ready, or not in the group.
        room.applyDelayMs = 0;
        room.peers[0].ready = false;
        // Brings the lost readiness into the provider's state; without this read the change would
        // still be allowed.
        co_await provider.refreshState();
        const int requests = int(m_leader->requests(QStringLiteral("/multiroom/peer-volume")).size());
        provider.updatePeerVolumeDb(QStringLiteral("K-1"), -1, onError);
        provider.updatePeerVolumeDb(QStringLiteral("OLD-1"), -1, onError);
        // Sending is delayed by a pause, so an unchanged count right after the calls would prove
        // nothing. The sleep leaves room for a wrongly queued request to appear.
        co_await QCoro::sleepFor(300ms);
        VH_CO_COMPARE(int(m_leader->requests(QStringLiteral("/multiroom/peer-volume")).size()), requests);
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("K-1")), -24);
    }

    // The requests the leader received after the last member volume change: the change first.
    QList<devicesim::RecordedRequest> sinceLastPeerVolume() const
    {
        const QList<devicesim::RecordedRequest> all = m_leader->requests();
        // Starts past the end, so a list without any member volume change gives an empty result.
        // The loop does not stop at the first match: the last one wins.
        qsizetype from = all.size();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].path == QStringLiteral("/multiroom/peer-volume"))
                from = i;
        return all.mid(from);
    }

    // The reads after a member volume change: one at once, one 250 ms after each read, for 4 s
    // of the holder's clock. That clock moves 250 ms with every state read the leader receives,
    // so the window holds sixteen reads however slowly the machine runs.
    QCoro::Task<> memberVolumeReadsBody()
    {
        const QString statePath = QStringLiteral("/multiroom/state");
        SimMultiRoom &room = devicesim::multiRoom(*m_leader);
        room.peers[1].volumePercent = -1;
        linkOnDevice();
        MultiRoomProvider provider;
        // A periodic poll would add state reads of its own, upsetting both the count of reads and
        // the clock derived from it.
        provider.setTimings({.poll = 10min});
        co_await provider.bindDevice(kLeader);
        qsizetype readsBefore = 0;
        // The clock stands still between reads and jumps 250 ms with each one. After three reads
        // it shows 750, after sixteen 4000, where the window ends. readsBefore is captured by
        // reference, so assigning it sets the clock back to zero.
        provider.setClock([&] { return qint64(250 * (m_leader->requests(statePath).size() - readsBefore)); });
        QStringList errors;
        auto onError = [&](const QString &e) { errors.append(e); };

        // A member that does not report its volume never confirms a change: after the window the
        // slider goes back to where the drag began, with the member's text.
        const int bedroom = provider.peerVolumeDb(QStringLiteral("B-1"));
        // A member with no volume of its own is shown at the group's volume.
        VH_CO_COMPARE(bedroom, provider.groupVolumeDb());
        // Zeroed right before the change, so that earlier reads do not use up part of the window.
        readsBefore = m_leader->requests(statePath).size();
        provider.updatePeerVolumeDb(QStringLiteral("B-1"), -40, onError);
        provider.updatePeerVolumeDb(QStringLiteral("B-1"), -45, onError);
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("B-1")), -45);
        // The sixteen reads still take about 4 s of real time, because the pauses between them are
        // real; the limit leaves room for a slow machine.
        VH_CO_VERIFY(co_await waitUntil([&] { return !errors.isEmpty(); }, 15000));
        VH_CO_COMPARE(errors, QStringList{QStringLiteral("Bedroom音量设置未生效")});
        // Back to the value before the first of the two changes. Falling back to -40 would show a
        // value that was never confirmed.
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("B-1")), bedroom);
        QList<devicesim::RecordedRequest> sent = sinceLastPeerVolume();
        VH_CO_COMPARE(m_leader->requests(QStringLiteral("/multiroom/peer-volume")).size(), qsizetype(1));
        // -45 dB is 19 / 64 = 29.69 percent, sent as 30. The earlier -40 was replaced before it
        // could be sent.
        VH_CO_COMPARE(sent.constFirst().body, QByteArray(R"({"deviceId":"B-1","volumePercent":30})"));
        VH_CO_COMPARE(sent.size(), qsizetype(1 + 16));
        for (qsizetype i = 1; i < sent.size(); ++i) {
            VH_CO_COMPARE(sent[i].path, statePath);
            // The first read follows the change at once, so gaps are checked from the second read
            // on. 230 instead of 250 leaves 20 ms for timer and timestamp slack.
            if (i > 1)
                VH_CO_VERIFY2(sent[i - 1].time.msecsTo(sent[i].time) >= 230,
                              qPrintable(QStringLiteral("read %1 came %2 ms after the one before")
                                             .arg(i)
                                             .arg(sent[i - 1].time.msecsTo(sent[i].time))));
        }

        // A member that reports its volume is confirmed by the first read that shows the value
        // sent, and keeps it; no read follows.
        room.applyDelayMs = 1500;
        // The delay is real time on the player, about six reads' worth, so the value appears well
        // before the sixteenth read closes the window.
        readsBefore = m_leader->requests(statePath).size();
        provider.updatePeerVolumeDb(QStringLiteral("K-1"), -24, onError);
        VH_CO_VERIFY(co_await waitUntil([&] { return room.peers[0].volumePercent == 63; }, 8000));
        VH_CO_VERIFY(co_await waitUntil([&] {
            const std::optional<MultiRoomPeer> kitchen = provider.state()->peerById(QStringLiteral("K-1"));
            return kitchen && kitchen->volumePercent == 63;
        }));
        const qsizetype reads = m_leader->requests(statePath).size();
        // Longer than the 250 ms between reads, so a confirmation that failed to stop would add at
        // least one read here.
        co_await QCoro::sleepFor(400ms);
        VH_CO_COMPARE(m_leader->requests(statePath).size(), reads);
        sent = sinceLastPeerVolume();
        // The change plus at least two reads: the immediate one comes too early to show the new
        // value, so a later one has to confirm it. Fewer than seventeen entries means the reads
        // ended before the window did.
        VH_CO_VERIFY(sent.size() >= 3);
        VH_CO_VERIFY(sent.size() < 1 + 16);
        for (qsizetype i = 1; i < sent.size(); ++i)
            VH_CO_COMPARE(sent[i].path, statePath);
        // The one error is still the Bedroom's; the confirmed Kitchen change must not add another.
        VH_CO_COMPARE(errors.size(), qsizetype(1));
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("K-1")), -24);
        VH_CO_COMPARE(provider.peerVolumeDb(QStringLiteral("B-1")), bedroom);
    }

    std::unique_ptr<devicesim::DeviceSimulator> m_leader;
    std::unique_ptr<devicesim::DeviceSimulator> m_member;
    std::unique_ptr<devicesim::DeviceSimulator> m_other;
};

VH_TEST_CLASS(MultiRoomProviderTest)

#include "multi_room_provider_test.moc"
