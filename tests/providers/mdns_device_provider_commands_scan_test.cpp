#include "mdns_device_provider_test_support.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_scan_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace mdnstest;

namespace {

const QString kMdnsDeviceProviderCommandsScanHost = QStringLiteral("127.0.0.103");
const QString kMdnsDeviceProviderCommandsScanSn = QStringLiteral("SIM-S-1");
const QString kUsb = QStringLiteral("/mnt/usb/Music");

// An unordered report of the older firmware.
QString plainReport(const QString &path, int percent, std::optional<int> count = std::nullopt)
{
    QString text = QStringLiteral(R"({"type":"scan_progress","scanPath":"%1","scanProgress":%2)").arg(path).arg(percent);
    if (count)
        text += QStringLiteral(R"(,"scanNumber":%1)").arg(*count);
    return text + u'}';
}

// An ordered report of the scan-sync protocol.
QString orderedReport(const QString &path, const QString &epoch, int generation, int revision, int state, int percent)
{
    return QStringLiteral(R"({"type":"scan_sync_v2_event","scanPath":"%1","syncEpoch":"%2","generation":%3,"eventVersion":%4,)"
                          R"("scanState":%5,"scanProgress":%6,"scanNumber":3})")
        .arg(path, epoch)
        .arg(generation)
        .arg(revision)
        .arg(state)
        .arg(percent);
}

} // namespace

// Scan progress arrives pushed over the session, polled over HTTP and in folder-list snapshots;
// one state keeps it in order: ordered reports win over unordered ones, stale and late reports
// are dropped, and a new sync epoch starts over.
class MdnsProviderScanCommandsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<bool> connect(Rig &rig, bool scanSyncV2)
    {
        QStringList features;
        if (scanSyncV2)
            features.append(QStringLiteral("scanSyncV2"));
        m_sim->setFeatures(features);
        rig.ws->setReconnectGate([] { return false; });
        MdnsDeviceProvider *p = rig.provider.get();
        if (!co_await p->connectToDevice(device(kMdnsDeviceProviderCommandsScanHost, kMdnsDeviceProviderCommandsScanSn)))
            co_return false;
        if (!co_await waitUntil(p, [p] { return p->serviceCapabilities().has_value(); }, 2s))
            co_return false;
        if (!co_await p->realtime().ensureRealtimeSession(QStringLiteral("scan_folder")))
            co_return false;
        co_return co_await waitUntil(p, [p] { return p->realtime().isWebSocketConnected(); }, 2s);
    }

    // Pushes a report and lets the dispatcher see it.
    QCoro::Task<> push(const QString &text)
    {
        m_sim->broadcast(text);
        co_await QCoro::sleepFor(40ms);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kMdnsDeviceProviderCommandsScanHost);
        config.sn = kMdnsDeviceProviderCommandsScanSn;
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void cleanup() { QTest::qWait(200); }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void pathNormalisation()
    {
        QCOMPARE(DeviceScanFolders::_normalizeScanPath(QStringLiteral(" /mnt/usb/// ")), QStringLiteral("/mnt/usb"));
        QCOMPARE(DeviceScanFolders::_normalizeScanPath(QStringLiteral("/")), QStringLiteral("/"));
        QCOMPARE(DeviceScanFolders::_normalizeScanPath(QStringLiteral("//")), QStringLiteral("/"));
    }

    void unorderedReports() { VH_RUN_CORO(unorderedReportsBody()); }
    void orderedReportsWin() { VH_RUN_CORO(orderedReportsWinBody()); }
    void scanSyncV2Ordering() { VH_RUN_CORO(scanSyncV2OrderingBody()); }
    void commandsWithoutMainPath() { VH_RUN_CORO(commandsWithoutMainPathBody()); }

private:
    QCoro::Task<> unorderedReportsBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await connect(rig, false));
        QStringList seen;
        p.onScanProgress = [&](const QString &path, int percent, const QString &, std::optional<int> count) {
            seen.append(path + u' ' + QString::number(percent) + u' ' + (count ? QString::number(*count) : QStringLiteral("-")));
        };
        // The trailing slash, the blanks and the bare path are one folder; a regression is dropped.
        co_await push(plainReport(kUsb + u'/', 60, 10));
        co_await push(QStringLiteral(R"({"scan_progress":40,"path":" /mnt/usb/Music "})"));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(kUsb), 60);
        VH_CO_VERIFY(p.scanFolders().isScanInProgress(kUsb + u'/'));
        // 100 %, then a late 60 % within 2 s of the completion: ignored.
        co_await push(plainReport(kUsb, 100, 12));
        co_await push(plainReport(kUsb, 60));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(kUsb), 100);
        VH_CO_VERIFY(p.scanFolders().isScanCompleted(kUsb));
        VH_CO_COMPARE(seen, (QStringList() << QStringLiteral("/mnt/usb/Music 60 10") << QStringLiteral("/mnt/usb/Music 100 12")));
        // 2 s after the completion its numbers go.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !p.scanFolders().getScanNumberOrNull(kUsb); }, 3s));

        // 100 % with no songs is held back; a count within 800 ms replaces it at once.
        const QString other = QStringLiteral("/mnt/nas");
        co_await push(plainReport(other, 100, 0));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(other), 0);
        co_await push(plainReport(other, 100, 5));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(other), 100);
        VH_CO_COMPARE(p.scanFolders().getScanNumberOrNull(other), std::optional<qint64>(5));
        const QString empty = QStringLiteral("/mnt/empty");
        co_await push(plainReport(empty, 100, 0));
        VH_CO_VERIFY(!p.scanFolders().getScanNumberOrNull(empty));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.scanFolders().getScanNumberOrNull(empty) == std::optional<qint64>(0); }, 2s));
        // Without a count the stored one becomes 0; a malformed report changes nothing.
        co_await push(plainReport(QStringLiteral("/mnt/c"), 100));
        VH_CO_COMPARE(p.scanFolders().getScanNumberOrNull(QStringLiteral("/mnt/c")), std::optional<qint64>(0));
        co_await push(QStringLiteral(R"({"type":"scan_progress","scanPath":"/mnt/d","scanProgress":10,"scanFile":7})"));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(QStringLiteral("/mnt/d")), 0);

        // A completion that arrives right after the app started a scan belongs to the old one.
        p.scanFolders().beginScanProgressSession(QStringLiteral("/mnt/e"));
        p.scanFolders().confirmScanProgressSession(QStringLiteral("/mnt/e"));
        co_await push(plainReport(QStringLiteral("/mnt/e"), 100, 4)); // stored 0 is a running scan: applied
        VH_CO_COMPARE(p.scanFolders().getScanProgress(QStringLiteral("/mnt/e")), 100);

        // The HTTP poll of the older firmware feeds the same state.
        m_sim->scan().addFolder(kUsb, true).songCount = 3;
        VH_CO_VERIFY(co_await p.scanFolders().requestScanProgressViaHttp(kUsb));
        VH_CO_VERIFY(p.scanFolders().getScanNumberOrNull(kUsb).has_value());
        m_sim->scan().folders.removeIf([](const devicesim::SimScan::Folder &f) { return f.path == kUsb; });
    }

    QCoro::Task<> orderedReportsWinBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await connect(rig, false));
        const QString path = QStringLiteral("/mnt/ordered");
        auto ordered = [&](int revision, int state, int percent) {
            return QStringLiteral(R"({"type":"scan_progress","scanPath":"%1","sessionId":"s-1","revision":%2,"state":%3,"progress":%4})")
                .arg(path)
                .arg(revision)
                .arg(state)
                .arg(percent);
        };
        co_await push(ordered(2, 0, 30));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(path), 30);
        // Unordered reports never override an ordered one; an older revision loses too.
        co_await push(plainReport(path, 90));
        co_await push(ordered(1, 0, 10));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(path), 30);
        co_await push(ordered(3, 1, 100));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(path), 100);
        VH_CO_VERIFY(p.scanFolders().isScanCompleted(path));
        // After the device forgets the folder with no reference left, non-v2 reports stay out.
        p.scanFolders().clearScanProgress(path);
        co_await push(ordered(9, 0, 50));
        VH_CO_VERIFY(!p.scanFolders().getScanSnapshot(path).has_value());
        // A new session lets reports in again.
        p.scanFolders().beginScanProgressSession(path);
        co_await push(QStringLiteral(R"({"type":"scan_progress","scanPath":"/mnt/ordered","sessionId":"s-2","revision":1,"state":0,"progress":5})"));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(path), 5);
        VH_CO_VERIFY(!p.scanFolders().isScanCommandPending(path)); // the device has begun the new scan
    }

    QCoro::Task<> scanSyncV2OrderingBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await connect(rig, true));
        VH_CO_VERIFY(p.scanFolders().supportsScanSyncV2());
        devicesim::SimScan &scan = m_sim->scan();
        scan.scanDurationMs = 60000;
        // The snapshot sets the epoch; the add command's reply is itself a snapshot.
        const ScanFolderListResponse list = co_await p.scanFolders().getScanFolderListV2();
        VH_CO_VERIFY(list.isSuccess);
        VH_CO_COMPARE(p.scanFolders().scanSyncEpoch(), std::optional<QString>(scan.syncEpoch));
        p.scanFolders().beginScanProgressSession(kUsb);
        const ScanCommandResult added = co_await p.scanFolders().scanFolderWithResult(true, kUsb);
        VH_CO_VERIFY2(added.success, qPrintable(added.message));
        p.scanFolders().confirmScanProgressSession(kUsb);
        const std::optional<ScanProgressSnapshot> first = p.scanFolders().getScanSnapshot(kUsb);
        VH_CO_VERIFY(first.has_value());
        VH_CO_VERIFY(!p.scanFolders().isScanCommandPending(kUsb));
        const qint64 generation = first->generation;
        const QString epoch = scan.syncEpoch;

        // Out of order: a lower generation is dropped, a higher one taken.
        co_await push(orderedReport(kUsb, epoch, int(generation), int(first->revision) + 5, 0, 40));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(kUsb), 40);
        co_await push(orderedReport(kUsb, epoch, int(generation), int(first->revision) + 2, 0, 20));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(kUsb), 40);
        co_await push(orderedReport(kUsb, epoch, int(generation) + 1, 1, 0, 10));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(kUsb), 10);
        // Unordered reports of the same folder are dropped now.
        co_await push(plainReport(kUsb, 90));
        VH_CO_COMPARE(p.scanFolders().getScanProgress(kUsb), 10);

        // Another epoch: dropped, and one snapshot read decides, however many reports ask.
        const qsizetype reads = m_sim->requests(QStringLiteral("/scan/v2/snapshot")).size();
        scan.syncEpoch = QStringLiteral("epoch-2");
        m_sim->broadcast(orderedReport(kUsb, QStringLiteral("epoch-2"), 1, 1, 0, 77));
        m_sim->broadcast(orderedReport(kUsb, QStringLiteral("epoch-2"), 1, 2, 0, 78));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.scanFolders().scanSyncEpoch() == std::optional<QString>(QStringLiteral("epoch-2")); }, 2s));
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/scan/v2/snapshot")).size(), reads + 1);
        VH_CO_VERIFY(p.scanFolders().getScanProgress(kUsb) != 77);

        // A snapshot of an older list revision in the same epoch is ignored.
        const qint64 revision = p.scanFolders().scanListRevision();
        scan.listRevision = revision - 1;
        scan.folders.clear();
        co_await p.scanFolders().getScanFolderListV2();
        VH_CO_VERIFY(p.scanFolders().getScanSnapshot(kUsb).has_value());
        scan.listRevision = revision + 1;
        co_await p.scanFolders().getScanFolderListV2();
        VH_CO_VERIFY(!p.scanFolders().getScanSnapshot(kUsb).has_value()); // the folder is gone from the list
        scan.syncEpoch = QStringLiteral("epoch-1");
        scan.scanDurationMs = 3000;
    }

    QCoro::Task<> commandsWithoutMainPathBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        const qsizetype commands = m_sim->requests(QStringLiteral("/scan/v2/command")).size() + m_sim->requests(QStringLiteral("/music/command")).size();
        const ScanCommandResult result = co_await p.scanFolders().scanFolderWithResult(true, kUsb);
        VH_CO_VERIFY(!result.success);
        VH_CO_COMPARE(result.message, QStringLiteral("设备未连接"));
        VH_CO_VERIFY(!co_await p.scanFolders().scanDelFolderViaWebSocket(kUsb));
        VH_CO_VERIFY(!co_await p.scanFolders().requestScanProgressViaHttp(kUsb));
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/scan/v2/command")).size() + m_sim->requests(QStringLiteral("/music/command")).size(),
                      commands);
        // Unconfirmed sessions survive a list that does not show the folder yet; confirmed ones go.
        p.scanFolders().beginScanProgressSession(QStringLiteral("/mnt/a"));
        p.scanFolders().beginScanProgressSession(QStringLiteral("/mnt/b"));
        p.scanFolders().confirmScanProgressSession(QStringLiteral("/mnt/b"));
        p.scanFolders().reconcileScanFolderPaths(QStringList());
        VH_CO_VERIFY(p.scanFolders().isScanCommandPending(QStringLiteral("/mnt/a")));
        VH_CO_VERIFY(!p.scanFolders().isScanCommandPending(QStringLiteral("/mnt/b")));
        p.scanFolders().cancelScanProgressSession(QStringLiteral("/mnt/a"));
        VH_CO_VERIFY(!p.scanFolders().isScanCommandPending(QStringLiteral("/mnt/a")));
    }
};

VH_TEST_CLASS(MdnsProviderScanCommandsTest)
#include "mdns_device_provider_commands_scan_test.moc"
