#include "applemusic/data/device/apple_music_device_commands.h"

#include "core/utils/json_utils.h"
#include "data/services/api_client_support.h"
#include "data/services/device_command.h"
#include "data/services/device_http_client.h"
#include "data/services/handed_client.h"

#include "core/utils/log_redaction.h"
#include "core/utils/reply_bounds.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroSignal>

#include <memory>

using namespace std::chrono;
using namespace apisupport;
using Json = nlohmann::ordered_json;
using ReplyLog = DeviceCommand::ReplyLog;

namespace {

// The transport the commands go out on, handed over by the app root.
HandedClient<DeviceHttpClient> deviceHttp;

// Without a caller's limit the sign-in read waits as long as the shared client would.
constexpr milliseconds kDefaultLoginLimit{60000};

class LoginTimedOut : public std::exception {
public:
    const char *what() const noexcept override { return "appleMusicLogin timeout"; }
};

using DeviceCommand::compact;
using DeviceCommand::line;
const auto bridgeLog = DeviceCommand::log;

QString elementText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_boolean())
        return flagText(value.get<bool>());
    return jsonText(value);
}

// A text stays one trimmed text; a list keeps its non-blank elements as trimmed texts.
std::optional<Json> normalizeListQueryValue(const Json &value)
{
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json &element : value) {
            const QString text = elementText(element).trimmed();
            if (!text.isEmpty())
                list.push_back(text.toStdString());
        }
        if (list.empty())
            return std::nullopt;
        return list;
    }
    const QString text = value.is_object() ? compact(value) : elementText(value).trimmed();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return Json(text.trimmed().toStdString());
}

std::optional<qint64> normalizeSongMode(const std::optional<qint64> &mode)
{
    if (!mode)
        return std::nullopt;
    if (*mode == 0 || *mode == 1)
        return mode;
    logLine(line(QStringLiteral("extra_song_mode 仅支持 0 或 1，当前值: "), num(*mode)));
    return std::nullopt;
}

using Query = QList<std::pair<QString, QString>>;

void putTrimmed(Query &query, const char *key, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty())
        query.append({QString::fromLatin1(key), trimmed});
}

// The query form repeats the key once per element.
void putListQueryIfNotEmpty(Query &query, const char *key, const Json &value)
{
    const std::optional<Json> list = normalizeListQueryValue(value);
    if (!list)
        return;
    if (list->is_array()) {
        for (const Json &element : *list)
            query.append({QString::fromLatin1(key), jsonText(element)});
    } else {
        query.append({QString::fromLatin1(key), jsonText(*list)});
    }
}

// The flat form sends a list as the JSON text of an array of texts.
void putListFlatParamIfNotEmpty(Query &query, const char *key, const Json &value)
{
    const std::optional<Json> list = normalizeListQueryValue(value);
    if (!list)
        return;
    query.append({QString::fromLatin1(key), list->is_array() ? compact(*list) : jsonText(*list)});
}

using ListPut = void (*)(Query &, const char *, const Json &);

void putSongLists(Query &query, const AppleMusicDeviceCommands::SongLists &lists, ListPut put)
{
    put(query, "extra_song_ids", lists.songIds);
    put(query, "extra_song_titles", lists.titles);
    put(query, "extra_song_artists", lists.artists);
    put(query, "extra_song_albums", lists.albums);
    put(query, "extra_song_artworks", lists.artworks);
    put(query, "extra_song_target_urls", lists.targetUrls);
    put(query, "extra_song_durations", lists.durations);
    put(query, "extra_song_playability_known", lists.playabilityKnown);
    put(query, "extra_song_has_play_parameters", lists.hasPlayParameters);
    put(query, "extra_song_is_playable", lists.isPlayable);
}

Json queryAsJson(const Query &query)
{
    Json map = Json::object();
    for (const auto &[key, value] : query) {
        const std::string k = key.toStdString();
        // Repeated keys show as one list in the log.
        if (map.contains(k)) {
            if (!map[k].is_array())
                map[k] = Json::array({map[k]});
            map[k].push_back(value.toStdString());
        } else {
            map[k] = value.toStdString();
        }
    }
    return map;
}

Query playQuery(const QString &ip, const AppleMusicDeviceCommands::Song &song)
{
    Query query{{QStringLiteral("ip"), ip}, {QStringLiteral("extra_song_id"), song.songId.trimmed()}};
    putTrimmed(query, "extra_title", song.title);
    putTrimmed(query, "extra_artist", song.artist);
    putTrimmed(query, "extra_album", song.album);
    putTrimmed(query, "extra_artwork_url", song.artworkUrl);
    putTrimmed(query, "extra_target_url", song.targetUrl);
    putTrimmed(query, "extra_duration_text", song.durationText);
    putTrimmed(query, "extra_source", song.source);
    putTrimmed(query, "extra_request_id", song.requestId);
    query.append({QStringLiteral("extra_playability_known"), flagText(song.playabilityKnown)});
    query.append({QStringLiteral("extra_has_play_parameters"), flagText(song.hasPlayParameters)});
    query.append({QStringLiteral("extra_is_playable"), flagText(song.isPlayable)});
    return query;
}

// The list play's start goes between the lists and the song mode; the queue's append has none.
Query listsQuery(const QString &ip, const AppleMusicDeviceCommands::SongLists &lists, ListPut put, const std::optional<qint64> &startIndex)
{
    Query query{{QStringLiteral("ip"), ip}};
    putSongLists(query, lists, put);
    if (startIndex && *startIndex >= 0)
        query.append({QStringLiteral("extra_start_index"), num(*startIndex)});
    if (const std::optional<qint64> mode = normalizeSongMode(lists.songMode))
        query.append({QStringLiteral("extra_song_mode"), num(*mode)});
    putTrimmed(query, "extra_source", lists.source);
    putTrimmed(query, "extra_request_id", lists.requestId);
    return query;
}

Query queueSelectQuery(const QString &ip, const QString &songId, const std::optional<qint64> &queueIndex, const QString &requestId)
{
    Query query{{QStringLiteral("ip"), ip}, {QStringLiteral("extra_song_id"), songId}};
    if (queueIndex && *queueIndex >= 0)
        query.append({QStringLiteral("extra_queue_index"), num(*queueIndex)});
    putTrimmed(query, "extra_request_id", requestId);
    return query;
}

QString previewListLike(const Json &ids)
{
    Json preview = Json::array();
    if (ids.is_array()) {
        for (size_t i = 0; i < ids.size() && i < 3; ++i)
            preview.push_back(ids[i]);
    } else {
        preview.push_back(ids);
    }
    return compact(preview);
}

QString playlistRequestLine(const QString &ip, const Json &ids, const AppleMusicDeviceCommands::SongLists &lists,
                            const std::optional<qint64> &startIndex)
{
    const qint64 count = ids.is_array() ? qint64(ids.size()) : 1;
    const QString source = lists.source.trimmed();
    return line(QStringLiteral("appleMusicPlaylist request -> path=/apple/music/playlist, ip=")) + ip + QStringLiteral(", songCount=")
        + num(count) + QStringLiteral(", songMode=") + (lists.songMode ? num(*lists.songMode) : QStringLiteral("null"))
        + QStringLiteral(", startIndex=") + (startIndex ? num(*startIndex) : QStringLiteral("null")) + QStringLiteral(", source=")
        + (source.isEmpty() ? QStringLiteral("null") : source) + QStringLiteral(", songIdPreview=") + previewListLike(ids);
}

ApiRequest bridgeGet(const QString &path, Query query)
{
    ApiRequest request;
    request.path = path;
    request.query = std::move(query);
    request.persistentConnection = false;
    return request;
}

// The device's address for a command, or none: logged when the value it needs is missing.
QCoro::Task<std::optional<QString>> addressFor(QString name, bool hasRequired, QString required)
{
    if (!hasRequired) {
        logLine(QStringLiteral("[ApiService] ") + name + QStringLiteral(" 缺少必要参数 ") + required);
        co_return std::nullopt;
    }
    co_return co_await DeviceCommand::address(deviceHttp(), name);
}

// A read of the bridge, its query in the request line.
QCoro::Task<DeviceAnswer> sendQuery(QString name, QString path, Query query, ReplyLog replyLog)
{
    bridgeLog(line(name, QStringLiteral(" request -> path=") + path + QStringLiteral(", query="), compact(queryAsJson(query))));
    co_return co_await DeviceCommand::send(deviceHttp(), name, bridgeGet(path, std::move(query)), replyLog);
}

ApiRequest listAddRequest(Query fields)
{
    ApiRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/apple/music/list/add");
    request.query = fields;
    request.formBody = std::move(fields);
    request.contentType = "application/x-www-form-urlencoded";
    return request;
}

Json loginTimeoutReply()
{
    Json reply = Json::object();
    reply["code"] = 408;
    reply["message"] = "登录超时";
    reply["data"] = false;
    return reply;
}

std::optional<milliseconds> remainingTimeout(const QElapsedTimer &stopwatch, const std::optional<milliseconds> &limit)
{
    if (!limit)
        return std::nullopt;
    const milliseconds left = *limit - milliseconds(stopwatch.elapsed());
    return left.count() > 0 ? left : milliseconds(0);
}

QUrl loginUrl(const QString &baseUrl, const QString &ip, bool forceRefresh)
{
    QUrl url(baseUrl + QStringLiteral("/apple/music/login"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ip"), ip);
    if (forceRefresh)
        query.addQueryItem(QStringLiteral("forceRefresh"), QStringLiteral("true"));
    url.setQuery(query);
    return url;
}

QNetworkRequest loginNetworkRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Connection", "close");
    return request;
}

// The sign-in read's own client: no request hooks, 2xx only.
struct LoginReply {
    bool aborted = false;
    std::optional<QString> failure;
    Json body;
};

LoginReply readLoginReply(QNetworkReply &reply, bool aborted)
{
    LoginReply result;
    result.aborted = aborted;
    if (aborted)
        return result;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        result.failure = QStringLiteral("连接错误: ") + reply.url().adjusted(QUrl::RemoveQuery).toString();
        return result;
    }
    const int code = status.toInt();
    const QByteArray raw = reply.readAll();
    if (code < 200 || code > 299) {
        result.failure = QStringLiteral("HTTP错误: ") + num(code);
        return result;
    }
    if (!raw.isEmpty()) {
        result.body = parseJsonOrDiscarded(raw);
        if (result.body.is_discarded())
            result.body = QString::fromUtf8(raw).toStdString();
    }
    return result;
}

// Watches the sign-in read: the limit ends it by aborting it, and the waiting read resumes from
// the event loop, not from inside the reply's own signal, so both can be destroyed afterwards.
class LoginWatch : public QObject {
    Q_OBJECT
public:
    LoginWatch(QNetworkReply *reply, milliseconds limit)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this, reply] {
            m_aborted = true;
            reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_timer.stop();
            m_done = true;
            QMetaObject::invokeMethod(this, &LoginWatch::done, Qt::QueuedConnection);
        });
        m_timer.start(limit);
    }
    bool isDone() const { return m_done; }
    bool aborted() const { return m_aborted; }
Q_SIGNALS:
    void done();

private:
    QTimer m_timer;
    bool m_done = false;
    bool m_aborted = false;
};

} // namespace

AppleMusicDeviceCommands &AppleMusicDeviceCommands::instance()
{
    static AppleMusicDeviceCommands commands;
    return commands;
}

void AppleMusicDeviceCommands::handOver(DeviceHttpClient &http) { deviceHttp.handOver(http); }

QCoro::Task<DeviceAnswer> AppleMusicDeviceCommands::login(std::optional<QString> ip, std::optional<milliseconds> timeLimit,
                                                          bool forceRefresh)
{
    const QString name = QStringLiteral("appleMusicLogin");
    QElapsedTimer stopwatch;
    stopwatch.start();
    bool timedOut = false;
    try {
        std::optional<milliseconds> left = remainingTimeout(stopwatch, timeLimit);
        if (left && left->count() == 0)
            throw LoginTimedOut();
        const std::optional<QString> address = co_await DeviceCommand::address(deviceHttp(), name, ip);
        if (!address)
            co_return std::nullopt;
        left = remainingTimeout(stopwatch, timeLimit);
        if (left && left->count() == 0)
            throw LoginTimedOut();
        if (deviceHttp().baseUrl().trimmed().isEmpty())
            throw HttpException(QStringLiteral("No host specified in URI /apple/music/login"));
        const QUrl url = loginUrl(deviceHttp().baseUrl(), *address, forceRefresh);
        bridgeLog(line(QStringLiteral("appleMusicLogin request -> "), url.toString()));

        QNetworkAccessManager client;
        client.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(client.get(loginNetworkRequest(url)));
        LoginWatch watch(reply.get(), left.value_or(kDefaultLoginLimit));
        const ReplyBounds bounds(reply.get(), left.value_or(kDefaultLoginLimit), ReplyBounds::kJsonBytes);
        if (!reply->isFinished() && !watch.isDone())
            co_await qCoro(&watch, &LoginWatch::done);
        if (bounds.breach() == ReplyBounds::Breach::tooLarge)
            throw HttpException(line(QStringLiteral("连接错误: "), bounds.failureText()));
        const LoginReply result = readLoginReply(*reply, watch.aborted() || bounds.breached());
        if (result.aborted)
            throw LoginTimedOut();
        if (result.failure)
            throw HttpException(*result.failure);
        bridgeLog(line(QStringLiteral("appleMusicLogin raw response <- "), redactSensitiveJson(result.body)));
        const std::optional<Json> normalized = DeviceHttpClient::_normalizeMapResponse(result.body, name);
        bridgeLog(line(QStringLiteral("appleMusicLogin normalized response <- "),
                       normalized ? redactSensitiveJson(*normalized) : QStringLiteral("null")));
        co_return normalized;
    } catch (const LoginTimedOut &) {
        timedOut = true;
    } catch (const std::exception &error) {
        bridgeLog(line(QStringLiteral("appleMusicLogin 失败: "), errorText(error)));
    }
    if (!timedOut)
        co_return std::nullopt;
    logLine(QStringLiteral("[ApiService] appleMusicLogin 登录超时"));
    co_return loginTimeoutReply();
}

QCoro::Task<DeviceAnswer> AppleMusicDeviceCommands::play(Song song)
{
    const std::optional<QString> ip = co_await addressFor(QStringLiteral("appleMusicPlay"), !song.songId.trimmed().isEmpty(), QStringLiteral("songId"));
    if (!ip)
        co_return std::nullopt;
    co_return co_await sendQuery(QStringLiteral("appleMusicPlay"), QStringLiteral("/apple/music/play/single"), playQuery(*ip, song),
                                 ReplyLog::rawAndNormalized);
}

QCoro::Task<DeviceAnswer> AppleMusicDeviceCommands::playlist(SongLists lists, std::optional<qint64> startIndex)
{
    const std::optional<Json> ids = normalizeListQueryValue(lists.songIds);
    const std::optional<QString> ip = co_await addressFor(QStringLiteral("appleMusicPlaylist"), ids.has_value(), QStringLiteral("songIds"));
    if (!ip)
        co_return std::nullopt;
    Query query = listsQuery(*ip, lists, &putListQueryIfNotEmpty, startIndex);
    bridgeLog(playlistRequestLine(*ip, *ids, lists, startIndex));
    co_return co_await DeviceCommand::send(deviceHttp(), QStringLiteral("appleMusicPlaylist"), bridgeGet(QStringLiteral("/apple/music/playlist"), std::move(query)),
                                           ReplyLog::rawAndNormalized);
}

QCoro::Task<DeviceAnswer> AppleMusicDeviceCommands::listAdd(SongLists lists)
{
    const std::optional<QString> ip =
        co_await addressFor(QStringLiteral("appleMusicListAdd"), normalizeListQueryValue(lists.songIds).has_value(), QStringLiteral("songIds"));
    if (!ip)
        co_return std::nullopt;
    Query fields = listsQuery(*ip, lists, &putListFlatParamIfNotEmpty, std::nullopt);
    bridgeLog(line(QStringLiteral("appleMusicListAdd request -> path=/apple/music/list/add, mode=flat_params, payload="),
                   compact(queryAsJson(fields))));
    co_return co_await DeviceCommand::send(deviceHttp(), QStringLiteral("appleMusicListAdd"), listAddRequest(std::move(fields)), ReplyLog::rawAndNormalized);
}

QCoro::Task<DeviceAnswer> AppleMusicDeviceCommands::queueSelect(std::optional<qint64> queueIndex, QString requestId, QString songId)
{
    const QString id = songId.trimmed();
    const std::optional<QString> ip = co_await addressFor(QStringLiteral("appleMusicQueueSelect"), !id.isEmpty(), QStringLiteral("songId"));
    if (!ip)
        co_return std::nullopt;
    co_return co_await sendQuery(QStringLiteral("appleMusicQueueSelect"), QStringLiteral("/apple/music/queue/select"),
                                 queueSelectQuery(*ip, id, queueIndex, requestId), ReplyLog::none);
}

#include "apple_music_device_commands.moc"
