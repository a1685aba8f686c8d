#include "providers/device_settings_provider.h"

#include "core/utils/audio_device_profile.h"
#include "core/utils/flag_text.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_redaction.h"
#include "core/utils/log_utils.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/volume_display_utils.h"
#include "data/models/json_value_readers.h"
#include "core/utils/optional_text.h"
#include "data/models/streaming_app_region_policy.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "providers/device_settings_provider_support.h"
#include "providers/mdns_device_provider.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using namespace devicesettings;

namespace {

const QString kSeparator = QStringLiteral("[DeviceSettingsProvider] ========================================");

// The placeholder the in/out group holds when the device reported nothing.
bool _hasUsableSettingValue(const std::optional<QString> &value)
{
    if (!value)
        return false;
    const QString t = value->trimmed();
    return !t.isEmpty() && t != QStringLiteral("未知设备类型");
}

QString valueLine(const char *key, const QString &value) { return QStringLiteral("  ") + QString::fromLatin1(key) + QStringLiteral(": ") + value; }

QString refreshLine(const QString &reason) { return kTag + QStringLiteral("刷新设备设置信息: ") + reason; }

} // namespace

QString devicesettings::optionalText(const std::optional<QString> &value) { return value.value_or(QStringLiteral("null")); }

QString devicesettings::staleLine(const char *what, const std::optional<QString> &oldKey, const std::optional<QString> &newKey)
{
    return kTag + QString::fromUtf8(what) + optionalText(oldKey) + QStringLiteral(" -> ") + optionalText(newKey);
}

QString devicesettings::optionalText(const std::optional<bool> &value)
{
    return value ? flagText(*value) : QStringLiteral("null");
}

std::optional<QString> devicesettings::textOrNone(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return JsonValueReaders::textForm(value);
}

QString devicesettings::volumeInfoLine(const std::optional<QString> &volume, const std::optional<QString> &limit)
{
    return kTag + QStringLiteral("解析到当前音量信息 - currentVolume: ") + optionalText(volume) + QStringLiteral(", maxVolumeLimit: ")
           + optionalText(limit);
}

DeviceSettingsProvider::DeviceSettingsProvider(DeviceClients *api, WebSocketService *webSocket, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_webSocket(webSocket ? webSocket : &WebSocketService::instance())
{
    m_clock = [] { return MonotonicClock::elapsedMilliseconds(); };
    m_sleep = [](std::chrono::milliseconds delay) -> QCoro::Task<> { co_await QCoro::sleepFor(delay); };
    m_schedule = [this](std::chrono::milliseconds delay, std::function<void()> action) { QTimer::singleShot(delay, this, std::move(action)); };
    m_subscriptions.append(connect(m_webSocket, &WebSocketService::statusChanged, this, &DeviceSettingsProvider::onWebSocketStatus));
    m_subscriptions.append(connect(m_webSocket, &WebSocketService::messageReceived, this, &DeviceSettingsProvider::_handleWebSocketMessage));
    if (m_webSocket->status() == WebSocketConnectionStatus::connected)
        _requestDeviceSettingsViaHttp();
}

DeviceSettingsProvider::~DeviceSettingsProvider() { dispose(); }

void DeviceSettingsProvider::dispose()
{
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
}

DeviceSettingsProvider::HttpMainConnectionChecker DeviceSettingsProvider::httpMainConnectionCheckerFor(const MdnsDeviceProvider *connection)
{
    QPointer<const MdnsDeviceProvider> guarded(connection);
    return [guarded]() -> std::optional<bool> { return guarded && guarded->isHttpMainPathUsable(); };
}

void DeviceSettingsProvider::log(const char *level, const QString &line) const
{
    // The device key carries the serial number: every line is masked before it leaves,
    // the console included.
    const QString masked = redactSensitiveLogText(line);
    if (m_logObserver)
        m_logObserver(masked);
    switch (level[0]) {
    case 'i': LogUtils::i(masked); break;
    case 'w': LogUtils::w(masked); break;
    case 'e': LogUtils::e(masked); break;
    default: LogUtils::d(masked); break;
    }
}

bool DeviceSettingsProvider::_hasUsableHttpMainConnection() const
{
    if (m_httpMainConnectionChecker) {
        if (const std::optional<bool> usable = m_httpMainConnectionChecker())
            return *usable;
    }
    return m_api->http().hasActiveDeviceEndpoint();
}

bool DeviceSettingsProvider::isWebSocketConnected() const { return m_webSocket->status() == WebSocketConnectionStatus::connected; }

bool DeviceSettingsProvider::usesRawVolumeScale() const
{
    return m_deviceSettingsInfo && m_deviceSettingsInfo->data.audio.usesRawVolumeScale();
}

std::optional<QString> DeviceSettingsProvider::volumeLabel() const
{
    if (!m_currentVolume)
        return std::nullopt;
    bool ok = false;
    const double raw = m_currentVolume->trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const bool rawScale = usesRawVolumeScale();
    return VolumeDisplayUtils::formatDisplayValue(rawScale, VolumeDisplayUtils::displayValueFromRawVolume(rawScale, raw));
}

// ---- binding ----

void DeviceSettingsProvider::forgetAudioRequest()
{
    // Whoever waits on it still gets its answer; it just no longer counts as in flight.
    m_audioRequest.reset();
}

void DeviceSettingsProvider::_resetDeviceTimeZone()
{
    m_deviceTimeZone.reset();
    m_deviceTimeZoneId.reset();
}

void DeviceSettingsProvider::_resetAudioReadings()
{
    m_numFilter.reset();
    m_dsdOutputMode.reset();
    m_isAudioDirect.reset();
    m_digitalFixedVolumeEnabled.reset();
    m_fixedVolume.reset();
    m_volumeControlMode.reset();
    m_volumeLockReason.reset();
    m_canAdjustVolume.reset();
    m_usbDacOutputAvailable.reset();
    m_canSettingsFixSamplingOutput.reset();
    m_maxFixSampling.reset();
    m_fixSamplingError.reset();
    m_currentVolume.reset();
    m_maxVolumeLimit.reset();
}

void DeviceSettingsProvider::_resetAudioDeviceState()
{
    m_currentAudioOutput.reset();
    m_currentAudioInput.reset();
    m_audioDeviceModel.clear();
    m_audioInputConfirmed = false;
    m_audioOutputConfirmed = false;
    m_audioInputPorts.clear();
    m_audioOutputPorts.clear();
    m_pendingAudioInput.reset();
    m_pendingAudioOutput.reset();
    m_isUpdatingOutputGain = false;
    m_outputGainVisible = false;
    m_outputGainSupported = false;
    m_outputGainDb.reset();
    m_outputGainMinDb = 0;
    m_outputGainMaxDb = 13;
    _resetAudioReadings();
}

void DeviceSettingsProvider::_resetAfterLinkLoss()
{
    m_currentAudioOutput.reset();
    m_currentAudioInput.reset();
    _resetAudioReadings();
    m_lastSentVolume.reset();
    m_lastSentVolumeAtMs.reset();
    m_queuedVolume.reset();
}

void DeviceSettingsProvider::bindAudioDevice(const QString &rawKey)
{
    const QString key = rawKey.trimmed();
    if (key.isEmpty() || m_audioDeviceKey == key)
        return;
    m_audioDeviceKey = key;
    forgetAudioRequest();
    m_deviceSettingsInfo.reset();
    _resetDeviceTimeZone();
    _resetAudioDeviceState();
    log("i", kTag + QStringLiteral("音频缓存已切换设备: ") + key);
    notify();
}

void DeviceSettingsProvider::clearAudioDeviceBinding()
{
    m_audioDeviceKey.reset();
    forgetAudioRequest();
    m_deviceSettingsInfo.reset();
    _resetDeviceTimeZone();
    _resetAudioDeviceState();
    notify();
}

// ---- what the app root drives ----

void DeviceSettingsProvider::onHttpMainConnectionMade(const ServiceInfo &device, const QString &reason)
{
    if (!device.address.isEmpty()) {
        bindAudioDevice(AudioDeviceProfile::buildDeviceKey(device.address, device.model, device.sn));
        requestAudioStatus(device.address);
    }
    refreshSettings(QStringLiteral("http_main_connection:") + reason);
}

QCoro::Task<> DeviceSettingsProvider::refreshIfIdle(QString reason)
{
    // Resume and network return: read only what is missing, and only once.
    if (_hasUsableHttpMainConnection() && !m_deviceSettingsInfo && !m_isLoading)
        co_await refreshSettings(reason);
}

// ---- the settings read ----

QCoro::Task<> DeviceSettingsProvider::refreshSettings(QString reason)
{
    log("d", refreshLine(reason));
    co_await _requestDeviceSettingsViaHttp();
}

void DeviceSettingsProvider::_applyDeviceTimeZoneFromSettingsResponse(const Json &reply)
{
    const auto [zone, zoneId] = StreamingAppRegionPolicy::readDeviceTimeZoneFromSettingsResponse(reply);
    m_deviceTimeZone = trimmedNonBlank(zone);
    m_deviceTimeZoneId = trimmedNonBlank(zoneId);
    notify();
}

void DeviceSettingsProvider::_syncAudioStatusFromSettingsInfo()
{
    if (!m_deviceSettingsInfo)
        return;
    const DeviceInOutSettings &inout = m_deviceSettingsInfo->data.inout;
    const DeviceAudioSettings &audio = m_deviceSettingsInfo->data.audio;
    if (const auto v = inout.text("input"); _hasUsableSettingValue(v))
        m_currentAudioInput = *v;
    if (const auto v = inout.text("output"); _hasUsableSettingValue(v))
        m_currentAudioOutput = *v;
    if (const auto v = inout.flag("isAudioDirect"))
        m_isAudioDirect = v;
    if (const auto v = inout.flag("canAdjustVolume"))
        m_canAdjustVolume = v;
    if (const auto v = inout.number("volumeControlMode"))
        m_volumeControlMode = v;
    if (const auto v = inout.number("volumeLockReason"))
        m_volumeLockReason = v;
    if (const auto v = inout.flag("digitalFixedVolumeEnabled"))
        m_digitalFixedVolumeEnabled = v;
    if (const auto v = inout.flag("fixedVolume"))
        m_fixedVolume = v;
    if (const auto v = inout.flag("can_settings_usb_dac_output"))
        m_usbDacOutputAvailable = v;
    if (const auto v = audio.text("decoder_num_filter_mode"); _hasUsableSettingValue(v))
        m_numFilter = *v;
    if (const auto v = audio.text("decoder_volume"); _hasUsableSettingValue(v))
        m_currentVolume = *v;
    if (const auto v = audio.text("max_volume_limit"); _hasUsableSettingValue(v))
        m_maxVolumeLimit = *v;
    if (!m_digitalFixedVolumeEnabled) {
        if (const auto v = audio.flag("digital_signal_output_volume_control"))
            m_digitalFixedVolumeEnabled = v;
    }
}

QCoro::Task<> DeviceSettingsProvider::_requestDeviceSettingsViaHttp()
{
    if (!_hasUsableHttpMainConnection())
        co_return;
    QPointer<DeviceSettingsProvider> self(this);
    const std::optional<QString> key = m_audioDeviceKey;
    m_isLoading = true;
    m_errorMessage.reset();
    notify();
    const VolumeMark mark = volumeMark();
    const std::optional<Json> reply = co_await m_api->settings().getDeviceSettings();
    if (self)
        applySettingsReply(key, reply, predatesVolume(mark));
}

void DeviceSettingsProvider::applySettingsReply(const std::optional<QString> &key, const std::optional<Json> &reply, bool predatesVolume)
{
    try {
        if (!reply) {
            m_errorMessage = QStringLiteral("获取设置信息失败：响应为空");
        } else if (!boundKeyIs(key)) {
            log("i", staleLine("丢弃旧设备的原始设置响应: ", key, m_audioDeviceKey));
        } else {
            _applyDeviceTimeZoneFromSettingsResponse(*reply);
            DeviceSettingsInfo parsed = DeviceSettingsInfo::fromJson(*reply);
            // A listener of the time-zone notice may have bound another device.
            if (boundKeyIs(key)) {
                // The volume the user set since this read left stays, in the settings as on screen.
                if (predatesVolume && m_currentVolume)
                    parsed.data.audio.setValue("decoder_volume", *m_currentVolume);
                m_deviceSettingsInfo = std::move(parsed);
                ++m_settingsReadGeneration;
                _syncAudioStatusFromSettingsInfo();
                m_errorMessage.reset();
                log("d", kTag + QStringLiteral("HTTP获取设置信息成功"));
            } else {
                log("i", staleLine("丢弃旧设备的设置响应: ", key, m_audioDeviceKey));
            }
        }
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        m_errorMessage = QStringLiteral("获取设置信息失败: ") + text;
        log("w", kTag + QStringLiteral("设备设置信息解析或请求失败: ") + text);
    }
    m_isLoading = false;
    notify();
}

// ---- the WebSocket ----

void DeviceSettingsProvider::onWebSocketStatus(WebSocketConnectionStatus status)
{
    switch (status) {
    case WebSocketConnectionStatus::connected:
        _requestDeviceSettingsViaHttp();
        break;
    case WebSocketConnectionStatus::disconnected:
        if (_hasUsableHttpMainConnection()) {
            _requestAudioStatusViaHttp();
        } else {
            m_deviceSettingsInfo.reset();
            _resetDeviceTimeZone();
            _resetAfterLinkLoss();
            notify();
        }
        break;
    default:
        break;
    }
}

std::optional<bool> DeviceSettingsProvider::_readBoolValue(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_string()) {
        const QString t = QString::fromStdString(value.get<std::string>()).trimmed().toLower();
        if (t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> DeviceSettingsProvider::_readIntValue(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return JsonValueReaders::truncateReal(value.get<double>());
    if (value.is_string())
        return JsonValueReaders::parseInteger(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

// The fixed sampling part of a settings reply: its error, or whether the device can fix the
// rate and up to which; true when the reply held either.
bool DeviceSettingsProvider::_applyFixSampling(const Json &reply)
{
    bool applied = false;
    if (const auto it = reply.find("error"); it != reply.end()) {
        m_fixSamplingError = textOrNone(*it);
        m_canSettingsFixSamplingOutput.reset();
        m_maxFixSampling.reset();
        log("d", kTag + QStringLiteral("查询固定采样率失败: ") + optionalText(m_fixSamplingError));
        applied = true;
    }
    if (const auto it = reply.find("canSettingsFixSamplingOutput"); it != reply.end()) {
        m_canSettingsFixSamplingOutput = _readBoolValue(*it);
        const auto rate = reply.find("maxFixSampling");
        m_maxFixSampling = rate == reply.end() ? std::nullopt : textOrNone(*rate);
        m_fixSamplingError.reset();
        log("d", kTag + QStringLiteral("解析到固定采样率支持: ") + optionalText(m_canSettingsFixSamplingOutput) + QStringLiteral(", 最大采样率: ")
                     + optionalText(m_maxFixSampling));
        applied = true;
    }
    return applied;
}

void DeviceSettingsProvider::_handleWebSocketMessage(const QString &text)
{
    if (text.startsWith(QLatin1String("currentAudioOutput:"))) {
        m_currentAudioOutput = text.mid(19).trimmed();
        log("d", kTag + QStringLiteral("解析到音频输出口: ") + *m_currentAudioOutput);
        notify();
    }
    if (text.startsWith(QLatin1String("currentAudioInput:"))) {
        m_currentAudioInput = text.mid(18).trimmed();
        log("d", kTag + QStringLiteral("解析到音频输入口: ") + *m_currentAudioInput);
        notify();
    }
    if (text.startsWith(QLatin1String("queryCanSettingsUsbDacAsOutput:"))) {
        m_usbDacOutputAvailable = _readBoolValue(Json(text.mid(31).trimmed().toStdString()));
        log("d", kTag + QStringLiteral("解析到USB DAC可用性: ") + optionalText(m_usbDacOutputAvailable));
        notify();
    }
    if (text.startsWith(QLatin1String("modifyDeviceName"))) {
        if (text.contains(QLatin1String("success"))) {
            m_modifyDeviceNameResult = QStringLiteral("success");
            log("d", kTag + QStringLiteral("修改设备名称成功"));
        } else if (text.contains(QLatin1String("fail"))) {
            m_modifyDeviceNameResult = QStringLiteral("fail");
            log("d", kTag + QStringLiteral("修改设备名称失败"));
        }
        notify();
        return;
    }
    if (text.startsWith(QLatin1String("successAudioDSDOutput:"))) {
        if (text.mid(22).trimmed().toLower() == QLatin1String("true")) {
            log("d", kTag + QStringLiteral("DSD输出模式设置成功"));
            QPointer<DeviceSettingsProvider> self(this);
            m_schedule(std::chrono::milliseconds(100), [self] {
                if (self)
                    self->requestAudioOutput();
            });
        } else {
            log("d", kTag + QStringLiteral("DSD输出模式设置失败"));
        }
        return;
    }

    const Json message = parseJsonOrDiscarded(text.toStdString());
    if (message.is_discarded()) {
        log("d", kTag + QStringLiteral("消息不是JSON格式，跳过: ") + QStringLiteral("not valid JSON"));
        log("d", kSeparator);
        return;
    }
    if (message.is_object()) {
        bool changedFlag = false;
        if (message.contains("currentAudioOutput") || message.contains("currentAudioInput")) {
            log("d", kTag + QStringLiteral("解析音频输入/输出返回值:"));
            for (const auto &[key, value] : message.items()) {
                const std::string &k = key;
                if (k == "currentAudioOutput")
                    m_currentAudioOutput = textOrNone(value);
                else if (k == "currentAudioInput")
                    m_currentAudioInput = textOrNone(value);
                else if (k == "numFilter")
                    m_numFilter = textOrNone(value);
                else if (k == "dsdOutputMode")
                    m_dsdOutputMode = textOrNone(value);
                else if (k == "isAudioDirect")
                    m_isAudioDirect = value.is_boolean() && value.get<bool>();
                else if (k == "digitalFixedVolumeEnabled")
                    m_digitalFixedVolumeEnabled = _readBoolValue(value);
                else if (k == "fixedVolume")
                    m_fixedVolume = _readBoolValue(value);
                else if (k == "canAdjustVolume")
                    m_canAdjustVolume = _readBoolValue(value);
                else if (k == "volumeControlMode")
                    m_volumeControlMode = _readIntValue(value.is_number_integer() ? value : Json(JsonValueReaders::textForm(value).toStdString()));
                else if (k == "volumeLockReason")
                    m_volumeLockReason = _readIntValue(value.is_number_integer() ? value : Json(JsonValueReaders::textForm(value).toStdString()));
                else
                    continue;
                log("d", valueLine(k.c_str(), JsonValueReaders::textForm(value)));
            }
            changedFlag = true;
        }
        if (const auto it = message.find("queryCanSettingsUsbDacAsOutput"); it != message.end()) {
            m_usbDacOutputAvailable = _readBoolValue(*it);
            log("d", kTag + QStringLiteral("解析到USB DAC可用性: ") + optionalText(m_usbDacOutputAvailable));
            changedFlag = true;
        }
        if (const auto it = message.find("error"); it != message.end() && !it->is_string() && !it->is_null()) {
            log("d", kTag + QStringLiteral("消息不是JSON格式，跳过: ") + QStringLiteral("error is neither text nor null"));
            log("d", kSeparator);
            return;
        }
        changedFlag = _applyFixSampling(message) || changedFlag;
        const auto type = message.find("type");
        if (type != message.end() && type->is_string() && type->get<std::string>() == "returnCurrentVolumeAboutInfo") {
            bool stored = false;
            for (const auto &[key, field] : {std::pair{"currentVolume", &m_currentVolume}, std::pair{"maxVolumeLimit", &m_maxVolumeLimit}}) {
                const auto it = message.find(key);
                if (it == message.end() || it->is_null())
                    continue;
                const QString v = JsonValueReaders::textForm(*it).trimmed();
                if (v.isEmpty())
                    continue;
                *field = v;
                stored = true;
            }
            if (stored) {
                log("d", volumeInfoLine(m_currentVolume, m_maxVolumeLimit));
                notify();
            } else if (changedFlag) {
                notify();
            }
        } else if (changedFlag) {
            notify();
        }
    }
    log("d", kSeparator);
}
