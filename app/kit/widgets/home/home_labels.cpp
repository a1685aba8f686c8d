/*
 * Maps the ids of home sections and shortcuts to their localised texts through two plain switches,
 * reading from the S passed in and keeping no state.
 */
#include "kit/widgets/home/home_labels.h"

#include "generated/l10n/app_localizations.h"

QString homeSectionLabel(const S &s, HomeSectionId id)
{
    // With no default case, compilers that check enum switches can point out an id added later
    // without a label.
    switch (id) {
    case HomeSectionId::shortcuts: return s.homeFunctionEntry();
    case HomeSectionId::apps: return s.quickApps();
    case HomeSectionId::recent: return s.homeSectionRecent();
    case HomeSectionId::albums: return s.homeSectionAlbums();
    case HomeSectionId::artists: return s.homeSectionArtists();
    }
    return {};
}

QString homeShortcutLabel(const S &s, HomeShortcutId id)
{
    switch (id) {
    case HomeShortcutId::favorite: return s.homeShortcutFavorite();
    case HomeShortcutId::playlist: return s.homeShortcutPlaylist();
    case HomeShortcutId::files: return s.homeShortcutFiles();
    case HomeShortcutId::screenMirroring: return s.homeShortcutScreen();
    case HomeShortcutId::roomCalibration: return s.homeShortcutRoomCalibration();
    case HomeShortcutId::playbackDisplay: return s.homeShortcutPlaybackDisplay();
    case HomeShortcutId::remote: return s.homeShortcutRemote();
    }
    // Reached only by a value that matches no case; the caller then gets a null QString.
    return {};
}
