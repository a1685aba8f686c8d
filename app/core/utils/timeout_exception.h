#pragma once

#include <QtCore/QString>

#include <chrono>
#include <exception>
#include <string>

// The app's own timeout error (not the run time's): a message and the time limit that ran out.
// Its text form is "TimeoutException: " + message + " (timeout: " + whole seconds + "s)".
class TimeoutException : public std::exception {
public:
    TimeoutException(QString message, std::chrono::milliseconds timeout);

    QString message() const { return m_message; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::chrono::milliseconds m_timeout;
    std::string m_what;
};
