/*
 * Sends the connect, disconnect and capability requests to a device over one DeviceHttpClient and
 * reports failures as result values. The two mDNS calls build a full URL from the ServiceInfo they
 * are given; the Bonsoir call and the capability probe pass a bare path and leave the target to
 * the client. The connect and disconnect calls first look up the local IP address and send it as
 * the "ip" query value. Errors are logged and become a default response or a failed probe, except
 * that connectToMdnsDevice rethrows a cancellation.
 */
#include "data/services/connection_client.h"

#include "core/utils/network_utils.h"
#include "data/services/api_client_support.h"


namespace {

const QString kNoLocalIp = QStringLiteral("无法获取本地局域网IP地址");

using apisupport::errorText;
using apisupport::jsonText;
using apisupport::logJoined;
using apisupport::logLine;

// Names the error for the log only; the first matching type wins. Exceptions of nlohmann::json
// derive straight from std::exception, so they are logged as "Exception".
QString typeName(const std::exception &error)
{
    if (dynamic_cast<const ApiClientError *>(&error))
        return QStringLiteral("ApiClientError");
    if (dynamic_cast<const HttpException *>(&error))
        return QStringLiteral("HttpException");
    if (dynamic_cast<const std::invalid_argument *>(&error))
        return QStringLiteral("FormatException");
    return QStringLiteral("Exception");
}

} // namespace

// Every request method uses m_http again after a co_await, so this object must outlive the tasks
// it has returned.
ConnectionClient::ConnectionClient(DeviceHttpClient &http)
    : m_http(http)
{
}

// The parameters are taken by value because the coroutine reads them after it has been suspended;
// a reference could dangle by then.
QCoro::Task<ConnectionResponse> ConnectionClient::connectToMdnsDevice(ServiceInfo device, std::optional<CancelToken> cancelToken)
{
    try {
        if (cancelToken && cancelToken->isCancelled())
            throw cancelToken->cancellationError();
        const std::optional<QString> localIp = co_await NetworkUtils::getLocalIPAddress(device.address);
        // The lookup isn't given the token, so a cancellation during it is noticed here, before a
        // request is built.
        if (cancelToken && cancelToken->isCancelled())
            throw cancelToken->cancellationError();
        // Thrown to reach the handler below, which logs it and lets the method return the default
        // response.
        if (!localIp)
            throw HttpException(kNoLocalIp);
        ApiRequest request;
        request.path = DeviceHttpClient::directUrl(device.address, QStringLiteral("/service/connection"), device.effectivePort());
        request.addQuery(QStringLiteral("ip"), *localIp);
        // From here on the token travels with the request, so the client can see a cancellation
        // while sending.
        request.cancelToken = cancelToken;
        const ApiResponse response = co_await m_http.send(std::move(request));
        const nlohmann::ordered_json &body = m_http._handleResponse(response);
        logJoined(QStringLiteral("mDNS设备连接成功，响应: "), jsonText(body));
        // Parsing stays inside the try block, so an exception from fromJson also ends in the
        // default response.
        co_return ConnectionResponse::fromJson(body);
    } catch (const ApiClientError &error) {
        // Rethrown so that the caller can tell a cancelled attempt from a failed one. This handler
        // must stand before the std::exception one, which would otherwise catch the cancellation
        // and turn it into a default response.
        if (error.kind() == ApiClientError::Kind::cancelled) {
            logJoined(QStringLiteral("mDNS设备连接已取消: "), error.message());
            throw;
        }
        logJoined(QStringLiteral("连接mDNS设备失败: "), error.message());
        logJoined(QStringLiteral("错误类型: "), typeName(error));
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("连接mDNS设备失败: "), errorText(error));
        logJoined(QStringLiteral("错误类型: "), typeName(error));
    }
    co_return ConnectionResponse::defaultValue();
}

QCoro::Task<ConnectionResponse> ConnectionClient::disconnectFromMdnsDevice(ServiceInfo device)
{
    try {
        const QString address = device.address.trimmed();
        // A blank address ends here, before any lookup or request, and gives the default response.
        if (address.isEmpty())
            throw HttpException(QStringLiteral("缺少要断开的设备地址"));
        const std::optional<QString> localIp = co_await NetworkUtils::getLocalIPAddress(address);
        if (!localIp)
            throw HttpException(kNoLocalIp);
        logJoined(QStringLiteral("断开mDNS设备连接，使用本地IP: "), *localIp);
        ApiRequest request;
        request.path = DeviceHttpClient::directUrl(device.address, QStringLiteral("/service/disConnect"), device.effectivePort());
        request.addQuery(QStringLiteral("ip"), *localIp);
        const ApiResponse response = co_await m_http.send(std::move(request));
        const nlohmann::ordered_json &body = m_http._handleResponse(response);
        logJoined(QStringLiteral("mDNS设备断开连接成功，响应: "), jsonText(body));
        co_return ConnectionResponse::fromJson(body);
    } catch (const std::exception &error) {
        // There is no separate branch for cancellation here: every std::exception is logged and
        // gives the default response.
        logJoined(QStringLiteral("断开mDNS设备连接失败详情: "), errorText(error));
        logJoined(QStringLiteral("错误类型: "), typeName(error));
    }
    co_return ConnectionResponse::defaultValue();
}

QCoro::Task<ConnectionResponse> ConnectionClient::connectToBonsoirDevice()
{
    try {
        std::optional<QString> target;
        // With no Bonsoir device set, target stays empty and the lookup runs without a device
        // address.
        if (m_http.bonsoirDevice())
            target = DeviceHttpClient::convertDnsSdHost(m_http.bonsoirDevice()->address);
        const std::optional<QString> localIp = co_await NetworkUtils::getLocalIPAddress(target);
        if (!localIp)
            throw HttpException(kNoLocalIp);
        // Must come before send, so that the request is made after the client is bound to the same
        // address that the "ip" query reports.
        m_http._bindHttpClientToLocal(*localIp);
        logJoined(QStringLiteral("连接Bonsoir设备，使用本地IP: "), *localIp);
        ApiRequest request;
        request.path = QStringLiteral("/service/connection");
        request.addQuery(QStringLiteral("ip"), *localIp);
        const ApiResponse response = co_await m_http.send(std::move(request));
        const nlohmann::ordered_json &body = m_http._handleResponse(response);
        logJoined(QStringLiteral("Bonsoir设备连接成功，响应: "), jsonText(body));
        co_return ConnectionResponse::fromJson(body);
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("连接Bonsoir设备失败详情: "), errorText(error));
        logJoined(QStringLiteral("错误类型: "), typeName(error));
        logLine(QStringLiteral("连接失败，adapter 将自动清理失效连接"));
    }
    co_return ConnectionResponse::defaultValue();
}

// Keeps three outcomes apart: available with the parsed capabilities, unsupported when the HTTP
// status says so, and failed for everything else that goes wrong.
QCoro::Task<ServiceCapabilitiesProbeResult> ConnectionClient::probeServiceCapabilities()
{
    try {
        ApiRequest request;
        request.path = QStringLiteral("/service/capabilities");
        const ApiResponse response = co_await m_http.send(std::move(request));
        const nlohmann::ordered_json &body = m_http._handleResponse(response);
        // An answer that is valid JSON but not an object, such as an array or null, counts as
        // failed and not as unsupported.
        if (body.is_object())
            co_return ServiceCapabilitiesProbeResult::available(ServiceCapabilities::fromJson(body));
        logJoined(QStringLiteral("[ApiService] service/capabilities 返回格式异常: "), jsonText(body));
        co_return ServiceCapabilitiesProbeResult::failed();
    } catch (const ApiClientError &error) {
        // An error without an HTTP status becomes 0, which matches none of the codes below and so
        // ends as failed.
        const int status = error.statusCode().value_or(0);
        // These codes mean that the server answered but doesn't offer this path or method. A 500,
        // for example, falls through to failed, as it says nothing about support.
        if (status == 404 || status == 405 || status == 501) {
            logJoined(QStringLiteral("[ApiService] service/capabilities 不受支持: HTTP "), QString::number(status));
            co_return ServiceCapabilitiesProbeResult::unsupported();
        }
        logJoined(QStringLiteral("[ApiService] 获取服务能力失败: "), error.message());
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] 获取服务能力失败: "), errorText(error));
    }
    co_return ServiceCapabilitiesProbeResult::failed();
}
