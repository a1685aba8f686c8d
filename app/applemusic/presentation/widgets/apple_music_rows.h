#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "presentation/widgets/music/track_list_model.h"
#include "presentation/widgets/music/track_row_delegate.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>

class MusicProvider;
class QAbstractListModel;

// Covers loaded through the shared cover cache, each address and size asked for once.
class AppleMusicRowCovers {
public:
    // The cover if the cache holds it; else asked for, and `arrived` run when it comes while the
    // receiver lives.
    QImage cover(const QString &url, const QSize &devicePixels, QObject *receiver, std::function<void()> arrived) const;
    // A list's row cover by its trimmed address; one that arrives repaints the rows that show it.
    QImage cover(QAbstractListModel *model, int row, const QString &url, const QSize &devicePixels,
                 std::function<QString(int)> urlOfRow, int rowCount) const;
    // The cover at that size with its corners cut, to be kept: a frame then only copies it.
    static QImage rounded(const QImage &source, const QSize &devicePixels, qreal radius, bool smoothHint);

private:
    mutable QHash<QString, bool> m_requested;
};

// A song list whose playing marks follow the app's playback state: its changes repaint the
// marks, never rebuild the rows.
class AppleMusicMarkedTrackModel : public TrackListModel {
    Q_OBJECT
public:
    using TrackListModel::TrackListModel;
    void setProvider(MusicProvider *provider);

protected:
    QPointer<MusicProvider> m_provider;
};

// A list model whose rows show covers loaded at the size they are painted at; a cover that
// arrives repaints the rows that show it.
class AppleMusicRowArtwork {
public:
    virtual ~AppleMusicRowArtwork() = default;
    virtual QImage artwork(int row, const QSize &devicePixels) const = 0;
};

// The 62 px index row: position or the playing mark, title over artist, duration, more.
struct AppleMusicIndexRow {
    static constexpr int kRowHeight = 62;
};

// The playlist's 70 px row: a 50 px cover (the letter tile without artwork, the playing veil),
// title over "album · artist", duration, more.
struct AppleMusicPlaylistRow {
    static constexpr int kRowHeight = 70;
    // The tile's text: the first UTF-16 unit of the trimmed title, or "♪".
    static QString letterOf(const QString &title);
};

// The 58 px cover row (and 8 px below it) of catalogue items: a 54 px cover or a two-letter
// tile, the playing veil, title over the artist line, more.
struct AppleMusicCoverRow {
    static constexpr int kRowHeight = 58;
    static constexpr int kRowGap = 8;
    // The tile's text: the first two UTF-16 units of the trimmed title, or "♪".
    static QString lettersOf(const QString &title);
};

// The chart's 70 px row: rank, cover, title over artist, more.
struct AppleMusicRankRow {
    static constexpr int kRowHeight = 70;
    static QRect moreRect(const QRect &row, bool rtl);
    // Ranks 1 to 3 in red, later ones in grey.
    static QColor rankColor(int rank);
    // The cover's stand-in: the first character of the trimmed title, or "♪".
    static QString coverLetter(const QString &title);
};

// The 54 px result row of a search: cover (a circle for an artist, a hued tile without artwork),
// title, type label and subtitle, and the more button for a song or a chevron for anything else.
struct AppleMusicSearchResultRow {
    static constexpr int kRowHeight = 54;
    static constexpr int kRowGap = 10;
    static QRect moreRect(const QRect &row, bool rtl);

    static bool isArtist(const AppleMusicItem &item);
    static bool isSong(const AppleMusicItem &item);
    // By the lower-cased type; "内容" for any type not listed.
    static QString typeLabelFor(const QString &type);
    // The type label, then " · " and the trimmed subtitle unless an artist or a blank subtitle.
    static QString subtitleLine(const AppleMusicItem &item);
    // The trimmed title, "音" when empty, else at most its first two characters.
    static QString fallbackCoverText(const QString &title);
    // A stable hue (0..359) from the id.
    static int fallbackHue(const QString &id);
    static QColor fallbackColour(const QString &id);
};

// Apple Music's lists on the dark page, painted by the track rows in their look: index, an
// album's track; playlist, a playlist's or the library's song with its cover; cover, a catalogue
// song in a card; ranked, a chart's song; searchResult, anything a search found; hint, a search
// suggestion. The rows take no taps: the pages act on their views' own clicks. Covers are the
// model's AppleMusicRowArtwork at the painted size (the cover row's, its DecorationRole).
struct AppleMusicRows {
    enum class Style { index, playlist, cover, ranked, searchResult, hint };
    static TrackRowLook look(Style style);
    static TrackRowDelegate *delegate(Style style, QObject *parent = nullptr);
    // Where the "more" button of a list's row lies, as its rows' look places it.
    static QRect moreRect(const QAbstractItemView *list, const QModelIndex &index);
};
