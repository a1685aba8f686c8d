#pragma once

#include <QtCore/QString>

#include <optional>
#include <stdexcept>

// A failure the server or the network caused, as a message for the user.
class MobileSupportException : public std::runtime_error {
public:
    MobileSupportException(const QString &message, std::optional<QString> code = std::nullopt,
                           std::optional<int> retryAfterSeconds = std::nullopt);
    QString message() const { return m_message; }
    std::optional<QString> code() const { return m_code; }
    std::optional<int> retryAfterSeconds() const { return m_retryAfter; }

private:
    QString m_message;
    std::optional<QString> m_code;
    std::optional<int> m_retryAfter;
};
