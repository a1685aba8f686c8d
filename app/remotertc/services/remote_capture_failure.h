#pragma once

#include <QtCore/QString>

#include <optional>

// A device report of the remote screen: capture failure or a request to fall back from a codec.
struct RemoteCaptureFailure {
    QString reason;
    qint64 retryAfterMs = 0;
    std::optional<QString> sessionId;
};

struct RemoteCodecFallbackRequest {
    QString reason;
    qint64 retryAfterMs = 0;
    std::optional<QString> sessionId;
};
