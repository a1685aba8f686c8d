#include "data/services/device_clients.h"

#include "data/services/handed_client.h"

DeviceClients &DeviceClients::instance()
{
    static DeviceClients *clients = new DeviceClients;
    return *clients;
}

DeviceClients::DeviceClients() = default;

// Nothing handed over: a class built without the app root (a test, a benchmark) uses these.
template <> DeviceClients &HandedClient<DeviceClients>::standAlone() { return DeviceClients::instance(); }
template <> DeviceHttpClient &HandedClient<DeviceHttpClient>::standAlone() { return DeviceClients::instance().http(); }
template <> LibraryClient &HandedClient<LibraryClient>::standAlone() { return DeviceClients::instance().library(); }
template <> CoverClient &HandedClient<CoverClient>::standAlone() { return DeviceClients::instance().covers(); }
