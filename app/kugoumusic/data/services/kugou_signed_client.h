#pragma once

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/timeout_exception.h"
#include "data/services/https_exchange.h"
#include "data/services/service_result.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_request_finished.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// The signed requests every part of the Kugou service sends. Every call first makes sure the
// player's credentials are loaded and then sends one signed POST; a reply that says the login is
// no longer valid clears the stored login and fails as signedOut, every other failure is a
// request error (HttpException). The service is held in a shared_ptr: every request coroutine
// keeps it alive until it ends, because a page can close while one of its requests is still
// waiting for the network.
class KugouSignedClient : public std::enable_shared_from_this<KugouSignedClient> {
public:
    using Json = nlohmann::ordered_json;

    KugouSignedClient();
    virtual ~KugouSignedClient();
    KugouSignedClient(const KugouSignedClient &) = delete;
    KugouSignedClient &operator=(const KugouSignedClient &) = delete;

    // Connect, send and receive limits of every request (20 s each); tests shorten them.
    void setLimits(HttpsLimits limits) { m_limits = limits; }
    HttpsLimits limits() const { return m_limits; }

    // One signed request: the reply's data as a map ({"list": ...} for a list).
    QCoro::Task<Json> _postWithSignature(QString path, Json payload, QString fallbackMessage);
    // The same with the client and limits given, for reads that may outlive their service.
    static QCoro::Task<Json> _post(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path, Json payload,
                                   QString fallbackMessage);
    // Sends the payload signed (with the pid set) and returns the exchange once it went through;
    // a transport failure is handed to onTransportFailure with its message, then raised (an
    // expired login as the signedOut ServiceError, no message as fallbackMessage).
    static QCoro::Task<HttpsExchange> _sendSigned(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path,
                                                  Json payload, QString fallbackMessage,
                                                  std::function<void(const HttpsExchange &, const QString &)> onTransportFailure = {});
    // The same request with the reply's data handed to read (which may take it) instead of
    // returned. A long reply is decoded and read on a worker thread: read may use only what it
    // captured by value and the record readers.
    static QCoro::Task<> _postReading(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path, Json payload,
                                      QString fallbackMessage, std::function<void(Json &data)> read);
    static Json _buildCommonPayload();
    // The common payload asking for one page of the given size.
    static Json _buildPagedPayload(int page, int size);
    static QString _buildNonce(int length = 16);
    // Completes when the answer does not say the login is invalid; otherwise clears the stored
    // login and raises the signedOut ServiceError.
    static QCoro::Task<> _throwIfAuthInvalid(qint64 code, QString message);
    static bool _isAuthInvalidResponse(qint64 code, const QString &message);

    // The request's result, or the fallback on a time-out or an ordinary failure; an expired
    // login passes through. A request abandoned at its limit keeps running; its result is dropped.
    template <class T>
    static QCoro::Task<T> _safeRequest(QString label, std::function<QCoro::Task<T>()> request, std::chrono::milliseconds timeout,
                                       T fallback);
    // The request's result; a time-out becomes TimeoutException, every other failure passes through.
    template <class T>
    static QCoro::Task<T> _requiredRequest(QString label, std::function<QCoro::Task<T>()> request, std::chrono::milliseconds timeout);

protected:
    template <class T>
    static QCoro::Task<T> _bounded(QString label, std::function<QCoro::Task<T>()> request, std::chrono::milliseconds timeout);
    static QString _seconds(std::chrono::milliseconds timeout) { return QString::number(timeout.count() / 1000); }

    std::shared_ptr<QNetworkAccessManager> m_client;
    HttpsLimits m_limits{std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(20)};
};

template <class T>
QCoro::Task<T> KugouSignedClient::_bounded(QString label, std::function<QCoro::Task<T>()> request, std::chrono::milliseconds timeout)
{
    struct Flight {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        KugouRequestFinished signal;
    };
    auto flight = std::make_shared<Flight>();
    [](std::shared_ptr<Flight> f, std::function<QCoro::Task<T>()> run) -> QCoro::Task<> {
        try {
            f->value.emplace(co_await run());
        } catch (...) {
            f->error = std::current_exception();
        }
        f->done = true;
        Q_EMIT f->signal.finished();
    }(flight, std::move(request));
    if (!flight->done)
        co_await qCoro(&flight->signal, &KugouRequestFinished::finished, timeout);
    if (!flight->done)
        throw TimeoutException(label + QStringLiteral(" request timed out"), timeout);
    if (flight->error)
        std::rethrow_exception(flight->error);
    T result = std::move(*flight->value);
    co_return result;
}

template <class T>
QCoro::Task<T> KugouSignedClient::_safeRequest(QString label, std::function<QCoro::Task<T>()> request,
                                                   std::chrono::milliseconds timeout, T fallback)
{
    QElapsedTimer watch;
    watch.start();
    LogUtils::i(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request started timeout=") + _seconds(timeout) + QStringLiteral("s"));
    std::exception_ptr error;
    try {
        T result = co_await _bounded<T>(label, std::move(request), timeout);
        LogUtils::i(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request completed elapsedMs=") + QString::number(watch.elapsed()));
        co_return result;
    } catch (const ServiceError &) {
        throw;
    } catch (...) {
        error = std::current_exception();
    }
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &timedOut) {
        LogUtils::w(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request timed out elapsedMs=") + QString::number(watch.elapsed())
                    + QStringLiteral(": ") + timedOut.toString());
    } catch (...) {
        LogUtils::w(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" failed: ") + errorText(std::current_exception()));
    }
    co_return fallback;
}

template <class T>
QCoro::Task<T> KugouSignedClient::_requiredRequest(QString label, std::function<QCoro::Task<T>()> request,
                                                       std::chrono::milliseconds timeout)
{
    QElapsedTimer watch;
    watch.start();
    LogUtils::i(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request started timeout=") + _seconds(timeout) + QStringLiteral("s"));
    std::optional<TimeoutException> timedOut;
    try {
        T result = co_await _bounded<T>(label, std::move(request), timeout);
        LogUtils::i(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request completed elapsedMs=") + QString::number(watch.elapsed()));
        co_return result;
    } catch (const TimeoutException &e) {
        timedOut.emplace(e);
    }
    LogUtils::w(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request timed out elapsedMs=") + QString::number(watch.elapsed())
                + QStringLiteral(": ") + timedOut->toString());
    throw *timedOut;
}
