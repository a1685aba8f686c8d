#include "data/services/dac_netremote_settings_service.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/timeout_exception.h"
#include "data/models/dac_device_identity.h"
#include "data/services/dac_netremote_client.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QStringDecoder>

#include <QCoro/QCoroTimer>

#include <algorithm>

namespace {

void logLine(const QString &line) { LogUtils::i(QStringLiteral("[DacSettings] ") + line); }

const QString kIsuControl = QStringLiteral("netRemote.sys.isu.control");

std::optional<QString> recordText(const std::optional<QVariantMap> &record, const char *key)
{
    if (!record)
        return std::nullopt;
    return DacNetRemoteSettingsService::_readString(record->value(QLatin1String(key)));
}

std::optional<QString> attributeText(const ServiceInfo &device, const char *key)
{
    const auto it = device.attributes.constFind(QLatin1String(key));
    if (it == device.attributes.constEnd())
        return std::nullopt;
    return DacNetRemoteSettingsService::_readString(*it);
}

template <typename T>
T firstOf(std::initializer_list<std::optional<T>> options, T fallback)
{
    for (const auto &o : options)
        if (o)
            return *o;
    return fallback;
}

DacNetRemoteCallOptions callOptions(const DacNetRemoteSettingsService::Target &target, std::chrono::milliseconds timeout)
{
    DacNetRemoteCallOptions o;
    o.timeout = timeout;
    o.expectedFingerprint = target.expectedFingerprint;
    return o;
}

} // namespace

DacNetRemoteSettingsService::DacNetRemoteSettingsService(DacDeviceStateStore store)
    : m_store(std::move(store))
{
}

std::optional<QVariantMap> DacNetRemoteSettingsService::_record(const ServiceInfo &device) const
{
    return m_store.findConfiguredDeviceInfo(device);
}

// ---- Readers

std::optional<QString> DacNetRemoteSettingsService::_readString(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> DacNetRemoteSettingsService::_readInt(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return n;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

DacNetRemoteSettingsService::Target DacNetRemoteSettingsService::_resolveTarget(const ServiceInfo &device,
                                                                                 const std::optional<QVariantMap> &record)
{
    Target t;
    std::optional<QString> host = _readString(device.address);
    if (!host)
        host = recordText(record, "address");
    if (!host || host->toLower() == QLatin1String("unknown"))
        throw StateError(kMissingAddress);
    t.host = *host;
    if (device.port >= 1)
        t.port = int(device.port);
    else if (const auto p = record ? _readInt(record->value(QStringLiteral("netRemotePort"))) : std::nullopt)
        t.port = int(*p);
    else
        t.port = 443;
    t.scheme = recordText(record, "netRemoteScheme");
    t.fsapiPath = recordText(record, "fsapiPath").value_or(QStringLiteral("/fsapi"));
    if (const auto sha = recordText(record, "netRemoteCertSha256"))
        t.expectedFingerprint = sha->toLatin1();
    return t;
}

QString DacNetRemoteSettingsService::_versionLabel(const QString &text)
{
    if (text.isEmpty())
        return QString();
    if (text.startsWith(u'v') || text.startsWith(u'V'))
        return text;
    return u'V' + text;
}

std::optional<QString> DacNetRemoteSettingsService::_decodeHexText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() < 2 || t.size() % 2 != 0)
        return std::nullopt;
    for (QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(t.toLatin1());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = QString(decoder.decode(bytes)).trimmed();
    if (decoder.hasError() || decoded.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        char32_t cp = decoded.at(i).unicode();
        if (decoded.at(i).isHighSurrogate() && i + 1 < decoded.size()) {
            cp = QChar::surrogateToUcs4(decoded.at(i), decoded.at(i + 1));
            ++i;
        }
        if (cp != 32 && (cp < 33 || cp == 127))
            return std::nullopt;
    }
    return decoded;
}

std::optional<QString> DacNetRemoteSettingsService::_readSsid(const QVariant &value)
{
    const std::optional<QString> text = _readString(value);
    if (!text)
        return std::nullopt;
    if (const auto decoded = _decodeHexText(*text))
        return decoded;
    return text;
}

bool DacNetRemoteSettingsService::_isPrivateIp(const QString &text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    bool ok1 = false, ok2 = false;
    const int a = parts[0].toInt(&ok1);
    const int b = parts[1].toInt(&ok2);
    if (!ok1 || !ok2)
        return false;
    return a == 10 || (a == 192 && b == 168) || (a == 172 && b >= 16 && b <= 31);
}

QString DacNetRemoteSettingsService::_ipFromNumber(qint64 value)
{
    const quint32 v = quint32(value);
    const auto dotted = [](int a, int b, int c, int d) { return QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d); };
    const QString high = dotted((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    const QString low = dotted(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >> 24) & 0xff);
    if (!_isPrivateIp(high) && _isPrivateIp(low))
        return low;
    return high;
}

QString DacNetRemoteSettingsService::_ipAddressLabel(const QVariant &value)
{
    if (const auto n = _readInt(value))
        return _ipFromNumber(*n);
    return _readString(value).value_or(QString());
}

QString DacNetRemoteSettingsService::_networkType(std::optional<qint64> status, const QString &ipAddress, const QString &ssid)
{
    if (status == 0 || status == 3)
        return QStringLiteral("未连接");
    if (status == 1)
        return QStringLiteral("连接中");
    if (ssid != DacSettingsState::kUnknown)
        return QStringLiteral("WiFi连接");
    if (ipAddress != DacSettingsState::kUnknown)
        return QStringLiteral("WiFi连接");
    if (!status)
        return DacSettingsState::kUnknown;
    if (status == 2)
        return QStringLiteral("WiFi连接");
    return DacSettingsState::kUnknown;
}

QString DacNetRemoteSettingsService::_bluetoothDisplayName(const QVariant &value)
{
    const std::optional<QString> text = _readString(value);
    if (!text)
        return QString();
    QString folded;
    for (QChar c : text->toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            folded.append(c);
    if (folded.contains(QLatin1String("wifi")) || folded.contains(QLatin1String("wlan"))) {
        logLine(QStringLiteral("Bluetooth name ignored, it is the Wi-Fi set-up name: ") + *text);
        return QString();
    }
    return *text;
}

QString DacNetRemoteSettingsService::_signalStrength(std::optional<qint64> rssi)
{
    if (!rssi)
        return DacSettingsState::kUnknown;
    if (*rssi >= 80)
        return QStringLiteral("非常好");
    if (*rssi >= 60)
        return QStringLiteral("好");
    if (*rssi >= 40)
        return QStringLiteral("一般");
    return QStringLiteral("弱");
}

// ---- Reads

QCoro::Task<QVariant> DacNetRemoteSettingsService::_getOptional(Target target, QString node) const
{
    try {
        QVariant value = co_await DacNetRemoteClient::instance().get(target.fsapiPath, target.host, node, target.port,
                                                                     target.scheme, callOptions(target, m_timings.optionalRead));
        co_return value;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("optional read failed: ") + node + QStringLiteral(": ") + errorText(e));
    }
    co_return QVariant();
}

QCoro::Task<std::optional<QList<DacNetRemoteListItem>>> DacNetRemoteSettingsService::_getListOptional(Target target) const
{
    const QString node = QStringLiteral("netRemote.bluetooth.connectedDevices");
    try {
        QList<DacNetRemoteListItem> items = co_await DacNetRemoteClient::instance().getList(
            target.fsapiPath, target.host, node, target.port, target.scheme, callOptions(target, m_timings.optionalRead));
        co_return items;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("optional read failed: ") + node + QStringLiteral(": ") + errorText(e));
    }
    co_return std::nullopt;
}

QCoro::Task<DacSettingsState> DacNetRemoteSettingsService::loadSettings(ServiceInfo device) const
{
    const std::optional<QVariantMap> record = _record(device);
    const Target target = _resolveTarget(device, record);

    const QString name = firstOf<QString>({recordText(record, "displayAlias"), recordText(record, "name"), _readString(device.name)},
                                          DacSettingsState::kDefaultName);
    const QString initialModel = firstOf<QString>({recordText(record, "modelName"), attributeText(device, "dacModelName"),
                                                   device.model ? _readString(*device.model) : std::nullopt, recordText(record, "model")},
                                                  DacSettingsState::kDefaultName);
    DacSettingsState state = DacSettingsState::initial(name, initialModel);

    const QStringList mainNodes = {
        QStringLiteral("netRemote.sys.info.friendlyName"),       QStringLiteral("netRemote.sys.info.version"),
        QStringLiteral("netRemote.sys.net.wlan.connectedSSID"),  QStringLiteral("netRemote.sys.net.wlan.ip"),
        QStringLiteral("netRemote.sys.net.wlan.rssi"),           QStringLiteral("netRemote.sys.net.wlan.connectionStatus"),
        QStringLiteral("netRemote.sys.net.wlan.macAddress"),
    };
    const QVariantList values = co_await DacNetRemoteClient::instance().getMultiple(
        target.fsapiPath, target.host, mainNodes, target.port, target.scheme, callOptions(target, m_timings.mainRead));
    const auto at = [&values](int i) { return i < values.size() ? values.at(i) : QVariant(); };

    // The five optional reads run together.
    auto modelTask = _getOptional(target, QStringLiteral("netRemote.sys.info.modelName"));
    auto discoverableTask = _getOptional(target, QStringLiteral("netRemote.bluetooth.discoverableState"));
    auto bmsTask = _getOptional(target, QStringLiteral("netRemote.bluetooth.bms.state"));
    auto bmrTask = _getOptional(target, QStringLiteral("netRemote.bluetooth.bmr.connectStatus"));
    auto listTask = _getListOptional(target);
    const QVariant modelValue = co_await modelTask;
    const QVariant discoverableValue = co_await discoverableTask;
    const QVariant bmsValue = co_await bmsTask;
    const QVariant bmrValue = co_await bmrTask;
    const std::optional<QList<DacNetRemoteListItem>> list = co_await listTask;

    const QString friendlyName = _readString(at(0)).value_or(QString());
    const QString versionText = _readString(at(1)).value_or(QString());
    const QString versionLabel = _versionLabel(versionText);
    std::optional<DacDeviceIdentity> identity;
    if (!friendlyName.isEmpty())
        identity = DacDeviceIdentity::parse(friendlyName, versionLabel.isEmpty() ? std::nullopt : std::optional<QString>(versionLabel));

    if (identity)
        state.firmwareVersion = identity->firmwareVersion;
    else
        state.firmwareVersion = firstOf<QString>({recordText(record, "firmwareVersion"), attributeText(device, "dacFirmwareVersion"),
                                                  versionLabel.isEmpty() ? std::nullopt : std::optional<QString>(versionLabel)},
                                                 DacSettingsState::kUnknown);
    state.modelName = firstOf<QString>({identity ? _readString(identity->modelName) : std::nullopt, recordText(record, "modelName"),
                                        attributeText(device, "dacModelName"), _readString(modelValue)},
                                       initialModel);

    state.ssid = firstOf<QString>({_readSsid(at(2)), record ? _readSsid(record->value(QStringLiteral("ssid"))) : std::nullopt},
                                  DacSettingsState::kUnknown);
    const QString ip = _ipAddressLabel(at(3));
    state.ipAddress = ip.isEmpty() ? DacSettingsState::kUnknown : ip;
    state.macAddress = _readString(at(6)).value_or(DacSettingsState::kUnknown);
    state.signalStrength = _signalStrength(_readInt(at(4)));
    state.networkType = _networkType(_readInt(at(5)), state.ipAddress, state.ssid);

    bool listConnected = false;
    if (list) {
        for (const DacNetRemoteListItem &item : *list) {
            const std::optional<qint64> deviceState = _readInt(item.field(QStringLiteral("devicestate")));
            const QString deviceName = _readString(item.field(QStringLiteral("devicename"))).value_or(QString());
            logLine(QStringLiteral("Bluetooth device %1: state %2, name %3")
                        .arg(item.key)
                        .arg(deviceState ? QString::number(*deviceState) : QStringLiteral("none"), deviceName));
            if (deviceState == 1) {
                listConnected = true;
                break;
            }
        }
    }
    const std::optional<qint64> connectStatus = _readInt(bmrValue);
    const std::optional<qint64> bmsState = _readInt(bmsValue);
    state.bluetoothConnected = listConnected || connectStatus == 2;
    state.bluetoothEnabled = state.bluetoothConnected ? true : (bmsState ? *bmsState == 1 : true);
    if (state.bluetoothConnected)
        state.bluetoothStatus = QStringLiteral("已连接");
    else if (state.bluetoothEnabled)
        state.bluetoothStatus = _readInt(discoverableValue) == 1 ? QStringLiteral("可发现") : QStringLiteral("已开启");
    else
        state.bluetoothStatus = QStringLiteral("未开启");
    state.bluetoothConnectionStatus = state.bluetoothConnected ? QStringLiteral("已连接")
                                      : connectStatus == 1     ? QStringLiteral("连接中")
                                                               : QStringLiteral("未连接");
    const QString btName = record ? _bluetoothDisplayName(record->value(QStringLiteral("bluetoothName"))) : QString();
    state.bluetoothName = btName.isEmpty() ? DacSettingsState::kUnknown : btName;

    state.isLoading = false;
    state.isSavingName = false;
    state.errorMessage.reset();
    co_return state;
}

QCoro::Task<ServiceInfo> DacNetRemoteSettingsService::renameDevice(ServiceInfo device, QString name) const
{
    const QString newName = name.trimmed();
    if (newName.isEmpty())
        throw std::invalid_argument(kEmptyName.toStdString());
    const std::optional<QVariantMap> record = _record(device);
    const Target target = _resolveTarget(device, record);

    ServiceInfo entry = device;
    entry.attributes.insert(QStringLiteral("dacDisplayAlias"), newName);
    entry.name = newName;
    entry.port = target.port;
    const std::optional<QString> previousModel = device.model ? _readString(*device.model) : std::nullopt;
    if (!previousModel) {
        if (auto m = recordText(record, "modelFamily"))
            entry.model = m;
        else if (auto model = recordText(record, "model"))
            entry.model = model;
    }
    if (!device.trimmedSn())
        if (const auto sn = recordText(record, "sn"))
            entry.sn = sn;

    DacSaveOptions options;
    options.fsapiPath = target.fsapiPath;
    options.netRemoteScheme = target.scheme;
    options.bleRemoteId = recordText(record, "bleRemoteId").value_or(QString());
    options.bluetoothName = recordText(record, "bluetoothName").value_or(QString());
    options.displayAlias = newName;
    options.modelName = firstOf<QString>({recordText(record, "modelName"), attributeText(device, "dacModelName")}, QString());
    options.modelFamily = firstOf<QString>({recordText(record, "modelFamily"), attributeText(device, "dacModelFamily"), previousModel}, QString());
    options.firmwareVersion = firstOf<QString>({recordText(record, "firmwareVersion"), attributeText(device, "dacFirmwareVersion")}, QString());
    options.ssid = recordText(record, "ssid").value_or(QString());
    if (!m_store.saveConfiguredDevice(entry, options))
        throw StateError(m_store.lastError().value_or(QStringLiteral("DAC record not saved")));
    logLine(QStringLiteral("DAC renamed locally: ") + newName);
    co_return entry;
}

QCoro::Task<DacFirmwareUpdateInfo> DacNetRemoteSettingsService::_readFirmwareUpdateInfo(Target target) const
{
    const QStringList nodes = {
        QStringLiteral("netRemote.sys.isu.state"),   QStringLiteral("netRemote.sys.isu.version"),
        QStringLiteral("netRemote.sys.isu.summary"), QStringLiteral("netRemote.sys.isu.softwareUpdateProgress"),
        QStringLiteral("netRemote.sys.isu.mandatory"),
    };
    const QVariantList values = co_await DacNetRemoteClient::instance().getMultiple(
        target.fsapiPath, target.host, nodes, target.port, target.scheme, callOptions(target, m_timings.write));
    const auto at = [&values](int i) { return i < values.size() ? values.at(i) : QVariant(); };
    QStringList raw;
    for (int i = 0; i < nodes.size(); ++i)
        raw.append(at(i).toString());
    logLine(QStringLiteral("firmware state read: ") + raw.join(QStringLiteral(", ")));
    co_return DacFirmwareUpdateInfo::fromProtocol(_readInt(at(0)), _readString(at(1)), _readString(at(2)), _readInt(at(3)),
                                                  _readInt(at(4)));
}

QCoro::Task<DacFirmwareUpdateInfo> DacNetRemoteSettingsService::checkFirmwareUpdate(ServiceInfo device) const
{
    const std::optional<QVariantMap> record = _record(device);
    const Target target = _resolveTarget(device, record);
    const qint64 limitMs = m_timings.firmwareLimit.count();
    logLine(QStringLiteral("firmware check: %1, %2 = 2, limit %3 s").arg(target.host, kIsuControl).arg(limitMs / 1000));
    co_await DacNetRemoteClient::instance().set(target.fsapiPath, target.host, kIsuControl, target.port, target.scheme, 2,
                                                callOptions(target, m_timings.write));
    QElapsedTimer clock;
    clock.start();
    QString lastSummary;
    while (clock.elapsed() < limitMs) {
        const DacFirmwareUpdateInfo info = co_await _readFirmwareUpdateInfo(target);
        const QString summary = QStringLiteral("%1 %2 %3 %4 %5")
                                    .arg(toString(info.state), info.version.value_or(QString()), info.summary.value_or(QString()))
                                    .arg(info.progress)
                                    .arg(info.mandatory);
        if (summary != lastSummary) {
            logLine(QStringLiteral("firmware check: ") + summary);
            lastSummary = summary;
        }
        if (info.state == DacFirmwareUpdateState::updateAvailable || info.state == DacFirmwareUpdateState::upToDate
            || info.state == DacFirmwareUpdateState::checkFailed) {
            logLine(QStringLiteral("firmware check finished after %1 ms").arg(clock.elapsed()));
            co_return info;
        }
        const qint64 remaining = limitMs - clock.elapsed();
        if (remaining <= 0)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::min<qint64>(m_timings.firmwarePoll.count(), remaining)));
    }
    logLine(QStringLiteral("firmware check timed out after %1 ms").arg(clock.elapsed()));
    throw TimeoutException(kFirmwareTimeout, m_timings.firmwareLimit);
}

QCoro::Task<> DacNetRemoteSettingsService::startFirmwareUpdate(ServiceInfo device) const
{
    const std::optional<QVariantMap> record = _record(device);
    const Target target = _resolveTarget(device, record);
    logLine(QStringLiteral("firmware upgrade requested: ") + target.host);
    co_await DacNetRemoteClient::instance().set(target.fsapiPath, target.host, kIsuControl, target.port, target.scheme, 1,
                                                callOptions(target, m_timings.write));
    logLine(QStringLiteral("firmware upgrade command sent"));
}
