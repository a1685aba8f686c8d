#include "data/services/encyclopedia_client.h"
#include "data/services/lyrics_client.h"
#include "core/utils/json_utils.h"
#include "core/utils/reply_bounds.h"
#include "data/services/api_client_support.h"
#include "data/services/library_client.h"
#include "data/services/ndjson_line_reader.h"

#include <stdexcept>
#include <string>

using namespace std::chrono;
using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

constexpr milliseconds kAiTimeout{60000};
// A streamed answer may repeat its whole text in every event: the stream as a whole gets a long
// deadline and a large cap, each of its lines the cap of a JSON reply.
constexpr milliseconds kAiStreamDeadline{600000};
constexpr qint64 kAiStreamBytes = 256LL * 1024 * 1024;
const char kStreamFormatError[] = "AI百科流式响应格式错误";
const char kStreamUnfinished[] = "AI百科流式响应未正常结束";
const char kStreamEmpty[] = "AI百科流式响应为空";
const char kJsonFormatError[] = "AI百科响应格式错误";

using Query = QList<std::pair<QString, QString>>;

Query encyclopediaQuery(const QString &ip, const QString &title, const QString &artist, bool forceWebSearch)
{
    Json map = Json::object();
    map["ip"] = ip.toStdString();
    EncyclopediaClient::_putStringIfNotEmpty(map, "title", title);
    EncyclopediaClient::_putStringIfNotEmpty(map, "artist", artist);
    Query query = queryPairs(map);
    if (forceWebSearch)
        query.append({QStringLiteral("force_web_search"), QStringLiteral("true")});
    return query;
}

Json finalEvent(int code, const char *message)
{
    Json event = Json::object();
    event["code"] = code;
    event["message"] = message;
    event["content"] = "";
    event["hasData"] = false;
    event["event"] = "done";
    event["done"] = true;
    return event;
}

Json markDone(std::optional<Json> reply)
{
    Json event = reply ? *reply : finalEvent(500, "ai_encyclopedia_search_failed");
    event["event"] = "done";
    event["done"] = true;
    return event;
}

[[noreturn]] void throwLineTooLong()
{
    throw std::invalid_argument("Stream line larger than " + std::to_string(ReplyBounds::kJsonBytes) + " bytes");
}

// A stream event: a JSON object, its source fields normalised. A last line that arrived
// without its line break and does not decode is a body cut short, not a bad event.
Json decodeEvent(const QString &line, bool lastWithoutBreak)
{
    const std::string text = line.toStdString();
    const Json value = parseJsonOrDiscarded(text);
    if (value.is_discarded() || !value.is_object())
        throw std::invalid_argument(lastWithoutBreak ? kStreamUnfinished : kStreamFormatError);
    return *LyricsClient::_normalizeFetchOriginSourceFields(value);
}

ApiRequest streamRequest(const QString &ip, const QString &title, const QString &artist, bool forceWebSearch,
                         const std::optional<CancelToken> &token)
{
    ApiRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/music/searchEncyclopediaByAi/stream");
    request.query = encyclopediaQuery(ip, title, artist, forceWebSearch);
    request.headers.append({QByteArray("Accept"), QByteArray("application/x-ndjson")});
    request.headers.append({QByteArray("Accept-Encoding"), QByteArray("identity")});
    request.replyType = ApiRequest::ReplyType::bytes;
    request.receiveTimeout = kAiTimeout;
    request.overallTimeout = kAiStreamDeadline;
    request.maxReplyBytes = kAiStreamBytes;
    request.cancelToken = token;
    return request;
}

ApiClientError headTimeout(const ApiStreamReply &reply)
{
    return ApiClientError(ApiClientError::Kind::receiveTimeout,
                          QStringLiteral("The request took longer than ") + num(kAiTimeout.count()) + QStringLiteral(" ms to receive data"),
                          QStringLiteral("POST"), reply.url().adjusted(QUrl::RemoveQuery));
}

ApiClientError badStatus(const ApiStreamReply &reply, const QByteArray &body)
{
    return ApiClientError(ApiClientError::Kind::badResponse,
                          QStringLiteral("The request returned an invalid status code of ") + num(reply.statusCode()),
                          QStringLiteral("POST"), reply.url().adjusted(QUrl::RemoveQuery), reply.statusCode(), body);
}

QString chunkTimeoutText() { return QStringLiteral("The request took longer than ") + num(kAiTimeout.count()) + QStringLiteral(" ms to receive data"); }

const std::function<void(qint64)> noProgress;

bool acceptAll(const Json &) { return true; }

bool isNdjson(const ApiStreamReply &reply) { return reply.header("Content-Type").toLower().contains("application/x-ndjson"); }

} // namespace

void EncyclopediaClient::_putStringIfNotEmpty(Json &map, const char *key, const std::optional<QString> &value)
{
    if (!value)
        return;
    const QString trimmed = value->trimmed();
    if (!trimmed.isEmpty())
        map[key] = trimmed.toStdString();
}

bool EncyclopediaClient::_isAiEncyclopediaTerminalEvent(const Json &event)
{
    if (!event.is_object())
        return false;
    if (const auto done = event.find("done"); done != event.end()) {
        if (done->is_boolean() && done->get<bool>())
            return true;
        if (done->is_number() && done->get<double>() != 0.0)
            return true;
        if (done->is_string()) {
            const QString text = QString::fromStdString(done->get<std::string>()).trimmed().toLower();
            if (text == QLatin1String("true") || text == QLatin1String("1"))
                return true;
        }
    }
    const auto kind = event.find("event");
    return kind != event.end() && !kind->is_null() && jsonText(*kind).trimmed().toLower() == QLatin1String("done");
}

bool EncyclopediaClient::_isUnknownRequestPathPayload(const Json &reply)
{
    if (!reply.is_object())
        return false;
    for (const char *key : {"message", "msg", "error"}) {
        const auto it = reply.find(key);
        if (it == reply.end() || it->is_null())
            continue;
        const QString text = jsonText(*it).trimmed().toLower();
        return text == QLatin1String("unknown request path") || text.startsWith(QLatin1String("unknown request path:"));
    }
    return false;
}

QCoro::Task<std::optional<Json>> EncyclopediaClient::getEncyclopedia(QString artist, QString title)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "getEncyclopedia");
    if (!ip)
        return nothing();
    LyricsClient::Call call;
    call.name = "getEncyclopedia";
    call.path = QStringLiteral("/music/getEncyclopedia/json");
    call.query = encyclopediaQuery(*ip, title, artist, false);
    call.normalizeSource = true;
    return LyricsClient::_runCall(m_http, std::move(call));
}

QCoro::Task<std::optional<Json>> EncyclopediaClient::searchEncyclopediaByAi(QString artist, std::optional<CancelToken> cancelToken,
                                                                    std::optional<QString> deviceIp, bool forceWebSearch, QString title)
{
    const std::optional<QString> ip = selectedDeviceIp(m_http, deviceIp);
    LibraryClient::_throwIfCancelled(cancelToken);
    if (!ip || ip->isEmpty()) {
        logLine(noAddressLine("searchEncyclopediaByAi"));
        co_return std::nullopt;
    }
    LyricsClient::Call call;
    call.name = "searchEncyclopediaByAi";
    call.method = "POST";
    call.path = QStringLiteral("/music/searchEncyclopediaByAi/json");
    call.query = encyclopediaQuery(*ip, title, artist, forceWebSearch);
    call.cancelToken = cancelToken;
    call.receiveTimeout = kAiTimeout;
    call.normalizeSource = true;
    call.raiseCancellation = true;
    co_return co_await LyricsClient::_runCall(m_http, std::move(call));
}

QCoro::Task<void> EncyclopediaClient::streamEncyclopediaByAi(QString artist, std::optional<CancelToken> cancelToken, bool forceWebSearch,
                                                     QString title, EncyclopediaEventListener onEvent)
{
    if (!onEvent)
        onEvent = acceptAll;
    const std::optional<QString> ip = selectedDeviceIp(m_http);
    LibraryClient::_throwIfCancelled(cancelToken);
    if (!ip || ip->isEmpty()) {
        onEvent(finalEvent(503, "device_ip_unavailable"));
        co_return;
    }
    // Destroying the reply cancels the body whenever reading stops, early or by an error.
    std::unique_ptr<ApiStreamReply> reply = m_http.openStream(streamRequest(*ip, title, artist, forceWebSearch, cancelToken));
    if (!co_await reply->waitForHead(kAiTimeout))
        throw headTimeout(*reply);
    const bool accepted = reply->statusCode() >= 200 && reply->statusCode() <= 299;
    if (accepted && reply->declaredLength() == 0)
        throw std::invalid_argument(kStreamEmpty);

    if (!accepted || !isNdjson(*reply)) {
        reply->limitBody(ReplyBounds::kJsonBytes);
        const QByteArray bytes = co_await DeviceHttpClient::_readResponseBodyStream(*reply, QString(), noProgress, kAiTimeout, chunkTimeoutText());
        if (!accepted)
            throw badStatus(*reply, bytes);
        LibraryClient::_throwIfCancelled(cancelToken);
        const std::string text = NdjsonLineReader::decodeUtf8(bytes).toStdString();
        const Json value = parseJsonOrDiscarded(text);
        if (value.is_discarded() || !value.is_object())
            throw std::invalid_argument(kJsonFormatError);
        if (!_isUnknownRequestPathPayload(value)) {
            onEvent(*LyricsClient::_normalizeFetchOriginSourceFields(value));
            co_return;
        }
        // The device has no stream path: ask the one-shot search at the address already resolved.
        reply.reset();
        const std::optional<Json> fallback = co_await searchEncyclopediaByAi(artist, cancelToken, ip, forceWebSearch, title);
        onEvent(markDone(fallback));
        co_return;
    }

    NdjsonLineReader lines;
    while (true) {
        const std::optional<QByteArray> chunk = co_await reply->readChunk(kAiTimeout, chunkTimeoutText());
        QList<QString> ready;
        bool cut = false;
        if (chunk) {
            ready = lines.feed(*chunk);
            if (lines.pendingSize() > ReplyBounds::kJsonBytes)
                throwLineTooLong();
        } else if (const std::optional<QString> rest = lines.finish()) {
            ready.append(*rest);
            cut = true;
        }
        for (const QString &line : ready) {
            LibraryClient::_throwIfCancelled(cancelToken);
            if (line.trimmed().isEmpty())
                continue;
            const Json event = decodeEvent(line.trimmed(), cut);
            const bool terminal = _isAiEncyclopediaTerminalEvent(event);
            if (!onEvent(event))
                co_return;
            if (terminal) {
                LibraryClient::_throwIfCancelled(cancelToken);
                co_return;
            }
        }
        if (!chunk)
            break;
    }
    LibraryClient::_throwIfCancelled(cancelToken);
    throw std::invalid_argument(kStreamUnfinished);
}

QCoro::Task<std::optional<Json>> EncyclopediaClient::getAiEncyclopediaSettings()
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "getAiEncyclopediaSettings");
    if (!ip)
        return nothing();
    LyricsClient::Call call;
    call.name = "getAiEncyclopediaSettings";
    call.path = QStringLiteral("/music/getAiEncyclopediaSettings/json");
    call.query.append({QStringLiteral("ip"), *ip});
    return LyricsClient::_runCall(m_http, std::move(call));
}

QCoro::Task<std::optional<Json>> EncyclopediaClient::updateAiEncyclopediaSettings(bool autoParseEnabled)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "updateAiEncyclopediaSettings");
    if (!ip)
        return nothing();
    LyricsClient::Call call;
    call.name = "updateAiEncyclopediaSettings";
    call.method = "POST";
    call.path = QStringLiteral("/music/updateAiEncyclopediaSettings/json");
    call.query.append({QStringLiteral("ip"), *ip});
    call.query.append({QStringLiteral("auto_parse_enabled"), flagText(autoParseEnabled)});
    return LyricsClient::_runCall(m_http, std::move(call));
}

EncyclopediaClient::EncyclopediaClient(DeviceHttpClient &http)
    : m_http(http)
{
}
