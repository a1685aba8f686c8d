/*
 * Supplies the parts of a storage browser page: a list of file and folder rows, a breadcrumb
 * strip, a body that shows one state at a time, a timed play mark and painted bar buttons. A
 * listing passes through the list view into the model, and the delegate reads each row back from
 * there to paint it; taps leave as a row number. Highlight and busy marks live in the model, so a
 * change to them repaints single rows and leaves the listing alone. Rows and breadcrumbs work out
 * their right-to-left positions by hand.
 */
#include "presentation/screens/storage/storage_browser_widgets.h"

#include "generated/l10n/app_localizations.h"
#include "core/utils/monotonic_clock.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/common/common_state_widgets.h"
#include "presentation/widgets/common/paint_cache.h"
#include "presentation/widgets/common/pull_to_refresh.h"
#include "presentation/widgets/common/sideways_row.h"
#include "presentation/widgets/music/music_item_widget.h"
#include "presentation/widgets/music/smooth_list_view.h"

#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtCore/QTimer>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Shared by the highlighted file name, the "Scanned" chip and the last breadcrumb; the focus ring
// uses the theme's own accent instead.
const QColor kAccent = QColor::fromRgba(0xFF52C8FF);

// A small chevron pointing along the reading direction.
void paintChevron(QPainter &painter, const QPointF &centre, qreal size, const QColor &color, bool rtl)
{
    const qreal h = size / 2;
    // The sign of d turns the arrow. With size 12, h is 6 and d is 3, so the tip lies 3 px right
    // of the centre; right-to-left makes d -3 and the tip lies 3 px left of it.
    const qreal d = rtl ? -h / 2 : h / 2;
    QPainterPath path;
    path.moveTo(centre.x() - d, centre.y() - h);
    path.lineTo(centre.x() + d, centre.y());
    path.lineTo(centre.x() - d, centre.y() + h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

QFont nameFont(const ThemePalette &p)
{
    QFont font = p.bodyFont();
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    return font;
}

// Both relayout() and paintEvent() take their font from here; measuring with one font and drawing
// with another would make labels miss their rectangles.
QFont crumbFont(const ThemePalette &p)
{
    QFont font = p.bodyFont();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

// ---- Model

int StorageFileListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StorageFileListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which rowAt() gives null, so the range check covers it too.
    const StorageFileRow *row = rowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return row->name;
    case HighlightRole: return isHighlighted(index.row());
    case IsFolderRole: return row->isFolder;
    case PathRole: return row->path;
    case BusyRole: return isBusy(index.row());
    default: return {};
    }
}

// Rebuilds the highlight list inside the model reset, one entry per row, so no view sees rows and
// marks of different lengths. The busy path is left alone: it is matched by path, so a file still
// being started keeps its spinner when its folder is listed again.
void StorageFileListModel::setRows(QList<StorageFileRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_highlight.clear();
    m_highlight.reserve(m_rows.size());
    for (const StorageFileRow &row : std::as_const(m_rows))
        m_highlight.append(m_check && !row.isFolder && m_check(row));
    endResetModel();
}

// The pointer reaches into m_rows and is good only until the next setRows().
const StorageFileRow *StorageFileListModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

bool StorageFileListModel::isHighlighted(int row) const
{
    return row >= 0 && row < m_highlight.size() && m_highlight.at(row);
}

void StorageFileListModel::setHighlightCheck(std::function<bool(const StorageFileRow &)> check)
{
    m_check = std::move(check);
    refreshHighlights();
}

void StorageFileListModel::refreshHighlights()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        // Folders are never passed to the check. Without a check every mark becomes false, so
        // installing an empty function clears the highlights.
        const bool now = m_check && !m_rows.at(i).isFolder && m_check(m_rows.at(i));
        // Indexing m_highlight without a range check relies on setRows() having made it as long as
        // m_rows.
        if (now != m_highlight.at(i)) {
            m_highlight[i] = now;
            const QModelIndex at = index(i, 0);
            Q_EMIT dataChanged(at, at, {HighlightRole});
        }
    }
}

void StorageFileListModel::setBusyPath(const std::optional<QString> &path)
{
    if (path == m_busyPath)
        return;
    const std::optional<QString> before = m_busyPath;
    m_busyPath = path;
    for (int i = 0; i < m_rows.size(); ++i) {
        const StorageFileRow &row = m_rows.at(i);
        // Both the row that loses the spinner and the row that gains it must repaint. Going from
        // "/a" to "/b" signals those two files; going from "/a" to nullopt signals only "/a".
        // Files that share a path are all signalled.
        if (!row.isFolder && ((before && row.path == *before) || (path && row.path == *path))) {
            const QModelIndex at = index(i, 0);
            Q_EMIT dataChanged(at, at, {BusyRole});
        }
    }
}

bool StorageFileListModel::isBusy(int row) const
{
    const StorageFileRow *r = rowAt(row);
    return r && !r->isFolder && m_busyPath && r->path == *m_busyPath;
}

// ---- Row painting

QSize StorageFileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The card fills kCardHeight and the remaining kGap below it stays unpainted, which separates
    // the rows. The height is the same for every row, as the list's uniform item sizes require.
    return QSize(std::max(1, option.rect.width()), kCardHeight + kGap);
}

void StorageFileRowDelegate::paintRow(QPainter &painter, const RowPaintContext &c, const QModelIndex &index) const
{
    // The delegate reads the row struct directly rather than through roles, so it paints nothing
    // unless the index belongs to a StorageFileListModel itself; a proxy model in between would
    // leave the rows blank.
    const auto *model = qobject_cast<const StorageFileListModel *>(index.model());
    const StorageFileRow *row = model ? model->rowAt(index.row()) : nullptr;
    if (!row)
        return;
    const ThemePalette &p = c.palette;
    const bool rtl = c.direction == Qt::RightToLeft;
    const QRectF card = QRectF(c.rect.left(), c.rect.top(), c.rect.width(), kCardHeight).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = p.isWhite ? QColor(0, 0, 0, 10) : QColor(255, 255, 255, 20);
    if (c.pressed)
        fill = p.rowPressed;
    else if (c.hovered)
        fill = p.rowHover;
    PaintCache::fillRoundedRect(painter, card, 8, 8, fill);
    if (c.focused) {
        painter.setPen(QPen(p.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 7, 7);
    }

    const int pad = 12;
    const qreal iconTop = card.top() + (kCardHeight - kIconSize) / 2.0;
    const QRectF icon(rtl ? card.right() - pad - kIconSize : card.left() + pad, iconTop, kIconSize, kIconSize);
    if (row->placeIcon)
        StorageFileRules::paintPlaceIcon(painter, *row->placeIcon, icon.adjusted(4, 4, -4, -4), p.isWhite);
    else
        StorageFileRules::paintIcon(painter, row->icon, icon.adjusted(4, 4, -4, -4));

    const bool busy = model->isBusy(index.row());
    // Room kept at the row's end. The 20-px spinner sits 12 px in from the edge, so 28 leaves 8 px
    // between it and the text. Spinner and chevron never meet, because isBusy() is false for
    // folders.
    const int chevronRoom = row->isFolder || busy ? 28 : 0;
    const int textLead = pad + kIconSize + 12;
    const int textWidth = int(card.width()) - textLead - pad - chevronRoom;
    const QFont font = nameFont(p);
    const QFontMetrics fm(font);
    QString name = row->name;
    if (name.isEmpty())
        name = row->isFolder ? S::of(c.view).unknownFolder() : S::of(c.view).unknownFile();

    const QString chip = row->isFolder && row->isScan ? S::of(c.view).scanned() : QString();
    QFont chipFont = p.captionFont();
    chipFont.setPixelSize(11);
    const QFontMetrics cm(chipFont);
    const int chipWidth = chip.isEmpty() ? 0 : cm.horizontalAdvance(chip) + 12;
    // The name gives way to the chip, not the other way round: with 200 px for text and a 50-px
    // chip, the name is elided to 142 px. The max() keeps a very narrow row from giving a negative
    // width.
    const int nameRoom = std::max(0, textWidth - (chipWidth ? chipWidth + 8 : 0));
    const QString shown = fm.elidedText(name, Qt::ElideRight, nameRoom);
    const int nameWidth = std::min(nameRoom, fm.horizontalAdvance(shown));
    const bool hasSubtitle = !row->subtitle.isEmpty();
    const int titleHeight = fm.height();
    const QFont subFont = p.captionFont();
    const QFontMetrics sm(subFont);
    // Title and subtitle are centred as one block with 2 px between them; without a subtitle the
    // title alone is centred.
    const int block = titleHeight + (hasSubtitle ? 2 + sm.height() : 0);
    const int top = int(card.top() + (kCardHeight - block) / 2.0);
    // For right-to-left the block is placed by its measured width, so that its right edge ends
    // beside the icon.
    const int left = rtl ? int(card.right()) - textLead - nameWidth : int(card.left()) + textLead;
    painter.setFont(font);
    painter.setPen(model->isHighlighted(index.row()) ? kAccent : p.primaryText);
    // AlignAbsolute stops Qt from swapping left and right in a right-to-left layout, since the
    // rectangle is already mirrored. The extra pixel of width gives the measured text a little
    // slack against clipping.
    painter.drawText(QRect(left, top, nameWidth + 1, titleHeight), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, shown);
    if (chipWidth) {
        const int chipLeft = rtl ? left - 8 - chipWidth : left + nameWidth + 8;
        const QRectF chipRect(chipLeft, top + (titleHeight - cm.height() - 4) / 2.0, chipWidth, cm.height() + 4);
        QColor chipFill = kAccent;
        chipFill.setAlpha(40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(chipFill);
        painter.drawRoundedRect(chipRect, chipRect.height() / 2, chipRect.height() / 2);
        painter.setFont(chipFont);
        painter.setPen(kAccent);
        painter.drawText(chipRect, Qt::AlignCenter, chip);
    }
    if (hasSubtitle) {
        painter.setFont(subFont);
        painter.setPen(p.secondaryText);
        // The tag is measured and drawn in the chip's 11-px font, and it appears only on rows that
        // have a subtitle.
        const int tagWidth = row->tag.isEmpty() ? 0 : cm.horizontalAdvance(row->tag) + 12;
        const int subRoom = std::max(0, textWidth - (tagWidth ? tagWidth + 8 : 0));
        // Eliding in the middle keeps both the start and the end of the second line readable.
        const QString subShown = sm.elidedText(row->subtitle, Qt::ElideMiddle, subRoom);
        const int subWidth = std::min(subRoom, sm.horizontalAdvance(subShown));
        const int subLeft = rtl ? int(card.right()) - textLead - subWidth : int(card.left()) + textLead;
        const int subTop = top + titleHeight + 2;
        painter.drawText(QRect(subLeft, subTop, subWidth + 1, sm.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, subShown);
        if (tagWidth) {
            const int tagLeft = rtl ? subLeft - 8 - tagWidth : subLeft + subWidth + 8;
            const QRectF tagRect(tagLeft, subTop + (sm.height() - cm.height() - 2) / 2.0, tagWidth, cm.height() + 2);
            painter.setPen(QPen(p.secondaryText, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(tagRect, 4, 4);
            painter.setFont(chipFont);
            painter.drawText(tagRect, Qt::AlignCenter, row->tag);
        }
    }
    if (busy) {
        // A 20-px spinner at the row's end while its play request is under way.
        const qreal cx = rtl ? card.left() + pad + 10 : card.right() - pad - 10;
        // The spinner's phase comes from the current time, so no animation state is stored per
        // row.
        MusicItemWidget::paintSpinner(painter, QRectF(cx - 10, card.center().y() - 10, 20, 20), QDateTime::currentMSecsSinceEpoch(),
                                      p.loadingIndicator);
        // Each paint of a busy row asks for the next one 40 ms later, about 25 frames a second.
        // The chain ends by itself once the row is no longer busy or no longer painted, and the
        // view as context object drops a pending call if the view is destroyed.
        if (auto *view = const_cast<QWidget *>(c.view))
            QTimer::singleShot(40, view, qOverload<>(&QWidget::update));
    }
    if (row->isFolder) {
        const qreal cx = rtl ? card.left() + pad + 6 : card.right() - pad - 6;
        paintChevron(painter, QPointF(cx, card.center().y()), 12, p.secondaryText, rtl);
    }
}

// ---- List

StorageFileListView::StorageFileListView(QWidget *parent)
    : QWidget(parent)
    , m_model(new StorageFileListModel(this))
    , m_view(new SmoothListView(this))
    , m_refresh(nullptr)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->setObjectName(QStringLiteral("storageFileList"));
    m_view->setModel(m_model);
    // setItemDelegate() does not take ownership, so the view is passed as the delegate's parent to
    // have it deleted along with the view.
    m_view->setItemDelegate(new StorageFileRowDelegate(m_view));
    m_view->setUniformItemSizes(true);
    // Without tracking, move events arrive only while a button is held, and hover could not follow
    // the pointer.
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setListMargins(16, 8, 16, 0);
    layout->addWidget(m_view);
    m_refresh = new PullToRefresh(m_view);
    connect(m_refresh, &PullToRefresh::refreshRequested, this, &StorageFileListView::refreshRequested);
    // The list's own activation signal and the ordinary click both end in rowTapped(), so a page
    // has one signal to handle.
    connect(m_view, &SmoothListView::activatedRow, this, &StorageFileListView::rowTapped);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { Q_EMIT rowTapped(index.row()); });
}

void StorageFileListView::setRows(QList<StorageFileRow> rows, bool keepScroll)
{
    // Read before the model reset, which can move the scroll bar.
    const int offset = m_view->verticalScrollBar()->value();
    m_model->setRows(std::move(rows));
    if (keepScroll) {
        // A scroll bar clamps its value to its current range. Laying the items out now brings the
        // range up to date for the new rows; otherwise the old offset could be cut short. If the
        // new listing is shorter, the list ends up at its new end.
        m_view->doItemsLayout();
        m_view->verticalScrollBar()->setValue(offset);
    } else {
        m_view->verticalScrollBar()->setValue(0);
    }
}

void StorageFileListView::setBottomInset(int px)
{
    m_view->setBottomInset(px);
}

// ---- Breadcrumbs

StorageBreadcrumbBar::StorageBreadcrumbBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storageBreadcrumbBar"));
    setFixedHeight(kHeight);
    setMouseTracking(true);
}

QSize StorageBreadcrumbBar::sizeHint() const
{
    return QSize(360, kHeight);
}

void StorageBreadcrumbBar::setCrumbs(const QStringList &labels)
{
    m_labels = labels;
    relayout();
    // The place shown is always in view.
    m_offset = std::max(0, m_contentWidth - width());
    update();
}

// Lays the labels out left to right in content coordinates, without scrolling or mirroring;
// crumbRect() adds both. Labels 40 and 60 px wide take 16 to 56 and 80 to 140, and with the end
// margin the content is 156 px wide. In a 100-px bar the offset can then run from 0 to 56.
void StorageBreadcrumbBar::relayout()
{
    m_rects.clear();
    const QFontMetrics fm(crumbFont(ThemePalette::of(this)));
    int x = 16;
    for (int i = 0; i < m_labels.size(); ++i) {
        const int w = fm.horizontalAdvance(m_labels.at(i));
        m_rects.append(QRect(x, (kHeight - fm.height()) / 2 - 4, w, fm.height() + 8));
        x += w;
        if (i + 1 < m_labels.size())
            x += 6 + 12 + 6; // the arrow between two labels
    }
    m_contentWidth = x + 16;
    m_offset = std::clamp(m_offset, 0, std::max(0, m_contentWidth - width()));
}

// Gives an empty rectangle for an index out of range. Painting and hit testing both go through
// here, so a label is tapped exactly where it is drawn.
QRect StorageBreadcrumbBar::crumbRect(int index) const
{
    if (index < 0 || index >= m_rects.size())
        return {};
    QRect r = m_rects.at(index).translated(-m_offset, 0);
    // QRect::right() is left + width - 1, hence the -1. In a 360-px bar a label at 16, 40 px wide,
    // has its right at 55 and moves to left 304, again 16 px from the edge.
    if (layoutDirection() == Qt::RightToLeft)
        r.moveLeft(width() - r.right() - 1);
    return r;
}

void StorageBreadcrumbBar::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), p.isWhite ? QColor(0, 0, 0, 10) : QColor(255, 255, 255, 18));
    painter.setFont(crumbFont(p));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRect r = crumbRect(i);
        const bool last = i + 1 == m_labels.size();
        painter.setPen(last ? kAccent : p.primaryText);
        painter.drawText(r, Qt::AlignCenter, m_labels.at(i));
        if (!last) {
            // The gap between labels is 24 px, so 12 px past the label is its middle.
            const qreal cx = rtl ? r.left() - 12 : r.right() + 12;
            paintChevron(painter, QPointF(cx, height() / 2.0), 10, p.secondaryText, rtl);
        }
    }
}

void StorageBreadcrumbBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The loop stops before the last label, as that is the place already shown. The hit area grows
    // by 6 px on each side; with gaps of 24 px, neighbouring areas do not overlap.
    for (int i = 0; i + 1 < m_labels.size(); ++i) {
        if (crumbRect(i).adjusted(-6, -6, 6, 6).contains(event->position().toPoint())) {
            Q_EMIT crumbTapped(i);
            return;
        }
    }
}

void StorageBreadcrumbBar::wheelEvent(QWheelEvent *event)
{
    // The plain wheel scrolls the page; Shift or a sideways wheel moves the crumbs.
    if (!SidewaysRow::isSideways(event)) {
        // The event is handed on explicitly and then accepted, so that Qt does not also propagate
        // it to the parent widget.
        SidewaysRow::passToPage(this, event);
        event->accept();
        return;
    }
    // A wheel turned with Shift may still report its angle as vertical, so y is used when x is
    // zero. A usual notch of 120 moves the crumbs by 60 px, and the clamp holds them within the
    // content.
    const int delta = event->angleDelta().x() != 0 ? event->angleDelta().x() : event->angleDelta().y();
    const int before = m_offset;
    m_offset = std::clamp(m_offset - delta / 2, 0, std::max(0, m_contentWidth - width()));
    if (m_offset != before)
        update();
    event->accept();
}

void StorageBreadcrumbBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
    // A new width brings the end of the path back into view, even if the user had scrolled away
    // from it.
    m_offset = std::max(0, m_contentWidth - width());
}

void StorageBreadcrumbBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        relayout();
        update();
    }
}

// ---- Body

StorageBodyStack::StorageBodyStack(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_loading(CommonStateWidgets::buildLoadingState(this))
    , m_content(content)
{
    // The stacked layout reparents the content to this widget, which owns it from then on. The
    // loading page comes first, in step with m_view's initial value.
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_content);
    m_stack->setCurrentWidget(m_loading);
}

// Swaps the widget held in a slot, either the error or the empty view. The old one is deleted
// later, not at once, because the call may come from its own Retry button, whose click is still
// being handled.
void StorageBodyStack::replace(QWidget *&slot, QWidget *widget)
{
    if (slot) {
        m_stack->removeWidget(slot);
        slot->deleteLater();
    }
    slot = widget;
    m_stack->addWidget(widget);
}

void StorageBodyStack::showLoading()
{
    m_view = View::loading;
    m_stack->setCurrentWidget(m_loading);
}

void StorageBodyStack::showError(const QString &text, std::function<void()> retry)
{
    m_errorText = text;
    // The text goes in as the title with an empty message, so the error view leaves out its second
    // label.
    replace(m_error, CommonStateWidgets::buildErrorState(this, text, QString(), std::move(retry)));
    m_view = View::error;
    m_stack->setCurrentWidget(m_error);
}

void StorageBodyStack::showEmpty(QWidget *emptyView)
{
    // Takes ownership of the view passed in; an earlier empty view is removed by replace().
    emptyView->setParent(this);
    replace(m_empty, emptyView);
    m_view = View::empty;
    m_stack->setCurrentWidget(m_empty);
}

void StorageBodyStack::showContent()
{
    m_view = View::content;
    m_stack->setCurrentWidget(m_content);
}

// ---- Play mark

PendingPlayHighlight::PendingPlayHighlight(QObject *parent)
    : QObject(parent)
    , m_clock([] { return MonotonicClock::elapsedMilliseconds(); })
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &PendingPlayHighlight::expireIfDue);
}

void PendingPlayHighlight::set(const QString &path)
{
    m_timer->stop();
    m_path = path;
    // The start time comes from the injectable clock, while the timer runs on real time;
    // expireIfDue() reconciles the two. Setting a new path while one is held starts the full 5 s
    // again.
    m_setAt = m_clock();
    m_timer->start(kHoldMs);
    Q_EMIT changed();
}

void PendingPlayHighlight::expireIfDue()
{
    if (m_path.isEmpty())
        return;
    // The clock decides, not the timer. If the timer fires when the clock has moved only 4990 ms,
    // 10 ms are left and the timer is armed again for those; the mark is cleared only when nothing
    // is left.
    const qint64 left = kHoldMs - (m_clock() - m_setAt);
    if (left > 0) {
        m_timer->start(int(left));
        return;
    }
    m_path.clear();
    Q_EMIT changed();
}

void PendingPlayHighlight::stop()
{
    m_timer->stop();
    // Raising the counter outdates tokens already handed out: after beginAttempt() returned 3,
    // isLatest(3) is false from here on, so a late play result can be told apart and ignored.
    m_attempts++;
}

// ---- Bar actions

StorageBarAction::StorageBarAction(Kind kind, const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setObjectName(name);
    setAccessibleName(name);
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse() test
    // in paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
}

void StorageBarAction::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? p.rowPressed : p.rowHover);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    painter.setPen(QPen(p.primaryText, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (m_kind == Kind::add) {
        painter.drawLine(QPointF(20, 12), QPointF(20, 28));
        painter.drawLine(QPointF(12, 20), QPointF(28, 20));
        return;
    }
    const QRectF ring(12, 12, 16, 16);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The ring starts
    // at 60 degrees and sweeps 290, leaving a 70-degree gap at the upper right.
    painter.drawArc(ring, 60 * 16, 290 * 16);
    // The arrow head at the arc's open end.
    QPainterPath head;
    head.moveTo(24.5, 9.5);
    head.lineTo(25.5, 14.6);
    head.lineTo(20.6, 15.4);
    painter.drawPath(head);
}
