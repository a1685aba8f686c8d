#pragma once

// Helpers the library endpoint files of the device clients share (song list, list reads, mutations,
// covers). Plain functions: coroutine bodies call them instead of building values themselves.

#include "data/services/api_client_support.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>

namespace apilibrary {

using Json = nlohmann::ordered_json;

// The type name of a decoded value as the device's own logs name it.
inline QString jsonTypeName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null: return QStringLiteral("Null");
    case Json::value_t::object: return QStringLiteral("Map");
    case Json::value_t::array: return QStringLiteral("List");
    case Json::value_t::string: return QStringLiteral("String");
    case Json::value_t::boolean: return QStringLiteral("bool");
    case Json::value_t::number_float: return QStringLiteral("double");
    default: return QStringLiteral("int");
    }
}

// The name of an error's kind for log lines.
inline QString errorTypeName(const std::exception &error)
{
    if (dynamic_cast<const ApiClientError *>(&error))
        return QStringLiteral("ApiClientError");
    if (dynamic_cast<const HttpException *>(&error))
        return QStringLiteral("HttpException");
    if (dynamic_cast<const TimeoutException *>(&error))
        return QStringLiteral("TimeoutException");
    if (dynamic_cast<const std::invalid_argument *>(&error))
        return QStringLiteral("FormatException");
    return QStringLiteral("Exception");
}

// A format error: the reply is not what the operation reads.
[[noreturn]] inline void throwFormatError(const QString &message) { throw std::invalid_argument(message.toStdString()); }

inline bool isCancellation(const std::exception &error)
{
    const auto *client = dynamic_cast<const ApiClientError *>(&error);
    return client && client->kind() == ApiClientError::Kind::cancelled;
}

// The same for a caught failure; false for anything that is not an exception.
inline bool isCancellation(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return isCancellation(error);
    } catch (...) {
        return false;
    }
}

} // namespace apilibrary
