/*
 * Draws and drives the custom-painted controls of the DAC player: glyph buttons, the slider, the
 * quality row and the service logo. Setters store what is to be shown, and the paint handlers draw
 * from that stored state. The slider keeps two paths apart: setValue takes a value from outside
 * without emitting a signal, while pointer, wheel and key input go through moveTo, which also
 * emits changed, and a gesture ends with finished. Right-to-left layouts are mirrored by hand in
 * the input and paint code.
 */
#include "screens/dac_player_screen/dac_player_widgets.h"

#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/music/music_item_widget.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kWhite(Qt::white);
const QColor kTrack(255, 255, 255, 56);
const QColor kHover(255, 255, 255, 26);
const QColor kPressed(255, 255, 255, 51);

} // namespace

// ---- Glyph button.

DacPlayerGlyphButton::DacPlayerGlyphButton(DacPlayerGlyph glyph, int side, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_side(side)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void DacPlayerGlyphButton::setGlyph(DacPlayerGlyph glyph)
{
    if (m_glyph == glyph)
        return;
    m_glyph = glyph;
    update();
}

void DacPlayerGlyphButton::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

void DacPlayerGlyphButton::setInert(bool inert)
{
    m_inert = inert;
    // The mouse attribute hands clicks on to the parent instead of disabling the button, so
    // isEnabled() stays true and isInert() is the state to ask.
    setAttribute(Qt::WA_TransparentForMouseEvents, inert);
    setCursor(inert ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

// Draws into a box taken as square: w serves for heights too. The painter is saved and restored,
// so callers need not reset pen, brush or hints afterwards.
void DacPlayerGlyphButton::paintGlyph(QPainter &p, const QRectF &b, DacPlayerGlyph glyph, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = b.width();
    const double x = b.x();
    const double y = b.y();
    // Strokes grow with the box but stay at least 1.6 wide: a box of 24 gives 2, while below 19.2
    // the minimum holds.
    QPen pen(color, std::max(1.6, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (glyph) {
    case DacPlayerGlyph::close: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(x + w * 0.22, y + w * 0.38);
        path.lineTo(x + w * 0.5, y + w * 0.64);
        path.lineTo(x + w * 0.78, y + w * 0.38);
        p.drawPath(path);
        break;
    }
    case DacPlayerGlyph::previous:
    case DacPlayerGlyph::next: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const bool next = glyph == DacPlayerGlyph::next;
        QPainterPath tri;
        const double l = x + w * 0.22, r = x + w * 0.70, t = y + w * 0.22, bt = y + w * 0.78;
        if (next) {
            tri.moveTo(l, t);
            tri.lineTo(r, y + w / 2);
            tri.lineTo(l, bt);
        } else {
            // Mirrors the next triangle inside the box: with l at x + 0.22w, x + w - l + x comes
            // to x + 0.78w. The tip lands at x + 0.30w, where the bar ends.
            tri.moveTo(x + w - l + x, t);
            tri.lineTo(x + w - r + x, y + w / 2);
            tri.lineTo(x + w - l + x, bt);
        }
        tri.closeSubpath();
        p.drawPath(tri);
        const double barX = next ? x + w * 0.70 : x + w * 0.20;
        p.drawRoundedRect(QRectF(barX, t, w * 0.10, bt - t), w * 0.04, w * 0.04);
        break;
    }
    case DacPlayerGlyph::play: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath tri;
        tri.moveTo(x + w * 0.34, y + w * 0.24);
        tri.lineTo(x + w * 0.78, y + w * 0.5);
        tri.lineTo(x + w * 0.34, y + w * 0.76);
        tri.closeSubpath();
        p.drawPath(tri);
        break;
    }
    case DacPlayerGlyph::pause:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(x + w * 0.28, y + w * 0.24, w * 0.14, w * 0.52), w * 0.04, w * 0.04);
        p.drawRoundedRect(QRectF(x + w * 0.58, y + w * 0.24, w * 0.14, w * 0.52), w * 0.04, w * 0.04);
        break;
    case DacPlayerGlyph::speaker:
    case DacPlayerGlyph::speakerOff: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath body;
        body.moveTo(x + w * 0.14, y + w * 0.38);
        body.lineTo(x + w * 0.30, y + w * 0.38);
        body.lineTo(x + w * 0.50, y + w * 0.20);
        body.lineTo(x + w * 0.50, y + w * 0.80);
        body.lineTo(x + w * 0.30, y + w * 0.62);
        body.lineTo(x + w * 0.14, y + w * 0.62);
        body.closeSubpath();
        p.drawPath(body);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (glyph == DacPlayerGlyph::speaker) {
            // drawArc counts in sixteenths of a degree from three o'clock, so both waves run from
            // -50 to +50 degrees and open away from the speaker body.
            p.drawArc(QRectF(x + w * 0.40, y + w * 0.32, w * 0.30, w * 0.36), -50 * 16, 100 * 16);
            p.drawArc(QRectF(x + w * 0.38, y + w * 0.20, w * 0.46, w * 0.60), -50 * 16, 100 * 16);
        } else {
            p.drawLine(QPointF(x + w * 0.62, y + w * 0.38), QPointF(x + w * 0.86, y + w * 0.62));
            p.drawLine(QPointF(x + w * 0.86, y + w * 0.38), QPointF(x + w * 0.62, y + w * 0.62));
        }
        break;
    }
    case DacPlayerGlyph::favorite:
        FavoriteStateIcon::paint(p, b.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12), false, color);
        break;
    case DacPlayerGlyph::more:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(x + w * (0.28 + 0.22 * i), y + w / 2), w * 0.07, w * 0.07);
        break;
    }
    p.restore();
}

void DacPlayerGlyphButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The filled look returns early, so neither the hover circle nor the inert dimming below
    // applies to it. Its glyph takes half the circle: a side of 64 leaves r at 62 and the glyph at
    // 31.
    if (m_filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? QColor(230, 230, 230) : kWhite);
        p.drawEllipse(r);
        const double g = r.width() * 0.5;
        paintGlyph(p, QRectF(r.center().x() - g / 2, r.center().y() - g / 2, g, g), m_glyph, QColor::fromRgba(0xFF14181D));
        return;
    }
    if (!m_inert && (isDown() || underMouse())) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? kPressed : kHover);
        p.drawEllipse(r);
    }
    const double g = r.width() * 0.66;
    QColor color = kWhite;
    if (m_inert)
        color.setAlphaF(0.38);
    paintGlyph(p, QRectF(r.center().x() - g / 2, r.center().y() - g / 2, g, g), m_glyph, color);
}

// ---- Slider.

DacPlayerSlider::DacPlayerSlider(double keyStep, bool wheel, QWidget *parent)
    : QWidget(parent)
    , m_keyStep(keyStep)
    , m_wheel(wheel)
    , m_wheelFinish(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(28);
    setCursor(Qt::PointingHandCursor);
    // A further notch restarts this timer, so a run of notches less than 300 ms apart ends in a
    // single finished, with the value held when the timer fires.
    m_wheelFinish->setSingleShot(true);
    m_wheelFinish->setInterval(300);
    connect(m_wheelFinish, &QTimer::timeout, this, [this] { Q_EMIT finished(m_value); });
}

void DacPlayerSlider::setValue(double value)
{
    value = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0);
    // qFuzzyCompare is relative and of no use next to 0, so both sides are shifted by 1. A value
    // equal within that tolerance causes no repaint.
    if (qFuzzyCompare(value + 1, m_value + 1))
        return;
    m_value = value;
    update();
}

void DacPlayerSlider::setInteractive(bool interactive)
{
    if (m_interactive == interactive)
        return;
    m_interactive = interactive;
    // A drag under way ends here without a finished signal, since the later release finds
    // m_pressed false.
    m_pressed = false;
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
}

QRectF DacPlayerSlider::trackRect() const
{
    // 7 is the knob's largest radius in paintEvent, so the knob stays inside the widget at both
    // ends. At a width of 240 the track runs from 7 to 233. The minimum of 1 keeps valueAt from
    // dividing by zero in a very narrow widget.
    const double knob = 7;
    return QRectF(knob, height() / 2.0 - 2, std::max(1.0, width() - 2 * knob), 4);
}

// Takes x measured from the start of the track, so the mouse handlers flip it first in a
// right-to-left layout. At a width of 240, x = 120 gives (120 - 7) / 226 = 0.5; positions past
// either end are clamped.
double DacPlayerSlider::valueAt(double x) const
{
    const QRectF t = trackRect();
    return std::clamp((x - t.left()) / t.width(), 0.0, 1.0);
}

// The step shared by pointer, wheel and keys. changed is emitted even when setValue kept the old
// value, for example while dragging on past the end.
void DacPlayerSlider::moveTo(double value)
{
    setValue(value);
    Q_EMIT changed(m_value);
}

void DacPlayerSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF t = trackRect();
    p.setPen(Qt::NoPen);
    p.setBrush(kTrack);
    p.drawRoundedRect(t, 2, 2);
    QRectF filled = t;
    filled.setWidth(t.width() * m_value);
    if (layoutDirection() == Qt::RightToLeft)
        filled.moveRight(t.right());
    p.setBrush(kWhite);
    p.drawRoundedRect(filled, 2, 2);
    const double cx = layoutDirection() == Qt::RightToLeft ? t.right() - t.width() * m_value : t.left() + t.width() * m_value;
    const double radius = (m_pressed || FocusFrame::shows(this)) ? 7 : 6;
    p.drawEllipse(QPointF(cx, t.center().y()), radius, radius);
}

void DacPlayerSlider::mousePressEvent(QMouseEvent *event)
{
    if (!m_interactive || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    const double x = layoutDirection() == Qt::RightToLeft ? width() - event->position().x() : event->position().x();
    moveTo(valueAt(x));
}

void DacPlayerSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const double x = layoutDirection() == Qt::RightToLeft ? width() - event->position().x() : event->position().x();
    moveTo(valueAt(x));
}

void DacPlayerSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    // Cleared before finished is emitted, so a listener that asks isDragging() already gets false.
    m_pressed = false;
    update();
    Q_EMIT finished(m_value);
}

void DacPlayerSlider::wheelEvent(QWheelEvent *event)
{
    if (!m_interactive || !m_wheel) {
        event->ignore();
        return;
    }
    // Fine wheels and touchpads report parts of a 120-unit notch, so the angle is collected: three
    // events of 50 make 150, which gives one step and leaves 30. The cast rounds toward zero, so
    // negative angles work the same way.
    m_wheelAngle += event->angleDelta().y();
    const int notches = int(m_wheelAngle / 120);
    if (notches != 0) {
        m_wheelAngle -= notches * 120;
        moveTo(m_value + notches * m_keyStep);
        m_wheelFinish->start();
    }
    // Accepted even before a full notch is reached, so that a scroll area around the slider does
    // not scroll meanwhile.
    event->accept();
}

void DacPlayerSlider::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int key = event->key();
    if (!m_interactive || (key != Qt::Key_Left && key != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Right raises the value in a left-to-right layout and lowers it in a right-to-left one; Left
    // does the opposite.
    const double sign = ((key == Qt::Key_Right) != rtl) ? 1.0 : -1.0;
    m_keyMoved = true;
    moveTo(m_value + sign * m_keyStep);
}

void DacPlayerSlider::keyReleaseEvent(QKeyEvent *event)
{
    const int key = event->key();
    // A held key may send auto-repeat releases between its presses; they are passed over so that
    // finished comes once, at the real release. m_keyMoved ties it to a press that moved this
    // slider.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && !event->isAutoRepeat() && m_keyMoved) {
        m_keyMoved = false;
        Q_EMIT finished(m_value);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

// ---- Quality row.

DacQualityRow::DacQualityRow(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
}

void DacQualityRow::setContent(const QString &badge, const QString &detail)
{
    if (badge == m_badge && detail == m_detail)
        return;
    m_badge = badge;
    m_detail = detail;
    // The fixed height follows the same rule as sizeHint, so the row takes no room when both texts
    // are empty. The tooltip holds the whole detail, which paintEvent may cut short.
    setFixedHeight(badge.isEmpty() && detail.isEmpty() ? 0 : 22);
    setToolTip(detail);
    update();
}

QSize DacQualityRow::sizeHint() const
{
    return {200, m_badge.isEmpty() && m_detail.isEmpty() ? 0 : 22};
}

void DacQualityRow::paintEvent(QPaintEvent *)
{
    if (m_badge.isEmpty() && m_detail.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = 0;
    if (!m_badge.isEmpty()) {
        QFont bold = pixelFont(font(), 11, QFont::Bold);
        const double w = QFontMetricsF(bold).horizontalAdvance(m_badge) + 12;
        QRectF box(rtl ? width() - w - 0.5 : 0.5, 1.5, w, height() - 3);
        p.setPen(QPen(QColor(255, 255, 255, 150), 1));
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawRoundedRect(box, 4, 4);
        p.setFont(bold);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, m_badge);
        // With a badge text 28 wide, w is 40 and the detail starts at 49: the box, one pixel for
        // its border and a gap of 8.
        x = w + 1 + (m_detail.isEmpty() ? 0 : 8);
    }
    if (!m_detail.isEmpty()) {
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 178));
        const QRectF area(rtl ? 0 : x, 0, std::max(0.0, width() - x), height());
        // The detail follows the badge: at the area's right end in a right-to-left layout.
        const QString text = QFontMetrics(f).elidedText(m_detail, Qt::ElideRight, int(area.width()));
        p.drawText(area, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text);
    }
}

// ---- Logo.

DacProviderLogo::DacProviderLogo(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(103, 28);
}

void DacProviderLogo::setAsset(const std::optional<QString> &asset)
{
    if (asset == m_asset)
        return;
    m_asset = asset;
    update();
}

void DacProviderLogo::paintEvent(QPaintEvent *)
{
    if (!m_asset)
        return;
    QPainter p(this);
    const QPixmap pixmap = AppAssets::pixmap(*m_asset, size(), devicePixelRatioF());
    if (pixmap.isNull())
        return;
    const QSizeF logical = pixmap.deviceIndependentSize();
    const double scale = std::min(width() / logical.width(), height() / logical.height());
    const QSizeF drawn = logical * scale;
    // The target is in logical units but the source rectangle is in the pixmap's own pixels, hence
    // pixmap.rect() and not the logical size.
    p.drawPixmap(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), pixmap,
                 QRectF(pixmap.rect()));
}
