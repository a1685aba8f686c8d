#include "providers/device_provider.h"

#include "core/utils/log_utils.h"
#include "core/utils/network_utils.h"
#include "core/utils/preferences_utils.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QDateTime>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

bool blank(const std::optional<QString> &v) { return !v || v->trimmed().isEmpty(); }

} // namespace

DeviceProvider::DeviceProvider(PreferencesUtils *preferences, WebSocketService *webSocket, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences ? preferences : &PreferencesUtils::instance())
    , m_webSocket(webSocket ? webSocket : &WebSocketService::instance())
{
}

DeviceProvider::~DeviceProvider()
{
    if (m_webSocket)
        QObject::disconnect(m_webSocket, nullptr, this, nullptr);
}

QCoro::Task<> DeviceProvider::initialize()
{
    // The splash and the deferred start-up both call this; the second waits for the first.
    if (!m_initStarted) {
        m_initStarted = true;
        co_await _initializeProvider();
        m_initDone = true;
        Q_EMIT initialized();
        co_return;
    }
    QPointer<DeviceProvider> self(this);
    while (self && !m_initDone)
        co_await qCoro(this, &DeviceProvider::initialized);
}

QCoro::Task<> DeviceProvider::_initializeProvider()
{
    if (m_isInitialized)
        co_return;
    try {
        m_preferences->init();
        QPointer<DeviceProvider> self(this);
        m_webSocket->setSubnetCheck([self](QString host) -> QCoro::Task<bool> {
            if (!self)
                co_return true;
            co_return co_await self->_checkSameSubnet(host);
        });
        LogUtils::i(QStringLiteral("[DezarOdazeru] 已设置WebSocket网段检查回调"));
        loadDeviceHistory();
        connect(m_webSocket, &WebSocketService::statusChanged, this, &DeviceProvider::onWebSocketStatus);
        connect(m_webSocket, &WebSocketService::messageReceived, this, &DeviceProvider::_handleWebSocketMessage);
        m_isInitialized = true;
        Q_EMIT changed();
        LogUtils::i(QStringLiteral("[DezarOdazeru] DeviceProvider 初始化完成"));
    } catch (const std::exception &e) {
        LogUtils::e(QStringLiteral("[DezarOdazeru] DeviceProvider 初始化失败: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}

bool DeviceProvider::isWebSocketConnected() const
{
    return m_isInitialized && m_webSocket->status() == WebSocketConnectionStatus::connected;
}

QString DeviceProvider::webSocketStatusText() const
{
    return m_isInitialized ? m_webSocket->statusText() : QStringLiteral("未连接");
}

QString DeviceProvider::_deviceCacheKey(const ServiceInfo &device)
{
    if (device.sn && !device.sn->isEmpty())
        return QStringLiteral("sn:") + *device.sn;
    return QStringLiteral("addr:") + device.address;
}

bool DeviceProvider::_isDacDevice(const ServiceInfo &device)
{
    return device.model.value_or(QString()).trimmed().toUpper().startsWith(QLatin1String("DAC-"))
        || device.name.trimmed().toUpper().contains(QLatin1String("DAC-"));
}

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
            if (name.typeId() != QMetaType::QString || address.typeId() != QMetaType::QString || !portIsNumber
                || time.typeId() != QMetaType::QString || !seen.isValid()) {
                LogUtils::w(QStringLiteral("[DezarOdazeru] 解析历史设备数据失败: malformed entry"));
                continue;
            }
            auto optionalText = [&entry](const char *key) -> std::optional<QString> {
                const QVariant v = entry.value(QLatin1String(key));
                return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
            };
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
            if (_isDacDevice(record))
                continue;
            const QString key = _deviceCacheKey(record);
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

void DeviceProvider::saveDeviceToHistory(const ServiceInfo &device, const QString &name)
{
    if (_isDacDevice(device))
        return;
    try {
        LogUtils::i(QStringLiteral("[DezarOdazeru] 保存设备到历史: %1 (%2:%3)").arg(name, device.address).arg(device.port));
        m_preferences->saveLastConnectedDevice(name, device.address, int(device.port), device.model.value_or(QString()),
                                               device.sn.value_or(QString()));
        const bool deviceHasSn = device.sn && !device.sn->isEmpty();
        const bool deviceHasModel = device.model && !device.model->isEmpty();
        std::erase_if(m_deviceHistory, [&](const auto &e) {
            const ServiceInfo &h = e.second;
            if (!deviceHasSn)
                return h.address == device.address;
            if (h.sn && !h.sn->isEmpty())
                return *h.sn == *device.sn;
            return h.address == device.address || (deviceHasModel && h.name == device.name && h.model == device.model);
        });
        m_deviceHistory.emplace_back(_deviceCacheKey(device), device);
        LogUtils::i(QStringLiteral("[DezarOdazeru] 设备历史已保存，当前缓存设备数: %1").arg(m_deviceHistory.size()));
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[DezarOdazeru] 保存设备历史失败: ") + QString::fromUtf8(e.what()));
    }
}

void DeviceProvider::setConnectedDevice(const ServiceInfo &device)
{
    if (_isDacDevice(device))
        return;
    m_currentDevice = device;
    m_isConnected = true;
    m_webSocketFailureCount = 0;
    Q_EMIT changed();
}

void DeviceProvider::updateCurrentDeviceName(const QString &name)
{
    if (!m_currentDevice) {
        LogUtils::w(QStringLiteral("[DeviceProvider] 无法更新设备名称：当前没有连接的设备"));
        return;
    }
    ServiceInfo renamed = *m_currentDevice;
    renamed.name = name;
    m_currentDevice = renamed;
    LogUtils::i(QStringLiteral("[DeviceProvider] 更新当前设备名称: ") + name);
    Q_EMIT changed();
}

void DeviceProvider::disconnectDevice()
{
    LogUtils::i(QStringLiteral("手动断开设备连接"));
    m_isConnected = false;
    m_webSocketFailureCount = 0;
    m_currentDevice.reset();
    m_webSocket->disconnect();
    if (m_onClearMusicState) {
        m_onClearMusicState();
        LogUtils::i(QStringLiteral("[DeviceProvider] 已清除音乐播放状态"));
    }
    Q_EMIT changed();
}

QCoro::Task<bool> DeviceProvider::_checkSameSubnet(QString deviceAddress)
{
    LogUtils::i(QStringLiteral("[DezarOdazeru] 开始网段检测: 设备地址=") + deviceAddress);
    QPointer<DeviceProvider> self(this);
    try {
        const auto local = co_await NetworkUtils::getLocalIPAddress(deviceAddress);
        if (!self)
            co_return true;
        if (!local || local->isEmpty()) {
            LogUtils::w(QStringLiteral("[DezarOdazeru] 无法获取本机IP，跳过网段检测（允许继续连接）"));
            co_return true;
        }
        LogUtils::i(QStringLiteral("[DezarOdazeru] 本机IP: ") + *local);
        if (NetworkUtils::isSameSubnet24(*local, deviceAddress)) {
            LogUtils::i(QStringLiteral("[DezarOdazeru] ✓ 网段匹配: 本机=") + *local + QStringLiteral(", 设备=") + deviceAddress);
            co_return true;
        }
        LogUtils::w(QStringLiteral("[DezarOdazeru] ❌ 网段不匹配: 本机=") + *local + QStringLiteral(", 设备=") + deviceAddress);
        m_connectionDiagnosticReachable = false;
        m_connectionDiagnosticMessage = DeviceStatusMessageData::of(DeviceStatusMessage::networkSubnetMismatch);
        m_statusMessage = m_connectionDiagnosticMessage;
        LogUtils::w(QStringLiteral("[DezarOdazeru] 🚫 设置错误提示: ") + deviceStatusMessageText(DeviceStatusMessage::networkSubnetMismatch));
        Q_EMIT changed();
        co_return false;
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[DezarOdazeru] 网段检测异常: ") + QString::fromUtf8(e.what()) + QStringLiteral("（允许继续连接）"));
        co_return true;
    }
}

void DeviceProvider::onWebSocketStatus(WebSocketConnectionStatus status)
{
    m_webSocketStatus = status;
    if (status == WebSocketConnectionStatus::connected)
        m_webSocketFailureCount = 0;
    Q_EMIT changed();
}

void DeviceProvider::_handleWebSocketMessage(const QString &text)
{
    if (!m_isConnected)
        return;
    try {
        const auto j = nlohmann::ordered_json::parse(text.toStdString());
        if (!j.is_object() || j.value("type", nlohmann::ordered_json()) != "returnConnectInfo")
            return;
        QVariantMap message;
        for (const char *key : {"device_name", "device_model", "commonIp", "sn"}) {
            if (j.contains(key) && j[key].is_string())
                message.insert(QLatin1String(key), QString::fromStdString(j[key].get<std::string>()));
        }
        _handleReturnConnectInfo(message);
    } catch (const std::exception &) {
        // Not JSON: not a device-info message.
    }
}

void DeviceProvider::_handleReturnConnectInfo(const QVariantMap &message)
{
    auto text = [&message](const char *key) -> std::optional<QString> {
        const auto it = message.constFind(QLatin1String(key));
        return it == message.constEnd() ? std::nullopt : std::optional<QString>(it->toString());
    };
    const auto deviceName = text("device_name");
    const auto rawModel = text("device_model");
    const std::optional<QString> model = (rawModel && *rawModel != QLatin1String("UNKNOWN")) ? rawModel : std::nullopt;
    const QString commonIp = text("commonIp").value_or(QString()).trimmed();
    const QString newSn = text("sn").value_or(QString()).trimmed();
    if (m_currentDevice && m_isInitialized) {
        ServiceInfo r = *m_currentDevice;
        const QString address = commonIp.isEmpty() ? r.address : commonIp;
        if (r.hostName == r.address)
            r.hostName = address;
        r.address = address;
        if (deviceName)
            r.name = *deviceName;
        if (model)
            r.model = model;
        if (!newSn.isEmpty())
            r.sn = newSn;
        m_currentDevice = r;
        if (!newSn.isEmpty()) {
            if (!m_preferences->saveDeviceSn(newSn)
                || !m_preferences->addDeviceConnectionHistory(newSn + QStringLiteral(" - ")
                                                              + QDateTime::currentDateTime().toString(Qt::ISODateWithMs)))
                LogUtils::w(QStringLiteral("[设备信息] 保存设备SN码失败: write failed"));
        }
        if (_shouldPersistHistory(r, r.name))
            saveDeviceToHistory(r, r.name);
        else
            LogUtils::i(QStringLiteral("[DezarOdazeru] 跳过保存无身份设备历史（returnConnectInfo）"));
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
        };
        m_currentDevice = r;
        if (_shouldPersistHistory(r, r.name))
            saveDeviceToHistory(r, r.name);
        Q_EMIT changed();
    }
}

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

int DeviceProvider::_scoreReconnectCandidate(const ServiceInfo &candidate, const ServiceInfo &reference)
{
    int score = candidate.isOnline ? 100 : 0;
    if (candidate.address != reference.address)
        score += 10;
    if (candidate.lastSeen > reference.lastSeen)
        score += 5;
    return score;
}

std::optional<ServiceInfo> DeviceProvider::_findDeviceForReconnect(const QList<ServiceInfo> &discovered, const ServiceInfo &reference)
{
    const QString sn = reference.sn.value_or(QString()).trimmed();
    QList<ServiceInfo> matches;
    for (const ServiceInfo &c : discovered) {
        if (!c.isOnline)
            continue;
        if (!sn.isEmpty() ? c.sn.value_or(QString()).trimmed() == sn : _isSameIdentity(c, reference))
            matches.append(c);
    }
    if (matches.isEmpty())
        return std::nullopt;
    std::stable_sort(matches.begin(), matches.end(), [&reference](const ServiceInfo &x, const ServiceInfo &y) {
        const int sx = _scoreReconnectCandidate(x, reference);
        const int sy = _scoreReconnectCandidate(y, reference);
        return sx != sy ? sx > sy : x.lastSeen > y.lastSeen;
    });
    return matches.first();
}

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
