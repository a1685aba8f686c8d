/*
 * Routes the two page openings through replaceable function objects, each held in a static that
 * starts with the real page's open() and keeps a replacement until it is changed or reset.
 */
#include "screens/storage/storage_navigation.h"

#include "screens/storage/cd_track_list_screen.h"
#include "screens/storage/file_favorites_screen.h"

namespace {

StorageNavigation::Opener defaultFileFavorites()
{
    return [](QWidget *context) { FileFavoritesScreen::open(context); };
}

StorageNavigation::Opener defaultCdTrackList()
{
    return [](QWidget *context) { CdTrackListScreen::open(context); };
}

} // namespace

StorageNavigation::Opener &StorageNavigation::fileFavoritesOpener()
{
    static Opener opener = defaultFileFavorites();
    return opener;
}

StorageNavigation::Opener &StorageNavigation::cdTrackListOpener()
{
    static Opener opener = defaultCdTrackList();
    return opener;
}

// An empty opener falls back to the default, since calling an empty std::function throws. The
// conditional yields a copy, so an opener may replace itself while it runs.
void StorageNavigation::openFileFavorites(QWidget *context)
{
    (fileFavoritesOpener() ? fileFavoritesOpener() : defaultFileFavorites())(context);
}

void StorageNavigation::openCdTrackList(QWidget *context)
{
    (cdTrackListOpener() ? cdTrackListOpener() : defaultCdTrackList())(context);
}

void StorageNavigation::resetToDefaults()
{
    fileFavoritesOpener() = defaultFileFavorites();
    cdTrackListOpener() = defaultCdTrackList();
}
