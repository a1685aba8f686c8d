/*
 * Joins an entry's identity: local song 42 gives "local:song:42".
 */
#include "features/unified_favorites/domain/favorite_item.h"

QString FavoriteItem::stableKey() const
{
    return favoriteValueName(source) + u':' + favoriteValueName(resourceType) + u':' + sourceId();
}
