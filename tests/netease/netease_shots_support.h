#pragma once

// What the cloud-music pictures wait for before they are taken, besides a still window (see
// vhtest::untilStill): the tabs' loads ended and every cover in sight shown or failed.

#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_hifi_tab.h"
#include "neteasemusic/presentation/pages/netease_playlist_tab.h"
#include "neteasemusic/presentation/pages/netease_song_row_list.h"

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
    // The same for the covers of painted song rows in sight: a cover not painted yet has no loader.
    for (NetEaseSongRowList *rows : window->findChildren<NetEaseSongRowList *>()) {
        if (!rows->isVisible())
            continue;
        const QRegion seen = rows->visibleRegion();
        for (int i = 0; i < rows->count(); ++i) {
            if (!seen.intersects(rows->coverRect(i)) || rows->model()->song(i).coverUrl.isEmpty())
                continue;
            const NetEaseCoverLoader *cover = rows->coverLoader(i);
            if (!cover || cover->state() == NetEaseCoverLoader::State::loading || cover->state() == NetEaseCoverLoader::State::empty)
                return false;
        }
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
