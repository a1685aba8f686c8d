/*
 * Drives FsapiService through a whole set-up conversation without a radio: entering setup mode,
 * waiting for the confirm key, reading the Wi-Fi list, sending a passphrase and finding the device
 * address. A Rig joins the service to a FakeCentral whose answer function is FakeDac::answer, so a
 * frame the service writes is decoded there, counted and answered by notifications on the event
 * loop. Tests script a case by changing the fake's fields, then check both the result and the
 * recorded reads and sets. A case that needs fresh counters builds its own Rig, connects first and
 * disconnects last.
 */
#include "data/services/ble_setup/app_exceptions.h"
#include "data/services/ble_setup/fsapi_service.h"

#include "api_log_capture.h"
#include "fsapi_test_support.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using namespace fsapitest;

namespace {

// FakeDac::answer and the test checks both look nodes up by these addresses. A value that differs
// from what the service sends would fall to a default answer and leave its counter at zero.
constexpr quint32 kMode = 0x10104000, kModes = 0x10102100, kSetupState = 0x10115010, kScan = 0x10106204,
                  kScanList = 0x10106205, kRsaStatus = 0x1010A100, kRsaKey = 0x1010A200, kPassphrase = 0x10106206,
                  kIp = 0x10106222, kKeyConfirm = 0x10115020;

// A DAC scripted in the test: it answers each frame from its fields and counts what it saw.
struct FakeDac {
    struct Mode {
        quint32 key;
        QByteArray id;
        QByteArray name;
    };
    QList<Mode> modes{{1, "BT", "Bluetooth"}, {2, "USB", "USB"}, {3, "SETUP", "Setup"}};
    bool modesRepeat = false;   // the list comes back to its first key instead of ending
    bool modesEndless = false;  // a new key every time, never an end
    // The fields of a network go out in this order: name, encryption flag, WPS flag. A test may
    // leave the last one off.
    QList<QList<QByteArray>> networks{{"HomeNet", QByteArray(1, 1), QByteArray(1, 0)}};
    QList<int> firstListStatuses;  // statuses of the first scan-list replies before the list itself
    int dropListAt = -1;           // the scan-list position whose reply never comes
    int setupState = 1;
    int rsaZeroReads = 0;          // -1: the key is never ready
    // The part after the colon has 257 hex digits, which need 129 bytes. The final d makes the
    // number odd, as an RSA modulus has to be.
    QString publicKey = QStringLiteral("10001:") + QString(256, u'c') + u'd';
    // The lowest byte comes first: 01 00 A8 C0 is read backwards as 192.168.0.1.
    QByteArray ip = QByteArray::fromHex("0100A8C0");

    // Reads are only counted, while sets keep their values in arrival order, so tests can check
    // how many there were as well as the first or last one.
    QHash<quint32, int> reads;
    QHash<quint32, QList<QByteArray>> sets;
    QList<int> modeFrameIds;
    int modeRequests = 0;

    // Byte 1 of a frame is its id, which the reply repeats. Byte 2 is the operation: 0x00 reads a
    // node, 0x04 sets one, and anything else is handled as a list request. An empty result leaves
    // the request unanswered.
    QList<QByteArray> answer(const QByteArray &frame)
    {
        const int id = quint8(frame[1]);
        const int op = quint8(frame[2]);
        const quint32 addr = frameAddress(frame);
        if (op == 0x00) {
            ++reads[addr];
            switch (addr) {
            case kSetupState: return {getReply(id, QByteArray(1, char(setupState)))};
            case kKeyConfirm: return {getReply(id, "OK")};
            case kScan: return {getReply(id, QByteArray(1, 0))};
            case kRsaStatus: {
                // The read has been counted already, so with rsaZeroReads at 2 the first two reads
                // report 0 and the third reports 1.
                const bool ready = rsaZeroReads >= 0 && reads[addr] > rsaZeroReads;
                return {getReply(id, QByteArray(1, ready ? 1 : 0))};
            }
            case kRsaKey: return {getReply(id, publicKey.toLatin1())};
            case kIp: return {getReply(id, ip)};
            // Nodes without a case of their own report one zero byte, so a read of them still gets
            // a well-formed reply.
            default: return {getReply(id, QByteArray(1, 0))};
            }
        }
        if (op == 0x04) {
            // The value starts at byte 10, behind the address in bytes 4 to 7 and two more bytes.
            sets[addr].append(frame.mid(10));
            return {setReply(id, 0)};
        }
        const quint32 key = listKey(frame);
        if (addr == kModes) {
            modeFrameIds.append(id);
            ++modeRequests;
            if (modesEndless)
                return {listItem(id, quint32(modeRequests + 100), {"X", QByteArray(1, 1), "Other"})};
            // The key 0xFFFFFFFF asks for the start of the list. With two modes the requests carry
            // 0xFFFFFFFF, 1 and 2, giving index 0, 1 and 2. The last is past the end, so it gets
            // either the end reply or the first item with key 1 again.
            int index = key == 0xFFFFFFFF ? 0 : int(key);
            if (index >= modes.size()) {
                if (!modesRepeat)
                    return {listEnd(id)};
                index = 0;
            }
            const Mode &m = modes[index];
            // Keys here are positions + 1, so the next request names the next item.
            return {listItem(id, quint32(index + 1), {m.id, QByteArray(1, 1), m.name, QByteArray(1, 0), QByteArray(1, 0)})};
        }
        if (addr == kScanList) {
            // Scripted statuses are used up only by requests for the start of the list, so later
            // pages are unaffected. The reply is shaped like an item with key 0 and no fields, but
            // carries the scripted status.
            if (key == 0xFFFFFFFF && !firstListStatuses.isEmpty())
                return {QByteArray::fromHex("00") + char(id) + QByteArray::fromHex("81") + char(firstListStatuses.takeFirst())
                        + u32(0) + char(0)};
            // Unlike the mode list, a key here is the index itself, so the item after key 0 is
            // index 1.
            const int index = key == 0xFFFFFFFF ? 0 : int(key) + 1;
            if (index == dropListAt)
                return {};
            if (index >= networks.size())
                return {listEnd(id)};
            return {listItem(id, quint32(index), networks[index])};
        }
        return {setReply(id, 5)};
    }
};

// Shrinks the waits to milliseconds so that the timeout cases end quickly. Each limit stays
// several times its poll interval, for example 40 ms against 5 ms for the device address, which
// leaves room for repeated polls before giving up.
FsapiServiceTimings fast()
{
    FsapiServiceTimings t;
    t.requestTimeout = 300ms;
    t.setupModeSettle = 5ms;
    t.setupStatePoll = 5ms;
    t.scanFinishedWait = 60ms;
    t.scanFinishedCheck = 5ms;
    t.rescanLimit = 60ms;
    t.rescanPoll = 5ms;
    t.listRetryPause = 5ms;
    t.configureReadyLimit = 100ms;
    t.rsaReadyLimit = 120ms;
    t.rsaReadyPoll = 2ms;
    t.wifiConnectionLimit = 60ms;
    t.wifiConnectionPoll = 2ms;
    t.deviceIpLimit = 40ms;
    t.deviceIpPoll = 5ms;
    return t;
}

// The service is declared last and so destroyed first, while the central it points to still
// exists. The answer function captures this, so a Rig has to stay where it was built.
struct Rig {
    FakeDac dac;
    FakeCentral central;
    FsapiService service;
    Rig()
    {
        central.answer = [this](const QByteArray &frame) { return dac.answer(frame); };
        service.setCentral(&central);
        service.setTimings(fast());
    }
};

// Turns the outcome into text: empty when nothing was thrown, otherwise the exception's message.
// The service is held by reference and must outlive the task. The passphrase is taken by value
// because a coroutine keeps such parameters in its own frame across suspensions.
QCoro::Task<QString> configureError(FsapiService &service, QString passphrase)
{
    QString error;
    try {
        co_await service.configureWifiNetwork(std::move(passphrase), QStringLiteral("HomeNet"));
    } catch (const FsapiException &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    co_return error;
}

const BleScanResult kDevice{QStringLiteral("AA:BB:CC:DD:EE:01"), QStringLiteral("Velmora DAC-R4"), -40};

} // namespace

class FsapiServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs only private slots that return void and take no parameters. The void slot is
    // therefore the test, and the task beside it is not run a second time.
    void setupModeIsFoundInTheModeList() { VH_RUN_CORO(setupMode()); }
    // QVERIFY and QCOMPARE leave through a plain return, which a coroutine may not contain, hence
    // the VH_CO_ forms in the tasks.
    QCoro::Task<> setupMode()
    {
        {
            Rig rig;
            co_await rig.service.connect(kDevice);
            const bool entered = co_await rig.service.enterSetupMode();
            VH_CO_VERIFY(entered);
            VH_CO_COMPARE(rig.dac.reads.value(kKeyConfirm), 1);
            // Entering setup mode already triggers one scan.
            VH_CO_COMPARE(rig.dac.sets.value(kScan).size(), 1);
            // The "Setup" item came third; its key goes out as four bytes.
            VH_CO_COMPARE(rig.dac.sets.value(kMode), QList<QByteArray>{u32(3)});
            // One id is used per list request, starting at 100, and the search stops at the third
            // item. The extra parentheses keep the commas in the braces from splitting the macro's
            // arguments.
            VH_CO_COMPARE(rig.dac.modeFrameIds, (QList<int>{100, 101, 102}));
            co_await rig.service.disconnect();
        }
        // Without a Setup entry the search has to stop both at a proper end and when key 1 comes
        // round again. Either way the third request is the last, and no mode is written.
        for (const bool repeat : {false, true}) {
            Rig rig;
            rig.dac.modes = {{1, "BT", "Bluetooth"}, {2, "USB", "USB"}};
            rig.dac.modesRepeat = repeat;
            co_await rig.service.connect(kDevice);
            const bool entered = co_await rig.service.enterSetupMode();
            VH_CO_VERIFY(!entered);
            VH_CO_VERIFY(rig.dac.modeRequests <= 3);
            VH_CO_VERIFY(rig.dac.sets.value(kMode).isEmpty());
            co_await rig.service.disconnect();
        }
        {
            Rig rig;
            rig.dac.modesEndless = true;
            co_await rig.service.connect(kDevice);
            const bool entered = co_await rig.service.enterSetupMode();
            VH_CO_VERIFY(!entered);
            // The keys run 101, 102 and so on without repeating, so only the cap of 32 requests
            // ends this search.
            VH_CO_COMPARE(rig.dac.modeRequests, 32);
            co_await rig.service.disconnect();
        }
    }

    void modeListFrameIdsWrapToOneHundred()
    {
        FsapiService service;
        int id = 0;
        // The first call gives 100 and the 156th gives 255, the largest value the single id byte
        // holds, so the 157th is back at 100.
        for (int i = 0; i < 157; ++i)
            id = service.nextModeListFrameId();
        QCOMPARE(id, 100);
        QCOMPARE(service.nextModeListFrameId(), 101);
    }

    void theConfirmKeyIsAwaited() { VH_RUN_CORO(confirmKey()); }
    QCoro::Task<> confirmKey()
    {
        Rig rig;
        co_await rig.service.connect(kDevice);
        // A DAC already waiting for Wi-Fi gives true without a read.
        rig.central.push({notification(kSetupState, QByteArray(1, 2))});
        // A push is only queued, so the event loop has to run before the service can have seen the
        // new state.
        co_await QCoro::sleepFor(10ms);
        const bool ready = co_await rig.service.waitForSetupReadyForWifiList(1000ms);
        VH_CO_VERIFY(ready);
        VH_CO_COMPARE(rig.dac.reads.value(kSetupState), 0);
        // Back to waiting for the key: false after the limit, having polled.
        rig.central.push({notification(kSetupState, QByteArray(1, 1))});
        co_await QCoro::sleepFor(10ms);
        // The fake's own setupState is 1 as well, so the polls agree with the notification until
        // the 40 ms are over.
        const bool notYet = co_await rig.service.waitForSetupReadyForWifiList(40ms);
        VH_CO_VERIFY(!notYet);
        VH_CO_VERIFY(rig.dac.reads.value(kSetupState) >= 2);
        co_await rig.service.disconnect();
    }

    void theWifiListIsRead() { VH_RUN_CORO(wifiList()); }
    QCoro::Task<> wifiList()
    {
        {
            // The scan finished within the wait: no second trigger.
            Rig rig;
            // A name of hex digits is decoded only when that gives readable text: 4142 becomes AB.
            // CAFE would give bytes that are not valid UTF-8 and 12 a control character, so both
            // stay as they are.
            rig.dac.networks = {{"4142", QByteArray(1, 1), QByteArray(1, 0)}, {"CAFE", QByteArray(1, 0), QByteArray(1, 0)},
                {"12", QByteArray(1, 0), QByteArray(1, 0)}, {"Q", QByteArray::fromHex("0001"), QByteArray::fromHex("000001")},
                {QByteArray("Caf\xC3\xA9"), QByteArray(1, 2)}};
            co_await rig.service.connect(kDevice);
            rig.central.push({notification(kScan, QByteArray(1, 0))});
            const QList<WifiNetworkEntry> list = co_await rig.service.setupGetWifiList();
            VH_CO_VERIFY(rig.dac.sets.value(kScan).isEmpty());
            VH_CO_COMPARE(list.size(), 5);
            VH_CO_COMPARE(list[0].ssid, QStringLiteral("AB"));
            VH_CO_VERIFY(list[0].encrypted);
            VH_CO_COMPARE(list[1].ssid, QStringLiteral("CAFE"));
            VH_CO_COMPARE(list[2].ssid, QStringLiteral("12"));
            // A one-character name and flags longer than one byte.
            VH_CO_COMPARE(list[3].ssid, QStringLiteral("Q"));
            VH_CO_COMPARE(list[3].privacy, qint64(1));
            VH_CO_COMPARE(list[3].wpscapability, qint64(1));
            VH_CO_COMPARE(list[4].ssid, QStringLiteral("Café"));
            // The fifth network was sent without its third field, which reads as 0.
            VH_CO_COMPARE(list[4].wpscapability, qint64(0));
            VH_CO_COMPARE(list[4].key, qint64(4));
            co_await rig.service.disconnect();
        }
        {
            // No scan notification: one more trigger; a first reply of another status: one more, and a retry.
            Rig rig;
            rig.dac.firstListStatuses = {2};
            for (int i = 0; i < 130; ++i)
                rig.dac.networks.append({QByteArray("Net") + QByteArray::number(i), QByteArray(1, 1), QByteArray(1, 0)});
            co_await rig.service.connect(kDevice);
            const QList<WifiNetworkEntry> list = co_await rig.service.setupGetWifiList();
            VH_CO_COMPARE(rig.dac.sets.value(kScan).size(), 2);
            // The default network plus 130 more make 131, and reading stops at 100.
            VH_CO_COMPARE(list.size(), 100);
            co_await rig.service.disconnect();
        }
        {
            Rig rig;
            rig.dac.firstListStatuses = {2, 2};
            co_await rig.service.connect(kDevice);
            rig.central.push({notification(kScan, QByteArray(1, 0))});
            // The first reply and its retry both carry status 2, which ends in an empty list and
            // not in an exception.
            const QList<WifiNetworkEntry> list = co_await rig.service.setupGetWifiList();
            VH_CO_VERIFY(list.isEmpty());
            co_await rig.service.disconnect();
        }
        {
            // A reply that never comes while paging keeps what was read.
            Rig rig;
            rig.dac.networks = {{"A1", QByteArray(1, 1)}, {"B2", QByteArray(1, 1)}, {"C3", QByteArray(1, 1)}};
            // Positions 0 and 1 are answered and the third request runs into its timeout, so two
            // entries remain.
            rig.dac.dropListAt = 2;
            co_await rig.service.connect(kDevice);
            rig.central.push({notification(kScan, QByteArray(1, 0))});
            const QList<WifiNetworkEntry> list = co_await rig.service.setupGetWifiList();
            VH_CO_COMPARE(list.size(), 2);
            co_await rig.service.disconnect();
        }
    }

    void thePassphraseGoesEncrypted() { VH_RUN_CORO(passphrase()); }
    QCoro::Task<> passphrase()
    {
        {
            // An open network: no RSA node is read, no passphrase written.
            Rig rig;
            // State 2 is what a confirmed device reports, so configuring passes its readiness
            // check. The default of 1 would stop it there.
            rig.dac.setupState = 2;
            co_await rig.service.connect(kDevice);
            const QString error = co_await configureError(rig.service, QString());
            VH_CO_COMPARE(error, QString());
            VH_CO_COMPARE(rig.dac.reads.value(kRsaStatus), 0);
            VH_CO_VERIFY(rig.dac.sets.value(kPassphrase).isEmpty());
            co_await rig.service.disconnect();
        }
        {
            // The key is being made: read again until it is ready, then written.
            ApiLogCapture log;
            Rig rig;
            rig.dac.setupState = 2;
            rig.dac.rsaZeroReads = 2;
            co_await rig.service.connect(kDevice);
            const QString error = co_await configureError(rig.service, QStringLiteral("secret pass"));
            VH_CO_COMPARE(error, QString());
            VH_CO_COMPARE(rig.dac.reads.value(kRsaStatus), 3);
            VH_CO_COMPARE(rig.dac.sets.value(kPassphrase).size(), 1);
            const QByteArray cipher = rig.dac.sets.value(kPassphrase).constFirst();
            // The 258 bytes fit the 129-byte modulus written as two hex digits per byte.
            VH_CO_COMPARE(cipher.size(), 258);
            VH_CO_VERIFY(!log.contains(QStringLiteral("secret pass")));
            // Neither the passphrase nor the start of its encrypted form may reach the log.
            VH_CO_VERIFY(!log.contains(QString::fromLatin1(cipher.left(40))));
            co_await rig.service.disconnect();
        }
        {
            Rig rig;
            rig.dac.setupState = 2;
            // The status stays at 0, so the wait runs to rsaReadyLimit and fails with a message of
            // its own, different from the one for an unusable key.
            rig.dac.rsaZeroReads = -1;
            co_await rig.service.connect(kDevice);
            const QString error = co_await configureError(rig.service, QStringLiteral("secret pass"));
            VH_CO_COMPARE(error, QStringLiteral("RSA密钥生成超时"));
            co_await rig.service.disconnect();
        }
        {
            // A key the DAC cannot mean (too short) counts as none.
            Rig rig;
            rig.dac.setupState = 2;
            rig.dac.publicKey = QStringLiteral("10001:c3");
            co_await rig.service.connect(kDevice);
            const QString error = co_await configureError(rig.service, QStringLiteral("secret pass"));
            VH_CO_COMPARE(error, QStringLiteral("无法获取RSA公钥"));
            co_await rig.service.disconnect();
        }
        {
            // A character the DAC cannot receive fails at once; the DAC unconfirmed fails before anything is written.
            Rig rig;
            // The setup state keeps its default of 1 here, which is what makes the second attempt
            // count as unconfirmed.
            co_await rig.service.connect(kDevice);
            const QString wide = co_await configureError(rig.service, QStringLiteral("pass\u20ACword"));
            VH_CO_COMPARE(wide, QStringLiteral("WiFi密码包含设备无法接收的字符"));
            // Reads are written frames too, so zero means that the check on the characters came
            // before any traffic, and that connecting sent no frame.
            VH_CO_COMPARE(rig.central.written.size(), 0);
            const QString unconfirmed = co_await configureError(rig.service, QStringLiteral("secret pass"));
            VH_CO_COMPARE(unconfirmed, QStringLiteral("设备未确认配网，请按设备确认键后重试"));
            VH_CO_VERIFY(rig.dac.sets.isEmpty());
            co_await rig.service.disconnect();
        }
    }

    void theAddressAndTheEnd() { VH_RUN_CORO(addressAndEnd()); }
    QCoro::Task<> addressAndEnd()
    {
        {
            // Disconnecting has to be harmless, even twice, on a service that was never given a
            // central.
            FsapiService idle;
            co_await idle.disconnect();
            co_await idle.disconnect();
        }
        Rig rig;
        co_await rig.service.connect(kDevice);
        const std::optional<QString> ip = co_await rig.service.waitForDeviceIP();
        VH_CO_COMPARE(ip, std::optional<QString>(QStringLiteral("192.168.0.1")));
        rig.dac.ip = u32(0);
        const std::optional<QString> none = co_await rig.service.waitForDeviceIP();
        VH_CO_VERIFY(!none);
        // One read found the address and at least two more were polls, since an address of zero
        // counts as not there yet.
        VH_CO_VERIFY(rig.dac.reads.value(kIp) >= 3);
        const bool left = co_await rig.service.exitSetupMode();
        VH_CO_VERIFY(left);
        // Leaving setup mode writes the mode node with all bits set instead of a key from the mode
        // list.
        VH_CO_COMPARE(rig.dac.sets.value(kMode).constLast(), QByteArray::fromHex("ffffffff"));
        // The Wi-Fi join times out as false.
        const bool joined = co_await rig.service.waitForWifiConnection();
        VH_CO_VERIFY(!joined);
        co_await rig.service.disconnect();
        co_await rig.service.disconnect();
        // The second call finds nothing to close, so the link is dropped once.
        VH_CO_COMPARE(rig.central.disconnects, 1);
        QString error;
        try {
            // After disconnecting, a request fails with an exception instead of waiting for a
            // timeout.
            co_await rig.service.getNode(QStringLiteral("netRemote.sys.mode"));
        } catch (const FsapiException &e) {
            error = e.message();
        }
        VH_CO_COMPARE(error, QStringLiteral("设备未连接"));
    }
};

VH_TEST_CLASS(FsapiServiceTest)
#include "fsapi_service_test.moc"
