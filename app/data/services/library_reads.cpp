/*
 * Fetches library data from the device over HTTP and turns the JSON replies into models. Most
 * reads build a query with an empty "ip" entry and hand it to libraryGet, which finds the app
 * host's address, fills it in, sends the GET and checks the reply; the playlist reads use the
 * client's generic get, and the home summary sends its own request without an address. A reader
 * function then builds the model inside the same try block as the request, so a malformed reply is
 * handled like a failed request. The home summary, recently-played and recently-collected reads
 * can raise errors, while the reads built on readOrDefault and playlistGet log the failure and
 * return a fallback model.
 */
#include "data/services/api_library_support.h"
#include "core/utils/json_utils.h"
#include "core/utils/reply_bounds.h"
#include "data/services/library_client.h"

#include "data/models/json_value_readers.h"

#include <QtCore/QDateTime>

#include <stdexcept>

using namespace std::chrono;
using namespace apisupport;
using namespace apilibrary;

namespace {

using Query = QList<std::pair<QString, QString>>;

// Sent by nameQuery as the page size of the artist, album and genre lists, whose callers choose
// only the page number.
constexpr int kDetailPageSize = 200;

// A query with the app host's address filled in where its key "ip" stands.
Query withIp(Query query, const QString &ip)
{
    // The binding is a reference into this function's own copy of the query, so the caller's list
    // stays as it was. Entries are matched by key, so "ip" may stand anywhere, and a query without
    // that key passes through unchanged.
    for (auto &[key, value] : query)
        if (key == QLatin1String("ip"))
            value = ip;
    return query;
}

// Starts a query with an empty "ip" entry that withIp fills in once the address is known. For
// example, {{"limit", "20"}} gives ip="" followed by limit=20. Keys are read as Latin-1, so they
// must not hold other characters.
Query ipFirst(std::initializer_list<std::pair<const char *, QString>> rest)
{
    Query query{{QStringLiteral("ip"), QString()}};
    for (const auto &[key, value] : rest)
        query.append({QString::fromLatin1(key), value});
    return query;
}

QString replyPreview(const Json &reply) { return LibraryClient::_compactPreview(jsonText(reply)); }

ApiRequest listRequest(const QString &path, const Query &query, const std::optional<CancelToken> &token)
{
    ApiRequest request;
    request.path = path;
    request.query = query;
    request.cancelToken = token;
    // Song lists of the library: the pages of a large collection are larger than other replies.
    request.maxReplyBytes = ReplyBounds::kLibraryBytes;
    return request;
}

// The common road: the address, the GET, the reply through _handleResponse.
QCoro::Task<Json> libraryGet(LibraryClient &api, QString path, Query query, std::optional<CancelToken> token,
                             std::function<void(const QString &)> logRequest = {},
                             std::optional<milliseconds> receiveTimeout = std::nullopt)
{
    // Checked before the address lookup and again after it, because the token may be cancelled
    // while the coroutine is suspended. The request itself carries the token too, through
    // listRequest.
    LibraryClient::_throwIfCancelled(token);
    const QString localIp = co_await requireLocalIp(api.http());
    LibraryClient::_throwIfCancelled(token);
    // Runs when the address is known but nothing has been sent. An exception thrown here ends the
    // read without a request, which getRecentlyPlayedPage relies on for its limit check.
    if (logRequest)
        logRequest(localIp);
    // The parameters are taken by value and so live in the coroutine frame across the suspensions;
    // api is a reference and must outlive the whole read.
    ApiRequest request = listRequest(path, withIp(query, localIp), token);
    request.receiveTimeout = receiveTimeout;
    ApiResponse reply = co_await api.http().send(std::move(request));
    co_return api.http()._handleResponse(std::move(reply));
}

// The clock is read in milliseconds and scaled by 1000, so the last three digits of the middle
// part are always zero. At 1700000000123 ms with generation 4 the id is home-1700000000123000-4.
QString homeRequestId(int generation)
{
    return QStringLiteral("home-") + num(QDateTime::currentMSecsSinceEpoch() * 1000) + QLatin1Char('-') + num(generation);
}

ApiRequest homeSummaryRequest(int limit, int generation, const std::optional<CancelToken> &token)
{
    ApiRequest request;
    request.path = QStringLiteral("/music/home_summary");
    // The limit is clamped, not rejected: 0 becomes 1 and 50 becomes 20. The recently-played read
    // instead throws on a limit out of its range.
    request.addQuery(QStringLiteral("limit"), num(qBound(1, limit, 20)));
    request.headers.append({QByteArray("X-VLM-Request-Id"), homeRequestId(generation).toUtf8()});
    request.metadata.suppressApiCompatibilityNotification = true;
    request.sendTimeout = seconds(5);
    request.receiveTimeout = seconds(12);
    request.cancelToken = token;
    return request;
}

// What a failed home-summary request becomes: the unsupported error where the reply shows the
// endpoint to be missing, else the failure unchanged.
std::exception_ptr homeSummaryFailure(std::exception_ptr failure)
{
    // Rethrowing is how the stored exception's type is recovered. The result is returned as a
    // pointer, so the caller decides when to raise it.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiClientError &error) {
        // Cancellation is let through before the status and body are looked at, so it can never be
        // reported as a missing endpoint.
        if (error.kind() == ApiClientError::Kind::cancelled)
            return failure;
        const std::optional<int> status = error.statusCode();
        // An error body that is not a JSON object is replaced by an empty one, so the payload test
        // finds no marker and the status alone decides.
        Json body = parseJsonOrDiscarded(error.body());
        if (body.is_discarded() || !body.is_object())
            body = Json::object();
        // Either sign is enough. A 404 counts whatever its body says, and a 500 whose body holds
        // "code": 501 counts as well; a 500 without a marker stays the original failure.
        if ((status && (*status == 404 || *status == 501)) || LibraryClient::_isMusicHomeSummaryUnsupportedPayload(body))
            return std::make_exception_ptr(MusicHomeSummaryUnsupportedException(status));
        return failure;
    } catch (...) {
        return failure;
    }
}

MusicHomeSummary readHomeSummary(const ApiResponse &reply, const Json &body)
{
    if (!body.is_object())
        throwFormatError(QStringLiteral("首页音乐摘要响应格式错误"));
    // A reply that passed the client's checks may still say in its body that the endpoint is
    // unsupported, so this is tested before the model is built from it.
    if (LibraryClient::_isMusicHomeSummaryUnsupportedPayload(body))
        throw MusicHomeSummaryUnsupportedException(reply.statusCode);
    return MusicHomeSummary::fromResponseJson(body);
}

RecentPlayedPage readRecentPlayed(const Json &body)
{
    if (!body.is_object())
        throwFormatError(QStringLiteral("最近播放响应格式错误"));
    return RecentPlayedPage::fromResponseJson(body);
}

// Accepts 1 and 100 themselves; 0 and 101 throw. The call comes from the logRequest callback, so
// the address has already been looked up and the query built when a bad limit is refused.
void checkRecentPlayedLimit(int limit)
{
    if (limit < 1 || limit > 100)
        throw std::invalid_argument(QStringLiteral("Invalid argument (limit): 最近播放分页数量必须在一到一百之间: %1").arg(limit).toStdString());
}

Query recentPlayedQuery(int limit, const std::optional<QString> &cursor)
{
    // A cursor that is missing or only blanks is left out, which asks without a position.
    // Otherwise it is sent trimmed, so "  abc " goes out as "abc".
    Query query = ipFirst({{"limit", num(limit)}});
    if (cursor && !cursor->trimmed().isEmpty())
        query.append({QStringLiteral("cursor"), cursor->trimmed()});
    return query;
}

// The HTTP client's own failures; the other errors come from this side.
bool isClientError(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiClientError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Keeps only the text of the failure: the type, status and body of the original exception are not
// carried over. Cancellation must therefore be sorted out before this is called.
HttpException prefixed(const char *prefix, const std::exception_ptr &failure)
{
    return HttpException(QString::fromUtf8(prefix) + failureText(failure));
}

void logRecentPlayed(const RecentPlayedPage &page)
{
    logLine(QStringLiteral("获取最近播放列表成功，数量=") + num(page.records.size()) + QStringLiteral("，还有更多=")
            + (page.hasMore ? QStringLiteral("true") : QStringLiteral("false")));
}

// Logs as well as builds. It runs while the arguments of libraryGet are evaluated, so its line
// appears before the address lookup and even when the token is already cancelled.
Query recentlyCollectedQuery(const QString &artist, int page, int pageSize)
{
    logLine(QStringLiteral("获取最近收藏音乐列表 - artist: ") + artist + QStringLiteral(", page: ") + num(page) + QStringLiteral(", pageSize: ")
            + num(pageSize));
    return ipFirst({{"artist", artist}, {"page", num(page)}, {"pageSize", num(pageSize)}});
}

Query collectedArtistsQuery(int pageSize)
{
    logLine(QStringLiteral("获取最近收藏艺人列表 - page: 0, pageSize: ") + num(pageSize));
    return ipFirst({{"page", QStringLiteral("0")}, {"pageSize", num(pageSize)}});
}

void logReply(const char *prefix, const Json &body) { logLine(QString::fromUtf8(prefix) + replyPreview(body)); }

} // namespace

// Looks for any one of three markers: an errorCode, a code, or a message text. Used both on failed
// requests by homeSummaryFailure and on accepted replies by readHomeSummary, so a change here
// affects both paths.
bool LibraryClient::_isMusicHomeSummaryUnsupportedPayload(const Json &body)
{
    if (!body.is_object())
        return false;
    // The comparison ignores case, so "home_summary_unsupported" matches too. A null errorCode is
    // skipped and the later markers are still tried.
    if (const auto e = body.find("errorCode"); e != body.end() && !e->is_null()
        && JsonValueReaders::textForm(*e).toUpper() == QLatin1String("HOME_SUMMARY_UNSUPPORTED"))
        return true;
    if (const auto c = body.find("code"); c != body.end()) {
        // Comparing as a double accepts 501 and 501.0 alike. The string form below must be exactly
        // "501", without blanks.
        if (c->is_number() && c->get<double>() == 501)
            return true;
        if (c->is_string() && c->get<std::string>() == "501")
            return true;
    }
    // Only the one field that _readFirst returns is tested; the other message keys are not
    // searched after it.
    const Json *message = JsonValueReaders::_readFirst(body, {"message", "msg", "error"});
    if (!message)
        return false;
    const QString text = JsonValueReaders::textForm(*message).trimmed().toLower();
    // The text must be the whole phrase or the phrase followed by a colon. "Unknown Request Path:
    // /music/home_summary" matches after lowering, while "unknown request paths" does not.
    return text == QLatin1String("unknown request path") || text.startsWith(QLatin1String("unknown request path:"));
}

QCoro::Task<MusicHomeSummary> LibraryClient::getMusicHomeSummary(std::optional<CancelToken> cancelToken, int limit)
{
    _throwIfCancelled(cancelToken);
    std::exception_ptr failure;
    std::optional<ApiResponse> reply;
    try {
        // Only failures of send pass through homeSummaryFailure. What _handleResponse or
        // readHomeSummary throws further down reaches the caller as it is.
        reply = co_await m_http.send(homeSummaryRequest(limit, m_http.deviceEndpointGeneration(), cancelToken));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(homeSummaryFailure(failure));
    // The reply is not moved into _handleResponse, since readHomeSummary still reads its status
    // code for the unsupported error.
    co_return readHomeSummary(*reply, m_http._handleResponse(*reply));
}

QCoro::Task<RecentPlayedPage> LibraryClient::getRecentlyPlayedPage(int limit, std::optional<CancelToken> cancelToken, std::optional<QString> cursor)
{
    std::exception_ptr failure;
    try {
        const Json body = co_await libraryGet(*this, QStringLiteral("/music/recently_played"), recentPlayedQuery(limit, cursor), cancelToken,
                                              [limit](const QString &ip) {
                                                  logLine(QStringLiteral("获取最近播放列表，使用IP: ") + ip);
                                                  // Placed in the callback so that an invalid limit
                                                  // stops the read before the GET. The exception lands
                                                  // in the catch below and reaches the caller as a
                                                  // prefixed HttpException, not as
                                                  // std::invalid_argument.
                                                  checkRecentPlayedLimit(limit);
                                              });
        RecentPlayedPage page = readRecentPlayed(body);
        logRecentPlayed(page);
        co_return page;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cancellation keeps its own type and is not logged, so callers can tell it from a real
    // failure. Everything else, malformed replies included, is logged and wrapped.
    if (isCancellation(failure))
        std::rethrow_exception(failure);
    logFailure("获取最近播放列表失败: ", failure);
    throw prefixed("获取最近播放列表失败: ", failure);
}

QCoro::Task<CollectListResponse> LibraryClient::getRecentlyCollected(QString artist, int page, int pageSize,
                                                                  std::optional<CancelToken> cancelToken, bool throwOnError)
{
    std::exception_ptr failure;
    try {
        const Json body = co_await libraryGet(*this, QStringLiteral("/music/recently_collected"),
                                              recentlyCollectedQuery(artist, page, pageSize), cancelToken);
        logReply("获取最近收藏音乐列表响应: ", body);
        co_return CollectListResponse::fromJson(body);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cancellation is raised even when throwOnError is false; the empty default would otherwise
    // look like a finished read.
    if (isCancellation(failure))
        std::rethrow_exception(failure);
    // With throwOnError set, client errors leave here unlogged, while other errors are logged
    // below and then raised. Without it, both kinds are logged and the default reply is returned.
    // The order of these tests decides which failures appear in the log.
    if (isClientError(failure) && throwOnError)
        std::rethrow_exception(failure);
    logFailure("获取最近收藏音乐列表失败: ", failure);
    if (throwOnError)
        std::rethrow_exception(failure);
    co_return CollectListResponse::defaultValue();
}

QCoro::Task<RecentlyCollectedArtistsResponse> LibraryClient::getRecentlyCollectedArtists(std::optional<CancelToken> cancelToken, int pageSize)
{
    std::exception_ptr failure;
    try {
        const Json body = co_await libraryGet(*this, QStringLiteral("/music/artist/recently_collected"), collectedArtistsQuery(pageSize),
                                              cancelToken);
        logReply("获取最近收藏艺人列表响应: ", body);
        co_return RecentlyCollectedArtistsResponse::fromJson(body);
    } catch (...) {
        failure = std::current_exception();
    }
    // This read has no fallback: every failure is raised again, and only those that are not client
    // errors are logged first.
    if (!isClientError(failure))
        logFailure("获取最近收藏艺人列表失败: ", failure);
    std::rethrow_exception(failure);
}

namespace {

Query collectListQuery(const QString &detailInfo, int page, int type, std::optional<int> pageSize)
{
    logLine(QStringLiteral("获取收藏列表 - detailInfo: ") + detailInfo + QStringLiteral(", page: ") + num(page) + QStringLiteral(", pageSize: ")
            + (pageSize ? num(*pageSize) : QStringLiteral("null")) + QStringLiteral(", type: ") + num(type));
    Query query = ipFirst({{"detailInfo", detailInfo}, {"page", num(page)}});
    // A missing, zero or negative page size is left out of the query, although the log line above
    // still shows the value given, or "null" for none.
    if (pageSize && *pageSize > 0)
        query.append({QStringLiteral("pageSize"), num(*pageSize)});
    query.append({QStringLiteral("type"), num(type)});
    return query;
}

// The size key is a parameter because the album list spells it differently. With "albumname", "X",
// page 2 and "pagesize" the query is albumname=X, page=2, pagesize=200, and withIp fills the
// trailing "ip" entry later.
Query nameQuery(const char *nameKey, const QString &name, int page, const char *sizeKey)
{
    return Query{{QString::fromLatin1(nameKey), name},
                 {QStringLiteral("page"), num(page)},
                 {QString::fromLatin1(sizeKey), num(kDetailPageSize)},
                 {QStringLiteral("ip"), QString()}};
}

// The reads that never fail: any failure is logged with its prefix and gives the failure reply.
template <typename Record>
QCoro::Task<Record> readOrDefault(LibraryClient &api, QString path, Query query, const char *failurePrefix, Record fallback,
                                  std::function<Record(const Json &)> read, std::function<void(const QString &)> logRequest = {},
                                  std::optional<milliseconds> receiveTimeout = std::nullopt)
{
    std::exception_ptr failure;
    try {
        // No cancel token is passed, so callers of these reads have no way to cancel them through
        // this function.
        const Json body = co_await libraryGet(api, path, query, std::nullopt, logRequest, receiveTimeout);
        // Called inside the try, so an exception thrown by the reader also ends in the fallback.
        co_return read(body);
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(failurePrefix, failure);
    co_return fallback;
}

// The returned function stores only the pointer to the prefix, so the text must outlive it; string
// literals do. A null prefix skips the reply preview, as the artist, album and genre lists do.
std::function<CollectListResponse(const Json &)> collectListReader(const char *replyPrefix)
{
    return [replyPrefix](const Json &body) {
        if (replyPrefix)
            logLine(QString::fromUtf8(replyPrefix) + replyPreview(body));
        return CollectListResponse::fromJson(body);
    };
}

Query collectAlbumsQuery(int page, int type)
{
    logLine(QStringLiteral("获取收藏专辑/艺人列表 - type: ") + num(type) + QStringLiteral(", page: ") + num(page));
    return ipFirst({{"type", num(type)}, {"page", num(page)}});
}

CollectAlbumsResponse readCollectAlbums(const Json &body)
{
    logReply("获取收藏专辑/艺人列表响应: ", body);
    return CollectAlbumsResponse::fromJson(body);
}

Query overviewQuery() { return ipFirst({{"limit", QStringLiteral("20")}}); }

MusicLibraryOverviewResponse readOverview(const Json &body)
{
    // The format error is caught in readOrDefault, so callers of getMusicLibraryOverview receive
    // the failure model and the text goes to the log.
    if (!body.is_object())
        throwFormatError(QStringLiteral("音乐库概览响应格式错误"));
    return MusicLibraryOverviewResponse::fromJson(body);
}

} // namespace

// The query, and with it the request's log line, is made before readOrDefault starts, so that line
// is written even if the address lookup then fails.
QCoro::Task<CollectListResponse> LibraryClient::getCollectList(QString detailInfo, int page, int type, std::optional<int> pageSize)
{
    co_return co_await readOrDefault<CollectListResponse>(*this, QStringLiteral("/music/collect_list"),
                                                          collectListQuery(detailInfo, page, type, pageSize), "获取收藏列表失败: ",
                                                          CollectListResponse::defaultValue(), collectListReader("获取收藏列表响应: "));
}

QCoro::Task<CollectAlbumsResponse> LibraryClient::getCollectAlbums(int page, int type)
{
    // The device spells the path without the second "a".
    co_return co_await readOrDefault<CollectAlbumsResponse>(*this, QStringLiteral("/music/collect_lbums"), collectAlbumsQuery(page, type),
                                                            "获取收藏专辑/艺人列表失败: ", CollectAlbumsResponse::defaultValue(),
                                                            &readCollectAlbums);
}

QCoro::Task<CollectListResponse> LibraryClient::getArtistMusicList(QString artistName, int page)
{
    co_return co_await readOrDefault<CollectListResponse>(*this, QStringLiteral("/music/artistsagg/artist"),
                                                          nameQuery("artistname", artistName, page, "pageSize"), "获取艺人详情音乐列表失败: ",
                                                          CollectListResponse::defaultValue(), collectListReader(nullptr));
}

QCoro::Task<CollectListResponse> LibraryClient::getAlbumMusicList(QString albumName, int page)
{
    // The album list alone takes its page size as "pagesize".
    co_return co_await readOrDefault<CollectListResponse>(*this, QStringLiteral("/music/artistsagg/album"),
                                                          nameQuery("albumname", albumName, page, "pagesize"), "获取专辑音乐详情列表失败: ",
                                                          CollectListResponse::defaultValue(), collectListReader(nullptr));
}

QCoro::Task<CollectListResponse> LibraryClient::getGenreCategoryMusicList(QString jsonKey, int page)
{
    co_return co_await readOrDefault<CollectListResponse>(*this, QStringLiteral("/music/genrecategory/categorymusiclist"),
                                                          nameQuery("jsonKey", jsonKey, page, "pageSize"), "获取风格分类音乐列表失败: ",
                                                          CollectListResponse::defaultValue(), collectListReader(nullptr));
}

// Falls back to failure(), where the other reads here that swallow errors fall back to
// defaultValue(). The empty function means no request logging; it is there to reach the last
// parameter, the receive timeout of 15 seconds.
QCoro::Task<MusicLibraryOverviewResponse> LibraryClient::getMusicLibraryOverview()
{
    co_return co_await readOrDefault<MusicLibraryOverviewResponse>(*this, QStringLiteral("/music/library_overview"),
                                                                   overviewQuery(), "获取音乐库概览失败: ",
                                                                   MusicLibraryOverviewResponse::failure(), &readOverview,
                                                                   std::function<void(const QString &)>(), seconds(15));
}

namespace {

// The playlist reads go through the generic get, whose failures carry the HTTP-error texts.
template <typename Record>
QCoro::Task<Record> playlistGet(LibraryClient &api, QString path, std::function<Query(const QString &)> query,
                                std::function<Record(const Json &)> read, const char *failurePrefix, Record fallback)
{
    std::exception_ptr failure;
    try {
        // The query is a function of the address here, because get is handed a finished query and
        // withIp is not involved. A failed lookup is inside the try and gives the fallback like
        // the other failures.
        const QString localIp = co_await requireLocalIp(api.http());
        const Json body = co_await api.http().get(path, query(localIp));
        co_return read(body);
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(failurePrefix, failure);
    co_return fallback;
}

Query playlistsQuery(const QString &ip)
{
    logLine(QStringLiteral("开始获取歌单列表，使用本地IP: ") + ip);
    return Query{{QStringLiteral("ip"), ip}};
}

PlaylistResponse readPlaylists(const Json &body)
{
    logReply("获取歌单列表成功，响应: ", body);
    return PlaylistResponse::fromJson(body);
}

// The values are captured by copy because the returned function runs after this call has ended,
// once playlistGet has the address. Capturing playListId or page by reference would leave them
// dangling.
std::function<Query(const QString &)> playlistDetailsQuery(qint64 playListId, const QString &playListName, int page)
{
    return [playListId, playListName, page](const QString &ip) {
        logLine(QStringLiteral("开始获取歌单详情 - playListId: ") + num(playListId) + QStringLiteral(", playListName: ") + playListName
                + QStringLiteral(", page: ") + QString::number(page) + QStringLiteral(", ip: ") + ip);
        return Query{{QStringLiteral("ip"), ip},
                     {QStringLiteral("playListId"), num(playListId)},
                     {QStringLiteral("playListName"), playListName},
                     {QStringLiteral("page"), QString::number(page)}};
    };
}

} // namespace

QCoro::Task<PlaylistResponse> LibraryClient::getPlaylistList()
{
    co_return co_await playlistGet<PlaylistResponse>(*this, QStringLiteral("/music/all/playlists"), &playlistsQuery, &readPlaylists,
                                                     "获取歌单列表失败: ", PlaylistResponse::defaultValue());
}

// Fetches a single page; callers ask for further pages themselves. An error gives the default
// reply, so it cannot be told from a real reply with the same content except through the log.
QCoro::Task<CollectListResponse> LibraryClient::getPlaylistDetails(qint64 playListId, QString playListName, int page)
{
    co_return co_await playlistGet<CollectListResponse>(*this, QStringLiteral("/music/all/playlists/details"),
                                                        playlistDetailsQuery(playListId, playListName, page),
                                                        collectListReader("获取歌单详情成功，响应: "), "获取歌单详情失败: ",
                                                        CollectListResponse::defaultValue());
}

// Sends no request. The reads above go through m_http and none of them touches m_playback.
LibraryClient::LibraryClient(DeviceHttpClient &http, PlaybackClient &playback)
    : m_http(http)
    , m_playback(playback)
{
}
