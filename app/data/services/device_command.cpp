/*
 * Builds the log lines of named commands and sends their requests through a DeviceHttpClient. send
 * awaits the reply, logs as much of it as the caller chose, then reads it with
 * _normalizeMapResponse, so the caller gets a JSON object or none; a std::exception is logged and
 * also becomes none. address and send are coroutines that hold the client by reference, so it must
 * outlive them.
 */
#include "data/services/device_command.h"

#include "core/utils/log_redaction.h"
#include "data/services/device_http_client.h"
#include "data/services/api_client_support.h"

using namespace apisupport;

namespace DeviceCommand {

QString line(const QString &name, const QString &text, const QString &more) { return QStringLiteral("[ApiService] ") + name + text + more; }

void log(const QString &line) { logLine(redactSensitiveLogText(line)); }

// Bytes that are not valid UTF-8 become replacement characters; with the strict handler dump would
// throw from inside a log call.
QString compact(const Json &value) { return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace)); }

QString compact(const DeviceAnswer &answer) { return answer ? compact(*answer) : QStringLiteral("null"); }

std::optional<QString> firstText(const Json &map, std::initializer_list<const char *> keys)
{
    if (!map.is_object())
        return std::nullopt;
    for (const char *key : keys) {
        const auto it = map.find(key);
        // Absent, null and blank are alike here: {"a":null,"b":" x "} with the keys a, b gives
        // "x".
        const QString text = it == map.end() || it->is_null() ? QString() : jsonText(*it).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> address(DeviceHttpClient &http, QString name, std::optional<QString> ip)
{
    if (!ip)
        ip = co_await http._getLocalIP();
    // Only the test trims; the address is returned as it came.
    if (ip && !ip->trimmed().isEmpty())
        co_return ip;
    log(line(name, QStringLiteral(" 无法获取本地局域网IP地址")));
    co_return std::nullopt;
}

namespace {

QString replyText(const Json &data, ReplyLog replyLog) { return replyLog == ReplyLog::rawMasked ? redactSensitiveJson(data) : jsonText(data); }

} // namespace

QCoro::Task<DeviceAnswer> send(DeviceHttpClient &http, QString name, ApiRequest request, ReplyLog replyLog)
{
    try {
        ApiResponse response = co_await http.send(std::move(request));
        if (replyLog != ReplyLog::none)
            log(line(name, QStringLiteral(" raw response <- "), replyText(response.data, replyLog)));
        // This moves the data out of response, so the raw form has to be logged before it.
        DeviceAnswer normalized = DeviceHttpClient::_normalizeMapResponse(std::move(response.data), name);
        if (replyLog == ReplyLog::rawAndNormalized && normalized)
            log(line(name, QStringLiteral(" normalized response <- "), compact(*normalized)));
        co_return normalized;
    } catch (const std::exception &error) {
        log(line(name, QStringLiteral(" 失败: "), errorText(error)));
    }
    co_return std::nullopt;
}

} // namespace DeviceCommand
