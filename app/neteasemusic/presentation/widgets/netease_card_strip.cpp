/*
 * Shows cards in a horizontally scrolling list and loads their covers as they are painted. The
 * strip owns a model, the model owns a cover cache, and the delegate reads both: painting a card
 * asks the cache for its cover, and a finished load signals the model, which has the matching rows
 * painted again. The cell size comes from the same static size functions as the strip's height, so
 * the two stay in step. Clicks and the Enter keys leave the strip as cardActivated, while a drag
 * only scrolls.
 */
#include "neteasemusic/presentation/widgets/netease_card_strip.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/card.h"
#include "kit/widgets/common/card_painter.h"

#include "neteasemusic/data/netease_image_resolver.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/sideways_row.h"

#include <QtCore/QPointer>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

namespace {

// Added to the cell's width, not to the cover, so a 113 wide card takes a 125 wide cell.
constexpr int kCardGap = 12;

} // namespace

// Covers

NetEaseCoverCache::NetEaseCoverCache(QObject *parent)
    : QObject(parent)
{
}

// Called while painting, so it returns at once with what it has. Each key is requested only once
// in the cache's lifetime, and a failure is remembered as a null image, so repaints do not ask
// again.
QImage NetEaseCoverCache::cover(const QString &url, const QSize &pixels)
{
    // The size is part of the key, so one address painted at 113 and at 226 pixels is loaded and
    // stored as two entries.
    const QString key = url + QLatin1Char('@') + QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height());
    const auto hit = m_images.constFind(key);
    if (hit != m_images.constEnd())
        return *hit;
    // Asked for but not answered yet: the caller paints its placeholder until coverReady arrives.
    if (m_asked.contains(key))
        return QImage();
    // Marked before the load starts, so a repaint in the meantime does not start a second one.
    m_asked.insert(key);
    ++m_requests;
    QPointer<NetEaseCoverCache> self(this);
    const auto store = [self, key, url](const QImage &image) {
        self->m_images.insert(key, image);
        Q_EMIT self->coverReady(url);
    };
    NetEaseImageResolver::loadDisplayImage(url, this, [self, store, pixels](const std::optional<NetEaseDisplayImage> &source) {
        if (!self)
            return;
        if (!source) {
            // Storing the null image settles the key and still emits coverReady, as a successful
            // load does.
            store(QImage());
            return;
        }
        switch (source->kind) {
        case NetEaseDisplayImage::Kind::asset:
            store(AppAssets::pixmap(source->location, pixels, 1.0).toImage());
            break;
        case NetEaseDisplayImage::Kind::memory:
            CoverImageCache::instance().request(CoverImageCache::Source::bytes, source->location + QStringLiteral("#bytes"), pixels, self,
                                                store, source->bytes);
            break;
        case NetEaseDisplayImage::Kind::network:
            CoverImageCache::instance().request(CoverImageCache::Source::network, source->location, pixels, self, store, {},
                                                source->headers);
            break;
        }
    });
    // The callback may already have run inside the call above, in which case the image can be used
    // in this same paint.
    const auto late = m_images.constFind(key);
    return late != m_images.constEnd() ? *late : QImage();
}

// Model

NetEaseCardModel::NetEaseCardModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_covers(new NetEaseCoverCache(this))
{
    connect(m_covers, &NetEaseCoverCache::coverReady, this, [this](const QString &url) {
        // The signal carries only the address, and several cards may share a cover, so every
        // matching row is refreshed. The view then repaints them and the delegate finds the image
        // in the cache.
        for (int i = 0; i < m_cards.size(); ++i)
            if (m_cards.at(i).coverUrl == url)
                Q_EMIT dataChanged(index(i), index(i), {Qt::DecorationRole});
    });
}

void NetEaseCardModel::setCards(const QList<NetEaseCard> &cards)
{
    // A reset makes the view drop its current index, so an unchanged list is left alone and
    // keyboard position survives a refresh.
    if (cards == m_cards)
        return;
    beginResetModel();
    m_cards = cards;
    endResetModel();
}

int NetEaseCardModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_cards.size()); }

// Serves only the title, for display, accessibility and tooltips. The delegate takes the rest of
// the card straight from cards().
QVariant NetEaseCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const NetEaseCard &card = m_cards.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return card.title;
    if (role == Qt::ToolTipRole)
        return card.title;
    return {};
}

// Cards

namespace {

// Shared by the delegate and titleIsCut, so the measured width is that of the font actually
// painted.
QFont cardTitleFont(NetEaseCardStrip::Kind kind)
{
    return pixelFont(QFont(), kind == NetEaseCardStrip::Kind::toplist ? 16 : 14, kind == NetEaseCardStrip::Kind::artist ? QFont::Medium : QFont::Normal);
}

} // namespace

bool NetEaseCardStrip::titleIsCut(Kind kind, const QString &title, int width)
{
    // A title exactly as wide as the card still fits.
    return QFontMetrics(cardTitleFont(kind)).horizontalAdvance(title) > width;
}

CardDelegate *NetEaseCardStrip::makeDelegate(Kind kind, QObject *parent)
{
    // The colours are read once, here, so a delegate keeps the style that was current when it was
    // made.
    const NetEaseStyle &style = NetEaseStyle::current();
    const int side = cardSide(kind);
    CardLook look;
    // A radar cell is 152 + 12 = 164 wide and 203 high: the cover, the gap beside it and the text
    // below.
    look.cell = QSize(side + kCardGap, stripHeight(kind));
    look.cover = QSize(side, side);
    look.circle = kind == Kind::artist;
    look.radius = 12;
    look.coverHover = QColor(255, 255, 255, 26);
    look.hoverOnFocus = true;
    look.outline = style.border;
    const QColor placeholder = kind == Kind::rankTile ? style.rankPlaceholder : style.placeholder;
    look.paintFallback = [placeholder](QPainter &p, const QRectF &box, const Card &, qreal) { p.fillRect(box, placeholder); };
    look.title.font = cardTitleFont(kind);
    look.title.color = style.primaryText;
    look.title.centred = kind == Kind::artist;
    // Square and radar titles stop at the card's edge without an ellipsis.
    look.title.elide = kind != Kind::square && kind != Kind::radar;
    look.title.clip = true;
    look.title.flags = Qt::TextSingleLine;
    look.subtitle.font.setPixelSize(12);
    look.subtitle.color = kind == Kind::album ? style.grey : QColor::fromRgba(0xB3FFFFFF);
    look.subtitle.centred = look.title.centred;
    look.subtitle.gap = 2;
    look.subtitle.flags = Qt::TextSingleLine;
    const bool subtitles = kind == Kind::square || kind == Kind::album || kind == Kind::radar;
    auto source = [kind, subtitles](const QModelIndex &index, const QSizeF &cover, qreal dpr, const RowPaintContext &) -> std::optional<Card> {
        const auto *model = qobject_cast<const NetEaseCardModel *>(index.model());
        // The row is checked against the live list; for another model or a row past its end there
        // is no card to paint.
        if (!model || index.row() >= model->cards().size())
            return std::nullopt;
        const NetEaseCard &card = model->cards().at(index.row());
        Card shown;
        shown.title = card.title;
        if (subtitles)
            shown.subtitle = card.subtitle.value_or(QString()).trimmed();
        // The cover is requested in device pixels: a side of 113 at a ratio of 2 asks for 226.
        // This call is also what starts the load for a card painted for the first time.
        shown.cover = model->covers()->cover(card.coverUrl, (cover * dpr).toSize());
        // The category is compared without regard to case, and other kinds never get the border,
        // whatever their category.
        shown.outlined = kind == Kind::rankTile && card.category.value_or(QString()).toUpper() == QLatin1String("GLOBAL");
        return shown;
    };
    return new CardDelegate(std::move(look), std::move(source), parent);
}

// Strip

int NetEaseCardStrip::cardSide(Kind kind)
{
    switch (kind) {
    case Kind::radar:
        return 152;
    case Kind::artist:
        return 132;
    default:
        return 113;
    }
}

// Gives both the strip's fixed height and the cell height. Covers and text add up to 164 for
// square and album, 203 for radar and 142 for toplist.
int NetEaseCardStrip::stripHeight(Kind kind)
{
    switch (kind) {
    case Kind::square:
    case Kind::album:
        return 113 + 51;
    case Kind::radar:
        return 152 + 51;
    case Kind::toplist:
        return 113 + 29;
    case Kind::rankTile:
        return 146;
    case Kind::artist: {
        QFont font;
        font.setPixelSize(14);
        // The name's line height depends on the system font, so it is measured: a height of 17
        // gives 144 + 22 = 166, the fraction being dropped.
        return 144 + int(QFontMetrics(font).height() * 1.3);
    }
    }
    // Reached only by a value outside the enum, since every kind returns above.
    return 160;
}

NetEaseCardStrip::NetEaseCardStrip(Kind kind, QWidget *parent)
    : QListView(parent)
    , m_kind(kind)
    , m_model(new NetEaseCardModel(this))
{
    setObjectName(QStringLiteral("netease-card-strip"));
    setModel(m_model);
    setItemDelegate(makeDelegate(kind, this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    // Holds because every cell has the delegate's one fixed size; it lets the view avoid measuring
    // each card.
    setUniformItemSizes(true);
    // Dragging relies on this: the scroll bar's value must be in pixels for the pointer's movement
    // to map onto it one to one.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The bar is hidden but still holds the scroll position, which the mouse handlers read and
    // set.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on plain hover.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFixedHeight(stripHeight(kind));
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    SidewaysRow::attach(this);
}

void NetEaseCardStrip::setCards(const QList<NetEaseCard> &cards) { m_model->setCards(cards); }


void NetEaseCardStrip::mousePressEvent(QMouseEvent *event)
{
    // The pointer and scroll positions at the press are the fixed origin for the whole drag.
    m_pressPos = event->position().toPoint();
    m_pressScroll = horizontalScrollBar()->value();
    m_dragging = false;
    QListView::mousePressEvent(event);
}

void NetEaseCardStrip::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex over = indexAt(event->position().toPoint());
    viewport()->setCursor(over.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (event->buttons() & Qt::LeftButton) {
        const int dx = event->position().toPoint().x() - m_pressPos.x();
        // Up to 6 pixels of movement still counts as a click. Once past that the drag stays on,
        // even if the pointer comes back to where it started.
        if (m_dragging || std::abs(dx) > 6) {
            m_dragging = true;
            // Computed from the press, not the last move, so no error builds up. From scroll 100,
            // moving 30 pixels left gives 130, or 70 in a right-to-left layout, where the bar runs
            // the other way.
            horizontalScrollBar()->setValue(m_pressScroll - (isRightToLeft() ? -dx : dx));
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void NetEaseCardStrip::mouseReleaseEvent(QMouseEvent *event)
{
    // The release that ends a drag must not open the card under the pointer, so it stops here.
    if (m_dragging) {
        m_dragging = false;
        event->accept();
        return;
    }
    // The card is looked up before the base class handles the release, and its row is checked
    // against the list again before use.
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() < m_model->cards().size())
        Q_EMIT cardActivated(m_model->cards().at(index.row()));
}

void NetEaseCardStrip::keyPressEvent(QKeyEvent *event)
{
    // Opens the view's current card; other keys go to the base class, which moves the current
    // index with the arrows.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()
        && currentIndex().row() < m_model->cards().size()) {
        Q_EMIT cardActivated(m_model->cards().at(currentIndex().row()));
        return;
    }
    QListView::keyPressEvent(event);
}

bool NetEaseCardStrip::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && titleIsCut(m_kind, m_model->cards().at(index.row()).title, cardSide(m_kind)))
            QToolTip::showText(help->globalPos(), m_model->cards().at(index.row()).title, this);
        else
            QToolTip::hideText();
        // The event is consumed in both cases. Passed on, it would let the base class show the
        // model's tooltip text even for titles that fit.
        return true;
    }
    return QListView::viewportEvent(event);
}
