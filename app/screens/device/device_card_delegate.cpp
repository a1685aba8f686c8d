/*
 * Paints the idle cards of the device list and handles their "more" button without a widget per
 * row. sizeHint() reserves the space, and paintRow() turns the model's roles into a Card for the
 * static paintCard(). Rows for which m_widgetRowHeight gives a height are left unpainted, as a
 * widget covers them. editorEvent() records the hovered and pressed rows, and paintRow() reads
 * them for the button's background. Painting and hit testing both go through cardRect() and
 * moreRect(), so the visible button and its active area stay the same.
 */
#include "screens/device/device_card_delegate.h"

#include "generated/l10n/app_localizations.h"
#include "screens/device/device_list_model.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/card.h"
#include "providers/dac_device_provider.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

namespace {

constexpr int kPadding = 16;
constexpr int kRadius = 14;
constexpr int kMoreIcon = 22;

// Reflects a rectangle inside its container for right-to-left layouts. In a container from 0 to
// 299, a box from 16 to 88 moves to 211 to 283, again 16 px from its edge.
QRect mirrored(const QRect &r, const QRect &within, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return r;
    return QRect(within.left() + within.right() - r.right(), r.top(), r.width(), r.height());
}

// A plain outline of a box: the picture of a device whose model picture is missing.
void paintGenericDevice(QPainter &painter, const QRectF &r, const QColor &color)
{
    // The sizes follow the height of the box: at 28 px high the body is 61.6 by 22.4, which fits
    // the 73 px width. The dot sits half a body height in from the right end.
    const QRectF body(r.left(), r.center().y() - r.height() * 0.4, r.height() * 2.2, r.height() * 0.8);
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(body.right() - body.height() * 0.5, body.center().y()), 2.5, 2.5);
}

} // namespace

DeviceCardDelegate::DeviceCardDelegate(QObject *parent)
    : PaintedListDelegate(parent)
{
}

// A missing, blank or unknown model gets the fallback picture, so the result is never empty.
QString DeviceCardDelegate::_getDeviceIcon(const std::optional<QString> &model)
{
    const QString fallback = QStringLiteral("assets/images/icon_corvi.png");
    if (!model || model->isEmpty())
        return fallback;
    // A model without a known family is looked up by its own name, trimmed and in upper case, so "
    // corvi-r3 " is searched as "CORVI-R3".
    const QString key = DacDeviceIdentity::modelFamilyFor(model).value_or(model->trimmed().toUpper());
    struct Row {
        QStringList keys;
        const char *asset;
    };
    // Keys are matched whole, so each variant needs an entry of its own. They have to be in upper
    // case to match the key built above.
    static const QList<Row> table{
        {{QStringLiteral("DAC-R4"), QStringLiteral("DAC-R4PRO"), QStringLiteral("DAC-R4PLUS")}, "icon_dac_r4.png"},
        {{QStringLiteral("DAC-R2"), QStringLiteral("DAC-R6"), QStringLiteral("DAC-R6PRO")}, "icon_dac_r6.png"},
        {{QStringLiteral("CORVI-R4"), QStringLiteral("CORVI-R4PRO"), QStringLiteral("CORVI-R4PLUS")}, "icon_corvi_r4.png"},
        {{QStringLiteral("CORVI-R5PRO"), QStringLiteral("CORVI-R5")}, "icon_corvi_r5pro.png"},
        {{QStringLiteral("CORVI-R3PRO"), QStringLiteral("CORVI-R3")}, "icon_corvi_r3.png"},
        {{QStringLiteral("CORVI-R6PRO")}, "icon_dac_r6.png"},
        {{QStringLiteral("CORVI-40PRO"), QStringLiteral("ULVA40")}, "icon_ulva40.png"},
    };
    for (const Row &row : table) {
        if (row.keys.contains(key))
            return QStringLiteral("assets/images/") + QLatin1String(row.asset);
    }
    return fallback;
}

// Cuts off the spacing below the card and the last row's bottom inset, both of which belong to the
// row.
QRect DeviceCardDelegate::cardRect(const QRect &row)
{
    return QRect(row.left(), row.top(), row.width(), kCardHeight);
}

QRect DeviceCardDelegate::moreRect(const QRect &card, Qt::LayoutDirection direction)
{
    // The button's box is 6 px nearer the edge than the padding, so that the smaller icon inside
    // it lines up with the padding. On a card from 0 to 299 the box spans 257 to 288 and the 22 px
    // icon 262 to 283, 16 px from the edge.
    const QRect ltr(card.right() - kPadding + 6 - kMoreSize, card.top() + 8, kMoreSize, kMoreSize);
    return mirrored(ltr, card, direction);
}

// Depends on its arguments alone and keeps no state, and save() and restore() leave the caller's
// painter as it was.
void DeviceCardDelegate::paintCard(QPainter &painter, const Paint &c, const Card &card)
{
    const ThemePalette &p = c.palette;
    const QRect r = c.rect;
    painter.save();
    // Horizontal text alignments below are logical: the painter mirrors them right to left.
    painter.setLayoutDirection(c.direction);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // On the light theme the card colour is too close to the page: a raised fill stands out.
    painter.setBrush(p.isWhite ? p.surface : p.card);
    painter.drawRoundedRect(QRectF(r), kRadius, kRadius);

    // Top row: the model picture, fitted into 73 by 28, and the "more" button.
    const QRect picture = mirrored(QRect(r.left() + kPadding, r.top() + 12, kPictureSize.width(), kPictureSize.height()), r,
                                   c.direction);
    const QPixmap image = AppAssets::pixmap(_getDeviceIcon(card.model), kPictureSize, c.devicePixelRatio);
    if (!image.isNull())
        painter.drawPixmap(picture.topLeft(), image);
    else
        paintGenericDevice(painter, QRectF(picture), p.iconSecondary);

    const QRect more = moreRect(r, c.direction);
    // Pressed outranks hovered, as both are usually true during a click.
    if (c.morePressed || c.moreHovered) {
        painter.setBrush(c.morePressed ? p.rowPressed : p.rowHover);
        painter.drawEllipse(QRectF(more));
    }
    const QPixmap dots = AppAssets::pixmap(QStringLiteral("assets/images/icon_more.png"), QSize(kMoreIcon, kMoreIcon),
                                           c.devicePixelRatio, p.primaryText);
    if (!dots.isNull())
        painter.drawPixmap(more.center() - QPoint(kMoreIcon / 2, kMoreIcon / 2) + QPoint(1, 1), dots);

    // The name on one line.
    const int textLeft = r.left() + kPadding;
    const int textWidth = r.width() - 2 * kPadding;
    QFont nameFont = p.titleFont();
    painter.setFont(nameFont);
    painter.setPen(p.primaryText);
    const QFontMetrics nameMetrics(nameFont);
    const QRect nameRect(textLeft, r.top() + 46, textWidth, nameMetrics.height());
    const Qt::Alignment leading = Qt::AlignLeft;
    // A name that is too long is cut with an ellipsis, so it stays inside the padding.
    painter.drawText(nameRect, leading | Qt::AlignVCenter, nameMetrics.elidedText(card.name, Qt::ElideRight, textWidth));

    // Bottom row: the address, and the status at the other end.
    const QFont small = p.captionFont();
    painter.setFont(small);
    const QFontMetrics smallMetrics(small);
    const QRect bottom(textLeft, r.bottom() - 12 - smallMetrics.height(), textWidth, smallMetrics.height());
    const QString status = card.online ? c.onlineText : c.offlineText;
    // The status is drawn in full and the address gets what is left. On a 300 px card the text
    // width is 268, so a 50 px status leaves 268 - 52 - 12 = 204 px. The lower bound of 0 covers a
    // status wider than the row.
    const int statusWidth = smallMetrics.horizontalAdvance(status) + 2;
    painter.setPen(card.online ? p.signalGood : p.secondaryText);
    const Qt::Alignment trailing = Qt::AlignRight;
    painter.drawText(bottom, trailing | Qt::AlignVCenter, status);
    painter.setPen(p.secondaryText);
    // The address is a number: it reads left to right in every language.
    const QString address = smallMetrics.elidedText(card.address, Qt::ElideRight, std::max(0, textWidth - statusWidth - 12));
    painter.drawText(bottom, leading | Qt::AlignVCenter, address);
    painter.restore();
}

void DeviceCardDelegate::paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const
{
    // Without the function, or when it gives no height, the row is a painted card.
    if (m_widgetRowHeight && m_widgetRowHeight(index))
        return;
    // The card chooses its own smoothing.
    painter.setRenderHint(QPainter::Antialiasing, false);
    Paint c;
    c.rect = cardRect(context.rect);
    c.palette = context.palette;
    c.direction = context.direction;
    c.devicePixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    c.moreHovered = m_hovered == index;
    c.morePressed = m_pressed == index;
    const S &s = S::of(context.view);
    c.onlineText = s.deviceStatusOnline();
    c.offlineText = s.deviceStatusOffline();
    Card card;
    card.name = index.data(DeviceListModel::NameRole).toString();
    card.address = index.data(DeviceListModel::AddressRole).toString();
    const QVariant model = index.data(DeviceListModel::ModelRole);
    // An invalid value leaves the model unset, which leads to the fallback picture.
    if (model.isValid())
        card.model = model.toString();
    card.online = index.data(DeviceListModel::OnlineRole).toBool();
    paintCard(painter, c, card);
}

// A plain row is 100 + 16 = 116 px high; with a bottom inset of 80 the last one is 196. A widget's
// height replaces only the 100, so the spacing is the same below both sorts of card.
QSize DeviceCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool last = index.isValid() && index.row() == index.model()->rowCount() - 1;
    const std::optional<int> widget = m_widgetRowHeight ? m_widgetRowHeight(index) : std::nullopt;
    return QSize(std::max(option.rect.width(), 200), widget.value_or(kCardHeight) + kCardSpacing + (last ? m_bottomInset : 0));
}

// Returns true only for a press on the button and for the release that completes the click; other
// events stay open to the view's own handling. Qt sends moves without a held button only if the
// view has mouse tracking on.
bool DeviceCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    auto repaint = [view](const QModelIndex &i) {
        // The option carries a const widget, while asking for a repaint needs a mutable one.
        if (view && i.isValid())
            const_cast<QAbstractItemView *>(view)->update(i);
    };
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool over = moreRect(cardRect(option.rect), option.direction).contains(mouse->position().toPoint());
        const QModelIndex before = m_hovered;
        // A persistent index follows its row when others are inserted or removed, and becomes
        // invalid when the row itself goes.
        m_hovered = over ? QPersistentModelIndex(index) : QPersistentModelIndex();
        // The pointer may have come straight from another row's button, so the old row is
        // repainted too. Moves that change nothing cost no repaint.
        if (before != QModelIndex(m_hovered)) {
            repaint(before);
            repaint(index);
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton
            && moreRect(cardRect(option.rect), option.direction).contains(mouse->position().toPoint())) {
            m_pressed = index;
            repaint(index);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Read before the reset below. A click counts only if press and release fall on the button
        // of the same row, so sliding off cancels it.
        const bool wasPressed = m_pressed == index;
        m_pressed = QPersistentModelIndex();
        repaint(index);
        if (wasPressed && moreRect(cardRect(option.rect), option.direction).contains(mouse->position().toPoint())) {
            // The pressed state is already cleared here, so a listener that opens a menu does not
            // leave the button looking held down.
            Q_EMIT moreClicked(index);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
