// The catalogue reads of KugouMusicHomeService: home, categories, curated albums, albums,
// playlists, singers and search.
#include "kugoumusic/data/services/kugou_catalogue_reads.h"

#include "core/utils/flag_text.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_catalogue_parsers.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_signed_request.h"

#include <QtCore/QDateTime>

using namespace KugouCatalogueParsers;
using namespace KugouOpenApiValues;
using Json = nlohmann::ordered_json;

namespace {

QString path(const char *p) { return QString::fromLatin1(p); }

QString keysOf(const Json &data)
{
    QStringList keys;
    if (data.is_object()) {
        for (auto it = data.begin(); it != data.end(); ++it)
            keys << QString::fromStdString(it.key());
    }
    return QLatin1Char('[') + keys.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The bodies of a category read: the id as a number where it is one, then as text, under each key.
std::vector<Json> categoryBodies(const QString &id, int page, int size)
{
    const std::optional<qint64> number = _integerOf(id);
    std::vector<Json> bodies;
    for (const char *key : {"category_id", "categoryId"}) {
        if (number) {
            Json body = KugouSignedRequest::buildCommonPayload();
            body[key] = *number;
            body["page"] = page;
            body["size"] = size;
            bodies.push_back(std::move(body));
        }
        Json body = KugouSignedRequest::buildCommonPayload();
        body[key] = id.toStdString();
        body["page"] = page;
        body["size"] = size;
        bodies.push_back(std::move(body));
    }
    return bodies;
}

template <class T>
QList<T> parseNamed(const Json &list, T (*parse)(const Json &), QString T::*name)
{
    QList<T> out;
    for (const Json &element : list) {
        T record = parse(element);
        if (!(record.*name).isEmpty())
            out.append(std::move(record));
    }
    return out;
}

// A candidate read that takes any reply: a Step of the named records of the first list under one of keys.
template <class Step, class T>
auto namedListRead(KeyList keys, T (*parse)(const Json &), QString T::*name)
{
    return [keys, parse, name](const Json &data, std::size_t) { return Step{parseNamed(_asListOfMaps(_firstValue(data, keys)), parse, name)}; };
}

} // namespace

template <class T>
QCoro::Task<T> KugouCatalogueReads::_postCandidates(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path,
                                                      std::vector<Json> bodies, QString fallbackMessage,
                                                      std::function<CandidateStep<T>(const Json &, std::size_t)> read)
{
    std::optional<T> declined;
    std::exception_ptr lastFailure;
    bool lastExpected = false;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        try {
            // The reply's records are read where it is decoded: on a worker thread for a long one.
            auto stepRead = std::make_shared<std::optional<CandidateStep<T>>>();
            const std::function<void(Json &)> reader = [stepRead, read, i](Json &data) { stepRead->emplace(read(data, i)); };
            QCoro::Task<> posting = _postReading(client, limits, path, std::move(bodies[i]), fallbackMessage, reader);
            co_await std::move(posting);
            CandidateStep<T> step = std::move(stepRead->value());
            if (step.accept)
                co_return std::move(step.result);
            if (!declined)
                declined.emplace(std::move(step.result));
            continue;
        } catch (const ServiceError &) {
            lastFailure = std::current_exception();
            lastExpected = true;
        } catch (const HttpException &) {
            lastFailure = std::current_exception();
            lastExpected = true;
        } catch (const TimeoutException &) {
            lastFailure = std::current_exception();
            lastExpected = true;
        } catch (...) {
            lastFailure = std::current_exception();
            lastExpected = false;
        }
    }
    if (declined)
        co_return std::move(*declined);
    if (lastFailure && lastExpected)
        std::rethrow_exception(lastFailure);
    throw HttpException(fallbackMessage);
}

QCoro::Task<KugouHomeRecommendPayload> KugouCatalogueReads::_fetchHomeRecommend()
{
    const auto keepAlive = weak_from_this().lock();
    const Json data = co_await _post(m_client, m_limits, path(KugouOpenApiPaths::recommendHome), _buildCommonPayload(),
                                     QStringLiteral("推荐页数据加载失败"));
    co_return _parseHomeRecommend(data);
}

QCoro::Task<QList<KugouCategory>> KugouCatalogueReads::_fetchCategoryList()
{
    const auto keepAlive = weak_from_this().lock();
    const Json data = co_await _post(m_client, m_limits, path(KugouOpenApiPaths::categoryList), _buildPagedPayload(1, 200),
                                     QStringLiteral("分类曲库加载失败"));
    const Json entries = _extractCategoryMaps(data);
    bool hasDsd = false;
    QStringList names;
    for (const Json &entry : entries) {
        const QString name = _readString(entry, {"name", "title"});
        if (name.compare(QLatin1String("dsd"), Qt::CaseInsensitive) == 0)
            hasDsd = true;
        if (!name.isEmpty())
            names << name;
    }
    LogUtils::i(QStringLiteral("[KugouCategory] page=1 size=200 parsed=") + QString::number(entries.size()) + QStringLiteral(" keys=")
                + keysOf(data) + QStringLiteral(" hasDsd=") + flagText(hasDsd) + QStringLiteral(" names=[") + names.join(QStringLiteral(", "))
                + QLatin1Char(']'));
    if (entries.empty())
        LogUtils::w(QStringLiteral("[KugouCategory] empty response payload: ") + _logDump(data));
    QList<KugouCategory> out;
    for (const Json &entry : entries)
        out.append(_parseCategory(entry));
    co_return out;
}

QCoro::Task<QList<KugouSong>> KugouCatalogueReads::_fetchCategorySongs(QString categoryId, int page, int size)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = categoryId.trimmed();
    if (id.isEmpty())
        co_return QList<KugouSong>();
    const auto read = namedListRead<CandidateStep<QList<KugouSong>>>({"songs", "list", "song_list", "songList", "items"}, &_parseCategorySong, &KugouSong::songName);
    QCoro::Task<QList<KugouSong>> task = _postCandidates<QList<KugouSong>>(m_client, m_limits, path(KugouOpenApiPaths::categorySongs), categoryBodies(id, page, size), QStringLiteral("分类歌曲加载失败"), read);
    co_return co_await std::move(task);
}

QCoro::Task<QList<KugouAlbum>> KugouCatalogueReads::_fetchCategoryAlbums(QString categoryId, int page, int size)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = categoryId.trimmed();
    if (id.isEmpty())
        co_return QList<KugouAlbum>();
    const auto read = namedListRead<CandidateStep<QList<KugouAlbum>>>({"albums", "list", "album_list", "albumList", "items"}, &_parseCategoryAlbum, &KugouAlbum::albumName);
    QCoro::Task<QList<KugouAlbum>> task = _postCandidates<QList<KugouAlbum>>(m_client, m_limits, path(KugouOpenApiPaths::categoryAlbums), categoryBodies(id, page, size), QStringLiteral("分类专辑加载失败"), read);
    co_return co_await std::move(task);
}

QCoro::Task<QList<KugouFeaturedAlbumTagGroup>> KugouCatalogueReads::_fetchFeaturedAlbumTagGroups()
{
    const auto keepAlive = weak_from_this().lock();
    const Json data = co_await _post(m_client, m_limits, path(KugouOpenApiPaths::perfectionAlbumTags), _buildCommonPayload(),
                                     QStringLiteral("甄选专辑标签加载失败"));
    const Json list = _readList(data, {"list", "tag_groups", "tagGroups", "groups", "tags"});
    LogUtils::i(QStringLiteral("[KugouFeaturedTags] groups=") + QString::number(list.size()) + QStringLiteral(" keys=") + keysOf(data));
    if (list.empty())
        LogUtils::w(QStringLiteral("[KugouFeaturedTags] empty response payload: ") + _logDump(data));
    QList<KugouFeaturedAlbumTagGroup> out;
    for (const Json &entry : list) {
        KugouFeaturedAlbumTagGroup group = _parseFeaturedAlbumTagGroup(entry);
        if (!group.tags.isEmpty())
            out.append(std::move(group));
    }
    co_return out;
}

Json KugouCatalogueReads::_buildFeaturedTagFilterPayload(const KugouFeaturedAlbumFilters &filters)
{
    Json groupIds = Json::array();
    Json tagIds = Json::array();
    for (const auto &[group, tags] : filters) {
        QStringList kept;
        for (const QString &tag : tags) {
            const QString trimmed = tag.trimmed();
            if (!trimmed.isEmpty())
                kept << trimmed;
        }
        const std::optional<qint64> id = _integerOf(group.trimmed());
        if (!id || kept.isEmpty())
            continue;
        groupIds.push_back(*id);
        tagIds.push_back(kept.join(QLatin1Char(',')).toStdString());
    }
    Json out = Json::object();
    if (!groupIds.empty() && !tagIds.empty()) {
        out["type_ids"] = std::move(groupIds);
        out["type_ids_children"] = std::move(tagIds);
    }
    return out;
}

QCoro::Task<KugouFeaturedAlbumPayload> KugouCatalogueReads::_fetchFeaturedAlbums(int page, KugouFeaturedAlbumFilters filters)
{
    const auto keepAlive = weak_from_this().lock();
    const Json filter = _buildFeaturedTagFilterPayload(filters);
    Json body = _buildPagedPayload(page, 20);
    for (auto it = filter.begin(); it != filter.end(); ++it)
        body[it.key()] = it.value();
    const Json data = co_await _post(m_client, m_limits, path(KugouOpenApiPaths::perfectionAlbumSearch), std::move(body),
                                     QStringLiteral("甄选专辑加载失败"));
    const Json list = _readList(data, {"list", "album_list", "albumList", "albums"});
    KugouFeaturedAlbumPayload out;
    out.total = _readInt(data, {"total", "count"});
    QStringList names;
    for (std::size_t i = 0; i < list.size() && i < 4; ++i) {
        const QString name = _readString(_mergedItem(list.at(i), {"base", "album", "info"}), {"album_name", "albumName", "name"});
        if (!name.isEmpty())
            names << name;
    }
    LogUtils::i(QStringLiteral("[KugouFeatured] page=") + QString::number(page) + QStringLiteral(" size=20 filters=") + _logDump(filter)
                + QStringLiteral(" parsed=") + QString::number(list.size()) + QStringLiteral(" total=") + QString::number(out.total)
                + QStringLiteral(" keys=") + keysOf(data) + QStringLiteral(" names=[") + names.join(QStringLiteral(", ")) + QLatin1Char(']'));
    if (list.empty())
        LogUtils::w(QStringLiteral("[KugouFeatured] empty response payload: ") + _logDump(data));
    for (const Json &entry : list)
        out.albums.append(_parseFeaturedAlbum(entry));
    co_return out;
}

QCoro::Task<KugouAlbumDetail> KugouCatalogueReads::_fetchAlbumDetail(QString albumId, int page)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = albumId.trimmed();
    if (id.isEmpty())
        throw HttpException(QStringLiteral("专辑信息错误"));
    const int first = page < 1 ? 1 : page;
    std::vector<int> pages{first};
    if (first == 1)
        pages.push_back(0);
    std::vector<Json> bodies;
    std::vector<int> bodyPages;
    for (int candidate : pages) {
        for (const char *key : {"album_id", "albumId"}) {
            Json body = _buildCommonPayload();
            body[key] = id.toStdString();
            body["page"] = candidate;
            body["size"] = 20;
            bodies.push_back(std::move(body));
            bodyPages.push_back(candidate);
        }
    }
    const std::function<CandidateStep<KugouAlbumDetail>(const Json &, std::size_t)> read =
        [id, bodyPages](const Json &data, std::size_t index) {
            const int bodyPage = bodyPages.at(index);
            LogUtils::i(QStringLiteral("[KugouAlbumDetail][Raw] albumId=") + id + QStringLiteral(" page=") + QString::number(bodyPage)
                        + QStringLiteral(" raw=") + _logDump(data));
            const Json album = _albumObject(data);
            const Json songs = _albumSongMaps(album);
            LogUtils::i(QStringLiteral("[KugouAlbumDetail][QualityData] ") + _logDump(_albumQualityData(id, bodyPage, album, songs)));
            KugouAlbumDetail payload = _parseAlbumDetail(album, songs);
            const bool hasSongs = !payload.songs.isEmpty();
            return CandidateStep<KugouAlbumDetail>{std::move(payload), hasSongs};
        };
    QCoro::Task<KugouAlbumDetail> task = _postCandidates<KugouAlbumDetail>(m_client, m_limits, path(KugouOpenApiPaths::albumSongs), std::move(bodies), QStringLiteral("专辑加载失败"), read);
    co_return co_await std::move(task);
}

QCoro::Task<QList<KugouPlaylistSong>> KugouCatalogueReads::_fetchPlaylistSongsPreview(QString playlistId, int size, int beginIdx,
                                                                                         int sort)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        co_return QList<KugouPlaylistSong>();
    std::vector<Json> bodies;
    const std::pair<const char *, const char *> shapes[] = {{"begin_idx", "sort"}, {"begin_idx", "algo_sort"}, {"beginIdx", "sort"}};
    for (const auto &[beginKey, sortKey] : shapes) {
        Json body = _buildCommonPayload();
        body["playlist_id"] = id.toStdString();
        body[beginKey] = beginIdx;
        body["size"] = size;
        body[sortKey] = sort;
        bodies.push_back(std::move(body));
    }
    const auto read = namedListRead<CandidateStep<QList<KugouPlaylistSong>>>({"songs", "list", "song_list", "songList"}, &_parsePlaylistSong, &KugouPlaylistSong::songName);
    QCoro::Task<QList<KugouPlaylistSong>> task = _postCandidates<QList<KugouPlaylistSong>>(m_client, m_limits, path(KugouOpenApiPaths::playlistSongs), std::move(bodies), QStringLiteral("歌单歌曲加载失败"), read);
    co_return co_await std::move(task);
}

QCoro::Task<QList<KugouPlaylistSong>> KugouCatalogueReads::_fetchPlaylistSongs(int beginIdx, QString playlistId, int sort)
{
    return _fetchPlaylistSongsPreview(std::move(playlistId), 40, beginIdx, sort);
}

QCoro::Task<KugouSingerProfile> KugouCatalogueReads::_fetchSingerInfo(QString singerId)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = singerId.trimmed();
    if (id.isEmpty())
        throw HttpException(QStringLiteral("歌手信息错误"));
    std::vector<Json> bodies;
    for (const char *key : {"singer_ids", "singerIds"}) {
        Json body = _buildCommonPayload();
        body[key] = Json::array({id.toStdString()});
        bodies.push_back(std::move(body));
    }
    for (const char *key : {"singer_id", "singerId"}) {
        Json body = _buildCommonPayload();
        body[key] = id.toStdString();
        bodies.push_back(std::move(body));
    }
    const std::function<CandidateStep<KugouSingerProfile>(const Json &, std::size_t)> read =
        [id](const Json &data, std::size_t) {
                                                               return CandidateStep<KugouSingerProfile>{
                                                                   _parseSingerInfo(_resolveSingerInfoMap(data, id))};
                                                           };
    QCoro::Task<KugouSingerProfile> task = _postCandidates<KugouSingerProfile>(m_client, m_limits, path(KugouOpenApiPaths::singerInfos), std::move(bodies),
                                                           QStringLiteral("歌手信息加载失败"), read);
    co_return co_await std::move(task);
}

namespace {

std::vector<Json> singerPageBodies(const QString &id, int page, int size, int sort)
{
    std::vector<Json> bodies;
    for (const char *key : {"singer_id", "singerId"}) {
        Json body = KugouSignedRequest::buildCommonPayload();
        body[key] = id.toStdString();
        body["page"] = page;
        body["size"] = size;
        body["sort"] = sort;
        bodies.push_back(std::move(body));
    }
    return bodies;
}

} // namespace

QCoro::Task<KugouSingerSongsPayload> KugouCatalogueReads::_fetchSingerHotSongsPayload(int page, QString singerId, int size, int sort)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = singerId.trimmed();
    if (id.isEmpty())
        co_return KugouSingerSongsPayload();
    const std::function<CandidateStep<KugouSingerSongsPayload>(const Json &, std::size_t)> read =
        [id, page, size, sort](const Json &data, std::size_t) {
            KugouSingerSongsPayload out;
            out.songs = parseNamed(_readList(data, {"songs", "list", "song_list", "songList"}), &_parseSingerSong, &KugouSingerSong::songName);
            out.total = _extractSearchTotal(data, 0);
            const qint64 rawTotal = _readInt(data, {"total", "count", "total_count", "totalCount"});
            const qint64 pageInfoTotal =
                _readInt(_asMap(_firstValue(data, {"page_info", "pageInfo", "pagination"})), {"total", "count", "total_count", "totalCount"});
            LogUtils::i(QStringLiteral("[KugouSingerSongs][Total] singerId=") + id + QStringLiteral(" page=") + QString::number(page)
                        + QStringLiteral(" size=") + QString::number(size) + QStringLiteral(" sort=") + QString::number(sort)
                        + QStringLiteral(" rawTotal=") + QString::number(rawTotal) + QStringLiteral(" pageInfoTotal=")
                        + QString::number(pageInfoTotal) + QStringLiteral(" parsedTotal=") + QString::number(out.total)
                        + QStringLiteral(" itemCount=") + QString::number(out.songs.size()) + QStringLiteral(" keys=") + keysOf(data));
            return CandidateStep<KugouSingerSongsPayload>{std::move(out)};
        };
    QCoro::Task<KugouSingerSongsPayload> task = _postCandidates<KugouSingerSongsPayload>(m_client, m_limits, path(KugouOpenApiPaths::singerSongs), singerPageBodies(id, page, size, sort), QStringLiteral("热门歌曲加载失败"), read);
    co_return co_await std::move(task);
}

QCoro::Task<QList<KugouAlbum>> KugouCatalogueReads::_fetchSingerAlbums(int page, QString singerId, int size, int sort)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = singerId.trimmed();
    if (id.isEmpty())
        co_return QList<KugouAlbum>();
    const auto read = namedListRead<CandidateStep<QList<KugouAlbum>>>({"albums", "list", "album_list", "albumList"}, &_parseSingerAlbum, &KugouAlbum::albumName);
    QCoro::Task<QList<KugouAlbum>> task = _postCandidates<QList<KugouAlbum>>(m_client, m_limits, path(KugouOpenApiPaths::singerAlbums), singerPageBodies(id, page, size, sort), QStringLiteral("歌手专辑加载失败"), read);
    co_return co_await std::move(task);
}

QString KugouCatalogueReads::createSearchRequestId()
{
    return QStringLiteral("kugouhifi_android3_") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('_')
           + KugouSignedRequest::buildNonce(8);
}

Json KugouCatalogueReads::_buildSearchPayload(const QString &keyword, const std::optional<QString> &requestId,
                                                SearchPayloadOptions options)
{
    Json body = _buildCommonPayload();
    if (options.page)
        body["page"] = *options.page;
    if (options.size)
        body["size"] = *options.size;
    body["keyword"] = keyword.trimmed().toStdString();
    if (options.includeHighlightTag)
        body["hl_tag"] = "";
    body["requestid"] = (requestId ? requestId->trimmed() : createSearchRequestId()).toStdString();
    if (options.includeShortcuts)
        body["shortcuts"] = nullptr;
    return body;
}

namespace {

// The result lists of a search reply, each found by the nested search over its own keys.
Json songList(const Json &data) { return _extractFirstNonEmptyListOfMaps(data, {"songs", "list", "song_list", "songList"}); }
Json singerList(const Json &data) { return _extractFirstNonEmptyListOfMaps(data, {"singers", "list", "singer_list", "singerList"}); }
Json albumList(const Json &data) { return _extractFirstNonEmptyListOfMaps(data, {"albums", "list", "album_list", "albumList"}); }
Json playlistList(const Json &data)
{
    return _extractFirstNonEmptyListOfMaps(data, {"playlists", "list", "playlist_list", "playlistList"});
}

} // namespace

template <class T>
QCoro::Task<KugouSearchPagePayload<T>> KugouCatalogueReads::_fetchSearchPageData(QString path, QString fallbackMessage, QString keyword,
                                                                                  int page, int size, std::optional<QString> requestId,
                                                                                  Json (*findList)(const Json &), T (*parse)(const Json &),
                                                                                  QString T::*name)
{
    const auto keepAlive = weak_from_this().lock();
    KugouSearchPagePayload<T> out;
    if (keyword.trimmed().isEmpty())
        co_return out;
    SearchPayloadOptions options;
    options.page = page;
    options.size = size;
    // Read where the reply is decoded: on a worker thread for a long one.
    auto read = std::make_shared<KugouSearchPagePayload<T>>();
    const std::function<void(Json &)> reader = [read, findList, parse, name](Json &data) {
        const Json list = findList(data);
        read->rawCount = static_cast<qint64>(list.size());
        read->items = parseNamed(list, parse, name);
        read->total = _extractSearchTotal(data, 0);
    };
    QCoro::Task<> posting = _postReading(m_client, m_limits, path, _buildSearchPayload(keyword, requestId, options), fallbackMessage, reader);
    co_await std::move(posting);
    co_return std::move(*read);
}

QCoro::Task<KugouSearchPagePayload<KugouSong>> KugouCatalogueReads::_fetchSearchSongs(QString keyword, int size, int page,
                                                                                               std::optional<QString> requestId)
{
    return _fetchSearchPageData<KugouSong>(path(KugouOpenApiPaths::searchSong), QStringLiteral("歌曲搜索失败"), std::move(keyword),
                                                    page, size, std::move(requestId), &songList, &_parseSearchSong,
                                                    &KugouSong::songName);
}

QCoro::Task<KugouSearchPagePayload<KugouSearchSinger>> KugouCatalogueReads::_fetchSearchSingers(QString keyword, int size, int page,
                                                                                                   std::optional<QString> requestId)
{
    return _fetchSearchPageData<KugouSearchSinger>(path(KugouOpenApiPaths::searchSinger), QStringLiteral("歌手搜索失败"),
                                                      std::move(keyword), page, size, std::move(requestId), &singerList,
                                                      &_parseSearchSinger, &KugouSearchSinger::singerName);
}

QCoro::Task<KugouSearchPagePayload<KugouSearchAlbum>> KugouCatalogueReads::_fetchSearchAlbums(QString keyword, int size, int page,
                                                                                                 std::optional<QString> requestId)
{
    return _fetchSearchPageData<KugouSearchAlbum>(path(KugouOpenApiPaths::searchAlbum), QStringLiteral("专辑搜索失败"),
                                                     std::move(keyword), page, size, std::move(requestId), &albumList, &_parseSearchAlbum,
                                                     &KugouSearchAlbum::albumName);
}

QCoro::Task<KugouSearchPagePayload<KugouSearchPlaylist>> KugouCatalogueReads::_fetchSearchPlaylists(QString keyword, int page,
                                                                                                       std::optional<QString> requestId)
{
    return _fetchSearchPageData<KugouSearchPlaylist>(path(KugouOpenApiPaths::searchPlaylist), QStringLiteral("歌单搜索失败"),
                                                        std::move(keyword), page, 20, std::move(requestId), &playlistList,
                                                        &_parseSearchPlaylist, &KugouSearchPlaylist::playlistName);
}

QCoro::Task<KugouSearchCompositePayload> KugouCatalogueReads::_fetchSearchComposite(QString keyword, std::optional<QString> requestId)
{
    const auto keepAlive = weak_from_this().lock();
    KugouSearchCompositePayload out;
    if (keyword.trimmed().isEmpty())
        co_return out;
    auto read = std::make_shared<KugouSearchCompositePayload>();
    const std::function<void(Json &)> reader = [read](Json &data) {
        read->songs = parseNamed(songList(data), &_parseSearchSong, &KugouSong::songName);
        read->albums = parseNamed(albumList(data), &_parseSearchAlbum, &KugouSearchAlbum::albumName);
        read->playlists = parseNamed(playlistList(data), &_parseSearchPlaylist, &KugouSearchPlaylist::playlistName);
    };
    QCoro::Task<> posting = _postReading(m_client, m_limits, path(KugouOpenApiPaths::searchComposite),
                                         _buildSearchPayload(keyword, requestId, SearchPayloadOptions{}), QStringLiteral("综合搜索失败"), reader);
    co_await std::move(posting);
    co_return std::move(*read);
}

QCoro::Task<QStringList> KugouCatalogueReads::_fetchSearchTips(QString keyword)
{
    const auto keepAlive = weak_from_this().lock();
    if (keyword.trimmed().isEmpty())
        co_return QStringList();
    SearchPayloadOptions options;
    options.includeHighlightTag = false;
    options.includeShortcuts = true;
    const Json data = co_await _post(m_client, m_limits, path(KugouOpenApiPaths::searchTips),
                                     _buildSearchPayload(keyword, QStringLiteral("kugouhifi_android3"), options),
                                     QStringLiteral("搜索提示加载失败"));
    co_return _extractSearchTipTexts(data);
}
