/*
 * Builds a running shell for the tests: first the provider state, then the window's content, then
 * the chrome on top of it. The constructor returns once the window is exposed and the first route
 * has come to rest, and tests go on from there by changing providers or sending input.
 */
#pragma once

#include "data/services/device_clients.h"
#include "support/test_registry.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "data/services/websocket_service.h"
#include "screens/shell/bottom_chrome.h"
#include "screens/shell/main_tab_view.h"
#include "providers/dac_device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "kit/navigation/root_popup_route_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace chrometest {

// The same address gives equal fields, so a test can drop the player and reconnect the same one
// later.
inline ServiceInfo player(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = 5000};
}

// A window with the app-wide objects, a root navigator hosting the five-tab shell, and the
// bottom chrome mounted on it.
struct ShellRig {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    MdnsDeviceProvider mdns;
    DacDeviceProvider dac;
    RootPopupRouteProvider popups;
    VolumeSliderSettingsProvider slider;
    // Declared before music and settings, which take its address when they are initialised;
    // members are destroyed in reverse order, so it also outlives them.
    WebSocketService ws;
    MusicProvider music{nullptr, &ws};
    DeviceSettingsProvider settings{&DeviceClients::instance(), &ws};
    Navigator *root = nullptr;
    MainTabView *shell = nullptr;
    BottomChrome *chrome = nullptr;

    explicit ShellRig(AppTheme t = AppTheme::dark, QSize size = QSize(402, 720), bool connected = true)
    {
        ws.setAutoReconnectEnabled(false);
        theme.setTheme(t);
        if (connected)
            mdns.setState(player(QStringLiteral("127.0.0.53")), false, true, true);
        // Published before any page is built, so pages can find the providers while they are
        // created. The list type is spelled out because the pointers differ in type and could not
        // be deduced.
        for (QObject *o : std::initializer_list<QObject *>{&theme, &mdns, &dac, &popups, &slider, &music, &settings})
            AppScope::publish(window.get(), o);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        root->push(MainTabView::createRoute(MainTabView::home));
        shell = qobject_cast<MainTabView *>(root->currentRoute()->page());
        chrome = BottomChrome::mountOn(shell);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Tests may push routes straight away, so the opening transition has to be over first.
        QTRY_VERIFY_WITH_TIMEOUT(!root->isTransitionRunning(), ::vhtest::waitBudget(2000));
    }
};

} // namespace chrometest
