/*
 * Shows the provider's home sections as editor rows and sends toggles and moves back to it. The
 * provider is looked up when the page is shown, and its change signal triggers a rebuild that
 * reads the rows again. This class keeps no copy of the list, so order and visibility live in the
 * provider alone.
 */
#include "presentation/screens/home/home_section_editor_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/app_scope.h"
#include "presentation/widgets/home/home_labels.h"
#include "providers/home_sections_provider.h"

HomeSectionEditorScreen::HomeSectionEditorScreen(QWidget *parent)
    : HomeLayoutEditorPage(QStringLiteral("home-section-editor"), S::of(parent).homeSectionEditorTitle(),
                           S::of(parent).homeSectionEditorHint(), true, parent)
{
    setObjectName(QStringLiteral("homeSectionEditorScreen"));
}

void HomeSectionEditorScreen::showEvent(QShowEvent *event)
{
    HomeLayoutEditorPage::showEvent(event);
    HomeSectionsProvider *provider = AppScope::find<HomeSectionsProvider>(this);
    // Showing the page again with the same provider skips this block, so there is just one
    // connection to rebuild. A replaced provider is disconnected first, or its changes would still
    // rebuild the page.
    if (provider != m_provider) {
        if (m_provider)
            disconnect(m_provider, nullptr, this, nullptr);
        m_provider = provider;
        if (provider)
            connect(provider, &HomeSectionsProvider::changed, this, &HomeSectionEditorScreen::rebuild);
        rebuild();
    }
}

QList<HomeEditorRow> HomeSectionEditorScreen::currentRows() const
{
    QList<HomeEditorRow> rows;
    if (!m_provider)
        return rows;
    const S &s = S::of(this);
    for (const HomeSectionPreference &entry : m_provider->items()) {
        const QString name = homeSectionIdName(entry.id);
        rows.append({QStringLiteral("home-section-row-") + name, QStringLiteral("home-section-toggle-") + name,
                     QStringLiteral("home-section-drag-") + name, homeSectionLabel(s, entry.id), entry.visible, entry.locked});
    }
    return rows;
}

void HomeSectionEditorScreen::toggleRow(int index)
{
    if (!m_provider)
        return;
    // The range check and both lookups use one local list, so the index that was tested is the one
    // read.
    const QList<HomeSectionPreference> items = m_provider->items();
    if (index < 0 || index >= items.size())
        return;
    QCoro::connect(m_provider->setVisible(items.at(index).id, !items.at(index).visible), this, [](bool) {});
}

void HomeSectionEditorScreen::reorderRows(int from, int to)
{
    if (m_provider)
        QCoro::connect(m_provider->reorder(from, to), this, [] {});
}
