// Changes to the signed-in user's Kugou library: songs favourited and unfavourited, singers
// followed, and whether a song is a favourite.

#include "kugoumusic/data/services/kugou_favorite_actions.h"

#include "core/utils/json_utils.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_bi_report_service.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_signed_request.h"

using Json = nlohmann::ordered_json;
using namespace KugouOpenApiValues;

namespace {

// An id that names nothing: empty after trimming, or "0".
bool isMissingId(const QString &id)
{
    const QString trimmed = id.trimmed();
    return trimmed.isEmpty() || trimmed == QStringLiteral("0");
}

bool sameId(const QString &a, const QString &b)
{
    const QString x = a.trimmed();
    const QString y = b.trimmed();
    if (x == y)
        return true;
    const std::optional<qint64> i = _integerOf(x);
    const std::optional<qint64> j = _integerOf(y);
    return i && j && *i == *j;
}

const QString kFavoriteSongApi = QStringLiteral("/favorite/song");

// The first of at most 5 pages of the user's favourites whose item has the wanted id. Reading
// stops at a short page or once total items have been read.
template <class Payload, class Dto>
QCoro::Task<std::optional<Dto>> findOnFavoritePages(int pageSize, std::function<QCoro::Task<Payload>(int page)> fetch,
                                                    QList<Dto> Payload::*items, QString Dto::*idOf, QString wanted)
{
    for (int page = 1; page <= 5; ++page) {
        QCoro::Task<Payload> fetching = fetch(page);
        const Payload payload = co_await std::move(fetching);
        for (const Dto &item : payload.*items) {
            if (sameId(item.*idOf, wanted))
                co_return item;
        }
        if ((payload.*items).size() < pageSize || (payload.total > 0 && page * pageSize >= payload.total))
            break;
    }
    co_return std::nullopt;
}

// Whether the signed-in user's favourites, read by find, hold the item with this id, with its extra id where extraIdOf names one.
template <class Dto>
QCoro::Task<KugouFavoriteState> favoriteStateOf(QString id, std::function<QCoro::Task<std::optional<Dto>>(QString id)> find, QString Dto::*extraIdOf)
{
    if (id.trimmed().isEmpty() || !KugouVipLocalConfig::hasUserAuth())
        co_return KugouFavoriteState();
    const std::optional<Dto> found = co_await find(id.trimmed());
    co_return found ? KugouFavoriteState{true, extraIdOf ? (*found).*extraIdOf : QString()} : KugouFavoriteState();
}

// A change of a self-made playlist sent: an expired login fails as loginRequired, any other
// failure as failedCode.
QCoro::Task<> awaitPlaylistMutation(QCoro::Task<Json> post, KugouPlaylistMutationErrorCode failedCode)
{
    std::optional<KugouPlaylistMutationErrorCode> failed;
    try {
        (void)co_await std::move(post);
    } catch (const ServiceError &) {
        failed = KugouPlaylistMutationErrorCode::loginRequired;
    } catch (...) {
        failed = failedCode;
    }
    if (failed)
        throw ServiceError(kugouPlaylistMutationFailure(*failed));
}

// Favouriting something the service refused: a refusal may come from an item that is already a
// favourite, which the lookup tells; otherwise the refusal stands.
QCoro::Task<KugouFavoriteState> favoriteOrAlreadyFavorite(std::function<QCoro::Task<KugouFavoriteState>()> add,
                                                          std::function<QCoro::Task<KugouFavoriteState>()> lookup,
                                                          std::function<void(bool)> report)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<KugouFavoriteState> adding = add();
        const KugouFavoriteState added = co_await std::move(adding);
        report(true);
        co_return added;
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<KugouFavoriteState> looked;
    try {
        QCoro::Task<KugouFavoriteState> looking = lookup();
        looked = co_await std::move(looking);
    } catch (...) {
    }
    if (looked && looked->isFavorite) {
        report(true);
        co_return *looked;
    }
    std::rethrow_exception(failure);
}

// Unfavouriting an album or a playlist needs the extra id of the user's favourite: the one given,
// else the one the favourite pages list, as lookup reads them; without one nothing is sent.
QCoro::Task<KugouFavoriteState> unfavoriteCollection(QString extraId, std::function<QCoro::Task<KugouFavoriteState>()> lookup,
                                                     QString missingMessage, std::function<QCoro::Task<Json>(QString extraId)> remove,
                                                     std::function<void(bool)> report)
{
    if (extraId.isEmpty()) {
        QCoro::Task<KugouFavoriteState> looking = lookup();
        extraId = (co_await std::move(looking)).extraId.trimmed();
    }
    if (extraId.isEmpty())
        throw HttpException(missingMessage);
    QCoro::Task<Json> removing = remove(extraId);
    (void)co_await std::move(removing);
    report(false);
    co_return KugouFavoriteState();
}

// Favouriting or unfavouriting an album or a playlist (what names it in the messages) for the
// signed-in user. A removal goes by the favourite's extra id; an addition sends the extra id
// given, else the id, and reads the new one under extraIdKeys. operate sends cmd 1 to add, 2 to
// remove, with the message of its failure.
QCoro::Task<KugouFavoriteState> setCollectionFavorite(QString id, bool favorite, QString extraId, QString what,
                                                      std::function<QCoro::Task<Json>(QString extraId, int cmd, QString failure)> operate,
                                                      KeyList extraIdKeys, std::function<QCoro::Task<KugouFavoriteState>()> lookup,
                                                      std::function<void(bool)> report)
{
    if (isMissingId(id))
        throw HttpException(what + QStringLiteral("信息缺失"));
    if (!KugouVipLocalConfig::hasUserAuth())
        throw HttpException(QStringLiteral("请先登录"));
    if (!favorite) {
        const auto remove = [operate, what](QString listedExtraId) {
            return operate(listedExtraId, 2, QStringLiteral("取消收藏") + what + QStringLiteral("失败"));
        };
        QCoro::Task<KugouFavoriteState> removing =
            unfavoriteCollection(extraId, lookup, QStringLiteral("收藏") + what + QStringLiteral("信息缺失"), remove, report);
        co_return co_await std::move(removing);
    }
    const auto add = [operate, sent = extraId.isEmpty() ? id.trimmed() : extraId, what, extraIdKeys]() -> QCoro::Task<KugouFavoriteState> {
        QCoro::Task<Json> send = operate(sent, 1, QStringLiteral("收藏") + what + QStringLiteral("失败"));
        const Json data = co_await std::move(send);
        co_return KugouFavoriteState{true, _asString(_firstValue(data, extraIdKeys))};
    };
    QCoro::Task<KugouFavoriteState> favoriting = favoriteOrAlreadyFavorite(add, lookup, report);
    co_return co_await std::move(favoriting);
}

} // namespace

void KugouFavoriteActions::_reportFavoriteBi(QString api, bool favorite, QString keyword, QString resourceId, QString resourceType,
                                              KugouBiPage page, QString requestId)
{
    // Started and left to run: its outcome never reaches the caller.
    auto report = [](QString a, bool f, QString k, QString id, QString type, KugouBiPage p, QString r) -> QCoro::Task<> {
        try {
            (void)co_await KugouBiReportService::instance().reportFavor(a, f, k, id, type, p, r);
        } catch (...) {
        }
    };
    report(std::move(api), favorite, std::move(keyword), std::move(resourceId), std::move(resourceType), page, std::move(requestId));
}

QCoro::Task<Json> KugouFavoriteActions::_postFavoriteOperationWithSignature(QString fallbackMessage, QString path, Json payload)
{
    const auto keepAlive = weak_from_this().lock();
    const auto logFailure = [](const HttpsExchange &exchange, const QString &message) {
        LogUtils::e(QStringLiteral("[KugouMine][FavoriteOper] dio_error status=")
                    + (exchange.status ? QString::number(*exchange.status) : QStringLiteral("null")) + QStringLiteral(" message=")
                    + message);
    };
    QCoro::Task<HttpsExchange> sending = _sendSigned(m_client, m_limits, std::move(path), std::move(payload), fallbackMessage, logFailure);
    const HttpsExchange exchange = co_await std::move(sending);
    const Json reply = _asMap(parseJsonOrDiscarded(exchange.body));
    const qint64 code = _readInt(reply, {"error_code", "code"});
    const QString message = _readString(reply, {"error_msg", "msg", "message"});
    LogUtils::i(QStringLiteral("[KugouMine][FavoriteOper] response code=") + QString::number(code) + QStringLiteral(" status=")
                + QString::number(_readInt(reply, {"status"})) + QStringLiteral(" message=") + message);
    // A body that is no JSON object carries no code: that is no success.
    const bool hasCode = _firstValue(reply, {"error_code", "code"}) != nullptr;
    if (hasCode && code == 0) {
        const Json *data = _firstValue(reply, {"data"});
        if (data && data->is_array())
            co_return Json{{"list", *data}};
        if (data && data->is_string())
            co_return Json{{"value", *data}};
        co_return _asMap(data);
    }
    co_await _throwIfAuthInvalid(code, message);
    throw HttpException(message.isEmpty() ? fallbackMessage : message);
}

QCoro::Task<Json> KugouFavoriteActions::_operateFavorite(QString kind, const char *path, int cmd, QString fallbackMessage,
                                                          QList<std::pair<const char *, QString>> ids)
{
    const auto keepAlive = weak_from_this().lock();
    QString line = QStringLiteral("[KugouMine][") + kind + QStringLiteral("FavoriteOper] cmd=") + QString::number(cmd);
    for (const auto &[key, value] : ids)
        line += QLatin1Char(' ') + QLatin1String(key) + QLatin1Char('=') + value;
    LogUtils::i(line);
    Json body = _buildCommonPayload();
    body["cmd"] = cmd;
    for (const auto &[key, value] : ids)
        body[key] = value.toStdString();
    QCoro::Task<Json> post = _postFavoriteOperationWithSignature(fallbackMessage, QString::fromLatin1(path), std::move(body));
    co_return co_await std::move(post);
}

QCoro::Task<> KugouFavoriteActions::_operateMineSongFavorite(int cmd, QString fallbackMessage, QString playlistId, QString songExtraId,
                                                              QString songId)
{
    QCoro::Task<Json> post = _operateFavorite(QStringLiteral("Song"), KugouOpenApiPaths::favoriteOperSong, cmd, std::move(fallbackMessage),
                                              {{"playlist_id", playlistId}, {"song_id", songId}, {"song_extra_id", songExtraId}});
    (void)co_await std::move(post);
}

QCoro::Task<> KugouFavoriteActions::_operateSingerFavorite(int cmd, QString fallbackMessage, QString singerId)
{
    QCoro::Task<Json> post = _operateFavorite(QStringLiteral("Singer"), KugouOpenApiPaths::favoriteOperSinger, cmd, std::move(fallbackMessage),
                                              {{"singer_id", singerId}});
    (void)co_await std::move(post);
}

QCoro::Task<> KugouFavoriteActions::_addSongToMineFavorite(QString songExtraId, QString songId)
{
    const auto keepAlive = weak_from_this().lock();
    if (isMissingId(songId))
        throw HttpException(QStringLiteral("歌曲信息缺失"));
    if (!KugouVipLocalConfig::hasUserAuth())
        throw HttpException(QStringLiteral("请先登录"));
    const QString id = songId.trimmed();
    QCoro::Task<std::optional<KugouMinePlaylist>> resolve = _resolveFavoriteSongsPlaylist();
    const std::optional<KugouMinePlaylist> container = co_await std::move(resolve);
    if (!container || container->playlistId.trimmed().isEmpty())
        throw HttpException(QStringLiteral("未获取到歌曲收藏容器，请刷新酷狗登录状态后重试"));
    const QString extraId = songExtraId.trimmed().isEmpty() ? id : songExtraId.trimmed();
    QCoro::Task<> send = _operateMineSongFavorite(1, QStringLiteral("收藏歌曲失败"), container->playlistId.trimmed(), extraId, id);
    co_await std::move(send);
    _recordFavoriteSongOverride(true, extraId, id);
}

QCoro::Task<KugouFavoriteState> KugouFavoriteActions::_setSongFavorite(bool favorite, QString songExtraId, QString songId)
{
    const auto keepAlive = weak_from_this().lock();
    if (isMissingId(songId))
        throw HttpException(QStringLiteral("歌曲信息缺失"));
    if (!KugouVipLocalConfig::hasUserAuth())
        throw HttpException(QStringLiteral("请先登录"));
    const QString id = songId.trimmed();
    const auto report = [id](bool isFavorite) {
        _reportFavoriteBi(kFavoriteSongApi, isFavorite, QString(), id, QStringLiteral("song"), KugouBiPages::userFavorite, QString());
    };
    if (favorite) {
        const auto add = [this, songExtraId, id]() -> QCoro::Task<KugouFavoriteState> {
            QCoro::Task<> adding = _addSongToMineFavorite(songExtraId, id);
            co_await std::move(adding);
            co_return KugouFavoriteState{true, songExtraId.trimmed().isEmpty() ? id : songExtraId.trimmed()};
        };
        QCoro::Task<KugouFavoriteState> favoriting =
            favoriteOrAlreadyFavorite(add, [this, id] { return _fetchSongFavoriteState(id); }, report);
        co_return co_await std::move(favoriting);
    }

    QCoro::Task<std::optional<KugouMinePlaylist>> resolve = _resolveFavoriteSongsPlaylist();
    const std::optional<KugouMinePlaylist> container = co_await std::move(resolve);
    if (!container || container->playlistId.trimmed().isEmpty())
        throw HttpException(QStringLiteral("未获取到歌曲收藏容器，请刷新酷狗登录状态后重试"));
    QString extraId = songExtraId.trimmed();
    if (extraId.isEmpty()) {
        // The app's own favourite of a song the service does not list yet still has to be
        // undone there: its override knows the extra id it was sent with.
        const std::optional<_FavoriteSongOverride> own = _favoriteSongOverrideFor(id);
        QCoro::Task<std::optional<KugouPlaylistSong>> find = _findFavoriteSongById(id);
        const std::optional<KugouPlaylistSong> listed = co_await std::move(find);
        if (listed) {
            extraId = listed->songExtraId.trimmed();
        } else if (own && own->isFavorite) {
            extraId = own->songExtraId;
        } else {
            _recordFavoriteSongOverride(false, QString(), id);
            report(false);
            co_return KugouFavoriteState();
        }
    }
    if (extraId.isEmpty())
        extraId = id;
    QCoro::Task<> send = _operateMineSongFavorite(2, QStringLiteral("取消收藏歌曲失败"), container->playlistId.trimmed(), extraId, id);
    co_await std::move(send);
    _recordFavoriteSongOverride(false, extraId, id);
    report(false);
    co_return KugouFavoriteState();
}

QCoro::Task<KugouFavoriteState> KugouFavoriteActions::_setSingerFavorite(bool favorite, QString singerId)
{
    const auto keepAlive = weak_from_this().lock();
    if (isMissingId(singerId))
        throw HttpException(QStringLiteral("歌手信息缺失"));
    if (!KugouVipLocalConfig::hasUserAuth())
        throw HttpException(QStringLiteral("请先登录"));
    QCoro::Task<> send = _operateSingerFavorite(favorite ? 1 : 2, favorite ? QStringLiteral("关注歌手失败") : QStringLiteral("取消关注歌手失败"),
                                                singerId.trimmed());
    co_await std::move(send);
    co_return KugouFavoriteState{favorite, QString()};
}

QCoro::Task<std::optional<KugouPlaylistSong>> KugouFavoriteActions::_findFavoriteSongById(QString songId)
{
    const auto keepAlive = weak_from_this().lock();
    const QString wanted = songId.trimmed();
    if (wanted.isEmpty())
        co_return std::nullopt;
    qint64 read = 0;
    for (int page = 1; page <= 40; ++page) {
        QCoro::Task<KugouMineFavoriteSongsPayload> fetch = _fetchMineFavoriteSongs(page, 50);
        const KugouMineFavoriteSongsPayload payload = co_await std::move(fetch);
        for (const KugouPlaylistSong &song : payload.songs) {
            if (sameId(song.songId, wanted))
                co_return song;
        }
        read += payload.songs.size();
        if (payload.songs.size() < 50 || (payload.total > 0 && read >= payload.total))
            break;
    }
    co_return std::nullopt;
}

QCoro::Task<KugouFavoriteState> KugouFavoriteActions::_fetchSongFavoriteState(QString songId)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = songId.trimmed();
    if (id.isEmpty() || !KugouVipLocalConfig::hasUserAuth())
        co_return KugouFavoriteState();
    if (const std::optional<_FavoriteSongOverride> own = _favoriteSongOverrideFor(id))
        co_return KugouFavoriteState{own->isFavorite, own->songExtraId};
    QCoro::Task<std::optional<KugouPlaylistSong>> find = _findFavoriteSongById(id);
    const std::optional<KugouPlaylistSong> listed = co_await std::move(find);
    if (!listed)
        co_return KugouFavoriteState();
    co_return KugouFavoriteState{true, listed->songExtraId};
}

QCoro::Task<> KugouFavoriteActions::_addSongToMinePlaylist(QString playlistId, QString songId)
{
    const auto keepAlive = weak_from_this().lock();
    if (playlistId.trimmed().isEmpty())
        throw HttpException(QStringLiteral("歌单信息缺失"));
    if (isMissingId(songId))
        throw HttpException(QStringLiteral("歌曲信息缺失"));
    if (!KugouVipLocalConfig::hasUserAuth())
        throw HttpException(QStringLiteral("请先登录"));
    const QString id = songId.trimmed();
    QCoro::Task<> send = _operateMineSongFavorite(1, QStringLiteral("添加到歌单失败"), playlistId.trimmed(), id, id);
    co_await std::move(send);
}

QCoro::Task<> KugouFavoriteActions::_removeSongFromMinePlaylist(QString playlistId, QString songExtraId, QString songId)
{
    const auto keepAlive = weak_from_this().lock();
    if (playlistId.trimmed().isEmpty())
        throw HttpException(QStringLiteral("歌单信息缺失"));
    if (isMissingId(songId))
        throw HttpException(QStringLiteral("歌曲信息缺失"));
    if (songExtraId.trimmed().isEmpty())
        throw HttpException(QStringLiteral("歌曲关联信息缺失，请刷新歌单后重试"));
    if (!KugouVipLocalConfig::hasUserAuth())
        throw HttpException(QStringLiteral("请先登录"));
    QCoro::Task<> send = _operateMineSongFavorite(2, QStringLiteral("从歌单移除歌曲失败"), playlistId.trimmed(), songExtraId.trimmed(),
                                                  songId.trimmed());
    co_await std::move(send);
}

QCoro::Task<> KugouFavoriteActions::_createMinePlaylist(QString name)
{
    const auto keepAlive = weak_from_this().lock();
    if (name.trimmed().isEmpty())
        throw HttpException(QStringLiteral("歌单名称不能为空"));
    if (!KugouVipLocalConfig::hasUserAuth())
        throw HttpException(QStringLiteral("请先登录"));
    Json body = _buildCommonPayload();
    body["name"] = name.trimmed().toStdString();
    QCoro::Task<Json> post = _postWithSignature(QString::fromLatin1(KugouOpenApiPaths::favoriteAddList), std::move(body),
                                                QStringLiteral("新建歌单失败"));
    (void)co_await std::move(post);
}

QCoro::Task<> KugouFavoriteActions::_renameMinePlaylist(QString newName, QString playlistId)
{
    const auto keepAlive = weak_from_this().lock();
    using Code = KugouPlaylistMutationErrorCode;
    if (playlistId.trimmed().isEmpty())
        throw ServiceError(kugouPlaylistMutationFailure(Code::invalidPlaylistId));
    if (newName.trimmed().isEmpty())
        throw ServiceError(kugouPlaylistMutationFailure(Code::emptyPlaylistName));
    if (!KugouVipLocalConfig::hasUserAuth())
        throw ServiceError(kugouPlaylistMutationFailure(Code::loginRequired));
    Json body = _buildCommonPayload();
    body["playlist_id"] = playlistId.trimmed().toStdString();
    body["name"] = newName.trimmed().toStdString();
    QCoro::Task<> sending = awaitPlaylistMutation(
        _postWithSignature(QString::fromLatin1(KugouOpenApiPaths::favoriteModifyList), std::move(body), QStringLiteral("重命名歌单失败")), Code::renameFailed);
    co_await std::move(sending);
}

QCoro::Task<> KugouFavoriteActions::_deleteMinePlaylist(QString playlistExtraId)
{
    const auto keepAlive = weak_from_this().lock();
    using Code = KugouPlaylistMutationErrorCode;
    if (playlistExtraId.trimmed().isEmpty())
        throw ServiceError(kugouPlaylistMutationFailure(Code::invalidPlaylistExtraId));
    if (!KugouVipLocalConfig::hasUserAuth())
        throw ServiceError(kugouPlaylistMutationFailure(Code::loginRequired));
    Json body = _buildCommonPayload();
    body["playlist_extra_id"] = playlistExtraId.trimmed().toStdString();
    QCoro::Task<> sending = awaitPlaylistMutation(
        _postWithSignature(QString::fromLatin1(KugouOpenApiPaths::favoriteDeleteList), std::move(body), QStringLiteral("删除歌单失败")), Code::deleteFailed);
    co_await std::move(sending);
}

QCoro::Task<Json> KugouFavoriteActions::_operateAlbumFavorite(QString albumExtraId, QString albumId, int cmd, QString fallbackMessage)
{
    return _operateFavorite(QStringLiteral("Album"), KugouOpenApiPaths::favoriteOperAlbum, cmd, std::move(fallbackMessage),
                            {{"album_id", albumId}, {"album_extra_id", albumExtraId}});
}

QCoro::Task<Json> KugouFavoriteActions::_operatePlaylistFavorite(int cmd, QString fallbackMessage, QString playlistExtraId, QString playlistId)
{
    return _operateFavorite(QStringLiteral("Playlist"), KugouOpenApiPaths::favoriteOperPlaylist, cmd, std::move(fallbackMessage),
                            {{"playlist_id", playlistId}, {"playlist_extra_id", playlistExtraId}});
}

QCoro::Task<std::optional<KugouMineFavoriteAlbum>> KugouFavoriteActions::_findFavoriteAlbumById(QString albumId)
{
    const auto keepAlive = weak_from_this().lock();
    QCoro::Task<std::optional<KugouMineFavoriteAlbum>> finding = findOnFavoritePages<KugouMineFavoriteAlbumPayload>(
        40, [this](int page) { return _fetchMineFavoriteAlbumList(page, 40); }, &KugouMineFavoriteAlbumPayload::albums,
        &KugouMineFavoriteAlbum::albumId, albumId);
    co_return co_await std::move(finding);
}

QCoro::Task<std::optional<KugouMinePlaylist>> KugouFavoriteActions::_findFavoritePlaylistById(QString playlistId)
{
    const auto keepAlive = weak_from_this().lock();
    const auto fetch = [this](int page) {
        return _fetchMinePlaylists(QStringLiteral("收藏歌单加载失败"), page, QString::fromLatin1(KugouOpenApiPaths::favoriteOtherList), 50);
    };
    QCoro::Task<std::optional<KugouMinePlaylist>> finding = findOnFavoritePages<KugouMinePlaylistPayload>(
        50, fetch, &KugouMinePlaylistPayload::playlists, &KugouMinePlaylist::playlistId, playlistId);
    co_return co_await std::move(finding);
}

QCoro::Task<std::optional<KugouMineFavoriteSinger>> KugouFavoriteActions::_findFavoriteSingerById(QString singerId)
{
    const auto keepAlive = weak_from_this().lock();
    QCoro::Task<std::optional<KugouMineFavoriteSinger>> finding = findOnFavoritePages<KugouMineFavoriteSingerPayload>(
        50, [this](int page) { return _fetchMineFavoriteSingerList(page, 50); }, &KugouMineFavoriteSingerPayload::singers,
        &KugouMineFavoriteSinger::singerId, singerId);
    co_return co_await std::move(finding);
}

QCoro::Task<KugouFavoriteState> KugouFavoriteActions::_fetchAlbumFavoriteState(QString albumId)
{
    const auto keepAlive = weak_from_this().lock();
    co_return co_await favoriteStateOf<KugouMineFavoriteAlbum>(albumId, [this](QString id) { return _findFavoriteAlbumById(id); }, &KugouMineFavoriteAlbum::albumExtraId);
}

QCoro::Task<KugouFavoriteState> KugouFavoriteActions::_fetchPlaylistFavoriteState(QString playlistId)
{
    const auto keepAlive = weak_from_this().lock();
    co_return co_await favoriteStateOf<KugouMinePlaylist>(playlistId, [this](QString id) { return _findFavoritePlaylistById(id); }, &KugouMinePlaylist::playlistExtraId);
}

QCoro::Task<KugouFavoriteState> KugouFavoriteActions::_fetchSingerFavoriteState(QString singerId)
{
    const auto keepAlive = weak_from_this().lock();
    co_return co_await favoriteStateOf<KugouMineFavoriteSinger>(singerId, [this](QString id) { return _findFavoriteSingerById(id); }, nullptr);
}

QCoro::Task<KugouFavoriteState> KugouFavoriteActions::_setAlbumFavorite(QString albumId, bool favorite, QString albumExtraId, QString biApi,
                                                                         QString biKeyword, KugouBiPage biPage, QString biRequestId)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = albumId.trimmed();
    QCoro::Task<KugouFavoriteState> setting = setCollectionFavorite(
        albumId, favorite, albumExtraId.trimmed(), QStringLiteral("专辑"),
        [this, id](QString extraId, int cmd, QString failure) { return _operateAlbumFavorite(extraId, id, cmd, failure); },
        {"album_extra_id", "albumExtraId", "extra_id", "extraId"}, [this, id] { return _fetchAlbumFavoriteState(id); },
        [=](bool isFavorite) { _reportFavoriteBi(biApi, isFavorite, biKeyword, id, QStringLiteral("album"), biPage, biRequestId); });
    co_return co_await std::move(setting);
}

QCoro::Task<KugouFavoriteState> KugouFavoriteActions::_setPlaylistFavorite(QString biApi, KugouBiPage biPage, bool favorite,
                                                                            QString playlistExtraId, QString playlistId, QString biKeyword,
                                                                            QString biRequestId)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = playlistId.trimmed();
    QCoro::Task<KugouFavoriteState> setting = setCollectionFavorite(
        playlistId, favorite, playlistExtraId.trimmed(), QStringLiteral("歌单"),
        [this, id](QString extraId, int cmd, QString failure) { return _operatePlaylistFavorite(cmd, failure, extraId, id); },
        {"playlist_extra_id", "playlistExtraId", "extra_id", "extraId"}, [this, id] { return _fetchPlaylistFavoriteState(id); },
        [=](bool isFavorite) { _reportFavoriteBi(biApi, isFavorite, biKeyword, id, QStringLiteral("playlist"), biPage, biRequestId); });
    co_return co_await std::move(setting);
}
