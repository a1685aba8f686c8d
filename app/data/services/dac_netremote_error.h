#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <stdexcept>

// A failure of a netRemote operation. Its text never carries the access PIN: URLs are kept
// without their query.
class DacNetRemoteError : public std::runtime_error {
public:
    enum class Kind {
        argument,     // a bad call, found before any request
        state,        // the DAC answered with a status other than the one wanted
        socket,       // the TCP probe failed
        http,         // a status code other than 200
        timeout,      // a stage of an exchange ran past its limit
        certificate,  // the DAC presented a certificate other than the expected one
        transport,    // connection, TLS or body errors
    };

    DacNetRemoteError(Kind kind, const QString &message, QUrl url = QUrl());

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // Scheme, host, port and path of the request, without the query.
    QUrl url() const { return m_url; }
    // The message of a DAC error, the plain text of any other error.
    static QString textOf(const std::exception &error);

private:
    Kind m_kind;
    QString m_message;
    QUrl m_url;
};
