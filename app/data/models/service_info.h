#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

// The one record by which the app speaks of a network player: a discovered device, the
// current device, a device typed in by address, a saved history entry.
// Built by name with designated initialisers; only lastSeen and isOnline change afterwards.
struct ServiceInfo {
    // The DNS-SD service type of every player.
    static inline const QString kServiceType = QStringLiteral("_vlmctrl._tcp");
    static constexpr qint64 kDefaultPort = 5000;

    QMap<QString, QString> attributes = {};
    QString name = QString();
    QString type = kServiceType;
    QString hostName = QString();
    QString address = QString();
    qint64 port = kDefaultPort;
    std::optional<QString> model = std::nullopt;
    std::optional<QString> sn = std::nullopt;
    QDateTime lastSeen = QDateTime::currentDateTime();
    bool isOnline = true;

    // A record made from an address alone: no attributes, the address as host name.
    static ServiceInfo fromAddress(const QString &address, const QString &name, qint64 port = kDefaultPort);

    // The port to dial: the announced one, or 5000 when none was announced (below 1).
    qint64 effectivePort() const { return port > 0 ? port : kDefaultPort; }
    // The serial number when it is present and not blank.
    std::optional<QString> trimmedSn() const;

    QString toString() const;
};
