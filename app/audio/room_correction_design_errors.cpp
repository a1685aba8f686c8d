/*
 * Builds the timeout text once, in the constructor, so what() can return a pointer that lasts as
 * long as the exception.
 */
#include "audio/room_correction_design_errors.h"

RoomCorrectionDesignTimeoutException::RoomCorrectionDesignTimeoutException(std::chrono::milliseconds timeout,
    QString stage)
    : m_timeout(timeout), m_stage(std::move(stage))
{
    // The cast truncates: 1500 ms reads "1s".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    m_what = QString(QStringLiteral("room_correction_design_") + m_stage + QStringLiteral("_timeout: ")
        + QString::number(seconds) + QStringLiteral("s")).toStdString();
}
