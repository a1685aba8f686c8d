/*
 * Implements the painted widgets of the set-up pages and the helpers that show their snack bars
 * and dialogs. BleSetupIcon::paint() is the shared drawing routine: the icon widget, the product
 * picture's fallback and the list row all go through it. A list row paints its own card, icons and
 * title and only positions its optional button, so titleRect(), resizeEvent() and paintEvent()
 * must agree on the same spacing. showBleSetupDialog() turns a spec into a route whose buttons
 * complete the returned future.
 */
#include "screens/ble_setup/ble_setup_widgets.h"
#include "screens/ble_setup/ble_setup_dialog.h"
#include "screens/ble_setup/ble_setup_icon.h"
#include "screens/device_add/device_add_page.h"
#include "screens/ble_setup/ble_setup_list_row.h"
#include "screens/ble_setup/ble_setup_product_picture.h"

#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"

#include <QtWidgets/QBoxLayout>

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace {

// Shared by the title, button and icon positions of a row; a change moves all of them together.
constexpr int kRowPadding = 16;
constexpr int kRowIcon = 24;

// The secondary tone leaves the switch and takes the final return, which also covers a value
// outside the enum.
QColor toneColor(const ThemePalette &p, BleSetupIcon::Tone tone)
{
    switch (tone) {
    case BleSetupIcon::Tone::primary: return p.primaryText;
    case BleSetupIcon::Tone::destructive: return p.destructive;
    case BleSetupIcon::Tone::secondary: break;
    }
    return p.iconSecondary;
}

// Draws the sign as one open path, so the round joins apply at its corners. In a 24 by 24 box at
// the origin the stem is at x 10.08 from y 2.88 to 21.12, and the arms reach 5.28 to each side at
// y 7.44 and 16.56.
void paintBluetoothRune(QPainter &painter, const QRectF &r)
{
    // The rune: a vertical stroke with two crossed arrowheads to the right.
    const double cx = r.center().x() - r.width() * 0.08;
    const double top = r.top() + r.height() * 0.12;
    const double bottom = r.bottom() - r.height() * 0.12;
    const double arm = r.width() * 0.22;
    const double q1 = top + (bottom - top) * 0.25;
    const double q3 = top + (bottom - top) * 0.75;
    QPainterPath path;
    path.moveTo(cx - arm, q1);
    path.lineTo(cx + arm, q3);
    path.lineTo(cx, bottom);
    path.lineTo(cx, top);
    path.lineTo(cx + arm, q1);
    path.lineTo(cx - arm, q3);
    painter.drawPath(path);
}

// Three arcs around one base point, with a dot on it. For a width of 100 the radii are 16, 30 and
// 44.
void paintWifiArcs(QPainter &painter, const QRectF &r, const QColor &color)
{
    const QPointF base(r.center().x(), r.bottom() - r.height() * 0.18);
    for (int i = 1; i <= 3; ++i) {
        const double radius = r.width() * 0.14 * i + r.width() * 0.02;
        const QRectF arc(base.x() - radius, base.y() - radius, radius * 2, radius * 2);
        // Qt counts arc angles in sixteenths of a degree: start at 45 degrees, sweep 90, which
        // gives a fan opening upwards.
        painter.drawArc(arc, 45 * 16, 90 * 16);
    }
    painter.setBrush(color);
    painter.drawEllipse(base, r.width() * 0.06, r.width() * 0.06);
    // Back to no brush, the state paint() sets up, so that later outlines are not filled.
    painter.setBrush(Qt::NoBrush);
}

void paintSlash(QPainter &painter, const QRectF &r)
{
    painter.drawLine(QPointF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.15),
                     QPointF(r.right() - r.width() * 0.15, r.bottom() - r.height() * 0.15));
}

// The lid is two quadratic curves, out along the top and back along the bottom. Such a curve gets
// only halfway to its control point: in a box 100 high the controls are at 5 and 95, but the lid
// spans 27.5 to 72.5. A closed eye is the same drawing with a slash.
void paintEye(QPainter &painter, const QRectF &r, const QColor &color, bool open)
{
    QPainterPath lid;
    const double y = r.center().y();
    lid.moveTo(r.left() + r.width() * 0.08, y);
    lid.quadTo(r.center().x(), r.top() + r.height() * 0.05, r.right() - r.width() * 0.08, y);
    lid.quadTo(r.center().x(), r.bottom() - r.height() * 0.05, r.left() + r.width() * 0.08, y);
    painter.drawPath(lid);
    painter.setBrush(color);
    painter.drawEllipse(r.center(), r.width() * 0.12, r.width() * 0.12);
    painter.setBrush(Qt::NoBrush);
    if (!open)
        paintSlash(painter, r);
}

} // namespace

BleSetupIcon::BleSetupIcon(Kind kind, int size, Tone tone, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_size(size)
    , m_tone(tone)
{
    setFixedSize(size, size);
    // Clicks and hover pass through to the widget below, so an icon never blocks its parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BleSetupIcon::paint(QPainter &painter, Kind kind, const QRectF &rect, const QColor &color)
{
    // Saved and restored because callers go on using the painter; a list row draws its title after
    // its icon.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the icon but stays at least 1.5: a width of 26 gives 2, while widths
    // under 19.5 get the minimum.
    QPen pen(color, std::max(1.5, rect.width() / 13.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case Kind::bluetoothSearching: {
        // The rune is squeezed into the left three quarters to leave room for the waves.
        const QRectF rune(rect.left(), rect.top(), rect.width() * 0.75, rect.height());
        paintBluetoothRune(painter, rune);
        // Two small waves to the right: still looking.
        const QPointF c(rect.left() + rect.width() * 0.62, rect.center().y());
        for (int i = 1; i <= 2; ++i) {
            const double radius = rect.width() * 0.12 * i;
            painter.drawArc(QRectF(c.x() - radius, c.y() - radius, radius * 2, radius * 2), -40 * 16, 80 * 16);
        }
        break;
    }
    case Kind::bluetoothDisabled:
        paintBluetoothRune(painter, rect);
        paintSlash(painter, rect);
        break;
    case Kind::wifi:
        paintWifiArcs(painter, rect, color);
        break;
    case Kind::wifiOff:
        paintWifiArcs(painter, rect, color);
        paintSlash(painter, rect);
        break;
    case Kind::lock: {
        const QRectF body(rect.left() + rect.width() * 0.2, rect.top() + rect.height() * 0.45, rect.width() * 0.6,
                          rect.height() * 0.42);
        painter.setBrush(color);
        painter.drawRoundedRect(body, rect.width() * 0.06, rect.width() * 0.06);
        painter.setBrush(Qt::NoBrush);
        // Only the upper half of this ellipse is drawn, and two straight legs join it to the body.
        // In a 100 by 100 box the arc ends at y 39 and the body starts at y 45, so the legs bridge
        // 6.
        const QRectF shackle(rect.left() + rect.width() * 0.32, rect.top() + rect.height() * 0.14, rect.width() * 0.36,
                             rect.height() * 0.5);
        painter.drawArc(shackle, 0, 180 * 16);
        painter.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), body.top()));
        painter.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), body.top()));
        break;
    }
    case Kind::error: {
        const QRectF circle = rect.adjusted(rect.width() * 0.08, rect.height() * 0.08, -rect.width() * 0.08, -rect.height() * 0.08);
        painter.drawEllipse(circle);
        painter.drawLine(QPointF(rect.center().x(), rect.top() + rect.height() * 0.28),
                         QPointF(rect.center().x(), rect.top() + rect.height() * 0.56));
        painter.setBrush(color);
        // The dot's size follows the pen, so it keeps its proportion to the stroke above: a pen of
        // 2 gives a radius of 1.2.
        painter.drawEllipse(QPointF(rect.center().x(), rect.top() + rect.height() * 0.7), pen.widthF() * 0.6, pen.widthF() * 0.6);
        break;
    }
    case Kind::eyeOpen:
        paintEye(painter, rect, color, true);
        break;
    case Kind::eyeClosed:
        paintEye(painter, rect, color, false);
        break;
    }
    painter.restore();
}

void BleSetupIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The palette is read at every paint, so a repaint is enough to pick up changed theme colours.
    paint(painter, m_kind, QRectF(rect()), toneColor(ThemePalette::of(this), m_tone));
}

BleSetupProductPicture::BleSetupProductPicture(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    setObjectName(QStringLiteral("bleSetupProductPicture"));
}

void BleSetupProductPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap picture = AppAssets::pixmap(m_asset, size(), devicePixelRatioF());
    if (!picture.isNull()) {
        painter.drawPixmap(0, 0, picture);
        return;
    }
    // Fallback when no picture could be loaded: the largest centred square. In the 180 by 72
    // widget that is 72 on a side, starting at x 54.
    const int s = std::min(width(), height());
    BleSetupIcon::paint(painter, BleSetupIcon::Kind::bluetoothSearching,
                        QRectF((width() - s) / 2.0, (height() - s) / 2.0, s, s), ThemePalette::of(this).iconSecondary);
}

BleSetupListRow::BleSetupListRow(BleSetupIcon::Kind icon, const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_title(title)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The title is painted by hand and never set as the button's text, so assistive tools need it
    // given here.
    setAccessibleName(title);
    setMinimumHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BleSetupListRow::setTrailingIcon(std::optional<BleSetupIcon::Kind> icon)
{
    m_trailing = icon;
    update();
}

void BleSetupListRow::setTrailingButton(QAbstractButton *button)
{
    m_button = button;
    if (!button)
        return;
    // The row becomes the button's parent and so its owner.
    button->setParent(this);
    // The row takes the keyboard; the button is pressed with it.
    button->setFocusPolicy(Qt::NoFocus);
    // Pressing the row clicks the button, so an action connected to the button runs for both. A
    // mouse press on the button goes to the button alone and does not run it twice.
    connect(this, &QAbstractButton::clicked, button, &QAbstractButton::click);
    // Places the button at once instead of at the next resize. The handler ignores its event, so
    // null is fine here.
    resizeEvent(nullptr);
}

void BleSetupListRow::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// The space left for the title between the leading icon and whatever trails. At a width of 320
// with nothing trailing it starts at 52 and is 252 wide; a button 100 wide takes another 108 and
// leaves 144.
QRect BleSetupListRow::titleRect() const
{
    int trailing = kRowPadding;
    if (m_trailing)
        trailing += kRowIcon + 8;
    if (m_button)
        trailing += m_button->sizeHint().width() + 8;
    const int leading = kRowPadding + kRowIcon + 12;
    QRect r = rect().adjusted(leading, 0, -trailing, 0);
    // Mirrors the rectangle for right-to-left layouts. QRect::right() is the last pixel inside,
    // hence the extra 1: a right edge of 303 in a width of 320 becomes a left edge of 16.
    if (layoutDirection() == Qt::RightToLeft)
        r = QRect(width() - r.right() - 1, r.top(), r.width(), r.height());
    return r;
}

QString BleSetupListRow::elidedTitle() const
{
    // Must be the font paintEvent() draws with, or the cut would not fit the drawn width.
    const QFontMetrics fm(ThemePalette::of(this).bodyFont());
    QString line = m_title;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return fm.elidedText(line, Qt::ElideRight, titleRect().width());
}

void BleSetupListRow::resizeEvent(QResizeEvent *)
{
    if (!m_button)
        return;
    const QSize hint = m_button->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? kRowPadding : width() - kRowPadding - hint.width();
    m_button->setGeometry(x, (height() - hint.height()) / 2, hint.width(), hint.height());
}

void BleSetupListRow::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BleSetupListRow::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Moves among the rows under the same parent, in child order. There is no wrap: from the last of
// three rows, index 2, a step of 1 gives 3 and the focus stays.
void BleSetupListRow::moveFocus(int step)
{
    if (!parentWidget())
        return;
    const QList<BleSetupListRow *> rows = parentWidget()->findChildren<BleSetupListRow *>(QString(), Qt::FindDirectChildrenOnly);
    const qsizetype at = rows.indexOf(this);
    const qsizetype next = at + step;
    if (at < 0 || next < 0 || next >= rows.size())
        return;
    rows[next]->setFocus(Qt::TabFocusReason);
}

void BleSetupListRow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        moveFocus(-1);
        return;
    case Qt::Key_Down:
        moveFocus(1);
        return;
    default:
        // Keys that the Enter helper does not take go to the base class, which handles Space.
        if (!FocusFrame::clickOnEnter(this, event))
            QAbstractButton::keyPressEvent(event);
    }
}

void BleSetupListRow::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the antialiased edge inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    // Pressed wins over hover and selection, which share one colour.
    painter.setBrush(isDown() ? p.rowPressed : (m_hover || m_selected) ? p.rowHover : p.surface);
    painter.drawRoundedRect(card, 12, 12);
    if (FocusFrame::shows(this) || m_selected) {
        painter.setPen(QPen(p.accent, FocusFrame::shows(this) ? 1.5 : 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double iconX = rtl ? width() - kRowPadding - kRowIcon : kRowPadding;
    BleSetupIcon::paint(painter, m_icon, QRectF(iconX, (height() - kRowIcon) / 2.0, kRowIcon, kRowIcon), p.iconSecondary);
    painter.setFont(p.bodyFont());
    painter.setPen(p.primaryText);
    painter.drawText(titleRect(), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, elidedTitle());
    if (m_trailing) {
        // The icon sits before the button when there is one, else at the padding. It is drawn at
        // 0.8 of the icon size, 19.2, while titleRect() sets aside the full 24 plus 8.
        int end = kRowPadding + (m_button ? m_button->sizeHint().width() + 8 : 0);
        const double x = rtl ? end : width() - end - kRowIcon * 0.8;
        BleSetupIcon::paint(painter, *m_trailing, QRectF(x, (height() - kRowIcon * 0.8) / 2.0, kRowIcon * 0.8, kRowIcon * 0.8),
                            p.iconSecondary);
    }
}

void showBleSetupSnackBar(QWidget *context, const QString &message, BleSetupSnackTone tone)
{
    SnackBar *bar = SnackBar::show(context, message);
    // No bar means there is nothing to colour, and the message is dropped silently.
    if (!bar)
        return;
    const ThemePalette p = ThemePalette::of(context);
    switch (tone) {
    case BleSetupSnackTone::error: bar->setProperty("error", true); break;
    case BleSetupSnackTone::warning: bar->setProperty("background", p.signalFair.darker(125)); break;
    case BleSetupSnackTone::success: bar->setProperty("background", p.signalGood.darker(115)); break;
    }
    bar->setProperty("bleSetupTone", int(tone));
    // Setting a dynamic property does not repaint by itself.
    bar->update();
}

BleSetupDialog showBleSetupDialog(QWidget *context, const BleSetupDialogSpec &spec)
{
    Navigator *navigator = Navigator::rootOf(context);
    // With no navigator the caller still gets a future, already completed, and a null route.
    if (!navigator)
        return {RouteFuture::completed(), {}};
    QPointer<Navigator> nav(navigator);
    // Created without a builder, because the builder needs a guarded pointer to this very route.
    auto *route = new DialogRoute(nullptr, spec.dismissible, RouteSettings{spec.objectName, {}});
    QPointer<DialogRoute> guard(route);
    // The spec is captured by value, since the builder must not depend on the caller's object
    // still being there.
    route->setBuilder([spec, nav, guard]() -> QWidget * {
        auto *card = new AppDialogCard;
        card->setObjectName(spec.objectName);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(12);
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        head->addStretch(1);
        if (spec.icon)
            head->addWidget(new BleSetupIcon(*spec.icon, 26, *spec.icon == BleSetupIcon::Kind::error ? BleSetupIcon::Tone::destructive
                                                                                                      : BleSetupIcon::Tone::primary,
                                             card));
        // The minimum width is the one-line width plus 2, capped: a title 150 wide gets 152, while
        // one 400 wide stops at 220 beside an icon or 272 without and then wraps.
        auto *title = centredLabel(spec.title, ThemedLabel::Role::title, card, "bleSetupDialogTitle");
        // A wrapped title between stretches is laid out at a narrow guess of its width and
        // breaks after every word: it keeps its one-line width, up to what the card holds.
        title->setMinimumWidth(std::min(title->fontMetrics().horizontalAdvance(spec.title) + 2, spec.icon ? 220 : 272));
        head->addWidget(title);
        head->addStretch(1);
        column->addLayout(head);
        if (!spec.message.isEmpty()) {
            column->addWidget(centredLabel(spec.message, ThemedLabel::Role::secondary, card, "bleSetupDialogMessage"));
        }
        if (spec.extra)
            if (QWidget *extra = spec.extra(card))
                column->addWidget(extra, 0, Qt::AlignHCenter);
        if (!spec.buttons.isEmpty()) {
            column->addSpacing(8);
            auto *row = new QBoxLayout(spec.sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
            row->setSpacing(12);
            for (const BleSetupDialogButton &b : spec.buttons) {
                auto *button = wideButton(b.label, b.kind, card, b.objectName);
                const QVariant value = b.value;
                QObject::connect(button, &QAbstractButton::clicked, card, [nav, guard, value] {
                    // pop() acts on the top route, so the click counts only while this dialog is
                    // the current one; a late second click cannot close the page beneath.
                    if (nav && guard && guard->isCurrent())
                        nav->pop(value);
                });
                row->addWidget(button);
            }
            column->addLayout(row);
        }
        return card;
    });
    RouteFuture future = navigator->push(route);
    // The route is handed back as a guarded pointer, which turns null once the route object is
    // destroyed.
    return {future, guard};
}
