/*
 * Draws the rows, cards and top bar of a settings page by hand, in theme colours read again at
 * each paint. A section card holds a header row and, once rows are added, a divider and a column
 * of rows; taps leave through callbacks or a button's clicked signal. Title and value setters keep
 * the text and ask for a repaint, and paintEvent then measures and places it. Painted parts are
 * mirrored by hand for right-to-left layouts, since Qt mirrors only the widgets that a layout
 * places. One vector routine draws the icons, so they take any tint and size.
 */
#include "screens/device_settings/device_settings_rows.h"
#include "screens/device_settings/device_info_kit.h"
#include "screens/device_settings/settings_switch_row.h"
#include "screens/device_settings/settings_value_row.h"

#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/settings_item_switch.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace device_settings_icons {

// Drawn on a 24 x 24 grid, stroked with round caps.
void paint(QPainter &painter, Icon icon, const QRectF &rect, const QColor &tint)
{
    // Transform, pen, brush and render hint all change below, and callers go on drawing text with
    // the same painter, so the state is restored at the end. Opacity is left alone, which lets a
    // dimmed row dim its icon too.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // The two axes scale separately, so a rect that is not square stretches the icon.
    painter.scale(rect.width() / 24.0, rect.height() / 24.0);
    // The width is in grid units and scales with the icon: 1.8 px in a 24 px rect, 1.5 px in a 20
    // px one.
    QPen pen(tint, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    // There is no default branch: an Icon value without a case leaves the path empty and draws
    // nothing, so a new value needs its case here.
    switch (icon) {
    case Icon::compareArrows:
        path.moveTo(3, 8);
        path.lineTo(17, 8);
        path.moveTo(14, 4.5);
        path.lineTo(17.5, 8);
        path.lineTo(14, 11.5);
        path.moveTo(21, 16);
        path.lineTo(7, 16);
        path.moveTo(10, 12.5);
        path.lineTo(6.5, 16);
        path.lineTo(10, 19.5);
        break;
    case Icon::graphicEq:
        // Five bars at x = 4, 8, 12, 16 and 20, each centred on y = 12; the third has height 16
        // and runs from y = 4 to y = 20.
        for (int i = 0; i < 5; ++i) {
            static const double heights[] = {6, 12, 16, 10, 5};
            const double x = 4 + i * 4;
            path.moveTo(x, 12 - heights[i] / 2);
            path.lineTo(x, 12 + heights[i] / 2);
        }
        break;
    case Icon::playCircle:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(10, 8.5);
        path.lineTo(15.5, 12);
        path.lineTo(10, 15.5);
        // Closing the subpath adds the triangle's left edge, from (10, 15.5) back to (10, 8.5).
        path.closeSubpath();
        break;
    case Icon::speaker:
        path.addRoundedRect(QRectF(6, 3, 12, 18), 2.5, 2.5);
        path.addEllipse(QPointF(12, 14.5), 3.2, 3.2);
        path.addEllipse(QPointF(12, 7.5), 1.1, 1.1);
        break;
    case Icon::monitor:
        path.addRoundedRect(QRectF(3, 4.5, 18, 12), 2, 2);
        path.moveTo(9, 20);
        path.lineTo(15, 20);
        path.moveTo(12, 16.5);
        path.lineTo(12, 20);
        break;
    case Icon::menu:
        for (double y : {7.0, 12.0, 17.0}) {
            path.moveTo(4, y);
            path.lineTo(20, y);
        }
        break;
    case Icon::info:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(12, 11);
        path.lineTo(12, 16.5);
        // The dot of the letter is a line of 0.1 units; the round caps widen it to a dot about 1.8
        // units across.
        path.moveTo(12, 7.6);
        path.lineTo(12, 7.7);
        break;
    case Icon::chevronLeft:
        path.moveTo(15, 5);
        path.lineTo(8, 12);
        path.lineTo(15, 19);
        break;
    case Icon::chevronRight:
        path.moveTo(9, 5);
        path.lineTo(16, 12);
        path.lineTo(9, 19);
        break;
    case Icon::sun:
        path.addEllipse(QPointF(12, 12), 4, 4);
        // Eight rays 45 degrees apart, from radius 7 to 9.5 around the disc of radius 4; the first
        // runs from (19, 12) to (21.5, 12).
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            path.moveTo(12 + 7 * std::cos(a), 12 + 7 * std::sin(a));
            path.lineTo(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a));
        }
        break;
    case Icon::minus:
        path.moveTo(5, 12);
        path.lineTo(19, 12);
        break;
    case Icon::plus:
        path.moveTo(5, 12);
        path.lineTo(19, 12);
        path.moveTo(12, 5);
        path.lineTo(12, 19);
        break;
    }
    painter.drawPath(path);
    painter.restore();
}

} // namespace device_settings_icons

using device_settings_icons::Icon;

namespace {

// Needed by the switch row, which is a plain QWidget and so has no key handling of its own that
// clicks.
bool isActivationKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

// The hover and focus wash behind a row, a little wider than the row itself.
void paintRowWash(QPainter &painter, const QWidget *row, const ThemePalette &p)
{
    if (!row->isEnabled())
        return;
    // The hover half works only if the row repaints when the pointer enters or leaves, so the rows
    // that call this set WA_Hover.
    if (!row->underMouse() && !row->hasFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.rowHover);
    painter.drawRoundedRect(QRectF(row->rect()), 8, 8);
    painter.restore();
}

} // namespace

// showChevron decides whether the row is interactive: with it the row shows a hand cursor, joins
// the tab order and paints the hover wash; without it the row is a plain caption.
_SettingsHeaderRow::_SettingsHeaderRow(Icon icon, const QString &title, bool showChevron, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_chevron(showChevron)
{
    setTitle(title);
    setAttribute(Qt::WA_Hover);
    if (showChevron) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
}

// The title lives in the button's own text, which paintEvent reads back through text(); the
// accessible name has to be set along with it to stay equal.
void _SettingsHeaderRow::setTitle(const QString &title)
{
    setText(title);
    setAccessibleName(title);
    update();
}

QSize _SettingsHeaderRow::sizeHint() const
{
    return QSize(300, 32);
}

// Places everything from the current size and direction. At 300 x 32, left to right with a
// chevron, the icon slot is x 0 to 28, the title gets 300 - 40 - 28 = 232 px and the chevron
// starts at x = 278.
void _SettingsHeaderRow::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    if (m_chevron)
        paintRowWash(painter, this, p);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int h = height();
    QRectF iconRect(rtl ? width() - 28 : 0, (h - 28) / 2.0, 28, 28);
    // The 28 px slot keeps a 2 px margin, so the icon is drawn at 24 px, one pixel per grid unit.
    device_settings_icons::paint(painter, m_icon, iconRect.adjusted(2, 2, -2, -2), p.primaryText);
    QRect textRect = rect().adjusted(rtl ? (m_chevron ? 28 : 0) : 40, 0, rtl ? -40 : (m_chevron ? -28 : 0), 0);
    // The font must be set before the text is elided, because painter.fontMetrics() measures with
    // the painter's current font.
    painter.setFont(infoPageFont(p, 16, QFont::DemiBold));
    painter.setPen(p.primaryText);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    if (m_chevron) {
        const QRectF chevron(rtl ? 2 : width() - 22, (h - 20) / 2.0, 20, 20);
        device_settings_icons::paint(painter, rtl ? Icon::chevronLeft : Icon::chevronRight, chevron, p.iconSecondary);
    }
}

// A header without a chevron skips the Enter handling; keys that are not taken go on to
// QAbstractButton, which handles Space.
void _SettingsHeaderRow::keyPressEvent(QKeyEvent *event)
{
    if (!m_chevron || !FocusFrame::clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

_SettingsValueRow::_SettingsValueRow(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setTitle(title);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void _SettingsValueRow::setTitle(const QString &title)
{
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    update();
}

// The value doubles as the accessible description, so a screen reader gets it apart from the
// title. An unchanged value returns early and costs no repaint.
void _SettingsValueRow::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleDescription(value);
    update();
}

// The width is used only to cap the value text in paintEvent, so a change needs a repaint but no
// new layout.
void _SettingsValueRow::setColumnWidth(int width)
{
    if (width != m_columnWidth) {
        m_columnWidth = width;
        update();
    }
}

QSize _SettingsValueRow::sizeHint() const
{
    return QSize(300, 24);
}

void _SettingsValueRow::changeEvent(QEvent *event)
{
    // The cursor is set by hand, so it has to follow the enabled state; the event still goes to
    // the base class, which does its own work on this change.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

// Works from the trailing edge inwards: the chevron, then the value, and the title takes what is
// left. At width 300, left to right, the content's right edge is 295 and drops to 271 after the
// chevron; a value 100 px wide starts at 171, and the title's right edge becomes 159.
void _SettingsValueRow::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    // Set before anything is drawn, so the chevron, value and title of a disabled row all fade
    // alike.
    if (!isEnabled())
        painter.setOpacity(0.3);
    paintRowWash(painter, this, p);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int chevron = 20;
    QRect content = rect().adjusted(4, 0, -4, 0);
    const QRectF chevronRect(rtl ? content.left() : content.right() - chevron, (height() - chevron) / 2.0, chevron, chevron);
    device_settings_icons::paint(painter, rtl ? Icon::chevronLeft : Icon::chevronRight, chevronRect, p.iconSecondary);
    if (rtl)
        content.setLeft(content.left() + chevron + 4);
    else
        content.setRight(content.right() - chevron - 4);

    const QFont valueFont = infoPageFont(p, 14);
    int valueWidth = 0;
    QString shown;
    if (!m_value.isEmpty()) {
        const QFontMetrics fm(valueFont);
        // A long value may take 38% of the column at most, which keeps room for the title: a
        // column width of 340 gives a cap of 129 px.
        const int cap = int(m_columnWidth * 0.38);
        shown = fm.elidedText(m_value, Qt::ElideRight, cap);
        // A value shorter than the cap takes only its own width, so the title gains the rest.
        valueWidth = std::min(cap, fm.horizontalAdvance(shown));
        painter.setFont(valueFont);
        painter.setPen(p.secondaryText);
        const QRect valueRect = rtl ? QRect(content.left(), 0, valueWidth, height())
                                    : QRect(content.right() - valueWidth, 0, valueWidth, height());
        painter.drawText(valueRect, Qt::AlignVCenter | Qt::AlignTrailing | Qt::TextSingleLine, shown);
    }
    QRect titleRect = content;
    // With an empty value the width stays 0 and the title keeps the whole content area, without
    // the 12 px gap.
    if (valueWidth > 0) {
        if (rtl)
            titleRect.setLeft(titleRect.left() + valueWidth + 12);
        else
            titleRect.setRight(titleRect.right() - valueWidth - 12);
    }
    painter.setFont(infoPageFont(p, 15));
    painter.setPen(p.primaryText);
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, titleRect.width()));
}

void _SettingsValueRow::keyPressEvent(QKeyEvent *event)
{
    if (!FocusFrame::clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

// The layout holds only a stretch and the switch; the title is painted by the row itself. The
// callback is copied into the member before the parameter is moved into the switch, so both hold
// it.
_SettingsSwitchRow::_SettingsSwitchRow(const QString &title, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_onChanged(onChanged)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->addStretch(1);
    m_switch = new _CorviSwitch(false, std::move(onChanged), this);
    m_switch->setFixedSize(40, 24);
    // The row takes the focus in place of the switch, which makes the pair one tab stop;
    // keyPressEvent passes the activation keys on.
    m_switch->setFocusPolicy(Qt::NoFocus);
    m_switch->setAccessibleName(title);
    row->addWidget(m_switch);
}

void _SettingsSwitchRow::setValue(bool value)
{
    m_switch->setValue(value);
}

bool _SettingsSwitchRow::value() const
{
    return m_switch->value();
}

QSize _SettingsSwitchRow::sizeHint() const
{
    return QSize(300, 24);
}

void _SettingsSwitchRow::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    paintRowWash(painter, this, p);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The 56 px on the switch side are its 40 px, the 4 px margin and a 12 px gap. The layout
    // mirrors the switch by itself, so the title rect must swap sides here.
    const QRect titleRect = rect().adjusted(rtl ? 56 : 4, 0, rtl ? -4 : -56, 0);
    painter.setFont(infoPageFont(p, 15));
    painter.setPen(p.primaryText);
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_title, Qt::ElideRight, titleRect.width()));
}

void _SettingsSwitchRow::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event)) {
        event->accept();
        // Going through click() gives a key press the same path as a tap on the switch.
        m_switch->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void _SettingsSwitchRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The switch takes its own taps; the rest of the row does not flip it.
    QWidget::mouseReleaseEvent(event);
}

// An empty onTap gives a header with no chevron and no connection, so the callback is not called
// empty.
_SettingsSection::_SettingsSection(Icon icon, const QString &title, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    m_header = new _SettingsHeaderRow(icon, title, bool(onTap), this);
    if (onTap)
        connect(m_header, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    m_column->addWidget(m_header);
}

void _SettingsSection::addRow(QWidget *row)
{
    // The divider and the row column are made on the first call, so a card without rows ends at
    // its header. Later calls only append.
    if (!m_rows) {
        m_column->addSpacing(16);
        m_divider = new QWidget(this);
        m_divider->setFixedHeight(1);
        m_divider->setObjectName(QStringLiteral("sectionDivider"));
        m_column->addWidget(m_divider);
        m_column->addSpacing(16);
        m_rows = new QVBoxLayout;
        m_rows->setSpacing(28);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_column->addLayout(m_rows);
    }
    // The section becomes the row's parent and so deletes it along with itself.
    row->setParent(this);
    m_rows->addWidget(row);
}

void _SettingsSection::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.card);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    // The divider widget only holds a place in the column; the card paints the line at its
    // geometry, which keeps the colour in step with the theme.
    if (m_divider)
        painter.fillRect(m_divider->geometry(), p.divider);
}

namespace {
// The round back button of the top bar: a 48 px target with a 24 px icon in its middle and a 36 px
// circle behind it on hover or shown focus.
class BackChevron : public QAbstractButton {
public:
    explicit BackChevron(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        if (underMouse() || FocusFrame::shows(this)) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.rowHover);
            painter.drawEllipse(QRectF(rect()).adjusted(6, 6, -6, -6));
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Back points towards the leading edge, so right-to-left layouts use the right chevron.
        device_settings_icons::paint(painter, rtl ? Icon::chevronRight : Icon::chevronLeft, QRectF(12, 12, 24, 24),
                                     p.primaryText);
    }
};
} // namespace

// The callback may be empty, in which case a click does nothing.
_Header::_Header(std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , m_back(new BackChevron(this))
{
    setFixedHeight(48);
    m_back->setObjectName(QStringLiteral("settingsBack"));
    connect(m_back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
}

void _Header::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    // The back button has no text, so the page title serves as its accessible name.
    m_back->setAccessibleName(title);
    update();
}

// No layout holds the button, so it is placed here: 4 px from the leading edge, which at width 402
// in right-to-left is x = 402 - 48 - 4 = 350.
void _Header::resizeEvent(QResizeEvent *)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_back->move(rtl ? width() - m_back->width() - 4 : 4, 0);
}

void _Header::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setFont(infoPageFont(p, 18, QFont::DemiBold));
    painter.setPen(p.primaryText);
    // Equal margins keep the title centred on the bar and clear of the button, which ends 52 px
    // from its edge; at width 402 the title has 274 px before it is elided.
    const QRect titleRect = rect().adjusted(64, 0, -64, 0);
    painter.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_title, Qt::ElideRight, titleRect.width()));
}
