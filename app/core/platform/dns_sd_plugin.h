#pragma once

#include "core/platform/native_plugin.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>

// A resolved DNS-SD service as the system browser reports it.
struct DnsSdService {
    QString name;
    QString type;
    QString hostName;
    QString address;
    int port = 0;
    QHash<QString, QString> attributes;
};

class DnsSdPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::DnsSd; }
    using FoundHandler = std::function<void(const DnsSdService &)>;
    using LostHandler = std::function<void(const QString &name)>;
    // Starts browsing a service type; returns false when no browser is available.
    virtual bool startBrowse(const QString &serviceType, FoundHandler found, LostHandler lost) = 0;
    virtual void stopBrowse() = 0;
};
