/*
 * Keeps one process-wide table of cover hooks by road and one of playing marks by origin, which
 * callers fill, query and clear through static methods.
 */
#include "features/unified_favorites/presentation/favorite_artwork_hooks.h"

#include <QtCore/QHash>

namespace {

struct Installed {
    QHash<int, FavoriteArtworkHooks::Cover> covers;
    QHash<int, FavoriteArtworkHooks::PlayingMark> marks;
};

// Built on first call, so hooks can be installed even during static initialisation.
Installed &installed()
{
    static Installed hooks;
    return hooks;
}

} // namespace

void FavoriteArtworkHooks::installCover(FavoriteArtworkRoad::Kind road, Cover cover)
{
    // An empty hook uninstalls; a second one for the same road replaces the first.
    if (cover)
        installed().covers.insert(int(road), std::move(cover));
    else
        installed().covers.remove(int(road));
}

void FavoriteArtworkHooks::installPlayingMark(FavoriteSource origin, PlayingMark mark)
{
    if (mark)
        installed().marks.insert(int(origin), std::move(mark));
    else
        installed().marks.remove(int(origin));
}

const FavoriteArtworkHooks::Cover *FavoriteArtworkHooks::cover(FavoriteArtworkRoad::Kind road)
{
    const auto it = installed().covers.constFind(int(road));
    // The pointer leads into the hash, so use it before any later install or clear.
    return it == installed().covers.constEnd() ? nullptr : &it.value();
}

const FavoriteArtworkHooks::PlayingMark *FavoriteArtworkHooks::playingMark(FavoriteSource origin)
{
    const auto it = installed().marks.constFind(int(origin));
    return it == installed().marks.constEnd() ? nullptr : &it.value();
}

void FavoriteArtworkHooks::clear()
{
    installed().covers.clear();
    installed().marks.clear();
}
