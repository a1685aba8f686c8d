/*
 * Runs the remote-screen page: it starts a mirroring session through the provider, shows the
 * received video, turns pointer and key input into device commands, and keeps the panel and volume
 * slider laid out over the picture. Start-up is a chain of coroutines: orientation, profile,
 * renderer, stream listener, connection. After that the provider's changed signal drives the page:
 * _onProviderChanged updates the flags, _rebuild turns them into visible widgets, and
 * _layoutChildren places them. Coroutines can outlive the page, so they test a QPointer after
 * waiting. Late renderer work is rejected by a generation counter that grows with each attach and
 * each clear.
 */
#include "remotertc/screens/remote_control_screen.h"

#include "core/constants/preference_keys.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/flag_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/device_settings_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/remote_display_mode.h"
#include "remotertc/screens/remote_control_dialogs.h"
#include "remotertc/screens/control_panel.h"
#include "remotertc/screens/minimized_panel_button.h"
#include "remotertc/screens/remote_palette.h"
#include "remotertc/screens/status_view.h"
#include "remotertc/screens/volume_control.h"
#include "remotertc/services/remote_webrtc_service.h"
#include "remotertc/widgets/aligned_rtc_video_view.h"

#include <QtCore/QDateTime>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <QCoro/QCoroTimer>

#include <cmath>

using Json = nlohmann::ordered_json;
using remotescreen::AutoProfile;

namespace {

// Serialises to compact JSON text. The ordered_json type keeps insertion order, so the fields go
// out in the order the message was written in the code.
QString str(const Json &j)
{
    return QString::fromStdString(j.dump());
}

// A session counts as live from connected on, before the first frame has been drawn. Commands may
// therefore be sent while the page still shows its connecting state.
bool isLiveState(RemoteControlState state)
{
    return state == RemoteControlState::connected || state == RemoteControlState::streaming;
}

} // namespace

// Builds the widgets and timers at once but leaves the session to a zero-delay timer at the end.
// The order matters inside: _rebuild touches the view, status, badge, volume, panel and folded
// button, so they must all exist before its first call.
RemoteControlScreen::RemoteControlScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("remoteControlScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background before painting, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The ramp's frame ticker and the press preview's 180 ms fade.
    _volumeRampTicker.setInterval(16);
    // The tick receives the time since the ramp clock started, not a fixed step, so a late timer
    // event changes the size of the step and not the speed of the ramp.
    connect(&_volumeRampTicker, &QTimer::timeout, this, [this] { _handleVolumeRampTick(_volumeRampClock.elapsed()); });
    _volumePressPreviewDismiss.setInterval(16);
    connect(&_volumePressPreviewDismiss, &QTimer::timeout, this, [this] {
        // Once the fade time is over the remembered preview is dropped; the update below then
        // draws the slider a last time without it.
        if (_volumePressPreviewClock.elapsed() >= 180) {
            _volumePressPreviewDismiss.stop();
            _dismissingVolumePreview.reset();
        }
        if (m_volume)
            m_volume->update();
    });
    // Single shot on purpose: each attempt that finds the session not ready arms the timer again
    // through _scheduleInitialSettingsSync, so the polling ends by itself when an attempt
    // succeeds.
    _initialSettingsSyncTimer.setSingleShot(true);
    connect(&_initialSettingsSyncTimer, &QTimer::timeout, this, [this] { _attemptInitialSettingsSync(); });
    _touchInitRetryTimer.setInterval(350);
    connect(&_touchInitRetryTimer, &QTimer::timeout, this, [this] {
        // The retry ends when touch is ready or 8 seconds have passed. At one tick every 350 ms
        // that gives up to 22 requests: tick 22 falls at 7700 ms, and tick 23 at 8050 ms cancels.
        if (!_remoteControlProvider || _remoteControlProvider->touchReady() || !_touchInitRetryStartedAt
            || now() - *_touchInitRetryStartedAt > 8000) {
            _cancelTouchInitRetry();
            return;
        }
        _remoteControlProvider->ensureTouchSession(_remoteControlProvider->deviceTouchWidth(), _remoteControlProvider->deviceTouchHeight());
    });

    _remoteRenderer = new RemoteVideoRenderer(this);
    m_status = new remotescreen::StatusView(this);
    // The error is cleared and the connecting state set before the coroutine starts, so the status
    // view changes with the click. Because _isConnecting is already true, _startRemoteControl then
    // skips its own _beginVisualReconnect.
    connect(m_status->retry, &QAbstractButton::clicked, this, [this] {
        _errorMessage.reset();
        _isConnecting = true;
        _rebuild();
        QCoro::connect(_connectToDevice(), this, [] {});
    });
    m_videoView = new AlignedRTCVideoView(_remoteRenderer, this);
    m_videoView->setObjectName(QStringLiteral("remote-video"));
    // Pointer input is read in eventFilter on the page, so the video view itself needs no
    // knowledge of touch mapping.
    m_videoView->installEventFilter(this);
    // Without tracking, Qt delivers moves only while a button is held, which is all a touch
    // gesture needs.
    m_videoView->setMouseTracking(false);
    m_badge = new QWidget(this);
    m_badge->setObjectName(QStringLiteral("remote-reconnect-badge"));
    m_badge->setFixedSize(34, 34);
    // The badge lies on top of the picture. Filtering its events too lets a press on it reach the
    // device as if the badge were not there.
    m_badge->installEventFilter(this);
    auto *badgeSpinner = new GifLoadingWidget(18, Qt::white, 800, m_badge);
    badgeSpinner->move(8, 8);
    m_volume = new remotescreen::VolumeControl(this);
    m_panel = new remotescreen::ControlPanel(this);
    m_minimized = new remotescreen::MinimizedPanelButton(this);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("remote-text-input"));
    // The field is placed outside the visible page instead of being hidden, because a hidden
    // widget cannot take keyboard focus in Qt, and focus is what brings up the input method.
    m_input->setGeometry(-200, -200, 1, 1);
    m_input->setAttribute(Qt::WA_InputMethodEnabled);
    m_input->installEventFilter(this);

    // An early lookup through the parent, which may find nothing. The deferred block below repeats
    // it through the page itself and is the one that reports a missing provider.
    _remoteControlProvider = AppScope::find<RemoteControlProvider>(parent ? parent : this);
    QPointer<RemoteControlScreen> self(this);
    // Both callbacks go through the QPointer and the provider is tested on each event, so an event
    // produced without a provider is dropped. The clock callback shares now() with the page, so
    // gesture times and page times come from one source.
    _touchController = std::make_unique<TouchStreamController>(
        [self](const TouchStreamEvent &event) {
            if (self && self->_remoteControlProvider)
                self->_remoteControlProvider->sendTouchEvent(event);
        },
        16, [self] { return self ? self->now() : QDateTime::currentMSecsSinceEpoch(); });
    connect(m_input, &QLineEdit::textChanged, this, &RemoteControlScreen::_onInputTextChanged);
    // State changes can arrive before the deferred start below has run. _handleAppResumed returns
    // early until m_started is set, so an early activation does not begin a session.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &RemoteControlScreen::didChangeAppLifecycleState);
    _rebuild();
    // Started once the page is in the window, where its context can find the app's objects.
    QTimer::singleShot(0, this, [this] {
        // Looked up again from the page itself; this result replaces the one found through the
        // parent during construction.
        _remoteControlProvider = AppScope::find<RemoteControlProvider>(this);
        if (!_remoteControlProvider) {
            _errorMessage = S::of(this).remoteControlProviderNotRegistered();
            _isConnecting = false;
            _rebuild();
            return;
        }
        // The page's own context now reaches the app's objects.
        _remoteControlProvider->setAppForeground(true);
        // Taking over the known touch size now means that the first provider signal with the same
        // size is not seen as a change, which would apply the profile again and send it.
        _deviceTouchWidth = _remoteControlProvider->deviceTouchWidth();
        _deviceTouchHeight = _remoteControlProvider->deviceTouchHeight();
        // The connection is kept in a member so that the destructor can cut it before it stops the
        // session.
        _focusListener = connect(_remoteControlProvider, &RemoteControlProvider::changed, this,
                                 &RemoteControlScreen::_handleProviderInputFocusChange);
        m_deviceSettings = AppScope::find<DeviceSettingsProvider>(this);
        m_sliderSettings = AppScope::find<VolumeSliderSettingsProvider>(this);
        // From here on a return to the foreground may resume the session.
        m_started = true;
        if (Navigator *navigator = Navigator::of(this))
            connect(navigator, &Navigator::stackChanged, this, &RemoteControlScreen::_followNavigatorStack);
        // Called once by hand because the stack change that brought this page in happened before
        // the connection above was made.
        _followNavigatorStack();
        // The coroutine runs detached. Destroying the page does not stop it, which is why it
        // checks its own QPointer after each wait.
        QCoro::connect(_initializeAsync(), this, [] {});
    });
}

// Teardown order matters: mark the page as disposed, stop timers and listeners, end the session,
// then detach and dispose the renderer. With the listeners gone first, signals raised by
// stopRemoteControl cannot call back into a page that is being destroyed.
RemoteControlScreen::~RemoteControlScreen()
{
    m_disposed = true;
    _initialSettingsSyncTimer.stop();
    _touchInitRetryTimer.stop();
    disconnect(_focusListener);
    disconnect(_videoStreamListener);
    RemoteControlProvider *provider = _remoteControlProvider;
    // After a run of _disconnect the stop command and stopRemoteControl have already been issued,
    // so this branch serves pages that are destroyed in another way.
    if (!_isDisconnecting && provider) {
        // The state is read before stopRemoteControl, and the message is sent only for a live
        // session with a known id. The id was copied into _sessionId earlier, so it does not
        // depend on the service still holding one.
        if (isLiveState(provider->state()) && _sessionId && !_sessionId->isEmpty()) {
            Json stop{{"type", "phoneControllerDeviceScreen"}, {"operate", "stop_screen_controller"}, {"session_id", _sessionId->toStdString()}};
            provider->sendWebSocketMessage(str(stop));
        }
        provider->stopRemoteControl();
    }
    // The source is detached before the renderer is disposed, and the generation moves on with it,
    // so a pending attach attempt finds itself outdated.
    _clearRemoteRendererStream(QStringLiteral("dispose"));
    _remoteRenderer->dispose();
    _rendererInitialized = false;
    // _disconnect has already asked for portrait; doing it again here could undo an orientation
    // that the next page has requested since.
    if (!_isDisconnecting)
        _restoreAppDisplayMode();
    if (_touchController)
        _touchController->cancelActiveGesture();
    if (provider)
        provider->cancelTouchGesture(QStringLiteral("view_dispose"));
    // Stops the ramp and fade timers, so no tick can ask the slider to repaint during the rest of
    // the teardown.
    _resetVolumeInteractionState();
}

// Time in milliseconds for the touch retry, the settings wait and the background duration. When
// m_clock is set it replaces the wall clock, so these periods can be driven from outside.
qint64 RemoteControlScreen::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// Without a provider the page counts as not live, so callers may use this as their null check
// before they touch the provider.
bool RemoteControlScreen::isLive() const
{
    return _remoteControlProvider && isLiveState(_remoteControlProvider->state());
}

// ---- Start-up

QCoro::Task<> RemoteControlScreen::_initializeAsync(int landscapeRetry)
{
    // The page can be destroyed during each wait below. The QPointer must be tested before a
    // member is read, which is why the checks put self before m_disposed.
    QPointer<RemoteControlScreen> self(this);
    try {
        // A QCoro task starts running when it is called, so the runtime is prepared while the page
        // waits for the window to turn. It is awaited only after that wait, which saves the
        // shorter of the two times.
        QCoro::Task<> runtime = _remoteControlProvider->prepareWebRtcRuntime();
        _enterRemoteDisplayMode();
        const bool landscape = co_await _waitForLandscapeMetrics();
        co_await std::move(runtime);
        if (!self || m_disposed)
            co_return;
        if (!landscape) {
            // The first call and two retries each wait up to 5 seconds with pauses of 300 ms
            // between them, so the error appears after about 15.6 seconds without a landscape
            // window.
            if (landscapeRetry >= 2) {
                _errorMessage = QStringLiteral("横屏布局未就绪，请重新进入同屏");
                _isConnecting = false;
                _rebuild();
                co_return;
            }
            _enterRemoteDisplayMode();
            co_await QCoro::sleepFor(std::chrono::milliseconds(300));
            if (self && !m_disposed)
                co_await _initializeAsync(landscapeRetry + 1);
            co_return;
        }
        // The profile has to be loaded before connecting, because the start configuration is built
        // from the fields it sets.
        _loadSettings();
        co_await _initializeRenderers();
        if (!self || m_disposed)
            co_return;
        // Listening starts before the connection is made, so a stream that arrives while
        // _connectToDevice is still waiting is attached at once.
        _setupVideoStream();
        co_await _connectToDevice();
    } catch (const std::exception &error) {
        // An exception can surface after the page has gone, so the error is stored only while the
        // page still exists.
        if (self && !m_disposed) {
            _errorMessage = S::of(this).remoteControlInitFailed(QString::fromUtf8(error.what()));
            _isConnecting = false;
            _rebuild();
        }
    }
}

// Polls the window size every 50 ms for up to 5 seconds and reports whether it became landscape. A
// false result is left to the caller: start-up retries, while a resume goes on if the renderer is
// already initialised.
QCoro::Task<bool> RemoteControlScreen::_waitForLandscapeMetrics()
{
    QPointer<RemoteControlScreen> self(this);
    RemoteDisplayMode &mode = RemoteDisplayMode::current();
    if (!mode.followsOrientationRequests())
        co_return true; // the desktop window is taken as it is
    // This deadline uses the system clock directly and not now(), so a replaced m_clock does not
    // affect how long the poll lasts.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 5000;
    while (self && !m_disposed && QDateTime::currentMSecsSinceEpoch() < deadline) {
        const std::optional<QSizeF> size = mode.windowSize(this);
        // A square window passes as well: 800 by 800 satisfies width >= height. An unknown size
        // keeps the loop going.
        if (size && size->width() >= size->height())
            co_return true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    co_return false;
}

void RemoteControlScreen::_enterRemoteDisplayMode()
{
    RemoteDisplayMode::current().requestLandscape();
}

// Called once for a page's end, from _disconnect or from the destructor, with _isDisconnecting
// deciding which of them does it.
void RemoteControlScreen::_restoreAppDisplayMode()
{
    RemoteDisplayMode::current().requestPortrait();
}

// Restores the chosen profile from its stored id, with "standard" when nothing is stored. The
// other settings are not stored; they follow from the profile.
void RemoteControlScreen::_loadSettings()
{
    const std::optional<QString> stored = PreferencesUtils::instance().getString(QString::fromLatin1(PreferenceKeys::remoteControlAutoProfileId));
    const AutoProfile profile = remotescreen::findAutoProfileById(stored.value_or(QStringLiteral("standard")));
    _autoProfileId = profile.id;
    // Neither saved nor sent: the value has just come from the preferences, and start-up has not
    // yet opened a session that could receive it.
    _applyAutoProfile(profile, false, false);
    _initialSettingsSynced = false;
    // The first attempt comes 600 ms later and repeats until the session is live. If the start
    // configuration carries the settings instead, the guards in the sync methods end the
    // repetition.
    _scheduleInitialSettingsSync();
    QTimer::singleShot(2000, this, [this] {
        if (_hasRendererStream())
            _printVideoParameters();
    });
}

QCoro::Task<> RemoteControlScreen::_initializeRenderers()
{
    // The runtime is awaited here too, so the renderer is initialised only after
    // prepareWebRtcRuntime has finished, whatever the caller did before.
    QPointer<RemoteControlScreen> self(this);
    co_await _remoteControlProvider->prepareWebRtcRuntime();
    if (!self || m_disposed)
        co_return;
    _remoteRenderer->initialize();
    // _clearRemoteRendererStream reads this flag and leaves the renderer's source alone while it
    // is false.
    _rendererInitialized = true;
    // The renderer may report values often. Work is done only when the size or rotation really
    // changed, and then the settings sync gets an early chance instead of waiting for its timer.
    connect(_remoteRenderer, &RemoteVideoRenderer::valueChanged, this, [this] {
        if (_updateRendererMetrics(QStringLiteral("listener")) && !_initialSettingsSynced)
            _attemptInitialSettingsSync();
    });
    // The first frame is the moment when the page leaves its connecting state. The callback
    // compares the attached source with the provider's stream so that a frame from before a
    // restart does not end the wait for the new session.
    _remoteRenderer->onFirstFrameRendered = [this] {
        if (m_disposed || !_remoteControlProvider || !_remoteRenderer->source()
            || _remoteRenderer->source() != _remoteControlProvider->remoteStream())
            return; // a frame of an older stream
        // The provider is told first, so that the rebuild inside _finishVisualReconnect already
        // works from its updated state.
        _remoteControlProvider->markFirstFrameRendered();
        _finishVisualReconnect();
        if (_updateRendererMetrics(QStringLiteral("firstFrame")) && !_initialSettingsSynced)
            _attemptInitialSettingsSync();
    };
    // Picks up a size the renderer already had before the listener was connected.
    if (_updateRendererMetrics(QStringLiteral("initialize")) && !_initialSettingsSynced)
        _attemptInitialSettingsSync();
}

// Stores the renderer's size and rotation and returns true only when a usable value differs from
// the stored one. Callers use the result to decide whether a settings sync is worth trying.
bool RemoteControlScreen::_updateRendererMetrics(const QString &reason)
{
    const RemoteVideoRenderer::Value v = _remoteRenderer->value();
    // A renderer without a picture reports no positive size. Keeping the old values here prevents
    // a gap between frames from looking like a change.
    if (v.width <= 0 || v.height <= 0)
        return false;
    // After a clear the stored values are empty optionals, which compare unequal to a number, so
    // the next picture counts as new even at the same size. A turn from 0 to 90 degrees at 1280 by
    // 720 counts as well.
    if (_rendererVideoWidth == double(v.width) && _rendererVideoHeight == double(v.height) && _rendererRotation == v.rotation)
        return false;
    _rendererVideoWidth = v.width;
    _rendererVideoHeight = v.height;
    _rendererRotation = v.rotation;
    LogUtils::d(QStringLiteral("🎥 渲染器尺寸(%1): %2x%3, rotation=%4").arg(reason).arg(v.width).arg(v.height).arg(v.rotation));
    _rebuild();
    return true;
}

// ---- Following the provider's stream

void RemoteControlScreen::_setupVideoStream()
{
    // The signal reports later changes; the block below handles a stream that was already present
    // when the page began to listen.
    _videoStreamListener = connect(_remoteControlProvider, &RemoteControlProvider::changed, this, &RemoteControlScreen::_onProviderChanged);
    if (const auto stream = _remoteControlProvider->remoteStream()) {
        _startTouchInitRetry();
        QCoro::connect(_setVideoStreamSafely(stream), this, [] {});
        if (!_initialSettingsSynced)
            _attemptInitialSettingsSync();
    }
}

void RemoteControlScreen::_onProviderChanged()
{
    // This slot recomputes the page's flags from the provider on each signal, so repeated or
    // merged signals do no harm. The order is: flags, touch size, rebuild, queued restart, then
    // attaching or removing the stream.
    if (m_disposed || !_remoteControlProvider)
        return;
    RemoteControlProvider *p = _remoteControlProvider;
    const auto stream = p->remoteStream();
    const RemoteControlState state = p->state();
    const bool recovering = p->isRestarting();
    // connected still counts as connecting here, since signalling is ready but the picture is not
    // flowing yet.
    const bool connecting = recovering || state == RemoteControlState::connecting || state == RemoteControlState::connected;
    const bool healthy = stream && p->_isStreamingHealthy();
    // An error ends the session even if a stream object remains, while disconnected ends it only
    // when the stream has gone too. A restart in progress passes through such states, so it is
    // excluded.
    const bool terminated = !recovering && (state == RemoteControlState::error || (!stream && state == RemoteControlState::disconnected));

    // During a restart the last picture stays on screen under the badge instead of giving way to
    // the connecting view.
    if (recovering && _hasRendererStream())
        _preserveRendererDuringReconnect = true;
    const bool clearPreserve = _preserveRendererDuringReconnect && (healthy || terminated);
    const bool clearStale = terminated && _hasRendererStream();
    if (terminated)
        _resetInitialSettingsSyncState();
    // The fields are written only when one of the three conditions holds. The preserve flag is
    // dropped once the stream is healthy or the session has ended, because otherwise phaseName
    // would go on favouring the old picture.
    if (connecting != _isConnecting || clearPreserve || clearStale) {
        _isConnecting = connecting;
        if (clearPreserve)
            _preserveRendererDuringReconnect = false;
        if (clearStale)
            _clearRemoteRendererStream(QStringLiteral("recovery_terminated"));
    }
    // Done before the terminated check so that a changed touch size is recorded in any state. It
    // may apply the profile again and thereby start or queue a restart.
    _handleDeviceTouchDimensionsChange(p->deviceTouchWidth(), p->deviceTouchHeight());
    _rebuild();
    if (terminated)
        return;
    // A profile picked while the session was being built waits in _profileRestartPending. It is
    // applied once the session streams and no other restart of this kind is running.
    if (_profileRestartPending && p->supportsAtomicScreenMirrorConfig() && state == RemoteControlState::streaming
        && !_isProfileRestartInFlight) {
        // Cleared before the restart, which builds its configuration from the newest profile and
        // so covers the queued request.
        _profileRestartPending = false;
        QCoro::connect(_restartRemoteControlWithCurrentConfig(QStringLiteral("profile_changed_while_connecting")), this, [] {});
        return;
    }
    if (stream && stream != _remoteRenderer->source()) {
        // The session id is copied while the service has it. The destructor and the stop command
        // can then still name the session after the service has dropped it.
        const auto *service = p->webRtcService();
        _sessionId = service ? service->currentSessionId : std::nullopt;
        _preserveRendererDuringReconnect = false;
        p->ensureTouchSession(p->deviceTouchWidth(), p->deviceTouchHeight());
        _startTouchInitRetry();
        QCoro::connect(_setVideoStreamSafely(stream), this, [] {});
        if (!_initialSettingsSynced)
            _attemptInitialSettingsSync();
    } else if (!stream && _hasRendererStream()) {
        // A missing stream during recovery is expected, and the last frame is kept. Outside
        // recovery the renderer is emptied and the settings must be sent afresh to the next
        // session.
        if (!_preserveRendererDuringReconnect && !recovering) {
            _resetInitialSettingsSyncState();
            _clearRemoteRendererStream(QStringLiteral("provider_stream_null"));
        }
        _rebuild();
    }
}

// Attaches a stream to the renderer, waiting for the renderer if needed. The shared pointer is
// taken by value, so the stream stays alive across the waits even if the provider lets go of it.
QCoro::Task<> RemoteControlScreen::_setVideoStreamSafely(std::shared_ptr<RtcMediaStream> stream)
{
    QPointer<RemoteControlScreen> self(this);
    // Each call takes a new number and gives up when the number has moved on. If attempt 5 is
    // sleeping when a newer call takes 6, attempt 5 wakes, sees the difference and returns without
    // touching the renderer.
    const int generation = ++_rendererStreamGeneration;
    std::optional<QString> failure;
    // Ten tries with 200 ms between them give the renderer about two seconds to become ready.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The conditions are tested again on each pass because the page, the session or the stream
        // may have changed during the sleep.
        if (!self || m_disposed || _isDisconnecting || generation != _rendererStreamGeneration || !_remoteControlProvider
            || stream != _remoteControlProvider->remoteStream())
            co_return;
        if (!_remoteRenderer->isInitialized()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(200));
            continue;
        }
        // The error text is carried out of the handler because C++ does not allow co_await inside
        // a catch block, and the retry below has to wait.
        std::optional<QString> error;
        try {
            _remoteRenderer->setSource(stream);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (error) {
            // This one message means that the renderer is not ready yet, so it uses up a try and
            // waits like the check above. It is recognised by its text, so the wording must stay
            // in step with the renderer's exception.
            if (error->contains(QStringLiteral("initialize before setting"))) {
                failure.reset();
                co_await QCoro::sleepFor(std::chrono::milliseconds(200));
                continue;
            }
            // Another error will hardly pass within 200 ms, so the loop ends and the slower retry
            // at the bottom takes over.
            failure = error;
            break;
        }
        for (const auto &track : stream->videoTracks()) {
            const RtcVideoTrackSettings s = track->settings();
            LogUtils::d(QStringLiteral("🎥 视频轨道 %1: %2x%3 @%4fps").arg(track->id()).arg(s.width).arg(s.height).arg(s.frameRate));
        }
        // The delay gives the track time to deliver real figures. The generation and stream checks
        // keep an outdated attach from logging the figures of its successor.
        QTimer::singleShot(500, this, [this, generation, stream] {
            if (generation == _rendererStreamGeneration && _remoteControlProvider && stream == _remoteControlProvider->remoteStream())
                _printVideoParameters();
        });
        // Attaching a stream does not yet mean that frames are flowing. Until the provider reports
        // streaming the page stays in its connecting state, and the first-frame callback ends it.
        _isConnecting = _remoteControlProvider->state() != RemoteControlState::streaming;
        _preserveRendererDuringReconnect = false;
        _errorMessage.reset();
        _rebuild();
        if (!_initialSettingsSynced)
            _attemptInitialSettingsSync();
        co_return;
    }
    LogUtils::w(QStringLiteral("🎥 设置渲染器视频流失败: ") + failure.value_or(QStringLiteral("renderer not ready after 10 attempts")));
    // With no recorded failure the renderer simply was not ready in time, and no further attempt
    // is planned from here. Only a thrown error leads to the retry one second later.
    if (!failure)
        co_return;
    // The retry starts a new call with its own generation and ten fresh tries. A clear or a newer
    // attach in the meantime makes the numbers differ, and the retry lapses.
    QTimer::singleShot(1000, this, [this, generation, stream] {
        if (!m_disposed && generation == _rendererStreamGeneration && _remoteControlProvider && stream == _remoteControlProvider->remoteStream())
            QCoro::connect(_setVideoStreamSafely(stream), this, [] {});
    });
}

// Starting again while a retry is running opens a new 8 second window, so each new stream gets its
// full time.
void RemoteControlScreen::_startTouchInitRetry()
{
    _touchInitRetryTimer.stop();
    _touchInitRetryStartedAt = now();
    _touchInitRetryTimer.start();
}

void RemoteControlScreen::_cancelTouchInitRetry()
{
    _touchInitRetryTimer.stop();
    _touchInitRetryStartedAt.reset();
}

// Reacts when the device reports a new touch size, since the resolution derived for the profile
// may no longer fit. Writing the test as !(width > 0) also turns away NaN, which would slip
// through width <= 0.
void RemoteControlScreen::_handleDeviceTouchDimensionsChange(double width, double height)
{
    if (!(width > 0) || !(height > 0) || (width == _deviceTouchWidth && height == _deviceTouchHeight))
        return;
    // Stored before the checks below, so the same size is not examined again on the next provider
    // signal, even when nothing has to be sent.
    _deviceTouchWidth = width;
    _deviceTouchHeight = height;
    // If the start configuration already carried a resolution, it is sent again only when the
    // shape differs. With 1280 by 720 (1.778), a touch size of 1920 by 1080 gives the same ratio
    // and stops here, while 1280 by 800 (1.6) differs by 0.178 and goes on.
    if (_startConfigCarriesSettings) {
        const auto [rw, rh] = remotescreen::parseResolutionString(_resolution);
        if (rw <= 0 || rh <= 0)
            return;
        if (std::abs(double(rw) / rh - width / height) <= 0.01)
            return;
        // The start configuration no longer describes the wanted settings. Leaving this flag set
        // would make the sync methods return without sending.
        _startConfigCarriesSettings = false;
    }
    _initialSettingsSynced = false;
    // Resolves the resolution anew and sends it, by a restart or by single commands depending on
    // the provider, without writing the preference.
    _applyAutoProfile(remotescreen::findAutoProfileById(_autoProfileId), false, true);
}

// Forgets what the last session had been told, so that the next one receives its settings again.
// _startRemoteControl calls this before it sets the flags for the new session; in the reverse
// order the flags would be lost.
void RemoteControlScreen::_resetInitialSettingsSyncState()
{
    _cancelTouchInitRetry();
    _startConfigCarriesSettings = false;
    _atomicScreenMirrorSession = false;
    _initialSettingsSynced = false;
    _initialSettingsFallbackSent = false;
    _initialSettingsSyncStartedAt.reset();
    _initialSettingsSyncTimer.stop();
}

// Shows that the session is being rebuilt. With a picture on the renderer the page keeps it and
// adds the badge; without one phaseName falls back to the full connecting view.
void RemoteControlScreen::_beginVisualReconnect()
{
    if (m_disposed)
        return;
    _preserveRendererDuringReconnect = _hasRendererStream();
    // The finger-down state belongs to the session that is being replaced, so the gesture is ended
    // instead of being continued in the next one.
    _touchController->cancelActiveGesture();
    _isConnecting = true;
    _rebuild();
}

// Ends the connecting state after success or failure. Failed starts and restarts pass true so that
// the last frame of a dead session does not stay on screen.
void RemoteControlScreen::_finishVisualReconnect(bool clearPreservedRenderer)
{
    if (m_disposed)
        return;
    _isConnecting = false;
    _preserveRendererDuringReconnect = false;
    if (clearPreservedRenderer)
        _clearRemoteRendererStream(QStringLiteral("finish_reconnect"));
    _rebuild();
}

void RemoteControlScreen::_clearRemoteRendererStream(const QString &reason)
{
    // Moving the generation on also cancels attach attempts that are sleeping or waiting for their
    // one second retry, which could otherwise bring the removed stream back.
    ++_rendererStreamGeneration;
    // With the metrics emptied, the next stream is reported as a change even when its size equals
    // the old one.
    _rendererVideoWidth.reset();
    _rendererVideoHeight.reset();
    _rendererRotation.reset();
    if (_rendererInitialized)
        _remoteRenderer->clearSource();
    else
        LogUtils::d(QStringLiteral("🎥 跳过清除渲染器视频流，渲染器未初始化: ") + reason);
}

bool RemoteControlScreen::_hasRendererStream() const
{
    return _remoteRenderer && _remoteRenderer->source() != nullptr;
}

// ---- Text input following the player's focus

void RemoteControlScreen::_handleProviderInputFocusChange()
{
    if (m_disposed || !_remoteControlProvider)
        return;
    const bool focused = _remoteControlProvider->isDeviceInputFocused();
    // The revision tells a repeated focus on the same field from a provider signal about something
    // else. With the field unchanged, a step from 3 to 4 still raises the keyboard again.
    const int revision = _remoteControlProvider->inputFocusRevision();
    const std::optional<QString> field = _remoteControlProvider->focusedInputFieldId();
    if (focused == _lastSeenInputFocused && field == _lastSeenInputFieldId && revision == _lastSeenInputFocusRevision)
        return;
    _lastSeenInputFocused = focused;
    _lastSeenInputFieldId = field;
    _lastSeenInputFocusRevision = revision;
    // Each focus change takes a new token, so a delayed setFocus from an earlier change does
    // nothing if the device field lost focus within the 50 ms.
    const int token = ++_inputFocusRequestToken;
    if (focused) {
        // Text typed for another field must not carry over. A repeated focus on the same field
        // keeps the local text, so typing can continue.
        if (field && field != _activeInputFieldId)
            _resetLocalInputText();
        _activeInputFieldId = field;
        // Qt sends no focus event to a widget that already has focus. Moving focus to the page
        // first makes the delayed setFocus a real change.
        if (m_input->hasFocus())
            setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(50, this, [this, token] {
            if (!m_disposed && token == _inputFocusRequestToken)
                m_input->setFocus(Qt::OtherFocusReason);
        });
    } else {
        if (m_input->hasFocus())
            setFocus(Qt::OtherFocusReason);
        if (QGuiApplication::inputMethod())
            QGuiApplication::inputMethod()->hide();
    }
}

// Sends the whole content after each edit, not the difference: typing a and then b sends "a" and
// then "ab".
void RemoteControlScreen::_onInputTextChanged(const QString &text)
{
    // Swallows the one change caused by _resetLocalInputText, which would otherwise send an empty
    // text and erase the field on the device.
    if (_suppressNextInputChange) {
        _suppressNextInputChange = false;
        return;
    }
    if (text != _lastSentInputText && _remoteControlProvider) {
        // The text goes to the player only, never to the log.
        _remoteControlProvider->sendInputText(text);
        _lastSentInputText = text;
    }
}

void RemoteControlScreen::_resetLocalInputText()
{
    // clear() on an empty field emits no textChanged. Setting the flag then would leave it
    // standing, and the first character typed later would be swallowed.
    if (!m_input->text().isEmpty()) {
        _suppressNextInputChange = true;
        m_input->clear();
    }
    _lastSentInputText.clear();
}

// ---- Session

QCoro::Task<> RemoteControlScreen::_connectToDevice()
{
    // Chooses by state: a live but unhealthy session is restarted, a live and healthy one is kept,
    // and in other states a new session is started.
    QPointer<RemoteControlScreen> self(this);
    if (!_remoteControlProvider)
        co_return;
    const RemoteControlState state = _remoteControlProvider->state();
    if (isLiveState(state)) {
        if (!_remoteControlProvider->_isStreamingHealthy()) {
            co_await _restartRemoteControlWithCurrentConfig(QStringLiteral("connect_to_device_unhealthy"));
            co_return;
        }
    } else {
        const bool started = co_await _startRemoteControl();
        if (!self || m_disposed)
            co_return;
        // The start has already stored the error and opened the dialog, so what remains is to end
        // the connecting state and remove an old picture.
        if (!started) {
            _finishVisualReconnect(true);
            co_return;
        }
    }
    if (!self || m_disposed || !_remoteControlProvider)
        co_return;
    // A start can succeed before frames arrive. In that case the connecting state stays until the
    // first-frame callback or a provider signal ends it.
    if (_remoteControlProvider->state() == RemoteControlState::streaming)
        _finishVisualReconnect();
    else
        LogUtils::d(QStringLiteral("RemoteControlScreen: signaling ready, waiting for first frame"));
}

QCoro::Task<bool> RemoteControlScreen::_startRemoteControl()
{
    // Starts a session with the current profile and returns true also when an attempt was already
    // under way. On failure it stores the error and opens the troubleshooting dialog itself, so
    // callers need not report it.
    QPointer<RemoteControlScreen> self(this);
    QPointer<RemoteControlProvider> provider = _remoteControlProvider;
    if (!provider)
        co_return false;
    if (!_isConnecting)
        _beginVisualReconnect();
    _resetInitialSettingsSyncState();
    // With atomic support the settings travel inside the start configuration. Without it they
    // follow as separate commands once the session is live.
    const bool atomic = provider->supportsAtomicScreenMirrorConfig();
    const Json config = _buildInitialRemoteControlConfig();
    // Set before the wait, because provider signals during the start would otherwise trigger a
    // separate sync of settings that the start message already contains.
    _startConfigCarriesSettings = _initialSettingsSynced = _atomicScreenMirrorSession = atomic;
    LogUtils::d(QStringLiteral("🚀 Initial WebRTC config: ") + str(config));
    std::optional<QString> exception;
    bool ok = false;
    try {
        ok = co_await provider->startRemoteControl(config);
    } catch (const std::exception &error) {
        exception = QString::fromUtf8(error.what());
    }
    // The page or the provider may have gone during the start, so this is tested before the error
    // text or the session id is used.
    if (!self || m_disposed || !provider)
        co_return false;
    const S &s = S::of(this);
    if (exception) {
        _startConfigCarriesSettings = _initialSettingsSynced = _atomicScreenMirrorSession = false;
        _errorMessage = s.remoteControlStartException(*exception);
        _rebuild();
        _showTroubleshootingDialog();
        co_return false;
    }
    if (ok) {
        const auto *service = provider->webRtcService();
        // An id kept from an earlier signal is overwritten only when the service has a new one.
        if (service && service->currentSessionId)
            _sessionId = service->currentSessionId;
        provider->ensureTouchSession();
        // Set once more because a signal with a terminated state during the wait makes
        // _onProviderChanged clear these flags.
        _startConfigCarriesSettings = _initialSettingsSynced = _atomicScreenMirrorSession = atomic;
        if (!atomic)
            _scheduleInitialSettingsSync();
        _errorMessage.reset();
        _rebuild();
        co_return true;
    }
    // A false result while the provider is connecting means that another attempt is running. The
    // page waits for that one instead of showing a failure.
    if (provider->state() == RemoteControlState::connecting) {
        LogUtils::d(QStringLiteral("RemoteControlScreen: start request joined an existing connection attempt."));
        co_return true;
    }
    _startConfigCarriesSettings = _initialSettingsSynced = _atomicScreenMirrorSession = false;
    _errorMessage = provider->errorMessage().value_or(s.remoteControlStartFailed());
    _rebuild();
    _showTroubleshootingDialog();
    co_return false;
}

QCoro::Task<> RemoteControlScreen::_restartRemoteControlWithCurrentConfig(QString reason)
{
    // Brings a running session to the current profile. Restarts are serialised: one loop does the
    // work, and requests made meanwhile only leave a mark for it.
    QPointer<RemoteControlScreen> self(this);
    QPointer<RemoteControlProvider> provider = _remoteControlProvider;
    if (!provider)
        co_return;
    const bool atomic = provider->supportsAtomicScreenMirrorConfig();
    // Remembered before the state is looked at, so the provider holds the newest settings even
    // when no restart happens now.
    provider->rememberInitialConfig(_buildInitialRemoteControlConfig());
    const RemoteControlState state = provider->state();
    // With atomic support, a session that is not streaming yet is left to finish its set-up.
    // Restarting it now would throw away the connection being built, so the change is queued at
    // the bottom.
    const bool stillBuilding = atomic && state != RemoteControlState::streaming
        && (state == RemoteControlState::connecting || state == RemoteControlState::connected || provider->isRestarting());
    if (isLiveState(state) && !stillBuilding) {
        // The running loop reads the profile again on its next pass, so a mark is enough. Picking
        // three profiles during one restart leads to one further pass with the last of them.
        if (_isProfileRestartInFlight) {
            _profileRestartPending = true;
            LogUtils::d(QStringLiteral("🔁 档位切换重启正在进行，已排队最新配置: ") + reason);
            co_return;
        }
        _isProfileRestartInFlight = true;
        QString current = reason;
        try {
            for (;;) {
                // Cleared before the configuration is built, so a choice made during the wait
                // below sets it again and is not lost.
                _profileRestartPending = false;
                const Json config = _buildInitialRemoteControlConfig();
                if (!config.empty())
                    provider->rememberInitialConfig(config);
                LogUtils::d(QStringLiteral("🔁 使用当前档位重启WebRTC会话: ") + current + QStringLiteral(", config=") + str(config));
                _initialSettingsSyncTimer.stop();
                _initialSettingsFallbackSent = false;
                _initialSettingsSyncStartedAt.reset();
                // With atomic support the restart configuration counts as the settings sync.
                // Otherwise all three become false, and the scheduled sync further down sends the
                // commands.
                _startConfigCarriesSettings = _initialSettingsSynced = _atomicScreenMirrorSession = atomic;
                _beginVisualReconnect();
                const bool ok = co_await provider->restartRemoteControl(config, current);
                if (!self || m_disposed || !provider) {
                    if (self)
                        _isProfileRestartInFlight = false;
                    co_return;
                }
                // A failed restart empties the renderer and drops the queued request.
                if (!ok) {
                    _finishVisualReconnect(true);
                    _startConfigCarriesSettings = _initialSettingsSynced = _atomicScreenMirrorSession = false;
                    _profileRestartPending = false;
                    // Has to follow the flag reset above, because _scheduleInitialSettingsSync
                    // returns at once while one of the first two flags is set.
                    _scheduleInitialSettingsSync();
                    _isProfileRestartInFlight = false;
                    co_return;
                }
                const auto *service = provider->webRtcService();
                if (service && service->currentSessionId)
                    _sessionId = service->currentSessionId;
                if (!atomic)
                    _scheduleInitialSettingsSync();
                if (provider->state() == RemoteControlState::streaming) {
                    _isConnecting = false;
                    _preserveRendererDuringReconnect = false;
                    _rebuild();
                } else {
                    LogUtils::d(QStringLiteral("RemoteControlScreen: restart signaling ready, waiting for first frame"));
                }
                provider->ensureTouchSession();
                // Built from the original reason and not from the previous value, so the suffix
                // does not pile up over several passes.
                current = reason + QStringLiteral("_queued");
                // The queued profile stays marked while the rebuilt session waits for its first
                // frame. With atomic support _onProviderChanged starts the restart when streaming
                // begins.
                if (_profileRestartPending && provider->state() != RemoteControlState::streaming) {
                    LogUtils::d(QStringLiteral("🔁 最新档位继续等待当前重建会话首帧后再应用"));
                    _isProfileRestartInFlight = false;
                    co_return;
                }
                if (!_profileRestartPending) {
                    _isProfileRestartInFlight = false;
                    co_return;
                }
            }
        } catch (...) {
            // Releases the guard on an exception as well. If it stayed set, later profile changes
            // would only be queued behind a restart that no longer runs.
            if (self)
                _isProfileRestartInFlight = false;
            throw;
        }
    }
    // Reached when the session is still being set up. In a disconnected or error state nothing is
    // queued, and the configuration remembered above is all that remains.
    if (stillBuilding || state == RemoteControlState::connecting || provider->isRestarting()) {
        _profileRestartPending = true;
        LogUtils::d(QStringLiteral("🔁 当前会话仍在建链，首帧后应用最新档位: ") + reason);
    }
}

void RemoteControlScreen::_showTroubleshootingDialog()
{
    if (m_disposed)
        return;
    QPointer<RemoteControlScreen> self(this);
    // The retry runs from the dialog, possibly after the page has closed, hence the QPointer. It
    // calls _startRemoteControl directly, which puts the page into its connecting state itself.
    remotescreen::showTroubleshootingDialog(
        this, _remoteControlProvider ? _remoteControlProvider->errorMessage().value_or(QString()) : QString(), [self] {
            if (self && !self->m_disposed)
                QCoro::connect(self->_startRemoteControl(), self.data(), [](bool) {});
        });
}

// Escape first closes what lies above the page and ends the session only when the page is on top,
// so one key press does one thing.
void RemoteControlScreen::_handleEscape()
{
    // A dialog or sheet above the page is closed, and nothing else happens.
    if (!_isTopmost()) {
        if (Navigator *navigator = Navigator::of(this); navigator && _ownRoute())
            navigator->maybePop();
        return;
    }
    QCoro::connect(_disconnect(), this, [] {});
}

// Unlike Escape, Back belongs to the device while the session is live: it is sent there and the
// page stays. Without a live session it leaves the page, and with a dialog above it does nothing.
void RemoteControlScreen::_handleBack()
{
    if (!_isTopmost())
        return;
    if (isLive()) {
        if (_remoteControlProvider)
            _remoteControlProvider->sendBackKey();
        return;
    }
    QCoro::connect(_disconnect(), this, [] {});
}

// Finds the route whose page is this widget or contains it, since the screen may be wrapped in
// other widgets. Returns null outside a navigator.
Route *RemoteControlScreen::_ownRoute() const
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return nullptr;
    for (Route *route : navigator->routes()) {
        QWidget *page = route->page();
        if (page && (page == this || page->isAncestorOf(this)))
            return route;
    }
    return nullptr;
}

bool RemoteControlScreen::_isTopmost() const
{
    Navigator *navigator = Navigator::of(this);
    Route *own = _ownRoute();
    // A page outside any navigator (a test's bare window) has nothing above it.
    return !navigator || !own || navigator->currentRoute() == own;
}

// Takes keyboard focus back when the page becomes the top route again, so Escape and Back reach
// keyPressEvent. Focus already inside the page, such as in the text field, is left alone.
void RemoteControlScreen::_followNavigatorStack()
{
    if (m_disposed || !_isTopmost())
        return;
    QWidget *focused = QApplication::focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused)))
        setFocus(Qt::OtherFocusReason);
}

// Removes the page together with everything above it. Returns false when there is no route to
// leave or when the navigator declines the pop.
bool RemoteControlScreen::_leavePage()
{
    Navigator *navigator = Navigator::of(this);
    Route *own = _ownRoute();
    if (!navigator || !own)
        return false;
    // Whatever was opened above the page goes with it.
    while (navigator->currentRoute() && navigator->currentRoute() != own)
        navigator->pop();
    return navigator->maybePop();
}

// Ends the session on request and then leaves the page. A failure while stopping is logged but
// does not keep the user on the page.
QCoro::Task<> RemoteControlScreen::_disconnect()
{
    if (_isDisconnecting)
        co_return;
    // Blocks a second run, makes attach attempts give up, and tells the destructor that stop and
    // orientation are already dealt with.
    _isDisconnecting = true;
    QPointer<RemoteControlScreen> self(this);
    try {
        // Must come before stopRemoteControl, because the command is sent only while the provider
        // still reports a live session.
        _sendStopScreenControllerCommand();
        if (_remoteControlProvider)
            _remoteControlProvider->stopRemoteControl();
        _clearRemoteRendererStream(QStringLiteral("disconnect"));
    } catch (const std::exception &error) {
        LogUtils::e(QStringLiteral("RemoteControlScreen: 断开同屏失败: ") + QString::fromUtf8(error.what()));
    }
    _restoreAppDisplayMode();
    // Returns to the event loop once, so the key or mouse event that led here is finished before
    // the page is popped.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    // A page that stayed (no navigator would take it down) can be left by a later attempt.
    if (!_leavePage()) {
        LogUtils::w(QStringLiteral("RemoteControlScreen: 页面未能退出"));
        _isDisconnecting = false;
    }
}

void RemoteControlScreen::_sendStopScreenControllerCommand()
{
    if (!isLive()) {
        LogUtils::d(QStringLiteral("RemoteControlScreen: 会话未连接，不发送停止同屏指令"));
        return;
    }
    Json message{{"type", "phoneControllerDeviceScreen"}, {"operate", "stop_screen_controller"}};
    const auto *service = _remoteControlProvider->webRtcService();
    // The service's current id wins; the copy kept by the page serves when the service has none.
    // If both are empty, the message goes out without a session_id field.
    std::optional<QString> id = service && service->currentSessionId && !service->currentSessionId->isEmpty() ? service->currentSessionId
                                                                                                              : _sessionId;
    if (id && !id->isEmpty())
        message["session_id"] = id->toStdString();
    const bool sent = _remoteControlProvider->sendWebSocketMessage(str(message));
    LogUtils::d(QStringLiteral("RemoteControlScreen: 停止同屏指令") + (sent ? QStringLiteral("已发送") : QStringLiteral("发送失败")));
}

// ---- Background and foreground

void RemoteControlScreen::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    LogUtils::d(QStringLiteral("RemoteControlScreen lifecycle -> %1").arg(int(state)));
    // Only active, hidden and suspended are acted on. The inactive state, which a window may enter
    // by merely losing focus, leaves the session running.
    if (state == Qt::ApplicationActive) {
        _isAppInForeground = true;
        QCoro::connect(_resumeAfterForegroundOnce(), this, [] {});
    } else if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) {
        _isAppInForeground = false;
        _handleAppBackgrounded();
    }
}

void RemoteControlScreen::_handleAppBackgrounded()
{
    LogUtils::d(QStringLiteral("RemoteControlScreen: app backgrounded"));
    // Hidden and suspended may follow each other. Keeping the first time measures the whole
    // absence and not just its last part.
    if (!_backgroundedAt)
        _backgroundedAt = now();
    // A true value survives a second background event, when the provider may no longer report
    // streaming. _handleAppResumed reads the flag and clears it.
    if (!_surfaceRefreshOnResume)
        _surfaceRefreshOnResume = _atomicScreenMirrorSession && _remoteControlProvider
            && _remoteControlProvider->state() == RemoteControlState::streaming && _remoteControlProvider->remoteStream();
    if (_remoteControlProvider) {
        _remoteControlProvider->setAppForeground(false);
        // The controller ends the gesture it is tracking, and the provider is told separately, so
        // no finger stays down on the device while the app is away.
        _touchController->cancelActiveGesture();
        _remoteControlProvider->cancelTouchGesture(QStringLiteral("app_background"));
    }
    // Prepared now so that the return starts with the last picture and the badge, not with an
    // empty page.
    _preserveRendererDuringReconnect = _hasRendererStream();
    _isConnecting = true;
    _rebuild();
}

QCoro::Task<> RemoteControlScreen::_resumeAfterForegroundOnce()
{
    // One resume runs at a time. Activations during a run set a single mark, so three of them lead
    // to one further pass and not three.
    if (_foregroundResumeRunning) {
        _foregroundResumeQueued = true;
        LogUtils::d(QStringLiteral("RemoteControlScreen: foreground resume already in flight; queued"));
        co_return;
    }
    QPointer<RemoteControlScreen> self(this);
    _foregroundResumeRunning = true;
    // The loop condition tests self before reading members, since the page may have been destroyed
    // during the resume.
    do {
        _foregroundResumeQueued = false;
        co_await _handleAppResumed();
    } while (self && !m_disposed && _foregroundResumeQueued);
    if (self)
        _foregroundResumeRunning = false;
}

QCoro::Task<> RemoteControlScreen::_handleAppResumed()
{
    QPointer<RemoteControlScreen> self(this);
    QPointer<RemoteControlProvider> provider = _remoteControlProvider;
    if (m_disposed || !provider || !m_started)
        co_return;
    // Both values are copied and cleared before the first wait. If the app goes to the background
    // again during the resume, it records a fresh time and flag that this run does not erase.
    const bool refresh = _surfaceRefreshOnResume;
    const qint64 background = _backgroundedAt ? now() - *_backgroundedAt : 0;
    _backgroundedAt.reset();
    _surfaceRefreshOnResume = false;
    if (refresh) {
        LogUtils::d(QStringLiteral("RemoteControlScreen: RK3576 foreground Surface refresh requested, background=%1ms").arg(background));
        _beginVisualReconnect();
    }
    if (!(provider->remoteStream() && provider->_isStreamingHealthy()))
        _beginVisualReconnect();
    // Started before the wait for landscape and awaited after it, so the session recovers while
    // the window is still turning.
    QCoro::Task<bool> resume = provider->resumeAfterAppForeground(refresh);
    _enterRemoteDisplayMode();
    const bool landscape = co_await _waitForLandscapeMetrics();
    co_await std::move(resume);
    if (!self || m_disposed || !provider)
        co_return;
    // The app went to the background again during the waits. The rest is left to the next
    // activation, so nothing is attached for a window that is not shown.
    if (!_isAppInForeground) {
        LogUtils::d(QStringLiteral("RemoteControlScreen: foreground resume superseded by background"));
        co_return;
    }
    if (!landscape) {
        LogUtils::d(QStringLiteral("RemoteControlScreen: landscape metrics unavailable on resume; rendererInitialized=%1")
                        .arg(_rendererInitialized ? QStringLiteral("true") : QStringLiteral("false")));
        // Missing landscape metrics stop the resume only when there is no renderer to show
        // anything. An initialised renderer goes on with the window as it is.
        if (!_rendererInitialized) {
            _finishVisualReconnect(!provider->remoteStream());
            co_return;
        }
    }
    const auto stream = provider->remoteStream();
    const RemoteControlState state = provider->state();
    const bool healthy = stream && provider->_isStreamingHealthy();
    // Describes a session that is still being built. A further connection attempt at this point
    // would compete with the one in progress.
    const bool waitingForFirstFrame = provider->isRestarting()
        || (!provider->hasRenderedFirstFrame() && (state == RemoteControlState::connecting || state == RemoteControlState::connected));
    // The four cases below run from best to worst: attach again, wait for signalling, wait for the
    // first frame, restart or connect. The order matters, because a restart without signalling
    // could not reach the device.
    if (healthy) {
        LogUtils::d(QStringLiteral("RemoteControlScreen: app resumed with healthy stream, reattaching renderer. background=%1ms").arg(background));
        // The stream is set again even if it has not changed, so the renderer is bound anew after
        // its time in the background.
        QCoro::connect(_setVideoStreamSafely(stream), this, [] {});
        provider->ensureTouchSession();
        if (!_initialSettingsSynced)
            _attemptInitialSettingsSync();
        _preserveRendererDuringReconnect = false;
        _isConnecting = false;
        _rebuild();
        co_return;
    }
    WebSocketService *ws = provider->webSocketService();
    if (!ws || !ws->isConnectedToSessionTarget()) {
        LogUtils::d(QStringLiteral("RemoteControlScreen: app resumed while signaling reconnect is pending; keep the preserved frame/connecting state."));
        co_return;
    }
    if (waitingForFirstFrame) {
        LogUtils::d(QStringLiteral("RemoteControlScreen: app resumed while WebRTC is waiting for its first frame; skip duplicate reconnect."));
        if (stream)
            QCoro::connect(_setVideoStreamSafely(stream), this, [] {});
        co_return;
    }
    // A stream exists or the provider claims to stream, yet the health check failed, so the
    // session is replaced with the current configuration.
    if (stream || state == RemoteControlState::streaming) {
        LogUtils::d(QStringLiteral("RemoteControlScreen: app resumed with unhealthy stream, restarting. background=%1ms, %2")
                        .arg(background)
                        .arg(provider->streamingHealthDescription()));
        co_await _restartRemoteControlWithCurrentConfig(QStringLiteral("app_resumed_unhealthy"));
        co_return;
    }
    LogUtils::d(QStringLiteral("RemoteControlScreen: app resumed, attempting to reconnect remote control"));
    _beginVisualReconnect();
    co_await _connectToDevice();
}

// ---- Settings

std::pair<int, int> RemoteControlScreen::_resolveAutoProfileResolution(const AutoProfile &profile) const
{
    // The capture size is passed as 0 by 0 when there is no provider, so the profile can be
    // resolved before a session exists.
    return remotescreen::resolveAutoProfileResolution(profile, _remoteControlProvider ? _remoteControlProvider->captureGeometryWidth() : 0,
                                                      _remoteControlProvider ? _remoteControlProvider->captureGeometryHeight() : 0);
}

int RemoteControlScreen::_effectiveCaptureFrameRate() const
{
    // The profile's frame rate is used only with atomic support. Otherwise 20 is sent and logged,
    // whatever the profile says.
    return _remoteControlProvider && _remoteControlProvider->supportsAtomicScreenMirrorConfig() ? _captureFps : 20;
}

Json RemoteControlScreen::_buildInitialRemoteControlConfig() const
{
    // The resolution is worked out from the profile id on each call and not read from _resolution,
    // so a capture size learned since the profile was applied is taken into account.
    return remotescreen::buildInitialRemoteControlConfig(_resolveAutoProfileResolution(remotescreen::findAutoProfileById(_autoProfileId)),
                                                         _effectiveCaptureFrameRate(), _bitrateMbps, _qp);
}

// The one place where a profile becomes the current settings. All fields are set before anything
// is sent, because both the restart and the single commands read them from the members.
void RemoteControlScreen::_applyAutoProfile(const AutoProfile &profile, bool shouldSave, bool shouldSend)
{
    _autoProfileId = profile.id;
    _captureFps = profile.captureFps;
    _bitrateMbps = profile.bitrateMbps;
    _qp = profile.qp;
    const auto [w, h] = _resolveAutoProfileResolution(profile);
    _resolution = remotescreen::formatResolution(w, h);
    _profileLabel = profile.label;
    _rebuild();
    if (shouldSend) {
        // With atomic support a change means a restart with a complete configuration. Without it
        // the running session receives four separate commands.
        if (_remoteControlProvider && _remoteControlProvider->supportsAtomicScreenMirrorConfig())
            QCoro::connect(_restartRemoteControlWithCurrentConfig(QStringLiteral("profile_changed_") + profile.id), this, [] {});
        else
            _syncSettingsToDevice();
    }
    if (shouldSave)
        _saveSettings();
}

void RemoteControlScreen::_scheduleInitialSettingsSync()
{
    // Nothing is scheduled once the settings have reached the device, or when the start message
    // carries them.
    if (_startConfigCarriesSettings || _initialSettingsSynced || m_disposed)
        return;
    _initialSettingsSyncTimer.stop();
    // Stopping and starting again means that several calls in a row lead to one attempt, 600 ms
    // after the last.
    _initialSettingsSyncTimer.start(600);
}

// Tries to send the settings and arms the timer for another try when the session is not ready. It
// is also called directly on stream and size changes, so success need not wait for the next tick.
void RemoteControlScreen::_attemptInitialSettingsSync()
{
    if (m_disposed || _startConfigCarriesSettings || _initialSettingsSynced || !_remoteControlProvider)
        return;
    if (!_initialSettingsSyncStartedAt)
        _initialSettingsSyncStartedAt = now();
    const bool connected = isLive();
    const bool stream = _remoteControlProvider->remoteStream() != nullptr;
    const bool touch = _remoteControlProvider->touchReady();
    // Used for the log line only; a missing picture size does not hold the settings back.
    const bool dimensions = _rendererVideoWidth.value_or(0) > 0 && _rendererVideoHeight.value_or(0) > 0;
    // Touch readiness is part of the condition because the resolution command takes its level
    // partly from the device's touch size.
    if (connected && stream && touch) {
        LogUtils::d(QStringLiteral("🚀 同步初始设置 -> 模式: 自动, 档位: %1, 分辨率: %2, 帧率: %3, 比特率: %4, QP: %5")
                        .arg(_profileLabel, _resolution)
                        .arg(_effectiveCaptureFrameRate())
                        .arg(_bitrateMbps)
                        .arg(_qp));
        _syncSettingsToDevice();
        _initialSettingsSynced = true;
        _initialSettingsSyncTimer.stop();
        return;
    }
    // After two seconds without touch the settings are sent once anyway. With attempts at 0, 600,
    // 1200, 1800 and 2400 ms this happens at 2400. Passing false leaves the sync open, so the loop
    // goes on and sends them again when touch is ready.
    if (now() - *_initialSettingsSyncStartedAt >= 2000 && !_initialSettingsFallbackSent && connected && stream) {
        LogUtils::d(QStringLiteral("⚠️ 初始设置超时，先同步当前设置（touch未就绪）"));
        _syncSettingsToDevice(false);
        _initialSettingsFallbackSent = true;
    }
    // The wait goes on every 600 ms; its line is written at the first attempt, then every 10 s.
    const qint64 t = now();
    if (_initialSettingsWaitLogs == 0 || t - _lastInitialSettingsWaitLogAt >= 10000) {
        ++_initialSettingsWaitLogs;
        _lastInitialSettingsWaitLogAt = t;
        LogUtils::d(QStringLiteral("⏳ 初始设置等待 -> connected: %1, stream: %2, dimensions: %3, touchReady: %4")
                        .arg(flagText(connected), flagText(stream), flagText(dimensions), flagText(touch)));
    }
    _scheduleInitialSettingsSync();
}

void RemoteControlScreen::_syncSettingsToDevice(bool markSynced)
{
    // Read before the commands go out. If the session was not live they were only logged, and
    // marking the settings as synced would stop the later attempts.
    const bool wasLive = isLive();
    const auto [w, h] = remotescreen::parseResolutionString(_resolution);
    _sendResolutionToDevice(w, h, _profileLabel);
    _sendFrameRateToDevice(_effectiveCaptureFrameRate());
    _sendBitRateToDevice(_bitrateMbps);
    _sendQpToDevice(_qp);
    if (wasLive && markSynced)
        _initialSettingsSynced = true;
}

// Common path of the four setting commands: it drops them when the session is not live, logs them,
// arranges a dump of the real video figures and stores the profile. An exception ends here and
// does not stop the remaining commands.
void RemoteControlScreen::_sendParameterCommand(const Json &message, const QString &what)
{
    if (!isLive()) {
        LogUtils::d(QStringLiteral("设备未连接，无法发送") + what);
        return;
    }
    try {
        if (!_remoteControlProvider->sendWebSocketMessage(str(message)))
            LogUtils::w(QStringLiteral("❌ WebSocket消息发送失败"));
        LogUtils::d(QStringLiteral("✅ %1已发送: %2").arg(what, str(message)));
        // The stream needs time to change over, so the figures are read 1.5 seconds after the
        // command.
        _scheduleVideoParameterDump(1500);
        _saveSettings();
    } catch (const std::exception &error) {
        LogUtils::e(QStringLiteral("❌ 发送%1失败: %2").arg(what, QString::fromUtf8(error.what())));
    }
}

void RemoteControlScreen::_sendResolutionToDevice(int width, int height, const QString &label)
{
    // The command carries both a level and the exact pixels. The level is derived from the size,
    // the profile label and the touch size, with zeros when there is no provider.
    const int level = remotescreen::mapResolutionValue(width, height, label, _remoteControlProvider ? _remoteControlProvider->deviceTouchWidth() : 0,
                                                       _remoteControlProvider ? _remoteControlProvider->deviceTouchHeight() : 0);
    _sendParameterCommand({{"type", "phoneControllerDeviceScreen"}, {"operate", "UpdateDeviceResolution"}, {"screen_casting", level},
                           {"width", width}, {"height", height}},
                          QStringLiteral("分辨率设置"));
}

void RemoteControlScreen::_sendFrameRateToDevice(int fps)
{
    _sendParameterCommand({{"type", "phoneControllerDeviceScreen"}, {"operate", "UpdateDeviceFrameRate"}, {"screen_casting", fps}, {"capture_fps", fps}},
                          QStringLiteral("帧率设置"));
}

void RemoteControlScreen::_sendBitRateToDevice(double mbps)
{
    // Megabits become whole bits per second, so 2.5 turns into 2500000. Rounding keeps a product
    // that falls just below a whole number from losing one bit by truncation.
    const qint64 b = remotescreen::roundHalfAwayFromZero(mbps * 1'000'000.0);
    _sendParameterCommand({{"type", "phoneControllerDeviceScreen"}, {"operate", "UpdateDeviceVideoBitrate"}, {"screen_casting", b}, {"bitrate_bps", b}},
                          QStringLiteral("比特率设置"));
}

void RemoteControlScreen::_sendQpToDevice(int qp)
{
    // The value is held to 0 to 51, the quantiser range of H.264, so 60 would go out as 51.
    _sendParameterCommand({{"type", "phoneControllerDeviceScreen"}, {"operate", "UpdateDeviceVideoQp"}, {"qp", std::clamp(qp, 0, 51)}},
                          QStringLiteral("QP设置"));
}

void RemoteControlScreen::_saveSettings()
{
    // Only the profile id is written. _loadSettings derives resolution, rate and QP from it again.
    if (!PreferencesUtils::instance().setString(QString::fromLatin1(PreferenceKeys::remoteControlAutoProfileId), _autoProfileId)) {
        LogUtils::e(QStringLiteral("❌ 保存设置失败: preference not written"));
        return;
    }
    LogUtils::d(QStringLiteral("💾 设置已保存: 档位=%1, 分辨率=%2, 帧率=%3, 比特率=%4Mbps, QP: %5")
                    .arg(_profileLabel, _resolution)
                    .arg(_effectiveCaptureFrameRate())
                    .arg(_bitrateMbps)
                    .arg(_qp));
}

void RemoteControlScreen::_scheduleVideoParameterDump(int ms)
{
    QTimer::singleShot(ms, this, [this] {
        if (!m_disposed)
            _printVideoParameters();
    });
}

void RemoteControlScreen::_printVideoParameters()
{
    const auto stream = _remoteRenderer->source();
    // The renderer's source is used and not the provider's stream, so the figures describe what is
    // on screen.
    if (!stream) {
        LogUtils::d(QStringLiteral("❌ 无视频流，无法获取参数"));
        return;
    }
    const RemoteVideoRenderer::Value v = _remoteRenderer->value();
    QStringList lines{QStringLiteral("🎬 ========= 视频参数详情 ========="), QStringLiteral("📱 渲染器信息:"),
                      QStringLiteral("   - 视频宽度: %1").arg(v.width), QStringLiteral("   - 视频高度: %1").arg(v.height),
                      QStringLiteral("   - 宽高比: %1").arg(v.height > 0 ? double(v.width) / v.height : 0.0, 0, 'f', 3)};
    // A view that is not shown has no meaningful display size, so this part is left out then.
    if (m_videoView && m_videoView->isVisible()) {
        const QRectF r = m_videoView->rect();
        lines << QStringLiteral("📺 显示区域信息:") << QStringLiteral("   - 显示宽度: %1px").arg(r.width(), 0, 'f', 1)
              << QStringLiteral("   - 显示高度: %1px").arg(r.height(), 0, 'f', 1)
              << QStringLiteral("   - 显示宽高比: %1").arg(r.height() > 0 ? r.width() / r.height() : 0.0, 0, 'f', 3);
    }
    lines << QStringLiteral("⚙️ 当前设置:") << QStringLiteral("   - 设置帧率: %1 FPS").arg(_effectiveCaptureFrameRate())
          << QStringLiteral("   - 设置分辨率: %1 (%2)").arg(_profileLabel, _resolution) << QStringLiteral("   - 设置比特率: %1 Mbps").arg(_bitrateMbps)
          << QStringLiteral("   - 设置QP: %1").arg(_qp);
    int n = 0;
    for (const auto &track : stream->videoTracks()) {
        const RtcVideoTrackSettings s = track->settings();
        // The track settings come from the stream, in contrast to the requested values above, so
        // the log shows both side by side. A figure that is zero or less is printed as null.
        lines << QStringLiteral("🎯 视频轨道 %1 实际参数:").arg(n++)
              << QStringLiteral("   - 实际分辨率: %1 x %2").arg(s.width > 0 ? QString::number(s.width) : QStringLiteral("null"),
                                                          s.height > 0 ? QString::number(s.height) : QStringLiteral("null"))
              << QStringLiteral("   - 实际帧率: %1 FPS").arg(s.frameRate > 0 ? QString::number(s.frameRate) : QStringLiteral("null"))
              << QStringLiteral("   - 设备ID: null") << QStringLiteral("   - 朝向模式: null");
        // A rough estimate of 0.1 bit per pixel: 1280 by 720 at 30 frames gives 2.76 Mbps. It is a
        // calculation, not a measured rate.
        if (s.width > 0 && s.height > 0 && s.frameRate > 0)
            lines << QStringLiteral("   - 预估比特率: %1 Mbps").arg(double(s.width) * s.height * s.frameRate * 0.1 / 1e6, 0, 'f', 2);
        lines << QStringLiteral("   - 轨道状态: 启用") << QStringLiteral("   - 轨道标签: ") + s.label;
    }
    for (const QString &line : lines)
        LogUtils::d(line);
}

void RemoteControlScreen::_showLandscapeSettingsDialog()
{
    LogUtils::d(QStringLiteral("RemoteControlScreen: 打开同屏设置"));
    QPointer<RemoteControlScreen> self(this);
    // The dialog asks for the selected id through a function, so it can show the current profile
    // while it stays open. Both functions cope with a page that has gone.
    remotescreen::showScreenSettingsDialog(this, [self] { return self ? self->_autoProfileId : QString(); },
                                           [self](const AutoProfile &profile) {
                                               if (self && !self->m_disposed)
                                                   self->_applyAutoProfile(profile);
                                           });
}

// ---- Touch

std::optional<QPointF> RemoteControlScreen::_convertToDeviceCoordinates(QPointF local) const
{
    // Without a laid-out view or a picture size there is no scale to map with. The empty result
    // tells the pointer handlers that this position has no place on the device.
    if (!m_videoView || m_videoView->size().isEmpty()) {
        LogUtils::d(QStringLiteral("TouchMapping: video view not laid out"));
        return std::nullopt;
    }
    const RemoteVideoRenderer::Value v = _remoteRenderer->value();
    if (v.width <= 0 || v.height <= 0) {
        LogUtils::d(QStringLiteral("TouchMapping: no video size (%1 x %2)").arg(v.width).arg(v.height));
        return std::nullopt;
    }
    // An empty size stands for an unknown touch area; the current resolution string is passed
    // along with it.
    const QSizeF touch = _remoteControlProvider ? QSizeF(_remoteControlProvider->deviceTouchWidth(), _remoteControlProvider->deviceTouchHeight())
                                                : QSizeF();
    return remotescreen::convertToDeviceCoordinates(local, QSizeF(m_videoView->size()), QSizeF(v.width, v.height), touch, _resolution);
}

void RemoteControlScreen::_handlePointerDown(QPointF local)
{
    if (!_remoteControlProvider)
        return;
    // Requested on each press, before the point is mapped, so the device side is prepared for the
    // gesture that follows.
    _remoteControlProvider->ensureTouchSession(_remoteControlProvider->deviceTouchWidth(), _remoteControlProvider->deviceTouchHeight());
    if (const auto point = _convertToDeviceCoordinates(local))
        _touchController->handlePointerDown(*point);
}

void RemoteControlScreen::_handlePointerMove(QPointF local)
{
    // A position that cannot be mapped is skipped and the gesture stays open, so moving on to a
    // valid position continues it.
    if (const auto point = _convertToDeviceCoordinates(local))
        _touchController->handlePointerMove(*point);
}

void RemoteControlScreen::_handlePointerUp(QPointF local)
{
    // A release must end the gesture in either case. If its position cannot be mapped the gesture
    // is cancelled, because otherwise the finger would stay down on the device.
    if (const auto point = _convertToDeviceCoordinates(local))
        _touchController->handlePointerUp(*point);
    else
        _touchController->cancelActiveGesture();
}

void RemoteControlScreen::_handlePointerCancel()
{
    LogUtils::d(QStringLiteral("TouchMapping: pointer cancelled"));
    _touchController->cancelActiveGesture();
    if (_remoteControlProvider)
        _remoteControlProvider->cancelTouchGesture(QStringLiteral("pointer_cancel"));
}

// A double click does nothing special on the device; its presses go out as ordinary touches. Here
// it only writes the video figures to the log.
void RemoteControlScreen::_onDoubleTap()
{
    LogUtils::d(QStringLiteral("TouchMapping: double tap, video parameters follow"));
    _printVideoParameters();
}

bool RemoteControlScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_videoView || watched == m_badge) {
        // Null for events that are not mouse events. It is dereferenced only in the cases whose
        // event type guarantees a mouse event.
        auto *mouse = dynamic_cast<QMouseEvent *>(event);
        // Global positions are mapped to the video view whichever widget was hit. A press at (5,
        // 5) on the badge, which sits at (16, 16), becomes (21, 21) on the picture.
        const QPointF local = mouse ? m_videoView->mapFromGlobal(mouse->globalPosition()) : QPointF();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                // Marks the gesture as ours. Moves, releases and a lost grab are acted on only
                // while this is set.
                m_pointerDown = true;
                _handlePointerDown(local);
                return true;
            }
            if (mouse->button() == Qt::BackButton) {
                _handleBack();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_pointerDown)
                _handlePointerMove(local);
            return true;
        case QEvent::MouseButtonRelease:
            if (mouse->button() == Qt::LeftButton && m_pointerDown) {
                m_pointerDown = false;
                _handlePointerUp(local);
                return true;
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (mouse->button() == Qt::LeftButton) {
                // The second press still reaches the player as a touch.
                m_pointerDown = true;
                _handlePointerDown(local);
                _onDoubleTap();
                return true;
            }
            break;
        case QEvent::UngrabMouse:
            // If the mouse grab is lost with the button down, no release will arrive, so the
            // gesture is cancelled. After an ordinary release the flag is already false and
            // nothing happens.
            if (m_pointerDown) {
                m_pointerDown = false;
                _handlePointerCancel();
            }
            break;
        default: break;
        }
    }
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // With focus in the text field these keys would not come to the page first. They are
        // handed over here, while all other keys go on to the field as typing.
        if (key->key() == Qt::Key_Escape || (key->key() == Qt::Key_Left && (key->modifiers() & Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RemoteControlScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        _handleEscape();
        return;
    }
    // Alt+Left is the usual desktop shortcut for Back, and Key_Back is the hardware or system key
    // on mobile devices.
    if ((event->key() == Qt::Key_Left && (event->modifiers() & Qt::AltModifier)) || event->key() == Qt::Key_Back) {
        _handleBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Volume

bool RemoteControlScreen::_enableGradualVolumeSliding() const
{
    // Gradual sliding is the default when the settings provider was not found.
    return m_sliderSettings ? m_sliderSettings->enableGradualVolumeSliding() : true;
}

double RemoteControlScreen::_clampRemoteVolume(double v) const
{
    // std::clamp requires that the upper bound is not below the lower one, so the maximum is
    // raised to the minimum if needed.
    return std::clamp(v, _minVolume, std::max(_minVolume, _maxVolume));
}

double RemoteControlScreen::_calculateVolumeFillHeight(double v) const
{
    return remotescreen::volumeFillHeight(v, _minVolume, _maxVolume);
}

// Closes the slider at once, or opens it after checking permission and learning the present level.
// Opening can take a while, so the page and the settings provider are tested again after each
// wait.
QCoro::Task<> RemoteControlScreen::_toggleVolumeSlider()
{
    QPointer<RemoteControlScreen> self(this);
    if (_showVolumeSlider) {
        // Stops a running ramp before the slider disappears, since it would otherwise go on
        // raising the volume unseen.
        _resetVolumeInteractionState();
        _showVolumeSlider = false;
        _rebuild();
        co_return;
    }
    QPointer<DeviceSettingsProvider> settings = m_deviceSettings;
    if (!settings)
        co_return;
    const VolumeAdjustCheck check = co_await settings->checkCanAdjustVolume();
    if (!self || m_disposed || !settings)
        co_return;
    if (!check.canAdjust) {
        ToastUtils::show(this, localizeHardcodedUiText(check.message.value_or(S::of(this).remoteControlCannotAdjustVolume())), 2000);
        co_return;
    }
    // A level is usable once its text parses as a number. The same test serves the first look, the
    // change listener and the wait.
    const auto usable = [settings] {
        if (!settings || !settings->currentVolume())
            return false;
        bool ok = false;
        settings->currentVolume()->trimmed().toDouble(&ok);
        return ok;
    };
    if (!usable()) {
        bool arrived = false;
        // The listener writes to a local variable of this coroutine, so it has to be disconnected
        // before the coroutine ends. That happens right after the wait, on failure too.
        const QMetaObject::Connection listener = connect(settings, &DeviceSettingsProvider::changed, this, [&arrived, usable] {
            if (usable())
                arrived = true;
        });
        std::optional<QString> failure;
        try {
            co_await settings->queryCurrentVolumeAboutInfo();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!failure) {
            QElapsedTimer wait;
            wait.start();
            // The query may finish before the value is reported, so the level is awaited for up to
            // 500 ms more in steps of 20 ms.
            while (self && settings && !arrived && !usable() && wait.elapsed() < 500)
                co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        disconnect(listener);
        if (failure)
            LogUtils::e(QStringLiteral("RemoteControlScreen: 查询音量失败: ") + *failure);
    }
    if (!self || m_disposed || !settings)
        co_return;
    const std::optional<QString> current = settings->currentVolume();
    // A missing or empty level stops the opening. Text that is present but not a number passes
    // this check and is read as 0 further down.
    if (!current || current->trimmed().isEmpty()) {
        ToastUtils::show(this, S::of(this).remoteControlDecoderError(), 2000);
        co_return;
    }
    bool okMax = false;
    double max = settings->maxVolumeLimit() ? settings->maxVolumeLimit()->trimmed().toDouble(&okMax) : 0;
    if (!okMax)
        max = 0;
    // A missing or unreadable limit has become 0, the top of the scale, and other values are
    // forced into -64 to 0.
    max = std::clamp(max, -64.0, 0.0);
    bool okCur = false;
    double value = current->trimmed().toDouble(&okCur);
    if (!okCur)
        value = 0;
    _resetVolumeInteractionState();
    _minVolume = -64;
    _maxVolume = max;
    // The device counts from 0 to 64 and the slider from -64 to 0, so 64 is subtracted: a device
    // level of 50 shows as -14. With a limit of -20 the same level would show as -20.
    _currentVolume = std::clamp(value - 64, -64.0, max);
    _showVolumeSlider = true;
    _rebuild();
}

// Every change of level by button, drag or ramp ends here, so the limits, the repaint and the
// sending are kept in one place.
void RemoteControlScreen::_setCurrentVolume(double v)
{
    v = _clampRemoteVolume(v);
    // Differences too small to matter are not sent, which spares the device repeated commands
    // while the pointer rests.
    if (std::abs(v - _currentVolume) < 0.0001)
        return;
    _currentVolume = v;
    if (m_volume)
        m_volume->update();
    // Sends run from input and timer events, never from inside a paint or a layout pass.
    QPointer<DeviceSettingsProvider> settings = m_deviceSettings;
    if (!settings)
        return;
    try {
        // Converts back to the device scale, the reverse of the step in _toggleVolumeSlider: -14
        // is sent as 50.
        settings->updateDeviceVolume(true, 64 + v);
    } catch (const std::exception &error) {
        LogUtils::e(QStringLiteral("RemoteControlScreen: 发送音量失败: ") + QString::fromUtf8(error.what()));
    }
}

void RemoteControlScreen::_adjustVolumeBy(double delta)
{
    // A running ramp has to stop first, or its next tick would pull the level on towards the old
    // target.
    _stopVolumeRamp();
    _clearVolumePressPreview();
    _setCurrentVolume(_currentVolume + delta);
}

void RemoteControlScreen::_handleVolumePointerDown(QPointF trackPosition)
{
    // A press that never saw its release is closed before a new one begins.
    if (_volumePointerStart)
        _stopVolumeInteraction();
    _volumePointerStart = trackPosition;
    _isDraggingVolume = false;
    // Pressing the track already sets a target; a drag that follows only changes it.
    _updateVolumeTarget(remotescreen::volumeAtTrackOffset(trackPosition.y(), _minVolume, _maxVolume));
}

void RemoteControlScreen::_handleVolumePointerMove(QPointF trackPosition)
{
    if (!_volumePointerStart)
        return;
    if (!_isDraggingVolume) {
        // Movement below 8 pixels, measured vertically, still counts as a press, so a shaky finger
        // does not disturb the ramp begun by it.
        if (std::abs(trackPosition.y() - _volumePointerStart->y()) < 8)
            return;
        _isDraggingVolume = true;
        _stopVolumeRamp();
    }
    _updateVolumeDragTarget(remotescreen::volumeAtTrackOffset(trackPosition.y(), _minVolume, _maxVolume));
}

void RemoteControlScreen::_handleVolumePointerUp(QPointF trackPosition)
{
    if (!_volumePointerStart)
        return;
    if (_isDraggingVolume) {
        const double v = _clampRemoteVolume(remotescreen::volumeAtTrackOffset(trackPosition.y(), _minVolume, _maxVolume));
        // Releasing a drag may lower the level at once but does not raise it. With the level at
        // -30, letting go at -20 leaves it at -30, the point the ramp had reached.
        if (v <= _currentVolume)
            _updateVolumeDragTarget(v);
    }
    _stopVolumeInteraction();
}

void RemoteControlScreen::_stopVolumeInteraction()
{
    _volumePointerStart.reset();
    _isDraggingVolume = false;
    // Ends the ramp where it stands; letting go means that the level rises no further.
    _stopVolumeRamp();
    _setVolumePressPreview(std::nullopt);
}

// Drops the whole interaction without fading or repainting, for use when the slider closes, opens
// or is destroyed.
void RemoteControlScreen::_resetVolumeInteractionState()
{
    _stopVolumeRamp();
    _volumePressPreviewDismiss.stop();
    _volumeRampTarget.reset();
    _volumePressPreview.reset();
    _dismissingVolumePreview.reset();
    _volumePointerStart.reset();
    _lastVolumeRampElapsed.reset();
    _isDraggingVolume = false;
}

void RemoteControlScreen::_updateVolumeTarget(double v)
{
    v = _clampRemoteVolume(v);
    _setVolumePressPreview(v);
    // Raising is gradual and lowering is immediate: a higher target starts the ramp, while a lower
    // one is set directly and needs no preview.
    if (v > _currentVolume) {
        _startVolumeRamp(v);
    } else {
        _stopVolumeRamp();
        _setCurrentVolume(v);
        _clearVolumePressPreview();
    }
}

void RemoteControlScreen::_updateVolumeDragTarget(double v)
{
    v = _clampRemoteVolume(v);
    // With gradual sliding a drag follows the same rule as a press. Without it the level follows
    // the pointer in both directions.
    if (_enableGradualVolumeSliding()) {
        _updateVolumeTarget(v);
        return;
    }
    _stopVolumeRamp();
    _clearVolumePressPreview();
    _setCurrentVolume(v);
}

void RemoteControlScreen::_startVolumeRamp(double target)
{
    _volumeRampTarget = _clampRemoteVolume(target);
    if (std::abs(*_volumeRampTarget - _currentVolume) < 0.001)
        return;
    // A ramp already running keeps its clock and only takes the new target, so dragging does not
    // restart the timing with each move.
    if (!_volumeRampTicker.isActive()) {
        _lastVolumeRampElapsed.reset();
        _volumeRampClock.start();
        _volumeRampTicker.start();
    }
}

void RemoteControlScreen::_stopVolumeRamp()
{
    _volumeRampTicker.stop();
    _volumeRampTarget.reset();
    _lastVolumeRampElapsed.reset();
}

// Moves the level by the time that has passed since the last tick, at 14 units per second. A tick
// of 16 ms adds 0.224, and a rise from -30 to -16 takes one second.
void RemoteControlScreen::_handleVolumeRampTick(qint64 elapsedMs)
{
    if (!_volumeRampTarget) {
        _stopVolumeRamp();
        return;
    }
    const std::optional<qint64> previous = _lastVolumeRampElapsed;
    _lastVolumeRampElapsed = elapsedMs;
    // The first tick only records the time, since there is no earlier tick to measure from.
    if (!previous)
        return;
    const double dt = double(elapsedMs - *previous) / 1000.0;
    if (!(dt > 0))
        return;
    const double target = *_volumeRampTarget;
    if (target - _currentVolume > 0.0001) {
        // min keeps a long step from passing the target; a tick delayed by 100 ms would add 1.4
        // units.
        const double next = std::min(target, _currentVolume + 14 * dt);
        // On the last step the preview is removed before the level is set, so the repaint caused
        // by _setCurrentVolume already shows the final state.
        if (std::abs(target - next) < 0.0001)
            _volumePressPreview.reset();
        _setCurrentVolume(next);
        if (std::abs(target - next) < 0.0001)
            _stopVolumeRamp();
        return;
    }
    // Reached when the level is already at or above the target: it is set exactly and the ramp
    // ends.
    _volumePressPreview.reset();
    _setCurrentVolume(target);
    _stopVolumeRamp();
}

void RemoteControlScreen::_setVolumePressPreview(std::optional<double> v)
{
    // An unchanged value is ignored. An empty value goes on, because it asks for the fade below.
    if (v == _volumePressPreview && v)
        return;
    if (!v) {
        // The dismiss: a preview above the level fades down to it over 180 ms.
        if (!_volumePressPreview)
            return;
        const double preview = *_volumePressPreview;
        _volumePressPreview.reset();
        // The fade runs only when the preview stands more than one pixel above the level; a
        // smaller difference could not be seen.
        if (_calculateVolumeFillHeight(preview) - _calculateVolumeFillHeight(_currentVolume) > 1) {
            _dismissingVolumePreview = preview;
            _volumePressPreviewClock.start();
            _volumePressPreviewDismiss.start();
        } else {
            _volumePressPreviewDismiss.stop();
        }
        if (m_volume)
            m_volume->update();
        return;
    }
    _volumePressPreviewDismiss.stop();
    _dismissingVolumePreview.reset();
    _volumePressPreview = v;
    if (m_volume)
        m_volume->update();
}

// Removes the preview and a running fade at once, for changes where the level itself jumps to its
// new place.
void RemoteControlScreen::_clearVolumePressPreview()
{
    if (!_volumePressPreview && !_dismissingVolumePreview)
        return;
    _volumePressPreviewDismiss.stop();
    _volumePressPreview.reset();
    _dismissingVolumePreview.reset();
    if (m_volume)
        m_volume->update();
}

// ---- Layout

void RemoteControlScreen::_togglePanelMinimized()
{
    // _showVolumeSlider is left as it is, so a slider hidden together with the panel comes back
    // when the panel is opened again.
    _isPanelMinimized = !_isPanelMinimized;
    _rebuild();
}

void RemoteControlScreen::_moveMinimizedButton(QPointF topLeft)
{
    // Keeps 56 pixels of room for the button: on a page 800 wide the left edge stays between 0 and
    // 744. On a page narrower than 56 the inner max makes it 0, which keeps the clamp bounds in
    // order.
    _minimizedButtonLeft = std::clamp(topLeft.x(), 0.0, std::max(0.0, double(width()) - 56));
    _minimizedButtonTop = std::clamp(topLeft.y(), 0.0, std::max(0.0, double(height()) - 56));
    _layoutChildren();
}

// Names the view to show, with the first matching case winning: connecting without a kept picture,
// then an error, then no stream, then video. A kept picture during a reconnect therefore ends up
// as video with the badge on top.
QString RemoteControlScreen::phaseName() const
{
    const RemoteControlState state = _remoteControlProvider ? _remoteControlProvider->state() : RemoteControlState::disconnected;
    if (_isConnecting && state != RemoteControlState::streaming && !_preserveRendererDuringReconnect)
        return QStringLiteral("connecting");
    if (_errorMessage)
        return QStringLiteral("error");
    if (!_hasRendererStream())
        return QStringLiteral("waiting");
    return QStringLiteral("video");
}

// Derives everything visible from the current flags, so it can be called after each change without
// knowing what changed.
void RemoteControlScreen::_rebuild()
{
    if (m_disposed)
        return;
    const remotescreen::RemotePalette palette = remotescreen::RemotePalette::of(this);
    const S &s = S::of(this);
    const QString phase = phaseName();
    // The page's own background shows only through a theme change; the quality indicator's
    // updates every few seconds must not repaint the picture.
    const bool themeChanged = m_videoView->placeholderColor() != palette.background;
    m_videoView->setPlaceholderColor(palette.background);
    if (phase == QLatin1String("connecting")) {
        m_status->show(remotescreen::StatusView::Phase::connecting, s.remoteControlConnectingDevice(), QString(), palette);
    } else if (phase == QLatin1String("error")) {
        // The error text can be dereferenced here because phaseName returns this phase only when
        // _errorMessage is set.
        m_status->show(remotescreen::StatusView::Phase::error, localizeHardcodedUiText(*_errorMessage), QString(), palette);
    } else if (phase == QLatin1String("waiting")) {
        const std::optional<QString> sessionError = _remoteControlProvider ? _remoteControlProvider->errorMessage() : std::nullopt;
        m_status->show(remotescreen::StatusView::Phase::waiting, isLive() ? s.remoteControlWaitingScreen() : s.remoteControlDeviceNotConnected(),
                       sessionError ? localizeHardcodedUiText(*sessionError) : QString(), palette);
    }
    const bool video = phase == QLatin1String("video");
    m_status->setVisible(!video);
    m_videoView->setVisible(video);
    // The badge stands for a reconnect behind a picture; without a picture the status view reports
    // the same state.
    m_badge->setVisible(video && _isConnecting);
    m_panel->setVisible(!_isPanelMinimized);
    m_minimized->setVisible(_isPanelMinimized);
    m_volume->setVisible(_showVolumeSlider && !_isPanelMinimized);
    // The panel is refreshed before the layout, which reads its size hint.
    m_panel->refresh();
    _layoutChildren();
    if (themeChanged)
        update();
}

void RemoteControlScreen::_layoutChildren()
{
    const double W = width();
    const double H = height();
    m_status->setGeometry(rect());
    m_videoView->setGeometry(rect());
    m_badge->move(16, 16);
    const double P = remotescreen::panelWidth(W);
    m_panel->setPanelWidth(P);
    const double top = 0.02 * H;
    const double right = std::min(0.02 * W, 0.15 * W);
    const double bottom = 16;
    const double maxHeight = H - top - bottom;
    const QSize hint = m_panel->sizeHint();
    // The panel takes its preferred height, up to the room between the margins, and is centred
    // there. On a page 720 high the room is 689.6, so a panel of 400 starts at 159.
    const double panelH = std::min(double(hint.height()), std::max(0.0, maxHeight));
    m_panel->setGeometry(int(W - right - m_panel->width()), int(top + std::max(0.0, (maxHeight - panelH) / 2)), m_panel->width(), int(panelH));
    // A button that was not moved sits at the right edge, a fifth of the way down. A moved one is
    // clamped again, because the page may have shrunk since.
    const double left = _minimizedButtonLeft.value_or(W - 56);
    const double mtop = _minimizedButtonTop.value_or(H / 5);
    m_minimized->move(int(std::clamp(left, 0.0, std::max(0.0, W - 56))), int(std::clamp(mtop, 0.0, std::max(0.0, H - 56))));
    // Placed to the left of the panel with a gap of 10 pixels and centred for a height of 265: on
    // a page 720 high its top is at 227.
    m_volume->move(int(W - (P + 0.02 * W + 10) - remotescreen::VolumeControl::kWidth), int(std::max((H - 265) / 2, 0.0)));
    // Raising repaints what lies under the raised widget, the picture included: only when the
    // order is not already badge, volume, panel, folded button on top.
    const QObjectList &children = this->children();
    QList<QWidget *> stack;
    // Qt keeps child widgets in stacking order with the topmost last, so walking backwards
    // collects the four on top. Child windows such as dialogs are not part of that stack and are
    // passed over.
    for (auto it = children.crbegin(); it != children.crend() && stack.size() < 4; ++it)
        if (auto *w = qobject_cast<QWidget *>(*it); w && !w->isWindow())
            stack.prepend(w);
    const QList<QWidget *> order{m_badge, m_volume, m_panel, m_minimized};
    // When the order does not match, raising the four in turn restores it, with the last one
    // raised ending on top.
    if (stack != order)
        for (QWidget *w : order)
            w->raise();
}

void RemoteControlScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size changes positions but not the phase, so the layout alone is enough.
    _layoutChildren();
}

void RemoteControlScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the full rectangle on each paint, as the opaque paint attribute set in the constructor
    // requires.
    painter.fillRect(rect(), remotescreen::RemotePalette::of(this).background);
}
