#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

// One row of a song's action sheet: its label (a Chinese literal reads in the active language),
// its icon asset and what a tap runs once the sheet has closed. A disabled row is drawn faded,
// takes no tap and says why in its tooltip.
struct SongActionOption {
    QString label;
    QString iconAsset;
    std::function<void()> action;
    bool enabled = true;
    QString disabledReason;
};

// What a service's song sheet is given: the song as it reads, where its artist and album rows
// lead, and the rows a page brings: `options` in place of the service's default rows,
// `additionalOptions` after whichever rows there are.
struct SongActionSheetArgs {
    QString title;
    QString subtitle;
    QString coverUrl;
    QString songId;
    bool showFavoriteAction = true;
    std::function<void()> onViewArtistTap;
    std::function<void()> onViewAlbumTap;
    std::optional<QList<SongActionOption>> options;
    QList<SongActionOption> additionalOptions;
};

// The rows a service's song sheet shows when the page brings none of its own; each service
// gives their labels, icons and actions, and leaves a row it does not show without a label. The
// favourite row shows only while the sheet's arguments ask for it.
struct SongSheetDefaultRows {
    SongActionOption addToQueue;
    SongActionOption favorite;
    SongActionOption addToPlaylist;
    SongActionOption artist;
    SongActionOption album;
};

// The orders of the default rows: the queue first, then the favourite and the playlist; or what
// keeps the song first (the favourite, the playlist), then the queue. The artist and the album
// come last in both.
enum class SongSheetOrder { queueFirst, keepFirst };

// The sheet's rows: the page's own, else the service's `defaults` in `order`, then the additional
// ones.
QList<SongActionOption> songSheetRows(const SongActionSheetArgs &args, const std::function<SongSheetDefaultRows()> &defaults,
                                      SongSheetOrder order = SongSheetOrder::queueFirst);
