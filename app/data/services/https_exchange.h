#pragma once

#include "data/services/api_errors.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkRequest;
class QSslConfiguration;

// Limits of one HTTPS exchange: the connection (until the TLS handshake is done), the upload and
// the wait for the reply, each restarted by progress. The overall deadline is their sum, and the
// reply may bring at most maxReplyBytes.
struct HttpsLimits {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds send{10000};
    std::chrono::milliseconds receive{10000};
    qint64 maxReplyBytes = 8LL * 1024 * 1024;

    std::chrono::milliseconds total() const { return connect + send + receive; }
};

// The TLS trust of a client: the system's authorities, plus the ones a caller adds (tests add
// their own authority here; nothing turns verification off).
struct HttpsTrust {
    QList<QSslCertificate> extraAuthorities;
    // Asked for a certificate that verification rejected; true accepts exactly the errors reported for it.
    std::function<bool(const QSslCertificate &presented, const QUrl &url)> acceptRejected;
};

// How an exchange may end early and where it may be sent on.
struct HttpsRules {
    // Off, a redirect is the reply itself (a bad status). On, one is followed only to the same
    // scheme, host and port, and one to anywhere else fails as refusedRedirect: the request's
    // headers and query, tokens among them, never reach another host.
    bool sameOriginRedirects = false;
    // Cancelling it ends the exchange at once as cancelled; one already cancelled sends nothing.
    std::optional<CancelToken> cancel;
    // The exchange ends as cancelled when this object goes (the service that sent it).
    const QObject *owner = nullptr;
    // A GET without a body goes out as a plain GET: no empty body, so no "Content-Length: 0".
    bool plainGet = false;
};

// What one exchange ended with.
struct HttpsExchange {
    enum class Failure {
        none,
        connectionTimeout,
        sendTimeout,
        receiveTimeout,
        badResponse,
        badCertificate,
        connectionError,
        refusedRedirect,
        cancelled,
        unknown
    };

    Failure failure = Failure::none;
    // The reply's status when one arrived.
    std::optional<int> status;
    QByteArray body;
    // The client's own message for a failure of the transport, or for a good reply that broke off
    // after its head (networkError then tells it); empty for a reply with a bad status.
    QString clientMessage;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    // The reply passed maxReplyBytes (a connectionError).
    bool tooLarge = false;

    bool ok() const { return failure == Failure::none; }
    static QString failureName(Failure failure);
};

// Sends one request and waits for its whole reply under the limits. A status outside 200..299 is
// a badResponse failure (the body is kept). Never throws.
QCoro::Task<HttpsExchange> runHttpsExchange(QNetworkAccessManager &client, QNetworkRequest request, QByteArray method,
                                            QByteArray body, QHttpMultiPart *multipart, HttpsLimits limits,
                                            HttpsTrust trust, HttpsRules rules = {});

// The TLS configuration a request to the web goes out with: the system's authorities, the
// caller's extra ones, and those the extra-CA setting adds (the demo's fakes). Verification stays
// on. Every exchange above and the cover fetches take it from here, so a trust rule lives in one place.
QSslConfiguration webServicesTls(const QList<QSslCertificate> &extraAuthorities = {});

// The one client the streaming services' web APIs and covers are reached through: one connection pool and
// one cookie jar for the process, on the thread that first asks, alive until the process ends.
// Authorities added by the extra-CA setting (the demo's fakes) are a trust set of their own, with
// a client of their own, so that no connection verified under one trust serves a request made
// under another.
std::shared_ptr<QNetworkAccessManager> webServicesClient();
