#pragma once

#include "core/utils/log_utils.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/error_text.h"
#include "data/services/https_exchange.h"
#include "kugoumusic/data/services/kugou_auth_expired_exception.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Tells the waiter of a guarded request that the request has ended.
class KugouRequestFinished : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

// The Kugou catalogue, search and account reads of one page. Every call first makes sure the
// player's credentials are loaded and then sends one signed POST; a reply that says the login
// is no longer valid clears the stored login and raises KugouAuthExpiredException, every other
// failure is a request error (HttpException). Each page creates its own instance.
class KugouMusicHomeService {
public:
    using Json = nlohmann::ordered_json;

    KugouMusicHomeService();
    virtual ~KugouMusicHomeService();
    KugouMusicHomeService(const KugouMusicHomeService &) = delete;
    KugouMusicHomeService &operator=(const KugouMusicHomeService &) = delete;

    // Connect, send and receive limits of every request (20 s each); tests shorten them.
    void setLimits(HttpsLimits limits) { m_limits = limits; }
    HttpsLimits limits() const { return m_limits; }
    // The account overview's limits for its primary and secondary requests.
    std::chrono::milliseconds primaryRequestTimeout() const { return m_primaryTimeout; }
    std::chrono::milliseconds secondaryRequestTimeout() const { return m_secondaryTimeout; }

    // One signed request: the reply's data as a map ({"list": ...} for a list).
    QCoro::Task<Json> _postWithSignature(QString path, Json payload, QString fallbackMessage);
    static Json _buildCommonPayload();
    static QString _buildNonce(int length = 16);
    // Completes when the answer does not say the login is invalid; otherwise clears the stored
    // login and raises KugouAuthExpiredException.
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

private:
    template <class T>
    static QCoro::Task<T> _bounded(QString label, std::function<QCoro::Task<T>()> request, std::chrono::milliseconds timeout);
    static QString _seconds(std::chrono::milliseconds timeout) { return QString::number(timeout.count() / 1000); }

    std::shared_ptr<QNetworkAccessManager> m_client;
    HttpsLimits m_limits{std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(20)};
    std::chrono::milliseconds m_primaryTimeout{std::chrono::seconds(12)};
    std::chrono::milliseconds m_secondaryTimeout{std::chrono::seconds(8)};
};

template <class T>
QCoro::Task<T> KugouMusicHomeService::_bounded(QString label, std::function<QCoro::Task<T>()> request, std::chrono::milliseconds timeout)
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
QCoro::Task<T> KugouMusicHomeService::_safeRequest(QString label, std::function<QCoro::Task<T>()> request,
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
    } catch (const KugouAuthExpiredException &) {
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
QCoro::Task<T> KugouMusicHomeService::_requiredRequest(QString label, std::function<QCoro::Task<T>()> request,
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
