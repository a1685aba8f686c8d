#pragma once

#include <QtCore/QString>

#include <optional>

// Whether a device command captured before an await still targets the current connection.
class ConnectionRequestGuard {
public:
    static bool isCurrent(const std::optional<QString> &currentAddress, qint64 currentPort, const std::optional<QString> &currentSn,
                          int currentGeneration, bool mainPathUsable, const std::optional<QString> &requestAddress, qint64 requestPort,
                          const std::optional<QString> &requestSn, int requestGeneration);
};
