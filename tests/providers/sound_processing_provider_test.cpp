/*
 * Drives SoundProcessingProvider over HTTP against a simulated device and checks two things: the
 * state the provider ends up holding and the requests the device recorded. One simulator serves
 * the whole class, and the shared API client is pointed at it before the first test. Faults,
 * recorded requests and the simulated sound state are reset before each test, so a test first
 * shapes the device and then builds its own provider. Calls run as coroutines inside
 * vhtest::runCoro, and the results they store in captured locals are compared afterwards. The
 * adoption and oldest-profile tests skip the network and feed JSON straight into _replaceState.
 */
#include "providers/sound_processing_provider.h"

#include "core/utils/error_text.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_sound_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <functional>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using devicesim::Fault;
using devicesim::SimSound;

namespace {

// The simulator listens here and the client is pointed at the same constant, so both ends move
// together.
const QString kSoundProcessingProviderHost = QStringLiteral("127.0.140.1");
// Faults are set on the full path, prefix included, while bodies() and count() add the prefix
// themselves and take only the rest.
const QString kPrefix = QStringLiteral("/settings/sound-processing");

// Polls every 5 ms and returns false on timeout instead of failing the test, so the caller has to
// check the result. The condition is tested before the clock, so one that already holds returns
// without suspending.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        // Suspending lets the event loop deliver the replies the condition waits for; a plain loop
        // would block them.
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// Limits a fault to a single request; later requests to that path get the simulator's normal
// answer.
Fault once(Fault f)
{
    f.remaining = 1;
    return f;
}

// All ten bands carry the same number, so one value tells which reply a state came from:
// statusBody(9) shows up in the provider as bandsOf(9).
QByteArray statusBody(int band)
{
    Json data = Json::object();
    data["supported"] = true;
    data["toneEqBands"] = Json::array();
    for (int i = 0; i < 10; ++i)
        data["toneEqBands"].push_back(band);
    // The nested braces become a JSON object because every element is a pair that starts with a
    // string.
    return QByteArray::fromStdString(Json{{"code", 200}, {"data", data}}.dump());
}

// The parentheses matter: they give ten copies of value, while braces would give the two-element
// list 10, value.
QList<int> bandsOf(int value) { return QList<int>(10, value); }

// The report carries the profile's own id, because the provider rejects a report that names
// another profile (see reportRefresh). The creation time decides which profile counts as oldest.
SimSound::Profile profile(const QString &id, qint64 createdAt)
{
    SimSound::Profile p;
    p.profileId = id;
    p.name = id;
    p.createdAtEpochMs = createdAt;
    p.leftTaps = p.rightTaps = 4096;
    p.report = devicesim::simRoomReport(id, 4);
    return p;
}

} // namespace

// The sound-processing state holder against the simulator: write order, status reads that
// must not overwrite a write, adoption rules, the commit within the profile limit, reports.
class SoundProcessingProviderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();

    // Returns one entry per recorded request, in the simulator's order. Parsing does not throw: a
    // malformed body becomes a discarded value and keeps its place in the list.
    QList<Json> bodies(const QString &sub)
    {
        QList<Json> out;
        for (const auto &r : m_sim->requests(kPrefix + sub))
            out.append(Json::parse(r.body.toStdString(), nullptr, false));
        return out;
    }

    int count(const QString &sub) { return int(m_sim->requests(kPrefix + sub).size()); }

    // Stages a candidate on the simulator the way the wizard does.
    bool stage(SoundProcessingProvider &p, const QString &id)
    {
        bool ok = false;
        vhtest::runCoro([&]() -> QCoro::Task<> {
            const QList<double> taps(8, 0.1);
            ok = co_await p.stageCandidate(taps, taps, 48000, -350, id, QStringLiteral("New room"), devicesim::simRoomReport(id, 4));
        });
        return ok;
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kSoundProcessingProviderHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        // A failed start ends the function here, before the shared client is pointed at the
        // address.
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kSoundProcessingProviderHost, QStringLiteral("Lounge")));
    }

    void cleanupTestCase()
    {
        // The client is a process-wide singleton, so it lets go of the device before the simulator
        // behind it is destroyed.
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    // Runs before every data row as well, so profiles stored by one row are not there for the
    // next.
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        m_sim->sound() = SimSound();
    }

    // Starts write 1, a status read, then writes 2 and 3 without waiting in between. The status
    // reply with nines arrives while writes are outstanding; the refresh has to report success and
    // still leave the bands alone.
    void toneEqWritesAreSerialisedAndStatusReadsYield()
    {
        SoundProcessingProvider p{DeviceClients::instance().soundProcessing()};
        // Each write answers slowly; the status read in between answers a state of its own.
        m_sim->setFault(kPrefix + QStringLiteral("/eq"), Fault::delayedHead(120));
        m_sim->setFault(kPrefix + QStringLiteral("/status"), once(Fault::withBody(statusBody(9))));
        // Number of eq requests the device had received when each write finished. Serialised
        // writes give 1, 2, 3; had all three gone out together, the first entry would already be
        // 3.
        QList<int> seenWhenAdopted;
        bool sawStatusBands = false;
        // Watches every change, because nines adopted for a moment would be overwritten by write 3
        // and leave no trace in the final state.
        connect(&p, &SoundProcessingProvider::changed, this, [&] {
            if (p.state().toneEqBands == bandsOf(9))
                sawStatusBands = true;
        });
        // Reaches 4 when the three writes and the refresh have all finished.
        int done = 0;
        bool refreshResult = false;
        QList<bool> results;
        vhtest::runCoro([&]() -> QCoro::Task<> {
            auto write = [&](int band) -> QCoro::Task<> {
                const bool ok = co_await p.setToneEq(bandsOf(band), true);
                results.append(ok);
                seenWhenAdopted.append(count(QStringLiteral("/eq")));
                ++done;
            };
            auto refresh = [&]() -> QCoro::Task<> {
                refreshResult = co_await p.refresh();
                ++done;
            };
            // QCoro tasks start running when called, so these four are in flight together, begun
            // in this order. The lambdas hold the captures the tasks use and must outlive them,
            // which the wait below ensures.
            auto first = write(1);
            auto read = refresh();
            auto second = write(2);
            auto third = write(3);
            VH_CO_VERIFY(co_await waitUntil([&] { return done == 4; }, 5000));
        });
        QCOMPARE(results, QList<bool>(3, true));
        QVERIFY(refreshResult);
        QVERIFY(!sawStatusBands);
        // Each write went out only after the previous one's reply.
        QCOMPARE(seenWhenAdopted, QList<int>({1, 2, 3}));
        const QList<Json> sent = bodies(QStringLiteral("/eq"));
        QCOMPARE(sent.size(), 3);
        // The first band identifies the write: bodies 0, 1 and 2 must carry 1, 2 and 3.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(sent.at(i).at("bands").at(0).get<int>(), i + 1);
        QCOMPARE(p.state().toneEqBands, bandsOf(3));
        QCOMPARE(p.pendingToneEqWrites(), 0);
    }

    // Here the write begins and ends while the read is still waiting, so no write is pending when
    // the nines arrive. The provider must therefore remember that a write happened since the read
    // began, not merely look for a pending one.
    void statusReadOutlivedByAWriteAdoptsNothing()
    {
        SoundProcessingProvider p{DeviceClients::instance().soundProcessing()};
        // Combines the delay and the replaced body in one fault that applies to one request.
        m_sim->setFault(kPrefix + QStringLiteral("/status"), [] {
            Fault f = Fault::delayedHead(300);
            f.body = statusBody(9);
            f.remaining = 1;
            return f;
        }());
        bool refreshed = false, refreshResult = false;
        vhtest::runCoro([&]() -> QCoro::Task<> {
            auto refresh = [&]() -> QCoro::Task<> {
                refreshResult = co_await p.refresh();
                refreshed = true;
            };
            auto read = refresh();
            VH_CO_VERIFY(co_await p.setToneEq(bandsOf(2), true));
            // Guards the premise: if the read had already finished, the test would say nothing
            // about a late status reply.
            VH_CO_VERIFY(!refreshed);
            VH_CO_VERIFY(co_await waitUntil([&] { return refreshed; }));
        });
        // A status reply whose content is discarded still counts as a successful refresh.
        QVERIFY(refreshResult);
        QCOMPARE(p.state().toneEqBands, bandsOf(2));
    }

    // The steps share one provider and build on each other: the limit of 8 and the two profiles
    // set first are what later steps expect to be kept or replaced.
    void adoptionRules()
    {
        SoundProcessingProvider p{DeviceClients::instance().soundProcessing()};
        // The limit 8.7 is cut to 8, and the entry 3, not being an object, is skipped, which
        // leaves profiles a and b.
        p._replaceState(Json::parse(R"({"maxProfiles":8.7,"profiles":[{"profileId":"a"},3,{"profileId":"b"}],
                                        "candidateAvailable":true,"candidate":{"profileId":"c"}})"));
        QCOMPARE(p.maxProfiles(), 8);
        QCOMPARE(p.profiles().size(), 2);
        QCOMPARE(p.candidate()->profile.profileId, QStringLiteral("c"));
        // Zero, a negative number, a string and null are all refused as a limit, so the earlier 8
        // stays.
        for (const char *max : {"0", "-3", "\"7\"", "null"}) {
            p._replaceState(Json::parse(std::string(R"({"maxProfiles":)") + max + "}"));
            QCOMPARE(p.maxProfiles(), 8);
        }
        // No profiles key keeps the list; the candidate needs the JSON true.
        QCOMPARE(p.profiles().size(), 2);
        // Unlike the profile list, the candidate does not survive a state that leaves it out.
        QVERIFY(!p.candidate());
        // An empty profiles array is a value, not an absence: it replaces the two stored profiles.
        p._replaceState(Json::parse(R"({"candidateAvailable":"true","candidate":{"profileId":"c"},"profiles":[]})"));
        QVERIFY(!p.candidate());
        QVERIFY(p.profiles().isEmpty());

        // clear() keeps the profile limit.
        p._replaceState(Json::parse(R"({"toneEqBands":[3],"profiles":[{"profileId":"a"}]})"));
        // Created after the state is filled, so it counts only the signal sent by clear().
        QSignalSpy changed(&p, &SoundProcessingProvider::changed);
        p.clear();
        QCOMPARE(changed.count(), 1);
        QVERIFY(p.profiles().isEmpty());
        // Cleared bands are ten zeros, not an empty list.
        QCOMPARE(p.state().toneEqBands, bandsOf(0));
        QCOMPARE(p.maxProfiles(), 8);
    }

    void oldestWalk_data()
    {
        QTest::addColumn<QString>("profiles");
        QTest::addColumn<QString>("oldest");
        // A profile without a creation time counts as older than any timed one, so b wins even
        // though c has the smallest time, 1.
        QTest::newRow("untimed second wins") << R"([{"profileId":"a","createdAtEpochMs":5},{"profileId":"b"},{"profileId":"c","createdAtEpochMs":1}])"
                                            << "b";
        QTest::newRow("untimed first stays") << R"([{"profileId":"a"},{"profileId":"b","createdAtEpochMs":1}])" << "a";
        // Going through 9, 3, 3, b replaces a, and c does not replace b because an equal time is
        // not earlier.
        QTest::newRow("earliest, tie keeps the first") << R"([{"profileId":"a","createdAtEpochMs":9},{"profileId":"b","createdAtEpochMs":3},{"profileId":"c","createdAtEpochMs":3}])"
                                                      << "b";
    }

    void oldestWalk()
    {
        QFETCH(QString, profiles);
        QFETCH(QString, oldest);
        SoundProcessingProvider p{DeviceClients::instance().soundProcessing()};
        p._replaceState(Json::parse(std::string(R"({"profiles":)") + profiles.toStdString() + "}"));
        QCOMPARE(p.oldestRoomProfile()->profileId, oldest);
    }

    // The deletes column counts requests sent, not deletions that succeeded, and modes lists the
    // mode of each commit request in order.
    void commitWithinTheLimit_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("oldestIsActive");
        QTest::addColumn<QString>("fault"); // "", "delete", "commitOnce"
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("deletes");
        QTest::addColumn<QStringList>("modes");
        // With five stored and the oldest one active, the commit overwrites it in place, so
        // nothing is deleted first.
        QTest::newRow("five, oldest replaced in place") << 5 << true << "" << true << 0 << QStringList{"replace"};
        // The active profile is the newest, so the oldest is deleted to make room and the
        // candidate is committed as new.
        QTest::newRow("five, oldest another") << 5 << false << "" << true << 1 << QStringList{"new"};
        // The delete was sent and refused, so no commit may follow: modes is empty.
        QTest::newRow("delete refused") << 5 << false << "delete" << false << 1 << QStringList{};
        // The second commit follows the same single delete; a retry that deleted again would cost
        // the user another profile.
        QTest::newRow("commit fails after the delete, retried") << 5 << false << "commitOnce" << true << 1 << QStringList{"new", "new"};
        // Below the limit the candidate is added as new, even though the oldest profile is active.
        QTest::newRow("four") << 4 << true << "" << true << 0 << QStringList{"new"};
    }

    void commitWithinTheLimit()
    {
        QFETCH(int, stored);
        QFETCH(bool, oldestIsActive);
        QFETCH(QString, fault);
        QFETCH(bool, result);
        QFETCH(int, deletes);
        QFETCH(QStringList, modes);
        SimSound &s = m_sim->sound();
        // Creation times rise by one millisecond per profile, so LF3-0 is the oldest.
        for (int i = 0; i < stored; ++i)
            s.profiles.append(profile(QStringLiteral("LF3-%1").arg(i), 1700000000000LL + i));
        s.selectedProfileId = oldestIsActive ? s.profiles.first().profileId : s.profiles.last().profileId;
        s.roomEnabled = true;
        SoundProcessingProvider p{DeviceClients::instance().soundProcessing()};
        QVERIFY(stage(p, QStringLiteral("LF3-new")));
        // Staging records which profile was active on the device, without the test calling
        // refresh() first.
        QCOMPARE(p.candidate()->previousProfileId, s.selectedProfileId);
        QCOMPARE(p.report()->profileId, QStringLiteral("LF3-new"));
        // The refusal is carried by the code in the reply body.
        if (fault == QLatin1String("delete"))
            m_sim->setFault(kPrefix + QStringLiteral("/profile/delete"), Fault::withBody(R"({"code":500,"error":"busy"})"));
        // Paths in this list go without the prefix, unlike those given to setFault.
        if (fault == QLatin1String("commitOnce"))
            s.refuseNext.append(QStringLiteral("/profile/candidate/commit"));
        // Starts as the opposite of the expected value, so a coroutine that never stores its
        // result fails the comparison.
        bool ok = !result;
        vhtest::runCoro([&]() -> QCoro::Task<> { ok = co_await p.commitCandidateReplacingOldestWhenFull(QStringLiteral("Study")); });
        QCOMPARE(ok, result);
        QCOMPARE(count(QStringLiteral("/profile/delete")), deletes);
        QStringList sentModes;
        for (const Json &b : bodies(QStringLiteral("/profile/candidate/commit")))
            sentModes.append(QString::fromStdString(b.at("mode").get<std::string>()));
        QCOMPARE(sentModes, modes);
        if (result) {
            // Four stored grow to five; five stay at five, whether by replacement or by delete and
            // add.
            QCOMPARE(p.profiles().size(), qMin(stored + 1, 5));
            QCOMPARE(p.activeRoomProfile()->name, QStringLiteral("Study"));
            QCOMPARE(p.report()->profileId, QStringLiteral("LF3-new"));
            // LF3-0 was the one deleted, so LF3-1 now leads the list.
            if (deletes)
                QCOMPARE(p.profiles().first().profileId, QStringLiteral("LF3-1"));
        }
    }

    // Feeds one provider a valid report and then several bad ones; a rejected report must also
    // remove the one held before, not leave stale curves.
    void reportRefresh()
    {
        SimSound &s = m_sim->sound();
        s.profiles.append(profile(QStringLiteral("LF3-1"), 1));
        s.selectedProfileId = QStringLiteral("LF3-1");
        SoundProcessingProvider p{DeviceClients::instance().soundProcessing()};
        // The status is read first so the provider knows which profile is selected before it asks
        // for the report.
        auto refreshReport = [&] {
            bool ok = false;
            vhtest::runCoro([&]() -> QCoro::Task<> {
                co_await p.refresh();
                ok = co_await p.refreshRoomCorrectionReport();
            });
            return ok;
        };
        QVERIFY(refreshReport());
        QCOMPARE(p.report()->curves.frequencyHz.size(), 4);

        // The report names LF3-7 while LF3-1 is selected, so it is refused.
        s.profiles.first().report = devicesim::simRoomReport(QStringLiteral("LF3-7"), 4);
        QVERIFY(!refreshReport());
        QVERIFY(!p.report());

        // One curve is left with three points while the others have four.
        Json unequal = devicesim::simRoomReport(QStringLiteral("LF3-1"), 4);
        unequal["curves"]["leftPredictedDb"].erase(0);
        s.profiles.first().report = unequal;
        QVERIFY(!refreshReport());

        // The curves are an array here where an object is expected.
        Json array = devicesim::simRoomReport(QStringLiteral("LF3-1"), 4);
        array["curves"] = Json::array();
        s.profiles.first().report = array;
        QVERIFY(!refreshReport());
        QVERIFY(!p.report());

        // Selecting a profile reloads its report; deleting the active one drops it.
        s.profiles.first().report = devicesim::simRoomReport(QStringLiteral("LF3-1"), 4);
        s.profiles.append(profile(QStringLiteral("LF3-2"), 2));
        bool selected = false, deleted = false;
        vhtest::runCoro([&]() -> QCoro::Task<> {
            selected = co_await p.selectRoomProfile(QStringLiteral("LF3-2"));
            deleted = co_await p.deleteRoomProfile(QStringLiteral("LF3-2"));
        });
        QVERIFY(selected);
        QVERIFY(deleted);
        QVERIFY(!p.report());
        QCOMPARE(p.profiles().size(), 1);
        // LF3-1 is still stored, but deleting the active profile does not select another.
        QVERIFY(p.state().roomCorrectionProfileId.isEmpty());
    }

    // The provider's channel name combined goes to the device as both, while left is sent
    // unchanged. A refusal by the device surfaces as an exception.
    void measurementChannelsAndRefusals()
    {
        SoundProcessingProvider p{DeviceClients::instance().soundProcessing()};
        QString error;
        vhtest::runCoro([&]() -> QCoro::Task<> {
            try {
                co_await p.startMeasurement(QStringLiteral("combined"));
            } catch (const std::exception &e) {
                error = errorText(e);
            }
        });
        QCOMPARE(error, QStringLiteral("level_not_approved"));
        m_sim->sound().levelApproved = true;
        vhtest::runCoro([&]() -> QCoro::Task<> {
            const auto reply = co_await p.startMeasurement(QStringLiteral("left"));
            VH_CO_VERIFY(reply && reply->at("channel") == "left");
        });
        // The refused start was recorded too, so it is the first request and the accepted one is
        // the last.
        QCOMPARE(bodies(QStringLiteral("/measurement/start")).first().at("channel"), Json("both"));
        QCOMPARE(bodies(QStringLiteral("/measurement/start")).last().at("channel"), Json("left"));
    }

    // Separates a device that does not know the request, which is unsupported, from one whose
    // answer failed or never came, which is queryFailed and says nothing about support.
    void entryCheck_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("outcome");
        QTest::newRow("supported") << "" << int(SoundProcessingEntryAvailability::available);
        QTest::newRow("unknown request path") << "old" << int(SoundProcessingEntryAvailability::unsupported);
        QTest::newRow("unknown request path, code 0") << "old0" << int(SoundProcessingEntryAvailability::unsupported);
        QTest::newRow("HTTP 404") << "404" << int(SoundProcessingEntryAvailability::unsupported);
        QTest::newRow("HTTP 500") << "500" << int(SoundProcessingEntryAvailability::queryFailed);
        QTest::newRow("dropped connection") << "drop" << int(SoundProcessingEntryAvailability::queryFailed);
    }

    void entryCheck()
    {
        QFETCH(QString, setup);
        QFETCH(int, outcome);
        const QString status = kPrefix + QStringLiteral("/status");
        // Matches both old and old0, which differ only in the code the device answers with: 404 or
        // 0.
        if (setup.startsWith(QLatin1String("old"))) {
            m_sim->sound().supported = false;
            m_sim->sound().unsupportedCode = setup == QLatin1String("old0") ? 0 : 404;
        } else if (setup == QLatin1String("404") || setup == QLatin1String("500")) {
            m_sim->setFault(status, Fault::withStatus(setup.toInt(), "{}"));
        } else if (setup == QLatin1String("drop")) {
            m_sim->setFault(status, Fault::hangUp());
        }
        SoundProcessingProvider p{DeviceClients::instance().soundProcessing()};
        QSignalSpy changed(&p, &SoundProcessingProvider::changed);
        SoundProcessingEntryAvailability got = SoundProcessingEntryAvailability::queryFailed;
        vhtest::runCoro([&]() -> QCoro::Task<> { got = co_await p.checkEntryAvailability(); });
        QCOMPARE(int(got), outcome);
        // Even a failed check has to signal at least two changes.
        QVERIFY(changed.count() >= 2);
        QCOMPARE(p.state().supported, outcome == int(SoundProcessingEntryAvailability::available));
    }
};

VH_TEST_CLASS(SoundProcessingProviderTest)
#include "sound_processing_provider_test.moc"
