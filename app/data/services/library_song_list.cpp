#include "data/services/api_library_support.h"
#include "core/utils/json_utils.h"
#include "data/services/library_client.h"
#include "data/services/playback_client.h"

#include "core/utils/monotonic_clock.h"
#include "core/utils/reply_bounds.h"
#include "data/models/music_list_page.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

using namespace std::chrono;
using namespace apisupport;
using namespace apilibrary;

// Everything one song-list call logs, gathered as it goes; "-" stands for what is not known yet.
struct MusicListCall {
    int page = 0;
    int pageSize = 0;
    std::optional<QString> sortType;
    QString requestId;
    qint64 startMicros = 0;
    qint64 received = 0;
    qint64 expected = -1;
    QString targetIp = QStringLiteral("-");
    QString url = QStringLiteral("-");
};

namespace {

constexpr milliseconds kMusicListDeadline{120000};
constexpr milliseconds kMusicListSendTimeout{30000};
constexpr int kPreviewLength = 300;

QString requestIdFor(int page, int pageSize)
{
    return QStringLiteral("music_") + num(QDateTime::currentMSecsSinceEpoch() * 1000) + QLatin1Char('_') + num(page) + QLatin1Char('_')
           + num(pageSize);
}

ApiRequest musicListRequest(MusicListCall &c, const QString &localIp, const QString &baseUrl, const std::optional<CancelToken> &token)
{
    ApiRequest request;
    request.path = QStringLiteral("/music/music_list");
    request.addQuery(QStringLiteral("ip"), localIp)
        .addQuery(QStringLiteral("dataVersion"), QStringLiteral("1"))
        .addQuery(QStringLiteral("page"), num(c.page))
        .addQuery(QStringLiteral("pageSize"), num(c.pageSize))
        .addQuery(QStringLiteral("requestId"), c.requestId);
    if (c.sortType && !c.sortType->isEmpty())
        request.addQuery(QStringLiteral("sortType"), *c.sortType);
    request.headers.append({QByteArray("accept"), QByteArray("application/json")});
    request.headers.append({QByteArray("X-VLM-Request-Id"), c.requestId.toUtf8()});
    request.replyType = ApiRequest::ReplyType::bytes;
    request.persistentConnection = false;
    // Hundreds of pages, one after another: each is sent and read on this thread.
    request.directConnection = true;
    request.sendTimeout = kMusicListSendTimeout;
    request.receiveTimeout = kMusicListDeadline;
    request.maxReplyBytes = ReplyBounds::kLibraryBytes;
    request.cancelToken = token;
    c.targetIp = localIp;
    c.url = urlWithQuery(baseUrl, request.path, request.query);
    logLine(QStringLiteral("[MusicList] request start requestId=") + c.requestId + QStringLiteral(" page=") + num(c.page)
            + QStringLiteral(" pageSize=") + num(c.pageSize) + QStringLiteral(" sortType=") + c.sortType.value_or(QStringLiteral("default"))
            + QStringLiteral(" targetIp=") + c.targetIp + QStringLiteral(" url=") + c.url);
    return request;
}

void logHead(const MusicListCall &c, int status, qint64 elapsedMs)
{
    logLine(QStringLiteral("[MusicList] response headers requestId=") + c.requestId + QStringLiteral(" status=") + num(status)
            + QStringLiteral(" contentLength=") + num(c.expected) + QStringLiteral(" elapsedMs=") + num(elapsedMs));
}

// What the "response parsed" line says of a reply, read where the reply is decoded.
struct ParsedSummary {
    QString code;
    QString message;
    QString dataType;
    QString dataLength;
};

// `listLength` stands for the length of a "data" list held empty.
ParsedSummary summarize(const Json &body, std::optional<qsizetype> listLength = std::nullopt)
{
    const auto data = body.find("data");
    return {fieldText(body, "code"), fieldText(body, "message"), data == body.end() ? QStringLiteral("Null") : jsonTypeName(*data),
            data != body.end() && data->is_array() ? num(qint64(listLength.value_or(qsizetype(data->size())))) : QStringLiteral("n/a")};
}

void logParsed(const MusicListCall &c, const ParsedSummary &summary, qint64 elapsedMs)
{
    logLine(QStringLiteral("[MusicList] response parsed requestId=") + c.requestId + QStringLiteral(" elapsedMs=") + num(elapsedMs)
            + QStringLiteral(" bytes=") + num(c.received) + QStringLiteral(" expected=") + num(c.expected) + QStringLiteral(" code=")
            + summary.code + QStringLiteral(" message=") + summary.message + QStringLiteral(" dataType=") + summary.dataType
            + QStringLiteral(" dataLength=") + summary.dataLength);
}

QString commonFields(const MusicListCall &c, const QString &baseUrl)
{
    return QStringLiteral(" baseUrl=") + (baseUrl.isEmpty() ? QStringLiteral("-") : baseUrl) + QStringLiteral(" targetIp=") + c.targetIp
           + QStringLiteral(" url=") + c.url + QStringLiteral(" page=") + num(c.page) + QStringLiteral(" pageSize=") + num(c.pageSize)
           + QStringLiteral(" progressReceived=") + num(c.received);
}

QString headerText(const ApiClientError &error)
{
    // The client error keeps no reply headers of its own; the status and the body size stand in.
    return QStringLiteral("status=") + (error.statusCode() ? num(*error.statusCode()) : QStringLiteral("-")) + QStringLiteral(" bodyBytes=")
           + num(error.body().size());
}

// Logs the failure and turns it into what the caller receives.
std::exception_ptr mapMusicListFailure(const MusicListCall &c, std::exception_ptr failure, const QString &baseUrl, qint64 elapsedMs)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TimeoutException &timeout) {
        logLine(QStringLiteral("[MusicList] timeout requestId=") + c.requestId + QStringLiteral(" elapsedMs=") + num(elapsedMs)
                + commonFields(c, baseUrl) + QStringLiteral(" error=") + timeout.toString());
        return std::make_exception_ptr(HttpException(QStringLiteral("获取音乐列表超时: ") + timeout.toString()));
    } catch (const ApiClientError &error) {
        if (error.kind() == ApiClientError::Kind::cancelled) {
            logLine(QStringLiteral("[MusicList] cancelled requestId=") + c.requestId + QStringLiteral(" elapsedMs=") + num(elapsedMs)
                    + QStringLiteral(" reason=") + error.message());
            return failure;
        }
        logLine(QStringLiteral("[MusicList] client error requestId=") + c.requestId + QStringLiteral(" elapsedMs=") + num(elapsedMs)
                + commonFields(c, baseUrl) + QStringLiteral(" kind=") + ApiClientError::kindName(error.kind()) + QStringLiteral(" httpStatus=")
                + (error.statusCode() ? num(*error.statusCode()) : QStringLiteral("-")) + QStringLiteral(" error=") + error.message()
                + QStringLiteral(" headers=") + headerText(error));
        return std::make_exception_ptr(HttpException(QStringLiteral("获取音乐列表失败: ") + error.message()));
    } catch (const std::exception &error) {
        logLine(QStringLiteral("[MusicList] exception requestId=") + c.requestId + QStringLiteral(" elapsedMs=") + num(elapsedMs)
                + QStringLiteral(" type=") + errorTypeName(error) + commonFields(c, baseUrl) + QStringLiteral(" error=") + errorText(error));
        return std::make_exception_ptr(HttpException(QStringLiteral("获取音乐列表失败: ") + errorText(error)));
    } catch (...) {
        return std::make_exception_ptr(HttpException(QStringLiteral("获取音乐列表失败: unknown error")));
    }
}

// A timeout only ends the waiting: the request runs on until it ends or the client's own
// limits end it, its bytes read and dropped.
QCoro::Task<> finishUnwatched(ApiStreamReply *reply)
{
    const std::unique_ptr<ApiStreamReply> owned(reply);
    bool more = true;
    while (more) {
        try {
            const std::optional<QByteArray> chunk = co_await owned->readChunk(kMusicListDeadline, QString());
            more = chunk.has_value();
        } catch (...) {
            more = false;
        }
    }
}

void leaveToClientLimits(std::unique_ptr<ApiStreamReply> reply)
{
    if (reply)
        finishUnwatched(reply.release());
}

QString statusText(int status) { return QStringLiteral("HTTP错误: ") + num(status); }

} // namespace

qint64 LibraryClient::_musicListClockMicros() const
{
    return _musicListClock ? _musicListClock() : MonotonicClock::elapsedMilliseconds() * 1000;
}

milliseconds LibraryClient::_remainingRequestTimeout(qint64 elapsedMs, milliseconds total)
{
    return qMax(milliseconds(1), total - milliseconds(elapsedMs));
}

void LibraryClient::_throwIfCancelled(const std::optional<CancelToken> &cancelToken)
{
    if (cancelToken && cancelToken->isCancelled())
        throw cancelToken->cancellationError();
}

QString LibraryClient::_compactPreview(const QString &text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QString line = text;
    line.replace(whitespace, QStringLiteral(" "));
    line = line.trimmed();
    if (line.size() > kPreviewLength)
        return line.left(kPreviewLength) + QStringLiteral("...");
    return line;
}

Json LibraryClient::_decodeJsonObjectFromText(const QByteArray &utf8Text, const QString &label)
{
    // The parser checks the UTF-8 of every string itself, so the bytes are decoded once, in place.
    Json value = parseJsonOrDiscarded(utf8Text);
    if (value.is_discarded())
        throwFormatError(label + QStringLiteral("响应不是有效的JSON"));
    if (!value.is_object())
        throwFormatError(label + QStringLiteral("响应不是JSON对象: ") + jsonTypeName(value));
    return value;
}

namespace {

void logDecodeFailure(const QByteArray &bytes, const QString &requestId, qint64 elapsedMs, const std::exception &error)
{
    const QString text = QString::fromUtf8(bytes);
    const bool validUtf8 = text.toUtf8() == bytes;
    logLine(QStringLiteral("[MusicList] decode failed requestId=") + requestId + QStringLiteral(" bytes=") + num(bytes.size())
            + QStringLiteral(" elapsedMs=") + num(elapsedMs) + QStringLiteral(" error=") + QString::fromUtf8(error.what())
            + QStringLiteral(" preview=") + (validUtf8 ? LibraryClient::_compactPreview(text) : QStringLiteral("-")));
}

const QString kMusicListLabel = QStringLiteral("音乐列表");

// The format errors of _decodeJsonObjectFromText for a page that did not read as an object.
void throwIfNotRead(const MusicListPage &page)
{
    if (page.outcome == MusicListPage::Outcome::notJson)
        throwFormatError(kMusicListLabel + QStringLiteral("响应不是有效的JSON"));
    if (page.outcome == MusicListPage::Outcome::notAnObject)
        throwFormatError(kMusicListLabel + QStringLiteral("响应不是JSON对象: ") + jsonTypeName(Json(page.valueType)));
}

} // namespace

Json LibraryClient::_decodeMusicListJson(const QByteArray &bytes, const QString &requestId, qint64 elapsedMs)
{
    try {
        return _decodeJsonObjectFromText(bytes, kMusicListLabel);
    } catch (const std::exception &error) {
        logDecodeFailure(bytes, requestId, elapsedMs, error);
        throw;
    }
}

namespace {

QCoro::Task<QByteArray> downloadMusicList(LibraryClient &api, std::shared_ptr<MusicListCall> c, std::optional<CancelToken> token,
                                          std::function<void(const QByteArray &body)> onBody, bool nextPageFollows)
{
    LibraryClient::_throwIfCancelled(token);
    co_await api.playback()._waitForCurrentPlayingRequestBeforeMusicList(token);
    LibraryClient::_throwIfCancelled(token);
    const QString localIp = co_await requireLocalIp(api.http());
    LibraryClient::_throwIfCancelled(token);

    const auto elapsed = [&api, c] { return (api._musicListClockMicros() - c->startMicros) / 1000; };
    std::unique_ptr<ApiStreamReply> reply = api.http().openStream(musicListRequest(*c, localIp, api.http().baseUrl(), token));
    if (nextPageFollows)
        api.http().connectAhead(reply->url());
    if (!co_await reply->waitForHead(LibraryClient::_remainingRequestTimeout(elapsed(), kMusicListDeadline))) {
        leaveToClientLimits(std::move(reply));
        throw TimeoutException(QStringLiteral("获取音乐列表响应头超时"), kMusicListDeadline);
    }
    c->expected = reply->declaredLength();
    logHead(*c, reply->statusCode(), elapsed());
    if (reply->statusCode() < 200 || reply->statusCode() > 299)
        throw HttpException(statusText(reply->statusCode()));

    QByteArray bytes;
    bool timedOut = false;
    try {
        MusicListCall *call = c.get();
        bytes = co_await DeviceHttpClient::_readResponseBodyStream(*reply, QStringLiteral("音乐列表响应体不完整"),
                                                            [call](qint64 n) { call->received = n; },
                                                            LibraryClient::_remainingRequestTimeout(elapsed(), kMusicListDeadline),
                                                            QStringLiteral("获取音乐列表响应体超时"), onBody);
    } catch (const TimeoutException &) {
        timedOut = true;
    }
    if (timedOut) {
        leaveToClientLimits(std::move(reply));
        throw TimeoutException(QStringLiteral("获取音乐列表响应体超时"), kMusicListDeadline);
    }
    if (bytes.isEmpty())
        throwFormatError(QStringLiteral("音乐列表响应体为空"));
    co_return bytes;
}

std::shared_ptr<MusicListCall> newMusicListCall(int page, int pageSize, std::optional<QString> sortType, qint64 startMicros)
{
    auto c = std::make_shared<MusicListCall>();
    c->page = page;
    c->pageSize = pageSize;
    c->sortType = std::move(sortType);
    c->requestId = requestIdFor(page, pageSize);
    c->startMicros = startMicros;
    return c;
}

} // namespace

QCoro::Task<LibraryClient::MusicListBody> LibraryClient::getMusicListBody(int page, int pageSize, std::optional<QString> sortType,
                                                                    std::optional<CancelToken> cancelToken,
                                                                    std::function<void(const QByteArray &body)> onBody,
                                                                    bool nextPageFollows)
{
    const std::shared_ptr<MusicListCall> c = newMusicListCall(page, pageSize, std::move(sortType), _musicListClockMicros());
    m_http.beginMusicListLoading();
    QPointer<LibraryClient> self(this);
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        bytes = co_await downloadMusicList(*this, c, cancelToken, std::move(onBody), nextPageFollows);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        throw HttpException(QStringLiteral("获取音乐列表失败: ApiService destroyed"));
    self->http().endMusicListLoading();
    if (failure)
        std::rethrow_exception(mapMusicListFailure(*c, failure, self->http().baseUrl(), (self->_musicListClockMicros() - c->startMicros) / 1000));
    co_return MusicListBody{std::move(bytes), c};
}

namespace {

// What a decode leaves for the log line, made on the worker before the reply goes.
struct Decoded {
    std::exception_ptr decodeFailure;
    std::exception_ptr readFailure;
    ParsedSummary summary;
};

// The work of one decode on a worker thread, given the request id and the call's elapsed time.
using DecodeWork = std::function<Decoded(const QString &requestId, qint64 startedMs)>;

// The closures are made outside the coroutines: GCC 12 destroys a closure temporary of a
// co_await expression twice.
DecodeWork treeDecode(QByteArray bytes, std::function<void(Json &reply)> read)
{
    return [bytes = std::move(bytes), read = std::move(read)](const QString &requestId, qint64 startedMs) {
        Decoded out;
        Json reply;
        try {
            reply = LibraryClient::_decodeMusicListJson(bytes, requestId, startedMs);
        } catch (...) {
            out.decodeFailure = std::current_exception();
            return out;
        }
        out.summary = summarize(reply);
        try {
            read(reply);
        } catch (...) {
            out.readFailure = std::current_exception();
        }
        return out;
    };
}

DecodeWork directRead(QByteArray bytes, std::function<void(MusicListPage &page)> read)
{
    return [bytes = std::move(bytes), read = std::move(read)](const QString &requestId, qint64 startedMs) {
        Decoded out;
        MusicListPage page = MusicListPage::read(bytes.constData(), bytes.constData() + bytes.size());
        try {
            throwIfNotRead(page);
        } catch (const std::exception &error) {
            logDecodeFailure(bytes, requestId, startedMs, error);
            out.decodeFailure = std::current_exception();
            return out;
        }
        out.summary = summarize(page.members, page.dataLength);
        try {
            read(page);
        } catch (...) {
            out.readFailure = std::current_exception();
        }
        return out;
    };
}

// Song-list pages decode on a thread of their own, one page after another (a page decodes in
// less time than the next one takes to arrive). The records of a long listing are then
// allocated from the same heap each time it is read, so the memory a listing freed is taken
// again by the next one; on a shared pool each download spread its records over whichever
// threads were free, and memory freed in one thread's heap is not reused by another. A page is
// handed over as one queued job, and its end comes back as one queued call that resumes the
// waiting download (a future and its watcher cost a handful of events per page). The thread goes
// with the application object, after the decode it runs has finished.
class DecodeThread : public QObject {
public:
    using Job = std::function<void()>;

    explicit DecodeThread(QObject *parent) : QObject(parent)
    {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->setObjectName(QStringLiteral("Song list decode"));
        m_thread->start();
    }
    ~DecodeThread() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread->wait();
    }

    void post(Job job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    // Jobs run in the order they were posted; the ones posted before the stop still run.
    void run()
    {
        while (true) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};

DecodeThread &decodeThread()
{
    static QPointer<DecodeThread> thread;
    if (!thread)
        thread = new DecodeThread(QCoreApplication::instance());
    return *thread;
}

// The decode of one page on the decode thread, awaited: the download resumes on the client's
// own thread, where every song-list call runs, once the decode has ended.
class DecodeOnThread {
public:
    DecodeOnThread(LibraryClient &api, DecodeWork work, QString requestId, qint64 startedMs)
        : m_api(api), m_work(std::move(work)), m_requestId(std::move(requestId)), m_startedMs(startedMs)
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        decodeThread().post([this, waiter] {
            try {
                m_result = m_work(m_requestId, m_startedMs);
            } catch (...) {
                m_result.decodeFailure = std::current_exception();
            }
            // The page's text is freed before the download resumes.
            m_work = nullptr;
            QMetaObject::invokeMethod(&m_api, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        });
    }
    Decoded await_resume() { return std::move(m_result); }

private:
    LibraryClient &m_api;
    DecodeWork m_work;
    QString m_requestId;
    qint64 m_startedMs;
    Decoded m_result;
};

// The decode step of a body. A page of 200 songs is over a hundred kilobytes of text: the window
// keeps drawing, and the next page's request runs, while it is decoded and read on a worker
// thread. A decode failure is logged and raised as getMusicList raises it; a read failure reaches
// the caller as it is, after the parsed line.
QCoro::Task<> decodeOnWorker(LibraryClient &api, std::shared_ptr<MusicListCall> c, DecodeWork work)
{
    if (!c)
        throw HttpException(QStringLiteral("获取音乐列表失败: no request"));
    QPointer<LibraryClient> self(&api);
    const qint64 startedMs = (api._musicListClockMicros() - c->startMicros) / 1000;
    DecodeOnThread decoding(api, std::move(work), c->requestId, startedMs);
    Decoded decoded = co_await decoding;
    if (!self)
        throw HttpException(QStringLiteral("获取音乐列表失败: ApiService destroyed"));
    const qint64 elapsedMs = (self->_musicListClockMicros() - c->startMicros) / 1000;
    if (decoded.decodeFailure)
        std::rethrow_exception(mapMusicListFailure(*c, decoded.decodeFailure, self->http().baseUrl(), elapsedMs));
    logParsed(*c, decoded.summary, elapsedMs);
    if (decoded.readFailure)
        std::rethrow_exception(decoded.readFailure);
}

} // namespace

QCoro::Task<> LibraryClient::decodeMusicListBody(MusicListBody body, std::function<void(Json &reply)> read)
{
    DecodeWork work = treeDecode(std::move(body.bytes), std::move(read));
    co_await decodeOnWorker(*this, body.call, std::move(work));
}

QCoro::Task<> LibraryClient::readMusicListBody(MusicListBody body, std::function<void(MusicListPage &page)> read)
{
    DecodeWork work = directRead(std::move(body.bytes), std::move(read));
    co_await decodeOnWorker(*this, body.call, std::move(work));
}

QCoro::Task<Json> LibraryClient::getMusicList(int page, int pageSize, std::optional<QString> sortType, std::optional<CancelToken> cancelToken)
{
    MusicListBody body = co_await getMusicListBody(page, pageSize, std::move(sortType), std::move(cancelToken));
    Json reply;
    co_await decodeMusicListBody(std::move(body), [&reply](Json &decoded) { reply = std::move(decoded); });
    co_return reply;
}
