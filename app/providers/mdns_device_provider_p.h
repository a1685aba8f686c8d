#pragma once

// Pieces shared by the connection manager's source files; not part of its interface.

#include "providers/mdns_device_provider.h"

#include "core/utils/async_once.h"
#include "core/utils/log_utils.h"
#include "data/services/device_clients.h"

#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <exception>
#include <memory>
#include <stdexcept>

struct MdnsDeviceProvider::ActiveOperation {
    int generation = 0;
    HttpMainConnectionOrigin origin = HttpMainConnectionOrigin::manualDeviceList;
    ServiceInfo target;
    CancelToken cancellationToken;
    std::optional<ServiceInfo> previousDevice;
    bool previousHttpMainConnected = false;
    bool previousReachable = false;
    QTimer *timeoutTimer = nullptr;
    bool committed = false;
    QMetaObject::Connection handleConnection;

    // Ends the time limit and cancels whatever the operation waits on.
    void halt(const QString &reason)
    {
        delete timeoutTimer;
        timeoutTimer = nullptr;
        if (!cancellationToken.isCancelled())
            cancellationToken.cancel(reason);
    }
};

// One asynchronous result that several callers wait for.
struct SharedProbe {
    AsyncOnce done;
    ServiceCapabilitiesProbeResult result;
    std::exception_ptr error;
    bool allowsCachedOnFailure = true;
};

struct SharedBool {
    AsyncOnce done;
    bool result = false;
};

namespace mdnsprovider {

inline void logInfo(const QString &line) { LogUtils::i(line); }
inline void logWarn(const QString &line) { LogUtils::w(line); }

// Waits for a completion that may already have happened.
inline QCoro::Task<> awaitCompletion(std::shared_ptr<AsyncOnce> done)
{
    if (!done->isDone())
        co_await qCoro(done.get(), &AsyncOnce::finished);
}

inline QCoro::Task<> sleepFor(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
}

// Runs a step of a connect so that it fails with the token's cancellation error as soon as the
// token is cancelled; the step itself runs on and its late result is dropped.
template <typename T>
QCoro::Task<T> cancellable(QCoro::Task<T> step, CancelToken token)
{
    if (token.isCancelled())
        throw token.cancellationError();
    struct State {
        std::shared_ptr<AsyncOnce> done = std::make_shared<AsyncOnce>();
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    auto runner = [](QCoro::Task<T> running, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            s->value = co_await std::move(running);
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done->finish();
    };
    runner(std::move(step), state);
    std::shared_ptr<AsyncOnce> done = state->done;
    const QMetaObject::Connection link = QObject::connect(token.state(), &CancelTokenState::cancelledSignal, done.get(),
                                                          [done](const QString &) { done->finish(); });
    co_await awaitCompletion(done);
    QObject::disconnect(link);
    if (state->error)
        std::rethrow_exception(state->error);
    if (!state->value)
        throw token.cancellationError();
    co_return std::move(*state->value);
}

// The same for a step that returns nothing.
inline QCoro::Task<> cancellableVoid(QCoro::Task<> step, CancelToken token)
{
    auto wrap = [](QCoro::Task<> running) -> QCoro::Task<bool> {
        co_await std::move(running);
        co_return true;
    };
    co_await cancellable<bool>(wrap(std::move(step)), token);
}

// Races a step against a time limit; nullopt when the limit came first.
template <typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> step, std::chrono::milliseconds limit)
{
    CancelToken token;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, token.state(), [token]() mutable { token.cancel(QStringLiteral("timeout")); });
    timer.start(limit);
    std::optional<T> result;
    try {
        result = co_await cancellable<T>(std::move(step), token);
    } catch (const ApiClientError &error) {
        if (error.kind() != ApiClientError::Kind::cancelled || !token.isCancelled())
            throw;
    }
    co_return result;
}

} // namespace mdnsprovider

namespace mdnsprovider {

// Joins log text in a plain function: string building inside coroutine bodies is kept out of
// them on purpose (the compiler here has mishandled such temporaries there).
template <typename... Parts>
QString cat(const Parts &...parts)
{
    QString line;
    ((line += parts), ...);
    return line;
}

inline QString orText(const std::optional<QString> &value, const QString &fallback)
{
    return value ? *value : fallback;
}

inline QString nonEmptyOr(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

// Positive track ids only: a value below 1 counts as none.
inline std::optional<qint64> positive(std::optional<qint64> id)
{
    if (id && *id > 0)
        return id;
    return std::nullopt;
}

// A text member, or nullopt when absent; another type is a malformed message.
inline std::optional<QString> textMember(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::invalid_argument(std::string(key) + " is not text");
    return QString::fromStdString(it->get<std::string>());
}

inline QString compactJson(const nlohmann::ordered_json &value) { return QString::fromStdString(value.dump()); }

// Frames are logged by kind and size only: their text can carry paths and names.
inline QString frameSummary(const nlohmann::ordered_json &message)
{
    const QString kind = message.contains("type") && message["type"].is_string()
        ? QString::fromStdString(message["type"].get<std::string>())
        : QString();
    return QStringLiteral("type=") + kind + QStringLiteral(", length=") + QString::number(message.dump().size());
}

} // namespace mdnsprovider
