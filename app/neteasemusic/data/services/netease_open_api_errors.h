#pragma once

#include <QtCore/QString>

#include <stdexcept>

// A cloud-music answer or sign package whose shape is not the documented one.
class NetEaseFormatError : public std::runtime_error {
public:
    explicit NetEaseFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A refusal of the cloud-music service or of the player's signer, carrying its own message.
class NetEaseApiError : public std::runtime_error {
public:
    explicit NetEaseApiError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The cloud-music client cannot work with the settings it was given (no https address, no
// local signing credentials).
class NetEaseConfigError : public std::runtime_error {
public:
    explicit NetEaseConfigError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
