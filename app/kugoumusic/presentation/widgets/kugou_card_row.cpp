/*
 * Lays cards side by side in a sideways scrolling area and floats two round arrow buttons over its
 * edges. The arrows are children of the scroll area rather than of the strip inside it, so they
 * stay put while the cards move. A click goes through step() to the SidewaysRow attached in the
 * constructor, and the scroll bar's changes come back to updateArrows(), which also runs on hover
 * and resize.
 */
#include "kugoumusic/presentation/widgets/kugou_card_row.h"

#include "kit/widgets/common/sideways_row.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include <functional>

namespace {

// A round arrow button over the row's edge.
class RowArrow : public QWidget {
public:
    RowArrow(bool towardsEnd, std::function<void()> clicked, QWidget *parent)
        : QWidget(parent)
        , m_towardsEnd(towardsEnd)
        , m_clicked(std::move(clicked))
    {
        setObjectName(towardsEnd ? QStringLiteral("kugou-row-next") : QStringLiteral("kugou-row-previous"));
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        // An explicit hide keeps the arrow hidden when its parent is shown; updateArrows() decides
        // from then on.
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // An exclusive or: the end arrow points right in a left-to-right layout and left in a
        // right-to-left one, the start arrow the other way round.
        const bool pointsRight = m_towardsEnd != (layoutDirection() == Qt::RightToLeft);
        const double dx = pointsRight ? 3 : -3;
        const QPointF c = QRectF(rect()).center();
        painter.drawPolyline(QPolygonF({c + QPointF(-dx, -6), c + QPointF(dx, 0), c + QPointF(-dx, 6)}));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing outside the button abandons the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_clicked)
            m_clicked();
    }

private:
    bool m_towardsEnd;
    std::function<void()> m_clicked;
};

} // namespace

KugouCardRow::KugouCardRow(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("kugou-card-row"));
    // Both arrows must exist before the connections below, because updateArrows() uses them
    // unchecked.
    m_previous = new RowArrow(false, [this] { step(-1); }, this);
    m_next = new RowArrow(true, [this] { step(1); }, this);
    SidewaysRow::attach(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &KugouCardRow::updateArrows);
    // New cards or a new width can open or close the way to the end without the value moving.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &KugouCardRow::updateArrows);
}

KugouCardRow *KugouCardRow::holding(const QList<QWidget *> &cards, int height, QWidget *parent)
{
    auto *row = new KugouCardRow(parent);
    auto *strip = new QWidget;
    auto *line = new QHBoxLayout(strip);
    line->setContentsMargins(14, 0, 14, 0);
    line->setSpacing(12);
    for (QWidget *card : cards)
        line->addWidget(card);
    // Takes the spare width, so a few cards stay together at the reading start instead of being
    // spread out.
    line->addStretch(1);
    row->holdTransparent(strip);
    row->setWidgetResizable(true);
    row->setFixedHeight(height);
    return row;
}

void KugouCardRow::holdTransparent(QWidget *inner)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    // Takes ownership of inner and turns its fill on, so the reset has to come after this call.
    setWidget(inner);
    // The scroll area fills its widget; the page's backdrop shows through instead.
    inner->setAutoFillBackground(false);
}

void KugouCardRow::step(int direction)
{
    SidewaysRow::of(this)->movePage(direction);
}

void KugouCardRow::updateArrows()
{
    QScrollBar *bar = horizontalScrollBar();
    // The scroll bar counts from the reading start in both directions.
    m_previous->setVisible(m_hovered && bar->value() > bar->minimum());
    // When all the cards fit, minimum equals maximum and neither arrow shows. With a range of 0 to
    // 300, value 0 shows only the end arrow, 150 both and 300 only the start arrow.
    m_next->setVisible(m_hovered && bar->value() < bar->maximum());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int y = (height() - m_next->height()) / 2;
    const int startX = 8;
    // In a row 600 wide the 32 px arrow starts at 560, leaving the same 8 px margin as at the
    // other edge.
    const int endX = width() - 8 - m_next->width();
    m_previous->move(rtl ? endX : startX, y);
    m_next->move(rtl ? startX : endX, y);
    m_previous->raise();
    m_next->raise();
}

void KugouCardRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    updateArrows();
    QScrollArea::enterEvent(event);
}

void KugouCardRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    updateArrows();
    QScrollArea::leaveEvent(event);
}

void KugouCardRow::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so the scroll range already fits the new size when the arrows are
    // judged.
    QScrollArea::resizeEvent(event);
    updateArrows();
}
