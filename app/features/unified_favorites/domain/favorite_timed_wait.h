#pragma once

#include "core/utils/timeout_exception.h"
#include "providers/search_streaming_support.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// Tells a waiting caller that a step it stopped waiting for may have ended.
using FavoriteStepNotifier = SearchStepNotifier;

// Waits for a step at most `limit`. The step keeps running past the limit (its result is then
// dropped); only the caller stops waiting, with a TimeoutException naming `what`.
template <typename T>
QCoro::Task<T> favoriteWithin(QCoro::Task<T> step, std::chrono::milliseconds limit, QString what)
{
    std::optional<T> value = co_await searchStepWithin(std::move(step), limit);
    if (!value)
        throw TimeoutException(what, limit);
    co_return std::move(*value);
}
