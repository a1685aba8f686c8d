/*
 * Lays out and paints a wrapping grid of artwork cards as tall as its rows, so the page around it
 * does the scrolling. The view hands items to its model and its width to the cells object, which
 * derives columns, card side and cell size; while painting, the delegate asks the cells for one
 * card per index. Covers are fetched through the model at that moment, and a late one repaints its
 * rows through dataChanged. Painting and hit geometry share the same width, so it must be set
 * before grid size and height are read.
 */
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "kit/widgets/common/card_painter.h"

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/widgets/apple_music_grid_cells.h"
#include "applemusic/presentation/widgets/apple_music_grid_model.h"
#include "applemusic/presentation/widgets/apple_music_item_model.h"
#include "applemusic/presentation/widgets/apple_music_row_covers.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "applemusic/presentation/widgets/apple_music_text_lines.h"
#include "core/localization/active_locale.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/ui_text.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <utility>

namespace {

// The size belongs to the key because one picture is rounded separately for each size: address u
// at 280 by 280 pixels becomes "u@280x280".
QString gridArtworkKey(const QString &url, const QSize &size)
{
    return url + u'@' + QString::number(size.width()) + u'x' + QString::number(size.height());
}

// The genre cards' pairs, drawn from the top-left to the bottom-right corner.
constexpr int kGenrePalette[6][6] = {
    {73, 214, 255, 139, 247, 170}, {179, 230, 28, 128, 166, 0}, {224, 212, 0, 138, 132, 0},
    {246, 160, 30, 176, 103, 0},   {219, 211, 0, 119, 115, 0},  {59, 175, 255, 23, 111, 158},
};

} // namespace

// Lines

void AppleMusicTextLines::draw(QPainter *painter, const QRectF &box, const QString &text, const QFont &font, bool rtl)
{
    const qreal limit = box.width();
    const Qt::LayoutDirection direction = painter->layoutDirection();
    auto found = m_lines.find(text);
    if (found == m_lines.end()) {
        // Bounds the memory by dropping everything, not the oldest line. This has to come before
        // the insert, or the iterator just obtained would dangle.
        if (m_lines.size() > 2000)
            m_lines.clear();
        found = m_lines.insert(text, Line());
    }
    Line &line = *found;
    // Lines are keyed by text alone, so another font, width or direction reshapes the entry in
    // place. A new entry has a limit of -1 and is therefore shaped on its first draw.
    if (line.font != font || line.limit != limit || line.direction != direction) {
        // Cut and shaped once: a frame then only places the glyphs.
        line.font = font;
        line.limit = limit;
        line.direction = direction;
        QTextOption option;
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        line.shaped.setTextFormat(Qt::PlainText);
        line.shaped.setTextOption(option);
        line.shaped.setTextWidth(-1);
        const QFontMetricsF metrics(font);
        const QString cut = metrics.elidedText(text, Qt::ElideRight, limit);
        // Measured after the cut, because right alignment needs the width of what is really drawn.
        line.advance = metrics.horizontalAdvance(cut);
        line.shaped.setText(cut);
        line.shaped.prepare(QTransform(), font);
    }
    // Must be the font the line was prepared with; a static text drawn under another font is laid
    // out again.
    painter->setFont(font);
    // Placed where a text drawn in the box with these alignments lands, to the pixel.
    const qreal x = rtl ? box.right() - line.advance : box.left();
    // A whole pixel keeps the glyphs sharp: a 19-high line in a 22-high box at 0 gives 1.5, drawn
    // at 2.
    const qreal y = qRound(box.top() + (box.height() - line.shaped.size().height()) / 2);
    painter->drawStaticText(QPointF(x, y), line.shaped);
}

// Models

AppleMusicItemModel::AppleMusicItemModel(bool trimmed, QObject *parent)
    : QAbstractListModel(parent)
    , m_trimmed(trimmed)
{
}

QImage AppleMusicItemModel::artwork(int row, const QSize &devicePixels) const
{
    if (row < 0 || row >= m_items.size())
        return QImage();
    const QString url = artworkUrlOf(m_items.at(row));
    // Painting reaches the model as const, while the callback has to emit a signal from it later.
    auto *self = const_cast<AppleMusicItemModel *>(this);
    // The callback keeps the address, not the row, since the items may have been replaced before
    // the cover arrives. It scans all rows, so two cards sharing an address are both repainted,
    // and none is if the address has gone.
    return m_covers.cover(url, devicePixels, self, [self, url] {
        for (int r = 0; r < self->m_items.size(); ++r) {
            if (self->artworkUrlOf(self->m_items[r]) == url)
                Q_EMIT self->dataChanged(self->index(r), self->index(r));
        }
    });
}

// A flat list: a valid parent is an item, and items have no children.
int AppleMusicItemModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant AppleMusicItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const AppleMusicItem &item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.title;
    case Qt::ToolTipRole: {
        const QString subtitle = m_trimmed ? item.subtitle.trimmed() : item.subtitle;
        return subtitle.isEmpty() ? item.title : item.title + QStringLiteral(" — ") + subtitle;
    }
    default:
        return QVariant();
    }
}

// Trimmed reading is required here: roundedArtwork builds its key from the trimmed address, and
// artwork must load that same address.
AppleMusicGridModel::AppleMusicGridModel(QObject *parent)
    : AppleMusicItemModel(true, parent)
{
}

// The reset also makes the view drop its append marker and refit its height. Rounded covers are
// kept, so pictures that return need no new rounding.
void AppleMusicGridModel::setItems(const QList<AppleMusicItem> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

void AppleMusicGridModel::appendItems(const QList<AppleMusicItem> &items)
{
    // With ten items and nothing to add, the inserted range would be 10 to 9, which is not valid
    // for beginInsertRows. Five new items give 10 to 14.
    if (items.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(m_items.size()), int(m_items.size() + items.size() - 1));
    m_items.append(items);
    endInsertRows();
}

QImage AppleMusicGridModel::roundedArtwork(int row, const QSize &devicePixels, qreal radius) const
{
    if (row < 0 || row >= m_items.size())
        return QImage();
    const QString url = m_items.at(row).artworkUrl.trimmed();
    if (url.isEmpty())
        return QImage();
    const QString key = gridArtworkKey(url, devicePixels);
    const auto ready = m_rounded.constFind(key);
    if (ready != m_rounded.constEnd())
        return *ready;
    const QImage source = artwork(row, devicePixels);
    // A missing cover is not stored, so the next paint asks again and picks it up once it has
    // loaded.
    if (source.isNull())
        return QImage();
    const QImage rounded = AppleMusicRowCovers::rounded(source, devicePixels, radius, true);
    if (m_rounded.size() > 600)
        m_rounded.clear();
    m_rounded.insert(key, rounded);
    return rounded;
}

// Cells

AppleMusicGridCells::AppleMusicGridCells(AppleMusicGridLook look, QObject *parent)
    : QObject(parent)
    , m_look(look)
{
    // Only marks the texts; they are dropped at the next shownText call, so a language change
    // costs nothing until a card is painted.
    connect(&ActiveLocale::instance(), &ActiveLocale::changed, this, [this] { m_textsStale = true; });
    const AppleMusicStyle &s = AppleMusicStyle::dark();
    CardLook card;
    card.radius = 14;
    card.precut = true;
    card.coverHover = s.cardHover;
    card.focusRing = s.focusRing;
    // The key is the row number written by cardAt, read back here to choose the fallback picture.
    card.paintFallback = [this](QPainter &painter, const QRectF &box, const Card &shown, qreal dpr) {
        painter.drawImage(box, fallbackCard(shown.key.toInt(), dpr));
    };
    card.title.color = s.primaryText;
    card.title.height = m_look.subtitleLine ? 22 : 20;
    card.title.draw = [this](QPainter &painter, const QRectF &box, const QString &text, bool rtl) {
        m_titleLines.draw(&painter, box, text, m_titleFont, rtl);
    };
    card.subtitle.color = s.secondaryText;
    card.subtitle.gap = 4;
    card.subtitle.height = 18;
    card.subtitle.draw = [this](QPainter &painter, const QRectF &box, const QString &text, bool rtl) {
        m_secondLines.draw(&painter, box, text, m_secondFont, rtl);
    };
    m_delegate = new CardDelegate(std::move(card),
                                  [this](const QModelIndex &index, const QSizeF &, qreal dpr, const RowPaintContext &) { return cardAt(index, dpr); },
                                  this);
    // Needs the delegate, so it comes last. A width of 0 gives two columns with a side and cell
    // width of 1, valid sizes until the first resize.
    setAvailableWidth(0);
}

// The extra gap in the sum lets every column count as 140 + 12 = 152. A width of 444 gives 456 /
// 152 = 3 columns; 443 still gives 2.
int AppleMusicGridCells::columnsFor(int availableWidth) { return qMax(2, (availableWidth + kColumnGap) / (kMaxSide + kColumnGap)); }

// At 280 wide there are two columns and (280 - 12) / 2 = 134 per side; at 300 the result, 144, is
// capped to 140.
int AppleMusicGridCells::cardSideFor(int availableWidth)
{
    const int n = columnsFor(availableWidth);
    return qMax(1, qMin((availableWidth - kColumnGap * (n - 1)) / n, kMaxSide));
}

// The second modulo handles negative positions, whose remainder is negative in C++: -1 becomes 5,
// the last pair, and 7 becomes 1.
std::pair<QColor, QColor> AppleMusicGridCells::genrePalette(int index)
{
    const int *c = kGenrePalette[((index % 6) + 6) % 6];
    return {QColor(c[0], c[1], c[2]), QColor(c[3], c[4], c[5])};
}

QString AppleMusicGridCells::secondLine(const AppleMusicItem &item)
{
    const QString subtitle = item.subtitle.trimmed();
    return subtitle.isEmpty() ? item.typeLabel : subtitle;
}

// At 444 with three columns a cell is 443 / 3 = 147 wide, 441 in all. Cells of 148 would fill the
// whole 444 and could push the third card to the next line.
int AppleMusicGridCells::columnWidth() const
{
    // The cells must stay inside the width, whose last pixel counts as its end.
    return qMax(1, (m_width - 1) / columns());
}

int AppleMusicGridCells::columnOffset(int column) const
{
    // Column c starts c slots and c gaps in, a slot being the width less the gaps over the columns.
    const int n = columns();
    // At 444 with three columns the slot is 140. Column 2 should start at 2 × 152 = 304 but its
    // cell starts at 2 × 147 = 294, so the card is shifted by 10.
    const int slot = (m_width - kColumnGap * (n - 1)) / n;
    return column * (slot + kColumnGap) - column * columnWidth();
}

// The order matters: the side and column width are computed from m_width, and cellHeight from
// m_side. The cell size given to the delegate leaves out the row gap, which the view adds to its
// grid size.
void AppleMusicGridCells::setAvailableWidth(int width)
{
    m_width = width;
    m_side = cardSideFor(width);
    m_delegate->setCoverSize(QSize(m_side, m_side));
    m_delegate->setCellSize(QSize(columnWidth(), cellHeight()));
}

QString AppleMusicGridCells::shownText(const QString &text) const
{
    // Catalogue texts pass through the hard-coded translation once per language, not per frame.
    if (m_textsStale) {
        // Shaped lines are keyed by the translated text, so entries from the previous language
        // would otherwise linger unused.
        m_texts.clear();
        m_titleLines.clear();
        m_secondLines.clear();
        m_textsStale = false;
    }
    const auto known = m_texts.constFind(text);
    if (known != m_texts.constEnd())
        return *known;
    if (m_texts.size() > 2000)
        m_texts.clear();
    const QString shown = localizedUiText(nullptr, text);
    m_texts.insert(text, shown);
    return shown;
}

QImage AppleMusicGridCells::fallbackCard(int row, qreal dpr) const
{
    // A card without its cover (yet): a gradient with rounded corners, the dark one with a note.
    // Drawn once per look and size, so a page of cards waiting for their covers only copies it.
    const bool palette = m_look.fallback == AppleMusicGridLook::Fallback::genrePalette;
    // The dark look needs one picture, kept under 0; the palette look needs up to six, so row 8
    // shares the picture of row 2.
    const int kind = palette ? ((row % 6) + 6) % 6 : 0;
    // A stored picture fits one side and pixel ratio only; a change of either empties the store.
    if (m_fallbackSide != m_side || m_fallbackDpr != dpr) {
        m_fallbacks.clear();
        m_fallbackSide = m_side;
        m_fallbackDpr = dpr;
    }
    const auto ready = m_fallbacks.constFind(kind);
    if (ready != m_fallbacks.constEnd())
        return *ready;
    // Allocated in device pixels but drawn in logical ones: a side of 140 at ratio 2 makes a
    // 280-pixel image, while the box below stays 140.
    QImage card((QSizeF(m_side, m_side) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    card.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, and the corners outside the rounded shape are not
    // painted.
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const QRectF box(0, 0, m_side, m_side);
    const auto [first, last] = palette ? genrePalette(kind) : std::make_pair(QColor(44, 47, 52), QColor(20, 22, 26));
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, last);
    painter.setBrush(gradient);
    painter.drawRoundedRect(box, 14, 14);
    if (!palette) {
        // A third of the side, at most 34: a side of 90 gives 30, and the cap applies from 102 up.
        const int note = qMin(34, int(m_side / 3));
        const QRectF mark(box.center() - QPointF(note / 2.0, note / 2.0), QSizeF(note, note));
        painter.drawPixmap(mark.toRect(),
                           AppAssets::pixmap(QStringLiteral("assets/images/applemusic/music_note.svg"), QSize(note, note), dpr, AppleMusicStyle::dark().fallbackNote));
    }
    // Ends painting before the image is shared, since copying a QImage under an active painter
    // makes a deep copy.
    painter.end();
    m_fallbacks.insert(kind, card);
    return card;
}

void AppleMusicGridCells::updateFonts() const
{
    // The fonts follow the application's.
    const QFont base = QGuiApplication::font();
    // Comparing the base font alone is not enough at first: a default m_baseFont may already equal
    // the application's font before the title font has been made.
    if (base == m_baseFont && m_titleFont.pixelSize() > 0)
        return;
    m_baseFont = base;
    m_titleFont = AppleMusicStyle::font(16, QFont::Medium);
    m_secondFont = AppleMusicStyle::font(14, QFont::Normal);
}

std::optional<Card> AppleMusicGridCells::cardAt(const QModelIndex &index, qreal dpr) const
{
    const auto *model = qobject_cast<const AppleMusicGridModel *>(index.model());
    if (!model)
        return std::nullopt;
    const AppleMusicItem &item = model->itemAt(index.row());
    // Must precede the drawing of the texts, which reads the two fonts from the members. A changed
    // font makes the line store reshape each text as it is drawn.
    updateFonts();
    Card card;
    // Moves the card inside its cell to its column's true start; row 4 of a three-column grid is
    // column 1.
    card.shift = columnOffset(index.row() % columns());
    card.cover = model->roundedArtwork(index.row(), (QSizeF(m_side, m_side) * dpr).toSize(), 14 * dpr);
    card.key = QString::number(index.row());
    card.title = m_look.localizeTitle ? shownText(item.title) : item.title;
    if (m_look.subtitleLine)
        card.subtitle = shownText(secondLine(item));
    return card;
}

// View

AppleMusicGridView::AppleMusicGridView(AppleMusicGridLook look, QWidget *parent)
    : QListView(parent)
    , m_model(new AppleMusicGridModel(this))
    , m_cells(new AppleMusicGridCells(look, this))
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    AppleMusicStyle::setUpInlaidList(this);
    // The page shows through: nothing is filled behind the cards. A palette, not a style sheet,
    // so painting and laying out the cards stays with the plain style.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    setPalette(clear);
    setAutoFillBackground(false);
    // When appended rows make the grid taller, what is already painted stays and only the newly
    // exposed part needs painting.
    setAttribute(Qt::WA_StaticContents);
    viewport()->setAttribute(Qt::WA_StaticContents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setModel(m_model);
    setItemDelegate(m_cells->delegate());
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT itemActivated(m_model->itemAt(index.row()));
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &AppleMusicGridView::fitHeight);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The marker refers to rows of the replaced list; left in place, it would limit the next
        // paint to part of the new one.
        m_appendedFrom = -1;
        fitHeight();
    });
    fitHeight();
}

void AppleMusicGridView::setItems(const QList<AppleMusicItem> &items)
{
    // An equal list causes no reset, so the current card and the layout survive a repeated load.
    if (m_model->items() != items)
        m_model->setItems(items);
}

void AppleMusicGridView::appendItems(const QList<AppleMusicItem> &items)
{
    // Read before the append, while the row count is still the index of the first new row. A
    // second page arriving before the layout keeps the earlier marker: 20 rows plus 10 plus 10
    // repaints from 20.
    if (!items.isEmpty() && m_appendedFrom < 0)
        m_appendedFrom = m_model->rowCount();
    m_model->appendItems(items);
}

void AppleMusicGridView::doItemsLayout()
{
    // Rows added at the end move no card: the layout runs as ever, but only the new cells are
    // painted, not every card in sight again.
    const int from = std::exchange(m_appendedFrom, -1);
    QWidget *port = viewport();
    // A marker of 0 means the grid was empty, so all cards are new. If updates are already off,
    // the code below would switch them on too early for whoever disabled them.
    if (from <= 0 || !port->updatesEnabled()) {
        QListView::doItemsLayout();
        return;
    }
    // The attribute is set directly because setUpdatesEnabled(true) would afterwards schedule a
    // repaint of the whole viewport.
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    QListView::doItemsLayout();
    // Has to be cleared before the update below, which is ignored while updates are disabled.
    port->setAttribute(Qt::WA_UpdatesDisabled, false);
    QRegion added;
    for (int row = from; row < m_model->rowCount(); ++row)
        added += visualRect(m_model->index(row));
    port->update(added);
}

// Rounds up: seven items in three columns give 9 / 3 = 3 rows, and no items give 0.
int AppleMusicGridView::rowsShown() const
{
    const int n = m_cells->columns();
    return int((m_model->items().size() + n - 1) / n);
}

QRect AppleMusicGridView::cardRect(int row) const
{
    const QRect cell = visualRect(m_model->index(row));
    const int side = m_cells->cardSide();
    const int offset = m_cells->columnOffset(row % m_cells->columns());
    // Right to left, the offset counts from the cell's right edge; right() is the last pixel
    // inside, hence the + 1.
    const int x = isRightToLeft() ? cell.right() + 1 - offset - side : cell.left() + offset;
    return QRect(x, cell.top(), side, side);
}

// The plain hit is tried first, so a point in the next row's cell is not pulled up to the card
// above. Only a miss is retried 16 pixels higher.
QModelIndex AppleMusicGridView::indexAt(const QPoint &point) const
{
    // The gap below a card's text belongs to that card, for the pointer as for a click.
    const QModelIndex hit = QListView::indexAt(point);
    return hit.isValid() ? hit : QListView::indexAt(point - QPoint(0, AppleMusicGridCells::kRowGap));
}

QSize AppleMusicGridView::sizeHint() const
{
    const int rows = rowsShown();
    // The last row has no gap below it: three rows of 188 give 3 × 204 - 16 = 596. Zero rows are
    // handled apart, as the formula would give -16.
    const int height = rows == 0 ? 0 : rows * (m_cells->cellHeight() + AppleMusicGridCells::kRowGap) - AppleMusicGridCells::kRowGap;
    return QSize(QListView::sizeHint().width(), height);
}

// Changing the height triggers another resize event, but resizeEvent ignores an unchanged width,
// so the two do not loop.
void AppleMusicGridView::fitHeight()
{
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

void AppleMusicGridView::resizeEvent(QResizeEvent *event)
{
    const int width = event->size().width();
    if (width != event->oldSize().width()) {
        // A new width moves the cards already shown, so painting only appended rows would leave
        // old ones in the wrong place.
        m_appendedFrom = -1;
        // Goes first: the grid size and the height below are both read from the cells.
        m_cells->setAvailableWidth(width);
        // A card's cell ends with its text; the gap to the next row lies between the cells.
        setGridSize(QSize(m_cells->columnWidth(), m_cells->cellHeight() + AppleMusicGridCells::kRowGap));
        fitHeight();
        scheduleDelayedItemsLayout();
    }
    QListView::resizeEvent(event);
}

void AppleMusicGridView::wheelEvent(QWheelEvent *event)
{
    // The page's list scrolls; the grid has nothing to scroll by itself.
    event->ignore();
}

void AppleMusicGridView::keyPressEvent(QKeyEvent *event)
{
    // Returning here keeps the base class from also acting on these keys; without a current card
    // they go to it as usual.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && currentIndex().isValid()) {
        Q_EMIT itemActivated(m_model->itemAt(currentIndex().row()));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void AppleMusicGridView::mouseMoveEvent(QMouseEvent *event)
{
    // Uses the overridden indexAt, so the hand also shows over the gap where a click still opens
    // the card.
    if (indexAt(event->position().toPoint()).isValid())
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QListView::mouseMoveEvent(event);
}
