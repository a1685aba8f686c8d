#pragma once

#include <functional>

class QWidget;

// How the storage hub opens the pages that other sources of this folder own. Each opener starts
// as a stand-in page; the owner of the page installs its own opener:
// - the file favourites list: installed by file_favorites_screen.cpp (the file favourites work);
// - the CD track list: installed by cd_track_list_screen.cpp (the CD work).
// Tests replace them to watch the calls.
class StorageNavigation {
public:
    using Opener = std::function<void(QWidget *context)>;

    static Opener &fileFavoritesOpener();
    static Opener &cdTrackListOpener();

    // Opens through the installed opener, or the stand-in page.
    static void openFileFavorites(QWidget *context);
    static void openCdTrackList(QWidget *context);

    static void resetToStandIns();
};
