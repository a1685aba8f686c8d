/*
 * Names the enum values, derives entry ids and keys, and builds changed copies of section and
 * source states. A key is put together in two steps: favoriteSourceId picks the id out of
 * whichever ref the variant holds, and stableKey puts the source and type names in front of it.
 * The copyWith methods start from a full copy of the state and overwrite it with what Changes
 * carries, so the state they are called on stays as it was.
 */
#include "features/unified_favorites/domain/favorite_models.h"

// These strings become the first part of every stableKey, so altering one alters the identity of
// each entry from that source.
QString favoriteValueName(FavoriteSource value)
{
    switch (value) {
    case FavoriteSource::local: return QStringLiteral("local");
    case FavoriteSource::recent: return QStringLiteral("recent");
    case FavoriteSource::netease: return QStringLiteral("netease");
    case FavoriteSource::appleMusic: return QStringLiteral("appleMusic");
    case FavoriteSource::kugou: return QStringLiteral("kugou");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. The
    // switch has no default, which lets a compiler warn when a new enumerator lacks a name.
    return {};
}

QString favoriteValueName(FavoriteResourceType value)
{
    switch (value) {
    case FavoriteResourceType::song: return QStringLiteral("song");
    case FavoriteResourceType::playlist: return QStringLiteral("playlist");
    case FavoriteResourceType::album: return QStringLiteral("album");
    case FavoriteResourceType::artist: return QStringLiteral("artist");
    }
    return {};
}

QString favoriteValueName(FavoriteMembershipRole value)
{
    switch (value) {
    case FavoriteMembershipRole::owned: return QStringLiteral("owned");
    case FavoriteMembershipRole::liked: return QStringLiteral("liked");
    case FavoriteMembershipRole::saved: return QStringLiteral("saved");
    case FavoriteMembershipRole::recent: return QStringLiteral("recent");
    case FavoriteMembershipRole::recentlyAdded: return QStringLiteral("recentlyAdded");
    }
    return {};
}

QString favoriteValueName(FavoriteAvailabilityStatus value)
{
    switch (value) {
    case FavoriteAvailabilityStatus::checking: return QStringLiteral("checking");
    case FavoriteAvailabilityStatus::available: return QStringLiteral("available");
    case FavoriteAvailabilityStatus::disconnected: return QStringLiteral("disconnected");
    case FavoriteAvailabilityStatus::uninstalled: return QStringLiteral("uninstalled");
    case FavoriteAvailabilityStatus::unauthenticated: return QStringLiteral("unauthenticated");
    case FavoriteAvailabilityStatus::unsupported: return QStringLiteral("unsupported");
    case FavoriteAvailabilityStatus::error: return QStringLiteral("error");
    }
    return {};
}

QString favoriteValueName(FavoriteSectionStatus value)
{
    switch (value) {
    case FavoriteSectionStatus::initial: return QStringLiteral("initial");
    case FavoriteSectionStatus::loading: return QStringLiteral("loading");
    case FavoriteSectionStatus::data: return QStringLiteral("data");
    case FavoriteSectionStatus::empty: return QStringLiteral("empty");
    case FavoriteSectionStatus::refreshing: return QStringLiteral("refreshing");
    case FavoriteSectionStatus::error: return QStringLiteral("error");
    }
    return {};
}

QString favoriteValueName(FavoriteFailureKind value)
{
    switch (value) {
    case FavoriteFailureKind::unauthenticated: return QStringLiteral("unauthenticated");
    case FavoriteFailureKind::unsupported: return QStringLiteral("unsupported");
    case FavoriteFailureKind::network: return QStringLiteral("network");
    case FavoriteFailureKind::server: return QStringLiteral("server");
    }
    return {};
}

namespace {

// std::visit needs an overload for every alternative of FavoriteResourceRef, so a new kind of ref
// does not compile until its id is defined here.
struct SourceIdOf {
    QString operator()(const LocalSongFavoriteRef &ref) const { return ref.music.playbackIdentity(); }
    QString operator()(const LocalCollectionFavoriteRef &ref) const { return ref.id; }
    QString operator()(const RecentSongFavoriteRef &ref) const
    {
        // Two plays of one song are two records, and two entries.
        return QString::number(ref.recordId) + u':' + ref.music.playbackIdentity();
    }
    QString operator()(const AppleItemFavoriteRef &ref) const { return ref.item.id; }
    QString operator()(const AppleTrackFavoriteRef &ref) const { return ref.track.id; }
    QString operator()(const NetEaseCardFavoriteRef &ref) const
    {
        // A song id wins over the card's own id. It is trimmed first, so " 42 " gives "42", while
        // a missing or blank one falls back to card.id, which is taken untrimmed.
        const QString songId = ref.card.extSongId.value_or(QString()).trimmed();
        return songId.isEmpty() ? ref.card.id : songId;
    }
    QString operator()(const KugouSongFavoriteRef &ref) const { return ref.songId; }
    QString operator()(const KugouCollectionFavoriteRef &ref) const { return ref.id; }
};

} // namespace

QString favoriteSourceId(const FavoriteResourceRef &ref)
{
    return std::visit(SourceIdOf{}, ref);
}

// The role is not part of the key: a liked and a saved entry for the same song share one. Song 42
// from NetEase gives "netease:song:42". The id may hold colons itself, as a recent entry's does
// ("recent:song:7:" and then the playback identity), so splitting at every colon does not give
// back three parts.
QString FavoriteItem::stableKey() const
{
    return favoriteValueName(source) + u':' + favoriteValueName(resourceType) + u':' + sourceId();
}

// m_what is built from m_message, since the parameter has already been moved from. This relies on
// m_message being declared before m_what. Keeping the converted text as a member lets what()
// return a pointer that lives as long as the exception.
FavoriteGatewayFailure::FavoriteGatewayFailure(FavoriteFailureKind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_what(m_message.toStdString())
{
}

FavoriteSectionState FavoriteSectionState::copyWith(Changes changes) const
{
    FavoriteSectionState out = *this;
    if (changes.status)
        out.status = *changes.status;
    if (changes.items)
        out.items = std::move(*changes.items);
    // An absent nextCursor means "keep", so dropping the cursor after the last page needs the
    // separate clearCursor flag.
    if (changes.clearCursor)
        out.nextCursor.reset();
    else if (changes.nextCursor)
        out.nextCursor = std::move(changes.nextCursor);
    if (changes.total)
        out.total = changes.total;
    // Given but empty clears the old message; not given leaves it in place.
    if (changes.errorMessage)
        out.errorMessage = std::move(*changes.errorMessage);
    // Copied without a test, unlike the fields above: a change that gives only a status also sets
    // isLoadingMore to false and empties loadMoreErrorMessage.
    out.isLoadingMore = changes.isLoadingMore;
    out.loadMoreErrorMessage = std::move(changes.loadMoreErrorMessage);
    return out;
}

// Scans in order and returns the first match, or null for an unknown id. The pointer leads into
// this state's own vector, so it must not outlive the state or a change to sections.
const FavoriteSectionState *FavoriteSourceState::section(const QString &id) const
{
    for (const auto &[key, state] : sections)
        if (key == id)
            return &state;
    return nullptr;
}

FavoriteSourceState FavoriteSourceState::copyWith(Changes changes) const
{
    FavoriteSourceState out = *this;
    if (changes.availability)
        out.availability = std::move(*changes.availability);
    if (changes.isLoading)
        out.isLoading = *changes.isLoading;
    if (changes.sections)
        out.sections = std::move(*changes.sections);
    return out;
}
