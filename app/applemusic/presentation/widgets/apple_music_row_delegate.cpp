#include "applemusic/presentation/widgets/apple_music_row_delegate.h"

#include "applemusic/presentation/widgets/apple_music_style.h"
#include "presentation/widgets/common/app_assets.h"
#include "presentation/widgets/common/ui_text.h"
#include "presentation/widgets/music/track_list_model.h"
#include "presentation/widgets/music/track_row_painter.h"

#include <QtCore/QCryptographicHash>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// Used by each look that has a "more" button except search results; the ranked row takes it only
// when its own icon fails to load.
const QString kMoreAsset = QStringLiteral("assets/images/applemusic/more.svg");
const QString kEqAsset = QStringLiteral("assets/images/applemusic/equalizer.svg");
const QColor kGrey(0x8D, 0x8E, 0x91);
// The search result's title while its song plays; the looks built on paintTitles take detailAccent
// from the style instead.
const QColor kPlayingTitle(0xFB, 0x21, 0x3E);

// Every Apple Music list stands on the dark page.
QRect mirroredIn(const QRect &row, const QRect &r, bool rtl)
{
    // Reflects r across the middle of the row and keeps its size. QRect::right() is the last pixel
    // inside, so no extra 1 is needed: in a row from 0 to 399, a box at 4 that is 28 wide ends at
    // 31 and moves to 399 - 31 = 368, again 4 px from the edge.
    return rtl ? QRect(row.left() + row.right() - r.right(), r.top(), r.width(), r.height()) : r;
}

// A painter without a device counts as 1.0, so icon and cover sizes can still be worked out.
qreal dprOf(const QPainter *painter) { return painter->device() ? painter->device()->devicePixelRatioF() : 1.0; }

QString titleOf(const QModelIndex &index)
{
    // Only a model that returns no value for TitleRole falls back to its display text; a title
    // that is present but empty stays empty.
    const QVariant title = index.data(TrackListModel::TitleRole);
    return title.isValid() ? title.toString() : index.data().toString();
}

QImage artworkOf(const QModelIndex &index, const QSize &devicePixels)
{
    const auto *covers = dynamic_cast<const AppleMusicRowArtwork *>(index.model());
    return covers ? covers->artwork(index.row(), devicePixels) : QImage();
}

void paintMore(QPainter *painter, const QRect &more)
{
    const QPixmap icon = AppAssets::pixmap(kMoreAsset, QSize(18, 18), dprOf(painter), AppleMusicStyle::dark().detailSecondaryText);
    // The 36 px box is the place for the button; only the 18 px icon at its centre is drawn, hence
    // half the icon's size is taken off.
    painter->drawPixmap(more.center() - QPoint(9, 9), icon);
}

void paintEq(QPainter *painter, const QRect &rect, const QColor &tint)
{
    // The mark is asked for at the rectangle's own size, and the bars below are drawn only when no
    // pixmap comes back.
    const QPixmap mark = AppAssets::pixmap(kEqAsset, rect.size(), dprOf(painter), tint);
    if (!mark.isNull()) {
        painter->drawPixmap(rect, mark);
        return;
    }
    // Three bars stand in for the equaliser.
    const int w = qMax(2, rect.width() / 5);
    // The middle bar is full height and the outer two are two thirds of it, all standing on the
    // bottom edge. In an 18 px square w is 3 and the step 3 + 1 + 1 = 5, so bars start at 0, 5 and
    // 10 with heights 12, 18 and 12. The + 1 is there because bottom() is the last pixel inside.
    for (int i = 0; i < 3; ++i) {
        const int h = rect.height() * (i == 1 ? 1 : 2) / (i == 1 ? 1 : 3);
        painter->fillRect(QRect(rect.left() + i * (w + w / 2 + 1), rect.bottom() - h + 1, w, h), tint);
    }
}

// A cover within a row: the artwork, or a tile with its text; the veil while playing.
void paintRowCover(QPainter *painter, const QRect &rect, const QImage &image, const QString &text, int textPx, bool playing,
                   const std::pair<QColor, QColor> &tile, int eqSize)
{
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect), 6, 6);
    // The clip, font, pen and smoothing set from here on belong to the cover alone; the restore at
    // the end must stay on every path, or the row's texts would be clipped to the cover.
    painter->save();
    painter->setClipPath(clip);
    if (!image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(rect), image);
    } else {
        // The gradient runs corner to corner. A caller that wants a flat tile passes the same
        // colour twice, as the cover row does.
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        gradient.setColorAt(0, tile.first);
        gradient.setColorAt(1, tile.second);
        painter->fillRect(rect, gradient);
        QFont font = painter->font();
        font.setPixelSize(textPx);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(rect, Qt::AlignCenter, text);
    }
    // Drawn after artwork or letters and still inside the clip, so the veil dims both kinds of
    // cover, keeps the rounded corners, and leaves the white equaliser on top.
    if (playing) {
        painter->fillRect(rect, AppleMusicStyle::dark().playingOverlay);
        const QRect eq(rect.center().x() - eqSize / 2, rect.center().y() - eqSize / 2, eqSize, eqSize);
        paintEq(painter, eq, Qt::white);
    }
    painter->restore();
}

// Title over a second line, elided, in the row's reading direction.
void paintTitles(QPainter *painter, const RowPaintContext &c, const QRect &row, int left, int right, const QString &title,
                 const QString &second, bool playing, bool alwaysSecond)
{
    const bool rtl = c.direction == Qt::RightToLeft;
    QFont titleFont = c.font;
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::Medium);
    QFont secondFont = c.font;
    secondFont.setPixelSize(14);
    secondFont.setWeight(QFont::Normal);
    // With alwaysSecond the second line keeps its space even when empty, so the title stays at the
    // same height in every row. Without it, a lone title is centred by itself.
    const bool showSecond = alwaysSecond || !second.isEmpty();
    const int titleHeight = QFontMetrics(titleFont).height();
    // The 2 px gap between the lines is counted in secondHeight, so it takes part in the centring;
    // the second rectangle then takes it off again.
    const int secondHeight = showSecond ? QFontMetrics(secondFont).height() + 2 : 0;
    const int top = row.top() + (row.height() - titleHeight - secondHeight) / 2;
    // AlignAbsolute stops Qt from swapping left and right by the painter's layout direction. The
    // side is already chosen here, and a second swap would undo it.
    const Qt::Alignment align = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // left and right are left-to-right positions even in a right-to-left row, because the
    // mirroring happens here. In a row too narrow for its text the width becomes 0 instead of
    // negative.
    const QRect titleRect = mirroredIn(row, QRect(left, top, qMax(0, right - left), titleHeight), rtl);
    painter->setFont(titleFont);
    painter->setPen(playing ? AppleMusicStyle::dark().detailAccent : QColor(Qt::white));
    painter->drawText(titleRect, align, QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleRect.width()));
    if (showSecond) {
        const QRect secondRect = mirroredIn(row, QRect(left, top + titleHeight + 2, qMax(0, right - left), secondHeight - 2), rtl);
        painter->setFont(secondFont);
        painter->setPen(AppleMusicStyle::dark().detailSecondaryText);
        painter->drawText(secondRect, align, QFontMetrics(secondFont).elidedText(second, Qt::ElideRight, secondRect.width()));
    }
}

int paintDuration(QPainter *painter, const RowPaintContext &c, const QRect &row, int rightEdge, const QString &duration)
{
    const bool rtl = c.direction == Qt::RightToLeft;
    QFont font = c.font;
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    // The 8 extra pixels lie on the title's side, since the text is aligned to the outer edge. An
    // empty duration therefore still takes 8 px.
    const int width = QFontMetrics(font).horizontalAdvance(duration) + 8;
    const QRect rect = mirroredIn(row, QRect(rightEdge - width, row.top(), width, row.height()), rtl);
    painter->setFont(font);
    painter->setPen(AppleMusicStyle::dark().detailSecondaryText);
    painter->drawText(rect, Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), duration);
    // Callers take this width off the title's space, so the duration has to be painted before the
    // titles.
    return width;
}

void paintIndexRow(QPainter *painter, const RowPaintContext &c, const QModelIndex &index)
{
    const QRect row = c.rect;
    const bool rtl = c.direction == Qt::RightToLeft;
    // Keyboard focus gets the same background as the pointer, so the focused row can be seen
    // without a mouse.
    if (c.hovered || c.focused)
        painter->fillRect(row, AppleMusicStyle::dark().rowBackground);
    const bool playing = AppleMusicRowDelegate::isPlaying(index);

    const QRect lead = mirroredIn(row, QRect(row.left() + 4, row.top(), 28, row.height()), rtl);
    // The equaliser replaces the number in the same 28 px column, so the title does not move when
    // playback starts.
    if (playing) {
        paintEq(painter, QRect(lead.center().x() - 8, lead.center().y() - 8, 16, 16), AppleMusicStyle::dark().detailAccent);
    } else {
        QFont font = c.font;
        font.setPixelSize(16);
        painter->setFont(font);
        painter->setPen(AppleMusicStyle::dark().detailSecondaryText);
        // The number is the row's position in the model plus one, so it follows the model's order
        // and not a track number in the data.
        painter->drawText(lead, Qt::AlignCenter, QString::number(index.row() + 1));
    }
    // Kept in left-to-right coordinates on purpose: more.left() is the edge the duration and
    // titles are measured from, and both mirror their own rectangles. Only the copy handed to
    // paintMore is mirrored here.
    const QRect more = AppleMusicIndexRow::moreRect(row);
    paintMore(painter, mirroredIn(row, more, rtl));
    const int durationWidth = paintDuration(painter, c, row, more.left(), index.data(TrackListModel::DurationRole).toString());
    // For a row from 0 to 399 the button starts at 359; a duration 30 px wide returns 38, so the
    // title runs from 44 up to 359 - 38 - 8 = 313.
    paintTitles(painter, c, row, row.left() + 4 + 28 + 12, more.left() - durationWidth - 8, titleOf(index),
                index.data(TrackListModel::SubtitleRole).toString(), playing, false);
}

void paintPlaylistRow(QPainter *painter, const RowPaintContext &c, const QModelIndex &index)
{
    const QRect row = c.rect;
    const bool rtl = c.direction == Qt::RightToLeft;
    if (c.hovered || c.focused)
        painter->fillRect(row, AppleMusicStyle::dark().rowBackground);
    const bool playing = AppleMusicRowDelegate::isPlaying(index);
    const QRect coverRect = mirroredIn(row, QRect(row.left() + 4, row.top() + (row.height() - 50) / 2, 50, 50), rtl);
    const QString title = titleOf(index);
    // The artwork is requested in device pixels, so at a ratio of 1.5 the 50 px cover is asked for
    // at 75 px and is not scaled up when painted.
    paintRowCover(painter, coverRect, artworkOf(index, QSize(50, 50) * dprOf(painter)), AppleMusicPlaylistRow::letterOf(title), 14, playing,
                  {QColor::fromRgba(0xFF292C30), QColor::fromRgba(0xFF131416)}, 18);
    const QRect more = AppleMusicPlaylistRow::moreRect(row);
    paintMore(painter, mirroredIn(row, more, rtl));
    const int durationWidth = paintDuration(painter, c, row, more.left(), index.data(TrackListModel::DurationRole).toString());
    paintTitles(painter, c, row, row.left() + 4 + 50 + 12, more.left() - durationWidth - 8, title,
                index.data(TrackListModel::SubtitleRole).toString(), playing, false);
}

void paintCoverRow(QPainter *painter, const RowPaintContext &c, const QModelIndex &index)
{
    // The item is higher than the card by kRowGap. Painting only the top kRowHeight leaves the gap
    // bare, which is what separates one card from the next.
    const QRect row(c.rect.left(), c.rect.top(), c.rect.width(), AppleMusicCoverRow::kRowHeight);
    const bool rtl = c.direction == Qt::RightToLeft;
    QPainterPath card;
    card.addRoundedRect(QRectF(row), 10, 10);
    painter->fillPath(card, c.hovered || c.focused ? AppleMusicStyle::dark().cardHover : AppleMusicStyle::dark().rowBackground);
    const bool playing = AppleMusicRowDelegate::isPlaying(index);
    const QRect coverRect = mirroredIn(row, QRect(row.left() + 2, row.top() + 2, 54, 54), rtl);
    const QString title = titleOf(index);
    // This look takes its cover from DecorationRole and not from the artwork interface. A model
    // with no image there yields a null QImage and so the flat tile with letters.
    paintRowCover(painter, coverRect, index.data(Qt::DecorationRole).value<QImage>(), AppleMusicCoverRow::lettersOf(title), 12, playing,
                  {AppleMusicStyle::dark().rowTile, AppleMusicStyle::dark().rowTile}, 18);
    const QRect more = AppleMusicCoverRow::moreRect(row);
    paintMore(painter, mirroredIn(row, more, rtl));
    // No duration in this look, so the titles reach to 8 px before the button. The last argument
    // keeps the second line's space when there is no subtitle.
    paintTitles(painter, c, row, row.left() + 2 + 54 + 12, more.left() - 8, title, index.data(TrackListModel::SubtitleRole).toString(),
                playing, true);
}

void paintRankedRow(QPainter *painter, const RowPaintContext &c, const QModelIndex &index)
{
    const AppleMusicStyle &s = AppleMusicStyle::dark();
    const bool rtl = c.direction == Qt::RightToLeft;
    const QRect row = c.rect;
    const qreal dpr = dprOf(painter);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (c.hovered || c.focused) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(s.cardHover);
        painter->drawRoundedRect(QRectF(row).adjusted(0, 2, 0, -2), 10, 10);
    }
    // Mirrored for right-to-left: x positions measured from the row's start edge.
    const auto place = [&](int from, int width) { return rtl ? row.right() + 1 - from - width : row.left() + from; };

    // The rank is the position in the list, so the model has to hold the chart in order and
    // without gaps.
    const int rank = index.row() + 1;
    const QRect rankRect(place(0, 28), row.top(), 28, row.height());
    painter->setFont(AppleMusicStyle::font(16, QFont::Bold));
    painter->setPen(AppleMusicRankRow::rankColor(rank));
    painter->drawText(rankRect, Qt::AlignCenter, QString::number(rank));

    const QString title = titleOf(index);
    const QRectF cover(place(38, 50), row.top() + (row.height() - 50) / 2.0, 50, 50);
    QPainterPath clip;
    clip.addRoundedRect(cover, 6, 6);
    painter->save();
    painter->setClipPath(clip);
    const QImage image = artworkOf(index, (QSizeF(50, 50) * dpr).toSize());
    if (!image.isNull()) {
        painter->drawImage(cover, image);
    } else {
        QLinearGradient gradient(cover.topLeft(), cover.bottomRight());
        gradient.setColorAt(0, QColor(44, 47, 52));
        gradient.setColorAt(1, QColor(20, 22, 26));
        painter->fillRect(cover, gradient);
        painter->setFont(AppleMusicStyle::font(18, QFont::Bold));
        painter->setPen(s.primaryText);
        painter->drawText(cover, Qt::AlignCenter, AppleMusicRankRow::coverLetter(title));
    }
    painter->restore();

    // Already mirrored, unlike the boxes of the index, playlist and cover rows, so it is used as
    // it comes.
    const QRect more = AppleMusicRankRow::moreRect(row, rtl);
    const int textStart = 38 + 50 + 12;
    // What is left after the 100 px start, the button and a 4 px gap: 400 - 100 - 36 - 4 = 260.
    // place() then puts this width on the right side for either direction.
    const int textWidth = qMax(0, row.width() - textStart - more.width() - 4);
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    const QFont titleFont = AppleMusicStyle::font(16, QFont::Medium);
    const QFontMetrics titleMetrics(titleFont);
    // Trimmed first, so a subtitle made of spaces counts as none and the title is centred alone.
    const QString subtitle = index.data(TrackListModel::SubtitleRole).toString().trimmed();
    const int titleHeight = titleMetrics.height();
    const QFont subFont = AppleMusicStyle::font(13, QFont::Normal);
    const QFontMetrics subMetrics(subFont);
    const int block = subtitle.isEmpty() ? titleHeight : titleHeight + 3 + subMetrics.height();
    const int top = row.top() + (row.height() - block) / 2;
    painter->setFont(titleFont);
    painter->setPen(s.primaryText);
    painter->drawText(QRect(place(textStart, textWidth), top, textWidth, titleHeight), align, titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
    if (!subtitle.isEmpty()) {
        painter->setFont(subFont);
        painter->setPen(s.secondaryText);
        painter->drawText(QRect(place(textStart, textWidth), top + titleHeight + 3, textWidth, subMetrics.height()), align,
                          subMetrics.elidedText(subtitle, Qt::ElideRight, textWidth));
    }
    QPixmap icon = AppAssets::pixmap(QStringLiteral("assets/images/icon_more.png"), QSize(18, 18), dpr, s.secondaryText);
    if (icon.isNull())
        icon = AppAssets::pixmap(kMoreAsset, QSize(18, 18), dpr, s.secondaryText);
    painter->drawPixmap(QRect(more.center() - QPoint(9, 9), QSize(18, 18)), icon);
}

void paintSearchResultRow(QPainter *painter, const RowPaintContext &c, const QModelIndex &index)
{
    // Gathered into an item because the row's helpers take one. Only these four fields are filled
    // from the index, so a helper called from here must not rely on others.
    AppleMusicItem item;
    item.id = index.data(TrackListModel::IdentityRole).toString();
    item.type = index.data(TrackListModel::KindRole).toString();
    item.title = titleOf(index);
    item.subtitle = index.data(TrackListModel::SubtitleRole).toString();
    const AppleMusicStyle &s = AppleMusicStyle::dark();
    const int height = AppleMusicSearchResultRow::kRowHeight;
    const bool rtl = c.direction == Qt::RightToLeft;
    const QRect row(c.rect.left(), c.rect.top(), c.rect.width(), height);
    if (c.hovered || c.focused) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(s.cardHover);
        // The highlight reaches 6 px sideways and 3 px up and down beyond the content, so cover
        // and text keep their place at the row's edge while the card still has a margin around
        // them.
        painter->drawRoundedRect(QRectF(row).adjusted(-6, -3, 6, 3), 10, 10);
    }
    const QRect cover = rtl ? QRect(row.right() - 53, row.top(), 54, 54) : QRect(row.left(), row.top(), 54, 54);
    // 27 is half the cover's 54 px, which turns an artist's picture into a circle.
    const qreal radius = AppleMusicSearchResultRow::isArtist(item) ? 27 : 6;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(cover), radius, radius);
    const qreal dpr = dprOf(painter);
    // The size is cut to whole pixels, not rounded: at a ratio of 1.25, 54 becomes 67.5 and then
    // 67.
    const QImage art = artworkOf(index, QSize(int(54 * dpr), int(54 * dpr)));
    const QWidget *view = c.view;
    painter->save();
    painter->setClipPath(clip);
    if (!art.isNull()) {
        painter->drawImage(QRectF(cover), art);
    } else {
        painter->fillRect(cover, AppleMusicSearchResultRow::fallbackColour(item.id));
        painter->setPen(Qt::white);
        painter->setFont(AppleMusicStyle::font(17, QFont::Bold));
        const QString text = AppleMusicSearchResultRow::fallbackCoverText(item.title);
        // Translation needs the view; without one the source text is drawn as it is.
        painter->drawText(cover, Qt::AlignCenter, view ? localizedUiText(view, text) : text);
    }
    painter->restore();

    const QRect trailing = AppleMusicSearchResultRow::moreRect(row, rtl);
    // Text lies between cover and trailing box, whichever side each is on. In a row from 0 to 399
    // it spans 66 to 352 left-to-right and 47 to 333 right-to-left, 286 px both ways.
    const int textLeft = rtl ? trailing.right() + 8 : cover.right() + 13;
    const int textRight = rtl ? cover.left() - 13 : trailing.left() - 8;
    const QRect textBox(textLeft, row.top() + 6, qMax(0, textRight - textLeft), height - 12);
    const Qt::Alignment side = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const bool playing = AppleMusicRowDelegate::isPlaying(index);
    painter->setFont(AppleMusicStyle::font(15, QFont::Medium));
    painter->setPen(playing ? kPlayingTitle : QColor(Qt::white));
    const QRect titleRect(textBox.left(), textBox.top(), textBox.width(), 22);
    painter->drawText(titleRect, side | Qt::AlignVCenter, painter->fontMetrics().elidedText(item.title, Qt::ElideRight, titleRect.width()));
    painter->setFont(AppleMusicStyle::font(12));
    painter->setPen(kGrey);
    // The kind and the subtitle are translated as one line: a kind alone names a tab ("Songs"),
    // before a subtitle it names one result ("Song · artist").
    const QString subtitleLine = AppleMusicSearchResultRow::subtitleLine(item);
    const QString line = view ? localizedUiText(view, subtitleLine) : subtitleLine;
    // bottom() is the title's last pixel, so + 3 leaves a 2 px gap between the lines. Measured
    // from the row's top, the title starts at 6 and this line at 30.
    const QRect subRect(textBox.left(), titleRect.bottom() + 3, textBox.width(), 18);
    painter->drawText(subRect, side | Qt::AlignVCenter, painter->fontMetrics().elidedText(line, Qt::ElideRight, subRect.width()));

    // A song ends in a "more" button, everything else in a chevron. If the button's icon cannot be
    // loaded, three dots 6 px apart are drawn in its place.
    if (AppleMusicSearchResultRow::isSong(item)) {
        QPixmap more = AppAssets::pixmap(QStringLiteral("assets/images/icon_more.png"), QSize(20, 20), dpr, kGrey);
        if (!more.isNull()) {
            painter->drawPixmap(trailing.center() - QPoint(10, 10), more);
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(kGrey);
            for (int i = -1; i <= 1; ++i)
                painter->drawEllipse(QPointF(trailing.center()) + QPointF(0, i * 6), 2, 2);
        }
    } else {
        // The chevron points in the reading direction, so it is flipped for right-to-left.
        QPixmap chevron = AppAssets::pixmap(QStringLiteral("assets/images/applemusic/chevron_right.svg"), QSize(18, 18), dpr, kGrey);
        if (rtl)
            chevron = chevron.transformed(QTransform().scale(-1, 1));
        painter->drawPixmap(trailing.center() - QPoint(9, 9), chevron);
    }
}

// The search glyph and the hint on one line, cut with an ellipsis.
void paintHintRow(QPainter *painter, const RowPaintContext &c, const QModelIndex &index)
{
    const QRect row = c.rect;
    // Selection lights this row too, which the other looks do not do.
    if (c.hovered || c.selected || c.focused) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppleMusicStyle::dark().cardHover);
        painter->drawRoundedRect(QRectF(row).adjusted(0, 2, 0, -2), 8, 8);
    }
    const bool rtl = c.direction == Qt::RightToLeft;
    const QRect icon(rtl ? row.right() - 8 - 18 : row.left() + 8, row.top() + 13, 18, 18);
    painter->drawPixmap(icon.topLeft(), AppAssets::pixmap(QStringLiteral("assets/images/icon_apple_search.png"), QSize(18, 18), dprOf(painter), kGrey));
    // The text takes the rest of the line after a 12 px gap beside the glyph. In a row from 0 to
    // 399 the glyph starts at 8 or at 373, and the text is 353 px wide in both directions.
    const QRect text = rtl ? QRect(row.left() + 8, row.top(), icon.left() - 12 - row.left() - 8, row.height())
                           : QRect(icon.right() + 13, row.top(), row.right() - 8 - icon.right() - 13, row.height());
    painter->setFont(AppleMusicStyle::font(15));
    painter->setPen(Qt::white);
    painter->drawText(text, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
                      painter->fontMetrics().elidedText(titleOf(index), Qt::ElideRight, text.width()));
}

} // namespace

// Row looks

QRect AppleMusicIndexRow::moreRect(const QRect &row) { return QRect(row.right() - 40, row.top() + (row.height() - 36) / 2, 36, 36); }

QString AppleMusicPlaylistRow::letterOf(const QString &title)
{
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("♪") : trimmed.left(1);
}

// Centred on the card's own height and not on row.height(), so the button stays in the middle of
// the card even if the rectangle passed in includes the gap below it.
QRect AppleMusicCoverRow::moreRect(const QRect &row) { return QRect(row.right() - 44, row.top() + (kRowHeight - 36) / 2, 36, 36); }

QString AppleMusicCoverRow::lettersOf(const QString &title)
{
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("♪") : trimmed.left(2);
}

// The box touches the row's end edge and is mirrored here: for a row from 0 to 399 it starts at
// 364, or at 0 right-to-left.
QRect AppleMusicRankRow::moreRect(const QRect &row, bool rtl)
{
    const int side = 36;
    const int x = rtl ? row.left() : row.right() + 1 - side;
    return QRect(x, row.top() + (row.height() - side) / 2, side, side);
}

QColor AppleMusicRankRow::rankColor(int rank) { return rank <= 3 ? QColor(0xFB, 0x21, 0x3E) : QColor(0x84, 0x8B, 0x91); }

QString AppleMusicRankRow::coverLetter(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("♪");
    // A surrogate pair stays whole.
    return trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? trimmed.left(2) : trimmed.left(1);
}

// Works out the mirrored place itself and centres on kRowHeight, so the gap under the row does not
// shift it. In a row from 0 to 399 the 40 px box starts at 360, or at 0 right-to-left.
QRect AppleMusicSearchResultRow::moreRect(const QRect &row, bool rtl)
{
    const QRect box(0, row.top() + (kRowHeight - 40) / 2, 40, 40);
    return rtl ? box.translated(row.left(), 0) : box.translated(row.right() - 39, 0);
}

// Type names are compared in lower case, here and in the helpers below, so "Artists" and "artists"
// are the same kind.
bool AppleMusicSearchResultRow::isArtist(const AppleMusicItem &item) { return item.type.toLower() == QLatin1String("artists"); }

bool AppleMusicSearchResultRow::isSong(const AppleMusicItem &item) { return item.type.toLower() == QLatin1String("songs"); }

// Maps a result's type to the label shown under its title. An unknown or empty type gets the
// general label at the end, so the line is never blank. The labels are source texts that the
// painter passes through translation, so changing one also changes the text that is looked up.
QString AppleMusicSearchResultRow::typeLabelFor(const QString &type)
{
    const QString lower = type.toLower();
    if (lower == QLatin1String("songs"))
        return QStringLiteral("歌曲");
    if (lower == QLatin1String("albums"))
        return QStringLiteral("专辑");
    if (lower == QLatin1String("artists"))
        return QStringLiteral("艺人");
    if (lower == QLatin1String("playlists"))
        return QStringLiteral("播放列表");
    if (lower == QLatin1String("music-videos"))
        return QStringLiteral("音乐视频");
    if (lower == QLatin1String("stations"))
        return QStringLiteral("电台");
    return QStringLiteral("内容");
}

// An artist shows the label alone even when it has a subtitle. Otherwise the trimmed subtitle
// follows: a song with the subtitle " A " gives "歌曲 · A".
QString AppleMusicSearchResultRow::subtitleLine(const AppleMusicItem &item)
{
    const QString label = typeLabelFor(item.type);
    const QString subtitle = item.subtitle.trimmed();
    if (isArtist(item) || subtitle.isEmpty())
        return label;
    return label + QStringLiteral(" · ") + subtitle;
}

QString AppleMusicSearchResultRow::fallbackCoverText(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("音");
    return trimmed.size() < 2 ? trimmed : trimmed.left(2);
}

// A stable number from 0 to 359 for an id, so the same result keeps its colour from one run to the
// next. MD5 serves only to spread the ids; its first four bytes are read with the highest first,
// so 00 00 01 69 is 361 and gives hue 1.
int AppleMusicSearchResultRow::fallbackHue(const QString &id)
{
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Md5);
    // Each byte goes through quint8 because char may be signed: a byte such as 0xFF would
    // otherwise widen to all ones and overwrite the other bytes in the OR.
    const quint32 value = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16) | (quint32(quint8(digest[2])) << 8)
                          | quint32(quint8(digest[3]));
    return int(value % 360);
}

// fromHsvF wants a hue from 0 to 1, hence the floating division by 360. Saturation and value are
// fixed, so tiles differ only in hue.
QColor AppleMusicSearchResultRow::fallbackColour(const QString &id) { return QColor::fromHsvF(fallbackHue(id) / 360.0, 0.56, 0.82); }

// Delegate

AppleMusicRowDelegate::AppleMusicRowDelegate(Style style, QObject *parent)
    : PaintedListDelegate(parent)
    , m_style(style)
{
}

// The full height of the item, gap included. The cover and search looks add a gap that their
// painters leave empty, so this sum and those painters have to change together.
int AppleMusicRowDelegate::rowHeight(Style style)
{
    switch (style) {
    case Style::index: return AppleMusicIndexRow::kRowHeight;
    case Style::playlist: return AppleMusicPlaylistRow::kRowHeight;
    case Style::cover: return AppleMusicCoverRow::kRowHeight + AppleMusicCoverRow::kRowGap;
    case Style::ranked: return AppleMusicRankRow::kRowHeight;
    case Style::searchResult: return AppleMusicSearchResultRow::kRowHeight + AppleMusicSearchResultRow::kRowGap;
    case Style::hint: return kHintHeight;
    }
    // Reached only by a value outside the enum, since each style returns above.
    return AppleMusicIndexRow::kRowHeight;
}

bool AppleMusicRowDelegate::isPlaying(const QModelIndex &index)
{
    // A model without MarkRole yields 0 here, which is then read as a TrackMark like any other
    // value. The ranked and hint painters do not ask for it.
    return TrackMark(index.data(TrackListModel::MarkRole).toInt()) == TrackMark::playing;
}

QSize AppleMusicRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The index is not looked at, so all rows of one delegate are equally high.
    return QSize(option.rect.width(), rowHeight(m_style));
}

void AppleMusicRowDelegate::paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const
{
    // There is no default case, so a compiler that checks enum switches can point out a style
    // added without a painter.
    switch (m_style) {
    case Style::index: paintIndexRow(&painter, context, index); return;
    case Style::playlist: paintPlaylistRow(&painter, context, index); return;
    case Style::cover: paintCoverRow(&painter, context, index); return;
    case Style::ranked: paintRankedRow(&painter, context, index); return;
    case Style::searchResult: paintSearchResultRow(&painter, context, index); return;
    case Style::hint: paintHintRow(&painter, context, index); return;
    }
}
