/*
 * Reads the local library through the library client and turns its replies into pages of favourite
 * entries. Loading a section picks a loader by the section's id; the loader awaits one client
 * call, checks the reply's code and maps each record to an entry with a reference for later
 * lookup. Loaders throw on a bad code, and the section load passes whatever they throw through the
 * shared normalisation, so callers see gateway failures. Only the song loader hands out a next
 * cursor.
 */
#include "features/unified_favorites/data/local_favorite_source_gateway.h"

#include "data/models/collect_albums_response.h"
#include "data/models/music_model.h"
#include "data/models/music_response.h"
#include "data/models/playlist_response.h"
#include "data/services/library_client.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/device_favorite_availability_service.h"

namespace {

// Missing and empty text both take the fallback; text of spaces alone does not.
QString orElse(const std::optional<QString> &text, const QString &fallback)
{
    return text && !text->isEmpty() ? *text : fallback;
}

// Type and role come from the section, not from the record; title, artwork and count are left to
// the loader.
FavoriteItem entryOf(const FavoriteSectionDefinition &definition, FavoriteResourceRef ref)
{
    FavoriteItem item{.source = FavoriteSource::local, .resourceType = definition.resourceType, .role = definition.role,
                      .ref = std::move(ref)};
    return item;
}

} // namespace

LocalFavoriteSourceGateway::LocalFavoriteSourceGateway(LibraryClient &api, DeviceFavoriteAvailabilityService &availability)
    : m_api(api), m_availability(availability)
{
}

QList<FavoriteSectionDefinition> LocalFavoriteSourceGateway::sections() const
{
    return FavoriteSections::of(FavoriteSource::local);
}

QCoro::Task<FavoriteAvailability> LocalFavoriteSourceGateway::checkAvailability()
{
    // Not a coroutine itself: it hands the service's task straight to the caller, who awaits it.
    return m_availability.check(FavoriteSource::local);
}

QCoro::Task<FavoritePage> LocalFavoriteSourceGateway::loadSection(FavoriteSectionDefinition definition, int limit,
                                                                  std::optional<FavoritePageCursor> cursor)
{
    // Without a usable numbered cursor, the page is that of a default-constructed one.
    const int page = int(favoriteCursorAs<FavoriteNumberedPageCursor>(cursor).value_or(FavoriteNumberedPageCursor{}).page);
    std::exception_ptr error;
    try {
        // The co_await has to stay inside the try: a loader's exception surfaces where its task is
        // awaited, and only there can the catch below take it.
        if (definition.id == QLatin1String("local_playlists"))
            co_return co_await _loadPlaylists(definition);
        if (definition.id == QLatin1String("local_songs"))
            co_return co_await _loadSongs(definition, limit, page);
        // Both ids share a loader, which tells them apart by the definition's resource type.
        if (definition.id == QLatin1String("local_albums") || definition.id == QLatin1String("local_artists"))
            co_return co_await _loadCollections(definition, page);
    } catch (...) {
        error = std::current_exception();
    }
    // A gateway failure thrown by a loader keeps its kind and message here; the fallback text is
    // for other errors that bring none.
    if (error)
        throw normalizeFavoriteFailure(error, QStringLiteral("本地收藏加载失败"));
    // Reached only when no id matched, since a matching branch either returns or leaves an error.
    throw FavoriteGatewayFailure(FavoriteFailureKind::unsupported, QStringLiteral("暂不支持此收藏分类"));
}

QCoro::Task<FavoritePage> LocalFavoriteSourceGateway::_loadPlaylists(FavoriteSectionDefinition definition)
{
    // Takes neither page nor limit, so one reply is the whole section.
    const PlaylistResponse reply = co_await m_api.getPlaylistList();
    // A reply without a code counts as success.
    if (reply.code && *reply.code != 1)
        throw FavoriteGatewayFailure(FavoriteFailureKind::server, orElse(reply.message, QStringLiteral("歌单加载失败")));
    FavoritePage out;
    for (const PlaylistItem &playlist : reply.playlists) {
        const QStringList covers = playlist.coverUrls.value_or(QStringList());
        FavoriteItem item = entryOf(definition, LocalCollectionFavoriteRef{.id = QString::number(playlist.playListId),
                                                                           .lookupName = playlist.playListName,
                                                                           .songCount = playlist.songCount,
                                                                           .coverUrls = covers});
        item.title = playlist.playListName;
        item.subtitle = QString::number(playlist.songCount) + QStringLiteral("首歌曲");
        // value(0) gives an empty string for a playlist without covers, where indexing would be
        // out of range.
        item.artworkUrl = covers.value(0);
        item.count = playlist.songCount;
        out.items.append(std::move(item));
    }
    out.total = out.items.size();
    co_return out;
}

QCoro::Task<FavoritePage> LocalFavoriteSourceGateway::_loadSongs(FavoriteSectionDefinition definition, int limit, int page)
{
    const CollectListResponse reply = co_await m_api.getCollectList(QStringLiteral("singleSong"), page, 0, limit);
    // This call accepts two success codes, 1 and 200, while the collections call accepts only 1.
    if (reply.code != 1 && reply.code != 200)
        throw FavoriteGatewayFailure(FavoriteFailureKind::server, reply.message);
    FavoritePage out;
    for (const MusicModel &song : reply.data) {
        FavoriteItem item = entryOf(definition, LocalSongFavoriteRef{song});
        item.title = song.displayTitle();
        // The placeholder goes into the shown subtitle only; the reference carries the song as it
        // was received.
        item.subtitle = orElse(song.artist(), QStringLiteral("未知艺术家"));
        item.artworkUrl = song.coverArt().value_or(QString());
        item.isPlayable = true;
        out.items.append(std::move(item));
    }
    // Pages count from 0 here, and the product is widened before multiplying so it cannot overflow
    // int. With limit 50, page 2 and 50 entries, 150 have been seen: a total of 150 ends the list,
    // 151 asks for page 3. With a total below 1, a full page is the only sign of more, so a list
    // of exactly 100 songs costs one further, empty page.
    const qint64 seen = qint64(limit) * page + out.items.size();
    // A full page asks for the next one unless the total says every song has been seen.
    if (out.items.size() == limit && (reply.total < 1 || seen < reply.total))
        out.nextCursor = FavoriteNumberedPageCursor{page + 1};
    // A total below 1 counts as unknown and is not passed on.
    if (reply.total >= 1)
        out.total = reply.total;
    co_return out;
}

QCoro::Task<FavoritePage> LocalFavoriteSourceGateway::_loadCollections(FavoriteSectionDefinition definition, int page)
{
    const bool albums = definition.resourceType == FavoriteResourceType::album;
    // The second argument selects the kind of collection: 1 for albums, 2 for artists.
    const CollectAlbumsResponse reply = co_await m_api.getCollectAlbums(page, albums ? 1 : 2);
    if (reply.code != 1)
        throw FavoriteGatewayFailure(FavoriteFailureKind::server,
                                     orElse(reply.message, albums ? QStringLiteral("专辑加载失败") : QStringLiteral("艺人加载失败")));
    FavoritePage out;
    const QString unknownSinger = QStringLiteral("未知歌手");
    for (const CollectAlbumsItem &entry : reply.data) {
        const QString singer = orElse(entry.singerName, unknownSinger);
        if (albums) {
            const QString name = entry.displayAlbumName();
            const QString cover = entry.effectiveCoverArt().value_or(QString());
            // Prefers the raw album name, untrimmed, so the lookup uses the text as the library
            // gave it; a blank or missing one falls back to the display name.
            const QString lookup = entry.albumName && !entry.albumName->trimmed().isEmpty() ? *entry.albumName : name;
            FavoriteItem item = entryOf(definition, LocalCollectionFavoriteRef{.id = name, .lookupName = lookup, .artist = singer,
                                                                               .coverUrl = cover,
                                                                               .songCount = entry.songNum.value_or(0)});
            item.title = name;
            item.subtitle = singer;
            item.artworkUrl = cover;
            // An unknown song count stays unset on the entry, whereas the reference above stores
            // it as 0.
            item.count = entry.songNum;
            out.items.append(std::move(item));
        } else {
            const QString photo = entry.singerPhoto.value_or(QString());
            // The singer's name serves as id, lookup name and artist alike; the entry gets no
            // subtitle, as the title already says it.
            FavoriteItem item = entryOf(definition, LocalCollectionFavoriteRef{.id = singer, .lookupName = singer, .artist = singer,
                                                                               .coverUrl = photo,
                                                                               .songCount = entry.songNum.value_or(0)});
            item.title = singer;
            item.artworkUrl = photo;
            item.count = entry.songNum;
            out.items.append(std::move(item));
        }
    }
    // Counts the entries of this reply, not a figure reported by the library.
    out.total = out.items.size();
    co_return out;
}
