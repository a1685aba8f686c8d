#pragma once

class CoverClient;
class DeviceClients;
class DeviceHttpClient;
class LibraryClient;

// A device client handed to a class that reaches the player on its own (a process-wide service,
// the device commands of a streaming service). The app root hands its clients over where it takes
// them (MyApp); the slot holds only the reference and builds nothing. A test or benchmark that
// builds such a class without the root hands nothing over: the class then uses the process's
// stand-alone clients, built on first use as before.
template <typename Client>
class HandedClient {
public:
    void handOver(Client &client) { m_client = &client; }
    Client &operator()() const { return m_client ? *m_client : standAlone(); }

private:
    static Client &standAlone();

    Client *m_client = nullptr;
};

template <> DeviceClients &HandedClient<DeviceClients>::standAlone();
template <> DeviceHttpClient &HandedClient<DeviceHttpClient>::standAlone();
template <> LibraryClient &HandedClient<LibraryClient>::standAlone();
template <> CoverClient &HandedClient<CoverClient>::standAlone();
