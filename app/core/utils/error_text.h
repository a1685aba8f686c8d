#pragma once

#include <QtCore/QString>

#include <exception>
#include <stdexcept>

// The one text form of an error across the app: the message first, with no runtime type prefix.
// Places that strip a prefix or match a message all see this shape.
QString errorText(const std::exception &error);
QString errorText(const std::exception_ptr &error);

// An operation was asked of an object that is not in a state to do it
// (the log not initialised, the database not open).
class StateError : public std::logic_error {
public:
    explicit StateError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};
