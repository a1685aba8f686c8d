#include "applemusic/data/services/apple_music_service.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/services/apple_music_device_control_service.h"
#include "core/config/app_config.h"
#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/reply_bounds.h"
#include "data/services/api_json_reply.h"
#include "data/services/https_exchange.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <nlohmann/json.hpp>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {

const QString kTag = QStringLiteral("[AppleMusicService] ");

// A service base address must be https; plain http only toward this machine.
bool isAllowedBase(const QUrl &base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    if (base.scheme() == QLatin1String("https"))
        return true;
    return base.scheme() == QLatin1String("http") && QHostAddress(base.host()).isLoopback();
}

bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

const QString kInsecureBaseText = QStringLiteral("Apple Music 请求失败: 基础地址必须使用 https");

QString orNull(const QString &text) { return text.isNull() ? QStringLiteral("null") : text; }

} // namespace

void AppleMusicApiClient::_raise(ServiceFailureKind kind, const QString &message, std::optional<int> httpStatus)
{
    throw ServiceError(kind, QStringLiteral("HttpException: ") + message, httpStatus);
}

void AppleMusicApiClient::_throwIfReleased(const QPointer<QObject> &self)
{
    if (!self)
        _raise(ServiceFailureKind::cancelled, QStringLiteral("Apple Music 请求失败: 请求已取消"));
}

bool AppleMusicApiClient::_isRequestFailure(const ServiceFailure &failure)
{
    switch (failure.kind) {
    case ServiceFailureKind::network:
    case ServiceFailureKind::http:
    case ServiceFailureKind::cancelled: return true;
    default: return failure.message == QStringLiteral("HttpException: ") + kInsecureBaseText;
    }
}

const AppleMusicSearchPayload &AppleMusicSearchPayload::empty()
{
    static const AppleMusicSearchPayload kEmpty;
    return kEmpty;
}

bool AppleMusicSearchPayload::isEmpty() const
{
    return bestMatch.isEmpty() && songs.isEmpty() && albums.isEmpty() && artists.isEmpty() && playlists.isEmpty() && musicVideos.isEmpty();
}


struct AppleMusicApiClient::Outcome {
    bool ok = false;
    ServiceFailureKind kind = ServiceFailureKind::network;
    std::optional<int> status;
    QString failureText;
    std::optional<QByteArray> body;
};

AppleMusicApiClient::AppleMusicApiClient()
    : m_client(webServicesClient())
    , m_baseUrl(QUrl(AppConfig::value(AppleMusicLocalConfig::kApiBaseUrlKey).trimmed()))
{
}

AppleMusicApiClient::~AppleMusicApiClient() = default;

AppleMusicService::AppleMusicService(QObject *parent)
    : QObject(parent)
{
}

AppleMusicService::~AppleMusicService() = default;

void AppleMusicApiClient::_ensureDeveloperToken()
{
    if (!AppleMusicLocalConfig::hasDeveloperToken())
        _raise(ServiceFailureKind::config, QStringLiteral("缺少 Developer Token"));
}

void AppleMusicApiClient::_ensureMusicUserToken()
{
    if (!AppleMusicLocalConfig::hasMusicUserToken())
        _raise(ServiceFailureKind::config, QStringLiteral("缺少 Music-User-Token"));
}

QList<std::pair<QByteArray, QByteArray>> AppleMusicApiClient::_buildHeaders(bool withUserToken)
{
    QList<std::pair<QByteArray, QByteArray>> headers{{"Authorization", "Bearer " + AppleMusicLocalConfig::developerToken().toUtf8()}};
    if (withUserToken) {
        const QString userToken = AppleMusicLocalConfig::musicUserToken();
        if (userToken.isEmpty())
            _raise(ServiceFailureKind::config, QStringLiteral("缺少 Music-User-Token"));
        headers.append({"Music-User-Token", userToken.toUtf8()});
    }
    return headers;
}

QString AppleMusicApiClient::_encodePath(const QStringList &segments)
{
    QString path;
    for (const QString &segment : segments) {
        const bool refused = segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")
            || segment.contains(u'/') || segment.contains(u'?') || segment.contains(u'#');
        if (refused) {
            LogUtils::d(kTag + QStringLiteral("request refused: invalid path segment \"") + segment + QStringLiteral("\""));
            _raise(ServiceFailureKind::unknown, QStringLiteral("Apple Music 请求路径无效: ") + segment);
        }
        path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return path;
}

QCoro::Task<AppleMusicApiClient::Outcome> AppleMusicApiClient::_send(QByteArray method, QString path, Query query,
                                                                 QList<std::pair<QByteArray, QByteArray>> headers,
                                                                 std::optional<QByteArray> body)
{
    Outcome outcome;
    if (!isAllowedBase(m_baseUrl)) {
        outcome.kind = ServiceFailureKind::config;
        outcome.failureText = kInsecureBaseText;
        co_return outcome;
    }
    QUrl url = m_baseUrl;
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path, QUrl::StrictMode);
    if (!query.isEmpty()) {
        QByteArray encodedQuery;
        for (const auto &[key, value] : query) {
            if (!encodedQuery.isEmpty())
                encodedQuery += '&';
            encodedQuery += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encodedQuery), QUrl::StrictMode);
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", body ? "application/json; charset=utf-8" : "application/json");
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QPointer<QObject> self(lifetimeOwner());
    // The client copies the request's headers, the two tokens among them, onto a redirect: one is
    // followed only on the same host, port and scheme, and any other fails.
    HttpsRules rules;
    rules.sameOriginRedirects = true;
    rules.owner = lifetimeOwner();
    rules.plainGet = !body;
    const HttpsExchange exchange = co_await runHttpsExchange(*m_client, request, method, body.value_or(QByteArray()),
                                                             nullptr,
                                                             HttpsLimits{m_timeouts.connect, m_timeouts.send, m_timeouts.receive,
                                                                         ReplyBounds::kJsonBytes},
                                                             HttpsTrust(), std::move(rules));
    if (!self || exchange.failure == HttpsExchange::Failure::cancelled) {
        outcome.kind = ServiceFailureKind::cancelled;
        outcome.failureText = QStringLiteral("Apple Music 请求失败: 请求已取消");
        co_return outcome;
    }
    const QString requestPath = url.path(QUrl::FullyEncoded);
    switch (exchange.failure) {
    case HttpsExchange::Failure::connectionTimeout:
    case HttpsExchange::Failure::sendTimeout:
    case HttpsExchange::Failure::receiveTimeout: outcome.failureText = QStringLiteral("Apple Music 请求超时"); break;
    case HttpsExchange::Failure::refusedRedirect: outcome.failureText = QStringLiteral("Apple Music 请求失败: ") + exchange.clientMessage; break;
    case HttpsExchange::Failure::badResponse:
        outcome.kind = ServiceFailureKind::http;
        outcome.status = exchange.status;
        outcome.failureText = QStringLiteral("Apple Music HTTP错误: ") + QString::number(exchange.status.value_or(0)) + QStringLiteral(" (")
            + requestPath + QStringLiteral(") 响应=")
            + _previewResponseData(exchange.body.isEmpty() ? std::nullopt : std::optional<QByteArray>(exchange.body));
        break;
    case HttpsExchange::Failure::none:
        outcome.status = exchange.status;
        // A reply that broke off after its head is a failure of the connection.
        if (exchange.networkError == QNetworkReply::NoError) {
            outcome.ok = true;
            if (!exchange.body.isEmpty())
                outcome.body = exchange.body;
            break;
        }
        outcome.status.reset();
        [[fallthrough]];
    case HttpsExchange::Failure::connectionError:
    case HttpsExchange::Failure::badCertificate:
    case HttpsExchange::Failure::unknown:
    case HttpsExchange::Failure::cancelled:
        if (exchange.networkError == QNetworkReply::NoError && !exchange.status) {
            // Nothing went wrong and nothing came back.
            outcome.ok = true;
            break;
        }
        outcome.failureText = (isConnectionFailure(exchange.networkError) ? QStringLiteral("Apple Music 连接错误: ")
                                                                           : QStringLiteral("Apple Music 请求失败: "))
            + orNull(exchange.clientMessage);
        break;
    }
    co_return outcome;
}

QCoro::Task<Json> AppleMusicApiClient::_get(QStringList path, Query queryParameters, bool retryOnUnauthorized, bool withUserToken)
{
    const QString encoded = _encodePath(path);
    const auto headers = _buildHeaders(withUserToken);
    QPointer<QObject> self(lifetimeOwner());
    const Outcome outcome = co_await _send("GET", encoded, queryParameters, headers, std::nullopt);
    if (!outcome.ok) {
        // Each step on its own line: a co_await inside a && chain is not skipped by every compiler.
        bool retry = self && outcome.status == 401 && retryOnUnauthorized;
        if (retry)
            retry = co_await _refreshTokensAfterUnauthorized(withUserToken);
        if (retry && self)
            co_return co_await _get(path, queryParameters, false, withUserToken);
        LogUtils::d(kTag + QStringLiteral("GET ") + encoded + QStringLiteral(" failed: ") + outcome.failureText);
        _raise(outcome.kind, outcome.failureText, outcome.status);
    }
    Json decoded;
    if (outcome.body) {
        // A body that is not JSON stays text, which reads as an empty object below. A long body is
        // decoded on a worker thread.
        QCoro::Task<Json> decoding = decodeJsonReply(*outcome.body);
        decoded = co_await std::move(decoding);
    }
    if (decoded.is_null())
        _raise(ServiceFailureKind::format, QStringLiteral("Apple Music 返回空数据"));
    // A map is the answer as it is: moved, not copied.
    if (decoded.is_object())
        co_return std::move(decoded);
    co_return _toMap(decoded);
}

QCoro::Task<> AppleMusicApiClient::_post(QStringList path, Json body, Query queryParameters, bool retryOnUnauthorized)
{
    const QString encoded = _encodePath(path);
    const auto headers = _buildHeaders(true);
    QPointer<QObject> self(lifetimeOwner());
    const QByteArray payload = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    const Outcome outcome = co_await _send("POST", encoded, queryParameters, headers, payload);
    if (outcome.ok)
        co_return;
    bool retry = self && outcome.status == 401 && retryOnUnauthorized;
    if (retry)
        retry = co_await _refreshTokensAfterUnauthorized(true);
    if (retry && self) {
        co_await _post(path, std::move(body), queryParameters, false);
        co_return;
    }
    LogUtils::d(kTag + QStringLiteral("POST ") + encoded + QStringLiteral(" failed: ") + outcome.failureText);
    _raise(outcome.kind, outcome.failureText, outcome.status);
}

QCoro::Task<bool> AppleMusicApiClient::_refreshTokensAfterUnauthorized(bool userKind)
{
    std::shared_ptr<AsyncOnceValue<bool>> &slot = userKind ? m_userRefresh : m_catalogRefresh;
    if (slot) {
        const std::shared_ptr<AsyncOnceValue<bool>> pending = slot;
        co_return co_await pending->wait();
    }
    const auto pending = std::make_shared<AsyncOnceValue<bool>>();
    slot = pending;
    QPointer<QObject> self(lifetimeOwner());
    const bool refreshed = co_await _executeTokenRefresh(userKind);
    if (self) {
        std::shared_ptr<AsyncOnceValue<bool>> &still = userKind ? m_userRefresh : m_catalogRefresh;
        if (still == pending)
            still.reset();
    }
    pending->finish(refreshed);
    co_return refreshed;
}

QCoro::Task<bool> AppleMusicApiClient::_executeTokenRefresh(bool userKind)
{
    AppleMusicDeviceControlService &device = AppleMusicDeviceControlService::instance();
    try {
        if (!userKind)
            co_return co_await device.ensureCatalogToken(true, std::nullopt);
        const AppleMusicDeviceControlService::Answer answer = co_await device.login(std::nullopt, std::nullopt);
        co_return AppleMusicDeviceControlService::isSuccess(answer) && AppleMusicLocalConfig::hasDeveloperToken()
            && AppleMusicLocalConfig::hasMusicUserToken();
    } catch (const std::exception &error) {
        LogUtils::d(kTag + (userKind ? QStringLiteral("user") : QStringLiteral("catalog")) + QStringLiteral(" token refresh failed error=")
                    + errorText(error));
    } catch (...) {
        LogUtils::d(kTag + (userKind ? QStringLiteral("user") : QStringLiteral("catalog")) + QStringLiteral(" token refresh failed error=unknown"));
    }
    co_return false;
}

QString AppleMusicApiClient::_previewResponseData(const std::optional<QByteArray> &body)
{
    if (!body)
        return QStringLiteral("null");
    QString text = QString::fromUtf8(*body);
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    text = text.trimmed();
    if (text.isEmpty())
        return QStringLiteral("empty");
    if (text.size() > 240)
        return text.left(240) + QStringLiteral("...");
    return text;
}

QString AppleMusicApiClient::_normalizeStorefront(const QString &storefront)
{
    const QString normalized = storefront.trimmed().toLower();
    return normalized.isEmpty() ? QStringLiteral("cn") : normalized;
}

Json AppleMusicApiClient::_toMap(const Json &value) { return AppleMusicItem::_toMap(value); }

Json AppleMusicApiClient::_extractData(const Json &answer)
{
    const Json &data = AppleMusicItem::_member(answer, "data");
    return data.is_array() ? data : Json::array();
}

Json AppleMusicApiClient::_extractSearchDataByType(const Json &answer, const QString &type)
{
    const Json results = _toMap(AppleMusicItem::_member(answer, "results"));
    const Json group = _toMap(AppleMusicItem::_member(results, type.toStdString().c_str()));
    return _extractData(group);
}

QString AppleMusicApiClient::_identityKey(const AppleMusicItem &item)
{
    const QString id = item.id.trimmed();
    if (!id.isEmpty())
        return id;
    return item.type + u'_' + item.title + u'_' + item.subtitle;
}

QList<AppleMusicItem> AppleMusicApiClient::_buildBestMatchItems(const QList<AppleMusicItem> &items, int limit)
{
    return _buildBestMatchItems(QList<QList<AppleMusicItem>>{items}, limit);
}

QList<AppleMusicItem> AppleMusicApiClient::_buildBestMatchItems(const QList<QList<AppleMusicItem>> &lists, int limit)
{
    QList<AppleMusicItem> kept;
    QSet<QString> seen;
    for (const QList<AppleMusicItem> &list : lists) {
        for (const AppleMusicItem &item : list) {
            if (kept.size() >= limit)
                return kept;
            const QString key = _identityKey(item);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            kept.append(item);
        }
    }
    return kept;
}

QList<AppleMusicItem> AppleMusicApiClient::_dedupeItemsById(const QList<AppleMusicItem> &items) { return distinctById(items); }
