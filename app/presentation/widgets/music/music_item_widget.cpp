#include "presentation/widgets/music/music_item_widget.h"

#include "presentation/widgets/common/artwork_resolver.h"
#include "presentation/widgets/music/music_icons.h"
#include "presentation/widgets/music/song_list_model.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>

#include <array>
#include <cmath>

namespace {

constexpr std::array<std::pair<QRgb, QRgb>, 6> kGradients{{
    {0xFF3A6186, 0xFF89253E},
    {0xFF134E5E, 0xFF71B280},
    {0xFF614385, 0xFF516395},
    {0xFFB24592, 0xFFF15F79},
    {0xFF1D4350, 0xFFA43931},
    {0xFF2C3E50, 0xFF4CA1AF},
}};

} // namespace

// Scales by the larger ratio so that no gap is left: 400 x 200 in a 160 square is drawn 320 x 160,
// 80 over on each side. The caller must set a clip to hide the overhang and must not pass a null
// image, whose zero size would be a divisor.
void MusicItemWidget::paintCoverImage(QPainter &p, const QRectF &r, const QImage &image)
{
    const QSizeF src = image.size() / image.devicePixelRatio();
    const double scale = std::max(r.width() / src.width(), r.height() / src.height());
    const QSizeF drawn = src * scale;
    p.drawImage(QRectF(r.center().x() - drawn.width() / 2, r.center().y() - drawn.height() / 2, drawn.width(), drawn.height()), image);
}

namespace {

QSize decodeSize(int logical, qreal dpr)
{
    // Gives device pixels, so 160 at a ratio of 1.25 asks for 200; a ratio of zero or less counts
    // as 1.
    const int px = int(std::lround(logical * (dpr > 0 ? dpr : 1.0)));
    return QSize(px, px);
}

} // namespace

QString MusicItemWidget::defaultPictureFor(const QString &displayTitle)
{
    return QStringLiteral("assets/images/icon_single_") + ArtworkResolver::defaultSuffixFor(displayTitle) + QStringLiteral(".png");
}

void MusicItemWidget::paintDefaultCover(QPainter &p, const QRectF &r, const QString &displayTitle)
{
    // The index is used unchecked, so defaultIndexFor() has to stay within 0 to 5, the rows of
    // kGradients.
    const auto &g = kGradients[size_t(ArtworkResolver::defaultIndexFor(displayTitle))];
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(g.first));
    gradient.setColorAt(1, QColor::fromRgba(g.second));
    p.fillRect(r, gradient);
    const double s = r.width() * 0.42;
    MusicIcons::paint(p, MusicIcons::Icon::musicNote, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s),
                      QColor::fromRgba(0xD9FFFFFF));
}

void MusicItemWidget::paintSpinner(QPainter &p, const QRectF &r, qint64 now, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, std::max(2.0, r.width() / 10), Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise. At now = 250 this is 90 * 16,
    // and the minus sign below makes the arc turn clockwise, once a second. The angle depends only
    // on the time passed in, so the caller has to keep repainting.
    const int start = int((now % 1000) * 360 / 1000) * 16;
    p.drawArc(r.adjusted(2, 2, -2, -2), -start, 270 * 16);
    p.restore();
}

namespace {

QColor placeholderTint(const ThemePalette &palette)
{
    QColor tint = palette.secondaryText;
    tint.setAlphaF(0.14);
    return tint;
}

} // namespace

// ---- The grid delegate.

MusicGridDelegate::MusicGridDelegate(SongListModel *model, QObject *parent)
    : PaintedListDelegate(parent)
    , m_model(model)
{
}

QSize MusicGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // One size serves all rows. The heart row ends at the cell's width + 50 below its top, so a
    // 168 wide cell needs a height of at least 218.
    return m_cell;
}

QRect MusicGridDelegate::heartRect(const QRect &cell)
{
    // The cover is a square with a margin of 4, so everything below it follows from the cell's
    // width. A 168 wide cell at the origin has a cover 160 wide ending at 164, and the heart at x
    // = 135, y = 194. This is the left-to-right place; callers mirror it.
    const int w = cell.width() - 8;
    const int coverBottom = cell.top() + 4 + w;
    return QRect(cell.right() - 4 - 28, coverBottom + 30, 28, 24);
}

void MusicGridDelegate::paintRow(QPainter &p, const RowPaintContext &c, const QModelIndex &index) const
{
    const MusicModel *song = m_model->songAt(index.row());
    // A null song inside the model's range is a row not loaded yet and gets the placeholder below;
    // a row outside the range paints nothing.
    if (!song && (index.row() < 0 || index.row() >= m_model->rowCount()))
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const ThemePalette &pal = c.palette;
    const QRect cell = c.rect;
    if (!song) {
        // Still on its way: the cover's place and the title line.
        const int side = cell.width() - 8;
        p.setPen(Qt::NoPen);
        p.setBrush(placeholderTint(pal));
        p.drawRoundedRect(QRectF(cell.left() + 4, cell.top() + 4, side, side), 8, 8);
        const int width = side * 3 / 5;
        // QRect::right() is the last pixel inside the cell, hence 3 and not 4: the bar ends level
        // with the cover's edge.
        const int left = c.direction == Qt::RightToLeft ? cell.right() - 3 - width : cell.left() + 4;
        p.drawRoundedRect(QRectF(left, cell.top() + 4 + side + 10, width, 10), 4, 4);
        return;
    }
    if (c.hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.rowHover);
        p.drawRoundedRect(QRectF(cell), 8, 8);
    }
    const int w = cell.width() - 8;
    const QRectF cover(cell.left() + 4, cell.top() + 4, w, w);
    const QImage image = ArtworkResolver::imageFor(ArtworkResolver::candidates(*song), decodeSize(w, c.devicePixelRatio),
                                                   const_cast<QWidget *>(c.view), {});
    QPainterPath clip;
    clip.addRoundedRect(cover, 8, 8);
    // The saved state keeps the cover's clip from cutting off the title, artist and heart drawn
    // after restore().
    p.save();
    p.setClipPath(clip);
    if (!image.isNull())
        MusicItemWidget::paintCoverImage(p, cover, image);
    else
        MusicItemWidget::paintDefaultCover(p, cover, song->displayTitle());
    const bool busy = m_model->busyIdentity() && *m_model->busyIdentity() == song->playbackIdentity();
    if (busy) {
        p.fillRect(cover, QColor(0, 0, 0, 128));
        MusicItemWidget::paintSpinner(p, QRectF(cover.center().x() - 14, cover.center().y() - 14, 28, 28), c.nowMs, Qt::white);
    }
    p.restore();
    // The callback may be unset, in which case no song counts as playing.
    const bool playing = m_isPlaying && m_isPlaying(*song);
    const ListRowStyle &style = c.style;
    const QFontMetrics tm(style.titleFont);
    const QRect title(cell.left() + 4, int(cover.bottom()) + 6, w, tm.height());
    // The side is already chosen from the direction here; without AlignAbsolute, Qt could mirror
    // it a second time.
    const Qt::Alignment lead = Qt::AlignAbsolute | (c.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(style.titleFont);
    p.setPen(playing || busy ? musicAccentColor() : pal.primaryText);
    p.drawText(title, lead | Qt::AlignVCenter, tm.elidedText(song->displayTitle(), Qt::ElideRight, title.width()));
    const QRect heart = heartRect(cell);
    const QRect artistRect(cell.left() + 4, heart.top(), w - heart.width() - 4, heart.height());
    const QRect artistShown = c.direction == Qt::RightToLeft ? QRect(cell.right() - 4 - artistRect.width(), artistRect.top(),
                                                                          artistRect.width(), artistRect.height())
                                                                    : artistRect;
    const QRect heartShown = c.direction == Qt::RightToLeft ? QRect(cell.left() + 4, heart.top(), heart.width(), heart.height()) : heart;
    p.setFont(style.subtitleFont);
    p.setPen(pal.secondaryText);
    // A missing artist and an empty one both take the fallback, so the optional is read only when
    // it holds a value.
    const QString artist = song->artist().value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家") : *song->artist();
    p.drawText(artistShown, lead | Qt::AlignVCenter, QFontMetrics(style.subtitleFont).elidedText(artist, Qt::ElideRight, artistShown.width()));
    const bool favourite = song->isFavorite().value_or(0) == 1;
    p.setOpacity(favourite ? 1.0 : 0.55);
    FavoriteStateIcon::paint(p, QRectF(heartShown.center().x() - 9, heartShown.center().y() - 9, 18, 18), favourite, pal.primaryText);
}

bool MusicGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The right button acts on press, the left one on release.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        Q_EMIT moreTapped(index.row());
        return true;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Letting go outside the cell cancels the tap.
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    const QRect heart = heartRect(option.rect);
    const QRect heartShown = option.direction == Qt::RightToLeft
                                 ? QRect(option.rect.left() + 4, heart.top(), heart.width(), heart.height())
                                 : heart;
    // The whole 28 x 24 box counts as the heart, not just the 18 x 18 icon. The song itself is not
    // looked up, so rows still loading emit signals too and receivers must expect songAt() to give
    // null.
    if (heartShown.contains(mouse->position().toPoint()))
        Q_EMIT favoriteTapped(index.row());
    else
        Q_EMIT tapped(index.row());
    return true;
}

// ---- Icons.

void FavoriteStateIcon::paint(QPainter &painter, const QRectF &rect, bool isFavorite, const QColor &color)
{
    if (isFavorite) {
        // Drawn a little larger about its centre; the box keeps its size.
        const QPointF c = rect.center();
        // An 18 wide box gives a heart 19.44 wide, 0.72 beyond the box on each side, so the caller
        // needs that much room around it.
        const QRectF grown(c.x() - rect.width() * 0.54, c.y() - rect.height() * 0.54, rect.width() * 1.08, rect.height() * 1.08);
        MusicIcons::paint(painter, MusicIcons::Icon::heartOn, grown, color);
        return;
    }
    MusicIcons::paint(painter, MusicIcons::Icon::heartOff, rect, color);
}

void LocalLibraryPlayNextIcon::paint(QPainter &painter, const QRectF &rect, const QColor &color)
{
    MusicIcons::paint(painter, MusicIcons::Icon::playNext, rect, color);
}
