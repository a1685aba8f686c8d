#include "screens/library/album_card_widget.h"
#include "kit/widgets/common/card.h"
#include "kit/widgets/common/card_painter.h"

#include "generated/l10n/app_localizations.h"
#include "screens/library/alphabet_navigation.h"
#include "screens/library/genre_list_screen.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <array>
#include <cmath>

namespace {

constexpr std::array<std::pair<QRgb, QRgb>, 6> kAlbumGradients{{
    {0xFF5B4B8A, 0xFF2E2A4F},
    {0xFF1F6F78, 0xFF173E47},
    {0xFF8A4B5B, 0xFF4A2733},
    {0xFF4B7A3E, 0xFF243D20},
    {0xFF7A5B2E, 0xFF3F2F18},
    {0xFF2E5B8A, 0xFF182F4A},
}};

QRect mirrored(const QRect &r, const QRect &within, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return r;
    return QRect(within.left() + within.right() - r.right(), r.top(), r.width(), r.height());
}

// A genre's card: its artwork filling the cell, the name at the top over a shade that darkens
// towards the bottom, the pointer's outline and the keyboard's ring.
void paintGenre(QPainter &p, const RowPaintContext &c, int row)
{
    const QList<GenreCategoryDefinition> &table = genreCategories();
    if (row < 0 || row >= table.size())
        return;
    const QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    paintGenreArtwork(p, r, row, 12);
    QPainterPath clip;
    clip.addRoundedRect(r, 12, 12);
    p.setClipPath(clip);
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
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

} // namespace

// ---- The model.

LibraryEntryModel::LibraryEntryModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int LibraryEntryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LibraryEntryModel::data(const QModelIndex &index, int role) const
{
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

void LibraryEntryModel::setEntries(const QList<LibraryEntry> &entries, const QStringList &letters)
{
    beginResetModel();
    m_entries = entries;
    m_letters = letters.size() == entries.size() ? letters : lettersOf(entries);
    endResetModel();
}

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

int LibraryEntryModel::firstRowWithLetter(const QString &letter) const
{
    return int(m_letters.indexOf(letter));
}

void LibraryEntryModel::setPhoto(const QString &name, const QImage &photo)
{
    m_photos.insert(name, photo);
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).name == name)
            Q_EMIT dataChanged(index(i), index(i));
}

// ---- The cards.

void LibraryCards::buildDefaultCover(QPainter &p, const QString &key, const QRectF &r)
{
    p.save();
    p.fillRect(r, QColor::fromRgba(0xFF424242));
    const auto &g = kAlbumGradients[size_t(ArtworkResolver::defaultIndexFor(key))];
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(g.first));
    gradient.setColorAt(1, QColor::fromRgba(g.second));
    p.fillRect(r, gradient);
    const double s = r.width() * 0.4;
    MusicIcons::paint(p, MusicIcons::Icon::album, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), QColor(255, 255, 255, 200));
    p.restore();
}

void LibraryCards::buildDefaultAvatar(QPainter &p, const QString &key, const QRectF &r)
{
    p.save();
    const auto &g = kAlbumGradients[size_t((ArtworkResolver::defaultIndexFor(key) + 3) % 6)];
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(g.first));
    gradient.setColorAt(1, QColor::fromRgba(0xFF424242));
    p.fillRect(r, gradient);
    const double s = r.width() * 0.6;
    MusicIcons::paint(p, MusicIcons::Icon::person, QRectF(r.center().x() - s / 2, r.center().y() - s / 2 + s * 0.06, s, s), Qt::white);
    p.restore();
}

CardDelegate *LibraryCards::makeDelegate(Kind kind, LibraryEntryModel *model, bool grid, QObject *parent)
{
    const bool album = kind == Kind::album;
    CardLook look;
    look.cellHover = true;
    look.hoverOnFocus = true;
    look.cellHoverRadius = 8;
    look.circle = !album;
    look.radius = grid ? 8 : 6;
    look.title.themeFont = true;
    look.subtitle.themeFont = true;
    // The artists' song counts are shown whole.
    look.subtitle.elide = album;
    if (album)
        look.paintFallback = [](QPainter &p, const QRectF &box, const Card &card, qreal) { buildDefaultCover(p, card.key, box); };
    else
        look.paintFallback = [](QPainter &p, const QRectF &box, const Card &card, qreal) { buildDefaultAvatar(p, card.key, box); };
    if (grid) {
        look.title.gap = 6;
        look.subtitle.gap = 1;
        look.title.inset = look.subtitle.inset = album ? 2 : 0;
        look.title.centred = look.subtitle.centred = !album;
    } else {
        look.cell = QSize(0, album ? kAlbumRowHeight : kArtistRowHeight);
        look.cover = QSize(50, 50);
        look.coverTop = album ? 12 : 11;
        look.besideGap = 12;
        look.rowMargin = 14;
        look.title.trailingReserve = look.subtitle.trailingReserve = album ? 32 : 52;
    }
    if (!grid && album) {
        look.paintOver = [](QPainter &p, const QRectF &, const Card &, const RowPaintContext &c) {
            const QRect chevron = mirrored(QRect(c.rect.right() - 24, c.rect.center().y() - 9, 18, 18), c.rect, c.direction);
            p.save();
            if (c.direction == Qt::RightToLeft) {
                p.translate(chevron.center());
                p.scale(-1, 1);
                p.translate(-chevron.center());
            }
            MusicIcons::paint(p, MusicIcons::Icon::chevron, chevron, c.palette.iconSecondary);
            p.restore();
        };
    } else if (!grid) {
        look.heart = QSize(40, 40);
        look.heartBox = [](const QRect &r, Qt::LayoutDirection direction) {
            return mirrored(QRect(r.right() - 44, r.top() + (r.height() - 40) / 2, 40, 40), r, direction);
        };
        look.paintHeart = [](QPainter &p, const QRect &follow, const Card &card, const RowPaintContext &c) {
            FavoriteStateIcon::paint(p, QRectF(follow.center().x() - 11, follow.center().y() - 11, 22, 22), card.favorite,
                                     c.palette.iconSecondary);
        };
    }
    auto source = [model, album, grid](const QModelIndex &index, const QSizeF &cover, qreal, const RowPaintContext &c) -> std::optional<Card> {
        const LibraryEntry *e = model ? model->entryAt(index.row()) : nullptr;
        if (!e)
            return std::nullopt;
        Card card;
        card.key = e->name;
        if (album) {
            card.title = e->name;
            // The artist and the count each keep their own direction: a Latin name beside an Arabic
            // count keeps the count's figure with its word.
            card.subtitle = ownDirectionRun(e->artist) + (grid ? QStringLiteral(" · ") : QStringLiteral("  "))
                            + ownDirectionRun(S::of(c.view).songsCount(e->songCount));
            if (const std::optional<QString> url = ArtworkResolver::deviceCoverUrl(e->coverArt)) {
                const QSize decode(int(std::lround(cover.width() * c.devicePixelRatio)), int(std::lround(cover.height() * c.devicePixelRatio)));
                card.cover = ArtworkResolver::imageFor({{ArtworkResolver::Source::Kind::network, *url, {}}}, decode,
                                                       const_cast<QWidget *>(c.view), {});
            }
        } else {
            card.title = localizedUiText(c.view, e->name);
            card.subtitle = localizedUiText(c.view, QString::number(e->songCount) + (grid ? QStringLiteral("首歌曲") : QStringLiteral(" 首歌曲")));
            card.cover = model->photo(e->name);
            card.favorite = e->isFollowed == 1;
        }
        return card;
    };
    auto *delegate = new CardDelegate(std::move(look), std::move(source), parent);
    delegate->setTaps(true);
    delegate->setOffersMore(false);
    return delegate;
}

CardDelegate *LibraryCards::makeGenreDelegate(QObject *parent)
{
    CardLook look;
    look.cell = QSize(160, GenreListScreen::kCellHeight);
    look.precut = true;
    look.paintOver = [](QPainter &p, const QRectF &, const Card &card, const RowPaintContext &c) { paintGenre(p, c, card.key.toInt()); };
    return new CardDelegate(std::move(look), [](const QModelIndex &index, const QSizeF &, qreal, const RowPaintContext &) {
        Card card;
        card.key = QString::number(index.row());
        return std::optional<Card>(card);
    }, parent);
}
