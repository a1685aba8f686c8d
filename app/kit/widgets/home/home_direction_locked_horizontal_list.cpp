/*
 * Lays built item widgets in a row inside a scroll area and remembers how far each row was
 * scrolled. Every move of the scroll bar stores its value under the storage key and updates the
 * arrows; setItems() rebuilds the row and goes back to the stored value. Arrow clicks go through
 * step() to the SidewaysRow attached in the constructor. The arrows depend on the hover state, the
 * scroll range and the offset, so a change to any of these leads to updateArrows().
 */
#include "kit/widgets/home/home_direction_locked_horizontal_list.h"

#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/home/home_card_style.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

namespace {

// Shared by all lists for the life of the process and held in memory only. Two lists with the same
// key write the same entry.
QHash<QString, int> &offsets()
{
    static QHash<QString, int> stored;
    return stored;
}

class ArrowButton : public QToolButton {
public:
    ArrowButton(bool forward, QWidget *parent)
        : QToolButton(parent)
        , m_forward(forward)
    {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        // Clicking an arrow leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setAutoRaise(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, underMouse() ? 190 : 150));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // Forward points right in a left-to-right layout and left in a right-to-left one; back is
        // the opposite.
        const bool pointsRight = m_forward != (layoutDirection() == Qt::RightToLeft);
        const QRectF icon(7, 7, 18, 18);
        // The asset is drawn pointing right, so the other direction is its mirror image about the
        // icon's centre.
        if (!pointsRight) {
            p.translate(icon.center());
            p.scale(-1, 1);
            p.translate(-icon.center());
        }
        HomeCardStyle::paintIcon(p, this, QStringLiteral("assets/images/svg/radix_chevron_right.svg"), icon, Qt::white);
    }

private:
    bool m_forward;
};

} // namespace

HomeDirectionLockedHorizontalList::HomeDirectionLockedHorizontalList(const QString &storageKey, QWidget *parent)
    : QScrollArea(parent)
    , m_storageKey(storageKey)
    , m_content(new QWidget)
    , m_row(new QHBoxLayout(m_content))
    , m_back(new ArrowButton(false, this))
    , m_forward(new ArrowButton(true, this))
{
    setObjectName(storageKey);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // The content takes the size its row asks for. The scroll area does not resize it, so this is
    // what makes it wider than the viewport and gives the bar a range.
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(m_content);
    m_content->setAutoFillBackground(false);
    m_back->hide();
    m_forward->hide();
    connect(m_back, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_forward, &QToolButton::clicked, this, [this] { step(1); });
    SidewaysRow::attach(this);
    // The scroll bar counts from the leading edge in both reading directions.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        offsets().insert(m_storageKey, value);
        updateArrows();
    });
    // The range can change while the value stays put, as when items are added, and the arrows must
    // follow that too.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateArrows(); });
}

void HomeDirectionLockedHorizontalList::setItems(int count, const ItemBuilder &builder, int separatorWidth, const QMargins &insets)
{
    // Read before the old items go: a shrinking range can pull the bar back, and its handler would
    // then overwrite the stored offset.
    const int keep = offsets().value(m_storageKey, 0);
    // The widgets are deleted here because deleting a layout item does not delete its widget. The
    // loop below clears what the layout still holds, such as the gaps.
    for (QWidget *item : std::as_const(m_items))
        delete item;
    m_items.clear();
    while (QLayoutItem *item = m_row->takeAt(0))
        delete item;
    m_row->setContentsMargins(insets);
    m_count = std::max(0, count);
    for (int i = 0; i < m_count; ++i) {
        // Gaps go only between items: three items get two, and the outer space comes from the
        // insets.
        if (i > 0)
            m_row->addSpacing(separatorWidth);
        // The list owns what the builder returns and deletes it at the next setItems(), so callers
        // must not keep these pointers across a rebuild. A missing builder or a null result
        // becomes an empty widget, which keeps the indexes of itemAt() in step with the builder's.
        QWidget *item = builder ? builder(i) : nullptr;
        if (!item)
            item = new QWidget;
        m_items.append(item);
        m_row->addWidget(item, 0, Qt::AlignTop);
    }
    // The bar's maximum comes from the content's size and setOffset() clamps to it, so the content
    // is sized first.
    m_content->adjustSize();
    setOffset(keep);
    updateArrows();
}

QWidget *HomeDirectionLockedHorizontalList::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

int HomeDirectionLockedHorizontalList::offset() const
{
    return horizontalScrollBar()->value();
}

void HomeDirectionLockedHorizontalList::setOffset(int offset)
{
    QScrollBar *bar = horizontalScrollBar();
    // With a maximum of 500, a request for 620 ends at 500 and one for -10 at 0.
    bar->setValue(std::clamp(offset, 0, bar->maximum()));
}

void HomeDirectionLockedHorizontalList::step(int direction)
{
    SidewaysRow::of(this)->movePage(direction);
}

void HomeDirectionLockedHorizontalList::enterEvent(QEnterEvent *event)
{
    QScrollArea::enterEvent(event);
    m_hovered = true;
    updateArrows();
}

void HomeDirectionLockedHorizontalList::leaveEvent(QEvent *event)
{
    QScrollArea::leaveEvent(event);
    m_hovered = false;
    updateArrows();
}

void HomeDirectionLockedHorizontalList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A new size changes the scroll range and also where the trailing arrow sits.
    updateArrows();
}

void HomeDirectionLockedHorizontalList::updateArrows()
{
    const QScrollBar *bar = horizontalScrollBar();
    const bool canScroll = bar->maximum() > 0;
    const int at = offset();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // At offset 0 there is nothing to go back to, and at the maximum nothing ahead, so the
    // matching arrow hides.
    const bool showBack = m_hovered && canScroll && at > 0;
    const bool showForward = m_hovered && canScroll && at < bar->maximum();
    // The back arrow sits at the leading edge.
    m_back->setVisible(showBack);
    m_forward->setVisible(showForward);
    // In a 600 x 200 list the arrows sit at y = (200 - 32) / 2 = 84, one at x = 4 and the other at
    // 600 - 32 - 4 = 564. They swap sides right to left.
    const int y = (height() - m_back->height()) / 2;
    (rtl ? m_forward : m_back)->move(4, y);
    (rtl ? m_back : m_forward)->move(width() - m_back->width() - 4, y);
    // The arrows are siblings of the viewport and must stay above it to be seen and clicked.
    m_back->raise();
    m_forward->raise();
}
