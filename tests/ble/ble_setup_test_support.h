#pragma once

#include "data/services/ble_setup/fsapi_service.h"
#include "providers/dac_device_provider.h"

#include <nlohmann/json.hpp>

#include <QtCore/QString>

#include <chrono>
#include <memory>

namespace blesetuptest {

// The DAC's waits scaled down; the request, connect and write limits stay as they are.
inline FsapiServiceTimings fastTimings(std::chrono::milliseconds deviceIpLimit = std::chrono::milliseconds(3000))
{
    using namespace std::chrono_literals;
    FsapiServiceTimings t;
    t.setupModeSettle = 100ms;
    t.setupStatePoll = 50ms;
    t.scanFinishedCheck = 20ms;
    t.rescanLimit = 3000ms;
    t.rescanPoll = 50ms;
    t.listRetryPause = 100ms;
    t.configureReadyLimit = 5000ms;
    t.rsaReadyPoll = 50ms;
    t.rsaReadyLimit = 5000ms;
    t.wifiConnectionPoll = 50ms;
    t.wifiConnectionLimit = 10000ms;
    t.deviceIpPoll = 50ms;
    t.deviceIpLimit = deviceIpLimit;
    return t;
}

// The simulated DAC with a protected and an open network, joining at the given address (the
// first octet in the lowest byte).
inline nlohmann::json setupPeerConfig(const QString &passphrase, qint64 ip, nlohmann::json extra = nlohmann::json::object())
{
    nlohmann::json c = {{"networks", nlohmann::json::array({
                                         {{"ssid", "HomeNet"}, {"privacy", 1}, {"wps", 0}, {"passphrase", passphrase.toStdString()}},
                                         {{"ssid", "Cafe Open"}, {"privacy", 0}, {"wps", 0}, {"passphrase", nullptr}},
                                     })},
                        {"ip", ip},
                        {"rsaNotReadyReads", 1},
                        {"connectingReads", 1}};
    c.update(extra);
    return c;
}

// A DAC discovery that finds nothing on the network.
class NoDacs : public DacUndokDiscoveryService::Scanner {
public:
    QCoro::Task<> startScanning() override { co_return; }
    QList<ServiceInfo> discoveredDevices() const override { return {}; }
    QCoro::Task<> dispose() override { co_return; }
};

inline void discoverNothing(DacDeviceProvider &dac)
{
    dac.discovery().setScannerFactory([](auto, auto, QString, std::chrono::milliseconds) {
        return std::unique_ptr<DacUndokDiscoveryService::Scanner>(new NoDacs);
    });
}

} // namespace blesetuptest
