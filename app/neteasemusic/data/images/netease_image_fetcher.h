#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QSslCertificate>

#include <functional>
#include <optional>

// One GET of a cloud-music cover with the image host's headers and strict limits: status 200
// only, an image content type (or none), at most 5 MiB, and 4 s for the connection, the
// response and every gap between body chunks, 20 s in all. Only http and https are fetched. It
// goes out through the web services' one client and TLS configuration (webServicesClient,
// webServicesTls): TLS errors are never ignored, and an https address is trusted through the
// system's authorities and those of the extra-authority setting.
class NetEaseImageFetcher {
public:
    struct Result {
        // The body, none when it was empty or the fetch failed.
        std::optional<QByteArray> bytes;
        // Empty on success.
        QString error;
        bool ok() const { return error.isEmpty(); }
    };
    using Done = std::function<void(const Result &result)>;

    struct Limits {
        int phaseMs = 4000;
        qint64 maxBytes = 5242880;
        int totalMs = 20000;
    };

    // Calls done once on the UI thread, never before returning; nothing when context has gone.
    static void fetch(const QString &url, QObject *context, Done done);

    static Limits limits();
    // Tests shorten the limits and trust their own certificate authority.
    static void setLimitsForTesting(const Limits &limits);
    static void setTrustedCertificatesForTesting(const QList<QSslCertificate> &certificates);
};
