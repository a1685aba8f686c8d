/*
 * Turns exceptions into UTF-8 decoded text.
 */
#include "core/utils/error_text.h"

#include <system_error>

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined behaviour, so no error gives a null string.
    if (!error)
        return QString();
    // An exception_ptr cannot be inspected directly; rethrowing it here is how its type and
    // message are reached.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

StateError::StateError(const QString &message)
    : std::logic_error(message.toStdString())
{
}
