/*
 * Builds a sheet with a heading above a scrolling column that holds either tappable rows or one
 * state view for loading, error or empty. setRows, showLoading and showError can follow each other
 * in any order, because each clears the column before filling it. The look supplies sizes, labels,
 * rows and state views; where it gives none, plain labels or the common state widgets stand in. A
 * tap is reported through chosen as the row's index in the list last given to setRows.
 */
#include "kit/widgets/music/song_picker_sheet.h"
#include "kit/widgets/music/sheet_row_button.h"

#include "kit/widgets/common/app_scroll_behavior.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/music/song_action_sheet.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

// The base class is built first and reads look before it is moved into m_look; from then on only
// m_look may be used.
SongPickerSheet::SongPickerSheet(const QString &heading, const QList<SongPickerRow> &rows, SongPickerLook look, QWidget *parent)
    : KitSheetFrame(look, parent)
    , m_look(std::move(look))
{
    if (m_look.fixedHeight)
        setFixedHeight(m_look.hint.height());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(m_look.margins);
    column->setSpacing(0);
    m_heading = new QHBoxLayout;
    m_heading->setContentsMargins(m_look.headingMargins);
    // A heading builder replaces the whole heading; otherwise the label maker is asked, and a
    // plain label is the last resort.
    if (m_look.heading)
        m_heading->addWidget(m_look.heading(heading, this), 1);
    else
        m_heading->addWidget(m_look.label ? m_look.label(heading, SongPickerLook::Text::heading, this) : new QLabel(heading, this), 1);
    column->addLayout(m_heading);
    if (m_look.headingDivider)
        column->addWidget(newSheetDivider(m_look.divider, this));
    m_list = new QWidget;
    auto *list = new QVBoxLayout(m_list);
    list->setSpacing(0);
    // The sheet shows through the list.
    m_scroll = AppScrollBehavior::clearColumn(m_list, this);
    m_scroll->setStyleSheet(m_look.scrollStyle);
    column->addWidget(m_scroll, 1);
    setRows(rows);
}

// The heading has a stretch of 1, so widgets added here sit at the end of its line, in the order
// they are added.
void SongPickerSheet::addHeadingWidget(QWidget *widget) { m_heading->addWidget(widget); }

void SongPickerSheet::clearList()
{
    auto *list = static_cast<QVBoxLayout *>(m_list->layout());
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_rows.clear();
    m_state = nullptr;
}

void SongPickerSheet::showState(QWidget *view)
{
    // The new view may already be a child of m_list, but it is not in the layout yet, so clearing
    // leaves it alone.
    clearList();
    m_state = view;
    auto *list = static_cast<QVBoxLayout *>(m_list->layout());
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(view, 1);
}

StateView *SongPickerSheet::ownState(StateView::Shown state, const QString &text, std::function<void()> retry)
{
    using Shown = StateView::Shown;
    StateViewLook look;
    look.objectName = m_look.states.objectName;
    StateViewLook::Box &box = state == Shown::spinner ? look.loading : state == Shown::error ? look.error : look.empty;
    box = state == Shown::spinner ? m_look.states.loading : state == Shown::error ? m_look.states.error : m_look.states.empty;
    // A null answer tells the caller that the look has no view of its own for this state, and the
    // common widget is used.
    if (!box.used())
        return nullptr;
    auto *view = new StateView(std::move(look), nullptr, state, m_list);
    view->setOnRetry(std::move(retry));
    if (state == Shown::error)
        view->showError(text);
    else if (state == Shown::empty)
        view->showEmpty(text);
    return view;
}

void SongPickerSheet::showLoading()
{
    QWidget *view = ownState(StateView::Shown::spinner, QString(), {});
    showState(view ? view : CommonStateWidgets::buildLoadingState(this));
}

void SongPickerSheet::showError(const QString &message, std::function<void()> retry)
{
    // retry is copied here because the fallback on the next line still needs it.
    QWidget *view = ownState(StateView::Shown::error, message, retry);
    showState(view ? view : CommonStateWidgets::buildErrorState(this, m_look.emptyTitle, message, std::move(retry)));
}

void SongPickerSheet::setRows(const QList<SongPickerRow> &rows)
{
    clearList();
    auto *list = static_cast<QVBoxLayout *>(m_list->layout());
    // Margins are set on every call because showState leaves them at zero. An empty list also uses
    // zero, so that its state view gets the full width.
    list->setContentsMargins(rows.isEmpty() ? QMargins() : m_look.listMargins);
    if (rows.isEmpty()) {
        m_state = ownState(StateView::Shown::empty, m_look.emptyTitle, {});
        if (!m_state)
            m_state = CommonStateWidgets::buildEmptyState(this, m_look.emptyTitle, QString());
        list->addWidget(m_state);
    }
    const auto makeLabel = [this](const QString &text, SongPickerLook::Text role, QWidget *row) {
        QLabel *label = m_look.label ? m_look.label(text, role, row) : new QLabel(text, row);
        // Without this a press on the text would land on the label rather than on the row button
        // beneath it. The cover is treated the same way.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    };
    for (int i = 0; i < rows.size(); ++i) {
        const SongPickerRow &shown = rows.at(i);
        // Dividers stand between rows only, so 3 rows get 2. They are not added to m_rows, whose
        // positions stay equal to the row indexes.
        if (i > 0 && m_look.rowDividers)
            list->addWidget(newSheetDivider(m_look.divider, m_list));
        if (m_look.row) {
            // The look's own builder gets the index alone and makes the complete button; the row's
            // title, subtitle and cover, and the look's row height and margins, are not applied to
            // it.
            QAbstractButton *own = m_look.row(i, m_list);
            connect(own, &QAbstractButton::clicked, this, [this, i] { Q_EMIT chosen(i); });
            m_rows.append(own);
            list->addWidget(own);
            continue;
        }
        auto *row = new SheetRowButton(m_look.hover, m_list);
        if (!m_look.rowName.isEmpty())
            row->setObjectName(m_look.rowName.arg(i));
        row->setFixedHeight(m_look.rowHeight);
        row->setAccessibleName(shown.title);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(m_look.rowMargins);
        line->setSpacing(12);
        if (shown.cover) {
            QWidget *cover = shown.cover(row);
            cover->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(cover);
        }
        QLabel *title = makeLabel(shown.title, SongPickerLook::Text::title, row);
        if (m_look.singleLine) {
            line->addWidget(title, 1);
        } else {
            auto *texts = new QVBoxLayout;
            texts->setSpacing(m_look.textSpacing);
            texts->addWidget(title);
            // A subtitle of nothing but spaces gets no label, so the title does not share its
            // height with a blank line.
            if (!shown.subtitle.trimmed().isEmpty())
                texts->addWidget(makeLabel(shown.subtitle, SongPickerLook::Text::subtitle, row));
            line->addLayout(texts, 1);
        }
        if (m_look.trailing)
            line->addWidget(m_look.trailing(row));
        connect(row, &QAbstractButton::clicked, this, [this, i] { Q_EMIT chosen(i); });
        m_rows.append(row);
        list->addWidget(row);
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading over the
    // sheet.
    list->addStretch(1);
}

QSize SongPickerSheet::sizeHint() const { return m_look.hint; }

RouteFuture showSongPickerSheet(QWidget *context, const QString &routeName, std::function<SongPickerSheet *()> build)
{
    return showKitSheet(context, routeName, std::move(build));
}
