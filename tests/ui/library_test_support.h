/*
 * Runs library pages against a simulated player inside a small but real window. A test starts the
 * simulator, builds a LibraryRig, awaits connect() with the simulator's host, then pushes pages
 * and polls their effects with waitFor() or toasts(). The music provider and the device provider
 * share the rig's one WebSocketService, and pages reach the providers through the window they are
 * published on.
 */
#pragma once

#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_music_routes.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <functional>
#include <memory>

namespace librarytest {

// Never returns null and never returns a stopped simulator, so callers need no check. The music
// routes go in before start(), so the first request already finds them.
inline std::unique_ptr<devicesim::DeviceSimulator> startSim(const QString &host, int songs, const QString &sn = QStringLiteral("LIB-SIM-1"))
{
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    config.sn = sn;
    config.songs = songs;
    config.features = {QStringLiteral("httpLocalLibraryPlayNextV1"), QStringLiteral("httpLocalLibraryRemoveV1"),
                       QStringLiteral("httpAlbumSummaryV1"), QStringLiteral("httpArtistSummaryV1")};
    auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
    devicesim::installMusicRoutes(*sim);
    QString error;
    if (!sim->start(&error))
        qFatal("simulator: %s", qPrintable(error));
    return sim;
}

// The condition is tested before the clock, so one that already holds returns true without
// suspending. It is taken by value because the coroutine frame must keep it across suspensions;
// whatever it captures by reference has to live until the wait ends.
inline QCoro::Task<bool> waitFor(std::function<bool()> condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return true;
}

inline QStringList toasts(QWidget *window)
{
    QStringList out;
    for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
        out.append(toast->message());
    return out;
}

// A window with the app-wide objects a library page reads and a root navigator.
struct LibraryRig {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    WebSocketService ws;
    ThemeProvider theme;
    std::unique_ptr<MdnsDeviceProvider> mdns;
    // Takes the address of ws, so ws has to stay declared above it.
    MusicProvider music{nullptr, &ws};
    Navigator *root = nullptr;

    explicit LibraryRig(AppTheme t = AppTheme::dark, QSize size = QSize(402, 760))
    {
        ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &ws;
        // Answers every host with the loopback interface, so the result does not depend on the
        // machine's network. The lambda captures nothing, so its coroutine needs no closure to
        // stay alive.
        services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
        mdns = std::make_unique<MdnsDeviceProvider>(services);
        theme.setTheme(t);
        // The list type is spelled out because the three pointers differ in type and could not be
        // deduced from bare braces.
        for (QObject *o : std::initializer_list<QObject *>{&theme, mdns.get(), &music})
            AppScope::publish(window.get(), o);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        window->show();
    }
    ~LibraryRig()
    {
        // The pages must go while the providers they read still exist. Left to member order, the
        // window, declared first, would be destroyed last, after all of them.
        window.reset();
    }
    QCoro::Task<bool> connect(const QString &host, const QString &sn)
    {
        ServiceInfo d{.name = QStringLiteral("Library Sim"), .hostName = host, .address = host, .port = 5000};
        d.sn = sn;
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveLastConnectedDevice(d.name, host, 5000, QString(), sn);
        co_return co_await mdns->connectToDevice(d);
    }
    // Pushes a page on the root navigator and waits until it is the top route. Null, with the test
    // failed, when the push never settles.
    template <class Page>
    Page *push(std::function<QWidget *()> build)
    {
        root->push(new AppPageRoute(std::move(build)));
        if (!QTest::qWaitFor([this] { return root->currentRoute() && root->currentRoute()->page() && !root->isTransitionRunning(); },
                             ::vhtest::waitBudget(3000))) {
            QTest::qFail("the pushed page never settled on top of the root navigator", __FILE__, __LINE__);
            return nullptr;
        }
        // A page of another type also gives null, but without a recorded failure, so the caller
        // has to check the result.
        return qobject_cast<Page *>(root->currentRoute()->page());
    }
};

} // namespace librarytest
