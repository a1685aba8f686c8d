#pragma once

#include <QtCore/QString>

#include <stdexcept>

// A recording, a calibration file or a design input that cannot be used: the message is one of the
// fixed English texts of the room-correction design, so callers can pick their own text by its words.
class AudioFormatError : public std::runtime_error {
public:
    explicit AudioFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
