#pragma once

#include "kugoumusic/data/models/kugou_song_singer.h"
#include "kit/widgets/music/song_action_sheet.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

// One row of the Kugou song sheet (a Chinese label is shown in the active language).
using KugouSongActionSheetOption = SongActionOption;

// The sheet's song and, for the default rows, its album, singers and favourite state.
struct KugouSongActionSheetArgs : SongActionSheetArgs {
    QString albumId;
    QString albumName;
    QString singerId;
    QString singerName;
    QString songExtraId;
    bool isFavorite = false;
    std::function<void(bool wanted)> onFavoriteTap;
    std::function<void(const KugouSongSinger &)> onViewSingerTap;
    QList<KugouSongSinger> singers;
    bool useDefaultArtwork = false;
};

// A row's pick (a singer, the favourite state) on the page that opened the sheet: `run` takes the
// page and the picked value while the page still stands, nothing once it has gone.
template <typename Page, typename Run>
auto kugouSheetPick(QPointer<Page> page, Run run)
{
    return [page, run](const auto &picked) {
        if (page)
            run(page.data(), picked);
    };
}

// A song's sheet: its cover, title (else "-"), singer (else "未知歌手"), album and singers.
template <typename Song>
KugouSongActionSheetArgs kugouSongSheetArgs(const Song &song)
{
    KugouSongActionSheetArgs args;
    args.coverUrl = song.coverUrl;
    args.subtitle = song.singerName.trimmed().isEmpty() ? QStringLiteral("未知歌手") : song.singerName;
    args.title = song.songName.trimmed().isEmpty() ? QStringLiteral("-") : song.songName;
    args.songId = song.songId;
    args.albumId = song.albumId;
    args.albumName = song.albumName;
    args.singerId = song.singerId;
    args.singerName = song.singerName;
    args.singers = song.singers;
    return args;
}
