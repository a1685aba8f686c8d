#pragma once

#include "core/platform/native_plugin.h"

#include <QtCore/QString>

#include <memory>

class QLibrary;

// The entry routine every plug-in module exports: its one plug-in, owned by the module.
using VhPluginModuleEntry = NativePlugin *(*)();
inline constexpr const char *kVhPluginModuleSymbol = "velmora_plugin_module";

// A plug-in whose implementation is a shared library of its own in data/modules beside the
// application library. It is loaded the first time the application uses the plug-in, so the
// libraries it needs (media frameworks, Bluetooth) are not mapped at every start. The module
// stays loaded until the process ends.
class PluginModule {
public:
    explicit PluginModule(QString fileName, PluginKind kind);
    ~PluginModule();

    // The module's plug-in, loading the module on the first call; nullptr when it cannot be
    // loaded (the reason is in error(), and the load is not tried again).
    NativePlugin *plugin();
    QString error() const { return m_error; }

    // Where modules are looked for: data/modules beside the executable.
    static QString modulePath(const QString &fileName);

private:
    QString m_fileName;
    PluginKind m_kind;
    std::unique_ptr<QLibrary> m_library;
    NativePlugin *m_plugin = nullptr;
    bool m_tried = false;
    QString m_error;
};
