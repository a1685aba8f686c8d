#include "data/services/library_client.h"
#include "data/services/playback_client.h"
#include "core/utils/json_utils.h"
#include "core/utils/reply_bounds.h"
#include "data/services/api_client_support.h"
#include "core/utils/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <stdexcept>

using namespace std::chrono;
using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

constexpr milliseconds kNewProtocolDeadline{30000};
constexpr milliseconds kLegacyDeadline{120000};
constexpr milliseconds kSummarySendTimeout{30000};

// The texts of one summary download; albums and artists differ only in these.
struct SummaryTexts {
    const char *tag;
    const char *headReason;
    const char *headMessage;
    const char *emptyMessage;
    const char *incompleteMessage;
    const char *bodyReason;
    const char *bodyMessage;
    const char *label;
    const char *failureStart;
};

const SummaryTexts kAlbumTexts{"[AlbumSummary]", "album summary response headers timeout", "获取专辑列表响应头超时", "专辑列表响应体为空",
                               "专辑列表响应体不完整", "album summary response body timeout", "获取专辑列表响应体超时", "专辑列表",
                               "[AlbumSummary] request failed elapsedMs="};
const SummaryTexts kArtistTexts{"[ArtistSummary]", "artist summary response headers timeout", "获取艺人列表响应头超时", "艺人列表响应体为空",
                                "艺人列表响应体不完整", "artist summary response body timeout", "获取艺人列表响应体超时", "艺人列表",
                                "[ArtistSummary] request failed elapsedMs="};

QString u8(const char *text) { return QString::fromUtf8(text); }

struct SummaryCall {
    const SummaryTexts *texts = nullptr;
    QString path;
    QString protocol;
    milliseconds deadline{0};
    QList<std::pair<QString, QString>> extraQuery;  // after ip
    QElapsedTimer stopwatch;
    CancelToken token;
    qint64 received = 0;
    QString targetIp;
    QString url;
};

SummaryCall albumCall(bool newProtocol)
{
    SummaryCall c;
    c.texts = &kAlbumTexts;
    c.path = QStringLiteral("/music/albumsagg");
    c.protocol = newProtocol ? QStringLiteral("compact-v1") : QStringLiteral("legacy");
    c.deadline = newProtocol ? kNewProtocolDeadline : kLegacyDeadline;
    c.extraQuery.append({QStringLiteral("page"), QStringLiteral("0")});
    c.extraQuery.append({QStringLiteral("pageSize"), QStringLiteral("100000")});
    if (newProtocol) {
        c.extraQuery.append({QStringLiteral("all"), QStringLiteral("true")});
        c.extraQuery.append({QStringLiteral("compact"), QStringLiteral("true")});
    }
    return c;
}

SummaryCall artistCall(bool newProtocol)
{
    SummaryCall c;
    c.texts = &kArtistTexts;
    c.path = QStringLiteral("/music/artistsagg");
    c.protocol = newProtocol ? QStringLiteral("all-v1") : QStringLiteral("legacy-single-page");
    c.deadline = newProtocol ? kNewProtocolDeadline : kLegacyDeadline;
    if (newProtocol) {
        c.extraQuery.append({QStringLiteral("all"), QStringLiteral("true")});
    } else {
        c.extraQuery.append({QStringLiteral("page"), QStringLiteral("0")});
        c.extraQuery.append({QStringLiteral("pageSize"), QStringLiteral("100000")});
    }
    return c;
}

QString startLine(const SummaryCall &c)
{
    return u8(c.texts->tag) + QStringLiteral(" request start protocol=") + c.protocol + QStringLiteral(" targetIp=") + c.targetIp
           + QStringLiteral(" url=") + c.url;
}

QString headLine(const SummaryCall &c, int status, qint64 length)
{
    return u8(c.texts->tag) + QStringLiteral(" response headers status=") + num(status) + QStringLiteral(" contentLength=") + num(length)
           + QStringLiteral(" elapsedMs=") + num(c.stopwatch.elapsed());
}

QString parsedLine(const SummaryCall &c, qsizetype count, qint64 total, qint64 bytes, qint64 expected)
{
    return u8(c.texts->tag) + QStringLiteral(" response parsed count=") + num(count) + QStringLiteral(" total=") + num(total)
           + QStringLiteral(" bytes=") + num(bytes) + QStringLiteral(" expected=") + num(expected) + QStringLiteral(" elapsedMs=")
           + num(c.stopwatch.elapsed());
}

QString failureLine(const SummaryCall &c, const QString &baseUrl, const QString &error)
{
    return u8(c.texts->failureStart) + num(c.stopwatch.elapsed()) + QStringLiteral(" baseUrl=") + baseUrl + QStringLiteral(" targetIp=")
           + (c.targetIp.isEmpty() ? QStringLiteral("-") : c.targetIp) + QStringLiteral(" url=")
           + (c.url.isEmpty() ? QStringLiteral("-") : c.url) + QStringLiteral(" received=") + num(c.received) + QStringLiteral(" error=")
           + error;
}

QString httpStatusMessage(int status) { return QStringLiteral("HTTP错误: ") + num(status); }

// The summary body must be one JSON object.
Json decodeJsonObject(const QByteArray &bytes, const char *label)
{
    Json value = parseJsonOrDiscarded(bytes);
    if (value.is_discarded())
        throw std::invalid_argument(u8(label).toStdString() + "响应不是有效的JSON");
    if (!value.is_object())
        throw std::invalid_argument(u8(label).toStdString() + "响应格式异常");
    return value;
}

QString countMismatch(qint64 total, qsizetype count)
{
    return QStringLiteral("艺人列表数量不完整: total=") + num(total) + QStringLiteral(", received=") + num(count);
}

AlbumSummaryListResponse albumFailure()
{
    AlbumSummaryListResponse r;
    r.code = -1;
    r.message = QStringLiteral("获取专辑列表失败");
    return r;
}

} // namespace

namespace {

// A whole-library list runs to megabytes: it is decoded and read into records on a worker
// thread, so the window keeps drawing meanwhile. A failure comes back as its message.
template <typename Response>
QCoro::Task<Response> parseSummaryOffThread(QByteArray bytes, const char *label)
{
    auto parse = [bytes = std::move(bytes), label]() -> std::pair<Response, QString> {
        try {
            return {Response::fromJson(decodeJsonObject(bytes, label)), QString()};
        } catch (const std::exception &error) {
            return {Response(), errorText(error)};
        }
    };
    QFuture<std::pair<Response, QString>> parsing = QtConcurrent::run(WorkerPool::instance(), std::move(parse));
    std::pair<Response, QString> parsed = co_await parsing;
    if (!parsed.second.isEmpty())
        throw std::invalid_argument(parsed.second.toStdString());
    co_return std::move(parsed.first);
}

// Steps shared by both summaries: the wait, the address, the streamed request under one deadline.
QCoro::Task<std::pair<QByteArray, qint64>> downloadSummary(LibraryClient &api, SummaryCall &c)
{
    co_await api.playback()._waitForCurrentPlayingRequestBeforeMusicList(c.token);
    const QString localIp = co_await requireLocalIp(api.http());
    c.targetIp = localIp;
    ApiRequest request;
    request.path = c.path;
    request.addQuery(QStringLiteral("ip"), localIp);
    request.query.append(c.extraQuery);
    c.url = urlWithQuery(api.http().baseUrl(), c.path, request.query);
    logLine(startLine(c));
    request.headers.append(std::make_pair(QByteArray("accept"), QByteArray("application/json")));
    request.replyType = ApiRequest::ReplyType::bytes;
    request.persistentConnection = false;
    request.receiveTimeout = c.deadline;
    request.sendTimeout = kSummarySendTimeout;
    // The whole library's albums or artists in one reply.
    request.maxReplyBytes = ReplyBounds::kLibraryBytes;
    request.cancelToken = c.token;
    std::unique_ptr<ApiStreamReply> reply = api.http().openStream(std::move(request));
    if (!co_await reply->waitForHead(DeviceHttpClient::_remainingRequestTimeout(c.stopwatch, c.deadline))) {
        if (!c.token.isCancelled())
            c.token.cancel(u8(c.texts->headReason));
        throw TimeoutException(u8(c.texts->headMessage), c.deadline);
    }
    const qint64 expected = reply->declaredLength();
    logLine(headLine(c, reply->statusCode(), expected));
    if (reply->statusCode() < 200 || reply->statusCode() > 299)
        throw HttpException(httpStatusMessage(reply->statusCode()));
    QByteArray bytes;
    try {
        SummaryCall *call = &c;
        bytes = co_await DeviceHttpClient::_readResponseBodyStream(*reply, u8(c.texts->incompleteMessage),
                                                            [call](qint64 n) { call->received = n; },
                                                            DeviceHttpClient::_remainingRequestTimeout(c.stopwatch, c.deadline),
                                                            u8(c.texts->bodyMessage));
    } catch (const TimeoutException &) {
        if (!c.token.isCancelled())
            c.token.cancel(u8(c.texts->bodyReason));
        throw;
    }
    if (bytes.isEmpty())
        throw std::invalid_argument(u8(c.texts->emptyMessage).toStdString());
    co_return std::make_pair(std::move(bytes), expected);
}

} // namespace

QCoro::Task<AlbumSummaryListResponse> LibraryClient::getAllAlbumSummaries(bool useNewProtocol)
{
    SummaryCall c = albumCall(useNewProtocol);
    c.stopwatch.start();
    m_http.beginMusicListLoading();
    QPointer<LibraryClient> self(this);
    AlbumSummaryListResponse result = albumFailure();
    try {
        std::pair<QByteArray, qint64> body = co_await downloadSummary(*this, c);
        result = co_await parseSummaryOffThread<AlbumSummaryListResponse>(std::move(body.first), c.texts->label);
        logLine(parsedLine(c, result.data.size(), result.total, c.received, body.second));
    } catch (const std::exception &error) {
        logLine(failureLine(c, self ? self->http().baseUrl() : QString(), errorText(error)));
        result = albumFailure();
    }
    if (self)
        self->http().endMusicListLoading();
    co_return result;
}

QCoro::Task<ArtistListResponse> LibraryClient::getAllArtistSummaries(bool useNewProtocol)
{
    SummaryCall c = artistCall(useNewProtocol);
    c.stopwatch.start();
    m_http.beginMusicListLoading();
    QPointer<LibraryClient> self(this);
    ArtistListResponse result = ArtistListResponse::defaultValue();
    try {
        std::pair<QByteArray, qint64> body = co_await downloadSummary(*this, c);
        result = co_await parseSummaryOffThread<ArtistListResponse>(std::move(body.first), c.texts->label);
        if (useNewProtocol && result.total != result.data.size())
            throw std::invalid_argument(countMismatch(result.total, result.data.size()).toStdString());
        logLine(parsedLine(c, result.data.size(), result.total, c.received, body.second));
    } catch (const std::exception &error) {
        logLine(failureLine(c, self ? self->http().baseUrl() : QString(), errorText(error)));
        result = ArtistListResponse::defaultValue();
    }
    if (self)
        self->http().endMusicListLoading();
    co_return result;
}
