/*
 * Draws the building blocks of settings pages: a rounded card, a row that acts as a button, a row
 * with a switch, and a page with a title bar over a scrolling body. The rows paint their own icon
 * and text from the palette looked up at each paint, so setters store state and then ask for a
 * repaint. Positions are worked out as if the layout ran left to right and flipped by one shared
 * helper just before drawing. The rows take no action of their own: a click reaches whoever
 * connected to the button, a toggle reaches the callback handed to the switch, and the page passes
 * every way of going back through one method to the navigator.
 */
#include "screens/settings/settings_widgets.h"
#include "kit/widgets/common/content_column.h"
#include "screens/shell/back_key_dispatcher.h"
#include "screens/shell/bottom_chrome_scope.h"

#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// Cap on the width of a sub page's column; resizeEvent centres the column once the page is wider
// than this.
constexpr int kMaxColumnWidth = ContentColumn::kMaxWidth;
constexpr int kRowHeight = 56;
constexpr int kIconSize = 22;

bool isRtl(const QWidget *w)
{
    return w->layoutDirection() == Qt::RightToLeft;
}

// A rectangle given for left-to-right, mirrored inside the widget when it lays out right to left.
QRectF mirrored(const QWidget *w, const QRectF &r)
{
    // In a widget 400 wide, a box from x 16 to 38 becomes one from 362 to 384: the distance to the
    // right edge becomes the distance to the left edge, while height and size stay the same. Pass
    // rectangles in left-to-right form only, since flipping twice puts them back.
    if (!isRtl(w))
        return r;
    return QRectF(w->width() - r.right(), r.top(), r.width(), r.height());
}

// Draws two strokes that meet at x1, the tip. In a 16 by 16 box the ends sit at x 5.6 and the tip
// at 10.4; with rtl set the two swap, so the tip points left. The flag only picks the direction,
// so the caller has to place the box itself.
void paintChevron(QPainter &p, const QRectF &r, const QColor &color, bool rtl)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    const double x0 = rtl ? r.right() - r.width() * 0.35 : r.left() + r.width() * 0.35;
    const double x1 = rtl ? r.left() + r.width() * 0.35 : r.right() - r.width() * 0.35;
    path.moveTo(x0, r.top() + r.height() * 0.2);
    path.lineTo(x1, r.center().y());
    path.lineTo(x0, r.bottom() - r.height() * 0.2);
    p.drawPath(path);
    p.restore();
}

// The three points are fractions of the box, so the tick scales with it. It has no mirrored form:
// a tick looks the same in both reading directions.
void paintCheck(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.18, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.75);
    path.lineTo(r.left() + r.width() * 0.84, r.top() + r.height() * 0.28);
    p.drawPath(path);
    p.restore();
}

// The theme page's markers: a filled accent disc with a check, or an empty ring.
void paintMarker(QPainter &p, const QRectF &r, bool on, const ThemePalette &palette)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accent);
        p.drawEllipse(r);
        // The tick gets the middle 60 percent of the disc, so a 22 pixel marker holds a 13.2 pixel
        // tick.
        paintCheck(p, r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2), palette.onAccent);
    } else {
        p.setPen(QPen(palette.iconSecondary, 1.6));
        p.setBrush(Qt::NoBrush);
        // The ring is pulled in by 1 because half of its 1.6 wide stroke falls outside the ellipse
        // and would otherwise pass the edge of the box.
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
    p.restore();
}

} // namespace

namespace settings_ui {

// Draws an asset at the rectangle's top left in one tint. The pixmap is made for the pixel ratio
// of the device being painted on, so icons stay sharp on scaled screens. If no source yields a
// picture, nothing is drawn and the caller's layout is unaffected.
void paintSettingIcon(QPainter &painter, const QString &asset, const QRectF &rect, const QColor &tint)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize logical = rect.size().toSize();
    QPixmap pixmap;
    if (asset.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        // A file beside the program wins; the built-in vector form otherwise.
        pixmap = AppAssets::exists(asset) ? AppAssets::pixmap(asset, logical, dpr, tint) : QPixmap();
        if (pixmap.isNull()) {
            QSvgRenderer svg(QStringLiteral(":/") + asset);
            if (svg.isValid()) {
                // The fallback is rendered in device pixels: a 22 by 22 icon at ratio 1.5 gets a
                // 33 by 33 pixmap.
                pixmap = QPixmap((QSizeF(logical) * dpr).toSize());
                pixmap.fill(Qt::transparent);
                QPainter p(&pixmap);
                p.setRenderHint(QPainter::Antialiasing);
                svg.render(&p, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
                // SourceIn keeps the alpha of what was just rendered and replaces its colour, so
                // the shape takes the tint and any colours in the drawing are lost.
                p.setCompositionMode(QPainter::CompositionMode_SourceIn);
                p.fillRect(pixmap.rect(), tint);
                p.end();
                // The ratio is set only after painting has ended. Set earlier, the inner painter
                // would work in logical units and the pixel-sized target rectangle would overshoot
                // the pixmap.
                pixmap.setDevicePixelRatio(dpr);
            }
        }
    } else {
        pixmap = AppAssets::pixmap(asset, logical, dpr, tint);
    }
    if (!pixmap.isNull())
        painter.drawPixmap(rect.topLeft(), pixmap);
}

// The plain colour goes down first, so the page is still covered when the theme's picture does not
// exist or fails to load.
void paintSettingsBackground(QPainter &painter, const QWidget *page)
{
    const ThemePalette p = ThemePalette::of(page);
    painter.fillRect(page->rect(), p.pageBackground);
    const QString picture = ThemeProvider::pageBackgroundPictureFor(p.theme);
    if (AppAssets::exists(picture)) {
        const QPixmap background = AppAssets::pixmap(picture, page->size(), page->devicePixelRatioF());
        if (!background.isNull())
            painter.drawPixmap(0, 0, background);
    }
}

} // namespace settings_ui

// ---- card ----

SettingsCard::SettingsCard(QWidget *parent, bool dividers)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
    , m_dividers(dividers)
{
    m_rows->setContentsMargins(0, 6, 0, 6);
    m_rows->setSpacing(0);
}

void SettingsCard::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

// The fill is translucent, so the page background shows through the card, less so in the white
// theme. The rows are child widgets and paint on top of it.
void SettingsCard::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = p.card;
    fill.setAlphaF(p.isWhite ? 0.86 : 0.62);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), p.cardRadius, p.cardRadius);
    if (!m_dividers)
        return;
    painter.setPen(QPen(p.divider, 1));
    // Stops before the last item, so no line runs along the card's bottom edge. Items without a
    // widget and hidden rows get no line.
    for (int i = 0; i + 1 < m_rows->count(); ++i) {
        const QWidget *row = m_rows->itemAt(i)->widget();
        if (!row || !row->isVisible())
            continue;
        // QRect's bottom is the last pixel row inside the rectangle, so adding 0.5 hits that
        // pixel's centre. A row at y 6 and 56 high has bottom 61, and the line at 61.5 fills
        // exactly one pixel row.
        const double y = row->geometry().bottom() + 0.5;
        painter.drawLine(QPointF(16, y), QPointF(width() - 16, y));
    }
}

// ---- navigation row ----

SettingsNavigationRow::SettingsNavigationRow(const QString &icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // The fixed vertical policy makes sizeHint's height binding, while the width follows the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsNavigationRow::setTitle(const QString &title)
{
    // The title lives in the button's own text, which paintEvent and sizeHint read back. The
    // preferred width depends on it, hence the updateGeometry call.
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

void SettingsNavigationRow::setValue(const QString &value)
{
    if (m_value == value)
        return;
    m_value = value;
    setAccessibleDescription(value);
    update();
}

void SettingsNavigationRow::setBadge(bool badge)
{
    m_badge = badge;
    update();
}

void SettingsNavigationRow::setShowsChevron(bool chevron)
{
    setTrailing(chevron ? Trailing::chevron : Trailing::none);
}

void SettingsNavigationRow::setTrailing(Trailing trailing)
{
    m_trailing = trailing;
    update();
}

// A loading row is disabled, so it cannot be clicked again while work is running, and it shows a
// spinner instead of its mark, value and badge. The enabled state follows this flag on each
// change. Repeating the current state does nothing.
void SettingsNavigationRow::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    setEnabled(!loading);
    if (loading) {
        // The timer is made on first use and kept for later; the row owns it as its parent.
        if (!m_spin) {
            m_spin = new QTimer(this);
            m_spin->setInterval(80);
            connect(m_spin, &QTimer::timeout, this, [this] {
                // Twelve steps of 80 ms make one turn in about a second.
                m_spinStep = (m_spinStep + 1) % 12;
                update();
            });
        }
        m_spin->start();
    } else if (m_spin) {
        m_spin->stop();
    }
    update();
}

// Adds up the margins, icon, gaps, both texts and 28 for the trailing mark. A title 100 wide with
// a value 50 wide asks for 256. Narrower rows still work because paintEvent elides the texts.
QSize SettingsNavigationRow::sizeHint() const
{
    const ThemePalette p = ThemePalette::of(this);
    const QFontMetrics title(p.bodyFont());
    const QFontMetrics value(p.captionFont());
    return QSize(16 + kIconSize + 12 + title.horizontalAdvance(text()) + 12 + value.horizontalAdvance(m_value) + 28 + 16, kRowHeight);
}

QSize SettingsNavigationRow::minimumSizeHint() const
{
    return QSize(120, kRowHeight);
}

// Two positions move inward as parts are drawn: lead from the start edge, trail from the end edge.
// Whatever is drawn takes its width and a gap off, and the title gets the rest, so the order of
// the blocks matters. In a row 400 wide with an icon and a chevron, lead ends at 50 and trail is
// 360 before the value.
void SettingsNavigationRow::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = isRtl(this);
    // The highlight is inset by 1 at top and bottom, which keeps it off the card's divider in the
    // row's last pixel line.
    if (isEnabled() && (isDown() || underMouse() || FocusFrame::shows(this))) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? p.rowPressed : p.rowHover);
        painter.drawRoundedRect(QRectF(rect()).adjusted(6, 1, -6, -1), 12, 12);
    }
    double lead = 16;
    if (!m_icon.isEmpty()) {
        settings_ui::paintSettingIcon(painter, m_icon, mirrored(this, QRectF(lead, (height() - kIconSize) / 2.0, kIconSize, kIconSize)),
                                      p.primaryText);
        lead += kIconSize + 12;
    }
    // Trailing side: chevron or mark, then the value before it.
    double trail = width() - 16;
    const double markSize = m_trailing == Trailing::chevron ? 16 : 22;
    if (m_loading) {
        const QRectF spinner = mirrored(this, QRectF(trail - 18, (height() - 18) / 2.0, 18, 18));
        for (int i = 0; i < 12; ++i) {
            QColor c = p.secondaryText;
            // Opacity runs from 0.15 to 1 around the circle. At step 0 spoke 11 is brightest, at
            // step 1 spoke 0, so the bright end moves 30 degrees clockwise per tick. Adding 12
            // keeps the remainder from going negative.
            c.setAlphaF(0.15 + 0.85 * double((i + 12 - m_spinStep) % 12) / 11.0);
            // Each spoke restores the painter, or the translation and rotation would pile up on
            // the next one.
            painter.save();
            painter.translate(spinner.center());
            painter.rotate(i * 30.0);
            painter.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -5), QPointF(0, -8.5));
            painter.restore();
        }
        trail -= 18 + 8;
    } else {
        const QRectF mark = mirrored(this, QRectF(trail - markSize, (height() - markSize) / 2.0, markSize, markSize));
        switch (m_trailing) {
        case Trailing::chevron: paintChevron(painter, mark, p.iconSecondary, rtl); break;
        case Trailing::check: paintCheck(painter, mark, p.accent); break;
        case Trailing::markerOn: paintMarker(painter, mark, true, p); break;
        case Trailing::markerOff: paintMarker(painter, mark, false, p); break;
        case Trailing::none: break;
        }
        if (m_trailing != Trailing::none)
            trail -= markSize + 8;
    }
    // The value, dimmed and smaller; at most half of what is left, elided.
    const QFont valueFont = p.captionFont();
    const QFontMetrics vm(valueFont);
    double valueWidth = 0;
    if (!m_loading && !m_value.isEmpty()) {
        // With lead at 50 and trail at 360 the value may use 155 pixels. The clamp covers rows too
        // narrow to leave room.
        const double room = std::max(0.0, (trail - lead) * 0.5);
        const QString shown = vm.elidedText(m_value, Qt::ElideRight, int(room));
        valueWidth = vm.horizontalAdvance(shown);
        const QRectF valueRect = mirrored(this, QRectF(trail - valueWidth, 0, valueWidth, height()));
        painter.setFont(valueFont);
        painter.setPen(p.secondaryText);
        // The box is already mirrored, so AlignAbsolute stops Qt from flipping the alignment a
        // second time.
        painter.drawText(valueRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
        if (m_badge) {
            const double top = height() / 2.0 - vm.height() / 2.0;
            // The dot overlaps the value's upper trailing corner and reaches 6 past it, inside the
            // gap of 8 before the mark, so it needs no room of its own.
            const QRectF dot = mirrored(this, QRectF(trail - 1, top - 2, 7, 7));
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.badge);
            painter.drawEllipse(dot);
        }
        trail -= valueWidth + 12;
    } else if (!m_loading && m_badge) {
        // Without a value the dot is centred vertically and takes 16 pixels: its own 8 and a gap
        // of 8.
        const QRectF dot = mirrored(this, QRectF(trail - 8, height() / 2.0 - 4, 8, 8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.badge);
        painter.drawEllipse(dot);
        trail -= 16;
    }
    const QFont titleFont = p.bodyFont();
    const QFontMetrics tm(titleFont);
    const QString title = tm.elidedText(text(), Qt::ElideRight, int(std::max(0.0, trail - lead)));
    painter.setFont(titleFont);
    // A loading row is disabled too, but keeps the normal title colour so that it does not look
    // unavailable.
    painter.setPen(isEnabled() || m_loading ? p.primaryText : p.iconDisabled);
    painter.drawText(mirrored(this, QRectF(lead, 0, std::max(0.0, trail - lead), height())),
                     Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), title);
}

void SettingsNavigationRow::keyPressEvent(QKeyEvent *event)
{
    // Keys the helper does not handle must reach the base class, which provides the click on
    // Space.
    if (!FocusFrame::clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

void SettingsNavigationRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // The highlight depends on underMouse, so entering and leaving both need a repaint.
    update();
}

void SettingsNavigationRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

// ---- switch row ----

SettingsSwitchRow::SettingsSwitchRow(const QString &icon, const QString &title, bool value, std::function<void(bool)> onChanged,
                                     QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_title(title)
    , m_switch(new SettingsItemSwitch(value, std::move(onChanged), title, this))
{
    // The row keeps no copy of the on/off value; the switch holds it, and setValue and value pass
    // straight through.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsSwitchRow::setTitle(const QString &title)
{
    m_title = title;
    // The title is painted by the row, so the switch needs it as an accessible name for screen
    // readers.
    m_switch->setAccessibleName(title);
    update();
}

void SettingsSwitchRow::setSubtitle(const QString &subtitle)
{
    m_subtitle = subtitle;
    // Gaining or losing a subtitle changes the height between 56 and 72, so the layout has to
    // measure again.
    updateGeometry();
    update();
}

void SettingsSwitchRow::setValue(bool value)
{
    m_switch->setValue(value);
}

bool SettingsSwitchRow::value() const
{
    return m_switch->value();
}

QSize SettingsSwitchRow::sizeHint() const
{
    return QSize(240, m_subtitle.isEmpty() ? kRowHeight : 72);
}

void SettingsSwitchRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSwitch();
}

void SettingsSwitchRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The switch sits at the trailing end: a change to right to left moves it across.
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeSwitch();
        update();
    }
}

// No layout manages the switch, so it is placed by hand on resize and on a direction change. A 50
// by 30 switch in a row of 400 by 56 lands at x 334, y 13, or at x 16 when mirrored.
void SettingsSwitchRow::placeSwitch()
{
    const QSize s = m_switch->sizeHint();
    const QRectF r = mirrored(this, QRectF(width() - 16 - s.width(), (height() - s.height()) / 2.0, s.width(), s.height()));
    m_switch->setGeometry(r.toRect());
}

void SettingsSwitchRow::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = isRtl(this);
    double lead = 16;
    if (!m_icon.isEmpty()) {
        settings_ui::paintSettingIcon(painter, m_icon, mirrored(this, QRectF(lead, (height() - kIconSize) / 2.0, kIconSize, kIconSize)),
                                      p.primaryText);
        lead += kIconSize + 12;
    }
    // Must agree with placeSwitch: the same margin and switch width, plus a gap of 12. With a 50
    // wide switch in a 400 wide row, text ends at 322.
    const double trail = width() - 16 - m_switch->sizeHint().width() - 12;
    const int align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const QFontMetrics tm(p.bodyFont());
    painter.setFont(p.bodyFont());
    painter.setPen(isEnabled() ? p.primaryText : p.iconDisabled);
    if (m_subtitle.isEmpty()) {
        painter.drawText(mirrored(this, QRectF(lead, 0, std::max(0.0, trail - lead), height())), align | Qt::AlignVCenter,
                         tm.elidedText(m_title, Qt::ElideRight, int(std::max(0.0, trail - lead))));
        return;
    }
    painter.drawText(mirrored(this, QRectF(lead, 12, std::max(0.0, trail - lead), tm.height())), align | Qt::AlignVCenter,
                     tm.elidedText(m_title, Qt::ElideRight, int(std::max(0.0, trail - lead))));
    const QFontMetrics cm(p.captionFont());
    painter.setFont(p.captionFont());
    painter.setPen(p.secondaryText);
    // The subtitle wraps instead of being elided, in a box two caption lines high that starts 4
    // below the title.
    painter.drawText(mirrored(this, QRectF(lead, 12 + tm.height() + 4, std::max(0.0, trail - lead), cm.height() * 2)),
                     align | Qt::AlignTop | Qt::TextWordWrap, m_subtitle);
}

// ---- sub page ----

namespace {

// A 40 by 40 button that shows only a chevron; its spoken name comes from the page's setTitle.
class BackButton : public QAbstractButton {
public:
    explicit BackButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setObjectName(QStringLiteral("settingsBack"));
    }
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusFrame::shows(this)) {
            FocusFrame::paintDisc(painter, this, p.surfaceAlt);
        }
        // The back chevron points against the reading direction.
        paintChevron(painter, QRectF(rect()).adjusted(12, 12, -12, -12), p.primaryText, layoutDirection() != Qt::RightToLeft);
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

} // namespace

// The column is a plain child without a layout on the page, so resizeEvent has to position it.
// Everything else hangs below it: the bar on top, then the scroll area, which takes the remaining
// height.
SettingsSubPage::SettingsSubPage(QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
{
    // The page itself must be able to hold focus, or back keys would not reach its keyPressEvent
    // when no control inside has focus.
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(m_column);
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    m_back = new BackButton(bar);
    barRow->addWidget(m_back);
    m_title = new ThemedLabel(QString(), ThemedLabel::Role::title, bar);
    m_title->setObjectName(QStringLiteral("settingsPageTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    barRow->addWidget(m_title, 1);
    // Balances the 40 wide back button, so the title sits near the middle of the bar and not of
    // the space beside the button.
    barRow->addSpacing(40);
    column->addWidget(bar);
    connect(m_back, &QAbstractButton::clicked, this, &SettingsSubPage::requestBack);

    m_scroll = new QScrollArea(m_column);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    // The scroll area, its viewport and the body all stay unfilled so that the background painted
    // by the page shows behind the content.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_bodyWidget = new QWidget;
    m_bodyWidget->setAutoFillBackground(false);
    m_body = new QVBoxLayout(m_bodyWidget);
    m_body->setContentsMargins(16, 8, 16, 24);
    m_body->setSpacing(16);
    m_scroll->setWidget(m_bodyWidget);
    // Needed again here, because QScrollArea::setWidget turns the widget's background filling on.
    m_bodyWidget->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    // The last control scrolls above the shell's bottom chrome.
    BottomChromeScope::followContentBottomInset(this, [body = m_body](int inset) {
        const QMargins m = body->contentsMargins();
        // The bottom margin is computed from the base 24 and not from the current margin, so
        // repeated calls do not add up: an inset of 60 gives 84, and going back to 0 gives 24.
        body->setContentsMargins(m.left(), m.top(), m.right(), 24 + inset);
    });
}

void SettingsSubPage::setTitle(const QString &title)
{
    m_title->setText(title);
    m_back->setAccessibleName(title);
}

// Shared end point of the bar's button, the back key and the mouse's back button. Without a
// navigator for this page the request is dropped.
void SettingsSubPage::requestBack()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}

void SettingsSubPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    settings_ui::paintSettingsBackground(painter, this);
}

// On a page narrower than the cap the column fills it and the offset is 0. Were the cap 600, a
// page 1000 wide would put the column at x 200.
void SettingsSubPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = std::min(kMaxColumnWidth, this->width());
    m_column->setGeometry((this->width() - width) / 2, 0, width, height());
}

void SettingsSubPage::keyPressEvent(QKeyEvent *event)
{
    if (BackKeyDispatcher::isBackKey(event)) {
        // Accepting the event stops it from travelling on to parent widgets, which could otherwise
        // act on the same key press.
        event->accept();
        requestBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsSubPage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        event->accept();
        requestBack();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
