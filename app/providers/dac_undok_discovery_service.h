#pragma once

#include "data/models/service_info.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// Finds DACs through their "_undok._tcp" announcement; the first one found ends the search.
class DacUndokDiscoveryService {
public:
    // What discover needs of a scanner; tests give their own.
    class Scanner {
    public:
        virtual ~Scanner() = default;
        virtual QCoro::Task<> startScanning() = 0;
        virtual QList<ServiceInfo> discoveredDevices() const = 0;
        virtual QCoro::Task<> dispose() = 0;
    };
    using DeviceCallback = std::function<void(const ServiceInfo &)>;
    using ListCallback = std::function<void(const QList<ServiceInfo> &)>;
    using ScannerFactory = std::function<std::unique_ptr<Scanner>(DeviceCallback onFound, ListCallback onChanged,
                                                                  QString serviceType, std::chrono::milliseconds interval)>;
    static inline const QString kServiceType = QStringLiteral("_undok._tcp");

    // The mDNS scanner unless a factory is given.
    explicit DacUndokDiscoveryService(ScannerFactory factory = {});
    void setScannerFactory(ScannerFactory factory) { m_factory = std::move(factory); }

    QCoro::Task<QList<ServiceInfo>> discover(std::chrono::milliseconds timeout = std::chrono::milliseconds(1800));

private:
    ScannerFactory m_factory;
};
