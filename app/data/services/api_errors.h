#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <exception>
#include <memory>
#include <optional>
#include <string>

// The failure value of the device client: one message, shown or logged unchanged.
class HttpException : public std::exception {
public:
    explicit HttpException(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// A failure of the HTTP client itself, before the endpoint operation maps it.
class ApiClientError : public std::exception {
public:
    enum class Kind { connectTimeout, sendTimeout, receiveTimeout, badResponse, connectionError, cancelled, badCertificate, unknown };

    ApiClientError(Kind kind, QString message, QString method = QString(), QUrl url = QUrl(),
                   std::optional<int> statusCode = std::nullopt, QByteArray body = QByteArray());

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const QString &method() const { return m_method; }
    // The request URL without its query: queries may carry addresses and identifiers.
    const QUrl &url() const { return m_url; }
    std::optional<int> statusCode() const { return m_statusCode; }
    const QByteArray &body() const { return m_body; }
    const char *what() const noexcept override { return m_what.c_str(); }

    static QString kindName(Kind kind);

private:
    Kind m_kind;
    QString m_message;
    QString m_method;
    QUrl m_url;
    std::optional<int> m_statusCode;
    QByteArray m_body;
    std::string m_what;
};

class CancelTokenState : public QObject {
    Q_OBJECT
public:
    bool cancelled = false;
    QString reason;
Q_SIGNALS:
    void cancelledSignal(const QString &reason);
};

// A request's cancellation handle: copies share one state; cancelling aborts every
// request that carries it, and later requests with it fail at once.
class CancelToken {
public:
    CancelToken() : d(std::make_shared<CancelTokenState>()) {}

    void cancel(const QString &reason = QString());
    bool isCancelled() const { return d->cancelled; }
    QString reason() const { return d->reason; }
    CancelTokenState *state() const { return d.get(); }
    // The failure a cancelled request raises.
    ApiClientError cancellationError() const;

private:
    std::shared_ptr<CancelTokenState> d;
};
