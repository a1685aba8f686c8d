/*
 * Sets up the grid cell of a song list and paints its parts. The grid delegate gets a look, with
 * sizes and paint callbacks, and a source that turns a model row into a card; the callbacks use
 * the default cover, spinner and favourite painters defined here. Cards are made from the model on
 * request, so the look holds no song data.
 */
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/common/card.h"
#include "kit/widgets/common/card_painter.h"

#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/default_cover_gradient.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_painter.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {

// Turns a logical size into device pixels, taking a ratio of zero or less as 1. Halves round up:
// 113 at a ratio of 1.5 is 169.5 and gives 170.
QSize decodeSize(int logical, qreal dpr)
{
    const int px = int(std::lround(logical * (dpr > 0 ? dpr : 1.0)));
    return QSize(px, px);
}

} // namespace

void MusicItemWidget::paintDefaultCover(QPainter &p, const QRectF &r, const QString &displayTitle)
{
    // The gradient is chosen by the title, not by the row, so sorting the list does not by itself
    // change a song's index input.
    paintDefaultCoverGradient(p, r, ArtworkResolver::defaultIndexFor(displayTitle));
    const double s = r.width() * 0.42;
    MusicIcons::paint(p, MusicIcons::Icon::musicNote, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s),
                      QColor::fromRgba(0xD9FFFFFF));
}

void MusicItemWidget::paintSpinner(QPainter &p, const QRectF &r, qint64 now, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, std::max(2.0, r.width() / 10), Qt::SolidLine, Qt::RoundCap));
    // One turn takes 1000 ms, and Qt counts angles in sixteenths of a degree, counter-clockwise.
    // At 250 ms start is 90 * 16 = 1440; negated below, it puts the arc's start at the bottom, so
    // the spinner turns clockwise as time passes. It moves only if the caller repaints with a new
    // time.
    const int start = int((now % 1000) * 360 / 1000) * 16;
    p.drawArc(r.adjusted(2, 2, -2, -2), -start, 270 * 16);
    p.restore();
}

// ---- The grid cell.

CardDelegate *MusicItemWidget::makeGridDelegate(TrackListModel *model, QObject *parent)
{
    CardLook look;
    look.cell = QSize(120, 218);
    look.inset = 4;
    look.radius = 8;
    look.cellHover = true;
    look.cellHoverRadius = 8;
    look.paintFallback = [](QPainter &p, const QRectF &cover, const Card &card, qreal) { paintDefaultCover(p, cover, card.title); };
    look.paintMark = [](QPainter &p, const QRectF &cover, const Card &card, const RowPaintContext &c, qreal) {
        // A playing song gets no overlay on its cover; only a busy one is dimmed and given the
        // spinner.
        if (card.mark != CardMark::busy)
            return;
        p.fillRect(cover, QColor(0, 0, 0, 128));
        paintSpinner(p, QRectF(cover.center().x() - 14, cover.center().y() - 14, 28, 28), c.nowMs, Qt::white);
    };
    look.title.themeFont = true;
    look.title.markedColor = musicAccentColor();
    look.title.gap = 6;
    look.subtitle.themeFont = true;
    look.subtitle.fromCover = 30;
    look.subtitle.height = 24;
    // Keeps the subtitle clear of the heart, which is 28 wide, with 4 between them; change it
    // along with look.heart.
    look.subtitle.trailingReserve = 28 + 4;
    look.heart = QSize(28, 24);
    look.paintHeart = [](QPainter &p, const QRect &heart, const Card &card, const RowPaintContext &c) {
        p.setOpacity(card.favorite ? 1.0 : 0.55);
        FavoriteStateIcon::paint(p, QRectF(heart.center().x() - 9, heart.center().y() - 9, 18, 18), card.favorite, c.palette.primaryText);
    };
    // Holds the bare model pointer, so the model must outlive the delegate. A row out of range
    // yields no card, while a row whose song is not there yet yields a loading card without texts
    // or cover.
    auto source = [model](const QModelIndex &index, const QSizeF &cover, qreal, const RowPaintContext &c) -> std::optional<Card> {
        if (index.row() < 0 || index.row() >= model->rowCount())
            return std::nullopt;
        Card card;
        const MusicModel *song = model->songAt(index.row());
        if (!song) {
            card.loading = true;
            return card;
        }
        card.title = song->displayTitle();
        card.subtitle = song->artist().value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家") : *song->artist();
        card.cover = ArtworkResolver::imageFor(ArtworkResolver::candidates(*song), decodeSize(int(cover.width()), c.devicePixelRatio),
                                               const_cast<QWidget *>(c.view), {});
        const auto mark = TrackMark(model->data(index, TrackListModel::MarkRole).toInt());
        card.mark = mark == TrackMark::busy ? CardMark::busy : mark == TrackMark::playing ? CardMark::playing : CardMark::none;
        // Only a stored value of 1 counts as a favourite; a missing one reads as 0.
        card.favorite = song->isFavorite().value_or(0) == 1;
        return card;
    };
    auto *delegate = new CardDelegate(std::move(look), std::move(source), parent);
    delegate->setTaps(true);
    return delegate;
}

// ---- Icons.

void FavoriteStateIcon::paint(QPainter &painter, const QRectF &rect, bool isFavorite, const QColor &color)
{
    if (isFavorite) {
        // Drawn a little larger about its centre; the box keeps its size.
        const QPointF c = rect.center();
        // 0.54 of the size to each side of the centre makes 1.08 in all: the grid's 18 px box
        // gives a heart box of 19.44, reaching 0.72 past each edge.
        const QRectF grown(c.x() - rect.width() * 0.54, c.y() - rect.height() * 0.54, rect.width() * 1.08, rect.height() * 1.08);
        MusicIcons::paint(painter, MusicIcons::Icon::heartOn, grown, color);
        return;
    }
    MusicIcons::paint(painter, MusicIcons::Icon::heartOff, rect, color);
}

