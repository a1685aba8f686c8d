/*
 * Draws one tappable app row, with icon, name, chevron and an optional badge, and shows whether
 * the app is launching or not installed. The setters store a state and ask for a repaint;
 * paintEvent() works everything out from those fields. Icon size and badge also decide the height,
 * so their setters fix it anew from sizeHint(). The badge is a child widget that placeBadge()
 * moves by hand, while the launch ring is painted, with a timer driving repaints and a clock
 * giving its angle.
 */
#include "screens/discover/discover_app_tile.h"

#include "kugoumusic/presentation/widgets/kugou_entry_badge.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_icon_tile.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr int kPaddingH = 16;
constexpr int kGap = 14;
const QString kDownloadGlyph = QStringLiteral("assets/images/icon_media_downlod.png");

// A chevron pointing to the reading direction's end.
void paintChevron(QPainter &p, const QRectF &r, const QColor &color, bool rtl)
{
    QPainterPath path;
    // The tip is at x1. In a 16 px square at x = 0 the stroke runs from 5.6 to 10.4 and back, or
    // from 10.4 to 5.6 when reading right to left.
    const double x0 = rtl ? r.right() - r.width() * 0.35 : r.left() + r.width() * 0.35;
    const double x1 = rtl ? r.left() + r.width() * 0.35 : r.right() - r.width() * 0.35;
    path.moveTo(x0, r.top() + r.height() * 0.2);
    path.lineTo(x1, r.center().y());
    path.lineTo(x0, r.bottom() - r.height() * 0.2);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A downward arrow into a tray.
void paintDownload(QPainter &p, const QRectF &r, const QColor &color)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double cx = r.center().x();
    p.drawLine(QPointF(cx, r.top() + r.height() * 0.12), QPointF(cx, r.top() + r.height() * 0.62));
    QPainterPath head;
    head.moveTo(cx - r.width() * 0.22, r.top() + r.height() * 0.42);
    head.lineTo(cx, r.top() + r.height() * 0.64);
    head.lineTo(cx + r.width() * 0.22, r.top() + r.height() * 0.42);
    p.drawPath(head);
    QPainterPath tray;
    tray.moveTo(r.left() + r.width() * 0.15, r.top() + r.height() * 0.7);
    tray.lineTo(r.left() + r.width() * 0.15, r.bottom() - r.height() * 0.12);
    tray.lineTo(r.right() - r.width() * 0.15, r.bottom() - r.height() * 0.12);
    tray.lineTo(r.right() - r.width() * 0.15, r.top() + r.height() * 0.7);
    p.drawPath(tray);
}

} // namespace

DiscoverAppTile::DiscoverAppTile(const QString &appName, const QString &displayName, const QString &iconAsset, QWidget *parent)
    : QAbstractButton(parent)
    , m_appName(appName)
    , m_displayName(displayName)
    , m_icon(iconAsset)
    , m_spin(new QTimer(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(displayName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    m_spin->setInterval(40);
    // The timer only asks for repaints every 40 ms; the ring's position comes from the clock, so
    // late ticks don't slow the turn.
    connect(m_spin, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QSize DiscoverAppTile::sizeHint() const
{
    // A badge adds kBadgeLift above the row; paintEvent() moves the row down by the same amount,
    // and the two must agree.
    return QSize(320, m_iconSize + 2 * kRowPadding + (m_badge.isEmpty() ? 0 : kBadgeLift));
}

void DiscoverAppTile::setIconSize(int size)
{
    m_iconSize = size;
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

void DiscoverAppTile::setLaunching(bool launching)
{
    // A repeated call must not restart the clock, or the ring would jump back to its start.
    if (m_launching == launching)
        return;
    m_launching = launching;
    setCursor(launching ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (launching) {
        m_clock.start();
        m_spin->start();
    } else {
        m_spin->stop();
    }
    update();
}

void DiscoverAppTile::setInstalled(bool installed)
{
    m_installed = installed;
    update();
}

void DiscoverAppTile::setBadgeText(const QString &text)
{
    // Text of spaces alone counts as no badge, so the row gets no extra height for it.
    const QString trimmed = text.trimmed();
    if (trimmed == m_badge)
        return;
    m_badge = trimmed;
    // Created with the first badge text and then reused, also for an empty one; the tile owns it
    // as its parent.
    if (!m_badgeView)
        m_badgeView = new KugouEntryBadge(this);
    m_badgeView->setText(m_badge);
    placeBadge();
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

void DiscoverAppTile::placeBadge()
{
    if (!m_badgeView)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double iconX = rtl ? width() - kPaddingH - m_iconSize : kPaddingH;
    // The badge sticks out 6 px past the icon's outer edge: it starts at x = 16 - 6 = 10, or ends
    // 10 px before the right edge when mirrored. A mirrored badge too wide for the tile is held at
    // 0.
    const int x = rtl ? int(iconX + m_iconSize + 6 - m_badgeView->width()) : int(iconX - 6);
    m_badgeView->move(qMax(0, x), 1);
    m_badgeView->raise();
}

void DiscoverAppTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // In a right-to-left layout the icon's position depends on the width, so the badge has to
    // follow each resize.
    placeBadge();
}

void DiscoverAppTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A launching app takes no taps until its launch has ended.
    if (m_launching) {
        // The press has already put the button down. As the base handler is skipped to avoid a
        // click, the pressed state must be cleared here.
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void DiscoverAppTile::keyPressEvent(QKeyEvent *event)
{
    // Swallows only the keys that would click; others, such as Tab, still get their normal
    // handling during a launch.
    if (m_launching && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    if (!FocusFrame::clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

void DiscoverAppTile::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DiscoverAppTile::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DiscoverAppTile::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int top = m_badge.isEmpty() ? 0 : kBadgeLift;
    const int rowHeight = m_iconSize + 2 * kRowPadding;
    const QRectF row(0, top, width(), rowHeight);
    if ((m_hover || isDown() || FocusFrame::shows(this)) && !m_launching)
        painter.fillRect(row, isDown() ? p.rowPressed : p.rowHover);

    const double iconX = rtl ? width() - kPaddingH - m_iconSize : kPaddingH;
    const QRectF icon(iconX, row.top() + kRowPadding, m_iconSize, m_iconSize);
    AppIconTile::paint(painter, icon, m_icon, m_displayName, this, 10, m_dark);
    if (m_launching) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 110));
        painter.drawRoundedRect(icon, 10, 10);
        // 0.36 degrees per millisecond is one turn a second: 250 ms gives 90 degrees.
        const double angle = (m_clock.isValid() ? m_clock.elapsed() : 0) * 0.36;
        const QRectF ring = QRectF(icon.center() - QPointF(10, 10), QSizeF(20, 20));
        painter.setPen(QPen(p.accent, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign turns the
        // ring clockwise. The span of 270 degrees leaves a quarter open.
        painter.drawArc(ring, int(-angle * 16), 270 * 16);
    } else if (!m_installed) {
        // Reached only when not launching, so the ring takes the place of the download mark.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 140));
        painter.drawRoundedRect(icon, 10, 10);
        const QRectF glyph(icon.center() - QPointF(11, 11), QSizeF(22, 22));
        // If the asset is absent or loads as a null pixmap, the arrow is drawn by hand in the same
        // 22 px square.
        const QPixmap download = AppAssets::exists(kDownloadGlyph)
                                     ? AppAssets::pixmap(kDownloadGlyph, QSize(22, 22), devicePixelRatioF())
                                     : QPixmap();
        if (!download.isNull())
            painter.drawPixmap(glyph, download, QRectF(download.rect()));
        else
            paintDownload(painter, glyph, QColor(255, 255, 255));
    }

    const bool dim = m_launching || !m_installed;
    QColor text = m_onBlack ? QColor(255, 255, 255) : p.primaryText;
    QColor arrow = m_onBlack ? QColor(255, 255, 255, 150) : p.iconSecondary;
    if (dim) {
        // Scales the alpha the colour already has: the arrow on black goes from 150/255, about
        // 0.59, to about 0.26.
        text.setAlphaF(text.alphaF() * 0.45);
        arrow.setAlphaF(arrow.alphaF() * 0.45);
    }
    const double arrowSize = 16;
    const double arrowX = rtl ? kPaddingH : width() - kPaddingH - arrowSize;
    paintChevron(painter, QRectF(arrowX, row.center().y() - arrowSize / 2, arrowSize, arrowSize), arrow, rtl);

    // Both ends are measured from the tile's edges. With a 48 px icon the start takes 16 + 48 + 14
    // = 78 and the end 16 + 16 + 14 = 46, leaving 196 of 320 for the name.
    const double textStart = kPaddingH + m_iconSize + kGap;
    const double textEnd = kPaddingH + arrowSize + kGap;
    const QRectF label = rtl ? QRectF(textEnd, row.top(), width() - textStart - textEnd, rowHeight)
                             : QRectF(textStart, row.top(), width() - textStart - textEnd, rowHeight);
    QFont font = p.bodyFont();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(text);
    // The rectangle and side are already mirrored by hand; AlignAbsolute stops Qt from swapping
    // left and right a second time.
    painter.drawText(label, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
                     QFontMetrics(font).elidedText(m_displayName, Qt::ElideRight, int(label.width())));

}
