#pragma once

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QtGlobal>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Reading a reply (decoding its JSON and turning it into records) takes about a frame (16 ms)
// per quarter of a megabyte. A reply at least kOffThreadBytes long is read on a worker thread
// while the caller waits, so the window keeps drawing; a smaller one is read at once, on the
// caller's thread, with no added latency.
namespace LargeReply {

inline constexpr qsizetype kOffThreadBytes = 256 * 1024;

inline bool isLarge(qsizetype bytes) { return bytes >= kOffThreadBytes; }

// How many reads run on a worker at this moment.
int readsInFlight();

namespace detail {
void began();
void ended();

template <typename Result>
struct Outcome {
    std::optional<Result> value;
    std::exception_ptr failure;
};
} // namespace detail

// Runs work() and gives its result; on a worker thread when bytes is at least kOffThreadBytes.
// The result, or the exception work() raised, comes back on the caller's thread. work() runs on
// another thread then: it may use only what it captured by value and thread-safe functions (the
// JSON parser, the record readers, logging), and its result must be a value (no QObject, no
// reference into the caller's state). The result is moved, never copied, back to the caller.
// Callers build the closure in a plain function and return this task from it: GCC 12 destroys a
// closure temporary of a co_await expression twice.
template <typename Read>
QCoro::Task<std::invoke_result_t<Read &>> read(qsizetype bytes, Read work)
{
    using Result = std::invoke_result_t<Read &>;
    if (!isLarge(bytes))
        co_return work();
    using Outcome = detail::Outcome<Result>;
    // The future carries a pointer: QCoro hands back a copy of the future's value, and a copy of
    // a decoded document is as slow as the decode.
    QFuture<std::shared_ptr<Outcome>> running = QtConcurrent::run([work = std::move(work)]() mutable {
        auto outcome = std::make_shared<Outcome>();
        detail::began();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        detail::ended();
        return outcome;
    });
    const std::shared_ptr<Outcome> outcome = co_await running;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    co_return std::move(*outcome->value);
}

} // namespace LargeReply
