/*
 * Draws one line of text and, when it is wider than the widget, scrolls it in an endless loop.
 * restart() is the single place that decides whether to scroll; changes of text, size, font and
 * visibility lead to it. The animation writes m_offset, and paintEvent() turns that into the
 * position of two copies of the text.
 */
#include "presentation/widgets/common/marquee_label.h"

#include "presentation/theme/theme_palette.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

namespace {
constexpr int kGap = 48;
constexpr double kPixelsPerSecond = 36.0;
constexpr int kPauseMs = 1500;
} // namespace

MarqueeLabel::MarqueeLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_animation(new QVariantAnimation(this))
{
    setAccessibleName(text);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toDouble();
        update();
    });
}

void MarqueeLabel::setText(const QString &text)
{
    // Setting the same text again must not throw a running scroll back to its start.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    restart();
}

void MarqueeLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

bool MarqueeLabel::isScrolling() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

int MarqueeLabel::textWidth() const
{
    return fontMetrics().horizontalAdvance(m_text);
}

QSize MarqueeLabel::sizeHint() const
{
    return QSize(textWidth(), fontMetrics().height());
}

QSize MarqueeLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout make the label narrower than its text, which is when it
    // scrolls.
    return QSize(0, fontMetrics().height());
}

void MarqueeLabel::restart()
{
    m_animation->stop();
    m_offset = 0;
    const int cycle = textWidth() + kGap;
    // A hidden label does not animate; showEvent() calls here again once it is visible.
    if (isVisible() && textWidth() > width() && width() > 0) {
        // A 200 px text gives a cycle of 248 px and 6888 ms of travel; with the pause, one pass
        // lasts 8388 ms and hold is about 0.18.
        const int travelMs = int(cycle * 1000.0 / kPixelsPerSecond);
        // Hold still at the start of each pass, then move one cycle.
        const double hold = double(kPauseMs) / double(kPauseMs + travelMs);
        m_animation->setDuration(kPauseMs + travelMs);
        m_animation->setKeyValues({{0.0, 0.0}, {hold, 0.0}, {1.0, double(cycle)}});
        m_animation->start();
    }
    update();
}

void MarqueeLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    restart();
}

void MarqueeLabel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restart();
}

void MarqueeLabel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void MarqueeLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        restart();
}

void MarqueeLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(m_color.isValid() ? m_color : ThemePalette::of(this).primaryText);
    const int w = textWidth();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (w <= width()) {
        p.drawText(rect(), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), m_text);
        return;
    }
    const int cycle = w + kGap;
    // Right-to-left text starts with its right end at the label's right edge and moves right.
    const double start = rtl ? width() - w + m_offset : -m_offset;
    const int direction = rtl ? 1 : -1;
    Q_UNUSED(direction)
    const QRectF first(start, 0, w, height());
    p.drawText(first, Qt::AlignVCenter | Qt::AlignLeft, m_text);
    // The second copy trails by one cycle, so at the end of a pass it stands where the first began
    // and the jump back to offset 0 is not seen.
    p.drawText(first.translated(rtl ? -cycle : cycle, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
