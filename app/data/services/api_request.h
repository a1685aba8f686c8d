#pragma once

#include "data/services/api_errors.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <utility>

// Data the request hooks read and write; never sent on the wire.
struct RequestMetadata {
    std::optional<int> deviceEndpointGeneration;
    std::optional<int> deviceRequestToken;
    bool suppressApiCompatibilityNotification = false;
};

// One request to a player. A path that begins with "/" joins the base URL; an absolute
// "http://" URL ignores it.
struct ApiRequest {
    enum class StatusRule { success2xx, below500, below600 };
    enum class ReplyType { json, plainText, bytes };

    QByteArray method = "GET";
    QString path;
    // Query keys in the order given.
    QList<std::pair<QString, QString>> query;
    // A JSON body (sent as JSON), or a form body (sent url-encoded), or raw bytes.
    std::optional<nlohmann::ordered_json> jsonBody;
    std::optional<QList<std::pair<QString, QString>>> formBody;
    std::optional<QByteArray> rawBody;
    QByteArray contentType;  // empty: "application/json" for JSON bodies
    QList<std::pair<QByteArray, QByteArray>> headers;
    ReplyType replyType = ReplyType::json;
    StatusRule statusRule = StatusRule::success2xx;
    bool persistentConnection = true;
    // A GET sent and read on this thread over a connection of its own (DirectHttpReply), where
    // the address allows it; the client's network thread otherwise.
    bool directConnection = false;
    // Unset: the client's defaults (connect 30 s, send 30 s, receive 60 s).
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // The receive timeout restarts with every chunk of the body; this one does not. Unset: the
    // connect, send (with a body) and receive timeouts added up.
    std::optional<std::chrono::milliseconds> overallTimeout;
    // The most bytes the reply may bring. Unset: 8 MiB; song-list pages and whole-list reads
    // ask for more.
    std::optional<qint64> maxReplyBytes;
    std::optional<CancelToken> cancelToken;
    RequestMetadata metadata;

    ApiRequest &addQuery(const QString &key, const QString &value)
    {
        query.append({key, value});
        return *this;
    }
};

// A reply the client accepted (or, in a bad-response failure, the one it refused).
struct ApiResponse {
    int statusCode = 0;
    QByteArray method;
    QString requestPath;  // the path as the operation gave it (a whole URL for absolute requests)
    QUrl url;             // the final request URL
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray rawBody;
    // Decoded per the reply type: an object or list for JSON, a string for text
    // (also for a JSON reply that does not parse), null for an empty body.
    nlohmann::ordered_json data;
    RequestMetadata metadata;

    QByteArray header(const QByteArray &name) const;
};
