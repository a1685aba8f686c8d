/*
 * Keeps the home shortcuts in the user's order, with at least one of them showing. That rule is
 * held in two places: _sanitize restores it on load, and setVisible refuses a change that would
 * break it. Reordering is inherited and can't affect it.
 */
#include "providers/home_shortcuts_provider.h"

#include "core/utils/preferences_utils.h"
#include "providers/home_layout_storage.h"

#include <QtCore/QSet>

namespace {

constexpr std::pair<HomeShortcutId, const char *> kNames[] = {
    {HomeShortcutId::favorite, "favorite"},
    {HomeShortcutId::playlist, "playlist"},
    {HomeShortcutId::files, "files"},
    {HomeShortcutId::screenMirroring, "screenMirroring"},
    {HomeShortcutId::roomCalibration, "roomCalibration"},
    {HomeShortcutId::playbackDisplay, "playbackDisplay"},
    {HomeShortcutId::remote, "remote"},
};

// Searches by id because enum numbers and default positions differ here: remote is number 6 but
// sits at index 5.
bool hasDefault(HomeShortcutId id)
{
    for (const HomeShortcutPreference &entry : HomeShortcutsProvider::defaults())
        if (entry.id == id)
            return true;
    return false;
}

} // namespace

QString homeShortcutIdName(HomeShortcutId id) { return HomeLayoutStorage::nameOf(kNames, id); }

QString HomeShortcutPreference::toStorageValue() const
{
    return HomeLayoutStorage::write(homeShortcutIdName(id), visible);
}

std::optional<HomeShortcutPreference> HomeShortcutPreference::fromStorageValue(const QString &text)
{
    const auto entry = HomeLayoutStorage::readEntry(kNames, text);
    if (!entry)
        return std::nullopt;
    return HomeShortcutPreference{entry->first, entry->second};
}

HomeShortcutsProvider::HomeShortcutsProvider(QObject *parent)
    : HomeShortcutsProvider([] { return PreferencesUtils::instance().getHomeShortcutsConfig(); },
                            [](const QStringList &items) { return PreferencesUtils::instance().saveHomeShortcutsConfig(items); }, parent)
{
}

HomeShortcutsProvider::HomeShortcutsProvider(LoadConfig load, SaveConfig save, QObject *parent)
    : HomeLayoutList(QStringLiteral("[HomeShortcuts]"), &HomeShortcutsProvider::_sanitize, defaults(), std::move(load), std::move(save), parent)
{
}

const QList<HomeShortcutPreference> &HomeShortcutsProvider::defaults()
{
    // The order here is the order of a fresh layout, and also the order in which shortcuts absent
    // from the store are appended.
    static const QList<HomeShortcutPreference> list{
        {HomeShortcutId::favorite, true},         {HomeShortcutId::playlist, true},         {HomeShortcutId::files, true},
        {HomeShortcutId::screenMirroring, true},  {HomeShortcutId::roomCalibration, false}, {HomeShortcutId::remote, false},
    };
    return list;
}

QList<HomeShortcutPreference> HomeShortcutsProvider::_sanitize(const QStringList &stored)
{
    if (stored.isEmpty())
        return defaults();
    QList<HomeShortcutPreference> result;
    QSet<int> seen;
    for (const QString &text : stored) {
        const std::optional<HomeShortcutPreference> entry = HomeShortcutPreference::fromStorageValue(text);
        // Drops unreadable text, ids without a default and repeats, so the first entry for an id
        // wins.
        if (!entry || !hasDefault(entry->id) || seen.contains(int(entry->id)))
            continue;
        seen.insert(int(entry->id));
        result.append(*entry);
    }
    for (const HomeShortcutPreference &entry : defaults())
        if (!seen.contains(int(entry.id)))
            result.append(entry);
    // Has to run after the defaults are appended, as one of those may be visible. If files,
    // favorite, playlist and screenMirroring are stored in that order and all hidden, the appended
    // roomCalibration and remote are hidden too, and files, being first, is switched on.
    const bool anyVisible = std::any_of(result.cbegin(), result.cend(), [](const HomeShortcutPreference &e) { return e.visible; });
    if (!anyVisible && !result.isEmpty())
        result.first().visible = true;
    return result;
}

QCoro::Task<bool> HomeShortcutsProvider::setVisible(HomeShortcutId id, bool visible)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // An entry already in the wanted state is skipped, so asking again returns true without a
        // signal or a write.
        if (m_items[i].id != id || m_items[i].visible == visible)
            continue;
        // The entry is known to be visible at this point, so a count of 1 means it is the last one
        // showing. The refusal leaves the list untouched.
        if (!visible && visibleItems().size() == 1)
            co_return false;
        _setEntryVisible(i, visible);
        break;
    }
    co_return true;
}

