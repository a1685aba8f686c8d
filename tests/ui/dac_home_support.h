/*
 * Provides the rig the DAC home tests share: a simulator that lives from start() to shutdown(),
 * and a provider, window and page that open() builds anew each time. Call start() before the first
 * open(), because the device record takes its address from there. open() connects and waits for
 * the first reads before it creates the page, so a test begins with a known state. The wait
 * helpers run the event loop while they poll, which lets timers, network replies and page
 * transitions go on.
 */
#pragma once

#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "dac/sim_dac.h"
#include "data/services/dac_netremote_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/dac_home/dac_home_rules.h"
#include "screens/dac_home/dac_home_screen.h"
#include "screens/dac_home/dac_home_sheets.h"
#include "screens/dac_home/dac_home_widgets.h"
#include "providers/dac_device_provider.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace dachometest {

// A window with the DAC state connected to a simulated DAC on a loopback address, and the DAC
// home pushed on the window's navigator.
struct DacHomeRig {
    QTemporaryDir dir;
    SecretStore secrets{SecretStore::Backend::MemoryOnly};
    std::unique_ptr<PreferencesUtils> prefs;
    std::unique_ptr<devicesim::SimDac> dac;
    std::unique_ptr<DacDeviceProvider> provider;
    std::unique_ptr<QWidget> window;
    ThemeProvider theme;
    // Owned by the window as its child; each open() sets it to the new window's navigator.
    Navigator *root = nullptr;
    QPointer<DacHomeScreen> page;
    QString host;
    QString pin = QStringLiteral("5150");

    // Points at the simulator's own address and port; the same record is both saved in the store
    // and used for the connect.
    ServiceInfo device() const
    {
        ServiceInfo d;
        d.name = QStringLiteral("Living Room DAC");
        d.address = host;
        d.hostName = host;
        d.port = 7443;
        d.model = QStringLiteral("DAC-R4PRO");
        d.sn = QStringLiteral("DACSN0148");
        return d;
    }

    bool start(const QString &address)
    {
        host = address;
        devicesim::SimDacConfig config;
        config.address = QHostAddress(host);
        config.httpPort = 0;
        config.httpsPort = 7443;
        config.pin = pin;
        config.notifyHoldMs = 500;
        dac = std::make_unique<devicesim::SimDac>(config);
        QString error;
        if (!dac->start(&error)) {
            qWarning() << error;
            return false;
        }
        // The callback gets its own copy of the PIN, so it does not refer to the rig, which the
        // shared client could outlive.
        const QString p = pin;
        DacNetRemoteClient::instance().setPinSource([p] { return p; });
        return true;
    }

    void shutdown()
    {
        // The provider goes before the simulator, so no connection is still in use when the DAC
        // disappears.
        closeWindow();
        DacNetRemoteClient::instance().setPinSource({});
        dac.reset();
    }

    void closeWindow()
    {
        // The order matters: the window's page uses the provider, and the provider's store is
        // built on the preferences, so each user goes before what it uses.
        page.clear();
        window.reset();
        provider.reset();
        prefs.reset();
    }

    // A new DAC state, connected (or only created), and the page in a new window.
    bool open(bool connect = true, QSize size = QSize(402, 874), AppTheme t = AppTheme::dark,
              Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        closeWindow();
        // The file is named after the running test function, so functions do not read each other's
        // settings; a second open() in the same function gets the same file again.
        prefs = std::make_unique<PreferencesUtils>(dir.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())), &secrets);
        prefs->init();
        DacDeviceStateStore store(prefs.get());
        store.saveConfiguredDevice(device(), DacSaveOptions());
        provider = std::make_unique<DacDeviceProvider>();
        provider->setStore(store);
        DacDeviceProvider::Timings timings;
        timings.playbackPoll = std::chrono::seconds(60);
        timings.discovery = std::chrono::milliseconds(30);
        provider->setTimings(timings);
        QCoro::waitFor(provider->loadConfiguredDevices());
        if (connect) {
            runDetached(provider->connectToDevice(device()), QStringLiteral("test connect"));
            if (!waitFor([this] { return provider->isConnected() && !provider->isConnecting(); }, 8000))
                return false;
            // The connection alone is not enough: without this wait the page could start on
            // half-read values.
            if (!settle())
                return false;
        }
        theme.setTheme(t);
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(direction);
        // The shell's page colour behind the page, as on Home.
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, ThemeProvider::pageBackgroundColorFor(t));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        // The theme and provider are published before the page is pushed, so the page can find
        // them in its window's scope from the start.
        AppScope::publish(window.get(), &theme);
        AppScope::publish(window.get(), provider.get());
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        root->push(new AppPageRoute([] { return new DacHomeScreen; }));
        window->show();
        return waitFor([this] {
            // Looked up again on every pass, because the route and its page may not exist yet on
            // the first ones.
            page = root->currentRoute() ? qobject_cast<DacHomeScreen *>(root->currentRoute()->page()) : nullptr;
            return page && page->provider() && settledNavigator();
        });
    }

    // Every read of the connect (and of the page's start) finished.
    bool settle(int ms = 10000)
    {
        // The refresh flags are also false before a read has begun, so the output port and the
        // Bluetooth state must have values too.
        return waitFor([this] {
            return !provider->isRefreshingPlayback() && !provider->isRefreshingBluetooth() && !provider->isRefreshingSourceModes()
                   && provider->playback().outputPort.has_value() && provider->bluetoothConnected().has_value();
        }, ms);
    }

    // Taps sent during a transition or while the navigator is locked may be lost, so the sheet
    // helpers wait for this as well.
    bool settledNavigator() const { return root && root->currentRoute() && !root->isTransitionRunning() && !AppNavigator::isTransitionLocked(root); }

    template <typename T>
    T *child(const QString &name) const
    {
        return window ? window->findChild<T *>(name) : nullptr;
    }

    DacOptionSheet *waitForSheet(const QString &name)
    {
        DacOptionSheet *sheet = nullptr;
        waitFor([&] { return (sheet = child<DacOptionSheet>(name)) && sheet->isVisible() && settledNavigator(); });
        return sheet;
    }

    bool sheetClosed(const QString &name)
    {
        // A sheet that is merely hidden still counts as open: its object has to be gone.
        return waitFor([&] { return !child<DacOptionSheet>(name) && settledNavigator(); });
    }

    // The condition is tested before the clock, so one that already holds returns at once. The
    // limit is passed through waitBudget(), so ms is the nominal time.
    static bool waitFor(const std::function<bool()> &done, int ms = 4000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > vhtest::waitBudget(ms))
                return false;
            QTest::qWait(10);
        }
        return true;
    }
};

} // namespace dachometest
