#pragma once

#include "kit/widgets/music/track_row_delegate.h"

#include <QtCore/QRect>
#include <QtCore/QString>

class QAbstractItemView;
class QModelIndex;
class QObject;

// The 62 px index row: position or the playing mark, title over artist, duration, more.
struct AppleMusicIndexRow {
    static constexpr int kRowHeight = 62;
};

// The playlist's 70 px row: a 50 px cover (the letter tile without artwork, the playing veil),
// title over "album · artist", duration, more.
struct AppleMusicPlaylistRow {
    static constexpr int kRowHeight = 70;
};

// The 58 px cover row (and 8 px below it) of catalogue items: a 54 px cover or a two-letter
// tile, the playing veil, title over the artist line, more.
struct AppleMusicCoverRow {
    static constexpr int kRowHeight = 58;
    static constexpr int kRowGap = 8;
};

// Apple Music's lists on the dark page, painted by the track rows in their look: index, an
// album's track; playlist, a playlist's or the library's song with its cover; cover, a catalogue
// song in a card; ranked, a chart's song; searchResult, anything a search found; hint, a search
// suggestion. The rows take no taps: the pages act on their views' own clicks. Covers are the
// model's AppleMusicRowArtwork at the painted size (the cover row's, its DecorationRole).
// chartTile is the cover row as the ranking's song pager slides it: in a card of its own, ringed
// while the keyboard's, the spinner over the cover of a song that prepares; its covers come with
// their corners cut and its stand-in tile shows the row's coverSource, the letters the pager gives.
struct AppleMusicRows {
    enum class Style { index, playlist, cover, ranked, searchResult, hint, chartTile };
    static TrackRowLook look(Style style);
    static TrackRowDelegate *delegate(Style style, QObject *parent = nullptr);
    // Where the "more" button of a list's row lies, as its rows' look places it.
    static QRect moreRect(const QAbstractItemView *list, const QModelIndex &index);
    // A letter tile's text: the first count characters of the trimmed title (UTF-16 units, or
    // with a surrogate pair as one when wholePairs), fallback when it is blank.
    static QString tileText(const QString &title, int count, bool wholePairs, const QString &fallback);
};
