/*
 * Loads one shared library at most once, asks its exported entry routine for the plug-in and keeps
 * the result. Failures are written to stderr and kept as the error text.
 */
#include "plugins/plugin_module.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibrary>

#include <iostream>

PluginModule::PluginModule(QString fileName, PluginKind kind) : m_fileName(std::move(fileName)), m_kind(kind) {}

// QLibrary leaves the library loaded when it goes: the plug-in and the objects it handed out
// stay valid until the process ends.
PluginModule::~PluginModule() = default;

// For an executable in /opt/app, "velmora_ble.so" gives /opt/app/data/modules/velmora_ble.so.
QString PluginModule::modulePath(const QString &fileName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/modules/") + fileName);
}

NativePlugin *PluginModule::plugin()
{
    if (m_tried)
        return m_plugin;
    // Set before the attempt, so each early return below is final: later calls get nullptr and
    // m_error keeps the first reason.
    m_tried = true;
    const QString path = modulePath(m_fileName);
    m_library = std::make_unique<QLibrary>(path);
    if (!m_library->load()) {
        m_error = QStringLiteral("Failed to load the %1 module %2: %3")
                      .arg(QLatin1String(pluginKindName(m_kind)), path, m_library->errorString());
        std::cerr << m_error.toStdString() << std::endl;
        return nullptr;
    }
    auto entry = reinterpret_cast<VhPluginModuleEntry>(m_library->resolve(kVhPluginModuleSymbol));
    NativePlugin *plugin = entry ? entry() : nullptr;
    // Callers cast the result to the interface of m_kind, so a plug-in of another kind must not
    // get past this point.
    if (!plugin || plugin->kind() != m_kind) {
        m_error = QStringLiteral("The module %1 does not provide a %2 plug-in")
                      .arg(path, QLatin1String(pluginKindName(m_kind)));
        std::cerr << m_error.toStdString() << std::endl;
        return nullptr;
    }
    m_plugin = plugin;
    return m_plugin;
}
