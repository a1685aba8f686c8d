#pragma once

#include <QtCore/QString>

#include <chrono>
#include <exception>
#include <string>

// The run of a design took longer than its limit:
// "room_correction_design_" + stage + "_timeout: " + whole seconds + "s".
class RoomCorrectionDesignTimeoutException : public std::exception {
public:
    explicit RoomCorrectionDesignTimeoutException(std::chrono::milliseconds timeout,
        QString stage = QStringLiteral("generation"));
    std::chrono::milliseconds timeout() const { return m_timeout; }
    QString stage() const { return m_stage; }
    QString toString() const { return QString::fromStdString(m_what); }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    std::chrono::milliseconds m_timeout;
    QString m_stage;
    std::string m_what;
};

// The run was cancelled: "room_correction_design_cancelled".
class RoomCorrectionDesignCancelledException : public std::exception {
public:
    QString toString() const { return QStringLiteral("room_correction_design_cancelled"); }
    const char *what() const noexcept override { return "room_correction_design_cancelled"; }
};

// The worker failed: its message is the worker's error text (for a failed design, the design's text).
class RoomCorrectionDesignWorkerException : public std::exception {
public:
    explicit RoomCorrectionDesignWorkerException(const QString &message)
        : m_message(message), m_what(message.toStdString()) {}
    QString message() const { return m_message; }
    QString toString() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};
