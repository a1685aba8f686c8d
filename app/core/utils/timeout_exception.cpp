/*
 * Composes the error text once, in the constructor, so that what() only hands out stored bytes.
 */
#include "core/utils/timeout_exception.h"

TimeoutException::TimeoutException(QString message, std::chrono::milliseconds timeout)
    : m_message(std::move(message))
    , m_timeout(timeout)
{
    // Built after both members are set, since toString() reads them; the pointer from what() stays
    // valid while this object lives unchanged.
    m_what = toString().toStdString();
}

QString TimeoutException::toString() const
{
    // Whole seconds, rounded down: a limit of 1.5 s reads "1s".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_timeout).count();
    return QStringLiteral("TimeoutException: ") + m_message + QStringLiteral(" (timeout: ")
        + QString::number(seconds) + QStringLiteral("s)");
}
