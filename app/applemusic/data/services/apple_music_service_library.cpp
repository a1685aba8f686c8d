#include "applemusic/data/services/apple_music_library.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"

#include <QtCore/QSet>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using Query = AppleMusicLibrary::Query;

namespace {

const QString kLibraryTag = QStringLiteral("[AppleMusicService] ");

QStringList mePath(std::initializer_list<QString> rest)
{
    QStringList path{QStringLiteral("v1"), QStringLiteral("me")};
    for (const QString &segment : rest)
        path.append(segment);
    return path;
}

} // namespace

AppleMusicLibrary::Query AppleMusicLibrary::_pageQuery(int limit, int offset)
{
    Query query{{QStringLiteral("limit"), QString::number(limit)}};
    if (offset > 0)
        query.append({QStringLiteral("offset"), QString::number(offset)});
    return query;
}

void AppleMusicLibrary::_ensureLibraryTokens()
{
    _ensureDeveloperToken();
    _ensureMusicUserToken();
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicLibrary::_getLibraryItemCollection(int limit, int offset, QString kind)
{
    _ensureLibraryTokens();
    const QStringList path = mePath({QStringLiteral("library"), kind});
    const int clamped = qBound(1, limit, 100);
    const int from = qMax(0, offset);
    try {
        const Json answer = co_await _get(path, _pageQuery(clamped, from), true, true);
        co_return AppleMusicItem::fromApiList(_extractData(answer));
    } catch (const std::exception &error) {
        LogUtils::d(kLibraryTag + QStringLiteral("library ") + kind + QStringLiteral(" request failed error=") + errorText(error));
    }
    co_return QList<AppleMusicItem>{};
}

QCoro::Task<QList<AppleMusicTrack>> AppleMusicLibrary::_getLibrarySongs(int limit, int offset)
{
    _ensureLibraryTokens();
    try {
        const QStringList path = mePath({QStringLiteral("library"), QStringLiteral("songs")});
        co_return co_await _getTrackCollection(limit, 100, offset, path, true);
    } catch (const std::exception &error) {
        LogUtils::d(kLibraryTag + QStringLiteral("library songs request failed error=") + errorText(error));
    }
    co_return QList<AppleMusicTrack>{};
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicLibrary::_getLibraryAlbums(int limit, int offset)
{
    return _getLibraryItemCollection(limit, offset, QStringLiteral("albums"));
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicLibrary::_getLibraryArtists(int limit, int offset)
{
    return _getLibraryItemCollection(limit, offset, QStringLiteral("artists"));
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicLibrary::_getLibraryPlaylists(int limit, int offset)
{
    return _getLibraryItemCollection(limit, offset, QStringLiteral("playlists"));
}

Json AppleMusicLibrary::_extractRecentlyAddedData(const Json &reply)
{
    const Json data = _extractData(reply);
    if (!data.empty())
        return data;
    const Json results = _toMap(AppleMusicItem::_member(reply, "results"));
    Json appended = Json::array();
    for (const auto &entry : results.items()) {
        const Json &value = entry.value();
        if (value.is_array()) {
            for (const Json &element : value) {
                for (const Json &item : _extractData(_toMap(element)))
                    appended.push_back(item);
            }
        } else {
            for (const Json &item : _extractData(_toMap(value)))
                appended.push_back(item);
        }
    }
    return appended;
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicLibrary::_getLibraryRecentlyAdded(int offset)
{
    _ensureLibraryTokens();
    const Query query = _pageQuery(25, qMax(0, offset));
    try {
        const QStringList path = mePath({QStringLiteral("library"), QStringLiteral("recently-added")});
        const Json answer = co_await _get(path, query, true, true);
        QList<AppleMusicItem> items = AppleMusicItem::fromApiList(_extractRecentlyAddedData(answer));
        if (!items.isEmpty())
            co_return items;
    } catch (const std::exception &error) {
        LogUtils::d(kLibraryTag + QStringLiteral("recently added primary request failed error=") + errorText(error));
    }
    try {
        const QStringList path = mePath({QStringLiteral("recent"), QStringLiteral("added")});
        const Json answer = co_await _get(path, query, true, true);
        co_return AppleMusicItem::fromApiList(_extractRecentlyAddedData(answer));
    } catch (const std::exception &error) {
        LogUtils::d(kLibraryTag + QStringLiteral("recently added fallback request failed error=") + errorText(error));
    }
    co_return QList<AppleMusicItem>{};
}

QCoro::Task<QString> AppleMusicLibrary::_getUserDisplayName()
{
    _ensureLibraryTokens();
    try {
        const QStringList path = mePath({QStringLiteral("social-profile")});
        const Json answer = co_await _get(path, Query(), true, true);
        const Json data = _extractData(answer);
        const Json first = data.empty() ? Json::object() : _toMap(data.front());
        const QString name = AppleMusicItem::_safeString(AppleMusicItem::_member(_toMap(AppleMusicItem::_member(first, "attributes")), "name"));
        co_return name;
    } catch (const std::exception &error) {
        LogUtils::d(kLibraryTag + QStringLiteral("user social profile request failed error=") + errorText(error));
    }
    co_return QString();
}

std::optional<QString> AppleMusicLibrary::_normalizeLibraryResourceType(const QString &type)
{
    const QString t = type.trimmed().toLower();
    if (t.contains(QLatin1String("song")))
        return QStringLiteral("songs");
    if (t.contains(QLatin1String("album")))
        return QStringLiteral("albums");
    if (t.contains(QLatin1String("artist")))
        return QStringLiteral("artists");
    if (t.contains(QLatin1String("playlist")))
        return QStringLiteral("playlists");
    return std::nullopt;
}

QCoro::Task<bool> AppleMusicLibrary::_addCatalogResourceToLibrary(QString id, QString type)
{
    _ensureLibraryTokens();
    const std::optional<QString> kind = _normalizeLibraryResourceType(type);
    const QString trimmed = id.trimmed();
    if (!kind || trimmed.isEmpty())
        co_return false;
    LogUtils::d(kLibraryTag + QStringLiteral("add to library request type=") + *kind + QStringLiteral(" id=") + trimmed);
    try {
        const QStringList path = mePath({QStringLiteral("library")});
        const Query query{{QStringLiteral("ids[") + *kind + u']', trimmed}};
        co_await _post(path, Json::object(), query);
        co_return true;
    } catch (const std::exception &error) {
        LogUtils::d(kLibraryTag + QStringLiteral("add to library failed type=") + *kind + QStringLiteral(" id=") + trimmed + QStringLiteral(" error=")
                    + errorText(error));
    }
    co_return false;
}

QCoro::Task<bool> AppleMusicLibrary::_addSongToLibrary(QString id) { co_return co_await _addCatalogResourceToLibrary(id, QStringLiteral("songs")); }
QCoro::Task<bool> AppleMusicLibrary::_addAlbumToLibrary(QString id) { co_return co_await _addCatalogResourceToLibrary(id, QStringLiteral("albums")); }
QCoro::Task<bool> AppleMusicLibrary::_addArtistToLibrary(QString id) { co_return co_await _addCatalogResourceToLibrary(id, QStringLiteral("artists")); }
QCoro::Task<bool> AppleMusicLibrary::_addPlaylistToLibrary(QString id)
{
    co_return co_await _addCatalogResourceToLibrary(id, QStringLiteral("playlists"));
}

QCoro::Task<bool> AppleMusicLibrary::_postSongsToLibraryPlaylist(QString type, QString playlistId, QStringList songIds)
{
    Json data = Json::array();
    for (const QString &id : songIds)
        data.push_back(Json{{"id", id.toStdString()}, {"type", type.toStdString()}});
    LogUtils::d(kLibraryTag + QStringLiteral("add songs to library playlist request playlist=") + playlistId + QStringLiteral(" type=") + type
                + QStringLiteral(" count=") + QString::number(songIds.size()) + QStringLiteral(" songIds=") + songIds.mid(0, 5).join(u','));
    try {
        const QStringList path = mePath({QStringLiteral("library"), QStringLiteral("playlists"), playlistId, QStringLiteral("tracks")});
        Json body = Json::object();
        body["data"] = data;
        co_await _post(path, std::move(body));
        co_return true;
    } catch (const std::exception &error) {
        LogUtils::d(kLibraryTag + QStringLiteral("add songs to library playlist failed playlist=") + playlistId + QStringLiteral(" type=") + type
                    + QStringLiteral(" error=") + errorText(error));
    }
    co_return false;
}

QCoro::Task<bool> AppleMusicLibrary::_addSongsToLibraryPlaylist(QString playlistId, QStringList songIds)
{
    _ensureLibraryTokens();
    const QString playlist = playlistId.trimmed();
    if (playlist.isEmpty())
        co_return false;
    QStringList ids;
    QSet<QString> seen;
    for (const QString &raw : songIds) {
        const QString id = raw.trimmed();
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        ids.append(id);
    }
    if (ids.isEmpty())
        co_return false;
    if (co_await _postSongsToLibraryPlaylist(QStringLiteral("songs"), playlist, ids))
        co_return true;
    co_return co_await _postSongsToLibraryPlaylist(QStringLiteral("library-songs"), playlist, ids);
}
