/*
 * Turns the player's audio status into the provider's state and carries route, gain, DSD, filter
 * and volume changes back out. Status reads go through HTTP, and replies from reads and route or
 * gain changes are merged by _applyAudioStatusData, which sends one notification for a recognised
 * reply. Route and gain changes wait for the device to confirm them, while DSD, filter and digital
 * volume changes show at once and are checked by a delayed re-read. Coroutines remember the bound
 * device key before they wait and compare it afterwards, so an answer from a previous device is
 * not applied to the next. Volume changes are counted and sent one after another, which lets a
 * status read that started earlier keep its hands off the newer value.
 */
#include "providers/device_settings_provider.h"

#include "core/utils/async_once.h"
#include "core/utils/coro_copy.h"
#include "core/utils/task_utils.h"
#include "data/models/json_value_readers.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "providers/device_settings_provider_support.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QPointer>

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

using Json = nlohmann::ordered_json;
using namespace devicesettings;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kDelayedReread{300};
// An input switch settles asynchronously, so its confirming read waits this long after the set
// call has returned.
constexpr milliseconds kInputConfirmWait{500};
constexpr milliseconds kUsbBOutputSwitchWait{200};
// The window includes its end: the same value asked for again 250 ms after it was last accepted is
// dropped, at 251 ms it goes out.
constexpr qint64 kVolumeRepeatWindowMs = 250;

const QString kOutputAfterUsbB = QStringLiteral("XLR_RCA");

// Expects trimmed, lower-case text. Callers must fold the case first, since route ids such as
// XLR_RCA arrive in upper case.
bool isLocalVolumeType(const QString &lowered)
{
    return lowered == QLatin1String("xlr_rca") || lowered == QLatin1String("speaker") || lowered == QLatin1String("headphone_amp");
}

QString valueLine(const std::string &key, const Json &value)
{
    return QStringLiteral("  ") + QString::fromStdString(key) + QStringLiteral(": ") + JsonValueReaders::textForm(value);
}

} // namespace

// The ordered JSON type keeps insertion order, so type and operate come first and the fields a
// caller adds follow them.
Json devicesettings::settingsCommand(const char *operate)
{
    Json c = Json::object();
    c["type"] = "changeDevicesSettings";
    c["operate"] = operate;
    return c;
}

Json devicesettings::messageOfType(const char *type)
{
    Json m = Json::object();
    m["type"] = type;
    return m;
}

// ---- reading the audio status ----

QCoro::Task<bool> DeviceSettingsProvider::requestAudioStatus(std::optional<QString> deviceIp)
{
    const std::optional<QString> key = m_audioDeviceKey;
    std::shared_ptr<AudioRequest> request = m_audioRequest;
    // Callers for the same key share one running read, and a joining caller's deviceIp is not
    // used. A request left from another key is replaced, not joined.
    if (!request || request->key != key) {
        request = std::make_shared<AudioRequest>();
        request->key = key;
        m_audioRequest = request;
        runAudioRequest(request, deviceIp);
    }
    // A QCoro task runs at once up to its first real suspension, so the read may have finished
    // already, for example when there is no usable HTTP connection. Waiting for the signal then
    // would hang, because it has already been emitted.
    if (!request->completion->isDone())
        co_await qCoro(request->completion.get(), &AsyncOnce::finished);
    // The answer comes from the shared request held by this coroutine, not from a member, so it is
    // still valid after the slot was cleared or the provider destroyed.
    co_return copyOf(request->result);
}

QCoro::Task<> DeviceSettingsProvider::runAudioRequest(std::shared_ptr<AudioRequest> request, std::optional<QString> deviceIp)
{
    QPointer<DeviceSettingsProvider> self(this);
    // Two optional layers: the outer one says that a key was given, the inner one is the key,
    // which may be none while no device is bound.
    const std::optional<std::optional<QString>> expected(request->key);
    request->result = co_await _requestAudioStatusViaHttp(deviceIp, expected);
    // A rebind may have put a newer request in the slot, which must stay. The slot is cleared
    // before finish() so that a waiter who asks again on waking starts a new read instead of
    // joining this finished one.
    if (self && m_audioRequest == request)
        m_audioRequest.reset();
    request->completion->finish();
}

QCoro::Task<bool> DeviceSettingsProvider::requestAudioOutput() { co_return co_await requestAudioStatus(); }

QCoro::Task<bool> DeviceSettingsProvider::_requestAudioStatusViaHttp(std::optional<QString> deviceIp,
                                                                    std::optional<std::optional<QString>> expectedDeviceKey,
                                                                    bool exposeError)
{
    if (!_hasUsableHttpMainConnection())
        co_return false;
    // An explicit "no device" counts as given: value_or falls back to the current key just when
    // the outer optional is empty.
    const std::optional<QString> expected = expectedDeviceKey.value_or(m_audioDeviceKey);
    QPointer<DeviceSettingsProvider> self(this);
    // Taken before the request leaves and compared after it returns. If the count was 4 here and
    // is 5 afterwards, or a volume command was in flight here, the volume in the reply is older
    // than the one shown.
    const VolumeMark mark = volumeMark();
    const std::optional<Json> data = co_await m_api->settings().getAudioStatus(deviceIp);
    if (!self)
        co_return false;
    co_return finishAudioStatusRead(expected, data, exposeError, predatesVolume(mark));
}

bool DeviceSettingsProvider::finishAudioStatusRead(const std::optional<QString> &expected, const std::optional<Json> &data, bool exposeError,
                                                   bool predatesVolume)
{
    // The device was changed while the read ran. The reply is dropped without setting an error,
    // since the failure would be shown against the wrong device.
    if (!boundKeyIs(expected)) {
        log("i", staleLine("丢弃旧设备的音频状态响应: ", expected, m_audioDeviceKey));
        return false;
    }
    if (data) {
        // The flag holds just while this reply is applied and is then put back, also on an
        // exception. Set replies that call _applyAudioStatusData directly leave it false, so their
        // volume is taken.
        const QScopedValueRollback<bool> held(m_readPredatesVolume, predatesVolume);
        const bool applied = _applyAudioStatusData(*data);
        if (applied) {
            m_errorMessage.reset();
            log("d", kTag + QStringLiteral("HTTP获取音频状态成功"));
        }
        return applied;
    }
    // Confirmation reads that may fail without deciding anything pass false here, so that no error
    // flashes up in the middle of a switch.
    if (exposeError) {
        m_errorMessage = QStringLiteral("无法获取设备音频状态");
        notify();
    }
    return false;
}

// Merges a reply that may be partial: the route shape first, then flat keys, then the USB DAC,
// sampling and volume fields, with later ones winning. Flat keys that are absent keep their former
// value. Returns false, without notifying, when nothing was recognised.
bool DeviceSettingsProvider::_applyAudioStatusData(const Json &data)
{
    if (!data.is_object())
        return false;
    bool applied = false;
    if (const std::optional<AudioRouteStatus> status = AudioRouteStatus::tryParse(data)) {
        if (const QString model = status->deviceModel.trimmed(); !model.isEmpty())
            m_audioDeviceModel = model;
        m_audioInputConfirmed = status->input.confirmed;
        m_audioOutputConfirmed = status->output.confirmed;
        m_audioInputPorts = status->input.ports;
        m_audioOutputPorts = status->output.ports;
        m_outputGainVisible = status->outputGain.visible;
        m_outputGainSupported = status->outputGain.supported;
        m_outputGainDb = status->outputGain.currentDb;
        m_outputGainMinDb = status->outputGain.minDb;
        m_outputGainMaxDb = status->outputGain.maxDb;
        // The input falls back to the last known route, so a value here does not prove that it is
        // active; the switch code therefore tests m_audioInputConfirmed as well. The output has no
        // such fallback and keeps its former value.
        if (status->input.current)
            m_currentAudioInput = status->input.current;
        else if (status->input.lastKnown)
            m_currentAudioInput = status->input.lastKnown;
        if (status->output.current)
            m_currentAudioOutput = status->output.current;
        // A port list without USB_DAC means not available, which differs from none, the state
        // before a report. An explicit queryCanSettingsUsbDacAsOutput in the same reply still
        // overrides this.
        m_usbDacOutputAvailable = false;
        for (const AudioPortCapability &port : std::as_const(status->output.ports)) {
            if (port.id == QLatin1String("USB_DAC")) {
                m_usbDacOutputAvailable = port.available;
                break;
            }
        }
        applied = true;
    }

    // Flat keys, in the device's documented order; they override the route shape.
    static const char *const kFlatKeys[] = {"currentAudioOutput", "numFilter", "dsdOutputMode", "isAudioDirect", "digitalFixedVolumeEnabled",
                                            "fixedVolume", "volumeControlMode", "volumeLockReason", "canAdjustVolume", "currentAudioInput"};
    for (const char *key : kFlatKeys) {
        const auto it = data.find(key);
        if (it == data.end())
            continue;
        const std::string k = key;
        const Json &v = *it;
        // isAudioDirect turns an unreadable value into false, while the other flags become none.
        // This matters to checkCanAdjustVolumeSync, which refuses when the direct state is none
        // but allows when it is false.
        if (k == "currentAudioOutput")
            m_currentAudioOutput = textOrNone(v);
        else if (k == "numFilter")
            m_numFilter = textOrNone(v);
        else if (k == "dsdOutputMode")
            m_dsdOutputMode = textOrNone(v);
        else if (k == "isAudioDirect")
            m_isAudioDirect = _readBoolValue(v) == true;
        else if (k == "digitalFixedVolumeEnabled")
            m_digitalFixedVolumeEnabled = _readBoolValue(v);
        else if (k == "fixedVolume")
            m_fixedVolume = _readBoolValue(v);
        else if (k == "volumeControlMode")
            m_volumeControlMode = _readIntValue(v);
        else if (k == "volumeLockReason")
            m_volumeLockReason = _readIntValue(v);
        else if (k == "canAdjustVolume")
            m_canAdjustVolume = _readBoolValue(v);
        else if (k == "currentAudioInput")
            m_currentAudioInput = textOrNone(v);
        log("d", valueLine(k, v));
        applied = true;
    }
    if (const auto it = data.find("queryCanSettingsUsbDacAsOutput"); it != data.end()) {
        m_usbDacOutputAvailable = _readBoolValue(*it);
        log("d", kTag + QStringLiteral("解析到USB DAC可用性: ") + optionalText(m_usbDacOutputAvailable));
        applied = true;
    }
    // The call stands on the left of || on purpose: the other way round, it would be skipped once
    // an earlier field had been applied.
    applied = _applyFixSampling(data) || applied;
    const auto type = data.find("type");
    // The is_string test must come before get, which throws for a type field of another kind.
    const bool volumeInfo = (type != data.end() && type->is_string() && type->get<std::string>() == "returnCurrentVolumeAboutInfo")
                            || data.contains("currentVolume") || data.contains("maxVolumeLimit");
    if (volumeInfo) {
        // A read that left before the user's last change would put the old volume back.
        const bool keepShown = m_readPredatesVolume && m_currentVolume;
        // Once m_currentVolume has been cleared there is no newer value to protect, so even a
        // reading that predates a change is taken.
        if (const auto it = data.find("currentVolume"); it != data.end() && !it->is_null() && !keepShown)
            m_currentVolume = JsonValueReaders::textForm(*it);
        // The limit is taken even from a read whose volume is held back, because the user's volume
        // changes do not alter it.
        if (const auto it = data.find("maxVolumeLimit"); it != data.end() && !it->is_null())
            m_maxVolumeLimit = JsonValueReaders::textForm(*it);
        log("d", volumeInfoLine(m_currentVolume, m_maxVolumeLimit));
        applied = true;
    }
    if (applied)
        notify();
    return applied;
}

void DeviceSettingsProvider::scheduleAudioReread(milliseconds delay)
{
    // The delay can outlast the provider, so the callback holds a guarded pointer. The read it
    // starts joins one that is already running for the same device.
    QPointer<DeviceSettingsProvider> self(this);
    m_schedule(delay, [self] {
        if (self)
            self->requestAudioOutput();
    });
}

void DeviceSettingsProvider::cacheInOut(const char *key, const QString &routeId)
{
    // Updates just the cached settings, if there are any, and does not notify; the caller's
    // endSwitch does that.
    if (m_deviceSettingsInfo)
        m_deviceSettingsInfo->data.inout.setValue(key, routeId);
}

// ---- routes and gain ----

bool DeviceSettingsProvider::provisionalInputOutcome(const std::optional<AudioInputRouteSetResult> &result, const QString &routeId)
{
    if (!result)
        return false;
    // Status carried by the reply is applied even if the request was refused. The explicit target
    // below comes afterwards so that it wins over that status.
    if (const std::optional<Json> status = result->statusJson())
        _applyAudioStatusData(*status);
    if (!result->accepted)
        return false;
    // Without a target the requested route is assumed. If the device reports a different target,
    // the state shows that one and the result is false even when confirmed.
    m_currentAudioInput = result->target.value_or(routeId);
    m_audioInputConfirmed = result->confirmed;
    return result->confirmed && m_currentAudioInput == routeId;
}

// Returns false so that callers can end with it directly. The pending route is cleared before
// notify, so listeners see the error and the end of the switch together.
bool DeviceSettingsProvider::failRouteSwitch(bool input)
{
    if (input) {
        m_errorMessage = QStringLiteral("设备未确认输入通道切换");
        m_pendingAudioInput.reset();
    } else {
        m_errorMessage = QStringLiteral("设备未确认输出通道切换");
        m_pendingAudioOutput.reset();
    }
    notify();
    return false;
}

// The pending route is also the lock against a second switch, so it must be set before the caller
// first suspends.
void DeviceSettingsProvider::startSwitch(std::optional<QString> &pending, const QString &routeId)
{
    pending = routeId;
    m_errorMessage.reset();
    notify();
}

void DeviceSettingsProvider::endSwitch(std::optional<QString> &pending)
{
    pending.reset();
    notify();
}

// Sends the route, waits, then lets a fresh read decide. Runs under the pending input lock from
// start to end, including the output switch that follows usb_b.
QCoro::Task<bool> DeviceSettingsProvider::updateAudioInputPort(QString routeId)
{
    if (m_pendingAudioInput || m_pendingAudioOutput)
        co_return false;
    QPointer<DeviceSettingsProvider> self(this);
    const std::optional<QString> key = m_audioDeviceKey;
    startSwitch(m_pendingAudioInput, routeId);

    const std::optional<AudioInputRouteSetResult> result = co_await m_api->settings().setAudioInputRoute(routeId);
    // Checked after each wait: self first, as the members are gone with the provider, then the
    // key. On a mismatch the state is left alone, because it belongs to the new binding.
    if (!self || !boundKeyIs(key))
        co_return false;
    bool outcome = provisionalInputOutcome(result, routeId);

    // The device switches its input asynchronously: ask again once it had time to settle.
    co_await m_sleep(kInputConfirmWait);
    if (!self || !boundKeyIs(key))
        co_return false;
    const std::optional<std::optional<QString>> expected(key);
    const bool reread = co_await _requestAudioStatusViaHttp(std::nullopt, expected, false);
    if (!self || !boundKeyIs(key))
        co_return false;
    // A successful re-read replaces the provisional outcome in both directions: an unconfirmed set
    // reply becomes true once the device reports the route as confirmed, and a confirmed one
    // becomes false if the device moved elsewhere. A failed re-read leaves the provisional outcome
    // standing.
    if (reread)
        outcome = m_audioInputConfirmed && m_currentAudioInput == routeId;
    if (!outcome)
        co_return failRouteSwitch(true);
    cacheInOut("input", routeId);

    // The USB-B input plays through the line output; the device does not switch it by itself.
    if (routeId == QLatin1String("usb_b")) {
        co_await m_sleep(kUsbBOutputSwitchWait);
        if (!self || !boundKeyIs(key))
            co_return false;
        // The input is still pending here, so without the true argument the output switch would
        // refuse at its first test.
        const bool switched = co_await _updateAudioOutputPort(kOutputAfterUsbB, true);
        if (!self || !boundKeyIs(key))
            co_return false;
        // The nested switch has dealt with its own error text, so just the input lock is released.
        // The input itself stays switched and cached, although the caller gets false.
        if (!switched) {
            endSwitch(m_pendingAudioInput);
            co_return false;
        }
    }
    endSwitch(m_pendingAudioInput);
    co_return true;
}

// Both parts are needed: the route can match while the device has not confirmed it. The comparison
// is exact, including case.
bool DeviceSettingsProvider::outputConfirmed(const QString &routeId) const
{
    return m_audioOutputConfirmed && m_currentAudioOutput == routeId;
}

QCoro::Task<bool> DeviceSettingsProvider::_rereadAudioStatusQuietly(std::optional<QString> key)
{
    const std::optional<std::optional<QString>> expected(key);
    co_return co_await _requestAudioStatusViaHttp(std::nullopt, expected, false);
}

QCoro::Task<bool> DeviceSettingsProvider::_updateAudioOutputPort(QString routeId, bool allowDuringInputSwitch)
{
    // One switch at a time, except that the input switch may run its own output switch inside its
    // lock.
    if (m_pendingAudioOutput || (m_pendingAudioInput && !allowDuringInputSwitch))
        co_return false;
    QPointer<DeviceSettingsProvider> self(this);
    const std::optional<QString> key = m_audioDeviceKey;
    startSwitch(m_pendingAudioOutput, routeId);

    const std::optional<Json> data = co_await m_api->settings().setAudioOutputRoute(routeId);
    if (!self || !boundKeyIs(key))
        co_return false;
    // The order matters: applying the reply fills the members that outputConfirmed then reads.
    bool outcome = data && _applyAudioStatusData(*data) && outputConfirmed(routeId);
    if (!outcome) {
        const std::optional<std::optional<QString>> expected(key);
        co_await _requestAudioStatusViaHttp(std::nullopt, expected, true);
        if (!self || !boundKeyIs(key))
            co_return false;
        outcome = outputConfirmed(routeId);
    }
    if (!outcome)
        co_return failRouteSwitch(false);
    cacheInOut("output", routeId);
    // The switch is already confirmed; this read brings the rest of the status up to date before
    // the lock opens. Its result is ignored and it shows no error, so a failure here does not undo
    // the success.
    co_await _rereadAudioStatusQuietly(key);
    if (!self || !boundKeyIs(key))
        co_return false;
    endSwitch(m_pendingAudioOutput);
    co_return true;
}

void DeviceSettingsProvider::setGainBusy(bool busy)
{
    m_isUpdatingOutputGain = busy;
    // The error is cleared at the start but not at the end, so that a message set just before
    // setGainBusy(false) survives and goes out with the same notification.
    if (busy)
        m_errorMessage.reset();
    notify();
}

QCoro::Task<bool> DeviceSettingsProvider::updateAudioOutputGain(qint64 gainDb)
{
    // Both ends are allowed. With the initial range of 0 to 13, a gain of 13 passes and 14 is
    // refused without an error text.
    if (m_isUpdatingOutputGain || gainDb < m_outputGainMinDb || gainDb > m_outputGainMaxDb)
        co_return false;
    QPointer<DeviceSettingsProvider> self(this);
    const std::optional<QString> key = m_audioDeviceKey;
    setGainBusy(true);

    const std::optional<Json> data = co_await m_api->settings().setAudioOutputGain(int(gainDb));
    if (!self || !boundKeyIs(key))
        co_return false;
    bool outcome = data && _applyAudioStatusData(*data) && m_outputGainDb == gainDb;
    if (!outcome) {
        const std::optional<std::optional<QString>> expected(key);
        co_await _requestAudioStatusViaHttp(std::nullopt, expected, true);
        if (!self || !boundKeyIs(key))
            co_return false;
        outcome = m_outputGainDb == gainDb;
    }
    if (!outcome)
        m_errorMessage = QStringLiteral("设备未确认输出增益设置");
    setGainBusy(false);
    co_return outcome;
}

// ---- DSD, filter and pure digital output ----

void DeviceSettingsProvider::updateDsdOutputMode(QString outputRouteId, int modeIndex)
{
    if (!_checkWebSocketConnection())
        return;
    std::optional<bool> pureDigital;
    if (m_deviceSettingsInfo)
        pureDigital = m_deviceSettingsInfo->data.audio.flag("digital_signal_output_volume_control");
    // The cached settings are asked first, then the audio status; when neither knows, the control
    // counts as on and the mode is not locked.
    if (!pureDigital)
        pureDigital = m_digitalFixedVolumeEnabled.value_or(true);
    // Native DSD and DoP need the digital volume control on; without it only D2P plays.
    if (!*pureDigital && modeIndex != 1) {
        // Nothing is sent on this path; the shown mode just moves to index 1.
        log("w", QStringLiteral("digital volume control is off, DSD output is locked to D2P"));
        m_dsdOutputMode = QStringLiteral("1");
        notify();
        return;
    }
    static const char *const kModes[] = {"DSD", "D2P", "DOP"};
    if (modeIndex < 0 || modeIndex > 2) {
        log("e", QStringLiteral("Invalid DSD mode index: ") + QString::number(modeIndex));
        return;
    }
    const QString mode = QString::fromLatin1(kModes[modeIndex]);
    // The state keeps the index as text while the command carries the name: index 2 is stored as
    // "2" and sent as "DOP".
    m_dsdOutputMode = QString::number(modeIndex);
    notify();
    Json c = settingsCommand("setAudioDSDOutput");
    c["output_type"] = outputRouteId.toStdString();
    c["dsd_output"] = mode.toStdString();
    _sendWebSocketMessage(c, QStringLiteral("更新DSD输出模式: ") + outputRouteId + QStringLiteral(" -> ") + mode + QStringLiteral(" (索引: ")
                                 + QString::number(modeIndex) + u')');
    // The new mode is shown before the device has answered; this read replaces it with what the
    // device reports.
    scheduleAudioReread(kDelayedReread);
}

void DeviceSettingsProvider::updateDigitalFilterMode(int index)
{
    if (!_checkWebSocketConnection())
        return;
    const QString text = QString::number(index);
    m_numFilter = text;
    if (m_deviceSettingsInfo)
        m_deviceSettingsInfo->data.audio.setValue("decoder_num_filter_mode", text);
    else
        log("w", QStringLiteral("deviceSettingsInfo == null, continue sending digital filter command"));
    notify();
    // The same index goes out as a number but is kept as text in the state and the cached
    // settings.
    Json c = settingsCommand("changeNumFilterMode");
    c["changeNumFilterMode"] = index;
    _sendWebSocketMessage(c, QStringLiteral("更新数字滤波器模式索引: ") + text);
    scheduleAudioReread(kDelayedReread);
}

void DeviceSettingsProvider::modifyDigitalSignalVolumeControlStatus(bool enabled)
{
    if (!_checkWebSocketConnection())
        return;
    if (m_deviceSettingsInfo)
        m_deviceSettingsInfo->data.audio.setValue("digital_signal_output_volume_control", enabled);
    else
        log("w", QStringLiteral("deviceSettingsInfo == null, continue sending digital volume control command"));
    m_digitalFixedVolumeEnabled = enabled;
    // Lock reasons 2 and above come from the signal itself (DSD, the format) and stay.
    if (!m_volumeLockReason || *m_volumeLockReason == 0 || *m_volumeLockReason == 1) {
        // Foresees the lock until the re-read arrives. An output with local volume stays
        // adjustable either way. On another output, turning this on gives canAdjust false, fixed
        // true and reason 1; turning it off takes reason 1 back to 0, and an unknown reason stays
        // unknown.
        if (currentOutputSupportsLocalVolume()) {
            m_canAdjustVolume = true;
            m_fixedVolume = false;
            m_volumeLockReason = 0;
        } else {
            m_canAdjustVolume = !enabled;
            m_fixedVolume = enabled;
            if (enabled)
                m_volumeLockReason = 1;
            else if (m_volumeLockReason == 1)
                m_volumeLockReason = 0;
        }
    }
    notify();
    Json c = settingsCommand("modifyDigitalSignalVolumeControlStatus");
    c["modifyDigitalSignalVolumeControlStatus"] = enabled;
    _sendWebSocketMessage(c, QStringLiteral("设置纯数字信号输出音量控制: ") + (enabled ? QStringLiteral("true") : QStringLiteral("false")));
    scheduleAudioReread(kDelayedReread);
}

// ---- the volume rules ----

bool DeviceSettingsProvider::currentOutputSupportsLocalVolume() const
{
    const QString output = m_currentAudioOutput.value_or(QString()).trimmed().toLower();
    if (output.isEmpty())
        return false;
    // The current output may itself be named like a local volume type; otherwise it is looked up
    // as a port id, and the uiType of the first match decides.
    if (isLocalVolumeType(output))
        return true;
    for (const AudioPortCapability &port : m_audioOutputPorts) {
        if (port.id.trimmed().toLower() == output)
            return isLocalVolumeType(port.uiType.trimmed().toLower());
    }
    return false;
}

// Answers from the state as it stands, without a read. The order of the tests is the rule: an
// earlier one outranks those below it, and an empty optional matches neither true, false nor a
// number.
VolumeAdjustCheck DeviceSettingsProvider::checkCanAdjustVolumeSync() const
{
    auto refuse = [](const char *text) { return VolumeAdjustCheck{false, QString::fromUtf8(text)}; };
    const VolumeAdjustCheck allow{true, std::nullopt};
    const char *formatText = "当前音频格式不支持本机调音量，请使用后级设备调节音量";
    const char *fixedText = "当前为数字固定音量模式，请使用后级设备调节音量";
    const char *directText = "当前音频输出口处于音频直通模式，无法调节音量";

    if (!m_currentAudioOutput || m_currentAudioOutput->isEmpty())
        return refuse("无法获取音频输出口信息，请稍后再试");
    // Stands before the local volume test, so reason 2 refuses on those outputs as well.
    if (m_volumeLockReason == 2)
        return refuse("当前 DSD 输出方式不支持本机调音量，请使用后级设备调节音量");
    if (currentOutputSupportsLocalVolume()) {
        if (m_volumeLockReason && *m_volumeLockReason != 0 && *m_volumeLockReason != 1)
            return refuse(formatText);
        // Digital fixed volume does not bind an output with local volume, hence the test before
        // canAdjust. With the fixed flag on, reason 1 and canAdjust false, xlr_rca is allowed,
        // while an output without local volume gets the fixed volume text.
        if (m_digitalFixedVolumeEnabled == true || m_volumeLockReason == 1)
            return allow;
        if (m_canAdjustVolume == false || m_fixedVolume == true)
            return refuse(formatText);
        return allow;
    }
    if (m_digitalFixedVolumeEnabled == true)
        return refuse(fixedText);
    if (m_canAdjustVolume == true)
        return allow;
    if (m_canAdjustVolume == false)
        return refuse(m_volumeLockReason == 1 ? fixedText : directText);
    // Reached when the device gave no canAdjustVolume, so the direct state has to decide; unknown
    // means refuse.
    if (!m_isAudioDirect)
        return refuse("无法获取音频直通状态，请稍后再试");
    return *m_isAudioDirect ? refuse(directText) : allow;
}

QCoro::Task<VolumeAdjustCheck> DeviceSettingsProvider::checkCanAdjustVolume()
{
    QPointer<DeviceSettingsProvider> self(this);
    co_await requestAudioStatus();
    // The default value refuses without a message. If the read merely failed, the rule below still
    // answers from the last known state.
    if (!self)
        co_return VolumeAdjustCheck();
    co_return checkCanAdjustVolumeSync();
}

void DeviceSettingsProvider::updateDeviceVolume(bool send, double volume)
{
    const std::optional<QString> cachedLimit =
        m_deviceSettingsInfo ? m_deviceSettingsInfo->data.audio.text("max_volume_limit") : std::nullopt;
    // The limit reported with the audio status comes before the one in the cached settings; with
    // neither, "0" means no reduction.
    const QString limitText = m_maxVolumeLimit.value_or(cachedLimit.value_or(QStringLiteral("0")));
    bool ok = false;
    double limit = limitText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(limit))
        limit = 0;
    // The limit is an offset from 64: "-10" gives a ceiling of 54, so a request for 60 is stored
    // as 54 and sent as -10.
    const double ceiling = limit + 64;
    const double value = volume > ceiling ? ceiling : volume;

    // Non-finite input becomes 0 before the cast, which would be undefined for it. Fractions are
    // cut, not rounded: 53.9 is stored as 53.
    const qint64 stored = qint64(std::trunc(std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 64.0)));
    const QString storedText = QString::number(stored);
    if (m_deviceSettingsInfo)
        m_deviceSettingsInfo->data.audio.setValue("decoder_volume", storedText);
    m_currentVolume = storedText;
    // Counted even if nothing is sent, so that a status read already under way cannot put the
    // former volume back.
    ++m_volumeChanges;
    notify();

    // A request past the limit plays the ceiling: the device gets the value the screen shows.
    if (!send || !_checkWebSocketConnection())
        return;
    // The screen scale of 0 to 64 becomes -64 to 0 for the device.
    const qint64 sent = stored - 64;
    const qint64 now = m_clock();
    if (m_lastSentVolume == sent && m_lastSentVolumeAtMs && now - *m_lastSentVolumeAtMs <= kVolumeRepeatWindowMs)
        return;
    m_lastSentVolume = sent;
    m_lastSentVolumeAtMs = now;
    // The queue has one place, and a newer value overwrites it: with -20 in flight, -18 followed
    // by -15 leaves just -15 to be sent.
    if (m_volumeInFlight) {
        m_queuedVolume = sent;
        return;
    }
    runDetached(_sendVolumeCommands(sent), QStringLiteral("volume command"));
}

QCoro::Task<> DeviceSettingsProvider::_sendVolumeCommands(qint64 volume)
{
    QPointer<DeviceSettingsProvider> self(this);
    // Set before the first suspension, so the next volume change already finds the sender busy and
    // queues its value.
    m_volumeInFlight = true;
    std::optional<qint64> next = volume;
    while (next) {
        const QString sentText = QString::number(*next);
        Json c = settingsCommand("changeVolume");
        c["volume_value"] = sentText.toStdString();
        c["direction"] = "";
        const QString description = QStringLiteral("更新设备音量: ") + sentText;
        log("d", kTag + description);
        co_await _sendSettingsCommand(c, description);
        if (!self)
            co_return;
        // Takes the newest waiting value and empties the place in one step. Nothing suspends
        // between finding it empty and clearing the busy flag, so no value is left behind unsent.
        next = std::exchange(m_queuedVolume, std::nullopt);
    }
    m_volumeInFlight = false;
}

// Keeps the shown volume while it reads, and asks over the WebSocket just when the HTTP read
// brought nothing usable.
QCoro::Task<> DeviceSettingsProvider::refreshCurrentVolumeAboutInfo()
{
    QPointer<DeviceSettingsProvider> self(this);
    const bool applied = co_await requestAudioStatus();
    if (!self || applied || !_checkWebSocketOnlyConnection())
        co_return;
    _sendWebSocketMessage(messageOfType("queryCurrentVolumeAboutInfo"), QStringLiteral("刷新当前音量相关信息"));
}

QCoro::Task<> DeviceSettingsProvider::queryCurrentVolumeAboutInfo()
{
    QPointer<DeviceSettingsProvider> self(this);
    // Clearing first makes the next reading count whatever its age, since there is no shown volume
    // left to protect. It also starts its own read instead of joining a running one.
    m_currentVolume.reset();
    m_maxVolumeLimit.reset();
    const bool applied = co_await _requestAudioStatusViaHttp();
    if (!self || applied || !_checkWebSocketOnlyConnection())
        co_return;
    _sendWebSocketMessage(messageOfType("queryCurrentVolumeAboutInfo"), QStringLiteral("查询当前音量相关信息"));
}
