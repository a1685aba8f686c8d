/*
 * Marks songs, albums and artists as favourites through one shared path that tries HTTP first and
 * can fall back to a WebSocket frame. Each public method hands that path three callbacks: one
 * makes the HTTP call, one settles the pending list by its result, and one sends the frame.
 * Pending entries record what was asked for until the device confirms it, and the frame path files
 * its own entry once the frame has gone out. Another app's song takes a separate route, over HTTP
 * alone, with its own rule for success and no pending entry.
 */
#include "providers/device_favorites.h"

#include "providers/mdns_device_provider.h"
#include "providers/mdns_device_provider_p.h"

#include "core/utils/error_text.h"
#include "core/utils/local_track_path_utils.h"
#include "data/services/api_request.h"

#include <nlohmann/json.hpp>

using namespace mdnsprovider;
using Json = nlohmann::ordered_json;

namespace {

// Limits the connect, send and receive stages separately, and also the whole call through
// withTimeout, so the stages together can't take three times 18 seconds.
constexpr std::chrono::milliseconds kExternalFavoriteTimeout{18000};

QString collectText(bool on)
{
    return on ? QStringLiteral("收藏") : QStringLiteral("取消收藏");
}

// Missing optional fields go out as empty strings, so the set of keys is the same for every
// request. The song path is sent under two keys and the trimmed source under three.
Json externalFavoriteBody(const MdnsDeviceProvider::ExternalFavorite &favorite, const QString &requestId)
{
    const std::string source = favorite.source.trimmed().toStdString();
    Json body;
    body["requestId"] = requestId.toStdString();
    body["song_collect"] = favorite.flag;
    body["song_name"] = favorite.songName.toStdString();
    body["song_artist"] = favorite.artist.value_or(QString()).toStdString();
    body["song_path"] = favorite.songPath.toStdString();
    body["song_id"] = favorite.songId.toStdString();
    body["album"] = favorite.album.value_or(QString()).toStdString();
    body["coverUrl"] = favorite.coverUrl.value_or(QString()).toStdString();
    body["platformURL"] = favorite.songPath.toStdString();
    body["metadata_key_source"] = source;
    body["metadataKeySource"] = source;
    body["sourcePlatform"] = source;
    return body;
}

// This endpoint counts only the number 1 as success, never 200.
bool externalFavoriteAccepted(const Json &reply)
{
    // Anything but an object, such as an array or bare text, is refused before the lookups.
    if (!reply.is_object())
        return false;
    // The three tests are alternatives: {"success": false, "code": 1} is accepted through its
    // code. Each type is checked before the value is read, since get throws on a mismatch; the
    // text "true" therefore doesn't count.
    const auto success = reply.find("success");
    if (success != reply.end() && success->is_boolean() && success->get<bool>())
        return true;
    const auto data = reply.find("data");
    if (data != reply.end() && data->is_boolean() && data->get<bool>())
        return true;
    // Read as a double, so 1 and 1.0 both pass, while the text "1" does not.
    const auto code = reply.find("code");
    return code != reply.end() && code->is_number() && code->get<double>() == 1.0;
}

// Gives the size of the serialised JSON rather than its content, which keeps names and paths out
// of this part of the log: {"a":1} becomes "length=7".
QString jsonSummary(const Json &value)
{
    return QStringLiteral("length=") + QString::number(value.dump().size());
}

} // namespace

// The callbacks are taken by value, so they live in the coroutine's frame across the wait. The
// settle callback runs only after an HTTP attempt; the paths that go straight to the frame skip
// it.
QCoro::Task<bool> DeviceFavorites::_collectHttpFirst(DeviceCommand command, QString what, QString name, bool preferHttp,
                                                     std::function<QCoro::Task<bool>()> send, std::function<void(bool ok)> settle,
                                                     std::function<bool()> sendFrame)
{
    // A caller that declines HTTP gets the frame's result directly, without the fallback
    // permission being asked.
    if (!preferHttp)
        co_return sendFrame();
    // No HTTP call is made here, so nothing has been filed and there is nothing to settle. The
    // command must still be allowed to fall back.
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(cat(QStringLiteral("主控制面不可用，无法发送收藏"), what, QStringLiteral("指令")));
        if (!m_provider.m_playbackCommands._mayUseWebSocketFallback(command))
            co_return false;
        co_return sendFrame();
    }
    // The provider may be destroyed while the call is waiting. The guard is tested before settle,
    // which writes to lists reached through this object.
    QPointer<MdnsDeviceProvider> self(&m_provider);
    QString failure;
    bool ok = false;
    // An exception leaves ok false, so it takes the same way as a refusal: settle first, then the
    // fallback if permitted.
    try {
        ok = co_await send();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return false;
    // Must come before the fallback. A failed song request takes its entry back here, and the
    // frame then files its own, leaving one pending entry instead of two.
    settle(ok);
    if (ok) {
        logInfo(cat(QStringLiteral("[HTTP主路径] 收藏"), what, QStringLiteral("指令发送成功: "), name));
        co_return true;
    }
    if (!failure.isEmpty())
        logWarn(cat(QStringLiteral("[HTTP主路径] 收藏"), what, QStringLiteral("指令异常: "), failure));
    if (!m_provider.m_playbackCommands._mayUseWebSocketFallback(command))
        co_return false;
    co_return sendFrame();
}

bool DeviceFavorites::_sendCollectFrame(const QString &what, const Json &message, bool on, const QString &subject,
                                        const std::function<QString()> &remember)
{
    if (!m_provider.m_realtime.isWebSocketConnected()) {
        logWarn(cat(QStringLiteral("WebSocket未连接，无法发送收藏"), what, QStringLiteral("指令")));
        return false;
    }
    try {
        // The frame has to be accepted before remember runs, so a refused one leaves no entry
        // waiting for a confirmation.
        if (!m_provider.ws().sendMessage(QString::fromStdString(message.dump()))) {
            logWarn(cat(QStringLiteral("WebSocket收藏"), what, QStringLiteral("指令发送失败")));
            return false;
        }
        const QString key = remember();
        logInfo(cat(QStringLiteral("WebSocket收藏"), what, QStringLiteral("指令发送成功: "), jsonSummary(message)));
        logInfo(cat(QStringLiteral("收藏"), what, QStringLiteral("状态: "), collectText(on), QStringLiteral(" - "), subject));
        logInfo(cat(QStringLiteral("已添加待处理收藏"), what, QStringLiteral("请求: "), key));
        return true;
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("WebSocket收藏"), what, QStringLiteral("指令异常: "), errorText(error)));
        return false;
    }
}

// ---- Songs.

bool DeviceFavorites::_sendCollectSongFrame(int flag, const QString &songName, const QString &songPath, std::optional<qint64> startOffset,
                                               std::optional<qint64> trackId)
{
    Json message;
    message["type"] = "collectSong";
    message["song_collect"] = flag;
    message["song_name"] = songName.toStdString();
    // The device gets the path without its track suffix, while the track id below is worked out
    // from the full path, which still carries that suffix.
    message["song_path"] = LocalTrackPathUtils::stripTrackSuffix(songPath).toStdString();
    // The field is left out when no id remains, rather than sent as an empty value.
    if (const std::optional<qint64> id = positive(LocalTrackPathUtils::resolveTrackId(songPath, trackId)))
        message["trackId"] = *id;
    // A given offset is sent under both spellings and raised to at least 0, so -5 goes out as 0.
    // Without an offset neither key is present.
    if (startOffset) {
        message["startOffset"] = qMax<qint64>(0, *startOffset);
        message["start_offset"] = qMax<qint64>(0, *startOffset);
    }
    // The entry keeps the full path, not the stripped one in the message. A flag of 1 means
    // marked; any other value is recorded as unmarking.
    return _sendCollectFrame(QString(), message, flag == 1, songName, [&] {
        const QString key = m_provider._pendingKey(songPath);
        m_pendingSongFavoriteRequests.append({key, DevicePendingSongFavorite{songName, songPath, flag == 1, m_provider._epochMs()}});
        return key;
    });
}

QCoro::Task<bool> DeviceFavorites::collectSongViaWebSocket(int flag, QString songName, QString songPath, std::optional<qint64> startOffset,
                                                              std::optional<qint64> trackId, bool preferHttp)
{
    // The device may confirm on the realtime session before the HTTP reply arrives, so the request
    // is pending from the moment it goes out; one that was not sent leaves the list again.
    const auto key = std::make_shared<QString>();
    // Copies of this callback and of settle share the key through the pointer, which is how settle
    // learns the key made here. The key stays empty until the call is really made.
    const auto send = [=, this] {
        *key = m_provider._pendingKey(songPath);
        // Filed before the request is built, and with the full path, as in the frame version.
        m_pendingSongFavoriteRequests.append({*key, DevicePendingSongFavorite{songName, songPath, flag == 1, m_provider._epochMs()}});
        return m_provider.api().libraryEdits().collectSong(flag, songName, LocalTrackPathUtils::stripTrackSuffix(songPath), startOffset,
                                                           positive(LocalTrackPathUtils::resolveTrackId(songPath, trackId)));
    };
    const auto settle = [=, this](bool ok) {
        // On success the loop body never runs and the entry stays for the confirmation. On failure
        // it searches from the newest end and removes one match: if entries 0 and 2 had this key,
        // 2 would go and 0 stay. If a confirmation has already taken the entry, nothing matches
        // and nothing changes.
        for (qsizetype i = m_pendingSongFavoriteRequests.size() - 1; !ok && i >= 0; --i) {
            if (m_pendingSongFavoriteRequests.at(i).first == *key) {
                m_pendingSongFavoriteRequests.removeAt(i);
                break;
            }
        }
    };
    // The empty kind leaves the log lines without a kind word, unlike those for albums and
    // artists.
    return _collectHttpFirst(DeviceCommand::collectSong, QString(), songName, preferHttp, send, settle,
                             [=, this] { return _sendCollectSongFrame(flag, songName, songPath, startOffset, trackId); });
}

// ---- Albums.

bool DeviceFavorites::_sendCollectAlbumFrame(const QString &albumName, const std::optional<QString> &artistName, int flag)
{
    // A missing artist is sent and filed as empty text; the placeholder for an unknown artist
    // appears in the log subject alone.
    const QString artist = artistName.value_or(QString());
    Json message;
    message["type"] = "addalbum";
    // The album's flag has its own key here, whereas song and artist frames both use song_collect.
    message["song_album"] = flag;
    message["song_album_name"] = albumName.toStdString();
    message["song_artist"] = artist.toStdString();
    const QString subject = cat(albumName, QStringLiteral(" (艺术家: "), artist.isEmpty() ? QStringLiteral("未知") : artist, QStringLiteral(")"));
    return _sendCollectFrame(QStringLiteral("专辑"), message, flag == 1, subject, [&] {
        const QString key = m_provider._pendingKey(albumName);
        m_pendingAlbumFavoriteRequests.append({key, DevicePendingAlbumFavorite{albumName, artist, flag == 1, m_provider._epochMs()}});
        return key;
    });
}

QCoro::Task<bool> DeviceFavorites::collectAlbumViaWebSocket(QString albumName, std::optional<QString> artistName, int flag, bool preferHttp)
{
    // Files the entry once HTTP reports success. After a failure there is nothing to take back,
    // and a fallback frame adds its own entry.
    const auto settle = [=, this](bool ok) {
        if (ok)
            m_pendingAlbumFavoriteRequests.append(
                {m_provider._pendingKey(albumName), DevicePendingAlbumFavorite{albumName, artistName.value_or(QString()), flag == 1, m_provider._epochMs()}});
    };
    return _collectHttpFirst(DeviceCommand::collectAlbum, QStringLiteral("专辑"), albumName, preferHttp,
                             [=, this] { return m_provider.api().libraryEdits().collectAlbum(albumName, artistName, flag); }, settle,
                             [=, this] { return _sendCollectAlbumFrame(albumName, artistName, flag); });
}

// ---- Artists.

bool DeviceFavorites::_sendCollectArtistFrame(const QString &artistName, int flag)
{
    Json message;
    message["type"] = "Collecting_artists";
    message["song_collect"] = flag;
    message["song_artists"] = artistName.toStdString();
    return _sendCollectFrame(QStringLiteral("艺人"), message, flag == 1, artistName, [&] {
        const QString key = m_provider._pendingKey(artistName);
        // The entry has the same form as the one filed after an HTTP success, so a confirmation
        // finds the same data whichever way the request went.
        m_pendingArtistFollowRequests.append({key, DevicePendingArtistFollow{artistName, flag == 1, m_provider._epochMs()}});
        return key;
    });
}

QCoro::Task<bool> DeviceFavorites::collectArtistViaWebSocket(QString artistName, int flag, bool preferHttp)
{
    // Settled as for albums: success adds the entry, failure changes nothing.
    const auto settle = [=, this](bool ok) {
        if (ok)
            m_pendingArtistFollowRequests.append({m_provider._pendingKey(artistName), DevicePendingArtistFollow{artistName, flag == 1, m_provider._epochMs()}});
    };
    return _collectHttpFirst(DeviceCommand::collectArtist, QStringLiteral("艺人"), artistName, preferHttp,
                             [=, this] { return m_provider.api().libraryEdits().collectArtist(artistName, flag); }, settle,
                             [=, this] { return _sendCollectArtistFrame(artistName, flag); });
}

// ---- A track of an outside app.

QCoro::Task<bool> DeviceFavorites::externalFavoriteViaHttp(DeviceExternalFavorite favorite)
{
    // The id is the prefix followed by the current time in milliseconds, for example
    // ext_fav_1700000000000.
    const QString requestId = cat(QStringLiteral("ext_fav_"), QString::number(m_provider._epochMs()));
    const Json body = externalFavoriteBody(favorite, requestId);
    // Straight to the current device's own address: the shared client's base address stays as
    // it is for every other request.
    QString url;
    // Without a current device the bare path is used, which depends on the client having a base
    // address. If that is empty too, url stays empty and the method returns before a request is
    // built.
    if (m_provider.m_currentDevice)
        url = DeviceHttpClient::directUrl(m_provider.m_currentDevice->address, QStringLiteral("/music/external_favorite"));
    else if (!m_provider.api().http().baseUrl().isEmpty())
        url = QStringLiteral("/music/external_favorite");
    if (url.isEmpty()) {
        logWarn(QStringLiteral("当前设备为空，无法发送第三方收藏HTTP指令"));
        co_return false;
    }
    ApiRequest request;
    request.method = "POST";
    request.path = url;
    request.jsonBody = body;
    request.connectTimeout = kExternalFavoriteTimeout;
    request.sendTimeout = kExternalFavoriteTimeout;
    request.receiveTimeout = kExternalFavoriteTimeout;
    QPointer<MdnsDeviceProvider> self(&m_provider);
    QString failure;
    std::optional<Json> reply;
    try {
        // An empty result means the overall limit ran out; it is turned into the failure text
        // "timeout", and reply stays empty.
        std::optional<ApiResponse> response = co_await withTimeout<ApiResponse>(m_provider.api().http().send(std::move(request)), kExternalFavoriteTimeout);
        if (!response)
            failure = QStringLiteral("timeout");
        else
            reply = m_provider.api().http()._handleResponse(std::move(*response));
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return false;
    // Timeouts and exceptions both end here with no reply. There is no WebSocket fallback for this
    // request, so the caller gets false.
    if (!reply) {
        logWarn(cat(QStringLiteral("发送第三方收藏HTTP指令异常: "), failure));
        co_return false;
    }
    // A reply that arrived can still be a refusal, so its body decides the result. Both log lines
    // give lengths only, not the song's details.
    const bool ok = externalFavoriteAccepted(*reply);
    if (ok)
        logInfo(cat(QStringLiteral("第三方收藏HTTP指令发送成功: "), jsonSummary(body)));
    else
        logWarn(cat(QStringLiteral("第三方收藏HTTP指令发送失败: response="), jsonSummary(*reply), QStringLiteral(" payload="), jsonSummary(body)));
    co_return ok;
}
