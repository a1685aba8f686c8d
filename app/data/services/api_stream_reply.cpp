#include "data/services/api_stream_reply.h"

#include "core/utils/reply_bounds.h"
#include "core/utils/timeout_exception.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaEnum>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <stdexcept>

using namespace std::chrono;

namespace {

QString failureText(QNetworkReply::NetworkError error, const QUrl &url)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)) + QStringLiteral(" (")
        + url.adjusted(QUrl::RemoveQuery).toString() + u')';
}

milliseconds left(const QElapsedTimer &clock, milliseconds total)
{
    return qMax(milliseconds(0), total - milliseconds(clock.elapsed()));
}

} // namespace

ApiStreamReply::ApiStreamReply(std::shared_ptr<QNetworkAccessManager> client, QNetworkReply *reply, QUrl url, QString method,
                               std::optional<CancelToken> token, std::function<void(int)> onEnd, milliseconds deadline,
                               qint64 maxBytes)
    : m_client(std::move(client))
    , m_reply(reply)
    , m_url(std::move(url))
    , m_method(std::move(method))
    , m_token(std::move(token))
    , m_onEnd(std::move(onEnd))
    , m_bounds(std::make_unique<ReplyBounds>(reply, deadline, maxBytes))
{
    // The reader resumes from the event loop, never from inside the reply's own signals: the
    // reply's events in one turn reach it once, on the next.
    m_readerLimit.setSingleShot(true);
    connect(&m_readerLimit, &QTimer::timeout, this, &ApiStreamReply::resumeReader);
    auto queue = [this] {
        if (m_eventQueued)
            return;
        m_eventQueued = true;
        QMetaObject::invokeMethod(this, &ApiStreamReply::onReplyEvent, Qt::QueuedConnection);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, queue);
    connect(reply, &QNetworkReply::readyRead, this, queue);
    connect(reply, &QNetworkReply::finished, this, queue);
    if (m_token) {
        connect(m_token->state(), &CancelTokenState::cancelledSignal, this, [this](const QString &reason) {
            if (m_finished)
                return;
            m_cancelled = true;
            m_cancelReason = reason;
            m_reply->abort();
        });
    }
}

ApiStreamReply::~ApiStreamReply()
{
    m_bounds.reset();
    if (!m_reply->isFinished()) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (!m_ended && m_onEnd)
        m_onEnd(m_status);
    // Taking down the client's reply object costs more than the rest of a small request's
    // bookkeeping: it goes in the next turn of the event loop, after the caller has moved on (the
    // next page of a listing is asked for first). The client deletes it with itself if it goes first.
    m_reply->disconnect(this);
    m_reply.release()->deleteLater();
}

void ApiStreamReply::onReplyEvent()
{
    m_eventQueued = false;
    if (m_status == 0) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            m_status = status.toInt();
    }
    // The body stays with the client until it is read: a reader takes it in one copy, into its own buffer.
    if (m_reply->isFinished() && !m_finished) {
        m_finished = true;
        m_ended = true;
        if (m_onEnd)
            m_onEnd(m_status);
    }
    // Last: the reader may be done with the reply and destroy it.
    resumeReader();
}

void ApiStreamReply::NextEvent::await_suspend(std::coroutine_handle<> reader)
{
    Q_ASSERT(!reply->m_reader);
    reply->m_reader = reader;
    reply->m_readerLimit.start(limit);
}

void ApiStreamReply::resumeReader()
{
    m_readerLimit.stop();
    if (const std::coroutine_handle<> reader = std::exchange(m_reader, {}))
        reader.resume();
}

QByteArray ApiStreamReply::header(const QByteArray &name) const { return m_reply->rawHeader(name); }

qint64 ApiStreamReply::declaredLength() const
{
    if (!m_reply->hasRawHeader("content-length"))
        return -1;
    const QByteArray first = m_reply->rawHeader("content-length").split(',').value(0).trimmed();
    bool ok = false;
    const qint64 length = first.toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument("content-length is not an integer");
    return length;
}

std::optional<ApiClientError> ApiStreamReply::failure() const
{
    if (m_cancelled)
        return ApiClientError(ApiClientError::Kind::cancelled, m_cancelReason, m_method, m_url);
    if (m_bounds->breached()) {
        const auto kind = m_bounds->breach() == ReplyBounds::Breach::deadline ? ApiClientError::Kind::receiveTimeout
                                                                               : ApiClientError::Kind::connectionError;
        return ApiClientError(kind, m_bounds->failureText(), m_method, m_url, m_status > 0 ? std::optional<int>(m_status) : std::nullopt);
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::NoError)
        return std::nullopt;
    // After the head, an HTTP error status is the caller's to judge, and a device that hangs
    // up early ends the body: the length check then reports what arrived.
    if (m_status > 0 && error != QNetworkReply::OperationCanceledError)
        return std::nullopt;
    return ApiClientError(ApiClientError::Kind::connectionError, failureText(error, m_url), m_method, m_url,
                          m_status > 0 ? std::optional<int>(m_status) : std::nullopt);
}

QCoro::Task<bool> ApiStreamReply::waitForHead(milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!headReceived() && !m_finished) {
        const milliseconds remaining = left(clock, timeout);
        if (remaining <= milliseconds(0))
            co_return false;
        co_await nextEvent(remaining);
    }
    if (!headReceived()) {
        if (const auto error = failure())
            throw *error;
    }
    co_return headReceived();
}

QCoro::Task<std::optional<QByteArray>> ApiStreamReply::readChunk(milliseconds timeout, QString timeoutMessage)
{
    QByteArray chunk;
    if (!co_await appendChunk(chunk, timeout, std::move(timeoutMessage)))
        co_return std::nullopt;
    co_return chunk;
}

QCoro::Task<bool> ApiStreamReply::appendChunk(QByteArray &body, milliseconds timeout, QString timeoutMessage, qsizetype room)
{
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // A reply past its bounds gives nothing more, not even what it still holds.
        if (m_bounds->breached())
            throw *failure();
        // What arrived is read as it stands, also after the reply has ended.
        const qint64 ready = m_reply->bytesAvailable();
        if (ready > 0) {
            const qsizetype at = body.size();
            if (room > body.capacity() && room >= at + ready)
                body.reserve(room);
            body.resize(at + qsizetype(ready));
            const qint64 got = m_reply->read(body.data() + at, ready);
            body.resize(at + qsizetype(qMax<qint64>(0, got)));
            m_bounds->countRead(got);
            if (got > 0)
                co_return true;
        }
        if (m_finished)
            break;
        const milliseconds remaining = left(clock, timeout);
        if (remaining <= milliseconds(0))
            throw TimeoutException(timeoutMessage, timeout);
        co_await nextEvent(remaining);
    }
    if (const auto error = failure())
        throw *error;
    co_return false;
}

void ApiStreamReply::abort()
{
    if (!m_reply->isFinished())
        m_reply->abort();
}

void ApiStreamReply::limitBody(qint64 maxBytes) { m_bounds->lower(maxBytes); }
