#pragma once

// Small helpers the device clients' endpoint files share. Coroutine bodies build no strings
// themselves (GCC 12 mishandles string-builder temporaries there); they call these instead.

#include "core/utils/flag_text.h"
#include "core/utils/timeout_exception.h"
#include "data/services/api_errors.h"
#include "data/services/device_http_client.h"

#include <QtCore/QDebug>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <nlohmann/json.hpp>

#include <exception>

namespace apisupport {

// Log lines go to Qt's message handler, which the diagnostic log captures.
inline void logLine(const QString &line) { qDebug().noquote() << line; }

template <typename... Parts>
void logJoined(const Parts &...parts)
{
    QString line;
    ((line += parts), ...);
    logLine(line);
}

inline QString jsonText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// The text form as above, with null as the empty text.
inline QString textOrEmpty(const nlohmann::ordered_json &value) { return value.is_null() ? QString() : jsonText(value); }

inline QString errorText(const std::exception &error)
{
    if (const auto *client = dynamic_cast<const ApiClientError *>(&error))
        return client->message();
    if (const auto *http = dynamic_cast<const HttpException *>(&error))
        return http->message();
    if (const auto *timeout = dynamic_cast<const TimeoutException *>(&error))
        return timeout->toString();
    return QString::fromUtf8(error.what());
}

// The text of a caught failure by the rule above; "unknown error" for anything that is not an exception.
inline QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return errorText(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

inline void logFailure(const char *prefix, const std::exception_ptr &failure) { logLine(QString::fromUtf8(prefix) + failureText(failure)); }

inline QString num(qint64 value) { return QString::number(value); }

// A JSON object's members as query pairs, in the object's order, each value as its text form.
inline QList<std::pair<QString, QString>> queryPairs(const nlohmann::ordered_json &map)
{
    QList<std::pair<QString, QString>> pairs;
    for (auto it = map.begin(); it != map.end(); ++it)
        pairs.append({QString::fromStdString(it.key()), jsonText(it.value())});
    return pairs;
}

// A request's address as the log lines show it: the path on the base, then the query.
inline QString urlWithQuery(const QString &baseUrl, const QString &path, const QList<std::pair<QString, QString>> &query)
{
    QUrl url = QUrl(baseUrl).resolved(QUrl(path));
    QUrlQuery q;
    for (const auto &[key, value] : query)
        q.addQueryItem(key, value);
    url.setQuery(q);
    return url.toString();
}

// A value of a reply map as text for a log line; absent prints "null".
inline QString fieldText(const nlohmann::ordered_json &map, const char *key)
{
    if (!map.is_object() || !map.contains(key))
        return QStringLiteral("null");
    return jsonText(map.at(key));
}

// The target device by the rule of _resolveTargetDeviceIp (the caller's address, the DNS-SD
// device, the mDNS device), without a suspension: GCC 12 loses that coroutine's result when
// it is awaited more than once from one caller.
std::optional<QString> selectedDeviceIp(const DeviceHttpClient &api, const std::optional<QString> &callerIp = std::nullopt);

// A reply whose code is the number 1 or 200.
inline bool hasNumberCodeOneOr200(const nlohmann::ordered_json &body)
{
    const auto code = body.find("code");
    if (code == body.end() || !code->is_number())
        return false;
    const double v = code->get<double>();
    return v == 1 || v == 200;
}

// The line logged when the call `name` finds no device to go to.
inline QString noAddressLine(const char *name)
{
    return QStringLiteral("[ApiService] ") + QString::fromLatin1(name) + QStringLiteral(" 无法获取设备IP地址");
}

// The line logged when the call `name` failed with `error`.
inline QString failedLine(const QString &name, const QString &error) { return QStringLiteral("[ApiService] ") + name + QStringLiteral(" 失败: ") + error; }

// The target device as above; none, with that line logged, when there is none.
inline std::optional<QString> deviceIpOrLog(const DeviceHttpClient &api, const char *name)
{
    const std::optional<QString> ip = selectedDeviceIp(api);
    if (ip && !ip->isEmpty())
        return ip;
    logLine(noAddressLine(name));
    return std::nullopt;
}

// The local address the device is to answer to; a clear error when there is none.
inline QCoro::Task<QString> requireLocalIp(DeviceHttpClient &http)
{
    const std::optional<QString> ip = co_await http._getLocalIP();
    if (!ip || ip->isEmpty())
        throw HttpException(QStringLiteral("无法获取本地局域网IP地址"));
    co_return *ip;
}

// The answer of a call that ends before any request is sent.
inline QCoro::Task<std::optional<nlohmann::ordered_json>> nothing() { co_return std::nullopt; }

} // namespace apisupport
