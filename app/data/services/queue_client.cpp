#include "core/utils/local_track_path_utils.h"
#include "core/utils/json_utils.h"
#include "data/services/queue_client.h"
#include "data/services/api_client_support.h"

#include <QtCore/QSet>

using namespace std::chrono;
using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

constexpr milliseconds kReplaceTimeout{10000};
constexpr milliseconds kEditReceiveTimeout{12000};
constexpr milliseconds kEditSendTimeout{5000};
const QByteArray kJsonUtf8 = "application/json; charset=UTF-8";

QString trimmedOrEmpty(const std::optional<QString> &text) { return text.value_or(QString()).trimmed(); }

std::pair<QByteArray, QByteArray> closeHeader() { return std::make_pair(QByteArray("connection"), QByteArray("close")); }

Json trackRecord(const MusicModel &song, const QString &musicPath)
{
    Json t = Json::object();
    t["musicPath"] = musicPath.toStdString();
    t["name"] = song.name().toStdString();
    const QString title = song.title().value_or(QString());
    t["title"] = (title.isEmpty() ? song.name() : title).toStdString();
    auto putText = [&t](const char *key, const std::optional<QString> &value) {
        const QString v = trimmedOrEmpty(value);
        if (!v.isEmpty())
            t[key] = v.toStdString();
    };
    auto putPositive = [&t](const char *key, std::optional<qint64> value) {
        if (value && *value > 0)
            t[key] = *value;
    };
    putText("artist", song.artist());
    putText("album", song.album());
    putPositive("duration", song.duration());
    putText("coverArt", song.coverArt());
    putText("format", song.format());
    std::optional<qint64> trackId = song.trackId();
    if (!trackId || *trackId < 1)
        trackId = LocalTrackPathUtils::extractTrackId(song.path());
    putPositive("trackId", trackId);
    putPositive("startOffset", song.startOffset());
    putPositive("endOffset", song.endOffset());
    return t;
}

// The player answers in plain text; a text body is decoded as JSON, a malformed one is a failure.
Json decodeBody(Json body)
{
    if (body.is_string())
        return parseJsonText(body.get_ref<const std::string &>());
    return body;
}

// An edit of the current playlist: a JSON post with the edit timeouts; the decoded reply body.
QCoro::Task<Json> postPlaylistEdit(DeviceHttpClient &http, QString path, Json body)
{
    ApiRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.jsonBody = std::move(body);
    request.contentType = kJsonUtf8;
    request.receiveTimeout = kEditReceiveTimeout;
    request.sendTimeout = kEditSendTimeout;
    ApiResponse response = co_await http.send(std::move(request));
    co_return decodeBody(http._handleResponse(std::move(response)));
}

QString replyMessage(const Json &body)
{
    const auto it = body.find("message");
    if (it == body.end() || it->is_null())
        return QString();
    return jsonText(*it).toLower();
}

QString reasonOf(const Json &body)
{
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        return QStringLiteral("null");
    return fieldText(*data, "reason");
}

bool dataFlagIsTrue(const Json &body, const char *key)
{
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        return false;
    const auto flag = data->find(key);
    return flag != data->end() && flag->is_boolean() && flag->get<bool>();
}

bool codeSucceeds(const Json &body) { return body.contains("code") && DeviceHttpClient::isSuccessCode(body.at("code")); }

QString replaceRequestLine(qsizetype count, int index)
{
    return QStringLiteral("[ApiService] replaceLocalCurrentPlaylist request -> mode=query_no_body, tracks=") + num(count)
           + QStringLiteral(", currentIndex=") + num(index);
}

Json removeBody(const CurrentPlaylistItem &item)
{
    Json body = Json::object();
    body["id"] = item.id();
    body["musicPath"] = item.musicPath().toStdString();
    body["trackId"] = item.trackId();
    body["startOffset"] = item.startOffset();
    body["endOffset"] = item.endOffset();
    body["playOrder"] = item.playOrder();
    return body;
}

Json clearBody(const std::optional<CurrentPlaylistItem> &item, qint64 total)
{
    Json body = Json::object();
    body["expectedMusicPath"] = item ? item->musicPath().toStdString() : std::string();
    body["expectedTrackId"] = item ? item->trackId() : 0;
    body["expectedProviderRowId"] = item ? item->id() : 0;
    body["expectedPlaylistTotal"] = total;
    return body;
}

} // namespace

QString toString(LocalPlaylistReplaceStatus status)
{
    switch (status) {
    case LocalPlaylistReplaceStatus::success:
        return QStringLiteral("LocalPlaylistReplaceStatus.success");
    case LocalPlaylistReplaceStatus::failed:
        return QStringLiteral("LocalPlaylistReplaceStatus.failed");
    case LocalPlaylistReplaceStatus::unsupported:
        return QStringLiteral("LocalPlaylistReplaceStatus.unsupported");
    }
    return QString();
}

std::optional<QueueClient::LocalPlaylistReplacePlan> QueueClient::_planLocalPlaylistReplace(int index, const QList<MusicModel> &songs)
{
    if (songs.isEmpty()) {
        logLine(QStringLiteral("[ApiService] replaceLocalCurrentPlaylist 歌曲列表为空"));
        return std::nullopt;
    }
    const int chosen = std::clamp(index, 0, int(songs.size()) - 1);
    const QString chosenIdentity = songs.at(chosen).playbackIdentity();
    LocalPlaylistReplacePlan plan;
    plan.tracks = Json::array();
    QList<QString> kept;
    QSet<QString> taken;
    for (const MusicModel &song : songs) {
        const QString path = LocalTrackPathUtils::stripTrackSuffix(song.path());
        const QString identity = song.playbackIdentity();
        if (path.isEmpty() || taken.contains(identity))
            continue;
        taken.insert(identity);
        kept.append(identity);
        plan.tracks.push_back(trackRecord(song, path));
    }
    if (plan.tracks.empty()) {
        logLine(QStringLiteral("[ApiService] replaceLocalCurrentPlaylist 无有效本地歌曲"));
        return std::nullopt;
    }
    plan.currentIndex = int(kept.indexOf(chosenIdentity));
    // The chosen song may itself have been skipped (an empty path): then nothing would start.
    if (plan.currentIndex < 0 || songs.at(chosen).path().trimmed().isEmpty()) {
        logLine(QStringLiteral("[ApiService] replaceLocalCurrentPlaylist 点击歌曲不在有效队列中"));
        return std::nullopt;
    }
    return plan;
}

QCoro::Task<LocalPlaylistReplaceStatus> QueueClient::replaceLocalCurrentPlaylist(int index, QList<MusicModel> songs)
{
    const std::optional<LocalPlaylistReplacePlan> plan = _planLocalPlaylistReplace(index, songs);
    if (!plan)
        co_return LocalPlaylistReplaceStatus::failed;
    try {
        const std::optional<QString> localIp = co_await m_http._getLocalIP();
        ApiRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/music/list/replace/local");
        request.addQuery(QStringLiteral("tracks"), jsonText(plan->tracks));
        request.addQuery(QStringLiteral("currentIndex"), num(plan->currentIndex));
        const QString ip = localIp.value_or(QString()).trimmed();
        if (!ip.isEmpty())
            request.addQuery(QStringLiteral("ip"), ip);
        logLine(replaceRequestLine(qsizetype(plan->tracks.size()), plan->currentIndex));
        // Its own unsupported result reports a missing endpoint.
        request.metadata.suppressApiCompatibilityNotification = true;
        request.headers.append(closeHeader());
        request.replyType = ApiRequest::ReplyType::plainText;
        request.persistentConnection = false;
        request.receiveTimeout = kReplaceTimeout;
        request.sendTimeout = kReplaceTimeout;
        std::optional<ApiResponse> response;
        std::optional<ApiClientError> failure;
        try {
            response = co_await m_http.send(std::move(request));
        } catch (const ApiClientError &error) {
            failure = error;
        }
        if (failure) {
            const int status = failure->statusCode().value_or(0);
            if (status == 404 || status == 405 || status == 501) {
                logJoined(QStringLiteral("[ApiService] replaceLocalCurrentPlaylist 设备服务不支持新接口: HTTP "), num(status));
                co_return LocalPlaylistReplaceStatus::unsupported;
            }
            m_http._handleError(*failure);
        }
        const Json body = decodeBody(m_http._handleResponse(std::move(*response)));
        if (!body.is_object())
            co_return LocalPlaylistReplaceStatus::failed;
        if (codeSucceeds(body) && body.contains("data") && DeviceHttpClient::isTruthyData(body.at("data")))
            co_return LocalPlaylistReplaceStatus::success;
        const QString message = replyMessage(body);
        if (message.contains(QLatin1String("unknown request path")) || message.contains(QLatin1String("no handler"))) {
            logLine(QStringLiteral("[ApiService] replaceLocalCurrentPlaylist 设备服务不支持新接口"));
            co_return LocalPlaylistReplaceStatus::unsupported;
        }
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] replaceLocalCurrentPlaylist 失败: "), errorText(error));
    }
    co_return LocalPlaylistReplaceStatus::failed;
}

QCoro::Task<bool> QueueClient::removeCurrentPlaylistItem(CurrentPlaylistItem item)
{
    const QString id = num(item.id());
    if (item.id() <= 0 || item.musicPath().trimmed().isEmpty()) {
        logJoined(QStringLiteral("[ApiService] 播放列表删除目标无效: id="), id);
        co_return false;
    }
    try {
        const Json body = co_await postPlaylistEdit(m_http, QStringLiteral("/music/current_playlist/remove"), removeBody(item));
        if (!body.is_object())
            co_return false;
        const bool ok = codeSucceeds(body) && dataFlagIsTrue(body, "removed");
        if (!ok)
            logJoined(QStringLiteral("[ApiService] 播放列表删除未确认: id="), id, QStringLiteral(", reason="), reasonOf(body));
        co_return ok;
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] 播放列表删除失败: id="), id, QStringLiteral(", error="), errorText(error));
    }
    co_return false;
}

QCoro::Task<bool> QueueClient::clearCurrentPlaylist(std::optional<CurrentPlaylistItem> item, qint64 total)
{
    try {
        const Json body = co_await postPlaylistEdit(m_http, QStringLiteral("/music/current_playlist/clear"), clearBody(item, total));
        if (!body.is_object())
            co_return false;
        const bool ok = codeSucceeds(body) && dataFlagIsTrue(body, "cleared");
        if (!ok)
            logJoined(QStringLiteral("[ApiService] 播放列表清空未确认: reason="), reasonOf(body));
        co_return ok;
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] 播放列表清空失败: "), errorText(error));
    }
    co_return false;
}

QueueClient::QueueClient(DeviceHttpClient &http)
    : m_http(http)
{
}
