#include "kugoumusic/data/services/kugou_signed_request.h"

#include "core/config/app_config.h"
#include "core/utils/json_utils.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>


using namespace KugouOpenApiValues;

namespace KugouSignedRequest {

Json buildCommonPayload(bool anonymousOnly)
{
    const bool signedIn = !anonymousOnly && KugouVipLocalConfig::hasUserAuth();
    QString userId = QStringLiteral("anonymous");
    QString token;
    if (signedIn) {
        userId = KugouVipLocalConfig::userId();
        token = KugouVipLocalConfig::token();
    } else {
        token = AppConfig::value(ConfigKeys::kugouAnonymousToken).trimmed();
        if (token.isEmpty())
            throw HttpException(QStringLiteral("酷狗匿名访问未配置"));
    }
    Json payload = Json::object();
    payload["pid"] = KugouVipLocalConfig::pid().toStdString();
    payload["device_id"] = KugouVipLocalConfig::deviceId().toStdString();
    payload["client_ip"] = KugouVipLocalConfig::clientIp().toStdString();
    payload["timestamp"] = QDateTime::currentSecsSinceEpoch();
    payload["nonce"] = buildNonce().toStdString();
    payload["sdk_ver"] = "3.31.0";
    payload["apk_ver"] = "1.0.19";
    payload["feature_ver"] = "20260318";
    payload["client_ver"] = "200-7474f6939";
    payload["sp"] = "KG";
    payload["ssl"] = 1;
    Json deviceInfo = Json::object();
    deviceInfo["resolution_height"] = 1080;
    deviceInfo["resolution_width"] = 1782;
    deviceInfo["api_level"] = 32;
    deviceInfo["device_level"] = 1;
    deviceInfo["memory_size"] = 3.7890625;
    payload["device_info"] = std::move(deviceInfo);
    payload["userid"] = userId.toStdString();
    payload["token"] = token.toStdString();
    return payload;
}

QString buildNonce(int length)
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString out;
    out.reserve(qMax(0, length));
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        out.append(QLatin1Char(alphabet[random->bounded(62)]));
    return out;
}

QString buildSignature(const QByteArray &body, const QString &key)
{
    const QByteArray text = body + key.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QByteArray encodeBody(const Json &payload)
{
    return QByteArray::fromStdString(payload.dump());
}

QUrl endpointUrl(const QString &path)
{
    QString base = AppConfig::value(ConfigKeys::kugouOpenApiEndpoint).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + path);
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    const bool loopback = host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
    // The shipped placeholder (an .invalid host) names nobody: an unconfigured build asks no one.
    if (!url.isValid() || host.isEmpty() || !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback))
        || host.endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive))
        throw HttpException(QStringLiteral("酷狗接口地址无效，仅支持 HTTPS"));
    return url;
}

QCoro::Task<HttpsExchange> post(std::shared_ptr<QNetworkAccessManager> client, QUrl url, QByteArray body, QString signature,
                                HttpsLimits limits)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("signature"), signature.toLatin1());
    // The client stays alive for the whole exchange, whoever drops the service meanwhile.
    co_return co_await runHttpsExchange(*client, request, QByteArrayLiteral("POST"), body, nullptr, limits, HttpsTrust());
}

Reply readReply(const QByteArray &body)
{
    Reply reply;
    Json parsed = parseJsonOrDiscarded(body);
    // Anything but a map reads as an empty one; a map is kept as parsed, not copied.
    reply.map = parsed.is_object() ? std::move(parsed) : Json::object();
    reply.code = _asInt(_firstValue(reply.map, {"error_code"}));
    reply.status = _asInt(_firstValue(reply.map, {"status"}));
    reply.message = _asString(_firstValue(reply.map, {"error_msg"}));
    return reply;
}

Json resultData(Json &&replyMap)
{
    // The data is moved out of a map that is not needed after it.
    Json *data = const_cast<Json *>(_firstValue(replyMap, {"data"}));
    Json out = Json::object();
    if (data && data->is_array())
        out["list"] = std::move(*data);
    else if (data && data->is_object())
        out = std::move(*data);
    return out;
}

TransportFailure readTransportFailure(const HttpsExchange &exchange)
{
    TransportFailure failure;
    if (exchange.body.isEmpty())
        return failure;
    const Json parsed = parseJsonOrDiscarded(exchange.body);
    const Json map = parsed.is_discarded() ? Json::object() : _asMap(parsed);
    failure.code = _asInt(_firstValue(map, {"error_code", "code"}));
    failure.message = _asString(_firstValue(map, {"error_msg", "msg", "message"}));
    return failure;
}

} // namespace KugouSignedRequest
