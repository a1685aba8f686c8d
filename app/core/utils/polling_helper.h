#pragma once

#include "core/utils/app_logger.h"
#include "core/utils/error_text.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/timeout_exception.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>

namespace polling_detail {

template<typename T>
QString valueText(const T &value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(value);
    } else if constexpr (requires(QDebug dbg, const T &v) { dbg << v; }) {
        QString text;
        QDebug(&text).noquote().nospace() << value;
        return text;
    } else {
        return QStringLiteral("<value>");
    }
}

} // namespace polling_detail

// Repeats an asynchronous action until its value passes a test or the time limit runs out.
class PollingHelper {
public:
    static constexpr std::chrono::milliseconds kInterval{2000};

    // The first attempt runs at once; the limit is checked before each attempt only, so the last
    // attempt runs to its end. The action's failures are logged and ignored; running out of time
    // fails with TimeoutException("轮询超时", limit). The clock is monotonic milliseconds.
    template<typename T>
    static QCoro::Task<T> pollUntil(std::function<QCoro::Task<T>()> action, std::function<bool(const T &)> test,
        QString tag, std::chrono::milliseconds limit, std::chrono::milliseconds interval = kInterval,
        std::function<qint64()> clock = &MonotonicClock::elapsedMilliseconds)
    {
        const qint64 start = clock();
        AppLogger::debug(QStringLiteral("开始轮询，超时: ") + QString::number(wholeSeconds(limit)) + u's', tag);
        while (clock() - start < limit.count()) {
            bool failed = false;
            QString failure;
            try {
                T value = co_await action();
                if (test(value)) {
                    AppLogger::info(QStringLiteral("轮询成功，结果: ") + polling_detail::valueText(value), tag);
                    co_return value;
                }
                AppLogger::debug(QStringLiteral("轮询中... 结果: ") + polling_detail::valueText(value), tag);
            } catch (const std::exception &error) {
                failed = true;
                failure = errorText(error);
            } catch (...) {
                failed = true;
                failure = QStringLiteral("unknown error");
            }
            if (failed)
                AppLogger::warning(QStringLiteral("轮询出错（已忽略）: ") + failure, tag);
            co_await QCoro::sleepFor(interval);
        }
        const qint64 elapsedSeconds = (clock() - start) / 1000;
        AppLogger::error(QStringLiteral("轮询超时: ") + QString::number(elapsedSeconds) + u's', tag);
        throw TimeoutException(QStringLiteral("轮询超时"), limit);
    }

private:
    static qint64 wholeSeconds(std::chrono::milliseconds d)
    {
        return std::chrono::duration_cast<std::chrono::seconds>(d).count();
    }
};
