/*
 * Holds the rows of one picker level, turns them into painted cards and sorts taps into row taps
 * and mark taps. FolderPickerModel owns the rows and the one marked row; the delegate asks
 * pickerRow for each card, and pickerRow reads both from the model. FolderPickerList filters the
 * mouse releases of its view's viewport and reports row numbers, leaving it to the page to change
 * the mark. The Add button and the coloured snack bars of the scan pages are here too, and the
 * button paints its own busy ring from a timer.
 */
#include "screens/scan_folders/folder_picker_widgets.h"
#include "screens/scan_folders/picker_add_button.h"

#include "generated/l10n/app_localizations.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/storage_row_painter.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace {

// Shared by the marked row's name and the Add button's fill, so the two stay the same colour.
const QColor kAccent = QColor::fromRgba(0xFF52C8FF);

// A picker row as a card: the icon, the name (and a folder's path), and on folders the round
// check (a 44 x 44 touch area) that is filled in the accent colour on the marked one.
const StorageRowLook kPickerLook{.radius = 10, .fill = StorageRowLook::Fill::plain, .iconSize = 40, .iconInset = 3,
                                 .textLead = 64, .endRoom = 48, .titleSize = 15, .titleLine = StorageRowLook::Line::full,
                                 .subtitleLine = StorageRowLook::Line::full, .subtitleIsPath = true, .buttonSize = 44,
                                 .buttonMargin = 4};

// Gives no row when the index belongs to another kind of model or lies outside the current rows.
std::optional<StorageRow> pickerRow(const QModelIndex &index, const RowPaintContext &c)
{
    const auto *model = qobject_cast<const FolderPickerModel *>(index.model());
    const FolderPickerRow *folder = model ? model->rowAt(index.row()) : nullptr;
    if (!folder)
        return std::nullopt;
    // The display name wins, then the plain name, then a translated placeholder that depends on
    // the row being a folder or a file.
    QString name = folder->displayName.isEmpty() ? folder->name : folder->displayName;
    if (name.isEmpty())
        name = folder->isFolder ? S::of(c.view).unknownFolder() : S::of(c.view).unknownFile();
    // An empty optional never equals a number, so with nothing marked row 0 is not checked either.
    const bool checked = model->selected() == index.row();
    // The icon is captured by value, so the paint function holds no pointer into the model's rows.
    return StorageRow{
        .title = name,
        .titleColor = checked ? kAccent : QColor(),
        .subtitle = folder->isFolder ? folder->path : QString(),
        .paintIcon = [icon = folder->icon](QPainter &painter, const QRectF &box) { StorageFileRules::paintIcon(painter, icon, box); },
        .end = folder->isFolder ? StorageRow::End::check : StorageRow::End::none,
        .checked = checked};
}

} // namespace

// Returns the bar, or null when none was made. A plain bar keeps its default look; the other tones
// are passed on as dynamic properties.
SnackBar *showScanSnack(QWidget *context, const QString &text, ScanSnackTone tone, int durationMs)
{
    SnackBar *bar = SnackBar::show(context, text, QString(), {}, durationMs);
    if (!bar || tone == ScanSnackTone::plain)
        return bar;
    bar->setProperty("error", tone == ScanSnackTone::failure);
    bar->setProperty("background", QColor::fromRgba(tone == ScanSnackTone::success ? kScanSnackSuccess : kScanSnackFailure));
    return bar;
}

int FolderPickerModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a row has no children, so a valid parent yields 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FolderPickerModel::data(const QModelIndex &index, int role) const
{
    const FolderPickerRow *row = rowAt(index.row());
    if (!row)
        return {};
    // This can be an empty string for a nameless row; the translated placeholder is added only in
    // pickerRow.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row->displayName.isEmpty() ? row->name : row->displayName;
    return {};
}

void FolderPickerModel::setRows(QList<FolderPickerRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The mark goes inside the reset, as its number belonged to the old rows. Setting an empty
    // list therefore clears the mark as well.
    m_selected.reset();
    endResetModel();
}

// The pointer leads into m_rows and dies with the next setRows, so a coroutine must copy what it
// needs before it waits. Any row number may be passed, including the -1 of an invalid index.
const FolderPickerRow *FolderPickerModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

void FolderPickerModel::setSelected(std::optional<int> row)
{
    // A row that does not exist counts as no mark, which keeps m_selected either empty or within
    // m_rows.
    if (row && !rowAt(*row))
        row.reset();
    const std::optional<int> before = m_selected;
    m_selected = row;
    // Moving the mark from row 2 to row 5 reports rows 2 and 5; setting the first mark or clearing
    // it reports one row.
    for (const std::optional<int> &touched : {before, row}) {
        if (touched) {
            const QModelIndex at = index(*touched, 0);
            // data() has no answer for this role. The signal only announces the change, and
            // pickerRow reads the mark through selected().
            Q_EMIT dataChanged(at, at, {Qt::UserRole + 1});
        }
    }
}

FolderPickerList::FolderPickerList(QWidget *parent)
    : QWidget(parent)
    , m_model(new FolderPickerModel(this))
    , m_view(new SmoothListView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 0);
    m_view->setObjectName(QStringLiteral("folderPickerList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new StorageRowDelegate(kPickerLook, pickerRow, m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_view);
    // Mouse events of an item view are delivered to its viewport, so a filter on the view itself
    // would miss them.
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &SmoothListView::activatedRow, this, &FolderPickerList::rowTapped);
}

void FolderPickerList::setBottomInset(int px)
{
    m_view->setBottomInset(px);
}

bool FolderPickerList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex at = m_view->indexAt(pos);
        // A release below the last row gives an invalid index, hence row -1 and a null pointer
        // here.
        const FolderPickerRow *row = m_model->rowAt(at.row());
        if (mouse->button() == Qt::LeftButton && row) {
            const QRect rect = m_view->visualRect(at);
            // The item's rectangle can be taller than the card, and a release under the card
            // counts for nothing.
            if (pos.y() - rect.top() <= kPickerLook.height) {
                // Files have no check, so a tap in that area of a file is an ordinary row tap.
                if (row->isFolder && kPickerLook.buttonRect(rect, layoutDirection()).contains(pos))
                    Q_EMIT markTapped(at.row());
                else
                    Q_EMIT rowTapped(at.row());
            }
        }
    }
    // The event is passed on, so the view still does its own handling of the release.
    return QWidget::eventFilter(watched, event);
}

PickerAddButton::PickerAddButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("pickerAddButton"));
    setText(S::of(parent).add());
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(48);
}

void PickerAddButton::setBusy(bool busy)
{
    // Repeated calls with the same state must not restart the timer or disturb the phase.
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    // A timer id of 0 stands for no running timer, which is why it is set back to 0 after the
    // kill.
    if (busy && !m_timer)
        m_timer = startTimer(50);
    else if (!busy && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    update();
}

void PickerAddButton::timerEvent(QTimerEvent *)
{
    // 30 degrees every 50 ms makes a full turn in 12 ticks, about 600 ms, and the modulo keeps the
    // phase below 360.
    m_phase = (m_phase + 30) % 360;
    update();
}

void PickerAddButton::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = kAccent;
    // Busy is tested before pressed, so a running add always shows the faded fill.
    if (m_busy)
        fill.setAlphaF(0.7);
    else if (isDown())
        fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The radius of 24 is half the fixed height of 48, which gives the button round ends.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    if (FocusFrame::shows(this)) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 22, 22);
    }
    QFont font = p.buttonFont();
    painter.setFont(font);
    painter.setPen(Qt::white);
    if (m_busy) {
        const QRectF ring(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negative start
        // turns the ring clockwise. A phase of 30 starts at -480, and the span of 270 degrees
        // leaves a quarter open.
        painter.drawArc(ring, -m_phase * 16, 270 * 16);
        // The ring takes the place of the label while busy.
        return;
    }
    painter.drawText(rect(), Qt::AlignCenter, text());
}
