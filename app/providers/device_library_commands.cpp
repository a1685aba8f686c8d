#include "providers/device_library_commands.h"

#include "providers/mdns_device_provider.h"

#include "core/utils/json_utils.h"
#include "providers/mdns_device_provider_p.h"

#include "core/utils/error_text.h"
#include "core/utils/local_track_path_utils.h"
#include "data/services/api_request.h"

#include <nlohmann/json.hpp>

using namespace mdnsprovider;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::chrono::milliseconds kQueueAddTimeout{5000};

void addTrackId(Json &message, std::optional<qint64> trackId)
{
    if (trackId && *trackId > 0)
        message["trackId"] = *trackId;
}

QString statusName(ServiceCapabilitiesProbeStatus status)
{
    switch (status) {
    case ServiceCapabilitiesProbeStatus::available: return QStringLiteral("available");
    case ServiceCapabilitiesProbeStatus::unsupported: return QStringLiteral("unsupported");
    case ServiceCapabilitiesProbeStatus::failed: return QStringLiteral("failed");
    }
    return QString();
}

// The loaded or probed capabilities, when they declare the flag.
bool declares(const ServiceCapabilitiesProbeResult &result, bool (ServiceCapabilities::*flag)() const)
{
    return result.status == ServiceCapabilitiesProbeStatus::available && result.capabilities && ((*result.capabilities).*flag)();
}

Json queueAddFrame(const QString &songName, const QString &strippedPath, std::optional<qint64> trackId)
{
    Json message;
    message["type"] = "add_music_list";
    message["song_add"] = 1;
    message["song_name"] = songName.toStdString();
    message["song_path"] = strippedPath.toStdString();
    addTrackId(message, trackId);
    return message;
}

struct LegacyTexts {
    QString mainPath, httpFailed, httpThrew, notConnected, sent, sendFailed, sendThrew, httpRefused;
};

LegacyTexts textsFor(const QString &what)
{
    return {cat(QStringLiteral("主控制面不可用，无法发送"), what, QStringLiteral("指令")),
            cat(QStringLiteral("[HTTP主路径] "), what, QStringLiteral("指令发送失败，准备检查WebSocket兜底")),
            cat(QStringLiteral("[HTTP主路径] "), what, QStringLiteral("指令异常: ")),
            cat(QStringLiteral("WebSocket未连接，无法发送"), what, QStringLiteral("指令")),
            cat(QStringLiteral("WebSocket"), what, QStringLiteral("指令发送成功: ")),
            cat(QStringLiteral("WebSocket"), what, QStringLiteral("指令发送失败")),
            cat(QStringLiteral("WebSocket"), what, QStringLiteral("指令异常: ")),
            cat(QStringLiteral("[HTTP主路径] "), what, QStringLiteral("指令被设备拒绝"))};
}

QString httpFailureLine(const LegacyTexts &texts, const QString &failure)
{
    return failure.isEmpty() ? texts.httpFailed : cat(texts.httpThrew, failure);
}

// A playlist change over the HTTP main path. The player's refusal is final; a main path that is
// down, or a request that failed or went unanswered, hands over to the WebSocket frame.
QCoro::Task<bool> sendPlaylistChangeViaHttp(MdnsDeviceProvider &provider, QString what,
                                            std::function<QCoro::Task<DeviceHttpClient::CommandOutcome>()> request,
                                            QString acceptedLine, std::function<bool()> sendFrame)
{
    const LegacyTexts texts = textsFor(what);
    if (!provider.isHttpMainPathUsable()) {
        logWarn(texts.mainPath);
        co_return sendFrame();
    }
    QPointer<MdnsDeviceProvider> self(&provider);
    QString failure;
    DeviceHttpClient::CommandOutcome outcome = DeviceHttpClient::CommandOutcome::unanswered;
    try {
        outcome = co_await request();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return false;
    if (outcome == DeviceHttpClient::CommandOutcome::refused) {
        // The player answered and said no: sending it again another way would not change that.
        logWarn(texts.httpRefused);
        co_return false;
    }
    if (outcome == DeviceHttpClient::CommandOutcome::accepted) {
        logInfo(acceptedLine);
        co_return true;
    }
    logWarn(httpFailureLine(texts, failure));
    co_return sendFrame();
}

Json addPlaylistFrame(qint64 playlistId, const QString &songPath, std::optional<qint64> trackId)
{
    Json message;
    message["type"] = "add_playlist";
    message["playlistId"] = playlistId;
    message["path"] = songPath.toStdString();
    message["song_path"] = songPath.toStdString();
    addTrackId(message, trackId);
    return message;
}

// The command names the song, not the playlist: the id is always 0.
Json removePlaylistFrame(const QString &strippedPath, std::optional<qint64> trackId)
{
    Json message;
    message["type"] = "del_playlist";
    message["playlistId"] = 0;
    message["path"] = strippedPath.toStdString();
    message["song_path"] = strippedPath.toStdString();
    addTrackId(message, trackId);
    return message;
}

Json updatePlaylistFrame(const QString &operation, const QString &playlistId, const QString &playlistName, const QString &former)
{
    Json message;
    message["type"] = "playlist_update";
    message["playlist_name"] = playlistName.toStdString();
    message["playlistId"] = playlistId.toStdString();
    message["playlist_operate"] = operation.toStdString();
    message["playlist_past"] = operation == QStringLiteral("update") ? former.toStdString() : std::string();
    return message;
}

} // namespace

bool DeviceLibraryCommands::_isHttpCommandSuccess(const Json &body)
{
    if (body.is_string()) {
        const QString text = QString::fromStdString(body.get<std::string>());
        const Json decoded = parseJsonOrDiscarded(text.toStdString());
        if (!decoded.is_discarded())
            return _isHttpCommandSuccess(decoded);
        const QString plain = text.trimmed().toLower();
        return plain == QStringLiteral("true") || plain == QStringLiteral("1");
    }
    if (!body.is_object())
        return body == Json(true) || body == Json(1) || body == Json("1");
    const auto code = body.find("code");
    if (code != body.end()) {
        if (code->is_number() && (code->get<double>() == 1.0 || code->get<double>() == 200.0))
            return true;
        if (code->is_string() && (code->get<std::string>() == "1" || code->get<std::string>() == "200"))
            return true;
    }
    const auto data = body.find("data");
    if (data == body.end())
        return false;
    return *data == Json(true) || *data == Json(1) || *data == Json("1") || *data == Json("true");
}

bool DeviceLibraryCommands::_sendPlaylistFrame(const Json &message, const QString &what)
{
    const LegacyTexts texts = textsFor(what);
    if (!m_provider.m_realtime.isWebSocketConnected()) {
        logWarn(texts.notConnected);
        return false;
    }
    try {
        if (m_provider.ws().sendMessage(QString::fromStdString(message.dump()))) {
            logInfo(cat(texts.sent, frameSummary(message)));
            return true;
        }
        logWarn(texts.sendFailed);
    } catch (const std::exception &error) {
        logWarn(cat(texts.sendThrew, errorText(error)));
    }
    return false;
}

// ---- User playlists.

QCoro::Task<bool> DeviceLibraryCommands::addMusicToCustomPlaylist(qint64 playlistId, QString songPath, std::optional<qint64> trackId,
                                                               bool preferHttp)
{
    const QString what = QStringLiteral("添加到歌单");
    const Json message = addPlaylistFrame(playlistId, songPath, trackId);
    if (!preferHttp)
        co_return _sendPlaylistFrame(message, what);
    co_return co_await sendPlaylistChangeViaHttp(
        m_provider, what,
        [this, playlistId, songPath, trackId] {
            return m_provider.api().libraryEdits().addMusicToCustomPlaylistOutcome(playlistId, songPath, positive(trackId));
        },
        cat(QStringLiteral("[HTTP主路径] 添加到歌单指令发送成功: playlistId="), QString::number(playlistId), QStringLiteral(" path="), songPath),
        [this, message, what] {
            return m_provider.m_playbackCommands._mayUseWebSocketFallback(DeviceCommand::customPlaylist) && _sendPlaylistFrame(message, what);
        });
}

QCoro::Task<bool> DeviceLibraryCommands::removeMusicFromCustomPlaylist(QString songPath, std::optional<qint64> trackId, bool preferHttp)
{
    const QString what = QStringLiteral("移出歌单");
    const QString stripped = LocalTrackPathUtils::stripTrackSuffix(songPath);
    const std::optional<qint64> id = positive(LocalTrackPathUtils::resolveTrackId(songPath, trackId));
    if (stripped.isEmpty()) {
        logWarn(QStringLiteral("歌曲路径无效，无法发送移出歌单指令"));
        co_return false;
    }
    const Json message = removePlaylistFrame(stripped, id);
    if (!preferHttp)
        co_return _sendPlaylistFrame(message, what);
    co_return co_await sendPlaylistChangeViaHttp(
        m_provider, what,
        [this, stripped, id] {
            return m_provider.api().libraryEdits().removeMusicFromCustomPlaylistOutcome(stripped, id);
        },
        cat(QStringLiteral("[HTTP主路径] 移出歌单指令发送成功: path="), stripped),
        [this, message, what] {
            return m_provider.m_playbackCommands._mayUseWebSocketFallback(DeviceCommand::customPlaylist) && _sendPlaylistFrame(message, what);
        });
}

QCoro::Task<bool> DeviceLibraryCommands::updateCustomPlaylist(QString operation, QString playlistId, QString playlistName,
                                                           std::optional<QString> oldName, bool preferHttp)
{
    const QString what = QStringLiteral("歌单更新");
    const QString former = oldName.value_or(QString());
    const Json message = updatePlaylistFrame(operation, playlistId, playlistName, former);
    if (!preferHttp)
        co_return _sendPlaylistFrame(message, what);
    co_return co_await sendPlaylistChangeViaHttp(
        m_provider, what,
        [this, former, operation, playlistId, playlistName] {
            return m_provider.api().libraryEdits().updatePlaylistOutcome(former, operation, playlistId, playlistName);
        },
        cat(QStringLiteral("[HTTP主路径] 歌单更新指令发送成功: operate="), operation, QStringLiteral(" playlistId="), playlistId,
            QStringLiteral(" name="), playlistName),
        [this, message, what] {
            return m_provider.m_playbackCommands._mayUseWebSocketFallback(DeviceCommand::customPlaylist) && _sendPlaylistFrame(message, what);
        });
}

// ---- Play-queue appends.

QCoro::Task<bool> DeviceLibraryCommands::_addToQueueViaHttp(QString songName, QString songPath, std::optional<qint64> trackId)
{
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法发送添加到播放列表指令"));
        co_return false;
    }
    const QString stripped = LocalTrackPathUtils::stripTrackSuffix(songPath);
    const std::optional<qint64> id = positive(LocalTrackPathUtils::resolveTrackId(songPath, trackId));
    ApiRequest request;
    request.path = QStringLiteral("/music/list/add/local");
    request.addQuery(QStringLiteral("song_add"), QStringLiteral("1"));
    request.addQuery(QStringLiteral("song_name"), songName);
    request.addQuery(QStringLiteral("song_path"), stripped);
    if (id)
        request.addQuery(QStringLiteral("trackId"), QString::number(*id));
    // The reply may be a bare "true"; read it as text and judge it here.
    request.replyType = ApiRequest::ReplyType::plainText;
    request.connectTimeout = kQueueAddTimeout;
    request.sendTimeout = kQueueAddTimeout;
    request.receiveTimeout = kQueueAddTimeout;
    QString failure;
    std::optional<QString> body;
    try {
        const std::optional<ApiResponse> response = co_await withTimeout<ApiResponse>(m_provider.api().http().send(std::move(request)), kQueueAddTimeout);
        if (response)
            body = QString::fromUtf8(response->rawBody);
        else
            failure = QStringLiteral("timeout");
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!body) {
        logWarn(cat(QStringLiteral("[HTTP主路径] 添加到播放列表指令异常: "), failure));
        co_return false;
    }
    if (_isHttpCommandSuccess(Json(body->toStdString()))) {
        logInfo(cat(QStringLiteral("[HTTP主路径] 添加到播放列表指令发送成功: "), songName));
        co_return true;
    }
    logWarn(cat(QStringLiteral("[HTTP主路径] 添加到播放列表指令发送失败: "), QStringLiteral("length="), QString::number(body->size())));
    co_return false;
}

bool DeviceLibraryCommands::_sendQueueAddFrame(const QString &songName, const QString &songPath, std::optional<qint64> trackId, bool single)
{
    const QString what = single ? QStringLiteral("添加单个歌曲到播放列表") : QStringLiteral("添加到播放列表");
    const QString stripped = LocalTrackPathUtils::stripTrackSuffix(songPath);
    const std::optional<qint64> id = positive(LocalTrackPathUtils::resolveTrackId(songPath, trackId));
    if (!_sendPlaylistFrame(queueAddFrame(songName, stripped, id), what))
        return false;
    if (!single) {
        const QString key = m_provider._pendingKey(songPath);
        m_pendingQueueAddRequests.append({key, DevicePendingQueueAdd{songName, songPath, m_provider._epochMs()}});
        logInfo(cat(QStringLiteral("已添加待处理播放列表请求: "), key));
    }
    return true;
}

QCoro::Task<bool> DeviceLibraryCommands::_addToQueue(QString songName, QString songPath, std::optional<qint64> trackId, bool preferHttp, bool single)
{
    if (preferHttp) {
        QPointer<MdnsDeviceProvider> self(&m_provider);
        const bool ok = co_await _addToQueueViaHttp(songName, songPath, trackId);
        if (!self)
            co_return false;
        if (ok) {
            if (!single)
                m_pendingQueueAddRequests.append({m_provider._pendingKey(songPath), DevicePendingQueueAdd{songName, songPath, m_provider._epochMs()}});
            co_return true;
        }
        if (!m_provider.m_playbackCommands._mayUseWebSocketFallback(DeviceCommand::addToQueue))
            co_return false;
    }
    co_return _sendQueueAddFrame(songName, songPath, trackId, single);
}

QCoro::Task<bool> DeviceLibraryCommands::addMusicToPlaylistViaWebSocket(QString songName, QString songPath, std::optional<qint64> trackId,
                                                                     bool preferHttp)
{
    return _addToQueue(std::move(songName), std::move(songPath), trackId, preferHttp, false);
}

QCoro::Task<bool> DeviceLibraryCommands::addSingleMusicToPlaylistViaWebSocket(QString songName, QString songPath, std::optional<qint64> trackId,
                                                                           bool preferHttp)
{
    return _addToQueue(std::move(songName), std::move(songPath), trackId, preferHttp, true);
}

// ---- Commands gated by a capability flag: HTTP only, never an older command instead.

bool DeviceLibraryCommands::supportsLocalLibraryActions() const
{
    return m_provider.m_serviceCapabilities && m_provider.m_serviceCapabilities->supportsHttpLocalLibraryRemoveV1()
        && m_provider.m_serviceCapabilities->supportsHttpLocalLibraryPlayNextV1();
}

bool DeviceLibraryCommands::supportsEditSongInformation() const
{
    return m_provider.m_serviceCapabilities && m_provider.m_serviceCapabilities->supportsHttpEditSongInformationV1();
}

QCoro::Task<LocalPlaylistReplaceStatus> DeviceLibraryCommands::replaceLocalCurrentPlaylist(int index, QList<MusicModel> songs)
{
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法替换本地播放列表"));
        co_return LocalPlaylistReplaceStatus::failed;
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const ServiceCapabilitiesProbeResult probe = co_await m_provider.resolveServiceCapabilities();
    if (!self)
        co_return LocalPlaylistReplaceStatus::failed;
    if (declares(probe, &ServiceCapabilities::supportsLocalPlaylistReplaceV1))
        co_return co_await m_provider.api().queue().replaceLocalCurrentPlaylist(index, std::move(songs));
    if (probe.status != ServiceCapabilitiesProbeStatus::available)
        logWarn(cat(QStringLiteral("本地整列替换能力未确认("), statusName(probe.status), QStringLiteral(")，按旧协议降级")));
    co_return LocalPlaylistReplaceStatus::unsupported;
}

QCoro::Task<bool> DeviceLibraryCommands::removeCurrentPlaylistItem(CurrentPlaylistItem item)
{
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法删除设备端播放列表项"));
        co_return false;
    }
    if (item.id() <= 0 || item.musicPath().trimmed().isEmpty()) {
        logWarn(cat(QStringLiteral("设备端播放列表删除目标无效: id="), QString::number(item.id())));
        co_return false;
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const ServiceCapabilitiesProbeResult probe = co_await m_provider.resolveServiceCapabilities();
    if (!self)
        co_return false;
    if (declares(probe, &ServiceCapabilities::supportsHttpCurrentPlaylistRemoveV1))
        co_return co_await m_provider.api().queue().removeCurrentPlaylistItem(std::move(item));
    logWarn(cat(QStringLiteral("设备未声明播放列表精确删除能力，拒绝旧逻辑降级: "), statusName(probe.status)));
    co_return false;
}

QCoro::Task<bool> DeviceLibraryCommands::clearCurrentPlaylist(std::optional<CurrentPlaylistItem> item, qint64 total)
{
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法清空设备端播放列表"));
        co_return false;
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const ServiceCapabilitiesProbeResult probe = co_await m_provider.resolveServiceCapabilities();
    if (!self)
        co_return false;
    if (declares(probe, &ServiceCapabilities::supportsHttpCurrentPlaylistClearV1))
        co_return co_await m_provider.api().queue().clearCurrentPlaylist(std::move(item), total);
    logWarn(cat(QStringLiteral("设备未声明播放列表清空能力，拒绝旧逻辑降级: "), statusName(probe.status)));
    co_return false;
}

// A song edit in the local library: refused as "device_not_connected" or "unsupported" unless the
// player is reachable over HTTP and declares the edit.
QCoro::Task<LocalLibraryActionResult> DeviceLibraryCommands::_runLocalLibraryAction(MusicModel song, bool (ServiceCapabilities::*flag)() const,
                                                                                  LocalLibraryAction action)
{
    LocalLibraryActionResult refused;
    if (!m_provider.isHttpMainPathUsable()) {
        refused.reason = QStringLiteral("device_not_connected");
        co_return refused;
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const ServiceCapabilitiesProbeResult probe = co_await m_provider.resolveServiceCapabilities();
    if (self && declares(probe, flag))
        co_return co_await (m_provider.api().libraryEdits().*action)(std::move(song));
    refused.reason = QStringLiteral("unsupported");
    co_return refused;
}

QCoro::Task<LocalLibraryActionResult> DeviceLibraryCommands::removeLocalLibrarySong(MusicModel song)
{
    return _runLocalLibraryAction(std::move(song), &ServiceCapabilities::supportsHttpLocalLibraryRemoveV1,
                                  &LibraryEditClient::removeLocalLibrarySong);
}

QCoro::Task<LocalLibraryActionResult> DeviceLibraryCommands::playLocalLibrarySongNext(MusicModel song)
{
    return _runLocalLibraryAction(std::move(song), &ServiceCapabilities::supportsHttpLocalLibraryPlayNextV1,
                                  &LibraryEditClient::playLocalLibrarySongNext);
}

QCoro::Task<bool> DeviceLibraryCommands::editSongInformation(QString album, QString artist, QString genre, QString songPath, QString title,
                                                          std::optional<qint64> trackId)
{
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(QStringLiteral("主控制面不可用，无法编辑歌曲信息"));
        co_return false;
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const ServiceCapabilitiesProbeResult probe = co_await m_provider._loadServiceCapabilities(false);
    if (!self)
        co_return false;
    if (!declares(probe, &ServiceCapabilities::supportsHttpEditSongInformationV1)) {
        logWarn(QStringLiteral("当前设备播放器未确认支持编辑歌曲信息"));
        co_return false;
    }
    const QString stripped = LocalTrackPathUtils::stripTrackSuffix(songPath).trimmed();
    if (stripped.isEmpty()) {
        logWarn(QStringLiteral("歌曲路径为空，无法编辑歌曲信息"));
        co_return false;
    }
    co_return co_await m_provider.api().libraryEdits().editSongInformation(album, artist, genre, stripped, title, trackId);
}
