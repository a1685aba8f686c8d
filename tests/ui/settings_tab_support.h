/*
 * Opens the shell on its Settings tab in a real window, with a recording URL launcher and a local
 * HTTPS fake behind the update client. Building a SettingsRig publishes the providers on the
 * window, pushes the shell route and waits until the Settings screen exists. UpdateServer changes
 * the options of the shared VersionService instance, so it has to be started before the rig when
 * the screen's own first check should reach the fake. Both destructors reset the process-wide
 * hooks they touched.
 */
#pragma once

#include "core/platform/lifecycle_source.h"
#include "core/platform/platform_plugins.h"
#include "core/services/update_download_provider.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"
#include "data/services/version_service.h"
#include "data/services/websocket_service.h"
#include "device_simulator.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/settings/settings_screen.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/device_settings_provider.h"
#include "providers/locale_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "sim_settings_routes.h"
#include "support/support_https_fake.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace settingstab {

class FakeUrlLauncher : public UrlLauncherPlugin {
public:
    bool isAvailable() const override { return true; }
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &url) override
    {
        launched << url.toString();
        return succeed;
    }
    // launch() returns this after recording the address, so a failed launch still leaves its URL
    // in launched.
    bool succeed = true;
    QStringList launched;
};

// Walks the widget tree, so a toast counts for as long as its widget exists, visible or not.
inline QStringList toasts(QWidget *window)
{
    QStringList out;
    for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
        out.append(toast->message());
    return out;
}

// Arguments go into the JSON text unescaped, which is why the default linuxUrl writes its slashes
// as \/; a parser reads them back as plain slashes.
inline QString updateDoc(const QString &version, qint64 build, bool force = false, const QString &linuxUrl = QStringLiteral("https:\\/\\/dl.example.invalid/linux"))
{
    return QStringLiteral(R"({"code":200,"data":{"version":"%1","buildNumber":%2,"forceUpdate":%3,"linux":{"url":"%4"},)"
                          R"("notes":["修复连接问题","改进音量控制"],"notesEn":["Fixes connection problems","Smoother volume control"]}})")
        .arg(version)
        .arg(build)
        .arg(force ? QStringLiteral("true") : QStringLiteral("false"), linuxUrl);
}

// A window with the app-wide objects the Settings tab reads and the shell opened on it.
struct SettingsRig {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // settings and mdns take the address of this member, so it has to stay declared above them.
    WebSocketService ws;
    ThemeProvider theme;
    LocaleProvider locale{AppLocale{QStringLiteral("en"), {}, {}}, nullptr};
    VolumeSliderSettingsProvider slider;
    DeviceSettingsProvider settings{&DeviceClients::instance(), &ws};
    MdnsDeviceProvider mdns{managerServices(&ws)};
    UpdateDownloadProvider downloads;
    LifecycleSource lifecycle;
    FakeUrlLauncher launcher;
    Navigator *root = nullptr;
    MainTabView *shell = nullptr;

    static MdnsDeviceProvider::Services managerServices(WebSocketService *ws)
    {
        MdnsDeviceProvider::Services services;
        services.webSocket = ws;
        return services;
    }

    explicit SettingsRig(AppTheme t = AppTheme::dark, QSize size = QSize(402, 760))
    {
        ws.setAutoReconnectEnabled(false);
        theme.setTheme(t);
        slider.setEnableGradualVolumeSliding(true);
        PlatformPlugins::set(PluginKind::UrlLauncher, &launcher);
        // Has to come before the push: the shell makes the tab's root page from the registered
        // builder.
        SettingsScreen::registerInShell();
        for (QObject *o : std::initializer_list<QObject *>{&theme, &locale, &slider, &settings, &mdns, &downloads, &lifecycle})
            AppScope::publish(window.get(), o);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        root->push(MainTabView::createRoute(MainTabView::settings));
        shell = qobject_cast<MainTabView *>(root->currentRoute()->page());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The root page may appear after the window does; once this wait succeeds, tests can use
        // screen() without a null check.
        QTRY_VERIFY_WITH_TIMEOUT(screen() != nullptr, ::vhtest::waitBudget(2000));
    }
    ~SettingsRig()
    {
        // The widgets go while the providers they read are still alive. As the first member,
        // window would otherwise be destroyed last.
        window.reset();
        // launcher is a member of the rig, so the registry must let go of it before it dies.
        PlatformPlugins::set(PluginKind::UrlLauncher, nullptr);
        MainTabView::setRootPageBuilder(MainTabView::RootPage::settings, {});
    }

    SettingsScreen *screen() const { return qobject_cast<SettingsScreen *>(shell->tabRootPage(MainTabView::settings)); }
    Navigator *tab() const { return shell->tabNavigator(MainTabView::settings); }
    // Null means no current route or a page of another type, so a test can wait for a page to open
    // and also to close.
    template <typename T>
    T *top() const
    {
        Route *route = tab() ? tab()->currentRoute() : nullptr;
        return route ? qobject_cast<T *>(route->page()) : nullptr;
    }
};

// The update fake with its certificates, and the update client pointed at it.
struct UpdateServer {
    vhtest::TestCertificates certs;
    vhtest::SupportHttpsFake fake;
    // The client is pointed at the fake only after the certificates and the server are up; on
    // false its options are untouched.
    bool start(const QString &address, const QString &installed = QStringLiteral("1.1.1"), const QString &build = QStringLiteral("1"))
    {
        if (!certs.make(address) || !fake.start(address, certs.path(QStringLiteral("server.pem")), certs.path(QStringLiteral("server.key"))))
            return false;
        VersionService::Options options;
        options.baseUrl = QUrl(fake.baseUrl());
        options.extraAuthorities = {certs.certificate(QStringLiteral("ca"))};
        // Copies both strings, since the options outlive this call.
        options.currentVersion = [installed, build] {
            return QMap<QString, QString>{{QStringLiteral("version"), installed}, {QStringLiteral("buildNumber"), build}};
        };
        VersionService::instance().setOptions(options);
        return true;
    }
    void serve(const QString &body, int status = 200) { fake.answer(QString::fromLatin1(VersionService::kDocumentPath), status, body); }
    ~UpdateServer() { VersionService::instance().setOptions({}); }
};

} // namespace settingstab
