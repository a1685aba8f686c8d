#pragma once

#include "data/services/service_result.h"
#include "core/utils/task_utils.h"
#include "kit/navigation/route.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/music/kit_sheet_frame.h"
#include "kit/widgets/music/sheet_messages.h"
#include "kit/widgets/music/song_action_sheet.h"

#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QHBoxLayout;
class QLabel;

// One row of a picker: its cover, its title and a second line (none when blank), as they read.
struct SongPickerRow {
    QString title;
    QString subtitle;
    std::function<QWidget *(QWidget *row)> cover;
};

// How one service draws its picker. The frame is the same for every service: the heading line
// (with whatever buttons the service puts beside it), an optional divider, then a scrolling list
// of rows; the look gives its measures, colours, labels and panel.
struct SongPickerLook : KitSheetLook {
    enum class Text { heading, title, subtitle };

    // The size hint; its height is the sheet's fixed height unless fixedHeight is false (the
    // service's sheet then gives its own hint).
    QSize hint{480, 420};
    bool fixedHeight = true;
    QMargins headingMargins;
    // The heading line's content in place of the heading label (the sheet is its parent).
    std::function<QWidget *(const QString &heading, QWidget *sheet)> heading;
    // Around the list of rows, inside the scrolling area; a state view fills the whole area.
    QMargins listMargins;
    bool headingDivider = false;
    // A divider between two rows.
    bool rowDividers = false;
    QString scrollStyle = QStringLiteral("QScrollArea { background: transparent; border: none; }");
    int rowHeight = 64;
    QMargins rowMargins{20, 8, 20, 8};
    // The title alone beside the cover, with no column of lines.
    bool singleLine = false;
    // The labels of the heading and of the rows' lines; plain labels when none.
    std::function<QLabel *(const QString &text, Text role, QWidget *parent)> label;
    // What a row shows after its texts (a chevron), none when not given.
    std::function<QWidget *(QWidget *row)> trailing;
    // A row the service draws itself, in place of the kit's (the list is its parent).
    std::function<QAbstractButton *(int index, QWidget *list)> row;
    // The views of an empty list, of a load under way and of a failed one: a state view in the
    // service's look for each state `states` gives a box, else the kit's. An empty list says
    // `emptyTitle`.
    StateViewLook states;
    QString emptyTitle;
};

// The picker's view: arrows move between the rows, Enter chooses, Esc closes.
class SongPickerSheet : public KitSheetFrame {
    Q_OBJECT
public:
    SongPickerSheet(const QString &heading, const QList<SongPickerRow> &rows, SongPickerLook look, QWidget *parent = nullptr);
    // Replaces the list with these rows (the empty view without any).
    void setRows(const QList<SongPickerRow> &rows);
    // The list's place shows the loading view, or the error view with its message and a retry
    // (a state view of the service's look says a Chinese literal in the active language).
    void showLoading();
    void showError(const QString &message, std::function<void()> retry);
    // Adds a widget after the heading, on its line.
    void addHeadingWidget(QWidget *widget);
    QWidget *stateView() const { return m_state; }
    // The scrolling area of the rows and the state views.
    QWidget *listArea() const { return m_scroll; }
    QSize sizeHint() const override;

private:
    void clearList();
    void showState(QWidget *view);
    // A state view in the service's look showing this state alone; none without a box for it.
    StateView *ownState(StateView::Shown state, const QString &text, std::function<void()> retry);

    SongPickerLook m_look;
    QHBoxLayout *m_heading = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QWidget *m_state = nullptr;
};

// Opens the picker that `build` makes as a modal bottom sheet named `routeName`. The future
// completes when the sheet has closed, with the chosen row's index (no value when dismissed).
RouteFuture showSongPickerSheet(QWidget *context, const QString &routeName, std::function<SongPickerSheet *()> build);

// How the user picks one of the items; none when the picker was dismissed.
template <typename Item>
using ItemPicker = std::function<QCoro::Task<std::optional<Item>>(QWidget *context, QList<Item> items)>;

// Opens the picker that `build` makes over `items` and answers the item of the row chosen, none
// when the picker was dismissed. A picker whose list changes while it is open (a playlist created
// in it) gives `current`, its list as it stands. A test's picker of such items answers in its place.
template <typename Item, typename Sheet = SongPickerSheet>
QCoro::Task<std::optional<Item>> pickFromSheet(QWidget *context, QString routeName, QList<Item> items,
                                               std::type_identity_t<std::function<Sheet *()>> build,
                                               std::type_identity_t<std::function<QList<Item>(const Sheet &)>> current = {})
{
    if (ItemPicker<Item> standIn = standInForTesting<ItemPicker<Item>>()) {
        auto picked = standIn(context, std::move(items));
        co_return co_await std::move(picked);
    }
    auto shown = std::make_shared<QList<Item>>(std::move(items));
    RouteFuture future = showSongPickerSheet(context, routeName, [build, current, shown]() -> SongPickerSheet * {
        Sheet *sheet = build();
        if (current)
            QObject::connect(sheet, &SongPickerSheet::chosen, sheet, [sheet, current, shown] { *shown = current(*sheet); });
        return sheet;
    });
    const QVariant result = co_await future;
    bool ok = false;
    const int index = result.toInt(&ok);
    if (!result.isValid() || !ok || index < 0 || index >= shown->size())
        co_return std::nullopt;
    co_return shown->at(index);
}

