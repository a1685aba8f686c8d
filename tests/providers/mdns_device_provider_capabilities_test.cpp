/*
 * Runs one simulated player on a loopback address and checks how capability probes settle for
 * different player profiles, for concurrent callers, after a failed request, across a disconnect
 * and when the player's name changes. Each coroutine body builds its own Rig, connects it to the
 * simulator and then probes, while the slots at the bottom drive those bodies through VH_RUN_CORO.
 * The simulator's profile, faults and request log are shared by the tests, so init() resets them
 * before each one. The DeviceClients singleton is shared too and is cleared once at the end.
 */
#include "mdns_device_provider_test_support.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using devicesim::CapabilityProfile;
using devicesim::Fault;
using namespace mdnstest;

namespace {

// The simulator listens here and device() sends the provider here, so both sides must use this
// constant; the same goes for the serial number below.
const QString kMdnsDeviceProviderCapabilitiesHost = QStringLiteral("127.0.0.213");
const QString kMdnsDeviceProviderCapabilitiesSn = QStringLiteral("SIM-K-1");
const QString kPath = QStringLiteral("/service/capabilities");

} // namespace

// What the connection manager learns and keeps of the player's capabilities.
class MdnsProviderCapabilitiesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // The last three arguments are expected values. The two feature flags are compared when the
    // status is available, so in the "none" row they have no effect.
    QCoro::Task<> profilesBody(int profile, int status, bool nowPlayingV2, bool scanProgress)
    {
        // Must come before the connect, because connecting starts a capability load of its own
        // that would otherwise meet the previous profile.
        m_sim->setProfile(CapabilityProfile(profile));
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderCapabilitiesHost, kMdnsDeviceProviderCapabilitiesSn)));
        const ServiceCapabilitiesProbeResult result = co_await p.resolveServiceCapabilities(true);
        VH_CO_COMPARE(int(result.status), status);
        VH_CO_COMPARE(int(p.lastCapabilitiesProbe().status), status);
        // An unsupported answer is a settled status but leaves no record, so serviceCapabilities()
        // must stay empty for it.
        const bool confirmed = status == int(ServiceCapabilitiesProbeStatus::available);
        VH_CO_COMPARE(p.serviceCapabilities().has_value(), confirmed);
        if (confirmed) {
            VH_CO_COMPARE(p.serviceCapabilities()->supportsHttpNowPlayingV2(), nowPlayingV2);
            VH_CO_COMPARE(p.serviceCapabilities()->supportsHttpScanProgress(), scanProgress);
        }
    }

    QCoro::Task<> sharedAndStrictProbesBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderCapabilitiesHost, kMdnsDeviceProviderCapabilitiesSn)));
        // Waits out the load that connecting started. If it were still running when the log is
        // cleared, its request could be counted among those below.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.serviceCapabilities().has_value(); }, 2s));
        m_sim->http().clearRequests();

        // Confirmed capabilities answer at once.
        ServiceCapabilitiesProbeResult r = co_await p.resolveServiceCapabilities();
        VH_CO_COMPARE(r.status, ServiceCapabilitiesProbeStatus::available);
        VH_CO_COMPARE(m_sim->http().requests(kPath).size(), qsizetype(0));
        // The answer carries the player's features, not just its status.
        VH_CO_VERIFY(r.capabilities.has_value());
        VH_CO_COMPARE(r.capabilities->features, p.serviceCapabilities()->features);
        VH_CO_VERIFY(r.capabilities->supportsHttpNowPlayingV2() && r.capabilities->supportsHttpProgress());

        // Two strict callers at once share one request.
        m_sim->setFault(kPath, Fault::delayedHead(100));
        std::optional<ServiceCapabilitiesProbeResult> a;
        // The closure has a name because the coroutine reaches its captures through it; a
        // temporary closure would be gone by the time the probe resumes.
        auto first = [&]() -> QCoro::Task<> { a = co_await p.resolveServiceCapabilities(true); };
        // A QCoro task starts running when it is called, so the first probe is already held in the
        // 100 ms delay when the second begins.
        auto running = first();
        r = co_await p.resolveServiceCapabilities(true);
        co_await std::move(running);
        // The log was cleared earlier and the lenient call added nothing, so a count of 1 means
        // the second caller joined the first one's request.
        VH_CO_COMPARE(m_sim->http().requests(kPath).size(), qsizetype(1));
        VH_CO_COMPARE(a->status, r.status);

        // A strict caller gets the failure; the confirmed record stays for lenient ones.
        m_sim->setFault(kPath, Fault::withStatus(500));
        r = co_await p.resolveServiceCapabilities(true);
        VH_CO_COMPARE(r.status, ServiceCapabilitiesProbeStatus::failed);
        VH_CO_VERIFY(p.serviceCapabilities().has_value());
        r = co_await p.resolveServiceCapabilities();
        VH_CO_COMPARE(r.status, ServiceCapabilitiesProbeStatus::available);
    }

    QCoro::Task<> lenientThenStrictBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        // Set before connecting so that the automatic load fails and the provider starts without a
        // record; with one, the lenient call would answer without a request.
        m_sim->setFault(kPath, Fault::withStatus(500));
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderCapabilitiesHost, kMdnsDeviceProviderCapabilitiesSn)));
        co_await QCoro::sleepFor(100ms); // the load after connect failed: nothing confirmed
        VH_CO_VERIFY(!p.serviceCapabilities());
        m_sim->http().clearRequests();
        m_sim->setFault(kPath, Fault::delayedHead(100));
        auto lenientRun = [&]() -> QCoro::Task<> { co_await p.resolveServiceCapabilities(false); };
        auto lenient = lenientRun();
        // A strict caller does not join a lenient probe in flight. The lenient request and this
        // one make the 2 counted below, where two strict callers would make 1.
        const ServiceCapabilitiesProbeResult strict = co_await p.resolveServiceCapabilities(true);
        co_await std::move(lenient);
        VH_CO_COMPARE(strict.status, ServiceCapabilitiesProbeStatus::available);
        VH_CO_COMPARE(m_sim->http().requests(kPath).size(), qsizetype(2));
    }

    // The answer is held for 150 ms and the disconnect comes at about 30 ms, so the reply is due
    // when the device is already gone. The caller must still get a result, a failure, and the late
    // answer must not bring the record back.
    QCoro::Task<> staleAnswerDroppedBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderCapabilitiesHost, kMdnsDeviceProviderCapabilitiesSn)));
        m_sim->setFault(kPath, Fault::delayedHead(150));
        std::optional<ServiceCapabilitiesProbeResult> late;
        auto run = [&]() -> QCoro::Task<> { late = co_await p.resolveServiceCapabilities(true); };
        auto task = run();
        co_await QCoro::sleepFor(30ms);
        co_await p.disconnectDevice();
        // The probe writes to a local by reference, so it has to finish before that value is read
        // and before this body ends.
        co_await std::move(task);
        VH_CO_COMPARE(late->status, ServiceCapabilitiesProbeStatus::failed);
        VH_CO_VERIFY(!p.serviceCapabilities());
    }

    QCoro::Task<> identityFromCapabilitiesBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderCapabilitiesHost, kMdnsDeviceProviderCapabilitiesSn)));
        // Read after connecting, so that the increase checked below does not include the connect
        // itself.
        const int generation = DeviceClients::instance().http().deviceEndpointGeneration();
        m_sim->setIdentity(QStringLiteral("Renamed"), QStringLiteral("VX-100"), kMdnsDeviceProviderCapabilitiesSn);
        co_await p.resolveServiceCapabilities(true);
        VH_CO_COMPARE(p.currentDevice()->name, QStringLiteral("Renamed"));
        VH_CO_COMPARE(DeviceClients::instance().http().mdnsDevice()->name, QStringLiteral("Renamed"));
        VH_CO_VERIFY(DeviceClients::instance().http().deviceEndpointGeneration() > generation);
        VH_CO_COMPARE(rig.prefs->getLastConnectedDevice()->value(QStringLiteral("name")).toString(), QStringLiteral("Renamed"));
        // init() does not touch the identity, so this body sets the name again for the tests that
        // follow.
        m_sim->setIdentity(QStringLiteral("Velmora Player"), QStringLiteral("VX-100"), kMdnsDeviceProviderCapabilitiesSn);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kMdnsDeviceProviderCapabilitiesHost);
        config.sn = kMdnsDeviceProviderCapabilitiesSn;
        config.features = {QStringLiteral("httpNowPlayingV2"), QStringLiteral("httpProgress")};
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        // When this fails QtTest skips the test functions, which could not work against a
        // simulator that did not start.
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void init()
    {
        m_sim->setProfile(CapabilityProfile::V2);
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
    }

    // Work that outlives a test (a probe still answering, a detached check) ends before the next one.
    void cleanup() { QTest::qWait(400); }

    void cleanupTestCase()
    {
        // The client is a singleton that outlives this class, so it lets go of the device before
        // the simulator goes away.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void profiles_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("nowPlayingV2");
        QTest::addColumn<bool>("scanProgress");
        QTest::newRow("none") << int(CapabilityProfile::None) << int(ServiceCapabilitiesProbeStatus::unsupported) << false << false;
        QTest::newRow("legacy") << int(CapabilityProfile::Legacy) << int(ServiceCapabilitiesProbeStatus::available) << false << false;
        QTest::newRow("v2") << int(CapabilityProfile::V2) << int(ServiceCapabilitiesProbeStatus::available) << true << true;
    }

    void profiles()
    {
        QFETCH(int, profile);
        QFETCH(int, status);
        QFETCH(bool, nowPlayingV2);
        QFETCH(bool, scanProgress);
        VH_RUN_CORO(profilesBody(profile, status, nowPlayingV2, scanProgress));
    }

    void sharedAndStrictProbes() { VH_RUN_CORO(sharedAndStrictProbesBody()); }
    void lenientThenStrict() { VH_RUN_CORO(lenientThenStrictBody()); }
    void staleAnswerDropped() { VH_RUN_CORO(staleAnswerDroppedBody()); }
    void identityFromCapabilities() { VH_RUN_CORO(identityFromCapabilitiesBody()); }
};

VH_TEST_CLASS(MdnsProviderCapabilitiesTest)
#include "mdns_device_provider_capabilities_test.moc"
