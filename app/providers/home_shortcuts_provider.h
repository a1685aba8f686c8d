#pragma once

#include "providers/home_layout_storage.h"

#include <optional>

// The feature shortcuts of the home tab. playbackDisplay is read from storage but has no default
// entry, so it never reaches the list.
enum class HomeShortcutId { favorite, playlist, files, screenMirroring, roomCalibration, playbackDisplay, remote };

QString homeShortcutIdName(HomeShortcutId id);

struct HomeShortcutPreference {
    HomeShortcutId id = HomeShortcutId::favorite;
    bool visible = true;

    HomeShortcutPreference copyWith(bool visible) const { return {id, visible}; }
    QString toStorageValue() const;
    static std::optional<HomeShortcutPreference> fromStorageValue(const QString &text);
    bool operator==(const HomeShortcutPreference &other) const = default;
};

// The order and visibility of the home shortcuts, kept in the preferences store
// ("home_shortcuts_config_v1"). At least one shortcut stays visible.
class HomeShortcutsProvider : public HomeLayoutList<HomeShortcutPreference> {
    Q_OBJECT
public:
    explicit HomeShortcutsProvider(QObject *parent = nullptr);
    HomeShortcutsProvider(LoadConfig load, SaveConfig save, QObject *parent = nullptr);
    static const QList<HomeShortcutPreference> &defaults();
    static QList<HomeShortcutPreference> _sanitize(const QStringList &stored);
    QCoro::Task<bool> setVisible(HomeShortcutId id, bool visible);
};
