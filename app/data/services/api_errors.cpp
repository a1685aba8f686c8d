/*
 * Builds the HTTP client's failure values and drives cancellation, whose shared state supplies the
 * reason for the failure a cancelled request raises.
 */
#include "data/services/api_errors.h"

// The stored address loses query, user info and fragment, so "/a?x=1#y" is kept as "/a". m_what is
// built from the member, because the parameter has been moved from by then.
ApiClientError::ApiClientError(Kind kind, QString message, QString method, QUrl url, std::optional<int> statusCode,
                               QByteArray body)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_method(std::move(method))
    , m_url(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment))
    , m_statusCode(statusCode)
    , m_body(std::move(body))
    , m_what(m_message.toStdString())
{
}

QString ApiClientError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::connectTimeout: return QStringLiteral("connectionTimeout");
    case Kind::sendTimeout: return QStringLiteral("sendTimeout");
    case Kind::receiveTimeout: return QStringLiteral("receiveTimeout");
    case Kind::badResponse: return QStringLiteral("badResponse");
    case Kind::connectionError: return QStringLiteral("connectionError");
    case Kind::cancelled: return QStringLiteral("cancel");
    case Kind::badCertificate: return QStringLiteral("badCertificate");
    case Kind::unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

// Only the first call counts; later reasons are dropped. The flag and reason are set before the
// signal, so directly connected slots already see them.
void CancelToken::cancel(const QString &reason)
{
    if (d->cancelled)
        return;
    d->cancelled = true;
    d->reason = reason;
    Q_EMIT d->cancelledSignal(reason);
}

ApiClientError CancelToken::cancellationError() const
{
    return ApiClientError(ApiClientError::Kind::cancelled,
                          d->reason.isEmpty() ? QStringLiteral("The request was cancelled") : d->reason);
}
