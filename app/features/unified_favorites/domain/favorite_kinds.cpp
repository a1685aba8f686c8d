/*
 * Gives the values of the favourites enums fixed text names, with the overload picked by the
 * enum's type. The functions are stateless, and FavoriteItem::stableKey builds its keys from the
 * source and resource-type names. The switches have no default, so a compiler can warn when a new
 * value lacks a name.
 */
#include "features/unified_favorites/domain/favorite_kinds.h"

// First part of the stable key. Names must stay distinct and free of colons, or two different
// entries could share a key.
QString favoriteValueName(FavoriteSource value)
{
    switch (value) {
    case FavoriteSource::local: return QStringLiteral("local");
    case FavoriteSource::recent: return QStringLiteral("recent");
    case FavoriteSource::netease: return QStringLiteral("netease");
    case FavoriteSource::appleMusic: return QStringLiteral("appleMusic");
    case FavoriteSource::kugou: return QStringLiteral("kugou");
    }
    // Reached by a value with no case, such as a cast integer; the key would then begin with a
    // bare colon, as in ":song:42".
    return {};
}

// Second part of the stable key: it keeps "netease:song:42" apart from "netease:album:42".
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

// The role is not part of the stable key, so one song that is both liked and recently added has a
// single identity.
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

// Some of these texts recur in other enums, such as "error" for a section and "unsupported" for a
// failure, so a text alone does not tell which enum it came from.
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

// Names the kind only; the wording of a failure travels separately in FavoriteGatewayFailure's
// message.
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
