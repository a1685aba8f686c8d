#include "presentation/widgets/music/music_item_widget.h"

#include "presentation/widgets/common/artwork_resolver.h"
#include "presentation/widgets/common/focus_frame.h"
#include "presentation/widgets/music/music_icons.h"
#include "presentation/widgets/music/song_list_model.h"

#include <QtCore/QDateTime>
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

QRect mirrored(const QRect &r, const QRect &within, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return r;
    return QRect(within.left() + within.right() - r.right(), r.top(), r.width(), r.height());
}

QColor bronze() { return QColor::fromRgba(0xFFC89B5C); }

void paintCoverImage(QPainter &p, const QRectF &r, const QImage &image)
{
    const QSizeF src = image.size() / image.devicePixelRatio();
    const double scale = std::max(r.width() / src.width(), r.height() / src.height());
    const QSizeF drawn = src * scale;
    p.drawImage(QRectF(r.center().x() - drawn.width() / 2, r.center().y() - drawn.height() / 2, drawn.width(), drawn.height()), image);
}

QSize decodeSize(int logical, qreal dpr)
{
    const int px = int(std::lround(logical * (dpr > 0 ? dpr : 1.0)));
    return QSize(px, px);
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace

// ---- The row painter.

QRect MusicItemWidget::coverRect(const QRect &rect, Qt::LayoutDirection direction)
{
    const QRect r(rect.left() + 16, rect.top() + (rect.height() - kCover) / 2, kCover, kCover);
    return mirrored(r, rect, direction);
}

QRect MusicItemWidget::moreRect(const QRect &rect, Qt::LayoutDirection direction)
{
    const QRect r(rect.right() - 16 - kMoreWidth - 8, rect.top(), kMoreWidth + 16, rect.height());
    return mirrored(r, rect, direction);
}

QRect MusicItemWidget::favoriteRect(const QRect &rect, Qt::LayoutDirection direction, bool showFavorite)
{
    if (!showFavorite)
        return QRect();
    const QRect more = moreRect(rect, Qt::LeftToRight);
    const QRect r(more.left() - kFavoriteWidth, rect.top(), kFavoriteWidth, rect.height());
    return mirrored(r, rect, direction);
}

MusicItemWidget::Part MusicItemWidget::partAt(const QRect &rect, Qt::LayoutDirection direction, bool showFavorite, const QPoint &pos)
{
    if (!rect.contains(pos))
        return Part::none;
    if (moreRect(rect, direction).contains(pos))
        return Part::more;
    if (showFavorite && favoriteRect(rect, direction, true).contains(pos))
        return Part::favorite;
    return Part::row;
}

QString MusicItemWidget::defaultPictureFor(const QString &displayTitle)
{
    return QStringLiteral("assets/images/icon_single_") + ArtworkResolver::defaultSuffixFor(displayTitle) + QStringLiteral(".png");
}

void MusicItemWidget::paintDefaultCover(QPainter &p, const QRectF &r, const QString &displayTitle)
{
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

void MusicItemWidget::paintPlaceholder(QPainter &p, const Paint &c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(placeholderTint(c.palette));
    p.drawRoundedRect(QRectF(coverRect(c.rect, c.direction)), 6, 6);
    const int textStart = c.rect.left() + 16 + kCover + 12;
    const int textWidth = std::max(0, moreRect(c.rect, Qt::LeftToRight).left() - 4 - textStart);
    const QRect title(textStart, c.rect.top() + 17, textWidth * 9 / 20, 10);
    const QRect subtitle(textStart, c.rect.top() + 37, textWidth * 3 / 10, 8);
    for (const QRect &line : {title, subtitle})
        p.drawRoundedRect(QRectF(mirrored(line, c.rect, c.direction)), 4, 4);
    p.restore();
}

void MusicItemWidget::paint(QPainter &p, const Paint &c, const Row &row)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const ThemePalette &pal = c.palette;
    if (c.pressed)
        p.fillRect(c.rect, pal.rowPressed);
    else if (c.hovered || c.focused)
        p.fillRect(c.rect, pal.rowHover);

    // Cover.
    const QRectF cover = coverRect(c.rect, c.direction);
    QPainterPath clip;
    clip.addRoundedRect(cover, 6, 6);
    p.save();
    p.setClipPath(clip);
    p.fillRect(cover, QColor::fromRgba(0xFF424242));
    if (!row.cover.isNull())
        paintCoverImage(p, cover, row.cover);
    else
        paintDefaultCover(p, cover, row.music.displayTitle());
    if (row.isLoading) {
        p.fillRect(cover, QColor(0, 0, 0, 115));
        const QRectF spin(cover.center().x() - 11, cover.center().y() - 11, 22, 22);
        paintSpinner(p, spin, c.nowMs, Qt::white);
    }
    p.restore();

    // Trailing buttons.
    const QRect more = moreRect(c.rect, c.direction);
    const QColor moreColor = pal.isWhite ? QColor::fromRgba(0xFF616161) : QColor::fromRgba(0xFFBDBDBD);
    MusicIcons::paint(p, MusicIcons::Icon::more, QRectF(more.center().x() - 10, more.center().y() - 10, 20, 20), moreColor);
    const bool favourite = row.music.isFavorite().value_or(0) == 1;
    const QRect fav = favoriteRect(c.rect, c.direction, row.showFavorite);
    if (row.showFavorite) {
        p.save();
        p.setOpacity(favourite ? 1.0 : 0.55);
        const QRectF heart(fav.center().x() - 10 + (c.direction == Qt::RightToLeft ? -8 : 8) * 0.5, fav.center().y() - 10, 20, 20);
        FavoriteStateIcon::paint(p, heart, favourite, pal.primaryText);
        p.restore();
    }

    // Texts.
    const int textStart = 16 + kCover + 12;
    const int trailing = c.rect.right() - (row.showFavorite ? fav.left() - c.rect.left() : 0);
    QRect text(c.rect.left() + textStart, c.rect.top() + 10, 0, c.rect.height() - 20);
    const int textEnd = row.showFavorite ? favoriteRect(c.rect, Qt::LeftToRight, true).left() - 4
                                         : moreRect(c.rect, Qt::LeftToRight).left() - 4;
    text.setRight(textEnd);
    text = mirrored(text, c.rect, c.direction);
    Q_UNUSED(trailing)
    const Qt::Alignment lead = Qt::AlignAbsolute | (c.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);

    const ListRowStyle style = pal.listRowStyle();
    QFont titleFont = style.titleFont;
    p.setFont(titleFont);
    p.setPen(row.isPlaying || row.isLoading ? musicAccentColor() : pal.primaryText);
    const QFontMetrics tm(titleFont);
    const QRect titleRect(text.left(), text.top(), text.width(), tm.height());
    p.drawText(titleRect, lead | Qt::AlignVCenter, tm.elidedText(row.music.displayTitle(), Qt::ElideRight, titleRect.width()));

    QFont small = style.subtitleFont;
    p.setFont(small);
    const QFontMetrics sm(small);
    const int lineTop = titleRect.bottom() + 4;
    const int lineH = sm.height() + 2;
    int x = c.direction == Qt::RightToLeft ? text.right() : text.left();
    const int sign = c.direction == Qt::RightToLeft ? -1 : 1;
    auto chip = [&](const QString &label, const QColor &fg, const QColor &bg, bool outlined) {
        const int w = sm.horizontalAdvance(label) + 10;
        QRect r(sign > 0 ? x : x - w, lineTop, w, lineH);
        if (outlined) {
            p.setPen(QPen(fg, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(bg);
            p.drawRoundedRect(QRectF(r), 3, 3);
        }
        p.setPen(fg);
        p.drawText(r, Qt::AlignCenter, label);
        x += sign * (w + 6);
    };
    if (row.sourceTag && !row.sourceTag->trimmed().isEmpty())
        chip(row.sourceTag->trimmed(), musicAccentColor(), QColor(0x52, 0xC8, 0xFF, 38), false);
    const QString format = row.music.format().value_or(QString());
    if (!format.isEmpty())
        chip(format.toLower(), bronze(), QColor(), true);
    const QString album = row.music.album().value_or(QString());
    const QString albumText = album.isEmpty() ? QStringLiteral("未知专辑") : album;
    const int albumWidth = sign > 0 ? text.right() - x : x - text.left();
    if (albumWidth > 8) {
        p.setPen(pal.secondaryText);
        const QRect albumRect(sign > 0 ? x : text.left(), lineTop, albumWidth, lineH);
        p.drawText(albumRect, lead | Qt::AlignVCenter, sm.elidedText(albumText, Qt::ElideRight, albumRect.width()));
    }
    p.restore();
}

// ---- The list delegate.

MusicItemDelegate::MusicItemDelegate(SongListModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

QSize MusicItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : 320, MusicItemWidget::kHeight);
}

void MusicItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const MusicModel *song = m_model->songAt(index.row());
    const QWidget *view = option.widget;
    MusicItemWidget::Paint c;
    c.rect = option.rect;
    c.hovered = option.state & QStyle::State_MouseOver;
    c.pressed = m_pressed == index && (option.state & QStyle::State_Sunken);
    c.focused = (option.state & QStyle::State_HasFocus) && view && FocusFrame::shows(view);
    c.direction = option.direction;
    c.palette = ThemePalette::of(view);
    c.devicePixelRatio = view ? view->devicePixelRatioF() : 1.0;
    c.nowMs = nowMs();
    if (!song) {
        if (index.row() >= 0 && index.row() < m_model->rowCount())
            MusicItemWidget::paintPlaceholder(*painter, c);
        return;
    }
    MusicItemWidget::Row row;
    row.music = *song;
    row.showFavorite = m_showFavorite;
    row.isLoading = m_model->busyIdentity() && *m_model->busyIdentity() == song->playbackIdentity();
    row.isPlaying = m_isPlaying ? m_isPlaying(*song) : false;
    auto *viewObject = const_cast<QWidget *>(view);
    row.cover = ArtworkResolver::imageFor(ArtworkResolver::candidates(*song), decodeSize(MusicItemWidget::kCover, c.devicePixelRatio),
                                          viewObject, {});
    MusicItemWidget::paint(*painter, c, row);
}

bool MusicItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed = index;
        m_pressedPart = MusicItemWidget::partAt(option.rect, option.direction, m_showFavorite, mouse->position().toPoint());
        if (mouse->button() == Qt::RightButton) {
            Q_EMIT moreTapped(index.row());
            m_pressed = QPersistentModelIndex();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const MusicItemWidget::Part part = MusicItemWidget::partAt(option.rect, option.direction, m_showFavorite, mouse->position().toPoint());
        const bool same = m_pressed == index && part == m_pressedPart && mouse->button() == Qt::LeftButton;
        m_pressed = QPersistentModelIndex();
        if (!same)
            return false;
        switch (part) {
        case MusicItemWidget::Part::favorite:
            Q_EMIT favoriteTapped(index.row());
            return true;
        case MusicItemWidget::Part::more:
            Q_EMIT moreTapped(index.row());
            return true;
        case MusicItemWidget::Part::row:
            Q_EMIT tapped(index.row());
            return true;
        case MusicItemWidget::Part::none:
            break;
        }
    }
    return false;
}

// ---- The grid delegate.

MusicGridDelegate::MusicGridDelegate(SongListModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

QSize MusicGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_cell;
}

QRect MusicGridDelegate::heartRect(const QRect &cell)
{
    const int w = cell.width() - 8;
    const int coverBottom = cell.top() + 4 + w;
    return QRect(cell.right() - 4 - 28, coverBottom + 30, 28, 24);
}

void MusicGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const MusicModel *song = m_model->songAt(index.row());
    if (!song && (index.row() < 0 || index.row() >= m_model->rowCount()))
        return;
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const ThemePalette pal = ThemePalette::of(option.widget);
    const QRect cell = option.rect;
    if (!song) {
        // Still on its way: the cover's place and the title line.
        const int side = cell.width() - 8;
        p.setPen(Qt::NoPen);
        p.setBrush(placeholderTint(pal));
        p.drawRoundedRect(QRectF(cell.left() + 4, cell.top() + 4, side, side), 8, 8);
        const int width = side * 3 / 5;
        const int left = option.direction == Qt::RightToLeft ? cell.right() - 3 - width : cell.left() + 4;
        p.drawRoundedRect(QRectF(left, cell.top() + 4 + side + 10, width, 10), 4, 4);
        p.restore();
        return;
    }
    if (option.state & QStyle::State_MouseOver) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.rowHover);
        p.drawRoundedRect(QRectF(cell), 8, 8);
    }
    const int w = cell.width() - 8;
    const QRectF cover(cell.left() + 4, cell.top() + 4, w, w);
    const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    const QImage image = ArtworkResolver::imageFor(ArtworkResolver::candidates(*song), decodeSize(w, dpr),
                                                   const_cast<QWidget *>(option.widget), {});
    QPainterPath clip;
    clip.addRoundedRect(cover, 8, 8);
    p.save();
    p.setClipPath(clip);
    if (!image.isNull())
        paintCoverImage(p, cover, image);
    else
        MusicItemWidget::paintDefaultCover(p, cover, song->displayTitle());
    const bool busy = m_model->busyIdentity() && *m_model->busyIdentity() == song->playbackIdentity();
    if (busy) {
        p.fillRect(cover, QColor(0, 0, 0, 128));
        MusicItemWidget::paintSpinner(p, QRectF(cover.center().x() - 14, cover.center().y() - 14, 28, 28), nowMs(), Qt::white);
    }
    p.restore();
    const bool playing = m_isPlaying && m_isPlaying(*song);
    const ListRowStyle style = pal.listRowStyle();
    const QFontMetrics tm(style.titleFont);
    const QRect title(cell.left() + 4, int(cover.bottom()) + 6, w, tm.height());
    const Qt::Alignment lead = Qt::AlignAbsolute | (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(style.titleFont);
    p.setPen(playing || busy ? musicAccentColor() : pal.primaryText);
    p.drawText(title, lead | Qt::AlignVCenter, tm.elidedText(song->displayTitle(), Qt::ElideRight, title.width()));
    const QRect heart = heartRect(cell);
    const QRect artistRect(cell.left() + 4, heart.top(), w - heart.width() - 4, heart.height());
    const QRect artistShown = option.direction == Qt::RightToLeft ? QRect(cell.right() - 4 - artistRect.width(), artistRect.top(),
                                                                          artistRect.width(), artistRect.height())
                                                                    : artistRect;
    const QRect heartShown = option.direction == Qt::RightToLeft ? QRect(cell.left() + 4, heart.top(), heart.width(), heart.height()) : heart;
    p.setFont(style.subtitleFont);
    p.setPen(pal.secondaryText);
    const QString artist = song->artist().value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家") : *song->artist();
    p.drawText(artistShown, lead | Qt::AlignVCenter, QFontMetrics(style.subtitleFont).elidedText(artist, Qt::ElideRight, artistShown.width()));
    const bool favourite = song->isFavorite().value_or(0) == 1;
    p.setOpacity(favourite ? 1.0 : 0.55);
    FavoriteStateIcon::paint(p, QRectF(heartShown.center().x() - 9, heartShown.center().y() - 9, 18, 18), favourite, pal.primaryText);
    p.restore();
}

bool MusicGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        Q_EMIT moreTapped(index.row());
        return true;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    const QRect heart = heartRect(option.rect);
    const QRect heartShown = option.direction == Qt::RightToLeft
                                 ? QRect(option.rect.left() + 4, heart.top(), heart.width(), heart.height())
                                 : heart;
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
