/*
 * Keeps one replaceable opener function for each of two pages and calls it when the page is
 * wanted. Until an owner assigns its own, the opener shows a placeholder page. Both openers are
 * shared by the whole program, so a replacement lasts until the next assignment or reset.
 */
#include "presentation/screens/storage/storage_navigation.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/placeholder_page.h"

namespace {

StorageNavigation::Opener standInFileFavorites()
{
    // The title is looked up when the page opens, so it is in the language active then.
    return [](QWidget *context) {
        PlaceholderPage::open(context, QStringLiteral("fileFavoritesScreen"), S::of(context).fileFavoritesTitle(),
                              BottomBarBehavior::hideOnScroll);
    };
}

StorageNavigation::Opener standInCdTrackList()
{
    return [](QWidget *context) {
        PlaceholderPage::open(context, QStringLiteral("cdTrackListScreen"), S::of(context).cdDrive(), BottomBarBehavior::hideOnScroll);
    };
}

} // namespace

StorageNavigation::Opener &StorageNavigation::fileFavoritesOpener()
{
    // Created on first use, so other sources can assign an opener during static initialization,
    // whatever the order.
    static Opener opener = standInFileFavorites();
    return opener;
}

StorageNavigation::Opener &StorageNavigation::cdTrackListOpener()
{
    static Opener opener = standInCdTrackList();
    return opener;
}

void StorageNavigation::openFileFavorites(QWidget *context)
{
    (fileFavoritesOpener() ? fileFavoritesOpener() : standInFileFavorites())(context);
}

void StorageNavigation::openCdTrackList(QWidget *context)
{
    (cdTrackListOpener() ? cdTrackListOpener() : standInCdTrackList())(context);
}

void StorageNavigation::resetToStandIns()
{
    fileFavoritesOpener() = standInFileFavorites();
    cdTrackListOpener() = standInCdTrackList();
}
