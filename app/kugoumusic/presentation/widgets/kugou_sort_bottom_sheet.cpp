/*
 * Shows the sort orders of a list in a bottom sheet and returns the value of the one picked. A
 * clicked row emits chosen with its position, the handler pops the route with that position, and
 * the waiting coroutine checks it and turns it into the option's value. The sheet paints its own
 * panel and handle and shares its key handling with the widget kit. A presenter set for tests
 * takes the place of the whole route, for every caller in the process.
 */
#include "kugoumusic/presentation/widgets/kugou_sort_bottom_sheet.h"

#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/ui_text.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr quint32 kSortAccent = 0xFFE6B07A;

// Starts as an empty std::function, which tests false, so the real sheet opens until a test sets a
// presenter.
KugouSortSheetPresenter &sortPresenter()
{
    static KugouSortSheetPresenter presenter;
    return presenter;
}

// One order: its label and, when selected, the accent colour and a check mark.
class SortRow : public KugouEnterButton {
public:
    SortRow(const QString &label, bool selected, QWidget *parent)
        : KugouEnterButton(parent)
        , m_selected(selected)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row as the mouse enters and leaves; paintEvent reads underMouse()
        // and would otherwise show a stale light.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        // sizeHint() counts 52 for each row, so the two must change together.
        setFixedHeight(52);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusFrame::shows(this))
            p.fillRect(rect(), QColor(255, 255, 255, 20));
        const QColor color = m_selected ? QColor::fromRgba(kSortAccent) : QColor(Qt::white);
        QFont f = pixelFont(font(), 15, m_selected ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(color);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The 52 px at the far end are kept for the check mark. The right-to-left box mirrors this
        // one at the same width: 408 in a 480 px row. AlignAbsolute stops Qt from swapping left
        // and right a second time.
        const QRect textRect = rect().adjusted(20, 0, -52, 0);
        p.drawText(rtl ? rect().adjusted(52, 0, -20, 0) : textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
        if (m_selected) {
            // The mark is 15 px wide and starts at its left end: in a 480 px row it spans 442 to
            // 457, past the text box that ends at 428.
            const double x = rtl ? 22 : width() - 38;
            paintKugouCheck(p, QPointF(x, height() / 2.0), color);
        }
    }

private:
    bool m_selected;
};

} // namespace

KugouSortBottomSheet::KugouSortBottomSheet(const QString &title, const QList<KugouSortOption> &options, int selected, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-sort-sheet"));
    setBottomSheetPaintsOwnPanel(this);
    setMaximumWidth(560);
    auto *column = new QVBoxLayout(this);
    // The top 26 px hold the handle, which paintEvent draws from y 8 to 12.
    column->setContentsMargins(0, 26, 0, 12);
    column->setSpacing(0);
    QLabel *heading = kugouPlainLabel(localizedUiText(this, title), 17, QFont::DemiBold, Qt::white, this);
    heading->setContentsMargins(20, 0, 20, 10);
    column->addWidget(heading);
    for (int i = 0; i < options.size(); ++i) {
        const bool isSelected = options.at(i).value == selected;
        // With duplicate values every match is drawn as selected, but the first one alone is kept
        // as the checked row and gets the focus.
        if (isSelected && m_checked < 0)
            m_checked = i;
        auto *row = new SortRow(localizedUiText(this, options.at(i).label), isSelected, this);
        row->setObjectName(QStringLiteral("kugou-sort-row-%1").arg(i));
        connect(row, &QAbstractButton::clicked, this, [this, i] { Q_EMIT chosen(i); });
        m_rows.append(row);
        column->addWidget(row);
    }
}

// Top margin, an allowance of 34 for the heading, the rows and the bottom margin: four rows give
// 26 + 34 + 208 + 12 = 280.
QSize KugouSortBottomSheet::sizeHint() const { return QSize(480, 26 + 34 + int(m_rows.size()) * 52 + 12); }

void KugouSortBottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintKugouSheetPanel(p, this);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(QRectF(width() / 2.0 - 18, 8, 36, 4), 2, 2);
}

void KugouSortBottomSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opens on the current order. With none checked the sheet itself takes the focus, so that keys
    // still reach it and the first arrow goes to the first row.
    if (m_checked >= 0)
        m_rows.at(m_checked)->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void KugouSortBottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (!kugouSheetKey(this, event, QList<QWidget *>(m_rows.begin(), m_rows.end())))
        QWidget::keyPressEvent(event);
}

void setKugouSortSheetForTesting(KugouSortSheetPresenter presenter) { sortPresenter() = std::move(presenter); }

// The options are taken by value because the coroutine reads them again after the wait; context is
// used only before it.
QCoro::Task<std::optional<int>> showKugouSortBottomSheet(QWidget *context, QList<KugouSortOption> options, int selected)
{
    if (sortPresenter()) {
        auto answer = sortPresenter()(context, options, selected);
        co_return co_await std::move(answer);
    }
    RouteFuture future = showAppBottomSheet(context, [options, selected]() -> QWidget * {
        auto *sheet = new KugouSortBottomSheet(QStringLiteral("排序方式"), options, selected);
        QObject::connect(sheet, &KugouSortBottomSheet::chosen, sheet, [sheet](int index) {
            if (Navigator *owner = Navigator::of(sheet))
                owner->pop(index);
        });
        return sheet;
    }, true, RouteSettings{QStringLiteral("/kugou_sort"), {}});
    const QVariant result = co_await future;
    bool ok = false;
    const int index = result.toInt(&ok);
    // Position 0 is a real pick, and a failed conversion also gives 0, so ok and isValid() tell
    // them apart. With three options, 3 or -1 also ends as no value.
    if (!result.isValid() || !ok || index < 0 || index >= options.size())
        co_return std::nullopt;
    co_return options.at(index).value;
}
