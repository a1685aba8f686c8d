#pragma once

#include "core/platform/native_plugin.h"

#include <QtCore/QUrl>

class UrlLauncherPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::UrlLauncher; }
    virtual bool canLaunch(const QUrl &url) const = 0;
    // Opens the address with the system's default handler.
    virtual bool launch(const QUrl &url) = 0;
};
