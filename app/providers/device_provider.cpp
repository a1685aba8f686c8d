/*
 * Keeps track of one playback device: finds it by scan, connects to it, remembers it, and brings
 * the link back when it drops. The current device lives in the repository; this class adds
 * connection flags, status messages and an in-memory history, and announces changes through
 * changed(). initialize() has to run first, since it wires the service signals and until then
 * currentDevice() is empty. Scan results, socket status, device messages and reachability changes
 * arrive as signals, and most roads to a new link end in connectToDevice(). Coroutines hold a
 * QPointer to the provider and test it after a suspension, because the object may be gone when
 * they resume.
 */
#include "providers/device_provider.h"

#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/network_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/models/dac_device_kind.h"
#include "data/repositories/device_repository.h"
#include "data/services/device_reachability_service.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QtCore/QDateTime>
#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// Missing, empty and whitespace-only values all count as blank, so a serial number of two spaces
// gives a device no identity.
bool blank(const std::optional<QString> &v) { return !v || v->trimmed().isEmpty(); }

// The same string must be used to claim and to release the recovery lock on the WebSocket service.
const QString kRecoveryOwner = QStringLiteral("device_provider");

// The outcome of a connect that the provider may stop waiting for.
struct ConnectOutcome {
    // Both fields stay empty until the connect ends; then either the response or the error text is
    // filled in. A waiter that gives up early therefore sees neither.
    std::optional<ConnectionResponse> response;
    std::optional<QString> error;
};

// Runs the connect as a detached task. The parameters are taken by value, and the shared pointers
// keep the outcome and the completion flag alive, so a reply that comes after the caller stopped
// waiting still writes to valid memory.
QCoro::Task<> runRepositoryConnect(DeviceRepository *repository, ServiceInfo device, std::shared_ptr<ConnectOutcome> outcome,
                                   std::shared_ptr<AsyncOnce> done)
{
    // Nobody awaits this task, so an exception has to be turned into text here for the waiting
    // side to see it.
    try {
        outcome->response = co_await repository->connectToDevice(std::move(device));
    } catch (const std::exception &e) {
        outcome->error = errorText(e);
    }
    // Comes after both paths, so the waiter wakes on an error as well as on a reply, and finds the
    // outcome already filled in.
    done->finish();
}

// Starts from the record that was asked for and lets the response override name and serial number
// only when they hold text. A reported name " Hall " becomes "Hall"; a reported name of blanks
// leaves the old one. Address, port and model are kept as requested.
ServiceInfo connectedRecord(const ServiceInfo &device, const ConnectionResponse &response)
{
    ServiceInfo connected = device;
    const QString name = response.deviceName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        connected.name = name;
    const QString sn = response.sn.value_or(QString()).trimmed();
    if (!sn.isEmpty())
        connected.sn = sn;
    return connected;
}

// Builds a minimal target when only a host is known. With the name "Unknown" and neither serial
// number nor model, _shouldPersistHistory() turns it down, so this placeholder does not enter the
// history through saveWithPersistRule().
ServiceInfo fallbackRecord(const QString &host)
{
    return ServiceInfo{.attributes = {}, .name = QStringLiteral("Unknown"), .type = ServiceInfo::kServiceType, .hostName = host,
                       .address = host, .port = ServiceInfo::kDefaultPort, .isOnline = true};
}

// Tests the stored type instead of trying a conversion, because QVariant would also convert a
// numeric string such as "80".
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Log lines are built here, outside the coroutines.
void logI(const char *prefix, const QString &value) { LogUtils::i(QString::fromUtf8(prefix) + value); }
void logW(const char *prefix, const QString &value) { LogUtils::w(QString::fromUtf8(prefix) + value); }

QString subnetLine(const char *prefix, const QString &local, const QString &device)
{
    return QString::fromUtf8(prefix) + local + QStringLiteral(", 设备=") + device;
}

QString subnetErrorLine(const std::exception &e)
{
    return QStringLiteral("[DezarOdazeru] 网段检测异常: ") + errorText(e) + QStringLiteral("（允许继续连接）");
}

QString addressLine(const char *prefix, const ServiceInfo &d)
{
    return QString::fromUtf8(prefix) + d.name + QStringLiteral(" (") + d.address + u')';
}

} // namespace

// A null argument selects the shared instance of that service, and the provider does not own any
// of the four. The clock is held as a function, so everything that measures time through now()
// follows whatever is set there.
DeviceProvider::DeviceProvider(PreferencesUtils *preferences, WebSocketService *webSocket, DeviceRepository *repository,
                               DeviceReachabilityService *reachability, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences ? preferences : &PreferencesUtils::instance())
    , m_webSocket(webSocket ? webSocket : &WebSocketService::instance())
    , m_repository(repository ? repository : &DeviceRepository::instance())
    , m_reachability(reachability ? reachability : &DeviceReachabilityService::instance())
    , m_clock(&MonotonicClock::elapsedMilliseconds)
{
}

DeviceProvider::~DeviceProvider()
{
    // The services can outlive this object, so the stored connections are cut explicitly instead
    // of being left to the QObject base destructor, which runs after the members are gone.
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        QObject::disconnect(c);
    // The check was installed on the WebSocket service during initialization; clearing it leaves
    // no callback behind that refers to this provider.
    if (m_isInitialized)
        m_webSocket->setSubnetCheck(nullptr);
}

// Milliseconds from a monotonic clock, used for deadlines and cooldowns so that a change of the
// system time can't stretch or cut them. Wall-clock QDateTime is used only where values are
// compared with lastSeen or stored.
qint64 DeviceProvider::now() const { return m_clock(); }

// The repository holds the one copy of the current device. Before initialization this returns
// nothing, so callers must handle an empty result.
std::optional<ServiceInfo> DeviceProvider::currentDevice() const
{
    return m_isInitialized ? m_repository->currentDevice() : std::nullopt;
}

void DeviceProvider::setCurrent(const ServiceInfo &device) { m_repository->setCurrentDevice(device); }

QCoro::Task<> DeviceProvider::initialize()
{
    // The splash and the deferred start-up both call this; the second waits for the first.
    if (!m_initStarted) {
        // Set before the first suspension, so a second caller arriving meanwhile takes the waiting
        // branch below.
        m_initStarted = true;
        co_await _initializeProvider();
        // Must precede the signal: a waiter woken by initialized() tests this flag and would
        // otherwise go back to waiting.
        m_initDone = true;
        Q_EMIT initialized();
        co_return;
    }
    // The loop tests the guarded pointer first, so m_initDone is not read once the provider has
    // been destroyed during the wait.
    QPointer<DeviceProvider> self(this);
    while (self && !m_initDone)
        co_await qCoro(this, &DeviceProvider::initialized);
}

// Wires the provider to its services. A failure is logged and not passed on, so initialize() still
// marks itself done and releases its waiters; m_isInitialized is what tells whether the wiring
// succeeded.
QCoro::Task<> DeviceProvider::_initializeProvider()
{
    if (m_isInitialized)
        co_return;
    try {
        m_repository->initialize();
        m_preferences->init();
        QPointer<DeviceProvider> self(this);
        // The socket service calls this before it connects to a host. If the provider is gone the
        // answer is true, meaning no objection, because there is nobody left to judge the address.
        m_webSocket->setSubnetCheck([self](QString host) -> QCoro::Task<bool> {
            if (!self)
                co_return true;
            co_return co_await self->_checkSameSubnet(host);
        });
        LogUtils::i(QStringLiteral("[DezarOdazeru] 已设置WebSocket网段检查回调"));
        // History is loaded before the signals are connected, so the handlers start out with the
        // remembered devices in place.
        loadDeviceHistory();
        connect(m_repository, &DeviceRepository::devicesChanged, this, &DeviceProvider::onDevicesChanged);
        // These handles are kept so that dispose() can stop the events while the provider still
        // exists.
        m_subscriptions = {
            connect(m_webSocket, &WebSocketService::statusChanged, this, &DeviceProvider::onWebSocketStatus),
            connect(m_webSocket, &WebSocketService::messageReceived, this, &DeviceProvider::_handleWebSocketMessage),
            connect(m_reachability, &DeviceReachabilityService::reachabilityChanged, this, &DeviceProvider::_handleReachabilityChanged),
        };
        // Set last among the state changes, because currentDevice() and isWebSocketConnected()
        // report nothing until then.
        m_isInitialized = true;
        Q_EMIT changed();
        LogUtils::i(QStringLiteral("[DezarOdazeru] DeviceProvider 初始化完成"));
    } catch (const std::exception &e) {
        LogUtils::e(QStringLiteral("[DezarOdazeru] DeviceProvider 初始化失败: ") + errorText(e));
    }
    co_return;
}

// Asks the service directly instead of reading m_webSocketStatus, which only changes when a status
// signal is delivered.
bool DeviceProvider::isWebSocketConnected() const
{
    return m_isInitialized && m_webSocket->status() == WebSocketConnectionStatus::connected;
}

QString DeviceProvider::webSocketStatusText() const
{
    return m_isInitialized ? m_webSocket->statusText() : QStringLiteral("未连接");
}

// Gives the key under which a device is remembered. A serial number "A1" gives "sn:A1" and stays
// the same when the address changes; without one the address is used. The prefixes keep the two
// kinds of key from colliding.
QString DeviceProvider::_deviceCacheKey(const ServiceInfo &device)
{
    if (device.sn && !device.sn->isEmpty())
        return QStringLiteral("sn:") + *device.sn;
    return QStringLiteral("addr:") + device.address;
}

// Decides whether a device is worth remembering: it needs a real name, a serial number or a model.
// For example " unknown " with neither of the others is refused, while the same name with a model
// is accepted.
bool DeviceProvider::_shouldPersistHistory(const ServiceInfo &device, const QString &name)
{
    const QString n = name.trimmed();
    const bool placeholder = n.isEmpty() || n.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0;
    const bool identity = !blank(device.sn) || !blank(device.model);
    return !placeholder || identity;
}

void DeviceProvider::loadDeviceHistory()
{
    LogUtils::i(QStringLiteral("[DezarOdazeru] 开始加载设备历史"));
    try {
        // The stored list is read before the cache is cleared, so if the read throws, the old
        // entries survive.
        const QList<QVariantMap> entries = m_preferences->getRecentDevices();
        m_deviceHistory.clear();
        for (const QVariantMap &entry : entries) {
            const QVariant name = entry.value(QStringLiteral("name"));
            const QVariant address = entry.value(QStringLiteral("address"));
            const QVariant port = entry.value(QStringLiteral("port"));
            const QVariant time = entry.value(QStringLiteral("lastConnectedTime"));
            const bool portIsNumber = port.typeId() == QMetaType::Int || port.typeId() == QMetaType::LongLong
                || port.typeId() == QMetaType::Double || port.typeId() == QMetaType::UInt || port.typeId() == QMetaType::ULongLong;
            const QDateTime seen = QDateTime::fromString(time.toString(), Qt::ISODateWithMs);
            // Types are checked strictly because QVariant conversions would quietly yield empty
            // text or port 0. A bad entry is skipped on its own, and the rest of the list still
            // loads.
            if (name.typeId() != QMetaType::QString || address.typeId() != QMetaType::QString || !portIsNumber
                || time.typeId() != QMetaType::QString || !seen.isValid()) {
                LogUtils::w(QStringLiteral("[DezarOdazeru] 解析历史设备数据失败: malformed entry"));
                continue;
            }
            auto optionalText = [&entry](const char *key) -> std::optional<QString> {
                const QVariant v = entry.value(QLatin1String(key));
                return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
            };
            // Remembered devices start as offline. _findDeviceForReconnect() ignores offline
            // records, so an entry from history alone can't be taken for a device that is present
            // now.
            const ServiceInfo record{
                .attributes = {},
                .name = name.toString(),
                .type = ServiceInfo::kServiceType,
                .hostName = address.toString(),
                .address = address.toString(),
                .port = port.toLongLong(),
                .model = optionalText("model"),
                .sn = optionalText("sn"),
                .lastSeen = seen,
                .isOnline = false,
            };
            if (isDacDevice(record))
                continue;
            const QString key = _deviceCacheKey(record);
            // For duplicate keys the first stored entry wins. The history is a sequence of key and
            // record pairs, which preserves the stored order for display.
            const bool known = std::any_of(m_deviceHistory.begin(), m_deviceHistory.end(), [&key](const auto &e) { return e.first == key; });
            if (!known) {
                m_deviceHistory.emplace_back(key, record);
                LogUtils::i(QStringLiteral("[DezarOdazeru] 加载历史设备: %1 (%2:%3)").arg(record.name, record.address).arg(record.port));
            }
        }
        LogUtils::i(QStringLiteral("[DezarOdazeru] 设备历史加载完成，总计: %1 个设备").arg(m_deviceHistory.size()));
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[DezarOdazeru] 加载设备历史失败: ") + QString::fromUtf8(e.what()));
    }
}

// Writes the device to the preferences and then refreshes the cache, so if the write throws, the
// cache stays as it was. The name argument goes to the preferences, while the cached record keeps
// its own name.
void DeviceProvider::saveDeviceToHistory(const ServiceInfo &device, const QString &name)
{
    if (isDacDevice(device))
        return;
    try {
        LogUtils::i(QStringLiteral("[DezarOdazeru] 保存设备到历史: %1 (%2:%3)").arg(name, device.address).arg(device.port));
        m_preferences->saveLastConnectedDevice(name, device.address, int(device.port), device.model.value_or(QString()),
                                               device.sn.value_or(QString()));
        const bool deviceHasSn = device.sn && !device.sn->isEmpty();
        const bool deviceHasModel = device.model && !device.model->isEmpty();
        // Removes older records of the same device before the new one is added. Example: a device
        // saved by address only later reports serial number "A1" at that address; the old entry is
        // dropped and one under "sn:A1" takes its place.
        std::erase_if(m_deviceHistory, [&](const auto &e) {
            const ServiceInfo &h = e.second;
            if (!deviceHasSn)
                return h.address == device.address;
            // Once both sides have a serial number, it alone decides, so two different devices
            // that used the same address at different times can both stay in the history.
            if (h.sn && !h.sn->isEmpty())
                return *h.sn == *device.sn;
            // The older entry has no serial number, so it counts as the same device by address or,
            // if the device moved, by equal name and model together. A name alone is too weak to
            // delete an entry.
            return h.address == device.address || (deviceHasModel && h.name == device.name && h.model == device.model);
        });
        // The refreshed record goes to the end, so the cache runs from the least to the most
        // recently saved during a session.
        m_deviceHistory.emplace_back(_deviceCacheKey(device), device);
        LogUtils::i(QStringLiteral("[DezarOdazeru] 设备历史已保存，当前缓存设备数: %1").arg(m_deviceHistory.size()));
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[DezarOdazeru] 保存设备历史失败: ") + QString::fromUtf8(e.what()));
    }
}

// Replaces the current record with a renamed copy and leaves the history list alone. Without a
// current device it does nothing but log.
void DeviceProvider::updateCurrentDeviceName(const QString &name)
{
    const auto current = currentDevice();
    if (!current) {
        LogUtils::w(QStringLiteral("[DeviceProvider] 无法更新设备名称：当前没有连接的设备"));
        return;
    }
    ServiceInfo renamed = *current;
    renamed.name = name;
    setCurrent(renamed);
    LogUtils::i(QStringLiteral("[DeviceProvider] 更新当前设备名称: ") + name);
    Q_EMIT changed();
}

void DeviceProvider::disconnectDevice()
{
    LogUtils::i(QStringLiteral("手动断开设备连接"));
    m_reachability->stopMonitoring();
    // Cleared before the socket is closed, so a failed status raised by the closing is ignored by
    // _handleWebSocketFailure() and a manual disconnect does not set off a recovery.
    m_isConnected = false;
    m_webSocketFailureCount = 0;
    if (m_repository->isInitialized())
        m_repository->disconnectDevice();
    m_webSocket->disconnect();
    // The callback is optional, so it is tested before the call.
    if (m_onClearMusicState) {
        m_onClearMusicState();
        LogUtils::i(QStringLiteral("[DeviceProvider] 已清除音乐播放状态"));
    }
    Q_EMIT changed();
}

// Tells the socket service whether it may go on to this address. Only a known local address on
// another /24 network gives false; a missing local address or an exception lets the attempt
// continue, so that a detection problem does not block a working link.
QCoro::Task<bool> DeviceProvider::_checkSameSubnet(QString deviceAddress)
{
    logI("[DezarOdazeru] 开始网段检测: 设备地址=", deviceAddress);
    QPointer<DeviceProvider> self(this);
    try {
        const auto local = co_await NetworkUtils::getLocalIPAddress(deviceAddress);
        if (!self)
            co_return true;
        if (!local || local->isEmpty()) {
            LogUtils::w(QStringLiteral("[DezarOdazeru] 无法获取本机IP，跳过网段检测（允许继续连接）"));
            co_return true;
        }
        logI("[DezarOdazeru] 本机IP: ", *local);
        if (NetworkUtils::isSameSubnet24(*local, deviceAddress)) {
            LogUtils::i(subnetLine("[DezarOdazeru] ✓ 网段匹配: 本机=", *local, deviceAddress));
            co_return true;
        }
        LogUtils::w(subnetLine("[DezarOdazeru] ❌ 网段不匹配: 本机=", *local, deviceAddress));
        // This value also steers _handleWebSocketFailure(): when the socket has no probe result of
        // its own, false here makes it treat the device as unreachable.
        m_connectionDiagnosticReachable = false;
        m_connectionDiagnosticMessage = DeviceStatusMessageData::of(DeviceStatusMessage::networkSubnetMismatch);
        m_statusMessage = m_connectionDiagnosticMessage;
        logW("[DezarOdazeru] 🚫 设置错误提示: ", deviceStatusMessageText(DeviceStatusMessage::networkSubnetMismatch));
        Q_EMIT changed();
        co_return false;
    } catch (const std::exception &e) {
        LogUtils::w(subnetErrorLine(e));
        co_return true;
    }
}

// A failure is handled before changed() goes out, so listeners see the state after that handling
// has begun. A successful connection ends the run of failures, so the count covers consecutive
// ones.
void DeviceProvider::onWebSocketStatus(WebSocketConnectionStatus status)
{
    m_webSocketStatus = status;
    if (status == WebSocketConnectionStatus::failed)
        _handleWebSocketFailure();
    if (status == WebSocketConnectionStatus::connected)
        m_webSocketFailureCount = 0;
    Q_EMIT changed();
}

void DeviceProvider::_handleWebSocketMessage(const QString &text)
{
    // Messages that arrive after a disconnect, or while a new connect is under way, must not alter
    // the current device.
    if (!m_isConnected)
        return;
    try {
        const auto j = parseJsonText(text.toStdString());
        // A missing type falls back to JSON null, which differs from the expected text, so such
        // messages are dropped along with other types.
        if (!j.is_object() || j.value("type", nlohmann::ordered_json()) != "returnConnectInfo")
            return;
        QVariantMap message;
        for (const char *key : {"device_name", "device_model", "commonIp", "sn"}) {
            // Only string values are copied. A number or null under one of these keys is treated
            // as absent, which keeps the existing value further on.
            if (j.contains(key) && j[key].is_string())
                message.insert(QLatin1String(key), QString::fromStdString(j[key].get<std::string>()));
        }
        _handleReturnConnectInfo(message);
    } catch (const std::exception &) {
        // Not JSON: not a device-info message.
    }
}

// Merges what the device says about itself into the current record. If there is none, it creates
// one, provided the message carries an address; without either there is nothing to attach the data
// to and the message has no effect.
void DeviceProvider::_handleReturnConnectInfo(const QVariantMap &message)
{
    auto text = [&message](const char *key) -> std::optional<QString> {
        const auto it = message.constFind(QLatin1String(key));
        return it == message.constEnd() ? std::nullopt : std::optional<QString>(it->toString());
    };
    const auto deviceName = text("device_name");
    const auto rawModel = text("device_model");
    // The device sends "UNKNOWN" as a placeholder. Mapping it to no value keeps a model learned
    // earlier from being overwritten.
    const std::optional<QString> model = (rawModel && *rawModel != QLatin1String("UNKNOWN")) ? rawModel : std::nullopt;
    const QString commonIp = text("commonIp").value_or(QString()).trimmed();
    const QString newSn = text("sn").value_or(QString()).trimmed();
    try {
        if (const auto current = currentDevice()) {
            ServiceInfo r = *current;
            const QString address = commonIp.isEmpty() ? r.address : commonIp;
            // The host name follows the address only where it was a copy of it. The comparison has
            // to come before r.address is changed, or the two would no longer match.
            if (r.hostName == r.address)
                r.hostName = address;
            r.address = address;
            if (deviceName)
                r.name = *deviceName;
            if (model)
                r.model = model;
            if (!newSn.isEmpty())
                r.sn = newSn;
            setCurrent(r);
            if (!newSn.isEmpty()) {
                // The history line is written only if the serial number itself was stored, since
                // || stops at the first failed write. A failure is logged and the rest of the
                // update goes on.
                if (!m_preferences->saveDeviceSn(newSn)
                    || !m_preferences->addDeviceConnectionHistory(newSn + QStringLiteral(" - ")
                                                                  + QDateTime::currentDateTime().toString(Qt::ISODateWithMs)))
                    LogUtils::w(QStringLiteral("[设备信息] 保存设备SN码失败: write failed"));
            }
            saveWithPersistRule(r, r.name);
            Q_EMIT changed();
        } else if (!commonIp.isEmpty()) {
            ServiceInfo r{
                .attributes = {},
                .name = deviceName.value_or(QStringLiteral("Unknown")),
                .type = ServiceInfo::kServiceType,
                .hostName = commonIp,
                .address = commonIp,
                .port = 5000,
                .model = model,
                .sn = newSn.isEmpty() ? std::nullopt : std::optional<QString>(newSn),
                .isOnline = true,
            };
            setCurrent(r);
            saveWithPersistRule(r, r.name);
            Q_EMIT changed();
        }
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[设备信息] 处理设备信息失败: ") + errorText(e));
    }
}

void DeviceProvider::saveWithPersistRule(const ServiceInfo &device, const QString &name)
{
    if (_shouldPersistHistory(device, name))
        saveDeviceToHistory(device, name);
    else
        LogUtils::i(QStringLiteral("[DezarOdazeru] 跳过保存无身份设备历史（returnConnectInfo）"));
}

// Compares two records by the strongest evidence both have. Two serial numbers settle it alone;
// otherwise the names must be equal, and the models too if both are known. "Hall" with model X
// matches "Hall" without a model, but not "Hall" with model Y.
bool DeviceProvider::_isSameIdentity(const ServiceInfo &a, const ServiceInfo &b)
{
    const QString snA = a.sn.value_or(QString()).trimmed();
    const QString snB = b.sn.value_or(QString()).trimmed();
    if (!snA.isEmpty() && !snB.isEmpty())
        return snA == snB;
    if (a.name.isEmpty() || b.name.isEmpty())
        return false;
    const QString mA = a.model.value_or(QString()).trimmed();
    const QString mB = b.model.value_or(QString()).trimmed();
    if (mA.isEmpty() || mB.isEmpty())
        return a.name == b.name;
    return a.name == b.name && mA == mB;
}

// Ranks records that already match. Being online gives 100, a changed address 10 and a later
// sighting 5, so an online record at a new address scores 110 and beats one at the old address
// seen more recently, with 105.
int DeviceProvider::_scoreReconnectCandidate(const ServiceInfo &candidate, const ServiceInfo &reference)
{
    int score = candidate.isOnline ? 100 : 0;
    if (candidate.address != reference.address)
        score += 10;
    if (candidate.lastSeen > reference.lastSeen)
        score += 5;
    return score;
}

// Picks the best online match for the device we want back, or nothing if there is none. The input
// list may hold offline history entries, which are passed over.
std::optional<ServiceInfo> DeviceProvider::_findDeviceForReconnect(const QList<ServiceInfo> &discovered, const ServiceInfo &reference)
{
    const QString sn = reference.sn.value_or(QString()).trimmed();
    QList<ServiceInfo> matches;
    for (const ServiceInfo &c : discovered) {
        if (!c.isOnline)
            continue;
        // When the wanted device has a serial number, a candidate must show the same one, and a
        // candidate without one is refused even if its name fits. The looser comparison applies
        // only when the reference has none.
        if (!sn.isEmpty() ? c.sn.value_or(QString()).trimmed() == sn : _isSameIdentity(c, reference))
            matches.append(c);
    }
    if (matches.isEmpty())
        return std::nullopt;
    std::stable_sort(matches.begin(), matches.end(), [&reference](const ServiceInfo &x, const ServiceInfo &y) {
        const int sx = _scoreReconnectCandidate(x, reference);
        const int sy = _scoreReconnectCandidate(y, reference);
        // Equal scores are settled by the latest sighting, and the stable sort keeps the scan
        // order when even that is equal.
        return sx != sy ? sx > sy : x.lastSeen > y.lastSeen;
    });
    return matches.first();
}

// Combines what we knew with what the scan saw. Address, port and online state come from the scan
// because they describe the device now; name, host name, attributes, model and serial number fall
// back to the old record where the scan has none.
ServiceInfo DeviceProvider::_mergeDeviceForReconnect(const ServiceInfo &reference, const ServiceInfo &found)
{
    return ServiceInfo{
        .attributes = found.attributes.isEmpty() ? reference.attributes : found.attributes,
        .name = found.name.isEmpty() ? reference.name : found.name,
        .type = found.type,
        .hostName = found.hostName.isEmpty() ? reference.hostName : found.hostName,
        .address = found.address,
        .port = found.port,
        .model = found.model ? found.model : reference.model,
        .sn = found.sn ? found.sn : reference.sn,
        .lastSeen = found.lastSeen,
        .isOnline = found.isOnline,
    };
}

// A record counts as fresh only if it was seen at or after the given moment. This keeps leftovers
// of an earlier scan from ending a recovery wait too soon.
bool DeviceProvider::_isFreshMatch(const std::optional<ServiceInfo> &device, const QDateTime &since)
{
    return device && device->lastSeen >= since;
}

// ---- connecting ----

QCoro::Task<bool> DeviceProvider::connectToDevice(ServiceInfo device)
{
    // Devices of this kind are not connected through this path, so the call ends before any
    // connection state is touched.
    if (isDacDevice(device)) {
        m_statusMessage.reset();
        Q_EMIT changed();
        co_return false;
    }
    // A second call for the address already being connected returns false at once and leaves the
    // first running. That false therefore does not mean the device refused. A call for another
    // address is let through and takes over m_connectingAddress.
    if (m_connectingAddress == device.address)
        co_return false;
    m_connectingAddress = device.address;
    m_isConnecting = true;
    m_isConnected = false;
    m_statusMessage.reset();
    _resetConnectionDiagnostics();
    Q_EMIT changed();

    QPointer<DeviceProvider> self(this);
    // The probe needs a usable port, so 0 or a negative value is replaced by the default. The
    // connect itself still gets the record unchanged.
    const int probePort = device.port < 1 ? int(ServiceInfo::kDefaultPort) : int(device.port);
    const Timings timings = m_timings;
    bool result = false;
    bool timedOut = false;
    // Failures are noted here and handled after the try block, because C++ does not allow co_await
    // inside a catch handler and the diagnosis has to suspend.
    bool failed = false;
    std::optional<QString> error;
    try {
        // Automatic reconnects are stopped first, so that the socket does not return to the old
        // target while the new one is being set up.
        m_webSocket->setAutoReconnectEnabled(false);
        m_webSocket->resetReconnectState();
        if (isWebSocketConnected())
            m_webSocket->disconnect();

        auto outcome = std::make_shared<ConnectOutcome>();
        auto done = std::make_shared<AsyncOnce>();
        // Not awaited directly: past the limit the reply is left to arrive and be dropped.
        (void)runRepositoryConnect(m_repository, device, outcome, done);
        // The connect may already have ended without suspending. Its signal would then have been
        // sent before we listen, and waiting for it would last the full limit.
        if (!done->isDone())
            co_await qCoro(done.get(), &AsyncOnce::finished, timings.connectLimit);
        if (!self)
            co_return false;
        if (outcome->error)
            throw std::runtime_error(outcome->error->toStdString());
        ConnectionResponse response;
        // Still not done after the wait means the limit ran out. The outcome is not read in that
        // case, because the detached task may yet fill it.
        if (!done->isDone())
            timedOut = true;
        else
            response = outcome->response.value_or(ConnectionResponse::defaultValue());

        if (!timedOut && (response.code == 1 || response.code == 200)) {
            const ServiceInfo connected = connectedRecord(device, response);
            setCurrent(connected);
            // Judged by the name the device had before the connect. A fallback named "Unknown"
            // without serial number or model is not stored yet; it can be once
            // _handleReturnConnectInfo() brings its identity.
            if (_shouldPersistHistory(connected, device.name))
                saveDeviceToHistory(connected, device.name);
            else
                LogUtils::i(QStringLiteral("[DezarOdazeru] 跳过保存兜底设备历史，等待设备身份信息同步"));
            m_isConnected = true;
            m_webSocketFailureCount = 0;
            m_reachability->stopMonitoring();
            co_await stopScanning();
            // The connect has succeeded even though the provider is gone, so the answer is true,
            // and no member may be touched from here on.
            if (!self)
                co_return true;
            result = true;
        } else {
            failed = true;
        }
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return false;
    // Three cases meet here. A refused reply or an exception leads to a probe and a network reset.
    // A timeout sets both failed and timedOut, so the probe runs but the reset is left out, since
    // the abandoned request is still running in the repository.
    if (failed || error) {
        if (error)
            logW("[DezarOdazeru] 连接设备失败: ", *error);
        co_await _applyConnectionDiagnostic(device.address, probePort);
        if (!self)
            co_return false;
        if (timedOut && !error) {
            LogUtils::w(QStringLiteral("[DezarOdazeru] HTTP主连接握手超时(15s)，不立即重置连接池"));
        } else {
            try {
                m_repository->resetNetworkConnection();
            } catch (const std::exception &e) {
                logW("[DezarOdazeru] 重置网络连接时出错: ", errorText(e));
            }
        }
        result = false;
    }
    // Whichever connect ends first clears the flags, as the connecting dialog expects.
    m_connectingAddress.reset();
    m_isConnecting = false;
    Q_EMIT changed();
    co_return result;
}

// Probes the TCP port to tell two failures apart: the device answers but the connect did not work,
// or the device can't be reached at all. The result is kept, and _handleWebSocketFailure() falls
// back on it when the socket has no probe of its own.
QCoro::Task<> DeviceProvider::_applyConnectionDiagnostic(QString address, int port)
{
    QPointer<DeviceProvider> self(this);
    const bool reachable = co_await NetworkUtils::isTcpReachable(address, port, m_timings.diagnosticProbe);
    if (!self)
        co_return;
    m_connectionDiagnosticReachable = reachable;
    m_connectionDiagnosticMessage = DeviceStatusMessageData::of(reachable ? DeviceStatusMessage::connectionFailed
                                                                          : DeviceStatusMessage::deviceNetworkUnreachable);
    m_statusMessage = m_connectionDiagnosticMessage;
}

// Run at the start of a connect, so the verdict on an earlier target can't influence how failures
// of the new one are judged.
void DeviceProvider::_resetConnectionDiagnostics()
{
    m_connectionDiagnosticReachable.reset();
    m_connectionDiagnosticMessage.reset();
}

// ---- discovery ----

QCoro::Task<> DeviceProvider::startDeviceDiscovery()
{
    // The flag stays set after this coroutine returns, as the scan goes on in the repository. It
    // is cleared by stopScanning() or by a failed start, and until then further calls do nothing.
    if (m_isScanning)
        co_return;
    m_isScanning = true;
    m_statusMessage.reset();
    Q_EMIT changed();
    LogUtils::i(QStringLiteral("[DezarOdazeru] 开始设备发现（快速模式）"));
    QPointer<DeviceProvider> self(this);
    bool failed = false;
    try {
        co_await m_repository->startDeviceScan();
    } catch (const std::exception &e) {
        // A failed start is reported through m_statusMessage instead of an exception, so callers
        // that await this method carry on normally.
        logW("[DezarOdazeru] 设备发现失败: ", errorText(e));
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        m_statusMessage = DeviceStatusMessageData::of(DeviceStatusMessage::scanDevicesFailed);
        m_isScanning = false;
        Q_EMIT changed();
        co_return;
    }
    if (!m_deviceHistory.empty()) {
        LogUtils::i(QStringLiteral("[DezarOdazeru] 优先显示缓存设备：%1 个").arg(m_deviceHistory.size()));
        // One record per address, at the place the address first occurs, the last one seen winning.
        QStringList order;
        // Puts remembered and discovered devices into one list. With history A, B and scan results
        // B, C the outcome is A, B, C, where B keeps its place from history but carries the data
        // from the scan.
        QHash<QString, ServiceInfo> byAddress;
        auto add = [&](const ServiceInfo &record) {
            if (!byAddress.contains(record.address))
                order.append(record.address);
            byAddress.insert(record.address, record);
        };
        for (const auto &entry : m_deviceHistory)
            add(entry.second);
        for (const ServiceInfo &record : std::as_const(m_discoveredDevices))
            add(record);
        QList<ServiceInfo> merged;
        for (const QString &address : std::as_const(order))
            merged.append(byAddress.value(address));
        m_discoveredDevices = merged;
        Q_EMIT changed();
    }
}

// Stops the scan and clears the flag once the repository is done. If the repository throws, the
// exception reaches the caller and the flag keeps its value. No changed() is sent from here.
QCoro::Task<> DeviceProvider::stopScanning()
{
    QPointer<DeviceProvider> self(this);
    co_await m_repository->stopDeviceScan();
    if (!self)
        co_return;
    m_isScanning = false;
    LogUtils::i(QStringLiteral("[DeviceProvider] 设备扫描已停止"));
}

// A new list replaces the old one completely, including remembered devices merged in by
// startDeviceDiscovery(). The current device is brought up to date before changed() goes out, so
// listeners see both in step.
void DeviceProvider::onDevicesChanged(const QList<ServiceInfo> &devices)
{
    m_discoveredDevices = devices;
    _syncCurrentDeviceWithDiscoveredDevices();
    Q_EMIT changed();
}

// Carries scan findings over to the current device. A new name, model, serial number or host name
// only updates and saves the record; a new address may also start a reconnect. If nothing differs
// it returns early, which avoids a write for each scan update.
void DeviceProvider::_syncCurrentDeviceWithDiscoveredDevices()
{
    const auto current = currentDevice();
    if (!current || m_discoveredDevices.isEmpty())
        return;
    const auto found = _findDeviceForReconnect(m_discoveredDevices, *current);
    if (!found)
        return;
    const ServiceInfo merged = _mergeDeviceForReconnect(*current, *found);
    const bool addressChanged = merged.address != current->address;
    const bool identityChanged = merged.name != current->name || merged.model != current->model || merged.sn != current->sn
        || merged.hostName != current->hostName;
    if (!addressChanged && !identityChanged)
        return;
    try {
        setCurrent(merged);
        saveDeviceToHistory(merged, merged.name);
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[DezarOdazeru] 同步发现设备失败: ") + errorText(e));
        return;
    }
    if (addressChanged) {
        LogUtils::i(QStringLiteral("[DezarOdazeru] 发现同一设备新IP，已更新当前目标: ") + current->address + QStringLiteral(" -> ")
                    + merged.address);
        // A live link is left alone, and a connect or recovery in progress is not doubled.
        // _handleWebSocketUnreachable() makes its own connect once its wait has found the device.
        if (!isWebSocketConnected() && !m_isConnecting && !m_isRecovering) {
            LogUtils::i(QStringLiteral("[DezarOdazeru] 当前未连接，尝试切换到新IP重连"));
            (void)connectToDevice(merged);
        }
    }
}

// Fills the current device from the last saved one. With no current device the saved record
// becomes the target; otherwise it only completes missing fields, or moves the device to the saved
// address if the serial numbers prove it is the same.
void DeviceProvider::_syncCurrentDeviceFromHistory()
{
    try {
        const auto saved = m_preferences->getLastConnectedDevice();
        if (!saved)
            return;
        const QString address = saved->value(QStringLiteral("address")).toString();
        const QVariant portValue = saved->value(QStringLiteral("port"));
        if (address.isEmpty() || !isNumber(portValue))
            return;
        const qint64 port = portValue.toLongLong();
        auto optionalText = [&saved](const char *key) -> std::optional<QString> {
            const QVariant v = saved->value(QLatin1String(key));
            return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        const auto savedSn = optionalText("sn");
        const auto savedName = optionalText("name");
        const auto savedModel = optionalText("model");
        const bool savedHasSn = savedSn && !savedSn->isEmpty();

        if (const auto current = currentDevice()) {
            const bool currentHasSn = current->sn && !current->sn->isEmpty();
            // Two different serial numbers mean two devices, so no field may be mixed between
            // them.
            if (currentHasSn && savedHasSn && *current->sn != *savedSn)
                return; // another device
            ServiceInfo updated = *current;
            if (updated.name.isEmpty() && savedName)
                updated.name = *savedName;
            if (!updated.model)
                updated.model = savedModel;
            if (current->address != address) {
                // While the socket is up, the address in use is known to work, so the saved one
                // does not replace it.
                if (m_isInitialized && isWebSocketConnected())
                    return;
                // A different address is accepted only if both serial numbers are present and
                // equal. A matching name would not be enough proof to redirect the connection.
                if (!(currentHasSn && savedHasSn && *current->sn == *savedSn))
                    return;
                // The same player at its newer saved address.
                if (current->hostName == current->address)
                    updated.hostName = address;
                updated.address = address;
                setCurrent(updated);
                Q_EMIT changed();
                return;
            }
            if (!updated.sn)
                updated.sn = savedSn;
            // Without a real difference neither the repository nor the listeners are bothered.
            if (updated.name == current->name && updated.model == current->model && updated.sn == current->sn)
                return;
            setCurrent(updated);
            Q_EMIT changed();
            return;
        }
        // Online state and sighting time are assumed here, not measured: the record is about to
        // serve as a target and no scan has confirmed it.
        const ServiceInfo record{
            .attributes = {},
            .name = savedName.value_or(QStringLiteral("Unknown")),
            .type = ServiceInfo::kServiceType,
            .hostName = address,
            .address = address,
            .port = port,
            .model = savedModel,
            .sn = savedSn,
            .lastSeen = QDateTime::currentDateTime(),
            .isOnline = true,
        };
        if (isDacDevice(record))
            return;
        setCurrent(record);
        Q_EMIT changed();
    } catch (const std::exception &) {
        // A saved device that cannot be read is no target.
    }
}

void DeviceProvider::dispose()
{
    // The handlers are cut off before the services shut down, so signals sent during their
    // teardown do not start a recovery or a reconnect. The list is then cleared, leaving nothing
    // for the destructor to disconnect.
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        QObject::disconnect(c);
    m_subscriptions.clear();
    if (m_isInitialized) {
        m_reachability->stopMonitoring();
        m_webSocket->dispose();
        m_repository->dispose();
    }
}

// ---- recovery ----

void DeviceProvider::_handleWebSocketFailure()
{
    // Failures count only after connectToDevice() has succeeded. During a connect attempt that
    // method does its own diagnosis.
    if (!m_isConnected)
        return;
    ++m_webSocketFailureCount;
    LogUtils::w(QStringLiteral("[DezarOdazeru] WebSocket failed (第%1次)").arg(m_webSocketFailureCount));
    const std::optional<bool> probe = m_webSocket->lastProbeReachable();
    const bool tcpBlocked = m_webSocket->isTcpBlocked();
    // The socket's own probe has priority, and the stored diagnosis is used only when there is
    // none. If both are unknown the device is not called unreachable, and the restart branch below
    // is skipped too, because it requires a positive probe.
    const bool unreachable = probe == false || (!probe && m_connectionDiagnosticReachable == false);
    if (probe == true)
        m_connectionDiagnosticReachable = true;
    if (unreachable) {
        LogUtils::w(QStringLiteral("[DezarOdazeru] TCP不可达，触发设备不可达处理"));
        (void)_handleWebSocketUnreachable();
        return;
    }
    // The device answers but its socket keeps failing. The first two failures are only counted;
    // from the third one on a restart of its service is tried. The target is the current device,
    // or the socket's host if there is none.
    if (m_webSocketFailureCount >= 3 && probe == true) {
        std::optional<QString> target;
        if (const auto current = currentDevice())
            target = current->address;
        else if (const auto host = m_webSocket->serverHost(); host && !host->isEmpty())
            target = host;
        if (!target || target->isEmpty()) {
            LogUtils::w(QStringLiteral("[DezarOdazeru] 无法确定重启目标IP，跳过设备服务重启"));
            Q_EMIT changed();
            return;
        }
        LogUtils::w(QStringLiteral("[DezarOdazeru] ") + (tcpBlocked ? QStringLiteral("TCP端口不可达但HTTP可达") : QStringLiteral("TCP可达但WebSocket持续失败"))
                    + QStringLiteral("，尝试重启设备服务: ") + *target);
        (void)_tryRestartDeviceService(*target);
    }
}

// Chooses the text shown while searching, in order of importance. Found wins over everything; with
// 12 seconds left and no devices it shows the countdown; with no full second left and 4 devices it
// shows the count of 4.
DeviceStatusMessageData DeviceProvider::_buildRecoveryScanStatusMessage(int discoveredCount, bool found, int remainingSeconds)
{
    if (found)
        return DeviceStatusMessageData::of(DeviceStatusMessage::targetDeviceFound);
    if (remainingSeconds >= 1)
        return DeviceStatusMessageData::targetDeviceSearching(remainingSeconds, discoveredCount);
    if (discoveredCount < 1)
        return DeviceStatusMessageData::of(DeviceStatusMessage::scanningDevices);
    return DeviceStatusMessageData::scanningDevicesWithCount(discoveredCount);
}

DeviceStatusMessageData DeviceProvider::_buildRecoveryNotFoundMessage(int discoveredCount)
{
    if (discoveredCount < 1)
        return DeviceStatusMessageData::of(DeviceStatusMessage::targetDeviceNotFound);
    return DeviceStatusMessageData::targetDeviceNotFoundWithCount(discoveredCount);
}

// The poll calls this on each look, but the remaining time is given in whole seconds, so looks
// within the same second build equal messages and cause no extra changed().
void DeviceProvider::_setRecoveryStatusMessage(const std::optional<DeviceStatusMessageData> &message)
{
    if (m_recoveryStatusMessage == message)
        return;
    m_recoveryStatusMessage = message;
    Q_EMIT changed();
}

// Polls the discovered list, which onDevicesChanged() refreshes in the meantime, until a fresh
// match shows up or the time is over. An empty result means not found in time, or that the
// provider is gone.
QCoro::Task<std::optional<ServiceInfo>> DeviceProvider::_waitForMatchingDevice(ServiceInfo target, std::function<void(int, bool, int)> onProgress,
                                                                               QDateTime since)
{
    QPointer<DeviceProvider> self(this);
    const qint64 deadline = now() + m_timings.recoveryWait.count();
    const std::chrono::milliseconds poll = m_timings.recoveryPoll;
    auto look = [&]() -> std::optional<ServiceInfo> {
        const auto record = _findDeviceForReconnect(m_discoveredDevices, target);
        const bool fresh = _isFreshMatch(record, since);
        // Clamped because the last look can come after the deadline. With 100 ms left and a poll
        // of 500 ms, that look happens about 400 ms late and reports 0 seconds instead of a
        // negative number.
        const qint64 leftMs = std::max<qint64>(0, deadline - now());
        if (onProgress)
            onProgress(int(m_discoveredDevices.size()), fresh, int(leftMs / 1000));
        return fresh ? record : std::nullopt;
    };
    // Looks once before sleeping, so a device that is already there is returned without a delay.
    if (auto record = look())
        co_return record;
    while (now() < deadline) {
        co_await QCoro::sleepFor(poll);
        if (!self)
            co_return std::nullopt;
        if (auto record = look())
            co_return record;
    }
    co_return std::nullopt;
}

// Searches for a device that no longer answers and reconnects to it, possibly at a new address. In
// order: settle on a target, claim the recovery, scan, wait for a fresh sighting, check the
// network, connect, and clean up.
QCoro::Task<> DeviceProvider::_handleWebSocketUnreachable()
{
    if (m_isRecovering)
        co_return;
    QPointer<DeviceProvider> self(this);
    // Kept as a copy of the state at the start. During the scan,
    // _syncCurrentDeviceWithDiscoveredDevices() may move the current device to its new address,
    // and the comparison further down needs the old one to notice the change.
    std::optional<ServiceInfo> target = currentDevice();
    if (!target) {
        _syncCurrentDeviceFromHistory();
        target = currentDevice();
    }
    if (!target) {
        // Last resort after the current device and the saved one: the host the socket was using.
        const auto host = m_webSocket->serverHost();
        if (host && !host->isEmpty() && m_isInitialized) {
            target = fallbackRecord(*host);
            try {
                setCurrent(*target);
            } catch (const std::exception &) {
                target.reset();
            }
            if (target)
                logI("[DezarOdazeru] 恢复流程使用WebSocket主机兜底目标: ", *host);
        }
    }
    if (!target) {
        LogUtils::w(QStringLiteral("[DezarOdazeru] 恢复流程跳过：缺少可用目标设备"));
        co_return;
    }
    // The claim is shared with other users of the socket service, so that only one of them runs a
    // recovery. There is no suspension between the check of m_isRecovering and setting it, so a
    // second call can't slip in between.
    if (!m_webSocket->tryAcquireUnreachableRecovery(kRecoveryOwner)) {
        LogUtils::i(QStringLiteral("[DezarOdazeru] DeviceProvider恢复流程被其他Provider占用，跳过"));
        co_return;
    }
    m_isRecovering = true;
    // Taken before the scan starts, so that the sightings it produces count as fresh and earlier
    // ones do not.
    const QDateTime start = QDateTime::currentDateTime();
    // True only while a scan started here is running. A scan that was already under way belongs to
    // someone else and is not stopped by the cleanup.
    bool ownsScan = false;
    std::optional<QString> error;
    try {
        if (!m_isScanning) {
            co_await startDeviceDiscovery();
            if (!self)
                co_return;
            ownsScan = true;
        }
        _setRecoveryStatusMessage(_buildRecoveryScanStatusMessage(
            int(m_discoveredDevices.size()), _isFreshMatch(_findDeviceForReconnect(m_discoveredDevices, *target), start),
            int(m_timings.recoveryWait.count() / 1000)));
        auto onProgress = [self](int discovered, bool found, int seconds) {
            if (self)
                self->_setRecoveryStatusMessage(_buildRecoveryScanStatusMessage(discovered, found, seconds));
        };
        const std::optional<ServiceInfo> found = co_await _waitForMatchingDevice(*target, onProgress, start);
        if (!self)
            co_return;
        if (!found) {
            _setRecoveryStatusMessage(_buildRecoveryNotFoundMessage(int(m_discoveredDevices.size())));
            // An existing message, such as the one for a scan that could not start, says more than
            // the general one and is kept.
            if (!m_statusMessage) {
                m_connectionDiagnosticMessage = DeviceStatusMessageData::of(DeviceStatusMessage::deviceUnreachable);
                m_statusMessage = m_connectionDiagnosticMessage;
                Q_EMIT changed();
            }
        } else {
            bool proceed = true;
            _setRecoveryStatusMessage(DeviceStatusMessageData::of(DeviceStatusMessage::targetDeviceFound));
            if (ownsScan) {
                co_await stopScanning();
                if (!self)
                    co_return;
                // Cleared so that the cleanup at the end does not stop the scan a second time.
                ownsScan = false;
            }
            _setRecoveryStatusMessage(DeviceStatusMessageData::of(DeviceStatusMessage::checkingDeviceIp));
            // The network check is made only for a changed address. An unknown local address
            // counts as no objection, the same rule as in _checkSameSubnet().
            if (found->address != target->address) {
                _setRecoveryStatusMessage(DeviceStatusMessageData::of(DeviceStatusMessage::checkingLocalIp));
                const auto local = co_await NetworkUtils::getLocalIPAddress(found->address);
                if (!self)
                    co_return;
                _setRecoveryStatusMessage(DeviceStatusMessageData::of(DeviceStatusMessage::verifyingSubnet));
                if (local && !local->isEmpty() && !NetworkUtils::isSameSubnet24(*local, found->address)) {
                    m_connectionDiagnosticReachable = false;
                    m_connectionDiagnosticMessage = DeviceStatusMessageData::of(DeviceStatusMessage::networkSubnetMismatchShort);
                    m_statusMessage = m_connectionDiagnosticMessage;
                    Q_EMIT changed();
                    _setRecoveryStatusMessage(DeviceStatusMessageData::of(DeviceStatusMessage::subnetMismatch));
                    proceed = false;
                }
            }
            if (proceed) {
                _setRecoveryStatusMessage(DeviceStatusMessageData::of(DeviceStatusMessage::connectingToDevice));
                // The target supplies what the scan did not report, so a sighting without a serial
                // number does not lose the one we know.
                const ServiceInfo merged = _mergeDeviceForReconnect(*target, *found);
                setCurrent(merged);
                saveWithPersistRule(merged, merged.name);
                co_await connectToDevice(merged);
                if (!self)
                    co_return;
            }
        }
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    if (error)
        logW("[DezarOdazeru] 处理设备不可达失败: ", *error);
    // Reached with an active scan if the device was not found, or if an exception came before the
    // scan was stopped. An error from stopping is caught so that the release below still takes
    // place.
    if (ownsScan) {
        try {
            co_await stopScanning();
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        if (!self)
            co_return;
    }
    // Found, not found and failed all end here while the provider lives. The flag, the message and
    // the shared claim have to be cleared together, or later recoveries would be turned away.
    m_isRecovering = false;
    _setRecoveryStatusMessage(std::nullopt);
    m_webSocket->releaseUnreachableRecovery(kRecoveryOwner);
}

// Asks the device to restart its service and connects again after a pause. One restart runs at a
// time, and an address has to wait out a cooldown between attempts, so repeated failures do not
// lead to a chain of restarts.
QCoro::Task<> DeviceProvider::_tryRestartDeviceService(QString ip)
{
    if (m_isRestartInProgress) {
        logI("[DezarOdazeru] 已有重启流程进行中，跳过重复重启: ", ip);
        co_return;
    }
    const qint64 cooldown = m_timings.restartCooldown.count();
    if (const auto it = m_restartAttempts.constFind(ip); it != m_restartAttempts.constEnd() && now() - *it < cooldown) {
        // Whole seconds, rounded down: with a cooldown of 60000 ms and 45500 ms gone, 14500 ms
        // remain and the log says 14.
        const qint64 secondsLeft = (cooldown - (now() - *it)) / 1000;
        LogUtils::i(QStringLiteral("[DezarOdazeru] 重启冷却中，%1 还需等待 %2 秒").arg(ip).arg(secondsLeft));
        co_return;
    }
    logI("[DezarOdazeru] 尝试重启设备服务: ", ip);
    m_isRestartInProgress = true;
    // Noted before the request is sent, so a refused or failed attempt uses up the cooldown as
    // well.
    m_restartAttempts.insert(ip, now());
    // Starts a new count, so three more failures are needed before another restart is considered.
    m_webSocketFailureCount = 0;
    QPointer<DeviceProvider> self(this);
    DeviceReachabilityService *reachability = m_reachability;
    const std::chrono::milliseconds settle = m_timings.restartSettle;
    std::exception_ptr failure;
    try {
        const bool accepted = co_await reachability->restartDeviceService(ip);
        if (!self)
            co_return;
        if (accepted) {
            LogUtils::i(QStringLiteral("[DezarOdazeru] 重启指令发送成功，等待5秒后重连HTTP主连接"));
            // The service needs time to come up again; connecting at once would meet a device that
            // is still restarting.
            co_await QCoro::sleepFor(settle);
            if (!self)
                co_return;
            // Read again after the pause, because the user may have switched or a scan may have
            // updated the address in the meantime.
            if (const auto current = currentDevice()) {
                m_webSocket->resetReconnectState();
                m_webSocket->setAutoReconnectEnabled(false);
                LogUtils::i(addressLine("[DezarOdazeru] 服务重启后通过connectToDevice重连: ", *current));
                (void)connectToDevice(*current);
            }
        } else {
            LogUtils::w(QStringLiteral("[DezarOdazeru] 重启指令发送失败，等待可达性检测自动处理"));
        }
    } catch (...) {
        // Held back so that the progress flag is cleared before the exception goes on; otherwise
        // one failure would block later restarts.
        failure = std::current_exception();
    }
    if (self)
        m_isRestartInProgress = false;
    if (failure)
        std::rethrow_exception(failure);
}

// Only a return to reachable starts a reconnect. A loss is just announced, since failures of the
// link itself are dealt with by _handleWebSocketFailure().
void DeviceProvider::_handleReachabilityChanged(bool reachable)
{
    LogUtils::i(QStringLiteral("[DezarOdazeru] 设备可达性变化: ") + (reachable ? QStringLiteral("true") : QStringLiteral("false")));
    if (reachable)
        _scheduleReconnectAfterReachabilityRecovered();
    Q_EMIT changed();
}

void DeviceProvider::_scheduleReconnectAfterReachabilityRecovered()
{
    // While one attempt is scheduled, further signals add no second one, so a device that flickers
    // between states causes a single reconnect per delay.
    if (m_reachabilityReconnectScheduled || isWebSocketConnected() || m_isConnecting)
        return;
    m_reachabilityReconnectScheduled = true;
    // The provider is the timer's context object, so Qt drops the callback if it is destroyed
    // first and the captured pointer is not used afterwards.
    QTimer::singleShot(m_timings.reachabilityDelay, this, [this] {
        m_reachabilityReconnectScheduled = false;
        // Cleared above before any early return, so a later signal can schedule again. The
        // conditions are tested anew because a connect may have started or finished during the
        // delay.
        if (m_isConnecting || isWebSocketConnected())
            return;
        // The running recovery makes its own connect, and a second one from here would compete
        // with it.
        if (m_isRecovering) {
            LogUtils::i(QStringLiteral("[DezarOdazeru] 设备恢复在线，等待当前恢复流程继续"));
            return;
        }
        auto target = currentDevice();
        if (!target) {
            _syncCurrentDeviceFromHistory();
            target = currentDevice();
        }
        if (!target) {
            LogUtils::w(QStringLiteral("[DezarOdazeru] 设备恢复在线，但缺少重连目标"));
            return;
        }
        LogUtils::i(QStringLiteral("[DezarOdazeru] 设备恢复在线，主动触发一次重连: ") + target->address);
        (void)connectToDevice(*target);
    });
}
