/*
 * Adapts the connection manager's scan to the interface the search screen uses, forwarding its
 * change signal and each call through a guarded pointer.
 */
#include "screens/device_add/device_discovery_source.h"

#include "providers/mdns_device_provider.h"

MdnsDiscoverySource::MdnsDiscoverySource(MdnsDeviceProvider *provider, QObject *parent)
    : DeviceDiscoverySource(parent)
    , m_provider(provider)
{
    if (provider)
        connect(provider, &MdnsDeviceProvider::changed, this, &DeviceDiscoverySource::changed);
}

QCoro::Task<std::optional<int>> MdnsDiscoverySource::startOrClaimScanning(QString reason)
{
    QPointer<MdnsDeviceProvider> provider = m_provider;
    // Without a provider there is no scan to claim, so no lease is returned and the caller has
    // nothing to stop.
    if (!provider)
        co_return std::nullopt;
    co_return co_await provider->discovery().startOrClaimScanning(reason);
}

QCoro::Task<> MdnsDiscoverySource::stopScanning(QString reason, std::optional<int> expectedLeaseId, bool notify)
{
    QPointer<MdnsDeviceProvider> provider = m_provider;
    if (provider)
        co_await provider->discovery().stopScanning(reason, expectedLeaseId, notify);
}

bool MdnsDiscoverySource::isScanning() const
{
    // A provider that has gone counts as not scanning.
    return m_provider && m_provider->discovery().isScanning();
}

QList<ServiceInfo> MdnsDiscoverySource::discoveredDevices() const
{
    return m_provider ? m_provider->discovery().discoveredDevices() : QList<ServiceInfo>();
}
