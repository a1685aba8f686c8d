#include "providers/dac_device_provider.h"

#include "core/utils/log_utils.h"

#include <QtCore/QPointer>

namespace {

std::optional<QString> trimmedText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool isSameDac(const ServiceInfo &a, const ServiceInfo &b)
{
    const auto snA = trimmedText(a.sn);
    const auto snB = trimmedText(b.sn);
    if (snA && snB)
        return *snA == *snB;
    if (!a.address.isEmpty() && a.address == b.address)
        return true;
    const auto nameA = DacDeviceStateStore::normalizeDacIdentityName(a.name);
    const auto nameB = DacDeviceStateStore::normalizeDacIdentityName(b.name);
    return nameA && nameB && *nameA == *nameB;
}

void logConnectFailure(const ServiceInfo &device, const QString &error)
{
    LogUtils::w(QStringLiteral("[DacDeviceProvider] DAC连接失败: ") + device.name + QStringLiteral(" (") + device.address
                + QStringLiteral(") - ") + error);
}

} // namespace

bool DacDeviceProvider::isConfiguredDevice(const ServiceInfo &device) const
{
    if (device.attributes.value(QStringLiteral("dacConfigured")) == QLatin1String("true"))
        return true;
    return m_store.isConfiguredDevice(device);
}

bool DacDeviceProvider::isConnectedTo(const ServiceInfo &device) const
{
    return m_connected && m_device && isSameDac(*m_device, device);
}

QCoro::Task<bool> DacDeviceProvider::connectToDevice(ServiceInfo device)
{
    if (isConnectedTo(device))
        co_return true;
    QPointer<DacDeviceProvider> self(this);
    m_connecting = true;
    m_lastError.reset();
    Q_EMIT changed();
    bool connected = false;
    if (m_connectHandler)
        connected = co_await m_connectHandler(device);
    if (!self)
        co_return connected;
    m_connecting = false;
    if (connected) {
        m_connected = true;
        m_device = device;
    } else {
        if (!m_lastError)
            m_lastError = kUnavailableError;
        logConnectFailure(device, *m_lastError);
    }
    Q_EMIT changed();
    co_return connected;
}

QCoro::Task<> DacDeviceProvider::disconnectDevice(std::optional<ServiceInfo> device)
{
    if (device && !(m_device && isSameDac(*m_device, *device)))
        co_return;
    m_connected = false;
    m_device.reset();
    m_playback = DacPlaybackState();
    Q_EMIT changed();
}

QCoro::Task<> DacDeviceProvider::removeConfiguredDevice(ServiceInfo device)
{
    m_store.removeConfiguredDevice(device);
    m_hasConfigured = !m_store.getConfiguredDeviceInfos().isEmpty();
    Q_EMIT changed();
    co_return;
}
