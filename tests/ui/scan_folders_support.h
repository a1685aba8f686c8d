#pragma once

#include "storage_browsers_support.h"

#include "core/platform/lifecycle_source.h"
#include "core/utils/preferences_utils.h"
#include "screens/scan_folders/scan_library_tab.h"

#include "sim_scan_routes.h"
#include "sim_storage_routes.h"

#include <QCoro/QCoroTimer>

#include <chrono>

// The scan-folder pages over the simulated player: the storage rig, a player that speaks the
// second scan protocol when asked, and helpers to drive the tab and read what it shows.
struct ScanFoldersRig {
    StorageBrowserRig t;
    QString sn = QStringLiteral("SCAN-SN-1");
    // The app's lifecycle as the tab sees it; each window starts in the foreground.
    LifecycleSource lifecycle;

    explicit ScanFoldersRig(const QString &host)
        : t{host}
    {
    }

    bool start(QString *error)
    {
        devicesim::SimConfig config;
        config.sn = sn;
        config.songs = 40;
        return t.rig.start(config, error);
    }

    // A fresh player state; v2 switches the second scan protocol on; the capabilities are read.
    bool fresh(bool v2)
    {
        t.rig.fresh();
        devicesim::SimScan &scan = t.rig.sim->scan();
        // A fresh script keeps the hook that pushes progress over the WebSocket.
        const std::function<void()> pushHook = scan.onScanStarted;
        scan = devicesim::SimScan();
        scan.onScanStarted = pushHook;
        scan.liveRevisions = true;
        t.rig.sim->storage() = devicesim::SimStorage();
        t.rig.sim->setFeatures(v2 ? QStringList{QStringLiteral("scanSyncV2"), QStringLiteral("httpScanProgress")} : QStringList{});
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveDeviceSn(sn);
        for (const QString &key : QStringList{QStringLiteral("scan_folders_cache"), QStringLiteral("scan_folders_cache_") + sn,
                                              QStringLiteral("scan_folders_cache_OTHER")})
            PreferencesUtils::instance().setString(key, QString());
        MdnsDeviceProvider *p = t.rig.connection.get();
        bool done = false;
        QCoro::connect(p->resolveServiceCapabilities(true), p, [&done](auto) { done = true; });
        if (!QTest::qWaitFor([&] { return done; }, vhtest::waitBudget(4000)))
            return false;
        return p->scanFolders().supportsScanSyncV2() == v2;
    }

    // Opens the realtime session so pushed progress reaches the app.
    bool openSession()
    {
        MdnsDeviceProvider *p = t.rig.connection.get();
        if (!QCoro::waitFor(p->connectToDevice(t.rig.player())))
            return false;
        if (!QCoro::waitFor(p->realtime().ensureRealtimeSession(QStringLiteral("scan_folder"))))
            return false;
        return QTest::qWaitFor([&] { return p->realtime().isWebSocketConnected(); }, vhtest::waitBudget(5000));
    }

    ScanLibraryTab *openTab(ScanLibraryTabController *controller, std::optional<int> known = std::nullopt, QList<int> *counts = nullptr)
    {
        if (!t.openWindow())
            return nullptr;
        lifecycle.report(AppLifecycleState::resumed);
        AppScope::publish(t.rig.window.get(), &lifecycle);
        return t.push<ScanLibraryTab>([this, controller, known, counts] {
            return new ScanLibraryTab({sn, 0, known}, controller, [counts](int n) {
                if (counts)
                    counts->append(n);
            });
        });
    }

    // Waits until the navigator takes pushes again.
    bool waitPushable() const
    {
        return QTest::qWaitFor([this] { return !AppNavigator::isTransitionLocked(t.root); }, vhtest::waitBudget(3000));
    }

    static bool waitIdle(ScanLibraryTab *tab)
    {
        return tab && QTest::qWaitFor([tab] { return !tab->isRefreshing(); }, vhtest::waitBudget(5000));
    }

    static QStringList paths(const ScanLibraryTab *tab)
    {
        QStringList out;
        for (const ScanFolderModel &f : tab->scanFolders())
            out.append(f.folderPath);
        return out;
    }

    // The fill of the snack bar that says text (invalid when it has none of its own or none shows it).
    QColor snackColour(const QString &text) const
    {
        for (const SnackBar *bar : t.rig.window->findChildren<SnackBar *>())
            if (bar->message() == text)
                return bar->property("background").value<QColor>();
        return {};
    }

    QList<ScanFolderModel> cache(const QString &forSn) const
    {
        return ScanFolderRules::readCache(PreferencesUtils::instance(), ScanFolderRules::cacheKey(forSn));
    }
};
