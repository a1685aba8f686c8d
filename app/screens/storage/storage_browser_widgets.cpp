#include "screens/storage/pending_play_highlight.h"
#include "screens/storage/storage_bar_action.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"

#include "generated/l10n/app_localizations.h"
#include "core/utils/error_text.h"
#include "core/utils/monotonic_clock.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/paint_cache.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/storage_row_painter.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_actions.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtCore/QTimer>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

const QColor kAccent = QColor::fromRgba(0xFF52C8FF);

QFont crumbFont(const ThemePalette &p)
{
    QFont font = pixelFont(p.bodyFont(), 14, QFont::Medium);
    return font;
}

} // namespace

// ---- Model

int StorageFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StorageFileListModel::data(const QModelIndex &index, int role) const
{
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
        const bool now = m_check && !m_rows.at(i).isFolder && m_check(m_rows.at(i));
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
    m_view->setItemDelegate(new StorageRowDelegate(StorageRowLook(), [](const QModelIndex &index, const RowPaintContext &c) -> std::optional<StorageRow> {
        const auto *model = qobject_cast<const StorageFileListModel *>(index.model());
        const StorageFileRow *file = model ? model->rowAt(index.row()) : nullptr;
        if (!file)
            return std::nullopt;
        const bool scanned = file->isFolder && file->isScan;
        StorageRow row{
            .title = !file->name.isEmpty() ? file->name : file->isFolder ? S::of(c.view).unknownFolder() : S::of(c.view).unknownFile(),
            .titleColor = model->isHighlighted(index.row()) ? kAccent : QColor(),
            .chip = scanned ? S::of(c.view).scanned() : QString(),
            .chipFill = QColor::fromRgba(0x2852C8FF), // the accent, faint
            .chipInk = kAccent,
            .subtitle = file->subtitle,
            .tag = file->tag,
            .paintIcon = [icon = file->icon](QPainter &painter, const QRectF &box) { StorageFileRules::paintIcon(painter, icon, box); },
            .end = model->isBusy(index.row()) ? StorageRow::End::spinner : file->isFolder ? StorageRow::End::chevron : StorageRow::End::none};
        if (file->placeIcon)
            row.paintIcon = [icon = *file->placeIcon, white = c.palette.isWhite](QPainter &painter, const QRectF &box) {
                StorageFileRules::paintPlaceIcon(painter, icon, box, white);
            };
        return row;
    }, m_view));
    m_view->setUniformItemSizes(true);
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setListMargins(16, 8, 16, 0);
    layout->addWidget(m_view);
    m_refresh = new PullToRefresh(m_view);
    connect(m_refresh, &PullToRefresh::refreshRequested, this, &StorageFileListView::refreshRequested);
    connect(m_view, &SmoothListView::activatedRow, this, &StorageFileListView::rowTapped);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { Q_EMIT rowTapped(index.row()); });
}

void StorageFileListView::setRows(QList<StorageFileRow> rows, bool keepScroll)
{
    const int offset = m_view->verticalScrollBar()->value();
    m_model->setRows(std::move(rows));
    if (keepScroll) {
        m_view->doItemsLayout();
        m_view->verticalScrollBar()->setValue(offset);
    } else {
        m_view->verticalScrollBar()->setValue(0);
    }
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

QRect StorageBreadcrumbBar::crumbRect(int index) const
{
    if (index < 0 || index >= m_rects.size())
        return {};
    QRect r = m_rects.at(index).translated(-m_offset, 0);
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
            const qreal cx = rtl ? r.left() - 12 : r.right() + 12;
            StorageRowPainter::paintChevron(painter, QPointF(cx, height() / 2.0), 10, p.secondaryText, rtl);
        }
    }
}

void StorageBreadcrumbBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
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
        SidewaysRow::passToPage(this, event);
        event->accept();
        return;
    }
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
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_content);
    m_stack->setCurrentWidget(m_loading);
}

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
    replace(m_error, CommonStateWidgets::buildErrorState(this, text, QString(), std::move(retry)));
    m_view = View::error;
    m_stack->setCurrentWidget(m_error);
}

void StorageBodyStack::showEmpty(QWidget *emptyView)
{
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

QCoro::Task<> PendingPlayHighlight::play(QWidget *screen, QPointer<MdnsDeviceProvider> device, QString name, QString path,
                                         std::optional<QString> folder, std::optional<QString> typePlay)
{
    QPointer<QWidget> guard(screen);
    const int token = beginAttempt();
    QString failure;
    bool played = false;
    try {
        played = co_await SongListActions::playStoredFile(device, name, path, folder, typePlay);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!guard || !isLatest(token))
        co_return;
    if (!failure.isEmpty())
        ToastUtils::show(screen, S::of(screen).playException(failure));
    else if (played)
        set(path);
    else
        ToastUtils::show(screen, S::of(screen).playFailedRetry());
}

void PendingPlayHighlight::set(const QString &path)
{
    m_timer->stop();
    m_path = path;
    m_setAt = m_clock();
    m_timer->start(kHoldMs);
    Q_EMIT changed();
}

void PendingPlayHighlight::expireIfDue()
{
    if (m_path.isEmpty())
        return;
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
    setAttribute(Qt::WA_Hover);
}

void StorageBarAction::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown())
        FocusFrame::paintDisc(painter, this, isDown() ? p.rowPressed : p.rowHover);
    painter.setPen(QPen(p.primaryText, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (m_kind == Kind::add) {
        painter.drawLine(QPointF(20, 12), QPointF(20, 28));
        painter.drawLine(QPointF(12, 20), QPointF(28, 20));
        return;
    }
    const QRectF ring(12, 12, 16, 16);
    painter.drawArc(ring, 60 * 16, 290 * 16);
    // The arrow head at the arc's open end.
    QPainterPath head;
    head.moveTo(24.5, 9.5);
    head.lineTo(25.5, 14.6);
    head.lineTo(20.6, 15.4);
    painter.drawPath(head);
}
