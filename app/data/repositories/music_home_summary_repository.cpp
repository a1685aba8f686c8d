#include "data/repositories/music_home_summary_repository.h"

#include "core/utils/error_text.h"
#include "data/models/json_value_readers.h"
#include "data/services/api_service.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

using Json = nlohmann::ordered_json;

namespace {

QCoro::Task<ApiResponse> deviceGet(QString path, QList<std::pair<QString, QString>> query, std::optional<CancelToken> token,
                                   ApiRequest::StatusRule rule = ApiRequest::StatusRule::success2xx)
{
    ApiRequest request;
    request.path = path;
    request.query = query;
    request.cancelToken = token;
    request.statusRule = rule;
    co_return co_await ApiService::instance().send(request);
}

QCoro::Task<QString> localIp()
{
    const auto ip = co_await ApiService::instance()._getLocalIP();
    if (!ip || ip->isEmpty())
        throw HttpException(QStringLiteral("无法获取本地局域网IP地址"));
    co_return *ip;
}

} // namespace

bool DeviceMusicHomeSummaryApi::isUnsupportedMarker(const Json &body)
{
    if (!body.is_object())
        return false;
    if (const Json *e = JsonValueReaders::_readFirst(body, {"errorCode"});
        e && JsonValueReaders::textForm(*e).compare(QLatin1String("HOME_SUMMARY_UNSUPPORTED"), Qt::CaseInsensitive) == 0)
        return true;
    if (const Json *c = JsonValueReaders::_readFirst(body, {"code"});
        c && ((c->is_number() && JsonValueReaders::_asInt(c) == 501) || (c->is_string() && c->get<std::string>() == "501")))
        return true;
    if (const Json *m = JsonValueReaders::_readFirst(body, {"message", "msg", "error"})) {
        const QString t = JsonValueReaders::textForm(*m).trimmed().toLower();
        return t == QLatin1String("unknown request path") || t.startsWith(QLatin1String("unknown request path:"));
    }
    return false;
}

QCoro::Task<MusicHomeSummary> DeviceMusicHomeSummaryApi::loadSummary(std::optional<CancelToken> cancelToken, int limit)
{
    ApiRequest request;
    request.path = QStringLiteral("/music/home_summary");
    request.addQuery(QStringLiteral("limit"), QString::number(qBound(1, limit, 20)));
    const QByteArray requestId = QByteArray("home-") + QByteArray::number(QDateTime::currentMSecsSinceEpoch() * 1000) + '-'
                                 + QByteArray::number(ApiService::instance().deviceEndpointGeneration());
    request.headers.append({QByteArray("X-VLM-Request-Id"), requestId});
    request.sendTimeout = std::chrono::seconds(5);
    request.receiveTimeout = std::chrono::seconds(12);
    request.cancelToken = cancelToken;
    request.statusRule = ApiRequest::StatusRule::below600;
    const ApiResponse reply = co_await ApiService::instance().send(request);
    if (reply.statusCode == 404 || reply.statusCode == 501 || isUnsupportedMarker(reply.data))
        throw MusicHomeSummaryUnsupportedException(reply.statusCode);
    if (reply.statusCode < 200 || reply.statusCode > 299)
        throw HttpException(QStringLiteral("首页音乐摘要请求失败: HTTP ") + QString::number(reply.statusCode));
    if (!reply.data.is_object())
        throw RecordReadError("首页音乐摘要响应格式错误");
    co_return MusicHomeSummary::fromResponseJson(reply.data);
}

QCoro::Task<RecentPlayedPage> DeviceMusicHomeSummaryApi::loadRecentPlayed(std::optional<CancelToken> cancelToken)
{
    const QString ip = co_await localIp();
    QList<std::pair<QString, QString>> query;
    query.append({QStringLiteral("ip"), ip});
    query.append({QStringLiteral("limit"), QStringLiteral("20")});
    const ApiResponse reply = co_await deviceGet(QStringLiteral("/music/recently_played"), query, cancelToken);
    if (!reply.data.is_object())
        throw RecordReadError("最近播放响应格式错误");
    co_return RecentPlayedPage::fromResponseJson(reply.data);
}

QCoro::Task<CollectListResponse> DeviceMusicHomeSummaryApi::loadRecentCollected(std::optional<CancelToken> cancelToken, int limit)
{
    const QString ip = co_await localIp();
    QList<std::pair<QString, QString>> query;
    query.append({QStringLiteral("ip"), ip});
    query.append({QStringLiteral("artist"), QString()});
    query.append({QStringLiteral("page"), QStringLiteral("0")});
    query.append({QStringLiteral("pageSize"), QString::number(limit)});
    const ApiResponse reply = co_await deviceGet(QStringLiteral("/music/recently_collected"), query, cancelToken);
    co_return CollectListResponse::fromJson(reply.data);
}

QCoro::Task<RecentlyCollectedArtistsResponse> DeviceMusicHomeSummaryApi::loadFavoriteArtists(std::optional<CancelToken> cancelToken,
                                                                                           int limit)
{
    const QString ip = co_await localIp();
    QList<std::pair<QString, QString>> query;
    query.append({QStringLiteral("ip"), ip});
    query.append({QStringLiteral("page"), QStringLiteral("0")});
    query.append({QStringLiteral("pageSize"), QString::number(limit)});
    const ApiResponse reply = co_await deviceGet(QStringLiteral("/music/artist/recently_collected"), query, cancelToken);
    co_return RecentlyCollectedArtistsResponse::fromJson(reply.data);
}

MusicHomeSummaryRepository::MusicHomeSummaryRepository(std::unique_ptr<DeviceMusicHomeSummaryApi> api)
    : m_api(api ? std::move(api) : std::make_unique<DeviceMusicHomeSummaryApi>())
{
}

QCoro::Task<MusicHomeSummary> MusicHomeSummaryRepository::load(std::optional<CancelToken> cancelToken,
                                                               std::optional<ServiceCapabilities> capabilities)
{
    if (!capabilities || capabilities->supportsHttpMusicHomeSummaryV1()) {
        std::optional<MusicHomeSummary> summary;
        try {
            summary = co_await m_api->loadSummary(cancelToken, kLimit);
        } catch (const MusicHomeSummaryUnsupportedException &) {
            // Older firmware: the three separate calls below.
        }
        if (summary)
            co_return *summary;
    }
    co_return co_await _loadLegacySequential(cancelToken, kLimit);
}

QCoro::Task<MusicHomeSummary> MusicHomeSummaryRepository::_loadLegacySequential(std::optional<CancelToken> cancelToken, int limit)
{
    const RecentPlayedPage played = co_await m_api->loadRecentPlayed(cancelToken);
    const CollectListResponse collected = co_await m_api->loadRecentCollected(cancelToken, limit);
    if (collected.code != 1 && collected.code != 200)
        throw StateError(collected.message);
    const RecentlyCollectedArtistsResponse artists = co_await m_api->loadFavoriteArtists(cancelToken, limit);
    if (artists.code != 1 && artists.code != 200)
        throw StateError(artists.message);
    co_return MusicHomeSummary::legacy(artists.data, limit, collected.data, played.records);
}
