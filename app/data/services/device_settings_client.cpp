/*
 * Sends settings and audio requests to the player through one shared DeviceHttpClient and reduces
 * each reply to a bool or an optional JSON map. A call works out the target address, builds an
 * ApiRequest, awaits the answer, and then checks the body's code and data members. The input,
 * output and gain setters all run through _setAudioRoute, so their rules for success are the same
 * up to the last step. What is thrown as a std::exception inside a request coroutine is logged
 * there and turned into false or an empty optional, so callers see one kind of failure.
 */
#include "data/models/audio_input_route_set_result.h"
#include "data/services/api_client_support.h"
#include "data/services/device_settings_client.h"

#include "core/utils/log_redaction.h"

using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

const QString kCommandPath = QStringLiteral("/settings/command");
const QString kAudioStatusPath = QStringLiteral("/settings/audio/status");

// The phrases a device that restarts on the spot leaves in the client's error: it closes the
// socket before or while answering.
const char *const kClosedAfterSubmitPhrases[] = {
    "connection closed before full header",
    "connection reset",
    "broken pipe",
    "connection aborted",
    "software caused connection abort",
};

// The HTTP client names the transport error; spell out what that error means in the words
// the closed-connection rule looks for.
QString innerErrorText(const ApiClientError &error)
{
    const QString &message = error.message();
    // Matches the start of the message only; the returned text lower-cases to something that
    // contains the first phrase in the table above.
    if (message.startsWith(QLatin1String("RemoteHostClosedError")))
        return QStringLiteral("Connection closed before full header was received");
    if (message.startsWith(QLatin1String("ConnectionResetError")))
        return QStringLiteral("Connection reset by peer");
    // Empty means there is nothing to add, and the caller then searches the original error text
    // alone.
    return QString();
}

// The kind "gain" gives /settings/audio/gain; the tag below is the same text without the leading
// slash.
QString audioRoutePath(const QString &kind) { return QStringLiteral("/settings/audio/") + kind; }

QString audioRouteTag(const QString &kind) { return QStringLiteral("settings/audio/") + kind; }

Json targetBody(const QString &target)
{
    // The target is sent as a JSON string even when it is a number: a gain of -3 becomes
    // {"target":"-3"}.
    Json body = Json::object();
    body["target"] = target.toStdString();
    return body;
}

// The type test comes first because get<double>() throws on a string. 1 and 1.0 pass; "1" and true
// do not.
bool isNumberOne(const Json &value) { return value.is_number() && value.get<double>() == 1.0; }

// The older command rule: only the number 1 or the flag true count; 200 and "1" do not.
bool isStrictSettingsSuccess(const Json &body)
{
    const auto code = body.find("code");
    const auto data = body.find("data");
    // Either member is enough: {"code":0,"data":true} passes, {"code":200} does not. The end()
    // tests must precede the dereferences, since a missing member has no value to read.
    return (code != body.end() && isNumberOne(*code)) || (data != body.end() && data->is_boolean() && data->get<bool>());
}

bool hasSuccessCode(const Json &body)
{
    const auto code = body.find("code");
    return code != body.end() && DeviceHttpClient::isSuccessCode(*code);
}

std::optional<Json> dataMap(const Json &body)
{
    // A missing data member and one that is a list or scalar both give nullopt, while {} gives an
    // engaged but empty map. The map is copied out, so it outlives the body.
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        return std::nullopt;
    return *data;
}

QString withReply(const char *prefix, const Json &body) { return QString::fromUtf8(prefix) + jsonText(body); }

} // namespace

// Decides by text alone: the error's own wording plus the translated transport error is searched
// for the known phrases. It can't tell whether the device acted on the command, so the caller must
// opt in to reading it as success.
bool DeviceSettingsClient::_isCommandConnectionClosedAfterSubmit(const std::exception &error)
{
    QString text = errorText(error);
    if (const auto *client = dynamic_cast<const ApiClientError *>(&error)) {
        const QString inner = innerErrorText(*client);
        // The newline keeps a phrase from matching across the seam between the two texts.
        if (!inner.isEmpty())
            text += u'\n' + inner;
    }
    // The phrases are written in lower case, so the text has to be lowered before the search.
    const QString lower = text.toLower();
    for (const char *phrase : kClosedAfterSubmitPhrases) {
        if (lower.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

QCoro::Task<std::optional<Json>> DeviceSettingsClient::getDeviceSettings()
{
    try {
        const QString localIp = co_await requireLocalIp(m_http);
        logJoined(QStringLiteral("开始获取设备设置信息，使用IP: "), localIp);
        ApiRequest request;
        request.path = QStringLiteral("/settings/get_info");
        request.addQuery(QStringLiteral("ip"), localIp);
        ApiResponse response = co_await m_http.send(std::move(request));
        Json body = m_http._handleResponse(std::move(response));
        // The reply can carry the player's serial number: it is logged with its members masked.
        logJoined(QStringLiteral("获取设备设置信息成功，响应: "), redactSensitiveJson(body));
        // This throw lands in the catch below, so a list or scalar body is logged as a failure and
        // ends as nullopt. The code member is not checked here; the caller gets the map as it
        // came.
        if (!body.is_object())
            throw HttpException(QStringLiteral("响应格式错误"));
        co_return body;
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("获取设备设置信息失败: "), errorText(error));
    }
    co_return std::nullopt;
}

// The arguments are taken by value so that the coroutine frame owns them while it is suspended;
// references to a caller's temporaries could dangle after the first co_await.
QCoro::Task<bool> DeviceSettingsClient::sendDeviceSettingsCommand(Json command, std::optional<QString> deviceIp, bool assumeSuccessOnConnectionClosed)
{
    try {
        const std::optional<QString> resolved = selectedDeviceIp(m_http, deviceIp);
        const std::optional<QString> url = m_http.explicitIpUrl(kCommandPath, deviceIp, resolved);
        // Without an address nothing is sent, and the command counts as failed.
        if (!url) {
            logLine(QStringLiteral("[ApiService] 设置命令无法获取设备IP地址"));
            co_return false;
        }
        ApiRequest request;
        request.method = "POST";
        request.path = *url;
        request.jsonBody = std::move(command);
        ApiResponse response = co_await m_http.send(std::move(request));
        const std::optional<Json> body = DeviceHttpClient::_normalizeMapResponse(m_http._handleResponse(std::move(response)), QStringLiteral("settings/command"));
        // A reply that could not be normalized to a map is an empty optional and gives false
        // before isCommandSuccess would dereference it.
        co_return body && DeviceHttpClient::isCommandSuccess(*body);
    } catch (const std::exception &error) {
        // Both conditions are needed: with the default flag of false, a dropped connection is an
        // ordinary failure. A restart command can cut off its own answer, which is why its caller
        // may set the flag.
        if (assumeSuccessOnConnectionClosed && _isCommandConnectionClosedAfterSubmit(error)) {
            logJoined(QStringLiteral("[ApiService] 设置命令已提交，设备提前关闭连接: "), errorText(error));
            co_return true;
        }
        logJoined(QStringLiteral("[ApiService] 设置命令失败: "), errorText(error));
    }
    co_return false;
}

QCoro::Task<bool> DeviceSettingsClient::sendSettingsCommand(Json command)
{
    try {
        ApiRequest request;
        request.method = "POST";
        request.path = kCommandPath;
        request.jsonBody = std::move(command);
        const ApiResponse response = co_await m_http.send(std::move(request));
        // The response stays a named local instead of being moved, so a body that refers into it
        // remains valid for the checks below.
        const Json &body = m_http._handleResponse(response);
        if (body.is_object() && isStrictSettingsSuccess(body))
            co_return true;
        // Reached only when a reply was read but did not meet the strict rule, for example
        // {"code":200}. An exception skips this line, so an unreachable device raises no notice.
        m_http.notifyDeviceFirmwareTooOld();
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("发送设置命令失败: "), errorText(error));
    }
    co_return false;
}

QCoro::Task<std::optional<Json>> DeviceSettingsClient::getAudioStatus(std::optional<QString> deviceIp)
{
    try {
        const std::optional<QString> resolved = selectedDeviceIp(m_http, deviceIp);
        const std::optional<QString> url = m_http.explicitIpUrl(kAudioStatusPath, deviceIp, resolved);
        if (!url) {
            logLine(QStringLiteral("[ApiService] 音频状态查询无法获取设备IP地址"));
            co_return std::nullopt;
        }
        ApiRequest request;
        request.path = *url;
        // The ip query is added only when an address is known and not empty; otherwise the request
        // goes out without it.
        if (resolved && !resolved->isEmpty())
            request.addQuery(QStringLiteral("ip"), *resolved);
        ApiResponse response = co_await m_http.send(std::move(request));
        const std::optional<Json> body = DeviceHttpClient::_normalizeMapResponse(m_http._handleResponse(std::move(response)), QStringLiteral("settings/audio/status"));
        if (!body)
            co_return std::nullopt;
        if (!hasSuccessCode(*body)) {
            logLine(withReply("[ApiService] 音频状态查询失败: ", *body));
            co_return std::nullopt;
        }
        // A success code whose data is not a map still gives nullopt, here without a log line.
        co_return dataMap(*body);
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] 音频状态查询异常: "), errorText(error));
    }
    co_return std::nullopt;
}

// Shared by the three setters: kind picks the path and the tag, target becomes the body. The
// result is the reply's data map, and only when the code reports success.
QCoro::Task<std::optional<Json>> DeviceSettingsClient::_setAudioRoute(QString kind, QString target)
{
    try {
        const std::optional<QString> resolved = selectedDeviceIp(m_http);
        const std::optional<QString> url = m_http.absoluteFallbackUrl(audioRoutePath(kind), resolved);
        if (!url) {
            logLine(QStringLiteral("[ApiService] 音频路由设置无法获取设备IP地址"));
            co_return std::nullopt;
        }
        ApiRequest request;
        request.method = "POST";
        request.path = *url;
        request.jsonBody = targetBody(target);
        ApiResponse response = co_await m_http.send(std::move(request));
        const std::optional<Json> body = DeviceHttpClient::_normalizeMapResponse(m_http._handleResponse(std::move(response)), audioRouteTag(kind));
        if (!body)
            co_return std::nullopt;
        if (!hasSuccessCode(*body)) {
            logLine(withReply("[ApiService] 音频路由设置失败: ", *body));
            co_return std::nullopt;
        }
        co_return dataMap(*body);
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] 音频路由设置异常: "), errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<AudioInputRouteSetResult>> DeviceSettingsClient::setAudioInputRoute(QString routeId)
{
    const std::optional<Json> data = co_await _setAudioRoute(QStringLiteral("input"), routeId);
    // An empty map counts as no result here and is never parsed. The output and gain setters
    // differ: they hand an empty map on to the caller.
    if (!data || data->empty())
        co_return std::nullopt;
    co_return AudioInputRouteSetResult::tryParse(*data);
}

QCoro::Task<std::optional<Json>> DeviceSettingsClient::setAudioOutputRoute(QString routeId)
{
    co_return co_await _setAudioRoute(QStringLiteral("output"), routeId);
}

QCoro::Task<std::optional<Json>> DeviceSettingsClient::setAudioOutputGain(int gainDb)
{
    // The number travels as decimal text, since targetBody takes a string.
    co_return co_await _setAudioRoute(QStringLiteral("gain"), QString::number(gainDb));
}

// Only a reference is kept, so the HTTP client must outlive this object and its running
// coroutines.
DeviceSettingsClient::DeviceSettingsClient(DeviceHttpClient &http)
    : m_http(http)
{
}
