#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <chrono>
#include <optional>

// Reconnect delay and permission rules of the device WebSocket, without state.
// `now` is passed in so that the rules can be checked at any point in time.
class SimpleConnectionHelper {
public:
    static std::chrono::seconds getReconnectDelay(int attempts, const std::optional<QDateTime> &lastConnectedAt,
                                                  const QDateTime &now = QDateTime::currentDateTime());
    static bool shouldAttemptReconnection(int attempts, const std::optional<QDateTime> &lastReconnectAttemptAt,
                                          const std::optional<QDateTime> &lastConnectedAt,
                                          const QDateTime &now = QDateTime::currentDateTime());
    static QString getReconnectStrategyName(int attempts, const std::optional<QDateTime> &lastConnectedAt,
                                            const QDateTime &now = QDateTime::currentDateTime());
};
