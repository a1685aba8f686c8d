/*
 * Measures the text once the label is visible and, if it is too wide, runs a loop of pause and
 * pass. The single-shot timer holds the pause, its timeout starts the animation, and the
 * animation's end resets the offset and starts the timer again. The offset that the animation
 * writes is what painting uses to place the strip. Hiding stops both, and showing resumes from the
 * pause.
 */
#include "kit/widgets/common/marquee_label.h"

#include "kit/theme/theme_palette.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>

MarqueeLabel::MarqueeLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_timer(new QTimer(this))
    , m_animation(new QVariantAnimation(this))
{
    setAccessibleName(text);
    m_timer->setSingleShot(true);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toDouble();
        update();
    });
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_isScrolling || !attached())
            return;
        m_animation->stop();
        m_animation->setStartValue(0.0);
        // A text 250 px wide ends at 300, the point where the second copy stands exactly where the
        // first one began, so the reset to 0 is not visible.
        m_animation->setEndValue(double(m_textWidth + kGap));
        m_animation->setDuration(passDurationMs());
        m_animation->start();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!attached())
            return;
        m_offset = 0;
        update();
        _startScrolling();
    });
}

void MarqueeLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // Both are stopped before the state is cleared, so a pass sized for the old text can't go on
    // moving the new one.
    m_timer->stop();
    m_animation->stop();
    m_offset = 0;
    m_isScrolling = false;
    m_measured = false;
    updateGeometry();
    update();
    // Laid out already: measured now, as the next frame would; otherwise once shown.
    if (attached())
        _calculateWidthAndStartScrolling();
}

void MarqueeLabel::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void MarqueeLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

bool MarqueeLabel::isScrolling() const
{
    return m_isScrolling && isVisible();
}

bool MarqueeLabel::isPassRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

bool MarqueeLabel::isWaitingForPass() const
{
    return m_timer->isActive();
}

int MarqueeLabel::passDurationMs() const
{
    // Grows with the text so that the speed stays the same: 250 px of text gives (250 + 50) * 30 =
    // 9000 ms.
    return (m_textWidth + kGap) * kMsPerPixel;
}

QSize MarqueeLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height());
}

QSize MarqueeLabel::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the label below its text, which is what makes scrolling
    // possible.
    return QSize(0, fontMetrics().height());
}

void MarqueeLabel::_calculateWidthAndStartScrolling()
{
    m_measured = true;
    m_textWidth = fontMetrics().horizontalAdvance(m_text);
    // A text exactly as wide as the label fits and stands still.
    if (m_textWidth > width() && attached()) {
        m_isScrolling = true;
        update();
        _startScrolling();
    }
}

void MarqueeLabel::_startScrolling()
{
    if (!m_isScrolling || !attached())
        return;
    m_timer->stop();
    m_timer->start(m_pauseMs);
}

void MarqueeLabel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_measured) {
        // After the first frame, when the label has its laid-out width.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the label may have been hidden, or measured by setText, before
            // this queued call runs.
            if (!m_measured && attached())
                _calculateWidthAndStartScrolling();
        });
    } else if (m_isScrolling && !isPassRunning()) {
        // The text was measured before an earlier hide, so the loop restarts with a full pause and
        // no new measuring.
        m_offset = 0;
        _startScrolling();
    }
}

void MarqueeLabel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Detached: nothing moves until the label is shown again.
    m_timer->stop();
    // Stopping midway does not emit finished, so no new pause is started from here.
    m_animation->stop();
    m_offset = 0;
}

void MarqueeLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(m_color.isValid() ? m_color : ThemePalette::of(this).primaryText);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (!m_isScrolling) {
        // Left and right are the leading and trailing ends, mirrored right to left (unless absolute).
        Qt::Alignment h = m_alignment & Qt::AlignHorizontal_Mask;
        // With no horizontal flag set, or AlignAbsolute alone, the leading edge is used.
        if (!(h & ~Qt::AlignAbsolute))
            h |= Qt::AlignLeading;
        // visualAlignment has already mirrored the side, and AlignAbsolute keeps drawText from
        // mirroring it a second time.
        h = QStyle::visualAlignment(layoutDirection(), h) | Qt::AlignAbsolute;
        p.drawText(rect(), Qt::AlignVCenter | h, fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
        return;
    }
    // The strip: title, gap, title; right to left it starts at the right edge and moves right.
    const int w = m_textWidth;
    const int cycle = w + kGap;
    // Right to left, a label of 200 px with 250 px of text starts at -50, so the text's right edge
    // meets the label's; the growing offset then moves it right.
    const double start = rtl ? width() - w + m_offset : -m_offset;
    const QRectF first(start, 0, w + 1, height());
    p.drawText(first, Qt::AlignVCenter | Qt::AlignLeft, m_text);
    // The second copy follows on the side the strip comes in from: one cycle to the right, or to
    // the left in a right-to-left layout.
    p.drawText(first.translated(rtl ? -cycle : cycle, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
