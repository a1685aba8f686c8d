#pragma once

#include "core/utils/timeout_exception.h"

#include <QtCore/QObject>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// Tells a waiting caller that a step it stopped waiting for may have ended.
class FavoriteStepNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

// Waits for a step at most `limit`. The step keeps running past the limit (its result is then
// dropped); only the caller stops waiting, with a TimeoutException naming `what`.
template <typename T>
QCoro::Task<T> favoriteWithin(QCoro::Task<T> step, std::chrono::milliseconds limit, QString what)
{
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        FavoriteStepNotifier notifier;
    };
    auto outcome = std::make_shared<Outcome>();
    auto run = [](QCoro::Task<T> running, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            out->value = co_await std::move(running);
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
        Q_EMIT out->notifier.finished();
    };
    run(std::move(step), outcome);
    if (!outcome->done) {
        const auto fired = co_await qCoro(&outcome->notifier, &FavoriteStepNotifier::finished, limit);
        if (!fired && !outcome->done)
            throw TimeoutException(what, limit);
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}
