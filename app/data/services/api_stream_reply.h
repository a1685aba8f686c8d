#pragma once

#include "data/services/api_errors.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class ReplyBounds;

// A reply read as a byte stream: the head first, then the body chunk by chunk, each wait
// with a limit of the caller's choosing, so one overall deadline can cover both.
// The request itself has a deadline and a byte cap of its own (ApiRequest's overall timeout and
// reply cap), which also end it when nobody waits any more. Destroying it aborts a request that
// is still running. One reader at a time waits on it.
class ApiStreamReply : public QObject {
    Q_OBJECT
public:
    ~ApiStreamReply() override;

    // False when the limit ran out first; the request keeps running.
    QCoro::Task<bool> waitForHead(std::chrono::milliseconds timeout);
    bool headReceived() const { return m_status > 0; }
    int statusCode() const { return m_status; }
    QByteArray header(const QByteArray &name) const;
    // The first content-length value; -1 when absent. Throws std::invalid_argument when it is
    // not a decimal integer.
    qint64 declaredLength() const;

    // The next chunk, or none at the end of the body. Throws ApiClientError when the request
    // failed and TimeoutException (with timeoutMessage) when the limit ran out.
    QCoro::Task<std::optional<QByteArray>> readChunk(std::chrono::milliseconds timeout, QString timeoutMessage);
    // readChunk with the chunk appended to `body`: the bytes are copied once, from the client
    // straight into the caller's buffer, which is given room for `room` bytes in all when the
    // chunk arrives. False at the end of the body; fails as readChunk.
    QCoro::Task<bool> appendChunk(QByteArray &body, std::chrono::milliseconds timeout, QString timeoutMessage,
                                  qsizetype room = 0);

    // Aborts the request (a cancelled request ends with the kind cancelled).
    void abort();
    // Lowers the byte cap, for a body that turns out to be read whole.
    void limitBody(qint64 maxBytes);
    const QUrl &url() const { return m_url; }

private:
    friend class DeviceHttpClient;
    // Suspends the reader until the reply's next event or the limit, whichever comes first.
    struct NextEvent {
        ApiStreamReply *reply;
        std::chrono::milliseconds limit;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> reader);
        void await_resume() const noexcept {}
    };
    NextEvent nextEvent(std::chrono::milliseconds limit) { return {this, limit}; }
    void resumeReader();

    ApiStreamReply(std::shared_ptr<QNetworkAccessManager> client, QNetworkReply *reply, QUrl url, QString method,
                   std::optional<CancelToken> token, std::function<void(int status)> onEnd, std::chrono::milliseconds deadline,
                   qint64 maxBytes);
    void onReplyEvent();
    std::optional<ApiClientError> failure() const;

    std::shared_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<QNetworkReply> m_reply;
    QUrl m_url;
    QString m_method;
    std::optional<CancelToken> m_token;
    std::function<void(int)> m_onEnd;
    std::unique_ptr<ReplyBounds> m_bounds;
    int m_status = 0;
    bool m_finished = false;
    bool m_ended = false;
    bool m_cancelled = false;
    QString m_cancelReason;
    bool m_eventQueued = false;
    std::coroutine_handle<> m_reader;
    QTimer m_readerLimit;
};
