/*
 * Sends remote keys, display page switches and streaming app requests to the current player. Keys
 * and app requests try HTTP first and turn to a WebSocket frame when _mayUseWebSocketFallback()
 * allows it; a page switch itself goes over HTTP only, though it may send a Back key on the way.
 * Page switches run one after another through a chain of AsyncOnce objects, and each is dropped if
 * the device connection changed since it was asked for. App launches share two pending lists, and
 * app list requests carry tickets that keep an old reply from replacing a newer one. The provider
 * may be destroyed during an await, so it is checked before its state is used again.
 */
#include "providers/device_remote_commands.h"

#include "providers/mdns_device_provider.h"

#include "providers/mdns_device_provider_p.h"

#include "core/utils/async_once.h"
#include "core/utils/error_text.h"

#include <nlohmann/json.hpp>

using namespace mdnsprovider;
using Json = nlohmann::ordered_json;

namespace {

// The art-lyrics page works like a screensaver on older firmware: Back wakes it first.
constexpr std::chrono::milliseconds kArtLyricsWakePause{150};

QString inParens(const QString &prefix, const QString &target)
{
    return prefix + u'(' + target + u')';
}

QString nonEmptyOrLauncher(const QString &app)
{
    // An empty app name becomes launcher on both the HTTP and the WebSocket path.
    return app.isEmpty() ? QStringLiteral("launcher") : app;
}

} // namespace

// ---- Remote keys.

QCoro::Task<bool> DeviceRemoteCommands::sendUpKeyViaWebSocket()
{
    // The key goes over HTTP first and takes the WebSocket only as a fallback; the other key
    // methods work the same way.
    co_return co_await _sendRemoteKeyCommand(QStringLiteral("上键指令"), QStringLiteral("up"), std::nullopt);
}

QCoro::Task<bool> DeviceRemoteCommands::sendDownKeyViaWebSocket()
{
    co_return co_await _sendRemoteKeyCommand(QStringLiteral("下键指令"), QStringLiteral("down"), std::nullopt);
}

QCoro::Task<bool> DeviceRemoteCommands::sendLeftKeyViaWebSocket()
{
    co_return co_await _sendRemoteKeyCommand(QStringLiteral("左键指令"), QStringLiteral("left"), std::nullopt);
}

QCoro::Task<bool> DeviceRemoteCommands::sendRightKeyViaWebSocket()
{
    co_return co_await _sendRemoteKeyCommand(QStringLiteral("右键指令"), QStringLiteral("right"), std::nullopt);
}

QCoro::Task<bool> DeviceRemoteCommands::sendOkKeyViaWebSocket()
{
    co_return co_await _sendRemoteKeyCommand(QStringLiteral("OK键指令"), QStringLiteral("ok"), std::nullopt);
}

QCoro::Task<bool> DeviceRemoteCommands::sendHomeKeyViaWebSocket()
{
    // Home and Back travel in the systemKey argument and leave direction empty, which selects the
    // other frame type in _sendRemoteKeyFrame().
    co_return co_await _sendRemoteKeyCommand(QStringLiteral("HOME键指令"), std::nullopt, QStringLiteral("home"));
}

QCoro::Task<bool> DeviceRemoteCommands::sendBackKeyViaWebSocket()
{
    co_return co_await _sendRemoteKeyCommand(QStringLiteral("返回键指令"), std::nullopt, QStringLiteral("back"));
}

// The direction wins if both arguments are set. The result is what sendMessage() returned; no
// reply from the device is awaited.
bool DeviceRemoteCommands::_sendRemoteKeyFrame(const QString &label, const std::optional<QString> &direction,
                                             const std::optional<QString> &systemKey)
{
    if (!m_provider.m_playbackCommands._mayUseWebSocketFallback(DeviceCommand::remoteKey)) {
        logWarn(cat(QStringLiteral("WebSocket未连接，无法发送"), label));
        return false;
    }
    try {
        Json message;
        // For right the frame is {"type":"direction_key","direction":"right"}; ordered_json keeps
        // the fields in the order they are added.
        if (direction) {
            message["type"] = "direction_key";
            message["direction"] = direction->toStdString();
        } else {
            message["type"] = "system_key";
            message["key"] = systemKey.value_or(QString()).toStdString();
        }
        if (m_provider.ws().sendMessage(QString::fromStdString(message.dump()))) {
            logInfo(cat(QStringLiteral("WebSocket兜底"), label, QStringLiteral("发送成功: "), frameSummary(message)));
            return true;
        }
        logWarn(cat(QStringLiteral("WebSocket兜底"), label, QStringLiteral("发送失败")));
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("WebSocket兜底"), label, QStringLiteral("异常: "), errorText(error)));
    }
    return false;
}

QCoro::Task<bool> DeviceRemoteCommands::_sendRemoteKeyCommand(QString label, std::optional<QString> direction, std::optional<QString> systemKey)
{
    // With neither path up, the command ends here instead of trying both and logging two failures.
    if (!m_provider.isHttpMainPathUsable() && !m_provider.m_realtime.isWebSocketConnected()) {
        logWarn(cat(QStringLiteral("主控制面不可用，无法发送"), label));
        co_return false;
    }
    if (m_provider.isHttpMainPathUsable()) {
        QPointer<MdnsDeviceProvider> self(&m_provider);
        const QString address = m_provider.m_currentDevice->address;
        QString failure;
        bool ok = false;
        try {
            ok = co_await m_provider.api().remoteControl().sendRemoteKeyCommand(address, direction, systemKey);
        } catch (const std::exception &error) {
            // The text is kept and logged further down, because the provider has to be checked
            // first.
            failure = errorText(error);
        }
        if (!self)
            co_return false;
        if (ok) {
            logInfo(cat(QStringLiteral("[HTTP主路径] "), label, QStringLiteral("发送成功")));
            co_return true;
        }
        if (failure.isEmpty())
            logWarn(cat(QStringLiteral("[HTTP主路径] "), label, QStringLiteral("发送失败，尝试WebSocket兜底")));
        else
            logWarn(cat(QStringLiteral("[HTTP主路径] "), label, QStringLiteral("异常: "), failure));
    }
    // Reached when HTTP is unusable, returned false or threw. The frame method then decides by
    // itself whether the socket may be used.
    co_return _sendRemoteKeyFrame(label, direction, systemKey);
}

// ---- The player's display.

QString DeviceRemoteCommands::playerDisplayTarget(DevicePlayerDisplayMode mode)
{
    // There is no default case, so a compiler that checks enum switches can warn when a mode is
    // added without a name.
    switch (mode) {
    case DevicePlayerDisplayMode::player: return QStringLiteral("player");
    case DevicePlayerDisplayMode::spectrum: return QStringLiteral("spectrum");
    case DevicePlayerDisplayMode::vuMeter: return QStringLiteral("vu_meter");
    case DevicePlayerDisplayMode::lyrics: return QStringLiteral("lyrics");
    case DevicePlayerDisplayMode::artLyrics: return QStringLiteral("art_lyrics");
    }
    // Reached only by a value that is none of the enumerators.
    return QString();
}

// The address alone is not enough: a reconnect to the same player keeps the address but changes
// the generation, and requests from before it are then dropped.
bool DeviceRemoteCommands::_isPlayerDisplayRequestStillValid(const QString &address, int generation) const
{
    return !m_provider.m_isDisposed && m_provider.m_currentDevice && m_provider.m_currentDevice->address == address && m_provider.m_httpConnectionGeneration == generation
        && m_provider.isHttpMainPathUsable();
}

QCoro::Task<bool> DeviceRemoteCommands::showDevicePlayerDisplay(DevicePlayerDisplayMode mode)
{
    const QString target = playerDisplayTarget(mode);
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(cat(QStringLiteral("主控制面不可用，无法切换播放器展示页面("), target, QStringLiteral(")")));
        co_return false;
    }
    const QString address = m_provider.m_currentDevice->address;
    // Address and generation are taken when the switch is asked for, not when its turn comes, so a
    // switch that waited through a reconnect is recognised as outdated.
    const int generation = m_provider.m_httpConnectionGeneration;
    // Join the tail of the chain: this switch runs when every earlier one has finished.
    const std::shared_ptr<AsyncOnce> previous = m_playerDisplayTail;
    // With switches A, B and C, B waits for A and C waits for B. The shared pointers keep an
    // earlier link alive for its waiter after the tail has moved on.
    const auto mine = std::make_shared<AsyncOnce>();
    m_playerDisplayTail = mine;
    QPointer<MdnsDeviceProvider> self(&m_provider);
    if (previous)
        co_await awaitCompletion(previous);
    bool result = false;
    if (self) {
        try {
            result = co_await _showDevicePlayerDisplaySerially(mode, generation, address);
        } catch (const std::exception &error) {
            logWarn(cat(QStringLiteral("[HTTP] 播放器展示请求队列异常: "), errorText(error)));
            result = false;
        }
    }
    // Must run on every way out, even when the provider is gone, or the switch waiting on this
    // link would never continue. It touches only the local pointer.
    mine->finish();
    // Clears the tail only if no later switch has joined; otherwise the next caller would start
    // beside the one still waiting.
    if (self && m_playerDisplayTail == mine)
        m_playerDisplayTail.reset();
    co_return result;
}

QCoro::Task<bool> DeviceRemoteCommands::_showDevicePlayerDisplaySerially(DevicePlayerDisplayMode mode, int generation, QString address)
{
    const QString target = playerDisplayTarget(mode);
    QPointer<MdnsDeviceProvider> self(&m_provider);
    QString failure;
    try {
        // Checked first because the connection may have changed while this switch stood in the
        // queue.
        if (!_isPlayerDisplayRequestStillValid(address, generation)) {
            logInfo(inParens(QStringLiteral("[HTTP] 设备连接已变化，取消播放器展示请求"), target));
            co_return false;
        }
        // Based on the last page this class switched to successfully. From artLyrics to lyrics
        // this is true; from artLyrics to artLyrics, or from any other page, it is false.
        const bool leavesArtLyrics =
            m_lastShownPlayerDisplayMode == DevicePlayerDisplayMode::artLyrics && mode != DevicePlayerDisplayMode::artLyrics;
        bool deviceHandlesArtLyrics = false;
        if (leavesArtLyrics) {
            // The capabilities matter only when leaving art lyrics, so other switches skip this
            // request.
            const ServiceCapabilitiesProbeResult probe = co_await m_provider._loadServiceCapabilities(false);
            if (!self || !_isPlayerDisplayRequestStillValid(address, generation)) {
                if (self)
                    logInfo(inParens(QStringLiteral("[HTTP] 丢弃已被新指令取代的播放器展示请求"), target));
                co_return false;
            }
            // An unavailable probe or one without capabilities counts as no support, which leads
            // to the Back key path.
            deviceHandlesArtLyrics = probe.status == ServiceCapabilitiesProbeStatus::available && probe.capabilities
                && probe.capabilities->supportsHttpPlayerDisplayTransientArtLyricsV1();
            if (deviceHandlesArtLyrics) {
                logInfo(QStringLiteral("[HTTP] 设备端支持临时艺术歌词，页面切换无需发送返回键"));
            } else {
                // Sent ahead of the switch because the page may have to be woken first. A failed
                // key does not stop the switch.
                const bool woke = co_await sendBackKeyViaWebSocket();
                if (!self)
                    co_return false;
                if (woke) {
                    logInfo(QStringLiteral("[HTTP] 切换播放器展示页面前已发送返回键，唤醒艺术歌词屏保"));
                    co_await sleepFor(kArtLyricsWakePause);
                } else {
                    logWarn(QStringLiteral("[HTTP] 唤醒艺术歌词屏保失败，继续尝试切换播放器展示页面"));
                }
                // The connection may have changed during the key or the pause, so the switch is
                // not sent to a device the request was not meant for.
                if (!self || !_isPlayerDisplayRequestStillValid(address, generation))
                    co_return false;
            }
        }
        bool ok = co_await m_provider.api().remoteControl().showPlayerDisplay(address, target);
        // An outdated result is not recorded, even a successful one, so
        // m_lastShownPlayerDisplayMode does not take a page from the earlier connection.
        if (!self || !_isPlayerDisplayRequestStillValid(address, generation)) {
            if (self)
                logInfo(inParens(QStringLiteral("[HTTP] 忽略过期的播放器展示执行结果"), target));
            co_return false;
        }
        // The Back key was left out earlier on the device's word, so it is tried now, followed by
        // one more switch. On the other path the key was already attempted, and there is no retry.
        if (!ok && leavesArtLyrics && deviceHandlesArtLyrics) {
            const bool woke = co_await sendBackKeyViaWebSocket();
            if (!self)
                co_return false;
            if (woke) {
                logInfo(QStringLiteral("[HTTP] 设备端页面切换失败，已发送返回键并准备重试"));
                co_await sleepFor(kArtLyricsWakePause);
            } else {
                logWarn(QStringLiteral("[HTTP] 设备端页面切换失败，返回键兜底也失败，仍重试一次"));
            }
            if (!self || !_isPlayerDisplayRequestStillValid(address, generation))
                co_return false;
            ok = co_await m_provider.api().remoteControl().showPlayerDisplay(address, target);
            if (!self || !_isPlayerDisplayRequestStillValid(address, generation))
                co_return false;
        }
        if (ok) {
            logInfo(inParens(QStringLiteral("[HTTP] 播放器展示页面切换成功"), target));
            // Written on success only. After a failed switch away from art lyrics the old mode
            // stays, so the next switch handles the wake-up again.
            m_lastShownPlayerDisplayMode = mode;
        } else {
            logWarn(inParens(QStringLiteral("[HTTP] 播放器展示页面切换失败"), target));
        }
        co_return ok;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    logWarn(cat(inParens(QStringLiteral("[HTTP] 播放器展示页面切换异常"), target), QStringLiteral(": "), failure));
    co_return false;
}

// ---- Streaming apps.

void DeviceRemoteCommands::_recordStreamingAppLaunch(const QString &key, const QString &responseAppName, bool startRemoteControl)
{
    // The two lists belong together under the same key, so an entry removed from one must be
    // removed from the other. Launching the same app twice adds two entries.
    m_pendingStreamingAppLaunches.append({key, responseAppName});
    m_pendingStreamingAppRemoteControl.append({key, startRemoteControl});
}

QCoro::Task<bool> DeviceRemoteCommands::sendStreamingAppLaunchCommand(QString appName, std::optional<QString> packageName,
                                                                    std::optional<QString> responseAppName, bool startRemoteControl)
{
    const QString app = nonEmptyOrLauncher(appName);
    // Without a responseAppName the result is reported under the name sent to the device,
    // including the launcher default.
    const QString reportAs = responseAppName.value_or(app);
    // A package of blanks counts as none: HTTP then gets an empty optional, and the WebSocket
    // frame omits the field.
    const QString package = packageName.value_or(QString()).trimmed();
    QPointer<MdnsDeviceProvider> self(&m_provider);
    QString failure;
    try {
        if (m_provider.isHttpMainPathUsable()) {
            std::optional<QString> sentPackage;
            if (!package.isEmpty())
                sentPackage = package;
            const bool ok = co_await m_provider.api().streamingApps().launchStreamingApp(app, sentPackage);
            if (!self)
                co_return false;
            if (ok) {
                // Over HTTP the acknowledgement is the answer: report it at once, keep nothing.
                const QString key = m_provider._pendingKey(app);
                // Recorded before the callbacks and removed after them, so the entries are present
                // while the callbacks run.
                _recordStreamingAppLaunch(key, reportAs, startRemoteControl);
                logInfo(cat(QStringLiteral("[HTTP主路径] 流媒体应用启动指令发送成功: "), app));
                if (!package.isEmpty())
                    logInfo(cat(QStringLiteral("[HTTP主路径] 流媒体应用包名: "), package));
                if (m_provider.onStreamingAppLaunchResult)
                    m_provider.onStreamingAppLaunchResult(reportAs, true);
                if (startRemoteControl) {
                    if (m_provider.onStartRemoteControl)
                        m_provider.onStartRemoteControl();
                } else {
                    logInfo(QStringLiteral("[HTTP主路径] 流媒体应用启动成功，跳过远程控制启动"));
                }
                // Removes every entry with this key, including ones left by earlier launches of
                // the same app.
                m_pendingStreamingAppLaunches.removeIf([&key](const auto &entry) { return entry.first == key; });
                m_pendingStreamingAppRemoteControl.removeIf([&key](const auto &entry) { return entry.first == key; });
                co_return true;
            }
        }
        // Reached when HTTP is unusable or answered false. An exception from the HTTP launch goes
        // to the handler below and does not use the socket.
        if (!m_provider.m_playbackCommands._mayUseWebSocketFallback(DeviceCommand::streamingAppLaunch)) {
            logWarn(QStringLiteral("主控制面/WebSocket均不可用，无法发送流媒体应用启动指令"));
            co_return false;
        }
        Json message;
        message["type"] = "streaming_media_app";
        message["streaming_media_type"] = app.toStdString();
        if (!package.isEmpty())
            message["package_name"] = package.toStdString();
        if (!m_provider.ws().sendMessage(QString::fromStdString(message.dump()))) {
            logWarn(QStringLiteral("WebSocket流媒体应用启动指令发送失败"));
            co_return false;
        }
        // Recorded only after the frame was sent, so a failed send leaves no entry. Unlike on the
        // HTTP path, the entries stay pending and no callback is called here.
        _recordStreamingAppLaunch(m_provider._pendingKey(app), reportAs, startRemoteControl);
        logInfo(cat(QStringLiteral("WebSocket流媒体应用启动指令发送成功: "), frameSummary(message)));
        logInfo(cat(QStringLiteral("流媒体应用: "), app));
        if (!package.isEmpty())
            logInfo(cat(QStringLiteral("流媒体应用包名: "), package));
        co_return true;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    logWarn(cat(QStringLiteral("WebSocket流媒体应用启动指令异常: "), failure));
    co_return false;
}

QCoro::Task<bool> DeviceRemoteCommands::getStreamingAppsLibrary()
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    if (m_provider.isHttpMainPathUsable()) {
        // Lists can be asked for while another is on its way: an answer to an older request never
        // replaces the list a newer one has already brought.
        const quint64 ticket = ++m_streamingAppsAsked;
        std::optional<Json> reply;
        try {
            reply = co_await m_provider.api().streamingApps().getStreamingApps();
        } catch (const std::exception &) {
            // A failed request is treated like a missing reply and goes on to the fallback check.
            reply.reset();
        }
        if (!self)
            co_return false;
        // If requests 1 and 2 are open and 2 is answered first, the taken number is 2. Reply 1 is
        // then ignored (1 < 2), and true is returned because a newer list is already in place.
        if (reply && reply->is_object() && ticket < m_streamingAppsTaken)
            co_return true;
        // A reply that is valid JSON but not an object is not parsed; it leads to the fallback as
        // well.
        if (reply && reply->is_object()) {
            QString readError;
            try {
                m_streamingAppsLibrary = StreamingAppsResponse::fromJson(*reply);
                // Comes after the parse: if fromJson() throws, the previous list and its number
                // both stay, so an older request still on its way can deliver its list.
                m_streamingAppsTaken = ticket;
            } catch (const std::exception &error) {
                readError = errorText(error);
            }
            if (readError.isEmpty()) {
                // Listeners are told only after the list and its number are both stored.
                m_provider._notify();
                logInfo(QStringLiteral("[HTTP主路径] 流媒体库获取成功"));
                co_return true;
            }
            logWarn(cat(QStringLiteral("[HTTP主路径] 流媒体库解析失败，尝试已有WebSocket兜底: "), readError));
        }
    }
    if (!m_provider.m_playbackCommands._mayUseWebSocketFallback(DeviceCommand::streamingAppsLibrary)) {
        logWarn(QStringLiteral("HTTP流媒体库请求失败，且当前没有按需实时会话"));
        co_return false;
    }
    try {
        const QString text = QStringLiteral(R"({"type":"search_third_app"})");
        if (m_provider.ws().sendMessage(text)) {
            logInfo(QStringLiteral("WebSocket获取流媒体库指令发送成功: type=search_third_app"));
            // True means here that the question was sent. The library is unchanged at this point,
            // unlike after a success over HTTP.
            co_return true;
        }
        logWarn(QStringLiteral("WebSocket获取流媒体库指令发送失败"));
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("WebSocket获取流媒体库指令异常: "), errorText(error)));
    }
    co_return false;
}
