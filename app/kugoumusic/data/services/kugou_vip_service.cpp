/*
 * Asks the Kugou open API for the address of the membership purchase page and tags it with the
 * entry point it was asked from. The public call wraps a raising implementation into a
 * ServiceResult; that implementation loads the credentials, checks them, posts a signed body and
 * reads the address out of the reply. A missing sign-in is raised as ServiceError, the other
 * failures thrown here as HttpException. The normalised source code goes both into the signed body
 * and into the query of the returned address.
 */
#include "kugoumusic/data/services/kugou_vip_service.h"

#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_credentials_service.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_signed_request.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>

using namespace KugouOpenApiValues;
using Json = nlohmann::ordered_json;

KugouVipService::KugouVipService()
    : m_client(webServicesClient())
{
}

KugouVipService::~KugouVipService() = default;

QString KugouVipService::_normalizeCashierSource(const QString &source)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("2");
    bool digits = true;
    // Only ASCII digits count. A number passes without a range check, so "9" stays "9", while
    // "profile_entry" goes through the name table and becomes "2".
    for (const QChar c : trimmed)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digits)
        return trimmed;
    static const std::pair<const char *, const char *> names[] = {{"PLAYER_LYRIC_ENTRY", "1"},
                                                                  {"PROFILE_ENTRY", "2"},
                                                                  {"PLAYER_TRIAL_INTERCEPT", "3"},
                                                                  {"QUALITY_SETTINGS_INTERCEPT", "4"},
                                                                  {"PLAY_BAR_ENTRY", "5"}};
    const QString upper = trimmed.toUpper();
    for (const auto &[name, code] : names) {
        if (upper == QLatin1String(name))
            return QString::fromLatin1(code);
    }
    return QStringLiteral("2");
}

QString KugouVipService::_ensureSourceQuery(const QString &address, const QString &sourceCode)
{
    // The parsed form serves only to validate the address and look for a source; the result is
    // built from the original text.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return address;
    if (!QUrlQuery(url).queryItemValue(QStringLiteral("source")).trimmed().isEmpty())
        return address;
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    const QString fragment = hash < 0 ? QString() : address.mid(hash);
    QString base = hash < 0 ? address : address.left(hash);
    const qsizetype question = base.indexOf(QLatin1Char('?'));
    if (question < 0)
        base += QLatin1Char('?');
    else if (question != base.size() - 1 && !base.endsWith(QLatin1Char('&')))
        base += QLatin1Char('&');
    return base + QStringLiteral("source=") + sourceCode + fragment;
}

namespace {

QString errorBodyMessage(const QByteArray &body)
{
    // A body that is not JSON is read as an empty object, so an HTML error page yields no message
    // and the caller uses its own text.
    const Json parsed = parseJsonOrDiscarded(body);
    const Json map = parsed.is_discarded() ? Json::object() : _asMap(parsed);
    const QString errorMessage = _readString(map, {"error_msg"});
    return errorMessage.isEmpty() ? _readString(map, {"message"}) : errorMessage;
}

} // namespace

QCoro::Task<ServiceResult<QString>> KugouVipService::getCashierPage(QString source)
{
    return serviceResultOf(_getCashierPage(std::move(source)));
}

QCoro::Task<QString> KugouVipService::_getCashierPage(QString source)
{
    // Copied first: the request may outlive this service.
    const std::shared_ptr<QNetworkAccessManager> client = m_client;
    // Copied like the client, so nothing after the first co_await reads a member.
    const HttpsLimits limits = m_limits;
    // Has to come before the configuration checks below, which read the user id and token.
    co_await KugouCredentialsService::ensureLoaded();
    if (!KugouVipLocalConfig::canUseVipApi())
        throw HttpException(QStringLiteral("酷狗会员配置不完整，请先配置 pid/pkey"));
    const QString userId = KugouVipLocalConfig::userId().trimmed();
    const QString token = KugouVipLocalConfig::token().trimmed();
    const QString code = _normalizeCashierSource(source);
    if (userId.isEmpty() || token.isEmpty())
        throw ServiceError(kugouSignedOutFailure(QStringLiteral("缺少 Kugou 登录信息，请先设置 userid/token")));

    Json payload = Json::object();
    payload["pid"] = KugouVipLocalConfig::pid().trimmed().toStdString();
    payload["device_id"] = KugouVipLocalConfig::deviceId().trimmed().toStdString();
    payload["client_ip"] = KugouVipLocalConfig::clientIp().trimmed().toStdString();
    payload["timestamp"] = QDateTime::currentSecsSinceEpoch();
    payload["nonce"] = KugouSignedRequest::buildNonce(16).toStdString();
    payload["sdk_ver"] = "3.31.0";
    payload["apk_ver"] = "1.0.19";
    payload["feature_ver"] = "20260318";
    payload["userid"] = userId.toStdString();
    payload["token"] = token.toStdString();
    payload["joinno"] = code.toStdString();
    const QUrl url = KugouSignedRequest::endpointUrl(QLatin1String(KugouOpenApiPaths::vipBuyPageQuery));
    // The signature is made over these exact bytes and the same bytes are posted, so the payload
    // must not change or be encoded again after this.
    const QByteArray body = KugouSignedRequest::encodeBody(payload);
    const QString signature = KugouSignedRequest::buildSignature(body, KugouVipLocalConfig::pkey());
    const HttpsExchange exchange = co_await KugouSignedRequest::post(client, url, body, signature, limits);

    if (!exchange.ok()) {
        LogUtils::d(QStringLiteral("[KugouVipService] getCashierPage failed: ") + HttpsExchange::failureName(exchange.failure)
                    + (exchange.status ? QStringLiteral(" status=") + QString::number(*exchange.status) : QString()));
        // The server's own message comes first, then the network text when no status arrived, then
        // a text with the status, such as "收银台接口请求失败(502)".
        const QString message = errorBodyMessage(exchange.body);
        if (!message.isEmpty())
            throw HttpException(message);
        if (!exchange.status)
            throw HttpException(QStringLiteral("收银台接口请求失败，请检查网络"));
        throw HttpException(QStringLiteral("收银台接口请求失败(") + QString::number(*exchange.status) + QLatin1Char(')'));
    }
    const KugouSignedRequest::Reply reply = KugouSignedRequest::readReply(exchange.body);
    // An exchange that went through can still carry a refusal in its body.
    if (!reply.ok())
        throw HttpException(reply.message.isEmpty() ? QStringLiteral("获取收银台地址失败") : reply.message);
    const QString page = _readString(_asMap(_firstValue(reply.map, {"data"})), {"page"});
    // Raised as a failure so that a success from here always carries an address to open.
    if (page.isEmpty())
        throw HttpException(QStringLiteral("收银台地址为空"));
    co_return _ensureSourceQuery(page, code);
}
