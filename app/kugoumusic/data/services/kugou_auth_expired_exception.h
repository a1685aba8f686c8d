#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

// The Kugou login is no longer valid: the stored login was cleared before this was raised.
// Its text form is "KugouAuthExpiredException: " followed by the message.
class KugouAuthExpiredException : public std::exception {
public:
    explicit KugouAuthExpiredException(QString message)
        : m_message(std::move(message))
        , m_what(toString().toStdString())
    {
    }
    QString message() const { return m_message; }
    QString toString() const { return QStringLiteral("KugouAuthExpiredException: ") + m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};
