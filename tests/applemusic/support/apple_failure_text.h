#pragma once

#include "data/services/service_result.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

namespace vhtest {

// The service's own message of a failed Apple Music call: its text after the "HttpException: "
// every Apple Music failure starts with; the empty text when the call succeeded.
template <typename T>
QCoro::Task<QString> appleFailureText(QCoro::Task<ServiceResult<T>> call)
{
    const ServiceResult<T> result = co_await std::move(call);
    if (result)
        co_return QString();
    const QString prefix = QStringLiteral("HttpException: ");
    const QString &text = result.failure().message;
    co_return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

} // namespace vhtest
