/*
 * Supplies the parts of a folder picker: a row model with at most one selected row, a delegate
 * that paints each row as a card, the list that joins them, and an add button, an action row and a
 * snack bar helper. FolderPickerList watches the view's viewport and turns a left release into
 * markTapped or rowTapped, using the same markRect() the delegate paints with. It does not change
 * the selection itself; setSelected() has to be called on the model, which then signals the
 * affected rows.
 */
#include "presentation/screens/scan_folders/folder_picker_widgets.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/screens/scan_folders/scan_folder_rules.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/common/focus_frame.h"
#include "presentation/widgets/common/snack_bar.h"
#include "presentation/widgets/music/smooth_list_view.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace {

const QColor kAccent = QColor::fromRgba(0xFF52C8FF);

} // namespace

// Shows the bar first and tints it afterwards through properties set by name. A plain tone, or no
// bar to tint, returns early and leaves the look as it is.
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
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FolderPickerModel::data(const QModelIndex &index, int role) const
{
    const FolderPickerRow *row = rowAt(index.row());
    if (!row)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row->displayName.isEmpty() ? row->name : row->displayName;
    return {};
}

void FolderPickerModel::setRows(QList<FolderPickerRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The selection is a row number in the old list, so it goes along with it. The reset makes
    // views reread everything, so no dataChanged is needed.
    m_selected.reset();
    endResetModel();
}

// The pointer aims into m_rows and is good only until the next setRows().
const FolderPickerRow *FolderPickerModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

void FolderPickerModel::setSelected(std::optional<int> row)
{
    // A row outside the list means no selection.
    if (row && !rowAt(*row))
        row.reset();
    const std::optional<int> before = m_selected;
    m_selected = row;
    // Both the row that lost the mark and the one that gained it must repaint: going from 2 to 5
    // signals rows 2 and 5, going from 2 to none signals row 2. data() has no value for the role
    // sent; the signal serves to refresh the row.
    for (const std::optional<int> &touched : {before, row}) {
        if (touched) {
            const QModelIndex at = index(*touched, 0);
            Q_EMIT dataChanged(at, at, {Qt::UserRole + 1});
        }
    }
}

QSize FolderPickerDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The gap belongs to the row's height but lies below the card, so paintRow() leaves it empty
    // and the list ignores taps in it.
    return QSize(std::max(1, option.rect.width()), kCardHeight + kGap);
}

QRect FolderPickerDelegate::markRect(const QRect &row, Qt::LayoutDirection direction)
{
    const int top = row.top() + (kCardHeight - 44) / 2;
    // QRect::right() is the last pixel inside, hence the + 1: in a row 300 wide from x = 0 it is
    // 299, the box covers 252 to 295, and 4 pixels stay free.
    return direction == Qt::RightToLeft ? QRect(row.left() + 4, top, 44, 44) : QRect(row.right() - 4 - 44 + 1, top, 44, 44);
}

void FolderPickerDelegate::paintRow(QPainter &painter, const RowPaintContext &c, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const FolderPickerModel *>(index.model());
    const FolderPickerRow *row = model ? model->rowAt(index.row()) : nullptr;
    if (!row)
        return;
    const ThemePalette &p = c.palette;
    const bool rtl = c.direction == Qt::RightToLeft;
    const bool selected = model->selected() == index.row();
    const QRectF card = QRectF(c.rect.left(), c.rect.top(), c.rect.width(), kCardHeight).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = p.isWhite ? QColor(0, 0, 0, 10) : QColor(255, 255, 255, 20);
    // Selection outranks pressed, and pressed outranks hover. Focus is drawn later as a separate
    // ring, so it can show together with any of them.
    if (selected) {
        fill = kAccent;
        fill.setAlpha(p.isWhite ? 40 : 46);
    } else if (c.pressed) {
        fill = p.rowPressed;
    } else if (c.hovered) {
        fill = p.rowHover;
    }
    painter.setPen(selected ? QPen(kAccent, 1.2) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(card, 10, 10);
    if (c.focused) {
        painter.setPen(QPen(p.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 9, 9);
    }
    const int pad = 12;
    const int iconSize = 40;
    const QRectF icon(rtl ? card.right() - pad - iconSize : card.left() + pad, card.top() + (kCardHeight - iconSize) / 2.0, iconSize, iconSize);
    StorageFileRules::paintIcon(painter, row->icon, icon.adjusted(3, 3, -3, -3));

    // The 48 kept free for a folder's mark are the 44 of markRect() and its margin of 4. A row 328
    // wide gives a card of 327, and 327 - 64 - 12 - 48 leaves 203 for the text; a file has 251.
    const int markRoom = row->isFolder ? 48 : 0;
    const int textLead = pad + iconSize + 12;
    const int textWidth = std::max(0, int(card.width()) - textLead - pad - markRoom);
    QFont nameFont = p.bodyFont();
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::Medium);
    const QFontMetrics fm(nameFont);
    QString name = row->displayName.isEmpty() ? row->name : row->displayName;
    if (name.isEmpty())
        name = row->isFolder ? S::of(c.view).unknownFolder() : S::of(c.view).unknownFile();
    const bool hasPath = row->isFolder && !row->path.isEmpty();
    const QFont subFont = p.captionFont();
    const QFontMetrics sm(subFont);
    const int block = fm.height() + (hasPath ? 2 + sm.height() : 0);
    const int top = int(card.top() + (kCardHeight - block) / 2.0);
    const int left = rtl ? int(card.left()) + pad + markRoom : int(card.left()) + textLead;
    // AlignAbsolute keeps Qt from swapping left and right in a right-to-left layout, since the
    // side has already been chosen here.
    const Qt::Alignment align = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    painter.setFont(nameFont);
    painter.setPen(selected ? kAccent : p.primaryText);
    painter.drawText(QRect(left, top, textWidth, fm.height()), align, fm.elidedText(name, Qt::ElideRight, textWidth));
    if (hasPath) {
        painter.setFont(subFont);
        painter.setPen(p.secondaryText);
        painter.drawText(QRect(left, top + fm.height() + 2, textWidth, sm.height()), align,
                          ScanFolderRules::shownPath(sm.elidedText(row->path, Qt::ElideMiddle, textWidth)));
    }
    if (row->isFolder) {
        // Shrinks the 44 tap box to a 22 circle, so the target stays larger than what is drawn.
        const QRectF mark = QRectF(markRect(c.rect, c.direction)).adjusted(11, 11, -11, -11);
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kAccent);
            painter.drawEllipse(mark);
            QPainterPath tick;
            tick.moveTo(mark.left() + mark.width() * 0.27, mark.top() + mark.height() * 0.52);
            tick.lineTo(mark.left() + mark.width() * 0.44, mark.top() + mark.height() * 0.68);
            tick.lineTo(mark.left() + mark.width() * 0.74, mark.top() + mark.height() * 0.36);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        } else {
            painter.setPen(QPen(p.secondaryText, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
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
    m_view->setItemDelegate(new FolderPickerDelegate(m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_view);
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the view.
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
        const FolderPickerRow *row = m_model->rowAt(at.row());
        if (mouse->button() == Qt::LeftButton && row) {
            const QRect rect = m_view->visualRect(at);
            if (pos.y() - rect.top() <= FolderPickerDelegate::kCardHeight) {
                // Only a folder has a mark; on a file the same spot counts as a tap on the row.
                if (row->isFolder && FolderPickerDelegate::markRect(rect, layoutDirection()).contains(pos))
                    Q_EMIT markTapped(at.row());
                else
                    Q_EMIT rowTapped(at.row());
            }
        }
    }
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

// Disables the button and runs the spinner's timer while busy. Repeated calls with the same value
// return early, and m_timer is 0 when no timer runs, so at most one timer exists.
void PickerAddButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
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
    // 30 degrees every 50 ms makes a full turn in 12 ticks, about 600 ms.
    m_phase = (m_phase + 30) % 360;
    update();
}

void PickerAddButton::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = kAccent;
    if (m_busy)
        fill.setAlphaF(0.7);
    else if (isDown())
        fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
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
        // Qt counts arcs in sixteenths of a degree and counter-clockwise, so the negated phase
        // turns the three-quarter ring clockwise; at phase 30 it starts at -480.
        painter.drawArc(ring, -m_phase * 16, 270 * 16);
        return;
    }
    painter.drawText(rect(), Qt::AlignCenter, text());
}

SheetActionRow::SheetActionRow(const QString &text, IconPainter icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(std::move(icon))
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Has Qt repaint on enter and leave, which the underMouse() test in paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(52);
}

void SheetActionRow::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.fillRect(rect(), p.rowPressed);
    else if (underMouse() || FocusFrame::shows(this))
        painter.fillRect(rect(), p.rowHover);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF icon(rtl ? width() - 20 - 24 : 20, (height() - 24) / 2.0, 24, 24);
    const QColor ink = p.isWhite ? QColor(Qt::black) : QColor(Qt::white);
    if (m_icon) {
        // The icon callback may change pen, brush or transform; save and restore keep that away
        // from the text below.
        painter.save();
        m_icon(painter, icon, ink);
        painter.restore();
    }
    painter.setPen(ink);
    painter.setFont(p.bodyFont());
    // The text starts 60 in from the leading edge: 20 margin, 24 icon, 16 gap. In right-to-left
    // the same 60 come off the right.
    const QRect text = rtl ? rect().adjusted(16, 0, -(20 + 24 + 16), 0) : rect().adjusted(20 + 24 + 16, 0, -16, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), this->text());
}
