#pragma once

#include "data/models/third_party_music_info.h"
#include "kit/navigation/app_scope.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_playback_marks.h"
#include "providers/music_provider.h"

#include <QtCore/QList>

#include <functional>
#include <optional>

// Wires a page's rows to the items they show: a tap, and the more button where the page has
// one, hand on the row's index.
template <typename Item>
void bindKugouRowTaps(QWidget *page, KugouSongRowsView *rows, const QList<Item> &items, std::function<void(int)> tapped,
                      std::function<void(int)> more = {})
{
    QObject::connect(rows, &KugouSongRowsView::tapped, page, [&items, tapped](int i) {
        if (i >= 0 && i < items.size())
            tapped(i);
    });
    if (more)
        QObject::connect(rows, &KugouSongRowsView::moreRequested, page, [&items, more](int i) {
            if (i >= 0 && i < items.size())
                more(i);
        });
}

// Wires a page's song rows to the songs they show: the taps as above, and the row of the song the
// device plays is marked (again whenever the player changes).
template <typename Song>
void bindKugouSongRows(QWidget *page, KugouSongRowsView *rows, const QList<Song> &songs, std::function<void(int)> tapped,
                       std::function<void(int)> more)
{
    bindKugouRowTaps(page, rows, songs, std::move(tapped), std::move(more));
    rows->setMarker([page, &songs](int i) {
        if (i >= songs.size())
            return TrackMark::none;
        const Song &song = songs.at(i);
        return kugouTrackMarkOf(AppScope::find<MusicProvider>(page), {song.songId, song.songName, song.singerName});
    });
    if (MusicProvider *provider = AppScope::find<MusicProvider>(page))
        QObject::connect(provider, &MusicProvider::changed, rows, &KugouSongRowsView::refreshPlaying);
}

// The tapped song shown as the one playing until the device tells what plays.
template <typename Song>
void kugouShowPreview(MusicProvider *provider, const Song &song, std::optional<qint64> durationMs = std::nullopt,
                      std::optional<bool> isFavorite = std::nullopt)
{
    if (provider)
        provider->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview(
                {song.albumName, song.singerName, song.coverUrl, song.qualityLabel, song.songId, song.songName, durationMs, isFavorite});
}
