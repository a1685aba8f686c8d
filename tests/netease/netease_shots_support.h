#pragma once

// What the cloud-music pictures wait for before they are taken, besides a still window (see
// vhtest::untilStill): the tabs' loads ended and every cover in sight shown or failed.

#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_hifi_tab.h"
#include "neteasemusic/presentation/pages/netease_playlist_tab.h"

#include <QtWidgets/QWidget>

namespace vhtest {

inline bool netEaseShown(QWidget *window)
{
    // A cover in sight that is loading, or that loads when painted and has not been yet.
    for (NetEaseNativeImage *image : window->findChildren<NetEaseNativeImage *>()) {
        if (!image->isVisible() || image->visibleRegion().isEmpty())
            continue;
        const NetEaseNativeImage::State state = image->state();
        if (state == NetEaseNativeImage::State::loading || (state == NetEaseNativeImage::State::empty && !image->url().isEmpty()))
            return false;
    }
    for (NetEasePlaylistTab *tab : window->findChildren<NetEasePlaylistTab *>()) {
        if (tab->isLoadingCategories() || tab->isLoadingPlaylists())
            return false;
    }
    for (NetEaseHiFiTab *tab : window->findChildren<NetEaseHiFiTab *>()) {
        if (tab->isLoading())
            return false;
    }
    return true;
}

} // namespace vhtest
