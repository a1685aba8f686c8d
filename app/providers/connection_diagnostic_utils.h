#pragma once

#include <QtCore/QString>

#include <optional>

class QObject;
class S;
class WebSocketService;

// The text of the sheet that explains why a connect failed: the WebSocket client's last probe
// and failure key, a fallback reason from the screen, and the retry count.
class ConnectionDiagnosticUtils {
public:
    static constexpr int kMaxRetries = 3;

    // context gives the active locale's messages.
    static QString buildDescription(const QObject *context, const WebSocketService &webSocket,
                                    const std::optional<QString> &fallbackReason = std::nullopt);
    static QString buildDescription(const S &messages, const WebSocketService &webSocket,
                                    const std::optional<QString> &fallbackReason = std::nullopt);
    // A known error key becomes its catalogue message; any other text is shown as it is.
    static QString _translateErrorKey(const S &messages, const QString &text);
};
