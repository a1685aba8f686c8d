#pragma once

#include "presentation/widgets/common/painted_list_delegate.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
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
    // What a service's own cover painter draws (ServiceRowLook), from the list's CoverRole.
    QVariant coverSource;
};

// The song rows a streaming service draws on its own dark page: a rounded light under the
// hovered or focused row, the lead (the two-digit position, or the cover the service paints),
// the title (in the accent while the song plays), the quality badge ahead of the subtitle, and
// the more dots at the trailing edge. The lead and the badge are the service's own drawings.
struct ServiceRowLook {
    int height = 60;
    // The position leads (hidden behind the playing mark); else paintCover draws the lead.
    bool numbered = false;
    QColor accent;
    QColor secondary;
    // The subtitle of a song without one, translated into the UI's language.
    QString unknownSubtitle;
    // Paints the cover in its square and answers the width the lead takes before the title.
    std::function<int(QPainter &, const QRectF &cover, const TrackRow &, const RowPaintContext &)> paintCover;
    // The width of a badge 14 px high (0: none is drawn), and its drawing.
    std::function<double(const QString &badge)> badgeWidth;
    std::function<void(QPainter &, const QRectF &, const QString &badge)> paintBadge;
    // The rows of a result list rather than a song list: the cover 8 px in from the leading
    // edge, the light within the row, a marked title bold (busy: the accent, playing:
    // playingTitle), the subtitle a pixel lower and the more dots across, in the secondary colour.
    bool results = false;
    QColor playingTitle;
};

// A streaming service's own song row, in the sizes and colours the service gives: the cover (after
// a rank column on a chart) with the mark over it (or in the rank column), the name, below it the
// heart, the outlined tags and the subtitle, and the "more" icon at the far end. The row's height
// is its rect's; the cover comes rounded by the list, or is the placeholder box.
struct TrackRowLook {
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
    QColor title, activeTitle, subtitle, tag, heart, placeholder, scrim;
    QColor bars, ring, rankBars, rankRing, leadRank, rank;
    // The row's back while hovered, and while it is the keyboard's (selected).
    QColor hover, focus;
    // The "more" icon at a logical size and pixel ratio.
    std::function<QPixmap(const QSize &, qreal)> moreIconPixmap;

    // The plain song row in place of the one above: the cover filled into its rounded box (the
    // placeholder while it has no picture), the title over the subtitle centred together
    // textGap after it, the "more" icon centred in its box at the far end, moreGap after the
    // texts; the whole row lit in hover while hovered or the keyboard's, rounded by tileRadius.
    bool songRow = false;
    int textGap = 10;
    int moreGap = 8;
    double tileRadius = 8;
    // A badge the song row draws before its subtitle when the row has badges: its size, and how
    // it draws in a box of that size.
    QSize leadBadgeSize;
    std::function<void(QPainter &, const QRect &)> leadBadge;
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
    // A painter of a service's own rows; the look decides the height, the parts and the drawing.
    explicit TrackRowPainter(ServiceRowLook look);
    const ServiceRowLook *serviceLook() const { return m_serviceLook.get(); }
    // The more button of a service row: 40 px square, centred at the trailing edge (a result
    // row's: 32 px square, 8 px in).
    static QRect serviceMoreRect(const QRect &rect, Qt::LayoutDirection direction, bool results = false);
    // A painter of a service's own rows (the look's sizes and colours in place of the style).
    explicit TrackRowPainter(TrackRowLook look);
    const std::optional<TrackRowLook> &look() const { return m_look; }
    // The rect of the look's "more" icon box, and the rank text's colour.
    QRect lookMoreRect(const QRect &rect, Qt::LayoutDirection direction) const;
    // The song row's title and subtitle boxes, and whether the title is cut to fit.
    QRect songRowTitleRect(const QRect &rect, Qt::LayoutDirection direction, const QFont &viewFont, bool badged = false) const;
    QRect songRowSubtitleRect(const QRect &rect, Qt::LayoutDirection direction, const QFont &viewFont, bool badged = false) const;
    QColor lookRankColor(int rank) const;

    Style style() const { return m_style; }
    int rowHeight() const;
    void paint(QPainter &painter, const RowPaintContext &context, const TrackRow &row) const;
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
    void paintService(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;

    void paintLooked(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;
    void paintSongRow(QPainter &p, const RowPaintContext &c, const TrackRow &row) const;

    Style m_style;
    IconPainter m_icon;
    std::shared_ptr<const ServiceRowLook> m_serviceLook;
    std::optional<TrackRowLook> m_look;
};
