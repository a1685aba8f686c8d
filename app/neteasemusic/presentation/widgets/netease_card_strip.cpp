#include "neteasemusic/presentation/widgets/netease_card_strip.h"

#include "neteasemusic/data/netease_image_resolver.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "presentation/widgets/common/app_assets.h"
#include "presentation/widgets/common/cover_image_cache.h"
#include "presentation/widgets/common/sideways_row.h"

#include <QtCore/QPointer>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

namespace {

constexpr int kCardGap = 12;

} // namespace

// Covers

NetEaseCoverCache::NetEaseCoverCache(QObject *parent)
    : QObject(parent)
{
}

QImage NetEaseCoverCache::cover(const QString &url, const QSize &pixels)
{
    const QString key = url + QLatin1Char('@') + QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height());
    const auto hit = m_images.constFind(key);
    if (hit != m_images.constEnd())
        return *hit;
    if (m_asked.contains(key))
        return QImage();
    m_asked.insert(key);
    ++m_requests;
    QPointer<NetEaseCoverCache> self(this);
    const auto store = [self, key, url](const QImage &image) {
        if (!self)
            return;
        self->m_images.insert(key, image);
        Q_EMIT self->coverReady(url);
    };
    NetEaseImageResolver::loadDisplayImage(url, this, [self, store, pixels](const std::optional<NetEaseDisplayImage> &source) {
        if (!self)
            return;
        if (!source) {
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
    const auto late = m_images.constFind(key);
    return late != m_images.constEnd() ? *late : QImage();
}

// Model

NetEaseCardModel::NetEaseCardModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_covers(new NetEaseCoverCache(this))
{
    connect(m_covers, &NetEaseCoverCache::coverReady, this, [this](const QString &url) {
        for (int i = 0; i < m_cards.size(); ++i)
            if (m_cards.at(i).coverUrl == url)
                Q_EMIT dataChanged(index(i), index(i), {Qt::DecorationRole});
    });
}

void NetEaseCardModel::setCards(const QList<NetEaseOpenApiCard> &cards)
{
    if (cards == m_cards)
        return;
    beginResetModel();
    m_cards = cards;
    endResetModel();
}

int NetEaseCardModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_cards.size()); }

QVariant NetEaseCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const NetEaseOpenApiCard &card = m_cards.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return card.title;
    if (role == Qt::ToolTipRole)
        return card.title;
    return {};
}

// Delegate

NetEaseCardDelegate::NetEaseCardDelegate(NetEaseCardStrip::Kind kind, QObject *parent)
    : PaintedListDelegate(parent)
    , m_kind(kind)
{
}

QFont NetEaseCardDelegate::titleFont() const
{
    QFont font;
    font.setPixelSize(m_kind == NetEaseCardStrip::Kind::toplist ? 16 : 14);
    font.setWeight(m_kind == NetEaseCardStrip::Kind::artist ? QFont::Medium : QFont::Normal);
    return font;
}

bool NetEaseCardDelegate::titleIsCut(const QString &title, int width) const
{
    return QFontMetrics(titleFont()).horizontalAdvance(title) > width;
}

QSize NetEaseCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const int side = NetEaseCardStrip::cardSide(m_kind);
    return QSize(side + kCardGap, NetEaseCardStrip::stripHeight(m_kind));
}

void NetEaseCardDelegate::paintRow(QPainter &painter, const RowPaintContext &c, const QModelIndex &index) const
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto *model = qobject_cast<const NetEaseCardModel *>(index.model());
    if (!model)
        return;
    const NetEaseOpenApiCard &card = model->cards().at(index.row());
    const NetEaseStyle &style = NetEaseStyle::current();
    const int side = NetEaseCardStrip::cardSide(m_kind);
    const bool rtl = c.direction == Qt::RightToLeft;
    QRect box(c.rect.left() + (rtl ? kCardGap : 0), c.rect.top(), side, c.rect.height());
    const bool hovered = c.hovered || c.focused;
    const QRectF coverRect(box.left(), box.top(), side, side);
    QPainterPath clip;
    if (m_kind == NetEaseCardStrip::Kind::artist)
        clip.addEllipse(coverRect);
    else
        clip.addRoundedRect(coverRect, 12, 12);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (QSizeF(side, side) * ratio).toSize();
    const QImage image = model->covers()->cover(card.coverUrl, pixels);
    painter.save();
    painter.setClipPath(clip);
    if (image.isNull()) {
        painter.fillRect(coverRect, m_kind == NetEaseCardStrip::Kind::rankTile ? style.rankPlaceholder : style.placeholder);
    } else {
        const QSizeF scaled = QSizeF(image.size()).scaled(coverRect.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(coverRect.center().x() - scaled.width() / 2, coverRect.center().y() - scaled.height() / 2, scaled.width(),
                                  scaled.height()),
                           image);
    }
    if (hovered)
        painter.fillRect(coverRect, QColor(255, 255, 255, 26));
    painter.restore();
    if (m_kind == NetEaseCardStrip::Kind::rankTile && card.category.value_or(QString()).toUpper() == QLatin1String("GLOBAL")) {
        painter.setPen(QPen(style.border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(coverRect.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    // Texts.
    const QFont title = titleFont();
    painter.setFont(title);
    painter.setPen(style.primaryText);
    const QFontMetrics metrics(title);
    const QRect titleRect(box.left(), box.top() + side + 8, side, metrics.height());
    const Qt::Alignment align = m_kind == NetEaseCardStrip::Kind::artist ? Qt::AlignHCenter : (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    const bool ellipsis = m_kind != NetEaseCardStrip::Kind::square && m_kind != NetEaseCardStrip::Kind::radar;
    const QString shown = ellipsis ? metrics.elidedText(card.title, Qt::ElideRight, side) : card.title;
    painter.save();
    painter.setClipRect(titleRect);
    painter.drawText(titleRect, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
    const bool subtitles = m_kind == NetEaseCardStrip::Kind::square || m_kind == NetEaseCardStrip::Kind::album || m_kind == NetEaseCardStrip::Kind::radar;
    const QString subtitle = card.subtitle.value_or(QString()).trimmed();
    if (subtitles && !subtitle.isEmpty()) {
        QFont small;
        small.setPixelSize(12);
        painter.setFont(small);
        painter.setPen(m_kind == NetEaseCardStrip::Kind::album ? style.grey : QColor::fromRgba(0xB3FFFFFF));
        const QFontMetrics sm(small);
        const QRect subRect(box.left(), titleRect.bottom() + 3, side, sm.height());
        painter.drawText(subRect, align | Qt::AlignVCenter | Qt::TextSingleLine, sm.elidedText(subtitle, Qt::ElideRight, side));
    }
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
        return 144 + int(QFontMetrics(font).height() * 1.3);
    }
    }
    return 160;
}

NetEaseCardStrip::NetEaseCardStrip(Kind kind, QWidget *parent)
    : QListView(parent)
    , m_kind(kind)
    , m_model(new NetEaseCardModel(this))
{
    setObjectName(QStringLiteral("netease-card-strip"));
    setModel(m_model);
    setItemDelegate(new NetEaseCardDelegate(kind, this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFixedHeight(stripHeight(kind));
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    SidewaysRow::attach(this);
}

void NetEaseCardStrip::setCards(const QList<NetEaseOpenApiCard> &cards) { m_model->setCards(cards); }


void NetEaseCardStrip::mousePressEvent(QMouseEvent *event)
{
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
        if (m_dragging || std::abs(dx) > 6) {
            m_dragging = true;
            horizontalScrollBar()->setValue(m_pressScroll - (isRightToLeft() ? -dx : dx));
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void NetEaseCardStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        m_dragging = false;
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() < m_model->cards().size())
        Q_EMIT cardActivated(m_model->cards().at(index.row()));
}

void NetEaseCardStrip::keyPressEvent(QKeyEvent *event)
{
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
        const auto *delegate = static_cast<NetEaseCardDelegate *>(itemDelegate());
        if (index.isValid() && delegate->titleIsCut(m_model->cards().at(index.row()).title, cardSide(m_kind)))
            QToolTip::showText(help->globalPos(), m_model->cards().at(index.row()).title, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}
