#pragma once

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"

#include <QtTest/QtTest>

#include <memory>

namespace vhtest {

// The simulated player on a loopback address of its own, as the device client's current device.
inline std::unique_ptr<devicesim::DeviceSimulator> startApplePlayer(const QString &host)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
    QString error;
    if (!sim->start(&error))
        qFatal("simulator: %s", qPrintable(error));
    DeviceClients::instance().http().clearBonsoirDevice();
    DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .hostName = host, .address = host, .port = 5000});
    return sim;
}

// Between tests: no faults, no record, a fresh Apple Music app on the player.
inline void resetApplePlayer(devicesim::DeviceSimulator &sim)
{
    sim.http().clearFaults();
    sim.http().clearRequests();
    sim.bridges() = devicesim::SimBridges();
}

inline void stopApplePlayer(std::unique_ptr<devicesim::DeviceSimulator> &sim)
{
    DeviceClients::instance().http().clearMdnsDevice();
    sim.reset();
}

} // namespace vhtest
