/*
 * Stands the device settings page up against a simulated player and lets a test drive it. start
 * brings up the simulator and points the process-wide HTTP client at it, makeWindow builds the
 * provider, window and navigator, and openPage pushes the page and waits for its transition to
 * end. The helpers that read or edit the player's state dereference the simulator, so they need a
 * successful start first. The screen's hooks and the HTTP client's device are global, which is why
 * shutdown has to clear them again.
 */
#pragma once

#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "device_simulator.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/device_settings/corvi_device_settings_screen.h"
#include "kit/widgets/choice_list_view.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/time_zone_selector_sheet.h"
#include "providers/device_settings_provider.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "sim_settings_routes.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace devicesettingstest {

using json = nlohmann::ordered_json;

// A window with the app-wide objects the page reads, a simulated player on a loopback address and
// the page pushed on the window's navigator.
struct PageRig {
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<DeviceSettingsProvider> provider;
    ThemeProvider theme;
    LocaleProvider locale{AppLocale{QStringLiteral("en"), {}, {}}, nullptr};
    Navigator *root = nullptr;
    // Turns null by itself when the navigator deletes the page, so a test can't reach a dead page
    // through it.
    QPointer<CorviDeviceSettingsScreen> page;
    // Read through a lambda at each connection check, so a test can change it after the window is
    // built.
    bool httpUsable = true;
    // The page's pauses wait until released.
    QList<int> sleeps;
    // A count, not an index: pause i goes on once this exceeds i, so 1 lets only the first
    // recorded pause finish.
    int releasedSleeps = 0;

    bool start(const QString &host, devicesim::SimSeries series = devicesim::SimSeries::networkPlayer)
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(host);
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        if (!sim->start(&error)) {
            qWarning() << error;
            return false;
        }
        sim->settings().reset(series);
        DeviceClients::instance().http().clearBonsoirDevice();
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .hostName = host, .address = host, .port = 5000});
        return true;
    }

    devicesim::SimSettings &state() { return sim->settings(); }
    // A reference into the simulator's own data: a change made before openPage is part of the
    // first reply.
    json &group(const char *name) { return sim->settings().groups[name]; }

    void makeWindow(QSize size = QSize(402, 760), AppTheme t = AppTheme::dark)
    {
        // The window goes before the provider its widgets read, and the provider before the socket
        // whose raw pointer it holds. Tests call this repeatedly, so the previous set must come
        // down in that order.
        page.clear();
        window.reset();
        provider.reset();
        ws = std::make_unique<WebSocketService>();
        ws->setAutoReconnectEnabled(false);
        provider = std::make_unique<DeviceSettingsProvider>(&DeviceClients::instance(), ws.get());
        provider->setHttpMainConnectionChecker([this] { return std::optional<bool>(httpUsable); });
        theme.setTheme(t);
        window = std::make_unique<QWidget>();
        // Only raw pointers are published. The rig keeps ownership, so these objects have to
        // outlive the window.
        for (QObject *o : std::initializer_list<QObject *>{&theme, &locale, provider.get()})
            AppScope::publish(window.get(), o);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        // The Device tab under the page.
        root->push(new AppPageRoute([] { return new QWidget; }));
        CorviDeviceSettingsScreen::resetHooks();
        // Records each requested pause and polls until it is released. The index is taken before
        // the append, so the first pause gets 0 and waits while releasedSleeps is 0.
        CorviDeviceSettingsScreen::hooks().sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
            const int index = int(sleeps.size());
            sleeps.append(int(d.count()));
            while (releasedSleeps <= index)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        };
        // A fixed date and time keep what the page derives from the clock the same on every run.
        CorviDeviceSettingsScreen::hooks().today = [] { return QDate(2025, 6, 15); };
        CorviDeviceSettingsScreen::hooks().now = [] { return QTime(18, 30); };
        window->show();
    }

    // Opens the page as the Device tab does and waits until it stands.
    bool openPage(const ServiceInfo &device = ServiceInfo{.name = QStringLiteral("Living room"), .address = QStringLiteral("127.0.0.1"), .port = 5000})
    {
        CorviDeviceSettingsScreen::open(root, device);
        return waitFor([this] {
            // Looked up afresh on each poll, because the current route may still be the one
            // underneath. The cast gives null for any other page.
            page = root->currentRoute() ? qobject_cast<CorviDeviceSettingsScreen *>(root->currentRoute()->page()) : nullptr;
            return page && settled();
        });
    }

    bool settled() const
    {
        // The navigator's running animation and the lock on pushes are separate conditions; both
        // must be over before the next navigation.
        return root && root->currentRoute() && !root->isTransitionRunning() && !AppNavigator::isTransitionLocked(root);
    }

    static bool waitFor(const std::function<bool()> &done, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        // The condition is tested before the clock, so one that already holds returns without
        // waiting, and one that turns true during the last wait still counts.
        while (!done()) {
            if (t.elapsed() > vhtest::waitBudget(ms))
                return false;
            QTest::qWait(10);
        }
        return true;
    }

    bool waitForSettings()
    {
        // Requiring that no load is running keeps settings cached by an earlier read from passing
        // for the result of a new one.
        return waitFor([this] { return provider->deviceSettingsInfo().has_value() && !provider->isLoading(); });
    }

    template <typename T>
    T *waitForSheet()
    {
        T *found = nullptr;
        // The outcome of the wait is dropped, so a timeout shows only as a null result when no T
        // was found. Callers check the pointer.
        waitFor([&] {
            found = window->findChild<T *>();
            return found && settled();
        });
        return found;
    }

    QStringList operates() const { return sim->settings().operates; }
    // Counts from the last clearRequests, so tests compare it with a number taken beforehand.
    int settingsReads() const { return int(sim->requests(QStringLiteral("/settings/get_info")).size()); }
    QStringList toasts() const
    {
        QStringList out;
        for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
            out.append(toast->message());
        return out;
    }

    void shutdown()
    {
        // Same order as in makeWindow. The hooks are reset because the sleep hook captures this
        // rig, and the simulator goes last, after everything that may still talk to it.
        page.clear();
        window.reset();
        provider.reset();
        ws.reset();
        CorviDeviceSettingsScreen::resetHooks();
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
    }
};

// Saves a grab of the widget as build-test/screenshots/<area>/<name>.png, after checking that it drew something.
inline void saveScreenshot(QWidget *widget, const QString &area, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/") + area);
    QDir().mkpath(dir);
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    // Looks at every seventh pixel in both directions. Two colours or fewer count as empty, so a
    // plain background with one flat shape on it fails.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    // QVERIFY2 returns from this helper only: the test is marked as failed, but the calling
    // function carries on.
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    // For looking at only: PNG quality 85 is zlib's fastest level of compression.
    QVERIFY(vhtest::saveShot(image, QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// Chooses a line of a chooser list with the keyboard, as a user of the desktop would.
inline void chooseRow(ChoiceListView *list, int row)
{
    // The key goes to the current row, so the row is made current first; it has to exist in the
    // model.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
}

} // namespace devicesettingstest
