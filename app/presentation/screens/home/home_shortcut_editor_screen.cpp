/*
 * Lists the feature shortcuts as editor rows and passes toggles and moves to the provider, whose
 * change signal makes the page rebuild. A toggle is answered asynchronously with accepted or
 * refused. After a refusal the page itself puts the switch back on and tells the user why.
 */
#include "presentation/screens/home/home_shortcut_editor_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/app_scope.h"
#include "presentation/widgets/common/toast_utils.h"
#include "presentation/widgets/home/home_labels.h"
#include "providers/home_shortcuts_provider.h"

// Title and hint are looked up through the parent, because the base class is still being built and
// this widget cannot be used for the lookup yet.
HomeShortcutEditorScreen::HomeShortcutEditorScreen(QWidget *parent)
    : HomeLayoutEditorPage(QStringLiteral("home-shortcut-editor"), S::of(parent).homeShortcutEditorTitle(),
                           S::of(parent).homeShortcutEditorHint(), false, parent)
{
    setObjectName(QStringLiteral("homeShortcutEditorScreen"));
}

void HomeShortcutEditorScreen::showEvent(QShowEvent *event)
{
    HomeLayoutEditorPage::showEvent(event);
    HomeShortcutsProvider *provider = AppScope::find<HomeShortcutsProvider>(this);
    // The rows are built once a provider is found and again if a different one turns up; repeated
    // shows with the same provider add no second connection.
    if (provider != m_provider) {
        if (m_provider)
            disconnect(m_provider, nullptr, this, nullptr);
        m_provider = provider;
        if (provider)
            connect(provider, &HomeShortcutsProvider::changed, this, &HomeShortcutEditorScreen::rebuild);
        rebuild();
    }
}

QList<HomeEditorRow> HomeShortcutEditorScreen::currentRows() const
{
    QList<HomeEditorRow> rows;
    if (!m_provider)
        return rows;
    const S &s = S::of(this);
    const QList<HomeShortcutPreference> items = m_provider->items();
    for (int i = 0; i < items.size(); ++i) {
        // The names carry the position, not the id: the third item gets home-shortcut-toggle-2,
        // and after a reorder that name belongs to whichever item is third then.
        const QString position = QString::number(i);
        rows.append({QStringLiteral("home-shortcut-editor-row-") + position, QStringLiteral("home-shortcut-toggle-") + position,
                     QStringLiteral("home-shortcut-drag-") + position, homeShortcutLabel(s, items.at(i).id), items.at(i).visible, false});
    }
    return rows;
}

void HomeShortcutEditorScreen::toggleRow(int index)
{
    if (!m_provider)
        return;
    const QList<HomeShortcutPreference> items = m_provider->items();
    if (index < 0 || index >= items.size())
        return;
    // The answer can arrive after the page is gone, so the callback holds a guarded pointer and
    // stops when it is null.
    QPointer<HomeShortcutEditorScreen> self(this);
    QCoro::connect(m_provider->setVisible(items.at(index).id, !items.at(index).visible), this, [self, index](bool accepted) {
        if (!self || accepted)
            return;
        // The switch stays on: the list did not change.
        if (HomeEditorSwitch *sw = self->toggle(index))
            sw->setValue(true, false);
        ToastUtils::show(self.data(), S::of(self.data()).homeShortcutAtLeastOne(), 2000);
    });
}

void HomeShortcutEditorScreen::reorderRows(int from, int to)
{
    if (m_provider)
        QCoro::connect(m_provider->reorder(from, to), this, [] {});
}
