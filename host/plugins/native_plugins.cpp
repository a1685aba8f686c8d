#include "plugins/native_plugins.h"
#include "plugins/url_scheme_handler.h"

#include "core/platform/connectivity_plugin.h"
#include "core/platform/dns_sd_plugin.h"
#include "core/platform/file_picker_plugin.h"
#include "core/platform/permissions_plugin.h"
#include "core/platform/url_launcher_plugin.h"
#include "core/platform/webrtc_plugin.h"
#include "plugins/interface_connectivity.h"
#include "plugins/module_plugins.h"

#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkInformation>
#include <QtNetwork/QNetworkInterface>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace {

// The application browses with its own multicast DNS code; the host has no system browser.
class DnsSdStandIn final : public DnsSdPlugin {
public:
    bool isAvailable() const override { return false; }
    bool startBrowse(const QString &, FoundHandler, LostHandler) override { return false; }
    void stopBrowse() override {}
};

// Connectivity from the network interfaces. Changes are picked up from the system's
// network information when a back end loads, and by polling every two seconds otherwise.
class InterfaceConnectivityPlugin final : public ConnectivityPlugin {
public:
    bool isAvailable() const override { return true; }

    QList<ConnectivityKind> current() const override { return InterfaceConnectivity::current(); }

    void setListener(Listener listener) override
    {
        m_listener = std::move(listener);
        if (m_started)
            return;
        m_started = true;
        m_last = current();
        if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            if (QNetworkInformation *info = QNetworkInformation::instance()) {
                QObject::connect(info, &QNetworkInformation::reachabilityChanged, qApp, [this] { check(); });
                QObject::connect(info, &QNetworkInformation::transportMediumChanged, qApp, [this] { check(); });
            }
        }
        // Kept even with a back end: not every one reports a second link coming or going.
        m_timer = new QTimer(qApp);
        m_timer->setInterval(2000);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { check(); });
        m_timer->start();
    }

private:
    void check()
    {
        const QList<ConnectivityKind> now = current();
        if (now == m_last)
            return;
        m_last = now;
        if (m_listener)
            m_listener(now);
    }

    Listener m_listener;
    QTimer *m_timer = nullptr;
    bool m_started = false;
    QList<ConnectivityKind> m_last;
};

class DialogFilePicker final : public FilePickerPlugin {
public:
    bool isAvailable() const override { return true; }
    void pickFile(const QString &title, const QStringList &nameFilters, std::function<void(const QString &)> done) override
    {
        auto *dialog = new QFileDialog(QApplication::activeWindow(), title);
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (!nameFilters.isEmpty())
            dialog->setNameFilters(nameFilters);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            const QString path = result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()
                ? dialog->selectedFiles().constFirst() : QString();
            if (done)
                done(path);
        });
        dialog->open();
    }
};

// A desktop process holds every permission the player features ask for.
class DesktopPermissions final : public PermissionsPlugin {
public:
    bool isAvailable() const override { return true; }
    PermissionStatus status(Permission) const override { return PermissionStatus::Granted; }
    PermissionStatus request(Permission) override { return PermissionStatus::Granted; }
    // A desktop has no per-app permission page to send the user to.
    bool openAppSettings() override { return false; }
};

class DesktopUrlLauncher final : public UrlLauncherPlugin {
public:
    bool isAvailable() const override { return true; }
    // Web addresses open in the browser; an app's own scheme only when the desktop knows its handler.
    bool canLaunch(const QUrl &url) const override { return desktopCanOpenUrl(url); }
    bool launch(const QUrl &url) override { return canLaunch(url) && QDesktopServices::openUrl(url); }
};

template <typename T>
void registerSingleton(PluginRegistrar *registrar)
{
    static T plugin;
    registrar->addPlugin(&plugin);
}

} // namespace

const std::vector<NativePluginEntry> &nativePlugins()
{
    static const std::vector<NativePluginEntry> entries = {
        {"DnsSdPlugin", &registerSingleton<DnsSdStandIn>},
        {"ConnectivityPlugin", &registerSingleton<InterfaceConnectivityPlugin>},
        {"FilePickerPlugin", &registerSingleton<DialogFilePicker>},
        {"BluetoothLePlugin", &registerSingleton<ModuleBleCentralPlugin>},
        {"WebRtcPlugin", &registerSingleton<ModuleWebRtcPlugin>},
        {"PermissionsPlugin", &registerSingleton<DesktopPermissions>},
        {"UrlLauncherPlugin", &registerSingleton<DesktopUrlLauncher>},
    };
    return entries;
}
