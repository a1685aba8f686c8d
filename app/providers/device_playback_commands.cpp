/*
 * Sends playback commands to the connected device: play, pause, skip, play mode, seek, play-all
 * and context playback. Most commands go over HTTP first and turn to a WebSocket frame when HTTP
 * is unusable or the request fails, provided the fallback rule for that command allows it; seek,
 * reading the play mode and context playback have no such fallback. On devices with the V2
 * now-playing interface, several commands take a control context from the last snapshot and are
 * cancelled when it no longer fits the requested source. A successful play-all leaves a mark with
 * its path and time, which the single-song play reads to avoid starting the same song twice. The
 * provider can go away while a coroutine is suspended, so code that goes on to use it after an
 * await first checks a QPointer to it.
 */
#include "providers/device_playback_commands.h"

#include "providers/mdns_device_provider.h"

#include "providers/mdns_device_provider_p.h"

#include "core/utils/connection_request_guard.h"
#include "core/utils/error_text.h"
#include "core/utils/local_track_path_utils.h"
#include "core/utils/managed_music_source_policy.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"


#include <nlohmann/json.hpp>

using namespace mdnsprovider;
using Json = nlohmann::ordered_json;

namespace {

// Compared with text that has been lowercased first, so both names must stay in lower case or the
// comparisons stop matching.
const QString kDevicePlayer = QStringLiteral("com.velmora.vlmplayer");
const QString kKugouHifi = QStringLiteral("com.velmora.kugouhifi");

// A play-all is followed at once by the screen's own play of the same song; within this window
// that play is answered without sending it, as the device already started the song.
constexpr qint64 kPlayAllSkipWindowMs = 6000;
// Longest pause between two looks at the snapshot; the last pause before a deadline is cut to the
// time left.
constexpr std::chrono::milliseconds kLocalPlaybackPoll{250};
// Covers all attempts together, waiting included. It is checked between steps, so a request
// already under way can run past it.
constexpr std::chrono::milliseconds kShuffleBudget{10000};
// Counts the mode commands sent, not the looks at the snapshot.
constexpr int kShuffleAttempts = 2;

// An absent option and an empty one become the same empty string, which is also how an unset value
// goes into a message.
QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// The source a play carries: the caller's, else the device's own player when a song is named.
QString playSource(const std::optional<QString> &metadataKeySource, const QString &songPath)
{
    // Trimmed, so a source of blanks counts as not given.
    const QString source = text(metadataKeySource).trimmed();
    if (!source.isEmpty())
        return source;
    // A play that names neither source nor song carries an empty source; the default player is not
    // assumed for it.
    return songPath.isEmpty() ? QString() : kDevicePlayer;
}

// One song path in its forms: without the track suffix for comparing and checking, and rebuilt
// with the track id for sending.
struct PlayPaths {
    QString stripped;
    std::optional<qint64> trackId;
    QString playPath;
};

// Both routes of a play build their paths here, so HTTP and WebSocket address the same track in
// the same form.
PlayPaths playPaths(const std::optional<QString> &songPath, std::optional<qint64> trackId)
{
    PlayPaths paths;
    const QString given = text(songPath);
    paths.stripped = LocalTrackPathUtils::stripTrackSuffix(given);
    // Works on the path as given, because the track id may exist only in the suffix that the
    // stripped form has lost.
    paths.trackId = positive(LocalTrackPathUtils::resolveTrackId(given, trackId));
    // Comes out different from the stripped path when the track has to be written into it;
    // playMusic uses that difference to detect a split track.
    paths.playPath = LocalTrackPathUtils::buildLegacyCompatiblePlaybackPath(paths.stripped, paths.trackId);
    return paths;
}

// Tolerates blanks and upper case around the name, unlike a plain comparison with the constant.
bool isKugouHifi(const QString &source)
{
    return source.trimmed().toLower() == kKugouHifi;
}

// The device's rule for split tracks of .cue and .iso files: older firmware needs one direct
// play per track; a failed probe proves nothing.
bool needsLegacySplitTrackDirectPlay(const ServiceCapabilitiesProbeResult &result)
{
    // Direct play is chosen on evidence alone: an unsupported probe gives true, an available one
    // gives true when its capabilities lack V2, and an available result without capabilities gives
    // false like a failed probe.
    switch (result.status) {
    case ServiceCapabilitiesProbeStatus::failed: return false;
    case ServiceCapabilitiesProbeStatus::unsupported: return true;
    case ServiceCapabilitiesProbeStatus::available:
        return result.capabilities && !result.capabilities->supportsHttpNowPlayingV2();
    }
    // Reached only by a status value outside the three cases; it is treated like a failed probe.
    return false;
}

void addTrackIds(Json &message, std::optional<qint64> trackId)
{
    // Leaves the message without any track key for a missing, zero or negative id, instead of
    // sending a 0 that could be read as a track.
    if (!trackId || *trackId <= 0)
        return;
    // The same number goes under three keys: track 7 is written as 7 in each of them.
    message["track_id"] = *trackId;
    message["trackId"] = *trackId;
    message["cue_track_id"] = *trackId;
}

// A missing key gives an empty string, so the empty context used for devices without V2 turns into
// empty request fields and not into an error.
QString contextValue(const QHash<QString, QString> &context, const QString &key)
{
    return context.value(key);
}

// The parts of a device that the connect guard compares; nullopt parts without a device.
struct DeviceTarget {
    std::optional<QString> address;
    qint64 port = 0;
    std::optional<QString> sn;
};

// Copies the values out, so a target taken before an await stays unchanged when the provider's
// current device is replaced.
DeviceTarget targetOf(const std::optional<ServiceInfo> &device)
{
    DeviceTarget target;
    if (!device)
        return target;
    target.address = device->address;
    // A port below 1 becomes 5000 on both sides of the comparison, so a device recorded with port
    // 0 and then with 5000 does not count as changed.
    target.port = device->port < 1 ? 5000 : device->port;
    target.sn = device->sn;
    return target;
}

// The context a skip carries: none when the mixed-queue route hands the skip to the device's player.
QString routedContext(const MixedPlaybackSkipCommandRoute &route, const QHash<QString, QString> &context, const QString &key)
{
    if (!route.includeControlContext)
        return QString();
    return context.value(key);
}

// An empty result covers a song that does not match as well as a snapshot without a context id;
// the waiting loop starts its count again in both cases.
QString matchedContextId(bool matches, const std::optional<NowPlayingSnapshot> &snapshot)
{
    if (!matches || !snapshot)
        return QString();
    return snapshot->controlContextId.trimmed();
}

// Wording for log lines only; the device receives the type written in the frame or the HTTP call.
QString skipName(bool next)
{
    return next ? QStringLiteral("下一曲") : QStringLiteral("上一曲");
}

// Names the cause passed along when a refresh of the song info is scheduled after a skip.
QString skipReason(bool next)
{
    return next ? QStringLiteral("next_track_command") : QStringLiteral("previous_track_command");
}

// How a command sent over HTTP went: whether the player took it, else the text of what failed (empty
// when the player answered no).
struct HttpSendOutcome {
    bool ok = false;
    QString failure;
};

// Turns an exception into a value, so the caller can go on to its WebSocket fallback in ordinary
// code. Exceptions not derived from std::exception still pass through.
QCoro::Task<HttpSendOutcome> sentOverHttp(QCoro::Task<bool> request)
{
    HttpSendOutcome outcome;
    try {
        // An exception held by the request task is rethrown at this await, which therefore has to
        // stand inside the try.
        outcome.ok = co_await std::move(request);
    } catch (const std::exception &error) {
        outcome.failure = errorText(error);
    }
    co_return outcome;
}

// The playback answers that carry a code: 1 is the player's yes.
QCoro::Task<bool> answeredYes(QCoro::Task<MusicResponse> request)
{
    // Nothing is caught here: an exception travels on to sentOverHttp and becomes the failure
    // text, while an answer other than 1 becomes a plain false without text.
    const MusicResponse reply = co_await std::move(request);
    co_return reply.code == 1;
}

} // namespace

// The device's own player plays the expected song right now.
static bool playsExpectedLocally(const std::optional<NowPlayingSnapshot> &snapshot, const QString &path, const QString &title,
                                 std::optional<qint64> trackId)
{
    // The test for a snapshot comes first, since the later parts dereference it. A paused song or
    // one in another app fails even when path and title agree.
    return snapshot && snapshot->hasActivePlayback && snapshot->isPlaying && snapshot->packageName.trimmed().toLower() == kDevicePlayer
        && DevicePlaybackCommands::_matchesExpectedLocalPlayback(*snapshot, path, title, trackId);
}

// ---- Shared rules.

bool DevicePlaybackCommands::supportsHttpNowPlayingV2() const
{
    // Unknown capabilities count as no V2 support, so before a probe has delivered them the
    // commands run without a control context.
    return m_provider.m_serviceCapabilities && m_provider.m_serviceCapabilities->supportsHttpNowPlayingV2();
}

// Reads the capabilities and the socket state at the moment of the call. After a failed HTTP
// request this reflects the connection as it is then, not as it was when the command began.
bool DevicePlaybackCommands::_mayUseWebSocketFallback(DeviceCommand command) const
{
    return mayFallBackToWebSocket(command, supportsHttpNowPlayingV2(), m_provider.m_realtime.isWebSocketConnected());
}

// Gives the display name of a mode; a number outside 0 to 3 returns the caller's own text. Mode 3
// is the shuffle that setPlayModeWhenPlaybackReady asks for.
QString DevicePlaybackCommands::playModeName(int mode, const QString &unknown)
{
    switch (mode) {
    case 0: return QStringLiteral("顺序播放");
    case 1: return QStringLiteral("列表循环");
    case 2: return QStringLiteral("单曲循环");
    case 3: return QStringLiteral("随机播放");
    default: return unknown;
    }
}

// The result has three meanings that callers must keep apart: a filled map is the context to send,
// an empty map means the device needs none, and nullopt means the command must be cancelled.
std::optional<QHash<QString, QString>> DevicePlaybackCommands::_resolveNowPlayingControlContext(const std::optional<QString> &source) const
{
    if (!supportsHttpNowPlayingV2())
        return QHash<QString, QString>();
    // On a V2 device an incomplete snapshot cancels the command, as there is nothing to show which
    // playback it would act on.
    if (!m_lastNowPlayingSnapshot || m_lastNowPlayingSnapshot->packageName.isEmpty() || m_lastNowPlayingSnapshot->controlContextId.isEmpty())
        return std::nullopt;
    // Brings the different names of a source to a package name, so that it can be compared with
    // the one in the snapshot.
    QString normalized = text(source).trimmed();
    if (const std::optional<ManagedMusicSource> managed = ManagedMusicSourcePolicy::resolveValue(normalized))
        normalized = ManagedMusicSourcePolicy::appId(*managed);
    else if (normalized == QStringLiteral("local") || normalized == QStringLiteral("local_music") || normalized == QStringLiteral("this_device"))
        normalized = kDevicePlayer;
    // A blank source accepts whichever player the snapshot names. Otherwise the packages must
    // agree: "local" becomes com.velmora.vlmplayer, so with a snapshot from com.velmora.kugouhifi
    // the result is nullopt.
    if (!normalized.isEmpty() && normalized.compare(m_lastNowPlayingSnapshot->packageName, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QHash<QString, QString> context;
    context.insert(QStringLiteral("targetPackage"), m_lastNowPlayingSnapshot->packageName);
    context.insert(QStringLiteral("controlContextId"), m_lastNowPlayingSnapshot->controlContextId);
    return context;
}

void DevicePlaybackCommands::_invalidatePendingKugouPlayback()
{
    // Something else is about to play: a Kugou HiFi play still pending resolves as a stale success.
    KugouMusicDeviceControlService::instance().invalidatePendingPlayback();
}

// Tells whether a play-all has just started this very song. A play-all without a start path never
// causes a skip, because nothing says which song it began with.
bool DevicePlaybackCommands::_shouldSkipDirectPlayAfterPlayMusicAll(const QString &path) const
{
    if (!m_lastPlayMusicAllAtMs || !m_lastPlayMusicAllPath || m_lastPlayMusicAllPath->isEmpty())
        return false;
    const QString stripped = LocalTrackPathUtils::stripTrackSuffix(path);
    if (stripped.isEmpty())
        return false;
    // The limit itself still counts as inside: with a play-all at 10000 ms, a play at 16000 ms is
    // skipped and one at 16001 ms is sent.
    if (m_provider.monotonicNow() - *m_lastPlayMusicAllAtMs > kPlayAllSkipWindowMs)
        return false;
    return stripped == *m_lastPlayMusicAllPath;
}

// Takes the best knowledge at hand, in this order: the stored capabilities, a probe now running
// for this device, then the result of the last probe. It starts no probe of its own.
QCoro::Task<bool> DevicePlaybackCommands::_shouldUseLegacySplitTrackDirectPlay()
{
    if (m_provider.m_serviceCapabilities)
        co_return needsLegacySplitTrackDirectPlay(ServiceCapabilitiesProbeResult::available(*m_provider.m_serviceCapabilities));
    std::optional<QCoro::Task<ServiceCapabilitiesProbeResult>> running = m_provider.runningCapabilitiesProbeForCurrentDevice();
    if (!running)
        co_return needsLegacySplitTrackDirectPlay(m_provider.m_lastCapabilitiesProbe);
    // Begins as failed, and the catch sets the same value, so a probe that throws leads to the
    // normal play and not to the legacy one.
    ServiceCapabilitiesProbeResult result = ServiceCapabilitiesProbeResult::failed();
    try {
        result = co_await std::move(*running);
    } catch (const std::exception &) {
        result = ServiceCapabilitiesProbeResult::failed();
    }
    co_return needsLegacySplitTrackDirectPlay(result);
}

// ---- Play.

QCoro::Task<bool> DevicePlaybackCommands::playMusicViaWebSocket(std::optional<QString> songName, std::optional<QString> songPath,
                                                            std::optional<qint64> trackId, DevicePlayOptions options, bool preferHttp)
{
    if (preferHttp)
        co_return co_await playMusic(std::move(songName), std::move(songPath), trackId, std::move(options));
    // This route goes straight to the frame, without the context check, the cancelling of a
    // pending Kugou play and the skip after a play-all that playMusic performs.
    co_return _playMusicWebSocket(songName, songPath, trackId, options);
}

// Builds its paths and source from the caller's raw values, so playMusic can hand over its own
// arguments unchanged when it falls back.
bool DevicePlaybackCommands::_playMusicWebSocket(const std::optional<QString> &songName, const std::optional<QString> &songPath,
                                             std::optional<qint64> trackId, const DevicePlayOptions &options)
{
    if (!m_provider.m_realtime.isWebSocketConnected()) {
        logWarn(QStringLiteral("WebSocket未连接，无法发送播放指令"));
        return false;
    }
    try {
        const PlayPaths paths = playPaths(songPath, trackId);
        const QString source = playSource(options.metadataKeySource, paths.stripped);
        // Kugou HiFi without a path can only mean resuming the current session. Unless the caller
        // allowed that, the frame is not sent.
        if (isKugouHifi(source) && paths.stripped.isEmpty()) {
            if (!options.allowKugouResumeWithoutSongPath) {
                logWarn(QStringLiteral("WebSocket播放指令取消: 酷狗 HiFi song_path 为空，无法恢复播放"));
                return false;
            }
            logInfo(QStringLiteral("WebSocket播放指令: 酷狗 HiFi 复播当前会话，不携带 song_path"));
        }
        Json message;
        message["type"] = "play";
        message["song_path"] = paths.playPath.toStdString();
        message["song_name"] = text(songName).toStdString();
        message["type_play"] = text(options.typePlay).toStdString();
        message["metadata_key_source"] = source.toStdString();
        addTrackIds(message, paths.trackId);
        // True means the frame was handed to the socket; no reply from the device is awaited.
        if (m_provider.ws().sendMessage(QString::fromStdString(message.dump()))) {
            logInfo(cat(QStringLiteral("WebSocket播放指令发送成功: "), frameSummary(message)));
            return true;
        }
        logWarn(QStringLiteral("WebSocket播放指令发送失败"));
        return false;
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("WebSocket播放指令异常: "), errorText(error)));
        return false;
    }
}

QCoro::Task<bool> DevicePlaybackCommands::playMusic(std::optional<QString> songName, std::optional<QString> songPath,
                                                std::optional<qint64> trackId, DevicePlayOptions options)
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    // A play that was checked against the current session is a command of its own for the fallback
    // rule, which can therefore judge it differently from a plain play.
    const DeviceCommand command = options.validateCurrentSession ? DeviceCommand::playValidatedSession : DeviceCommand::play;
    // Starts as an empty map and not as nullopt, so a play without session validation passes the
    // check below and carries no context.
    std::optional<QHash<QString, QString>> context = QHash<QString, QString>();
    if (options.validateCurrentSession)
        context = _resolveNowPlayingControlContext(options.metadataKeySource);
    if (!context) {
        logWarn(QStringLiteral("[HTTP主路径] 播放指令取消: 播放来源或控制上下文已变化"));
        co_return false;
    }
    // A Kugou play or a permitted resume must not cancel itself. The call stands after the context
    // check, so a command cancelled there leaves the pending play alone.
    if (!isKugouHifi(text(options.metadataKeySource)) && !options.allowKugouResumeWithoutSongPath)
        _invalidatePendingKugouPlayback();
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法发送播放指令"));
        if (!_mayUseWebSocketFallback(command))
            co_return false;
        co_return _playMusicWebSocket(songName, songPath, trackId, options);
    }
    const PlayPaths paths = playPaths(songPath, trackId);
    const QString source = playSource(options.metadataKeySource, paths.stripped);
    bool legacySplitTrack = false;
    // Equal paths mean an ordinary song, which goes on without waiting for a capabilities probe.
    if (paths.playPath != paths.stripped) {
        // Target and generation are recorded before the await, since the user may connect to
        // another device while the probe runs.
        const DeviceTarget before = targetOf(m_provider.m_currentDevice);
        const int generation = m_provider.m_httpConnectionGeneration;
        const bool legacy = co_await _shouldUseLegacySplitTrackDirectPlay();
        // The commands object works through a reference to the provider, so no member may be
        // touched once the provider is gone.
        if (!self)
            co_return false;
        const DeviceTarget now = targetOf(m_provider.m_currentDevice);
        // The generation is compared as well as address, port and serial: a connection that was
        // renewed to the same device also makes this play outdated.
        if (!ConnectionRequestGuard::isCurrent(now.address, now.port, now.sn, m_provider.m_httpConnectionGeneration, m_provider.isHttpMainPathUsable(),
                                               before.address, before.port, before.sn, generation)) {
            logWarn(QStringLiteral("[HTTP主路径] 播放指令取消: 能力探测期间目标设备已变化"));
            co_return false;
        }
        legacySplitTrack = legacy;
    }
    if (isKugouHifi(source) && paths.stripped.isEmpty()) {
        if (!options.allowKugouResumeWithoutSongPath) {
            logWarn(QStringLiteral("HTTP播放指令取消: 酷狗 HiFi song_path 为空，无法恢复播放"));
            co_return false;
        }
        logInfo(QStringLiteral("HTTP播放指令: 酷狗 HiFi 复播当前会话，不携带 song_path"));
    }
    // A forced play must reach the device, and on older firmware each split track needs its own
    // play, so neither may be answered by an earlier play-all.
    if (!options.forceDirectPlay && !legacySplitTrack && _shouldSkipDirectPlayAfterPlayMusicAll(paths.stripped)) {
        logInfo(cat(QStringLiteral("[连接优化] 最近已通过play_music_all处理点播("), text(m_lastPlayMusicAllType),
                    QStringLiteral(")，跳过紧随其后的独立play: "), paths.stripped));
        // Reports success without sending: the caller wanted this song started, and the play-all
        // has done that. A second play would start it again.
        co_return true;
    }
    const auto [ok, failure] = co_await sentOverHttp(answeredYes(m_provider.api().playback().playMusic(
        contextValue(*context, QStringLiteral("controlContextId")), source, text(songName), paths.playPath,
        contextValue(*context, QStringLiteral("targetPackage")), paths.trackId, text(options.typePlay))));
    if (!self)
        co_return false;
    if (ok) {
        logInfo(QStringLiteral("[HTTP主路径] 播放指令发送成功"));
        co_return true;
    }
    // No text means the player answered no. That case passes without this warning but still goes
    // on to the fallback question.
    if (!failure.isEmpty())
        logWarn(cat(QStringLiteral("[HTTP主路径] 播放指令异常: "), failure));
    if (!_mayUseWebSocketFallback(command))
        co_return false;
    co_return _playMusicWebSocket(songName, songPath, trackId, options);
}

// ---- Pause.

bool DevicePlaybackCommands::_pauseWebSocket(const QString &source, const std::optional<QString> &songName, const std::optional<QString> &songPath)
{
    if (!m_provider.m_realtime.isWebSocketConnected()) {
        logWarn(QStringLiteral("WebSocket未连接，无法发送暂停指令"));
        return false;
    }
    try {
        Json message;
        message["type"] = "pause";
        message["song_path"] = text(songPath).toStdString();
        message["song_name"] = text(songName).toStdString();
        message["metadata_key_source"] = source.toStdString();
        if (m_provider.ws().sendMessage(QString::fromStdString(message.dump()))) {
            logInfo(cat(QStringLiteral("WebSocket暂停指令发送成功: "), frameSummary(message)));
            return true;
        }
        logWarn(QStringLiteral("WebSocket暂停指令发送失败"));
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("WebSocket暂停指令异常: "), errorText(error)));
    }
    // A refused frame and an exception both end here after their own log line.
    return false;
}

// The snapshot check applies to the HTTP route. When HTTP is unusable the command goes to the
// fallback rule without it.
QCoro::Task<bool> DevicePlaybackCommands::pauseMusic(QString source, std::optional<QString> songName, std::optional<QString> songPath)
{
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法发送暂停指令"));
        if (!_mayUseWebSocketFallback(DeviceCommand::pause))
            co_return false;
        co_return _pauseWebSocket(source, songName, songPath);
    }
    const std::optional<QHash<QString, QString>> context = _resolveNowPlayingControlContext(source);
    if (!context) {
        logWarn(QStringLiteral("[HTTP主路径] 暂停指令取消: 播放来源或控制上下文已变化"));
        co_return false;
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const QString stripped = LocalTrackPathUtils::stripTrackSuffix(text(songPath));
    // There is no separate id parameter for a pause, so the track can be learned only from the
    // suffix of the path. It has to be read from the unstripped text.
    const std::optional<qint64> trackId = LocalTrackPathUtils::extractTrackId(text(songPath));
    const auto [ok, failure] = co_await sentOverHttp(answeredYes(m_provider.api().playback().pauseMusic(
        contextValue(*context, QStringLiteral("controlContextId")), source, text(songName), stripped,
        contextValue(*context, QStringLiteral("targetPackage")), trackId)));
    if (!self)
        co_return false;
    if (ok) {
        logInfo(QStringLiteral("[HTTP主路径] 暂停指令发送成功"));
        co_return true;
    }
    if (!failure.isEmpty())
        logWarn(cat(QStringLiteral("[HTTP主路径] 暂停指令异常: "), failure));
    if (!_mayUseWebSocketFallback(DeviceCommand::pause))
        co_return false;
    co_return _pauseWebSocket(source, songName, songPath);
}

// ---- Next and previous.

bool DevicePlaybackCommands::_skipTrackViaWebSocket(bool next, const QString &package)
{
    if (!m_provider.m_realtime.isWebSocketConnected()) {
        logWarn(cat(QStringLiteral("WebSocket未连接，无法发送"), skipName(next), QStringLiteral("指令")));
        return false;
    }
    try {
        Json message;
        message["type"] = next ? "next" : "previous";
        message["song_path"] = "";
        message["song_name"] = "";
        message["metadata_key_source"] = package.toStdString();
        if (m_provider.ws().sendMessage(QString::fromStdString(message.dump()))) {
            logInfo(cat(QStringLiteral("WebSocket"), skipName(next), QStringLiteral("指令发送成功: "), frameSummary(message)));
            // Scheduled only after the frame went out, so a failed skip triggers no needless
            // refresh. The HTTP route does the same on its own success, and one skip thus
            // schedules one refresh.
            m_provider.m_messageRouter._scheduleCurrentMusicInfoRefresh(skipReason(next));
            return true;
        }
        logWarn(cat(QStringLiteral("WebSocket"), skipName(next), QStringLiteral("指令发送失败")));
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("WebSocket"), skipName(next), QStringLiteral("指令异常: "), errorText(error)));
    }
    return false;
}

QCoro::Task<bool> DevicePlaybackCommands::nextTrackViaWebSocket(QString package)
{
    // The package is used as given, without working out a mixed-queue route for it.
    co_return _skipTrackViaWebSocket(true, package);
}

QCoro::Task<bool> DevicePlaybackCommands::nextTrack(QString source)
{
    co_return co_await _skipTrack(true, std::move(source));
}

QCoro::Task<bool> DevicePlaybackCommands::previousTrack(QString source)
{
    co_return co_await _skipTrack(false, std::move(source));
}

// Both directions share this path; they differ in the command, the HTTP call, the frame type and
// the log wording.
QCoro::Task<bool> DevicePlaybackCommands::_skipTrack(bool next, QString source)
{
    const DeviceCommand command = next ? DeviceCommand::next : DeviceCommand::previous;
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(cat(QStringLiteral("主控制面不可用，无法发送"), skipName(next), QStringLiteral("指令")));
        if (!_mayUseWebSocketFallback(command))
            co_return false;
        // Uses the route already known, so nothing is awaited between the check of the socket and
        // the sending of the frame.
        const MixedPlaybackSkipCommandRoute route = _resolveCachedMixedPlaybackSkipRoute(source);
        co_return _skipTrackViaWebSocket(next, route.packageName);
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const MixedPlaybackSkipCommandRoute route = co_await _resolveMixedPlaybackSkipRoute(source);
    if (!self)
        co_return false;
    // Read after the route was awaited, because the snapshot may have been replaced in the
    // meantime and an older context would point at the previous playback.
    const std::optional<QHash<QString, QString>> context = _resolveNowPlayingControlContext(source);
    if (!context) {
        logWarn(cat(QStringLiteral("[HTTP主路径] "), skipName(next), QStringLiteral("指令取消: 播放来源或控制上下文已变化")));
        co_return false;
    }
    // With the context left out, the request still carries the route's package, which alone
    // decides who handles the skip.
    if (!route.includeControlContext)
        logInfo(cat(QStringLiteral("[HTTP主路径] 混合播放"), skipName(next), QStringLiteral("交由VLMPlayer控制，省略当前音乐应用上下文")));
    const QString contextId = routedContext(route, *context, QStringLiteral("controlContextId"));
    const QString targetPackage = routedContext(route, *context, QStringLiteral("targetPackage"));
    // Only the chosen branch of the conditional is evaluated, so a single request is started.
    const auto [ok, failure] = co_await sentOverHttp(answeredYes(next ? m_provider.api().playback().nextTrack(contextId, route.packageName, targetPackage)
                                                                      : m_provider.api().playback().previousTrack(contextId, route.packageName, targetPackage)));
    if (!self)
        co_return false;
    if (ok) {
        logInfo(cat(QStringLiteral("[HTTP主路径] "), skipName(next), QStringLiteral("指令发送成功")));
        m_provider.m_messageRouter._scheduleCurrentMusicInfoRefresh(skipReason(next));
        co_return true;
    }
    if (!failure.isEmpty())
        logWarn(cat(QStringLiteral("[HTTP主路径] "), skipName(next), QStringLiteral("指令异常: "), failure));
    if (!_mayUseWebSocketFallback(command))
        co_return false;
    // Keeps the package of the route found for HTTP, so the retry addresses the same player.
    co_return _skipTrackViaWebSocket(next, route.packageName);
}

// ---- Play mode.

bool DevicePlaybackCommands::_setPlayModeWebSocket(int mode, const std::optional<QString> &source)
{
    if (!m_provider.m_realtime.isWebSocketConnected()) {
        logWarn(QStringLiteral("设置播放模式失败: WebSocket未连接"));
        return false;
    }
    try {
        Json message;
        message["type"] = "play_mode";
        // The mode travels as text and not as a number: mode 3 is sent as "3" under this key.
        message["song_collect"] = QString::number(mode).toStdString();
        const QString trimmed = text(source).trimmed();
        // A source that resolves to a managed music source is left out of the frame altogether, as
        // is a blank one; any other name is repeated under three keys.
        if (!trimmed.isEmpty() && !ManagedMusicSourcePolicy::resolveValue(trimmed)) {
            message["sourcePlatform"] = trimmed.toStdString();
            message["metadata_key_source"] = trimmed.toStdString();
            message["packageName"] = trimmed.toStdString();
        }
        if (m_provider.ws().sendMessage(QString::fromStdString(message.dump()))) {
            logInfo(cat(QStringLiteral("已发送播放模式设置请求: "), frameSummary(message), QStringLiteral(" ("), playModeName(mode), QStringLiteral(")")));
            return true;
        }
        logWarn(cat(QStringLiteral("播放模式设置请求发送失败: "), frameSummary(message)));
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("发送播放模式请求异常: "), errorText(error)));
    }
    return false;
}

// With preferHttp off, the frame is sent at once and neither the snapshot nor the fallback rule is
// consulted.
QCoro::Task<bool> DevicePlaybackCommands::setPlayModeViaWebSocket(int mode, std::optional<QString> source, bool preferHttp)
{
    if (!preferHttp)
        co_return _setPlayModeWebSocket(mode, source);
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法设置播放模式"));
        if (!_mayUseWebSocketFallback(DeviceCommand::setPlayMode))
            co_return false;
        co_return _setPlayModeWebSocket(mode, source);
    }
    const std::optional<QHash<QString, QString>> context = _resolveNowPlayingControlContext(source);
    if (!context) {
        logWarn(QStringLiteral("[HTTP主路径] 播放模式指令取消: 播放来源或控制上下文已变化"));
        co_return false;
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    // This call already yields a bool, so it goes to sentOverHttp without the reply-code test used
    // for play, pause and skip.
    const auto [ok, failure] = co_await sentOverHttp(m_provider.api().playback().setPlayMode(
        contextValue(*context, QStringLiteral("controlContextId")), mode, text(source), contextValue(*context, QStringLiteral("targetPackage"))));
    if (!self)
        co_return false;
    if (ok) {
        logInfo(cat(QStringLiteral("[HTTP主路径] 已发送播放模式设置请求: "), playModeName(mode)));
        co_return true;
    }
    if (!failure.isEmpty())
        logWarn(cat(QStringLiteral("[HTTP主路径] 播放模式设置异常: "), failure));
    if (!_mayUseWebSocketFallback(DeviceCommand::setPlayMode))
        co_return false;
    co_return _setPlayModeWebSocket(mode, source);
}

// Returns nullopt both without a device and on a failed request, so callers cannot mistake an
// error for mode 0, which is a real mode.
QCoro::Task<std::optional<int>> DevicePlaybackCommands::getPlayMode()
{
    if (!m_provider.m_currentDevice) {
        logWarn(QStringLiteral("无法获取有效的IP地址，无法获取播放模式"));
        co_return std::nullopt;
    }
    // Copied before the request, which then keeps its address even if the current device changes
    // while it runs.
    const QString address = m_provider.m_currentDevice->address;
    QString failure;
    try {
        // The await has to stay inside the try; returning the task unawaited would let its
        // exception escape the catch below.
        co_return co_await m_provider.api().playback().getPlayMode(address);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    logWarn(cat(QStringLiteral("获取播放模式异常: "), failure));
    co_return std::nullopt;
}

// ---- Seek.

QCoro::Task<bool> DevicePlaybackCommands::sendMusicProgressViaWebSocket(QString source, qint64 positionMs, int progressPercent,
                                                                    std::optional<QString> songName)
{
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法发送音乐进度"));
        co_return false;
    }
    const std::optional<QHash<QString, QString>> context = _resolveNowPlayingControlContext(source);
    if (!context) {
        logWarn(QStringLiteral("[HTTP主路径] 进度指令取消: 播放来源或控制上下文已变化"));
        co_return false;
    }
    const auto [ok, failure] = co_await sentOverHttp(m_provider.api().playback().sendMusicProgress(
        contextValue(*context, QStringLiteral("controlContextId")), source, positionMs, progressPercent, text(songName),
        contextValue(*context, QStringLiteral("targetPackage"))));
    // An exception is logged with its text and a plain refusal with its own message, so the log
    // tells the two apart.
    if (!failure.isEmpty()) {
        logWarn(cat(QStringLiteral("[HTTP主路径] 发送音乐进度异常: "), failure));
        co_return false;
    }
    if (!ok)
        logWarn(QStringLiteral("[HTTP主路径] 音乐进度发送失败"));
    co_return ok;
}

// ---- Play-all, context and recent playback.

QString DevicePlaybackCommands::_nextPlayMusicAllRequestId()
{
    qint64 id = m_provider._epochUs();
    if (id <= m_lastPlayMusicAllRequestId)
        id = m_lastPlayMusicAllRequestId + 1;
    m_lastPlayMusicAllRequestId = id;
    return QString::number(id);
}

// Call this only after a send succeeded. A mark for a failed play-all would make the following
// single play report success with nothing playing.
void DevicePlaybackCommands::_markPlayMusicAllContext(const QString &type, const QString &path)
{
    m_lastPlayMusicAllType = type;
    m_lastPlayMusicAllPath = LocalTrackPathUtils::stripTrackSuffix(path);
    // Taken from the same clock that the skip check reads; the two values can be subtracted only
    // for that reason.
    m_lastPlayMusicAllAtMs = m_provider.monotonicNow();
}

// Expects a path already stripped of its suffix and an id already resolved, as _sendPlayMusicAll
// prepares them.
bool DevicePlaybackCommands::_sendPlayMusicAllFrame(const QString &musicAll, const QString &type, const QString &requestId, const QString &path,
                                                std::optional<qint64> trackId)
{
    if (!m_provider.m_realtime.isWebSocketConnected()) {
        logWarn(QStringLiteral("WebSocket未连接，无法发送播放全部指令"));
        return false;
    }
    try {
        Json message;
        message["type"] = "play_music_all";
        message["music_all_type"] = type.toStdString();
        message["music_all"] = musicAll.toStdString();
        message["request_id"] = requestId.toStdString();
        // The key is left out when no start song is named, so the frame carries no empty path.
        if (!path.isEmpty())
            message["music_path"] = path.toStdString();
        addTrackIds(message, trackId);
        if (m_provider.ws().sendMessage(QString::fromStdString(message.dump()))) {
            _markPlayMusicAllContext(type, path);
            logInfo(cat(QStringLiteral("WebSocket播放全部指令发送成功: "), frameSummary(message)));
            return true;
        }
        logWarn(QStringLiteral("WebSocket播放全部指令发送失败"));
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("WebSocket播放全部指令异常: "), errorText(error)));
    }
    return false;
}

QCoro::Task<bool> DevicePlaybackCommands::sendPlayMusicAllViaWebSocket(QString musicAll, QString musicAllType, DevicePlayAllOptions options)
{
    co_return co_await _sendPlayMusicAll(std::move(musicAll), std::move(musicAllType), std::move(options), true, true, QString());
}

// Common body of the play-all variants: the flags choose the route and whether a pending Kugou
// play is cancelled, and an empty request id asks for a new one.
QCoro::Task<bool> DevicePlaybackCommands::_sendPlayMusicAll(QString musicAll, QString type, DevicePlayAllOptions options, bool preferHttp,
                                                        bool invalidate, QString requestId)
{
    if (invalidate)
        _invalidatePendingKugouPlayback();
    // Fixed once, before the route is chosen, so an HTTP request and the frame that may follow it
    // carry the same id for the same wish.
    if (requestId.trimmed().isEmpty())
        requestId = _nextPlayMusicAllRequestId();
    const QString path = LocalTrackPathUtils::stripTrackSuffix(text(options.musicPath));
    // Uses the unstripped option again, because the line above has removed the suffix that may
    // hold the track id.
    const std::optional<qint64> trackId = positive(LocalTrackPathUtils::resolveTrackId(text(options.musicPath), options.trackId));
    if (!preferHttp)
        co_return _sendPlayMusicAllFrame(musicAll, type, requestId, path, trackId);
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法发送播放全部指令"));
        if (!_mayUseWebSocketFallback(DeviceCommand::playAll))
            co_return false;
        co_return _sendPlayMusicAllFrame(musicAll, type, requestId, path, trackId);
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const auto [ok, failure] = co_await sentOverHttp(m_provider.api().playback().playMusicAll(musicAll, type, path, requestId, trackId));
    if (!self)
        co_return false;
    if (ok) {
        // Set before the coroutine returns, so a single play issued by the caller right afterwards
        // already finds the mark.
        _markPlayMusicAllContext(type, path);
        logInfo(cat(QStringLiteral("[HTTP主路径] 播放全部指令发送成功: "), type, QStringLiteral("/"), musicAll));
        co_return true;
    }
    if (!failure.isEmpty())
        logWarn(cat(QStringLiteral("[HTTP主路径] 播放全部指令异常: "), failure));
    if (!_mayUseWebSocketFallback(DeviceCommand::playAll))
        co_return false;
    co_return _sendPlayMusicAllFrame(musicAll, type, requestId, path, trackId);
}

// Starts playback of a named context over HTTP alone. The request id comes from the caller, and no
// play-all mark is set here; playRecentPlayedMusic adds it itself.
QCoro::Task<bool> DevicePlaybackCommands::playMusicContextViaHttp(QString contextName, QString contextType, QString requestId,
                                                              DeviceContextPlayOptions options)
{
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法发送上下文播放指令"));
        co_return false;
    }
    // Follows the connection check, so an attempt without a usable connection leaves a pending
    // Kugou play as it was.
    _invalidatePendingKugouPlayback();
    const QString targetPath = LocalTrackPathUtils::stripTrackSuffix(text(options.targetPath));
    const std::optional<qint64> trackId = positive(LocalTrackPathUtils::resolveTrackId(text(options.targetPath), options.trackId));
    const QString tail = cat(contextType, QStringLiteral("/"), contextName);
    const auto [ok, failure] = co_await sentOverHttp(m_provider.api().playback().playMusicContext(
        text(options.contextId), contextName, contextType, requestId, text(options.targetMusicId), targetPath, text(options.targetTitle),
        trackId));
    if (!failure.isEmpty()) {
        logWarn(cat(QStringLiteral("[HTTP主路径] 上下文播放指令异常: "), failure));
        co_return false;
    }
    if (ok)
        logInfo(cat(QStringLiteral("[HTTP主路径] 上下文播放指令发送成功: "), tail));
    else
        logWarn(cat(QStringLiteral("[HTTP主路径] 上下文播放指令发送失败: "), tail));
    co_return ok;
}

// Problems are reported through the message in the result, which is shown text; success stays
// false unless the last step is reached.
QCoro::Task<DeviceRecentPlayedPlaybackResult> DevicePlaybackCommands::playRecentPlayedMusic(QString songPath, qint64 recentId,
                                                                                                      std::optional<qint64> trackId)
{
    DeviceRecentPlayedPlaybackResult result;
    if (!m_provider.isHttpMainPathUsable()) {
        result.message = QStringLiteral("请先连接设备");
        co_return result;
    }
    // Record ids start at 1, so zero and negative values are turned away before any request.
    if (recentId < 1) {
        result.message = QStringLiteral("最近播放记录无效");
        co_return result;
    }
    const QString stripped = LocalTrackPathUtils::stripTrackSuffix(songPath).trimmed();
    if (stripped.isEmpty()) {
        result.message = QStringLiteral("歌曲路径无效");
        co_return result;
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    DeviceContextPlayOptions options;
    options.contextId = QString::number(recentId);
    // Passes the original path, not the stripped one checked above, so the track id can still be
    // read from its suffix.
    options.targetPath = songPath;
    options.trackId = trackId;
    // Drawn from the same counter as the play-all ids, which keeps both kinds of request in one
    // rising order.
    const QString requestId = _nextPlayMusicAllRequestId();
    const bool ok = co_await playMusicContextViaHttp(QString(), QStringLiteral("RecentPlayedV2"), requestId, options);
    // A provider that has gone away gives the same message as a failed play. The test for it comes
    // first and also guards the mark set below.
    if (!self || !ok) {
        result.message = QStringLiteral("播放失败，请检查设备连接");
        co_return result;
    }
    // Recorded like a play-all, so a single play of the same song that follows at once is answered
    // without being sent.
    _markPlayMusicAllContext(QStringLiteral("RecentPlayedV2"), stripped);
    result.success = true;
    co_return result;
}

// Compares track id, then path, then title, and the first of these known on both sides decides
// alone. With expected track 3 and a snapshot on track 4 the result is false, even if path and
// title agree.
bool DevicePlaybackCommands::_matchesExpectedLocalPlayback(const NowPlayingSnapshot &snapshot, const QString &path, const QString &title,
                                                       std::optional<qint64> trackId)
{
    const QString expectedPath = LocalTrackPathUtils::stripTrackSuffix(path);
    const std::optional<qint64> expectedId = positive(LocalTrackPathUtils::resolveTrackId(path, trackId));
    const QString expectedTitle = title.trimmed().toLower();
    // The id outranks the path because the tracks of one .cue file share the same stripped path.
    if (expectedId && snapshot.trackId && *snapshot.trackId > 0)
        return *expectedId == *snapshot.trackId;
    const QString snapshotPath = LocalTrackPathUtils::stripTrackSuffix(snapshot.songPath);
    if (!expectedPath.isEmpty() && !snapshotPath.isEmpty())
        return expectedPath == snapshotPath;
    const QString snapshotTitle = snapshot.title.trimmed().toLower();
    if (!expectedTitle.isEmpty() && !snapshotTitle.isEmpty())
        return expectedTitle == snapshotTitle;
    // Reached when no property was known on both sides. It is a match only if the caller expected
    // nothing in particular; an expectation that could not be checked counts as a mismatch.
    return !expectedId && expectedPath.isEmpty() && expectedTitle.isEmpty();
}

// Waits until the device's own player shows the expected song in two looks running with the same
// context id, which rules out a context that is just being replaced.
QCoro::Task<bool> DevicePlaybackCommands::waitForLocalPlaybackReady(QString path, QString title, std::optional<qint64> trackId,
                                                                std::chrono::milliseconds timeout)
{
    // Without V2 there is no snapshot to judge by, so the wait counts as fulfilled at once.
    if (!supportsHttpNowPlayingV2())
        co_return true;
    // A negative time is treated as zero; the loop still takes one look before it tests the
    // deadline.
    if (timeout.count() < 0)
        timeout = std::chrono::milliseconds(0);
    QPointer<MdnsDeviceProvider> self(&m_provider);
    QElapsedTimer stopwatch;
    stopwatch.start();
    int stable = 0;
    QString lastContext;
    for (;;) {
        const std::optional<NowPlayingSnapshot> snapshot = co_await getNowPlayingV2();
        if (!self)
            co_return false;
        const bool matches = playsExpectedLocally(snapshot, path, title, trackId);
        const QString contextId = matchedContextId(matches, snapshot);
        if (matches && !contextId.isEmpty()) {
            // Contexts A, B, B give the counts 1, 1, 2 and end the wait at the third look. A
            // change of context starts again at 1, because the new one has been seen once.
            if (!lastContext.isEmpty() && contextId == lastContext) {
                ++stable;
            } else {
                stable = 1;
                lastContext = contextId;
            }
            if (stable >= 2)
                co_return true;
        } else {
            // A single look that does not match wipes the progress, so the two matching looks must
            // directly follow each other.
            stable = 0;
            lastContext.clear();
        }
        const qint64 left = timeout.count() - stopwatch.elapsed();
        if (left <= 0) {
            logWarn(cat(QStringLiteral("[HTTP主路径] 等待本地播放器实际开始播放超时 (package="), kDevicePlayer, QStringLiteral(", title="), title,
                        QStringLiteral(")")));
            co_return false;
        }
        // Sleeps for the shorter of the two: with 100 ms left it is 100 and not 250, so the last
        // look falls at the deadline and not well behind it.
        co_await sleepFor(std::chrono::milliseconds(qMin<qint64>(left, kLocalPlaybackPoll.count())));
        if (!self)
            co_return false;
    }
}

// Switches to shuffle once the expected song is really playing, so that the mode command meets a
// settled control context.
QCoro::Task<bool> DevicePlaybackCommands::setPlayModeWhenPlaybackReady(QString path, QString title, std::optional<qint64> trackId)
{
    if (!supportsHttpNowPlayingV2())
        co_return co_await setPlayModeViaWebSocket(3, std::nullopt);
    QPointer<MdnsDeviceProvider> self(&m_provider);
    QElapsedTimer stopwatch;
    stopwatch.start();
    int attempts = 0;
    for (;;) {
        // Each wait gets what remains of the budget: after 4000 ms in a first round, the second
        // may wait 6000 ms.
        const qint64 left = kShuffleBudget.count() - stopwatch.elapsed();
        if (left <= 0)
            co_return false;
        if (!co_await waitForLocalPlaybackReady(path, title, trackId, std::chrono::milliseconds(left)))
            co_return false;
        if (!self)
            co_return false;
        // Fetched anew after the wait, as playback may have stopped since and the wait returns no
        // snapshot of its own.
        const std::optional<NowPlayingSnapshot> snapshot = co_await getNowPlayingV2();
        if (!self || !snapshot || !snapshot->hasActivePlayback || !snapshot->isPlaying || !snapshot->capabilities.canChangePlayMode)
            co_return false;
        // An empty list says nothing about the modes and does not block; only a filled list
        // without 3 ends the attempt.
        if (!snapshot->capabilities.supportedPlayModes.isEmpty() && !snapshot->capabilities.supportedPlayModes.contains(3))
            co_return false;
        // Shuffle is already on, perhaps from an earlier attempt whose answer was lost, so nothing
        // more is sent.
        if (snapshot->playMode == std::optional<int>(3))
            co_return true;
        ++attempts;
        // No source is named, so the context check accepts the package of the latest snapshot.
        if (co_await setPlayModeViaWebSocket(3, std::nullopt))
            co_return true;
        // The first failure goes back to waiting, which renews the snapshot and its context; the
        // second ends the method with false.
        if (!self || attempts >= kShuffleAttempts)
            co_return false;
        logWarn(cat(QStringLiteral("[HTTP主路径] 播放模式设置失败，刷新播放上下文后重试 (attempt="), QString::number(attempts), QStringLiteral("/"),
                    QString::number(kShuffleAttempts), QStringLiteral(")")));
    }
}
