#pragma once

#include <QtCore/QString>
#include <QtNetwork/QSslConfiguration>

namespace devicesim {

// A fresh self-signed certificate and key, made with OpenSSL, as a server configuration.
// False (and the reason) when OpenSSL fails.
bool makeSelfSignedTls(const QString &commonName, QSslConfiguration *out, QString *error);

// The certificate and key kept in a folder (certificate.pem, key.pem), so that a device started
// again shows the same certificate as before. A folder that holds none gets a fresh pair written
// to it. False (and the reason) when the pair cannot be read, made or written.
bool keptSelfSignedTls(const QString &folder, const QString &commonName, QSslConfiguration *out, QString *error);

} // namespace devicesim
