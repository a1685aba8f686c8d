#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One network interface as the address choice sees it: its name and its addresses in text
// form, loopback and link-local ones already left out.
struct NetworkInterfaceEntry {
    QString name;
    QStringList addresses;
};

// One interface that multicast discovery joins and sends on.
struct MulticastInterfaceEntry {
    QString name;
    int index = 0;   // the system's interface index
    QString ipv4;    // its first IPv4 address, a loopback one included
    bool loopback = false;
};

// Lists the computer's interfaces; tests hand in a fake. May throw std::exception.
class NetworkInterfaceProvider {
public:
    virtual ~NetworkInterfaceProvider() = default;
    virtual QList<NetworkInterfaceEntry> interfaces() = 0;
    // The interfaces the mDNS scanners may join and send on. Unless a provider says otherwise
    // this is the loopback interface alone, so a fake made for the address choice never lets a
    // scan reach a network.
    virtual QList<MulticastInterfaceEntry> multicastInterfaces();
    // Whether a scan that could join none of them may fall back to the system's default
    // multicast interface (the one the group's route names).
    virtual bool allowsDefaultMulticastInterface() { return false; }

    // The loopback interface as the system lists it; empty when there is none.
    static QList<MulticastInterfaceEntry> loopbackInterfaces();
};

// Reasoning about the local network and checking a device without the main HTTP client.
class NetworkUtils {
public:
    // The computer's private IPv4 address to present toward targetIp. A loopback target
    // (the bundled simulator) is reached from 127.0.0.1.
    static QCoro::Task<std::optional<QString>> getLocalIPAddress(std::optional<QString> targetIp = std::nullopt);
    static bool isSameSubnet24(const QString &a, const QString &b);
    static QCoro::Task<bool> isDeviceHttpServiceHealthy(QString host, int port, std::chrono::milliseconds timeout);
    static QCoro::Task<std::optional<QString>> getDeviceHttpSerialNumber(QString host, int port);
    static QCoro::Task<bool> isTcpReachable(QString host, int port, std::chrono::milliseconds timeout);
    static void resetDeviceHttpHealthClients();

    // nullptr restores the default: the system's interfaces, or with the environment value
    // VELMORA_MDNS_LOOPBACK_ONLY=1 (the demo and the test runs) the system's interfaces for the
    // address choice and the loopback interface alone for the mDNS scanners.
    static void setInterfaceProvider(std::shared_ptr<NetworkInterfaceProvider> provider);
    static std::shared_ptr<NetworkInterfaceProvider> interfaceProvider();
    // Every interface of the system, multicast ones included, whatever the default is: for code
    // that runs inside a network namespace of its own.
    static std::shared_ptr<NetworkInterfaceProvider> systemInterfaceProvider();
    static std::optional<QString> preferredHealthPath(const QString &host, int port);

    static std::optional<QString> chooseLocalIPAddress(const std::optional<QString> &targetIp);
    static bool _isLocalNetwork(const QString &address);
    static bool _isSameSubnet(const QString &address, const QString &target);

    static inline const QStringList kHealthPaths = {QStringLiteral("/service/ping"), QStringLiteral("/service/capabilities"),
                                                    QStringLiteral("/music/current_playlist/current_playing")};
    static inline const QStringList kSerialNumberPaths = {QStringLiteral("/service/capabilities"), QStringLiteral("/service/ping")};
    static inline const QStringList kSerialNumberKeys = {QStringLiteral("sn"), QStringLiteral("device_sn"),
                                                         QStringLiteral("deviceSn"), QStringLiteral("serialNumber")};

private:
    static QCoro::Task<bool> _probeDeviceHealthEndpoint(QString host, int port, QString path, std::chrono::microseconds timeout);
    static QCoro::Task<std::optional<QString>> _readDeviceSerialNumberEndpoint(QString host, int port, QString path);
};
