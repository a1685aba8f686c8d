#pragma once

#include "core/platform/connectivity_plugin.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtNetwork/QNetworkInterface>

// Connection kinds read from the interface list, for hosts where no system network
// information back end loads. Interfaces are told apart by Qt's type, else by name.
struct InterfaceSnapshot {
    QString name;
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    QNetworkInterface::InterfaceFlags flags;
    bool hasIpv4 = false;

    static InterfaceSnapshot of(const QNetworkInterface &iface);
};

// The host program's own: it reads the interfaces without linking the application.
// kindsOf: the kinds of the interfaces that are up, running, not loopback and have an IPv4
// address, each kind once in first-seen order; [None] when there is none.

inline InterfaceSnapshot InterfaceSnapshot::of(const QNetworkInterface &iface)
{
    InterfaceSnapshot s{iface.name(), iface.type(), iface.flags(), false};
    for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            s.hasIpv4 = true;
    }
    return s;
}

namespace InterfaceConnectivity {

inline ConnectivityKind classify(const InterfaceSnapshot &iface)
{
    switch (iface.type) {
    case QNetworkInterface::Wifi: return ConnectivityKind::Wifi;
    case QNetworkInterface::Ethernet: break; // Linux reports Wi-Fi cards as Ethernet too; the name decides below
    case QNetworkInterface::Virtual: return ConnectivityKind::Vpn;
    case QNetworkInterface::Phonet:
    case QNetworkInterface::CanBus:
        return ConnectivityKind::Other;
    default: break;
    }
    const QString n = iface.name.toLower();
    auto starts = [&n](std::initializer_list<const char *> prefixes) {
        for (const char *p : prefixes) {
            if (n.startsWith(QLatin1String(p)))
                return true;
        }
        return false;
    };
    if (starts({"wl", "wifi", "ath", "ra"}))
        return ConnectivityKind::Wifi;
    if (starts({"tun", "tap", "wg", "ppp", "vpn", "utun", "ipsec"}))
        return ConnectivityKind::Vpn;
    if (starts({"wwan", "rmnet", "usb"}))
        return ConnectivityKind::Mobile;
    if (iface.type == QNetworkInterface::Ethernet || starts({"eth", "en", "em", "lan"}))
        return ConnectivityKind::Ethernet;
    return ConnectivityKind::Other;
}

inline QList<ConnectivityKind> kindsOf(const QList<InterfaceSnapshot> &interfaces)
{
    QList<ConnectivityKind> kinds;
    for (const InterfaceSnapshot &iface : interfaces) {
        if (!(iface.flags & QNetworkInterface::IsUp) || !(iface.flags & QNetworkInterface::IsRunning)
            || (iface.flags & QNetworkInterface::IsLoopBack) || !iface.hasIpv4)
            continue;
        const ConnectivityKind kind = classify(iface);
        if (!kinds.contains(kind))
            kinds.append(kind);
    }
    if (kinds.isEmpty())
        kinds.append(ConnectivityKind::None);
    return kinds;
}

inline QList<ConnectivityKind> current()
{
    QList<InterfaceSnapshot> snapshots;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        snapshots.append(InterfaceSnapshot::of(iface));
    return kindsOf(snapshots);
}

} // namespace InterfaceConnectivity
