#include "data/services/remote_control_client.h"
#include "data/services/api_client_support.h"

using namespace std::chrono;
using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

constexpr milliseconds kPollTimeout{1000};
constexpr milliseconds kActionTimeout{2000};
const QByteArray kJsonUtf8 = "application/json; charset=UTF-8";

struct PlainCommand {
    QString path;
    Json body;
    QString tag;
    QString noAddressLine;
    QString failureLine;
};

Json remoteKeyBody(const QString &direction, const QString &systemKey)
{
    Json body = Json::object();
    if (!direction.isEmpty()) {
        body["type"] = "direction_key";
        body["direction"] = direction.toStdString();
    } else {
        body["type"] = "system_key";
        body["key"] = systemKey.toStdString();
    }
    return body;
}

Json singleField(const char *key, const QString &value)
{
    Json body = Json::object();
    body[key] = value.toStdString();
    return body;
}

Json submitBody(const QString &clientId, const RemoteInputEvent &event, const QString &text)
{
    Json body = Json::object();
    body["clientId"] = clientId.toStdString();
    body["fieldToken"] = event.fieldToken ? Json(event.fieldToken->toStdString()) : Json();
    body["fieldRevision"] = event.fieldRevision;
    body["text"] = text.toStdString();
    return body;
}

Json pollBody(const QString &clientId, qint64 cursor)
{
    Json body = Json::object();
    body["clientId"] = clientId.toStdString();
    body["cursor"] = cursor;
    body["appState"] = "foreground";
    return body;
}

// The request id comes from the device: it may name one path segment only.
std::optional<QString> remoteInputPath(const QString &requestId, const QString &action)
{
    if (requestId.isEmpty() || requestId == QLatin1String(".") || requestId == QLatin1String(".."))
        return std::nullopt;
    return QStringLiteral("/remote-input/") + QString::fromLatin1(QUrl::toPercentEncoding(requestId)) + u'/' + action;
}

QString pollRejectedLine(const RemoteInputPollResult &r)
{
    return QStringLiteral("[RemoteInput] poll rejected: code=") + num(r.code) + QStringLiteral(", errorCode=")
           + r.errorCode.value_or(QStringLiteral("none")) + QStringLiteral(", message=") + r.message;
}

QString actionFailed(const QString &action) { return QStringLiteral("[RemoteInput] ") + action + QStringLiteral(" failed: "); }

} // namespace

namespace {

QCoro::Task<bool> sendPlainCommand(RemoteControlClient &api, std::optional<QString> deviceIp, PlainCommand command)
{
    try {
        const std::optional<QString> resolved = selectedDeviceIp(api.http(), deviceIp);
        if ((!resolved || resolved->isEmpty()) && api.http().baseUrl().trimmed().isEmpty()) {
            logLine(command.noAddressLine);
            co_return false;
        }
        const std::optional<QString> url = api.http().explicitIpUrl(command.path, deviceIp, resolved);
        if (!url) {
            logLine(command.noAddressLine);
            co_return false;
        }
        ApiRequest request;
        request.method = "POST";
        request.path = *url;
        request.jsonBody = command.body;
        ApiResponse response = co_await api.http().send(std::move(request));
        const std::optional<Json> body = DeviceHttpClient::_normalizeMapResponse(api.http()._handleResponse(std::move(response)), command.tag);
        if (!body)
            co_return false;
        co_return DeviceHttpClient::isCommandSuccess(*body);
    } catch (const std::exception &error) {
        logJoined(command.failureLine, errorText(error));
    }
    co_return false;
}

PlainCommand keyCommand(const QString &direction, const QString &systemKey)
{
    return PlainCommand{QStringLiteral("/remote/key"), remoteKeyBody(direction, systemKey), QStringLiteral("remote/key"),
                        QStringLiteral("[ApiService] 遥控按键无法获取设备IP地址"), QStringLiteral("[ApiService] 遥控按键命令失败: ")};
}

PlainCommand displayCommand(const QString &target)
{
    return PlainCommand{QStringLiteral("/player/display"), singleField("target", target), QStringLiteral("player/display"),
                        QStringLiteral("[ApiService] 播放器展示页面无法获取设备IP地址"),
                        QStringLiteral("[ApiService] 播放器展示页面请求失败: ")};
}

PlainCommand shutdownCommand()
{
    return PlainCommand{QStringLiteral("/device/shutdown"), singleField("type", QStringLiteral("shutdownDevice")),
                        QStringLiteral("device/shutdown"), QStringLiteral("[ApiService] 待机命令无法获取设备IP地址"),
                        QStringLiteral("[ApiService] 待机命令失败: ")};
}

std::optional<QString> trimmedIp(const std::optional<QString> &ip)
{
    if (!ip)
        return std::nullopt;
    return ip->trimmed();
}

} // namespace

QCoro::Task<bool> RemoteControlClient::sendRemoteKeyCommand(std::optional<QString> deviceIp, std::optional<QString> direction,
                                                   std::optional<QString> systemKey)
{
    const QString d = direction.value_or(QString()).trimmed();
    const QString k = systemKey.value_or(QString()).trimmed();
    if (d.isEmpty() && k.isEmpty()) {
        logLine(QStringLiteral("[ApiService] 遥控按键命令为空"));
        co_return false;
    }
    co_return co_await sendPlainCommand(*this, trimmedIp(deviceIp), keyCommand(d, k));
}

QCoro::Task<bool> RemoteControlClient::showPlayerDisplay(QString deviceIp, QString target)
{
    const QString t = target.trimmed();
    if (t.isEmpty()) {
        logLine(QStringLiteral("[ApiService] 播放器展示页面目标为空"));
        co_return false;
    }
    co_return co_await sendPlainCommand(*this, trimmedIp(deviceIp), displayCommand(t));
}

QCoro::Task<bool> RemoteControlClient::shutdownDevice(std::optional<QString> deviceIp)
{
    co_return co_await sendPlainCommand(*this, trimmedIp(deviceIp), shutdownCommand());
}

QCoro::Task<std::optional<RemoteInputPollResult>> RemoteControlClient::pollRemoteInput(QString clientId, qint64 cursor)
{
    try {
        ApiRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/remote-input/poll");
        request.jsonBody = pollBody(clientId, cursor);
        request.metadata.suppressApiCompatibilityNotification = true;
        request.contentType = kJsonUtf8;
        request.receiveTimeout = kPollTimeout;
        request.sendTimeout = kPollTimeout;
        const ApiResponse response = co_await m_http.send(std::move(request));
        const Json &body = m_http._handleResponse(response);
        if (!body.is_object()) {
            logJoined(QStringLiteral("[RemoteInput] poll returned invalid payload: "), jsonText(body));
            co_return std::nullopt;
        }
        const RemoteInputPollResult result = RemoteInputPollResult::fromJson(body);
        if (result.code != 1 && result.code != 200)
            logLine(pollRejectedLine(result));
        co_return result;
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[RemoteInput] poll failed: "), errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> RemoteControlClient::_postRemoteInputAction(QString action, nlohmann::ordered_json body, QString requestId)
{
    try {
        const std::optional<QString> path = remoteInputPath(requestId, action);
        if (!path)
            throw HttpException(QStringLiteral("无效的远程输入请求ID"));
        ApiRequest request;
        request.method = "POST";
        request.path = *path;
        request.jsonBody = std::move(body);
        request.metadata.suppressApiCompatibilityNotification = true;
        request.contentType = kJsonUtf8;
        request.receiveTimeout = kActionTimeout;
        request.sendTimeout = kActionTimeout;
        const ApiResponse response = co_await m_http.send(std::move(request));
        const Json &reply = m_http._handleResponse(response);
        co_return reply.is_object() && hasNumberCodeOneOr200(reply);
    } catch (const std::exception &error) {
        logJoined(actionFailed(action), errorText(error));
    }
    co_return false;
}

QCoro::Task<bool> RemoteControlClient::claimRemoteInput(QString clientId, QString requestId)
{
    co_return co_await _postRemoteInputAction(QStringLiteral("claim"), singleField("clientId", clientId), requestId);
}

QCoro::Task<bool> RemoteControlClient::cancelRemoteInput(QString clientId, QString requestId)
{
    co_return co_await _postRemoteInputAction(QStringLiteral("cancel"), singleField("clientId", clientId), requestId);
}

QCoro::Task<bool> RemoteControlClient::submitRemoteInput(QString clientId, RemoteInputEvent event, QString text)
{
    Json body = submitBody(clientId, event, text);
    co_return co_await _postRemoteInputAction(QStringLiteral("submit"), std::move(body), event.requestId);
}

QCoro::Task<std::optional<Json>> RemoteControlClient::getSplitScreenInputMethod()
{
    try {
        ApiRequest request;
        request.path = QStringLiteral("/accessibility/intercept-input");
        ApiResponse response = co_await m_http.send(std::move(request));
        Json body = m_http._handleResponse(std::move(response));
        logJoined(QStringLiteral("获取同屏输入法状态响应: "), jsonText(body));
        if (body.is_object())
            co_return body;
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("获取同屏输入法状态失败: "), errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> RemoteControlClient::updateSplitScreenInputMethod(bool enabled)
{
    try {
        ApiRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/accessibility/intercept-input");
        request.addQuery(QStringLiteral("enabled"), flagText(enabled));
        request.rawBody = QByteArray();
        request.contentType = "application/json";
        ApiResponse response = co_await m_http.send(std::move(request));
        Json body = m_http._handleResponse(std::move(response));
        logJoined(QStringLiteral("更新同屏输入法状态响应: "), jsonText(body));
        if (body.is_object())
            co_return body;
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("更新同屏输入法状态失败: "), errorText(error));
    }
    co_return std::nullopt;
}

RemoteControlClient::RemoteControlClient(DeviceHttpClient &http)
    : m_http(http)
{
}
