/*
 * Draws buttons whose content comes from a callback, and a timer-driven busy arc. The button
 * paints its hover or pressed shape first and then hands the same painter to the callback. Hover
 * changes and setters only request a repaint; paintEvent reads the state afresh.
 */
#include "screens/lyrics/lyrics_button.h"

#include "kit/theme/player_palette.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

LyricsButton::LyricsButton(Painter painter, QWidget *parent)
    : QAbstractButton(parent)
    , m_painter(std::move(painter))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // A dimmed or disabled button still takes its clicks, so they never close the page.
    setAttribute(Qt::WA_NoMousePropagation);
}

void LyricsButton::setContentOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void LyricsButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PlayerPalette palette;
    if (isEnabled() && (isDown() || underMouse() || FocusFrame::shows(this))) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? palette.buttonPressed : palette.buttonHover);
        if (m_round)
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        else
            p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    // Set after the hover shape, so only the content is dimmed.
    p.setOpacity(m_opacity);
    if (m_painter)
        m_painter(p, this);
}

void LyricsButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void LyricsButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void LyricsButton::keyPressEvent(QKeyEvent *event)
{
    // Keys that the helper does not take go to the base class, which handles Space.
    if (!FocusFrame::clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

LyricsSpinner::LyricsSpinner(QColor color, QWidget *parent, int inset)
    : QWidget(parent)
    , m_color(color)
    , m_inset(inset)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 24 degrees every 40 ms make a full turn in 15 ticks, or 600 ms.
        m_angle = (m_angle + 24) % 360;
        update();
    });
}

void LyricsSpinner::setColor(QColor color)
{
    m_color = color;
    update();
}

void LyricsSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_color, std::max(2.0, width() / 12.0), Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise. The negated start turns the arc
    // clockwise, and 270 leaves a quarter open.
    p.drawArc(QRectF(rect()).adjusted(m_inset, m_inset, -m_inset, -m_inset), -m_angle * 16, 270 * 16);
}
