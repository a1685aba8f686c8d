/*
 * Keeps one process-wide table from plug-in kind to implementation and answers each accessor from
 * it. The host fills the table through the registrar or set(), and lookup() falls back to an idle
 * object when a kind has no entry. The table stores bare pointers and takes no lock, so a plug-in
 * must be removed with set(kind, nullptr) before it is destroyed.
 */
#include "core/platform/platform_plugins.h"

#include <QtCore/QHash>

namespace {

class IdleConnectivity final : public ConnectivityPlugin {
public:
    bool isAvailable() const override { return false; }
    QList<ConnectivityKind> current() const override { return {ConnectivityKind::None}; }
    void setListener(Listener) override {}
};

class IdleFilePicker final : public FilePickerPlugin {
public:
    bool isAvailable() const override { return false; }
    void pickFile(const QString &, const QStringList &, std::function<void(const QString &)> done) override
    {
        // Answers before returning, so a coroutine waiting on FilePick continues at once with an
        // empty path, as after a cancel; without this call it would stay suspended.
        if (done)
            done(QString());
    }
};

class IdleBle final : public BleCentralPlugin {
public:
    bool isAvailable() const override { return false; }
};

class IdleWebRtc final : public WebRtcPlugin {
public:
    bool isAvailable() const override { return false; }
};

class IdlePermissions final : public PermissionsPlugin {
public:
    bool isAvailable() const override { return false; }
    // Reports Granted although isAvailable() is false, so code that asks only for the status goes
    // ahead; the inherited requestAsync() also answers Granted at once.
    PermissionStatus status(Permission) const override { return PermissionStatus::Granted; }
    PermissionStatus request(Permission) override { return PermissionStatus::Granted; }
};

class IdleUrlLauncher final : public UrlLauncherPlugin {
public:
    bool isAvailable() const override { return false; }
    bool canLaunch(const QUrl &) const override { return false; }
    bool launch(const QUrl &) override { return false; }
};

QHash<int, NativePlugin *> &registry()
{
    static QHash<int, NativePlugin *> plugins;
    return plugins;
}

template <typename Iface, typename Idle>
Iface &lookup(PluginKind kind)
{
    static Idle idle;
    // The cast is unchecked: whatever is stored under a kind must derive from that kind's
    // interface. A reference already handed out does not follow a later set().
    if (auto *p = registry().value(int(kind)))
        return *static_cast<Iface *>(p);
    return idle;
}

class Registrar final : public PluginRegistrar {
public:
    void addPlugin(NativePlugin *plugin) override
    {
        // The plug-in's own kind() picks the slot, so a second one of the same kind replaces the
        // first.
        if (plugin)
            PlatformPlugins::set(plugin->kind(), plugin);
    }
};

} // namespace

ConnectivityPlugin &PlatformPlugins::connectivity() { return lookup<ConnectivityPlugin, IdleConnectivity>(PluginKind::Connectivity); }
FilePickerPlugin &PlatformPlugins::filePicker() { return lookup<FilePickerPlugin, IdleFilePicker>(PluginKind::FilePicker); }
BleCentralPlugin &PlatformPlugins::bluetoothLe() { return lookup<BleCentralPlugin, IdleBle>(PluginKind::BluetoothLe); }
WebRtcPlugin &PlatformPlugins::webRtc() { return lookup<WebRtcPlugin, IdleWebRtc>(PluginKind::WebRtc); }
PermissionsPlugin &PlatformPlugins::permissions() { return lookup<PermissionsPlugin, IdlePermissions>(PluginKind::Permissions); }
UrlLauncherPlugin &PlatformPlugins::urlLauncher() { return lookup<UrlLauncherPlugin, IdleUrlLauncher>(PluginKind::UrlLauncher); }

void PlatformPlugins::set(PluginKind kind, NativePlugin *plugin)
{
    if (plugin)
        registry().insert(int(kind), plugin);
    else
        registry().remove(int(kind));
}

PluginRegistrar &PlatformPlugins::registrar()
{
    static Registrar r;
    return r;
}
