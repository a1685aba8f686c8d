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

// Lists the computer's interfaces; tests hand in a fake. May throw std::exception.
class NetworkInterfaceProvider {
public:
    virtual ~NetworkInterfaceProvider() = default;
    virtual QList<NetworkInterfaceEntry> interfaces() = 0;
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

    // nullptr restores the system's interfaces.
    static void setInterfaceProvider(std::shared_ptr<NetworkInterfaceProvider> provider);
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
