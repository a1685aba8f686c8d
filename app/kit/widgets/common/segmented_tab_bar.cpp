/*
 * Draws a row of segments with a sliding highlight and lays out swipeable pages, both from a
 * fractional index that an animation moves towards a whole one. In both classes setCurrentIndex()
 * changes the whole index and emits currentChanged at once, without waiting for the slide to end.
 * SwipePageView also filters its pages' mouse events, turning a horizontal drag into a fractional
 * position and the release into a target page. Neither class refers to the other, so keeping them
 * in step is up to their owner.
 */
#include "kit/widgets/common/segmented_tab_bar.h"

#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

SegmentedTabBar::SegmentedTabBar(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
    , m_labels(labels)
    , m_animation(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_animation->setDuration(220);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_highlight = v.toDouble();
        update();
    });
}

void SegmentedTabBar::setLabels(const QStringList &labels)
{
    m_labels = labels;
    // A shorter list pulls the index back: current 3 with two labels becomes 1, and an empty list
    // gives 0. The inner max keeps the upper bound from falling below the lower one. No
    // currentChanged is emitted.
    m_current = std::clamp(m_current, 0, std::max(0, int(labels.size()) - 1));
    m_highlight = m_current;
    updateGeometry();
    update();
}

void SegmentedTabBar::setCurrentIndex(int index)
{
    // The arrow keys rely on this range check: at either end they stop instead of wrapping.
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    m_current = index;
    m_animation->stop();
    // Starting from where the highlight stands lets a change in mid-slide go on without a jump.
    m_animation->setStartValue(m_highlight);
    m_animation->setEndValue(double(index));
    m_animation->start();
    Q_EMIT currentChanged(index);
}

QSize SegmentedTabBar::sizeHint() const
{
    const QFontMetrics fm(ThemePalette::of(this).buttonFont());
    int widest = 0;
    for (const QString &label : m_labels)
        widest = std::max(widest, fm.horizontalAdvance(label));
    // Every segment is as wide as the widest label needs: three labels, the widest 60 px, give 3 *
    // (60 + 32) + 8 = 284.
    return QSize(int(m_labels.size()) * (widest + 32) + 8, 40);
}

// Takes a fractional index, so the highlight can lie between two segments. With a width of 308 and
// three segments, w is 100 and index 0.5 starts at x = 54, or at 154 in a right-to-left layout.
QRectF SegmentedTabBar::segmentRect(double index) const
{
    // Counting at least one segment avoids a division by zero when there are no labels.
    const int n = std::max<int>(1, int(m_labels.size()));
    const double w = (width() - 8.0) / n;
    // Segments run right to left in a right-to-left layout.
    const double visual = layoutDirection() == Qt::RightToLeft ? (n - 1 - index) : index;
    return QRectF(4 + visual * w, 4, w, height() - 8);
}

void SegmentedTabBar::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.surfaceAlt);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    if (m_labels.isEmpty())
        return;
    const QRectF h = segmentRect(m_highlight);
    painter.setBrush(p.accent);
    painter.drawRoundedRect(h, h.height() / 2, h.height() / 2);
    painter.setFont(p.buttonFont());
    for (int i = 0; i < m_labels.size(); ++i) {
        // The text colour flips halfway through the slide: with the highlight at 0.6, label 0 has
        // closeness 0.4 and stays secondary, while label 1 has 0.6 and takes the colour meant for
        // the accent.
        const double closeness = std::max(0.0, 1.0 - std::abs(m_highlight - i));
        painter.setPen(closeness > 0.5 ? p.onAccent : p.secondaryText);
        painter.drawText(segmentRect(i), Qt::AlignCenter, m_labels.at(i));
    }
    if (FocusFrame::shows(this)) {
        painter.setPen(QPen(p.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1, height() / 2.0 - 1);
    }
}

void SegmentedTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the release point counts; one outside the segments selects nothing.
    for (int i = 0; i < m_labels.size(); ++i)
        if (segmentRect(i).contains(event->position()))
            setCurrentIndex(i);
}

void SegmentedTabBar::keyPressEvent(QKeyEvent *event)
{
    // The arrows follow what is seen: in a right-to-left layout the lower index lies to the right,
    // so the right arrow steps down.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Right)
        setCurrentIndex(m_current + (rtl ? -1 : 1));
    else if (event->key() == Qt::Key_Left)
        setCurrentIndex(m_current + (rtl ? 1 : -1));
    else
        QWidget::keyPressEvent(event);
}

SwipePageView::SwipePageView(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(260);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toDouble();
        layoutPages();
    });
}

void SwipePageView::addPage(QWidget *page)
{
    page->setParent(this);
    // The filter sits on the page itself, so mouse events over a child count only if the child
    // lets them propagate.
    page->installEventFilter(this);
    m_pages.append(page);
    // setParent() hides a widget, so the page is shown again; layoutPages() then hides it if it is
    // a full width or more away.
    page->show();
    layoutPages();
}

void SwipePageView::setCurrentIndex(int index, bool animated)
{
    if (index < 0 || index >= m_pages.size())
        return;
    // Choosing the current page again still runs the slide below, which brings the pages back
    // after a short drag, but emits no change.
    const bool changed = index != m_current;
    m_current = index;
    m_animation->stop();
    if (animated) {
        m_animation->setStartValue(m_position);
        m_animation->setEndValue(double(index));
        m_animation->start();
    } else {
        m_position = index;
        layoutPages();
    }
    if (changed)
        Q_EMIT currentChanged(index);
}

void SwipePageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

void SwipePageView::layoutPages()
{
    const int w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_pages.size(); ++i) {
        // With a width of 400 and position 0.25, page 0 stands at -100 and page 1 at 300; right to
        // left, they stand at 100 and -300.
        const double offset = (i - m_position) * w * (rtl ? -1 : 1);
        QWidget *page = m_pages.at(i);
        // Pages more than one width away are not painted at all.
        page->setVisible(std::abs(i - m_position) < 1.0);
        page->setGeometry(int(std::lround(offset)), 0, w, height());
    }
    // Resizing or adding a page lays out again without a signal, as the position is the same. The
    // new value is recorded first, so a slot that causes another layout does not get it twice.
    if (m_position != m_shownPosition) {
        m_shownPosition = m_position;
        Q_EMIT positionChanged(m_position);
    }
}

bool SwipePageView::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            m_pressPos = e->globalPosition();
            // The drag is measured from the position at the press, which may be a fraction if a
            // slide is running. The press itself goes on to the page.
            m_pressPosition = m_position;
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!(e->buttons() & Qt::LeftButton) || width() <= 0)
            break;
        // Global coordinates are needed because the page moves under the pointer during the drag,
        // which would shift local ones.
        const QPointF delta = e->globalPosition() - m_pressPos;
        // A drag starts past 12 px and only when clearly horizontal: 30 across and 10 down starts
        // it, 30 across and 20 down does not. Once started, it lasts until the release whatever
        // its direction.
        if (!m_dragging && std::abs(delta.x()) > 12 && std::abs(delta.x()) > 2 * std::abs(delta.y()))
            m_dragging = true;
        if (m_dragging) {
            const double sign = layoutDirection() == Qt::RightToLeft ? 1.0 : -1.0;
            m_animation->stop();
            // Dragging 100 px to the left from page 1 in a view 400 wide gives 1.25, or 0.75 right
            // to left. The clamp stops the drag at the first and last page.
            m_position = std::clamp(m_pressPosition + sign * delta.x() / width(), 0.0, double(m_pages.size() - 1));
            layoutPages();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            const double moved = m_position - m_pressPosition;
            // A swipe moves one page at most, counted from the page nearest to the press: from 1,
            // a release at 1.25 goes to 2, and one at 1.15 goes back to 1.
            int target = int(std::lround(m_pressPosition));
            if (moved > 0.2)
                target = std::min(int(m_pages.size()) - 1, target + 1);
            else if (moved < -0.2)
                target = std::max(0, target - 1);
            setCurrentIndex(target);
            // Consumed, so the page does not take the end of a swipe for a click.
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
