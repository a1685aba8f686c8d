#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "core/utils/large_reply.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_credentials_service.h"
#include "kugoumusic/data/services/kugou_signed_request.h"

#include <QtNetwork/QNetworkAccessManager>

#include <array>

KugouSignedClient::KugouSignedClient()
    : m_client(webServicesClient())
{
}

KugouSignedClient::~KugouSignedClient() = default;

KugouMusicHomeService::KugouMusicHomeService() = default;

KugouMusicHomeService::~KugouMusicHomeService() = default;

KugouSignedClient::Json KugouSignedClient::_buildCommonPayload()
{
    return KugouSignedRequest::buildCommonPayload();
}

KugouSignedClient::Json KugouSignedClient::_buildPagedPayload(int page, int size)
{
    Json payload = _buildCommonPayload();
    payload["page"] = page;
    payload["size"] = size;
    return payload;
}

QString KugouSignedClient::_buildNonce(int length)
{
    return KugouSignedRequest::buildNonce(length);
}

bool KugouSignedClient::_isAuthInvalidResponse(qint64 code, const QString &message)
{
    if (code == 300003 || code == 401)
        return true;
    const QString lowered = message.trimmed().toLower();
    if (lowered.isEmpty())
        return false;
    static const std::array<QString, 9> words{
        QStringLiteral("禁止跨设备使用token"), QStringLiteral("未登录"), QStringLiteral("请先登录"),
        QStringLiteral("登录失效"), QStringLiteral("登录已失效"), QStringLiteral("退出登录"),
        QStringLiteral("token无效"), QStringLiteral("invalid token"), QStringLiteral("token expired")};
    for (const QString &word : words) {
        if (lowered.contains(word))
            return true;
    }
    return false;
}

QCoro::Task<> KugouSignedClient::_throwIfAuthInvalid(qint64 code, QString message)
{
    if (!_isAuthInvalidResponse(code, message))
        co_return;
    const QString trimmed = message.trimmed();
    const QString text = trimmed.isEmpty() ? QStringLiteral("登录已失效，请重新登录") : trimmed;
    KugouAuthService auth;
    co_await auth.clearAuth();
    throw ServiceError(kugouSignedOutFailure(text));
}

QCoro::Task<KugouSignedClient::Json> KugouSignedClient::_postWithSignature(QString path, Json payload, QString fallbackMessage)
{
    // The client and the limits are copied first: the request may outlive this service.
    return _post(m_client, m_limits, std::move(path), std::move(payload), std::move(fallbackMessage));
}

QCoro::Task<KugouSignedClient::Json> KugouSignedClient::_post(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits,
                                                                      QString path, Json payload, QString fallbackMessage)
{
    auto data = std::make_shared<Json>();
    const std::function<void(Json &)> keep = [data](Json &read) { *data = std::move(read); };
    QCoro::Task<> posting = _postReading(std::move(client), limits, std::move(path), std::move(payload), std::move(fallbackMessage), keep);
    co_await std::move(posting);
    co_return std::move(*data);
}

namespace {

// What the open API said of a request, read with its data.
struct PostedReply {
    bool ok = false;
    qint64 code = 0;
    QString message;
};

// Decodes a reply and, when it says the request succeeded, hands its data to read; a long reply
// on a worker thread (LargeReply), so that its records are read there too.
QCoro::Task<PostedReply> readPosted(QByteArray body, std::function<void(KugouSignedClient::Json &)> read)
{
    const qsizetype size = body.size();
    return LargeReply::read(size, [body = std::move(body), read = std::move(read)] {
        KugouSignedRequest::Reply reply = KugouSignedRequest::readReply(body);
        const PostedReply out{reply.ok(), reply.code, reply.message};
        if (out.ok) {
            KugouSignedClient::Json data = KugouSignedRequest::resultData(std::move(reply.map));
            read(data);
        }
        return out;
    });
}

} // namespace

QCoro::Task<HttpsExchange> KugouSignedClient::_sendSigned(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path,
                                                              Json payload, QString fallbackMessage,
                                                              std::function<void(const HttpsExchange &, const QString &)> onTransportFailure)
{
    co_await KugouCredentialsService::ensureLoaded();
    if (!KugouVipLocalConfig::canUseVipApi())
        throw HttpException(QStringLiteral("酷狗配置不完整，请先配置 pid/pkey"));
    const QUrl url = KugouSignedRequest::endpointUrl(path);
    // Set once more: an existing pid keeps its place, a new one goes last.
    payload["pid"] = KugouVipLocalConfig::pid().toStdString();
    const QByteArray body = KugouSignedRequest::encodeBody(payload);
    const QString signature = KugouSignedRequest::buildSignature(body, KugouVipLocalConfig::pkey());
    HttpsExchange exchange = co_await KugouSignedRequest::post(client, url, body, signature, limits);
    if (exchange.ok())
        co_return exchange;

    const KugouSignedRequest::TransportFailure failure = KugouSignedRequest::readTransportFailure(exchange);
    if (onTransportFailure)
        onTransportFailure(exchange, failure.message);
    if (failure.message.isEmpty())
        throw HttpException(fallbackMessage);
    co_await _throwIfAuthInvalid(failure.code, failure.message);
    throw HttpException(failure.message);
}

QCoro::Task<> KugouSignedClient::_postReading(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path,
                                                  Json payload, QString fallbackMessage, std::function<void(Json &data)> read)
{
    QCoro::Task<HttpsExchange> sending = _sendSigned(std::move(client), limits, std::move(path), std::move(payload), fallbackMessage);
    const HttpsExchange exchange = co_await std::move(sending);
    QCoro::Task<PostedReply> reading = readPosted(exchange.body, std::move(read));
    const PostedReply reply = co_await std::move(reading);
    if (reply.ok)
        co_return;
    co_await _throwIfAuthInvalid(reply.code, reply.message);
    throw HttpException(reply.message.isEmpty() ? fallbackMessage : reply.message);
}
