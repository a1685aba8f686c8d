#include "data/models/json_value_readers.h"
#include "data/services/api_client_support.h"
#include "data/services/device_http_client.h"

using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

bool isTruthyFlag(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1;
    if (value.is_string())
        return value.get<std::string>() == "1" || value.get<std::string>() == "true";
    return false;
}

QString modeCheckLine(const QString &action, int expected, std::optional<qint64> actual, bool applied, const Json &body)
{
    return QStringLiteral("[ApiService] ") + action + QStringLiteral(" 设备实际状态校验失败: requested=") + QString::number(expected)
           + QStringLiteral(", actual=") + (actual ? QString::number(*actual) : QStringLiteral("null"))
           + QStringLiteral(", applied=") + (applied ? QStringLiteral("true") : QStringLiteral("false"))
           + QStringLiteral(", code=") + fieldText(body, "code") + QStringLiteral(", reason=") + fieldText(body, "reason");
}

// The v2 confirmation: the reply must say the mode was applied and which mode the player has now.
bool confirmsMode(const QString &action, int expected, const Json &body)
{
    const bool applied = body.contains("applied") && isTruthyFlag(body.at("applied"));
    const std::optional<qint64> actual = JsonValueReaders::_readWholeNumber(JsonValueReaders::_member(body, "actualMode"));
    const bool ok = body.contains("code") && DeviceHttpClient::isSuccessCode(body.at("code")) && applied && actual == expected;
    if (!ok)
        logLine(modeCheckLine(action, expected, actual, applied, body));
    return ok;
}

QString withTag(const QString &action, const char *suffix) { return QStringLiteral("[ApiService] ") + action + QString::fromUtf8(suffix); }

} // namespace

std::optional<QString> apisupport::selectedDeviceIp(const DeviceHttpClient &api, const std::optional<QString> &callerIp)
{
    if (callerIp && !callerIp->isEmpty())
        return callerIp;
    if (api.bonsoirDevice()) {
        const QString address = DeviceHttpClient::convertDnsSdHost(api.bonsoirDevice()->address);
        if (!address.isEmpty())
            return address;
    }
    if (api.mdnsDevice() && !api.mdnsDevice()->address.isEmpty())
        return api.mdnsDevice()->address;
    return std::nullopt;
}

MusicResponse DeviceHttpClient::_musicCommandResponse(bool ok)
{
    MusicResponse r;
    r.code = ok ? 1 : -1;
    r.message = ok ? QStringLiteral("命令已提交") : QStringLiteral("操作失败");
    return r;
}

QCoro::Task<bool> DeviceHttpClient::_sendMusicCommand(QString action, CommandFields fields, std::optional<int> expectedActualMode)
{
    co_return co_await _sendMusicCommandOutcome(std::move(action), std::move(fields), expectedActualMode) == CommandOutcome::accepted;
}

QCoro::Task<DeviceHttpClient::CommandOutcome> DeviceHttpClient::_sendMusicCommandOutcome(QString action, CommandFields fields,
                                                                             std::optional<int> expectedActualMode)
{
    try {
        const std::optional<QString> deviceIp = selectedDeviceIp(*this);
        if (!deviceIp || deviceIp->isEmpty()) {
            logLine(withTag(action, " 无法获取设备IP地址"));
            co_return CommandOutcome::unanswered;
        }
        const std::optional<QString> localIp = co_await _getLocalIP();
        ApiRequest request;
        request.path = *absoluteFallbackUrl(QStringLiteral("/music/command"), deviceIp);
        request.addQuery(QStringLiteral("action"), action);
        if (localIp && !localIp->isEmpty())
            request.addQuery(QStringLiteral("ip"), *localIp);
        request.query.append(fields);
        std::optional<ApiResponse> response;
        try {
            response = co_await send(std::move(request));
        } catch (const ApiClientError &error) {
            logJoined(withTag(action, " 失败: "), errorText(error));
            // An error status is the device's own answer; anything else never got one.
            co_return error.kind() == ApiClientError::Kind::badResponse ? CommandOutcome::refused : CommandOutcome::unanswered;
        }
        const std::optional<Json> body = _normalizeMapResponse(_handleResponse(std::move(*response)), action);
        if (!body)
            co_return CommandOutcome::refused;
        const bool taken = expectedActualMode ? confirmsMode(action, *expectedActualMode, *body) : isCommandSuccess(*body);
        co_return taken ? CommandOutcome::accepted : CommandOutcome::refused;
    } catch (const std::exception &error) {
        logJoined(withTag(action, " 失败: "), errorText(error));
    }
    co_return CommandOutcome::refused;
}
