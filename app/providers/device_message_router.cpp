#include "providers/device_message_router.h"

#include "providers/mdns_device_provider.h"

#include "core/utils/json_utils.h"
#include "core/utils/flag_text.h"
#include "core/utils/peer_time.h"
#include "providers/mdns_device_provider_p.h"

#include "core/database/database_helper.h"
#include "core/utils/error_text.h"
#include "core/utils/preferences_utils.h"
#include "data/repositories/music_database.h"

#include <QtCore/QDateTime>

#include <nlohmann/json.hpp>

#include <stdexcept>

using namespace mdnsprovider;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::chrono::milliseconds kMusicInfoRefreshSteps[] = {std::chrono::milliseconds(300), std::chrono::milliseconds(900),
                                                                std::chrono::milliseconds(1800)};

bool looksLikeJson(const QString &trimmed)
{
    return (trimmed.startsWith(u'{') && trimmed.endsWith(u'}')) || (trimmed.startsWith(u'[') && trimmed.endsWith(u']'));
}

std::optional<bool> boolMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_boolean())
        throw std::invalid_argument(std::string(key) + " is not a bool");
    return it->get<bool>();
}

qint64 millisMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return 0;
    // A real is truncated; a time out of range reads as 0, as a missing one does.
    return PeerTime::readMs(*it).value_or(0);
}

// The first present value of the keys as trimmed text; empty and "null" count as none.
std::optional<QString> firstText(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            continue;
        const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>()) : compactJson(*it);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed == QStringLiteral("null"))
            return std::nullopt;
        return trimmed;
    }
    return std::nullopt;
}

template <typename T>
std::optional<std::pair<QString, T>> newest(const QList<std::pair<QString, T>> &map)
{
    if (map.isEmpty())
        return std::nullopt;
    return map.last();
}

template <typename T>
void removeKey(QList<std::pair<QString, T>> &map, const QString &key)
{
    for (qsizetype i = map.size() - 1; i >= 0; --i) {
        if (map.at(i).first == key) {
            map.removeAt(i);
            return;
        }
    }
}

QString favoriteText(bool on)
{
    return on ? QStringLiteral("已收藏") : QStringLiteral("取消收藏");
}

} // namespace

std::optional<QString> DeviceMessageRouter::_deviceSnForTables()
{
    PreferencesUtils &prefs = m_provider.m_preferences ? *m_provider.m_preferences : (m_provider.m_services.preferences ? *m_provider.m_services.preferences : PreferencesUtils::instance());
    prefs.init();
    const std::optional<QString> sn = prefs.getDeviceSn();
    if (!sn || sn->trimmed().isEmpty())
        return std::nullopt;
    return sn->trimmed();
}

void DeviceMessageRouter::_clearPendingRequests()
{
    m_provider.m_favorites.m_pendingSongFavoriteRequests.clear();
    m_provider.m_favorites.m_pendingAlbumFavoriteRequests.clear();
    m_provider.m_favorites.m_pendingArtistFollowRequests.clear();
    m_provider.m_libraryCommands.m_pendingQueueAddRequests.clear();
    m_provider.m_remoteCommands.m_pendingStreamingAppLaunches.clear();
    m_provider.m_remoteCommands.m_pendingStreamingAppRemoteControl.clear();
}

void DeviceMessageRouter::_handleWebSocketMessage(const QString &text)
{
    if (m_provider.m_isDisposed)
        return;
    const QString trimmed = text.trimmed();
    if (!looksLikeJson(trimmed)) {
        _handleTextMessage(text);
        return;
    }
    try {
        const Json decoded = parseJsonText(text.toStdString());
        if (!decoded.is_object()) {
            logWarn(cat(QStringLiteral("WebSocket消息格式异常(非Map): "), compactJson(decoded)));
            return;
        }
        const std::optional<QString> type = textMember(decoded, "type");
        const bool hasProgressKey = decoded.contains("scanProgress") || decoded.contains("scan_progress") || decoded.contains("progress");
        const bool hasPathKey = decoded.contains("scanPath") || decoded.contains("path");
        const bool scanShaped = hasProgressKey && hasPathKey;

        if (m_musicInfoRefreshReason == QStringLiteral("play_progress_track_change")
            && (type == QStringLiteral("hirdPartyMusicType") || type == QStringLiteral("hirdPartyMusicTypeVLM")))
            _cancelCurrentMusicInfoRefreshTimers();

        if ((!type || type->isEmpty()) && scanShaped) {
            m_provider.m_scanFolders._handleScanProgressUpdate(decoded);
            return;
        }
        const QString kind = type.value_or(QString());
        if (kind == QStringLiteral("returnConnectInfo")) {
            _handleReturnConnectInfo(decoded);
        } else if (kind == QStringLiteral("reconnect_failed")) {
            _handleReconnectFailure();
        } else if (kind == QStringLiteral("typeSeekFastRewind")) {
            _handleSeekFastRewind(decoded);
        } else if (kind == QStringLiteral("play_progress")) {
            _handlePlayProgress(decoded);
        } else if (kind == QStringLiteral("songAdd")) {
            const std::optional<QString> status = textMember(decoded, "status");
            if (status == QStringLiteral("success"))
                _handleAddToPlaylistSuccess();
            else if (status == QStringLiteral("fail"))
                _handleAddToPlaylistFailure(text);
        } else if (kind == QStringLiteral("collectSong")) {
            const std::optional<QString> status = textMember(decoded, "status");
            if (status == QStringLiteral("success"))
                _handleCollectSuccess();
            else if (status == QStringLiteral("fail"))
                _handleCollectFailure();
        } else if (kind == QStringLiteral("pong")) {
        } else if (kind == QStringLiteral("collectArtist")) {
            const std::optional<QString> status = textMember(decoded, "status");
            if (status == QStringLiteral("success"))
                _handleCollectArtistSuccess();
            else if (status == QStringLiteral("fail"))
                _handleCollectArtistFailure();
        } else if (kind == QStringLiteral("scan_progress") || kind == QStringLiteral("scan_sync_v2_event")) {
            m_provider.m_scanFolders._handleScanProgressUpdate(decoded);
        } else if (kind == QStringLiteral("returnOpticalDriveStatus")) {
            _handleOpticalDriveStatus(decoded);
        } else if (kind == QStringLiteral("returnSwitchToOpticalDrive")) {
            _handleSwitchToOpticalDrive(decoded);
        } else {
            if (scanShaped)
                m_provider.m_scanFolders._handleScanProgressUpdate(decoded);
            _handleStreamingAppResponse(text);
            _handleStreamingAppsLibraryResponse(text);
        }
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("解析WebSocket消息失败: "), errorText(error)));
    }
}

void DeviceMessageRouter::_handleTextMessage(const QString &text)
{
    if (text == QStringLiteral("songAdd success"))
        _handleAddToPlaylistSuccess();
    else if (text == QStringLiteral("songAdd fail"))
        _handleAddToPlaylistFailure(text);
    else if (text == QStringLiteral("collectSong success"))
        _handleCollectSuccess();
    else if (text == QStringLiteral("collectSong fail"))
        _handleCollectFailure();
    else if (text == QStringLiteral("collectArtist success"))
        _handleCollectArtistSuccess();
    else if (text == QStringLiteral("collectArtist fail"))
        _handleCollectArtistFailure();
    else if (text == QStringLiteral("addalbum success"))
        _handleCollectAlbumSuccess();
    else if (text == QStringLiteral("addalbum fail"))
        _handleCollectAlbumFailure();
    else if (text.startsWith(QStringLiteral("streamingMedia ")))
        _handleStreamingAppResponse(text);
    else if (text == QStringLiteral("pong"))
        return;
    else
        logInfo(cat(QStringLiteral("未知文本消息: "), text));
}

// ---- Favourite and play-queue confirmations.
// The device has already applied the change when it confirms; the local cache is only a mirror,
// so the screens hear of the confirmation and the pending entry goes whatever the cache answers.

void DeviceMessageRouter::_handleCollectSuccess()
{
    logInfo(QStringLiteral("收藏操作成功"));
    const auto entry = newest(m_provider.m_favorites.m_pendingSongFavoriteRequests);
    if (!entry)
        return;
    const DevicePendingSongFavorite request = entry->second;
    bool libraryWritten = false;
    try {
        const std::optional<QString> sn = _deviceSnForTables();
        if (!sn) {
            logWarn(QStringLiteral("错误: 无法获取设备SN码"));
        } else {
            logInfo(cat(QStringLiteral("获取到设备SN码: "), *sn));
            const std::optional<QString> table = DatabaseHelper::tableNameForSn(*sn);
            const DatabaseResult<QStringList> tables = DatabaseHelper::instance().getAllMusicDataTables();
            const QStringList listed = tables.ok() ? tables.value() : QStringList();
            logInfo(cat(QStringLiteral("存在的音乐数据表: "), listed.join(QStringLiteral(", "))));
            if (!table || !listed.contains(*table)) {
                logWarn(cat(QStringLiteral("错误: 数据表 "), table.value_or(QString()), QStringLiteral(" 不存在")));
            } else {
                MusicDatabase::instance().updateMusicFavoriteStatus(*sn, MusicModel(request.songName, request.songPath), request.isFavorite);
                logInfo(cat(QStringLiteral("数据库收藏状态更新成功: "), request.songName, QStringLiteral(" -> "), favoriteText(request.isFavorite)));
                libraryWritten = true;
            }
        }
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("更新数据库收藏状态失败: "), errorText(error)));
    }
    removeKey(m_provider.m_favorites.m_pendingSongFavoriteRequests, entry->first);
    if (m_provider.onFavoritesChanged)
        m_provider.onFavoritesChanged();
    if (m_provider.onSongFavoriteConfirmed)
        m_provider.onSongFavoriteConfirmed(request.songName, request.isFavorite);
    if (libraryWritten && m_provider.onLibraryDataChanged)
        m_provider.onLibraryDataChanged();
    m_provider._notify();
}

void DeviceMessageRouter::_handleCollectFailure()
{
    logInfo(QStringLiteral("收藏歌曲操作失败"));
    const auto entry = newest(m_provider.m_favorites.m_pendingSongFavoriteRequests);
    if (!entry)
        return;
    removeKey(m_provider.m_favorites.m_pendingSongFavoriteRequests, entry->first);
    if (m_provider.onSongFavoriteFailed)
        m_provider.onSongFavoriteFailed(entry->second.songName, !entry->second.isFavorite);
}

void DeviceMessageRouter::_handleCollectAlbumSuccess()
{
    logInfo(QStringLiteral("收藏专辑操作成功"));
    const auto entry = newest(m_provider.m_favorites.m_pendingAlbumFavoriteRequests);
    if (!entry)
        return;
    const DevicePendingAlbumFavorite request = entry->second;
    bool albumWritten = false;
    logInfo(cat(QStringLiteral("处理收藏专辑成功响应 - 专辑: "), request.albumName, QStringLiteral(", 艺术家: "), request.artistName,
                QStringLiteral(", 收藏状态: "), flagText(request.isFavorite)));
    try {
        const std::optional<QString> sn = _deviceSnForTables();
        logInfo(cat(QStringLiteral("当前连接设备SN: "), sn.value_or(QString())));
        if (sn && !request.albumName.isEmpty()) {
            MusicDatabase::instance().updateAlbumAddAlbumStatus(*sn, request.albumName, request.isFavorite ? 1 : 0);
            albumWritten = true;
            logInfo(cat(QStringLiteral("✅ [mdns_device_provider] 数据库专辑addalbum字段更新成功: "), request.albumName, QStringLiteral(" -> "),
                        flagText(request.isFavorite)));
        } else {
            logWarn(QStringLiteral("无法找到有效的音乐数据表SN或专辑名为空"));
        }
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("更新数据库专辑收藏状态失败: "), errorText(error)));
    }
    removeKey(m_provider.m_favorites.m_pendingAlbumFavoriteRequests, entry->first);
    if (m_provider.onFavoritesChanged)
        m_provider.onFavoritesChanged();
    if (albumWritten && m_provider.onLibraryDataChanged)
        m_provider.onLibraryDataChanged();
}

void DeviceMessageRouter::_handleCollectAlbumFailure()
{
    logInfo(QStringLiteral("收藏专辑操作失败"));
    const auto entry = newest(m_provider.m_favorites.m_pendingAlbumFavoriteRequests);
    if (!entry)
        return;
    removeKey(m_provider.m_favorites.m_pendingAlbumFavoriteRequests, entry->first);
    logInfo(cat(QStringLiteral("已清除失败的收藏专辑请求: "), entry->second.albumName, QStringLiteral(" (艺术家: "), entry->second.artistName,
                QStringLiteral(")")));
}

void DeviceMessageRouter::_handleCollectArtistSuccess()
{
    logInfo(QStringLiteral("收藏艺人操作成功"));
    const auto entry = newest(m_provider.m_favorites.m_pendingArtistFollowRequests);
    if (!entry)
        return;
    const DevicePendingArtistFollow request = entry->second;
    bool artistWritten = false;
    logInfo(cat(QStringLiteral("当前设备名称: "), m_provider.m_currentDevice ? m_provider.m_currentDevice->name : QString()));
    try {
        const std::optional<QString> sn = _deviceSnForTables();
        logInfo(cat(QStringLiteral("当前连接设备SN: "), sn.value_or(QString())));
        if (sn) {
            MusicDatabase::instance().updateArtistFollowedStatus(*sn, request.artistName, request.isFollowed);
            artistWritten = true;
            logInfo(cat(QStringLiteral("数据库艺人关注状态更新成功: "), request.artistName, QStringLiteral(" -> "), flagText(request.isFollowed)));
        } else {
            logWarn(QStringLiteral("无法找到有效的音乐数据表SN"));
        }
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("更新数据库艺人关注状态失败: "), errorText(error)));
    }
    removeKey(m_provider.m_favorites.m_pendingArtistFollowRequests, entry->first);
    if (m_provider.onFavoritesChanged)
        m_provider.onFavoritesChanged();
    if (artistWritten && m_provider.onLibraryDataChanged)
        m_provider.onLibraryDataChanged();
}

void DeviceMessageRouter::_handleCollectArtistFailure()
{
    logInfo(QStringLiteral("收藏艺人操作失败"));
    const auto entry = newest(m_provider.m_favorites.m_pendingArtistFollowRequests);
    if (!entry)
        return;
    removeKey(m_provider.m_favorites.m_pendingArtistFollowRequests, entry->first);
    logInfo(cat(QStringLiteral("已清除失败的收藏艺人请求: "), entry->second.artistName));
}

void DeviceMessageRouter::_handleAddToPlaylistSuccess()
{
    logInfo(QStringLiteral("添加到播放列表操作成功"));
    const auto entry = newest(m_provider.m_libraryCommands.m_pendingQueueAddRequests);
    if (!entry)
        return;
    const DevicePendingQueueAdd request = entry->second;
    logInfo(cat(QStringLiteral("处理添加播放列表成功响应 - 歌曲: "), request.songName, QStringLiteral(", 路径: "), request.songPath));
    try {
        const std::optional<QString> sn = _deviceSnForTables();
        logInfo(cat(QStringLiteral("当前连接设备SN: "), sn.value_or(QString())));
        if (sn && !request.songPath.isEmpty()) {
            MusicDatabase::instance().updateMusicAddPlayStatus(*sn, MusicModel(request.songName, request.songPath));
            logInfo(cat(QStringLiteral("数据库addPlay状态更新成功: "), request.songName, QStringLiteral(" -> 已添加到播放列表")));
        } else {
            logWarn(QStringLiteral("无法找到有效的音乐数据表SN或歌曲路径为空"));
        }
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("更新数据库addPlay状态失败: "), errorText(error)));
    }
    removeKey(m_provider.m_libraryCommands.m_pendingQueueAddRequests, entry->first);
}

void DeviceMessageRouter::_handleAddToPlaylistFailure(const QString &text)
{
    logInfo(cat(QStringLiteral("添加到播放列表操作失败: "), text));
    const auto entry = newest(m_provider.m_libraryCommands.m_pendingQueueAddRequests);
    if (!entry)
        return;
    removeKey(m_provider.m_libraryCommands.m_pendingQueueAddRequests, entry->first);
    logInfo(cat(QStringLiteral("已清除失败的添加播放列表请求: "), entry->second.songName));
}

// ---- Streaming apps.

void DeviceMessageRouter::_handleStreamingAppResponse(const QString &text)
{
    const bool success = text.contains(QStringLiteral("streamingMedia success"));
    if (!success && !text.contains(QStringLiteral("streamingMedia fail")))
        return;
    try {
        logInfo(cat(QStringLiteral("收到流媒体应用启动响应: "), text));
        logInfo(success ? QStringLiteral("流媒体应用启动成功") : QStringLiteral("流媒体应用启动失败"));
        const auto launch = newest(m_provider.m_remoteCommands.m_pendingStreamingAppLaunches);
        if (!launch)
            return;
        const QString key = launch->first;
        const QString app = launch->second;
        bool remoteControl = true;
        for (const auto &entry : std::as_const(m_provider.m_remoteCommands.m_pendingStreamingAppRemoteControl)) {
            if (entry.first == key)
                remoteControl = entry.second;
        }
        removeKey(m_provider.m_remoteCommands.m_pendingStreamingAppLaunches, key);
        removeKey(m_provider.m_remoteCommands.m_pendingStreamingAppRemoteControl, key);
        if (success) {
            logInfo(cat(QStringLiteral("流媒体应用启动成功: "), app));
            if (m_provider.onStreamingAppLaunchResult)
                m_provider.onStreamingAppLaunchResult(app, true);
            if (remoteControl) {
                logInfo(QStringLiteral("流媒体应用启动成功，准备启动远程控制功能"));
                if (m_provider.onStartRemoteControl)
                    m_provider.onStartRemoteControl();
            } else {
                logInfo(QStringLiteral("流媒体应用启动成功，跳过远程控制功能"));
            }
        } else {
            logInfo(cat(QStringLiteral("流媒体应用启动失败: "), app));
            if (m_provider.onStreamingAppLaunchResult)
                m_provider.onStreamingAppLaunchResult(app, false);
        }
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("处理流媒体应用启动响应异常: "), errorText(error)));
    }
}

void DeviceMessageRouter::_handleStreamingAppsLibraryResponse(const QString &text)
{
    if (!text.startsWith(u'{') || !text.endsWith(u'}'))
        return;
    try {
        const Json decoded = parseJsonText(text.toStdString());
        if (!decoded.contains("vlm_music_app") && !decoded.contains("stream_app") && !decoded.contains("netfile_app"))
            return;
        logInfo(QStringLiteral("收到流媒体库响应: ") + QString::number(text.size()) + QStringLiteral(" 字节"));
        StreamingAppsResponse library;
        try {
            library = StreamingAppsResponse::fromJson(decoded);
        } catch (const std::exception &error) {
            logWarn(cat(QStringLiteral("解析流媒体库数据失败: "), errorText(error)));
            return;
        }
        m_provider.m_remoteCommands.m_streamingAppsLibrary = library;
        logInfo(cat(QStringLiteral("流媒体库数据已更新 - 应用: "), QString::number(library.streamApp.size()), QStringLiteral("个, 在线网盘: "),
                    QString::number(library.netfileApp.size()), QStringLiteral("个, 流媒体: "), QString::number(library.vlmMusicApp.size()),
                    QStringLiteral("个")));
        m_provider._notify();
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("处理流媒体库响应异常: "), errorText(error)));
    }
}

// ---- Connection information, session end, seek and play progress.

void DeviceMessageRouter::_handleReturnConnectInfo(const Json &message)
{
    try {
        const std::optional<QString> name = textMember(message, "device_name");
        const std::optional<QString> model = textMember(message, "device_model");
        const std::optional<QString> address = textMember(message, "commonIp");
        const std::optional<QString> sn = textMember(message, "sn");
        logInfo(cat(QStringLiteral("[设备信息] 收到设备信息: name="), orText(name, QStringLiteral("null")), QStringLiteral(", model="),
                    orText(model, QStringLiteral("null")), QStringLiteral(", ip="), orText(address, QStringLiteral("null")),
                    QStringLiteral(", sn="), orText(sn, QStringLiteral("null"))));
        if (!m_provider.m_currentDevice) {
            logInfo(QStringLiteral("[设备信息] 当前设备为空，跳过更新"));
            return;
        }
        const ServiceInfo old = *m_provider.m_currentDevice;
        ServiceInfo next = old;
        if (name)
            next.name = *name;
        const QString newAddress = address ? address->trimmed() : QString();
        // The HTTP target moves only after the serial number at the new address was checked,
        // which discovery does; an address pushed over the session alone does not move it.
        if (!newAddress.isEmpty() && newAddress != old.address)
            logWarn(cat(QStringLiteral("[设备信息] 设备上报地址与当前地址不同，等待发现流程验证后再切换: "), newAddress));
        if (old.hostName == old.address)
            next.hostName = next.address;
        if (model && *model != QStringLiteral("UNKNOWN"))
            next.model = *model;
        const QString newSn = sn ? sn->trimmed() : QString();
        if (!newSn.isEmpty())
            next.sn = newSn;
        m_provider.m_currentDevice = next;
        m_provider.api().http().setMdnsDevice(next);
        PreferencesUtils &prefs = m_provider.m_preferences ? *m_provider.m_preferences : PreferencesUtils::instance();
        if (!newSn.isEmpty()) {
            try {
                prefs.saveDeviceSn(newSn);
                prefs.addDeviceConnectionHistory(cat(newSn, QStringLiteral(" - "), QDateTime::currentDateTime().toString(Qt::ISODate)));
                logInfo(cat(QStringLiteral("[设备信息] 保存设备SN码成功: "), newSn));
            } catch (const std::exception &error) {
                logWarn(cat(QStringLiteral("[设备信息] 保存设备SN码失败: "), errorText(error)));
            }
        }
        try {
            prefs.saveLastConnectedDevice(next.name, next.address, next.port, next.model.value_or(QString()), next.sn.value_or(QString()));
            logInfo(cat(QStringLiteral("[设备信息] 更新设备历史成功: "), next.name));
        } catch (const std::exception &error) {
            logWarn(cat(QStringLiteral("[设备信息] 更新设备历史失败: "), errorText(error)));
        }
        m_provider._notify();
        logInfo(QStringLiteral("[设备信息] 设备信息更新完成"));
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("[设备信息] 处理设备信息失败: "), errorText(error)));
    }
}

void DeviceMessageRouter::_handleReconnectFailure()
{
    logWarn(QStringLiteral("WebSocket重连失败，仅关闭按需实时会话，保留HTTP主连接"));
    m_provider.m_realtime._closeRealtimeSessionRequest(QStringLiteral("device_reconnect_failed"));
    m_provider.ws().disconnect();
    m_provider._notify();
}

void DeviceMessageRouter::_handleSeekFastRewind(const Json &message)
{
    try {
        const auto it = message.find("progress");
        if (it == message.end() || it->is_null()) {
            logWarn(QStringLiteral("快进快退进度数据缺失"));
            return;
        }
        if (!it->is_number_integer())
            throw std::invalid_argument("progress is not an integer");
        const int percent = it->get<int>();
        logInfo(cat(QStringLiteral("收到快进快退进度更新: "), QString::number(percent), QStringLiteral("%")));
        if (m_provider.onSeekProgress)
            m_provider.onSeekProgress(percent);
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("处理快进快退进度更新失败: "), errorText(error)));
    }
}

void DeviceMessageRouter::_handlePlayProgress(const Json &message)
{
    try {
        const qint64 position = millisMember(message, "current");
        const qint64 duration = millisMember(message, "duration");
        const std::optional<bool> playing = boolMember(message, "isPlaying");
        const std::optional<QString> source = firstText(message, {"packageName", "sourcePlatform", "metadata_key_source"});
        const std::optional<QString> mediaId = firstText(message, {"mediaId", "media_id", "metadata_key_media_id"});
        const std::optional<QString> title = firstText(message, {"metadata_key_title", "title"});
        const std::optional<QString> artist = firstText(message, {"metadata_key_artist", "artist"});
        if (_shouldRefreshMusicInfoFromProgress(position, duration))
            _scheduleCurrentMusicInfoRefresh(QStringLiteral("play_progress_track_change"));
        if (duration > 0) {
            m_lastProgressPositionMs = position;
            m_lastProgressDurationMs = duration;
        }
        if (m_provider.onPlayProgress)
            m_provider.onPlayProgress(position, duration, playing, source, mediaId, title, artist);
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("处理实时播放进度更新失败: "), errorText(error)));
    }
}

bool DeviceMessageRouter::_shouldRefreshMusicInfoFromProgress(qint64 position, qint64 duration) const
{
    if (!m_lastProgressPositionMs || !m_lastProgressDurationMs || *m_lastProgressDurationMs <= 0 || duration <= 0)
        return false;
    const qint64 lastPosition = *m_lastProgressPositionMs;
    const qint64 lastDuration = *m_lastProgressDurationMs;
    const bool durationChanged = qAbs(duration - lastDuration) > 1000;
    const bool restarted = position < 5000;
    const bool wasWellIn = lastPosition > 10000 || lastDuration - lastPosition <= 5000;
    return durationChanged && restarted && wasWellIn;
}

void DeviceMessageRouter::_scheduleCurrentMusicInfoRefresh(const QString &reason)
{
    _cancelCurrentMusicInfoRefreshTimers();
    m_musicInfoRefreshReason = reason;
    for (const std::chrono::milliseconds delay : kMusicInfoRefreshSteps) {
        auto *timer = new QTimer(&m_provider);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &m_provider, [this, timer, delay, reason] {
            m_musicInfoRefreshTimers.removeOne(timer);
            timer->deleteLater();
            if (!m_provider.m_isDisposed && m_provider.m_realtime.isWebSocketConnected()) {
                logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 切歌后补拉当前音乐信息: "), reason, QStringLiteral(", delay="),
                            QString::number(delay.count()), QStringLiteral("ms")));
                m_provider.ws().queryCurrentMusicInfo();
                if (m_musicInfoRefreshTimers.isEmpty())
                    m_musicInfoRefreshReason.reset();
            } else {
                _cancelCurrentMusicInfoRefreshTimers();
            }
        });
        timer->start(delay);
        m_musicInfoRefreshTimers.append(timer);
    }
}

void DeviceMessageRouter::_cancelCurrentMusicInfoRefreshTimers()
{
    const QList<QTimer *> timers = m_musicInfoRefreshTimers;
    m_musicInfoRefreshTimers.clear();
    for (QTimer *timer : timers) {
        timer->stop();
        timer->deleteLater();
    }
    m_musicInfoRefreshReason.reset();
}

// ---- The optical drive.

void DeviceMessageRouter::_handleSwitchToOpticalDrive(const Json &message)
{
    try {
        const std::optional<bool> switched = boolMember(message, "switchToOpticalDrive");
        const std::optional<QString> mode = textMember(message, "mode");
        if (!switched) {
            logWarn(cat(QStringLiteral("切换模式返回数据格式异常: "), compactJson(message)));
            return;
        }
        logInfo(cat(QStringLiteral("切换模式操作: "), *switched ? QStringLiteral("成功") : QStringLiteral("失败")));
        if (*switched) {
            if (mode == QStringLiteral("cd")) {
                m_isCdMode = true;
                logInfo(QStringLiteral("[CD切换] 已切换到CD模式，状态已更新: true"));
                if (m_provider.onDeviceDisconnected) {
                    m_provider.onDeviceDisconnected();
                    logInfo(QStringLiteral("[CD切换] 已清除本地音乐播放状态"));
                }
            } else if (mode == QStringLiteral("local")) {
                m_isCdMode = false;
                logInfo(QStringLiteral("[CD切换] 已切换到本地音乐模式，状态已更新: false"));
            } else if (mode) {
                logWarn(cat(QStringLiteral("[CD切换] 未知的模式类型: "), *mode));
            } else {
                m_isCdMode = true;
                logInfo(QStringLiteral("[CD切换] CD模式状态已更新（兼容模式）: true"));
                if (m_provider.onDeviceDisconnected) {
                    m_provider.onDeviceDisconnected();
                    logInfo(QStringLiteral("[CD切换] 已清除本地音乐播放状态（兼容模式）"));
                }
            }
        }
        m_provider._notify();
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("处理切换模式返回失败: "), errorText(error)));
    }
}

void DeviceMessageRouter::_handleOpticalDriveStatus(const Json &message)
{
    try {
        const std::optional<bool> present = boolMember(message, "opticalDriveStatus");
        if (!present) {
            logWarn(cat(QStringLiteral("光驱状态返回数据格式异常: "), compactJson(message)));
            return;
        }
        logInfo(cat(QStringLiteral("光驱状态: "), *present ? QStringLiteral("存在光驱") : QStringLiteral("未插入光驱")));
        m_provider._notify();
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("处理光驱状态返回失败: "), errorText(error)));
    }
}
