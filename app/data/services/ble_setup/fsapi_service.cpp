/*
 * Takes a DAC through its Wi-Fi set-up over a Bluetooth LE link: connect, enter set-up mode, read
 * the network list, send the credentials and wait for the result. Node reads and writes go through
 * getNode and setNode to request, which hands a frame to the FsapiClient and awaits the matching
 * reply; list walks call request directly. Unasked frames arrive in _handleNotification, which
 * caches the set-up state and reports the scan state to waiting coroutines. Since the service or
 * its link can disappear during any wait, the code checks a QPointer or the link's identity after
 * resuming. connect must succeed before the other operations can reach the device.
 */
#include "data/services/ble_setup/fsapi_service.h"

#include "core/platform/platform_plugins.h"
#include "core/utils/app_logger.h"
#include "core/utils/error_text.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/polling_helper.h"
#include "core/utils/timeout_exception.h"
#include "data/services/ble_setup/app_exceptions.h"
#include "data/services/ble_setup/ble_service.h"
#include "data/services/ble_setup/fsapi_client.h"
#include "data/services/ble_setup/rsa_encryption_service.h"

#include <QtCore/QSet>

#include <QCoro/QCoroTimer>

namespace {

const QString kTag = QStringLiteral("FsapiService");

const QString kKeyConfirm = QStringLiteral("netRemote.sys.setup.keyconfirm");
const QString kScan = QStringLiteral("netRemote.sys.net.wlan.scan");
const QString kValidModes = QStringLiteral("netRemote.sys.caps.validModes");
const QString kMode = QStringLiteral("netRemote.sys.mode");
const QString kSetupState = QStringLiteral("netRemote.sys.setup.state");
const QString kInterfaceEnable = QStringLiteral("netRemote.sys.net.wlan.interfaceEnable");
const QString kRsaStatus = QStringLiteral("netRemote.sys.rsa.status");
const QString kRsaPublicKey = QStringLiteral("netRemote.sys.rsa.publicKey");
const QString kSetPassphrase = QStringLiteral("netRemote.sys.net.wlan.setPassphrase");
const QString kSetSsid = QStringLiteral("netRemote.sys.net.wlan.setSSID");
const QString kCommit = QStringLiteral("netRemote.sys.net.commitChanges");
const QString kConnectionStatus = QStringLiteral("netRemote.sys.net.wlan.connectionstatus");
const QString kIp = QStringLiteral("netRemote.sys.net.wlan.ip");

// These repeat addresses from FsapiProtocol::nodeTable, because a notification names its node by
// address and not by path. They must stay equal to the table's rows.
constexpr quint32 kAddrConnectionStatus = 0x10106221;
constexpr quint32 kAddrScan = 0x10106204;
constexpr quint32 kAddrSetupState = 0x10115010;
// Held as a 64-bit number so that it stays positive; the u32 encoding sends it as FF FF FF FF.
constexpr qint64 kLeaveSetupMode = 0xFFFFFFFFLL;

const QString kU8 = QStringLiteral("u8");
const QString kU32 = QStringLiteral("u32");
const QString kC8 = QStringLiteral("c8");

// Gives a value's form for the log. Raw bytes appear by their count alone.
QString valueText(const FsapiValue &value)
{
    if (const auto *n = std::get_if<qint64>(&value))
        return QString::number(*n);
    if (const auto *t = std::get_if<QString>(&value))
        return *t;
    if (const auto *b = std::get_if<QByteArray>(&value))
        return QStringLiteral("<") + QString::number(b->size()) + QStringLiteral(" bytes>");
    return QStringLiteral("null");
}

// A mode list field as text: missing is empty, bytes are UTF-8 (else one character per byte).
QString fieldText(const QList<FsapiField> &fields, int index)
{
    // A row can have fewer fields than were asked for, because the frame parser drops incomplete
    // ones.
    if (index >= fields.size())
        return QString();
    const FsapiValue &value = fields[index].value;
    if (const auto *t = std::get_if<QString>(&value))
        return t->trimmed();
    if (const auto *b = std::get_if<QByteArray>(&value))
        return b->isEmpty() ? QString() : FsapiProtocol::lenientUtf8(*b).trimmed();
    if (const auto *n = std::get_if<qint64>(&value))
        return QString::number(*n);
    return QString();
}

// A flag field: a number, or bytes read as an unsigned big-endian number; absent is 0.
qint64 flagValue(const QList<FsapiField> &fields, int index)
{
    if (index >= fields.size())
        return 0;
    const FsapiValue &value = fields[index].value;
    if (const auto *n = std::get_if<qint64>(&value))
        return *n;
    if (const auto *b = std::get_if<QByteArray>(&value)) {
        quint64 number = 0;
        // The bytes 01 00 give 256. With more than eight bytes the first ones are shifted out,
        // leaving the last eight.
        for (char c : *b)
            number = (number << 8) | quint8(c);
        return qint64(number);
    }
    return 0;
}

// Works on whole code points, so a character outside the 16-bit range is judged once and not as
// two surrogates. Control characters, including 0x7F to 0x9F, fail the test; an empty text passes.
bool isPrintable(const QString &text)
{
    for (char32_t c : text.toUcs4()) {
        if (!((c >= 0x20 && c <= 0x7E) || c >= 0xA0))
            return false;
    }
    return true;
}

// Writes one frame over the link; a coroutine of its own so that it keeps no capture.
QCoro::Task<> writeFrame(QPointer<FsapiService> service, BleService *link, QByteArray frame)
{
    if (!service || !link)
        throw FsapiException(QStringLiteral("连接已断开"));
    co_await link->write(std::move(frame));
}

} // namespace

FsapiService::FsapiService(QObject *parent)
    : QObject(parent)
{
}

// A destructor cannot await, so this does not run disconnect(). The client is disposed and deleted
// here, ahead of the service's own members, instead of being left to QObject's later deletion of
// children.
FsapiService::~FsapiService()
{
    if (m_client) {
        m_client->dispose();
        delete std::exchange(m_client, nullptr);
    }
}

// Milliseconds from the injected clock if there is one. The wait loops use differences between two
// calls, so the clock's starting point does not matter, but it must not run backwards.
qint64 FsapiService::now() const { return m_clock ? m_clock() : MonotonicClock::elapsedMilliseconds(); }

QCoro::Task<> FsapiService::pause(std::chrono::milliseconds delay)
{
    QPointer<FsapiService> self(this);
    if (m_sleep) {
        // The callable is copied into the coroutine, so it outlives the service if that is
        // destroyed during the wait.
        Sleep sleep = m_sleep;
        co_await sleep(delay);
    } else {
        co_await QCoro::sleepFor(delay);
    }
    // Throwing instead of returning takes the awaiting method off its normal path before it reads
    // members of a destroyed service.
    if (!self)
        throw FsapiException(QStringLiteral("连接已断开"));
}

// The mode list has its own id sequence, separate from FsapiProtocol::nextFrameId. At 255 the
// counter moves to 256, whose low byte is 0; the next call therefore returns 100 and continues
// with 101, so later rounds run from 100 to 255.
int FsapiService::nextModeListFrameId()
{
    int id = int(modeListFrameCounter & 0xFF);
    if (id == 0) {
        id = 100;
        modeListFrameCounter = 101;
        return id;
    }
    ++modeListFrameCounter;
    return id;
}

// Builds the connection in a fixed order: the link, the client that sends through it,
// notifications, and finally the two subscriptions that feed received frames in. If a step throws,
// m_link stays set, and the next call closes that half-open link before it starts again.
QCoro::Task<> FsapiService::connect(BleScanResult device)
{
    QPointer<FsapiService> self(this);
    // A retry on the same screen connects again: the old link is closed first, since dropping
    // it while it is still up would tear down the new link to the same DAC with it.
    if (m_link || m_client) {
        AppLogger::info(QStringLiteral("重新连接前关闭旧的DAC连接"), kTag);
        co_await disconnect();
        if (!self)
            throw FsapiException(QStringLiteral("连接已断开"));
    }
    m_device = device;
    m_link = std::make_unique<BleService>(device, m_central ? m_central : &PlatformPlugins::bluetoothLe());
    m_link->setTimeouts(m_timings.connectTimeout, m_timings.writeTimeout);
    // This pointer identifies the attempt. disconnect() empties m_link and another connect()
    // replaces it, so comparing the two after each wait shows whether this attempt is still the
    // current one.
    BleService *link = m_link.get();
    AppLogger::info(QStringLiteral("连接DAC: ") + device.name + QStringLiteral(" (") + device.remoteId + u')', kTag);
    co_await link->connect();
    if (!self || m_link.get() != link)
        throw FsapiException(QStringLiteral("连接已断开"));

    m_client = new FsapiClient(this);
    m_client->setRequestTimeout(m_timings.requestTimeout);
    m_client->setSendCallback([self, link](QByteArray frame) { return writeFrame(self, link, std::move(frame)); });
    // When the link drops, no reply can arrive any more, so open requests are ended at once and do
    // not run into their time limit. The guard is needed because disconnect() may delete the
    // client first.
    link->setLinkLostListener([client = QPointer<FsapiClient>(m_client)] {
        if (client)
            client->clearPendingRequests();
    });

    co_await link->enableNotification();
    if (!self || m_link.get() != link || !m_client)
        throw FsapiException(QStringLiteral("连接已断开"));

    FsapiClient *client = m_client;
    // Received bytes take this path into the client, which settles the open request or emits
    // notification. The id is kept so that disconnect() can cancel the subscription before it
    // deletes the client.
    m_linkSubscription = link->onCharacteristicChanged([guard = QPointer<FsapiClient>(client)](const QByteArray &value) {
        if (guard)
            guard->handleResponse(QByteArray(value));
    });
    m_notificationSubscription = QObject::connect(client, &FsapiClient::notification, this, &FsapiService::_handleNotification);
    AppLogger::info(QStringLiteral("DAC已连接，通知已开启"), kTag);
}

// Handles frames the DAC sends unasked. A number is used as it is, none counts as 0, and text or
// raw bytes are ignored, because the three nodes handled here carry numbers. Other addresses are
// dropped silently.
void FsapiService::_handleNotification(const FsapiResponse &record)
{
    if (!record.addr) {
        AppLogger::warning(QStringLiteral("通知缺少地址，已丢弃"), kTag);
        return;
    }
    qint64 value = 0;
    if (const auto n = fsapiInteger(record.value))
        value = *n;
    else if (!fsapiIsNone(record.value))
        return;
    switch (*record.addr) {
    // This is only logged; waitForWifiConnection learns the status by polling.
    case kAddrConnectionStatus: {
        const WifiConnectionState state{WifiConnectionStatuses::fromValue(value)};
        AppLogger::info(QStringLiteral("WiFi连接状态通知: ") + state.toString(), kTag);
        break;
    }
    case kAddrScan:
        AppLogger::debug(QStringLiteral("WiFi扫描状态通知: ") + QString::number(value), kTag);
        // Wakes no coroutine directly: setupGetWifiList listens to this signal while it waits and
        // takes 0 as the end of the scan.
        Q_EMIT wifiScanStatus(value);
        break;
    case kAddrSetupState: {
        const SetupState state = SetupStates::fromValue(value);
        // waitForSetupWifiReady looks at this cached state before and between its own reads, so a
        // notification can end that wait early.
        m_currentSetupState = state;
        AppLogger::info(QStringLiteral("配网状态通知: ") + SetupStates::toString(state), kTag);
        break;
    }
    default:
        break;
    }
}

// Common path for exchanges with the DAC. It throws without a client, and it throws after the
// reply if the service was destroyed meanwhile, so callers need no check of their own on the
// normal path. The reply's status is left for the caller to judge.
QCoro::Task<FsapiResponse> FsapiService::request(QByteArray frame)
{
    if (!m_client)
        throw FsapiException(QStringLiteral("设备未连接"));
    QPointer<FsapiService> self(this);
    FsapiClient *client = m_client;
    FsapiResponse reply = co_await client->sendRequest(std::move(frame));
    if (!self)
        throw FsapiException(QStringLiteral("连接已断开"));
    co_return reply;
}

// Turns any status other than 0 into an exception, including the 128 that the parser sets for an
// unusable reply. A value that is returned therefore comes from an accepted read, though it may
// still be none.
QCoro::Task<FsapiValue> FsapiService::getNode(QString path)
{
    if (!m_client)
        throw FsapiException(QStringLiteral("设备未连接"));
    const FsapiResponse reply = co_await request(FsapiProtocol::buildGetRequest(path));
    if (reply.status != 0)
        throw FsapiException(QStringLiteral("GET失败: ") + path + QStringLiteral(", status=") + QString::number(reply.status));
    co_return reply.value;
}

// Unlike getNode, a refusal by the DAC is returned as false, while a lost link, a timeout or a
// value that cannot be encoded is thrown. Callers have to handle both.
QCoro::Task<bool> FsapiService::setNode(QString path, FsapiValue value, QString dataType)
{
    if (!m_client)
        throw FsapiException(QStringLiteral("设备未连接"));
    // Built before anything is logged or sent, so an unknown path or an unsuitable value throws
    // here with no trace on the link.
    const QByteArray frame = FsapiProtocol::buildSetRequest(path, value, dataType);
    // The passphrase's cipher text never reaches the log: only its node and length.
    if (path == kSetPassphrase)
        AppLogger::debug(QStringLiteral("SET ") + path + QStringLiteral(" 长度=") + QString::number(frame.size() - 10), kTag);
    else
        AppLogger::debug(QStringLiteral("SET ") + path + QStringLiteral(" = ") + valueText(value) + u' ' + dataType, kTag);
    const FsapiResponse reply = co_await request(frame);
    if (reply.status != 0)
        AppLogger::warning(QStringLiteral("SET失败: ") + path + QStringLiteral(", status=") + QString::number(reply.status), kTag);
    co_return reply.status == 0;
}

// Finds the set-up mode in the DAC's own list and switches to it. Reading the confirm key and
// starting a scan are optional steps whose failures are logged and passed over; failing to find or
// set the mode gives false. Standard exceptions from the steps end here as false too, so the
// caller sees one result.
QCoro::Task<bool> FsapiService::enterSetupMode()
{
    try {
        try {
            const FsapiValue key = co_await getNode(kKeyConfirm);
            AppLogger::info(QStringLiteral("确认键: ") + valueText(key), kTag);
        } catch (const std::exception &error) {
            AppLogger::warning(QStringLiteral("读取确认键失败: ") + errorText(error), kTag);
        }
        try {
            const bool started = co_await setNode(kScan, qint64(1), kU8);
            if (!started)
                AppLogger::warning(QStringLiteral("触发WiFi扫描未被接受"), kTag);
        } catch (const std::exception &error) {
            AppLogger::warning(QStringLiteral("触发WiFi扫描失败: ") + errorText(error), kTag);
        }
        std::optional<quint32> setupKey;
        // Keeps a walk that broke off apart from one that ended without a match; the second leaves
        // setupKey empty and is logged differently.
        bool walkFailed = false;
        try {
            setupKey = co_await _getSetupModeKeyFromValidModes();
        } catch (const std::exception &error) {
            walkFailed = true;
            AppLogger::error(QStringLiteral("读取模式列表失败"), kTag, errorText(error));
        }
        if (walkFailed)
            co_return false;
        if (!setupKey) {
            AppLogger::error(QStringLiteral("模式列表中没有配网模式"), kTag);
            co_return false;
        }
        AppLogger::info(QStringLiteral("配网模式key: ") + QString::number(*setupKey), kTag);
        const bool entered = co_await setNode(kMode, qint64(*setupKey), kU32);
        if (!entered)
            co_return false;
        // The DAC pushes its set-up state meanwhile.
        co_await pause(m_timings.setupModeSettle);
        co_return true;
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("进入配网模式失败"), kTag, errorText(error));
    } catch (...) {
        AppLogger::error(QStringLiteral("进入配网模式失败"), kTag);
    }
    co_return false;
}

// Walks the mode list one entry per request. The first request uses the start key, and each later
// one uses the key of the entry just received: if the first reply has key 0, the next request asks
// with 0 and may get key 1. Status 1 ends the list. Returns none when the list ends, or breaks off
// with a bad status, before a match; a failed exchange throws.
QCoro::Task<std::optional<quint32>> FsapiService::_getSetupModeKeyFromValidModes()
{
    if (!m_client)
        throw FsapiException(QStringLiteral("FSAPI客户端未初始化"));
    QPointer<FsapiService> self(this);
    const quint32 address = FsapiProtocol::_getNodeAddress(kValidModes);
    quint32 key = FsapiProtocol::kListStartKey;
    QSet<quint32> seen;
    for (int i = 0; i < kMaxModeListRequests; ++i) {
        const QByteArray frame = FsapiProtocol::buildListGetNext(nextModeListFrameId(), address, key, 5);
        const FsapiResponse reply = co_await request(frame);
        if (reply.status == 1)
            break;
        if (reply.status != 0) {
            AppLogger::warning(QStringLiteral("模式列表状态异常: ") + QString::number(reply.status), kTag);
            break;
        }
        if (!reply.key) {
            AppLogger::warning(QStringLiteral("模式列表项缺少key"), kTag);
            break;
        }
        // A key seen before would send the walk round the same entries until the request limit.
        // This also stops repeated four-byte replies, which the parser gives the start key.
        if (seen.contains(*reply.key)) {
            AppLogger::warning(QStringLiteral("模式列表key重复: ") + QString::number(*reply.key), kTag);
            break;
        }
        seen.insert(*reply.key);
        const QList<FsapiField> fields = reply.fields.value_or(QList<FsapiField>());
        const QString modeId = fieldText(fields, 0);
        const QString modeName = fieldText(fields, 2);
        AppLogger::debug(QStringLiteral("模式: key=") + QString::number(*reply.key) + QStringLiteral(" id=") + modeId
                + QStringLiteral(" name=") + modeName,
            kTag);
        // Matches any part of the id or the name without regard to case, so "Setup Mode" is
        // enough.
        if (modeId.toLower().contains(QLatin1String("setup")) || modeName.toLower().contains(QLatin1String("setup")))
            co_return *reply.key;
        key = *reply.key;
    }
    co_return std::nullopt;
}

// None means the node answered with something other than a number. A refused or failed read is
// thrown by getNode.
QCoro::Task<std::optional<SetupState>> FsapiService::getSetupState()
{
    const FsapiValue value = co_await getNode(kSetupState);
    const auto number = fsapiInteger(value);
    if (!number)
        co_return std::nullopt;
    co_return SetupStates::fromValue(*number);
}

// Returns true as soon as the cached state allows Wi-Fi set-up, whether a notification or a read
// put it there. The time limit is tested between rounds, so a slow read can overrun it, and a
// limit of 0 still gets the first check.
QCoro::Task<bool> FsapiService::waitForSetupWifiReady(std::chrono::milliseconds limit)
{
    QPointer<FsapiService> self(this);
    // Reads a member through this, so after a wait it may be called only once the service is known
    // to exist.
    const auto ready = [this] { return m_currentSetupState && SetupStates::isReadyForWifi(*m_currentSetupState); };
    if (ready())
        co_return true;
    const qint64 start = now();
    while (now() - start < limit.count()) {
        if (ready())
            co_return true;
        // Left empty by a failed read, in which case the previous state stays and the loop tries
        // again.
        std::optional<SetupState> state;
        try {
            state = co_await getSetupState();
        } catch (const std::exception &error) {
            AppLogger::warning(QStringLiteral("读取配网状态失败: ") + errorText(error), kTag);
        }
        // Needed although request checks too: its exception was just caught above, and the lines
        // below write to a member.
        if (!self)
            co_return false;
        if (state)
            m_currentSetupState = *state;
        if (ready())
            co_return true;
        co_await pause(m_timings.setupStatePoll);
    }
    co_return false;
}

// First waits for a notification that the running scan has ended; without one it starts a scan and
// polls the node until it reads 0. The list is read even when the second wait runs out. A failure
// is logged and gives an empty list, which the caller cannot tell from finding no networks.
QCoro::Task<QList<WifiNetworkEntry>> FsapiService::setupGetWifiList()
{
    QPointer<FsapiService> self(this);
    try {
        bool scanFinished = false;
        // The slot writes to a local of this coroutine, so the connection must not outlive it.
        QMetaObject::Connection watch = QObject::connect(this, &FsapiService::wifiScanStatus, this,
            [&scanFinished](qint64 value) {
                if (value == 0)
                    scanFinished = true;
            });
        // Covers the exits by exception, such as pause throwing. It is declared after scanFinished
        // and is therefore destroyed first, while that flag still exists. On the normal path the
        // explicit disconnect below comes earlier, and disconnecting a second time does nothing.
        struct Unwatch {
            QMetaObject::Connection &connection;
            ~Unwatch() { QObject::disconnect(connection); }
        } unwatch{watch};
        const qint64 waitStart = now();
        while (!scanFinished && now() - waitStart < m_timings.scanFinishedWait.count())
            co_await pause(m_timings.scanFinishedCheck);
        QObject::disconnect(watch);

        if (!scanFinished) {
            AppLogger::info(QStringLiteral("未收到扫描完成通知，重新触发扫描"), kTag);
            try {
                co_await setNode(kScan, qint64(1), kU8);
            } catch (const std::exception &error) {
                AppLogger::warning(QStringLiteral("触发WiFi扫描失败: ") + errorText(error), kTag);
            }
            const qint64 scanStart = now();
            while (now() - scanStart < m_timings.rescanLimit.count()) {
                bool done = false;
                try {
                    const FsapiValue value = co_await getNode(kScan);
                    // An answer that is not a number leaves the optional empty, which does not
                    // equal 0, so polling goes on.
                    done = fsapiInteger(value) == qint64(0);
                } catch (const std::exception &error) {
                    AppLogger::warning(QStringLiteral("读取扫描状态失败: ") + errorText(error), kTag);
                }
                if (done)
                    break;
                co_await pause(m_timings.rescanPoll);
            }
        }
        QList<WifiNetworkEntry> list = co_await _getWifiListUsingListNext();
        AppLogger::info(QStringLiteral("WiFi列表: ") + QString::number(list.size()) + QStringLiteral(" 个网络"), kTag);
        co_return list;
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("获取WiFi列表失败"), kTag, errorText(error));
    } catch (...) {
        AppLogger::error(QStringLiteral("获取WiFi列表失败"), kTag);
    }
    co_return QList<WifiNetworkEntry>();
}

// Makes at most two attempts, each from the start of the list. An unexpected status triggers a new
// scan and a pause before the second attempt, while an exception restarts at once. On the second
// attempt a bad status gives an empty list, but an exception is passed on to the caller.
QCoro::Task<QList<WifiNetworkEntry>> FsapiService::_getWifiListUsingListNext()
{
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The two variables carry the outcome out of the try block: C++ does not allow co_await
        // inside a handler, and the recovery steps below have to wait.
        std::exception_ptr failure;
        bool rescan = false;
        try {
            const FsapiResponse first = co_await request(FsapiProtocol::buildGetListRequest(FsapiProtocol::kListStartKey));
            // Status 1 on the very first request means that the list has no entries, which is a
            // valid result and no reason to retry.
            if (first.status == 1)
                co_return QList<WifiNetworkEntry>();
            if (first.status == 0) {
                QList<WifiNetworkEntry> list = co_await _parseWifiListFromResponse(first);
                co_return list;
            }
            AppLogger::warning(QStringLiteral("WiFi列表状态异常: ") + QString::number(first.status), kTag);
            if (attempt == 2)
                co_return QList<WifiNetworkEntry>();
            rescan = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (attempt == 2)
                std::rethrow_exception(failure);
            AppLogger::warning(QStringLiteral("读取WiFi列表出错，重新开始: ") + errorText(failure), kTag);
            continue;
        }
        if (rescan) {
            try {
                co_await setNode(kScan, qint64(1), kU8);
            } catch (const std::exception &error) {
                AppLogger::warning(QStringLiteral("触发WiFi扫描失败: ") + errorText(error), kTag);
            }
            co_await pause(m_timings.listRetryPause);
        }
    }
    co_return QList<WifiNetworkEntry>();
}

// Collects the list from the first reply onwards, feeding each reply's key into the next request.
// Without a key in the first reply there is nothing to continue from, and the list stays empty.
QCoro::Task<QList<WifiNetworkEntry>> FsapiService::_parseWifiListFromResponse(FsapiResponse first)
{
    QList<WifiNetworkEntry> list;
    if (!first.key)
        co_return list;
    if (first.fields && !first.fields->isEmpty())
        list.append(_parseWifiFields(*first.fields, *first.key));
    quint32 key = *first.key;
    // Starts at 1 because the first reply already counts. The bound also ends the walk if the DAC
    // keeps returning entries.
    for (int i = 1; i < kMaxNetworks; ++i) {
        std::optional<FsapiResponse> reply;
        // A timeout keeps the networks read so far. Other exceptions leave this method, and
        // _getWifiListUsingListNext then drops the partial list and starts over.
        try {
            reply = co_await request(FsapiProtocol::buildGetListRequest(key));
        } catch (const TimeoutException &) {
            AppLogger::warning(QStringLiteral("读取WiFi列表超时，保留已读取的 ") + QString::number(list.size())
                    + QStringLiteral(" 个网络"),
                kTag);
        }
        // The empty test must come first, since a timeout leaves reply without a value and the
        // other tests read through it.
        if (!reply || reply->status == 1 || !reply->fields || reply->fields->isEmpty() || !reply->key)
            break;
        list.append(_parseWifiFields(*reply->fields, *reply->key));
        key = *reply->key;
    }
    co_return list;
}

// Some names arrive as hexadecimal text: "486F6D65" becomes "Home". A decoded form is accepted
// only if it is valid UTF-8 and printable, so "cafe" stays as it is because CA FE is not UTF-8,
// and "12345678" stays because 0x12 is a control character. A plain name that passes all these
// tests is decoded as well.
QString FsapiService::_decodeSsid(const FsapiValue &field)
{
    QString text;
    if (const auto *b = std::get_if<QByteArray>(&field))
        text = FsapiProtocol::lenientUtf8(*b);
    else if (const auto *t = std::get_if<QString>(&field))
        text = *t;
    else if (const auto *n = std::get_if<qint64>(&field))
        // A one-character name arrives as a one-byte field, which the frame reader makes a number.
        text = FsapiProtocol::lenientUtf8(QByteArray(1, char(*n & 0xFF)));
    if (text.isEmpty() || text.size() % 2 != 0)
        return text;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return text;
    }
    const auto decoded = FsapiProtocol::strictUtf8(QByteArray::fromHex(text.toLatin1()));
    if (decoded && isPrintable(*decoded))
        return *decoded;
    return text;
}

// The positions follow the request: first the name, then the privacy flag, then the WPS
// capability. Missing fields give an empty name and zeros, and any privacy value other than 0
// marks the network as encrypted.
WifiNetworkEntry FsapiService::_parseWifiFields(const QList<FsapiField> &fields, qint64 key)
{
    WifiNetworkEntry entry;
    entry.ssid = fields.isEmpty() ? QString() : _decodeSsid(fields[0].value);
    entry.privacy = flagValue(fields, 1);
    entry.wpscapability = flagValue(fields, 2);
    entry.encrypted = entry.privacy != 0;
    entry.key = key;
    return entry;
}

// Tests UTF-16 units, so characters stored as surrogate pairs fail too. U+00FF passes, the euro
// sign at U+20AC fails, and an empty passphrase passes.
bool FsapiService::isTransmittablePassphrase(const QString &passphrase)
{
    for (QChar c : passphrase) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Runs the steps in order and throws at the first one that fails, with a message that names it.
// The commit comes last, after the passphrase and the name have been accepted, so a failure before
// it means this call has sent no commit.
QCoro::Task<> FsapiService::configureWifiNetwork(QString passphrase, QString ssid)
{
    // The DAC receives one byte per character: anything above U+00FF would arrive as another byte.
    if (!isTransmittablePassphrase(passphrase))
        throw FsapiException(QStringLiteral("WiFi密码包含设备无法接收的字符"));
    const bool ready = co_await waitForSetupReadyForWifiList(m_timings.configureReadyLimit);
    if (!ready)
        throw FsapiException(QStringLiteral("设备未确认配网，请按设备确认键后重试"));
    const bool enabled = co_await enableWifiInterface();
    if (!enabled)
        throw FsapiException(QStringLiteral("WiFi接口启用失败"));
    // An empty passphrase skips the write, and with it the whole RSA exchange.
    if (!passphrase.isEmpty()) {
        const bool written = co_await setWifiPassword(passphrase);
        if (!written)
            throw FsapiException(QStringLiteral("WiFi密码写入失败"));
    }
    const bool named = co_await setWifiSSID(ssid);
    if (!named)
        throw FsapiException(QStringLiteral("WiFi名称写入失败"));
    const bool committed = co_await commitNetworkChanges();
    if (!committed)
        throw FsapiException(QStringLiteral("网络配置提交失败"));
    AppLogger::info(QStringLiteral("WiFi配置已提交: ") + ssid, kTag);
}

QCoro::Task<bool> FsapiService::enableWifiInterface() { return setNode(kInterfaceEnable, qint64(1), kU8); }

QCoro::Task<bool> FsapiService::setWifiSSID(QString ssid) { return setNode(kSetSsid, ssid, kC8); }

QCoro::Task<bool> FsapiService::commitNetworkChanges() { return setNode(kCommit, qint64(1), kU8); }

// The number is cut to its low 32 bits when it is encoded. enterSetupMode writes the same node
// with a key from the mode list.
QCoro::Task<bool> FsapiService::setDeviceMode(qint64 mode) { return setNode(kMode, mode, kU32); }

QCoro::Task<bool> FsapiService::exitSetupMode() { return setDeviceMode(kLeaveSetupMode); }

// In this code 0 means the key is still being generated and 1 that it is ready. A failed read or
// an answer that is no number gives none, so a poll can carry on after it.
QCoro::Task<std::optional<qint64>> FsapiService::getRsaStatus()
{
    std::optional<qint64> status;
    try {
        const FsapiValue value = co_await getNode(kRsaStatus);
        status = fsapiInteger(value);
    } catch (const std::exception &error) {
        AppLogger::warning(QStringLiteral("读取RSA状态失败: ") + errorText(error), kTag);
    }
    co_return status;
}

// An empty status does not equal 1, so a failed read counts as not ready yet. A standard exception
// from the polling is logged and turned into false.
QCoro::Task<bool> FsapiService::waitForRsaReady()
{
    try {
        co_await PollingHelper::pollUntil<std::optional<qint64>>(
            [this] { return getRsaStatus(); }, [](const std::optional<qint64> &status) { return status == qint64(1); }, kTag,
            m_timings.rsaReadyLimit, m_timings.rsaReadyPoll, [this] { return now(); });
        co_return true;
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("等待RSA密钥失败"), kTag, errorText(error));
    }
    co_return false;
}

// Accepts the key only as non-empty text that passes isValidPublicKey; a number, raw bytes or a
// failed read all give none.
QCoro::Task<std::optional<QString>> FsapiService::getRsaPublicKey()
{
    std::optional<QString> key;
    try {
        const FsapiValue value = co_await getNode(kRsaPublicKey);
        const auto *text = std::get_if<QString>(&value);
        if (text && !text->isEmpty() && RsaEncryptionService::isValidPublicKey(*text))
            key = *text;
        else
            AppLogger::warning(QStringLiteral("RSA公钥无效"), kTag);
    } catch (const std::exception &error) {
        AppLogger::warning(QStringLiteral("读取RSA公钥失败: ") + errorText(error), kTag);
    }
    co_return key;
}

// Sends the passphrase encrypted with the DAC's public key. It returns false only if the DAC
// refuses the write; trouble before that, such as a missing status or key, is thrown.
QCoro::Task<bool> FsapiService::setWifiPassword(QString passphrase)
{
    try {
        // Repeated here because this method can be called without configureWifiNetwork, which
        // makes the same test before it contacts the device.
        if (!isTransmittablePassphrase(passphrase))
            throw FsapiException(QStringLiteral("WiFi密码包含设备无法接收的字符"));
        const std::optional<qint64> status = co_await getRsaStatus();
        if (!status)
            throw FsapiException(QStringLiteral("无法获取RSA状态"));
        // Only 0 leads to a wait. With any other status the key is read straight away, and
        // getRsaPublicKey decides whether it is usable.
        if (*status == 0) {
            AppLogger::info(QStringLiteral("设备正在生成RSA密钥，等待..."), kTag);
            const bool ready = co_await waitForRsaReady();
            if (!ready)
                throw FsapiException(QStringLiteral("RSA密钥生成超时"));
        }
        const std::optional<QString> key = co_await getRsaPublicKey();
        if (!key || key->isEmpty())
            throw FsapiException(QStringLiteral("无法获取RSA公钥"));
        const QString cipher = RsaEncryptionService::encryptPassword(*key, passphrase);
        const bool written = co_await setNode(kSetPassphrase, cipher, kC8);
        co_return written;
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("写入WiFi密码失败"), kTag, errorText(error));
        // Passed on after logging, so that configureWifiNetwork's caller gets the specific reason
        // and not a plain refusal.
        throw;
    }
}

// None stands for a failed read or an answer that is no number, which keeps such a read apart from
// a status the DAC really reported.
QCoro::Task<std::optional<WifiConnectionStatus>> FsapiService::getWifiConnectionStatus()
{
    std::optional<WifiConnectionStatus> status;
    try {
        const FsapiValue value = co_await getNode(kConnectionStatus);
        if (const auto number = fsapiInteger(value))
            status = WifiConnectionStatuses::fromValue(*number);
    } catch (const std::exception &error) {
        AppLogger::warning(QStringLiteral("读取WiFi连接状态失败: ") + errorText(error), kTag);
    }
    if (status)
        AppLogger::info(QStringLiteral("WiFi连接状态: ") + WifiConnectionStatuses::logLabel(*status), kTag);
    co_return status;
}

QCoro::Task<bool> FsapiService::waitForWifiConnection()
{
    try {
        const std::optional<WifiConnectionStatus> status = co_await PollingHelper::pollUntil<std::optional<WifiConnectionStatus>>(
            [this] { return getWifiConnectionStatus(); },
            [](const std::optional<WifiConnectionStatus> &s) {
                // A reported failure ends the polling too, so a refused connection is known
                // without waiting for the limit. An empty status matches neither value and polling
                // continues.
                return s == WifiConnectionStatus::connected || s == WifiConnectionStatus::failed;
            },
            kTag, m_timings.wifiConnectionLimit, m_timings.wifiConnectionPoll, [this] { return now(); });
        // Needed because the poll also ends on failed, which must give false.
        co_return status == WifiConnectionStatus::connected;
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("等待WiFi连接失败"), kTag, errorText(error));
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> FsapiService::getDeviceIP()
{
    std::optional<QString> address;
    try {
        const FsapiValue value = co_await getNode(kIp);
        const auto number = fsapiInteger(value);
        // Zero means that no address has been assigned yet and is returned as none.
        if (number && *number != 0) {
            // The lowest byte becomes the first part, so 0x04030201 is written with the parts 1,
            // 2, 3, 4 in that order.
            const quint32 v = quint32(*number);
            // The DAC sends the address bytes in reverse order.
            address = QStringLiteral("%1.%2.%3.%4").arg(v & 0xFF).arg((v >> 8) & 0xFF).arg((v >> 16) & 0xFF).arg(v >> 24);
        }
    } catch (const std::exception &error) {
        AppLogger::warning(QStringLiteral("读取IP地址失败: ") + errorText(error), kTag);
    }
    co_return address;
}

// Repeats the read until an address appears or the limit has passed. Failed reads come back as
// none and cost one round. The limit is tested before each read, so a limit of 0 reads nothing and
// gives none.
QCoro::Task<std::optional<QString>> FsapiService::waitForDeviceIP()
{
    try {
        const qint64 start = now();
        while (now() - start < m_timings.deviceIpLimit.count()) {
            const std::optional<QString> address = co_await getDeviceIP();
            if (address && !address->trimmed().isEmpty() && *address != QLatin1String("0.0.0.0")) {
                AppLogger::info(QStringLiteral("设备IP: ") + *address, kTag);
                co_return address;
            }
            co_await pause(m_timings.deviceIpPoll);
        }
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("读取设备IP失败"), kTag, errorText(error));
    }
    co_return std::nullopt;
}

// Takes the connection apart from the receiving side inwards: first no more frames reach the
// client, then its notifications are cut, then it is disposed and deleted, and the link is closed
// last. Parts that are already gone are skipped, so it can be called on a half-built connection or
// twice.
QCoro::Task<> FsapiService::disconnect()
{
    if (m_link && m_linkSubscription) {
        m_link->cancelSubscription(m_linkSubscription);
        m_linkSubscription = 0;
    }
    if (m_notificationSubscription) {
        QObject::disconnect(m_notificationSubscription);
        m_notificationSubscription = {};
    }
    if (m_client) {
        m_client->dispose();
        delete std::exchange(m_client, nullptr);
    }
    if (m_link) {
        // Moved to a local before the wait, so m_link is already empty while the link closes. A
        // connect() still waiting on this link sees the change and stops, and the link lives until
        // its disconnect has finished. No member is used after the wait.
        std::unique_ptr<BleService> link = std::move(m_link);
        co_await link->disconnect();
    }
    AppLogger::info(QStringLiteral("DAC连接已关闭"), kTag);
}
