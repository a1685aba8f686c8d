/*
 * Turns the player's recently played records into pages of favourite items and removes single
 * records on request. A load goes from loadSection, which unwraps the token cursor and normalizes
 * failures, through _load to the visibility filter, which gets a callback for fetching raw pages;
 * entryOf then converts the records that come out. The filter is state shared between loads: a
 * load without a cursor resets it, a load with one goes on with it as it is. Removal relies on the
 * ref that entryOf stored in the item.
 */
#include "features/unified_favorites/data/recent_favorite_source_gateway.h"

#include "data/models/recent_music_source_resolver.h"
#include "data/services/library_client.h"
#include "data/services/library_edit_client.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/device_favorite_availability_service.h"

namespace {

// An unsupported origin falls out of the switch to nullopt, so entryOf leaves the item without an
// origin source.
std::optional<FavoriteSource> sourceOf(RecentMusicOrigin origin)
{
    switch (origin) {
    case RecentMusicOrigin::local: return FavoriteSource::local;
    case RecentMusicOrigin::appleMusic: return FavoriteSource::appleMusic;
    case RecentMusicOrigin::netease: return FavoriteSource::netease;
    case RecentMusicOrigin::kugou: return FavoriteSource::kugou;
    case RecentMusicOrigin::unsupported: break;
    }
    return std::nullopt;
}

} // namespace

// The pointer is copied into both arguments and not moved: their evaluation order is unspecified,
// so a move could leave the filter with an empty pointer.
RecentFavoriteSourceGateway::RecentFavoriteSourceGateway(LibraryClient &library, LibraryEditClient &edits, std::shared_ptr<DeviceFavoriteAvailabilityService> availability,
                                                         std::optional<bool> inGreaterChina)
    : RecentFavoriteSourceGateway(library, edits, availability, inGreaterChina, RecentPlayedVisibilityFilter(availability))
{
}

RecentFavoriteSourceGateway::RecentFavoriteSourceGateway(LibraryClient &library, LibraryEditClient &edits, std::shared_ptr<DeviceFavoriteAvailabilityService> availability,
                                                         std::optional<bool> inGreaterChina, RecentPlayedVisibilityFilter filter)
    : m_library(library), m_edits(edits), m_availability(std::move(availability)), m_inGreaterChina(inGreaterChina), m_filter(std::move(filter))
{
}

QList<FavoriteSectionDefinition> RecentFavoriteSourceGateway::sections() const
{
    return FavoriteSections::of(FavoriteSource::recent);
}

QCoro::Task<FavoriteAvailability> RecentFavoriteSourceGateway::checkAvailability()
{
    return m_availability->check(FavoriteSource::recent);
}

FavoriteItem RecentFavoriteSourceGateway::entryOf(const FavoriteSectionDefinition &definition, const RecentPlayedRecord &record)
{
    const RecentMusicOrigin origin = RecentPlayedVisibilityFilter::originOf(record);
    // The ref carries what removeItem needs later. A record is removable only when isContractV2 is
    // set and its id is positive: with the flag set, id 42 is removable and id 0 is not.
    FavoriteItem item{.source = FavoriteSource::recent, .resourceType = definition.resourceType, .role = definition.role,
                      .ref = RecentSongFavoriteRef{record.music, record.recordId, record.isContractV2 && record.recordId > 0}};
    item.title = record.music.displayTitle();
    const QString artist = record.music.artist().value_or(QString());
    item.subtitle = artist.isEmpty() ? QStringLiteral("未知艺术家") : artist;
    item.artworkUrl = record.music.coverArt().value_or(QString());
    // Playing needs a supported origin and an id of at least 1, but not isContractV2, so an item
    // can be playable and yet not removable.
    item.isPlayable = origin != RecentMusicOrigin::unsupported && record.recordId >= 1;
    item.originSource = sourceOf(origin);
    return item;
}

QCoro::Task<FavoritePage> RecentFavoriteSourceGateway::loadSection(FavoriteSectionDefinition definition, int limit,
                                                                   std::optional<FavoritePageCursor> cursor)
{
    std::optional<QString> text;
    std::exception_ptr error;
    try {
        if (cursor) {
            // The recent list pages by the player's own token; another kind is a caller's mistake.
            const FavoriteTokenCursor *token = std::get_if<FavoriteTokenCursor>(&*cursor);
            if (!token)
                throw FavoriteGatewayFailure(FavoriteFailureKind::server, QStringLiteral("最近播放分页参数无效"));
            text = token->token;
        }
        co_return co_await _load(definition, limit, text);
    } catch (...) {
        error = std::current_exception();
    }
    // Reached only from the handler, since a finished load leaves through co_return. The failure
    // thrown above for a wrong cursor kind passes through here too.
    throw normalizeFavoriteFailure(error, QStringLiteral("最近播放加载失败"));
}

QCoro::Task<FavoritePage> RecentFavoriteSourceGateway::_load(FavoriteSectionDefinition definition, int limit, std::optional<QString> cursor)
{
    // A first page asks every service afresh.
    if (!cursor)
        m_filter.reset();
    LibraryClient *library = &m_library;
    const RecentPlayedVisibilityFilter::PageLoader fetch = [library, limit](std::optional<QString> at) -> QCoro::Task<RecentPlayedPage> {
        return library->getRecentlyPlayedPage(limit, std::nullopt, at);
    };
    const RecentPlayedPage page = co_await m_filter.loadVisiblePage(cursor, fetch, m_inGreaterChina, limit);
    FavoritePage out;
    for (const RecentPlayedRecord &record : page.records)
        out.items.append(entryOf(definition, record));
    // The filter's token is handed on unchanged; without one the page carries no cursor and the
    // paging ends.
    if (page.nextCursor)
        out.nextCursor = FavoriteTokenCursor{*page.nextCursor};
    co_return out;
}

// A probe that throws counts as a no, so the caller gets false and not an exception.
QCoro::Task<bool> RecentFavoriteSourceGateway::checkItemRemovalAvailability()
{
    try {
        const RecentPlayedRemoveCapability capability = co_await m_edits.probeRecentPlayedRemoveCapability();
        co_return capability.removeByRecordId;
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<FavoriteItemRemovalResult> RecentFavoriteSourceGateway::removeItem(FavoriteItem item)
{
    const RecentSongFavoriteRef *ref = std::get_if<RecentSongFavoriteRef>(&item.ref);
    // Items of another source, and records that entryOf marked as not removable, are turned down
    // before any request goes out.
    if (!ref || !ref->isRemovable || ref->recordId <= 0)
        co_return FavoriteItemRemovalResult{false, QStringLiteral("最近播放记录标识无效")};
    const MusicModel music = ref->music;
    const qint64 recordId = ref->recordId;
    RecentPlayedRemoveResult result;
    try {
        // An absent start offset or track id is sent as 0.
        result = co_await m_edits.removeRecentlyPlayedRecord(music.path(), recordId, music.startOffset().value_or(0),
                                                           music.trackId().value_or(0));
    } catch (...) {
        // A transport failure is a failed removal, told as one.
        result = RecentPlayedRemoveResult::failure(QString());
    }
    QString message = result.message;
    // A message that came with the result is kept; only an empty one is replaced, by a text chosen
    // from the success flag.
    if (message.isEmpty())
        message = result.success ? QStringLiteral("已从最近播放中移除") : QStringLiteral("最近播放移除失败");
    co_return FavoriteItemRemovalResult{result.success, message};
}
