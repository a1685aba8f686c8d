#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The feature shortcuts of the home tab. playbackDisplay is read from storage but has no default
// entry, so it never reaches the list.
enum class HomeShortcutId { favorite, playlist, files, screenMirroring, roomCalibration, playbackDisplay, remote };

QString homeShortcutIdName(HomeShortcutId id);
std::optional<HomeShortcutId> homeShortcutIdFromName(const QString &name);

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
class HomeShortcutsProvider : public QObject {
    Q_OBJECT
public:
    using LoadConfig = std::function<QStringList()>;
    using SaveConfig = std::function<bool(const QStringList &)>;

    explicit HomeShortcutsProvider(QObject *parent = nullptr);
    HomeShortcutsProvider(LoadConfig load, SaveConfig save, QObject *parent = nullptr);

    static const QList<HomeShortcutPreference> &defaults();
    static QList<HomeShortcutPreference> _sanitize(const QStringList &stored);

    QCoro::Task<> initialize();
    void dispose() { m_disposed = true; }
    bool isInitialized() const { return m_loaded; }
    bool isDisposed() const { return m_disposed; }

    QList<HomeShortcutPreference> items() const { return m_items; }
    QList<HomeShortcutPreference> visibleItems() const;

    QCoro::Task<> reorder(int oldIndex, int newIndex);
    QCoro::Task<bool> setVisible(HomeShortcutId id, bool visible);

Q_SIGNALS:
    void changed();

private:
    void _load();
    void _persist();

    LoadConfig m_loadConfig;
    SaveConfig m_saveConfig;
    QList<HomeShortcutPreference> m_items;
    bool m_loadStarted = false;
    bool m_loaded = false;
    bool m_disposed = false;
};
