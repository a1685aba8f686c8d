#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>

// How a call to a streaming service failed. The services' own error shapes all map onto these:
// a page decides what to show from the kind, never from a service's type.
enum class ServiceFailureKind {
    network,   // no usable answer: connect, TLS, reset, an overall deadline
    http,      // an answer with a failing HTTP status
    api,       // the service (or the player's signer) answered and refused, with its own message
    format,    // an answer whose shape is not the documented one
    config,    // the client cannot work with the settings it was given
    timeLimit, // a load ran past its page's time limit
    signedOut, // the login is no longer valid; the stored login was cleared first
    cancelled, // the caller gave the request up
    unknown,   // anything else that went wrong inside the service's code
};

// What a failed call came to. `message` is the text as the service's error shaped it: the form
// pages show after their own prefixes and the translation tables match.
struct ServiceFailure {
    ServiceFailureKind kind = ServiceFailureKind::unknown;
    std::optional<int> httpStatus;
    QString message;

    // The failure an error raised inside service code stands for: a ServiceError gives its own,
    // the HTTP client's errors give network, HTTP or cancelled, anything else unknown.
    static ServiceFailure of(const std::exception_ptr &error);
    bool operator==(const ServiceFailure &) const = default;
};

// Carries a failure through a service's own code to its boundary, where serviceResultOf turns
// it into a value. Pages never see it.
class ServiceError : public std::exception {
public:
    explicit ServiceError(ServiceFailure failure)
        : m_failure(std::move(failure))
        , m_what(m_failure.message.toStdString())
    {
    }
    ServiceError(ServiceFailureKind kind, QString message, std::optional<int> httpStatus = std::nullopt)
        : ServiceError(ServiceFailure{kind, httpStatus, std::move(message)})
    {
    }
    const ServiceFailure &failure() const { return m_failure; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    ServiceFailure m_failure;
    std::string m_what;
};

// The one result kind of a streaming service's calls: the reply's data, or how it failed.
template <typename T>
class [[nodiscard]] ServiceResult {
public:
    ServiceResult(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    ServiceResult(ServiceFailure failure)
        : m_state(std::in_place_index<1>, std::move(failure))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    T valueOr(T fallback) const & { return ok() ? value() : std::move(fallback); }
    const ServiceFailure &failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, ServiceFailure> m_state;
};

template <>
class [[nodiscard]] ServiceResult<void> {
public:
    ServiceResult() = default;
    ServiceResult(ServiceFailure failure)
        : m_failure(std::move(failure))
    {
    }

    bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }
    const ServiceFailure &failure() const { return *m_failure; }

private:
    std::optional<ServiceFailure> m_failure;
};

// Runs the task and gives its end as a value: the one place where errors raised inside a
// service's code become results.
template <typename T>
QCoro::Task<ServiceResult<T>> serviceResultOf(QCoro::Task<T> task)
{
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return ServiceResult<void>();
        } else {
            co_return ServiceResult<T>(co_await std::move(task));
        }
    } catch (...) {
        error = std::current_exception();
    }
    co_return ServiceResult<T>(ServiceFailure::of(error));
}
