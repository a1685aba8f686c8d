/*
 * Follows the app between foreground and background and keeps its picture of the player current
 * while it is in front. A return from the background runs a workflow that checks the main
 * connection, and a repeating poll reads remote input, the current track and its progress, which
 * end up in the music provider. m_backgroundedAtMs tells a real return from a passing
 * interruption. m_isReconnectInProgress and m_isCurrentPlayingRefreshInFlight keep runs from
 * overlapping. The device key taken at the start of a refresh lets replies be dropped once another
 * device is current.
 */
#include "my_app.h"

#include "my_app_connectivity.h"
#include "my_app_p.h"
#include "my_app_remote_input.h"

#include "core/utils/flag_text.h"
#include "core/utils/peer_time.h"
#include "core/utils/task_utils.h"
#include "data/models/current_playlist_response.h"
#include "data/models/json_value_readers.h"
#include "data/models/music_model.h"
#include "data/models/now_playing_snapshot.h"
#include "data/services/device_clients.h"
#include "providers/multi_room_provider.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "core/services/update_download_provider.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>

using Json = nlohmann::ordered_json;

namespace {

// Milliseconds since the first call, from a clock that changes to the system time do not move. The
// first value is about 0, so only differences mean anything, and a missing time has to be an empty
// optional and not 0.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

QString boolText(std::optional<bool> value)
{
    return value ? flagText(*value) : QStringLiteral("null");
}

QString progressLine(const QString &head, const QString &reason, qint64 current, qint64 duration, std::optional<bool> playing)
{
    // The head must end with an opening bracket, which is closed after the reason: "...(" with
    // poll_2s gives "...(poll_2s): current=1200ms, duration=0ms, isPlaying=null".
    return head + reason + QStringLiteral("): current=") + QString::number(current) + QStringLiteral("ms, duration=")
           + QString::number(duration) + QStringLiteral("ms, isPlaying=") + boolText(playing);
}

} // namespace

// ---- progress-map readers: the first alias with a usable value wins ----

namespace progressmap {

std::optional<QString> readString(const Json &map, std::initializer_list<const char *> aliases)
{
    for (const char *alias : aliases) {
        const Json *it = JsonValueReaders::_readPresent(map, alias);
        if (!it)
            continue;
        QString text;
        // Values that are not text are turned into text. Integers are tested before numbers in
        // general, because the double form would shorten 1000000 to 1e+06; arrays and objects
        // become their JSON text.
        if (it->is_string())
            text = QString::fromStdString(it->get<std::string>());
        else if (it->is_boolean())
            text = flagText(it->get<bool>());
        else if (it->is_number_integer())
            text = QString::number(it->get<qint64>());
        else if (it->is_number())
            text = QString::number(it->get<double>());
        else
            text = QString::fromStdString(it->dump());
        text = text.trimmed();
        // Blank text and the word null in any case count as missing, so {"packageName": " ",
        // "package_name": "abc"} yields abc.
        if (!text.isEmpty() && text.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
            return text;
    }
    return std::nullopt;
}

std::optional<qint64> readInt(const Json &map, std::initializer_list<const char *> aliases)
{
    for (const char *alias : aliases) {
        const Json *it = JsonValueReaders::_readPresent(map, alias);
        if (!it)
            continue;
        if (it->is_number_integer())
            return it->get<qint64>();
        if (it->is_number_float()) {
            const double value = it->get<double>();
            // A value that is not finite has no integer form, so the next alias is tried.
            if (std::isfinite(value))
                return JsonValueReaders::truncateReal(value);
            continue;
        }
        if (it->is_string()) {
            QString text = QString::fromStdString(it->get<std::string>()).trimmed();
            bool ok = false;
            qint64 value = 0;
            // The sign is taken off first so that a hex prefix behind it is still recognised:
            // "-0x10" leaves "0x10", reads as 16 and returns -16.
            const bool negative = text.startsWith(QLatin1Char('-'));
            QString digits = (negative || text.startsWith(QLatin1Char('+'))) ? text.mid(1) : text;
            // Decimal text must be digits throughout, so "12.5", "+-5" and an empty string are
            // refused here.
            if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                value = digits.mid(2).toLongLong(&ok, 16);
            else if (!digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); }))
                value = digits.toLongLong(&ok, 10);
            // Unreadable text and numbers too large for 64 bits leave ok false, and the search
            // goes on with the next alias.
            if (ok)
                return negative ? -value : value;
        }
    }
    return std::nullopt;
}

std::optional<bool> readBool(const Json &map, std::initializer_list<const char *> aliases)
{
    // The test is whether a flag was found and not whether it is true, so a false under the first
    // alias ends the search.
    for (const char *alias : aliases)
        if (const std::optional<bool> flag = JsonValueReaders::_readFlag(JsonValueReaders::_readPresent(map, alias)))
            return flag;
    return std::nullopt;
}

} // namespace progressmap

// ---- lifecycle ----

void MyApp::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (m_disposed)
        return;
    // Taken before it is overwritten below; it serves the resume log line.
    const std::optional<AppLifecycleState> previous = m_lastLifecycleState;
    // Set before the switch, because starting the poll on resume tests this flag. Inactive clears
    // it too, although the window may still be showing.
    m_isAppInForeground = state == AppLifecycleState::resumed;
    m_lastLifecycleState = state;
    // The room-link poll rests in the background, as the foreground poll does.
    if (state != AppLifecycleState::inactive)
        m_multiRoomProvider->setForeground(m_isAppInForeground);
    switch (state) {
    case AppLifecycleState::resumed:
        m_mdnsDeviceProvider->setAppForeground(true);
        runDetached(m_updateDownloadProvider->initialize(), QStringLiteral("update download status"));
        _startCurrentPlayingHttpPolling(QStringLiteral("app_resumed"));
        _consumePendingStartupAutoConnectFailureRedirect();
        // Empty when the app was merely inactive, for instance under a passing system window. The
        // connection check is then skipped, since the app was never hidden or paused.
        if (!m_backgroundedAtMs) {
            log(QStringLiteral("[DezarOdazeru] Resume ignored (transient UI), previous=")
                + (previous ? appLifecycleStateName(*previous) : QStringLiteral("null")));
        } else {
            log(QStringLiteral("[DezarOdazeru] App resumed, validating WebSocket state"));
            runDetached(_handleAppResumed(), QStringLiteral("resume workflow"));
        }
        break;
    case AppLifecycleState::inactive:
        // The poll is not stopped here. Its next tick finds the foreground flag down and stops it,
        // unless the app has resumed by then.
        log(QStringLiteral("[DezarOdazeru] App inactive, preparing for background"));
        break;
    case AppLifecycleState::hidden:
        m_mdnsDeviceProvider->setAppForeground(false);
        _stopCurrentPlayingHttpPolling(QStringLiteral("app_hidden"));
        // An earlier time is kept, so hidden never shortens the measured absence. Paused below
        // does set it anew: hidden at 1000 and paused at 1500 counts from 1500.
        if (!m_backgroundedAtMs)
            m_backgroundedAtMs = monotonicMs();
        log(QStringLiteral("[DezarOdazeru] App hidden"));
        break;
    case AppLifecycleState::paused:
        m_mdnsDeviceProvider->setAppForeground(false);
        _stopCurrentPlayingHttpPolling(QStringLiteral("app_paused"));
        // The desktop needs no foreground keep-alive; the line is kept for the log's readers.
        log(QStringLiteral("[DezarOdazeru] App paused, scheduling foreground keep-alive"));
        m_backgroundedAtMs = monotonicMs();
        break;
    case AppLifecycleState::detached:
        m_mdnsDeviceProvider->markAppDetached();
        _stopCurrentPlayingHttpPolling(QStringLiteral("app_detached"));
        log(QStringLiteral("[DezarOdazeru] App detached, cleaning up resources"));
        // The device provider is disconnected at once, while the other disconnect has to be
        // awaited and so runs as a detached task.
        m_deviceProvider->disconnectDevice();
        runDetached(_disconnectDeviceOnDetach(), QStringLiteral("detached disconnect"));
        // The connectivity listener tests this flag on each call, so it does nothing from here on,
        // even before the fan-out is given an empty one.
        m_connectivity->m_connectivitySubscribed = false;
        if (m_connectivityFanOut)
            static_cast<ConnectivityFanOut *>(m_connectivityFanOut.get())->setRootListener({});
        break;
    }
}

QCoro::Task<> MyApp::_disconnectDeviceOnDetach()
{
    QPointer<MyApp> self(this);
    // The flag and the signal below bracket the disconnect, so other code can tell that it is
    // still running and learn when it ends.
    m_isDetachCleanupRunning = true;
    std::exception_ptr failure;
    try {
        // Bounded by the connection manager's own limit for telling the player.
        co_await m_mdnsDeviceProvider->disconnectDevice();
    } catch (...) {
        // Held back so that the flag is cleared and the signal sent on failure as well; the
        // exception is then passed on to whoever runs the task.
        failure = std::current_exception();
    }
    if (self) {
        m_isDetachCleanupRunning = false;
        Q_EMIT detachCleanupFinished();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> MyApp::_handleAppResumed()
{
    if (_isManualDeviceSelectionActive()) {
        hideGlobalConnectingDialog();
        co_return;
    }
    // Shared with the network-restore and delegated runs. Whichever raised it goes on, and this
    // resume starts no second check.
    if (m_isReconnectInProgress) {
        log(QStringLiteral("[DezarOdazeru] App resumed: 已有重连进行中，跳过"));
        co_return;
    }
    QPointer<MyApp> self(this);
    m_isReconnectInProgress = true;
    // The number is compared again after the waits below, so a workflow that has been overtaken
    // gives up its remaining steps.
    const int generation = m_httpAutoConnectWorkflowGeneration;
    bool dialogShown = false;
    std::exception_ptr failure;
    try {
        // One pass only; each break leads to the cleanup after the try block, which lowers the
        // flag and settles the dialog.
        do {
            if (!_isHttpAutoConnectWorkflowCurrent(generation))
                break;
            // Whole seconds, rounded down: 12900 ms in the background is logged as 12.
            const qint64 away = m_backgroundedAtMs ? (monotonicMs() - *m_backgroundedAtMs) / 1000 : 0;
            log(rootlog::join(QStringLiteral("[DezarOdazeru] App was in background for: "), QString::number(away), QStringLiteral("s")));
            co_await _waitForUiReady();
            if (!self || !_isHttpAutoConnectWorkflowCurrent(generation))
                break;
            // Checked after the wait, as a DAC session may have begun meanwhile; it does not need
            // the HTTP connection check.
            if (_isDacSessionActive()) {
                hideGlobalConnectingDialog();
                break;
            }
            // The result is remembered because the cleanup treats a dialog asked for by this run
            // differently.
            dialogShown = co_await _shouldShowConnectingDialogOnResume();
            if (!self || !_isHttpAutoConnectWorkflowCurrent(generation))
                break;
            if (dialogShown)
                showGlobalConnectingDialog();
            log(QStringLiteral("[DezarOdazeru] App resume: checking HTTP main connection"));
            co_await m_mdnsDeviceProvider->checkAndReconnectMainConnectionIfNeeded(HttpMainConnectionOrigin::resumeAuto);
            if (!self || !_isHttpAutoConnectWorkflowCurrent(generation))
                break;
            co_await m_deviceSettingsProvider->refreshIfIdle(QStringLiteral("应用恢复"));
            if (!self)
                break;
            log(QStringLiteral("[DezarOdazeru] Resume connection workflow completed"));
        } while (false);
    } catch (...) {
        // Not logged here, since the app may be gone by the time the exception arrives.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        log(rootlog::join(QStringLiteral("[DezarOdazeru] Resume workflow failed: "), errorText(failure)));
    // A working path or DAC connection takes the dialog down whoever opened it. Otherwise the
    // decision goes to _maybeHideGlobalConnectingDialog, and only if this run asked for the
    // dialog.
    if (isHttpMainPathUsable() || m_dacDeviceProvider->isConnected())
        hideGlobalConnectingDialog();
    else if (dialogShown)
        _maybeHideGlobalConnectingDialog();
    // Cleared once the return has been dealt with, so a later resume from a mere interruption does
    // not repeat this workflow.
    m_backgroundedAtMs.reset();
    m_isReconnectInProgress = false;
    Q_EMIT reconnectWorkflowFinished();
}

QCoro::Task<bool> MyApp::_shouldShowConnectingDialogOnResume()
{
    if (_isDacSessionActive() || _isManualDeviceSelectionActive())
        co_return false;
    if (!m_mdnsDeviceProvider->currentDevice()) {
        // With no current device there is something to connect to only if one was saved; otherwise
        // no dialog is wanted.
        const std::optional<QVariantMap> saved = co_await m_mdnsDeviceProvider->getLastConnectedDevice();
        co_return saved.has_value();
    }
    const MdnsDeviceProvider &p = *m_mdnsDeviceProvider;
    // False only when no connection attempt is running, the device is reachable and the HTTP
    // connection stands. A connected device with a new attempt under way still gives true.
    co_return !(!p.isConnecting() && p.isDeviceReachable() && p.isHttpMainConnected());
}

// ---- the 2-second foreground poll ----

bool MyApp::_shouldPollForegroundDeviceState() const
{
    // Tested again at start, at each tick and in the poll itself, so losing the connection or the
    // foreground ends the polling without a separate call.
    return mounted() && m_isAppInForeground && isHttpMainPathUsable();
}

bool MyApp::_shouldRefreshPlaybackViaHttp() const
{
    // Narrower than the poll condition: with a DAC session in front, remote input is still polled
    // but the track and progress are left alone.
    return _shouldPollForegroundDeviceState() && !_isDacSessionInFront();
}

void MyApp::_startCurrentPlayingHttpPolling(const QString &reason)
{
    // A start that cannot be honoured acts as a stop, so a timer left from before does not go on
    // running.
    if (!_shouldPollForegroundDeviceState()) {
        _stopCurrentPlayingHttpPolling(reason + QStringLiteral(":not_available"));
        return;
    }
    // A running poll is left as it is, so calling this repeatedly neither shifts its rhythm nor
    // adds another initial read.
    if (m_foregroundPollTimer)
        return;
    const qint64 seconds = m_options.timings.foregroundPoll.count() / 1000;
    log(QStringLiteral("[DezarOdazeru] HTTP前台设备轮询启动(") + reason + QStringLiteral("): interval=") + QString::number(seconds)
        + QStringLiteral("s"));
    // The first read happens now; the first tick comes one interval later.
    runDetached(_pollForegroundDeviceState(reason + QStringLiteral(":initial")), QStringLiteral("foreground poll"));
    // Each tick arms the next one a whole interval later: a tick that comes late (the UI thread
    // was held) is not followed by one that catches up early, so two reads of the device are
    // never closer than the interval.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(m_options.timings.foregroundPoll);
    m_foregroundPollTimer = timer;
    connect(timer, &QTimer::timeout, this, [this, timer] {
        // Guards against a timeout from a timer that has since been dropped or replaced.
        if (m_foregroundPollTimer != timer)
            return;
        if (!_shouldPollForegroundDeviceState()) {
            _stopCurrentPlayingHttpPolling(QStringLiteral("poll_condition_changed"));
            return;
        }
        // Armed before the poll begins, so a slow reply does not stretch the interval. A tick that
        // lands during such a reply is caught by the in-flight flags.
        timer->start();
        runDetached(_pollForegroundDeviceState(QStringLiteral("poll_2s")), QStringLiteral("foreground poll"));
    });
    timer->start();
}

void MyApp::_stopCurrentPlayingHttpPolling(const QString &reason)
{
    // With no timer there is nothing to stop and nothing is logged, which lets callers stop
    // without asking first.
    if (!m_foregroundPollTimer)
        return;
    // A read already in flight is not cancelled; it runs on and does its own checks when the reply
    // arrives.
    dropTimer(m_foregroundPollTimer);
    log(QStringLiteral("[DezarOdazeru] HTTP前台设备轮询停止: ") + reason);
}

// The reason is taken by value because the coroutine outlives the caller's temporary string.
QCoro::Task<> MyApp::_pollForegroundDeviceState(QString reason)
{
    if (!_shouldPollForegroundDeviceState())
        co_return;
    QPointer<MyApp> self(this);
    // The two halves run side by side; each keeps its own in-flight flag.
    QCoro::Task<> input = m_remoteInput->_pollRemoteInputViaHttp(reason);
    // Decided once the input half has started, as a QCoro task begins running when it is called.
    const bool refresh = _shouldRefreshPlaybackViaHttp();
    if (refresh) {
        QCoro::Task<> playing = _refreshCurrentPlayingViaHttp(reason);
        co_await playing;
    }
    // The signal waits for both halves, so a cycle counts as finished only when input and playback
    // are done.
    co_await input;
    if (self)
        Q_EMIT foregroundPollCycleFinished();
}

QCoro::Task<> MyApp::_refreshCurrentPlayingViaHttp(QString reason)
{
    DeviceClients &api = m_clients;
    // A list being loaded has priority over this read. The refresh is skipped and not queued,
    // since the next tick tries again.
    if (api.http().musicListLoadingCount() > 0) {
        log(rootlog::join(QStringLiteral("[DezarOdazeru] 单曲列表正在加载，暂停HTTP当前播放轮询: "), reason));
        co_return;
    }
    // Overlapping refreshes are dropped, so an older reply cannot be applied after a newer one
    // through this path.
    if (m_isCurrentPlayingRefreshInFlight) {
        log(rootlog::join(QStringLiteral("[DezarOdazeru] HTTP当前播放同步跳过，已有请求进行中: "), reason));
        co_return;
    }
    const std::optional<QString> currentKey = currentDeviceKey();
    if (_isDacSessionInFront() || !isHttpMainPathUsable() || !currentKey)
        co_return;
    // A copy of the key at the start. Replies are checked against it, because the current device
    // can change during any wait.
    const QString key = *currentKey;
    QPointer<MyApp> self(this);
    m_isCurrentPlayingRefreshInFlight = true;
    std::exception_ptr failure;
    try {
        do {
            co_await _waitForUiReady();
            // All the earlier conditions are tested again, as each of them may have changed while
            // waiting for the UI.
            if (!self || m_disposed || _isDacSessionInFront() || api.http().musicListLoadingCount() > 0 || !_isCurrentCorviDevice(key))
                break;
            const std::optional<ServiceCapabilities> &caps = m_mdnsDeviceProvider->serviceCapabilities();
            // Worked out before the next wait, so the capabilities reference is not read after it.
            // Missing capabilities mean the older route.
            const bool v2 = caps && caps->supportsHttpNowPlayingV2();
            m_musicProvider->configureHttpNowPlayingV2(v2);
            if (v2) {
                // Read through the connection manager, which keeps the accepted snapshot: the playback
                // commands take the playing app's context from it.
                const std::optional<NowPlayingSnapshot> snapshot = co_await m_mdnsDeviceProvider->playbackCommands().getNowPlayingV2(true);
                if (!self)
                    break;
                // The answer belongs to the device that was asked; after a switch it would put the
                // former device's track on the new one.
                if (!_isCurrentCorviDevice(key)) {
                    log(rootlog::join(QStringLiteral("[DezarOdazeru] 丢弃旧设备的now-playing v2响应: "), reason));
                    break;
                }
                if (!snapshot) {
                    log(rootlog::join(QStringLiteral("[DezarOdazeru] HTTP now-playing v2同步无返回: "), reason));
                    break;
                }
                // The snapshot is applied first, then its progress is handed on as already loaded,
                // so track and position come from one reply and no second request is made.
                m_musicProvider->applyNowPlayingV2Contract(*snapshot);
                co_await _refreshPlaybackProgressViaHttp(snapshot->toMusicModel(), reason, key, snapshot->toProgressMap(),
                                                         snapshot->clientRequestStartedAtElapsedMs);
                break;
            }
            // Through the connection manager, which skips the read while the queue sheet pages the queue.
            const std::optional<CurrentPlaylistItem> item = co_await m_mdnsDeviceProvider->playbackCommands().getCurrentPlayingMusic(true);
            if (!self)
                break;
            if (!_isCurrentCorviDevice(key)) {
                log(rootlog::join(QStringLiteral("[DezarOdazeru] 丢弃旧设备的当前播放响应: "), reason));
                break;
            }
            // Loading may have started during the read, so the further request for progress is
            // left out.
            if (api.http().musicListLoadingCount() > 0) {
                log(rootlog::join(QStringLiteral("[DezarOdazeru] 单曲列表已开始加载，跳过HTTP播放进度轮询: "), reason));
                break;
            }
            std::optional<MusicModel> model;
            if (!item) {
                log(rootlog::join(QStringLiteral("[DezarOdazeru] HTTP当前播放同步无返回: "), reason));
            } else {
                MusicModel converted = item->toMusicModel();
                // An item with neither title nor path names no track. The model stays empty and
                // the existing track data is not overwritten by it, but progress is still read.
                if (converted.displayTitle().trimmed().isEmpty() && converted.path().trimmed().isEmpty())
                    log(rootlog::join(QStringLiteral("[DezarOdazeru] HTTP当前播放同步返回空歌曲: "), reason));
                else
                    model = converted;
            }
            // No progress is passed, so the callee fetches it. This route has no request start
            // time to give and passes 0.
            co_await _refreshPlaybackProgressViaHttp(model, reason, key, std::nullopt, 0);
        } while (false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        log(rootlog::join(QStringLiteral("[DezarOdazeru] HTTP当前播放同步失败("), reason, QStringLiteral("): "), errorText(failure)));
    // Lowered on success, early exit and failure; while it is up, each further refresh is skipped.
    m_isCurrentPlayingRefreshInFlight = false;
}

QCoro::Task<> MyApp::_refreshPlaybackProgressViaHttp(std::optional<MusicModel> model, QString reason, QString key,
                                                     std::optional<Json> preloadedProgress, qint64 clientRequestStartedAtElapsedMs)
{
    QPointer<MyApp> self(this);
    std::optional<Json> progress = std::move(preloadedProgress);
    if (!progress) {
        // Without a current device nothing is requested, and the empty progress is handled below
        // like a missing reply.
        const std::optional<ServiceInfo> &device = m_mdnsDeviceProvider->currentDevice();
        if (device)
            progress = co_await m_clients.playback().getMusicProgress(device->address);
        if (!self)
            co_return;
    }
    // Tested for preloaded progress too, so nothing from a former device gets through by either
    // route.
    if (!_isCurrentCorviDevice(key)) {
        log(rootlog::join(QStringLiteral("[DezarOdazeru] 丢弃旧设备的播放进度响应: "), reason));
        co_return;
    }
    if (!progress || !progress->is_object()) {
        log(rootlog::join(QStringLiteral("[DezarOdazeru] HTTP播放进度同步无返回: "), reason));
        // The track can be applied without progress. Having no source in a reply, the check uses
        // the package the music provider currently holds as active.
        _syncHttpCurrentMetadataIfSourceMatches(model, clientRequestStartedAtElapsedMs, m_musicProvider->activePlaybackPackageName(),
                                                reason);
        co_return;
    }
    _applyProgressMap(model, *progress, reason, clientRequestStartedAtElapsedMs);
}

void MyApp::_applyProgressMap(const std::optional<MusicModel> &model, const Json &progress, const QString &reason,
                              qint64 clientRequestStartedAtElapsedMs)
{
    using namespace progressmap;
    // Kept optional: an absent field is not the same as a stated false, and only the latter can
    // lead to the inactive branch.
    const std::optional<bool> hasActive = readBool(progress, {"hasActivePlayback", "has_active_playback"});
    // Times out of range read as 0, as missing ones do.
    const qint64 current = PeerTime::ms(readInt(progress, {"current", "currentMs", "current_ms", "playPosition", "play_position"})).value_or(0);
    const qint64 duration = PeerTime::ms(readInt(progress, {"duration", "durationMs", "duration_ms"})).value_or(0);
    const std::optional<bool> isPlaying = readBool(progress, {"isPlaying", "is_playing", "playing"});
    // The package name is preferred; the metadata source stands in for it when the package is
    // absent, blank or null.
    const std::optional<QString> source =
        readString(progress, {"packageName", "package_name", "metadataKeySource", "metadata_key_source"});
    const std::optional<QString> mediaId = readString(progress, {"mediaId", "media_id", "metadata_key_media_id"});
    const std::optional<QString> title = readString(progress, {"metadata_key_title", "title"});
    const std::optional<QString> artist = readString(progress, {"metadata_key_artist", "artist"});
    const std::optional<QString> album = readString(progress, {"metadata_key_album", "album"});
    const std::optional<QString> mediaIdentity = readString(progress, {"mediaIdentity", "media_identity"});
    // The display rate is asked for first and the plain output rate is the fallback; 0 stands for
    // not reported, as it does for channels and bit depth.
    const qint64 sampleRate = readInt(progress, {"outputDisplaySampleRate", "output_display_sample_rate", "outputSampleRate",
                                                 "output_sample_rate"})
                                  .value_or(0);
    const qint64 channels = readInt(progress, {"outputChannels", "output_channels"}).value_or(0);
    const qint64 bitDepth = readInt(progress, {"outputBitDepth", "output_bit_depth"}).value_or(0);
    const QString format = readString(progress, {"outputFormat", "output_format"}).value_or(QString());
    const bool fromV2 = readBool(progress, {"isNowPlayingV2"}).value_or(false);

    // Done before the inactive exit, so the output details are updated whether or not something is
    // playing.
    m_musicProvider->updateOutputAudioInfo(int(sampleRate), int(channels), int(bitDepth), format);
    // Takes a stated false and no times at all. With hasActive false, current 0 and duration
    // 180000, the map is still treated as a track, for instance one that is stopped.
    if (hasActive == std::optional<bool>(false) && current <= 0 && duration <= 0) {
        log(QStringLiteral("[DezarOdazeru] HTTP播放进度同步无活跃播放: ") + reason);
        m_musicProvider->syncInactivePlaybackFromHttp(reason);
        return;
    }
    // The provider is told of the source before any track or progress from it is applied.
    m_musicProvider->prepareForAuthoritativeHttpPlaybackSource(artist, model, mediaId, source, title);
    // If the third-party snapshot is taken, the queue's track is not applied on top of it.
    // Otherwise the track has to pass the source check first.
    if (!m_musicProvider->syncThirdPartyPlaybackSnapshotFromHttp(album, artist, model, duration, mediaId, mediaIdentity, source, title))
        _syncHttpCurrentMetadataIfSourceMatches(model, clientRequestStartedAtElapsedMs, source, reason);
    if (duration <= 0)
        log(progressLine(QStringLiteral("[DezarOdazeru] HTTP播放时长未知，仍同步来源和播放状态("), reason, current, duration, isPlaying));
    // Called even when the duration is 0, so position and playing state still follow the player.
    // An unknown playing state is passed on as unknown and not as false.
    m_musicProvider->updateRealTimeProgress(current, duration, isPlaying, artist, mediaId, source, title, fromV2);
    log(progressLine(QStringLiteral("[DezarOdazeru] HTTP播放进度同步成功("), reason, current, duration, isPlaying)
        + QStringLiteral(", package=") + source.value_or(QString()));
}

void MyApp::_syncHttpCurrentMetadataIfSourceMatches(const std::optional<MusicModel> &model, qint64 requestStartedAt,
                                                    const std::optional<QString> &playbackSource, const QString &reason)
{
    if (!model)
        return;
    // Both names are trimmed and lowered, so differences in case or spacing do not count as
    // different sources.
    const QString metadataSource = model->sourcePlatform().trimmed().toLower();
    const QString playback = playbackSource.value_or(QString()).trimmed().toLower();
    // An empty playback source or an equal one lets the track through. Playback "a" against
    // metadata "b" is ignored. With no metadata source, the track is ignored only if the playback
    // package is a third-party one, as it would then describe something other than what is heard.
    if (!playback.isEmpty() && playback != metadataSource
        && (!metadataSource.isEmpty() || MusicProvider::isThirdPartyPlaybackPackage(playback))) {
        log(QStringLiteral("[DezarOdazeru] HTTP当前播放来源不一致，忽略元数据(") + reason + QStringLiteral("): metadata=") + metadataSource
            + QStringLiteral(", playback=") + playback + QStringLiteral(", title=") + model->displayTitle());
        return;
    }
    // The start time goes along with the track: the snapshot's own time on the v2 route, 0 on the
    // older one.
    m_musicProvider->syncCurrentPlayingMusicFromHttp(*model, requestStartedAt);
    log(QStringLiteral("[DezarOdazeru] HTTP当前播放同步成功(") + reason + QStringLiteral("): ") + model->displayTitle());
}
