#include "kugoumusic/data/services/kugou_entry_content_service.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/network_utils.h"
#include "data/services/api_errors.h"
#include "data/services/device_http_client.h"
#include "data/services/handed_client.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_credentials_service.h"
#include "kugoumusic/data/services/kugou_signed_request.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// The device's transport, whose player the LAN address is found toward; handed over by the app root.
HandedClient<DeviceHttpClient> deviceHttp;

// A transport failure passed on unchanged after its log line.
class EntryTransportFailure : public HttpException {
public:
    using HttpException::HttpException;
};

} // namespace

KugouEntryContentService::KugouEntryContentService(CredentialLoader credentials, TextSource deviceIdentity, TextSource clientIp)
    : m_credentials(std::move(credentials))
    , m_deviceIdentity(std::move(deviceIdentity))
    , m_clientIp(std::move(clientIp))
    , m_client(webServicesClient())
{
    if (!m_credentials)
        m_credentials = []() -> QCoro::Task<> { co_await KugouCredentialsService::ensureLoaded(); };
    if (!m_deviceIdentity)
        m_deviceIdentity = []() -> QCoro::Task<QString> {
            KugouAuthService auth;
            co_return co_await auth.ensureSharedDeviceIdentity();
        };
    if (!m_clientIp)
        m_clientIp = []() -> QCoro::Task<QString> { co_return co_await _resolveCurrentClientIp(); };
}

KugouEntryContentService::~KugouEntryContentService() = default;

void KugouEntryContentService::handOver(DeviceHttpClient &http) { deviceHttp.handOver(http); }

QString KugouEntryContentService::_maskDeviceId(const QString &deviceId)
{
    if (deviceId.size() < 9)
        return QStringLiteral("***");
    return deviceId.left(4) + QStringLiteral("***") + deviceId.right(4);
}

QCoro::Task<QString> KugouEntryContentService::_resolveCurrentClientIp()
{
    const QString base = deviceHttp().baseUrl().trimmed();
    std::optional<QString> target;
    if (!base.isEmpty()) {
        const QUrl url(base);
        if (url.isValid() && !url.host().isEmpty())
            target = url.host();
    }
    const std::optional<QString> ip = co_await NetworkUtils::getLocalIPAddress(target);
    if (!ip || ip->trimmed().isEmpty())
        throw HttpException(QStringLiteral("无法获取客户端局域网 IP"));
    co_return ip->trimmed();
}

QCoro::Task<QString> KugouEntryContentService::fetchEntryContent()
{
    try {
        co_return co_await fetch();
    } catch (const EntryTransportFailure &) {
        throw;
    } catch (const std::exception &error) {
        LogUtils::e(QStringLiteral("[KugouEntryContent] 获取失败: ") + errorText(error));
        throw;
    }
}

QCoro::Task<QString> KugouEntryContentService::fetch()
{
    const QString path = QStringLiteral("/config/entry_content");
    const QUrl url = KugouSignedRequest::endpointUrl(path);
    LogUtils::i(QStringLiteral("[KugouEntryContent] 开始获取入口文案: POST ") + url.toString());
    co_await m_credentials();
    if (!KugouVipLocalConfig::canUseVipApi())
        throw HttpException(QStringLiteral("酷狗接口配置不完整，请先获取 pid/pkey"));
    const QString deviceId = (co_await m_deviceIdentity()).trimmed();
    const QString clientIp = (co_await m_clientIp()).trimmed();
    if (deviceId.isEmpty() || clientIp.isEmpty())
        throw HttpException(QStringLiteral("酷狗入口文案请求缺少设备标识或客户端 IP"));
    const QString pid = KugouVipLocalConfig::pid();
    Json payload = Json::object();
    payload["pid"] = pid.toStdString();
    payload["device_id"] = deviceId.toStdString();
    payload["client_ip"] = clientIp.toStdString();
    payload["timestamp"] = QDateTime::currentSecsSinceEpoch();
    payload["nonce"] = KugouSignedRequest::buildNonce(16).toStdString();
    payload["sdk_ver"] = "3.31.0";
    payload["apk_ver"] = "1.0.19";
    const QByteArray body = KugouSignedRequest::encodeBody(payload);
    LogUtils::i(QStringLiteral("[KugouEntryContent] 参数已准备: pid=") + pid + QStringLiteral(", client_ip=") + clientIp + QStringLiteral(", device_id=")
                + _maskDeviceId(deviceId));
    const QString signature = KugouSignedRequest::buildSignature(body, KugouVipLocalConfig::pkey());
    const HttpsExchange exchange = co_await KugouSignedRequest::post(m_client, url, body, signature, HttpsLimits{m_timeLimit, m_timeLimit, m_timeLimit});
    if (!exchange.ok()) {
        const KugouSignedRequest::TransportFailure failure = KugouSignedRequest::readTransportFailure(exchange);
        const QString message = !exchange.clientMessage.isEmpty() ? exchange.clientMessage : failure.message;
        LogUtils::e(QStringLiteral("[KugouEntryContent] HTTP 请求失败: type=") + HttpsExchange::failureName(exchange.failure)
                    + (exchange.status ? QStringLiteral(", http=") + QString::number(*exchange.status) : QString()) + QStringLiteral(", message=")
                    + message + QStringLiteral(", response=") + QString::fromUtf8(exchange.body));
        throw EntryTransportFailure(message.isEmpty() ? QStringLiteral("获取酷狗入口文案失败") : message);
    }
    const KugouSignedRequest::Reply reply = KugouSignedRequest::readReply(exchange.body);
    QString content;
    if (reply.map.contains("data") && reply.map["data"].is_object()) {
        const Json &data = reply.map["data"];
        if (data.contains("content") && data["content"].is_string())
            content = QString::fromStdString(data["content"].get<std::string>()).trimmed();
    }
    LogUtils::i(QStringLiteral("[KugouEntryContent] 收到响应: http=") + QString::number(exchange.status.value_or(0)) + QStringLiteral(", error_code=")
                + QString::number(reply.code) + QStringLiteral(", status=") + QString::number(reply.status) + QStringLiteral(", content=")
                + (content.isEmpty() ? QStringLiteral("<empty>") : QLatin1Char('"') + content + QLatin1Char('"')));
    if (reply.code == 0 && reply.status == 1)
        co_return content;
    const QString message = reply.message.trimmed();
    throw HttpException(message.isEmpty() ? QStringLiteral("获取酷狗入口文案失败") : message);
}
