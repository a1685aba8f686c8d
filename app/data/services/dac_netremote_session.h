#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// A netRemote session as CREATE_SESSION opened it.
struct DacNetRemoteSession {
    QString sessionId;
    QString scheme;
    QString host;
    int port = 0;
    QString fsapiPath;
    // The SHA-256 of the public key the DAC presented over HTTPS (lower-case hex); none over HTTP.
    std::optional<QByteArray> certificateFingerprint;

    friend bool operator==(const DacNetRemoteSession &, const DacNetRemoteSession &) = default;
};
