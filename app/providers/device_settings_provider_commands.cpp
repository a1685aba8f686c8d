#include "providers/device_settings_provider.h"

#include "core/utils/flag_text.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "providers/device_settings_provider_support.h"

#include <QtCore/QPointer>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using namespace devicesettings;

namespace {

template <typename T>
Json command(const char *operate, const char *key, T value)
{
    Json c = settingsCommand(operate);
    c[key] = std::move(value);
    return c;
}

std::string utf8(const QString &text) { return text.toStdString(); }

QString described(const char *what, const QString &value) { return QString::fromUtf8(what) + value; }

QString described(const char *what, qint64 value) { return QString::fromUtf8(what) + QString::number(value); }

QString described(const char *what, bool value) { return QString::fromUtf8(what) + flagText(value); }

QString statusMessage(const std::optional<Json> &reply)
{
    if (reply && reply->is_object()) {
        const auto it = reply->find("message");
        if (it != reply->end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    return QStringLiteral("未知错误");
}

bool statusIsOne(const std::optional<Json> &reply)
{
    if (!reply || !reply->is_object())
        return false;
    const auto it = reply->find("status");
    return it != reply->end() && it->is_number() && it->get<double>() == 1.0;
}

bool interceptInputOn(const Json &reply)
{
    const auto it = reply.find("interceptInput");
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

QString splitScreenLine(const char *what, const QString &value) { return kTag + QString::fromUtf8(what) + value; }

struct AmbientColor {
    std::optional<qint64> red, green, blue, brightness;
};

std::optional<AmbientColor> validColor(int red, int green, int blue, int brightness)
{
    for (int v : {red, green, blue, brightness}) {
        if (v < 0 || v > 255)
            return std::nullopt;
    }
    return AmbientColor{qint64(red), qint64(green), qint64(blue), qint64(brightness)};
}

AmbientColor readColor(const DeviceDisplaySettings &display)
{
    return AmbientColor{display.number("ambient_light_red"), display.number("ambient_light_green"), display.number("ambient_light_blue"),
                        display.number("ambient_light_brightness")};
}

SettingValue numberValue(const std::optional<qint64> &v) { return v ? SettingValue(*v) : SettingValue(); }

void writeColor(DeviceDisplaySettings &display, const AmbientColor &c)
{
    display.setValue("ambient_light_red", numberValue(c.red));
    display.setValue("ambient_light_green", numberValue(c.green));
    display.setValue("ambient_light_blue", numberValue(c.blue));
    display.setValue("ambient_light_brightness", numberValue(c.brightness));
}

bool sameColor(const AmbientColor &a, const AmbientColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.brightness == b.brightness;
}

Json colorCommand(const AmbientColor &c)
{
    Json j = settingsCommand("changeAmbientLightColor");
    j["ambientLightRed"] = *c.red;
    j["ambientLightGreen"] = *c.green;
    j["ambientLightBlue"] = *c.blue;
    j["ambientLightBrightness"] = *c.brightness;
    return j;
}

Json ambientCommand(const char *operate, qint64 value, bool isFlag)
{
    if (isFlag)
        return command(operate, operate, value != 0);
    return command(operate, operate, value);
}

} // namespace

// ---- the channel ----

bool DeviceSettingsProvider::_checkWebSocketConnection()
{
    if (isWebSocketConnected() || _hasUsableHttpMainConnection())
        return true;
    m_errorMessage = QStringLiteral("设备未连接，无法发送设置指令");
    notify();
    return false;
}

bool DeviceSettingsProvider::_checkWebSocketOnlyConnection()
{
    if (isWebSocketConnected())
        return true;
    m_errorMessage = QStringLiteral("WebSocket未连接，无法发送设置查询指令");
    notify();
    return false;
}

bool DeviceSettingsProvider::_sendWebSocketMessage(const Json &message, const QString &description)
{
    log("d", kTag + description);
    const auto type = message.find("type");
    if (type != message.end() && type->is_string() && type->get<std::string>() == "changeDevicesSettings") {
        _sendSettingsCommand(message, description);
        return true;
    }
    if (isWebSocketConnected())
        return m_webSocket->sendMessage(QString::fromStdString(message.dump()));
    m_errorMessage = QStringLiteral("WebSocket未连接，无法发送设置查询指令");
    notify();
    return false;
}

QCoro::Task<bool> DeviceSettingsProvider::_sendSettingsCommand(Json command, QString description)
{
    QPointer<DeviceSettingsProvider> self(this);
    if (_hasUsableHttpMainConnection()) {
        const bool ok = co_await m_api->settings().sendDeviceSettingsCommand(command);
        if (!self)
            co_return ok;
        if (ok) {
            finishSettingsCommand(command, description, true, true);
            co_return true;
        }
    }
    // The device's own reply on the WebSocket completes a rename sent this way.
    const bool sent = isWebSocketConnected() && m_webSocket->sendMessage(QString::fromStdString(command.dump()));
    finishSettingsCommand(command, description, false, sent);
    co_return sent;
}

void DeviceSettingsProvider::finishSettingsCommand(const Json &command, const QString &description, bool viaHttp, bool sent)
{
    if (viaHttp) {
        log("d", kTag + QStringLiteral("HTTP设置命令成功: ") + description);
        _completeSettingsCommandResult(command, true);
    } else if (sent) {
        log("d", kTag + QStringLiteral("WebSocket兜底设置命令已发送: ") + description);
    } else {
        _completeSettingsCommandResult(command, false);
        m_errorMessage = QStringLiteral("设置命令发送失败: ") + description;
        notify();
    }
}

void DeviceSettingsProvider::_completeSettingsCommandResult(const Json &command, bool ok)
{
    const auto operate = command.find("operate");
    if (operate == command.end() || !operate->is_string() || operate->get<std::string>() != "modifyDeviceName")
        return;
    m_modifyDeviceNameResult = ok ? QStringLiteral("success") : QStringLiteral("fail");
    notify();
}

bool DeviceSettingsProvider::requireCachedSettings()
{
    if (m_deviceSettingsInfo)
        return true;
    log("e", QStringLiteral("deviceSettingsInfo == null"));
    return false;
}

// ---- the operations ----

void DeviceSettingsProvider::updateDeviceName(QString name)
{
    if (!_checkWebSocketConnection())
        return;
    m_modifyDeviceNameResult.reset();
    notify();
    _sendWebSocketMessage(command("modifyDeviceName", "modifyDeviceName", utf8(name)), described("修改设备名称: ", name));
}

void DeviceSettingsProvider::clearModifyDeviceNameResult()
{
    m_modifyDeviceNameResult.reset();
    notify();
}

void DeviceSettingsProvider::updateOtgMode(QString mode)
{
    if (!_checkWebSocketConnection())
        return;
    if (m_deviceSettingsInfo && m_deviceSettingsInfo->data.common.text("otgmode") == mode)
        return;
    // The device calls its peripheral mode "USB"; the screens call it "Device".
    const QString sent = mode == QLatin1String("Device") ? QStringLiteral("USB") : mode;
    if (m_deviceSettingsInfo) {
        m_deviceSettingsInfo->data.common.setValue("otgmode", mode);
        notify();
    }
    _sendWebSocketMessage(command("changeOtgMode", "changeOtgMode", utf8(sent)),
                          described("更新OTG模式: ", mode) + described(" (发送值: ", sent) + u')');
}

void DeviceSettingsProvider::updateSystemTime(int hour, int minute)
{
    if (!_checkWebSocketConnection())
        return;
    Json c = settingsCommand("changeSystemTime");
    c["changeHour"] = hour;
    c["changeMinute"] = minute;
    _sendWebSocketMessage(c, described("更新系统时间: ", qint64(hour)) + described(":", qint64(minute)));
}

void DeviceSettingsProvider::updateSystemDate(int year, int month, int day)
{
    if (!_checkWebSocketConnection())
        return;
    Json c = settingsCommand("changeSystemDate");
    c["changeYear"] = year;
    c["changeMonth"] = month;
    c["changeDayOfMonth"] = day;
    _sendWebSocketMessage(c, described("更新系统日期: ", qint64(year)) + described("-", qint64(month)) + described("-", qint64(day)));
}

void DeviceSettingsProvider::updateAutoSetTime(bool enabled)
{
    if (!_checkWebSocketConnection() || !m_deviceSettingsInfo)
        return;
    m_deviceSettingsInfo->data.common.setValue("auto_time", qint64(enabled ? 1 : 0));
    notify();
    _sendWebSocketMessage(command("changeAutoSettingTime", "changeAutoSettingTime", enabled),
                          described("更新自动设置时间: ", enabled ? QStringLiteral("开启") : QStringLiteral("关闭")));
}

void DeviceSettingsProvider::updateTimeZone(QString label, std::optional<QString> rawId)
{
    if (!_checkWebSocketConnection())
        return;
    std::optional<QString> id;
    if (rawId && !rawId->trimmed().isEmpty())
        id = rawId->trimmed();
    if (m_deviceSettingsInfo) {
        DeviceCommonSettings &common = m_deviceSettingsInfo->data.common;
        if (common.text("time_zone") == label && (!id || common.text("time_zone_id") == id))
            return;
        common.setValue("time_zone", label);
        if (id)
            common.setValue("time_zone_id", *id);
        notify();
    }
    Json c = command("changeTimeZone", "changeTimeZone", utf8(label));
    QString description = described("更新时区: ", label);
    if (id) {
        c["changeTimeZoneId"] = utf8(*id);
        description += described(" (", *id) + u')';
    }
    _sendWebSocketMessage(c, description);
}

void DeviceSettingsProvider::updateLanguage(int index, QString name)
{
    if (!_checkWebSocketConnection() || !requireCachedSettings())
        return;
    m_deviceSettingsInfo->data.common.setValue("language", name);
    notify();
    // The device parses the language index from text.
    _sendWebSocketMessage(command("changeLanguage", "changeLanguage", std::to_string(index)),
                          described("更新语言索引: ", qint64(index)) + described(" (", name) + u')');
}

void DeviceSettingsProvider::updateHdmiResolution(int index, QString name)
{
    if (!_checkWebSocketConnection() || !requireCachedSettings())
        return;
    m_deviceSettingsInfo->data.display.setValue("current_hdmi_resolution", name);
    notify();
    _sendWebSocketMessage(command("changeHdmiResolution", "changeHdmiResolution", index),
                          described("更新HDMI分辨率索引: ", qint64(index)) + described(" (", name) + u')');
}

void DeviceSettingsProvider::updateScreenTimeOut(qint64 milliseconds)
{
    if (!_checkWebSocketConnection() || !requireCachedSettings())
        return;
    m_deviceSettingsInfo->data.display.setValue("stand_by_time", milliseconds);
    notify();
    _sendWebSocketMessage(command("changeScreenTimeOutTime", "changeScreenTimeOutTime", milliseconds),
                          described("更新屏幕待机时间: ", milliseconds) + QStringLiteral(" ms"));
}

void DeviceSettingsProvider::updateDeviceBrightness(int value)
{
    if (!_checkWebSocketConnection() || !requireCachedSettings())
        return;
    m_deviceSettingsInfo->data.display.setValue("brightness", qint64(value));
    notify();
    _sendWebSocketMessage(command("changeBrightness", "changeBrightness", value), described("更新设备亮度: ", qint64(value)));
}

void DeviceSettingsProvider::updateVolumeDisplayMode(int mode)
{
    if (!_checkWebSocketConnection() || !requireCachedSettings())
        return;
    const int value = mode == 1 ? 1 : 0;
    m_deviceSettingsInfo->data.audio.setValue("volume_show_mode", qint64(value));
    notify();
    _sendWebSocketMessage(command("changeVolumeMode", "changeVolumeShowMode", value), described("设置音量显示模式: ", qint64(value)));
}

#define VH_AUDIO_FLAG_OPERATION(Function, Operate, Field, Description, NeedsCache)                          \
    void DeviceSettingsProvider::Function(bool enabled)                                            \
    {                                                                                                       \
        if (!_checkWebSocketConnection())                                                                   \
            return;                                                                                      \
        if (NeedsCache && !requireCachedSettings())                                                         \
            return;                                                                                      \
        if (m_deviceSettingsInfo) {                                                                         \
            m_deviceSettingsInfo->data.audio.setValue(Field, enabled);                                      \
            notify();                                                                                       \
        }                                                                                                   \
        _sendWebSocketMessage(command(Operate, Operate, enabled), described(Description, enabled));         \
    }

VH_AUDIO_FLAG_OPERATION(updateAddSingleSongToList, "changeAddSingleSongToList", "add_single_song_to_list", "更新仅添加单曲到播放列表: ", true)
VH_AUDIO_FLAG_OPERATION(updateJumpWithPlay, "changeJumpWithPlay", "jump_with_play", "更新播放时跳转播放页面: ", true)
// The audio group keeps the analog mute under its older name.
VH_AUDIO_FLAG_OPERATION(updateOutputMute, "changeOutputMute", "volume_reset", "更新模拟输出静音: ", true)
VH_AUDIO_FLAG_OPERATION(updateRememberPlay, "changeRememberPlay", "remember", "更新记忆播放: ", false)
VH_AUDIO_FLAG_OPERATION(updateFileJumpSong, "changeFileJumpSong", "jump", "更新文件夹跳曲: ", false)

#undef VH_AUDIO_FLAG_OPERATION

QString DeviceSettingsProvider::_normalizeVuMeterAlgorithm(const QString &text)
{
    return text.trimmed().toLower() == QLatin1String("analog") ? QStringLiteral("analog") : QStringLiteral("realtime");
}

void DeviceSettingsProvider::updateVuMeterAlgorithm(QString algorithm)
{
    if (!_checkWebSocketConnection() || !requireCachedSettings())
        return;
    const QString value = _normalizeVuMeterAlgorithm(algorithm);
    m_deviceSettingsInfo->data.audio.setValue("vu_meter_algorithm", value);
    notify();
    _sendWebSocketMessage(command("changeVuMeterAlgorithm", "changeVuMeterAlgorithm", utf8(value)), described("设置VU表算法: ", value));
}

void DeviceSettingsProvider::updatePlayListMaxNum(int count)
{
    if (!_checkWebSocketConnection() || !requireCachedSettings())
        return;
    m_deviceSettingsInfo->data.audio.setValue("play_list_max_num", QString::number(count));
    notify();
    _sendWebSocketMessage(command("playListMaxNum", "playListMaxNum", count), described("更新播放列表最大曲目: ", qint64(count)));
}

void DeviceSettingsProvider::updateDecoderNumFilterMode(QString fixSamplingOutput)
{
    if (!_checkWebSocketConnection() || !requireCachedSettings())
        return;
    m_deviceSettingsInfo->data.dsd.setValue("fix_sampling_output", fixSamplingOutput);
    notify();
    _sendWebSocketMessage(command("changeFixSamplingOutput", "changeFixSamplingOutput", utf8(fixSamplingOutput)),
                          described("更新DSD固定采样率输出: ", fixSamplingOutput));
}

void DeviceSettingsProvider::updateMaxVolume(QString limit)
{
    if (!_checkWebSocketConnection() || !requireCachedSettings())
        return;
    m_deviceSettingsInfo->data.audio.setValue("max_volume_limit", limit);
    notify();
    _sendWebSocketMessage(command("changeMaxVolume", "changeMaxVolume", utf8(limit)), described("更新最大音量限制: ", limit));
}

QCoro::Task<bool> DeviceSettingsProvider::updateScreenSaverStyle(int style)
{
    // Styles 5 and 6 came with newer firmware and are confirmed by a re-read.
    if (style == 5 || style == 6)
        co_return co_await _updateNewScreenSaverStyleViaHttp(style);
    co_return updateOldScreenSaverStyle(style);
}

bool DeviceSettingsProvider::updateOldScreenSaverStyle(int style)
{
    if (!_checkWebSocketConnection() || !requireCachedSettings())
        return false;
    m_deviceSettingsInfo->data.display.setValue("screen_saver_style", qint64(style));
    notify();
    return _sendWebSocketMessage(command("changeScreenSaverStyle", "changeScreenSaverStyle", style), described("更新屏保样式: ", qint64(style)));
}

QCoro::Task<bool> DeviceSettingsProvider::_updateNewScreenSaverStyleViaHttp(int style)
{
    QPointer<DeviceSettingsProvider> self(this);
    std::optional<qint64> remembered;
    bool changedGroup = false;
    if (m_deviceSettingsInfo) {
        remembered = m_deviceSettingsInfo->data.display.number("screen_saver_style");
        m_deviceSettingsInfo->data.display.setValue("screen_saver_style", qint64(style));
        changedGroup = true;
        notify();
    }
    const bool sent = co_await m_api->settings().sendSettingsCommand(command("changeScreenSaverStyle", "changeScreenSaverStyle", style));
    if (!self)
        co_return false;
    std::optional<qint64> reread;
    if (sent) {
        const quint64 before = m_settingsReadGeneration;
        co_await refreshSettings();
        if (!self)
            co_return false;
        // Only a read that reached the device counts: the cached copy holds the optimistic value.
        if (m_settingsReadGeneration != before && m_deviceSettingsInfo)
            reread = m_deviceSettingsInfo->data.display.number("screen_saver_style");
        if (reread == qint64(style))
            co_return true;
        m_api->http().notifyDeviceFirmwareTooOld();
        if (reread)
            co_return false;
    }
    if (changedGroup && remembered && m_deviceSettingsInfo) {
        m_deviceSettingsInfo->data.display.setValue("screen_saver_style", *remembered);
        notify();
    }
    co_return false;
}

bool DeviceSettingsProvider::ambientLightSupported() const
{
    if (!m_deviceSettingsInfo)
        return false;
    const DeviceDisplaySettings &display = m_deviceSettingsInfo->data.display;
    if (const std::optional<bool> supported = display.flag("ambient_light_supported"))
        return *supported;
    const std::optional<qint64> mode = display.number("ambient_light_mode");
    return mode && *mode >= 0 && *mode <= 2;
}

QCoro::Task<bool> DeviceSettingsProvider::updateAmbientLightColor(int red, int green, int blue, int brightness, bool confirm)
{
    const std::optional<AmbientColor> color = validColor(red, green, blue, brightness);
    if (!color || !ambientLightSupported())
        co_return false;
    QPointer<DeviceSettingsProvider> self(this);
    const AmbientColor requested = *color;
    const AmbientColor remembered = readColor(m_deviceSettingsInfo->data.display);
    writeColor(m_deviceSettingsInfo->data.display, requested);
    notify();
    const bool sent = co_await m_api->settings().sendSettingsCommand(colorCommand(requested));
    if (!self)
        co_return false;
    if (sent && !confirm)
        co_return true;
    if (sent) {
        const quint64 before = m_settingsReadGeneration;
        co_await refreshSettings();
        if (!self)
            co_return false;
        if (m_settingsReadGeneration != before && !m_errorMessage && m_deviceSettingsInfo)
            co_return sameColor(readColor(m_deviceSettingsInfo->data.display), requested);
    }
    if (m_deviceSettingsInfo) {
        writeColor(m_deviceSettingsInfo->data.display, remembered);
        notify();
    }
    co_return false;
}

QCoro::Task<bool> DeviceSettingsProvider::updateAmbientLightFlagOrMode(const char *operate, const char *field, qint64 value, bool isFlag)
{
    if (!ambientLightSupported())
        co_return false;
    QPointer<DeviceSettingsProvider> self(this);
    DeviceDisplaySettings &display = m_deviceSettingsInfo->data.display;
    const SettingValue remembered = display.value(field);
    if (isFlag)
        display.setValue(field, value != 0);
    else
        display.setValue(field, value);
    notify();
    const bool sent = co_await m_api->settings().sendSettingsCommand(ambientCommand(operate, value, isFlag));
    if (!self)
        co_return false;
    if (sent) {
        const quint64 before = m_settingsReadGeneration;
        co_await refreshSettings();
        if (!self)
            co_return false;
        if (m_settingsReadGeneration != before && !m_errorMessage && m_deviceSettingsInfo) {
            const DeviceDisplaySettings &reread = m_deviceSettingsInfo->data.display;
            if (isFlag)
                co_return reread.flag(field) == (value != 0);
            co_return reread.number(field) == value;
        }
    }
    if (m_deviceSettingsInfo) {
        m_deviceSettingsInfo->data.display.setValue(field, remembered);
        notify();
    }
    co_return false;
}

QCoro::Task<bool> DeviceSettingsProvider::updateAmbientLightMode(int mode)
{
    if (mode < 0 || mode > 2)
        co_return false;
    co_return co_await updateAmbientLightFlagOrMode("changeAmbientLightMode", "ambient_light_mode", mode, false);
}

QCoro::Task<bool> DeviceSettingsProvider::updateAmbientLightEnabled(bool enabled)
{
    co_return co_await updateAmbientLightFlagOrMode("changeAmbientLightEnabled", "ambient_light_status", enabled ? 1 : 0, true);
}

// ---- the split-screen input method ----

QCoro::Task<> DeviceSettingsProvider::updateSplitScreenInputMethod(bool enabled)
{
    if (!_checkWebSocketConnection())
        co_return;
    QPointer<DeviceSettingsProvider> self(this);
    m_splitScreenInputMethodEnabled = enabled;
    notify();
    std::optional<Json> reply;
    std::optional<QString> failure;
    try {
        reply = co_await m_api->remoteControl().updateSplitScreenInputMethod(enabled);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failure) {
        log("w", splitScreenLine("更新同屏输入法异常: ", *failure));
        m_splitScreenInputMethodEnabled = !enabled;
    } else if (statusIsOne(reply)) {
        log("d", splitScreenLine("同屏输入法设置成功: ", flagText(enabled)));
    } else {
        log("w", splitScreenLine("同屏输入法设置失败: ", statusMessage(reply)));
        m_splitScreenInputMethodEnabled = !enabled;
    }
    notify();
}

QCoro::Task<std::optional<bool>> DeviceSettingsProvider::getSplitScreenInputMethodStatus()
{
    if (m_splitScreenInputMethodEnabled)
        co_return m_splitScreenInputMethodEnabled;
    if (!_checkWebSocketConnection())
        co_return std::nullopt;
    QPointer<DeviceSettingsProvider> self(this);
    std::optional<Json> reply;
    std::optional<QString> failure;
    try {
        reply = co_await m_api->remoteControl().getSplitScreenInputMethod();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return std::nullopt;
    if (failure) {
        log("w", splitScreenLine("获取同屏输入法状态异常: ", *failure));
        co_return std::nullopt;
    }
    if (!statusIsOne(reply)) {
        log("w", splitScreenLine("获取同屏输入法状态失败: ", statusMessage(reply)));
        co_return std::nullopt;
    }
    const bool value = interceptInputOn(*reply);
    log("d", splitScreenLine("获取同屏输入法状态成功: ", flagText(value)));
    m_splitScreenInputMethodEnabled = value;
    notify();
    co_return value;
}

// ---- WebSocket-only messages ----

QCoro::Task<> DeviceSettingsProvider::queryCanSettingsFixSamplingOutput()
{
    QPointer<DeviceSettingsProvider> self(this);
    m_canSettingsFixSamplingOutput.reset();
    m_maxFixSampling.reset();
    m_fixSamplingError.reset();
    const bool applied = co_await _requestAudioStatusViaHttp();
    if (!self || applied || !_checkWebSocketOnlyConnection())
        co_return;
    _sendWebSocketMessage(messageOfType("queryCanSettingsFixSamplingOutput"), QStringLiteral("查询是否可以调整固定采样率输出"));
}

bool DeviceSettingsProvider::sendCloseCommand()
{
    if (!_checkWebSocketOnlyConnection())
        return false;
    return _sendWebSocketMessage(messageOfType("close"), QStringLiteral("发送关闭连接指令"));
}

bool DeviceSettingsProvider::restoreFactory()
{
    if (!_checkWebSocketOnlyConnection())
        return false;
    return _sendWebSocketMessage(messageOfType("restoreFactory"), QStringLiteral("恢复出厂设置"));
}
