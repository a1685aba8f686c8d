/*
 * Declares the awaitable calls that manage the link to a player, built around one shared HTTP
 * client; each returns a QCoro task that yields its result.
 */
#pragma once

#include "data/services/device_http_client.h"
#include "data/models/connection_response.h"
#include "data/models/service_capabilities.h"

// Connecting to a player, leaving it, and the capabilities it announces.
class ConnectionClient : public QObject {
public:
    explicit ConnectionClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    QCoro::Task<ConnectionResponse> connectToMdnsDevice(ServiceInfo device, std::optional<CancelToken> cancelToken = std::nullopt);
    QCoro::Task<ConnectionResponse> connectToBonsoirDevice();
    QCoro::Task<ConnectionResponse> disconnectFromMdnsDevice(ServiceInfo device);
    QCoro::Task<ServiceCapabilitiesProbeResult> probeServiceCapabilities();

private:
    // Held by reference and not owned, so the client must outlive this object.
    DeviceHttpClient &m_http;
};
