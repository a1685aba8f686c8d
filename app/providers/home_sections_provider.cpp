/*
 * Keeps the home sections in the user's order and repairs whatever the store held. Stored strings
 * are parsed against kNames and passed through _sanitize, which yields each section exactly once;
 * changes go through setVisible or the inherited reorder, which notify and then save.
 */
#include "providers/home_sections_provider.h"

#include "core/utils/preferences_utils.h"
#include "providers/home_layout_storage.h"

#include <QtCore/QSet>

namespace {

// These names are the stored ids. After a rename, old entries no longer parse, and the section
// returns with its default visibility behind the stored ones.
constexpr std::pair<HomeSectionId, const char *> kNames[] = {
    {HomeSectionId::shortcuts, "shortcuts"}, {HomeSectionId::apps, "apps"},       {HomeSectionId::recent, "recent"},
    {HomeSectionId::albums, "albums"},       {HomeSectionId::artists, "artists"},
};

} // namespace

QString homeSectionIdName(HomeSectionId id) { return HomeLayoutStorage::nameOf(kNames, id); }

HomeSectionPreference HomeSectionPreference::copyWith(bool shown) const
{
    return {id, locked ? true : shown, locked};
}

QString HomeSectionPreference::toStorageValue() const
{
    return HomeLayoutStorage::write(homeSectionIdName(id), visible);
}

std::optional<std::pair<HomeSectionId, bool>> HomeSectionPreference::fromStorageValue(const QString &text)
{
    return HomeLayoutStorage::readEntry(kNames, text);
}

HomeSectionsProvider::HomeSectionsProvider(QObject *parent)
    : HomeSectionsProvider([] { return PreferencesUtils::instance().getHomeSectionsConfig(); },
                           [](const QStringList &items) { return PreferencesUtils::instance().saveHomeSectionsConfig(items); }, parent)
{
}

HomeSectionsProvider::HomeSectionsProvider(LoadConfig load, SaveConfig save, QObject *parent)
    : HomeLayoutList(QStringLiteral("[HomeSections]"), &HomeSectionsProvider::_sanitize, defaults(), std::move(load), std::move(save), parent)
{
}

const QList<HomeSectionPreference> &HomeSectionsProvider::defaults()
{
    // Must stay in enum order with no gaps, because _sanitize uses the id's number as an index:
    // recent is 2 and has to be found at position 2.
    static const QList<HomeSectionPreference> list{
        {HomeSectionId::shortcuts, true, true}, {HomeSectionId::apps, true, true},     {HomeSectionId::recent, true, false},
        {HomeSectionId::albums, true, false},   {HomeSectionId::artists, true, false},
    };
    return list;
}

QList<HomeSectionPreference> HomeSectionsProvider::_sanitize(const QStringList &stored)
{
    if (stored.isEmpty())
        return defaults();
    QList<HomeSectionPreference> result;
    QSet<int> seen;
    // The first readable entry for a section wins. Stored as artists hidden, apps hidden, artists
    // visible, the result is artists hidden, apps visible because it is locked, then shortcuts,
    // recent and albums from the defaults.
    for (const QString &text : stored) {
        const auto entry = HomeSectionPreference::fromStorageValue(text);
        if (!entry || seen.contains(int(entry->first)))
            continue;
        seen.insert(int(entry->first));
        // The lock comes from the defaults, since the stored form doesn't carry it.
        const bool locked = defaults().at(int(entry->first)).locked;
        result.append({entry->first, locked ? true : entry->second, locked});
    }
    for (const HomeSectionPreference &entry : defaults())
        if (!seen.contains(int(entry.id)))
            result.append(entry);
    return result;
}

QCoro::Task<bool> HomeSectionsProvider::setVisible(HomeSectionId id, bool visible)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id != id)
            continue;
        // A locked section answers false even when asked to show, which it already does.
        if (m_items[i].locked)
            co_return false;
        // Already as asked: success without a signal or a write.
        if (m_items[i].visible == visible)
            co_return true;
        _setEntryVisible(i, visible);
        co_return true;
    }
    co_return false;
}

