/*
 * Turns the feature shortcuts into rows for the shared layout editor page and answers a refused
 * switch by turning it back on and showing a message.
 */
#include "screens/home/home_shortcut_editor_screen.h"

#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/home/home_labels.h"

HomeShortcutEditorScreen::HomeShortcutEditorScreen(QWidget *parent)
    : HomeLayoutStateEditorPage(QStringLiteral("home-shortcut-editor"), S::of(parent).homeShortcutEditorTitle(),
                                S::of(parent).homeShortcutEditorHint(), false, parent)
{
    setObjectName(QStringLiteral("homeShortcutEditorScreen"));
}

QList<HomeEditorRow> HomeShortcutEditorScreen::currentRows() const
{
    QList<HomeEditorRow> rows;
    const HomeShortcutsProvider *shortcuts = layoutState();
    if (!shortcuts)
        return rows;
    const S &s = S::of(this);
    const QList<HomeShortcutPreference> items = shortcuts->items();
    for (int i = 0; i < items.size(); ++i) {
        // Names use the position, not the shortcut: after a move, "home-shortcut-toggle-0" is the
        // switch of whichever shortcut is now first. The final false marks no row as locked, since
        // the rule of one visible shortcut depends on the others and is answered in switchRefused.
        const QString position = QString::number(i);
        rows.append({QStringLiteral("home-shortcut-editor-row-") + position, QStringLiteral("home-shortcut-toggle-") + position,
                     QStringLiteral("home-shortcut-drag-") + position, homeShortcutLabel(s, items.at(i).id), items.at(i).visible, false});
    }
    return rows;
}

void HomeShortcutEditorScreen::switchRefused(int index)
{
    // The switch stays on: the list did not change.
    if (HomeEditorSwitch *sw = toggle(index))
        sw->setValue(true, false);
    ToastUtils::show(this, S::of(this).homeShortcutAtLeastOne(), 2000);
}
