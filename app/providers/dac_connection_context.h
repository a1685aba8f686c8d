#pragma once

#include <QtCore/QString>

#include <optional>

// The connection a step began on; the step's result is dropped when it is no longer current.
struct DacConnectionContext {
    int generation = 0;
    std::optional<QString> deviceKey;
    std::optional<QString> sessionId;
};

// Where the DAC's netRemote interface answers.
struct DacNetRemoteTarget {
    QString host;
    int port = 443;
    std::optional<QString> scheme;
    QString fsapiPath = QStringLiteral("/fsapi");
};
