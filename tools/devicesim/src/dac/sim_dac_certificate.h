#pragma once

#include <QtCore/QString>
#include <QtNetwork/QSslConfiguration>

namespace devicesim {

// A fresh self-signed certificate and key, made with OpenSSL, as a server configuration.
// False (and the reason) when OpenSSL fails.
bool makeSelfSignedTls(const QString &commonName, QSslConfiguration *out, QString *error);

} // namespace devicesim
