/*
 * Turns the home sections, in the provider's order, into rows for the shared layout editor page,
 * which gets its title and hint through the constructor.
 */
#include "screens/home/home_section_editor_screen.h"

#include "generated/l10n/app_localizations.h"
#include "kit/widgets/home/home_labels.h"

HomeSectionEditorScreen::HomeSectionEditorScreen(QWidget *parent)
    : HomeLayoutStateEditorPage(QStringLiteral("home-section-editor"), S::of(parent).homeSectionEditorTitle(),
                                S::of(parent).homeSectionEditorHint(), true, parent)
{
    setObjectName(QStringLiteral("homeSectionEditorScreen"));
}

QList<HomeEditorRow> HomeSectionEditorScreen::currentRows() const
{
    QList<HomeEditorRow> rows;
    const HomeSectionsProvider *sections = layoutState();
    // Without a provider the editor gets an empty list.
    if (!sections)
        return rows;
    const S &s = S::of(this);
    for (const HomeSectionPreference &entry : sections->items()) {
        // Object names are built from the section's id, so they follow a section when it moves.
        const QString name = homeSectionIdName(entry.id);
        rows.append({QStringLiteral("home-section-row-") + name, QStringLiteral("home-section-toggle-") + name,
                     QStringLiteral("home-section-drag-") + name, homeSectionLabel(s, entry.id), entry.visible, entry.locked});
    }
    return rows;
}
