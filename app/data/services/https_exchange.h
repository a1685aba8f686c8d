#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslError>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkRequest;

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

// What one exchange ended with.
struct HttpsExchange {
    enum class Failure { none, connectionTimeout, sendTimeout, receiveTimeout, badResponse, badCertificate, connectionError, unknown };

    Failure failure = Failure::none;
    // The reply's status when one arrived.
    std::optional<int> status;
    QByteArray body;
    // The client's own message for a failure of the transport; empty for a reply with a bad status.
    QString clientMessage;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;

    bool ok() const { return failure == Failure::none; }
    static QString failureName(Failure failure);
};

// Sends one request and waits for its whole reply under the limits. A status outside 200..299 is
// a badResponse failure (the body is kept). Never throws.
QCoro::Task<HttpsExchange> runHttpsExchange(QNetworkAccessManager &client, QNetworkRequest request, QByteArray method,
                                            QByteArray body, QHttpMultiPart *multipart, HttpsLimits limits,
                                            HttpsTrust trust);
