/*
 * Runs a DacDeviceProvider against a simulated DAC and checks Bluetooth status, play commands,
 * seeks and input source changes from both ends: the provider's state and the request log the
 * simulator keeps. The network slots hand a coroutine body to runCoro with a time limit; a body
 * gets a connected provider from connected(), scripts the simulator, and then reads the state or
 * counts what was sent. The simulator and the client's pin source are shared by the whole class,
 * so init() sets the simulator's main nodes back and gives each slot its own preferences file. The
 * last slots call static helpers of the provider and need no network.
 */
#include "providers/dac_device_provider.h"

#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/dac_netremote_client.h"
#include "data/services/dac_netremote_list_item.h"
#include "dac/sim_dac.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

#include <memory>

using devicesim::SimDac;
using namespace std::chrono_literals;

namespace {

// The simulator binds this address and the saved record names it. The other DAC test uses the same
// port number on another loopback address, so it is the address that keeps the two apart.
const QString kDacHost = QStringLiteral("127.0.148.20");
const quint16 kHttpsPort = 7443;
// Goes into the simulator's config and into the client's pin source, so both ends hold the same
// value.
const QString kPin = QStringLiteral("4712");

// Builds the entry for the saved record as well as for the connectToDevice() calls, so both carry
// the same serial number, address and port.
ServiceInfo dacEntry()
{
    ServiceInfo d;
    d.name = QStringLiteral("Control DAC-R4PRO");
    d.address = kDacHost;
    d.hostName = kDacHost;
    d.port = kHttpsPort;
    d.model = QStringLiteral("DAC-R4PRO");
    d.sn = QStringLiteral("DACSN0048");
    return d;
}

// Polls the condition every 10 ms and gives true as soon as it holds. The condition is tested
// before the clock, so one that already holds returns without a sleep. False is the only sign that
// the time ran out, so callers must check the result. What the condition captures by reference has
// to live until the task ends; callers ensure this by awaiting it at once.
QCoro::Task<bool> waitFor(std::function<bool()> condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > vhtest::waitBudget(ms))
            co_return false;
        // Awaiting gives the event loop its turn. A blocking sleep would hold up the very replies
        // and timers the condition waits for.
        co_await QCoro::sleepFor(10ms);
    }
    co_return true;
}

// Finds nothing: the saved record gives the address.
class SilentScanner : public DacUndokDiscoveryService::Scanner {
public:
    // Completes at once and reports no device, so a search ends when its time runs out, which
    // makeProvider() sets to 50 ms.
    QCoro::Task<> startScanning() override { co_return; }
    QList<ServiceInfo> discoveredDevices() const override { return {}; }
    QCoro::Task<> dispose() override { co_return; }
};

} // namespace

// The DAC's Bluetooth link, play controls, seeks and input sources against the simulated DAC
// over HTTPS on loopback.
class DacDeviceProviderInputsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Made anew by init() for each slot and dropped by cleanup(). The store given to a provider is
    // built on this raw pointer, so a provider must not use its store after cleanup(); the bodies
    // own their provider and destroy it when they end.
    std::unique_ptr<PreferencesUtils> m_prefs;
    SecretStore m_secrets{SecretStore::Backend::MemoryOnly};
    // Started once and shared by all slots. init() sets back the nodes it names; others, such as
    // the play status that playControlsBody() writes, carry over to the next slot.
    std::unique_ptr<SimDac> m_dac;

    // Counts logged requests whose path contains part and, with a value given, only those whose
    // value parameter equals it. The default QString() is null and means no filter, which is not
    // the same as an empty string. For example, SET/netRemote.play.control with value 4 counts the
    // previous commands and passes over a pause, which goes out as 2. The count covers everything
    // since the last clearRequests(), so bodies clear the log just before the step they measure.
    int requestsTo(const QString &part, const QString &value = QString()) const
    {
        int n = 0;
        for (const auto &r : m_dac->requests())
            if (r.path.contains(part) && (value.isNull() || r.queryValue(QStringLiteral("value")) == value))
                ++n;
        return n;
    }
    // Counts the GET_MULTIPLE requests that ask for the mode node and nothing else, which is how a
    // source change reads its key back. A request that names the mode among other nodes is left
    // out by the size test, so it cannot disturb the count in setSourceBody().
    int modeReads() const
    {
        int n = 0;
        for (const auto &r : m_dac->requests())
            if (r.path.endsWith(QLatin1String("GET_MULTIPLE")) && r.query.allQueryItemValues(QStringLiteral("node")).size() == 1
                && r.queryValue(QStringLiteral("node")) == QLatin1String("netRemote.sys.mode"))
                ++n;
        return n;
    }

    // The record is saved before the provider exists, and the silent scanner is in place before
    // anything is loaded. QCoro::waitFor is the library's function, not the one above: it runs an
    // event loop until the task ends, so this plain function can call a coroutine.
    std::unique_ptr<DacDeviceProvider> makeProvider()
    {
        DacDeviceStateStore store(m_prefs.get());
        store.saveConfiguredDevice(dacEntry(), DacSaveOptions());
        auto p = std::make_unique<DacDeviceProvider>();
        p->setStore(store);
        DacDeviceProvider::Timings t;
        // No periodic reads: a poll's read in flight would turn the tests' own reads away.
        t.playbackPoll = 60s;
        t.positionPoll = 60s;
        t.discovery = 50ms;
        // Fields not set above keep their defaults, among them sourceReadBack, which
        // setSourceBody() widens for one step.
        p->setTimings(t);
        p->discovery().setScannerFactory([](auto, auto, QString, std::chrono::milliseconds) -> std::unique_ptr<DacUndokDiscoveryService::Scanner> {
            return std::make_unique<SilentScanner>();
        });
        QCoro::waitFor(p->loadConfiguredDevices());
        return p;
    }

    // Connected, with the reads of the connect finished.
    QCoro::Task<std::unique_ptr<DacDeviceProvider>> connected()
    {
        auto p = makeProvider();
        // Both failures, no connection and reads that do not finish in time, come back as a null
        // provider. Each body checks for that with VH_CO_VERIFY(p) before it goes on.
        const bool ok = co_await p->connectToDevice(dacEntry());
        if (!ok)
            co_return std::unique_ptr<DacDeviceProvider>();
        // Refresh flags that are down do not prove a read has happened, as a read not yet started
        // leaves its flag down too. The filled source list and the known output port show that the
        // reads delivered something. There is no such proof for Bluetooth here, so a body that
        // needs its value waits for it separately.
        const bool settled = co_await waitFor([&] {
            return !p->isRefreshingPlayback() && !p->isRefreshingBluetooth() && !p->isRefreshingSourceModes() && !p->sourceModes().isEmpty()
                   && p->playback().outputPort.has_value();
        }, 10000);
        if (!settled)
            co_return std::unique_ptr<DacDeviceProvider>();
        co_return p;
    }

    // ---- Bluetooth

    QCoro::Task<> bluetoothStatusBody()
    {
        // The second item is the linked one, whatever the status node says.
        m_dac->setBluetoothStatus(0);
        m_dac->setBluetoothDevices({{QStringLiteral("Old Phone"), 0}, {QStringLiteral("Anna's Phone"), 1}});
        auto p = co_await connected();
        VH_CO_VERIFY(p);
        VH_CO_VERIFY(co_await waitFor([&] { return p->bluetoothConnected().has_value(); }, 5000));
        // Status 0 alone would mean not linked, so true must come from the 1 beside the second
        // item. Looking at the first item only would give false.
        VH_CO_COMPARE(p->bluetoothConnected(), std::optional<bool>(true));

        // An empty list with status 2: linked; status 0: not.
        m_dac->setBluetoothDevices({});
        m_dac->setBluetoothStatus(0);
        VH_CO_VERIFY(co_await p->refreshBluetoothStatus(QStringLiteral("test")));
        VH_CO_COMPARE(p->bluetoothConnected(), std::optional<bool>(false));
        m_dac->setBluetoothStatus(2);
        VH_CO_VERIFY(co_await p->refreshBluetoothStatus(QStringLiteral("test")));
        VH_CO_COMPARE(p->bluetoothConnected(), std::optional<bool>(true));

        // Neither node: false, the value stays.
        m_dac->setBluetoothStatus(std::nullopt);
        m_dac->setBluetoothDeviceListMissing(true);
        // The count below covers the two refreshes that follow. The first asks for the list and
        // finds it missing, the second must not ask, which makes 1.
        m_dac->clearRequests();
        VH_CO_VERIFY(!co_await p->refreshBluetoothStatus(QStringLiteral("test")));
        VH_CO_COMPARE(p->bluetoothConnected(), std::optional<bool>(true));
        VH_CO_VERIFY(!p->isBluetoothDeviceListSupported());
        // The missing list node is not asked again while this connection lasts.
        VH_CO_VERIFY(!co_await p->refreshBluetoothStatus(QStringLiteral("test")));
        VH_CO_COMPARE(requestsTo(QStringLiteral("connectedDevices")), 1);

        // A phone that links is reported by notification, and read then.
        m_dac->setBluetoothStatus(0);
        // The list node is still marked as missing here, so this value comes from the status node
        // alone.
        VH_CO_VERIFY(co_await p->refreshBluetoothStatus(QStringLiteral("test")));
        VH_CO_COMPARE(p->bluetoothConnected(), std::optional<bool>(false));
        m_dac->connectPhone(QStringLiteral("Anna's Phone"));
        VH_CO_VERIFY(co_await waitFor([&] { return p->bluetoothConnected() == true; }, 5000));

        // The next connect reads the list again.
        m_dac->setBluetoothDeviceListMissing(false);
        co_await p->disconnectDevice();
        // Tests for no value at all: after a disconnect the link is unknown, which is different
        // from known to be down.
        VH_CO_VERIFY(!p->bluetoothConnected());
        m_dac->clearRequests();
        VH_CO_VERIFY(co_await p->connectToDevice(dacEntry()));
        VH_CO_VERIFY(co_await waitFor([&] { return p->bluetoothConnected().has_value(); }, 5000));
        VH_CO_VERIFY(p->isBluetoothDeviceListSupported());
        // A lower bound is enough. What counts is that the missing list of the previous connection
        // no longer keeps the node from being asked.
        VH_CO_VERIFY(requestsTo(QStringLiteral("connectedDevices")) >= 1);
        co_await p->disconnectDevice();
    }

    // Shows that triggers during a running read collapse into one. The first read is started
    // detached and is still waiting for its answer when the next line runs. The second and third
    // calls return false and together cause one further read, so the log shows 1 + 1 = 2 requests
    // and not 3.
    QCoro::Task<> bluetoothQueueBody()
    {
        auto p = co_await connected();
        VH_CO_VERIFY(p);
        m_dac->clearRequests();
        runDetached(p->refreshBluetoothStatus(QStringLiteral("first")), QStringLiteral("test"));
        VH_CO_VERIFY(p->isRefreshingBluetooth());
        // Two triggers meanwhile: one more read afterwards.
        VH_CO_VERIFY(!co_await p->refreshBluetoothStatus(QStringLiteral("second")));
        VH_CO_VERIFY(!co_await p->refreshBluetoothStatus(QStringLiteral("third")));
        VH_CO_VERIFY(co_await waitFor([&] { return requestsTo(QStringLiteral("connectedDevices")) == 2 && !p->isRefreshingBluetooth(); }, 8000));
        // A count of 2 could still rise. The pause gives a third read, if one had been queued,
        // time to appear before the count is compared again.
        co_await QCoro::sleepFor(300ms);
        VH_CO_COMPARE(requestsTo(QStringLiteral("connectedDevices")), 2);
        co_await p->disconnectDevice();
    }

    // ---- Play controls and seeks

    QCoro::Task<> playControlsBody()
    {
        auto p = co_await connected();
        VH_CO_VERIFY(p);
        // Status 4 counts as playing: toggle pauses.
        DacPlaybackState::Changes c;
        c.playStatus = 4;
        // Set in the provider alone, without telling the simulator, so the toggle has to decide by
        // the provider's own state. copyWith() changes the fields set in c and keeps the others.
        p->setPlayback(p->playback().copyWith(c));
        m_dac->clearRequests();
        VH_CO_VERIFY(co_await p->sendPlayPause());
        // Commands and states are numbered differently: command 2 pauses, while status 3 says
        // paused and status 2 says playing.
        VH_CO_COMPARE(requestsTo(QStringLiteral("SET/netRemote.play.control"), QStringLiteral("2")), 1);
        VH_CO_COMPARE(p->playback().playStatus, std::optional<int>(3));
        VH_CO_VERIFY(co_await waitFor([&] { return m_dac->playStatus() == 3; }, 3000));
        // The shell's button: the signal, and the command.
        QSignalSpy pressed(p.get(), &DacDeviceProvider::playPauseRequested);
        p->togglePlayPause();
        // The signal is compared right after the call, before the event loop runs again, so it
        // must be emitted directly. The command needs an answer from the DAC and is waited for.
        VH_CO_COMPARE(pressed.count(), 1);
        VH_CO_VERIFY(co_await waitFor([&] { return m_dac->playStatus() == 2 && p->playback().playStatus == 2; }, 3000));

        // Previous at 12 s: the DAC only restarts the track, so previous goes out twice. Paused on
        // its panel, the DAC keeps the positions given here however long the reads take.
        m_dac->setNodeXml(QStringLiteral("netRemote.play.status"), QStringLiteral("<u8>3</u8>"));
        // The length is given in milliseconds already. It is the end that the seeks further down
        // are limited to.
        m_dac->changeTrack(QStringLiteral("Song A"), QStringLiteral("Band"), QStringLiteral("LP"), 245000);
        m_dac->setNodeXml(QStringLiteral("netRemote.play.position"), QStringLiteral("<u32>12000</u32>"));
        // The refresh after the play command may still run: this one must be a read of its own.
        VH_CO_VERIFY(co_await waitFor([&] { return !p->isRefreshingPlayback(); }, 4000));
        VH_CO_VERIFY(co_await p->refreshPlayback());
        // An optional without a value compares as less than any number and unequal to any title,
        // so a state that is still unknown does not pass.
        VH_CO_VERIFY(co_await waitFor([&] { return p->playback().title == QStringLiteral("Song A") && p->playback().positionMs >= 12000; }, 4000));
        m_dac->clearRequests();
        VH_CO_VERIFY(co_await p->previousTrack());
        VH_CO_COMPARE(requestsTo(QStringLiteral("SET/netRemote.play.control"), QStringLiteral("4")), 2);
        // At 4 s it goes out once.
        VH_CO_VERIFY(co_await waitFor([&] { return !p->isRefreshingPlayback(); }, 4000));
        // Nothing but the position changes, so one request instead of two is due to 4000 ms
        // against 12000 ms before. Where between the two the limit lies is not fixed by this test.
        m_dac->setNodeXml(QStringLiteral("netRemote.play.position"), QStringLiteral("<u32>4000</u32>"));
        VH_CO_VERIFY(co_await p->refreshPosition());
        m_dac->clearRequests();
        VH_CO_VERIFY(co_await p->previousTrack());
        VH_CO_COMPARE(requestsTo(QStringLiteral("SET/netRemote.play.control"), QStringLiteral("4")), 1);

        // Seeking: past the end sends the duration; without the seek bit nothing is sent.
        VH_CO_VERIFY(co_await waitFor([&] { return !p->isRefreshingPlayback() && p->playback().durationMs == 245000; }, 4000));
        m_dac->clearRequests();
        VH_CO_VERIFY(co_await p->seekToPositionMs(999999));
        VH_CO_COMPARE(requestsTo(QStringLiteral("SET/netRemote.play.position"), QStringLiteral("245000")), 1);
        VH_CO_COMPARE(p->playback().positionMs, std::optional<int>(245000));
        // Progress is a fraction of the duration: 0.5 x 245000 = 122500.
        VH_CO_VERIFY(co_await p->seekToProgress(0.5));
        VH_CO_COMPARE(requestsTo(QStringLiteral("SET/netRemote.play.position"), QStringLiteral("122500")), 1);
        m_dac->setSeekable(false);
        VH_CO_VERIFY(co_await waitFor([&] { return !p->isRefreshingPlayback(); }, 4000));
        // The provider learns from a refresh that the DAC cannot seek. The wait before keeps this
        // call from meeting a refresh that began while seeking was still possible.
        VH_CO_VERIFY(co_await p->refreshPlayback());
        m_dac->clearRequests();
        VH_CO_VERIFY(!co_await p->seekToPositionMs(1000));
        VH_CO_COMPARE(requestsTo(QStringLiteral("SET/netRemote.play.position")), 0);
        m_dac->setSeekable(true);
        co_await p->disconnectDevice();
    }

    // ---- Input sources

    QCoro::Task<> sourceListBody()
    {
        // Has to come before connected(), because the connect already reads the list.
        m_dac->setValidModes(QStringLiteral("odd"));
        auto p = co_await connected();
        VH_CO_VERIFY(p);
        const QList<DacSourceMode> modes = p->sourceModes();
        VH_CO_COMPARE(modes.size(), qsizetype(4));
        VH_CO_COMPARE(modes[0].displayLabel(), QStringLiteral("Phono"));
        VH_CO_COMPARE(modes[1].displayLabel(), QStringLiteral("1"));
        VH_CO_COMPARE(modes[2].displayLabel(), QStringLiteral("AUX-IN"));
        VH_CO_COMPARE(modes[3].displayLabel(), QStringLiteral("OPT-2"));
        // The id is kept as the DAC spells it, apart from the label shown to the user, which is
        // Phono for the same entry.
        VH_CO_COMPARE(modes[0].id, QStringLiteral("PHONO"));

        // A second list read while one runs starts none and tells whether a list is there.
        m_dac->clearRequests();
        runDetached(p->refreshSourceModes(), QStringLiteral("test"));
        VH_CO_VERIFY(p->isRefreshingSourceModes());
        // True because the list from the connect is still held while the new read runs. The call
        // does not wait for that read, so the next line does.
        VH_CO_VERIFY(co_await p->refreshSourceModes());
        VH_CO_VERIFY(co_await waitFor([&] { return !p->isRefreshingSourceModes(); }, 4000));
        VH_CO_COMPARE(requestsTo(QStringLiteral("validModes")), 1);
        co_await p->disconnectDevice();
        VH_CO_VERIFY(p->sourceModes().isEmpty());
    }

    // Sets source 2 with a given label, or with none, and then reads a list that calls this key
    // Line In Front. A missing label and the generic AUX spellings give way to the list's name.
    // USB is not generic and stays, although the list has another name for the key.
    QCoro::Task<> relabelBody()
    {
        // The current source 2 carries the DAC's generic name until the list names it.
        struct Case {
            std::optional<QString> label;
            QString expected;
        };
        const Case cases[] = {{std::nullopt, QStringLiteral("Line In Front")},
                              {QStringLiteral("AUX-IN"), QStringLiteral("Line In Front")},
                              {QStringLiteral("Aux In"), QStringLiteral("Line In Front")},
                              {QStringLiteral("USB"), QStringLiteral("USB")}};
        m_dac->setValidModes(QStringLiteral("odd"));
        auto p = co_await connected();
        VH_CO_VERIFY(p);
        // Replaced after the connect, so the new name can reach the provider only through the
        // refreshes in the loop.
        m_dac->setListItems(SimDac::kValidModesNode, {SimDac::modeItem(2, QStringLiteral("X"), QStringLiteral("Line In Front"))});
        for (const Case &c : cases) {
            DacPlaybackState::Changes ch;
            ch.sourceId = 2;
            // A label left unset in Changes means no change, so removing one takes a flag of its
            // own. Without it the first case would keep the label from the connect.
            if (c.label)
                ch.sourceLabel = c.label;
            else
                ch.clearSourceLabel = true;
            p->setPlayback(p->playback().copyWith(ch));
            VH_CO_VERIFY(co_await p->refreshSourceModes());
            VH_CO_COMPARE(p->playback().sourceLabel.value_or(QString()), c.expected);
        }
        co_await p->disconnectDevice();
    }

    // Takes one provider through the outcomes of a source change. The key counts as set once the
    // DAC confirms it, by the read-back or by a mode notification; the failed attempts here return
    // false and bring the previous state back. The steps build on one another: the source stays 0
    // until the notification step makes it 3, and the pair of quick changes then makes it 4.
    QCoro::Task<> setSourceBody()
    {
        auto p = co_await connected();
        VH_CO_VERIFY(p);
        VH_CO_COMPARE(p->playback().sourceId, std::optional<int>(0));
        VH_CO_COMPARE(p->playback().sourceLabel, std::optional<QString>(QStringLiteral("USB Audio")));

        // The current key again: revision and media kept, format stale, write and read-back sent.
        const int revision = p->sourceRevision();
        const std::optional<QString> title = p->playback().title;
        m_dac->clearRequests();
        QList<bool> stalenessSeen;
        // Records the stale flag while the change runs, because a fresh format report may have
        // cleared it by the time setSource() returns. The connection is cut right after the call,
        // so the list holds this change only.
        auto watch = QObject::connect(p.get(), &DacDeviceProvider::changed, p.get(), [&] {
            if (p->playback().audioInfo)
                stalenessSeen.append(p->playback().audioInfo->isStale);
        });
        VH_CO_VERIFY(co_await p->setSource(0));
        QObject::disconnect(watch);
        VH_CO_COMPARE(p->sourceRevision(), revision);
        VH_CO_COMPARE(p->playback().title, title);
        VH_CO_VERIFY(!stalenessSeen.isEmpty() && stalenessSeen.front());
        VH_CO_COMPARE(requestsTo(QStringLiteral("SET/netRemote.sys.mode"), QStringLiteral("0")), 1);
        VH_CO_COMPARE(modeReads(), 1);
        VH_CO_VERIFY(!p->pendingSourceId());

        // The DAC answers 4294967295: the previous state comes back.
        const DacPlaybackState before = p->playback();
        m_dac->setModeReadBack(SimDac::ModeReadBack::invalid);
        VH_CO_VERIFY(!co_await p->setSource(3));
        VH_CO_COMPARE(p->playback().sourceId, std::optional<int>(0));
        VH_CO_COMPARE(p->playback().title, before.title);
        // The restore brings back source and title but not the revision, which stays above its old
        // value.
        VH_CO_VERIFY(p->sourceRevision() > revision);
        VH_CO_VERIFY(!p->pendingSourceId());
        // Another key, or no answer within 1200 ms: the same.
        m_dac->setModeReadBack(SimDac::ModeReadBack::otherKey);
        VH_CO_VERIFY(!co_await p->setSource(3));
        VH_CO_COMPARE(p->playback().sourceId, std::optional<int>(0));
        m_dac->setModeReadBack(SimDac::ModeReadBack::silent);
        VH_CO_VERIFY(!co_await p->setSource(3));
        VH_CO_COMPARE(p->playback().sourceId, std::optional<int>(0));
        // Brings the simulator's node in line with the source 0 that the provider restored, after
        // the failed attempts to set 3.
        m_dac->setNodeXml(QStringLiteral("netRemote.sys.mode"), QStringLiteral("<u32>0</u32>"));

        // A mode notification that names the key confirms it although the read-back fails.
        m_dac->setModeReadBack(SimDac::ModeReadBack::notifyInstead);
        VH_CO_VERIFY(co_await p->setSource(3));
        VH_CO_COMPARE(p->playback().sourceId, std::optional<int>(3));
        VH_CO_COMPARE(p->playback().sourceLabel, std::optional<QString>(QStringLiteral("Optical")));
        // A change to another source empties the title, unlike the repeated key 0 above, which
        // kept it.
        VH_CO_VERIFY(!p->playback().title);

        // A then B at once: A is overtaken without restoring, B is confirmed.
        m_dac->setModeReadBack(SimDac::ModeReadBack::confirm);
        // Starts from a copy of the present timings, so only the read-back limit changes. With two
        // changes under way the confirmation of the second could come later than the usual limit,
        // and the step would then fail for want of time.
        DacDeviceProvider::Timings roomy = p->timings();
        roomy.sourceReadBack = 4s;
        p->setTimings(roomy);
        VH_CO_VERIFY(co_await waitFor([&] { return !p->isRefreshingPlayback(); }, 5000));
        std::optional<bool> first;
        // Starts the change to 2 without waiting for it, so the next line overtakes it. The
        // optional keeps not finished yet apart from finished with false.
        QCoro::connect(p->setSource(2), p.get(), [&](bool ok) { first = ok; });
        const bool second = co_await p->setSource(4);
        VH_CO_VERIFY(co_await waitFor([&] { return first.has_value(); }, 5000));
        VH_CO_VERIFY(!*first);
        VH_CO_VERIFY(second);
        VH_CO_COMPARE(p->playback().sourceId, std::optional<int>(4));
        // The writes left in the order they were asked for: the DAC ends on B.
        VH_CO_COMPARE(m_dac->nodeXml(QStringLiteral("netRemote.sys.mode")), std::optional<QString>(QStringLiteral("<u32>4</u32>")));

        // A disconnect during a change: false, nothing restored.
        std::optional<bool> cut;
        QCoro::connect(p->setSource(1), p.get(), [&](bool ok) { cut = ok; });
        co_await p->disconnectDevice();
        VH_CO_VERIFY(co_await waitFor([&] { return cut.has_value(); }, 5000));
        VH_CO_VERIFY(!*cut);
        // The whole state is compared with a default one, so a late restore of source 4 would show
        // up here.
        VH_CO_COMPARE(p->playback(), DacPlaybackState());
    }

    // Expects a switch to source 1 to read the Bluetooth status by itself; the body never calls
    // refreshBluetoothStatus(). Status 2 is set after the connect, so the value true cannot stem
    // from the reads of the connect.
    QCoro::Task<> bluetoothSourceBody()
    {
        auto p = co_await connected();
        VH_CO_VERIFY(p);
        m_dac->setBluetoothStatus(2);
        m_dac->clearRequests();
        VH_CO_VERIFY(co_await p->setSource(1));
        VH_CO_VERIFY(co_await waitFor([&] { return requestsTo(QStringLiteral("connectedDevices")) >= 1; }, 5000));
        VH_CO_VERIFY(co_await waitFor([&] { return p->bluetoothConnected() == true; }, 5000));
        // The switch also asks the decode format of the new source.
        VH_CO_VERIFY(co_await waitFor([&] {
            // The query is a write of the single number 100, the same number that heads a format
            // report.
            for (const QList<int> &w : m_dac->tunnelWrites())
                if (w == QList<int>{100})
                    return true;
            return false;
        }, 5000));
        co_await p->disconnectDevice();
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimDacConfig config;
        config.address = QHostAddress(kDacHost);
        // Port 0 leaves plain HTTP out, so the simulator can be reached over HTTPS only.
        config.httpPort = 0;
        config.httpsPort = kHttpsPort;
        config.pin = kPin;
        config.notifyHoldMs = 500;
        m_dac = std::make_unique<SimDac>(config);
        QString error;
        QVERIFY2(m_dac->start(&error), qPrintable(error));
        // The client is one object for the whole process, so the pin source stays set until
        // cleanupTestCase() clears it.
        DacNetRemoteClient::instance().setPinSource([] { return kPin; });
    }
    void cleanupTestCase()
    {
        // Requests of providers already gone (a refresh after the last source change, a late read-back)
        // get their answers before the DAC goes, so none of their waits outlives the run.
        QTest::qWait(3500);
        DacNetRemoteClient::instance().setPinSource({});
        m_dac.reset();
    }
    // Runs before each slot. The file name contains the slot's name, so no slot reads a record
    // saved by another. Slots that need a different source list or read-back choose it after this,
    // and the log is cleared last.
    void init()
    {
        m_prefs = std::make_unique<PreferencesUtils>(m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())), &m_secrets);
        m_prefs->init();
        m_dac->setValidModes(QStringLiteral("inputs"));
        m_dac->setModeReadBack(SimDac::ModeReadBack::confirm);
        m_dac->setNodeXml(QStringLiteral("netRemote.sys.mode"), QStringLiteral("<u32>0</u32>"));
        m_dac->setBluetoothStatus(0);
        m_dac->setBluetoothDevices({});
        m_dac->setSeekable(true);
        m_dac->clearRequests();
    }
    void cleanup() { m_prefs.reset(); }

    void bluetoothStatus() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return bluetoothStatusBody(); }, 40000); }
    void bluetoothQueue() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return bluetoothQueueBody(); }, 20000); }
    void playControls() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return playControlsBody(); }, 40000); }
    void sourceList() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return sourceListBody(); }, 20000); }
    void relabel() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return relabelBody(); }, 20000); }
    // Has the longest limit, because its body sits through several failed read-backs one after
    // another.
    void setSource() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return setSourceBody(); }, 60000); }
    void bluetoothSource() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return bluetoothSourceBody(); }, 20000); }

    // Case, spaces and hyphens do not matter, and the long word may be part of a longer label. The
    // short forms must be the whole label: B-T counts as BT, while BTL and Bmr2 do not match.
    void bluetoothLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("bluetooth");
        for (const char *yes : {"Bluetooth", "BT", "B-T", "BMR", "Bluetooth Audio Out", " blue tooth ", "蓝牙输入"})
            QTest::newRow(yes) << QString::fromUtf8(yes) << true;
        // The empty label cannot name its own row, so that row is called empty.
        for (const char *no : {"BTL", "", "USB", "Bmr2"})
            QTest::newRow(no[0] ? no : "empty") << QString::fromUtf8(no) << false;
    }
    void bluetoothLabels()
    {
        QFETCH(QString, label);
        QFETCH(bool, bluetooth);
        QCOMPARE(DacDeviceProvider::_isBluetoothSourceLabel(label), bluetooth);
    }

    // The prefix t: belongs to this table. It marks a value handed over as text, and the test
    // strips it; the others become integers. Only 1 makes a mode selectable, as number or as text.
    void selectableFlags_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("integer 1") << QStringLiteral("1") << true;
        QTest::newRow("text 1") << QStringLiteral("t:1") << true;
        QTest::newRow("text true") << QStringLiteral("t:true") << false;
        QTest::newRow("integer 2") << QStringLiteral("2") << false;
    }

    void selectableFlags()
    {
        QFETCH(QString, xml);
        QFETCH(bool, selectable);
        DacNetRemoteListItem item;
        item.key = 9;
        item.fields.append({QStringLiteral("selectable"), xml.startsWith(QLatin1String("t:")) ? QVariant(xml.mid(2)) : QVariant(xml.toInt())});
        // A label of blanks counts as none, so displayLabel() falls back to the id, trimmed from "
        // LINE " to "LINE".
        item.fields.append({QStringLiteral("label"), QVariant(QStringLiteral("  "))});
        item.fields.append({QStringLiteral("id"), QVariant(QStringLiteral(" LINE "))});
        const DacSourceMode mode = DacDeviceProvider::_sourceModeFromListItem(item);
        QCOMPARE(mode.selectable, selectable);
        QCOMPARE(mode.displayLabel(), QStringLiteral("LINE"));
        QVERIFY(!mode.modeType);
    }

    // Titles are compared without regard to case and outer spaces. The artist can part two items
    // only when both have one: none in b still matches Band, Other does not. With neither title
    // nor artist in b there is nothing to compare, and the answer is false.
    void sameItem()
    {
        DacPlaybackState a;
        a.title = QStringLiteral(" Song ");
        a.artist = QStringLiteral("Band");
        DacPlaybackState b;
        b.title = QStringLiteral("song");
        QVERIFY(DacDeviceProvider::_isSamePlaybackItem(a, b));
        b.artist = QStringLiteral("Other");
        QVERIFY(!DacDeviceProvider::_isSamePlaybackItem(a, b));
        b.artist.reset();
        b.title.reset();
        QVERIFY(!DacDeviceProvider::_isSamePlaybackItem(a, b));
    }

    // A label that says too little to name the input asks for a probe: none, a mere dash, or a
    // generic AUX name even with a number behind it.
    void probeLabels()
    {
        QVERIFY(DacDeviceProvider::_shouldProbeInputSource(std::nullopt));
        QVERIFY(DacDeviceProvider::_shouldProbeInputSource(QStringLiteral(" - ")));
        QVERIFY(DacDeviceProvider::_shouldProbeInputSource(QStringLiteral("aux_in 2")));
        QVERIFY(!DacDeviceProvider::_shouldProbeInputSource(QStringLiteral("USB")));
    }
};

// Registers the class with the test runner. The moc file is included after it because a class with
// Q_OBJECT is defined in this source file itself.
VH_TEST_CLASS(DacDeviceProviderInputsTest)

#include "dac_device_provider_inputs_test.moc"
