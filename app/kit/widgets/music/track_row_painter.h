#pragma once

#include "kit/widgets/common/painted_list_delegate.h"

#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtCore/QMargins>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

// How a track row is marked: the song that plays, or the one whose play request runs.
enum class TrackMark { none, playing, busy };

// What one track row shows, taken from the list's model.
struct TrackRow {
    QString title;
    // The second line: the album of a row with a cover, the artist otherwise (fallbacks applied).
    QString subtitle;
    QImage cover; // null: the default picture of the title
    // The number in front of an indexed row (position or track number).
    int position = 0;
    // Quality badges (the format), lower case as shown.
    QStringList badges;
    std::optional<QString> sourceTag;
    TrackMark mark = TrackMark::none;
    bool favorite = false;
    bool showFavorite = false;
    bool showMore = true; // the search results offer "more" for the library's songs only
    // What a service's own cover painter draws (TrackRowLook::paintCover), from the list's CoverRole.
    QVariant coverSource;
    // The duration as the list shows it, and in a list that holds more than songs what the row
    // names and its id.
    QString duration;
    QString kind;
    QString identity;
};

// A streaming service's own song rows on its own dark page, in the sizes, colours and drawings
// the service gives. The row's height is its rect's. What every layout shares: the light under
// the hovered row (and under the keyboard's), the mark over the cover, and the "more" icon
// (moreIconPixmap) or three dots (dots, litDots while lit) at the trailing end. The layouts:
//  - detail: the cover (after a rank column on a row with a position) with the mark over it (or
//    in the rank column), the name, below it the heart, the outlined tags and the subtitle; lit
//    in hover, or in focus while it is selected. The cover comes rounded by the list, or is the
//    placeholder box.
//  - song: the cover filled into its rounded box (the placeholder while it has no picture), the
//    title over the subtitle centred together textGap after it, the "more" icon moreGap after the
//    texts.
//  - list: the lead (the two-digit position when numbered, hidden behind the playing mark; else
//    the cover paintCover draws, which answers the width the lead takes), the title (activeTitle
//    while the song plays), the badge ahead of the subtitle, the dots down the trailing edge.
//  - result: a search's rows: the cover paintCover draws 8 px in from the leading edge, a marked
//    title bold (playing: activeTitle, busy: busyTitle), the badge and subtitle a pixel lower, the
//    dots across.
struct TrackRowLook {
    enum class Layout { detail, song, list, result, tile, mixed };
    Layout layout = Layout::detail;
    int height = 50;
    int cover = 50;
    double coverRadius = 12;
    int rankColumn = 30;
    int moreBox = 36;
    int moreIcon = 24;
    int titlePixels = 15;
    int tagPixels = 11;
    int subtitlePixels = 12;
    int rankPixels = 13;
    // Ranks up to this one show in leadRank, the others in rank.
    int leadRanks = 3;
    QColor title, activeTitle, busyTitle, subtitle, tag, heart, placeholder, scrim;
    QColor bars, ring, rankBars, rankRing, leadRank, rank;
    // The light under the row while hovered, and while it is the keyboard's (focus: the hover's
    // when not given), reaching lightOutset past the row, rounded by lightRadius.
    QColor hover, focus;
    QMargins lightOutset;
    double lightRadius = 10;
    // The "more" icon at a logical size and pixel ratio; without it, the dots.
    std::function<QPixmap(const QSize &, qreal)> moreIconPixmap;
    QColor dots, litDots;

    // The song row's gaps, and the badge it draws before its subtitle when the row has badges:
    // its size, and how it draws in a box of that size.
    int textGap = 10;
    int moreGap = 8;
    QSize leadBadgeSize;
    std::function<void(QPainter &, const QRect &)> leadBadge;

    // The list and result rows: the leading position in place of the cover, the subtitle of a
    // song without one (translated into the UI's language), the cover the service paints in its
    // square, and its quality badge: the width of a badge 14 px high (0: none is drawn) and its
    // drawing.
    bool numbered = false;
    QString unknownSubtitle;
    std::function<int(QPainter &, const QRectF &cover, const TrackRow &, const RowPaintContext &)> paintCover;
    std::function<double(const QString &badge)> badgeWidth;
    std::function<void(QPainter &, const QRectF &, const QString &badge)> paintBadge;

    // The tile rows, drawn in the row's top `band` pixels (all of it when 0), left to right and
    // mirrored: a base under every row (lit: the hover's), the light (a plain fill without a
    // radius; lit while selected too when lightsSelected), the lead column (the position with the
    // playing mark in its place, or the rank), a leading icon, the cover or its stand-in tile (a
    // circle for rows of roundKind; the veil and the playing mark over a playing cover when the
    // scrim is given), the title over the subtitle from textStart (centred together, or at fixed
    // tops when titleTop is set), the duration, and at the trailing end "more" (moreIconPixmap,
    // moreInset from the edge), or openIcon for a row whose kind is not moreKind. rtlNudge moves
    // the texts and the leading icon of a right-to-left row that many pixels further left.
    enum class Lead { none, position, rank };
    int band = 0;
    QColor base;
    bool lightsSelected = false;
    // The application's font for the texts rather than the view's; the tile's text in the
    // painter's font otherwise.
    bool appFont = false;
    Lead lead = Lead::none;
    int leadLeft = 0, leadWidth = 0, leadPixels = 16;
    QFont::Weight leadWeight = QFont::Normal;
    std::function<QPixmap(const QSize &, qreal)> leadIcon;
    int leadIconSize = 18;
    int coverLeft = 0;
    QString roundKind;
    bool smoothCovers = true;
    std::function<QBrush(const QRectF &, const TrackRow &)> tileBrush;
    std::function<QString(const TrackRow &)> tileText;
    int tilePixels = 14;
    QColor tileInk;
    // The equaliser drawn for the playing song (a null pixmap: the playing bars), in the lead
    // column and over a veiled cover.
    std::function<QPixmap(const QSize &, qreal, const QColor &)> playingMark;
    int leadMarkSize = 16, markSize = 18;
    QFont::Weight titleWeight = QFont::Medium;
    int textStart = 0, textEndGap = 8;
    int titleTop = -1, titleHeight = 0, subtitleTop = 0, subtitleHeight = 0;
    int lineGap = 2;
    bool keepsSubtitleLine = false;
    bool trimsSubtitle = false;
    // The second line as the look words it (the subtitle itself without it).
    std::function<QString(const TrackRow &)> subtitleText;
    // The tile's text and the second line are the UI's (translated into its language).
    bool translates = false;
    int durationPixels = 0; // 0: no duration
    int moreInset = 0;
    QString moreKind;
    std::function<QPixmap(const QSize &, qreal)> openIcon;
    int openIconSize = 18;
    int rtlNudge = 0;

    // The mixed rows of a list that holds more than songs: a row of headerKind is a group's
    // header, headerHeight high, drawn by paintHeader; any other row is lit by the theme's row
    // hover, has its cover drawn by paintCover at the leading edge, and then either a song's texts
    // as the searchResult style draws them (a row without a kind) or the name and subtitle of
    // what it opens, with a chevron.
    QString headerKind;
    int headerHeight = 0;
    std::function<void(QPainter &, const RowPaintContext &, const TrackRow &)> paintHeader;

    // A tile row that slides (a pager's tiles) is laid out on the fractional rect it is given, its
    // centres, text metrics and boxes unrounded. The light may lie over the base rather than in its
    // place; the keyboard's row may be ringed 1.5 px inside its base's edge rather than lit; covers
    // may come with their corners cut, drawn unclipped; and a row whose play request runs may show
    // the scrim and busyMark (given the cover and the time) over its cover.
    bool exactGeometry = false;
    bool lightOverBase = false;
    QColor focusRing;
    bool roundedCovers = false;
    std::function<void(QPainter &, const QRectF &cover, qint64 nowMs)> busyMark;
};

// Paints one track row in one of the song lists' looks; a value, usable from tests on a QImage.
//  - cover: the shared song row (cover, title, source and format chips, album, heart, "more");
//  - indexed: an album's or artist's song (position, title, format badge, artist, "more");
//  - cdTrack: a disc's track (two-digit number, the leading icon, title, artist);
//  - history: a search keyword with a close icon at the trailing edge;
//  - searchResult: a song found by a search, past its cover, which the caller paints (it may be
//    a streaming service's picture on its way): title, heart, format tag, subtitle, "more".
class TrackRowPainter {
public:
    enum class Style { cover, indexed, cdTrack, history, searchResult };
    enum class Part { none, row, favorite, more, close };
    // Paints the leading icon of rows that have no cover (the disc's tracks).
    using IconPainter = std::function<void(QPainter &, const QRectF &)>;

    static constexpr int kCoverHeight = 64;
    static constexpr int kCover = 48;
    static constexpr int kFavoriteWidth = 36;
    static constexpr int kMoreWidth = 20;
    static constexpr int kIndexedHeight = 60;
    static constexpr int kCdTrackHeight = 60;
    static constexpr int kHistoryHeight = 48;
    static constexpr int kSearchResultHeight = 64;

    explicit TrackRowPainter(Style style = Style::cover, IconPainter icon = {});
    // A painter of a service's own rows: the look decides the height, the parts and the drawing.
    explicit TrackRowPainter(TrackRowLook look);
    const std::optional<TrackRowLook> &look() const { return m_look; }
    // The rect of the look's "more" box (a list row's: 40 px square, centred at the trailing edge;
    // a result row's: 32 px square, 8 px in), and the rank text's colour.
    QRect lookMoreRect(const QRect &rect, Qt::LayoutDirection direction) const;
    // The song row's title box.
    QRect songRowTitleRect(const QRect &rect, Qt::LayoutDirection direction, const QFont &viewFont, bool badged = false) const;
    QColor lookRankColor(int rank) const;

    Style style() const { return m_style; }
    int rowHeight() const;
    void paint(QPainter &painter, const RowPaintContext &context, const TrackRow &row) const;
    // A tile row laid out in a rect of its own rather than the context's, which may be fractional
    // (a row that slides); the other looks take the rect rounded.
    void paint(QPainter &painter, const RowPaintContext &context, const TrackRow &row, const QRectF &rect) const;
    // A row whose song is still on its way: the cover's place and the title and subtitle lines.
    void paintPlaceholder(QPainter &painter, const RowPaintContext &context) const;
    Part partAt(const QRect &rect, Qt::LayoutDirection direction, bool showFavorite, const QPoint &pos) const;

    // The parts of the cover row.
    static QRect coverRect(const QRect &rect, Qt::LayoutDirection direction);
    static QRect favoriteRect(const QRect &rect, Qt::LayoutDirection direction, bool showFavorite);
    static QRect moreRect(const QRect &rect, Qt::LayoutDirection direction);
    // The "more" button of the indexed row and the close icon of the history row.
    static QRect indexedMoreRect(const QRect &rect, Qt::LayoutDirection direction);
    static QRect closeRect(const QRect &rect, Qt::LayoutDirection direction);
    static QRect resultMoreRect(const QRect &rect, Qt::LayoutDirection direction);

private:
    void paintCover(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;
    void paintIndexed(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;
    void paintCdTrack(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;
    void paintHistory(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;
    void paintSearchResult(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;

    // A service's row: the light, the layout's lead and texts, the "more" icon.
    void paintLook(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;
    void paintDetailRow(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;
    void paintSongRow(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;
    void paintListRow(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;
    void paintResultRow(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;
    void paintTileRow(QPainter &p, const RowPaintContext &c, const TrackRow &row, const QRectF &rect) const;
    void paintMixedRow(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;

    Style m_style;
    IconPainter m_icon;
    std::optional<TrackRowLook> m_look;
};
