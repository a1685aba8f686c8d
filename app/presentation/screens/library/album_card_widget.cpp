/*
 * Holds the entries of the library's album and artist lists and paints them, along with the genre
 * cards, as rows or grid cells. The model supplies entries, index letters and artist photos, and
 * its change signals cause repaints. The delegate picks a size and a painter by kind, and turns a
 * mouse release into a tap or a follow signal with the row number. Genre cards take their content
 * from the fixed genre table, not from the model. Row layouts are worked out left to right and
 * then mirrored for right-to-left languages, for painting and hit testing alike.
 */
#include "presentation/screens/library/album_card_widget.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/screens/library/alphabet_navigation.h"
#include "presentation/screens/library/genre_list_screen.h"
#include "presentation/widgets/common/artwork_resolver.h"
#include "presentation/widgets/common/ui_text.h"
#include "presentation/widgets/music/music_icons.h"
#include "presentation/widgets/music/music_item_widget.h"
#include "presentation/widgets/music/smooth_list_view.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <array>
#include <cmath>

namespace {

// Start and end colours of the default artwork. The entry count is tied to the index from
// ArtworkResolver and to the modulo 6 in buildDefaultAvatar, so all three have to change together.
constexpr std::array<std::pair<QRgb, QRgb>, 6> kAlbumGradients{{
    {0xFF5B4B8A, 0xFF2E2A4F},
    {0xFF1F6F78, 0xFF173E47},
    {0xFF8A4B5B, 0xFF4A2733},
    {0xFF4B7A3E, 0xFF243D20},
    {0xFF7A5B2E, 0xFF3F2F18},
    {0xFF2E5B8A, 0xFF182F4A},
}};

// Reflects a rectangle inside its row, keeping its size. In a row from 0 to 319, a box from 295 to
// 312 moves to 7 to 24, so the gap of 7 pixels to the edge is kept on the other side.
QRect mirrored(const QRect &r, const QRect &within, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return r;
    return QRect(within.left() + within.right() - r.right(), r.top(), r.width(), r.height());
}

// Scales the image to fill the box and centres it. A 200 x 100 image in a 50 x 50 box gets the
// scale 0.5, is drawn 100 x 50 and sticks out 25 pixels on each side, so the caller must set a
// clip. The image must not be null, as its size is a divisor.
void drawCover(QPainter &p, const QRectF &r, const QImage &image)
{
    const QSizeF src = image.size();
    const double scale = std::max(r.width() / src.width(), r.height() / src.height());
    const QSizeF drawn = src * scale;
    p.drawImage(QRectF(r.center().x() - drawn.width() / 2, r.center().y() - drawn.height() / 2, drawn.width(), drawn.height()), image);
}

// Converts the logical size to device pixels so that covers stay sharp on dense screens: 50 x 50
// at a ratio of 1.5 gives 75 x 75. Without a view the ratio is 1.
QSize decodeOf(const QRectF &r, const QWidget *view)
{
    const qreal dpr = view ? view->devicePixelRatioF() : 1.0;
    return QSize(int(std::lround(r.width() * dpr)), int(std::lround(r.height() * dpr)));
}

void paintAlbumCover(QPainter &p, const QRectF &r, const LibraryEntry &e, const QWidget *view, double radius)
{
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    p.save();
    p.setClipPath(clip);
    QImage image;
    if (const std::optional<QString> url = ArtworkResolver::deviceCoverUrl(e.coverArt))
        image = ArtworkResolver::imageFor({{ArtworkResolver::Source::Kind::network, *url, {}}}, decodeOf(r, view),
                                          const_cast<QWidget *>(view), {});
    // An entry without a usable cover address and one whose image is not available now both end up
    // with the default cover, so the card is not left blank.
    if (!image.isNull())
        drawCover(p, r, image);
    else
        LibraryCardDelegate::buildDefaultCover(p, e.name, r);
    p.restore();
}

void paintAvatar(QPainter &p, const QRectF &r, const LibraryEntry &e, const QImage &photo)
{
    QPainterPath clip;
    clip.addEllipse(r);
    p.save();
    p.setClipPath(clip);
    if (!photo.isNull())
        drawCover(p, r, photo);
    else
        LibraryCardDelegate::buildDefaultAvatar(p, e.name, r);
    p.restore();
}

// Keyboard focus gets the same background as the mouse pointer. This must run before the content
// is drawn, or it would cover it.
void hover(QPainter &p, const RowPaintContext &c, const QRect &r, double radius)
{
    if (!c.hovered && !c.focused)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(c.palette.rowHover);
    p.drawRoundedRect(QRectF(r), radius, radius);
}

} // namespace

// ---- The model.

LibraryEntryModel::LibraryEntryModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// The list is flat, so a valid parent has no children.
int LibraryEntryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LibraryEntryModel::data(const QModelIndex &index, int role) const
{
    // Rows out of range give null here, including the -1 of an invalid index.
    const LibraryEntry *e = entryAt(index.row());
    if (!e || !index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return e->name;
    return {};
}

QStringList LibraryEntryModel::lettersOf(const QList<LibraryEntry> &entries)
{
    QStringList letters;
    letters.reserve(entries.size());
    for (const LibraryEntry &e : entries)
        letters.append(AlphabetNavigation::getFirstLetter(e.name));
    return letters;
}

void LibraryEntryModel::setEntries(const QList<LibraryEntry> &entries)
{
    setEntries(entries, lettersOf(entries));
}

// The letters must match the entries one to one, since a letter's position is used as a row
// number. A list of another length is discarded and the letters are worked out again from the
// names. Photos are kept across a reset because they are stored by name.
void LibraryEntryModel::setEntries(const QList<LibraryEntry> &entries, const QStringList &letters)
{
    beginResetModel();
    m_entries = entries;
    m_letters = letters.size() == entries.size() ? letters : lettersOf(entries);
    endResetModel();
}

// The pointer leads into the model's own list, so use it at once and do not keep it past a change
// of the entries.
const LibraryEntry *LibraryEntryModel::entryAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}

void LibraryEntryModel::setFollowed(int row, int followed)
{
    if (row < 0 || row >= m_entries.size())
        return;
    m_entries[row].isFollowed = followed;
    Q_EMIT dataChanged(index(row), index(row));
}

// Gives -1 when no entry has the letter, so callers have to check before they scroll.
int LibraryEntryModel::firstRowWithLetter(const QString &letter) const
{
    return int(m_letters.indexOf(letter));
}

void LibraryEntryModel::setPhoto(const QString &name, const QImage &photo)
{
    // The photo is stored even if no row has this name yet, and later entries with the name will
    // find it. Several rows can share a name, so the loop goes on after the first match.
    m_photos.insert(name, photo);
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).name == name)
            Q_EMIT dataChanged(index(i), index(i));
}

// ---- The cards.

LibraryCardDelegate::LibraryCardDelegate(Kind kind, LibraryEntryModel *model, QObject *parent)
    : PaintedListDelegate(parent)
    , m_kind(kind)
    , m_model(model)
{
}

QString LibraryCardDelegate::getDefaultCoverSuffix(const QString &key)
{
    return ArtworkResolver::defaultSuffixFor(key);
}

void LibraryCardDelegate::buildDefaultCover(QPainter &p, const QString &key, const QRectF &r)
{
    p.save();
    p.fillRect(r, QColor::fromRgba(0xFF424242));
    // The array access is unchecked and relies on an index from 0 to 5. The same key leads to the
    // same gradient, so an entry keeps its colours between repaints.
    const auto &g = kAlbumGradients[size_t(ArtworkResolver::defaultIndexFor(key))];
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(g.first));
    gradient.setColorAt(1, QColor::fromRgba(g.second));
    p.fillRect(r, gradient);
    const double s = r.width() * 0.4;
    MusicIcons::paint(p, MusicIcons::Icon::album, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), QColor(255, 255, 255, 200));
    p.restore();
}

void LibraryCardDelegate::buildDefaultAvatar(QPainter &p, const QString &key, const QRectF &r)
{
    p.save();
    // Shifting by three gives an artist other colours than an album with the same name: index 4
    // becomes 7 % 6 = 1.
    const auto &g = kAlbumGradients[size_t((ArtworkResolver::defaultIndexFor(key) + 3) % 6)];
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(g.first));
    gradient.setColorAt(1, QColor::fromRgba(0xFF424242));
    p.fillRect(r, gradient);
    const double s = r.width() * 0.6;
    // The figure sits slightly below the centre: in a 50 pixel avatar the icon is 30 pixels wide
    // and moves down by 1.8.
    MusicIcons::paint(p, MusicIcons::Icon::person, QRectF(r.center().x() - s / 2, r.center().y() - s / 2 + s * 0.06, s, s), Qt::white);
    p.restore();
}

// Painting and hit testing both use this rectangle, so the tap area follows the icon. In a row
// from 0 to 319 it covers 275 to 314, or 5 to 44 when mirrored, which is larger than the 22 pixel
// icon drawn inside it.
QRect LibraryCardDelegate::followRect(const QRect &r, Qt::LayoutDirection direction)
{
    return mirrored(QRect(r.right() - 44, r.top() + (r.height() - 40) / 2, 40, 40), r, direction);
}

QSize LibraryCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (m_kind == Kind::genre) {
        // A card fills its grid cell, so the columns span the page.
        const auto *view = qobject_cast<const SmoothListView *>(parent());
        // Until the view has a cell width, 160 is used so that the card does not get a zero width.
        const int width = view && view->cellSize().width() > 0 ? view->cellSize().width() : 160;
        return QSize(width, GenreListScreen::kCellHeight);
    }
    if (m_grid)
        return m_cell;
    return QSize(option.rect.width() > 0 ? option.rect.width() : 320, listRowHeight(m_kind));
}

void LibraryCardDelegate::paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const
{
    if (m_kind == Kind::genre) {
        paintGenre(painter, context, index.row());
        return;
    }
    const LibraryEntry *e = m_model->entryAt(index.row());
    if (!e)
        return;
    if (m_kind == Kind::album)
        paintAlbum(painter, context, *e);
    else
        paintArtist(painter, context, *e);
}

void LibraryCardDelegate::paintAlbum(QPainter &p, const RowPaintContext &c, const LibraryEntry &entry) const
{
    const LibraryEntry *e = &entry;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const ThemePalette &pal = c.palette;
    const QRect r = c.rect;
    const bool rtl = c.direction == Qt::RightToLeft;
    // The side is already chosen from the direction here. AlignAbsolute keeps Qt from swapping
    // left and right once more in a right-to-left layout.
    const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const ListRowStyle &style = c.style;
    const QFontMetrics tm(style.titleFont), sm(style.subtitleFont);
    const QString songs = S::of(c.view).songsCount(e->songCount);
    hover(p, c, r, 8);
    if (m_grid) {
        const double w = r.width();
        // The cover is a square as wide as the cell, so the cell height must leave room below it
        // for the title and the subtitle.
        const QRectF cover(r.left(), r.top(), w, w);
        paintAlbumCover(p, cover, *e, c.view, 8);
        const QRect title(r.left() + 2, int(cover.bottom()) + 6, r.width() - 4, tm.height());
        p.setFont(style.titleFont);
        p.setPen(pal.primaryText);
        p.drawText(title, lead | Qt::AlignVCenter, tm.elidedText(e->name, Qt::ElideRight, title.width()));
        const QRect sub(title.left(), title.bottom() + 2, title.width(), sm.height());
        p.setFont(style.subtitleFont);
        p.setPen(pal.secondaryText);
        p.drawText(sub, lead | Qt::AlignVCenter, sm.elidedText(e->artist + QStringLiteral(" · ") + songs, Qt::ElideRight, sub.width()));
        return;
    }
    const QRect coverRect = mirrored(QRect(r.left(), r.top() + 12, 50, 50), r, c.direction);
    paintAlbumCover(p, coverRect, *e, c.view, 6);
    const QRect chevron = mirrored(QRect(r.right() - 24, r.center().y() - 9, 18, 18), r, c.direction);
    if (rtl) {
        p.save();
        // Moves the origin to the icon's centre, flips it horizontally and moves back, so the
        // arrow points the other way but stays in place. The saved state is restored before the
        // text, which would otherwise be drawn mirrored.
        p.translate(chevron.center());
        p.scale(-1, 1);
        p.translate(-chevron.center());
    }
    MusicIcons::paint(p, MusicIcons::Icon::chevron, chevron, pal.iconSecondary);
    if (rtl)
        p.restore();
    // The 62 pixels are the 50 pixel cover and a gap of 12, and 32 are kept free for the chevron.
    // A 320 pixel row leaves 226 for the text, which ends at 287, before the chevron at 295.
    const QRect text = mirrored(QRect(r.left() + 62, r.top() + 14, r.width() - 62 - 32, r.height() - 28), r, c.direction);
    p.setFont(style.titleFont);
    p.setPen(pal.primaryText);
    p.drawText(QRect(text.left(), text.top(), text.width(), tm.height()), lead | Qt::AlignVCenter,
               tm.elidedText(e->name, Qt::ElideRight, text.width()));
    p.setFont(style.subtitleFont);
    p.setPen(pal.secondaryText);
    p.drawText(QRect(text.left(), text.bottom() - sm.height(), text.width(), sm.height()), lead | Qt::AlignVCenter,
               sm.elidedText(e->artist + QStringLiteral("  ") + songs, Qt::ElideRight, text.width()));
}

void LibraryCardDelegate::paintArtist(QPainter &p, const RowPaintContext &c, const LibraryEntry &entry) const
{
    const LibraryEntry *e = &entry;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const ThemePalette &pal = c.palette;
    const QRect r = c.rect;
    const bool rtl = c.direction == Qt::RightToLeft;
    const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const ListRowStyle &style = c.style;
    const QFontMetrics tm(style.titleFont), sm(style.subtitleFont);
    const QImage photo = m_model->photo(e->name);
    const QString name = localizedUiText(c.view, e->name);
    hover(p, c, r, 8);
    if (m_grid) {
        const double w = r.width();
        paintAvatar(p, QRectF(r.left(), r.top(), w, w), *e, photo);
        const QRect title(r.left(), r.top() + int(w) + 6, r.width(), tm.height());
        p.setFont(style.titleFont);
        p.setPen(pal.primaryText);
        p.drawText(title, Qt::AlignCenter, tm.elidedText(name, Qt::ElideRight, title.width()));
        p.setFont(style.subtitleFont);
        p.setPen(pal.secondaryText);
        const QString count = localizedUiText(c.view, QString::number(e->songCount) + QStringLiteral("首歌曲"));
        p.drawText(QRect(r.left(), title.bottom() + 2, r.width(), sm.height()), Qt::AlignCenter, count);
        return;
    }
    paintAvatar(p, mirrored(QRect(r.left(), r.top() + 11, 50, 50), r, c.direction), *e, photo);
    const QRect follow = followRect(r, c.direction);
    FavoriteStateIcon::paint(p, QRectF(follow.center().x() - 11, follow.center().y() - 11, 22, 22), e->isFollowed == 1, pal.iconSecondary);
    // More room is kept free than in album rows because of the wider follow button: 320 pixels
    // leave 206, so the text ends at 267 and the button starts at 275.
    const QRect text = mirrored(QRect(r.left() + 62, r.top() + 14, r.width() - 62 - 52, r.height() - 28), r, c.direction);
    p.setFont(style.titleFont);
    p.setPen(pal.primaryText);
    p.drawText(QRect(text.left(), text.top(), text.width(), tm.height()), lead | Qt::AlignVCenter,
               tm.elidedText(name, Qt::ElideRight, text.width()));
    p.setFont(style.subtitleFont);
    p.setPen(pal.secondaryText);
    const QString count = localizedUiText(c.view, QString::number(e->songCount) + QStringLiteral(" 首歌曲"));
    p.drawText(QRect(text.left(), text.bottom() - sm.height(), text.width(), sm.height()), lead | Qt::AlignVCenter, count);
}

void LibraryCardDelegate::paintGenre(QPainter &p, const RowPaintContext &c, int row) const
{
    // The row number is an index into the genre table, so model rows and table entries must be in
    // the same order.
    const QList<GenreCategoryDefinition> &table = genreCategories();
    if (row < 0 || row >= table.size())
        return;
    const QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    paintGenreArtwork(p, r, row, 12);
    // The name over a shade that darkens towards the bottom.
    QPainterPath clip;
    clip.addRoundedRect(r, 12, 12);
    // The shade is filled as a plain rectangle, so without this clip it would darken the corners
    // outside the rounded card.
    p.setClipPath(clip);
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    // The upper half stays clear, then the black grows to 153 of 255, or 60 percent, at the bottom
    // edge.
    shade.setColorAt(0.5, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 153));
    p.fillRect(r, shade);
    p.setClipping(false);
    if (c.hovered) {
        p.setPen(QPen(QColor(255, 255, 255, 120), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 12, 12);
    }
    if (c.focused) {
        p.setPen(QPen(c.palette.accent, 2));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 11, 11);
    }
    QFont font = c.palette.bodyFont();
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    const QString name = _localizedGenreName(S::of(c.view), table.at(row));
    const QRect text = c.rect.adjusted(12, 12, -12, 0);
    const Qt::Alignment lead = Qt::AlignAbsolute | (c.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    p.drawText(QRect(text.left(), text.top(), text.width(), QFontMetrics(font).height()), lead | Qt::AlignTop,
               QFontMetrics(font).elidedText(name, Qt::ElideRight, text.width()));
}

bool LibraryCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Genre cards return false here, so their clicks are left to the view and neither signal is
    // sent.
    if (m_kind == Kind::genre || event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->position().toPoint();
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(pos))
        return false;
    // Only artist rows in list form have a follow button. In the grid, and for albums, the whole
    // card counts as a tap.
    if (m_kind == Kind::artist && !m_grid && followRect(option.rect, option.direction).contains(pos))
        Q_EMIT followTapped(index.row());
    else
        Q_EMIT tapped(index.row());
    return true;
}
