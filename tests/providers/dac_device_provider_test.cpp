/*
 * Checks the DacDeviceProvider in two ways: coroutine bodies run it against a simulated DAC shared
 * by the class, and plain slots call its helpers without a network. A typical body saves a record,
 * builds a provider on it, connects, makes the simulator change something and waits until the
 * provider's state follows. The bodies and the provider reach the records through stores on the
 * same preferences, so a body can read back what the provider saved. init() renews only the
 * preferences, so a body that scripts faults or tunnel answers has to put them back itself.
 */
#include "providers/dac_device_provider.h"

#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/dac_netremote_client.h"
#include "dac/sim_dac.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

#include <memory>

using devicesim::SimDac;
using namespace std::chrono_literals;

namespace {

const QString kDacDeviceProviderDacHost = QStringLiteral("127.0.147.20");
const QString kSilentHost = QStringLiteral("127.0.147.29"); // nothing listens here
const QString kPlainDacHost = QStringLiteral("127.0.147.22"); // a DAC that speaks plain HTTP only
const quint16 kDacDeviceProviderHttpsPort = 7443;
const QString kDacDeviceProviderPin = QStringLiteral("4711");

// The serial number is a parameter because it decides which DAC is meant: two entries that both
// have one are told apart by it alone. An entry for another DAC must therefore pass another serial
// number, not just another address.
ServiceInfo dacEntry(const QString &address, qint64 port, const QString &sn = QStringLiteral("DACSN0001"))
{
    ServiceInfo d;
    d.name = QStringLiteral("Control DAC-R4PRO");
    d.address = address;
    d.hostName = address;
    d.port = port;
    d.model = QStringLiteral("DAC-R4PRO");
    d.sn = sn;
    return d;
}

// Reports a timeout as false and does not fail the test itself, so the caller has to check the
// result. The condition is tested first, which lets one that already holds pass without a sleep.
QCoro::Task<bool> waitFor(std::function<bool()> condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(10ms);
    }
    co_return true;
}

// A scanner that reports what the test scripts.
class FakeScanner : public DacUndokDiscoveryService::Scanner {
public:
    // Plain data, so a factory can make scanners from the same script again and again. Of found
    // only the first entry is reported, afterMs after the start. disposed points to a counter in
    // the test, which must outlive the scanners; null means that nobody counts.
    struct Script {
        QList<ServiceInfo> found;
        int afterMs = 0;
        bool failStart = false;
        int *disposed = nullptr;
    };
    FakeScanner(Script script, DacUndokDiscoveryService::DeviceCallback onFound)
        : m_script(std::move(script))
        , m_onFound(std::move(onFound))
    {
    }
    QCoro::Task<> startScanning() override
    {
        // Thrown inside a coroutine, the exception is kept in the task and comes out where the
        // search awaits it.
        if (m_script.failStart)
            throw std::runtime_error("no multicast");
        if (!m_script.found.isEmpty()) {
            // The timer's lambda gets copies of the device and the callback instead of this, as
            // the scanner may be gone when the timer fires.
            auto found = m_script.found.front();
            auto cb = m_onFound;
            QTimer::singleShot(m_script.afterMs, [cb, found] { cb(found); });
        }
        co_return;
    }
    // Stays empty even after a find, so a result can leave this scanner only through the callback.
    QList<ServiceInfo> discoveredDevices() const override { return {}; }
    QCoro::Task<> dispose() override
    {
        if (m_script.disposed)
            ++*m_script.disposed;
        co_return;
    }

private:
    Script m_script;
    DacUndokDiscoveryService::DeviceCallback m_onFound;
};

// The factory holds its own copy of the script, so it can be called more than once and after the
// argument is gone. Of the factory's arguments only the device callback is used; the list
// callback, the text and the time are ignored.
DacUndokDiscoveryService::ScannerFactory scripted(FakeScanner::Script script)
{
    return [script](DacUndokDiscoveryService::DeviceCallback onFound, DacUndokDiscoveryService::ListCallback, QString,
                    std::chrono::milliseconds) { return std::make_unique<FakeScanner>(script, onFound); };
}

} // namespace

// The DAC state object: its rules as tables, and its connection, playback, notifications,
// volume, mute and output port against the simulated DAC over HTTPS on loopback.
class DacDeviceProviderTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesUtils> m_prefs;
    SecretStore m_secrets{SecretStore::Backend::MemoryOnly};
    // Started once for the class. Its certificate, nodes and scripts carry over from slot to slot
    // unless a body sets them back.
    std::unique_ptr<SimDac> m_dac;

    // Gives a new store object on every call. The records lie in the preferences behind it, so a
    // store made here sees what the provider has written through its own.
    DacDeviceStateStore store() const { return DacDeviceStateStore(m_prefs.get()); }

    // Loads the records present at this moment, so saveDac() has to come first where a record is
    // wanted. Bodies without that call start with a provider that knows no DAC.
    std::unique_ptr<DacDeviceProvider> makeProvider()
    {
        auto p = std::make_unique<DacDeviceProvider>();
        p->setStore(store());
        DacDeviceProvider::Timings t;
        // Only notifications and explicit refreshes move the state within a test.
        t.playbackPoll = 60s;
        t.discovery = 50ms;
        p->setTimings(t);
        // An empty script finds nothing, so a search ends when its 50 ms are over.
        // startupReconnectBody() puts a scanner with a result in its place before initialize().
        p->discovery().setScannerFactory(scripted({}));
        QCoro::waitFor(p->loadConfiguredDevices());
        return p;
    }

    // The record gets the default serial number of dacEntry(), so a connect with a default entry
    // belongs to this record.
    void saveDac(const QString &address = kDacDeviceProviderDacHost, std::optional<int> port = kDacDeviceProviderHttpsPort)
    {
        ServiceInfo d = dacEntry(address, port.value_or(0));
        DacSaveOptions options;
        store().saveConfiguredDevice(d, options);
        if (!port) {
            // A record without a netRemote port.
            QVariantMap r = store().getConfiguredDeviceInfos().front();
            QVERIFY(r.contains(QStringLiteral("netRemotePort")));
        }
    }

    QCoro::Task<> connectsAndReadsPlaybackBody()
    {
        saveDac();
        auto p = makeProvider();
        const bool ok = co_await p->connectToDevice(dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort));
        VH_CO_VERIFY2(ok, qPrintable(p->errorMessage().value_or(QString())));
        VH_CO_VERIFY(p->isConnected() && p->hasNetRemoteSession() && !p->isConnecting());
        VH_CO_COMPARE(p->sessionId(), std::optional<QString>(m_dac->sessionId()));
        VH_CO_COMPARE(p->connectedDevice()->port, qint64(kDacDeviceProviderHttpsPort));
        VH_CO_VERIFY(p->isPlaybackPollRunning());
        // The first refresh: the nodes, then the tunnel's answers.
        VH_CO_VERIFY(co_await waitFor([&] { return p->playback().volumeRaw == 300 && p->playback().outputPort.has_value(); }, 8000));
        // Refers to the provider's live state. It is read only up to the next await; the checks
        // after that ask playback() again.
        const DacPlaybackState &pb = p->playback();
        // The title holds characters that XML must escape, so the comparison also proves that they
        // are turned back.
        VH_CO_COMPARE(pb.title, std::optional<QString>(QStringLiteral("Rock & Roll <Live>")));
        VH_CO_COMPARE(pb.durationMs, std::optional<int>(245000));
        VH_CO_COMPARE(pb.identity->modelName, QStringLiteral("DAC-R4PRO"));
        VH_CO_COMPARE(pb.audioInfo->compactLabel(), QStringLiteral("44.1 kHz"));
        VH_CO_COMPARE(pb.volumeRaw, std::optional<int>(300));
        VH_CO_VERIFY(p->isPositionPollRunning());
        // Trust on first use: the session's fingerprint is kept with the record.
        const QVariantMap record = store().getConfiguredDeviceInfos().front();
        // The record keeps the fingerprint as text and the simulator gives it as bytes, hence the
        // conversion.
        VH_CO_COMPARE(record.value(QStringLiteral("netRemoteCertSha256")).toString().toLatin1(), m_dac->certificateFingerprint());

        // Connecting again to the same DAC answers at once and tells nobody.
        int notified = 0;
        // Goes on counting for the rest of the body. Only the value right after the repeated
        // connect is compared.
        QObject::connect(p.get(), &DacDeviceProvider::changed, p.get(), [&] { ++notified; });
        VH_CO_VERIFY(co_await p->connectToDevice(dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort)));
        VH_CO_COMPARE(notified, 0);

        // A track change on the DAC arrives through GET_NOTIFIES, long before any poll.
        m_dac->changeTrack(QStringLiteral("Second Song"), QStringLiteral("Other Band"), QStringLiteral("B-Sides"), 180);
        VH_CO_VERIFY(co_await waitFor([&] { return p->playback().title == QStringLiteral("Second Song"); }, 4000));
        VH_CO_COMPARE(p->playback().artist, std::optional<QString>(QStringLiteral("Other Band")));
        // The DAC gave 180, which is taken as seconds: 180 x 1000 = 180000 ms. The 245000 of the
        // first track was already in milliseconds and stayed as it was.
        VH_CO_COMPARE(p->playback().durationMs, std::optional<int>(180000));

        // The volume knob: an unsolicited tunnel report is taken.
        m_dac->turnVolumeKnob(120);
        VH_CO_VERIFY(co_await waitFor([&] { return p->playback().volumeRaw == 120; }, 4000));
        // Nothing had asked for the volume, so its source must name a notification.
        VH_CO_COMPARE(p->volumeSource(), std::optional(DacValueSource::notifyConfirmed));

        co_await p->disconnectDevice();
        VH_CO_VERIFY(!p->isConnected() && !p->connectedDevice() && !p->sessionId());
        VH_CO_VERIFY(!p->isPlaybackPollRunning() && !p->isPositionPollRunning());
        VH_CO_COMPARE(p->playback(), DacPlaybackState());
    }

    // Leaves something in each group that a reset must clear; returns the source revision then.
    static QCoro::Task<int> seedState(DacDeviceProvider *p, SimDac *dac)
    {
        // The knob gives the state a volume source, one of the fields that the reset has to clear.
        dac->turnVolumeKnob(140);
        co_await waitFor([&] { return p->volumeSource() == DacValueSource::notifyConfirmed; }, 4000);
        // Lets the refresh of the connect finish, so that the one started below is a new one and
        // still under way when the reset comes.
        co_await waitFor([&] { return !p->isRefreshingPlayback(); }, 4000);
        // From here on nothing waits, so no reply can settle the requests before the reset.
        p->_beginVolumeRequest(200);
        p->_rememberStaleVolumeRaw(180);
        runDetached(p->refreshPlayback(), QStringLiteral("test refresh")); // left running
        // Must come after the refresh is started: only while one runs is the request queued with
        // its reason.
        p->_requestImmediatePlaybackRefresh(QStringLiteral("seed"));
        // The revision from before the reset. leftOver() expects it to have risen by exactly one.
        co_return p->sourceRevision();
    }

    // The fields a reset left behind, named; empty when every group was cleared.
    static QString leftOver(const DacDeviceProvider &p, int revisionBefore)
    {
        QStringList left;
        // Collects the names instead of stopping at the first miss, so a failed comparison shows
        // everything that was left behind.
        auto check = [&](bool cleared, const char *what) {
            if (!cleared)
                left << QString::fromLatin1(what);
        };
        // Session group.
        check(!p.isConnected() && !p.connectedDevice() && !p.sessionId() && !p.hasNetRemoteSession(), "session");
        check(p.playback() == DacPlaybackState(), "playback");
        // Reading group.
        check(!p.volumeSource(), "volume source");
        check(!p.queuedPlaybackRefreshReason(), "queued refresh");
        // Exactly one more: a reset that does not count fails here, and so does one that counts
        // twice.
        check(p.sourceRevision() == revisionBefore + 1, "source revision");
        // Request group.
        check(!p.pendingVolumeRaw(), "pending volume");
        check(p.staleVolumeRaws().isEmpty(), "stale volumes");
        check(!p.isPlaybackPollRunning() && !p.isPositionPollRunning(), "polls");
        return left.join(QStringLiteral(", "));
    }

    // Fills the state and clears it in two ways, by a disconnect and by a failed connect to
    // another DAC. Both must leave the same empty state, checked by leftOver().
    QCoro::Task<> resetsBody()
    {
        saveDac();
        auto p = makeProvider();
        VH_CO_VERIFY(co_await p->connectToDevice(dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort)));
        int revision = co_await seedState(p.get(), m_dac.get());
        // Proves that the seeding worked. Without this, leftOver() could pass because there was
        // nothing to clear.
        VH_CO_VERIFY(p->pendingVolumeRaw() && !p->staleVolumeRaws().isEmpty() && p->queuedPlaybackRefreshReason());
        const int generation = p->_beginVolumeRequest(210);
        co_await p->disconnectDevice();
        VH_CO_COMPARE(leftOver(*p, revision), QString());
        // Stopping the notification loop only moves its generation on: it ends at its next answer.
        VH_CO_VERIFY(co_await waitFor([&] { return !p->isNotifyLoopRunning(); }, 4000));
        // The request generation moved on: a reply to a request from before is stale.
        VH_CO_COMPARE(p->_beginVolumeRequest(220), generation + 2);

        // A failed connect to another DAC clears the same state.
        VH_CO_VERIFY(co_await p->connectToDevice(dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort)));
        revision = co_await seedState(p.get(), m_dac.get());
        // The other serial number makes this a different DAC. The same one would stand for the DAC
        // already connected, for which a connect answers at once.
        VH_CO_VERIFY(!co_await p->connectToDevice(dacEntry(kSilentHost, kDacDeviceProviderHttpsPort, QStringLiteral("DAC-GONE"))));
        VH_CO_COMPARE(leftOver(*p, revision), QString());
        // The reset must leave the error text in place, as it tells the user why the connect
        // failed.
        VH_CO_COMPARE(p->errorMessage(), std::optional<QString>(DacDeviceProvider::kUnreachable));
    }

    QCoro::Task<> queuedRefreshBody()
    {
        saveDac();
        auto p = makeProvider();
        VH_CO_VERIFY(co_await p->connectToDevice(dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort)));
        // The refresh of the connect has to be over, otherwise the call below would meet it and
        // not start one of its own.
        VH_CO_VERIFY(co_await waitFor([&] { return !p->isRefreshingPlayback(); }, 4000));
        runDetached(p->refreshPlayback(), QStringLiteral("test refresh"));
        VH_CO_VERIFY(p->isRefreshingPlayback());
        // Two requests while a refresh runs: one queued refresh, with the later reason.
        p->_requestImmediatePlaybackRefresh(QStringLiteral("first"));
        p->_requestImmediatePlaybackRefresh(QStringLiteral("second"));
        VH_CO_COMPARE(p->queuedPlaybackRefreshReason(), std::optional<QString>(QStringLiteral("second")));
        // The running refresh ends by starting the queued one, which clears the queue.
        VH_CO_VERIFY(co_await waitFor([&] { return !p->queuedPlaybackRefreshReason() && !p->isRefreshingPlayback(); }, 8000));
        co_await p->disconnectDevice();
    }

    QCoro::Task<> identityIsSavedBody()
    {
        saveDac();
        auto p = makeProvider();
        VH_CO_VERIFY(co_await p->connectToDevice(dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort)));
        // The DAC reports its identity on its own: the record learns the model and firmware.
        QList<int> identity{102};
        // The report is the number 102 followed by the characters as numbers; going through uchar
        // keeps a byte above 127 from turning negative. The provider splits the text into the
        // model DAC-R6PRO and the firmware V2.0.1.
        for (char c : QByteArrayLiteral("DAC-R6PRO V2.0.1"))
            identity << int(uchar(c));
        m_dac->reportTunnel(identity);
        VH_CO_VERIFY(co_await waitFor([&] {
            return store().getConfiguredDeviceInfos().front().value(QStringLiteral("modelName")).toString() == QStringLiteral("DAC-R6PRO");
        }, 4000));
        const QVariantMap record = store().getConfiguredDeviceInfos().front();
        VH_CO_COMPARE(record.value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("V2.0.1"));
        // The entry of the running connection learns the model too, not only the saved record.
        VH_CO_COMPARE(p->connectedDevice()->model, std::optional<QString>(QStringLiteral("DAC-R6PRO")));
        co_await p->disconnectDevice();
    }

    QCoro::Task<> connectFailuresBody()
    {
        // No record is saved here, so nothing can supply an address that the entry itself lacks.
        auto p = makeProvider();
        // No address anywhere.
        ServiceInfo none = dacEntry(QString(), 0, QStringLiteral("DAC-NOADDR"));
        VH_CO_VERIFY(!co_await p->connectToDevice(none));
        VH_CO_COMPARE(p->errorMessage(), std::optional<QString>(DacDeviceProvider::kMissingAddress));
        // Nothing answers.
        VH_CO_VERIFY(!co_await p->connectToDevice(dacEntry(kSilentHost, kDacDeviceProviderHttpsPort, QStringLiteral("DAC-GONE"))));
        VH_CO_COMPARE(p->errorMessage(), std::optional<QString>(DacDeviceProvider::kUnreachable));
        VH_CO_VERIFY(!p->connectedDevice() && !p->isConnected() && !p->isConnecting());
        VH_CO_COMPARE(p->playback(), DacPlaybackState());
        // Mute without a DAC that answers: false, and no request reaches anyone.
        VH_CO_VERIFY(!co_await p->setMuted(dacEntry(kSilentHost, kDacDeviceProviderHttpsPort, QStringLiteral("DAC-GONE")), true));
        // The failed command must not leave the provider showing a mute that no DAC has carried
        // out.
        VH_CO_VERIFY(!p->isMuted());
    }

    // The first connect keeps the certificate's fingerprint in the record. The DAC then shows
    // another certificate, and the next connect must be refused with a message of its own and not
    // count as unreachable.
    QCoro::Task<> replacedCertificateBody()
    {
        saveDac();
        {
            // The inner scope destroys this provider, so the second one can know the old
            // fingerprint only from the saved record.
            auto p = makeProvider();
            VH_CO_VERIFY(co_await p->connectToDevice(dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort)));
            co_await p->disconnectDevice();
        }
        QString error;
        // The new certificate stays for the slots that follow. They are not disturbed, as each
        // begins with new preferences that hold no fingerprint.
        VH_CO_VERIFY2(m_dac->replaceCertificate(&error), qPrintable(error));
        auto p = makeProvider();
        VH_CO_VERIFY(!co_await p->connectToDevice(dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort)));
        VH_CO_COMPARE(p->errorMessage(), std::optional<QString>(DacDeviceProvider::kCertificateChanged));
        VH_CO_VERIFY(!p->isConnected());
    }

    // Once a DAC has answered over HTTPS, a failure there must not send the provider to plain
    // HTTP. The first half counts connections on port 80 while HTTPS breaks down. The second half
    // shows that a DAC with plain HTTP only can still be used.
    QCoro::Task<> plainHttpOnlyBeforeHttpsBody()
    {
        // Whatever listens on the HTTPS DAC's plain-HTTP port only counts who comes.
        QTcpServer plainPort;
        int reached = 0;
        QObject::connect(&plainPort, &QTcpServer::newConnection, &plainPort, [&] {
            // One signal can stand for several waiting sockets, so the loop empties the queue and
            // counts each of them.
            while (QTcpSocket *socket = plainPort.nextPendingConnection()) {
                ++reached;
                socket->abort();
                socket->deleteLater();
            }
        });
        // Needs permission to listen on port 80, as does the plain DAC further down. Where the
        // system refuses, the check fails with the socket's own error text.
        VH_CO_VERIFY2(plainPort.listen(QHostAddress(kDacDeviceProviderDacHost), 80), qPrintable(plainPort.errorString()));
        // Clears the faults in its destructor, so they go even when a check ends the body early.
        // Otherwise the shared simulator would keep hanging up on later slots.
        struct Healed {
            SimDac *dac;
            ~Healed() { dac->clearFaults(); }
        } healed{m_dac.get()};
        const ServiceInfo dac = dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort);

        // No record yet: the session answered over HTTPS, and its key is what the record gets
        // when the DAC's identity first saves it.
        {
            auto p = makeProvider();
            VH_CO_VERIFY(co_await p->connectToDevice(dac));
            QList<int> identity{102};
            for (char c : QByteArrayLiteral("DAC-R6PRO V2.0.1"))
                identity << int(uchar(c));
            m_dac->reportTunnel(identity);
            VH_CO_VERIFY(co_await waitFor([&] {
                // The record is looked for on every round, since it does not exist until the
                // identity report has saved it.
                const auto record = store().findConfiguredDeviceInfo(dac);
                return record && record->value(QStringLiteral("netRemoteCertSha256")).toString().toLatin1() == m_dac->certificateFingerprint();
            }, 4000));
            VH_CO_COMPARE(store().findConfiguredDeviceInfo(dac)->value(QStringLiteral("netRemoteScheme")).toString(), QStringLiteral("https"));
            // Port 443 now hangs up on every request: the session's calls fail, none goes to plain HTTP.
            const std::optional<QString> mute = m_dac->nodeXml(QStringLiteral("netRemote.sys.audio.mute"));
            m_dac->https().setFault(QString(), devicesim::Fault::hangUp());
            // Asks for the opposite of the present mute state. A command that got through would
            // change the node, and the comparison with the value read before would show it.
            VH_CO_VERIFY(!co_await p->setMuted(dac, !p->isMuted()));
            VH_CO_COMPARE(m_dac->nodeXml(QStringLiteral("netRemote.sys.audio.mute")), mute);
            co_await p->disconnectDevice();
        }
        // The record holds the key: a new connect fails the same way.
        {
            auto p = makeProvider();
            VH_CO_VERIFY(!co_await p->connectToDevice(dac));
            VH_CO_VERIFY(!p->isConnected());
        }
        // Covers the working session, the failed mute and the failed new connect together.
        VH_CO_COMPARE(reached, 0);
        m_dac->clearFaults();

        // A DAC that never answered HTTPS keeps working on plain HTTP, and its record says so.
        devicesim::SimDacConfig config;
        config.address = QHostAddress(kPlainDacHost);
        // The same port number as the counting listener above. The different loopback address
        // keeps the two from clashing.
        config.httpPort = 80;
        config.httpsPort = 0;
        config.pin = kDacDeviceProviderPin;
        config.notifyHoldMs = 500;
        // Declared before the provider that uses it, so it is destroyed after that provider.
        SimDac plainDac(config);
        QString error;
        VH_CO_VERIFY2(plainDac.start(&error), qPrintable(error));
        // The entry names port 443, where this DAC does not listen. The connect has to find port
        // 80 by itself, and the record must then change to it. The serial number of its own keeps
        // this record apart from that of the HTTPS DAC.
        const ServiceInfo plain = dacEntry(kPlainDacHost, 443, QStringLiteral("DACSN0002"));
        store().saveConfiguredDevice(plain);
        auto p = makeProvider();
        VH_CO_VERIFY2(co_await p->connectToDevice(plain), qPrintable(p->errorMessage().value_or(QString())));
        const QVariantMap record = *store().findConfiguredDeviceInfo(plain);
        VH_CO_COMPARE(record.value(QStringLiteral("netRemoteScheme")).toString(), QStringLiteral("http"));
        VH_CO_COMPARE(record.value(QStringLiteral("netRemotePort")).toInt(), 80);
        // Plain HTTP shows no certificate, so there is no fingerprint to keep.
        VH_CO_VERIFY(!record.contains(QStringLiteral("netRemoteCertSha256")));
        VH_CO_VERIFY(co_await p->setMuted(plain, true));
        VH_CO_COMPARE(plainDac.nodeXml(QStringLiteral("netRemote.sys.audio.mute")), std::optional<QString>(QStringLiteral("<u8>1</u8>")));
        co_await p->disconnectDevice();
    }

    QCoro::Task<> volumeMuteAndPortBody()
    {
        saveDac();
        auto p = makeProvider();
        // The Device tab's card sets the volume on a device entry: it connects first.
        const bool set = co_await p->setVolume(dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort), 75.0);
        VH_CO_VERIFY2(set, qPrintable(p->errorMessage().value_or(QString())));
        // The raw scale runs backwards from 0, the loudest, to 600: 75 percent gives 600 x (1 -
        // 0.75) = 150.
        VH_CO_COMPARE(m_dac->volumeRaw(), 150);
        VH_CO_COMPARE(p->playback().volumeRaw, std::optional<int>(150));
        VH_CO_COMPARE(p->volumePercent(), 75.0);

        VH_CO_VERIFY(co_await p->setMuted(dacEntry(kDacDeviceProviderDacHost, kDacDeviceProviderHttpsPort), true));
        VH_CO_VERIFY(p->isMuted() && p->playback().muted);
        VH_CO_COMPARE(m_dac->nodeXml(QStringLiteral("netRemote.sys.audio.mute")), std::optional<QString>(QStringLiteral("<u8>1</u8>")));

        VH_CO_VERIFY(co_await p->setOutputPort(DacOutputPort::aux));
        VH_CO_COMPARE(m_dac->outputPortCode(), 1);
        VH_CO_VERIFY(p->playback().outputPort == DacOutputPort::aux);

        // The DAC never confirms the port: the old one comes back.
        m_dac->setTunnelScript(101, SimDac::TunnelScript::silent);
        // Command 101 gets no answer now, so the change to xlr ends with false and aux, set just
        // before, must be shown again.
        VH_CO_VERIFY(!co_await p->setOutputPort(DacOutputPort::xlr));
        VH_CO_VERIFY(p->playback().outputPort == DacOutputPort::aux);

        // A report of another command while the volume query waits answers nothing: the
        // setting stays unconfirmed and the volume before it comes back.
        m_dac->setTunnelScript(103, SimDac::TunnelScript::otherCommand);
        // Takes a fraction from 0 to 1, whereas setVolume() takes percent. Here 0.5 stands for raw
        // 300, which must give way to 150 again.
        VH_CO_VERIFY(!co_await p->setNetRemoteVolumePercent(0.5));
        VH_CO_COMPARE(p->playback().volumeRaw, std::optional<int>(150));

        // A disconnect while the query waits ends it at once.
        m_dac->setTunnelScript(103, SimDac::TunnelScript::silent);
        QElapsedTimer clock;
        clock.start();
        bool finished = false;
        bool result = true;
        // The lambda is itself a coroutine, and its captures live in the lambda object, not in the
        // coroutine's frame. It therefore needs a name that outlives the task, as do finished and
        // result, which it writes through references.
        auto pending = [&]() -> QCoro::Task<> {
            result = co_await p->setNetRemoteVolumePercent(0.25);
            finished = true;
        };
        auto task = pending();
        // A fraction of 0.25 gives 600 x 0.75 = 450. The pending value shows that the request has
        // begun.
        VH_CO_VERIFY(co_await waitFor([&] { return p->pendingVolumeRaw() == 450; }, 2000));
        // Gives the request time to get as far as its query, so that the disconnect meets it
        // waiting for the answer.
        co_await QCoro::sleepFor(150ms);
        co_await p->disconnectDevice();
        VH_CO_VERIFY(co_await waitFor([&] { return finished; }, 1000));
        VH_CO_VERIFY(!result);
        co_await std::move(task);
        // Both scripts go back to normal answers, because the simulator is shared and init() does
        // not touch them.
        m_dac->setTunnelScript(101, SimDac::TunnelScript::answer);
        m_dac->setTunnelScript(103, SimDac::TunnelScript::answer);
    }

    QCoro::Task<> undokDiscoveryBody()
    {
        ServiceInfo found = dacEntry(QStringLiteral("127.0.147.21"), 9999, QStringLiteral("UNDOK-SN"));
        found.name = QStringLiteral("Living Room DAC-R4PRO");
        int disposed = 0;
        // The script's values are, in order, the devices found, the delay in ms, whether the start
        // fails, and the counter for disposals.
        DacUndokDiscoveryService service(scripted({{found}, 20, false, &disposed}));
        QElapsedTimer clock;
        clock.start();
        QList<ServiceInfo> list = co_await service.discover(1800ms);
        VH_CO_COMPARE(list.size(), qsizetype(1));
        VH_CO_VERIFY(clock.elapsed() < 1500); // the first one found ends the search
        VH_CO_COMPARE(disposed, 1);
        // Silent: the time runs out with nothing; a failing start is passed on, disposed too.
        list = co_await DacUndokDiscoveryService(scripted({{}, 0, false, &disposed})).discover(100ms);
        // Running out of time is not an error: the result is an empty list, whereas a failing
        // start throws.
        VH_CO_VERIFY(list.isEmpty());
        bool threw = false;
        try {
            // The temporary service lives until the end of the full expression, so it outlasts the
            // search awaited on it.
            co_await DacUndokDiscoveryService(scripted({{}, 0, true, &disposed})).discover(100ms);
        } catch (const std::exception &) {
            threw = true;
        }
        VH_CO_VERIFY(threw);
        // One disposal for each of the three searches: with a find, silent, and with a failed
        // start. The last proves that the scanner is released before the exception is passed on.
        VH_CO_COMPARE(disposed, 3);
    }

    QCoro::Task<> startupReconnectBody()
    {
        // The saved DAC is found by UNDOK at its current address; the record keeps its port.
        store().saveConfiguredDevice(dacEntry(QStringLiteral("127.0.147.99"), kDacDeviceProviderHttpsPort));
        auto p = makeProvider();
        ServiceInfo announced = dacEntry(kDacDeviceProviderDacHost, 80, QString());
        // The empty string given to dacEntry() would still be a serial number that is set; the
        // reset makes it absent. The match with the record then has to come from the name, which
        // differs in case.
        announced.sn.reset();
        announced.name = QStringLiteral("control dac-r4pro");
        announced.attributes.insert(QStringLiteral("udn"), QStringLiteral("uuid:1234"));
        // Has to replace the silent scanner before initialize(), which runs the search.
        p->discovery().setScannerFactory(scripted({{announced}, 10, false, nullptr}));
        co_await p->initialize();
        co_await p->initialize(); // the same, finished future
        VH_CO_VERIFY2(p->isConnected(), qPrintable(p->errorMessage().value_or(QString())));
        VH_CO_COMPARE(p->connectedDevice()->address, kDacDeviceProviderDacHost);
        // The announcement says port 80, so this port can only come from the record. The serial
        // number below comes from there too, as the announcement has none.
        VH_CO_COMPARE(p->connectedDevice()->port, qint64(kDacDeviceProviderHttpsPort));
        VH_CO_COMPARE(p->connectedDevice()->sn, std::optional<QString>(QStringLiteral("DACSN0001")));
        VH_CO_COMPARE(p->connectedDevice()->attributes.value(QStringLiteral("dacConfigured")), QStringLiteral("true"));
        co_await p->disconnectDevice();
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimDacConfig config;
        config.address = QHostAddress(kDacDeviceProviderDacHost);
        // No plain HTTP here. This also leaves port 80 of the address free for the listener in
        // plainHttpOnlyBeforeHttpsBody().
        config.httpPort = 0;
        config.httpsPort = kDacDeviceProviderHttpsPort;
        config.pin = kDacDeviceProviderPin;
        // Keeps the wait for a notification short, so a loop told to stop soon gets the answer at
        // which it ends.
        config.notifyHoldMs = 500;
        m_dac = std::make_unique<SimDac>(config);
        QString error;
        QVERIFY2(m_dac->start(&error), qPrintable(error));
        // Set on the one client of the process, so it would reach other test classes if
        // cleanupTestCase() did not clear it.
        DacNetRemoteClient::instance().setPinSource([] { return kDacDeviceProviderPin; });
    }
    void cleanupTestCase()
    {
        DacNetRemoteClient::instance().setPinSource({});
        m_dac.reset();
    }
    // Each slot gets a preferences file with its own name, so no record and no kept fingerprint
    // passes from one slot to the next.
    void init()
    {
        m_prefs = std::make_unique<PreferencesUtils>(m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())), &m_secrets);
        m_prefs->init();
    }
    void cleanup() { m_prefs.reset(); }

    // The number limits the whole body. The lambda only passes on the body's task and is not a
    // coroutine itself.
    void connectsAndReadsPlayback() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return connectsAndReadsPlaybackBody(); }, 20000); }
    void identityIsSaved() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return identityIsSavedBody(); }, 15000); }
    void connectFailures() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return connectFailuresBody(); }, 20000); }
    void replacedCertificate() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return replacedCertificateBody(); }, 20000); }
    void plainHttpOnlyBeforeHttps() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return plainHttpOnlyBeforeHttpsBody(); }, 30000); }
    void volumeMuteAndPort() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return volumeMuteAndPortBody(); }, 30000); }
    // Works with scripted scanners only and needs no simulator.
    void undokDiscovery() { VH_RUN_CORO(undokDiscoveryBody()); }
    void startupReconnect() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return startupReconnectBody(); }, 15000); }
    void resetsOnDisconnectAndFailedConnect() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return resetsBody(); }, 30000); }
    void immediateRefreshesQueueOneReason() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return queuedRefreshBody(); }, 20000); }

    void sameDeviceAndNames()
    {
        ServiceInfo a = dacEntry(QStringLiteral("10.0.0.5"), 443, QStringLiteral("A1"));
        ServiceInfo b = dacEntry(QStringLiteral("10.0.0.5"), 443, QStringLiteral("B2"));
        QVERIFY(!DacDeviceProvider::_isSameDevice(a, b)); // serial numbers decide alone
        b.sn.reset();
        // With one serial number missing, the rest of the entry decides, and it is alike in both.
        QVERIFY(DacDeviceProvider::_isSameDevice(a, b));
        // A leading Control is dropped and the rest put in lower case, but only when something
        // remains: Control alone stays control. A blank name gives no value, so two nameless
        // devices cannot match by name.
        QCOMPARE(DacDeviceProvider::_normalizeMatchName(QStringLiteral("Control DAC-R4")), std::optional<QString>(QStringLiteral("dac-r4")));
        QCOMPARE(DacDeviceProvider::_normalizeMatchName(QStringLiteral("Control")), std::optional<QString>(QStringLiteral("control")));
        QCOMPARE(DacDeviceProvider::_normalizeMatchName(QStringLiteral("  ")), std::nullopt);
    }

    void undokMerge()
    {
        DacDeviceProvider p;
        QVariantMap record{{QStringLiteral("name"), QStringLiteral("Study DAC")}, {QStringLiteral("model"), QStringLiteral("DAC-R2")},
                           {QStringLiteral("sn"), QStringLiteral("REC-SN")}, {QStringLiteral("address"), QStringLiteral("10.0.0.9")}};
        ServiceInfo entry = dacEntry(QStringLiteral("10.0.0.44"), 5555, QStringLiteral("OTHER"));
        entry.name = QStringLiteral("study dac");
        p.setUndokDevices({entry});
        // The serial numbers differ, but the names contain one another.
        QVERIFY(p._findUndokDeviceForInfo(record).has_value());
        const ServiceInfo merged = DacDeviceProvider::_mergeConfiguredInfoWithUndok(record, entry);
        // The merge takes the address from the announcement and keeps the record's name, model and
        // serial number. The port 5555 is not taken over either: the record has none, so the
        // default 443 is used.
        QCOMPARE(merged.address, QStringLiteral("10.0.0.44"));
        QCOMPARE(merged.name, QStringLiteral("Study DAC"));
        QCOMPARE(merged.model, std::optional<QString>(QStringLiteral("DAC-R2")));
        QCOMPARE(merged.sn, std::optional<QString>(QStringLiteral("REC-SN")));
        QCOMPARE(merged.port, qint64(443));
        QCOMPARE(merged.attributes.value(QStringLiteral("dacConfigured")), QStringLiteral("true"));
        entry.name = QStringLiteral("Kitchen");
        p.setUndokDevices({entry});
        // Neither name contains the other now, and the serial numbers differ as before, so nothing
        // ties the two together.
        QVERIFY(!p._findUndokDeviceForInfo(record).has_value());
        QCOMPARE(DacDeviceProvider::_deviceFromInfo(record)->port, qint64(443));
        // A record without an address describes no device that could be reached, so there is no
        // result.
        QVERIFY(!DacDeviceProvider::_deviceFromInfo({{QStringLiteral("name"), QStringLiteral("x")}}).has_value());
    }

    // With neither a record nor a port in the entry the target falls back to the defaults. The
    // scheme stays unset, because no session has yet shown which one the DAC speaks.
    void targetWithoutSession()
    {
        DacDeviceProvider p;
        p.setStore(store());
        const auto target = p._resolveNetRemoteTarget(dacEntry(QStringLiteral("10.0.0.7"), 0, QStringLiteral("NOREC")));
        QCOMPARE(target.port, 443);
        QCOMPARE(target.fsapiPath, QStringLiteral("/fsapi"));
        QCOMPARE(target.scheme, std::nullopt);
    }

    // Failures that mean nobody answered share one text, a changed certificate has its own, and
    // anything else is shown as it came. The telling words are found anywhere in the message, with
    // or without the request's name in front.
    void connectionErrorText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << "DAC CREATE_SESSION failed: Connection refused" << DacDeviceProvider::kUnreachable;
        QTest::newRow("timed out") << "operation timed out" << DacDeviceProvider::kUnreachable;
        QTest::newRow("unreachable") << "DAC CREATE_SESSION failed: DAC endpoint unreachable (port: 443)" << DacDeviceProvider::kUnreachable;
        QTest::newRow("other") << "DAC CREATE_SESSION failed: CREATE_SESSION status FS_AUTH_FAIL"
                               << "DAC CREATE_SESSION failed: CREATE_SESSION status FS_AUTH_FAIL";
        QTest::newRow("certificate") << "DAC CREATE_SESSION failed: DAC certificate changed" << DacDeviceProvider::kCertificateChanged;
    }
    void connectionErrorText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DacDeviceProvider::_buildConnectionErrorMessage(nullptr, text), shown);
    }

    void scales()
    {
        QCOMPARE(DacDeviceProvider::_volumeRawToPercent(0), 100.0);
        QCOMPARE(DacDeviceProvider::_volumeRawToPercent(600), 0.0);
        QCOMPARE(DacDeviceProvider::_volumeRawToPercent(300), 50.0);
        // Raw 5 is 100 - 5 / 600 x 100 = 99.1667 percent, so the fraction is kept and not rounded
        // to whole percents.
        QVERIFY(qAbs(DacDeviceProvider::_volumeRawToPercent(5) - 99.1666666) < 1e-4);
        QCOMPARE(DacDeviceProvider::_volumePercentToRaw(37.5), 375);
        // By plain proportion 37.4 percent would be 375.6. The result is 375, the same as for 37.5
        // percent, and not 376.
        QCOMPARE(DacDeviceProvider::_volumePercentToRaw(37.4), 375);
        // Maps the range 0 to 255 onto 0 to 600. By plain proportion 128 would be about 301.2, but
        // the expected result is 300.
        QCOMPARE(DacDeviceProvider::_legacyVolumeRawToProtocolRaw(128), std::optional<int>(300));
        QCOMPARE(DacDeviceProvider::_legacyVolumeRawToProtocolRaw(255), std::optional<int>(600));
        QCOMPARE(DacDeviceProvider::_legacyVolumeRawToProtocolRaw(0), std::optional<int>(0));
        // Small values count as seconds and large ones as milliseconds: 240 becomes 240000, while
        // 245000 stays.
        QCOMPARE(DacDeviceProvider::_decodeDuration(240), std::optional<int>(240000));
        QCOMPARE(DacDeviceProvider::_decodeDuration(245000), std::optional<int>(245000));
        QCOMPARE(DacDeviceProvider::_decodeDuration(0), std::optional<int>(0));
        // The largest unsigned 32-bit value and -1 both mean that there is no source, so neither
        // may end up as an id.
        QCOMPARE(DacDeviceProvider::_decodeSourceId(4294967295LL), std::nullopt);
        QCOMPARE(DacDeviceProvider::_decodeSourceId(-1), std::nullopt);
    }

    // Each new request makes the value before it stale: after the three calls 260 is pending, and
    // 300 and 280 are stale. Late echoes of the stale values are refused, so the volume shown does
    // not jump back. The echo of 260 is taken and settles the pending value.
    void staleVolumeEchoes()
    {
        DacDeviceProvider p;
        p._beginVolumeRequest(300);
        p._beginVolumeRequest(280);
        p._beginVolumeRequest(260);
        QVERIFY(!p._acceptRemoteVolumeRaw(300, false));
        QVERIFY(!p._acceptRemoteVolumeRaw(280, false));
        QVERIFY(p._acceptRemoteVolumeRaw(260, false));
        QCOMPARE(p.pendingVolumeRaw(), std::nullopt);
        QVERIFY(!p._acceptRemoteVolumeRaw(280, false)); // still stale until the request finishes
        // The stale set keeps the eight newest values.
        for (int raw = 10; raw <= 90; raw += 10)
            p._rememberStaleVolumeRaw(raw);
        // The set held 300 and 280, and nine more values make eleven. The three oldest, 300, 280
        // and 10, drop out, which leaves 20 to 90 with the newest at the end.
        QCOMPARE(p.staleVolumeRaws().size(), qsizetype(8));
        QVERIFY(!p.staleVolumeRaws().contains(300));
        QCOMPARE(p.staleVolumeRaws().back(), 90);
    }

    // Full http and https addresses pass unchanged, and a path from the root is put on the DAC's
    // own address. The rest give no address. Two slashes have to be told from one: they name a
    // host, not a path on the DAC.
    void artworkAddresses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("path with query") << "/cover?x=1" << "https://10.0.0.5:443/cover?x=1";
        QTest::newRow("absolute https") << "https://img.example.com/a.jpg" << "https://img.example.com/a.jpg";
        QTest::newRow("absolute http") << "http://10.0.0.5/a.jpg" << "http://10.0.0.5/a.jpg";
        QTest::newRow("relative") << "cover.jpg" << QString();
        QTest::newRow("file") << "file:///x.png" << QString();
        QTest::newRow("asset") << "assets/x.png" << QString();
        QTest::newRow("protocol-relative") << "//evil.example/x.png" << QString();
    }
    void artworkAddresses()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        DacDeviceProvider p;
        const auto url = p._resolveArtworkUrl(value, QStringLiteral("10.0.0.5"), 443, std::nullopt);
        // A refused address has no value and is compared as an empty string, which is what the
        // table gives for it.
        QCOMPARE(url.value_or(QString()), expected);
    }

    void notificationBatch()
    {
        // A list that switches the source then names a title: the new source and title, every
        // other track field empty, and a format report after the switch is taken once.
        DacDeviceProvider p;
        DacDeviceProvider::Timings t;
        // Makes the refresh that follows a source switch come due within the short wait at the end
        // of the test.
        t.delayedRefresh = 1ms;
        p.setTimings(t);
        DacPlaybackState start;
        start.sourceId = 1;
        start.title = QStringLiteral("Old");
        start.artist = QStringLiteral("Old Artist");
        start.durationMs = 1000;
        p.setPlayback(start);
        const int revision = p.sourceRevision();
        const QString tunnel = QStringLiteral("netRemote.platform.tunnel.app");
        QList<int> format{100, 'D', 'S', 'D', 0x00, 0x2B, 0x11, 0x00}; // DSD 2822400 = 44100 x 64
        // After the command number come three letters and the rate in four bytes, high byte first:
        // 00 00 AC 44 is 44100.
        QList<int> format2{100, 'P', 'C', 'M', 0x00, 0x00, 0xAC, 0x44};
        // The tunnel node carries its bytes as decimal numbers with commas between them, so the
        // first report begins 100,68,83,68.
        auto asText = [](const QList<int> &bytes) {
            QStringList parts;
            for (int b : bytes)
                parts << QString::number(b);
            return QVariant(parts.join(u','));
        };
        // The order of the list matters. The switch comes first and empties the old track, and the
        // title then lands in the emptied state. The other way round the switch would wipe the new
        // title.
        p._applyNetRemoteNotifies({{QStringLiteral("netRemote.sys.mode"), QVariant(qint64(3))},
                                   {QStringLiteral("netRemote.play.info.name"), QVariant(QStringLiteral("New Song"))},
                                   {tunnel, asText(format)},
                                   {tunnel, asText(format2)}});
        const DacPlaybackState &pb = p.playback();
        QCOMPARE(pb.sourceId, std::optional<int>(3));
        QCOMPARE(pb.title, std::optional<QString>(QStringLiteral("New Song")));
        // Artist and duration belonged to the old source and no entry in the list replaces them,
        // so they must be absent and not left over.
        QCOMPARE(pb.artist, std::nullopt);
        QCOMPARE(pb.durationMs, std::nullopt);
        QVERIFY(pb.audioInfo.has_value());
        // Comes from the first of the two reports. The PCM report behind it, in the same list,
        // must not replace it.
        QCOMPARE(pb.audioInfo->compactLabel(), QStringLiteral("DSD64"));
        QVERIFY(!pb.audioInfo->isStale);
        // One switch counts once, however many entries follow it in the list.
        QCOMPARE(p.sourceRevision(), revision + 1);
        QTest::qWait(50); // the delayed refresh finds no DAC and ends
    }
};

// Registers this class with the runner too; its moc file follows for the same reason, a Q_OBJECT
// class defined in a source file.
VH_TEST_CLASS(DacDeviceProviderTest)
#include "dac_device_provider_test.moc"
