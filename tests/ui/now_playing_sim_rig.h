#pragma once

#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include "device_simulator.h"

#include <QtWidgets/QWidget>

#include <memory>

// The simulated player of one now-playing test class and the app-wide objects the page reads:
// start() once per class, fresh() before each test, stop() at the end.
struct NowPlayingSimRig {
    QString host;
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MusicProvider> music;
    std::unique_ptr<MdnsDeviceProvider> connection;
    std::unique_ptr<QWidget> window;

    ServiceInfo player() const { return ServiceInfo{.name = QStringLiteral("Den"), .hostName = host, .address = host, .port = 5000}; }

    bool start(devicesim::SimConfig config, QString *error)
    {
        config.address = QHostAddress(host);
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        if (!sim->start(error))
            return false;
        DeviceClients::instance().http().clearBonsoirDevice();
        DeviceClients::instance().http().setMdnsDevice(player());
        return true;
    }
    void drop()
    {
        window.reset();
        connection.reset();
        music.reset();
        ws.reset();
    }
    void stop()
    {
        drop();
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
    }
    // New providers over a usable link to the simulator.
    void fresh()
    {
        drop();
        sim->http().clearFaults();
        sim->http().clearRequests();
        // A test that dropped the link cleared the app's device address; each test starts with it.
        DeviceClients::instance().http().setMdnsDevice(player());
        ws = std::make_unique<WebSocketService>();
        ws->setAutoReconnectEnabled(false);
        music = std::make_unique<MusicProvider>(nullptr, ws.get());
        MdnsDeviceProvider::Services services;
        services.webSocket = ws.get();
        connection = std::make_unique<MdnsDeviceProvider>(services);
        connection->setState(player(), false, true, true);
    }
};
