#pragma once

#include <functional>

class QWidget;

// How the storage hub opens the file favourites and the CD track list. Tests replace the openers
// to watch the calls.
class StorageNavigation {
public:
    using Opener = std::function<void(QWidget *context)>;

    static Opener &fileFavoritesOpener();
    static Opener &cdTrackListOpener();

    // Opens through the installed opener, or the page itself.
    static void openFileFavorites(QWidget *context);
    static void openCdTrackList(QWidget *context);

    static void resetToDefaults();
};
