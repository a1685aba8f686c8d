#pragma once

#include "data/models/audio_input_route_set_result.h"
#include "data/models/audio_route_status.h"
#include "data/models/device_settings_info.h"
#include "data/models/service_info.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DeviceClients;
class MdnsDeviceProvider;
class AsyncOnce;
class WebSocketService;
enum class WebSocketConnectionStatus;

// The answer of the volume rule: may the app change the volume, and if not, why.
struct VolumeAdjustCheck {
    bool canAdjust = false;
    std::optional<QString> message;
};

// The one state object that knows the settings of the connected player: its settings reply,
// its audio status (routes, gain, volume lock, DSD mode, filter, volume and limit), its time
// zone, the last rename's outcome and the split-screen input switch. Every setting change
// leaves through one command channel (HTTP first, the WebSocket as fallback). Emits changed()
// after each change.
class DeviceSettingsProvider : public QObject {
    Q_OBJECT
public:
    // True, false, or no opinion (the API client's own endpoint state decides then).
    using HttpMainConnectionChecker = std::function<std::optional<bool>()>;
    using MonotonicMs = std::function<qint64()>;
    // An awaited pause inside an operation (the route confirmations).
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    // A delayed re-read that runs even when the screen that caused it has closed.
    using Schedule = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    using LogObserver = std::function<void(const QString &line)>;

    // The device clients it sends through, and the app-wide WebSocket client unless another is given (tests).
    explicit DeviceSettingsProvider(DeviceClients *api, WebSocketService *webSocket = nullptr, QObject *parent = nullptr);
    ~DeviceSettingsProvider() override;
    void dispose();

    // The app root's hook: whether the HTTP main connection is usable.
    void setHttpMainConnectionChecker(HttpMainConnectionChecker checker) { m_httpMainConnectionChecker = std::move(checker); }
    // The checker the app root installs: the connection manager's usable HTTP main path.
    static HttpMainConnectionChecker httpMainConnectionCheckerFor(const MdnsDeviceProvider *connection);
    void setClock(MonotonicMs clock) { m_clock = std::move(clock); }
    void setSleep(Sleep sleep) { m_sleep = std::move(sleep); }
    void setScheduler(Schedule schedule) { m_schedule = std::move(schedule); }
    // Every line the provider logs, as written (tests read it).
    void setLogObserver(LogObserver observer) { m_logObserver = std::move(observer); }

    // The app root's three calls: the HTTP main connection was made with the given device,
    // the device was dropped, and the app or the network came back.
    void onHttpMainConnectionMade(const ServiceInfo &device, const QString &reason);
    void onDeviceDisconnected() { clearAudioDeviceBinding(); }
    // Reads the settings only when none are cached and no read runs; completes when that read ends.
    QCoro::Task<> refreshIfIdle(QString reason);

    // Binding and the settings read.
    void bindAudioDevice(const QString &key);
    void clearAudioDeviceBinding();
    QCoro::Task<> refreshSettings(QString reason = QStringLiteral("manual"));

    const std::optional<QString> &audioDeviceKey() const { return m_audioDeviceKey; }
    const std::optional<DeviceSettingsInfo> &deviceSettingsInfo() const { return m_deviceSettingsInfo; }
    // Screens edit the cached groups in place and rely on the next notification.
    std::optional<DeviceSettingsInfo> &mutableDeviceSettingsInfo() { return m_deviceSettingsInfo; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QString> &modifyDeviceNameResult() const { return m_modifyDeviceNameResult; }
    const std::optional<QString> &deviceTimeZone() const { return m_deviceTimeZone; }
    const std::optional<QString> &deviceTimeZoneId() const { return m_deviceTimeZoneId; }
    std::optional<bool> splitScreenInputMethodEnabled() const { return m_splitScreenInputMethodEnabled; }

    // Audio state.
    const std::optional<QString> &currentAudioOutput() const { return m_currentAudioOutput; }
    const std::optional<QString> &currentAudioInput() const { return m_currentAudioInput; }
    const QString &audioDeviceModel() const { return m_audioDeviceModel; }
    const QList<AudioPortCapability> &audioInputPorts() const { return m_audioInputPorts; }
    const QList<AudioPortCapability> &audioOutputPorts() const { return m_audioOutputPorts; }
    const std::optional<QString> &pendingAudioInput() const { return m_pendingAudioInput; }
    const std::optional<QString> &pendingAudioOutput() const { return m_pendingAudioOutput; }
    bool isUpdatingOutputGain() const { return m_isUpdatingOutputGain; }
    bool outputGainVisible() const { return m_outputGainVisible; }
    bool outputGainSupported() const { return m_outputGainSupported; }
    std::optional<qint64> outputGainDb() const { return m_outputGainDb; }
    qint64 outputGainMinDb() const { return m_outputGainMinDb; }
    qint64 outputGainMaxDb() const { return m_outputGainMaxDb; }
    const std::optional<QString> &numFilter() const { return m_numFilter; }
    const std::optional<QString> &dsdOutputMode() const { return m_dsdOutputMode; }
    std::optional<bool> isAudioDirect() const { return m_isAudioDirect; }
    std::optional<bool> digitalFixedVolumeEnabled() const { return m_digitalFixedVolumeEnabled; }
    std::optional<bool> fixedVolume() const { return m_fixedVolume; }
    std::optional<qint64> volumeControlMode() const { return m_volumeControlMode; }
    std::optional<qint64> volumeLockReason() const { return m_volumeLockReason; }
    std::optional<bool> canAdjustVolume() const { return m_canAdjustVolume; }
    std::optional<bool> usbDacOutputAvailable() const { return m_usbDacOutputAvailable; }
    std::optional<bool> canSettingsFixSamplingOutput() const { return m_canSettingsFixSamplingOutput; }
    const std::optional<QString> &maxFixSampling() const { return m_maxFixSampling; }
    const std::optional<QString> &fixSamplingError() const { return m_fixSamplingError; }
    const std::optional<QString> &currentVolume() const { return m_currentVolume; }
    const std::optional<QString> &maxVolumeLimit() const { return m_maxVolumeLimit; }

    // The volume as the volume controls show it: the device's raw 0..64 or dB, per the
    // device's display mode, through the app's one volume formatter.
    bool usesRawVolumeScale() const;
    std::optional<QString> volumeLabel() const;

    // Settings commands. Each returns once the command is handed to the channel; the
    // outcome shows in the state (errorMessage, modifyDeviceNameResult).
    void updateDsdOutputMode(QString outputRouteId, int modeIndex);
    void updateDigitalFilterMode(int index);
    void modifyDigitalSignalVolumeControlStatus(bool enabled);
    void updateDeviceName(QString name);
    void updateOtgMode(QString mode);
    void updateSystemTime(int hour, int minute);
    void updateSystemDate(int year, int month, int day);
    void updateAutoSetTime(bool enabled);
    void updateTimeZone(QString label, std::optional<QString> id = std::nullopt);
    void updateLanguage(int index, QString name);
    void updateHdmiResolution(int index, QString name);
    void updateScreenTimeOut(qint64 milliseconds);
    void updateDeviceBrightness(int value);
    void updateVolumeDisplayMode(int mode);
    void updateAddSingleSongToList(bool enabled);
    void updateJumpWithPlay(bool enabled);
    void updateOutputMute(bool enabled);
    void updateVuMeterAlgorithm(QString algorithm);
    void updatePlayListMaxNum(int count);
    void updateDecoderNumFilterMode(QString fixSamplingOutput);
    void updateMaxVolume(QString limit);
    void updateRememberPlay(bool enabled);
    void updateFileJumpSong(bool enabled);
    QCoro::Task<bool> updateScreenSaverStyle(int style);
    QCoro::Task<bool> updateAmbientLightColor(int red, int green, int blue, int brightness, bool confirm = false);
    QCoro::Task<bool> updateAmbientLightMode(int mode);
    QCoro::Task<bool> updateAmbientLightEnabled(bool enabled);
    void clearModifyDeviceNameResult();
    QCoro::Task<> updateSplitScreenInputMethod(bool enabled);
    QCoro::Task<std::optional<bool>> getSplitScreenInputMethodStatus();
    QCoro::Task<> queryCanSettingsFixSamplingOutput();
    bool sendCloseCommand();
    bool restoreFactory();
    static QString _normalizeVuMeterAlgorithm(const QString &text);

    // Audio status, routes and the volume rules.
    QCoro::Task<bool> requestAudioStatus(std::optional<QString> deviceIp = std::nullopt);
    QCoro::Task<bool> requestAudioOutput();
    QCoro::Task<bool> updateAudioInputPort(QString routeId);
    QCoro::Task<bool> _updateAudioOutputPort(QString routeId, bool allowDuringInputSwitch = false);
    // Switches the output; refused while an input or output switch runs.
    QCoro::Task<bool> updateAudioOutputPort(QString routeId) { return _updateAudioOutputPort(std::move(routeId), false); }
    QCoro::Task<bool> updateAudioOutputGain(qint64 gainDb);
    bool currentOutputSupportsLocalVolume() const;
    VolumeAdjustCheck checkCanAdjustVolumeSync() const;
    QCoro::Task<VolumeAdjustCheck> checkCanAdjustVolume();
    void updateDeviceVolume(bool send, double volume);
    QCoro::Task<> refreshCurrentVolumeAboutInfo();
    QCoro::Task<> queryCurrentVolumeAboutInfo();

    // The device's WebSocket replies to the settings queries.
    void _handleWebSocketMessage(const QString &text);
    bool _applyAudioStatusData(const nlohmann::ordered_json &data);
    bool _applyFixSampling(const nlohmann::ordered_json &reply);

    static std::optional<bool> _readBoolValue(const nlohmann::ordered_json &value);
    static std::optional<qint64> _readIntValue(const nlohmann::ordered_json &value);

Q_SIGNALS:
    void changed();

private:
    struct AudioRequest;

    void notify() { Q_EMIT changed(); }
    void log(const char *level, const QString &line) const;
    bool _hasUsableHttpMainConnection() const;
    bool isWebSocketConnected() const;
    void onWebSocketStatus(WebSocketConnectionStatus status);
    QCoro::Task<> _requestDeviceSettingsViaHttp();
    void applySettingsReply(const std::optional<QString> &key, const std::optional<nlohmann::ordered_json> &reply, bool predatesVolume = false);
    void finishSettingsCommand(const nlohmann::ordered_json &command, const QString &description, bool viaHttp, bool sent);
    bool updateOldScreenSaverStyle(int style);
    void _applyDeviceTimeZoneFromSettingsResponse(const nlohmann::ordered_json &reply);
    void _resetDeviceTimeZone();
    void _syncAudioStatusFromSettingsInfo();
    // What the device last reported of its audio path and volume; kept apart from the ports and the binding.
    void _resetAudioReadings();
    void _resetAudioDeviceState();
    void _resetAfterLinkLoss();
    void forgetAudioRequest();
    QCoro::Task<bool> _requestAudioStatusViaHttp(std::optional<QString> deviceIp = std::nullopt,
                                                 std::optional<std::optional<QString>> expectedDeviceKey = std::nullopt,
                                                 bool exposeError = true);
    QCoro::Task<> runAudioRequest(std::shared_ptr<AudioRequest> request, std::optional<QString> deviceIp);
    bool finishAudioStatusRead(const std::optional<QString> &expected, const std::optional<nlohmann::ordered_json> &data, bool exposeError,
                               bool predatesVolume = false);
    QCoro::Task<bool> _rereadAudioStatusQuietly(std::optional<QString> key);
    bool boundKeyIs(const std::optional<QString> &key) const { return m_audioDeviceKey == key; }
    void cacheInOut(const char *key, const QString &routeId);
    bool provisionalInputOutcome(const std::optional<AudioInputRouteSetResult> &result, const QString &routeId);
    bool failRouteSwitch(bool input);
    void startSwitch(std::optional<QString> &pending, const QString &routeId);
    void endSwitch(std::optional<QString> &pending);
    bool outputConfirmed(const QString &routeId) const;
    void setGainBusy(bool busy);
    void scheduleAudioReread(std::chrono::milliseconds delay);

    // The command channel.
    bool _checkWebSocketConnection();
    bool _checkWebSocketOnlyConnection();
    bool _sendWebSocketMessage(const nlohmann::ordered_json &message, const QString &description);
    QCoro::Task<bool> _sendSettingsCommand(nlohmann::ordered_json command, QString description);
    // One volume command in flight at a time; the newest value waits for it and the values between
    // are dropped, so the player cannot apply an older value last.
    QCoro::Task<> _sendVolumeCommands(qint64 volume);
    void _completeSettingsCommandResult(const nlohmann::ordered_json &command, bool ok);
    bool requireCachedSettings();
    bool ambientLightSupported() const;
    QCoro::Task<bool> _updateNewScreenSaverStyleViaHttp(int style);
    QCoro::Task<bool> updateAmbientLightFlagOrMode(const char *operate, const char *field, qint64 value, bool isFlag);

    DeviceClients *m_api;
    WebSocketService *m_webSocket;
    QList<QMetaObject::Connection> m_subscriptions;
    HttpMainConnectionChecker m_httpMainConnectionChecker;
    MonotonicMs m_clock;
    Sleep m_sleep;
    Schedule m_schedule;
    LogObserver m_logObserver;

    std::optional<QString> m_audioDeviceKey;
    std::shared_ptr<AudioRequest> m_audioRequest;
    std::optional<DeviceSettingsInfo> m_deviceSettingsInfo;
    // Counts settings replies taken in, so a confirmation can tell a fresh read from the cache.
    quint64 m_settingsReadGeneration = 0;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_modifyDeviceNameResult;
    std::optional<QString> m_deviceTimeZone;
    std::optional<QString> m_deviceTimeZoneId;
    std::optional<bool> m_splitScreenInputMethodEnabled;

    std::optional<QString> m_currentAudioOutput;
    std::optional<QString> m_currentAudioInput;
    QString m_audioDeviceModel;
    bool m_audioInputConfirmed = false;
    bool m_audioOutputConfirmed = false;
    QList<AudioPortCapability> m_audioInputPorts;
    QList<AudioPortCapability> m_audioOutputPorts;
    std::optional<QString> m_pendingAudioInput;
    std::optional<QString> m_pendingAudioOutput;
    bool m_isUpdatingOutputGain = false;
    bool m_outputGainVisible = false;
    bool m_outputGainSupported = false;
    std::optional<qint64> m_outputGainDb;
    qint64 m_outputGainMinDb = 0;
    qint64 m_outputGainMaxDb = 13;
    std::optional<QString> m_numFilter;
    std::optional<QString> m_dsdOutputMode;
    std::optional<bool> m_isAudioDirect;
    std::optional<bool> m_digitalFixedVolumeEnabled;
    std::optional<bool> m_fixedVolume;
    std::optional<qint64> m_volumeControlMode;
    std::optional<qint64> m_volumeLockReason;
    std::optional<bool> m_canAdjustVolume;
    std::optional<bool> m_usbDacOutputAvailable;
    std::optional<bool> m_canSettingsFixSamplingOutput;
    std::optional<QString> m_maxFixSampling;
    std::optional<QString> m_fixSamplingError;
    std::optional<QString> m_currentVolume;
    std::optional<QString> m_maxVolumeLimit;
    std::optional<qint64> m_lastSentVolume;
    std::optional<qint64> m_lastSentVolumeAtMs;
    bool m_volumeInFlight = false;
    std::optional<qint64> m_queuedVolume;
    // The user's volume changes so far, and whether the read being applied left before the latest
    // of them reached the player (its volume is then older than the one shown).
    quint64 m_volumeChanges = 0;
    bool m_readPredatesVolume = false;
    struct VolumeMark {
        quint64 changes;
        bool commandPending;
    };
    VolumeMark volumeMark() const { return {m_volumeChanges, m_volumeInFlight}; }
    bool predatesVolume(const VolumeMark &mark) const { return mark.commandPending || mark.changes != m_volumeChanges; }
};
