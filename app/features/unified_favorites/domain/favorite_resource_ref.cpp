/*
 * Derives an entry's id within its source by visiting the ref with SourceIdOf, which has one
 * overload for each kind the variant can hold.
 */
#include "features/unified_favorites/domain/favorite_resource_ref.h"

#include <variant>

namespace {

struct SourceIdOf {
    QString operator()(const LocalSongFavoriteRef &ref) const { return ref.music.playbackIdentity(); }
    QString operator()(const LocalCollectionFavoriteRef &ref) const { return ref.id; }
    // With record 7 the id is "7:" followed by the playback identity, so removing the record
    // number would merge repeated plays.
    QString operator()(const RecentSongFavoriteRef &ref) const
    {
        // Two plays of one song are two records, and two entries.
        return QString::number(ref.recordId) + u':' + ref.music.playbackIdentity();
    }
    QString operator()(const AppleItemFavoriteRef &ref) const { return ref.item.id; }
    QString operator()(const AppleTrackFavoriteRef &ref) const { return ref.track.id; }
    QString operator()(const NetEaseCardFavoriteRef &ref) const
    {
        // Absent and blank song ids both end up empty here, which selects the card's own id below.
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
