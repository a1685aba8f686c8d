#include "neteasemusic/data/services/netease_library.h"

#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/timeout_exception.h"
#include "generated/l10n/app_localizations.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/services/netease_home_service_support.h"
#include "neteasemusic/data/services/netease_open_api_response_adapter.h"

#include <QtCore/QSet>

#include <QCoro/QCoroSignal>

using Json = nlohmann::ordered_json;

using NetEaseHomeSupport::dumped;
using NetEaseHomeSupport::idBiz;
using NetEaseHomeSupport::logFailure;
using NetEaseHomeSupport::mapped;
using NetEaseHomeSupport::optionalText;
using NetEaseHomeSupport::pagingBiz;

namespace {

constexpr int kCollectedPageSize = 100;
constexpr int kCollectedMaxPages = 20;
constexpr qint64 kCollectedBudgetMs = 15000;

int normalizedLimit(int limit) { return limit <= 0 ? 20 : qBound(1, limit, 1000); }
int normalizedOffset(int offset) { return qMax(0, offset); }

} // namespace

qint64 NetEaseLibrary::_firstNonNegativeInt(std::initializer_list<const Json *> values)
{
    for (const Json *value : values) {
        if (!value)
            continue;
        const qint64 number = _asInt(value);
        if (number >= 0)
            return number;
    }
    return -1;
}

std::optional<NetEaseCard> NetEaseLibrary::_mapMinePlaylistRecordToCard(const Json &record)
{
    const QString id = _firstNonEmptyString({_at(record, "id"), _at(record, "playlistId"), _at(record, "playlist_id")});
    const QString title = _firstNonEmptyString({_at(record, "name"), _at(record, "playlistName"), _at(record, "playlist_name"), _at(record, "title")});
    if (id.isEmpty() || title.isEmpty())
        return std::nullopt;
    const qint64 tracks = _firstNonNegativeInt({_at(record, "trackCount"), _at(record, "songCount"), _at(record, "musicCount"), _at(record, "count")});
    const qint64 plays = _firstNonNegativeInt({_at(record, "playCount"), _at(record, "playedCount"), _at(record, "playtime")});
    NetEaseCard card;
    card.id = id;
    card.title = title;
    card.subtitle = optionalText(_firstNonEmptyString({_at(record, "creatorNickName"), _at(record, "describe")}));
    card.coverUrl = _resolveImageUrl(record, {_at(record, "coverUrl"), _at(record, "coverPicUrl"), _at(record, "playlistCoverUrl")});
    card.resourceType = QStringLiteral("playlist");
    card.category = plays >= 1 ? QString::number(plays) : QString();
    card.artist = tracks >= 0 ? _s().songCount(tracks) : QString();
    return card;
}

std::optional<NetEaseCard> NetEaseLibrary::_mapMineAlbumRecordToCard(const Json &record)
{
    const QString title = _firstNonEmptyString({_at(record, "name"), _at(record, "albumName"), _at(record, "title")});
    QString id = _firstNonEmptyString({_at(record, "id"), _at(record, "albumId")});
    if (id.isEmpty())
        id = title;
    if (id.isEmpty() || title.isEmpty())
        return std::nullopt;
    const Json artist = _toMap(_at(record, "artist"));
    QStringList names;
    for (const Json &item : _toList(_at(record, "artists"))) {
        const Json map = _toMap(&item);
        const QString name = _asString(_at(map, "name"));
        if (!name.isEmpty())
            names.append(name);
    }
    QString artistText = _firstNonEmptyString({_at(record, "artistName"), _at(record, "singerName"), _at(artist, "name")});
    if (artistText.isEmpty())
        artistText = names.join(u'/');
    NetEaseCard card;
    card.id = id;
    card.title = title;
    card.subtitle = optionalText(artistText);
    card.coverUrl = _resolveImageUrl(record, {_at(record, "coverImgUrl"), _at(record, "albumImgUrl"), _at(record, "picUrl"),
                                              _at(record, "albumPicUrl"), _at(record, "imageUrl"), _at(record, "imgUrl")});
    card.resourceType = QStringLiteral("album");
    card.artist = optionalText(artistText);
    return card;
}

QCoro::Task<QList<NetEaseCard>> NetEaseLibrary::_fetchMinePlaylists(int limit, int offset, QString path, QString accessToken)
{
    const int pageLimit = normalizedLimit(limit);
    const Json answer = co_await _openApiGet(path, accessToken, dumped(pagingBiz(pageLimit, normalizedOffset(offset))), true);
    const NetEaseRecordListPayload extraction = NetEaseOpenApiResponseAdapter::instance().extractUserPlaylists(answer);
    if (!extraction.found)
        throw ServiceError(ServiceFailureKind::format, _s().neteaseUserPlaylistResponseInvalid());
    co_return _deduplicateCards(mapped(extraction.records, _mapMinePlaylistRecordToCard), pageLimit);
}

QCoro::Task<QList<NetEaseCard>> NetEaseLibrary::_fetchMineAlbums(int limit, int offset, QString accessToken)
{
    const int pageLimit = normalizedLimit(limit);
    const Json answer = co_await _openApiGet(QStringLiteral("/openapi/music/basic/album/subed/get/v2"), accessToken,
                                             dumped(pagingBiz(pageLimit, normalizedOffset(offset))), true);
    const Json data = _toMap(_at(answer, "data"));
    QList<NetEaseCard> cards;
    for (const Json *rows : {_at(data, "records"), _at(data, "albums"), _at(data, "list"), _at(answer, "records"), _at(answer, "albums"),
                             _at(answer, "list")}) {
        if (!rows || !rows->is_array())
            continue;
        for (const Json &row : *rows) {
            if (auto card = _mapMineAlbumRecordToCard(_toMap(&row)))
                cards.append(*card);
        }
    }
    co_return _deduplicateCards(cards, pageLimit);
}

QCoro::Task<QString> NetEaseLibrary::_fetchStarPlaylistId(QString accessToken)
{
    const Json answer = co_await _openApiGet(QStringLiteral("/openapi/music/basic/playlist/star/get/v2"), accessToken, dumped(pagingBiz(1, 0)), true);
    const Json data = _toMap(_at(answer, "data"));
    co_return _asString(_at(data, "id"));
}

bool NetEaseLibrary::_looksLikeHeartPlaylistTitle(const QString &title)
{
    const QString lower = title.trimmed().toLower();
    return !lower.isEmpty()
        && (lower.contains(QLatin1String("liked music")) || lower.contains(QLatin1String("favorite music"))
            || lower.contains(QLatin1String("liked songs")));
}

QCoro::Task<QList<NetEaseCard>> NetEaseLibrary::_stripHeartPlaylistFromCreatedList(QList<NetEaseCard> cards,
                                                                                                  QString accessToken)
{
    if (cards.isEmpty())
        co_return cards;
    QList<NetEaseCard> copy = cards;
    QString starId;
    try {
        starId = co_await _fetchStarPlaylistId(accessToken);
    } catch (...) {
        // The liked-music lookup is a refinement: its failure falls back to the titles.
        starId.clear();
    }
    if (!starId.isEmpty()) {
        const qsizetype removed = copy.removeIf([&](const NetEaseCard &card) { return card.id == starId; });
        if (removed > 0)
            co_return copy;
    }
    if (!copy.isEmpty())
        copy.removeIf([](const NetEaseCard &card) { return _looksLikeHeartPlaylistTitle(card.title); });
    co_return copy;
}

QCoro::Task<QList<NetEaseCard>> NetEaseLibrary::_getMineCreatedPlaylists(int limit, int offset, bool excludeHeartPlaylist)
{
    try {
        const QString token = _resolveAuthorizedAccessToken();
        QList<NetEaseCard> cards =
            co_await _fetchMinePlaylists(limit, offset, QStringLiteral("/openapi/music/basic/playlist/created/get/v2"), token);
        if (excludeHeartPlaylist)
            cards = co_await _stripHeartPlaylistFromCreatedList(cards, token);
        co_return cards;
    } catch (...) {
        logFailure("mine created playlists");
        throw;
    }
}

QCoro::Task<QList<NetEaseCard>> NetEaseLibrary::_getMineCollectedPlaylists(int limit, int offset)
{
    try {
        const QString token = _resolveAuthorizedAccessToken();
        co_return co_await _fetchMinePlaylists(limit, offset, QStringLiteral("/openapi/music/basic/playlist/subed/get/v2"), token);
    } catch (...) {
        logFailure("mine collected playlists");
        throw;
    }
}

QCoro::Task<QList<NetEaseCard>> NetEaseLibrary::_getMineCollectedAlbums(int limit, int offset)
{
    const QString token = _resolveAuthorizedAccessToken();
    try {
        co_return co_await _fetchMineAlbums(limit, offset, token);
    } catch (...) {
        logFailure("mine collected albums");
        throw;
    }
}

QCoro::Task<> NetEaseLibrary::_collectSongToPlaylist(QString playlistId, QString songId)
{
    const QString playlist = playlistId.trimmed();
    const QString song = songId.trimmed();
    if (song.isEmpty())
        throw ServiceError(ServiceFailureKind::api, _s().noSong());
    if (playlist.isEmpty())
        throw ServiceError(ServiceFailureKind::api, _s().noPlaylists());
    try {
        const QString token = _resolveAuthorizedAccessToken();
        Json biz = Json::object();
        biz["playlistId"] = playlist.toStdString();
        biz["songIdList"] = Json::array({song.toStdString()});
        co_await _openApiGet(QStringLiteral("/openapi/music/basic/playlist/song/batch/like"), token, QString::fromStdString(biz.dump()), true);
    } catch (...) {
        logFailure("collect song to playlist");
        throw;
    }
}

QCoro::Task<> NetEaseLibrary::_addSongToLikedMusic(QString songId)
{
    const QString song = songId.trimmed();
    if (song.isEmpty())
        throw ServiceError(ServiceFailureKind::api, _s().noSong());
    try {
        const QString token = _resolveAuthorizedAccessToken();
        Json biz = Json::object();
        biz["songId"] = song.toStdString();
        biz["isLike"] = true;
        co_await _openApiGet(QStringLiteral("/openapi/music/basic/playlist/song/like/v2"), token, QString::fromStdString(biz.dump()), true);
    } catch (...) {
        logFailure("add song to liked music");
        throw;
    }
}

bool NetEaseLibrary::_isCollectedCardMatched(const NetEaseCard &card, const QString &id, const QString &name)
{
    if (!id.isEmpty() && id == card.id.trimmed())
        return true;
    return !name.isEmpty() && name.trimmed().toLower() == card.title.trimmed().toLower();
}

namespace {

// One page fetch raced against the scan's remaining budget.
struct PageRace {
    AsyncOnce completion;
    QList<NetEaseCard> cards;
    std::exception_ptr error;
};

QCoro::Task<> runPage(std::shared_ptr<PageRace> race, NetEaseLibrary::PageSource fetch, int offset)
{
    try {
        race->cards = co_await fetch(kCollectedPageSize, offset);
    } catch (...) {
        race->error = std::current_exception();
    }
    race->completion.finish();
}

} // namespace

QCoro::Task<bool> NetEaseLibrary::_queryRemoteCollectedCards(PageSource fetchPage, QString id, QString label, QString name)
{
    const std::function<qint64()> clock = m_clock;
    const qint64 started = clock();
    QSet<QString> signatures;
    int offset = 0;
    for (int page = 0; page < kCollectedMaxPages; ++page) {
        const qint64 remaining = kCollectedBudgetMs - (clock() - started);
        if (remaining <= 0)
            throw TimeoutException(_s().neteaseCollectionStateQueryTimeout(label), std::chrono::milliseconds(kCollectedBudgetMs));
        auto race = std::make_shared<PageRace>();
        QCoro::Task<> running = runPage(race, fetchPage, offset);
        if (!race->completion.isDone()) {
            const auto finished = co_await qCoro(&race->completion, &AsyncOnce::finished, std::chrono::milliseconds(remaining));
            if (!finished && !race->completion.isDone())
                throw TimeoutException(_s().neteaseCollectionStateQueryTimeout(label), std::chrono::milliseconds(kCollectedBudgetMs));
        }
        if (race->error)
            std::rethrow_exception(race->error);
        const QList<NetEaseCard> &cards = race->cards;
        for (const NetEaseCard &card : cards) {
            if (_isCollectedCardMatched(card, id, name))
                co_return true;
        }
        if (cards.size() < kCollectedPageSize)
            co_return false;
        QStringList parts;
        for (const NetEaseCard &card : cards)
            parts.append(card.id.trimmed().isEmpty() ? card.title : card.id);
        const QString signature = parts.join(u'|');
        if (signature.isEmpty() || signatures.contains(signature))
            throw StateError(_s().neteaseCollectionPaginationRepeated(label));
        signatures.insert(signature);
        offset += int(cards.size());
    }
    throw StateError(_s().neteaseCollectionPaginationLimitExceeded(label));
}

QCoro::Task<bool> NetEaseLibrary::_getDetailCollectedState(QString id, QString type, QString name)
{
    const QString kind = type.trimmed().toLower();
    const QString wantedId = id.trimmed();
    const QString wantedName = name.trimmed();
    if ((wantedId.isEmpty() && wantedName.isEmpty()) || (kind != QLatin1String("album") && kind != QLatin1String("playlist")))
        co_return false;
    QPointer<QObject> self(lifetimeOwner());
    const bool playlist = kind == QLatin1String("playlist");
    // The page source and the label are made before the wait: GCC 12 destroys temporaries of a
    // co_await's full expression twice.
    const PageSource pages = [self, this, playlist](int limit, int offset) -> QCoro::Task<QList<NetEaseCard>> {
        if (!self)
            throw StateError(QStringLiteral("NetEase service was released"));
        if (playlist)
            co_return co_await _getMineCollectedPlaylists(limit, offset);
        co_return co_await _getMineCollectedAlbums(limit, offset);
    };
    const QString label = playlist ? _s().neteasePlaylistLabel() : _s().neteaseAlbumLabel();
    const bool collected = co_await _queryRemoteCollectedCards(pages, wantedId, label, wantedName);
    co_return collected;
}

namespace {

// One collect or uncollect call: the user's token, the id under its key, nothing back.
QCoro::Task<> sendCollectionChange(NetEaseLibrary *service, QString path, const char *key, QString id, QString emptyIdError)
{
    const QString token = service->_resolveAuthorizedAccessToken();
    if (id.trimmed().isEmpty())
        throw ServiceError(ServiceFailureKind::api, emptyIdError);
    co_await service->_openApiGet(path, token, idBiz(key, id.trimmed()), true);
}

} // namespace

QCoro::Task<> NetEaseLibrary::_collectPlaylistByOpenApi(QString id)
{
    co_await sendCollectionChange(this, QStringLiteral("/openapi/music/basic/playlist/sub/v2"), "id", id, _s().noPlaylists());
}

QCoro::Task<> NetEaseLibrary::_uncollectPlaylistByOpenApi(QString id)
{
    co_await sendCollectionChange(this, QStringLiteral("/openapi/music/basic/playlist/unsub/v2"), "id", id, _s().noPlaylists());
}

QCoro::Task<> NetEaseLibrary::_collectAlbumByOpenApi(QString id)
{
    co_await sendCollectionChange(this, QStringLiteral("/openapi/music/basic/album/sub"), "albumId", id, _s().noAlbums());
}

QCoro::Task<> NetEaseLibrary::_uncollectAlbumByOpenApi(QString id)
{
    co_await sendCollectionChange(this, QStringLiteral("/openapi/music/basic/album/unsub"), "albumId", id, _s().noAlbums());
}

QCoro::Task<bool> NetEaseLibrary::_toggleDetailCollectedState(QString id, QString type, QString name)
{
    const QString kind = type.trimmed().toLower();
    const QString wantedId = id.trimmed();
    if (wantedId.isEmpty() || (kind != QLatin1String("album") && kind != QLatin1String("playlist")))
        throw ServiceError(ServiceFailureKind::api, _s().operationFailed());
    QPointer<QObject> self(lifetimeOwner());
    const bool collected = co_await _getDetailCollectedState(wantedId, kind, name);
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    if (kind == QLatin1String("album")) {
        if (!collected)
            co_await _collectAlbumByOpenApi(wantedId);
        else
            co_await _uncollectAlbumByOpenApi(wantedId);
    } else {
        if (!collected)
            co_await _collectPlaylistByOpenApi(wantedId);
        else
            co_await _uncollectPlaylistByOpenApi(wantedId);
    }
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    co_return co_await _getDetailCollectedState(wantedId, kind, name);
}
