#include "data/services/device_clients.h"

DeviceClients &DeviceClients::instance()
{
    static DeviceClients *clients = new DeviceClients;
    return *clients;
}

DeviceClients::DeviceClients() = default;
