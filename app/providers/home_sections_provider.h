#pragma once

#include "providers/home_layout_storage.h"

#include <optional>
#include <utility>

// The sections of the home tab, in their default order.
enum class HomeSectionId { shortcuts, apps, recent, albums, artists };

QString homeSectionIdName(HomeSectionId id);

// One section of the user's home layout. Locked sections always show.
struct HomeSectionPreference {
    HomeSectionId id = HomeSectionId::shortcuts;
    bool visible = true;
    bool locked = false;

    // The copy of a locked entry stays visible.
    HomeSectionPreference copyWith(bool visible) const;
    // {"id":"<name>","visible":<bool>}, compact.
    QString toStorageValue() const;
    // The id and visibility of a stored string, or none when it cannot be read.
    static std::optional<std::pair<HomeSectionId, bool>> fromStorageValue(const QString &text);
    bool operator==(const HomeSectionPreference &other) const = default;
};

// The order and visibility of the home sections, kept in the preferences store
// ("home_sections_config_v1"). initialize() reads the store once per run; every change notifies
// before it is written.
class HomeSectionsProvider : public HomeLayoutList<HomeSectionPreference> {
    Q_OBJECT
public:
    // Bound to the app's preferences.
    explicit HomeSectionsProvider(QObject *parent = nullptr);
    HomeSectionsProvider(LoadConfig load, SaveConfig save, QObject *parent = nullptr);
    static const QList<HomeSectionPreference> &defaults();
    static QList<HomeSectionPreference> _sanitize(const QStringList &stored);
    QCoro::Task<bool> setVisible(HomeSectionId id, bool visible);
};
