// The signed-in user's playlists: self-made and collected pages, the favourite containers kept
// out of the self-made list, covers from each playlist's first song, and a playlist's songs.

#include "kugoumusic/data/services/kugou_mine_collections.h"

#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_catalogue_parsers.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_value_rules.h"

using Json = nlohmann::ordered_json;
using namespace KugouOpenApiValues;

namespace {

const QString kSelfListPath = QString::fromLatin1(KugouOpenApiPaths::favoriteSelfList);
const QString kSongPath = QString::fromLatin1(KugouOpenApiPaths::favoriteSong);

QString withoutSpaces(const QString &text)
{
    QString out = text.trimmed();
    out.remove(QLatin1Char(' '));
    return out;
}

struct CoverRun {
    QList<KugouMinePlaylist> playlists;
    qsizetype next = 0;
};

} // namespace

KugouMinePlaylist KugouMineCollections::_parseMinePlaylist(const Json &element)
{
    const Json item = _asMap(element);
    KugouMinePlaylist out;
    out.playlistId = _readString(item, {"playlist_id", "playlistId", "playlistid", "playlistID", "list_id", "listId", "songlist_id",
                                        "songListId", "global_collection_id", "globalCollectionId", "id"});
    out.playlistName = _readString(item, {"playlist_name", "playlistName", "name", "title"});
    out.coverUrl = KugouValueRules::_normalizeImage(_readString(item, {"pic", "image", "img", "cover", "cover_img"}));
    out.songCount = _readInt(item, {"total", "song_count", "songCount", "count"});
    out.intro = _readString(item, {"intro", "description", "desc", "subtitle"});
    out.playlistExtraId = _readString(item, {"playlist_extra_id", "playlistExtraId", "playlist_extraid", "playlistExtraID", "extra_id", "extraId"});
    return out;
}

bool KugouMineCollections::_isFavoriteContainerPlaylistName(const QString &name)
{
    const QString folded = withoutSpaces(name).toLower();
    static const QStringList markers = {QStringLiteral("我喜欢"), QStringLiteral("我喜歡"), QStringLiteral("收藏单曲"),
                                        QStringLiteral("收藏單曲"), QStringLiteral("喜欢的音乐"), QStringLiteral("喜歡的音樂"),
                                        QStringLiteral("likedsongs"), QStringLiteral("favoritesongs")};
    for (const QString &marker : markers) {
        if (folded.contains(marker))
            return true;
    }
    return false;
}

bool KugouMineCollections::_isDefaultFavoritePlaylist(const QString &name, const QString &extraId, const QString &id)
{
    if (extraId.trimmed() == QStringLiteral("1") || id.trimmed().endsWith(QStringLiteral("_1_0")))
        return true;
    const QString compact = withoutSpaces(name);
    return compact.contains(QStringLiteral("默认收藏")) || compact.contains(QStringLiteral("默認收藏"));
}

bool KugouMineCollections::_isLikedFavoriteSongsPlaylist(const KugouMinePlaylist &playlist)
{
    return _isFavoriteContainerPlaylistName(playlist.playlistName) || playlist.playlistExtraId.trimmed() == QStringLiteral("2")
        || playlist.playlistId.trimmed().endsWith(QStringLiteral("_2_0"));
}

bool KugouMineCollections::_isDefaultFavoriteSongsPlaylist(const KugouMinePlaylist &playlist)
{
    return _isDefaultFavoritePlaylist(playlist.playlistName, playlist.playlistExtraId, playlist.playlistId);
}

bool KugouMineCollections::_isHiddenSelfPlaylist(const KugouMinePlaylist &playlist)
{
    return _isLikedFavoriteSongsPlaylist(playlist) || _isDefaultFavoriteSongsPlaylist(playlist);
}

QList<KugouMinePlaylist> KugouMineCollections::_filterHiddenSelfPlaylists(const QList<KugouMinePlaylist> &playlists)
{
    QList<KugouMinePlaylist> out;
    for (const KugouMinePlaylist &playlist : playlists) {
        if (!_isHiddenSelfPlaylist(playlist))
            out.append(playlist);
    }
    return out;
}

QCoro::Task<QString> KugouMineCollections::_fetchFirstSelfPlaylistSongCover(QString playlistId)
{
    const auto keepAlive = weak_from_this().lock();
    const std::string id = playlistId.toStdString();
    for (const char *idKey : {"playlist_id", "playlistid"}) {
        Json body = _buildCommonPayload();
        body[idKey] = id;
        body["type"] = "self";
        body["page"] = 1;
        body["size"] = 1;
        try {
            const Json data = co_await _post(m_client, m_limits, kSongPath, std::move(body), QStringLiteral("自建歌单封面加载失败"));
            const Json songs = _asListOfMaps(_firstValue(data, {"songs", "list", "song_list", "songList"}));
            if (songs.empty())
                continue;
            const Json &first = songs.front();
            const Json merged = _mergeMaps(_asMap(_firstValue(first, {"base", "song"})), first);
            const QString cover = KugouValueRules::_normalizeImage(
                _readString(merged, {"album_img", "albumImg", "pic", "image", "img", "cover", "cover_img"}));
            if (!cover.isEmpty())
                co_return cover;
        } catch (...) {
        }
    }
    co_return QString();
}

QCoro::Task<QList<KugouMinePlaylist>> KugouMineCollections::_hydrateSelfPlaylistCovers(QList<KugouMinePlaylist> playlists)
{
    const auto keepAlive = weak_from_this().lock();
    if (playlists.isEmpty())
        co_return playlists;
    // A few workers take the playlists in turn, so no more than kCoverFetchesInFlight reads
    // are open at once; each result lands in its own playlist's slot.
    auto run = std::make_shared<CoverRun>();
    run->playlists = std::move(playlists);
    auto worker = [](KugouMineCollections *self, std::shared_ptr<CoverRun> state) -> QCoro::Task<> {
        while (state->next < state->playlists.size()) {
            const qsizetype index = state->next++;
            const KugouMinePlaylist playlist = state->playlists.at(index);
            if (playlist.playlistId.trimmed().isEmpty() || playlist.songCount <= 0)
                continue;
            try {
                const QString cover = co_await self->_fetchFirstSelfPlaylistSongCover(playlist.playlistId.trimmed());
                if (!cover.isEmpty())
                    state->playlists[index] = playlist.copyWith(cover);
            } catch (...) {
                LogUtils::w(QStringLiteral("[KugouMine] self playlist cover failed: ") + playlist.playlistName + QLatin1Char(' ')
                            + errorText(std::current_exception()));
            }
        }
    };
    std::vector<QCoro::Task<>> workers;
    const qsizetype count = std::min<qsizetype>(kCoverFetchesInFlight, run->playlists.size());
    for (qsizetype i = 0; i < count; ++i)
        workers.push_back(worker(this, run));
    for (QCoro::Task<> &task : workers)
        co_await std::move(task);
    co_return run->playlists;
}

void KugouMineCollections::_logMineSelfPlaylists(const Json &data, const Json &body, const QList<KugouMinePlaylist> &visible,
                                                  const QList<KugouMinePlaylist> &parsed, qint64 total)
{
    Json hidden = Json::array();
    for (const KugouMinePlaylist &playlist : parsed) {
        if (_isHiddenSelfPlaylist(playlist))
            hidden.push_back(playlist.playlistName.toStdString());
    }
    Json shown = Json::array();
    for (const KugouMinePlaylist &playlist : visible) {
        shown.push_back(Json{{"name", playlist.playlistName.toStdString()},
                             {"playlist_id", playlist.playlistId.toStdString()},
                             {"playlist_extra_id", playlist.playlistExtraId.toStdString()},
                             {"song_count", playlist.songCount}});
    }
    const QString prefix = QStringLiteral("[KugouMine][SelfPlaylist] ");
    LogUtils::i(prefix + QStringLiteral("page=") + QString::number(_readInt(body, {"page", "page_index"})) + QStringLiteral(" size=")
                + QString::number(_readInt(body, {"size", "page_size"})) + QStringLiteral(" total=") + QString::number(total)
                + QStringLiteral(" count=") + QString::number(visible.size()) + QStringLiteral(" has_hidden_self_playlist=")
                + (hidden.empty() ? QStringLiteral("false") : QStringLiteral("true")));
    LogUtils::i(prefix + QStringLiteral("hidden_self_playlists=") + _logDump(hidden));
    LogUtils::i(prefix + QStringLiteral("parsed=") + _logDump(shown));
    LogUtils::i(prefix + QStringLiteral("raw=") + _logDump(data));
}

QCoro::Task<KugouMinePlaylistPayload> KugouMineCollections::_fetchMinePlaylists(QString fallbackMessage, int page, QString path, int size,
                                                                                 bool includeFavoriteContainers)
{
    const auto keepAlive = weak_from_this().lock();
    if (!KugouVipLocalConfig::hasUserAuth())
        co_return KugouMinePlaylistPayload();
    const bool selfMade = path == kSelfListPath;
    std::exception_ptr lastFailure;
    for (const auto &keys : {std::pair<const char *, const char *>{"page", "size"}, std::pair<const char *, const char *>{"page_index", "page_size"}}) {
        Json body = _buildCommonPayload();
        body[keys.first] = page;
        body[keys.second] = size;
        try {
            const Json data = co_await _post(m_client, m_limits, path, body, fallbackMessage);
            const Json list = _asListOfMaps(_firstValue(data, {"playlists", "list", "playlist_list", "playlistList"}));
            const qint64 replyTotal = _readInt(data, {"total", "count"});
            QList<KugouMinePlaylist> parsed;
            for (const Json &element : list)
                parsed.append(_parseMinePlaylist(element));
            QList<KugouMinePlaylist> visible = parsed;
            if (selfMade && !includeFavoriteContainers) {
                QCoro::Task<QList<KugouMinePlaylist>> hydrate = _hydrateSelfPlaylistCovers(_filterHiddenSelfPlaylists(parsed));
                visible = co_await std::move(hydrate);
            }
            KugouMinePlaylistPayload out;
            if (replyTotal < 1)
                out.total = visible.size();
            else
                out.total = std::max<qint64>(0, replyTotal - (parsed.size() - visible.size()));
            if (selfMade)
                _logMineSelfPlaylists(data, body, visible, parsed, out.total);
            out.rawCount = parsed.size();
            out.playlists = std::move(visible);
            co_return out;
        } catch (...) {
            lastFailure = std::current_exception();
        }
    }
    kugouRethrowOr(lastFailure, fallbackMessage);
}

QCoro::Task<KugouMinePlaylistPayload> KugouMineCollections::_fetchMineSelfPlaylists(int page, int size, bool includeFavoriteContainers)
{
    const auto keepAlive = weak_from_this().lock();
    QCoro::Task<KugouMinePlaylistPayload> task =
        _fetchMinePlaylists(QStringLiteral("自建歌单加载失败"), page, kSelfListPath, size, includeFavoriteContainers);
    co_return co_await std::move(task);
}

QCoro::Task<KugouMinePlaylistPayload> KugouMineCollections::_fetchMineFavoritePlaylists(int page, int size)
{
    const auto keepAlive = weak_from_this().lock();
    QCoro::Task<KugouMinePlaylistPayload> task = _fetchMinePlaylists(QStringLiteral("收藏歌单加载失败"), page,
                                                                     QString::fromLatin1(KugouOpenApiPaths::favoriteOtherList), size);
    co_return co_await std::move(task);
}

QCoro::Task<QList<KugouPlaylistSong>> KugouMineCollections::_fetchFavoritePlaylistSongs(int page, QString playlistId, QString type)
{
    const auto keepAlive = weak_from_this().lock();
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        co_return QList<KugouPlaylistSong>();
    const QString kind = type.trimmed().isEmpty() ? QStringLiteral("other") : type.trimmed();
    const QString fallback = QStringLiteral("歌单歌曲加载失败");
    bool anySucceeded = false;
    std::exception_ptr lastFailure;
    for (const char *idKey : {"playlistid", "playlist_id", "playlistId"}) {
        Json body = _buildCommonPayload();
        body[idKey] = id.toStdString();
        body["type"] = kind.toStdString();
        body["page"] = std::max(1, page);
        body["size"] = 40;
        try {
            // The songs are read where the reply is decoded: on a worker thread for a long one.
            auto songs = std::make_shared<QList<KugouPlaylistSong>>();
            const std::function<void(Json &)> reader = [songs](Json &data) {
                for (const Json &element : _asListOfMaps(_firstValue(data, {"songs", "list", "song_list", "songList"}))) {
                    KugouPlaylistSong song = KugouCatalogueParsers::_parsePlaylistSong(element);
                    if (!song.songName.isEmpty())
                        songs->append(std::move(song));
                }
            };
            QCoro::Task<> posting = _postReading(m_client, m_limits, kSongPath, std::move(body), fallback, reader);
            co_await std::move(posting);
            if (!songs->isEmpty())
                co_return std::move(*songs);
            anySucceeded = true;
        } catch (...) {
            lastFailure = std::current_exception();
        }
    }
    if (anySucceeded)
        co_return QList<KugouPlaylistSong>();
    kugouRethrowOr(lastFailure, fallback);
}
