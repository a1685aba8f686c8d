#pragma once

#include "remotertc/models/remote_screen_quality.h"
#include "remotertc/screens/remote_screen_logic.h"
#include "remotertc/services/touch_stream_controller.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AlignedRTCVideoView;
class DeviceSettingsProvider;
class QLabel;
class QLineEdit;
class QPushButton;
class RemoteControlProvider;
class RemoteVideoRenderer;
class Route;
class RtcMediaStream;
class VolumeSliderSettingsProvider;

namespace remotescreen {
class ControlPanel;
class MinimizedPanelButton;
class VolumeControl;
class StatusView;
} // namespace remotescreen

// The full-window page that shows the player's screen and lets the user operate it: the picture
// fitted whole, the mouse as the finger, typing into a field the player has focused, the panel
// with Back, Volume, Menu and End casting, the quality profiles, and the session kept or repaired
// across reconnects and the app's background time.
class RemoteControlScreen : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds since the Unix epoch

    explicit RemoteControlScreen(QWidget *parent = nullptr);
    ~RemoteControlScreen() override;

    // Set before the page is shown; tests drive the page's notion of now.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // ---- Session (what the page shows follows these).
    QCoro::Task<> _connectToDevice();
    QCoro::Task<bool> _startRemoteControl();
    QCoro::Task<> _restartRemoteControlWithCurrentConfig(QString reason);
    QCoro::Task<> _disconnect();
    // Escape: closes what lies above the page, else ends the session and leaves.
    void _handleEscape();
    // The back key and the panel's Back: the player's back key while the session is live; a
    // session that is not live has no screen to go back on, so the page is left.
    void _handleBack();
    void _sendStopScreenControllerCommand();
    void _showTroubleshootingDialog();
    void _handleAppBackgrounded();
    QCoro::Task<> _resumeAfterForegroundOnce();
    QCoro::Task<> _handleAppResumed();
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    // ---- Settings and their sync.
    nlohmann::ordered_json _buildInitialRemoteControlConfig() const;
    std::pair<int, int> _resolveAutoProfileResolution(const remotescreen::AutoProfile &profile) const;
    int _effectiveCaptureFrameRate() const;
    void _applyAutoProfile(const remotescreen::AutoProfile &profile, bool shouldSave = true, bool shouldSend = true);
    void _scheduleInitialSettingsSync();
    void _attemptInitialSettingsSync();
    void _syncSettingsToDevice(bool markSynced = true);
    void _sendResolutionToDevice(int width, int height, const QString &label);
    void _sendFrameRateToDevice(int fps);
    void _sendBitRateToDevice(double mbps);
    void _sendQpToDevice(int qp);
    void _saveSettings();
    void _printVideoParameters();
    void _showLandscapeSettingsDialog();

    // ---- Touch.
    std::optional<QPointF> _convertToDeviceCoordinates(QPointF local) const;
    void _handlePointerDown(QPointF local);
    void _handlePointerMove(QPointF local);
    void _handlePointerUp(QPointF local);
    void _handlePointerCancel();
    void _onDoubleTap();

    // ---- Volume.
    QCoro::Task<> _toggleVolumeSlider();
    void _adjustVolumeBy(double delta);
    void _setCurrentVolume(double v);
    void _handleVolumePointerDown(QPointF trackPosition);
    void _handleVolumePointerMove(QPointF trackPosition);
    void _handleVolumePointerUp(QPointF trackPosition);
    void _stopVolumeInteraction();
    void _resetVolumeInteractionState();
    void _updateVolumeTarget(double v);
    void _updateVolumeDragTarget(double v);
    void _startVolumeRamp(double target);
    void _stopVolumeRamp();
    void _handleVolumeRampTick(qint64 elapsedMs);
    void _setVolumePressPreview(std::optional<double> v);
    void _clearVolumePressPreview();
    bool _enableGradualVolumeSliding() const;
    double _clampRemoteVolume(double v) const;
    // Fill height of the slider's track for a volume.
    double _calculateVolumeFillHeight(double v) const;

    void _togglePanelMinimized();
    void _moveMinimizedButton(QPointF topLeft);

    // ---- Read by tests and the panel.
    RemoteControlProvider *provider() const { return _remoteControlProvider; }
    RemoteVideoRenderer *renderer() const { return _remoteRenderer; }
    AlignedRTCVideoView *videoView() const { return m_videoView; }
    QLineEdit *inputField() const { return m_input; }
    bool isLive() const;
    QString phaseName() const; // "connecting", "error", "waiting", "video"

    // The page's state, named as its developer names it.
    bool _isConnecting = true;
    bool _preserveRendererDuringReconnect = false;
    std::optional<QString> _errorMessage;
    bool _isPanelMinimized = true;
    bool _isDisconnecting = false;
    bool _rendererInitialized = false;
    int _rendererStreamGeneration = 0;
    std::optional<QString> _sessionId;
    bool _showVolumeSlider = false;
    double _currentVolume = -32;
    double _minVolume = -64;
    double _maxVolume = 0;
    bool _isDraggingVolume = false;
    std::optional<double> _volumeRampTarget;
    std::optional<double> _volumePressPreview;
    std::optional<double> _dismissingVolumePreview;
    std::optional<QPointF> _volumePointerStart;
    std::optional<qint64> _lastVolumeRampElapsed;
    std::optional<double> _minimizedButtonLeft, _minimizedButtonTop;
    std::optional<double> _rendererVideoWidth, _rendererVideoHeight;
    std::optional<int> _rendererRotation;
    double _deviceTouchWidth = 0;
    double _deviceTouchHeight = 0;
    std::optional<qint64> _touchInitRetryStartedAt;
    std::optional<qint64> _initialSettingsSyncStartedAt;
    std::optional<qint64> _backgroundedAt;
    bool _foregroundResumeRunning = false;
    bool _foregroundResumeQueued = false;
    bool _isAppInForeground = true;
    bool _surfaceRefreshOnResume = false;
    bool _initialSettingsFallbackSent = false;
    bool _initialSettingsSynced = false;
    bool _startConfigCarriesSettings = false;
    bool _atomicScreenMirrorSession = false;
    bool _isProfileRestartInFlight = false;
    bool _profileRestartPending = false;
    QString _autoProfileId = QStringLiteral("standard");
    int _captureFps = 20;
    QString _resolution = QStringLiteral("1280x720");
    QString _profileLabel = QStringLiteral("standard");
    double _bitrateMbps = 4.5;
    int _qp = 32;
    QString _lastSentInputText;
    std::optional<QString> _activeInputFieldId;
    bool _suppressNextInputChange = false;
    bool _lastSeenInputFocused = false;
    std::optional<QString> _lastSeenInputFieldId;
    int _lastSeenInputFocusRevision = 0;
    int _inputFocusRequestToken = 0;
    int _initialSettingsWaitLogs = 0;
    qint64 _lastInitialSettingsWaitLogAt = 0;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 now() const;
    QCoro::Task<> _initializeAsync(int landscapeRetry = 0);
    QCoro::Task<bool> _waitForLandscapeMetrics();
    void _enterRemoteDisplayMode();
    void _restoreAppDisplayMode();
    void _loadSettings();
    QCoro::Task<> _initializeRenderers();
    bool _updateRendererMetrics(const QString &reason);
    void _setupVideoStream();
    void _onProviderChanged();
    QCoro::Task<> _setVideoStreamSafely(std::shared_ptr<RtcMediaStream> stream);
    void _startTouchInitRetry();
    void _cancelTouchInitRetry();
    void _handleDeviceTouchDimensionsChange(double width, double height);
    void _resetInitialSettingsSyncState();
    void _beginVisualReconnect();
    void _finishVisualReconnect(bool clearPreservedRenderer = false);
    void _clearRemoteRendererStream(const QString &reason);
    bool _hasRendererStream() const;
    void _handleProviderInputFocusChange();
    void _onInputTextChanged(const QString &text);
    void _resetLocalInputText();
    void _scheduleVideoParameterDump(int ms);
    void _sendParameterCommand(const nlohmann::ordered_json &message, const QString &what);
    void _rebuild();
    void _layoutChildren();
    // The page's own route, and whether it is the topmost one of its navigator.
    Route *_ownRoute() const;
    bool _isTopmost() const;
    // Takes the keyboard back once nothing lies above the page, so Escape and the back key reach it.
    void _followNavigatorStack();
    // Closes what lies above the page and the page itself; false when it could not be left.
    bool _leavePage();

    QPointer<RemoteControlProvider> _remoteControlProvider;
    RemoteVideoRenderer *_remoteRenderer = nullptr;
    std::unique_ptr<TouchStreamController> _touchController;
    QTimer _initialSettingsSyncTimer;
    QTimer _touchInitRetryTimer;
    QTimer _volumeRampTicker;
    QElapsedTimer _volumeRampClock;
    QTimer _volumePressPreviewDismiss;
    QElapsedTimer _volumePressPreviewClock;
    Clock m_clock;
    QMetaObject::Connection _videoStreamListener;
    QMetaObject::Connection _focusListener;
    QPointer<DeviceSettingsProvider> m_deviceSettings;
    QPointer<VolumeSliderSettingsProvider> m_sliderSettings;
    bool m_disposed = false;
    bool m_started = false;

    remotescreen::StatusView *m_status = nullptr;
    AlignedRTCVideoView *m_videoView = nullptr;
    QWidget *m_badge = nullptr;
    remotescreen::ControlPanel *m_panel = nullptr;
    remotescreen::MinimizedPanelButton *m_minimized = nullptr;
    remotescreen::VolumeControl *m_volume = nullptr;
    QLineEdit *m_input = nullptr;
    bool m_pointerDown = false;

    friend class remotescreen::ControlPanel;
    friend class remotescreen::VolumeControl;
    friend class remotescreen::MinimizedPanelButton;
};
