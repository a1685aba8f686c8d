/*
 * Paints and drives a one-column chooser. The model holds the labels and the row that carries the
 * check, the delegate reads both through data() while painting, and the view turns a click or a
 * confirming key into chosen(). Choosing leaves the model as it is: the check moves when
 * setChoices() is called again with the new row.
 */
#include "kit/widgets/choice_list_view.h"

#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/painted_list_delegate.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

class ChoiceDelegate : public PaintedListDelegate {
public:
    using PaintedListDelegate::PaintedListDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // contentHeight() multiplies the same constant, so the two must agree: five rows ask for 5
        // * 52 = 260 px.
        return QSize(200, ChoiceListView::kRowHeight);
    }

protected:
    void paintRow(QPainter &painter, const RowPaintContext &c, const QModelIndex &index) const override
    {
        // Only the check is smoothed.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const ThemePalette p = ThemePalette::of(qobject_cast<const QWidget *>(parent()));
        const bool current = index.data(ChoiceListModel::CurrentRole).toBool();
        const QRect r = c.rect;
        if (c.hovered)
            painter.fillRect(r, p.rowHover);
        if (c.focused && c.selected)
            painter.fillRect(r, p.rowPressed);
        const int pad = 20;
        const bool rtl = c.direction == Qt::RightToLeft;
        QRect text = r.adjusted(pad, 0, -pad, 0);
        if (current) {
            // The check at the line's end.
            const int size = 18;
            // QRect::right() is the last pixel inside, so a row from 0 to 399 puts the check at
            // 399 - 20 - 18 = 361 and ends the text at 379 - 18 - 12 = 349. Right-to-left rows
            // mirror both.
            const int x = rtl ? r.left() + pad : r.right() - pad - size;
            const QRectF box(x, r.center().y() - size / 2.0, size, size);
            QPainterPath check;
            check.moveTo(box.left() + size * 0.15, box.top() + size * 0.52);
            check.lineTo(box.left() + size * 0.42, box.top() + size * 0.78);
            check.lineTo(box.left() + size * 0.88, box.top() + size * 0.25);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(p.accent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(check);
            if (rtl)
                text.setLeft(text.left() + size + 12);
            else
                text.setRight(text.right() - size - 12);
        }
        QFont font = pixelFont(p.bodyFont(), 16, current ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(current ? p.accent : p.primaryText);
        // Measured after setFont() and after the check took its share, so that the label is cut
        // for the weight and width it is drawn with.
        const QString label = painter.fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, label);
        if (index.row() + 1 < index.model()->rowCount())
            painter.fillRect(QRect(r.left() + pad, r.bottom(), r.width() - 2 * pad, 1), p.divider);
    }
};

} // namespace

void ChoiceListModel::setChoices(const QStringList &labels, int currentRow)
{
    // A reset makes attached views drop their current index and selection along with the old rows.
    // A currentRow outside the labels, such as -1, marks no line.
    beginResetModel();
    m_labels = labels;
    m_current = currentRow;
    endResetModel();
}

int ChoiceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_labels.size());
}

QVariant ChoiceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_labels.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_labels[index.row()];
    if (role == CurrentRole)
        return index.row() == m_current;
    return {};
}

ChoiceListView::ChoiceListView(QWidget *parent)
    : QListView(parent)
    , m_model(new ChoiceListModel(this))
{
    setModel(m_model);
    setItemDelegate(new ChoiceDelegate(this));
    // Lets the view measure one row for all, which holds because sizeHint() ignores the index.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { Q_EMIT chosen(index.row()); });
}

void ChoiceListView::keyPressEvent(QKeyEvent *event)
{
    // currentIndex() is the keyboard position, not the checked row, and is invalid after a reset
    // until something sets it; the key then goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && currentIndex().isValid()) {
        event->accept();
        Q_EMIT chosen(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}
