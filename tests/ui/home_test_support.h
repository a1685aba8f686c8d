#pragma once

#include "library_test_support.h"

#include "core/platform/lifecycle_source.h"
#include "data/services/device_clients.h"
#include "screens/home/home_screen.h"
#include "providers/device_settings_provider.h"
#include "providers/favorite_provider.h"
#include "providers/home_sections_provider.h"
#include "providers/home_shortcuts_provider.h"
#include "providers/quick_apps_provider.h"
#include "sim_library_routes.h"
#include "sim_settings_routes.h"
#include "sim_storage_routes.h"
#include "support/test_support.h"

#include <nlohmann/json.hpp>

namespace hometest {

using librarytest::waitFor;

inline std::unique_ptr<devicesim::DeviceSimulator> startSim(const QString &host, const QString &sn, bool summary = true, int songs = 40)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    config.sn = sn;
    config.name = QStringLiteral("Home Sim ") + host.section(QLatin1Char('.'), 3);
    config.songs = songs;
    if (summary)
        config.features = {QStringLiteral("httpMusicHomeSummaryV1")};
    auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
    devicesim::installMusicRoutes(*sim);
    QString error;
    if (!sim->start(&error))
        qFatal("simulator: %s", qPrintable(error));
    return sim;
}

inline void setTimeZone(devicesim::DeviceSimulator &sim, const QString &label, const QString &id)
{
    sim.settings().groups["common"]["time_zone"] = label.toStdString();
    sim.settings().groups["common"]["time_zone_id"] = id.toStdString();
}

// Home's app-wide objects over one window, with the layout kept in memory.
struct HomeRig {
    librarytest::LibraryRig lib;
    DeviceSettingsProvider settings{&DeviceClients::instance(), &lib.ws};
    FavoriteProvider favorites;
    QStringList storedSections;
    QStringList storedShortcuts;
    HomeSectionsProvider sections{[this] { return storedSections; },
                                  [this](const QStringList &items) {
                                      storedSections = items;
                                      return true;
                                  }};
    HomeShortcutsProvider shortcuts{[this] { return storedShortcuts; },
                                    [this](const QStringList &items) {
                                        storedShortcuts = items;
                                        return true;
                                    }};
    QuickAppsProvider quickApps{[]() -> QCoro::Task<std::optional<nlohmann::ordered_json>> { co_return std::nullopt; },
                                [] { return QStringList(); }, [](const QStringList &) { return true; }};
    LifecycleSource lifecycle;
    HomeScreen *home = nullptr;

    explicit HomeRig(AppTheme theme = AppTheme::dark, QSize size = QSize(402, 874), QStringList shortcutsSeed = {})
        : lib(theme, size)
        , storedShortcuts(std::move(shortcutsSeed))
    {
        settings.setHttpMainConnectionChecker([] { return std::optional<bool>(true); });
        QCoro::waitFor(sections.initialize());
        QCoro::waitFor(shortcuts.initialize());
        for (QObject *o : std::initializer_list<QObject *>{&settings, &favorites, &sections, &shortcuts, &quickApps, &lifecycle})
            AppScope::publish(lib.window.get(), o);
    }

    QCoro::Task<bool> connect(const QString &host, const QString &sn)
    {
        const bool connected = co_await lib.connect(host, sn);
        if (!connected)
            co_return false;
        {
            QCoro::Task<> refreshing = settings.refreshSettings();
            co_await std::move(refreshing);
        }
        co_return true;
    }

    HomeScreen *open()
    {
        home = lib.push<HomeScreen>([] { return new HomeScreen; });
        return home;
    }
};

} // namespace hometest
