/*
 * Searches the device's library for songs, albums and artists by keyword, gathering paged replies
 * into one list of typed records. The public searches build a fixed query and hand it to
 * walkSearch, which fetches a page body, has a pool thread parse it and build the records, then
 * decides from the page's paging fields whether to go on. Offset and limit are rewritten in the
 * query for each request, while keyword and source stay as they were. Errors travel up as
 * exceptions to the public searches, which log them and return an empty list unless the caller of
 * the singles search asked for them.
 */
#include "data/services/library_client.h"
#include "core/utils/json_utils.h"
#include "core/utils/reply_bounds.h"
#include "data/models/json_value_readers.h"
#include "data/services/api_client_support.h"
#include "core/utils/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

// Both the page size a walk asks for and the ceiling _normalizeSearchLimit applies to other
// limits.
constexpr int kSearchPageLimit = 300;
// Ends a walk even when the device keeps reporting further pages.
constexpr int kMaxSearchPages = 100;

// The first "offset" entry decides; a missing entry or text that is not a whole number starts the
// walk at 0.
qint64 queryOffset(const LibraryClient::SearchQuery &query)
{
    for (const auto &[key, value] : query) {
        if (key == QLatin1String("offset"))
            return LibraryClient::_toInt(Json(value.toStdString()), 0);
    }
    return 0;
}

// Works on its own copy, so the caller's query is unchanged. An existing key keeps its position
// and is not added a second time.
LibraryClient::SearchQuery withValue(LibraryClient::SearchQuery query, const QString &key, const QString &value)
{
    for (auto &entry : query) {
        if (entry.first == key) {
            entry.second = value;
            return query;
        }
    }
    query.append({key, value});
    return query;
}

LibraryClient::SearchQuery pageQuery(const LibraryClient::SearchQuery &fixed, qint64 offset, int limit)
{
    return withValue(withValue(fixed, QStringLiteral("offset"), QString::number(offset)), QStringLiteral("limit"), QString::number(limit));
}

LibraryClient::SearchQuery fixedQuery(const QString &keyword, const std::optional<QString> &source)
{
    LibraryClient::SearchQuery q;
    q.append({QStringLiteral("keyword"), keyword});
    if (source)
        q.append({QStringLiteral("source"), *source});
    // Starting offset read by queryOffset; pageQuery replaces it in place for later pages.
    q.append({QStringLiteral("offset"), QStringLiteral("0")});
    return q;
}

QString singlesFailed(const QString &source) { return QStringLiteral("搜索单曲失败(") + source + QStringLiteral("): "); }

// A JSON body as the client reads one: a body that is not JSON becomes its text, an empty one null.
Json decodeBody(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return Json();
    Json body = parseJsonOrDiscarded(bytes);
    if (body.is_discarded())
        return Json(QString::fromUtf8(bytes).toStdString());
    return body;
}

// One page of a walk, read into records.
template <typename Record>
struct RecordPage {
    QList<Record> items;
    bool hasMore = false;
    // Where the device says the next page starts; 0 or less ends the walk.
    qint64 nextOffset = 0;
    // Total hits as reported; 0 or less switches off the walk's check against it.
    qint64 total = 0;
    QString failure;  // the record reader's error, when one failed
};

// Decodes a page and reads its records on a worker thread, so a walk of many large pages leaves
// the UI thread free.
template <typename Record>
QCoro::Task<RecordPage<Record>> readPageOffThread(QByteArray bytes, int limit, qint64 offset)
{
    // The job owns its bytes and numbers by value, so it does not depend on this coroutine's frame
    // while it runs. Errors are caught inside it and returned as text, because QtConcurrent would
    // deliver an exception not derived from QException as a QUnhandledException, hiding the
    // message.
    QFuture<RecordPage<Record>> reading = QtConcurrent::run(WorkerPool::instance(), [bytes = std::move(bytes), limit, offset] {
        RecordPage<Record> page;
        try {
            LibraryClient::_SearchPageResult r = LibraryClient::_parseSearchPageResult(decodeBody(bytes), limit, offset);
            page.hasMore = r.hasMore;
            page.nextOffset = r.nextOffset;
            page.total = r.total;
            page.items.reserve(r.items.size());
            for (const Json &item : std::as_const(r.items))
                page.items.append(Record::fromJson(item));
        } catch (const std::exception &error) {
            // One unreadable record fails the whole page, so the records read before it are
            // dropped too.
            page.items.clear();
            page.failure = errorText(error);
        }
        return page;
    });
    co_return co_await reading;
}

// Walks the device's offset paging: at most 100 pages of 300, ending at the last page, at a
// non-advancing or out-of-range next offset, or (maxItems above 0) once it holds that many.
template <typename Record>
QCoro::Task<QList<Record>> walkSearch(LibraryClient &api, QString path, std::optional<CancelToken> cancelToken,
                                      LibraryClient::SearchQuery fixed, int maxItems, std::function<void(const QList<Record> &)> onPage)
{
    // The client is held by reference across every suspension, so it must outlive the walk.
    QList<Record> result;
    qint64 offset = queryOffset(fixed);
    const int limit = LibraryClient::_normalizeSearchLimit(kSearchPageLimit);
    for (int page = 0; page < kMaxSearchPages; ++page) {
        LibraryClient::_throwIfCancelled(cancelToken);
        QByteArray body = co_await api._fetchSearchPageBody(path, cancelToken, limit, pageQuery(fixed, offset, limit));
        RecordPage<Record> r = co_await readPageOffThread<Record>(std::move(body), limit, offset);
        if (!r.failure.isEmpty())
            throw std::invalid_argument(r.failure.toStdString());
        // A cancellation while the page was read ends the walk as one during the request would.
        LibraryClient::_throwIfCancelled(cancelToken);
        // Pages are added whole, and the cap is tested afterwards without trimming: with maxItems
        // 50 and a first page of 300 records, all 300 are returned. The page that ends the walk
        // has by then also reached onPage.
        result.append(r.items);
        if (onPage && !r.items.isEmpty())
            onPage(r.items);
        if (maxItems > 0 && result.size() >= maxItems)
            break;
        // The next offset must move forward, or the same page would be requested again until the
        // page cap.
        if (!r.hasMore || r.nextOffset <= 0 || offset >= r.nextOffset)
            break;
        // Applies even when hasMore is true: with a total of 450, a next offset of 300 continues
        // and one of 600 stops.
        if (r.total > 0 && r.nextOffset >= r.total)
            break;
        offset = r.nextOffset;
    }
    co_return result;
}

} // namespace

// Zero and negative limits become 100, and larger ones are capped: 500 becomes 300, 40 stays 40.
int LibraryClient::_normalizeSearchLimit(int limit)
{
    if (limit <= 0)
        return 100;
    return std::min(limit, kSearchPageLimit);
}

// Any string other than "true", in whatever case, counts as false, including "1"; the fallback
// serves only null, arrays and objects.
bool LibraryClient::_toBoolWithFallback(const Json &value, bool fallback)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).toLower() == QLatin1String("true");
    if (value.is_number())
        return value.get<double>() != 0;
    return fallback;
}

// Strings may carry surrounding spaces, so " 300 " gives 300, but "12.5" and "abc" give the
// fallback, as do null, booleans, arrays and objects.
qint64 LibraryClient::_toInt(const Json &value, qint64 fallback)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return JsonValueReaders::truncateReal(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        const qint64 v = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? v : fallback;
    }
    return fallback;
}

LibraryClient::_SearchPageResult LibraryClient::_parseSearchPageResult(const Json &body, int limit, qint64 offset)
{
    Q_UNUSED(offset);
    // A body that is not an object, such as the text or null made by decodeBody, yields the empty
    // result instead of an error.
    if (!body.is_object() || !hasNumberCodeOneOr200(body))
        return _SearchPageResult::empty();
    const auto data = body.find("data");
    if (data == body.end() || !data->is_array())
        return _SearchPageResult::empty();
    _SearchPageResult r;
    // Entries that are not objects are skipped, so the item count used below can be smaller than
    // the array.
    for (const Json &item : *data) {
        if (item.is_object())
            r.items.append(item);
    }
    const auto pagination = body.find("pagination");
    if (pagination != body.end() && pagination->is_object()) {
        const Json none;
        // Returns a reference to avoid copying; a missing field refers to the local null, which
        // makes the converters use their fallbacks.
        const auto field = [&](const char *key) -> const Json & {
            const auto it = pagination->find(key);
            return it == pagination->end() ? none : *it;
        };
        // Without a usable hasMore, a full page suggests more: at limit 300, 300 kept items give
        // true and 299 give false.
        r.hasMore = _toBoolWithFallback(field("hasMore"), r.items.size() >= limit);
        r.nextOffset = _toInt(field("nextOffset"), 0);
        r.total = _toInt(field("total"), r.items.size());
    } else {
        r.total = r.items.size();
    }
    return r;
}

QCoro::Task<QByteArray> LibraryClient::_fetchSearchPageBody(QString path, std::optional<CancelToken> cancelToken, int limit, SearchQuery query)
{
    _throwIfCancelled(cancelToken);
    const int normalized = _normalizeSearchLimit(limit);
    ApiRequest request;
    request.path = path;
    // The normalized limit overrides whatever limit the query already carried.
    request.query = withValue(query, QStringLiteral("limit"), QString::number(normalized));
    request.cancelToken = cancelToken;
    // The body is decoded by the caller, off the UI thread.
    request.replyType = ApiRequest::ReplyType::bytes;
    request.maxReplyBytes = ReplyBounds::kLibraryBytes;
    std::optional<ApiResponse> response;
    std::optional<ApiClientError> failure;
    try {
        response = co_await m_http.send(std::move(request));
    } catch (const ApiClientError &error) {
        failure = error;
    }
    // A cancellation passes on as it is, so a caller can tell it from other failures.
    if (failure && failure->kind() == ApiClientError::Kind::cancelled)
        throw *failure;
    // The response is set only when send returned, so the dereference below relies on _handleError
    // throwing.
    if (failure)
        m_http._handleError(*failure);
    m_http._handleResponse(*response);
    co_return std::move(response->rawBody);
}

// With propagateErrors false, a failure on a later page also discards the songs already gathered,
// and the caller gets an empty list.
QCoro::Task<QList<MusicModel>> LibraryClient::searchSinglesBySource(QString keyword, QString source, std::optional<CancelToken> cancelToken,
                                                                 bool propagateErrors, int maxItems)
{
    try {
        QList<MusicModel> songs = co_await walkSearch<MusicModel>(*this, QStringLiteral("/search/music/single"), cancelToken,
                                                                  fixedQuery(keyword, source), maxItems, {});
        co_return songs;
    } catch (const std::exception &error) {
        logJoined(singlesFailed(source), errorText(error));
        if (propagateErrors)
            throw;
    }
    co_return QList<MusicModel>();
}

QCoro::Task<QList<AlbumItem>> LibraryClient::searchAlbumsByKeyword(QString keyword, std::optional<CancelToken> cancelToken,
                                                                 std::function<void(const QList<AlbumItem> &)> onPage)
{
    try {
        // A maxItems of 0 means no cap on records, leaving the paging checks and the page cap to
        // end the walk.
        QList<AlbumItem> albums = co_await walkSearch<AlbumItem>(*this, QStringLiteral("/search/music/albums"), cancelToken,
                                                                 fixedQuery(keyword, std::nullopt), 0, std::move(onPage));
        co_return albums;
    } catch (const std::exception &error) {
        // Logged so that a failed search is not mistaken for one without hits.
        logJoined(QStringLiteral("搜索专辑失败: "), errorText(error));
    }
    // Pages already given to onPage are not withdrawn: if the third page fails, the callback may
    // have seen two pages although the returned list is empty.
    co_return QList<AlbumItem>();
}

QCoro::Task<QList<ArtistItem>> LibraryClient::searchArtistsByKeyword(QString keyword, std::optional<CancelToken> cancelToken,
                                                                   std::function<void(const QList<ArtistItem> &)> onPage)
{
    try {
        // No source is passed, so the query leaves that key out instead of sending it empty.
        QList<ArtistItem> artists = co_await walkSearch<ArtistItem>(*this, QStringLiteral("/search/music/artists"), cancelToken,
                                                                    fixedQuery(keyword, std::nullopt), 0, std::move(onPage));
        co_return artists;
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("搜索艺人失败: "), errorText(error));
    }
    co_return QList<ArtistItem>();
}
