#pragma once

#include "data/services/https_exchange.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <memory>

class QNetworkAccessManager;

// The envelope every Kugou open-API request shares: the common payload, the nonce, the
// signature, the endpoint and the reading of a reply. Each service builds its requests from
// these pieces with the differences of its own.
namespace KugouSignedRequest {

using Json = nlohmann::ordered_json;

// The 14 keys every payload starts with, in their signed order. Without a signed-in user it
// names "anonymous" with the anonymous token of the settings, or with anonymousOnly always;
// while that setting is empty the payload cannot be built (request error, nothing is sent).
Json buildCommonPayload(bool anonymousOnly = false);
// length characters of 0-9a-zA-Z from the system's secure random source.
QString buildNonce(int length = 16);
// MD5 of the body followed by the key (UTF-8), as 32 lower-case hexadecimal digits.
QString buildSignature(const QByteArray &body, const QString &key);
// The exact bytes that are signed and posted: compact, keys in insertion order, non-ASCII raw.
QByteArray encodeBody(const Json &payload);

// The endpoint setting joined with the path. Only https, or http to a loopback address, is
// accepted; anything else is a request error.
QUrl endpointUrl(const QString &path);

// Posts the body with its signature header. Never throws; a transport failure is in the result.
QCoro::Task<HttpsExchange> post(std::shared_ptr<QNetworkAccessManager> client, QUrl url, QByteArray body, QString signature,
                                HttpsLimits limits);

// A reply as the open API words it: error_code, status and error_msg.
struct Reply {
    Json map = Json::object();
    qint64 code = 0;
    qint64 status = 0;
    QString message;
    bool ok() const { return code == 0 && status != 0; }
};
Reply readReply(const QByteArray &body);
// data as a map: a list becomes {"list": ...}, anything else not an object an empty map; the
// data is taken out of a map the caller no longer needs.
Json resultData(Json &&replyMap);

// What a transport failure's error body says: code from error_code or code, message from
// error_msg, msg or message.
struct TransportFailure {
    qint64 code = 0;
    QString message;
};
TransportFailure readTransportFailure(const HttpsExchange &exchange);

} // namespace KugouSignedRequest
