#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

// A started task's value, or the error it failed with. Awaiting it never throws, so a caller
// that started several tasks together can wait for every one of them before it goes on.
template<typename T>
using NetEaseSettled = std::pair<std::optional<T>, std::exception_ptr>;

template<typename T>
QCoro::Task<NetEaseSettled<T>> neteaseSettled(QCoro::Task<T> task)
{
    try {
        T value = co_await std::move(task);
        co_return NetEaseSettled<T>(std::move(value), nullptr);
    } catch (...) {
        co_return NetEaseSettled<T>(std::nullopt, std::current_exception());
    }
}
