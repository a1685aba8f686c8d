#pragma once

#include <QtCore/QString>

#include <stdexcept>

// The error of the DAC's Bluetooth LE set-up channel and of the provisioning built on it.
// Its text form is "FsapiException: " + message; what() is the message alone, as every error here.
class FsapiException : public std::runtime_error {
public:
    explicit FsapiException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }
    QString toString() const { return QStringLiteral("FsapiException: ") + m_message; }

private:
    QString m_message;
};

// An error the Bluetooth LE central reported (connect, discovery, notifications, write), as its text.
class BleCentralError : public std::runtime_error {
public:
    explicit BleCentralError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};
