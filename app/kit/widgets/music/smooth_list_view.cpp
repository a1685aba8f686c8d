#include "kit/widgets/music/smooth_list_view.h"

#include "core/utils/memory_release.h"
#include "kit/widgets/common/artwork_resolver.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

SmoothListView::SmoothListView(QWidget *parent)
    : QListView(parent)
    , m_wheel(new QVariantAnimation(this))
{
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAttribute(Qt::WA_Hover);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setUniformItemSizes(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    m_wheel->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_wheel, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
    connect(&ArtworkNotifier::instance(), &ArtworkNotifier::imageReady, viewport(), qOverload<>(&QWidget::update));
    // The rows and covers that scrolled away are freed; their memory goes back once the list rests.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [] { MemoryRelease::releaseWhenSettled(); });
}

void SmoothListView::setListLayout()
{
    m_columns = 0;
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setGridSize(QSize());
    setSpacing(0);
    setViewportMargins(0, 0, 0, 0);
    updateGeometries();
}

void SmoothListView::setGridLayout(int columns, double aspect, int horizontalSpacing, int verticalSpacing, int sidePadding)
{
    m_columns = columns;
    m_aspect = aspect;
    m_hSpacing = horizontalSpacing;
    m_vSpacing = verticalSpacing;
    m_sidePadding = sidePadding;
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(0);
    relayoutGrid();
}

void SmoothListView::setMaximumCellWidth(int px)
{
    m_maxCellWidth = px;
    relayoutGrid();
}

void SmoothListView::relayoutGrid()
{
    if (m_columns <= 0)
        return;
    setViewportMargins(m_sidePadding, 8, m_sidePadding, 0);
    const int available = viewport()->width();
    // A wide view adds columns rather than growing its cells past their widest.
    int columns = m_columns;
    if (m_maxCellWidth > 0)
        columns = std::max(columns, (available + m_hSpacing + m_maxCellWidth + m_hSpacing - 1) / (m_maxCellWidth + m_hSpacing));
    m_shownColumns = columns;
    // Cells take the width less the gaps between columns. Each grid slot holds a cell and a gap,
    // and the row must hold every slot whole: the view wraps an item whose slot would pass the
    // right edge.
    const int cellWidth = std::max(40, (available - (columns - 1) * m_hSpacing) / columns);
    const int cellHeight = int(cellWidth / m_aspect);
    const QSize cell(cellWidth, cellHeight);
    const int slotWidth = std::max(cellWidth, (available - 1) / columns);
    setGridSize(QSize(slotWidth, cellHeight + m_vSpacing));
    if (cell != m_cell) {
        m_cell = cell;
        Q_EMIT cellSizeChanged(cell);
    }
}

void SmoothListView::setBottomInset(int px)
{
    if (px == m_bottomInset)
        return;
    m_bottomInset = px;
    updateGeometries();
}

void SmoothListView::setListMargins(int left, int top, int right, int bottom)
{
    setViewportMargins(left, top, right, 0);
    setBottomInset(bottom);
}

void SmoothListView::updateGeometries()
{
    QListView::updateGeometries();
    // The bottom inset is scroll room past the last row, not a margin of the view.
    QScrollBar *bar = verticalScrollBar();
    if (m_bottomInset > 0 && model() && model()->rowCount(rootIndex()) > 0 && verticalScrollMode() == ScrollPerPixel)
        bar->setRange(0, std::max(0, contentsSize().height() + m_bottomInset - viewport()->height()));
}

void SmoothListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    relayoutGrid();
}

void SmoothListView::scrollToOffset(int offset, int durationMs)
{
    QScrollBar *bar = verticalScrollBar();
    const int target = std::clamp(offset, bar->minimum(), bar->maximum());
    m_wheel->stop();
    m_wheelTarget = target;
    if (durationMs <= 0) {
        bar->setValue(target);
        return;
    }
    m_wheel->setEasingCurve(QEasingCurve::InOutCubic);
    m_wheel->setDuration(durationMs);
    m_wheel->setStartValue(bar->value());
    m_wheel->setEndValue(target);
    m_wheel->start();
}

void SmoothListView::wheelEvent(QWheelEvent *event)
{
    // Trackpads send pixel deltas and scroll as they come; wheels ease to the new target.
    QScrollBar *bar = verticalScrollBar();
    if (!event->pixelDelta().isNull()) {
        m_wheel->stop();
        bar->setValue(bar->value() - event->pixelDelta().y());
        event->accept();
        return;
    }
    const int steps = event->angleDelta().y();
    if (steps == 0) {
        QListView::wheelEvent(event);
        return;
    }
    const int from = m_wheel->state() == QAbstractAnimation::Running ? m_wheelTarget : bar->value();
    m_wheelTarget = std::clamp(from - steps * 96 / 120, bar->minimum(), bar->maximum());
    m_wheel->stop();
    m_wheel->setEasingCurve(QEasingCurve::OutCubic);
    m_wheel->setDuration(160);
    m_wheel->setStartValue(bar->value());
    m_wheel->setEndValue(m_wheelTarget);
    m_wheel->start();
    event->accept();
}

void SmoothListView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT activatedRow(currentIndex().row());
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && !currentIndex().isValid() && model() && model()->rowCount() > 0) {
        setCurrentIndex(model()->index(0, 0));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void SmoothListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    QScrollBar *bar = verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - 200)
        Q_EMIT nearEnd();
}
